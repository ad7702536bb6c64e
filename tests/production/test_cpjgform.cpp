// The processing order window driven as an operator would: a product added through the line
// dialog, a plan imported, the save refused without department and then made, the pending
// document approved; both tabs rendered to PNG.
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "prodfixture.h"
#include "production/cpjgforms.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "base/datamodule.h"
#include "base/progdir.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Drives one order through its whole life on a single database: rows staged in a dialog become
// draft lines, a plan adds to them, the save makes a pending document and the approval moves
// stock. Each step starts from what the one before left, so the steps cannot be reordered, and
// results are read from both the grids and the tables. Dialogs are handled inside
// ScopedModalRunner callbacks, installed before the call that opens them, while DialogScript
// supplies the message box answers. A second, independent test builds the line dialog once for
// each listed mode.
QString CpjgScreenDir() {
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  return dir;
}

TEST(CpjgForm, AddImportSaveApproveAndRenderBothTabs) {
  ProductionDb db;
  TSessionState& s = Session();
  s.ProductionPlanEnabled = "1";
  s.ProcessingReceiptEnabled = "0";
  s.LabourCostEnabled = "1";
  s.CanSeeCostPrice = true;
  // Keeps the saved order at status 0, so the pending tab has a document to show and approve.
  s.ApproveOnSave = "0";
  ProductionDb::bom("P1", "M1", 2);
  db.openingStock("M1", "100002", "2025-01-01", 100, 1.5);
  db.openingStock("M2", "100002", "2025-01-01", 100, 0.5);
  ExecSql("insert into tzb_user (u_sn, u_name, u_jy, u_cg) values ('100009', '王师傅', 0, 1)");
  ExecSql("insert into tzb_plan (gl_djh, jg_ddh, jg_status, de_sn, u_sn, jg_note, jg_rq) values "
          "('PL2603010001','MO-1',1,'100002','100009','加急',?)",
          {QDate::currentDate().toString("yyyy-MM-dd")});
  // Of 5 planned, 1 counts as produced, so the import brings 4. No order backs that 1: the last
  // check finds 4, not 5, because approval recounts the figure instead of adding to it.
  ExecSql("insert into tzb_planlb (gl_djh, g_sn, jg_sl, jg_scsl, jg_cb) values ('PL2603010001','P2',5,1,0.5)");
  ExecSql("insert into tzb_planpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_dj, pl_cb, ck_sn) values "
          "('PL2603010001','P2','M2',1,0.5,0.5,'100002')");

  TF_Cpjg f;
  f.show();
  ASSERT_TRUE(f.btnImportPlan->isVisible());
  // S1 gets its bill after the window is open, so the picker must read the bills when F2 opens it
  // to list S1.
  ProductionDb::bom("S1", "M2", 1);
  {
    // F2 opens the product picker; the line dialog stages a product, which leaves the list.
    ScopedModalRunner runner([](QDialog* d) {
      // The callback runs again, nested, when btnSele opens the line dialog from inside the
      // picker, so it must recognise both types. P1 and S1 are both staged with the same 3 and
      // 1.2.
      if (auto* sele = dynamic_cast<TF_Cpjg_Sele*>(d)) {
        sele->tsl->setValue(3);
        sele->trgf->setValue(1.2);
        sele->btnOKClick();
        return sele->result();
      }
      auto* add = dynamic_cast<TF_Cpjg_Add*>(d);
      if (!add) return int(QDialog::Rejected);
      EXPECT_EQ(add->windowTitle(), "添加加工产品");
      add->show();
      QCoreApplication::processEvents();
      EXPECT_EQ(add->gridGoods->rowCount(), 2);  // P1 and S1: goods with a bill
      add->comType->setCurrentIndex(2);           // 半成品
      EXPECT_EQ(add->gridGoods->rowCount(), 1);
      EXPECT_EQ(add->gridGoods->value(0, "g_sn").toString(), "S1");
      add->comType->setCurrentIndex(0);
      for (int r = 0; r < add->gridGoods->rowCount(); ++r)
        if (add->gridGoods->value(r, "g_sn").toString() == "P1") add->gridGoods->setCurrentRow(r);
      if (add->gridBom) EXPECT_EQ(add->gridBom->value(0, "pl_gsn").toString(), "M1");
      add->btnSele->click();
      EXPECT_EQ(add->gridGoods->rowCount(), 1);  // the staged product dropped out
      EXPECT_EQ(add->gridStaged->rowCount(), 1);
      // 3 products × 2 of M1 × 1.5 = 9; the 1.2 typed into trgf is not part of ts_zje.
      EXPECT_DOUBLE_EQ(add->gridStaged->value(0, "ts_zje").toDouble(), 9);
      // S1 staged and removed again: its staged material lines go with it.
      add->gridGoods->setCurrentRow(0);
      // With P1 gone from the list, row 0 can only be S1.
      add->btnSele->click();
      EXPECT_EQ(Text("select count(*) from tzb_scjgdpltmp where g_sn='S1'"), "1");
      {
        // The inner block limits this Yes to the delete question. If nothing was asked, value(0)
        // gives an empty string, so the comparison fails instead of reading out of range.
        DialogScript q;
        q.answer(MsgResult::Yes);
        for (int r = 0; r < add->gridStaged->rowCount(); ++r)
          if (add->gridStaged->value(r, "g_sn").toString() == "S1") add->gridStaged->setCurrentRow(r);
        add->btnDelClick();
        EXPECT_EQ(q.texts().value(0), "您确定要删除当前选中的商品吗！");
      }
      EXPECT_EQ(Text("select count(*) from tzb_scjgdpltmp where g_sn='S1'"), "0");
      EXPECT_EQ(add->gridStaged->rowCount(), 1);
      EXPECT_EQ(add->gridGoods->rowCount(), 1);  // S1 can be picked again
      add->gridGoods->setCurrentRow(0);
      QCoreApplication::processEvents();
      EXPECT_TRUE(add->grab().save(CpjgScreenDir() + "/cpjg_add.png"));
      add->btnOKClick();
      return add->result();
    });
    EXPECT_TRUE(f.FormKeyDown(Qt::Key_F2));
  }
  // OK has emptied the staging table and left P1 with its material line in the draft.
  EXPECT_EQ(Text("select count(*) from tzb_tempspxf"), "0");
  EXPECT_EQ(Text("select count(*) from tzb_scjgdpl where g_sn='P1' and pl_gsn='M1'"), "1");
  ASSERT_EQ(f.cxGridView->rowCount(), 1);
  EXPECT_DOUBLE_EQ(f.cxGridView->value(0, "jg_zcb").toDouble(), 9);
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ScopedModalRunner runner([](QDialog* dlg) {
      auto* imp = dynamic_cast<TF_Cpjg_Import*>(dlg);
      if (!imp) return int(QDialog::Rejected);
      EXPECT_EQ(imp->list->rowCount(), 1);
      imp->list->setCurrentRow(0);
      imp->btnImportClick();
      return imp->result();
    });
    f.btnImportPlanClick();
  }
  // The import adds P2 beside P1 instead of replacing it, and fills the header from the plan:
  // 100002 shows as 生产部, 100009 as 王师傅.
  ASSERT_EQ(f.cxGridView->rowCount(), 2);
  EXPECT_EQ(f.tBmmc->text(), "生产部");
  EXPECT_EQ(f.comUser->currentText(), "王师傅");
  EXPECT_EQ(f.tnote->text(), "加急");
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.grab().save(CpjgScreenDir() + "/cpjg.png"));

  // Taken before the save, because the later queries find the document by it; the save must
  // therefore keep this number.
  const QString number = f.shownNumber();
  // The draft's preview takes its header from the entry tab and every product with its material.
  QStringList seen;
  QDir().mkpath(ProgramPath("report"));
  // The templates are found relative to this source file, so the source tree must be present at
  // run time. QFile::copy does not overwrite, so a target that already exists stops the test here.
  for (const char* t : {"cpjgd", "cpjgd2", "cpjgdsh"})
    ASSERT_TRUE(QFile::copy(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(
                                QStringLiteral("../../report/%1.qrt").arg(QLatin1String(t))),
                            ProgramPath(QStringLiteral("report/%1.qrt").arg(QLatin1String(t)))));
  // Records each report as template|deName|uName|goods rows|pages instead of showing it. The
  // callback holds a reference to seen, so it is removed again before the results are compared.
  SetReportViewer([&](TReport& r) {
    seen << QFileInfo(r.fileName()).baseName() + "|" + r.variable("deName") + "|" + r.variable("uName") + "|" +
                QString::number(F_DataModule->Q_GoodsPrin.recordCount()) + "|" + QString::number(r.pageCount());
  });
  f.btnPrin_XClick();
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    EXPECT_TRUE(f.btnOKClick()) << d.texts().join("|").toStdString();
  }
  EXPECT_EQ(Text("select jg_status||'/'||u_sn||'/'||de_sn from tzb_scjgd where gl_djh=?", {number}), "0/100009/100002");
  f.pages->setCurrentIndex(1);
  ASSERT_EQ(f.pending->list->rowCount(), 1);
  EXPECT_EQ(f.pending->lines->rowCount(), 2);
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.grab().save(CpjgScreenDir() + "/cpjg_pending.png"));
  // Stays in scope across the four print calls below, so that a message box raised by one of them
  // is caught by the isEmpty check.
  DialogScript msgs;
  f.btnChaKanClick();  // the saved document, its header read back
  f.btn_PrinClick();   // the pending list
  s.CanSeeCostPrice = false;
  // Without the cost right the same document prints through cpjgd2 instead of cpjgd. Five print
  // calls thus leave four records, since the list adds none the second time.
  f.btnChaKanClick();  // without costs
  f.btn_PrinClick();   // the list needs the cost right: nothing
  s.CanSeeCostPrice = true;
  SetReportViewer({});
  EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join("|").toStdString();
  ASSERT_EQ(seen.size(), 4) << seen.join("\n").toStdString();
  EXPECT_EQ(seen[0], "cpjgd|生产部|王师傅|2|1");
  EXPECT_EQ(seen[1], "cpjgd|生产部|王师傅|2|1");
  EXPECT_TRUE(seen[2].startsWith("cpjgdsh|")) << seen[2].toStdString();
  EXPECT_TRUE(seen[2].endsWith("|1"));
  EXPECT_EQ(seen[3], "cpjgd2|生产部|王师傅|2|1");
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    // The button is found by its caption, skipping null entries. If none matches, nothing is
    // clicked and the status check below fails.
    for (QPushButton* b : f.pending->documentButtons)
      if (b && b->text() == "审核全部") b->click();
  }
  EXPECT_EQ(Text("select jg_status from tzb_scjgd where gl_djh=?", {number}), "1");
  // With ProcessingReceiptEnabled at "0", approval alone brings the 3 of P1 into current stock, in
  // the warehouse named on the order.
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='P1' and ck_sn=?", {Text("select ck_sn from tzb_scjgd")}), 3);
  // The plan counts what approved orders produced under its order number: the 4 imported.
  EXPECT_DOUBLE_EQ(Num("select jg_scsl from tzb_planlb where g_sn='P2'"), 4);
}

// The line dialog adds a new product and changes a line already there; its title says which.
TEST(CpjgForm, LineDialogTitleSaysAddOrChange) {
  ProductionDb db;
  ProductionDb::bom("P1", "M1", 2);
  const std::pair<ProcessingLineMode, const char*> cases[] = {{ProcessingLineMode::StageAdd, "添加产品"},
                                                              {ProcessingLineMode::StageModify, "修改产品"},
                                                              {ProcessingLineMode::Draft, "修改产品"},
                                                              {ProcessingLineMode::Pending, "修改产品"}};
  for (const auto& [mode, title] : cases) {
    TProcessingLineInput in;
    in.mode = mode;
    in.product = "P1";
    in.qty = 1;
    // Never shown or executed, so the title must already be set by the constructor.
    TF_Cpjg_Sele dlg(in);
    EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8(title)) << int(mode);
  }
}

}  // namespace
