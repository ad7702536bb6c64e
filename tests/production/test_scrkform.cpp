// The production receipt and return windows driven as an operator would: products picked, the
// receipt saved, its header changed through "更改", approved; the return's picker offering only
// goods of approved receipts of the warehouse. Both tabs and the change dialog rendered to PNG.
#include "base/datamodule.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "prodfixture.h"
#include "production/scrkforms.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace scrkformtest {

// Takes one receipt through its whole life against a fresh database, then opens a return over the
// stock it left. The steps build on each other: picking fills the grid, saving makes the receipt
// pending, the header change and approval act on that pending row, and the return's picker depends
// on the approval. Modal dialogs are driven by scripted handlers, and results are read back from
// the tables by document number.
void ScrkRender(QWidget* w, const QString& name) {
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  // Pending layout and show events are handled first, so the grab captures the window as laid out.
  QCoreApplication::processEvents();
  EXPECT_TRUE(w->grab().save(dir + "/" + name + ".png"));
}

TEST(ScrkForm, PickSaveChangeHeaderApproveAndReturn) {
  ProductionDb db;
  TSessionState& s = Session();
  s.CanSeeCostPrice = true;
  s.CanChangeDocDate = true;
  // With approval on save off, the receipt stays pending, which the steps on the second tab need.
  s.ApproveOnSave = "0";
  s.AllowZeroStockOut = "0";
  ExecSql("update tzb_goods set g_pjjj=15 where g_sn='P1'");
  ExecSql("update tzb_goods set g_pjjj=9 where g_sn='P2'");
  TF_Scrk f;
  f.show();
  ASSERT_NE(f.RzPanel_Tm, nullptr);
  const QString wh = f.warehouseKey();
  {
    // The handler's return value serves as the dialog's result; a dialog of another type is
    // rejected, so the checks after it fail.
    ScopedModalRunner runner([](QDialog* d) {
      auto* add = dynamic_cast<TF_Scrk_Add*>(d);
      if (!add) return int(QDialog::Rejected);
      add->show();
      QCoreApplication::processEvents();
      // Rows are found by goods number, so the test does not depend on the picker's order.
      std::vector<int> rows;
      for (int r = 0; r < add->gridGoods->rowCount(); ++r) {
        const QString g = add->gridGoods->value(r, "g_sn").toString();
        if (g == "P1" || g == "P2") rows.push_back(r);
      }
      EXPECT_EQ(rows.size(), 2u);
      add->gridGoods->selectRows(rows);
      add->pickCurrent();
      EXPECT_EQ(add->gridStaged->rowCount(), 2);
      ScrkRender(add, "scrk_add");
      add->btnOKClick();
      return add->result();
    });
    EXPECT_TRUE(f.FormKeyDown(Qt::Key_F2));
  }
  ASSERT_EQ(f.cxGridView->rowCount(), 2);
  ScrkRender(&f, "scrk");
  // Kept before saving, because every later query finds the receipt by this number.
  const QString number = f.shownNumber();
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    EXPECT_TRUE(f.btnOKClick()) << d.texts().join("|").toStdString();
  }
  // One of each goods at the prices set above: 15 + 9 = 24.
  EXPECT_DOUBLE_EQ(Num("select sc_yfje from tzb_scrkd where gl_djh=?", {number}), 24);
  f.pages->setCurrentIndex(1);
  // An assertion that stops the test, since the header change and approval need this row.
  ASSERT_EQ(f.pending->list->rowCount(), 1);
  ScrkRender(&f, "scrk_pending");
  {
    ScopedModalRunner runner([](QDialog* d) {
      auto* m = dynamic_cast<TF_ModiDateLy*>(d);
      if (!m) return int(QDialog::Rejected);
      m->show();
      EXPECT_EQ(m->lNumber->text(), m->number());
      m->tnote->setText("换了备注");
      ScrkRender(m, "modidate");
      m->btnOKClick();
      return m->result();
    });
    f.btn_DateClick();
  }
  EXPECT_EQ(Text("select sc_note from tzb_scrkd where gl_djh=?", {number}), "换了备注");
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    // The button is found by its caption; if none matches, nothing is clicked and the status check
    // below fails.
    for (QPushButton* b : f.pending->documentButtons)
      if (b && b->text() == "审核全部") b->click();
  }
  EXPECT_EQ(Text("select sc_status from tzb_scrkd where gl_djh=?", {number}), "1");
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='P1' and ck_sn=?", {wh}), 1);

  // The return: no barcode, import or new goods; the picker offers the received goods only.
  TF_Sctk t;
  t.show();
  EXPECT_EQ(t.RzPanel_Tm, nullptr);
  EXPECT_EQ(t.btnAddNew, nullptr);
  {
    ScopedModalRunner runner([](QDialog* d) {
      auto* add = dynamic_cast<TF_Scrk_Add*>(d);
      if (!add) return int(QDialog::Rejected);
      add->show();
      QCoreApplication::processEvents();
      // P1 and P2, both on the receipt just approved.
      EXPECT_EQ(add->gridGoods->rowCount(), 2);
      add->reject();
      return add->result();
    });
    t.btnAddOldClick();
  }
  ScrkRender(&t, "sctk");
}

}  // namespace scrkformtest
