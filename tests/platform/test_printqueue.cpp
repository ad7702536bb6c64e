#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "platform/printqueue.h"
#include "platform/report.h"
#include "test_printqueue_printer.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QFile>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char* kListTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="队列测试" page="A5" margins="10" size="10">
  <band type="data" dataset="frxDBDataset1" height="6">
    <text x="0" y="0" w="100" h="6">[frxDBDataset1."g_name"]</text>
  </band>
</report>)";

// Pages of a PDF as Qt writes it: one "/Type /Page" object each.
int PdfPages(const QByteArray& pdf) {
  return int(QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

// An address on which nothing answers.
QString DeadAddress() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  const int port = ntohs(a.sin_port);
  ::close(fd);
  return QStringLiteral("ipp://127.0.0.1:%1/ipp/print").arg(port);
}

}  // namespace

TEST(PrintQueue, JobReachesPrinterWithItsFormatAndBytes) {
  TestIppPrinter printer;
  const QByteArray raw("\x1b\x70\x00\x80\x80", 5);
  const TPrintJobResult r = SubmitPrintJob(printer.uri(), raw, QStringLiteral("application/vnd.cups-raw"),
                                           QStringLiteral("钱箱"));
  EXPECT_EQ(r.outcome, TPrintJobResult::Outcome::Printed) << r.message.toStdString();
  EXPECT_TRUE(r.message.isEmpty());
  EXPECT_EQ(r.jobId, 1);
  ASSERT_EQ(printer.jobs().size(), 1u);
  EXPECT_EQ(printer.jobs()[0].format, QStringLiteral("application/vnd.cups-raw"));
  EXPECT_EQ(printer.jobs()[0].name, QStringLiteral("钱箱"));
  EXPECT_EQ(printer.jobs()[0].data, raw);
}

TEST(PrintQueue, RefusalsAndFailuresAreToldWithTheQueuesReason) {
  struct Case {
    const char* what;
    bool accepting;
    QString stateMessage;
    bool jobFails;
    QString jobMessage;
    QString expected;
    size_t jobsKept;
  };
  const Case cases[] = {
      {"refused with a reason", false, QStringLiteral("暂停营业，正在检修"), false, {},
       QStringLiteral("打印失败：暂停营业，正在检修"), 0},
      {"refused without a reason", false, {}, false, {},
       QStringLiteral("打印失败：打印机“%1”不接受打印任务，请在系统的打印机设置中把它设为接受打印任务后再打印"), 0},
      // What the scheduler says of a queue refused without a reason is said in Chinese with what to do.
      {"refused by the scheduler's own words", false, QStringLiteral("Rejecting Jobs"), false, {},
       QStringLiteral("打印失败：打印机不接受打印任务，请在系统的打印机设置中把它设为接受打印任务后再打印"), 0},
      {"job aborted, the printer unplugged", true, {}, true, QStringLiteral("Unplugged or turned off"),
       QStringLiteral("打印失败：打印机未连接或未开机，请检查打印机的电源和连线"), 1},
      {"job aborted by the printer", true, {}, true, QStringLiteral("缺纸，请装纸"),
       QStringLiteral("打印失败：缺纸，请装纸"), 1},
      {"job aborted without a word", true, {}, true, {}, QStringLiteral("打印失败：打印任务已中止"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestIppPrinter printer;
    printer.setAccepting(c.accepting, c.stateMessage);
    printer.setJobsFail(c.jobFails, c.jobMessage);
    const TPrintJobResult r =
        SubmitPrintJob(printer.uri(), "%PDF-1.4\n", QStringLiteral("application/pdf"), QStringLiteral("单据"));
    EXPECT_TRUE(r.failed());
    const QString expected = c.expected.contains(QLatin1String("%1")) ? c.expected.arg(printer.uri()) : c.expected;
    EXPECT_EQ(r.message, expected);
    EXPECT_EQ(printer.jobs().size(), c.jobsKept);
  }
}

TEST(PrintQueue, UnreachablePrinterAndBadNamesFail) {
  const QString dead = DeadAddress();
  const TPrintJobResult r = SubmitPrintJob(dead, "x", QStringLiteral("application/pdf"), {});
  EXPECT_TRUE(r.failed());
  EXPECT_TRUE(r.message.startsWith(QStringLiteral("打印失败："))) << r.message.toStdString();
  EXPECT_FALSE(QueryPrintQueue(dead).found);
  // A queue name that could reach another path of the scheduler is refused before any request.
  const TPrintJobResult bad = SubmitPrintJob(QStringLiteral("../admin"), "x", QStringLiteral("application/pdf"), {});
  EXPECT_EQ(bad.message, QStringLiteral("打印失败：打印机名称无效"));
}

TEST(PrintQueue, PausedQueueKeepsTheJobWaitingWithoutFailure) {
  TestIppPrinter printer;
  printer.setStopped(true);
  const TPrintQueueState s = QueryPrintQueue(printer.uri());
  EXPECT_TRUE(s.found);
  EXPECT_TRUE(s.accepting);
  EXPECT_TRUE(s.stopped);
  const TPrintJobResult r = SubmitPrintJob(printer.uri(), "%PDF-1.4\n", QStringLiteral("application/pdf"), {});
  EXPECT_EQ(r.outcome, TPrintJobResult::Outcome::Waiting);
  EXPECT_FALSE(r.failed());
  EXPECT_TRUE(r.message.contains(QStringLiteral("等待"))) << r.message.toStdString();
  EXPECT_FALSE(r.message.startsWith(QStringLiteral("打印失败")));
  EXPECT_EQ(printer.jobs().size(), 1u);
}

TEST(PrintQueue, ReportPrintsAsOnePdfJobAndThrowsTheRefusal) {
  TReport report;
  report.loadFromString(QString::fromUtf8(kListTemplate));
  std::vector<QVariantList> rows;
  for (int i = 0; i < 60; ++i) rows.push_back({QStringLiteral("商品%1").arg(i)});
  report.setDataset(QStringLiteral("frxDBDataset1"), {QStringLiteral("g_name")}, rows);
  const int pages = report.pageCount();
  ASSERT_GT(pages, 1);

  TestIppPrinter printer;
  report.printTo(printer.uri());
  ASSERT_EQ(printer.jobs().size(), 1u);
  const TestIppPrinter::Job job = printer.jobs()[0];
  EXPECT_EQ(job.format, QStringLiteral("application/pdf"));
  EXPECT_EQ(job.name, QStringLiteral("队列测试"));
  EXPECT_TRUE(job.data.startsWith("%PDF"));
  EXPECT_EQ(PdfPages(job.data), pages);

  printer.setAccepting(false, QStringLiteral("打印机已停用"));
  try {
    report.printTo(printer.uri());
    FAIL() << "a refused job must not pass for printed";
  } catch (const AppError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("打印失败：打印机已停用"));
  }
  EXPECT_EQ(printer.jobs().size(), 1u);

  // Paused: printed into the queue, and the operator is told that it waits.
  printer.setAccepting(true);
  printer.setStopped(true);
  DialogScript script;
  report.printTo(printer.uri());
  EXPECT_EQ(printer.jobs().size(), 2u);
  EXPECT_TRUE(script.lastText().contains(QStringLiteral("等待")));
}

// A report keeps its own paper on a queue whose default is another: the stock list (A4 landscape,
// as 导出PDF lays it) asks a Letter printer for A4 turned; a portrait A5 list for A5 upright;
// a raw job asks for nothing.
TEST(PrintQueue, AReportAsksTheQueueForItsOwnPaperAndOrientation) {
  TestIppPrinter printer;
  struct Case {
    QString xml;
    const char* media;
    int orientation;
  };
  QFile stock(QCoreApplication::applicationDirPath() + QStringLiteral("/report/kccx.qrt"));
  ASSERT_TRUE(stock.open(QIODevice::ReadOnly));
  const Case cases[] = {{QString::fromUtf8(stock.readAll()), "iso_a4_210x297mm", 4},
                        {QString::fromUtf8(kListTemplate), "iso_a5_148x210mm", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.media);
    TReport report;
    report.loadFromString(c.xml);
    ASSERT_GT(report.pageCount(), 0);
    report.printTo(printer.uri());
    ASSERT_FALSE(printer.jobs().empty());
    EXPECT_EQ(printer.jobs().back().media, QString::fromLatin1(c.media));
    EXPECT_EQ(printer.jobs().back().orientation, c.orientation);
  }
  const TPrintJobResult raw = SubmitPrintJob(printer.uri(), "\x1bp\x00", kPrintFormatRaw, QStringLiteral("钱箱"));
  ASSERT_FALSE(raw.failed()) << raw.message.toStdString();
  EXPECT_EQ(printer.jobs().back().media, QStringLiteral("na_letter_8.5x11in"));
  EXPECT_EQ(PrintJobMediaName({58, 120, false}).startsWith(QLatin1String("custom_")), true);
}

// A printer still at the job before answers "busy": asked again until it takes the job, and
// only a printer busy for longer than a few seconds makes the job fail.
TEST(PrintQueue, BusyPrinterIsAskedAgainForAFewSeconds) {
  TestIppPrinter printer;
  printer.setBusyAfterJob(600);
  const QByteArray pulse("\x1b\x70\x00\x80\x80", 5);
  ASSERT_FALSE(SubmitPrintJob(printer.uri(), pulse, kPrintFormatRaw, QStringLiteral("钱箱"), 0).failed());
  const TPrintJobResult receipt = SubmitPrintJob(printer.uri(), "%PDF-1.4\n", kPrintFormatPdf, QStringLiteral("小票"));
  EXPECT_EQ(receipt.outcome, TPrintJobResult::Outcome::Printed) << receipt.message.toStdString();
  EXPECT_GT(printer.busyAnswers(), 0);
  ASSERT_EQ(printer.jobs().size(), 2u);
  EXPECT_EQ(printer.jobs()[1].name, QStringLiteral("小票"));

  printer.setBusyAfterJob(60000);
  QElapsedTimer clock;
  clock.start();
  const TPrintJobResult r = SubmitPrintJob(printer.uri(), "%PDF-1.4\n", kPrintFormatPdf, QStringLiteral("小票"));
  EXPECT_TRUE(r.failed());
  EXPECT_EQ(r.message, QStringLiteral("打印失败：打印机正忙，请稍后再试"));
  EXPECT_GE(clock.elapsed(), 2000);  // asked again for a while, not given up at once
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_EQ(printer.jobs().size(), 2u);
}

// A job of use only now (the drawer's pulse) goes out at once or not at all: a paused queue
// does not get it, and a job the queue holds is cancelled so that it never comes out later.
TEST(PrintQueue, AJobOfUseOnlyNowIsNeverLeftWaiting) {
  struct Case {
    const char* what;
    bool stopped, hold, accepting;
    bool printed;
    const char* said;  // the start of the message
    size_t sent;
    bool cancelled;
  } cases[] = {
      {"idle", false, false, true, true, "", 1, false},
      {"paused", true, false, true, false, "打印失败：打印机已暂停", 0, false},
      {"holding its jobs", false, true, true, false, "打印失败：", 1, true},
      {"refusing", false, false, false, false, "打印失败：", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestIppPrinter printer;
    printer.setStopped(c.stopped);
    printer.setHoldJobs(c.hold);
    printer.setAccepting(c.accepting);
    const TPrintJobResult r =
        SubmitPrintJobNow(printer.uri(), QByteArray("\x1b\x70\x00\x80\x80", 5), kPrintFormatRaw, QStringLiteral("钱箱"));
    EXPECT_EQ(r.outcome, c.printed ? TPrintJobResult::Outcome::Printed : TPrintJobResult::Outcome::Failed);
    if (c.printed) EXPECT_TRUE(r.message.isEmpty()) << r.message.toStdString();
    else EXPECT_TRUE(r.message.startsWith(QString::fromUtf8(c.said))) << r.message.toStdString();
    ASSERT_EQ(printer.jobs().size(), c.sent);
    if (c.sent) EXPECT_EQ(printer.jobs()[0].cancelled, c.cancelled);
    if (c.cancelled) EXPECT_TRUE(r.message.contains(QStringLiteral("已取消"))) << r.message.toStdString();
  }
}
