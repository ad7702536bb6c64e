// Two workstations on one database file: what the other one approved or deleted between this
// one's look and its write is seen inside the write's transaction, and no journal row is
// written under an account that is gone.
#include "base/datamodule.h"
#include "base/session.h"
#include "base/writecheck.h"
#include "common/onnextwrite.h"
#include "ledger/balances.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "receivables/invoicelogic.h"
#include "receivables/regsfixture.h"
#include "receivables/settlelogic.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class TwoWorkstations : public RegsDb {
protected:
  TwoWorkstations() {
    Session().CurOperatorName = QStringLiteral("admin");
    ExecSql(QStringLiteral("insert into tzb_lsxsd (gl_djh, kh_sn, u_sn, ls_yfje, ls_sfje, ls_hkje, ls_kmmc) "
                           "values ('XS26030110001', 'C1', '100001', 500, 0, 0, '现金')"));
    GiveStandInHeadersTheirLines();
  }
  ~TwoWorkstations() override { F_DataModule = &db.dm(); }
  static void expectLedgersClean() {
    const QStringList faults = CheckLedgers();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
  }
  TF_DataModule second{QStringLiteral("tzb.db"), QStringLiteral("second")};
};

TEST_F(TwoWorkstations, AnInvoiceApprovedMeanwhileIsNotChanged) {
  Session().ApproveOnSave = QStringLiteral("0");
  TInvoiceInput in;
  in.partnerSn = QStringLiteral("S1");
  in.invoiceDate = QDate(2026, 3, 5);
  in.amount = 20;
  in.clerkSn = QStringLiteral("100001");
  QString error;
  const QString cp = AddInvoice(QStringLiteral("ghs"), in, &error);
  ASSERT_FALSE(cp.isEmpty()) << error.toStdString();
  const qint64 row = qint64(Num("select id from tzb_fpdjb where gl_djh=?", {cp}));

  in.amount = 70;
  OnNextWrite approve(db.dm(), second, [&] { ApproveInvoice(cp); });
  EXPECT_FALSE(ModifyInvoice(QStringLiteral("ghs"), row, in, &error));
  EXPECT_TRUE(approve.fired());
  EXPECT_EQ(error, QStringLiteral("该单据已审核，不能修改！"));
  // The approved invoice keeps the amount its running balance was made of.
  EXPECT_DOUBLE_EQ(Num("select fp_kpje from tzb_fpdjb where id=?", {row}), 20);
  EXPECT_DOUBLE_EQ(Num("select fp_ljje from tzb_fpdjb where id=?", {row}), -20);
  expectLedgersClean();
}

// The approval of a pending invoice finds, inside its own transaction, what the other
// workstation did at that moment: approved it (no second approver or date is stamped), deleted
// it (no quiet success), or deleted its supplier (no balance is walked for nobody).
TEST_F(TwoWorkstations, AnInvoiceApprovalChangedMeanwhileIsRefused) {
  Session().ApproveOnSave = QStringLiteral("0");
  TInvoiceInput in;
  in.partnerSn = QStringLiteral("S1");
  in.invoiceDate = QDate(2026, 3, 5);
  in.amount = 20;
  in.clerkSn = QStringLiteral("100001");
  QString error;
  db.addSupplier(QStringLiteral("S2"), QStringLiteral("赵六批发"));
  struct Case {
    const char* name;
    std::function<void(const QString& no)> other;
    std::function<QString(const QString& no)> refusal;
  } cases[] = {
      {"approved meanwhile",
       [&](const QString& no) {
         Session().CurOperatorName = QStringLiteral("bob");
         ApproveInvoice(no);
         Session().CurOperatorName = QStringLiteral("admin");
       },
       [](const QString& no) { return DocApprovedMeanwhileText(no); }},
      {"deleted meanwhile",
       [&](const QString& no) {
         DeleteInvoice(QStringLiteral("ghs"), qint64(Num("select id from tzb_fpdjb where gl_djh=?", {no})));
       },
       [](const QString&) { return kDocGoneMeanwhile; }},
      {"supplier deleted meanwhile", [&](const QString&) { ExecSql("delete from tzb_ghsxx where ghs_sn='S2'"); },
       [](const QString& no) { return QStringLiteral("单据%1的供货商“S2”不存在！").arg(no); }},
  };
  for (const Case& c : cases) {
    in.partnerSn = QLatin1String(c.name).startsWith(QLatin1String("supplier")) ? QStringLiteral("S2") : QStringLiteral("S1");
    const QString cp = AddInvoice(QStringLiteral("ghs"), in, &error);
    ASSERT_FALSE(cp.isEmpty()) << error.toStdString();
    OnNextWrite at(db.dm(), second, [&] { c.other(cp); });
    QString message;
    try {
      ApproveInvoice(cp);
    } catch (const AppError& e) {
      message = e.message();
    }
    EXPECT_TRUE(at.fired()) << c.name;
    EXPECT_EQ(message, c.refusal(cp)) << c.name;
    EXPECT_EQ(RowCount("tzb_fpdjb", "gl_djh=? and fp_checker='admin'", {cp}), 0) << c.name;
    expectLedgersClean();
  }
  // Taking out an approved invoice that the other workstation took out at that moment.
  in.partnerSn = QStringLiteral("S1");
  const QString cp = AddInvoice(QStringLiteral("ghs"), in, &error);
  ASSERT_FALSE(cp.isEmpty()) << error.toStdString();
  ApproveInvoice(cp);
  const qint64 row = qint64(Num("select id from tzb_fpdjb where gl_djh=?", {cp}));
  OnNextWrite at(db.dm(), second, [&] { EXPECT_TRUE(TakeOutInvoiceRow(row).isEmpty()); });
  EXPECT_EQ(TakeOutInvoiceRow(row), DocCancelledMeanwhileText(cp));
  EXPECT_TRUE(at.fired());
  expectLedgersClean();
}

TEST_F(TwoWorkstations, ASettlementPostsToNoAccountThatIsGone) {
  // The dialog listed the account; the other workstation deleted it before the save.
  ExecSql(QStringLiteral("insert into tzb_yhzh (id, yh_sn, yh_type, yh_name, yh_zje) values (900, '9', '农行合计', '农行', 0)"));
  TSettleInput in;
  in.date = QStringLiteral("2026-03-05");
  in.amount = 100;
  in.clerkSn = QStringLiteral("100001");
  in.account = QStringLiteral("农行");
  for (const char* approveOnSave : {"1", "0"}) {
    Session().ApproveOnSave = QString::fromLatin1(approveOnSave);
    const QString snapshot = DatabaseSnapshot();
    QString error;
    OnNextWrite remove(db.dm(), second, [] { ExecSql(QStringLiteral("delete from tzb_yhzh where yh_name='农行'")); });
    EXPECT_TRUE(SettleDocument(QStringLiteral("kh"), QStringLiteral("XS26030110001"), in, &error).isEmpty());
    EXPECT_TRUE(remove.fired());
    EXPECT_EQ(error, QStringLiteral("收款账户“农行”已不存在，请重新选择！")) << approveOnSave;
    ExecSql(QStringLiteral("insert into tzb_yhzh (id, yh_sn, yh_type, yh_name, yh_zje) values (900, '9', '农行合计', '农行', 0)"));
    EXPECT_EQ(DatabaseSnapshot(), snapshot) << approveOnSave;
  }
  // Only settling: no money moves, no account is needed.
  in.clearOnly = true;
  in.account.clear();
  QString error;
  SettleDocument(QStringLiteral("kh"), QStringLiteral("XS26030110001"), in, &error);
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_DOUBLE_EQ(Num("select ls_hkje from tzb_lsxsd"), 100);
  expectLedgersClean();
}

// A collection or payment saved (new or changed) while the other workstation deletes the
// account the window listed: refused inside the save, nothing written.
TEST_F(TwoWorkstations, ACollectionOrPaymentOnAnAccountDeletedMeanwhileIsRefused) {
  Session().ApproveOnSave = QStringLiteral("0");
  const QString addBank =
      QStringLiteral("insert into tzb_yhzh (id, yh_sn, yh_type, yh_name, yh_zje) values (900, '9', '农行合计', '农行', 0)");
  ExecSql(addBank);
  for (const char* kind : {"SK", "FK"}) {
    SCOPED_TRACE(kind);
    TRegInput in = input(kind, "2026-03-05", 100);
    in.account = QStringLiteral("农行");
    const QString pending = add(kind, kind[0] == 'S' ? "C1" : "S1", "2026-03-04", 50);
    for (const QString& docNo : {QString(), pending}) {
      in.docNo = docNo;
      const QString snapshot = DatabaseSnapshot();
      QString error;
      OnNextWrite remove(db.dm(), second, [] { ExecSql(QStringLiteral("delete from tzb_yhzh where yh_name='农行'")); });
      EXPECT_TRUE(SaveRegistration(RegKind(QString::fromLatin1(kind)), in, &error).isEmpty());
      EXPECT_TRUE(remove.fired());
      EXPECT_EQ(error, QStringLiteral("该银行账户不存在，可能已被其他操作员删除！"));
      ExecSql(addBank);
      EXPECT_EQ(DatabaseSnapshot(), snapshot);
    }
  }
  EXPECT_EQ(RowCount("tzb_ysyfk_dj", "k_fkfs='农行'"), 0);
  expectLedgersClean();
}

}  // namespace

namespace {

// The invoice window registers on a purchase receipt's row while the other workstation cancels
// the receipt's approval, which takes the row away: refused, nothing written and nothing logged.
TEST_F(TwoWorkstations, AnInvoiceRegisteredOnADocumentCancelledMeanwhileIsRefused) {
  const qint64 row = posting::InsertRow(
      "tzb_fpdjb", {{"gl_djh", QStringLiteral("CJ26030210001")}, {"fp_type", QStringLiteral("ghs")},
                    {"fp_ghskh", QStringLiteral("S1")}, {"fp_rq", QStringLiteral("2026-03-02")}, {"fp_djlx", QStringLiteral("CJ")},
                    {"fp_djtxt", QStringLiteral("采购进货单")}, {"fp_yfje", 60}, {"fp_kpje", 0}, {"fp_qcje", 0},
                    {"fp_check", 1}, {"u_sn", QStringLiteral("100001")}});
  RecalcInvoiceBalances(QStringLiteral("S1"), QStringLiteral("ghs"), QStringLiteral("2026-03-02"));
  TInvoiceInput in;
  in.partnerSn = QStringLiteral("S1");
  in.invoiceDate = QDate(2026, 3, 5);
  in.amount = 60;
  in.clerkSn = QStringLiteral("100001");
  const int logs = RowCount(QStringLiteral("tzb_log"));
  OnNextWrite cancel(db.dm(), second, [&] {
    ExecSql(QStringLiteral("delete from tzb_fpdjb where id=?"), {row});
    RecalcInvoiceBalances(QStringLiteral("S1"), QStringLiteral("ghs"), QStringLiteral("2026-03-02"));
  });
  QString error;
  EXPECT_FALSE(RegisterInvoice(QStringLiteral("ghs"), row, in, &error));
  EXPECT_TRUE(cancel.fired());
  EXPECT_EQ(error, kInvoiceRowGone);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_log")), logs);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_fpdjb"), QStringLiteral("id=?"), {row}), 0);
  expectLedgersClean();
}

}  // namespace
