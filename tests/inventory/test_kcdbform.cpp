// The transfer window offscreen: lines from the picker, the line dialog and the scanner, the
// save, the pending tab's approval and the query tab's cancelling, rights, and pictures of the
// three tabs.
#include "base/datamodule.h"
#include "forms/formhost.h"
#include "forms/pickers.h"
#include "inventory/invfixture.h"
#include "inventory/kcdbform.h"
#include "inventory/register.h"
#include "ledger/ledgercheck.h"
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Drives the real transfer window without a screen and compares what its tabs show with what lands
// in the tables. Each test gets a fresh fixture whose session grants the price and date rights and
// keeps saved documents pending, so approval is always a separate step. Modal dialogs are answered
// in code: ScopedModalRunner receives the dialog object and operates its widgets, while
// DialogScript answers message boxes and records their texts. A document travels from draft lines
// on the entry tab through a pending save and an approval to the query tab, where it can be
// cancelled. Session values a test needs at opening must be set before the window is built.
class TransferWindow : public ::testing::Test {
protected:
  InventoryDb db;
  void SetUp() override {
    TSessionState& s = Session();
    s.CanSeeCostPrice = s.CanSeeSalePrice = s.CanChangeDocDate = true;
    s.ApproveOnSave = "0";
    s.TransferTemplate = "kcdbd.fr3";
    // Makes W1 the default warehouse, which the entry tab then offers as the source; the tests
    // rely on transfers running from W1 to W2.
    ExecSql("update tzb_ckxx set ck_default=1 where ck_sn=?", {W1});
    ExecSql("update tzb_user set u_kc=1");
  }
  static QString shots() {
    const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
    QDir().mkpath(dir);
    return dir;
  }
  // Sends the key straight to the widget, so shortcuts work without window focus, which an
  // offscreen run may not have.
  static void key(QWidget* w, int k) {
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
  }
};

}  // namespace

// Follows one document through its whole life. The steps build on each other: the number noted
// before the save is used for the ledger checks after approval and after cancelling.
TEST_F(TransferWindow, EntryPendingAndQueryTabs) {
  RegisterInventoryForms();
  std::unique_ptr<QDialog> d(CreateRegisteredForm("TF_Kcdb", nullptr));
  auto* f = dynamic_cast<TF_Kcdb*>(d.get());
  ASSERT_TRUE(f);
  f->show();
  QCoreApplication::processEvents();
  const QString today = QDate::currentDate().toString("yyMMdd");
  EXPECT_EQ(f->gldjh->text(), "DB" + today + "10001");
  EXPECT_EQ(f->comCk->currentText(), "主仓库");
  EXPECT_EQ(f->comCk2->currentText(), "配料仓库");
  EXPECT_TRUE(f->RzPanel_Tm->isVisible());
  EXPECT_TRUE(f->btnModi->isHidden());

  // Two goods at once with the default quantity 3, then one through the line dialog.
  {
    int dialogs = 0;
    // One runner serves nested dialogs: the picker's pickCurrent opens the line dialog while the
    // picker's own call is still running. Returning 0 rejects a dialog the test does not expect.
    ScopedModalRunner run([&](QDialog* dlg) -> int {
      if (auto* p = dynamic_cast<TF_Kcdb_Add*>(dlg)) {
        p->show();
        EXPECT_EQ(p->Label5->text(), "输入商品编号或名称查询商品：");
        p->tsl->setText("3");
        // Two selected rows are taken at once with the quantity typed above, 3 each, and without a
        // line dialog; the dialog count of 1 at the end proves it.
        p->gridGoods->selectRows({0, 2});
        p->pickCurrent();
        // Without clearing, the two earlier rows would still be selected and the next pick would
        // not be the single-row case.
        p->gridGoods->clearSelection();
        p->gridGoods->setCurrentRow(1);
        p->pickCurrent();  // one row: the line dialog
        EXPECT_EQ(p->gridStaged->rowCount(), 3);
        EXPECT_TRUE(p->grab().save(shots() + "/kcdb_add.png"));
        p->btnOKClick();
        p->hide();
        return int(p->result());
      }
      auto* sele = dynamic_cast<TF_Kcdb_Sele*>(dlg);
      if (!sele) return 0;
      ++dialogs;
      EXPECT_EQ(sele->facts.name->text(), "垫片");
      sele->tsl->setValue(1);
      sele->btnOKClick();
      return int(sele->result());
    });
    f->btnAddOldClick();
    EXPECT_EQ(dialogs, 1);
  }
  ASSERT_EQ(f->cxGridView->rowCount(), 3);
  // The lines take their price from the source warehouse, so it is locked as long as the draft has
  // lines and free again after the save.
  EXPECT_FALSE(f->comCk->isEnabled());
  EXPECT_FALSE(f->btnModi->isHidden());
  // A scan adds a line; its price is the source's cost.
  f->RzPanel_Tm->tSptm->setText("6901，扫码");
  // Calls the field's handler directly in place of an Enter key. The text after the full-width
  // comma does not stop the goods from being found.
  f->RzPanel_Tm->onEnter(f->RzPanel_Tm->tSptm->text());
  ASSERT_EQ(f->cxGridView->rowCount(), 4);
  EXPECT_TRUE(f->RzPanel_Tm->tSptm->text().isEmpty());
  // Two goods picked at 3, one entered as 1 in the line dialog, and the scan, which adds 1: 8 in
  // total.
  EXPECT_DOUBLE_EQ(f->cxGridView->summaryValue("db_sl").toDouble(), 3 + 1 + 3 + 1);
  ASSERT_TRUE(f->grab().save(shots() + "/kcdb.png"));

  // The line dialog on the scanned line.
  {
    ScopedModalRunner run([](QDialog* dlg) {
      auto* sele = dynamic_cast<TF_Kcdb_Sele*>(dlg);
      if (!sele) return 0;
      sele->tsl->setValue(5);
      sele->btnOKClick();
      return int(sele->result());
    });
    // The scanned line came last, so it is row 3 here and the highest id in the table check below.
    f->cxGridView->setCurrentRow(3);
    f->btnModiClick();
  }
  // The amount follows the new quantity: 5 at the unit price of 2 gives 10.
  EXPECT_EQ(Text("select db_sl||'/'||db_zje from tzb_dbsp order by id desc limit 1"), "5/10");

  // Saved as pending: the entry tab starts a new document.
  const QString number = f->gldjh->text();
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    key(f, Qt::Key_F5);
    EXPECT_TRUE(s.lastText().startsWith("单据保存后处于“未审核”状态"));
  }
  EXPECT_EQ(f->cxGridView->rowCount(), 0);
  EXPECT_EQ(f->gldjh->text(), "DB" + today + "10002");
  EXPECT_TRUE(f->comCk->isEnabled());

  f->pages->setCurrentIndex(1);
  // Opening the tab loads the pending list and selects its document, so the line grid and the
  // number label are filled without a click.
  ASSERT_EQ(f->cxGrid2View->rowCount(), 1);
  EXPECT_EQ(f->cxGrid2View->value(0, "drck").toString(), "配料仓库");
  EXPECT_EQ(f->cxGrid3View->rowCount(), 4);
  EXPECT_EQ(f->pending->linesPartner->text(), number);
  ASSERT_TRUE(f->grab().save(shots() + "/kcdb_pending.png"));
  // F5 here saves the entry tab's (empty) draft.
  {
    DialogScript s;
    key(f, Qt::Key_F5);
    EXPECT_EQ(s.lastText(), "没有调拨商品，不能保存！");
  }
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    f->btnRCheckClick();
  }
  EXPECT_EQ(f->cxGrid2View->rowCount(), 0);
  // A transfer posts two ledger rows for each line, one out of the source and one into the target:
  // 4 lines give 8 rows.
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=?", {number}), 8);
  EXPECT_TRUE(CheckLedgers().isEmpty());

  // The query tab: this month's approved documents; cancelling only in the document view.
  f->pages->setCurrentIndex(2);
  ASSERT_EQ(f->query->gridDocuments->rowCount(), 1);
  EXPECT_EQ(f->query->findChildren<QLabel*>().first()->text(), "查询日期：");
  EXPECT_EQ(f->query->gridDocLines->rowCount(), 4);
  ASSERT_TRUE(f->grab().save(shots() + "/kcdb_query.png"));
  f->query->views->setCurrentIndex(1);
  // The summary joins lines of the same goods: the scan repeated one of the three picked goods, so
  // 4 lines become 3 rows.
  EXPECT_EQ(f->query->gridSummary->rowCount(), 3);
  {
    DialogScript s;
    f->btn_UnChkClick();
    EXPECT_EQ(s.lastText(), "取消审核操作只能在“单据表”进行。");
  }
  f->query->views->setCurrentIndex(0);
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    f->btn_UnChkClick();
  }
  EXPECT_EQ(f->query->gridDocuments->rowCount(), 0);
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=?", {number}), 0);
  EXPECT_TRUE(CheckLedgers().isEmpty());

  // The advanced query keys a view; another view goes without them.
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    // Cancelling made the document pending again; it is approved a second time so that the query
    // tab has something to filter.
    f->pages->setCurrentIndex(1);
    f->btnRCheckClick();
  }
  f->pages->setCurrentIndex(2);
  {
    ScopedModalRunner run([](QDialog* dlg) {
      auto* cx = dynamic_cast<TF_Kcdb_Cx*>(dlg);
      if (!cx) return 0;
      cx->show();
      // W2 is the target of this transfer, not its source, so the filter on the source warehouse
      // leaves the document view empty.
      cx->comCk->setCurrentKey(W2);
      cx->btnOKClick();
      return 1;
    });
    f->btn_CxClick();
  }
  EXPECT_EQ(f->query->gridDocuments->rowCount(), 0);
  // Moving to the detail view drops the filter, so all 4 lines show again.
  f->query->views->setCurrentIndex(2);
  EXPECT_EQ(f->query->gridDetails->rowCount(), 4);
}

TEST_F(TransferWindow, AnApproverCannotEnterLines) {
  // The role must exist under the number put into the session below. Its rights string allows
  // approving and cancelling but no entry, as the button checks show.
  posting::InsertRow("tzb_role", {{"r_sn", "200001"}, {"r_name", "审核员"}, {"kcgl", "000000010001"}});
  Session().CurRoleSn = "200001";
  Session().PickerCaller = "yyfx";  // opened from the business analysis: the pending tab first
  // A pending document with a line is in place before the window opens, so the disabled buttons
  // cannot be put down to an empty list.
  posting::InsertRow("tzb_kcdbd", {{"gl_djh", "DB1"}, {"ck_out", W1}, {"ck_in", W2}, {"db_dbrq", "2025-01-10"},
                                   {"db_status", 0}, {"u_sn", "100001"}, {"a_name", "admin"}});
  posting::InsertRow("tzb_dbsp", {{"gl_djh", "DB1"}, {"g_sn", "G1"}, {"db_sl", 1}, {"db_dj", 2}, {"db_zsl", 1},
                                  {"db_zje", 2}, {"a_name", "admin"}});
  TF_Kcdb f;
  f.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(f.pages->currentIndex(), 1);
  ASSERT_EQ(f.cxGrid3View->rowCount(), 1);
  // The pending document's lines and the document itself need the entry right.
  for (QPushButton* b : {f.btnAdd, f.btnTab2Modi, f.btnDele, f.btn_Dele2}) EXPECT_FALSE(b->isEnabled());
  // The window uses up the caller mark when it opens, so a later opening does not start on the
  // pending tab again.
  EXPECT_TRUE(Session().PickerCaller.isEmpty());
  EXPECT_FALSE(f.RzGroupBox_Btns->isEnabled());
  EXPECT_FALSE(f.RzPanel_Tm->isVisible());
  EXPECT_TRUE(f.btn_Check->isEnabled());
  EXPECT_TRUE(f.btn_UnChk->isEnabled());
  // Handlers are called past the disabled controls, so the refusal has to come from the handlers
  // themselves.
  f.btnAddOldClick();  // F2 and the scanner do nothing either
  f.tSptmEnter("6901");
  EXPECT_EQ(RowCount("tzb_dbsp", "gl_djh<>'DB1'"), 0);
}

TEST_F(TransferWindow, PrintsTheDraftAndTheSavedTransfer) {
  ASSERT_TRUE(CopyTemplate("kcdbd"));
  TF_Kcdb f;
  f.show();
  QCoreApplication::processEvents();
  f.tSptmEnter("6901");
  f.tnote->setText("急用");
  QStringList seen;
  // The viewer stands in for the preview and notes three variables of each report; a print that is
  // refused adds no entry.
  SetReportViewer([&](TReport& r) { seen << r.variable("ckOut") + ">" + r.variable("ckIn") + ":" + r.variable("Note"); });
  f.btnPrin_XClick();
  f.comCk2->setCurrentIndex(0);  // the same warehouse twice
  {
    DialogScript s;
    f.btnPrin_XClick();
    EXPECT_EQ(s.lastText(), "调出仓库与调入仓库不能相同！");
  }
  f.comCk2->setCurrentIndex(1);
  const QString number = f.gldjh->text();
  {
    DialogScript s;
    s.answer(MsgResult::Yes);
    f.btnOKClick();
  }
  f.pages->setCurrentIndex(1);
  f.btn_Chakan2Click();
  // The viewer holds a reference to the local list, so it must be removed before the test returns.
  SetReportViewer({});
  // One entry from the draft and one from the saved document, with the same content; the refused
  // print left none.
  EXPECT_EQ(seen, (QStringList{"主仓库>配料仓库:急用", "主仓库>配料仓库:急用"}));
}

TEST_F(TransferWindow, ARedatedPendingTransferStaysSelectedUnderItsNewNumber) {
  for (const char* n : {"DB25011010001", "DB25011010002"}) {
    posting::InsertRow("tzb_kcdbd", {{"gl_djh", n}, {"ck_out", W1}, {"ck_in", W2}, {"db_dbrq", "2025-01-10"},
                                     {"db_status", 0}, {"u_sn", "100001"}, {"db_note", "旧"}, {"a_name", "admin"}});
    posting::InsertRow("tzb_dbsp", {{"gl_djh", n}, {"g_sn", "G1"}, {"db_sl", 1}, {"db_dj", 2}, {"db_zsl", 1},
                                    {"db_zje", 2}, {"a_name", "admin"}});
  }
  TF_Kcdb f;
  f.show();
  QCoreApplication::processEvents();
  // Kept to show at the end that redating a pending document leaves the number of the entry tab's
  // draft alone.
  const QString entryNumber = f.gldjh->text();
  f.pages->setCurrentIndex(1);
  ASSERT_EQ(f.cxGrid2View->rowCount(), 2);
  // Selects the second document, so a reload that simply falls back to the first row would be
  // noticed.
  f.cxGrid2View->setCurrentRow(1);
  const QString old = f.pending->selectedNumber();
  {
    ScopedModalRunner run([](QDialog* dlg) {
      auto* m = dynamic_cast<TF_ModiDate*>(dlg);
      if (!m) return 0;
      m->show();
      m->dateCg->setDate(QDate(2025, 1, 12));
      m->tnote->setText(" 改期 ");
      m->btnSaveClick();
      return int(m->result());
    });
    f.btn_DateClick();
  }
  const QString moved = f.pending->selectedNumber();
  // The number carries the document date as yyMMdd, so moving it to 2025-01-12 gives a number
  // beginning with DB250112.
  EXPECT_TRUE(moved.startsWith("DB250112")) << moved.toStdString();
  // The pattern accepts a time after the date, and the note is stored without the blanks typed
  // around it.
  EXPECT_EQ(RowCount("tzb_kcdbd", "gl_djh=? and db_dbrq like '2025-01-12%' and db_note='改期'", {moved}), 1);
  EXPECT_EQ(RowCount("tzb_dbsp", "gl_djh=?", {old}), 0);
  EXPECT_EQ(f.cxGrid3View->rowCount(), 1);
  EXPECT_EQ(f.pending->linesPartner->text(), moved);
  EXPECT_EQ(f.gldjh->text(), entryNumber);
}
