// The production query window over seeded documents: each tab's views filled, the shared
// filters applied per tab, the layout at a given height; every tab rendered to PNG.
#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/session.h"
#include "document/docmenus.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "prodfixture.h"
#include "production/cpjgcx.h"
#include "masterdata/goodsclasstree.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace cpjgcxformtest {

// Pending events are processed first so that layout and refills queued by the last step are in the
// picture. The PNG lands in "screens" beside the test binary's folder, and a repeated name
// overwrites the earlier picture. A failed save marks the test as failed but lets it run on.
void CpjgcxRender(QWidget* w, const QString& name) {
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  QCoreApplication::processEvents();
  EXPECT_TRUE(w->grab().save(dir + "/" + name + ".png"));
}

// GoogleTest builds a new fixture object for each test, so the database member exists before SetUp
// seeds it and goes away afterwards. The counts and sums in the tests are worked out from these
// seeds: a row added here changes expectations far below. Department 100002 is 生产部 and 100003 is
// 设备部; products lie in warehouse 100001, materials in 100002.
class CpjgcxForm : public ::testing::Test {
protected:
  ProductionDb db;
  // The documents carry the current day although their numbers read 2603. The window opens on a
  // range starting with the first of this month, so the seeds are listed without touching the
  // dates.
  QString today = QDate::currentDate().toString("yyyy-MM-dd");
  void SetUp() override {
    // The templates come with the program: those of this window that are there, into the
    // test's program folder.
    QDir().mkpath(ProgramPath("report"));
    // The report folder is found from the path of this source file, two levels up, and not from
    // the working directory.
    const QDir source(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath("../../report"));
    // Names that match no pattern are left out without an error, and the copy's result is not
    // checked, because the printing test accepts a missing template. QFile::copy does not
    // overwrite, so a template already in the program folder stays as it is.
    for (const QString& name : source.entryList({"cpjg*.qrt", "scrk*.qrt", "sctk*.qrt", "bmly*.qrt", "bmth*.qrt",
                                                 "bmbf*.qrt"}))
      QFile::copy(source.filePath(name), ProgramPath("report/" + name));
    // The session is shared by all forms and is set before a form is built. Tests that need
    // another right or switch change it first and then construct their form.
    TSessionState& s = Session();
    s.CanSeeCostPrice = true;
    s.ProductionReceiptEnabled = "1";
    s.LabourCostEnabled = "1";
    ExecSql("insert into tzb_scjgd (gl_djh, ck_sn, de_sn, jg_scrq, jg_status, u_sn, a_name) values "
            "('JG2603001','100001','100002',?,1,'100001','admin'), ('JG2603002','100001','100003',?,1,'100001','admin')",
            {today, today});
    // Approved without the finished-goods receipt: every product came in at once.
    ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_rksl, jg_bfsl, jg_cb, jg_zcb, jg_rgf, jg_zrgf, pl_flag) "
            "values ('JG2603001','P1',10,10,2,25,250,1.5,15,'1'), ('JG2603002','P2',4,4,0,12,48,2,8,'1')");
    // The materials add up to the product's cost: 2 per piece times 10 pieces is 20 M1 at 10, or
    // 200; 10 times 10 is 100 M2 at 0.5, or 50; together the 250 of P1. P2 has no material lines,
    // so material lists show P1's two only.
    ExecSql("insert into tzb_scjgdpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_zsl, pl_dj, pl_zcb, pl_flag, ck_sn) values "
            "('JG2603001','P1','M1',2,20,10,200,'1','100002'), ('JG2603001','P1','M2',10,100,0.5,50,'1','100002')");
    // P1's stock of 8 is the 10 made less the 2 scrapped.
    ExecSql("insert into tzb_kcsp (g_sn, ck_sn, kc_sl) values ('P1','100001',8), ('P2','100001',4), ('M1','100002',80), "
            "('M2','100002',400)");
    ExecSql("insert into tzb_scrkd (gl_djh, sc_rq, sc_flag, sc_status, de_sn, ck_sn, sc_sfje, u_sn, a_name) values "
            "('SC2603001',?,1,1,'100002','100001',100,'100001','admin'), ('ST2603001',?,-1,1,'100003','100001',15,'100001','admin')",
            {today, today});
    // The return's quantity is stored as a positive 3 with the direction in sc_flag; the lists
    // turn it into -3.
    ExecSql("insert into tzb_scrksp (gl_djh, g_sn, sc_sl, sc_dj, sc_zje, sc_flag) values "
            "('SC2603001','P1',10,10,100,1), ('ST2603001','P1',3,5,15,-1)");
    ExecSql("insert into tzb_bmlyd (gl_djh, ly_rq, ly_flag, ly_status, de_sn, ck_sn, ly_zje, u_sn, a_name) values "
            "('LY2603001',?,1,1,'100002','100002',48,'100001','admin')",
            {today});
    // Two 箱 stand for 24 base units, 12 in each, and the price of 2 applies to the base unit: 24
    // times 2 gives the 48 of the header.
    ExecSql("insert into tzb_bmlysp (gl_djh, g_sn, ly_sl, ly_zsl, ly_dj, ly_zje, ly_flag, dw_name) values "
            "('LY2603001','M1',2,24,2,48,1,'箱')");
  }
};

TEST_F(CpjgcxForm, TabsListTheirViewsAndUseTheirOwnDepartment) {
  TF_Cpjgcx f;
  f.resize(1280, 700);
  f.show();
  QCoreApplication::processEvents();
  // The lower panel takes half of what is left of the height after 260: (700 - 260) / 2 = 220. The
  // list in it is 36 lower than the panel, hence the 184 below.
  EXPECT_EQ(f.detailPanelHeight(), 220);
  TDocQueryTab* t1 = f.tabs[TF_Cpjgcx::Orders];
  ASSERT_EQ(t1->gridDocuments->rowCount(), 2);
  EXPECT_EQ(t1->gridDocLines->height(), 184);
  // Selecting the row is what fills the lower list. Two lines can only belong to P1's order, as
  // the other order has no materials.
  t1->gridDocuments->setCurrentRow(1);
  EXPECT_EQ(t1->gridDocLines->rowCount(), 2);  // the materials of P1
  CpjgcxRender(&f, "cpjgcx_orders");
  t1->views->setCurrentIndex(1);
  EXPECT_EQ(t1->gridSummary->rowCount(), 2);
  CpjgcxRender(&f, "cpjgcx_orders_summary");

  f.cxPage->setCurrentIndex(TF_Cpjgcx::Materials);
  // Both rows, M1 and M2, come from the order for P1.
  EXPECT_EQ(f.tabs[TF_Cpjgcx::Materials]->gridDocuments->rowCount(), 2);
  CpjgcxRender(&f, "cpjgcx_materials");

  // A department picked on tab 3 does not reach tab 4, whose own field still says all.
  f.cxPage->setCurrentIndex(TF_Cpjgcx::DeptStats);
  TDocQueryTab* t3 = f.tabs[TF_Cpjgcx::DeptStats];
  EXPECT_EQ(t3->gridDocuments->rowCount(), 4);  // P1, M1, M2 of 生产部 and P2 of 设备部
  CpjgcxRender(&f, "cpjgcx_deptstats");
  // Esc while the list shows hides the list, not the window.
  f.btnBm3Click(TF_Cpjgcx::DeptStats);
  ASSERT_TRUE(f.cxPanelBm->isVisible());
  // The key goes straight to the form through sendEvent, which returns after it has been handled,
  // so the result does not depend on which widget has the focus.
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(&f, &esc);
  EXPECT_FALSE(f.cxPanelBm->isVisible());
  EXPECT_TRUE(f.isVisible());
  f.btnBm3Click(TF_Cpjgcx::DeptStats);
  ASSERT_TRUE(f.cxPanelBm->isVisible());
  // The text and the filter are set separately: the filter narrows the list to 设备部, which pick
  // then takes, while the text is there to show that picking clears it again.
  f.cxPanelBm->tkey->setText("设备");
  f.cxPanelBm->filter("设备");
  CpjgcxRender(&f, "cpjgcx_deptpicker");
  ASSERT_TRUE(f.cxPanelBm->pick());
  EXPECT_FALSE(f.cxPanelBm->isVisible());
  EXPECT_EQ(f.tBmmc[TF_Cpjgcx::DeptStats]->text(), "设备部");
  EXPECT_TRUE(f.cxPanelBm->tkey->text().isEmpty());
  // The picked department narrows the four rows to one: 设备部 made P2 and used no materials.
  f.search(TF_Cpjgcx::DeptStats);
  EXPECT_EQ(t3->gridDocuments->rowCount(), 1);

  f.cxPage->setCurrentIndex(TF_Cpjgcx::Receipts);
  TDocQueryTab* t4 = f.tabs[TF_Cpjgcx::Receipts];
  // "-1" is the value for no department chosen. It shows that the pick on the statistics tab
  // stayed in that tab's own field.
  EXPECT_EQ(f.deptSnOf(TF_Cpjgcx::Receipts), "-1");
  // The receipt and the return are both documents of this list.
  EXPECT_EQ(t4->gridDocuments->rowCount(), 2);
  CpjgcxRender(&f, "cpjgcx_receipts");
  t4->views->setCurrentIndex(1);
  ASSERT_EQ(t4->gridSummary->rowCount(), 2);  // one row per department

  f.cxPage->setCurrentIndex(TF_Cpjgcx::Requisitions);
  TDocQueryTab* t5 = f.tabs[TF_Cpjgcx::Requisitions];
  t5->views->setCurrentIndex(1);
  ASSERT_EQ(t5->gridSummary->rowCount(), 1);
  // The summary adds up base units (ly_zsl, 24), not the 2 箱 of the document line.
  EXPECT_DOUBLE_EQ(t5->gridSummary->value(0, "zsl").toDouble(), 24);
  CpjgcxRender(&f, "cpjgcx_requisitions");

  f.cxPage->setCurrentIndex(TF_Cpjgcx::Wages);
  EXPECT_EQ(f.tabs[TF_Cpjgcx::Wages]->gridDocuments->rowCount(), 2);
  CpjgcxRender(&f, "cpjgcx_wages");
}

// The switches are strings, and both "0" and "False" count as off, so each of the two is tried on
// one tab. The second half runs the advanced dialog twice, once rejected and once accepted, to
// show that only acceptance carries its choice over to the window.
TEST_F(CpjgcxForm, SwitchedOffTabsAreHiddenAndAdvancedExitChangesNothing) {
  Session().ProductionReceiptEnabled = "0";
  Session().LabourCostEnabled = "False";
  TF_Cpjgcx f;
  EXPECT_FALSE(f.cxPage->isTabVisible(TF_Cpjgcx::Receipts));
  EXPECT_FALSE(f.cxPage->isTabVisible(TF_Cpjgcx::Wages));
  // A value is put in directly so that there is something a rejected dialog could wrongly
  // overwrite.
  f.advWarehouse = "100001";
  {
    // The runner stands in for the modal loop: it is handed the dialog the button opens, works its
    // controls and returns the result code the caller sees. The braces end its life before the
    // next runner is installed.
    ScopedModalRunner runner([](QDialog* d) {
      auto* cx = dynamic_cast<TF_Cpjgcx_Cx*>(d);
      EXPECT_NE(cx, nullptr);
      if (cx) cx->comCk->setCurrentIndex(cx->comCk->count() - 1);
      return int(QDialog::Rejected);
    });
    f.btnAdvancedClick(TF_Cpjgcx::Requisitions);
  }
  EXPECT_EQ(f.advWarehouse, "100001");
  {
    ScopedModalRunner runner([](QDialog* d) {
      auto* cx = dynamic_cast<TF_Cpjgcx_Cx*>(d);
      if (cx) cx->comCk->setCurrentIndex(0);  // 所有仓库
      return int(QDialog::Accepted);
    });
    f.btnAdvancedClick(TF_Cpjgcx::Requisitions);
  }
  // All warehouses is kept as an empty string here, unlike the department, where "-1" means all.
  EXPECT_TRUE(f.advWarehouse.isEmpty());
}

}  // namespace cpjgcxformtest

namespace cpjgcxformtest {

// Both actions depend on the view that is showing. Cancelling an approval is refused from the
// summary, while the export takes whichever grid shownGrid returns for the current view, here
// still the summary.
TEST_F(CpjgcxForm, CancelOnlyFromTheDocumentListAndExportWritesTheShownView) {
  Session().CurRoleSn = "100001";
  TF_Cpjgcx f;
  TDocQueryTab* t1 = f.tabs[TF_Cpjgcx::Orders];
  t1->views->setCurrentIndex(1);
  ASSERT_EQ(t1->gridSummary->rowCount(), 2);
  {
    // The script collects the texts of message boxes. Comparing the whole list proves that the
    // refusal came alone, without a question before it.
    DialogScript d;
    EXPECT_FALSE(f.btnCancelClick(TF_Cpjgcx::Orders));
    EXPECT_EQ(d.texts(), QStringList{"取消审核操作只能在“单据表”进行。"});
  }
  // Both seeded orders are still approved.
  EXPECT_EQ(Num("select count(*) from tzb_scjgd where jg_status=1"), 2);
  // A name typed with ".xls" gets the workbook the export writes, under ".xlsx".
  QTemporaryDir dir;
  for (const char* typed : {"summary.xlsx", "summary_old.xls"}) {
    SCOPED_TRACE(typed);
    const QString file = dir.filePath(QString::fromLatin1(typed));
    // "summary.xlsx" does not end in ".xls" and stays as typed; "summary_old.xls" does and becomes
    // "summary_old.xlsx".
    const QString written = file.endsWith(".xls") ? file + "x" : file;
    DialogScript d;
    // The name is handed to the script in advance as the answer to the file dialog of the export.
    d.choose(file);
    EXPECT_EQ(ExportShownList(f.shownGrid(TF_Cpjgcx::Orders)), written);
    // QFileInfo gives size 0 for a file that does not exist, so this also checks that the file was
    // written.
    EXPECT_GT(QFileInfo(written).size(), 0);
  }
}

}  // namespace cpjgcxformtest

namespace cpjgcxformtest {

// Follows one quantity through scrap and its deletion. P1's stock goes from 8 to 6 when 2 are
// scrapped and back to 8 when the entry is deleted, while jg_bfsl goes 0, 2, 0.
TEST_F(CpjgcxForm, ScrapFromTheDocumentListAndDeleteFromTheScrapList) {
  // The seeded scrap of 2 is cleared so that the scrap list starts empty; the stock is left at 8
  // as the starting point.
  ExecSql("update tzb_scjgdlb set jg_bfsl=0");
  ExecSql("update tzb_scjgd set jg_note='夜班' where gl_djh in (select gl_djh from tzb_scjgdlb where g_sn='P1')");
  TF_Cpjgcx f;
  f.resize(1280, 700);
  f.show();
  TDocQueryTab* t1 = f.tabs[TF_Cpjgcx::Orders];
  t1->views->setCurrentIndex(1);
  {
    DialogScript d;
    EXPECT_FALSE(f.btnScrapClick());
    EXPECT_EQ(d.texts(), QStringList{"只能在单据表中进行报废操作！"});
  }
  t1->views->setCurrentIndex(0);
  // The row is looked up by product, as the order of the list is not what is tested here. It stays
  // -1 if P1 is missing, and the assertion stops the test before that reaches setCurrentRow.
  int p1 = -1;
  for (int r = 0; r < t1->gridDocuments->rowCount(); ++r)
    if (t1->gridDocuments->value(r, "g_sn") == "P1") p1 = r;
  ASSERT_GE(p1, 0);
  t1->gridDocuments->setCurrentRow(p1);
  {
    ScopedModalRunner runner([](QDialog* d) {
      auto* bf = dynamic_cast<TF_Cpjg_Bf*>(d);
      EXPECT_NE(bf, nullptr);
      if (!bf) return int(QDialog::Rejected);
      QStringList shown;
      // The labels are gathered from the whole dialog at any depth, so the check covers what is
      // shown and not where it is placed.
      for (QLabel* l : bf->findChildren<QLabel*>()) shown << l->text();
      for (const char* t : {"P1", "桌子", "生产部", "10.00", "夜班", "注：产品报废将使该产品的配料同步报废。"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(t))) << t << " in " << shown.join("/").toStdString();
      // A refused quantity keeps the dialog open with its message and writes nothing.
      for (auto [q, why] : std::initializer_list<std::pair<double, const char*>>{
               {0, "报废数量不能为0！"}, {-1, "报废数量必须大于0！"}, {11, "报废数量不能大于加工数量！"}}) {
        DialogScript d;
        // The field itself lets 0, -1 and 11 through, so the refusals come from btnOKClick. The
        // upper limit is the 10 pieces made: 11 is one too many.
        bf->tsl->setValue(q);
        EXPECT_FALSE(bf->btnOKClick());
        EXPECT_EQ(d.texts(), QStringList{QString::fromUtf8(why)});
        // A dialog that has not been closed still has result 0.
        EXPECT_EQ(bf->result(), 0);
      }
      // Read while the dialog is still open, before the valid quantity is entered, so that a write
      // by one of the refused attempts would show.
      EXPECT_EQ(Num("select jg_bfsl from tzb_scjgdlb where g_sn='P1'"), 0);
      bf->tsl->setValue(2);
      bf->show();
      CpjgcxRender(bf, "cpjg_bf");
      EXPECT_TRUE(bf->btnOKClick());
      // The accepted click has set the result; passing it on lets btnScrapClick carry on as after
      // a real modal run and return true.
      return bf->result();
    });
    EXPECT_TRUE(f.btnScrapClick());
  }
  EXPECT_EQ(Num("select jg_bfsl from tzb_scjgdlb where g_sn='P1'"), 2);
  EXPECT_EQ(Num("select kc_sl from tzb_kcsp where g_sn='P1' and ck_sn='100001'"), 6);
  t1->views->setCurrentIndex(2);
  // Only P1 has a scrap quantity above zero now, so the list has one row.
  ASSERT_EQ(t1->gridDetails->rowCount(), 1);
  t1->gridDetails->setCurrentRow(0);
  EXPECT_EQ(t1->gridDetailLines->rowCount(), 2);  // the materials of the scrapped product
  // The deletion is the scrap list's menu item, no longer a button.
  for (QPushButton* b : f.findChildren<QPushButton*>()) EXPECT_NE(b->text(), "删除报废") << "a button";
  QMenu menu;
  // The menu is filled for row 0 without being opened, so its actions can be triggered without a
  // popup waiting for the user.
  t1->gridDetails->buildContextMenu(menu, 0);
  QAction* del = nullptr;
  for (QAction* a : menu.actions())
    if (a->text() == "删除报废(&Z)") del = a;
  ASSERT_NE(del, nullptr);
  {
    DialogScript d;
    // The confirmation is answered in advance, as the trigger below runs the question and the
    // deletion in one go.
    d.answer(MsgResult::Yes);
    del->trigger();
    ASSERT_FALSE(d.texts().isEmpty());
    EXPECT_TRUE(d.texts().first().startsWith("您的操作将删除当前选中商品的报废信息：JG")) << d.texts().first().toStdString();
  }
  EXPECT_EQ(Num("select jg_bfsl from tzb_scjgdlb where g_sn='P1'"), 0);
  EXPECT_EQ(Num("select kc_sl from tzb_kcsp where g_sn='P1' and ck_sn='100001'"), 8);
  // The list is read again after the deletion, without a search from the test.
  EXPECT_EQ(t1->gridDetails->rowCount(), 0);
}

}  // namespace cpjgcxformtest

namespace cpjgcxformtest {

// Each block picks a row in an upper grid and checks the grid below it. Rows are found by key
// where the result depends on which one is selected.
TEST_F(CpjgcxForm, LowerListsFollowTheRowAboveThem) {
  ExecSql("update tzb_scjgdlb set pl_flag='1'");
  TF_Cpjgcx f;
  f.resize(1280, 760);
  f.show();
  // Tab 3: the product row's lines and the material row's lines of its department.
  f.cxPage->setCurrentIndex(TF_Cpjgcx::DeptStats);
  TDocQueryTab* t3 = f.tabs[TF_Cpjgcx::DeptStats];
  t3->views->setCurrentIndex(1);
  ASSERT_EQ(t3->gridSummary->rowCount(), 2);  // P1 of 生产部, P2 of 设备部
  for (int r = 0; r < t3->gridSummary->rowCount(); ++r)
    if (t3->gridSummary->value(r, "g_sn") == "P1") t3->gridSummary->setCurrentRow(r);
  ASSERT_EQ(t3->gridGoodsRows->rowCount(), 1);
  EXPECT_EQ(t3->gridGoodsRows->value(0, "gl_djh"), "JG2603001");
  // The scrap quantity of 2 comes from the seeded order line.
  EXPECT_DOUBLE_EQ(t3->gridGoodsRows->value(0, "bfsl").toDouble(), 2);
  EXPECT_TRUE(t3->lGoodsRows->text().contains("桌子"));
  CpjgcxRender(&f, "cpjgcx_deptstats_products");
  t3->views->setCurrentIndex(2);
  ASSERT_EQ(t3->gridDetails->rowCount(), 2);  // M1 and M2 consumed by 生产部
  t3->gridDetails->setCurrentRow(0);
  ASSERT_EQ(t3->gridDetailLines->rowCount(), 1);
  // cp_sn names the product that the material went into.
  EXPECT_EQ(t3->gridDetailLines->value(0, "cp_sn"), "P1");
  CpjgcxRender(&f, "cpjgcx_deptstats_materials");

  // Tab 4: the lines of the summary row, signed.
  f.cxPage->setCurrentIndex(TF_Cpjgcx::Receipts);
  TDocQueryTab* t4 = f.tabs[TF_Cpjgcx::Receipts];
  t4->views->setCurrentIndex(1);
  for (int r = 0; r < t4->gridSummary->rowCount(); ++r)
    if (t4->gridSummary->value(r, "de_sn") == "100003") t4->gridSummary->setCurrentRow(r);
  ASSERT_EQ(t4->gridGoodsRows->rowCount(), 1);
  // The stored 3 times the return's sc_flag of -1.
  EXPECT_DOUBLE_EQ(t4->gridGoodsRows->value(0, "scsl").toDouble(), -3);
  CpjgcxRender(&f, "cpjgcx_receipts_summary");

  // Tab 2: the material lines behind a summary row.
  f.cxPage->setCurrentIndex(TF_Cpjgcx::Materials);
  TDocQueryTab* t2 = f.tabs[TF_Cpjgcx::Materials];
  // This tab's first view is a summary by material, though it sits in gridDocuments. One material
  // was used in one order line, so one line appears below whichever row comes first.
  t2->gridDocuments->setCurrentRow(0);
  EXPECT_EQ(t2->gridDocLines->rowCount(), 1);
  // The same rule as at height 700, now (760 - 260) / 2 = 250, less 36 gives 214.
  EXPECT_EQ(t2->gridDocLines->height(), (760 - 260) / 2 - 36);
}

TEST_F(CpjgcxForm, ViewingADocumentShowsItByItsPrefix) {
  QStringList seen;
  // The viewer receives the prepared report in place of a preview window. It holds a reference to
  // the local list, so it has to be taken off again before the test ends. Each entry reads as
  // template name and 1 or 0 for whether the print dataset is there: "sctkd|1".
  SetReportViewer([&](TReport& r) {
    seen << QFileInfo(r.fileName()).baseName() + "|" + QString::number(r.hasDataset(kPrintDataset));
  });
  TF_Cpjgcx f;
  f.cxPage->setCurrentIndex(TF_Cpjgcx::Receipts);
  TDocQueryTab* t4 = f.tabs[TF_Cpjgcx::Receipts];
  int st = -1;
  for (int r = 0; r < t4->gridDocuments->rowCount(); ++r)
    if (t4->gridDocuments->value(r, "gl_djh") == "ST2603001") st = r;
  ASSERT_GE(st, 0);
  t4->gridDocuments->setCurrentRow(st);
  // Counted beforehand so that the check is on the one entry added.
  const int logs = int(Num("select count(*) from tzb_log where log_note='打印生产入库单'"));
  DialogScript d;  // nothing may be asked or reported
  t4->gridDocuments->onDoubleClick(st);
  ASSERT_EQ(seen, QStringList{"sctkd|1"}) << d.texts().join("|").toStdString();
  // A return is read as a receipt: the receipt's log text.
  EXPECT_EQ(Num("select count(*) from tzb_log where log_note='打印生产入库单'"), logs + 1);
  // Without the cost right the button is off, but a double click shows the variant without costs.
  Session().CanSeeCostPrice = false;
  // A second window is built because the first one was set up while the cost right was still held.
  TF_Cpjgcx g;
  EXPECT_FALSE(g.btnView[TF_Cpjgcx::Receipts]->isEnabled());
  EXPECT_FALSE(g.btnPrint[TF_Cpjgcx::Orders]->isEnabled());
  g.cxPage->setCurrentIndex(TF_Cpjgcx::Receipts);
  // The row number found in the first window serves here too, since both list the same unchanged
  // documents.
  g.tabs[TF_Cpjgcx::Receipts]->gridDocuments->setCurrentRow(st);
  g.tabs[TF_Cpjgcx::Receipts]->gridDocuments->onDoubleClick(st);
  EXPECT_EQ(seen.last(), "sctkd2|1");
  // Tab 1's summary names no document.
  g.cxPage->setCurrentIndex(TF_Cpjgcx::Orders);
  g.tabs[TF_Cpjgcx::Orders]->views->setCurrentIndex(1);
  EXPECT_TRUE(g.btnChaKanClick(TF_Cpjgcx::Orders).isEmpty());
  // Tab 5's requisition shows as its own kind.
  g.cxPage->setCurrentIndex(TF_Cpjgcx::Requisitions);
  g.tabs[TF_Cpjgcx::Requisitions]->gridDocuments->setCurrentRow(0);
  EXPECT_EQ(g.btnChaKanClick(TF_Cpjgcx::Requisitions), "LY2603001");
  // The cost right is still off, so the requisition also gets the variant ending in 2.
  EXPECT_EQ(seen.last(), "bmlyd2|1");
  EXPECT_TRUE(d.texts().isEmpty()) << d.texts().join("|").toStdString();
  SetReportViewer({});
}

TEST_F(CpjgcxForm, PrintingTheShownViewThroughItsTemplate) {
  QStringList seen;
  SetReportViewer([&](TReport& r) {
    seen << QFileInfo(r.fileName()).baseName() + "|" + r.variable("date1") + "|" + r.variable("comName");
  });
  Session().CompanyName = "木工坊";
  // The stock-ledger rows of the receipt and the requisition, for the detail views.
  ExecSql("insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, gl_sl, ck_sn, ghs_sn) values "
          "('sc','SC2603001',?,'P1',10,'100001','100002'), ('ly','LY2603001',?,'M1',-24,'100002','100002')",
          {today, today});
  TF_Cpjgcx f;
  // Views are given by their index in the tab. Materials has no case for view 1 and Wages none for
  // view 2. Two Orders views share one template.
  const struct {
    int tab, view;
    const char* templ;
  } cases[] = {{TF_Cpjgcx::Orders, 0, "cpjgdjb"},       {TF_Cpjgcx::Orders, 1, "cpjghzb"},
               {TF_Cpjgcx::Orders, 2, "cpjgdjb"},       {TF_Cpjgcx::Materials, 0, "cpjgplhz"},
               {TF_Cpjgcx::Materials, 2, "cpjgplmx"},   {TF_Cpjgcx::DeptStats, 0, "cpjgbmsc"},
               {TF_Cpjgcx::DeptStats, 1, "cpjgbmcp"},   {TF_Cpjgcx::DeptStats, 2, "cpjgbmcl"},
               {TF_Cpjgcx::Receipts, 0, "scrkdjb"},     {TF_Cpjgcx::Receipts, 1, "scrkhzb"},
               {TF_Cpjgcx::Receipts, 2, "scrkmxb"},     {TF_Cpjgcx::Requisitions, 0, "bmlydjb"},
               {TF_Cpjgcx::Requisitions, 1, "bmlyhzb"}, {TF_Cpjgcx::Requisitions, 2, "bmlymxb"},
               {TF_Cpjgcx::Wages, 0, "cpjggzmxb"},      {TF_Cpjgcx::Wages, 1, "cpjggzhzb"}};
  // The window's default start date, the first of the current month, is expected in the report as
  // date1.
  const QString from = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).toString("yyyy-MM-dd");
  for (const auto& c : cases) {
    f.cxPage->setCurrentIndex(c.tab);
    f.tabs[c.tab]->views->setCurrentIndex(c.view);
    // Gives both order lines a scrap quantity before the search below reads them. The change stays
    // for the later cases.
    if (c.tab == TF_Cpjgcx::Orders && c.view == 2) ExecSql("update tzb_scjgdlb set jg_bfsl=1");
    f.search(c.tab);
    // Cleared after the search so that the comparison below sees the one preview of this click.
    seen.clear();
    DialogScript d;
    f.btnPrintClick(c.tab);
    // A template in the report folder previews; one still missing is named in the message.
    if (ReportTemplateExists(c.templ)) {
      EXPECT_EQ(seen, QStringList{QString(c.templ) + "|" + from + "|木工坊"}) << c.templ;
    } else {
      EXPECT_TRUE(seen.isEmpty()) << c.templ;
      // Stops here if there is no message, as the next line reads the first one.
      ASSERT_EQ(d.texts().size(), 1) << c.templ;
      EXPECT_TRUE(d.texts()[0].contains(QString(c.templ) + ".qrt")) << d.texts()[0].toStdString();
    }
  }
  // Empty lists: tab 1 prints nothing, tab 3 still opens its template.
  ExecSql("delete from tzb_scjgd");
  for (const int tab : {int(TF_Cpjgcx::Orders), int(TF_Cpjgcx::DeptStats)}) {
    f.cxPage->setCurrentIndex(tab);
    f.tabs[tab]->views->setCurrentIndex(0);
    f.search(tab);
    seen.clear();
    DialogScript d;
    f.btnPrintClick(tab);
    // Previews and messages are added up because the template of tab 3 may be missing: it then
    // gives one message instead of one preview. Tab 1 must give neither.
    EXPECT_EQ(seen.size() + d.texts().size(), tab == TF_Cpjgcx::Orders ? 0 : 1) << tab;
  }
  SetReportViewer({});
}

TEST_F(CpjgcxForm, AdvancedQueryTakesDatesClassAndDepartment) {
  ExecSql("insert into tzb_goodsclass (gc_sn, gc_name, gc_key, gc_pid) values ('2000','木料',5,1)");
  TF_Cpjgcx f;
  f.cxPage->setCurrentIndex(TF_Cpjgcx::Requisitions);
  f.tBmmc[TF_Cpjgcx::Requisitions]->setText("设备部");
  {
    ScopedModalRunner runner([](QDialog* d) {
      auto* cx = dynamic_cast<TF_Cpjgcx_Cx*>(d);
      EXPECT_NE(cx, nullptr);
      if (!cx) return int(QDialog::Rejected);
      // The dialog proposes the first day of the previous month: its day is 1, and one month later
      // is the current month.
      EXPECT_EQ(cx->tdate1->date().day(), 1);
      EXPECT_EQ(cx->tdate1->date().addMonths(1).month(), QDate::currentDate().month());
      cx->tdate1->setDate(QDate(2026, 1, 5));
      cx->tdate2->setDate(QDate(2026, 2, 6));
      cx->tsplbClick();
      // The dialog has not been shown yet, so isVisible would be false for anything in it;
      // isVisibleTo asks whether the panel would show along with the dialog.
      EXPECT_TRUE(cx->RzPanel_GClass->isVisibleTo(cx));
      cx->show();
      CpjgcxRender(cx, "cpjgcx_cx_classes");
      // The iterator walks the whole tree, so the class is found below its parent as well.
      for (QTreeWidgetItemIterator i(cx->DBTreeView); *i; ++i)
        if ((*i)->text(0) == "木料") cx->DBTreeView->setCurrentItem(*i);
      cx->btnOk2Click();
      EXPECT_EQ(cx->tsplb->text(), "木料");
      EXPECT_FALSE(cx->RzPanel_GClass->isVisibleTo(cx));
      cx->show();
      CpjgcxRender(cx, "cpjgcx_cx");
      return int(QDialog::Accepted);  // "所有部门" left chosen
    });
    f.btnAdvancedClick(TF_Cpjgcx::Requisitions);
  }
  TDocQueryTab* t5 = f.tabs[TF_Cpjgcx::Requisitions];
  EXPECT_EQ(t5->dateFrom->date(), QDate(2026, 1, 5));
  EXPECT_EQ(t5->dateTo->date(), QDate(2026, 2, 6));
  // The window keeps the class number, while the dialog's field shows the name.
  EXPECT_EQ(f.advClass, "2000");
  EXPECT_EQ(f.tBmmc[TF_Cpjgcx::Requisitions]->text(), "设备部");  // kept under "所有部门"
  EXPECT_EQ(f.deptSnOf(TF_Cpjgcx::Requisitions), "100003");
  {
    // Each click opens a new dialog without the earlier class, so accepting it after choosing only
    // a department also clears advClass.
    ScopedModalRunner runner([](QDialog* d) {
      auto* cx = dynamic_cast<TF_Cpjgcx_Cx*>(d);
      if (cx) cx->comDept->setCurrentIndex(cx->comDept->findText("生产部"));
      return int(QDialog::Accepted);
    });
    f.btnAdvancedClick(TF_Cpjgcx::Requisitions);
  }
  EXPECT_EQ(f.tBmmc[TF_Cpjgcx::Requisitions]->text(), "生产部");
  EXPECT_EQ(f.deptSnOf(TF_Cpjgcx::Requisitions), "100002");
  EXPECT_TRUE(f.advClass.isEmpty());  // no class chosen this time

  // A bound operator gets his warehouses only.
  ExecSql("update tzb_ckxx set ck_asn='100002,' where ck_sn='100002'");
  // Binding and operator are set before the dialog is built, because the warehouse list is already
  // filled when the constructor returns.
  Session().BindOperatorToWarehouse = "1";
  Session().CurRoleSn = "100002";
  Session().CurOperatorSn = "100002";
  TF_Cpjgcx_Cx cx;
  // A single entry also means that the choice of all warehouses is not offered, so warehouseSn
  // names a real one from the start.
  ASSERT_EQ(cx.comCk->count(), 1);
  EXPECT_NE(cx.comCk->itemText(0), "所有仓库");
  EXPECT_EQ(cx.warehouseSn(), "100002");
}

}  // namespace cpjgcxformtest
