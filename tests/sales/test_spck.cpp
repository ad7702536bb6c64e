// The goods-issue window, offscreen with scripted dialogs: a sale awaiting issue taken whole,
// saved and approved; its rest cancelled from the awaiting tab.
#include "base/datamodule.h"
#include "base/session.h"
#include "document/stockmovefixture.h"
#include "ledger/postfixture.h"
#include "ledger/salespost.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "sales/spck.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs a command whose question is answered Yes.
void Confirmed(const std::function<void()>& command) {
  // The script has to exist while the command runs, and it ends with this function, so the Yes
  // cannot answer a later question.
  DialogScript d;
  d.answer(MsgResult::Yes);
  command();
}

// Each test starts with one sale awaiting issue and G1 at a stock of 50. Approval on save is on,
// so tests that need a pending document switch it off or write the document themselves.
class Spck : public ::testing::Test {
protected:
  PostingDb db;
  void SetUp() override {
    SeedAwaitingSource(db, GoodsIssueSide(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), 1, 50);
    Session().ApproveOnSave = QStringLiteral("1");
    Session().CanSeeSalePrice = true;
  }
};

TEST_F(Spck, WholeSaleIssuedSavedAndApprovedThenRendered) {
  TF_Spck f;
  f.show();
  // The tabs go by index: 0 is entry, 1 the pending documents, 2 the query and 3 the sales
  // awaiting issue.
  f.cxPage->setCurrentIndex(3);
  ASSERT_EQ(f.cxGrid41View->rowCount(), 1);
  EXPECT_EQ(f.cxGrid42View->rowCount(), 1);
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  // Lets pending layout and paint events run, so that the picture shows the filled window.
  QCoreApplication::processEvents();
  ASSERT_TRUE(f.grab().save(dir + "/spck_awaiting.png"));
  // Takes the whole sale into a new issue and switches to the entry tab, with its quantity of 10
  // as the total.
  f.btn_Zdrk4Click();
  ASSERT_EQ(f.cxPage->currentIndex(), 0);
  ASSERT_EQ(f.cxGridView->rowCount(), 1);
  EXPECT_EQ(f.trksl->text(), "10");
  QCoreApplication::processEvents();
  ASSERT_TRUE(f.grab().save(dir + "/spck.png"));
  // A quantity above the sale is refused in the grid and the line keeps its quantity.
  {
    DialogScript d;
    // Calls the grid's edit handler directly, with 11 against the 10 sold.
    f.cxGridView->onCellEdited(0, "qty", "11");
    EXPECT_EQ(d.lastText(), "出库数量不能大于销售数量！");
  }
  EXPECT_EQ(Num("select ck_sl from tzb_cksp"), 10);
  Confirmed([&] { f.btnOKClick(); });
  EXPECT_EQ(Text("select ck_status from tzb_ckd"), "1");
  // The approved issue took 50 - 10 = 40; cancelling the approval further down brings back the 50.
  EXPECT_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1'"), 40);
  EXPECT_EQ(Text("select ls_crk from tzb_lsxsd where gl_djh='XS1'"), "1");
  f.cxPage->setCurrentIndex(2);
  ASSERT_EQ(f.cxGrid1View->rowCount(), 1);
  QCoreApplication::processEvents();
  ASSERT_TRUE(f.grab().save(dir + "/spck_query.png"));
  Confirmed([&] { f.btn_UnChkClick(); });
  EXPECT_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1'"), 50);
  EXPECT_EQ(Text("select ck_status from tzb_ckd"), "0");
  f.hide();
}

TEST_F(Spck, RestCancelledFromTheAwaitingTab) {
  TF_Spck f;
  f.cxPage->setCurrentIndex(3);
  ASSERT_EQ(f.cxGrid41View->rowCount(), 1);
  // The rights count when the command runs: approving returns alone is not enough.
  ExecSql("insert into tzb_role (r_sn, r_name, xsgl) values ('100002', '审核员', '00000001000000000000')");
  Session().CurRoleSn = QStringLiteral("100002");
  {
    DialogScript d;
    // Yes is scripted so that the command cannot stop for want of consent; what stops it has to be
    // the missing right.
    d.answer(MsgResult::Yes);
    f.btn_QxckClick();
    EXPECT_EQ(d.lastText(), "您没有商品出库的权限，不能取消出库！");
  }
  EXPECT_EQ(Num("select count(*) from tzb_xsthd"), 0);
  Session().CurRoleSn = QStringLiteral("100001");
  Confirmed([&] { f.btn_QxckClick(); });
  EXPECT_EQ(f.cxGrid41View->rowCount(), 0);
  // Cancelling the rest records the 10 on the sale line and books an approved return.
  EXPECT_EQ(Num("select ls_qxsl from tzb_lsxssp"), 10);
  EXPECT_EQ(Text("select th_status from tzb_xsthd"), "1");
  // Nothing had left the warehouse, so the return must not raise the stock: both quantities stay
  // at 50.
  EXPECT_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1'"), 50);
  EXPECT_EQ(Num("select kc_zsl from tzb_kcsp where g_sn='G1'"), 50);
}

TEST_F(Spck, ClosingWithADraftAsksAndNoDeletesIt) {
  TF_Spck f;
  f.cxPage->setCurrentIndex(3);
  f.btn_Zdrk4Click();
  ASSERT_EQ(f.cxGridView->rowCount(), 1);
  {
    DialogScript d;
    // No discards the draft, yet FormClose still returns true, so the window may close.
    d.answer(MsgResult::No);
    EXPECT_TRUE(f.FormClose());
  }
  EXPECT_EQ(Num("select count(*) from tzb_cksp"), 0);
}

}  // namespace

namespace {

// Rights by position: entry (6), approval (9), cancel approval (13), return approval (8).
TEST_F(Spck, RightsGateEntryApprovalAndTheRestCancel) {
  // Only approving goods issues: no entry, no cancelling of the rest (it books a return).
  ExecSql("insert into tzb_role (r_sn, r_name, xsgl) values ('100002', '审核员', '0000000010000000000000')");
  // Set before the window is built, because the state of the buttons is checked right after
  // construction.
  Session().CurRoleSn = QStringLiteral("100002");
  TF_Spck f;
  EXPECT_FALSE(f.btnAddOld->isEnabled());
  EXPECT_FALSE(f.tSptm->isEnabled());
  EXPECT_TRUE(f.btn_Check->isEnabled());
  EXPECT_FALSE(f.btn_UnChk->isEnabled());
  // Bypasses the disabled field: the scan has to check the right itself, not rely on the field
  // being greyed out.
  f.scanBarcode(QStringLiteral("6901"));
  EXPECT_EQ(Num("select count(*) from tzb_cksp"), 0);
  f.cxPage->setCurrentIndex(3);
  {
    DialogScript d;
    f.btn_QxckClick();
    EXPECT_TRUE(d.lastText().contains("权限")) << d.lastText().toStdString();
  }
  EXPECT_EQ(Num("select count(*) from tzb_xsthd"), 0);
}

TEST_F(Spck, DeletingThePendingDocumentsLastLineDeletesTheDocument) {
  // Overrides SetUp, so that the save below leaves a pending document for tab 1.
  Session().ApproveOnSave = QStringLiteral("0");
  TF_Spck f;
  f.cxPage->setCurrentIndex(3);
  f.btn_Zdrk4Click();
  Confirmed([&] { f.btnOKClick(); });
  f.cxPage->setCurrentIndex(1);
  ASSERT_EQ(f.cxGrid2View->rowCount(), 1);
  ASSERT_EQ(f.cxGrid3View->rowCount(), 1);
  // The document has a single line, so deleting it must remove the header in tzb_ckd too, not
  // leave an empty document behind.
  Confirmed([&] { f.btnDeleClick(); });
  EXPECT_EQ(f.cxGrid2View->rowCount(), 0);
  EXPECT_EQ(Num("select count(*) from tzb_ckd"), 0);
}

}  // namespace

#include "platform/widgets.h"

#include <QMenu>
#include <QTemporaryDir>
#include <QFileInfo>

namespace {

TEST_F(Spck, DateMenuFindsEveryIssueAndTheListExports) {
  Session().ApproveOnSave = QStringLiteral("1");
  TF_Spck f;
  f.cxPage->setCurrentIndex(3);
  f.btn_Zdrk4Click();
  Confirmed([&] { f.btnOKClick(); });
  // Moves the issue far into the past, so that the query tab's starting range misses it and the
  // menu entry for all dates is needed to find it.
  ExecSql("update tzb_ckd set ck_rq='2001-05-05'");
  f.cxPage->setCurrentIndex(2);
  EXPECT_EQ(f.cxGrid1View->rowCount(), 0);  // this month only
  QAction* all = nullptr;
  // Searches by text and keeps an action only if its menu belongs to the query tab, since another
  // tab may have a menu with the same entry.
  for (QMenu* m : f.findChildren<QMenu*>())
    for (QAction* a : m->actions())
      if (a->text() == QStringLiteral("所有时间(&A)") && f.cxPage->widget(2)->isAncestorOf(m->parentWidget()))
        all = a;
  ASSERT_NE(all, nullptr);
  all->trigger();
  EXPECT_EQ(f.tdate1->dateText(), "2000-01-01");
  ASSERT_EQ(f.cxGrid1View->rowCount(), 1);
  QTemporaryDir dir;
  const QString file = dir.filePath("issues.xlsx");
  {
    DialogScript d;
    // Scripts the file choice, so the export writes into the temporary directory, which is removed
    // when dir goes out of scope.
    d.choose(file);
    for (QPushButton* b : f.cxPage->widget(2)->findChildren<QPushButton*>())
      if (b->text() == QStringLiteral("导出")) b->click();
  }
  // QFileInfo gives size 0 for a file that does not exist, so this covers both a missing and an
  // empty export.
  EXPECT_GT(QFileInfo(file).size(), 0);
}

}  // namespace

namespace {

// Two pending issues of 6 for a sale of 10: approving all approves the first and shows the
// refusal of the second; cancelling all on the query tab takes back the approved one once,
// although its lines of two manufacturing numbers list it twice.
TEST_F(Spck, ApproveAllAndCancelAllWalkTheirLists) {
  // The id of the sale's line; both issues point to it, which is how their quantities are counted
  // against the same 10.
  const qint64 link = qint64(Num("select id2 from tzb_lsxssp"));
  for (const char* no : {"CK1", "CK2"}) {
    // An empty string means success. Both issues of 6 can be entered while pending, because the
    // total is refused at approval.
    ASSERT_EQ(AddStockMoveLine(GoodsIssueSide(), no, link, 6, "admin", "2025-01-12"), "");
    TStockMoveHeader h{no, "100001", "K1", "100001", QDate::currentDate().toString("yyyy-MM-dd"), {}};
    ASSERT_EQ(SaveStockMoveHeader(GoodsIssueSide(), h, "admin"), "");
  }
  TF_Spck f;
  f.cxPage->setCurrentIndex(1);
  ASSERT_EQ(f.cxGrid2View->rowCount(), 2);
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    f.btn_CheckClick();
    // The first approval uses 6 of the 10; the second would make 12 and is refused, so it stays in
    // the list and the stock is 50 - 6 = 44.
    EXPECT_TRUE(d.lastText().contains("不能重复出库")) << d.lastText().toStdString();
  }
  EXPECT_EQ(f.cxGrid2View->rowCount(), 1);
  EXPECT_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1'"), 44);

  const QString approved = Text("select gl_djh from tzb_ckd where ck_status=1");
  // A source line that does not exist is never added.
  EXPECT_EQ(AddStockMoveLine(GoodsIssueSide(), approved, link + 1000, 1, "admin", "2025-01-12"), "没有找到该商品！");
  // Adds a second line with another t_ph and quantity 0, so the query tab lists the document twice
  // while the stock figures stay as they are.
  ExecSql("insert into tzb_cksp (gl_djh, ck_sl, ck_zsl, g_sn, a_name, gl_djh2, id2, t_ph) values (?, 0, 0, '00000000', "
          "'admin', 'XS1', ?, 'M2')",
          {approved, link});
  f.cxPage->setCurrentIndex(2);
  ASSERT_EQ(f.cxGrid1View->rowCount(), 2);
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    f.btn_UnChkAllClick();
    // The message counts 2 listed rows but 1 cancelled document: the repeated number is not
    // processed again.
    EXPECT_TRUE(d.lastText().contains("共 2 个单据") && d.lastText().contains("取消审核 1 个单据")) << d.lastText().toStdString();
  }
  // 44 + 6 = 50. Taking the document back once per listed row would have given 56.
  EXPECT_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1'"), 50);
}

}  // namespace
