// The invoice ledger: adding, approving, taking out, registering and deleting keep the
// running balance the independent checker computes, and the views show the opening balance.
#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/balances.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "receivables/invoicelogic.h"
#include "receivables/regsfixture.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// The fixture starts supplier S1 with two checked receipt rows, dated 2 and 10 March, for a
// balance of 90. Tests change the rows through the invoice functions, read the resulting figure
// with balance(), and call expectChecked() so that the stored balances are also compared with an
// independent calculation.
class InvoiceTest : public RegsDb {
protected:
  InvoiceTest() {
    Session().CurOperatorName = QStringLiteral("admin");
    // Rows as the approval of two purchase receipts writes them: 60 and 30 to invoice.
    receipt = docRow("CJ26030210001", "2026-03-02", 60);
    docRow("CJ26031010001", "2026-03-10", 30);
  }
  // Inserts a checked row directly, without going through a save or an approval, and returns its
  // row id. The functions that take out, register, modify and delete address rows by that id,
  // while ApproveInvoice takes the document number.
  qint64 docRow(const char* no, const char* date, double due) {
    const qint64 id = posting::InsertRow("tzb_fpdjb", {{"gl_djh", QString::fromLatin1(no)}, {"fp_type", QStringLiteral("ghs")},
                                                       {"fp_ghskh", QStringLiteral("S1")}, {"fp_rq", QString::fromLatin1(date)},
                                                       {"fp_djlx", QStringLiteral("CJ")}, {"fp_djtxt", QStringLiteral("采购进货单")},
                                                       {"fp_yfje", due}, {"fp_kpje", 0}, {"fp_qcje", 0}, {"fp_check", 1},
                                                       {"u_sn", QStringLiteral("100001")}});
    // The insert sets no fp_ljje, so the running balance has to be computed from this row's date
    // onward before balance() can read it.
    RecalcInvoiceBalances(QStringLiteral("S1"), QStringLiteral("ghs"), QString::fromLatin1(date));
    return id;
  }
  // The date must be written as yyyy-MM-dd, otherwise fromString yields an invalid QDate. The
  // blanks around the invoice number are deliberate: the first test expects it to be stored as
  // FP001.
  static TInvoiceInput input(double amount, const char* date = "2026-03-05") {
    TInvoiceInput in;
    in.partnerSn = QStringLiteral("S1");
    in.invoiceDate = QDate::fromString(QString::fromLatin1(date), QStringLiteral("yyyy-MM-dd"));
    in.invoiceNo = QStringLiteral(" FP001 ");
    in.amount = amount;
    in.clerkSn = QStringLiteral("100001");
    return in;
  }
  // Reads the stored balance of S1's last checked row, by date and then by id where dates are
  // equal. An invoice of 5 March therefore shows up here through the 10 March receipt, whose
  // balance has to be carried forward.
  static double balance() {
    return Num("select fp_ljje from tzb_fpdjb where fp_type='ghs' and fp_ghskh='S1' and fp_check<>0 "
               "order by fp_rq desc, id desc limit 1");
  }
  // A failure is reported at the line inside this helper, not at its caller, and the test then
  // goes on.
  static void expectChecked() {
    const QStringList faults = CheckLedgers();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
  }
  static TInvoiceFilter march() {
    TInvoiceFilter f;
    f.from = QDate(2026, 3, 1);
    f.to = QDate(2026, 3, 31);
    return f;
  }
  // Row id of the 2 March receipt of 60, filled in by the constructor.
  qint64 receipt = 0;
};

TEST_F(InvoiceTest, AddApproveTakeOutAndRegisterKeepTheRunningBalance) {
  EXPECT_DOUBLE_EQ(balance(), 90);
  QString error;
  Session().ApproveOnSave = QStringLiteral("1");
  const QString approved = AddInvoice(QStringLiteral("ghs"), input(20), &error);
  // The number carries the invoice's own date: CP, then 260305 for 5 March 2026.
  ASSERT_TRUE(approved.startsWith(QStringLiteral("CP260305"))) << approved.toStdString();
  EXPECT_EQ(Text("select fp_no from tzb_fpdjb where gl_djh=?", {approved}), QStringLiteral("FP001"));
  // 60 - 20 + 30 = 70, read from the 10 March row.
  EXPECT_DOUBLE_EQ(balance(), 70);
  expectChecked();

  Session().ApproveOnSave = QStringLiteral("0");
  const QString pending = AddInvoice(QStringLiteral("ghs"), input(15), &error);
  EXPECT_DOUBLE_EQ(balance(), 70);  // a pending row does not count
  TQuery q;
  // The range is this wide so that the pending row is found whatever its date; exactly one row may
  // come back.
  OpenPendingInvoices(q, QStringLiteral("ghs"), TInvoiceFilter{QDate(2000, 1, 1), QDate(9999, 12, 31)});
  ASSERT_EQ(q.recordCount(), 1);
  EXPECT_EQ(q.text(QStringLiteral("gl_djh")), pending);
  ApproveInvoice(pending);
  EXPECT_DOUBLE_EQ(balance(), 55);
  expectChecked();

  // Taking the first receipt out moves it back to the pending page and off the balance.
  EXPECT_TRUE(TakeOutInvoiceRow(receipt).isEmpty());
  // 55 - 60 = -5: the invoices of 20 and 15 stay on the ledger without their receipt, so a balance
  // may go below zero.
  EXPECT_DOUBLE_EQ(balance(), -5);
  expectChecked();
  ApproveInvoice(QStringLiteral("CJ26030210001"));
  EXPECT_DOUBLE_EQ(balance(), 55);

  // Registering on the second receipt replaces its invoiced amount.
  const qint64 second = qint64(Num("select id from tzb_fpdjb where gl_djh='CJ26031010001'"));
  ASSERT_TRUE(RegisterInvoice(QStringLiteral("ghs"), second, input(30, "2026-03-12"), &error)) << error.toStdString();
  // The second registration must overwrite the first: 60 - 20 - 15 + 30 - 25 = 30. Adding 25 to
  // the 30 already registered would give 0.
  ASSERT_TRUE(RegisterInvoice(QStringLiteral("ghs"), second, input(25, "2026-03-12"), &error));
  EXPECT_DOUBLE_EQ(balance(), 30);
  EXPECT_EQ(Text("select fp_kprq from tzb_fpdjb where id=?", {second}), QStringLiteral("2026-03-12"));
  expectChecked();
  // Both registrations succeeded, so each has left its own log entry.
  EXPECT_EQ(Num("select count(*) from tzb_log where log_note like '发票登记，供货商：王五批发%'"), 2);
}

TEST_F(InvoiceTest, Refusals) {
  QString error;
  struct Case {
    double amount;
    const char* clerk;
    const char* message;
  };
  // Each case breaks one rule only, and adding and registering must refuse it with the same
  // message.
  for (const Case& c : {Case{0, "100001", "开票金额不能为0！"}, Case{5, "", "经办人不能为空！"}}) {
    TInvoiceInput in = input(c.amount);
    in.clerkSn = QString::fromLatin1(c.clerk);
    EXPECT_TRUE(AddInvoice(QStringLiteral("ghs"), in, &error).isEmpty());
    EXPECT_EQ(error, QString::fromUtf8(c.message));
    EXPECT_FALSE(RegisterInvoice(QStringLiteral("ghs"), receipt, in, &error));
    EXPECT_EQ(error, QString::fromUtf8(c.message));
  }
  // Only the constructor's two receipts exist, so no refused save has left a row behind.
  EXPECT_EQ(Num("select count(*) from tzb_fpdjb"), 2);
  // Negative amounts are accepted.
  Session().ApproveOnSave = QStringLiteral("0");
  const QString cp = AddInvoice(QStringLiteral("ghs"), input(-5), &error);
  ASSERT_FALSE(cp.isEmpty());
  // AddInvoice returns the document number, but changing and deleting need the row id.
  const qint64 cpId = qint64(Num("select id from tzb_fpdjb where gl_djh=?", {cp}));
  // Invoices are registered on receipts only; documents rows cannot be modified or deleted.
  EXPECT_FALSE(RegisterInvoice(QStringLiteral("ghs"), cpId, input(5), &error));
  EXPECT_EQ(error, QStringLiteral("只能登记采购单的发票信息！"));
  EXPECT_FALSE(ModifyInvoice(QStringLiteral("ghs"), receipt, input(5), &error));
  EXPECT_FALSE(DeleteInvoice(QStringLiteral("ghs"), receipt));
  ASSERT_TRUE(ModifyInvoice(QStringLiteral("ghs"), cpId, input(8), &error));
  EXPECT_DOUBLE_EQ(Num("select fp_kpje from tzb_fpdjb where id=?", {cpId}), 8);
  EXPECT_TRUE(DeleteInvoice(QStringLiteral("ghs"), cpId));
  EXPECT_EQ(Num("select count(*) from tzb_fpdjb where id=?", {cpId}), 0);
  // Rows without a number (opening, carried forward) cannot be taken out.
  ExecSql(QStringLiteral("update tzb_fpdjb set gl_djh='' where id=?"), {receipt});
  EXPECT_EQ(TakeOutInvoiceRow(receipt), QStringLiteral("单据号为空不能排除！"));
  expectChecked();
}

TEST_F(InvoiceTest, SummariesPerPartner) {
  // A second supplier: a row before the period and a receipt of the period taken out again.
  db.addSupplier(QStringLiteral("S2"), QStringLiteral("赵六贸易"));
  // Does for S2 what docRow does for S1, including the recalculation after the insert.
  const auto row = [](const char* no, const char* date, double due) {
    const qint64 id = posting::InsertRow("tzb_fpdjb", {{"gl_djh", QString::fromLatin1(no)}, {"fp_type", QStringLiteral("ghs")},
                                                       {"fp_ghskh", QStringLiteral("S2")}, {"fp_rq", QString::fromLatin1(date)},
                                                       {"fp_djlx", QStringLiteral("CJ")}, {"fp_yfje", due}, {"fp_kpje", 0},
                                                       {"fp_qcje", 0}, {"fp_check", 1}, {"u_sn", QStringLiteral("100001")}});
    RecalcInvoiceBalances(QStringLiteral("S2"), QStringLiteral("ghs"), QString::fromLatin1(date));
    return id;
  };
  row("CJ26022010001", "2026-02-20", 50);
  // An empty result means the row was taken out. The 40 is now pending and counts only in the
  // pending summary.
  ASSERT_TRUE(TakeOutInvoiceRow(row("CJ26031210001", "2026-03-12", 40)).isEmpty());
  const qint64 invoiced = qint64(Num("select id from tzb_fpdjb where gl_djh='CJ26031010001'"));
  QString error;
  ASSERT_TRUE(RegisterInvoice(QStringLiteral("ghs"), invoiced, input(25, "2026-03-12"), &error)) << error.toStdString();
  // Flattens each summary row into one string: partner number, name, then the amounts. The ledger
  // summary has four amounts, the pending summary only yfje.
  const auto summary = [](bool ledger, const TInvoiceFilter& f) {
    TQuery q;
    if (ledger) OpenInvoiceLedgerSummary(q, QStringLiteral("ghs"), f);
    else OpenPendingInvoiceSummary(q, QStringLiteral("ghs"), f);
    QStringList got;
    for (q.first(); !q.eof(); q.next()) {
      QStringList r{q.text(QStringLiteral("fp_ghskh")), q.text(QStringLiteral("partner_name"))};
      const QStringList fields = ledger ? QStringList{"qcje", "yfje", "kpje", "wfje"} : QStringList{"yfje"};
      for (const QString& field : fields) r << QString::number(q.num(field));
      got << r.join(QLatin1Char('|'));
    }
    return got;
  };
  TInvoiceFilter f = march();
  // Starting on 5 March moves the 60 of 2 March out of the period and into the opening balance,
  // which gives 60 + 30 - 25 = 65.
  f.from = QDate(2026, 3, 5);
  // S1 opens with the receipt of 2 March; S2 has only an opening balance and is left out.
  EXPECT_EQ(summary(true, f), QStringList{QStringLiteral("S1|王五批发|60|30|25|65")});
  EXPECT_EQ(summary(false, f), QStringList{QStringLiteral("S2|赵六贸易|40")});
  // A disabled supplier leaves the ledger summary but its pending rows still count.
  f.from = QDate(2026, 2, 1);
  EXPECT_EQ(summary(true, f).size(), 2);
  ExecSql(QStringLiteral("update tzb_ghsxx set ghs_forbid=1 where ghs_sn='S2'"));
  // From 1 February both S1 receipts fall within the period, so the opening is 0 and the amount
  // due 90; the outstanding 65 does not change.
  EXPECT_EQ(summary(true, f), QStringList{QStringLiteral("S1|王五批发|0|90|25|65")});
  EXPECT_EQ(summary(false, f), QStringList{QStringLiteral("S2|赵六贸易|40")});
}

TEST_F(InvoiceTest, RecalculationRepairsEveryPartnerOrRefusesAnUnpickedName) {
  // Spoils every stored balance, so a correct figure afterwards can only come from a
  // recalculation.
  ExecSql(QStringLiteral("update tzb_fpdjb set fp_ljje=999"));
  QString error;
  // With the flag true a single partner is recalculated, so an empty name is refused and the 999
  // stays.
  EXPECT_FALSE(RecalcInvoicePartners(QStringLiteral("ghs"), true, QString(), QDate(2026, 3, 1), &error));
  EXPECT_EQ(error, QStringLiteral("请选择供货商！"));
  EXPECT_DOUBLE_EQ(balance(), 999);
  // From 5 March only the later row is recomputed, on top of the stored balance before it.
  ASSERT_TRUE(RecalcInvoicePartners(QStringLiteral("ghs"), true, QStringLiteral("S1"), QDate(2026, 3, 5), &error));
  // 999 from the 2 March row plus 30. Starting later than the first wrong row carries the error
  // forward.
  EXPECT_DOUBLE_EQ(balance(), 1029);
  // With the flag false no name is needed, and a start before the first row rebuilds 60 and then
  // 90.
  ASSERT_TRUE(RecalcInvoicePartners(QStringLiteral("ghs"), false, QString(), QDate(2000, 1, 1), &error));
  EXPECT_DOUBLE_EQ(balance(), 90);
  expectChecked();
}

TEST_F(InvoiceTest, LedgerViewOpensEachPartnerWithItsEarlierBalance) {
  TInvoiceFilter f = march();
  f.from = QDate(2026, 3, 5);
  TQuery q;
  OpenInvoiceLedger(q, QStringLiteral("ghs"), f);
  QStringList got;
  for (q.first(); !q.eof(); q.next())
    got << q.text(QStringLiteral("fp_djtxt")) + QLatin1Char('|') + q.text(QStringLiteral("fp_rq")) + QLatin1Char('|') +
               QString::number(q.num(QStringLiteral("fp_qcje"))) + QLatin1Char('|') + QString::number(q.num(QStringLiteral("fp_ljje")));
  // The opening row is dated on the first day of the period, not on the day of the receipt behind
  // it. The period row then continues from it: 60 + 30 = 90.
  EXPECT_EQ(got, (QStringList{"期初应开|2026-03-05|60|60", "采购进货单|2026-03-10|0|90"}));
  // The key narrows the period rows, not the opening row.
  f.key = QStringLiteral("XX");
  OpenInvoiceLedger(q, QStringLiteral("ghs"), f);
  EXPECT_EQ(q.recordCount(), 1);
}

}  // namespace

TEST_F(InvoiceTest, AWriteWhoseRecomputeFailsLeavesTheLedgerAsItWas) {
  QString error;
  Session().ApproveOnSave = QStringLiteral("0");
  const QString pending = AddInvoice(QStringLiteral("ghs"), input(15), &error);
  // The running balances cannot be rewritten: every write that moves them must fail whole.
  ExecSql(QStringLiteral("create trigger t_fail before update of fp_ljje on tzb_fpdjb begin select raise(abort, 'boom'); end"));
  const QString before = DatabaseSnapshot();
  const std::pair<const char*, std::function<void()>> writes[] = {
      {"add", [&] {
         // Saving must also post here, because a row left pending does not move the balance.
         Session().ApproveOnSave = QStringLiteral("1");
         AddInvoice(QStringLiteral("ghs"), input(20), &error);
       }},
      {"approve", [&] { ApproveInvoice(pending); }},
      {"take out", [&] { TakeOutInvoiceRow(receipt); }},
      {"register", [&] { RegisterInvoice(QStringLiteral("ghs"), receipt, input(25), &error); }},
  };
  // One snapshot serves all four writes because each must leave the database exactly as it found
  // it. A write that left something behind would also fail the comparisons after it.
  for (const auto& [name, write] : writes) {
    EXPECT_ANY_THROW(write()) << name;
    EXPECT_EQ(DatabaseSnapshot(), before) << name;
  }
  ExecSql(QStringLiteral("drop trigger t_fail"));
  expectChecked();
}
