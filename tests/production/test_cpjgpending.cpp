// The processing order window's pending tab: "新增商品" adds a product with its materials to the
// selected pending document through the product picker; the pending list shows its count.
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "prodfixture.h"
#include "production/bomforms.h"
#include "production/cpjgforms.h"

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace cpjgpendingtest {

// One click on the add button runs three nested dialogs: the product picker opens the line dialog,
// whose bill grid opens the material dialog. A single callback serves them all and tells them
// apart by cast. The quantity typed in the innermost one has to travel outwards through the bill
// and the line dialog into the document's stored material line, which the queries at the end
// check.
TEST(CpjgPending, NewProductGoesToTheSelectedPendingDocument) {
  ProductionDb db;
  Session().CanSeeCostPrice = true;
  ProductionDb::bom("P1", "M1", 2);
  db.openingStock("M1", "100002", "2025-01-01", 100, 1.5);
  // Another operator's document, seeded with a product line but no material lines, so the material
  // row checked later can only come from the dialogs.
  ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_cb, jg_zcb, a_name, pl_flag) values "
          "('JG25031010001','P2',1,3,3,'other','2')");
  ExecSql("insert into tzb_scjgd (gl_djh, ck_sn, de_sn, u_sn, a_name, jg_scrq, jg_status) values "
          "('JG25031010001','100001','100002','100001','other','2025-03-10',0)");
  TF_Cpjg f;
  f.show();
  f.pages->setCurrentIndex(1);
  ASSERT_EQ(f.pending->list->rowCount(), 1);
  f.pending->list->setCurrentRow(0);
  {
    ScopedModalRunner runner([](QDialog* d) {
      if (auto* line = dynamic_cast<TF_Cppl_Sele*>(d)) {
        line->tsl->setValue(3);
        line->btnOKClick();
        return line->result();
      }
      if (auto* sele = dynamic_cast<TF_Cpjg_Sele*>(d)) {
        sele->tsl->setValue(2);
        sele->show();
        QCoreApplication::processEvents();
        // The bill follows the quantity: 2 products need 4 of M1.
        EXPECT_DOUBLE_EQ(sele->gridBom->value(0, "xql").toDouble(), 4);
        const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
        QDir().mkpath(dir);
        EXPECT_TRUE(sele->grab().save(dir + "/cpjg_sele.png"));
        // A double click changes the bill line itself: 3 per product from now on.
        sele->gridBom->onDoubleClick(0);
        EXPECT_DOUBLE_EQ(Num("select pl_sl from tzb_plxx where g_sn='P1' and pl_gsn='M1'"), 3);
        // The open dialog recalculates at once: 2 products × 3 = 6. The bill itself was stored
        // before OK is pressed here.
        EXPECT_DOUBLE_EQ(sele->gridBom->value(0, "xql").toDouble(), 6);
        sele->btnOKClick();
        return sele->result();
      }
      auto* add = dynamic_cast<TF_Cpjg_Add*>(d);
      if (!add) return int(QDialog::Rejected);
      add->show();
      QCoreApplication::processEvents();
      // For a pending document, a button with either of these captions must be explicitly hidden,
      // which isHidden() tells apart from merely not being on screen yet.
      for (QPushButton* b : add->findChildren<QPushButton*>())
        EXPECT_TRUE(b->isHidden() || (b->text() != "选择" && b->text() != "删除全部")) << b->text().toStdString();
      for (int r = 0; r < add->gridGoods->rowCount(); ++r)
        if (add->gridGoods->value(r, "g_sn").toString() == "P1") add->gridGoods->setCurrentRow(r);
      add->btnSele->click();
      add->btnOKClick();
      return add->result();
    });
    QPushButton* addButton = nullptr;
    for (QPushButton* b : f.pending->lineButtons)
      if (b && b->text() == "新增商品") addButton = b;
    ASSERT_NE(addButton, nullptr);
    // click() does nothing on a disabled button, so this check names the cause before the row
    // counts would fail.
    ASSERT_TRUE(addButton->isEnabled());
    addButton->click();
  }
  EXPECT_EQ(Num("select count(*) from tzb_scjgdlb where gl_djh='JG25031010001'"), 2);
  // Uses the changed bill, 2 × 3, not the 4 that the original bill gave.
  EXPECT_EQ(Num("select pl_zsl from tzb_scjgdpl where gl_djh='JG25031010001' and g_sn='P1' and pl_gsn='M1'"), 6);
  EXPECT_EQ(f.pending->lines->rowCount(), 2);
  // The header is still there and still pending: adding a line did not approve it.
  EXPECT_EQ(Num("select count(*) from tzb_scjgd where gl_djh='JG25031010001' and jg_status=0"), 1);
}

}  // namespace cpjgpendingtest
