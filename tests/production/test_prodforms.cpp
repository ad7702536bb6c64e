// The bill-of-materials and plan windows driven as an operator would, rendered to PNG.
#include "document/docnumber.h"
#include "document/partnerpanel.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "production/bomforms.h"
#include "production/planforms.h"
#include "production/planlogic.h"
#include "production/prodprint.h"
#include "prodfixture.h"
#include "common/onstatement.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Opens the bill and plan windows on a small seeded database, calls their button and key handlers
// directly, and compares grids, messages and stored rows with expected values. Modal dialogs are
// handled inside the test: a ScopedModalRunner callback plays the operator in a dialog, and a
// DialogScript supplies answers and keeps the message texts. A report viewer callback stands in
// for the preview. The steps inside a test build on each other, so a later count depends on the
// lines added or removed before it. Screenshots go to a "screens" folder beside the program's own
// folder.
QString ScreenDir() {
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  return dir;
}

// Goes through all rows without stopping, so the last match wins, and the current row stays as it
// was when nothing matches. The tests rely on the row change to refresh the grids that depend on
// it.
void SelectRow(TDataGrid* grid, const QString& field, const QString& value) {
  for (int r = 0; r < grid->rowCount(); ++r)
    if (grid->value(r, field).toString() == value) grid->setCurrentRow(r);
}

class ProdForms : public ::testing::Test {
protected:
  ProductionDb db;
  void SetUp() override {
    // The counts and sums below rest on these bills: P1 takes 2 of M1 and 8 of M2, P2 takes 3 of
    // M2, and S1 has no bill.
    ProductionDb::bom("P1", "M1", 2);
    ProductionDb::bom("P1", "M2", 8, "100001");
    ProductionDb::bom("P2", "M2", 3);
    ExecSql("insert into tzb_kcsp (g_sn, ck_sn, kc_sl) values ('M1','100002',30), ('M2','100001',500)");
    // The goods' own stock figure repeats the total of the warehouse rows above, 30 and 500, so
    // both places agree.
    ExecSql("update tzb_goods set g_kc=30 where g_sn='M1'");
    ExecSql("update tzb_goods set g_kc=500 where g_sn='M2'");
    ExecSql("update tzb_goods set gg_name='1200×600', g_sccs='本厂' where g_sn in ('P1','M1')");
    // The plan test chooses this user as the handler, so the key must stay 100009.
    ExecSql("insert into tzb_user (u_sn, u_name, u_jy, u_cg) values ('100009', '王师傅', 0, 1)");
    // The templates come with the program, in its folder "report".
    const QDir source(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath("../../report"));
    // The folder is derived from the path the program itself uses for a template, so the copies
    // land where printing looks for them.
    const QString target = QFileInfo(ReportTemplatePath("plan")).absolutePath();
    QDir().mkpath(target);
    // QFile::copy does not overwrite and returns false for an existing target, so repeating this
    // before each test changes nothing once the files are there.
    for (const char* t : {"plan.qrt", "cppl.qrt"}) QFile::copy(source.filePath(t), target + '/' + t);
  }
};

TEST_F(ProdForms, BomWindowCopiesPastesOnceAndCleansUpOnClose) {
  TF_Cppl f;
  f.show();
  ASSERT_EQ(f.gridProducts->rowCount(), 3);  // P1, P2, S1
  EXPECT_EQ(f.lBom->text(), "桌子 的配料信息");
  EXPECT_EQ(f.gridLines->rowCount(), 2);
  {
    DialogScript d;
    f.copyBom();
    EXPECT_TRUE(f.pastePending());
    f.pasteBom();  // onto itself
    EXPECT_EQ(d.lastText(), "同一个成品或半成品不能粘贴");
    EXPECT_FALSE(f.pastePending());
  }
  {
    // The refused paste has already ended the first copy, so P1 must be copied again before moving
    // to P2.
    DialogScript d;
    f.copyBom();
  }
  SelectRow(f.gridProducts, "g_sn", "P2");
  EXPECT_EQ(f.gridLines->rowCount(), 1);
  f.pasteBom();
  EXPECT_EQ(f.gridLines->rowCount(), 2);  // M1 added, M2 kept at 3
  EXPECT_EQ(Text("select pl_sl from tzb_plxx where g_sn='P2' and pl_gsn='M2'"), "3");
  EXPECT_FALSE(f.pastePending());
  {
    DialogScript d;  // "全部清除" on an empty bill asks nothing
    SelectRow(f.gridProducts, "g_sn", "S1");
    f.btnDeleAllClick();
    EXPECT_TRUE(d.shown().empty());
  }
  SelectRow(f.gridProducts, "g_sn", "P1");
  QString printed;
  // Name and record count are taken while the viewer runs, when the report and its query are
  // filled.
  SetReportViewer([&](TReport& r) { printed = r.variable("spmc") + "/" + QString::number(F_DataModule->Q_GoodsPrin.recordCount()); });
  f.btnPrinClick();
  // The viewer holds a reference to a local variable, so it is removed as soon as the print is
  // done.
  SetReportViewer({});
  EXPECT_EQ(printed, "桌子/2");
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.grab().save(ScreenDir() + "/cppl.png"));
  // A line left without a component goes when the window closes.
  ExecSql("insert into tzb_plxx (g_sn, pl_gsn, pl_sl) values ('P1', '', 1)");
  f.reject();
  EXPECT_EQ(RowCount("tzb_plxx", "coalesce(pl_gsn,'')=''"), 0);
  // Two lines of P1 and two of P2 (its own M2 and the pasted M1) remain; the empty line is gone.
  EXPECT_EQ(RowCount("tzb_plxx"), 4);
}

TEST_F(ProdForms, BomEditorAddsAtOnceOrThroughTheLineDialog) {
  TF_Cppl_Add2 editor("P2");
  editor.show();
  ASSERT_EQ(editor.gridLines->rowCount(), 1);
  // Candidates: raw materials and semi-finished goods not yet in the bill.
  QStringList candidates;
  for (int r = 0; r < editor.gridCandidates->rowCount(); ++r)
    candidates << editor.gridCandidates->value(r, "g_sn").toString();
  EXPECT_EQ(candidates, QStringList({"M1", "M3", "S1"}));
  // With "1" a double click adds the line at once, without the dialog, with quantity 1.
  Session().DoubleClickPicks = "1";
  SelectRow(editor.gridCandidates, "g_sn", "M1");
  editor.candidateDoubleClicked();
  EXPECT_EQ(Text("select ck_sn || '/' || pl_sl from tzb_plxx where g_sn='P2' and pl_gsn='M1'"), "100002/1");
  Session().DoubleClickPicks = "0";
  {
    // Through the dialog: a warehouse the operator may not choose stays empty and is refused.
    ScopedModalRunner runner([](QDialog* d) {
      auto* dlg = dynamic_cast<TF_Cppl_Sele*>(d);
      // A dialog of another type is rejected, so an unexpected window ends here and the checks
      // after it fail.
      if (!dlg) return int(QDialog::Rejected);
      DialogScript script;
      // Index -1 leaves the warehouse unchosen. The refusal must keep the dialog usable, because
      // the same one is completed and confirmed next.
      dlg->comCk->setCurrentIndex(-1);
      dlg->btnOKClick();
      EXPECT_EQ(script.lastText(), kBomNoWarehouse);
      dlg->comCk->setCurrentKey("100001");
      dlg->tsl->setValue(2.5);
      dlg->btnOKClick();
      return dlg->result();
    });
    SelectRow(editor.gridCandidates, "g_sn", "M3");
    editor.btnAddClick();
  }
  EXPECT_EQ(Text("select ck_sn || '/' || pl_sl from tzb_plxx where g_sn='P2' and pl_gsn='M3'"), "100001/2.5");
  EXPECT_EQ(editor.gridLines->rowCount(), 3);
  EXPECT_EQ(editor.gridCandidates->rowCount(), 1);
  EXPECT_EQ(editor.groupLines->title(), "(椅子)的已有配料");
  editor.resize(1100, 640);
  QCoreApplication::processEvents();
  EXPECT_TRUE(editor.grab().save(ScreenDir() + "/cppl_add2.png"));
  // A line dragged back onto the candidates goes after the question; a dropped candidate comes in.
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    // A dragged line is named by its row id, a dropped candidate by its goods number.
    editor.dropLine(qint64(Num("select id from tzb_plxx where g_sn='P2' and pl_gsn='M3'")));
  }
  EXPECT_EQ(RowCount("tzb_plxx", "g_sn='P2' and pl_gsn='M3'"), 0);
  // Dropping a candidate follows the same setting as the double click, and the session is shared,
  // so the value is put back afterwards.
  Session().DoubleClickPicks = "1";
  editor.dropCandidate("S1");
  Session().DoubleClickPicks = "0";
  EXPECT_EQ(RowCount("tzb_plxx", "g_sn='P2' and pl_gsn='S1'"), 1);
  // M2, M1 and S1: M3 went out and S1 came in.
  EXPECT_EQ(editor.gridLines->rowCount(), 3);
}

// Another workstation changes a pending plan's quantity between the print's sums and its
// lines: the print shows one stored state, its total the quantity its lines show.
TEST_F(ProdForms, AStoredPlanChangedWhileItIsReadPrintsAsOneStoredState) {
  const QString today = QDate::currentDate().toString("yyyy-MM-dd");
  ASSERT_EQ(StagePlanProduct("P1", 4, ""), "");
  TPlanInput in;
  // Committing the staged products returns the number their lines are stored under; SavePlan must
  // get that same number for the header.
  in.number = CommitStagedPlanProducts(EntryDocNo(PlanSpec(), today), today, false);
  in.orderNo = "SO-1";
  in.dept = "100002";
  in.handler = "100001";
  in.date = today;
  in.deliveryDate = today;
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(SavePlan(in).saved);
  }
  const qint64 line = Num("select id from tzb_planlb where gl_djh='" + in.number + "'");
  // A second data module on the same database file, under its own connection name, plays the other
  // workstation.
  TF_DataModule other{QStringLiteral("tzb.db"), QStringLiteral("other")};
  TReport report;
  {
    // The change is tied to a piece of the print's SQL. If that statement is reworded, this text
    // must follow it; the fired() check fails when the change never ran.
    OnStatement change(db.dm(), other, "from tzb_planlb l join tzb_planpl m",
                       [&] { EXPECT_EQ(ChangePlanLine(in.number, line, 6, "", true), ""); });
    PreparePlanPrint(report, in.number);
    EXPECT_TRUE(change.fired());
  }
  // Points the global back at the module that printed, whose Q_GoodsPrin holds the lines.
  F_DataModule = &db.dm();
  TQuery& q = F_DataModule->Q_GoodsPrin;
  ASSERT_EQ(q.recordCount(), 2);  // P1 with its two materials
  // Either quantity, 4 or 6, would do here; what matters is that each line agrees with the total.
  for (q.first(); !q.eof(); q.next()) EXPECT_EQ(q.text("jg_sl"), report.variable("zsl"));
  q.close();
  EXPECT_EQ(Num("select jg_sl from tzb_planlb where id=" + QString::number(line)), 6);  // the change went through
}

TEST_F(ProdForms, PlanWindowEntersSavesAndApprovesAPlan) {
  TF_Plan f;
  f.show();
  EXPECT_EQ(f.tBmmc->text(), "默认部门");
  EXPECT_EQ(f.tJhrq->date(), QDate::currentDate().addDays(10));
  {
    ScopedModalRunner runner([](QDialog* d) {
      // One callback serves both dialogs: btnAddClick in the product dialog opens the quantity
      // dialog, which comes back here while the first is still open.
      if (auto* sele = dynamic_cast<TF_Plan_Sele*>(d)) {
        sele->tsl->setValue(4);
        sele->tnote->setText("加急");
        sele->btnOKClick();
        return sele->result();
      }
      auto* add = dynamic_cast<TF_Plan_Add*>(d);
      if (!add) return int(QDialog::Rejected);
      EXPECT_EQ(add->gridCandidates->rowCount(), 2);
      SelectRow(add->gridCandidates, "g_sn", "P1");
      add->showCandidateBom();
      EXPECT_EQ(add->gridBom->rowCount(), 2);
      add->btnAddClick();
      EXPECT_EQ(add->gridCandidates->rowCount(), 1);  // P1 is staged now
      add->btnOKClick();
      return add->result();
    });
    EXPECT_TRUE(f.FormKeyDown(Qt::Key_F2));
  }
  ASSERT_EQ(f.cxGridView->rowCount(), 1);
  // 96 for 4 pieces, which is 24 for each P1.
  EXPECT_DOUBLE_EQ(f.cxGridView->value(0, "jg_zcb").toDouble(), 96);
  {
    DialogScript d;
    EXPECT_FALSE(f.btnOKClick());
    EXPECT_EQ(d.lastText(), "订单号必须输入！");
  }
  f.tddh->setText("SO-2026-01");
  f.comUser->setCurrentKey("100009");
  // The department panel: filtered by what is typed, taken with F5.
  f.btnDeptClick(0);
  ASSERT_TRUE(f.deptPanel->isVisible());
  EXPECT_EQ(f.deptPanel->grid->rowCount(), 5);
  f.deptPanel->tkey->setText("生产");
  f.deptPanel->filter("生产");
  // The filter hides rows rather than removing them: the grid holds five departments, and one is
  // shown.
  EXPECT_EQ(f.deptPanel->grid->shownRows().size(), 1u);
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_F5));
  EXPECT_FALSE(f.deptPanel->isVisible());
  EXPECT_EQ(f.tBmmc->text(), "生产部");
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.grab().save(ScreenDir() + "/plan.png"));
  // Read before saving, so that the stored plan is looked up by the number the operator saw.
  const QString number = f.shownNumber();
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    EXPECT_TRUE(f.btnOKClick());
  }
  EXPECT_EQ(Text("select jg_ddh || '/' || u_sn || '/' || de_sn from tzb_plan where gl_djh=?", {number}),
            "SO-2026-01/100009/100002");
  f.pages->setCurrentIndex(1);
  ASSERT_EQ(f.pending->list->rowCount(), 1);
  EXPECT_EQ(f.pending->lines->rowCount(), 2);
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.grab().save(ScreenDir() + "/plan_pending.png"));
  // Starts at -1, so a viewer that is never called differs from one called with no records.
  int previewed = -1;
  SetReportViewer([&](TReport&) { previewed = F_DataModule->Q_GoodsPrin.recordCount(); });
  f.btnViewClick();
  SetReportViewer({});
  EXPECT_EQ(previewed, 2);  // one product with two materials
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    f.btnApproveClick();
  }
  EXPECT_EQ(f.pending->list->rowCount(), 0);
  f.pages->setCurrentIndex(2);
  ASSERT_EQ(f.planList->rowCount(), 1);
  EXPECT_EQ(f.planMaterials->rowCount(), 2);  // both materials have stock rows
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.grab().save(ScreenDir() + "/plan_query.png"));
  f.pages->setCurrentIndex(3);
  ASSERT_EQ(f.matList->rowCount(), 0);  // 8 of M1 against 30, 32 of M2 against 500: nothing short
  // Without the shortage filter the same query lists both materials, which shows that the empty
  // list above came from the filter.
  f.chkShort->setChecked(false);
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_F2));  // F2 runs the tab's query
  EXPECT_EQ(f.matList->rowCount(), 2);
  {
    DialogScript d;
    f.pages->setCurrentIndex(2);
    // In summary mode cancelling an approval is refused, with a message that sends the operator to
    // the document table.
    f.planSummary->setChecked(true);
    f.planCancelApproval();
    EXPECT_EQ(d.lastText(), "取消审核必须在单据表中进行！");
  }
  f.hide();
}

}  // namespace
