// The daily report mail against the tests' small SMTP server: the message per mode and per
// ticked reports with each workbook read back, the record of a success, a refused login, a day
// already sent, and the main window's timer that runs the installed routine.
#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/session.h"
#include "common/testsmtp.h"
#include "platform/excelread.h"
#include "shell/mainform.h"
#include "shell/mainlogic.h"
#include "shell/secrets.h"
#include "shell/settingslogic.h"
#include "statistics/dailymail.h"
#include "ywyfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

namespace {

const QDate kMailDay(2025, 2, 5);
const QDate kMailToday(2025, 2, 6);

struct MailAttachment {
  QString name;
  QByteArray bytes;
};

QString DecodedHeaderWord(const QByteArray& word) {
  if (!word.startsWith("=?UTF-8?B?")) return QString::fromUtf8(word);
  return QString::fromUtf8(QByteArray::fromBase64(word.mid(10, word.size() - 12)));
}

QString MailHeader(const QByteArray& data, const QByteArray& name) {
  const qsizetype at = data.indexOf("\r\n" + name + ": ");
  if (at < 0) return {};
  const qsizetype start = at + name.size() + 4;
  return DecodedHeaderWord(data.mid(start, data.indexOf("\r\n", start) - start));
}

// The attachments of a multipart message, in the order they were written.
QList<MailAttachment> MailAttachments(const QByteArray& data) {
  QList<MailAttachment> out;
  const QByteArray marker = "Content-Disposition: attachment; filename=\"";
  for (qsizetype at = data.indexOf(marker); at >= 0; at = data.indexOf(marker, at + 1)) {
    const qsizetype nameStart = at + marker.size();
    const QByteArray word = data.mid(nameStart, data.indexOf('"', nameStart) - nameStart);
    const qsizetype start = data.indexOf("\r\n\r\n", at) + 4;
    const qsizetype end = data.indexOf("--", start);
    out.push_back({DecodedHeaderWord(word), QByteArray::fromBase64(data.mid(start, end - start).replace("\r\n", ""))});
  }
  return out;
}

class DailyMail : public YwyFixture {
protected:
  QTemporaryDir scratch;

  void SetUp() override {
    YwyFixture::SetUp();
    Session().ProductTitle = QStringLiteral("Quarrow");
    // Yesterday (the 5th) holds a sale, a customer return, an exchange and a purchase receipt.
    for (const char* from : {"2025-02-03", "2025-02-04", "2025-02-06"}) {
      for (const auto& [table, column] : std::initializer_list<std::pair<const char*, const char*>>{
               {"tzb_lsxsd", "ls_xsrq"}, {"tzb_goodslist", "gl_kdrq"}, {"tzb_jhd", "j_jhrq"}})
        ExecSql(QStringLiteral("update %1 set %2 = replace(%2, ?, '2025-02-05')").arg(table, column),
                {QString::fromLatin1(from)});
    }
    // 张三 earns 5 % of the money received for his documents.
    ExecSql("update tzb_user set u_tcfs=0, u_tc=5 where u_sn='U1'");
    ExecSql("insert into tzb_ysyfk (gl_djh, k_type, k_djlx, k_rq, k_yfje, k_sfje, k_ghskh, u_sn) values "
            "('XS2502030001','kh','','2025-02-05 09:15:00',113,100,'K1','U1'),"
            "('XT2502050001','kh','','2025-02-05 10:00:00',-22.6,-22.6,'K1','U1')");
    // Another operator's commission rows stay as they are.
    ExecSql("insert into tzb_tzbhz (g_sn, hz_txt1, hz_flag, hz_ckzje, a_name) values ('U9','别人','1001',7,'小王')");
  }
  void TearDown() override {
    QFile::remove(SharedMailboxFile());
    QFile::remove(ProgramPath(QStringLiteral("settings/mailca.pem")));
  }

  static void trust(const TinySmtpServer& srv) {
    const QString target = ProgramPath(QStringLiteral("settings/mailca.pem"));
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(srv.caFile(), target));
  }
  // The e-mail row: mode 1 sends from boss@example.com with its own server, mode 2 through
  // the shared mailbox of the installation.
  static void setMail(int mode, const QString& server, const QString& ticks, const QString& sentOn = {}) {
    ExecSql("update tzb_email set e_lx=?, e_email='boss@example.com', e_smtp=?, e_sqpwd=?, e_send=1, e_date=?, "
            "e_fj1=?, e_fj2=?, e_fj3=?, e_fj4=?",
            {mode, mode == 1 ? server : QString(), ProtectSecret(QStringLiteral("auth-code"), kMailSecretPurpose),
             sentOn, ticks.mid(0, 1), ticks.mid(1, 1), ticks.mid(2, 1), ticks.mid(3, 1)});
    if (mode == 2) {
      QDir().mkpath(QFileInfo(SharedMailboxFile()).absolutePath());
      QSettings s(SharedMailboxFile(), QSettings::IniFormat);
      s.setValue(QStringLiteral("server"), server);
      s.setValue(QStringLiteral("address"), QStringLiteral("shared@mailer.example"));
      s.setValue(QStringLiteral("password"), ProtectSecret(QStringLiteral("shared-code"), QStringLiteral("sharedmail.password")));
    }
    Session().MailDue = QStringLiteral("1");
  }
  // Runs the routine and waits for the worker's outcome on this thread.
  static bool runMail() {
    const bool started = StartDailyMail(kMailToday);
    QElapsedTimer t;
    t.start();
    while (DailyMailBusy() && t.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(DailyMailBusy());
    return started;
  }
  ExcelSheet readBack(const MailAttachment& a) {
    const QString path = scratch.filePath(a.name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(a.bytes);
    f.close();
    return ReadExcelSheet(path, ExcelSheetNames(path).value(0));
  }
  static QString eDate() { return QueryScalar("select coalesce(e_date,'') from tzb_email"); }
  static int otherOperatorsRows() { return RowCount("tzb_tzbhz", "a_name=?", {"小王"}); }
};

// The column of a heading in a read-back sheet.
QString Cell(const ExcelSheet& s, int row, const QString& heading) {
  const int col = int(s.columns.indexOf(heading));
  if (col < 0) ADD_FAILURE() << "no column " << heading.toStdString();
  return s.rows.at(row).value(col);
}

TEST_F(DailyMail, OneMessagePerTickedReportsWithTheDaysFigures) {
  struct Case {
    int mode;
    const char* ticks;
    QStringList names;
  };
  const Case cases[] = {
      {1, "1111", {"商品销售汇总表", "商品销售分类统计表", "业务员业绩统计", "销售退货单据表", "入库日报"}},
      {2, "0010", {"业务员业绩统计", "销售退货单据表"}},
      {1, "1001", {"商品销售汇总表", "入库日报"}},
      {2, "0100", {"商品销售分类统计表"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    TinySmtpServer srv(true, SmtpTls::StartTls);
    trust(srv);
    setMail(c.mode, srv.server(), QString::fromLatin1(c.ticks));
    ASSERT_TRUE(runMail());
    srv.finish();

    EXPECT_EQ(srv.mailFrom, c.mode == 1 ? QByteArray("<boss@example.com>") : QByteArray("<shared@mailer.example>"));
    EXPECT_EQ(srv.rcpt, QList<QByteArray>{"<boss@example.com>"});
    EXPECT_EQ(MailHeader(srv.data, "Subject"), QStringLiteral("2025-02-05 日数据报表"));
    const QList<MailAttachment> files = MailAttachments(srv.data);
    QStringList names;
    for (const MailAttachment& a : files) names << a.name;
    QStringList expected;
    for (const QString& n : c.names) expected << QStringLiteral("Quarrow") + n + QStringLiteral(".xlsx");
    EXPECT_EQ(names, expected);

    for (const MailAttachment& a : files) {
      const ExcelSheet s = readBack(a);
      if (a.name.contains(QStringLiteral("商品销售汇总表"))) {
        // A: the sale 10, the return -2 and the exchange's -1; B: the exchange's 3.
        ASSERT_EQ(s.rows.size(), 2u);
        EXPECT_EQ(Cell(s, 0, "商品编号"), "A");
        EXPECT_DOUBLE_EQ(Cell(s, 0, "销售数量").toDouble(), 7);
        EXPECT_NEAR(Cell(s, 0, "总销售额").toDouble(), 113 - 22.6 - 10, 1e-9);
        EXPECT_DOUBLE_EQ(Cell(s, 1, "销售数量").toDouble(), 3);
      } else if (a.name.contains(QStringLiteral("分类"))) {
        double qty = 0;
        for (size_t r = 0; r < s.rows.size(); ++r) qty += Cell(s, int(r), "销售数量").toDouble();
        EXPECT_DOUBLE_EQ(qty, 10);
      } else if (a.name.contains(QStringLiteral("业务员"))) {
        // 张三: due 113 - 22.6, received 100 - 22.6 at 5 %, and what was not received.
        ASSERT_EQ(s.rows.size(), 2u);
        EXPECT_EQ(Cell(s, 0, "业务员姓名"), "张三");
        EXPECT_NEAR(Cell(s, 0, "销售金额").toDouble(), 90.4, 1e-9);
        EXPECT_NEAR(Cell(s, 0, "提成金额").toDouble(), 3.87, 1e-9);
        EXPECT_EQ(Cell(s, 1, "统计类别"), "业务员按销售额提成欠款");
        EXPECT_NEAR(Cell(s, 1, "提成金额").toDouble(), -0.65, 1e-9);
      } else if (a.name.contains(QStringLiteral("销售退货"))) {
        ASSERT_EQ(s.rows.size(), 3u);
        EXPECT_EQ(Cell(s, 0, "单据号"), "XH2502060001");
        EXPECT_EQ(Cell(s, 1, "单据类型"), "顾客退货");
        EXPECT_NEAR(Cell(s, 1, "应收金额").toDouble(), -22.6, 1e-9);
        EXPECT_EQ(Cell(s, 2, "单据号"), "XS2502030001");
        EXPECT_NEAR(Cell(s, 2, "欠款金额").toDouble(), 10, 1e-9);  // 113 - 100 - 3
      } else {
        // The purchase receipt of the 5th: A 40 and B 10 from 恒通五金.
        ASSERT_EQ(s.rows.size(), 2u);
        double qty = 0;
        for (size_t r = 0; r < s.rows.size(); ++r) qty += Cell(s, int(r), "数量").toDouble();
        EXPECT_DOUBLE_EQ(qty, 50);
      }
    }
    EXPECT_EQ(eDate(), "2025-02-06");
    EXPECT_EQ(Session().MailDue, "0");
    EXPECT_EQ(otherOperatorsRows(), 1);
  }
}

// The mail reports the whole business: a clerk bound to one warehouse who happens to trigger it
// sends the same workbooks as the administrator, the other warehouse's exchange included.
TEST_F(DailyMail, WorkbooksCoverEveryWarehouseWhoeverTriggersThem) {
  TDailyMailReports all;
  all.goods = all.classes = all.commission = all.stockIn = true;
  auto read = [&](const QString& sub) {
    QDir(scratch.path()).mkpath(sub);
    QList<ExcelSheet> sheets;
    for (const QString& path : WriteDailyWorkbooks(scratch.filePath(sub), kMailDay, all))
      sheets << ReadExcelSheet(path, ExcelSheetNames(path).value(0));
    return sheets;
  };
  const QList<ExcelSheet> admin = read("admin");
  ASSERT_EQ(admin.size(), 5);
  ASSERT_EQ(admin[0].rows.size(), 2u);
  EXPECT_EQ(Cell(admin[0], 1, "商品编号"), "B");  // the exchange of warehouse 2
  EXPECT_EQ(admin[3].rows.size(), 3u);

  TSessionState& s = Session();
  s.BindOperatorToWarehouse = "1";
  s.CurRoleSn = "100002";
  s.CurOperatorSn = "100005";
  ExecSql("update tzb_ckxx set ck_asn='100005,' where ck_sn=?", {kYwyW1});
  ExecSql("update tzb_ckxx set ck_asn='100001,' where ck_sn=?", {kYwyW2});
  const QList<ExcelSheet> clerk = read("clerk");
  ASSERT_EQ(clerk.size(), admin.size());
  for (int i = 0; i < admin.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(clerk[i].columns, admin[i].columns);
    EXPECT_EQ(clerk[i].rows, admin[i].rows);
  }
}

TEST_F(DailyMail, DayWithoutBusinessGivesHeadingsOnly) {
  TDailyMailReports all;
  all.goods = all.classes = all.commission = all.stockIn = true;
  const QStringList paths = WriteDailyWorkbooks(scratch.path(), QDate(2025, 1, 1), all);
  ASSERT_EQ(paths.size(), 5);
  const QStringList firstHeadings{"商品编号", "类别名称", "业务员编号", "单据号", "供货商名称"};
  for (int i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i].toStdString());
    const ExcelSheet s = ReadExcelSheet(paths[i], ExcelSheetNames(paths[i]).value(0));
    EXPECT_EQ(s.columns.value(0), firstHeadings[i]);
    EXPECT_TRUE(s.rows.empty());
  }
}

TEST_F(DailyMail, RefusedLoginRecordsNothingAndTheNextLoadMakesItDueAgain) {
  TinySmtpServer refusing(false, SmtpTls::StartTls);
  trust(refusing);
  setMail(1, refusing.server(), "1111");
  const int logRows = RowCount("tzb_log");
  // A temporary folder of this test's own, so that other tests' mail folders do not count.
  QTemporaryDir tmp;
  const QByteArray oldTmp = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(tmp.path()));
  ASSERT_TRUE(runMail());
  refusing.finish();
  EXPECT_EQ(eDate(), "");
  EXPECT_EQ(Session().MailDue, "0");
  // The workbooks are gone with their folder.
  EXPECT_TRUE(QDir(tmp.path()).entryList({QStringLiteral("quarrow-mail-*")}, QDir::Dirs).isEmpty());
  if (oldTmp.isEmpty()) qunsetenv("TMPDIR");
  else qputenv("TMPDIR", oldTmp);
  ASSERT_EQ(RowCount("tzb_log"), logRows + 1);
  const QString logged = QueryScalar("select log_note from tzb_log order by rowid desc limit 1");
  EXPECT_TRUE(logged.startsWith(QStringLiteral("每日报表邮件发送失败："))) << logged.toStdString();
  EXPECT_FALSE(logged.contains(QStringLiteral("auth-code")));
  EXPECT_EQ(otherOperatorsRows(), 1);
  // The next activation's parameters make the mail due again.
  LoadSystemParams();
  EXPECT_EQ(Session().MailDue, "1");
}

TEST_F(DailyMail, SentTodayOrBrokenSettingsMakeNoConnection) {
  // Sent already: nothing is made and no connection is tried.
  setMail(1, QStringLiteral("127.0.0.1:1"), "1111", "2025-02-06");
  EXPECT_FALSE(StartDailyMail(kMailToday));
  EXPECT_EQ(Session().MailDue, "0");
  EXPECT_FALSE(DailyMailBusy());
  // Mode 2 without a shared mailbox in this installation: logged, nothing made or recorded.
  setMail(2, QStringLiteral("127.0.0.1:1"), "1111");
  QFile::remove(SharedMailboxFile());
  const int logRows = RowCount("tzb_log");
  EXPECT_FALSE(StartDailyMail(kMailToday));
  EXPECT_EQ(RowCount("tzb_log"), logRows + 1);
  EXPECT_EQ(eDate(), "");
  EXPECT_EQ(Session().MailDue, "0");
}

TEST_F(DailyMail, MainWindowArmsTheTimerOnlyWhenDueAndRunsTheRoutine) {
  int runs = 0;
  SetMailRoutine([&] { ++runs; });
  {
    // Each activation reads the parameters again: sent today is not due, not sent is.
    TF_MainForm main;
    setMail(1, QStringLiteral("127.0.0.1:1"), "1000", QDate::currentDate().toString("yyyy-MM-dd"));
    main.FormActivate();
    EXPECT_FALSE(main.Timeremail->isActive());
    ExecSql("update tzb_email set e_date=''");
    main.FormActivate();
    EXPECT_TRUE(main.Timeremail->isActive());
    EXPECT_EQ(main.Timeremail->interval(), 120000);
    main.TimeremailTimer();
    EXPECT_FALSE(main.Timeremail->isActive());
    EXPECT_EQ(runs, 1);
  }
  SetMailRoutine({});
}

}  // namespace
