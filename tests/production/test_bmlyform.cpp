// The requisition and return windows driven as an operator would: goods picked several at once,
// a kit issued, the draft saved and approved from the pending tab, the query tab listing the
// approved lines; a whole requisition returned from "待退回单据查询". The tabs rendered to PNG.
#include "base/datamodule.h"
#include "base/progdir.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/gridlayout.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "prodfixture.h"
#include "production/bmlyforms.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace bmlyformtest {

// The path hangs off the executable's directory, not the working directory, so the pictures land
// in one place however the test is started. mkpath also creates missing parents and succeeds when
// the directory already exists.
QString BmlyScreenDir() {
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  return dir;
}

// Pending layout and paint events are delivered first, otherwise the grab could show a half-built
// window. A failed save is reported without ending the test.
void BmlyRender(QWidget* w, const QString& name) {
  QCoreApplication::processEvents();
  EXPECT_TRUE(w->grab().save(BmlyScreenDir() + "/" + name + ".png"));
}

class BmlyForm : public ::testing::Test {
protected:
  ProductionDb db;
  void SetUp() override {
    // Session() hands out state shared by the whole process, so the switches these tests depend on
    // are set here and not taken from whatever ran before.
    TSessionState& s = Session();
    s.CanSeeCostPrice = true;
    s.ApproveOnSave = "0";
    s.AllowZeroStockOut = "0";
    s.CanChangeDocDate = true;
    // Both warehouses get the same stock, so the row counts and the remaining quantity hold
    // whichever warehouse the window preselects.
    for (const char* wh : {"100001", "100002"}) {
      db.openingStock("M1", wh, "2025-01-01", 100, 10);
      db.openingStock("M2", wh, "2025-01-01", 50, 0.5);
      db.openingStock("M3", wh, "2025-01-01", 30, 4);
    }
    // One P1 needs 2 of M1 and 8 of M2, so the kit of 2 issued below must write lines of 4 and 16.
    ProductionDb::bom("P1", "M1", 2);
    ProductionDb::bom("P1", "M2", 8);
  }
};

TEST_F(BmlyForm, PickKitSaveApproveAndQuery) {
  TF_Bmly f;
  f.show();
  const QString wh = f.warehouseKey();
  ASSERT_FALSE(wh.isEmpty());
  {
    // The runner stands in for the operator while the window waits in its modal call. Another kind
    // of dialog is rejected, which ends that call and lets the checks after it fail instead of
    // leaving the test hanging.
    ScopedModalRunner runner([](QDialog* d) {
      auto* add = dynamic_cast<TF_Bmly_Add*>(d);
      if (!add) return int(QDialog::Rejected);
      add->show();
      QCoreApplication::processEvents();
      EXPECT_EQ(add->gridGoods->rowCount(), 3);  // the goods with stock in the warehouse
      add->gridGoods->selectRows({0, 1});
      add->pickCurrent();  // two rows: staged with quantity 1 each, no dialog
      EXPECT_EQ(add->gridStaged->rowCount(), 2);
      BmlyRender(add, "bmly_add");
      add->btnOKClick();
      return add->result();
    });
    EXPECT_TRUE(f.FormKeyDown(Qt::Key_F2));
  }
  ASSERT_EQ(f.cxGridView->rowCount(), 2);
  {
    ScopedModalRunner runner([](QDialog* d) {
      auto* kit = dynamic_cast<TF_Spxs_Clsele*>(d);
      if (!kit) return int(QDialog::Rejected);
      EXPECT_EQ(kit->product(), "P1");
      EXPECT_EQ(kit->gridBom->rowCount(), 2);
      // Two kits: the bill's quantities per unit are multiplied by this number.
      kit->tts->setValue(2);
      kit->accept();
      return kit->result();
    });
    f.btnKitClick();
  }
  // The kit's lines are appended, not merged with the picked ones: M1 with 1 and 4, M2 with 1 and
  // 16.
  ASSERT_EQ(f.cxGridView->rowCount(), 4);
  EXPECT_EQ(f.tnote->text(), "桌子：【数量：2】  配料领用出库。");
  // The condition skips the picked M2 line of quantity 1 and leaves the kit's line, 2 × 8 = 16.
  // The lines are in the table before the document is saved.
  EXPECT_DOUBLE_EQ(Num("select ly_sl from tzb_bmlysp where g_sn='M2' and ly_sl<>1"), 16);
  BmlyRender(&f, "bmly");
  // Taken before the save, because the queries further down need the number of this very document.
  const QString number = f.shownNumber();
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    EXPECT_TRUE(f.btnOKClick()) << d.texts().join("|").toStdString();
  }
  // Saved but not approved: status 0, flag 1 for a requisition (a return carries -1), and the
  // default department.
  EXPECT_EQ(Text("select ly_status||'/'||ly_flag||'/'||de_sn from tzb_bmlyd where gl_djh=?", {number}), "0/1/100001");
  f.pages->setCurrentIndex(1);
  ASSERT_EQ(f.pending->list->rowCount(), 1);
  EXPECT_EQ(f.pending->lines->rowCount(), 4);
  BmlyRender(&f, "bmly_pending");
  // The saved document and the pending list in the preview.
  QStringList seen;
  QDir().mkpath(ProgramPath("report"));
  // QFile::copy does not overwrite, so a template already lying at the target fails the assertion.
  for (const char* t : {"bmlyd", "bmlydsh", "bmlycx"})
    ASSERT_TRUE(QFile::copy(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(
                                QStringLiteral("../../report/%1.qrt").arg(QLatin1String(t))),
                            ProgramPath(QStringLiteral("report/%1.qrt").arg(QLatin1String(t)))));
  // Each report is noted as template name, department and page count, so the order of the three
  // print calls decides the order of the entries checked at the end.
  SetReportViewer([&](TReport& r) {
    seen << QFileInfo(r.fileName()).baseName() + "|" + r.variable("deName") + "|" + QString::number(r.pageCount());
  });
  f.btnChaKanClick();
  f.btn_PrinClick();
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    // The button is found by its caption, and empty places in the list are skipped.
    for (QPushButton* b : f.pending->documentButtons)
      if (b && b->text() == "审核全部") b->click();
    EXPECT_EQ(Text("select ly_status from tzb_bmlyd where gl_djh=?", {number}), "1") << d.texts().join("|").toStdString();
  }
  // Approval takes out the picked 1 and the kit's 4: 100 - 5 = 95.
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='M1' and ck_sn=?", {wh}), 95);
  f.pages->setCurrentIndex(2);
  f.query->searchView(0);
  EXPECT_EQ(f.query->gridDocuments->rowCount(), 4);
  BmlyRender(&f, "bmly_query");
  f.btn_Prin3Click();
  // The viewer refers to the local list of this test, so it is taken off before that list goes out
  // of scope.
  SetReportViewer({});
  // The query's arrangement is kept under its layout name and comes back at the next opening.
  TGridColumn* remark = f.query->gridDocuments->columnByField("t_ph");
  ASSERT_NE(remark, nullptr);
  remark->setVisible(false);
  QDir().mkpath(ProgramPath("Layout"));
  WriteGridLayoutFile(*f.query->gridDocuments, GridLayoutFile("bmlyzhcx", ProgramPath("Layout")));
  // The column is shown again after its hidden state was written, so finding it hidden after the
  // reopening proves that the file was read.
  remark->setVisible(true);
  f.hide();
  f.show();
  EXPECT_FALSE(f.query->gridDocuments->columnByField("t_ph")->visible());
  ASSERT_EQ(seen.size(), 3) << seen.join("\n").toStdString();
  EXPECT_EQ(seen[0], "bmlyd|默认部门|1");
  EXPECT_TRUE(seen[1].startsWith("bmlydsh|")) << seen[1].toStdString();
  EXPECT_TRUE(seen[2].startsWith("bmlycx|")) << seen[2].toStdString();
  EXPECT_TRUE(seen[2].endsWith("|1"));
}

TEST_F(BmlyForm, WholeReturnFromTheOpenRequisitions) {
  // Of 10 M1 issued 4 are already returned, which leaves 6 open. M2 has 5 of 5 returned and must
  // not be offered.
  ExecSql("insert into tzb_bmlysp (gl_djh, g_sn, ly_sl, ly_dj, ly_zje, ly_flag, g_zhxs, ly_zsl, dw_name, a_name, ly_hhsl, "
          "ly_qxsl, id2) values ('LY250310001','M1',10,10,100,1,1,10,'个','admin',4,0,0), "
          "('LY250310001','M2',5,0.5,2.5,1,1,5,'个','admin',5,0,0)");
  // The id is known only once the row exists, so id2 goes in as 0 and is then pointed at its own
  // row.
  ExecSql("update tzb_bmlysp set id2=id");
  ExecSql("insert into tzb_bmlyd (gl_djh, ck_sn, de_sn, u_sn, a_name, ly_rq, ly_zje, ly_status, ly_checker, ly_chkrq, "
          "ly_flag, ly_note) values ('LY250310001','100002','100003','100001','admin',?,102.5,1,'admin',?,1,'车间用')",
          {QDate::currentDate().toString("yyyy-MM-dd"), QDate::currentDate().toString("yyyy-MM-dd")});
  TF_Bmth f;
  f.show();
  f.pages->setCurrentIndex(2);
  f.searchOpen();
  ASSERT_EQ(f.gridOpen->rowCount(), 1);
  EXPECT_DOUBLE_EQ(f.gridOpen->value(0, "dtsl").toDouble(), 6);
  EXPECT_EQ(f.gridOpenLines->rowCount(), 1);  // the M2 line is all returned
  BmlyRender(&f, "bmth_open");
  f.btnWholeClick();
  // Taking the whole requisition over switches back to the entry tab, with the open quantity as
  // the line and the requisition's department and warehouse in the head.
  EXPECT_EQ(f.pages->currentIndex(), 0);
  ASSERT_EQ(f.cxGridView->rowCount(), 1);
  EXPECT_DOUBLE_EQ(f.cxGridView->value(0, "ly_sl").toDouble(), 6);
  EXPECT_EQ(f.tBmmc->text(), "设备部");
  EXPECT_EQ(f.warehouseKey(), "100002");
  BmlyRender(&f, "bmth");
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    EXPECT_TRUE(f.btnOKClick()) << d.texts().join("|").toStdString();
  }
  // 6 returned at the requisition's price of 10 give 60, stored as -60 with flag -1.
  EXPECT_EQ(Text("select ly_flag||'/'||de_sn||'/'||ly_zje from tzb_bmlyd where gl_djh like 'LT%'"), "-1/100003/-60");
}

}  // namespace bmlyformtest
