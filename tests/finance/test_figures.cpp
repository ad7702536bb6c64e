// Amounts and quantities that are no real figure (infinite, not a number, beyond the money
// columns) are refused by the cash and bank, expense and asset writers at the save, and by the
// approvals and the depreciation run again when a stored row carries one; nothing is written.
// An account that a pending expense names stays, and an expense whose account is gone is not
// approved.
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <QTemporaryDir>
#include <functional>
#include <limits>

#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/sessionfixture.h"
#include "finance/assetlogic.h"
#include "finance/cashlogic.h"
#include "finance/expenselogic.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "platform/apperror.h"

namespace {

// Feeds amounts, quantities and rates that cannot be stored as figures to the cash, expense and
// asset functions, and checks that each refusal leaves the database as it was. Saves are tried
// directly. For approvals and the depreciation run a real row is saved first and then damaged with
// SQL, since the save would not let the figure in. The later tests treat accounts that have
// disappeared the same way, and the last one sends such figures through a workbook import.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// NaN compares false with everything, so a check of the form "larger than the limit" alone would
// let it through. 1e300 and 1e15 are finite but too large for the money columns; 1e15 is the
// smallest value here that is refused.
const double kNoFigures[] = {kInfinity, -kInfinity, std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300, 1e15};

// The builders fill each field with a valid value except the figure under test, so a refusal can
// be traced to that figure.
class FinanceFigures : public SessionDbTest {
protected:
  FinanceFigures() {
    // An EXPECT because the fatal ASSERT macros return from the function, which a constructor does
    // not allow.
    EXPECT_TRUE(dir.isValid());
    SetProgramDir(dir.path());
    ExecSql("insert into tzb_user (u_sn, u_name, u_jy) values ('U1','张三',0)");
  }
  static TMoveInput move(TMoveKind kind, double amount) {
    TMoveInput in;
    in.kind = kind;
    in.account = QStringLiteral("现金");
    in.amount = amount;
    in.handler = QStringLiteral("张三");
    in.date = QDate(2024, 3, 1);
    return in;
  }
  static TExpenseInput expense(bool income, double amount, const QString& account = QStringLiteral("现金")) {
    TExpenseInput in;
    in.income = income;
    in.type = income ? QStringLiteral("收入") : QStringLiteral("费用");
    in.account = account;
    in.handlerSn = QStringLiteral("U1");
    in.deptSn = QStringLiteral("100001");
    in.amount = amount;
    in.date = QDate(2024, 3, 1);
    return in;
  }
  // The rate comes last with a default, so cases about quantity or price can leave it out.
  static TAssetCard card(const QString& number, double quantity, double price, double rate = 5) {
    TAssetCard c;
    c.number = number;
    c.name = QStringLiteral("机床");
    c.category = QStringLiteral("默认类别");
    c.quantity = quantity;
    c.price = price;
    c.salvageRate = rate;
    c.purchased = QDate(2024, 1, 1);
    return c;
  }
  // Returns the message of the AppError, or an empty text when the write went through. Other
  // exceptions pass on and fail the test.
  static QString refusal(const std::function<void()>& write) {
    try {
      write();
    } catch (const AppError& e) {
      return e.message();
    }
    return {};
  }
  // Joins the faults into the failure output, so that a failed check names them and not just their
  // presence.
  static void expectLedgersClean() {
    const QStringList faults = CheckLedgers();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
  }
  QTemporaryDir dir;
};

TEST_F(FinanceFigures, EverySaveRefusesThemAndWritesNothing) {
  // Amount and running balance are set to the same value, so the ledger check at the end still
  // finds the opening row in order.
  ExecSql("update tzb_xjyh set xj_je=500, xj_ljje=500 where xj_kmmc='现金'");
  // A movement, an expense and a card with real figures are saved first, because the cases that
  // change a record need one to change.
  const QString out = AddMove(move(TMoveKind::Out, 20));
  const qint64 outRow = QueryValue("select id from tzb_xjyh where gl_djh=?", {out}).toLongLong();
  AddExpense(expense(false, 20));
  const qint64 expenseRow = QueryValue("select max(id) from tzb_yyfy").toLongLong();
  const qint64 cardId = AddAssetCard(card(QStringLiteral("A1"), 2, 100), {});
  const qint64 bank = QueryValue("select max(id) from tzb_yhzh").toLongLong();

  // Each case puts the bad value in one field and names the text expected for it, so a refusal for
  // another reason does not pass. The name appears in the output when a case fails.
  struct Writer {
    const char* name;
    std::function<void(double)> save;
    const char* message;
  } writers[] = {
      {"payment out", [](double v) { AddMove(move(TMoveKind::Out, v)); }, "金额不是有效的数值！"},
      {"payment in", [](double v) { AddMove(move(TMoveKind::In, v)); }, "金额不是有效的数值！"},
      {"payment changed", [&](double v) { ModifyMove(outRow, move(TMoveKind::Out, v)); }, "金额不是有效的数值！"},
      {"opening amount", [&](double v) { SetOpeningAmount(bank, v); }, "期初金额不是有效的数值！"},
      {"new account", [](double v) {
         TAccountInput a;
         a.name = QStringLiteral("农行");
         a.type = QStringLiteral("农行合计");
         a.amount = v;
         AddAccount(a);
       }, "期初金额不是有效的数值！"},
      {"expense", [](double v) { AddExpense(expense(false, v)); }, "金额不是有效的数值！"},
      {"income", [](double v) { AddExpense(expense(true, v)); }, "金额不是有效的数值！"},
      {"expense changed", [&](double v) { ModifyExpense(expenseRow, expense(false, v)); }, "金额不是有效的数值！"},
      {"asset price", [](double v) { AddAssetCard(card(QStringLiteral("A2"), 1, v), {}); }, "单价不是有效的数值！"},
      {"asset quantity", [](double v) { AddAssetCard(card(QStringLiteral("A2"), v, 100), {}); }, "资产数量不是有效的数值！"},
      {"salvage rate", [](double v) { AddAssetCard(card(QStringLiteral("A2"), 1, 100, v), {}); }, "残值率不是有效的数值！"},
      {"asset price changed", [&](double v) { ModifyAssetCard(cardId, card(QStringLiteral("A1"), 2, v), false, {}); },
       "单价不是有效的数值！"},
  };
  // Taken once, after the preparation. As nothing may be written, the same snapshot holds for
  // every case.
  const QString snapshot = DatabaseSnapshot();
  for (const Writer& w : writers)
    for (const double v : kNoFigures) {
      EXPECT_EQ(refusal([&] { w.save(v); }), QString::fromUtf8(w.message)) << w.name << " " << v;
      EXPECT_EQ(DatabaseSnapshot(), snapshot) << w.name << " " << v;
    }
  // Figures real on their own whose product is none: the value of the card.
  EXPECT_EQ(refusal([] { AddAssetCard(card(QStringLiteral("A2"), 1e10, 1e10), {}); }), "资产原值不是有效的数值！");
  // 1e10 is allowed as a quantity and as a price, but the product of 1e20 is not, so the value has
  // to be checked after the multiplication, on a change as well as on a new card.
  EXPECT_EQ(refusal([&] { ModifyAssetCard(cardId, card(QStringLiteral("A1"), 1e10, 1e10), false, {}); }),
            "资产原值不是有效的数值！");
  EXPECT_EQ(DatabaseSnapshot(), snapshot);
  expectLedgersClean();
}

TEST_F(FinanceFigures, ApprovalsAndTheDepreciationRunRefuseStoredOnes) {
  // Rows as a damaged or foreign writer leaves them; an approval never trusts the save.
  ExecSql("update tzb_xjyh set xj_je=500, xj_ljje=500 where xj_kmmc='现金'");
  // These entries are saved with 20, as the saves refuse bad figures; the loop then overwrites the
  // stored amounts.
  const QString out = AddMove(move(TMoveKind::Out, 20));
  const QString in = AddMove(move(TMoveKind::In, 20));
  const QString fy = AddExpense(expense(false, 20));
  AddAssetCard(card(QStringLiteral("A1"), 2, 100), {});
  // In each statement %1 takes the figure and ? the row's key. The salvage case also writes zc_je
  // back to 200, that is 2 at 100, because the case before it leaves 1e300 there and the refusal
  // would then come from the value and not from the salvage.
  struct Stored {
    const char* name;
    const char* set;  // sets a figure of the stored row
    QString no;
    std::function<void()> run;
  } rows[] = {
      {"payment out", "update tzb_xjyh set xj_je=%1 where gl_djh=?", out, [&] { ApproveMove(out); }},
      {"payment in", "update tzb_xjyh set xj_je=%1 where gl_djh=?", in, [&] { ApproveMove(in); }},
      {"expense", "update tzb_yyfy set fy_je=%1 where gl_djh=?", fy, [&] { ApproveExpense(fy); }},
      {"asset value", "update tzb_gdzc set zc_je=%1 where zc_bh=?", QStringLiteral("A1"),
       [] { RunDepreciation(QDateTime(QDate(2025, 6, 1), QTime())); }},
      {"asset salvage", "update tzb_gdzc set zc_je=200, zc_czje=%1 where zc_bh=?", QStringLiteral("A1"),
       [] { RunDepreciation(QDateTime(QDate(2025, 6, 1), QTime())); }},
  };
  // SQLite keeps no NaN (it stores NULL), so the stored cases are the infinite and the huge.
  for (const Stored& r : rows)
    for (const double v : {kInfinity, -kInfinity, 1e300}) {
      // The figure goes in as SQL text and the key as a bound value. Each round overwrites the
      // figure of the round before.
      ExecSql(QString::fromLatin1(r.set).arg(SqlNumber(v)), {r.no});
      // Taken after the damage, so the comparison covers only what the approval or the run does.
      const QString snapshot = DatabaseSnapshot();
      EXPECT_THROW(r.run(), AppError) << r.name << " " << v;
      EXPECT_EQ(DatabaseSnapshot(), snapshot) << r.name << " " << v;
    }
  // Opening rows are approved but have no number, so the condition on gl_djh leaves the movements
  // alone.
  EXPECT_EQ(QueryScalar("select count(*) from tzb_xjyh where xj_chk='1' and gl_djh<>''"), "0");
  // The damaged movements are still pending and have no part in the running balances, so the
  // ledgers agree in spite of them.
  expectLedgersClean();
}

TEST_F(FinanceFigures, AnAccountAPendingExpenseNamesStaysAndAGoneOneIsNotApproved) {
  for (const bool income : {false, true}) {
    TAccountInput a;
    a.name = QStringLiteral("农行");
    a.type = QStringLiteral("农行合计");
    const qint64 bank = AddAccount(a);
    // The pending expense names the account in its own table and has no journal row, so the
    // deletion check has to look there as well.
    const QString no = AddExpense(expense(income, 30, QStringLiteral("农行")));
    EXPECT_EQ(AccountDeleteRefusal(QStringLiteral("农行")), "该账户已发生过业务，不能删除！") << income;
    EXPECT_THROW(DeleteAccount(bank), AppError) << income;
    // Asserted, because the steps below remove the account by hand and would hide a deletion that
    // had wrongly gone through.
    ASSERT_EQ(QueryScalar("select count(*) from tzb_yhzh where id=?", {bank}), "1");

    // Gone all the same (a database of an older version, another tool): the approval refuses.
    ExecSql("delete from tzb_xjyh where xj_kmmc='农行'");
    ExecSql("delete from tzb_yhzh where id=?", {bank});
    const QString snapshot = DatabaseSnapshot();
    // The message carries the number, the direction and the account, so both directions are
    // compared in full.
    EXPECT_EQ(refusal([&] { ApproveExpense(no); }),
              QStringLiteral("单据%1的%2账户“农行”已不存在，请修改后再审核！").arg(no, income ? QStringLiteral("收入") : QStringLiteral("费用")));
    EXPECT_EQ(DatabaseSnapshot(), snapshot);
    // The refused approval leaves the entry pending, so it can be deleted, and the next round adds
    // the account anew.
    DeleteExpense(no);
  }
  expectLedgersClean();
}

TEST_F(FinanceFigures, AMoveIsNotApprovedUnderAnAccountThatIsGone) {
  // Rows as an older version saved them, before a save looked for its account inside its
  // write: one under an account another workstation deleted while the dialog listed it (no
  // business kept it then), and a transfer into one that never was. A save now refuses both.
  TAccountInput a;
  a.name = QStringLiteral("农行");
  a.type = QStringLiteral("农行合计");
  a.amount = 500;
  const qint64 bank = AddAccount(a);
  // Covers the transfer of 40 below, which may not exceed the approved balance of the paying
  // account.
  ExecSql("update tzb_xjyh set xj_je=500, xj_ljje=500 where xj_kmmc='现金'");
  TMoveInput transfer = move(TMoveKind::Transfer, 40);
  transfer.toAccount = QStringLiteral("农行");
  // Saved into an account that exists, since AddMove would refuse another; the update below then
  // gives the receiving row a name no account has.
  const QString never = AddMove(transfer);
  ExecSql("update tzb_xjyh set xj_kmmc='工行' where gl_djh=? and xj_kmmc='农行'", {never});
  // Accepted because the transfer's row was renamed first. Only the opening row still names the
  // account, and that does not keep it.
  DeleteAccount(bank);
  TMoveInput in = move(TMoveKind::In, 40);
  const QString gone = AddMove(in);
  // The payment was saved under 现金 and is now moved to the deleted account, the state that the
  // save itself refuses just below.
  ExecSql("update tzb_xjyh set xj_kmmc='农行' where gl_djh=?", {gone});
  in.account = QStringLiteral("农行");
  EXPECT_EQ(refusal([&] { AddMove(in); }), QStringLiteral("该银行账户不存在，可能已被其他操作员删除！"));
  for (const QString& no : {gone, never}) {
    const QString snapshot = DatabaseSnapshot();
    // Only the ending is compared, as the start of the message depends on the document and its
    // account.
    EXPECT_TRUE(refusal([&] { ApproveMove(no); }).endsWith(QStringLiteral("已不存在，请修改后再审核！"))) << no.toStdString();
    // For the transfer only the receiving account is missing, yet the paying row has to stay
    // pending as well. Approving one side would take 40 from 现金 that arrives nowhere.
    EXPECT_EQ(DatabaseSnapshot(), snapshot) << no.toStdString();
  }
  EXPECT_EQ(QueryScalar("select count(*) from tzb_xjyh where xj_chk='1' and gl_djh<>''"), "0");
  expectLedgersClean();
}

TEST_F(FinanceFigures, AssetRecordsRefuseThemToo) {
  // Four units, so that the lending of one below is covered.
  AddAssetCard(card(QStringLiteral("A1"), 4, 100), {});
  TAssetChange change;
  change.value = 300;
  AddAssetChange(QStringLiteral("A1"), change);
  const qint64 changeRow = QueryValue("select max(id) from tzb_gdzcbg").toLongLong();
  TAssetLending lend;
  lend.quantity = 1;
  AddAssetLending(QStringLiteral("A1"), lend);
  const qint64 lendRow = QueryValue("select max(id) from tzb_gdzcjy").toLongLong();
  // The return comes before the cases, so the change of a lending is tried on a record that is
  // already closed.
  ReturnAssetLending(lendRow, {}, QDate(2024, 3, 1));
  struct Writer {
    const char* name;
    std::function<void(double)> save;
  } writers[] = {
      {"change value", [](double v) { TAssetChange c; c.value = v; AddAssetChange(QStringLiteral("A1"), c); }},
      {"change quantity", [](double v) { TAssetChange c; c.quantity = v; AddAssetChange(QStringLiteral("A1"), c); }},
      {"change value changed", [&](double v) { TAssetChange c; c.value = v; ModifyAssetChange(changeRow, c); }},
      {"change quantity changed", [&](double v) { TAssetChange c; c.quantity = v; ModifyAssetChange(changeRow, c); }},
      // A returned record holds no units, yet its quantity is written all the same.
      {"returned lending changed", [&](double v) { TAssetLending l; l.quantity = v; ModifyAssetLending(lendRow, l); }},
  };
  const QString snapshot = DatabaseSnapshot();
  for (const Writer& w : writers)
    for (const double v : kNoFigures) {
      // Only the exception type is checked here; that nothing was written is left to the snapshot.
      EXPECT_THROW(w.save(v), AppError) << w.name << " " << v;
      EXPECT_EQ(DatabaseSnapshot(), snapshot) << w.name << " " << v;
    }
}

TEST_F(FinanceFigures, AWorkbookRowWithoutRealFiguresIsNotImported) {
  const QString path = dir.filePath("assets.xlsx");
  {
    lxw_workbook* wb = workbook_new(path.toUtf8().constData());
    ASSERT_NE(wb, nullptr);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "资产");
    // Only the first heading is written, while the data below fills columns 0 to 2 and 5 to 7, so
    // the import has to find the figures by position.
    worksheet_write_string(ws, 0, 0, "资产编号", nullptr);
    // quantity, price, salvage rate: real alone, or none whose product is real.
    const struct { const char* number; double qty, price, rate; } rows[] = {
        {"OK1", 2, 4500, 5},
        {"BIG", 1e300, 1, 5},
        {"MUL", 1e10, 1e10, 5},
        {"RAT", 2, 1e10, 1e14},
        {"EDG", 1, 1e15, 0},
        {"NEG", -3, 100, 0},
        {"NEP", 1, -100, 0},
    };
    // Data starts below the heading. MUL gives 1e10 * 1e10 = 1e20. RAT has a real value of 2e10
    // and leaves the range only when its rate of 1e14 is applied. EDG is the limit of 1e15 itself,
    // and NEG and NEP are negative.
    lxw_row_t r = 1;
    for (const auto& row : rows) {
      worksheet_write_string(ws, r, 0, row.number, nullptr);
      worksheet_write_string(ws, r, 1, "电子设备", nullptr);
      worksheet_write_string(ws, r, 2, "电脑", nullptr);
      worksheet_write_number(ws, r, 5, row.qty, nullptr);
      worksheet_write_number(ws, r, 6, row.price, nullptr);
      worksheet_write_number(ws, r, 7, row.rate, nullptr);
      ++r;
    }
    // The library writes the file when the workbook is closed, so the import below can only read
    // it after this call has succeeded.
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
  }
  const TAssetImportCount count = StageAssetWorkbook(path);
  EXPECT_EQ(count.read, 7);
  // All but OK1. The refused rows still count as read.
  EXPECT_EQ(count.rejected, 6);
  // A refused row stays in the staging table with its reason in zc_fj, where it can be looked up
  // after the import.
  EXPECT_EQ(QueryScalar("select zc_fj from tzb_gdzctmp where zc_bh='NEG'"), kImportRowUnreal);
  EXPECT_EQ(QueryScalar("select zc_fj from tzb_gdzctmp where zc_bh='MUL'"), kImportRowUnreal);
  ImportStagedAssets();
  // The import takes the accepted row alone; one bad row does not hold back the others.
  EXPECT_EQ(QueryScalar("select group_concat(zc_bh) from tzb_gdzc"), "OK1");
  // The depreciation run and the statement's total keep working on what was imported.
  EXPECT_NO_THROW(RunDepreciation(QDateTime(QDate(2025, 6, 1), QTime())));
  // 2 * 4500 = 9000, the original value, which the depreciation run leaves as it is.
  EXPECT_EQ(QueryScalar("select sum(zc_je) from tzb_gdzc"), "9000");
}

}  // namespace
