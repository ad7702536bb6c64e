// Accounts and asset cards written from two workstations on one file: uniqueness and the
// stored quantities a card window read are looked at inside the write's own transaction.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/sessionfixture.h"
#include "base/writecheck.h"
#include "common/testdb.h"
#include "common/onnextwrite.h"
#include "finance/assetcards.h"
#include "finance/assetlogic.h"
#include "finance/cashlogic.h"
#include "finance/expenselogic.h"
#include "ledger/balances.h"
#include "platform/apperror.h"

namespace {

class FinanceWorkstationsTest : public SessionDbTest {
protected:
  FinanceWorkstationsTest() {
    EXPECT_TRUE(dir.isValid());
    SetProgramDir(dir.path());
  }
  static TAccountInput Bank(double amount) {
    TAccountInput in;
    in.name = QStringLiteral("农行");
    in.type = QStringLiteral("农业银行");
    in.amount = amount;
    in.date = QDate(2025, 1, 2);
    return in;
  }
  static TAssetCard Card(const QString& number, double qty = 10) { return TestAssetCard(number, qty); }
  static QString Q(const QString& number) { return AssetQuantitiesText(number); }
  // A rent expense of 30 paid by handler and department 100001 from `account`.
  static TExpenseInput Rent(const QString& account) {
    TExpenseInput in;
    in.type = QStringLiteral("房租");
    in.account = account;
    in.handlerSn = QStringLiteral("100001");
    in.deptSn = QStringLiteral("100001");
    in.amount = 30;
    in.date = QDate(2025, 1, 5);
    return in;
  }
  // The message `run` fails with while the other workstation runs `other` at its write.
  QString RefusedWhileOther(const std::function<void()>& other, const std::function<void()>& run) {
    OnNextWrite at(db.dm(), second, other);
    QString message;
    try {
      run();
    } catch (const AppError& e) {
      message = e.message();
    }
    EXPECT_TRUE(at.fired());
    return message;
  }
  QTemporaryDir dir;
  TF_DataModule second{QStringLiteral("tzb.db"), QStringLiteral("second")};
};

TEST_F(FinanceWorkstationsTest, TwoWorkstationsAddingOneAccountMakeOne) {
  EXPECT_EQ(RefusedWhileOther([] { AddAccount(Bank(300)); }, [] { AddAccount(Bank(300)); }),
            "账户名称或账户类型不能重复！");
  EXPECT_EQ(RowCount("tzb_yhzh", "yh_name='农行'"), 1);
  EXPECT_EQ(GetAccountBalance("农行").toDouble(), 300);
}

// An older database holds two accounts of one name, each with its opening row: deleting one
// takes its own opening row, never both.
TEST_F(FinanceWorkstationsTest, DeletingAnAccountTakesItsOwnOpeningRowOnly) {
  const qint64 first = AddAccount(Bank(300));
  ExecSql("insert into tzb_yhzh (yh_sn,yh_type,yh_name,yh_zje) values ('900','农业银行2','农行',200)");
  const qint64 twin = QueryValue("select max(id) from tzb_yhzh").toLongLong();
  ExecSql("insert into tzb_xjyh (gl_djh,xj_rq,xj_dlx,xj_je,xj_kmmc,xj_ljje,xj_chk) "
          "values ('','2025-01-03','期初金额',200,'农行',500,'1')");
  DeleteAccount(first);
  EXPECT_EQ(RowCount("tzb_yhzh", "id=?", {twin}), 1);
  EXPECT_EQ(RowCount("tzb_xjyh", "xj_kmmc='农行'"), 1);
  EXPECT_EQ(QueryScalar("select xj_je from tzb_xjyh where xj_kmmc='农行'").toDouble(), 200);
  EXPECT_EQ(GetAccountBalance("农行").toDouble(), 200);
}

// Each writer of a card number, while the other workstation adds a card numbered A1.
TEST_F(FinanceWorkstationsTest, CardNumbersStayUniqueAcrossWorkstations) {
  const qint64 b = AddAssetCard(Card("B1"), {});
  const struct {
    const char* what;
    std::function<void()> run;
  } writers[] = {
      {"add", [] { AddAssetCard(Card("A1"), {}); }},
      {"copy", [b] { CopyAssetCard(b, "A1"); }},
      {"modify", [b] {
         TAssetCard c = StoredAssetCard(b);
         c.number = "A1";
         ModifyAssetCard(b, c, false, {});
       }},
  };
  for (const auto& w : writers) {
    SCOPED_TRACE(w.what);
    EXPECT_EQ(RefusedWhileOther([] { AddAssetCard(Card("A1"), {}); }, w.run), kAssetNumberTaken);
    EXPECT_EQ(RowCount("tzb_gdzc", "zc_bh='A1'"), 1);
    EXPECT_EQ(RowCount("tzb_gdzc", "zc_bh='B1'"), 1);
    ExecSql("delete from tzb_gdzc where zc_bh='A1'");
  }
}

// A card window opened on 10 units; meanwhile another operator lends 3 or disposes of 2. The
// card saved unchanged keeps what the register holds now.
TEST_F(FinanceWorkstationsTest, ACardSavedUnchangedKeepsUnitsLentOrDisposedMeanwhile) {
  const struct {
    const char* what;
    std::function<void()> other;
    const char* expected;
  } cases[] = {
      {"lent 3", [] { TAssetLending l; l.quantity = 3; AddAssetLending("A1", l); }, "10/7/3/0"},
      {"disposed of 2", [] { TAssetDisposal d; d.quantity = 2; AddAssetDisposal("A1", d); }, "10/8/0/2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExecSql("delete from tzb_gdzc");
    ExecSql("delete from tzb_gdzcjy");
    ExecSql("delete from tzb_gdzcbf");
    const qint64 id = AddAssetCard(Card("A1"), {});
    const TAssetCard window = StoredAssetCard(id);
    double valueMeanwhile = 0;
    {
      OnNextWrite at(db.dm(), second, [&] {
        c.other();
        valueMeanwhile = QueryNumber("select zc_je from tzb_gdzc where id=?", {id});
      });
      ModifyAssetCard(id, window, false, {});
      EXPECT_TRUE(at.fired());
    }
    EXPECT_EQ(Q("A1"), c.expected);
    EXPECT_EQ(QueryNumber("select zc_je from tzb_gdzc where id=?", {id}), valueMeanwhile);
  }
  // A change the window makes is added to what is available now; more than that is refused.
  ExecSql("delete from tzb_gdzc");
  ExecSql("delete from tzb_gdzcjy");
  ExecSql("delete from tzb_gdzcbf");  // a deleted card's records keep its number from a new card
  const qint64 id = AddAssetCard(Card("A1"), {});
  TAssetCard window = StoredAssetCard(id);
  window.quantity = 12;
  {
    OnNextWrite at(db.dm(), second, [] { TAssetLending l; l.quantity = 3; AddAssetLending("A1", l); });
    ModifyAssetCard(id, window, false, {});
  }
  EXPECT_EQ(Q("A1"), "12/9/3/0");
  // The window takes all 9 available units away; meanwhile they were all lent.
  window = StoredAssetCard(id);
  window.quantity = 0;
  EXPECT_EQ(RefusedWhileOther([] { TAssetLending l; l.quantity = 9; AddAssetLending("A1", l); },
                              [&] { ModifyAssetCard(id, window, false, {}); }),
            "资产数量已被其他操作员修改，可用数量不足，请重新打开后再修改！");
  EXPECT_EQ(Q("A1"), "12/0/12/0");
}

// A cash move or an expense saved from a window that listed the account "农行" while another
// workstation deleted it (it had no business yet): refused, no row names an account that is gone.
TEST_F(FinanceWorkstationsTest, NoMoveOrExpenseNamesAnAccountDeletedMeanwhile) {
  ExecSql("insert into tzb_fylx (fy_lx,fy_fx) values ('房租',0)");
  TMoveInput move;
  move.kind = TMoveKind::In;
  move.account = QStringLiteral("农行");
  move.amount = 50;
  move.handler = QStringLiteral("张三");
  move.date = QDate(2025, 1, 5);
  TMoveInput transfer = move;
  transfer.kind = TMoveKind::Transfer;
  transfer.account = QStringLiteral("现金");
  transfer.toAccount = QStringLiteral("农行");
  const TExpenseInput expense = Rent(QStringLiteral("农行"));
  // Pending rows to modify, on another account, so that 农行 has no business and may go.
  TMoveInput cashMove = move;
  cashMove.account = QStringLiteral("现金");
  const TExpenseInput cashExpense = Rent(QStringLiteral("现金"));
  const QString pendingMove = AddMove(cashMove);
  const QString pendingExpense = AddExpense(cashExpense);
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"add move", [&] { AddMove(move); }},
      {"add transfer", [&] { AddMove(transfer); }},
      {"add expense", [&] { AddExpense(expense); }},
      {"modify move", [&] { ModifyMove(QueryValue("select id from tzb_xjyh where gl_djh=?", {pendingMove}).toLongLong(), move); }},
      {"modify expense",
       [&] { ModifyExpense(QueryValue("select id from tzb_yyfy where gl_djh=?", {pendingExpense}).toLongLong(), expense); }},
  };
  ExecSql("update tzb_xjyh set xj_je=1000, xj_ljje=1000 where xj_kmmc='现金' and coalesce(xj_dlx,'')='期初金额'");
  for (const auto& [name, run] : cases) {
    const qint64 id = AddAccount(Bank(0));
    EXPECT_EQ(RefusedWhileOther([id] { DeleteAccount(id); }, run), "该银行账户不存在，可能已被其他操作员删除！") << name;
    EXPECT_EQ(RowCount("tzb_xjyh", "xj_kmmc='农行'") + RowCount("tzb_yyfy", "fy_kmmc='农行'"), 0) << name;
  }
}

// Two workstations change the approval of one expense or cash move: the second finds inside its
// own transaction that the change was made (or the entry deleted) and is refused, so nothing is
// journalled twice and nobody is told of a change their workstation did not make.
TEST_F(FinanceWorkstationsTest, AnApprovalChangedMeanwhileIsRefused) {
  ExecSql("insert into tzb_fylx (fy_lx,fy_fx) values ('房租',0)");
  ExecSql("update tzb_xjyh set xj_je=1000, xj_ljje=1000 where xj_kmmc='现金' and coalesce(xj_dlx,'')='期初金额'");
  TMoveInput move;
  move.kind = TMoveKind::In;
  move.account = QStringLiteral("现金");
  move.amount = 50;
  move.handler = QStringLiteral("张三");
  move.date = QDate(2025, 1, 5);
  struct Kind {
    const char* name;
    std::function<QString()> add;
    std::function<void(const QString&)> approve, cancel, remove;
  } kinds[] = {
      {"expense", [] { return AddExpense(Rent(QStringLiteral("现金"))); }, [](const QString& n) { ApproveExpense(n); },
       [](const QString& n) { UnapproveExpense(n); }, [](const QString& n) { DeleteExpense(n); }},
      {"move", [&] { return AddMove(move); }, [](const QString& n) { ApproveMove(n); },
       [](const QString& n) { UnapproveMove(n); }, [](const QString& n) { DeleteMove(n); }},
  };
  for (const Kind& k : kinds) {
    // Approved meanwhile: one journal row, one balance.
    QString n = k.add();
    EXPECT_EQ(RefusedWhileOther([&] { k.approve(n); }, [&] { k.approve(n); }), DocApprovedMeanwhileText(n)) << k.name;
    EXPECT_EQ(RowCount("tzb_xjyh", "gl_djh=? and xj_chk='1'", {n}), 1) << k.name;
    const QString balance = GetAccountBalance(QStringLiteral("现金"));
    // Cancelled meanwhile.
    EXPECT_EQ(RefusedWhileOther([&] { k.cancel(n); }, [&] { k.cancel(n); }), DocCancelledMeanwhileText(n)) << k.name;
    EXPECT_EQ(RowCount("tzb_xjyh", "gl_djh=? and xj_chk='1'", {n}), 0) << k.name;
    EXPECT_NE(GetAccountBalance(QStringLiteral("现金")), balance) << k.name;
    // Deleted meanwhile: no quiet success.
    EXPECT_EQ(RefusedWhileOther([&] { k.remove(n); }, [&] { k.approve(n); }), kDocGoneMeanwhile) << k.name;
    EXPECT_EQ(RowCount("tzb_xjyh", "gl_djh=?", {n}), 0) << k.name;
  }
}

}  // namespace

// The handler, department or type an expense window listed is deleted by the other workstation
// at the moment the save begins: the entry would name something that is gone. Refused inside
// the save, nothing written; a modification keeps its stored entry.
TEST_F(FinanceWorkstationsTest, NoExpenseNamesAHandlerDepartmentOrTypeDeletedMeanwhile) {
  ExecSql("insert into tzb_fylx (fy_lx,fy_fx) values ('房租',0)");
  const TExpenseInput stored = Rent(QStringLiteral("现金"));
  const QString pending = AddExpense(stored);
  const qint64 pendingId = QueryValue("select id from tzb_yyfy where gl_djh=?", {pending}).toLongLong();
  TExpenseInput chosen = stored;  // names what the other workstation may delete
  chosen.type = QStringLiteral("水费");
  chosen.handlerSn = QStringLiteral("200002");
  chosen.deptSn = QStringLiteral("200002");
  const struct {
    const char* deletion;
    const char* message;
  } gone[] = {
      {"delete from tzb_user where u_sn='200002'", "该经办人不存在，可能已被其他操作员删除！"},
      {"delete from tzb_dept where de_sn='200002'", "该部门不存在，可能已被其他操作员删除！"},
      {"delete from tzb_fylx where fy_lx='水费'", "该费用类型不存在，可能已被其他操作员删除！"},
  };
  for (const auto& g : gone) {
    for (const bool modify : {false, true}) {
      ExecSql("insert into tzb_user (u_sn,u_name) select '200002','李四' where not exists (select 1 from tzb_user where u_sn='200002')");
      ExecSql("insert into tzb_dept (de_sn,de_name) select '200002','后勤' where not exists (select 1 from tzb_dept where de_sn='200002')");
      ExecSql("insert into tzb_fylx (fy_lx,fy_fx) select '水费',0 where not exists (select 1 from tzb_fylx where fy_lx='水费')");
      const QString deletion = QString::fromUtf8(g.deletion);
      const QString message = RefusedWhileOther([&] { ExecSql(deletion); }, [&] {
        if (modify) ModifyExpense(pendingId, chosen);
        else AddExpense(chosen);
      });
      EXPECT_EQ(message, QString::fromUtf8(g.message)) << g.deletion << modify;
      EXPECT_EQ(RowCount("tzb_yyfy"), 1) << g.deletion << modify;
      EXPECT_EQ(QueryScalar("select fy_lx||u_sn||de_sn from tzb_yyfy"), "房租100001100001") << g.deletion << modify;
    }
  }
  // Nothing gone: the change is saved.
  ExecSql("insert into tzb_fylx (fy_lx,fy_fx) values ('水费',0)");
  EXPECT_NO_THROW(ModifyExpense(pendingId, chosen));
  EXPECT_EQ(QueryScalar("select fy_lx||u_sn||de_sn from tzb_yyfy"), "水费200002200002");
}
