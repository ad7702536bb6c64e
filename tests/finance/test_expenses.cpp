// Expenses and income: entries, approval into the cash journal and its cancel, rows other
// documents wrote, the statistics, the voucher, the types, and the window offscreen.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QTabWidget>

#include "base/datamodule.h"
#include "base/sessionfixture.h"
#include "base/writecheck.h"
#include "finance/expenseforms.h"
#include "finance/expenselogic.h"
#include "ledger/balances.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"

namespace {

// Follows income and expense entries through a test database. An entry is saved pending in
// tzb_yyfy; approval adds a cash journal row under the same number and moves the later running
// balances, and un-approval removes that row, after which the entry can be deleted. The direction
// is kept in a flag next to the signed amount, and several tests check that the two stay apart.
// The last two tests drive the window through scripted dialogs, down to an approval that another
// workstation wins.
class ExpenseTest : public SessionDbTest {
protected:
  // Entry names U1 as the handler of its entries, so the user has to exist before a test adds one.
  ExpenseTest() {
    ExecSql("insert into tzb_user (u_sn, u_name, u_jy) values ('U1','张三',0)");
    Session().CurrencySymbol = QStringLiteral("￥");
  }
  // Takes the amount as an operator types it; the sign is set at the save from the direction.
  // Without a type it uses 收入 for income and 费用 for an expense.
  static TExpenseInput Entry(bool income, double amount, const QString& account, const QString& date,
                             const QString& type = {}) {
    TExpenseInput in;
    in.income = income;
    in.type = type.isEmpty() ? (income ? QStringLiteral("收入") : QStringLiteral("费用")) : type;
    in.account = account;
    in.handlerSn = QStringLiteral("U1");
    in.deptSn = QStringLiteral("100001");
    in.amount = amount;
    in.date = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    return in;
  }
  // Reads the account's approved rows by date and then id, so a row entered late with an early
  // date appears in the middle of the list.
  static QStringList Running(const QString& account) {
    QStringList out;
    TQuery q;
    OpenQuery(q, "select xj_ljje from tzb_xjyh where xj_kmmc=? and xj_chk='1' order by xj_rq,id", {account});
    for (; !q.eof(); q.next()) out << QString::number(q.num("xj_ljje"));
    return out;
  }
};

}  // namespace

// A change keeps an expense an expense and an income an income (the sign alone would turn);
// amounts are stored at the amount decimals.
TEST_F(ExpenseTest, AChangeKeepsTheDirectionAndAmountsAreRounded) {
  Session().MoneyDecimals = 2;
  const QString fy = AddExpense(Entry(false, 100.005, QStringLiteral("现金"), "2024-02-01"));
  // Rounded away from zero and stored negative, since the entry is an expense.
  EXPECT_EQ(QueryScalar("select fy_je from tzb_yyfy where gl_djh=?", {fy}), "-100.01");
  const qint64 row = QueryValue("select id from tzb_yyfy where gl_djh=?", {fy}).toLongLong();
  const QString before = DatabaseSnapshot();
  // Row and account are the same and only the direction differs, so the refusal can come from
  // nothing else.
  EXPECT_THROW(ModifyExpense(row, Entry(true, 100, QStringLiteral("现金"), "2024-02-01")), AppError);
  EXPECT_EQ(DatabaseSnapshot(), before);
  // 0.125 is exact in binary and thus a true half. Rounding halves to the even digit would give
  // 0.12; the expected result is 0.13, with the sign and the flag of an expense.
  ModifyExpense(row, Entry(false, 0.125, QStringLiteral("现金"), "2024-02-01"));
  EXPECT_EQ(QueryScalar("select fy_je||'/'||fy_flag from tzb_yyfy where id=?", {row}), "-0.13/1");
}

TEST_F(ExpenseTest, ExpenseApprovedIntoTheJournalAndCancelledAgain) {
  // Dates the opening row before the entries of this test, since the order by date would otherwise
  // put it behind them. Amount and running balance are set together, because the ledger check
  // compares them.
  ExecSql("update tzb_xjyh set xj_rq='2024-01-01', xj_je=500, xj_ljje=500 where xj_kmmc='现金'");
  // Approved first although dated last, so that the expense below has a later balance to move.
  const QString later = AddExpense(Entry(true, 50, QStringLiteral("现金"), "2024-03-01"));
  ASSERT_TRUE(ApproveExpense(later));
  EXPECT_EQ(Running("现金"), QStringList({"500", "550"}));

  const QString fy = AddExpense(Entry(false, 100, QStringLiteral("现金"), "2024-02-01"));
  EXPECT_TRUE(fy.startsWith("FY240201"));
  // Negative amount, flag 1 and direction 费用, still pending with fy_chk 0.
  EXPECT_EQ(QueryScalar("select fy_je||'/'||fy_flag||'/'||fy_sc||'/'||fy_chk from tzb_yyfy where gl_djh=?", {fy}),
            "-100/1/费用/0");
  ASSERT_TRUE(ApproveExpense(fy));
  // The journal row gets its kind from the direction of the entry, and ghs_name carries the
  // department's name, not its code.
  EXPECT_EQ(QueryScalar("select xj_dlx||'/'||xj_je||'/'||ghs_name from tzb_xjyh where gl_djh=?", {fy}), "费用付款/-100/默认部门");
  // Dated before the income: the later running balance moves too.
  EXPECT_EQ(Running("现金"), QStringList({"500", "400", "450"}));
  EXPECT_EQ(CheckLedgers(), QStringList());
  // An approved entry has its row in the journal, so it must be un-approved before it can be
  // deleted.
  EXPECT_THROW(DeleteExpense(fy), AppError);

  // The voucher shows a normal expense positive on a payment slip.
  const qint64 id = QueryValue("select id from tzb_yyfy where gl_djh=?", {fy}).toLongLong();
  // The stored -100 prints as 100.00, so the 1 falls in bai and the currency sign in the slot
  // above it.
  const QMap<QString, QString> v = ExpenseVoucherVars(id);
  EXPECT_EQ(v.value("bTitle"), "付款单");
  EXPECT_EQ(v.value("bai"), "1");
  EXPECT_EQ(v.value("qian"), "￥");

  ASSERT_TRUE(UnapproveExpense(fy));
  EXPECT_EQ(RowCount("tzb_xjyh", "gl_djh=?", {fy}), 0);
  EXPECT_EQ(Running("现金"), QStringList({"500", "550"}));
  EXPECT_EQ(CheckLedgers(), QStringList());
  DeleteExpense(fy);
  EXPECT_EQ(RowCount("tzb_yyfy", "gl_djh=?", {fy}), 0);
}

TEST_F(ExpenseTest, NoAccountRefundAndRowsOfOtherDocuments) {
  // An entry without an account can be approved and un-approved like others, but it never gets a
  // journal row, so the cancel must also succeed with none to remove.
  const QString sr = AddExpense(Entry(true, 80, kNoAccount, "2024-02-01"));
  ASSERT_TRUE(ApproveExpense(sr));
  EXPECT_EQ(RowCount("tzb_xjyh", "gl_djh=?", {sr}), 0);
  ASSERT_TRUE(UnapproveExpense(sr));

  // A negative expense is money coming back. It is stored as +30 but keeps flag 1, which is why
  // the sign cannot serve to tell the direction.
  const QString refund = AddExpense(Entry(false, -30, QStringLiteral("现金"), "2024-02-01"));
  EXPECT_EQ(QueryScalar("select fy_je||'/'||fy_flag from tzb_yyfy where gl_djh=?", {refund}), "30/1");

  // A sale's freight row and its own cash row share the sale's number: nothing here touches them.
  ExecSql("insert into tzb_yyfy (gl_djh, fy_rq, fy_lx, fy_je, fy_flag, fy_chk, fy_kmmc, fy_sc, de_sn, u_sn) "
          "values ('XS24020110001','2024-02-01','运费',-10,'1','1','现金','费用','100001','U1')");
  ExecSql("insert into tzb_xjyh (gl_djh, xj_rq, xj_chk, xj_dlx, xj_je, xj_kmmc) "
          "values ('XS24020110001','2024-02-01','1','费用付款',-10,'现金')");
  // A number from another document gives false here, and the deletion below returns without an
  // exception, whereas an approved entry of this module makes it throw.
  EXPECT_FALSE(UnapproveExpense("XS24020110001"));
  DeleteExpense("XS24020110001");
  EXPECT_EQ(RowCount("tzb_yyfy", "gl_djh='XS24020110001' and fy_chk='1'"), 1);
  EXPECT_EQ(RowCount("tzb_xjyh", "gl_djh='XS24020110001'"), 1);
}

TEST_F(ExpenseTest, StatisticsKeepRenamedTypesAndDeletedHandlers) {
  AddExpenseType(QStringLiteral("房租"), QStringLiteral("门店"), false);
  const QString a = AddExpense(Entry(false, 100, QStringLiteral("现金"), "2024-02-01", QStringLiteral("房租")));
  const QString b = AddExpense(Entry(true, 40, QStringLiteral("现金"), "2024-02-02"));
  ApproveExpense(a);
  ApproveExpense(b);
  // The entries still name U1. A detail query that required the user's row to exist would now lose
  // both of them.
  ExecSql("delete from tzb_user where u_sn='U1'");
  ExecSql("update tzb_fylx set fy_lx='租金' where fy_lx='房租'");

  TExpenseFilter f{QDate(2024, 2, 1), QDate(2024, 2, 29), kAllTypes, "-1", {}};
  QString sql;
  QVariantList params;
  ExpenseDetailSql(f, &sql, &params);
  TQuery q;
  OpenQuery(q, sql, params);
  EXPECT_EQ(q.recordCount(), 2);
  ExpenseSummarySql(f, &sql, &params);
  OpenQuery(q, sql, params);
  QStringList groups;
  for (; !q.eof(); q.next()) groups << q.text("fy_lx") + u':' + QString::number(q.num("zje"));
  // The type was renamed in its own table only, and the entries keep the text they were saved
  // with, so the group still reads 房租.
  EXPECT_EQ(groups, QStringList({"收入:40", "房租:-100"}));

  // The key finds the handler's name in the detail only.
  ExecSql("insert into tzb_user (u_sn, u_name, u_jy) values ('U1','张三',0)");
  f.key = QStringLiteral("张三");
  ExpenseDetailSql(f, &sql, &params);
  OpenQuery(q, sql, params);
  EXPECT_EQ(q.recordCount(), 2);
  ExpenseSummarySql(f, &sql, &params);
  OpenQuery(q, sql, params);
  // The summary does not search the handler's name, so the key that finds two rows in the detail
  // leaves none here.
  EXPECT_EQ(q.recordCount(), 0);
}

TEST_F(ExpenseTest, Types) {
  EXPECT_EQ(ExpenseTypeRefusal(QStringLiteral("收入")), "类型已经存在，不能加入！");  // either direction
  // The comma is stored in its full-width form, so the duplicate check below has to meet the
  // stored name and not the typed one.
  AddExpenseType(QStringLiteral("a,b"), {}, true);
  EXPECT_EQ(ExpenseTypeNames(true), QStringList({"收入", "a，b"}));
  EXPECT_EQ(ExpenseTypeRefusal(QStringLiteral("a，b")), "类型已经存在，不能加入！");
  const qint64 builtIn = QueryValue("select id from tzb_fylx where fy_lx='费用'").toLongLong();
  EXPECT_EQ(ExpenseTypeDeleteRefusal(builtIn), "系统内置类型，不能删除！");
  RenameExpenseType(builtIn, QStringLiteral("日常费用"), {});
  EXPECT_EQ(ExpenseTypeDeleteRefusal(builtIn), "");  // renamed away: no longer the built-in name
  const qint64 freight = QueryValue("select id from tzb_fylx where fy_lx='运费'").toLongLong();
  // The entry is never approved; naming the type in a pending one is enough to keep it.
  AddExpense(Entry(false, 5, QStringLiteral("现金"), "2024-02-01", QStringLiteral("运费")));
  EXPECT_EQ(ExpenseTypeDeleteRefusal(freight), "该项目类型已发生业务，不能删除！");
}

TEST_F(ExpenseTest, WindowEntersApprovesAndShowsTheStatistics) {
  QDir().mkpath(db.dir().file("report"));
  // The voucher's template is expected in the report folder beside the database, so it is copied
  // there before the dialog prints.
  QFile::copy(QCoreApplication::applicationDirPath() + "/report/fyd.qrt", db.dir().file("report/fyd.qrt"));
  DialogScript script;
  TF_Fyjsr w;
  w.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(w.cxPage->currentIndex(), 1);
  {
    // The lambda acts as the operator while the dialog is open, and what it returns becomes the
    // dialog's result.
    ScopedModalRunner run([](QDialog* d) {
      auto* add = dynamic_cast<TF_Fyjsr_Add*>(d);
      EXPECT_NE(add, nullptr);
      // A refusal leaves the dialog open, so the same object can be filled in further and clicked
      // again.
      add->btnOKClick();  // no amount
      add->tfyje->setValue(100);
      // The last entry of the list opens the way to a new department and is none itself, so saving
      // with it selected is refused.
      add->comDept->setCurrentIndex(add->comDept->count() - 1);  // "添加新部门..."
      add->btnOKClick();
      add->comDept->setCurrentIndex(0);
      // Both OK clicks were refused, so the single pending row found below comes from the save
      // that printing does.
      add->btnPrinClick();
      return add->result();
    });
    QString title;
    SetReportViewer([&](TReport& r) { title = r.variable("bTitle"); });
    w.btnNewClick(false);
    // The viewer holds a reference to the local title, so it must be cleared before that variable
    // goes out of scope.
    SetReportViewer({});
    EXPECT_EQ(title, "付款单");
  }
  EXPECT_EQ(script.texts().mid(0, 2), QStringList({"金额必须填写！", "请选择部门！"}));
  w.cxPage->setCurrentIndex(0);
  ASSERT_EQ(w.cxGrid2View->rowCount(), 1);
  // The answer has to be queued before the click, because the question is asked inside it.
  script.answer(MsgResult::Yes);
  w.btnCheckClick();
  EXPECT_EQ(w.cxGrid2View->rowCount(), 0);
  // The account starts at 0. An approved expense may take it below that, unlike a transfer, which
  // the approved balance limits.
  EXPECT_EQ(GetAccountBalance("现金").toDouble(), -100);
  w.cxPage->setCurrentIndex(1);
  ASSERT_EQ(w.cxGrid1View->rowCount(), 1);
  QCoreApplication::processEvents();
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  ASSERT_TRUE(w.grab().save(dir + "/fyjsr.png"));
}

// With approval on save, an entry the other workstation approved between the save and its
// approval is not reported as approved here: the refusal is shown, and no "done" after it.
TEST_F(ExpenseTest, ApprovalOnSaveReportsNoSuccessItDidNotHave) {
  Session().ApproveOnSave = QStringLiteral("1");
  DialogScript script;
  TF_Fyjsr w;
  QString saved;
  {
    ScopedModalRunner run([&](QDialog* d) {
      auto* add = dynamic_cast<TF_Fyjsr_Add*>(d);
      EXPECT_NE(add, nullptr);
      add->tfyje->setValue(100);
      add->comDept->setCurrentIndex(0);
      // This saves the entry, but the window's own approval follows only after the dialog has
      // returned. The approval below therefore comes first.
      add->btnOKClick();
      saved = QueryScalar("select gl_djh from tzb_yyfy order by id desc limit 1");
      ApproveExpense(saved);  // the other workstation
      return add->result();
    });
    w.btnNewClick(false);
  }
  // Without a number the checks below would look for nothing and prove nothing.
  ASSERT_FALSE(saved.isEmpty());
  EXPECT_TRUE(script.texts().contains(DocApprovedMeanwhileText(saved))) << script.texts().join('|').toStdString();
  EXPECT_FALSE(script.texts().contains(QStringLiteral("数据审核结束，在费用及收入统计界面查询！")));
  // One journal row, so the window's late attempt did not post the entry a second time.
  EXPECT_EQ(RowCount("tzb_xjyh", "gl_djh=?", {saved}), 1);
}

