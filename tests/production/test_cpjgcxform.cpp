// The production query window over seeded documents: each tab's views filled, the shared
// filters applied per tab, the layout at a given height; every tab rendered to PNG.
#include "base/datamodule.h"
#include "base/session.h"
#include "document/docmenus.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "prodfixture.h"
#include "production/cpjgcx.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace cpjgcxformtest {

void CpjgcxRender(QWidget* w, const QString& name) {
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  QCoreApplication::processEvents();
  EXPECT_TRUE(w->grab().save(dir + "/" + name + ".png"));
}

class CpjgcxForm : public ::testing::Test {
protected:
  ProductionDb db;
  QString today = QDate::currentDate().toString("yyyy-MM-dd");
  void SetUp() override {
    TSessionState& s = Session();
    s.CanSeeCostPrice = true;
    s.ProductionReceiptEnabled = "1";
    s.LabourCostEnabled = "1";
    ExecSql("insert into tzb_scjgd (gl_djh, ck_sn, de_sn, jg_scrq, jg_status, u_sn, a_name) values "
            "('JG2603001','100001','100002',?,1,'100001','admin'), ('JG2603002','100001','100003',?,1,'100001','admin')",
            {today, today});
    ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_bfsl, jg_cb, jg_zcb, jg_rgf, jg_zrgf, pl_flag) values "
            "('JG2603001','P1',10,2,25,250,1.5,15,'1'), ('JG2603002','P2',4,0,12,48,2,8,'1')");
    ExecSql("insert into tzb_scjgdpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_zsl, pl_dj, pl_zcb, pl_flag, ck_sn) values "
            "('JG2603001','P1','M1',2,20,10,200,'1','100002'), ('JG2603001','P1','M2',10,100,0.5,50,'1','100002')");
    ExecSql("insert into tzb_kcsp (g_sn, ck_sn, kc_sl) values ('P1','100001',8), ('P2','100001',4), ('M1','100002',80), "
            "('M2','100002',400)");
    ExecSql("insert into tzb_scrkd (gl_djh, sc_rq, sc_flag, sc_status, de_sn, ck_sn, sc_sfje, u_sn, a_name) values "
            "('SC2603001',?,1,1,'100002','100001',100,'100001','admin'), ('ST2603001',?,-1,1,'100003','100001',15,'100001','admin')",
            {today, today});
    ExecSql("insert into tzb_scrksp (gl_djh, g_sn, sc_sl, sc_dj, sc_zje, sc_flag) values "
            "('SC2603001','P1',10,10,100,1), ('ST2603001','P1',3,5,15,-1)");
    ExecSql("insert into tzb_bmlyd (gl_djh, ly_rq, ly_flag, ly_status, de_sn, ck_sn, ly_zje, u_sn, a_name) values "
            "('LY2603001',?,1,1,'100002','100002',48,'100001','admin')",
            {today});
    ExecSql("insert into tzb_bmlysp (gl_djh, g_sn, ly_sl, ly_zsl, ly_dj, ly_zje, ly_flag, dw_name) values "
            "('LY2603001','M1',2,24,2,48,1,'箱')");
  }
};

TEST_F(CpjgcxForm, TabsListTheirViewsAndUseTheirOwnDepartment) {
  TF_Cpjgcx f;
  f.resize(1280, 700);
  f.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(f.detailPanelHeight(), 220);
  TDocQueryTab* t1 = f.tabs[TF_Cpjgcx::Orders];
  ASSERT_EQ(t1->gridDocuments->rowCount(), 2);
  EXPECT_EQ(t1->gridDocLines->height(), 184);
  t1->gridDocuments->setCurrentRow(1);
  EXPECT_EQ(t1->gridDocLines->rowCount(), 2);  // the materials of P1
  CpjgcxRender(&f, "cpjgcx_orders");
  t1->views->setCurrentIndex(1);
  EXPECT_EQ(t1->gridSummary->rowCount(), 2);
  CpjgcxRender(&f, "cpjgcx_orders_summary");

  f.cxPage->setCurrentIndex(TF_Cpjgcx::Materials);
  EXPECT_EQ(f.tabs[TF_Cpjgcx::Materials]->gridDocuments->rowCount(), 2);
  CpjgcxRender(&f, "cpjgcx_materials");

  // A department picked on tab 3 does not reach tab 4, whose own field still says all.
  f.cxPage->setCurrentIndex(TF_Cpjgcx::DeptStats);
  TDocQueryTab* t3 = f.tabs[TF_Cpjgcx::DeptStats];
  EXPECT_EQ(t3->gridDocuments->rowCount(), 4);  // P1, M1, M2 of 生产部 and P2 of 设备部
  CpjgcxRender(&f, "cpjgcx_deptstats");
  f.btnBm3Click(TF_Cpjgcx::DeptStats);
  ASSERT_TRUE(f.cxPanelBm->isVisible());
  f.cxPanelBm->tkey->setText("设备");
  f.cxPanelBm->filter("设备");
  CpjgcxRender(&f, "cpjgcx_deptpicker");
  ASSERT_TRUE(f.cxPanelBm->pick());
  EXPECT_FALSE(f.cxPanelBm->isVisible());
  EXPECT_EQ(f.tBmmc[TF_Cpjgcx::DeptStats]->text(), "设备部");
  EXPECT_TRUE(f.cxPanelBm->tkey->text().isEmpty());
  f.search(TF_Cpjgcx::DeptStats);
  EXPECT_EQ(t3->gridDocuments->rowCount(), 1);

  f.cxPage->setCurrentIndex(TF_Cpjgcx::Receipts);
  TDocQueryTab* t4 = f.tabs[TF_Cpjgcx::Receipts];
  EXPECT_EQ(f.deptSnOf(TF_Cpjgcx::Receipts), "-1");
  EXPECT_EQ(t4->gridDocuments->rowCount(), 2);
  CpjgcxRender(&f, "cpjgcx_receipts");
  t4->views->setCurrentIndex(1);
  ASSERT_EQ(t4->gridSummary->rowCount(), 2);  // one row per department

  f.cxPage->setCurrentIndex(TF_Cpjgcx::Requisitions);
  TDocQueryTab* t5 = f.tabs[TF_Cpjgcx::Requisitions];
  t5->views->setCurrentIndex(1);
  ASSERT_EQ(t5->gridSummary->rowCount(), 1);
  EXPECT_DOUBLE_EQ(t5->gridSummary->value(0, "zsl").toDouble(), 24);
  CpjgcxRender(&f, "cpjgcx_requisitions");

  f.cxPage->setCurrentIndex(TF_Cpjgcx::Wages);
  EXPECT_EQ(f.tabs[TF_Cpjgcx::Wages]->gridDocuments->rowCount(), 2);
  CpjgcxRender(&f, "cpjgcx_wages");
}

TEST_F(CpjgcxForm, SwitchedOffTabsAreHiddenAndAdvancedExitChangesNothing) {
  Session().ProductionReceiptEnabled = "0";
  Session().LabourCostEnabled = "False";
  TF_Cpjgcx f;
  EXPECT_FALSE(f.cxPage->isTabVisible(TF_Cpjgcx::Receipts));
  EXPECT_FALSE(f.cxPage->isTabVisible(TF_Cpjgcx::Wages));
  f.advWarehouse = "100001";
  {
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
  EXPECT_TRUE(f.advWarehouse.isEmpty());
}

}  // namespace cpjgcxformtest

namespace cpjgcxformtest {

TEST_F(CpjgcxForm, CancelOnlyFromTheDocumentListAndExportWritesTheShownView) {
  Session().CurRoleSn = "100001";
  TF_Cpjgcx f;
  TDocQueryTab* t1 = f.tabs[TF_Cpjgcx::Orders];
  t1->views->setCurrentIndex(1);
  ASSERT_EQ(t1->gridSummary->rowCount(), 2);
  {
    DialogScript d;
    EXPECT_FALSE(f.btnCancelClick(TF_Cpjgcx::Orders));
    EXPECT_EQ(d.texts(), QStringList{"取消审核操作只能在“单据表”进行。"});
  }
  EXPECT_EQ(Num("select count(*) from tzb_scjgd where jg_status=1"), 2);
  const QString file = QDir::temp().filePath("cpjgcx_summary.xlsx");
  QFile::remove(file);
  {
    DialogScript d;
    d.choose(file);
    EXPECT_EQ(ExportShownList(f.shownGrid(TF_Cpjgcx::Orders)), file);
  }
  EXPECT_TRUE(QFileInfo(file).size() > 0);
  QFile::remove(file);
}

}  // namespace cpjgcxformtest

namespace cpjgcxformtest {

TEST_F(CpjgcxForm, ScrapFromTheDocumentListAndDeleteFromTheScrapList) {
  ExecSql("update tzb_scjgdlb set jg_bfsl=0");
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
      bf->tsl->setText("2");
      bf->show();
      CpjgcxRender(bf, "cpjg_bf");
      return int(QDialog::Accepted);
    });
    EXPECT_TRUE(f.btnScrapClick());
  }
  EXPECT_EQ(Num("select jg_bfsl from tzb_scjgdlb where g_sn='P1'"), 2);
  EXPECT_EQ(Num("select kc_sl from tzb_kcsp where g_sn='P1' and ck_sn='100001'"), 6);
  t1->views->setCurrentIndex(2);
  ASSERT_EQ(t1->gridDetails->rowCount(), 1);
  t1->gridDetails->setCurrentRow(0);
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    EXPECT_TRUE(f.btnDeleteScrapClick());
  }
  EXPECT_EQ(Num("select jg_bfsl from tzb_scjgdlb where g_sn='P1'"), 0);
  EXPECT_EQ(Num("select kc_sl from tzb_kcsp where g_sn='P1' and ck_sn='100001'"), 8);
  EXPECT_EQ(t1->gridDetails->rowCount(), 0);
}

}  // namespace cpjgcxformtest
