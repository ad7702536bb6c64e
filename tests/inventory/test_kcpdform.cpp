// The stocktaking window offscreen: counts from the picker and the count dialog, the totals,
// the save, approving all pending documents, the query of documents and details, the close
// that keeps a draft its save refused, and pictures of the tabs.
#include "base/datamodule.h"
#include "forms/formhost.h"
#include "inventory/invfixture.h"
#include "inventory/kcpdform.h"
#include "inventory/register.h"
#include "ledger/ledgercheck.h"
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Runs the stocktaking window offscreen from the first count to the cancelled approval, with the
// totals on screen checked against the posted rows. The fixture owns the window through a smart
// pointer and keeps a typed pointer beside it for the tests. Each test sets its session values
// first, then calls open(), and only then touches the window. Draft lines are already rows in the
// line table under the number shown, which is why closing, reopening and deleting are checked
// there as well as in the grid. Differences between count and book quantity reach the ledger only
// on approval.
class StocktakingWindow : public ::testing::Test {
protected:
  // Declared before the window's owner, so it is destroyed after it: the window can still reach
  // its database while it closes.
  InventoryDb db;
  std::unique_ptr<QDialog> owner;
  // Does not own the window; it is valid only after open() and as long as owner holds the dialog.
  TF_Kcpd* f = nullptr;
  void SetUp() override {
    TSessionState& s = Session();
    s.CanSeeCostPrice = s.CanSeeSalePrice = s.CanChangeDocDate = true;
    s.ApproveOnSave = "0";
    ExecSql("update tzb_ckxx set ck_default=1 where ck_sn=?", {W1});
    ExecSql("update tzb_user set u_kc=1");
  }
  void open() {
    RegisterInventoryForms();
    owner.reset(CreateRegisteredForm("TF_Kcpd", nullptr));
    f = dynamic_cast<TF_Kcpd*>(owner.get());
    ASSERT_TRUE(f);
    // A fixed size keeps the layout of the saved pictures the same from run to run.
    f->resize(1280, 720);
    f->show();
    QCoreApplication::processEvents();
  }
  // The picker: the listed rows taken at once (their counts their book quantities), then OK.
  void pickAtOnce(const std::vector<int>& rows) {
    // Pass at least two rows: a single one makes pickCurrent open the count dialog, which this
    // runner rejects with 0.
    ScopedModalRunner run([&](QDialog* dlg) -> int {
      auto* p = dynamic_cast<TF_Kcpd_Add*>(dlg);
      if (!p) return 0;
      p->show();
      p->gridGoods->selectRows(rows);
      p->pickCurrent();
      p->btnOKClick();
      p->hide();
      return int(p->result());
    });
    f->btnAddOldClick();
  }
  static QString shots() {
    const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
    QDir().mkpath(dir);
    return dir;
  }
  static void key(QWidget* w, int k) {
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
  }
};

}  // namespace

TEST_F(StocktakingWindow, CountSaveApproveAndQuery) {
  open();
  const QString today = QDate::currentDate().toString("yyMMdd");
  EXPECT_EQ(f->gldjh->text(), "PD" + today + "10001");
  EXPECT_EQ(f->comCk->currentText(), "主仓库");
  // Stocktaking offers no scanner field; the panel may be absent altogether or merely hidden.
  EXPECT_TRUE(!f->RzPanel_Tm || f->RzPanel_Tm->isHidden());
  EXPECT_TRUE(f->btnModi->isHidden());

  // G1 and G3 at once, then G2 through the count dialog.
  {
    int dialogs = 0;
    ScopedModalRunner run([&](QDialog* dlg) -> int {
      if (auto* p = dynamic_cast<TF_Kcpd_Add*>(dlg)) {
        p->show();
        p->gridGoods->selectRows({0, 2});
        p->pickCurrent();
        // Leaves row 1 as the only choice, so this pick goes through the count dialog.
        p->gridGoods->clearSelection();
        p->gridGoods->setCurrentRow(1);
        p->pickCurrent();
        EXPECT_EQ(p->gridStaged->rowCount(), 3);
        EXPECT_TRUE(p->grab().save(shots() + "/kcpd_add.png"));
        p->btnOKClick();
        p->hide();
        return int(p->result());
      }
      auto* sele = dynamic_cast<TF_Kcpd_Sele*>(dlg);
      if (!sele) return 0;
      ++dialogs;
      EXPECT_EQ(sele->facts.name->text(), "垫片");
      // The dialog shows the book quantity of G2, 1; the count of 4 entered below makes a surplus
      // of 3.
      EXPECT_EQ(sele->facts.stock->text(), "1");
      sele->show();
      EXPECT_TRUE(sele->grab().save(shots() + "/kcpd_sele.png"));
      sele->tsl->setValue(4);
      sele->btnOKClick();
      return int(sele->result());
    });
    f->btnAddOldClick();
    EXPECT_EQ(dialogs, 1);
  }
  ASSERT_EQ(f->cxGridView->rowCount(), 3);
  EXPECT_FALSE(f->comCk->isEnabled());
  EXPECT_FALSE(f->btnModi->isHidden());
  // Book quantities are 100 for G1, 50 for G3 and 1 for G2. Taken at once, G1 and G3 count as
  // their book quantity, so the counted total is 100 + 50 + 4 = 154.
  EXPECT_EQ(f->tkcsl->text(), "151.00");
  EXPECT_EQ(f->tpdsl->text(), "154.00");
  // The count of G1 changed through "修改".
  {
    ScopedModalRunner run([](QDialog* dlg) {
      auto* sele = dynamic_cast<TF_Kcpd_Sele*>(dlg);
      if (!sele) return 0;
      sele->tsl->setValue(90);
      sele->btnOKClick();
      return int(sele->result());
    });
    // Looks the line up by goods code, because the grid need not keep the order in which the goods
    // were picked.
    for (int r = 0; r < f->cxGridView->rowCount(); ++r)
      if (f->cxGridView->value(r, "g_sn").toString() == "G1") f->cxGridView->setCurrentRow(r);
    f->btnModiClick();
  }
  // G1 falls from 100 to 90, so the total drops from 154 to 144 while the book total stays at 151.
  EXPECT_EQ(f->tpdsl->text(), "144.00");
  ASSERT_TRUE(f->grab().save(shots() + "/kcpd.png"));

  const QString number = f->gldjh->text();
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    key(f, Qt::Key_F5);
    EXPECT_TRUE(s.lastText().startsWith("单据保存后处于“未审核”状态")) << s.lastText().toStdString();
  }
  EXPECT_EQ(f->cxGridView->rowCount(), 0);
  EXPECT_TRUE(f->comCk->isEnabled());
  EXPECT_EQ(f->tpdsl->text(), "0.00");

  f->pages->setCurrentIndex(1);
  ASSERT_EQ(f->cxGrid2View->rowCount(), 1);
  // Counted less book: 144 - 151 = -7, made up of -10 for G1 and +3 for G2.
  EXPECT_DOUBLE_EQ(f->cxGrid2View->value(0, "cysl").toDouble(), -7);
  EXPECT_EQ(f->cxGrid3View->rowCount(), 3);
  ASSERT_TRUE(f->grab().save(shots() + "/kcpd_pending.png"));
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    f->btn_CheckClick();
    EXPECT_EQ(s.texts().size(), 1);  // the question only
  }
  EXPECT_EQ(f->cxGrid2View->rowCount(), 0);
  // Only lines with a difference are posted: G1 and G2 give a row each, while G3 was counted at
  // its book quantity and gives none.
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=?", {number}), 2);
  EXPECT_TRUE(CheckLedgers().isEmpty());

  // The query: documents and details, no summary.
  f->pages->setCurrentIndex(2);
  // The summary tab is hidden, not removed, so the detail view keeps index 2.
  EXPECT_FALSE(f->query->views->isTabVisible(1));
  ASSERT_EQ(f->query->gridDocuments->rowCount(), 1);
  EXPECT_EQ(f->query->gridDocLines->rowCount(), 3);
  EXPECT_FALSE(f->btnUnChkAll->isHidden());
  ASSERT_TRUE(f->grab().save(shots() + "/kcpd_query.png"));
  f->query->views->setCurrentIndex(2);
  EXPECT_EQ(f->query->gridDetails->rowCount(), 3);
  // The keyword also filters the details by goods name, leaving the single line of G2.
  f->query->tkey->setText("垫片");
  f->searchQuery();
  EXPECT_EQ(f->query->gridDetails->rowCount(), 1);
  {
    DialogScript s;
    // Cancelling is refused here because the detail view is in front, even though approved lines
    // are listed.
    f->btnUnChkAllClick();
    EXPECT_EQ(s.lastText(), "取消审核操作只能在“单据表”进行。");
  }
  f->query->tkey->clear();
  f->query->views->setCurrentIndex(0);
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    f->btnUnChkAllClick();
    EXPECT_EQ(s.lastText(), "取消审核完成，共0个单据，\r\n\r\n取消审核 0 个单据。");
  }
}

TEST_F(StocktakingWindow, RefusedSaveOnCloseKeepsTheWindowAndTheDraft) {
  open();
  pickAtOnce({0, 1});
  ASSERT_EQ(f->cxGridView->rowCount(), 2);
  // Takes the handler away, so the save that the close offers must fail.
  f->comUser->setCurrentIndex(-1);
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    // Closing with a draft asks whether to save. The answer is yes, the save then stops at the
    // missing handler, and the close has to stop with it.
    f->reject();
    EXPECT_EQ(s.lastText(), "请选择经办人！");
  }
  EXPECT_TRUE(f->isVisible());
  // The draft's lines are still in the table under the unsaved number.
  EXPECT_EQ(RowCount("tzb_kcpdsp", "gl_djh=?", {f->gldjh->text()}), 2);
  // "删除" takes the goods off the draft; the warehouse is free again with the last one.
  // "删除" takes one goods off the draft.
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    f->cxGridView->setCurrentRow(0);
    f->btnDelGoodsClick();
  }
  EXPECT_EQ(f->cxGridView->rowCount(), 1);
  // One line is left, so the warehouse stays locked.
  EXPECT_FALSE(f->comCk->isEnabled());
  // Opened again, the window draws the same number and drops the draft left under it.
  const QString number = f->gldjh->text();
  f->hide();
  f->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(f->gldjh->text(), number);
  EXPECT_EQ(RowCount("tzb_kcpdsp"), 0);
  EXPECT_TRUE(f->comCk->isEnabled());
  EXPECT_TRUE(f->btnDel->isHidden());
}

TEST_F(StocktakingWindow, PrintsTheDraftTheSavedDocumentAndTheLists) {
  // Four prints follow, each with its own template; a missing one ends the test here with its
  // name.
  for (const char* t : {"kcpdd", "kcpddsh", "kcpddjb", "kcpdmxb"}) ASSERT_TRUE(CopyTemplate(t)) << t;
  open();
  pickAtOnce({0, 2});
  f->tnote->setText("月底");
  QStringList seen;
  // Variables a report does not set come back empty, so the two lists can be told from the
  // documents in the result.
  SetReportViewer([&](TReport& r) { seen << r.variable("ckName") + ":" + r.variable("Note") + ":" + r.variable("date1"); });
  f->btnPrin_XClick();
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    f->btnOKClick();
  }
  f->pages->setCurrentIndex(1);
  f->btn_Chakan2Click();
  f->btn_PrinClick();
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    f->btnRCheckClick();
  }
  f->pages->setCurrentIndex(2);
  f->btn_Prin3Click();
  SetReportViewer({});
  const QString first = QDate::currentDate().toString("yyyy-MM-01");
  // In order: the draft, the saved document, the pending list and the query list. Only the last
  // sets date1, the start of the default period, which is the first day of the current month.
  EXPECT_EQ(seen, (QStringList{"主仓库:月底:", "主仓库:月底:", "::", "::" + first}));
}

// The stocktaking's lists print for every operator, and each tab comes to the front with an empty
// search text; its query keeps the dates the operator set.
TEST_F(StocktakingWindow, TabsClearTheirSearchTextAndListsPrintWithoutTheCostRight) {
  // SetUp granted this right, so it is withdrawn before the window is built.
  Session().CanSeeCostPrice = false;
  open();
  f->pages->setCurrentIndex(1);
  EXPECT_TRUE(f->btn_Prin->isEnabled());
  f->tchkKey->setText("PD");
  f->pages->setCurrentIndex(2);
  f->query->tkey->setText("PD");
  // A date outside the default period, so a reset of the query's dates on returning to the tab
  // would show.
  const QDate from(2024, 5, 1);
  f->query->dateFrom->setDate(from);
  f->pages->setCurrentIndex(1);
  EXPECT_TRUE(f->tchkKey->text().isEmpty());
  f->pages->setCurrentIndex(2);
  EXPECT_TRUE(f->query->tkey->text().isEmpty());
  EXPECT_EQ(f->query->dateFrom->date(), from);
  EXPECT_EQ(f->query->views->currentIndex(), 0);
}
