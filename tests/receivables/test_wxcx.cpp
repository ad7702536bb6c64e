// Scan-to-pay records: the fee in yuan, the payment kinds (WeChat Pay also lists records without
// a trade type), the end of the period, the key; deleting needs the right to delete sales
// documents and touches nothing else; the window renders with data and prints the list.
#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/sessionfixture.h"
#include "common/rightslogins.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "receivables/wxcxform.h"
#include "receivables/wxcxlogic.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Each test starts from the four records SetUp stores and reads them back through the program's
// own query, window or delete. list() boils a result down to short strings, so one comparison
// checks which rows came, in what order and with what amount.
class ScanPayTest : public SessionDbTest {
protected:
  // Record 3 has an empty trade type, and records 3 and 4 fall just before and inside the last
  // minute of 31 March, so both the kind filter and the period end have a row that shows a
  // mistake. Fees are stored in fen: 1234 must come out as 12.34.
  void SetUp() override {
    // gl_djh, fee in fen, trade type, stored at, operator
    const struct {
      const char *no, *type, *time, *op;
      double fee;
    } rows[] = {{"XS25030100001", "pay.weixin.micropay", "2025-03-01 10:00:00", "admin", 1234},
                {"XS25030100002", "pay.alipay.micropay", "2025-03-02 11:00:00", "amy", 500},
                {"XS25030100003", "", "2025-03-31 23:58:59", "amy", 100},
                {"XS25030100004", "pay.weixin.micropay", "2025-03-31 23:59:30", "admin", 700}};
    for (const auto& r : rows)
      ExecSql("insert into tzb_wxfk (gl_djh, out_trade_no, total_fee, trade_type, wx_time, a_name, wx_flag, auth_code, "
              "transaction_id) values (?,?,?,?,?,?,'spxs','134567890123456789','4200001234')",
              {r.no, r.no, r.fee, r.type, r.time, r.op});
  }
  // Gives the last digit of the document number and the amount, in query order: XS25030100001 with
  // 1234 fen becomes "1:12.34". The last digits must stay distinct for rows to be told apart.
  static QStringList list(const TScanPayFilter& f) {
    const TScanPaySql s = ScanPayRecordsSql(f);
    TQuery q;
    OpenQuery(q, s.sql, s.params);
    QStringList out;
    for (; !q.eof(); q.next()) out << q.text("gl_djh").right(1) + ":" + QString::number(q.num("xsje"), 'f', 2);
    return out;
  }
};

TEST_F(ScanPayTest, FeesInYuanKindsKeyAndPeriodEnd) {
  // Expected rows run from the latest stored to the earliest. The key "amy" matches the operator
  // and "0001" the end of one document number. "%" must find nothing: taken as a wildcard it would
  // match all four rows.
  const struct {
    ScanPayKind kind;
    const char* key;
    QStringList expected;
  } cases[] = {
      {ScanPayKind::All, "", {"4:7.00", "3:1.00", "2:5.00", "1:12.34"}},  // 23:59:30 is still the end day
      {ScanPayKind::WeChat, "", {"4:7.00", "3:1.00", "1:12.34"}},
      {ScanPayKind::Alipay, "", {"2:5.00"}},
      {ScanPayKind::All, "amy", {"3:1.00", "2:5.00"}},
      {ScanPayKind::All, "0001", {"1:12.34"}},
      {ScanPayKind::All, "%", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(list({"2025-03-01", "2025-03-31", c.key, c.kind}), c.expected) << c.key << int(c.kind);
}

TEST_F(ScanPayTest, DeleteNeedsTheSalesDeleteRightAndTouchesNothingElse) {
  // A sale under the same number as the scan-to-pay record; its received amount must still be
  // there after the record is deleted.
  ExecSql("insert into tzb_lsxsd (gl_djh, ls_status, ls_sfje) values ('XS25030100001',1,12.34)");
  const qint64 id = QueryValue("select id from tzb_wxfk where gl_djh='XS25030100001'").toLongLong();
  // This xsgl string and the one set further down differ only in their last character, so the
  // refusal hangs on that single right.
  ExecSql("insert into tzb_role (r_sn, r_name, tjgl, xsgl) values ('100002','收银','1111111111111111111','1111111111111111111110')");
  LoginAs("100002", "amy", "100002");
  EXPECT_EQ(DeleteScanPayRecord(id), kScanPayNoDeleteRight);
  EXPECT_EQ(QueryScalar("select count(*) from tzb_wxfk"), "4");
  // The role changes in the database without a new login, and the next delete must already go
  // through.
  ExecSql("update tzb_role set xsgl='1111111111111111111111' where r_sn='100002'");
  EXPECT_TRUE(DeleteScanPayRecord(id).isEmpty());
  EXPECT_EQ(QueryScalar("select count(*) from tzb_wxfk"), "3");
  EXPECT_EQ(QueryScalar("select ls_sfje from tzb_lsxsd"), "12.34");
}

// The right is asked inside the delete, of the account as it stands then (a window open while
// it was withdrawn deletes nothing).
TEST_F(ScanPayTest, DeleteAsksTheRightInsideTheWrite) {
  namespace rl = rightslogins;
  rl::Create();
  const qint64 id = QueryValue("select id from tzb_wxfk where gl_djh='XS25030100001'").toLongLong();
  // The ids joined into one string serve as the state to compare: losing any row changes it, which
  // a check of the returned text alone would miss.
  rl::ExpectTheRightAskedInsideEachWrite("xsgl", 22, kScanPayNoDeleteRight,
                                        {{"DeleteScanPayRecord", [id] { return DeleteScanPayRecord(id); }}},
                                        [] { return QueryScalar("select group_concat(id) from tzb_wxfk"); });
}

TEST_F(ScanPayTest, WindowListsDeletesAfterItsQuestionAndPrints) {
  // ProgramPath now resolves below the test's own directory, so the report form has to be copied
  // there before printing.
  SetProgramDir(db.dir().path());
  TF_Wxcx w;
  w.resize(1200, 600);
  w.show();
  w.tdate11->setDate(QDate(2025, 3, 1));
  w.tdate12->setDate(QDate(2025, 3, 31));
  w.btnSearch1Click();
  ASSERT_EQ(w.grid->rowCount(), 4);  // the end day's last minute counts
  // With the latest record on top, row 3 is the earliest one, stored as 1234 fen.
  EXPECT_DOUBLE_EQ(w.grid->value(3, QStringLiteral("xsje")).toDouble(), 12.34);
  QCoreApplication::processEvents();
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  // Saving a pixmap does not create missing directories, so the folder is made first.
  QDir().mkpath(dir);
  EXPECT_TRUE(w.grab().save(dir + "/wxcx.png"));

  // QFile::copy needs an existing target directory. The source form is found relative to this
  // source file, so the test needs the source tree at the path it was compiled from.
  QDir().mkpath(ProgramPath("report"));
  ASSERT_TRUE(QFile::copy(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath("../../report/wxzfbfkxx.qrt"),
                          ProgramPath("report/wxzfbfkxx.qrt")));
  QStringList seen;
  // Adds one entry per report shown, so the comparison below also proves that printing produced
  // exactly one report, of one page.
  SetReportViewer([&](TReport& r) { seen << r.variable("date2") + "|" + QString::number(r.pageCount()); });
  w.btn_PrinClick();
  // The viewer holds a reference to the local list and must be taken out before that list goes out
  // of scope.
  SetReportViewer({});
  EXPECT_EQ(seen, QStringList{"2025-03-31|1"});

  w.grid->setCurrentRow(0);
  DialogScript d;
  // Answering No must leave all four rows; only the Yes that follows takes one away.
  d.answer(MsgResult::No);
  w.btn_DeleClick();
  EXPECT_EQ(w.grid->rowCount(), 4);
  d.answer(MsgResult::Yes);
  w.btn_DeleClick();
  EXPECT_EQ(w.grid->rowCount(), 3);
  EXPECT_EQ(d.texts().value(0), "您确定要删除该信息吗！");
  // With record 4 deleted, records 3, 2 and 1 remain. A single row fits only the Alipay kind
  // (record 2), since WeChat would list two and all kinds three.
  w.comZffs->setCurrentIndex(2);
  w.btnSearch1Click();
  EXPECT_EQ(w.grid->rowCount(), 1);
}

}  // namespace
