// The outsourcing order window driven as an operator would: products added through the picker
// and the line dialog, the save refused without department, then made; the pending order's
// materials changed and the order approved; the entry tab, the pending tab and the line dialog
// rendered to PNG.
#include "base/progdir.h"
#include "outsourcing/wfjgforms.h"
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "production/bomforms.h"
#include "print/printdoc.h"
#include "wfjgfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

namespace {

// The directory is resolved from the test binary, not the working directory, so renders land in
// the same place however the test is started. `mkpath` also succeeds when the directory exists, so
// each caller can save into it straight away.
QString WfjgScreenDir() {
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  return dir;
}

// One operator session in sequence: every stage works on the rows the previous one left, and
// `number`, read from the draft, must still name the order after the save, the material change and
// the approval.
TEST(WfjgForm, PickSaveChangeMaterialsApproveAndRenderBothTabs) {
  OutsourcingDb db;
  Session().ProductionPlanEnabled = "1";
  // Gives P1 the figure its line dialog must open with as the price; P2 gets none here and is
  // expected to open at 0.
  ExecSql("update tzb_goods set g_rgf=4.5 where g_sn='P1'");
  TF_Wfjg f;
  f.show();
  // The supplier's name is typed without its picker, so the session's supplier number is set by
  // hand; the saved rows must then carry G1.
  f.tghs->setText("加工厂甲");
  Session().PickSupplierSn = "G1";
  {
    // This handler is entered again while it runs: `btnSele` in the picker opens the line dialog,
    // which comes back here as the first branch. A dialog of another type is rejected, so an
    // unexpected one cannot hang the test.
    ScopedModalRunner runner([](QDialog* d) {
      if (auto* sele = dynamic_cast<TF_Wfjg_Sele*>(d)) {
        EXPECT_DOUBLE_EQ(sele->tdj->value(), Session().PickedGoodsSn == "P1" ? 4.5 : 0);
        sele->tsl->setValue(Session().PickedGoodsSn == "P1" ? 5 : 3);
        sele->setPlxx();
        // Direct processing offers the warehouse it takes the product from.
        EXPECT_EQ(sele->comCk->isVisibleTo(sele), Session().PickedGoodsSn == "P2");
        if (Session().PickedGoodsSn == "P2") sele->comCk->setCurrentKey("100001");
        // Showing the dialog and processing events lets it lay itself out before the grab.
        if (Session().PickedGoodsSn == "P1") {
          sele->show();
          QCoreApplication::processEvents();
          EXPECT_EQ(sele->cxGrid1->rowCount(), 2);
          EXPECT_TRUE(sele->grab().save(WfjgScreenDir() + "/wfjg_sele.png"));
        }
        sele->btnOKClick();
        return sele->result();
      }
      auto* add = dynamic_cast<TF_Wfjg_Add*>(d);
      if (!add) return int(QDialog::Rejected);
      add->show();
      QCoreApplication::processEvents();
      EXPECT_EQ(add->gridGoods->rowCount(), 1);  // P1 is the only product with a bill
      add->gridGoods->setCurrentRow(0);
      add->btnSele->click();
      add->rNone->setChecked(true);  // goods without a bill: processed directly
      // P2 is found by its number because its position among the goods without a bill is not
      // fixed.
      for (int r = 0; r < add->gridGoods->rowCount(); ++r)
        if (add->gridGoods->value(r, "g_sn").toString() == "P2") add->gridGoods->setCurrentRow(r);
      add->btnSele->click();
      EXPECT_EQ(add->gridStaged->rowCount(), 2);
      add->btnOKClick();
      return add->result();
    });
    EXPECT_TRUE(f.FormKeyDown(Qt::Key_F2));
  }
  ASSERT_EQ(f.cxGridView->rowCount(), 2);
  // With 5 of P1, M1 needs 5 × 2 = 10 and M2 5 × 1 = 5; P2 has no bill, so its 3 pieces are their
  // own material.
  const QString number = f.shownNumber();
  EXPECT_EQ(Text("select group_concat(pl_gsn||':'||pl_zsl, ' ') from tzb_wfjgdpl where gl_djh=?", {number}),
            "M1:10 M2:5 P2:3");
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.grab().save(WfjgScreenDir() + "/wfjg.png"));
  {
    // Without a department nothing is saved.
    DialogScript d;
    f.comDept->setCurrentIndex(-1);
    EXPECT_FALSE(f.btnOKClick());
    // `value(0)` yields an empty string if no message appeared, so a silent refusal fails the
    // comparison instead of indexing out of range.
    EXPECT_EQ(d.texts().value(0), kWfjgNoDept);
  }
  f.comDept->setCurrentKey("100002");
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(f.btnOKClick()) << d.texts().join('|').toStdString();
  }
  EXPECT_EQ(Text("select group_concat(wf_status||'/'||ghs_sn||'/'||de_sn, ' ') from tzb_wfjgd where gl_djh=?", {number}),
            "0/G1/100002 0/G1/100002");
  // Once saved, the rows have status 0 and leave the entry grid for the pending tab.
  EXPECT_EQ(f.cxGridView->rowCount(), 0);

  f.pages->setCurrentIndex(1);
  QCoreApplication::processEvents();
  // The pending list has one row per product, so this single order fills two.
  ASSERT_EQ(f.pending->list->rowCount(), 2);
  f.pending->list->setCurrentRow(0);
  f.pending->showLines();
  ASSERT_EQ(f.pending->lines->rowCount(), 2);  // P1's materials
  {
    // The material quantity dialog on M1.
    ScopedModalRunner runner([](QDialog* d) {
      auto* modi = dynamic_cast<TF_Wfjg_Modi*>(d);
      if (!modi) return int(QDialog::Rejected);
      modi->tsl->setValue(12);
      modi->btnOKClick();
      return modi->result();
    });
    f.pending->lines->setCurrentRow(0);
    f.btnModiPlClick();
  }
  // M1 costs 10 each, so 12 of it are worth 120; M2's 5 at 1 bring P1's total to 125, which shows
  // the change reached the product row too.
  EXPECT_EQ(Text("select pl_zsl||'/'||pl_zcb from tzb_wfjgdpl where gl_djh=? and pl_gsn='M1'", {number}), "12/120");
  EXPECT_EQ(Text("select wf_zcb from tzb_wfjgd where gl_djh=? and g_sn='P1'", {number}), "125");
  f.pending->list->setCurrentRow(0);
  f.pending->showLines();
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.grab().save(WfjgScreenDir() + "/wfjg_pending.png"));

  QDir().mkpath(ProgramPath("report"));
  // `QFile::copy` never overwrites, so the program's report directory must not hold these
  // templates yet. They are read relative to this source file, which needs the source tree at run
  // time.
  for (const char* t : {"wfjgd", "wfjgd2", "wfjgdsh"})
    ASSERT_TRUE(QFile::copy(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(
                                QStringLiteral("../../report/%1.qrt").arg(QLatin1String(t))),
                            ProgramPath(QStringLiteral("report/%1.qrt").arg(QLatin1String(t)))));
  QStringList seen;
  // The viewer records each report's name and page count. It captures the local `seen` by
  // reference, so it is reset below before `seen` goes out of scope.
  SetReportViewer([&](TReport& r) { seen << QFileInfo(r.fileName()).baseName() + "|" + QString::number(r.pageCount()); });
  {
    DialogScript msgs;
    f.btnChaKanClick();
    f.btn_PrinClick();
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
  }
  SetReportViewer({});
  EXPECT_EQ(seen, (QStringList{"wfjgd|1", "wfjgdsh|1"}));

  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    EXPECT_EQ(ApproveOne(OutsourcingOrderSpec(), number), ApproveOutcome::Approved) << d.texts().join('|').toStdString();
  }
  // M1 leaves with the edited 12, not the 10 the bill gave.
  EXPECT_EQ(Text("select group_concat(gl_flag||':'||g_sn||':'||gl_sl, ' ') from tzb_goodslist where gl_djh=?", {number}),
            "wp:M1:-12 wp:M2:-5 wp:P2:-3");
  ExpectWfClean(false);
}

// Typing the product's quantity updates each component's "需要数量" at once.
TEST(WfjgForm, TypedQuantityUpdatesTheNeededComponents) {
  OutsourcingDb db;
  TWfjgLineInput in;
  in.product = "P1";
  in.mode = WfjgLineMode::StageAdd;
  TF_Wfjg_Sele sele(in);
  ASSERT_EQ(sele.cxGrid1->value(0, "pl_gsn").toString(), "M1");
  // Read from the bill, so the expectations hold whatever rate the fixture sets. No quantity was
  // given, and the grid must open with the need for one product.
  const double perUnit = Num("select pl_sl from tzb_plxx where g_sn='P1' and pl_gsn='M1'");
  EXPECT_DOUBLE_EQ(sele.cxGrid1->value(0, "sl").toDouble(), perUnit);
  sele.tsl->setFocus();
  // Selecting everything makes the insert replace the old figure instead of joining it. `setPlxx`
  // is deliberately not called: the grid has to follow the edit by itself.
  sele.tsl->selectAll();
  sele.tsl->insert("5");  // as typed
  EXPECT_DOUBLE_EQ(sele.cxGrid1->value(0, "sl").toDouble(), 5 * perUnit);
}

// A double click on a component opens the bill line's dialog, as the processing order's twin
// does: the quantity per unit changes the bill and the grid follows it.
TEST(WfjgForm, ComponentDoubleClickEditsTheBillLine) {
  OutsourcingDb db;
  TWfjgLineInput in;
  in.product = "P1";
  in.qty = 2;
  TF_Wfjg_Sele sele(in);
  sele.tsl->setValue(2);
  sele.setPlxx();
  ASSERT_EQ(sele.cxGrid1->value(0, "pl_gsn").toString(), "M1");
  // Counts the bill line dialogs, so a double click that opens nothing, or another dialog, fails.
  int opened = 0;
  ScopedModalRunner runner([&opened](QDialog* d) {
    auto* line = dynamic_cast<TF_Cppl_Sele*>(d);
    if (!line) return int(QDialog::Rejected);
    ++opened;
    line->tsl->setValue(3);
    line->btnOKClick();
    return line->result();
  });
  DialogScript script;
  sele.cxGrid1->onDoubleClick(0);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join('|').toStdString();
  EXPECT_DOUBLE_EQ(Num("select pl_sl from tzb_plxx where g_sn='P1' and pl_gsn='M1'"), 3);
  // The order's quantity stays 2, so the new rate gives 2 × 3 = 6 without another `setPlxx` call
  // from the test.
  EXPECT_DOUBLE_EQ(sele.cxGrid1->value(0, "sl").toDouble(), 6);
}

}  // namespace
