// The outsourced receipt window driven as an operator would: an approved order's line picked
// with the proposed rest, the paid amount typed over, the save refused without warehouse, then
// made; the pending receipt approved; the entry tab, the picker and the pending tab rendered.
#include "base/progdir.h"
#include "outsourcing/wfshforms.h"
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "wfjgfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>

namespace {

// Drives the two outsourced receipt windows through their real widgets and then reads the database
// to see what was booked. Each test first approves orders through the fixture, because the picker
// offers the lines of approved orders. F2 opens the picker, whose button opens the quantity
// dialog, and a scripted callback answers both in place of an operator. The saved receipt's number
// then ties the later steps together: pending tab, approval and SQL checks.
QString WfshScreenDir() {
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  // QPixmap::save creates no folders, so the screenshot checks would fail without this. mkpath
  // also succeeds when the folder is already there.
  QDir().mkpath(dir);
  return dir;
}

TEST(WfshForm, PickSaveApproveAndRenderBothTabsAndThePicker) {
  OutsourcingDb db;
  Session().CashBankEnabled = "1";
  OutsourcingDb::stage("P1", 8, 2.5);
  const QString order = OutsourcingDb::save(OutsourcingDb::commit("WF250310001")).number;
  ASSERT_EQ(OutsourcingDb::approve(order), ApproveOutcome::Approved);

  TF_Wfsh f;
  f.show();
  f.tghs->setText("加工厂甲");
  Session().PickSupplierSn = "G1";
  {
    // One callback serves both dialogs and is entered again while it runs: the click on btnSele
    // inside the picker's branch brings up the quantity dialog, which the first branch answers.
    // Any other dialog is rejected.
    ScopedModalRunner runner([](QDialog* d) {
      if (auto* sele = dynamic_cast<TF_Wfsh_Sele*>(d)) {
        EXPECT_DOUBLE_EQ(sele->tsl->value(), 8);  // the rest of the line
        // The proposed paid amount is the whole rest at the order's price: 8 × 2.5 = 20.
        EXPECT_DOUBLE_EQ(sele->tyfje->value(), 20);
        // Six at 2.5 makes 15 payable against 10 typed as paid, so the window's two totals differ
        // and a mix-up of them would show below.
        sele->tsl->setValue(6);
        sele->tyfje->setValue(10);
        sele->btnOKClick();
        return sele->result();
      }
      auto* add = dynamic_cast<TF_Wfsh_Add*>(d);
      if (!add) return int(QDialog::Rejected);
      add->show();
      QCoreApplication::processEvents();
      EXPECT_EQ(add->gridGoods->rowCount(), 1);
      add->gridGoods->setCurrentRow(0);
      // The click returns only after the quantity dialog has been answered, so both grids can be
      // read straight away.
      add->btnSele->click();
      EXPECT_EQ(add->gridGoods->rowCount(), 0);  // staged: not offered twice
      EXPECT_EQ(add->gridStaged->rowCount(), 1);
      QCoreApplication::processEvents();
      EXPECT_TRUE(add->grab().save(WfshScreenDir() + "/wfsh_add.png"));
      add->btnOKClick();
      return add->result();
    });
    EXPECT_TRUE(f.FormKeyDown(Qt::Key_F2));
  }
  ASSERT_EQ(f.cxGridView->rowCount(), 1);
  EXPECT_DOUBLE_EQ(f.tyfje->value(), 15);
  EXPECT_DOUBLE_EQ(f.tsfje->value(), 10);
  EXPECT_FALSE(f.tghs->isEnabled());  // the supplier stays while the receipt has rows
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.grab().save(WfshScreenDir() + "/wfsh.png"));
  const QString number = f.shownNumber();
  {
    DialogScript d;
    // Index -1 leaves the combo without a choice, which forces the refusal whatever warehouse was
    // preselected.
    f.comCk->setCurrentIndex(-1);
    EXPECT_FALSE(f.btnOKClick());
    EXPECT_EQ(d.texts().value(0), "请选择仓库！");
  }
  f.comCk->setCurrentKey("100001");
  f.comYhzh->setCurrentIndex(f.comYhzh->findText("工行帐号"));
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(f.btnOKClick()) << d.texts().join('|').toStdString();
  }
  // In order: still pending, the chosen warehouse, the chosen account, and 0 for a single receipt
  // where the bulk test expects 1.
  EXPECT_EQ(Text("select ws_status||'/'||ck_sn||'/'||ws_kmmc||'/'||ws_shbz from tzb_wfshd where gl_djh=?", {number}),
            "0/100001/工行帐号/0");
  f.pages->setCurrentIndex(1);
  QCoreApplication::processEvents();
  ASSERT_EQ(f.pending->list->rowCount(), 1);
  f.pending->list->setCurrentRow(0);
  f.pending->showLines();
  EXPECT_EQ(f.pending->lines->rowCount(), 2);  // the order line's materials
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.grab().save(WfshScreenDir() + "/wfsh_pending.png"));

  QDir().mkpath(ProgramPath("report"));
  // The templates come from the source tree, found relative to this file. QFile::copy does not
  // overwrite, so the assert also fails if a template already lies at the target.
  for (const char* t : {"wfshd", "wfshdsh"})
    ASSERT_TRUE(QFile::copy(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(
                                QStringLiteral("../../report/%1.qrt").arg(QLatin1String(t))),
                            ProgramPath(QStringLiteral("report/%1.qrt").arg(QLatin1String(t)))));
  QStringList seen;
  // The viewer only notes which report was opened. It holds a reference to the local list, so it
  // must be replaced before the test ends.
  SetReportViewer([&](TReport& r) { seen << QFileInfo(r.fileName()).baseName(); });
  {
    DialogScript msgs;
    f.btnChaKanClick();
    f.btn_PrinClick();
    EXPECT_TRUE(msgs.texts().isEmpty()) << msgs.texts().join('|').toStdString();
  }
  SetReportViewer({});
  EXPECT_EQ(seen, (QStringList{"wfshd", "wfshdsh"}));
  {
    DialogScript d;
    EXPECT_EQ(ApproveOne(OutsourcingReceiptSpec(), number), ApproveOutcome::Approved) << d.texts().join('|').toStdString();
  }
  EXPECT_DOUBLE_EQ(Num("select wf_shsl from tzb_wfjgd where gl_djh=?", {order}), 6);
  // The cash row carries the 10 actually paid, as an outflow, not the 15 payable.
  EXPECT_EQ(Text("select xj_je||'/'||xj_kmmc from tzb_xjyh where gl_djh=?", {number}), "-10/工行帐号");
  ExpectWfClean(false);
}

TEST(WfshForm, BulkWindowPicksAProductWithItsOpenSumsAndListsOnlyBulkReceipts) {
  OutsourcingDb db;
  OutsourcingDb::stage("P1", 5, 2.5);
  const QString a = OutsourcingDb::save(OutsourcingDb::commit("WF250310001")).number;
  ASSERT_EQ(OutsourcingDb::approve(a), ApproveOutcome::Approved);
  OutsourcingDb::stage("P1", 3, 2);
  const QString b = OutsourcingDb::save(OutsourcingDb::commit("WF250310002")).number;
  ASSERT_EQ(OutsourcingDb::approve(b), ApproveOutcome::Approved);

  TF_Wfshjz f;
  f.show();
  Session().PickSupplierSn = "G1";
  f.tghs->setText("加工厂甲");
  {
    ScopedModalRunner runner([](QDialog* d) {
      if (auto* sele = dynamic_cast<TF_Wfsh_Sele*>(d)) {
        EXPECT_DOUBLE_EQ(sele->tsl->value(), 8);  // over both open lines
        EXPECT_DOUBLE_EQ(sele->tdj->value(), 2);  // at the lower price
        EXPECT_FALSE(sele->tbz->isVisibleTo(sele));
        // The proposal is accepted unchanged: 8 at 2.
        sele->btnOKClick();
        return sele->result();
      }
      auto* add = dynamic_cast<TF_Wfsh_Add*>(d);
      if (!add) return int(QDialog::Rejected);
      add->show();
      QCoreApplication::processEvents();
      EXPECT_EQ(add->gridGoods->rowCount(), 1);  // one row per product
      add->gridGoods->setCurrentRow(0);
      add->btnSele->click();
      add->btnOKClick();
      return add->result();
    });
    EXPECT_TRUE(f.FormKeyDown(Qt::Key_F2));
  }
  ASSERT_EQ(f.cxGridView->rowCount(), 1);
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.grab().save(WfshScreenDir() + "/wfshjz.png"));
  const QString number = f.shownNumber();
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(f.btnOKClick()) << d.texts().join('|').toStdString();
  }
  // The 21 is the material cost of one product: two of M1 at 10 and one of M2 at 1.
  EXPECT_EQ(Text("select ws_shbz||'/'||ghs_sn||'/'||ws_cb from tzb_wfshd where gl_djh=?", {number}), "1/G1/21");
  f.pages->setCurrentIndex(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(f.pending->list->rowCount(), 1);
  EXPECT_TRUE(f.grab().save(WfshScreenDir() + "/wfshjz_pending.png"));
  {
    DialogScript d;
    EXPECT_EQ(ApproveOne(OutsourcingBulkSpec(), number), ApproveOutcome::Approved) << d.texts().join('|').toStdString();
  }
  // The 8 received fill the first order's 5, then the second's 3. The inner ordered select fixes
  // the sequence in which group_concat joins the shares.
  EXPECT_EQ(Text("select group_concat(gl_djh2||'='||t_sl, ' ') from (select * from tzb_wfshlist order by id)"),
            QStringLiteral("%1=5 %2=3").arg(a, b));
  ExpectWfClean(false);
}

}  // namespace
