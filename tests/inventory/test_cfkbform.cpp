// The split and bundle window offscreen: a split entered in three steps (goods panel, picker
// with its line editor, preview), saved pending, approved on its tab, found on its query tab
// and cancelled; a bundle whose cost follows its lines and is approved on save; drafts asked
// about when an entry tab starts again and when the window closes; a template loaded through
// its dialog; the advanced query's keys shared by both query tabs; and pictures of step 3 of
// both entry tabs and of a query tab.
#include "base/datamodule.h"
#include "document/staging.h"
#include "forms/formhost.h"
#include "forms/pickers.h"
#include "inventory/cfkbdialogs.h"
#include "inventory/cfkbform.h"
#include "inventory/invfixture.h"
#include "inventory/register.h"
#include "ledger/ledgercheck.h"
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "platform/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QTimer>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

struct CfkbPick {
  QString goods;
  double qty, cost;
  QString warehouse;  // split: where it arrives ("" keeps the editor's)
};

class CfkbWindow : public ::testing::Test {
protected:
  InventoryDb db;
  std::unique_ptr<QDialog> d;
  TF_Cfkb* f = nullptr;

  void SetUp() override {
    TSessionState& s = Session();
    s.CanSeeCostPrice = s.CanSeeSalePrice = s.CanChangeDocDate = true;
    s.ApproveOnSave = "0";
    s.DoubleClickPicks = "0";
    ExecSql("update tzb_user set u_kc=1");
    RegisterInventoryForms();
    d.reset(CreateRegisteredForm("TF_Cfkb", nullptr));
    f = dynamic_cast<TF_Cfkb*>(d.get());
    ASSERT_TRUE(f);
    f->resize(1280, 720);
    f->show();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    if (f) f->hide();
  }
  static QString shots() {
    const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
    QDir().mkpath(dir);
    return dir;
  }
  static int rowOf(const TDataGrid* g, const QString& goods, const char* field = "g_sn") {
    for (int r = 0; r < g->rowCount(); ++r)
      if (g->value(r, QString::fromLatin1(field)).toString() == goods) return r;
    return -1;
  }
  // The header goods taken from the entry tab's goods panel.
  static void chooseHeader(TCfkbEntry* e, const QString& goods) {
    e->btnGoodsSeleClick();
    ASSERT_TRUE(e->goodsPanelShown());
    const int r = rowOf(e->cxGridGoodsView, goods);
    ASSERT_GE(r, 0) << goods.toStdString();
    e->cxGridGoodsView->setCurrentRow(r);
    e->btnOkClick();
    EXPECT_FALSE(e->goodsPanelShown());
  }
  // Lines through the entry tab's picker, each through the line editor.
  static void pick(TCfkbEntry* e, const QList<CfkbPick>& picks) {
    int next = 0;
    ScopedModalRunner run([&](QDialog* dlg) -> int {
      if (auto* p = dynamic_cast<TF_Cfkb_Add*>(dlg)) {
        p->show();
        for (; next < picks.size(); ++next) {
          const int r = rowOf(p->gridGoods, picks[next].goods);
          EXPECT_GE(r, 0) << picks[next].goods.toStdString() << " of " << p->gridGoods->rowCount();
          if (r < 0) break;
          p->gridGoods->setCurrentRow(r);
          p->pickCurrent();
        }
        p->btnOKClick();
        p->hide();
        return int(p->result());
      }
      auto* sele = dynamic_cast<TF_Cfkb_Sele*>(dlg);
      if (!sele) return 0;
      sele->tsl->setValue(picks[next].qty);
      sele->tgpjjj->setValue(picks[next].cost);
      if (sele->comCk && !picks[next].warehouse.isEmpty()) EXPECT_TRUE(sele->comCk->setCurrentKey(picks[next].warehouse));
      sele->btnOKClick();
      return int(sele->result());
    });
    e->btnAddClick();
  }
  static void expectClean() {
    const QStringList issues = CheckLedgers();
    EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
  }
};

}  // namespace

TEST_F(CfkbWindow, SplitInThreeStepsThenPendingApprovedQueriedAndCancelled) {
  TCfkbEntry* e = f->split;
  const QString today = QDate::currentDate().toString("yyMMdd");
  EXPECT_EQ(f->pages->count(), 6);
  EXPECT_EQ(e->gldjh->text(), "CF" + today + "10001");
  EXPECT_FALSE(e->btnNext->isEnabled());  // no lines yet

  // The panel lists the goods in the split warehouse; the header goods is never a line choice.
  chooseHeader(e, "G3");
  EXPECT_EQ(e->chosenGoods(), "G3");
  EXPECT_EQ(e->kc_cbj->text(), "4.00");
  e->tsl->setValue(2);
  pick(e, {{"G1", 1, 5, W2}, {"G2", 3, 1, W1}});
  ASSERT_EQ(e->lines->rowCount(), 2);
  EXPECT_EQ(Text("select group_concat(g_sn||'@'||ck_sn||':'||cf_sl||'/'||cf_zje, ' ') from (select * from tzb_cfsp "
                 "where gl_djh=? order by id)",
                 {e->number()}),
            "G1@100002:1/5 G2@100001:3/3");

  // Step 3: what leaves and what arrives, with the stock before and after.
  {
    DialogScript s;
    e->tsl->setValue(60);
    EXPECT_FALSE(e->btnNextClick());
    EXPECT_EQ(s.lastText(), "拆分数量不允许大于库存数量！");
  }
  e->tsl->setValue(2);
  ASSERT_TRUE(e->btnNextClick());
  ASSERT_TRUE(e->step3Shown());
  EXPECT_FALSE(e->comCk->isEnabled());
  ASSERT_EQ(e->preview->rowCount(), 3);
  EXPECT_EQ(e->preview->value(0, "g_sn").toString(), "G3");
  EXPECT_DOUBLE_EQ(e->preview->value(0, "tmp_ckje").toDouble(), 8);
  EXPECT_DOUBLE_EQ(e->preview->value(0, "tmp_kc").toDouble(), 48);
  EXPECT_DOUBLE_EQ(e->preview->value(1, "tmp_currkc").toDouble(), 0);  // G1 has nothing in W2 yet
  EXPECT_DOUBLE_EQ(e->preview->value(1, "tmp_kc").toDouble(), 1);
  ASSERT_TRUE(f->grab().save(shots() + "/cfkb_split_step3.png"));

  const QString number = e->number();
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    ASSERT_TRUE(e->btnOkSaveClick());
  }
  EXPECT_FALSE(e->step3Shown());
  EXPECT_EQ(e->lines->rowCount(), 0);
  EXPECT_NE(e->number(), number);
  EXPECT_EQ(Text("select cf_sl||'/'||cf_cbj||'/'||cf_status||'/'||ck_sn from tzb_cfd where gl_djh=?", {number}), "2/4/0/100001");

  // Pending: the list with cost × quantity, the lines of the selected document, approved on its tab.
  f->pages->setCurrentIndex(2);
  ASSERT_EQ(f->pending3->list->rowCount(), 1);
  EXPECT_DOUBLE_EQ(f->pending3->list->value(0, "zje").toDouble(), 8);
  EXPECT_EQ(f->pending3->lines->rowCount(), 2);
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    f->btnCheckOne(false);
  }
  EXPECT_EQ(f->pending3->list->rowCount(), 0);
  EXPECT_EQ(Text("select group_concat(g_sn||':'||gl_sl||'/'||gl_zje, ' ') from (select * from tzb_goodslist where "
                 "gl_djh=? order by id)",
                 {number}),
            "G3:-2/-8 G1:1/5 G2:3/3");
  expectClean();

  // The query tab: one list of documents with the lines of the selected one.
  f->pages->setCurrentIndex(4);
  EXPECT_TRUE(f->query5->views->tabBar()->isHidden());
  ASSERT_EQ(f->query5->gridDocuments->rowCount(), 1);
  EXPECT_EQ(f->query5->gridDocuments->value(0, "checker").toString(), Session().CurOperatorName);
  EXPECT_EQ(f->query5->gridDocLines->rowCount(), 2);
  ASSERT_TRUE(f->grab().save(shots() + "/cfkb_query.png"));
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    f->btnUnChkClick(false);
  }
  EXPECT_EQ(f->query5->gridDocuments->rowCount(), 0);
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=?", {number}), 0);
  EXPECT_EQ(RowCount("tzb_yyfy", "gl_djh=?", {number}), 0);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G3' and ck_sn=?", {W1}), 50);
  expectClean();
}

// Draft lines are keyed by number and operator: two entry windows of one operator each keep a
// draft of their own number (a shared number put the second window's lines into the first's
// draft, and either save took both). A window opened later never takes an open window's draft,
// but does take up the draft of a window that went away without saving it.
TEST_F(CfkbWindow, TwoEntryWindowsOfOneOperatorKeepTheirOwnDrafts) {
  const auto openWindow = [] {
    std::unique_ptr<QDialog> w(CreateRegisteredForm("TF_Cfkb", nullptr));
    if (w) w->show();
    return w;
  };
  const auto linesOf = [](const QString& number) {
    return Text("select group_concat(g_sn||':'||cf_sl, ' ') from (select * from tzb_cfsp where gl_djh=? order by id)",
                {number});
  };
  std::unique_ptr<QDialog> d2 = openWindow();
  auto* f2 = dynamic_cast<TF_Cfkb*>(d2.get());
  ASSERT_TRUE(f2);
  TCfkbEntry* a = f->split;
  TCfkbEntry* b = f2->split;
  chooseHeader(a, "G3");
  a->tsl->setValue(2);
  pick(a, {{"G1", 1, 5, W2}});
  chooseHeader(b, "G3");
  b->tsl->setValue(1);
  pick(b, {{"G2", 3, 1, W1}});
  ASSERT_NE(a->number(), b->number());
  EXPECT_EQ(linesOf(a->number()), "G1:1");
  EXPECT_EQ(linesOf(b->number()), "G2:3");
  EXPECT_EQ(a->lines->rowCount(), 1);
  EXPECT_EQ(b->lines->rowCount(), 1);

  // A third window shows neither open draft.
  std::unique_ptr<QDialog> d3 = openWindow();
  auto* f3 = dynamic_cast<TF_Cfkb*>(d3.get());
  ASSERT_TRUE(f3);
  EXPECT_NE(f3->split->number(), a->number());
  EXPECT_NE(f3->split->number(), b->number());
  EXPECT_FALSE(f3->split->hasDraft());
  d3.reset();

  // The second window goes away with its draft unsaved: the next window takes it up.
  const QString left = b->number();
  d2.reset();
  std::unique_ptr<QDialog> d4 = openWindow();
  auto* f4 = dynamic_cast<TF_Cfkb*>(d4.get());
  ASSERT_TRUE(f4);
  EXPECT_EQ(f4->split->number(), left);
  EXPECT_TRUE(f4->split->hasDraft());
  EXPECT_EQ(linesOf(a->number()), "G1:1");
}

TEST_F(CfkbWindow, BundleCostFollowsItsLinesAndApprovesOnSave) {
  Session().ApproveOnSave = "";  // only "0" and "False" keep a document pending
  f->pages->setCurrentIndex(1);
  TCfkbEntry* e = f->bundleEntry;
  EXPECT_EQ(e->gldjh->text().left(2), "KB");
  chooseHeader(e, "G3");
  EXPECT_EQ(e->kc_cbj->text(), "0.00");  // no lines: no cost
  e->tsl->setValue(4);
  pick(e, {{"G1", 2, 2, {}}, {"G2", 1, 3, {}}});
  ASSERT_EQ(e->lines->rowCount(), 2);
  EXPECT_EQ(e->kc_cbj->text(), "1.75");  // (2 × 2 + 1 × 3) / 4
  e->tsl->setValue(3);
  EXPECT_EQ(e->kc_cbj->text(), "2.33333333");
  e->tsl->setValue(4);
  ASSERT_TRUE(e->btnNextClick());
  ASSERT_EQ(e->preview->rowCount(), 3);
  EXPECT_DOUBLE_EQ(e->preview->value(0, "tmp_rksl").toDouble(), 4);
  EXPECT_DOUBLE_EQ(e->preview->value(0, "tmp_rkje").toDouble(), 7);
  EXPECT_DOUBLE_EQ(e->preview->value(2, "tmp_kc").toDouble(), 0);  // G2 leaves its last unit
  ASSERT_TRUE(f->grab().save(shots() + "/cfkb_bundle_step3.png"));
  const QString number = e->number();
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    ASSERT_TRUE(e->btnOkSaveClick());
    EXPECT_TRUE(s.texts().first().startsWith("单据保存后将直接审核"));
  }
  EXPECT_EQ(Text("select kb_status||'/'||kb_cbj from tzb_kbd where gl_djh=?", {number}), "1/1.75");
  EXPECT_EQ(RowCount("tzb_yyfy", "gl_djh=?", {number}), 0);
  expectClean();
}

TEST_F(CfkbWindow, DraftIsAskedAboutWhenTheTabStartsAgainAndOnClosing) {
  TCfkbEntry* e = f->split;
  chooseHeader(e, "G3");
  pick(e, {{"G1", 1, 2, W1}});
  const QString number = e->number();
  const QString question = "当前商品拆分单还未保存，是否保存？";

  // Cancel keeps the draft on its lines; No drops it and the tab starts afresh.
  f->pages->setCurrentIndex(2);
  {
    DialogScript s;
    s.answer(MsgResult::Cancel);
    f->pages->setCurrentIndex(0);
    EXPECT_EQ(s.texts(), QStringList{question});
  }
  EXPECT_EQ(e->lines->rowCount(), 1);
  EXPECT_EQ(e->chosenGoods(), "G3");
  f->pages->setCurrentIndex(2);
  {
    DialogScript s;
    s.answer(MsgResult::No);
    f->pages->setCurrentIndex(0);
  }
  EXPECT_EQ(RowCount("tzb_cfsp", "gl_djh=?", {number}), 0);
  EXPECT_EQ(e->lines->rowCount(), 0);
  EXPECT_TRUE(e->chosenGoods().isEmpty());

  // Closing: Yes saves the draft (the save asks its own question), then the window closes.
  chooseHeader(e, "G3");
  pick(e, {{"G2", 1, 3, W1}});
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    s.answer(MsgResult::Yes);
    f->reject();
    EXPECT_EQ(s.texts().first(), question);
  }
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(RowCount("tzb_cfd", "gl_djh=? and cf_status=0", {number}), 1);

  // A refused save keeps the window open with its draft.
  f->show();
  QCoreApplication::processEvents();
  pick(f->split, {{"G2", 1, 3, W1}});
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    f->reject();
    EXPECT_EQ(s.lastText(), "被拆分商品不存在，请选择被拆分商品！");
  }
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f->split->lines->rowCount(), 1);
}

TEST_F(CfkbWindow, TemplateLoadsTimesTheQuantityAndTakesItsGoods) {
  // G3 splits into 2 G1 (W1) and 3 G2 (W2) per unit; G3's bundle template is another.
  for (const auto& [line, wh, qty, flag] :
       {std::tuple{"G1", W1, 2.0, "cf"}, std::tuple{"G2", W2, 3.0, "cf"}, std::tuple{"G1", W1, 9.0, "kb"}})
    posting::InsertRow("tzb_cfkbmb", {{"g_sn", "G3"}, {"pl_gsn", line}, {"ck_sn", wh}, {"pl_sl", qty}, {"pl_flag", flag}});
  TCfkbEntry* e = f->split;
  {
    ScopedModalRunner run([](QDialog* dlg) -> int {
      auto* imp = dynamic_cast<TF_Cfkb_Import*>(dlg);
      if (!imp) return 0;
      imp->show();
      EXPECT_EQ(imp->windowTitle(), "导入拆分商品信息");
      EXPECT_EQ(imp->cxGridView->rowCount(), 1);
      EXPECT_EQ(imp->cxGrid1View->rowCount(), 2);  // the split template only
      imp->tsl->setValue(4);
      imp->btn_OK3Click();
      imp->hide();
      return int(imp->result());
    });
    e->btnImportClick();
  }
  EXPECT_EQ(Text("select group_concat(g_sn||'@'||ck_sn||':'||cf_sl||'/'||cf_dj, ' ') from (select * from tzb_cfsp "
                 "where gl_djh=? order by id)",
                 {e->number()}),
            "G1@100001:8/2 G2@100002:12/3");
  EXPECT_EQ(e->chosenGoods(), "G3");
  EXPECT_DOUBLE_EQ(e->tsl->value(), 4);
  EXPECT_EQ(e->lines->rowCount(), 2);
  EXPECT_TRUE(e->btnNextClick());
}

TEST_F(CfkbWindow, AdvancedQueryKeysServeBothQueryTabs) {
  Session().ApproveOnSave = "";
  for (bool bundle : {false, true}) {
    TCfkbEntry* e = bundle ? f->bundleEntry : f->split;
    f->pages->setCurrentIndex(bundle ? 1 : 0);
    chooseHeader(e, "G3");
    pick(e, {{"G1", 1, 2, W1}});
    ASSERT_TRUE(e->btnNextClick());
    DialogScript s;
    s.answer(MsgResult::Yes);
    ASSERT_TRUE(e->btnOkSaveClick());
  }
  const auto askFor = [this](bool bundle, const QString& warehouse) {
    ScopedModalRunner run([&](QDialog* dlg) -> int {
      auto* cx = dynamic_cast<TF_Cfkb_Cx*>(dlg);
      if (!cx) return 0;
      EXPECT_EQ(cx->lCk->text(), bundle ? "捆绑仓库：" : "拆分仓库：");
      EXPECT_TRUE(cx->comCk->setCurrentKey(warehouse));
      cx->btnOKClick();
      return 1;
    });
    f->btnCxClick(bundle);
  };
  f->pages->setCurrentIndex(4);
  EXPECT_EQ(f->query5->gridDocuments->rowCount(), 1);
  askFor(false, W2);
  EXPECT_EQ(f->query5->gridDocuments->rowCount(), 0);
  f->pages->setCurrentIndex(5);  // the bundle query takes the same keys
  EXPECT_EQ(f->query6->gridDocuments->rowCount(), 0);
  askFor(true, "-1");
  EXPECT_EQ(f->query6->gridDocuments->rowCount(), 1);
  f->pages->setCurrentIndex(4);
  EXPECT_EQ(f->query5->gridDocuments->rowCount(), 1);
}

TEST_F(CfkbWindow, PendingLinesAndPrintsOfBothKinds) {
  for (const char* t : {"cfd", "cfd2", "cfddsh", "kbdcx"}) ASSERT_TRUE(CopyTemplate(t));
  TCfkbEntry* e = f->split;
  chooseHeader(e, "G3");
  pick(e, {{"G1", 1, 5, W2}});
  QStringList seen;
  SetReportViewer([&](TReport& r) { seen << r.variable("gSn") + "/" + r.variable("cfSl") + "/" + r.variable("ckName"); });
  e->btnPrinClick();  // the draft as entered
  ASSERT_TRUE(e->btnNextClick());
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    ASSERT_TRUE(e->btnOkSaveClick());
  }
  f->pages->setCurrentIndex(2);
  ASSERT_EQ(f->pending3->list->rowCount(), 1);
  f->btnChakanPending(false);  // the saved one from the database
  EXPECT_EQ(seen, (QStringList{"G3/1.00/主仓库", "G3/1/主仓库"}));
  seen.clear();
  SetReportViewer([&](TReport& r) {
    seen << QString::number(r.hasDataset("cfddsh")) + "/" + QString::number(r.pageCount());
  });
  f->btnPrinPending(false);
  EXPECT_EQ(seen, QStringList{"1/1"});
  SetReportViewer({});

  // A new date gives the document a number of that day and takes the note.
  {
    ScopedModalRunner run([](QDialog* dlg) -> int {
      auto* m = dynamic_cast<TF_ModiDate*>(dlg);
      if (!m) return 0;
      m->show();
      m->dateCg->setDate(QDate(2025, 1, 12));
      m->tnote->setText(" 改期 ");
      m->btnSaveClick();
      return int(m->result());
    });
    f->btnDatePending(false);
  }
  EXPECT_EQ(f->pending3->selectedNumber(), "CF25011210001");
  EXPECT_EQ(Text("select cf_cfrq||'/'||cf_note from tzb_cfd"), "2025-01-12/改期");
  EXPECT_EQ(RowCount("tzb_cfsp", "gl_djh='CF25011210001'"), 1);

  // Deleting the last line of a pending document removes the document.
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    f->btnDelePendingLine(false);
  }
  EXPECT_EQ(f->pending3->list->rowCount(), 0);
  EXPECT_EQ(RowCount("tzb_cfd"), 0);
}

TEST_F(CfkbWindow, AnApproverCannotEnterSplitsOrBundles) {
  posting::InsertRow("tzb_role", {{"r_sn", "200001"}, {"r_name", "审核员"}, {"kcgl", "00000000001"}});
  Session().CurRoleSn = "200001";
  f->hide();
  f->show();
  QCoreApplication::processEvents();
  for (TCfkbEntry* e : {f->split, f->bundleEntry})
    for (QPushButton* b : {e->btnAdd, e->btnImport, e->btnGoodsSele, e->btnOk3}) EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
  {
    DialogScript s;
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QCoreApplication::sendEvent(f, &f2);  // F2 refuses too
    EXPECT_EQ(s.lastText(), "您没有权限进行商品拆分、捆绑操作！");
  }
  EXPECT_EQ(RowCount("tzb_cfsp"), 0);
  EXPECT_TRUE(f->btn_Check3->isEnabled());
  EXPECT_FALSE(f->btn_UnChk5->isEnabled());
}


// The pending tabs approve one document from the list's popup, opened by a right click on its
// row; a line under the list says so.
TEST_F(CfkbWindow, RightClickOnAPendingDocumentApprovesThatOneOnly) {
  for (bool bundle : {false, true}) {
    SCOPED_TRACE(bundle ? "bundle" : "split");
    TCfkbEntry* e = bundle ? f->bundleEntry : f->split;
    QStringList numbers;
    for (int i = 0; i < 2; ++i) {
      f->pages->setCurrentIndex(bundle ? 1 : 0);
      chooseHeader(e, "G3");
      pick(e, {{"G1", 1, 5, bundle ? QString() : W2}});
      numbers << e->number();
      ASSERT_TRUE(e->btnNextClick());
      DialogScript s;
      s.answer(MsgResult::Yes);
      ASSERT_TRUE(e->btnOkSaveClick());
    }
    f->pages->setCurrentIndex(bundle ? 3 : 2);
    QCoreApplication::processEvents();
    TDocPendingTab* tab = bundle ? f->pending4 : f->pending3;
    ASSERT_TRUE(tab->approveOneHint);
    EXPECT_TRUE(tab->approveOneHint->isVisible());
    EXPECT_EQ(tab->approveOneHint->text(), "如需审核某个单据，请按右键！");
    ASSERT_EQ(tab->list->rowCount(), 2);
    tab->list->setCurrentRow(0);
    const int row = tab->list->value(1, "gl_djh").toString() == numbers[1] ? 1 : 0;

    QTableView* v = tab->list->view();
    const QPoint at = v->visualRect(v->model()->index(row, 1)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, v->viewport()->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(v->viewport(), &press);
    QStringList items;
    bool enabled = false;
    DialogScript s;
    s.answer(MsgResult::Yes);
    QTimer::singleShot(0, [&] {
      auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!m) return;
      QAction* approve = nullptr;
      for (QAction* a : m->actions()) {
        items << a->text();
        if (a->text() == "审核单据(&Y)") approve = a;
      }
      m->close();
      if (approve && (enabled = approve->isEnabled())) approve->trigger();
    });
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, v->viewport()->mapToGlobal(at));
    QApplication::sendEvent(v->viewport(), &menu);
    EXPECT_EQ(items, (QStringList{"审核单据(&Y)", "删除单据(&Z)"}));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(s.lastText(), "您确定要审核当前选中的单据吗！");
    const QString table = bundle ? "tzb_kbd" : "tzb_cfd";
    const QString status = bundle ? "kb_status" : "cf_status";
    EXPECT_EQ(Text("select " + status + " from " + table + " where gl_djh=?", {numbers[1]}), "1");
    EXPECT_EQ(Text("select " + status + " from " + table + " where gl_djh=?", {numbers[0]}), "0");
    ASSERT_EQ(tab->list->rowCount(), 1);
    EXPECT_EQ(tab->list->value(0, "gl_djh").toString(), numbers[0]);
  }
  expectClean();
}
