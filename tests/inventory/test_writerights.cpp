// The stock documents' and the opening stock's writes called by an operator who lacks their
// right as his account stands when each one writes: a role without any right (a caller without
// the window's check), a disabled operator, and a right withdrawn (or the operator disabled) on
// another workstation while the routine's question is open. Each is refused with its text and
// writes nothing; the administrator does all of it.
#include "common/refusal.h"
#include "common/rightslogins.h"
#include "common/undoscope.h"
#include "base/datamodule.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "inventory/invfixture.h"
#include "inventory/openingstocklogic.h"
#include "inventory/stockalarmlogic.h"
#include "inventory/stockchecklogic.h"
#include "inventory/transfer.h"
#include "inventory/transferlines.h"
#include "ledger/ledgercheck.h"
#include "ledger/unpost.h"
#include "platform/dialogs.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

namespace rl = rightslogins;

struct TWriteCase {
  const char* name;
  const char* refusal;  // the text the refusal starts with
  int questions;        // Yes/No questions asked before the write
  std::function<void()> arrange;  // as the administrator, inside the case's undo scope
  std::function<void()> run;
};

class WriteRights : public ::testing::Test {
protected:
  InventoryDb db;
  QString number;  // the case's transfer
  qint64 line = 0;

  void SetUp() override {
    rl::Create();
    db.addGoods(QStringLiteral("G9"), QStringLiteral("新品"), 0);
    Session().ApproveOnSave = QStringLiteral("0");
  }

  // A transfer of the operator's (saved pending when `save`, approved when `approve`).
  void transfer(const QString& op, bool save, bool approve) {
    rl::Logout(op);
    const TTransferContext c{EntryDocNo(TransferDocSpec(), kDocDay), W1, kDocDay};
    StageTransferRows(c, {{QStringLiteral("G1"), 100}, {QStringLiteral("G3"), 50}}, 2);
    number = TakeTransferStaging(c);
    line = QueryValue(QStringLiteral("select id from tzb_dbsp where gl_djh=? and g_sn='G1'"), {number}).toLongLong();
    if (!save) return;
    DialogScript s;
    s.answer(MsgResult::Yes);
    ASSERT_TRUE(SaveTransfer(input()).saved) << s.texts().join(u'\n').toStdString();
    if (approve) ASSERT_EQ(ApproveTransferNumber(number), ApproveOutcome::Approved);
  }
  TTransferInput input() const {
    TTransferInput in;
    in.number = number;
    in.date = kDocDay;
    in.fromSn = W1;
    in.fromText = QStringLiteral("主仓库");
    in.toSn = W2;
    in.toText = QStringLiteral("配料仓库");
    in.clerkSn = QStringLiteral("100001");
    in.clerkText = QStringLiteral("默认员工");
    return in;
  }

  std::vector<TWriteCase> cases(const QString& op) {
    return {
        {"SaveTransfer", "您没有权限进行库存调拨！", 1, [=, this] { transfer(op, false, false); },
         [this] { SaveTransfer(input()); }},
        {"ApproveTransferNumber", "您没有权限进行库存调拨审核！", 0, [=, this] { transfer(op, true, false); },
         [this] { ApproveTransferNumber(number); }},
        {"DeletePendingDoc", "您没有权限删除“待审核”的调拨单！", 1, [=, this] { transfer(op, true, false); },
         [this] { DeletePendingDoc(TransferDocSpec(), number); }},
        {"DeletePendingLine", "您没有权限删除“待审核”的调拨单！", 1, [=, this] { transfer(op, true, false); },
         [this] { DeletePendingLine(TransferDocSpec(), number, line); }},
        {"RedatePendingTransfer", "您没有权限进行此操作！", 0, [=, this] { transfer(op, true, false); },
         [this] { RedatePendingTransfer(number, QStringLiteral("2025-01-11"), QStringLiteral("改")); }},
        {"UnpostStockTransfer", "您没有取消审核", 1, [=, this] { transfer(op, true, true); },
         [this] { UnpostStockTransfer(number); }},
        {"AddOpeningEntry", "您没有权限进行期初建账！", 0, [] {},
         [] { RefuseInCase(AddOpeningEntry(QStringLiteral("G9"), W2, 5, 3)); }},
        {"CorrectOpeningEntry", "您没有权限进行期初建账！", 0, [] {},
         [] { RefuseInCase(CorrectOpeningEntry(QStringLiteral("G1"), W1, 120, 2)); }},
        {"BatchOpeningEntry", "您没有权限进行期初建账！", 0, [] {},
         [] { BatchOpeningEntry(W2, false, QString(), 5); }},
        {"DeleteOpeningEntries", "您没有权限进行期初建账！", 0, [] {},
         [] { DeleteOpeningEntries(W1, {{QStringLiteral("G2"), QStringLiteral("垫片")}}); }},
        // The stock alarm window's change of a goods item's lower limit.
        {"SetGoodsStockLimit", "您没有权限进行库存报警查询！", 0, [] {},
         [] { SetGoodsStockLimit(QStringLiteral("G1"), 7); }},
    };
  }
  // A refusal an opening routine returns is shown, as its window does.
  static void RefuseInCase(const QString& refusal) {
    if (!refusal.isEmpty()) ShowInfo(refusal);
  }

  // Runs the case; the text it was refused with ("" when it showed nothing but its questions).
  static QString refusalOf(const TWriteCase& c, DialogScript& script) {
    try {
      c.run();
    } catch (const AppError& e) {
      return e.message();
    }
    return script.texts().size() > c.questions || script.pendingAnswers() > 0 ? script.lastText() : QString();
  }
};

// Without the right from the start: a role without any right, and a disabled operator.
TEST_F(WriteRights, EveryWriteRefusesAnOperatorWithoutItsRight) {
  for (const char* actor : {"nobody", "gone"}) {
    for (const TWriteCase& c : cases(QString::fromLatin1(actor))) {
      SCOPED_TRACE(std::string(actor) + " " + c.name);
      TestUndo undo;
      c.arrange();
      rl::Login(QString::fromLatin1(actor));
      const QString before = DatabaseSnapshot();
      DialogScript script;
      for (int i = 0; i < c.questions; ++i) script.answer(MsgResult::Yes);
      EXPECT_TRUE(refusalOf(c, script).startsWith(QString::fromUtf8(c.refusal)))
          << script.texts().join(u'\n').toStdString();
      EXPECT_EQ(DatabaseSnapshot(), before);
    }
  }
}

// The right is there when the routine starts; while its last question is open another
// workstation takes it away (boss's role loses every right, or boss is disabled).
TEST_F(WriteRights, ARightWithdrawnWhileTheQuestionIsOpenIsRefusedInsideTheWrite) {
  for (const auto& [how, withdraw] : {std::pair{"role emptied", &rl::WithdrawEveryRight}, std::pair{"disabled", &rl::DisableBoss}}) {
    for (const TWriteCase& c : cases(QStringLiteral("boss"))) {
      if (c.questions == 0) continue;
      SCOPED_TRACE(std::string(how) + " " + c.name);
      TestUndo undo;
      c.arrange();
      rl::Login(QStringLiteral("boss"));
      const QString before = DatabaseSnapshot();
      DialogScript script;
      for (int i = 0; i + 1 < c.questions; ++i) script.answer(MsgResult::Yes);
      script.answer(MsgResult::Yes, [w = withdraw] { w(); });
      EXPECT_TRUE(refusalOf(c, script).startsWith(QString::fromUtf8(c.refusal)))
          << script.texts().join(u'\n').toStdString();
      EXPECT_EQ(script.pendingAnswers(), 0);
      // Only the withdrawal itself changed the database.
      ExecSql(QStringLiteral("update tzb_admin set a_jyt=0 where a_name='boss'"));
      ExecSql(QStringLiteral("update tzb_role set cggl=?,xsgl=?,scjg=?,scjh=?,kcgl=?,wlzk=?,tjgl=?,rcgl=?,qtcz=? where r_sn='900002'"),
              {rl::kAll, rl::kAll, rl::kAll, rl::kAll, rl::kAll, rl::kAll, rl::kAll, rl::kAll, rl::kAll});
      EXPECT_EQ(DatabaseSnapshot(), before);
    }
  }
}

// The administrator, and an operator with every right, still do every one of them.
TEST_F(WriteRights, TheAdministratorAndAFullRoleDoAllOfIt) {
  for (const char* actor : {"chief", "boss"}) {
    for (const TWriteCase& c : cases(QString::fromLatin1(actor))) {
      SCOPED_TRACE(std::string(actor) + " " + c.name);
      TestUndo undo;
      c.arrange();
      rl::Login(QString::fromLatin1(actor));
      const QString before = DatabaseSnapshot();
      DialogScript script;
      for (int i = 0; i < c.questions; ++i) script.answer(MsgResult::Yes);
      EXPECT_EQ(refusalOf(c, script), QString()) << script.texts().join(u'\n').toStdString();
      EXPECT_NE(DatabaseSnapshot(), before);
      EXPECT_EQ(CheckLedgers(), QStringList());
      rl::Logout();
    }
  }
}

// An approval on save whose approval right is gone when the save writes: the document is saved
// pending (the entry right stands) and the refusal is said; nothing is posted.
TEST_F(WriteRights, ASaveThatApprovesWithoutTheApprovalRightLeavesItPending) {
  Session().ApproveOnSave = QStringLiteral("1");
  transfer(QStringLiteral("boss"), false, false);
  rl::Login(QStringLiteral("boss"));
  DialogScript script;
  // kcgl 8 (approving a transfer) is taken from boss's role while the question is open.
  script.answer(MsgResult::Yes, [] {
    QString k = rl::kAll;
    k[7] = u'0';
    ExecSql(QStringLiteral("update tzb_role set kcgl=? where r_sn='900002'"), {k});
  });
  const TSaveResult r = SaveTransfer(input());
  EXPECT_TRUE(r.saved);
  EXPECT_FALSE(r.approved);
  EXPECT_EQ(script.lastText(), QStringLiteral("您没有权限进行库存调拨审核！"));
  EXPECT_EQ(QueryNumber(QStringLiteral("select count(*) from tzb_kcdbd where gl_djh=? and db_status=0"), {r.number}), 1);
  EXPECT_EQ(QueryNumber(QStringLiteral("select count(*) from tzb_goodslist where gl_djh=?"), {r.number}), 0);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

// The stock check's sync and rebuild (库存核对, kcgl 16) and the change of a cost average (修改均价,
// kcgl 17) rewrite stock and ledger figures: each asks its right of the account as it stands
// when it writes, and a refused one leaves the books as they were.
TEST_F(WriteRights, TheStockCheckAndTheAverageAskTheirRightsInsideTheWrite) {
  // Figures for the sync and the rebuild to put right: a book stock and a goods total gone astray.
  ExecSql(QStringLiteral("update tzb_kcsp set kc_zsl=kc_zsl+7 where g_sn='G1' and ck_sn=?"), {W1});
  ExecSql(QStringLiteral("update tzb_goods set g_kc=g_kc+9 where g_sn='G2'"));
  const auto books = [] { return DatabaseSnapshot(); };
  const QString refusal = QStringLiteral("您没有权限进行此操作！");
  rl::ExpectTheRightAskedInsideEachWrite(
      QStringLiteral("kcgl"), 16, refusal,
      rl::RaisingWrites({{"SyncStock", [] { SyncStock(StockSyncMode::CurrentToBook, {{QStringLiteral("G1"), W1}}); }},
                         {"RebuildStockFigures", [] { RebuildStockFigures(QStringLiteral("2025-01-01"), W1); }}}),
      books);
  rl::ExpectTheRightAskedInsideEachWrite(
      QStringLiteral("kcgl"), 17, refusal,
      {{"SetStockAverage (one warehouse)", [] { return SetStockAverage(QStringLiteral("G1"), W1, 2.5); }},
       {"SetStockAverage (every warehouse)", [] { return SetStockAverage(QStringLiteral("G3"), QStringLiteral("-1"), 5); }}},
      books);
  ExecSql(QStringLiteral("update tzb_kcsp set kc_zsl=kc_zsl-7 where g_sn='G1' and ck_sn=?"), {W1});
  ExecSql(QStringLiteral("update tzb_goods set g_kc=g_kc-9 where g_sn='G2'"));
  EXPECT_EQ(CheckLedgers(), QStringList());
}

}  // namespace
