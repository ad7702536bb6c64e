// Amounts that are no real figure (infinite, not a number, beyond the money columns) are
// refused by every writer of receivables, payables, collections, payments and invoices at the
// save, and by the approval again when a pending row carries one; nothing is written.
#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/balances.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "platform/apperror.h"
#include "receivables/invoicelogic.h"
#include "receivables/regsfixture.h"
#include "receivables/settlelogic.h"

#include <functional>
#include <limits>

#include <gtest/gtest.h>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kUnreal[] = {kInf, -kInf, std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300, 1e15};

class UnrealFigures : public RegsDb {
protected:
  UnrealFigures() {
    Session().CurOperatorName = QStringLiteral("admin");
    ExecSql(QStringLiteral("insert into tzb_lsxsd (gl_djh, kh_sn, u_sn, ls_yfje, ls_sfje, ls_hkje, ls_kmmc) "
                           "values ('XS26030110001', 'C1', '100001', 500, 0, 0, '现金')"));
    ExecSql(QStringLiteral("insert into tzb_jhd (j_sn, ghs_sn, u_sn, j_yfje, j_sfje, j_hkje, j_kmmc) "
                           "values ('CJ26030110001', 'S1', '100001', 800, 0, 0, '现金')"));
    GiveStandInHeadersTheirLines();
  }
  static TSettleInput settle(double amount, bool clearOnly = false) {
    TSettleInput i;
    i.date = QStringLiteral("2026-03-05");
    i.amount = amount;
    i.clerkSn = QStringLiteral("100001");
    i.account = QStringLiteral("现金");
    i.clearOnly = clearOnly;
    return i;
  }
  static TInvoiceInput invoice(double amount) {
    TInvoiceInput in;
    in.partnerSn = QStringLiteral("S1");
    in.invoiceDate = QDate(2026, 3, 5);
    in.amount = amount;
    in.clerkSn = QStringLiteral("100001");
    return in;
  }
  static QString reg(const char* kind, double amount, double roundOff = 0, const QString& docNo = {}) {
    TRegInput in = input(kind, "2026-03-05", amount);
    in.roundOff = roundOff;
    in.docNo = docNo;
    QString error;
    SaveRegistration(RegKind(QString::fromLatin1(kind)), in, &error);
    return error;
  }
};

TEST_F(UnrealFigures, EverySaveRefusesThemAndWritesNothing) {
  // Pending rows to change: a receivable and an invoice of this window's own numbers.
  const QString ys = add("YS", "C1", "2026-03-05", 80);
  Session().ApproveOnSave = QStringLiteral("0");
  QString error;
  ASSERT_FALSE(AddInvoice(QStringLiteral("ghs"), invoice(20), &error).isEmpty()) << error.toStdString();
  const qint64 pendingInvoice = qint64(Num("select max(id) from tzb_fpdjb"));
  const qint64 receiptRow = posting::InsertRow(
      "tzb_fpdjb", {{"gl_djh", QStringLiteral("CJ26030110001")}, {"fp_type", QStringLiteral("ghs")},
                    {"fp_ghskh", QStringLiteral("S1")}, {"fp_rq", QStringLiteral("2026-03-01")}, {"fp_djlx", QStringLiteral("CJ")},
                    {"fp_yfje", 800}, {"fp_kpje", 0}, {"fp_qcje", 0}, {"fp_check", 1}, {"u_sn", QStringLiteral("100001")}});
  RecalcInvoiceBalances(QStringLiteral("S1"), QStringLiteral("ghs"), QStringLiteral("2026-03-01"));
  // Saved documents are posted at once wherever the writer does that.
  Session().ApproveOnSave = QStringLiteral("1");

  struct Writer {
    const char* name;
    std::function<QString(double)> save;  // the refusal
    const char* message;
  } writers[] = {
      {"settle a sale", [](double v) { QString e; SettleDocument("kh", "XS26030110001", settle(v), &e); return e; },
       "收款金额不是有效的数值！"},
      {"clear a receipt", [](double v) { QString e; SettleDocument("ghs", "CJ26030110001", settle(v, true), &e); return e; },
       "付款金额不是有效的数值！"},
      {"receivable", [](double v) { return reg("YS", v); }, "应收金额不是有效的数值！"},
      {"payable", [](double v) { return reg("YF", v); }, "应付金额不是有效的数值！"},
      {"collection", [](double v) { return reg("SK", v); }, "收款金额不是有效的数值！"},
      {"payment", [](double v) { return reg("FK", v); }, "付款金额不是有效的数值！"},
      {"round-off", [](double v) { return reg("SK", 10, v); }, "抹零金额不是有效的数值！"},
      {"receivable changed", [&](double v) { return reg("YS", v, 0, ys); }, "应收金额不是有效的数值！"},
      {"invoice", [](double v) { QString e; AddInvoice("ghs", invoice(v), &e); return e; }, "开票金额不是有效的数值！"},
      {"invoice changed", [&](double v) { QString e; ModifyInvoice("ghs", pendingInvoice, invoice(v), &e); return e; },
       "开票金额不是有效的数值！"},
      {"invoice registered", [&](double v) { QString e; RegisterInvoice("ghs", receiptRow, invoice(v), &e); return e; },
       "开票金额不是有效的数值！"},
  };
  const QString snapshot = DatabaseSnapshot();
  for (const Writer& w : writers)
    for (const double v : kUnreal) {
      EXPECT_EQ(w.save(v), QString::fromUtf8(w.message)) << w.name << " " << v;
      EXPECT_EQ(DatabaseSnapshot(), snapshot) << w.name << " " << v;
    }
  EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join('\n').toStdString();
}

// Registrations and invoices of a partner that is empty or does not exist would post ledger
// and cash rows to nobody: refused at the save, and by the approval of a row left pending.
TEST_F(UnrealFigures, PartnersThatDoNotExistAreRefused) {
  const QString snapshot = DatabaseSnapshot();
  for (const char* kind : {"YS", "YF", "SK", "FK"})
    for (const QString& partner : {QString(), QStringLiteral("NOBODY")}) {
      SCOPED_TRACE(std::string(kind) + " " + partner.toStdString());
      TRegInput in = input(kind, "2026-03-05", 10);
      in.partnerSn = partner;
      QString error;
      EXPECT_TRUE(SaveRegistration(RegKind(QString::fromLatin1(kind)), in, &error).isEmpty());
      EXPECT_FALSE(error.isEmpty());
      TInvoiceInput inv = invoice(10);
      inv.partnerSn = partner;
      error.clear();
      EXPECT_TRUE(AddInvoice(QStringLiteral("ghs"), inv, &error).isEmpty());
      EXPECT_FALSE(error.isEmpty());
      EXPECT_EQ(DatabaseSnapshot(), snapshot);
    }
  // A pending collection whose customer was deleted meanwhile is not approved.
  Session().ApproveOnSave = QStringLiteral("0");
  const QString sk = add("SK", "C1", "2026-03-05", 10);
  ExecSql("update tzb_ysyfk_dj set k_ghskh='NOBODY' where gl_djh=?", {sk});
  const QString pending = DatabaseSnapshot();
  EXPECT_THROW(ApproveRegistration(RegKind("SK"), sk), AppError);
  EXPECT_EQ(DatabaseSnapshot(), pending);
}

// An invoice row whose partner another workstation deleted meanwhile is neither changed nor
// registered: its balance would be recomputed for nobody. A settled amount moved by a figure
// that is no real amount is refused before the write.
TEST_F(UnrealFigures, InvoiceRowsOfAPartnerGoneAndUnrealSettledMovesAreRefused) {
  Session().ApproveOnSave = QStringLiteral("0");
  QString error;
  ASSERT_FALSE(AddInvoice(QStringLiteral("ghs"), invoice(20), &error).isEmpty()) << error.toStdString();
  const qint64 pendingInvoice = qint64(Num("select max(id) from tzb_fpdjb"));
  const qint64 receiptRow = posting::InsertRow(
      "tzb_fpdjb", {{"gl_djh", QStringLiteral("CJ26030110001")}, {"fp_type", QStringLiteral("ghs")},
                    {"fp_ghskh", QStringLiteral("S1")}, {"fp_rq", QStringLiteral("2026-03-01")}, {"fp_djlx", QStringLiteral("CJ")},
                    {"fp_yfje", 800}, {"fp_kpje", 0}, {"fp_qcje", 0}, {"fp_check", 1}, {"u_sn", QStringLiteral("100001")}});
  ExecSql("delete from tzb_ghsxx where ghs_sn='S1'");
  const QStringList books = CheckLedgers();
  const QString snapshot = DatabaseSnapshot();
  error.clear();
  EXPECT_FALSE(ModifyInvoice(QStringLiteral("ghs"), pendingInvoice, invoice(30), &error));
  EXPECT_EQ(error, QStringLiteral("供货商“S1”不存在！"));
  error.clear();
  EXPECT_FALSE(RegisterInvoice(QStringLiteral("ghs"), receiptRow, invoice(30), &error));
  EXPECT_EQ(error, QStringLiteral("单据CJ26030110001的供货商“S1”不存在！"));
  EXPECT_EQ(DatabaseSnapshot(), snapshot);
  EXPECT_EQ(CheckLedgers(), books);

  const QString sale = DatabaseSnapshot();
  for (const double v : kUnreal) {
    try {
      MoveSettledAmount(QStringLiteral("kh"), QStringLiteral("XS26030110001"), v, false);
      ADD_FAILURE() << "moved by " << v;
    } catch (const DbError& e) {
      ADD_FAILURE() << "left to the data module: " << e.message().toStdString();
    } catch (const AppError& e) {
      EXPECT_EQ(e.message(), QStringLiteral("收款金额不是有效的数值！")) << v;
    }
    EXPECT_EQ(DatabaseSnapshot(), sale) << v;
  }
}

// Amounts are stored as money is kept: at the amount decimals, halves away from zero.
TEST_F(UnrealFigures, RegistrationAmountsAreStoredAtTheAmountDecimals) {
  Session().MoneyDecimals = 2;
  const QString ys = add("YS", "C1", "2026-03-05", 100.005);
  EXPECT_DOUBLE_EQ(Num("select k_yfje from tzb_ysyfk_dj where gl_djh=?", {ys}), 100.01);
  const QString sk = add("SK", "C1", "2026-03-05", 100.005, 0.004);
  EXPECT_DOUBLE_EQ(Num("select k_sfje from tzb_ysyfk_dj where gl_djh=?", {sk}), 100.01);
  EXPECT_DOUBLE_EQ(Num("select k_mlje from tzb_ysyfk_dj where gl_djh=?", {sk}), 0);
  const QString snapshot = DatabaseSnapshot();
  EXPECT_EQ(reg("YS", 0.004), QStringLiteral("应收款不能为0！"));
  EXPECT_EQ(DatabaseSnapshot(), snapshot);
}

// An invoice amount is kept as money is kept; one that is 0 at the amount decimals is 0.
TEST_F(UnrealFigures, InvoiceAmountsAreStoredAtTheAmountDecimals) {
  Session().MoneyDecimals = 2;
  Session().ApproveOnSave = QStringLiteral("0");
  QString error;
  ASSERT_FALSE(AddInvoice(QStringLiteral("ghs"), invoice(100.005), &error).isEmpty()) << error.toStdString();
  const qint64 row = qint64(Num("select max(id) from tzb_fpdjb"));
  EXPECT_DOUBLE_EQ(Num("select fp_kpje from tzb_fpdjb where id=?", {row}), 100.01);
  ASSERT_TRUE(ModifyInvoice(QStringLiteral("ghs"), row, invoice(-20.005), &error)) << error.toStdString();
  EXPECT_DOUBLE_EQ(Num("select fp_kpje from tzb_fpdjb where id=?", {row}), -20.01);
  const QString snapshot = DatabaseSnapshot();
  for (const double zero : {0.004, -0.004}) {
    error.clear();
    EXPECT_TRUE(AddInvoice(QStringLiteral("ghs"), invoice(zero), &error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("开票金额不能为0！")) << zero;
    error.clear();
    EXPECT_FALSE(ModifyInvoice(QStringLiteral("ghs"), row, invoice(zero), &error));
    EXPECT_EQ(error, QStringLiteral("开票金额不能为0！")) << zero;
    EXPECT_EQ(DatabaseSnapshot(), snapshot);
  }
  EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join("\n").toStdString();
}

TEST_F(UnrealFigures, ApprovalsRefuseThemInPendingRows) {
  // Rows as a damaged or foreign writer leaves them; an approval never trusts the save.
  const QString ys = add("YS", "C1", "2026-03-05", 80);
  const QString yf = add("YF", "S1", "2026-03-05", 80);
  const QString sk = add("SK", "C1", "2026-03-05", 80);
  Session().ApproveOnSave = QStringLiteral("0");
  QString error;
  const QString cp = AddInvoice(QStringLiteral("ghs"), invoice(20), &error);
  ASSERT_FALSE(cp.isEmpty()) << error.toStdString();
  struct Pending {
    const char* name;
    const char* set;  // sets a figure of the pending row
    QString no;
    std::function<void()> approve;
  } rows[] = {
      {"receivable", "update tzb_ysyfk_dj set k_yfje=%1 where gl_djh=?", ys, [&] { ApproveRegistration(RegKind("YS"), ys); }},
      {"payable", "update tzb_ysyfk_dj set k_yfje=%1 where gl_djh=?", yf, [&] { ApproveRegistration(RegKind("YF"), yf); }},
      {"collection round-off", "update tzb_ysyfk_dj set k_mlje=%1 where gl_djh=?", sk,
       [&] { ApproveRegistration(RegKind("SK"), sk); }},
      {"invoice", "update tzb_fpdjb set fp_kpje=%1 where gl_djh=?", cp, [&] { ApproveInvoice(cp); }},
  };
  // SQLite keeps no NaN (it stores NULL), so the stored cases are the infinite and the huge.
  for (const Pending& p : rows)
    for (const double v : {kInf, -kInf, 1e300}) {
      ExecSql(QString::fromLatin1(p.set).arg(SqlNumber(v)), {p.no});
      const QString snapshot = DatabaseSnapshot();
      EXPECT_THROW(p.approve(), AppError) << p.name << " " << v;
      EXPECT_EQ(DatabaseSnapshot(), snapshot) << p.name << " " << v;
    }
  EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join('\n').toStdString();
}

}  // namespace

namespace {

// A pending invoice's running balance is what its save saw; the approval writes it afresh. A
// stale balance past the bound of a single figure (left by a damaged or foreign writer: the data
// module binds none) does not stop the approval, while the amounts themselves stay checked.
TEST_F(UnrealFigures, AnInvoiceApprovalChecksTheAmountsNotTheBalanceItRewrites) {
  Session().ApproveOnSave = QStringLiteral("0");
  TInvoiceInput in = invoice(4e14);
  in.invoiceDate = QDate::currentDate();  // the save reads the balance on the invoice's day
  QString error;
  const QString first = AddInvoice(QStringLiteral("ghs"), in, &error);
  ASSERT_FALSE(first.isEmpty()) << error.toStdString();
  ApproveInvoice(first);
  const QString second = AddInvoice(QStringLiteral("ghs"), in, &error);
  ASSERT_FALSE(second.isEmpty()) << error.toStdString();
  ASSERT_DOUBLE_EQ(Num("select fp_ljje from tzb_fpdjb where gl_djh=?", {second}), -8e14);
  ExecSql("update tzb_fpdjb set fp_ljje=-2e15 where gl_djh=?", {second});  // stale, past the bound
  ApproveInvoice(second);
  EXPECT_EQ(Text("select fp_check from tzb_fpdjb where gl_djh=?", {second}), "1");
  EXPECT_DOUBLE_EQ(Num("select fp_ljje from tzb_fpdjb where gl_djh=?", {second}), -8e14);
  EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join('\n').toStdString();
}

}  // namespace
