// The outsourcing query and the repair register on screen: each tab searched and rendered, a
// refused cancel that leaves the list as it was, an accepted one that refreshes it, the material
// return from the documents view, and the register's take-back dialog.
#include "outsourcing/fcwxforms.h"
#include "outsourcing/fcwxlogic.h"
#include "outsourcing/wfcxforms.h"
#include "document/docwidgets.h"
#include "base/progdir.h"
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "platform/widgets.h"
#include "wfjgfixture.h"

#include <QCoreApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>

namespace {

// Returns the folder for the captures and creates it on the way. mkpath also creates missing
// parents and succeeds when the folder is already there, so any capture can be the first one;
// without the folder, saving an image would return false and fail its check.
QString WfcxScreenDir() {
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  return dir;
}

// One form and one database run through all the steps, so their order matters: the refused cancel
// needs the order approved and received, the return needs P2 still open, and the accepted cancel
// comes last because it empties the list.
TEST(WfcxForm, TabsSearchCancelReturnAndRender) {
  OutsourcingDb db;
  OutsourcingDb::stage("P1", 5, 4);
  OutsourcingDb::stage("P2", 4, 2.5, "100001");
  const QString a = OutsourcingDb::save(OutsourcingDb::commit("WF250310001")).number;
  ASSERT_EQ(OutsourcingDb::approve(a), ApproveOutcome::Approved);
  const QString today = QDate::currentDate().toString("yyyy-MM-dd");
  // The test leaves the date range as the form opens it, so both order lines are dated today to
  // fall inside it.
  ExecSql("update tzb_wfjgd set wf_fdrq=?", {today});
  // An approved receipt names the order: its cancel is refused.
  ExecSql("insert into tzb_wfshd (gl_djh, gl_djh2, id2, g_sn, ck_sn, ws_shrq, ws_sl, ws_status, ghs_sn) select "
          "'WS250315001', gl_djh, id2, g_sn, '100001', ?, 1, 1, 'G1' from tzb_wfjgd where g_sn='P1'",
          {today});

  TF_Wfcx f;
  f.show();
  QCoreApplication::processEvents();
  TDocQueryTab* t1 = f.tabs[0];
  // The list has a row for each order line, not for each order: one order with P1 and P2 gives two
  // rows.
  ASSERT_EQ(t1->gridDocuments->rowCount(), 2);
  t1->gridDocuments->setCurrentRow(0);
  QCoreApplication::processEvents();
  EXPECT_GT(t1->gridDocLines->rowCount(), 0);
  EXPECT_TRUE(f.grab().save(WfcxScreenDir() + "/wfcx_orders.png"));
  {
    // The copy menu puts the order number and the product code on the clipboard.
    QMenu menu;
    // The handler fills a local menu directly, so no popup opens and waits. The actions are
    // triggered by position, which also fixes their order.
    t1->gridDocuments->onContextMenu(menu, 0);
    ASSERT_EQ(menu.actions().size(), 2);
    menu.actions().at(0)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), a);
    menu.actions().at(1)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), t1->gridDocuments->currentValue("g_sn").toString());
  }
  {
    // The script answers the message boxes only within this block. The refusal is looked for among
    // all the texts shown, so it need not be in the last box.
    DialogScript script;
    script.answer(MsgResult::Yes);
    script.answer(MsgResult::Yes);
    f.btn_UnChkClick(0);
    EXPECT_TRUE(script.texts().join('|').contains("该单据已经收货，不能取消审核！")) << script.texts().join('|').toStdString();
  }
  // After the refusal both lines are still listed and both still carry status 1.
  EXPECT_EQ(t1->gridDocuments->rowCount(), 2);
  EXPECT_EQ(Text("select count(*) from tzb_wfjgd where wf_status=1"), "2");

  // The material return of the focused line, then the line shows its returned quantity.
  const int p2 = t1->gridDocuments->value(0, "g_sn").toString() == "P2" ? 0 : 1;
  // The row order is not assumed: with two rows, P2 is in row 1 whenever it is not in row 0. The
  // return works on the focused row, so the focus must be set first.
  t1->gridDocuments->setCurrentRow(p2);
  {
    DialogScript script;
    script.answer(MsgResult::Yes);
    f.btn_BackClick();
  }
  // Nothing of P2 was received, so its whole quantity goes back: 4 - 0 = 4. The receipt above
  // names P1 only.
  EXPECT_DOUBLE_EQ(Num("select wf_thsl from tzb_wfjgd where g_sn='P2'"), 4);
  // The row is found by its product, since the refreshed list may be ordered differently. If P2 is
  // missing, shown stays false and the check fails.
  bool shown = false;
  for (int r = 0; r < t1->gridDocuments->rowCount(); ++r)
    if (t1->gridDocuments->value(r, "g_sn").toString() == "P2")
      shown = t1->gridDocuments->value(r, "wf_thsl").toDouble() == 4;
  EXPECT_TRUE(shown);

  // Tabs 1 and 2 have three views, tabs 3 and 4 have two. Each view is opened once, then tab 1 is
  // left on its summary and the others on their first view for the capture.
  for (int t = 1; t < 5; ++t) {
    f.cxPage->setCurrentIndex(t);
    for (int v = 0; v < (t >= 3 ? 2 : 3); ++v) f.tabs[t]->views->setCurrentIndex(v);
    f.tabs[t]->views->setCurrentIndex(t == 1 ? 1 : 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.grab().save(WfcxScreenDir() + QString("/wfcx_tab%1.png").arg(t + 1)));
  }
  EXPECT_EQ(f.tabs[1]->gridSummary->rowCount(), 2);  // P1 and P2, pending
  EXPECT_EQ(f.tabs[3]->gridDocuments->rowCount(), 2);

  // Every view prints in its own template with its rows and the range.
  QDir().mkpath(ProgramPath("report"));
  for (const char* name : {"wfjgdjb", "wfjghzb", "wfjgmxb", "wfshdjb", "wfshdshhz", "wfshdshmx", "wftzdjb", "wftzhzb",
                           "wftzmxb", "wfjgbmcp", "wfjgbmcl", "wfjgcscp", "wfjgcscl"})
    ASSERT_TRUE(QFile::copy(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath("../../report/") + name + ".qrt",
                            ProgramPath(QStringLiteral("report/") + name + ".qrt")));
  QStringList printed;
  SetReportViewer([&](TReport& r) {
    // Each print leaves one entry of template name, page count, start date and number of warnings,
    // such as wfjgdjb:1:, the date, then :0. The checks below compare these entries.
    printed << QFileInfo(r.fileName()).baseName() + ":" + QString::number(r.pageCount()) + ":" + r.variable("date1") +
                   ":" + QString::number(r.warnings().size());
    if (printed.size() == 1) r.pageImage(0, 100).save(WfcxScreenDir() + "/wfcx_print_orders.png");
  });
  for (int t = 0; t < 5; ++t) {
    f.cxPage->setCurrentIndex(t);
    for (int v = 0; v < (t >= 3 ? 2 : 3); ++v) {
      f.tabs[t]->views->setCurrentIndex(v);
      // The script has no answers queued: a print that raises any message box fails the check
      // below.
      DialogScript none;
      f.btn_PrinClick(t);
      EXPECT_TRUE(none.shown().empty()) << none.lastText().toStdString();
    }
  }
  // The viewer holds a reference to the local list printed, so it is taken out before the list
  // goes out of scope.
  SetReportViewer({});
  const QString from = f.tabs[0]->dateFrom->date().toString("yyyy-MM-dd");
  // Three tabs with three views and two tabs with two make 3 * 3 + 2 * 2 = 13 prints, one for each
  // template copied above.
  ASSERT_EQ(printed.size(), 13) << printed.join('|').toStdString();
  for (const QString& p : printed) EXPECT_TRUE(p.endsWith(":1:" + from + ":0")) << p.toStdString();
  EXPECT_TRUE(printed.first().startsWith("wfjgdjb:"));

  // Receipt gone: the cancel is accepted and the list is read again.
  ExecSql("delete from tzb_wfshd");
  // The print loop left this tab on its last view, index 2, so the first cancel below is refused
  // for the view alone.
  f.cxPage->setCurrentIndex(0);
  {
    DialogScript script;  // only from the documents view
    f.btn_UnChkClick(0);
    EXPECT_EQ(script.lastText(), "取消审核操作只能在“单据表”进行。");
  }
  // The cancel takes the focused row of the documents view, so both the view and the row are set
  // again.
  t1->views->setCurrentIndex(0);
  t1->gridDocuments->setCurrentRow(0);
  {
    DialogScript script;
    for (int i = 0; i < 3; ++i) script.answer(MsgResult::Yes);
    f.btn_UnChkClick(0);
  }
  EXPECT_EQ(Text("select count(*) from tzb_wfjgd where wf_status=1"), "0");
  // The cancel takes the whole order, so P1 and P2 both leave the list although only one row was
  // focused.
  EXPECT_EQ(t1->gridDocuments->rowCount(), 0);
  ExpectWfClean(false);
}

// Five pieces are sent for repair and two are taken back, so the first page must keep 5 - 2 = 3
// and the second page must show 2.
TEST(FcwxForm, TakeBackDialogAndRender) {
  OutsourcingDb db;
  db.addCustomer("K1", "张三商店");
  const QString today = QDate::currentDate().toString("yyyy-MM-dd");
  ASSERT_EQ(AddRepairRecord({"K1", "P1", 5, today, "外壳破损"}), "");
  TF_Fcwxgl f;
  f.show();
  QCoreApplication::processEvents();
  ASSERT_EQ(f.grid[0]->rowCount(), 1);
  EXPECT_TRUE(f.grab().save(WfcxScreenDir() + "/fcwxgl.png"));
  f.grid[0]->setCurrentRow(0);
  // The runner stands in for the user while the modal dialog is open, so it must exist before the
  // button is clicked. Any other dialog is rejected, and the quantities checked afterwards would
  // then not match.
  ScopedModalRunner runner([](QDialog* d) {
    auto* e = dynamic_cast<TF_Fcwxgl_Edit*>(d);
    if (!e) return int(QDialog::Rejected);
    // 6 is more than the 5 sent: the click returns false, and the same dialog then takes a
    // corrected quantity.
    e->tsl->setText("6");
    DialogScript refused;
    EXPECT_FALSE(e->btnOKClick());
    EXPECT_EQ(refused.lastText(), "取回数量不能大于返厂数量！");
    e->tsl->setText("2");
    EXPECT_TRUE(e->btnOKClick());
    return e->result();
  });
  f.btn_QuhuiClick();
  // A partial take-back reduces the record and keeps it in the list.
  ASSERT_EQ(f.grid[0]->rowCount(), 1);
  EXPECT_DOUBLE_EQ(f.grid[0]->value(0, "wx_sl").toDouble(), 3);
  f.cxPage->setCurrentIndex(1);
  QCoreApplication::processEvents();
  ASSERT_EQ(f.grid[1]->rowCount(), 1);
  EXPECT_DOUBLE_EQ(f.grid[1]->value(0, "wx_sl").toDouble(), 2);
  EXPECT_TRUE(f.grab().save(WfcxScreenDir() + "/fcwxgl_back.png"));
}

}  // namespace
