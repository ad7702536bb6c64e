// The till's receipt and drawer through a print queue: the tests' own IPP printer stands for
// the receipt printer's queue (pos.ini ReceiptQueue).
#include "posfixture.h"

#include "base/progdir.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/printqueue.h"
#include "platform/report.h"
#include "platform/reportpreview.h"
#include "platform/test_printqueue_printer.h"
#include "pos/posdevices.h"
#include "pos/posfk.h"
#include "pos/posmainform.h"
#include "pos/posreceipt.h"
#include "print/printdoc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QCheckBox>
#include <QRegularExpression>
#include <QSettings>

namespace {

// The pages' sizes of a PDF as Qt writes it, in mm.
QList<QSizeF> PosqPdfPageSizes(const QByteArray& pdf) {
  QList<QSizeF> sizes;
  static const QRegularExpression box(
      QStringLiteral("/Type\\s*/Page[^s][^>]*?/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"));
  for (auto it = box.globalMatch(QString::fromLatin1(pdf)); it.hasNext();) {
    const auto m = it.next();
    sizes << QSizeF(m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72);
  }
  return sizes;
}

class PosPrintQueueTest : public ::testing::Test {
protected:
  void SetUp() override {
    QDir().mkpath(db.dir().file(QStringLiteral("report")));
    for (const char* t : {"posxp.qrt", "posxp58.qrt"})
      ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/report/") +
                                  QString::fromLatin1(t),
                              db.dir().file(QStringLiteral("report/") + QString::fromLatin1(t))));
    QSettings(db.dir().file(QStringLiteral("pos.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("Devices/ReceiptQueue"), printer.uri());
    ExecSql(QStringLiteral("update tzb_posprint set pp_bzxx=0, pp_kd=0, pp_zjdy=1"));
  }
  // A stored cash sale of `lines` lines of one goods at 1.00 (scans that do not add up).
  QString sale(int lines) {
    const QByteArray sn = "G9" + QByteArray::number(++goods_), code = "690" + sn;
    addGoodsWithStock(sn.constData(), "垫圈", lines);
    ExecSql(QStringLiteral("update tzb_goods set g_sptm=? where g_sn=?"), {QString::fromLatin1(code), QString::fromLatin1(sn)});
    Session().ScanAccumulates = QStringLiteral("0");
    QString n = NewPosSaleNumber();
    for (int i = 0; i < lines; ++i) n = PosDb::add(n, QString::fromLatin1(code));
    TPosPayment pay;
    pay.cash = lines;
    return PosCheckout(PosDb::sale(n, lines, pay));
  }
  PosDb db;
  TestIppPrinter printer;
  int goods_ = 0;
};

}  // namespace

TEST_F(PosPrintQueueTest, ReceiptIsOnePageAsLongAsItsContentWithinThePrintableWidth) {
  const QString one = sale(1), thirty = sale(30);
  // Footers as a shop sets them, and none: either way the paper ends below the last text.
  for (const char* footer : {"谢谢惠顾", ""})
  for (int width : {0, 1}) {
    SCOPED_TRACE(width == 0 ? "58 mm" : "80 mm");
    SCOPED_TRACE(*footer ? "footers" : "no footers");
    ExecSql(QStringLiteral("update tzb_posprint set pp_kd=?, pp_jz1=?, pp_jz2=?"),
            {width, QString::fromUtf8(footer), QString::fromUtf8(footer)});
    const size_t before = printer.jobs().size();
    PrintPosReceipt(one, 1);
    PrintPosReceipt(thirty, 1);
    ASSERT_EQ(printer.jobs().size(), before + 2);
    const auto shortPages = PosqPdfPageSizes(printer.jobs()[before].data);
    const auto longPages = PosqPdfPageSizes(printer.jobs()[before + 1].data);
    ASSERT_EQ(shortPages.size(), 1);
    ASSERT_EQ(longPages.size(), 1);  // thirty lines on one strip, not three pages
    const double paper = width == 0 ? 58 : 80;
    EXPECT_NEAR(shortPages[0].width(), paper, 0.5);
    EXPECT_NEAR(longPages[0].width(), paper, 0.5);
    EXPECT_LT(shortPages[0].height(), 120);  // no fixed 200 mm page for one line
    // Each further line takes one row's height (4.5 mm and what its text needs), no more.
    const double perLine = (longPages[0].height() - shortPages[0].height()) / 29;
    EXPECT_GE(perLine, 4.5 - 0.01);
    EXPECT_LT(perLine, 6);
    // The paper ends where the footer's texts end, with the tear-off margin only.
    TReport r;
    PreparePosReceipt(r, thirty);
    const TPreparedPage& page = r.pages().front();
    double bottom = 0;
    for (const TPreparedItem& it : page.items)
      if (it.kind == TPreparedItem::Kind::Text && !it.text.isEmpty()) bottom = std::max(bottom, it.rect.bottom());
    EXPECT_NEAR(page.size.height(), longPages[0].height(), 0.5);
    EXPECT_LT(page.size.height() - bottom, 12);
    QDir(QCoreApplication::applicationDirPath()).mkpath(QStringLiteral("screenshots"));
    r.exportPng(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots/receipt_long%1.png").arg(paper));
  }
  // Nothing printed outside what a thermal head reaches (48 / 72 mm, centred).
  for (const char* name : {"posxp58", "posxp"}) {
    SCOPED_TRACE(name);
    TReport r;
    LoadReportTemplate(r, QString::fromLatin1(name));
    const double paper = QByteArray(name).endsWith("58") ? 58 : 80, printable = paper == 58 ? 48 : 72;
    const double left = (paper - printable) / 2;
    for (const TPreparedItem& it : r.pages().front().items) {
      const QRectF box = it.kind == TPreparedItem::Kind::Line ? QRectF(it.line.p1(), it.line.p2()).normalized() : it.rect;
      EXPECT_GE(box.left(), left - 0.01);
      EXPECT_LE(box.right(), left + printable + 0.01);
    }
  }
}

// With "小票打印之前先预览" the preview's 打印 sends the receipt to the receipt queue at the
// width printing without the preview uses, without asking for a printer.
TEST_F(PosPrintQueueTest, AReceiptPrintedFromItsPreviewGoesToTheReceiptQueueAtItsWidth) {
  const QString number = sale(2);
  PrintPosReceipt(number, 1);
  ASSERT_EQ(printer.jobs().size(), 1u);
  const auto direct = PosqPdfPageSizes(printer.jobs()[0].data);
  ASSERT_EQ(direct.size(), 1);
  ExecSql(QStringLiteral("update tzb_posprint set pp_bzxx=1"));
  int previews = 0;
  {
    DialogScript d;
    ScopedModalRunner runner([&](QDialog* dlg) {
      auto* preview = dynamic_cast<TReportPreview*>(dlg);
      if (!preview) return 0;
      ++previews;
      preview->printPages();
      return 0;
    });
    PrintPosReceipt(number, 2);
    EXPECT_TRUE(d.shown().empty());  // no printer chosen, nothing refused
  }
  EXPECT_EQ(previews, 1);
  ASSERT_EQ(printer.jobs().size(), 3u);  // the two copies asked for
  for (size_t i = 1; i < 3; ++i) {
    const auto sizes = PosqPdfPageSizes(printer.jobs()[i].data);
    ASSERT_EQ(sizes.size(), 1);
    EXPECT_NEAR(sizes[0].width(), direct[0].width(), 0.01);
    EXPECT_NEAR(sizes[0].width(), 58, 0.5);
  }
}

TEST_F(PosPrintQueueTest, DrawerGoesAsARawJobToTheReceiptQueueAndItsFaultsAreTold) {
  TPosSettings s;
  s.drawerPort = 1;
  QString refusal;
  EXPECT_TRUE(OpenCashDrawer(s, &refusal));
  ASSERT_EQ(printer.jobs().size(), 1u);
  EXPECT_EQ(printer.jobs()[0].format, QStringLiteral("application/vnd.cups-raw"));
  EXPECT_EQ(printer.jobs()[0].data, DrawerCommand());
  // A device file set beside the queue is not used: the queue has the printer.
  QSettings(db.dir().file(QStringLiteral("pos.ini")), QSettings::IniFormat)
      .setValue(QStringLiteral("Devices/ReceiptPrinter"), db.dir().file(QStringLiteral("tzb.db")));
  EXPECT_TRUE(OpenCashDrawer(s, &refusal));
  EXPECT_EQ(printer.jobs().size(), 2u);
  EXPECT_TRUE(refusal.isEmpty());

  // The queue's faults reach the cashier as a receipt's do, and a pulse that cannot go out at
  // once never comes out later: a paused queue does not get it, a held one has it cancelled.
  struct Case {
    const char* what;
    void (*set)(TestIppPrinter&);
    const char* said;
    bool sent;
  } cases[] = {
      {"refusing", [](TestIppPrinter& p) { p.setAccepting(false, QStringLiteral("已停用")); }, "打印失败：已停用", false},
      {"paused", [](TestIppPrinter& p) { p.setStopped(true); }, "打印失败：打印机已暂停", false},
      {"holding", [](TestIppPrinter& p) { p.setHoldJobs(true); }, "打印失败：", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestIppPrinter queue;
    QSettings(db.dir().file(QStringLiteral("pos.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("Devices/ReceiptQueue"), queue.uri());
    c.set(queue);
    refusal.clear();
    EXPECT_FALSE(OpenCashDrawer(s, &refusal));
    EXPECT_TRUE(refusal.startsWith(QString::fromUtf8(c.said))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("钱箱没有打开"))) << refusal.toStdString();
    const auto jobs = queue.jobs();
    ASSERT_EQ(jobs.size(), c.sent ? 1u : 0u);
    if (c.sent) EXPECT_TRUE(jobs[0].cancelled);
  }
}

// The drawer key (F6) at the till tells the cashier when the drawer did not open.
TEST_F(PosPrintQueueTest, DrawerKeyTellsTheCashierWhenTheQueueRefuses) {
  ExecSql(QStringLiteral("update tzb_poscs set pos_qxjk=1, pos_dkqx=0"));
  TF_PosMainForm f;
  ASSERT_TRUE(f.FormActivate());
  printer.setAccepting(false, QStringLiteral("纸仓盖打开"));
  DialogScript d;
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_F6));
  ASSERT_EQ(d.shown().size(), 1u);
  EXPECT_TRUE(d.lastText().startsWith(QStringLiteral("打印失败：纸仓盖打开"))) << d.lastText().toStdString();
  EXPECT_TRUE(printer.jobs().empty());
}

// The drawer opened at checkout through a receipt printer addressed directly: the pulse goes
// after the receipt, and a printer still busy with one job takes the next when asked again.
TEST_F(PosPrintQueueTest, CheckoutPrintsTheReceiptThenOpensTheDrawer) {
  ExecSql(QStringLiteral("update tzb_poscs set pos_qxjk=1, pos_dkqx=1"));
  printer.setBusyAfterJob(300);
  TF_PosMainForm f;
  ASSERT_TRUE(f.FormActivate());
  f.tbh->setText(QStringLiteral("6901"));
  Q_EMIT f.tbh->returnPressed();
  ASSERT_EQ(f.cxGrid2->rowCount(), 1);
  size_t jobsWhilePaying = 99;
  SetModalRunner([&](QDialog* dlg) {
    auto* fk = dynamic_cast<TF_Posxs_Fk*>(dlg);
    if (!fk) return 0;
    jobsWhilePaying = printer.jobs().size();
    fk->FormActivate();
    fk->btnSaveClick();
    return 1;
  });
  DialogScript d;
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_F5));
  SetModalRunner(nullptr);
  EXPECT_TRUE(d.shown().empty()) << d.lastText().toStdString();
  EXPECT_EQ(jobsWhilePaying, 0u);  // nothing sent before the receipt
  const auto jobs = printer.jobs();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].format, kPrintFormatPdf);
  EXPECT_EQ(jobs[1].data, DrawerCommand());
  EXPECT_FALSE(jobs[1].cancelled);
  // Cancelled at the payment: no sale, no drawer.
  f.tbh->setText(QStringLiteral("6901"));
  Q_EMIT f.tbh->returnPressed();
  SetModalRunner([](QDialog*) { return 0; });
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_F5));
  SetModalRunner(nullptr);
  EXPECT_EQ(printer.jobs().size(), 2u);
}

TEST_F(PosPrintQueueTest, RefusedReceiptKeepsTheSaleAndSaysItCanBeReprinted) {
  printer.setAccepting(false, QStringLiteral("纸仓盖打开"));
  const QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
  Session().DialogArgument = QStringLiteral("1");
  TF_Posxs_Fk fk(PosDb::sale(n, 0, {}), QStringLiteral("10"));
  fk.FormActivate();
  ASSERT_TRUE(fk.chkXp->isChecked());  // printing after checkout is on
  fk.txp->setText(QStringLiteral("1"));
  DialogScript d;
  EXPECT_TRUE(fk.btnSaveClick());
  Session().DialogArgument.clear();
  EXPECT_EQ(RowCount(QStringLiteral("tzb_posxsd"), QStringLiteral("gl_djh=?"), {n}), 1);
  const QString said = d.lastText();
  EXPECT_TRUE(said.startsWith(QStringLiteral("打印失败：纸仓盖打开"))) << said.toStdString();
  EXPECT_TRUE(said.contains(QStringLiteral("补打小票"))) << said.toStdString();
  EXPECT_TRUE(said.contains(n)) << said.toStdString();
  EXPECT_TRUE(printer.jobs().empty());
  EXPECT_TRUE(CheckLedgers().isEmpty());

  // Resumed: the reprint reaches the printer.
  printer.setAccepting(true);
  PrintPosReceipt(n, 1);
  EXPECT_EQ(printer.jobs().size(), 1u);
}
