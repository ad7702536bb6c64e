// The processed-goods receipt, scheduling and tracking windows driven as an operator would: a
// barcode and the picker fill a receipt that is saved and approved from the pending tab, the
// approval cancelled from the query tab and a whole order taken from the open-lines tab; the
// schedule's note dialog renames the manufacturing number; tracking follows it. Renders of the
// four receipt tabs, the schedule and the tracking tab.
#include "base/datamodule.h"
#include "base/numbering.h"
#include "base/progdir.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "ledger/productionpost.h"
#include "ledger/stockpost.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "forms/pickers.h"
#include "prodfixture.h"
#include "production/djgzforms.h"
#include "production/jgrkforms.h"
#include "production/jgrklogic.h"
#include "production/prodlistprint.h"
#include "production/xspcforms.h"
#include "qstringprint.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Renders go to a "screens" directory beside the program's own directory. mkpath succeeds when the
// directory already exists, so callers just append a file name to the result.
QString JrScreenDir() {
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  return dir;
}

// The templates beside the test program, as the build copies them; every preview recorded.
void InstallJrTemplates() {
  // QFile::copy does not overwrite, so when a second test calls this the templates already in
  // place stay as they are and the failed copy is ignored.
  QDir().mkpath(ProgramPath("report"));
  for (const char* t : {"cprkd", "cprkdsh", "cprkdjb", "cprkhzb", "cprkmxb", "planpd", "xspdhzb", "xspdmxb"})
    QFile::copy(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(
                    QStringLiteral("../../report/%1.qrt").arg(QLatin1String(t))),
                ProgramPath(QStringLiteral("report/%1.qrt").arg(QLatin1String(t))));
}

// The yyyy-MM-dd form is the one stored in the date columns. Its first seven characters are the
// year and month that SetUp passes to EnsureMonthStockRows.
QString TodayJr() { return QDate::currentDate().toString("yyyy-MM-dd"); }

// Builds an approved processing order for one product: the product line, its material line, then
// the header, which ApproveProcessingOrder turns into an approved document. A quantity of 5 gives
// a line cost of 50 and a material need of 5 pieces of M1, also worth 50.
void ApprovedJg(const QString& no, const QString& goods, double qty, const QString& order) {
  ExecSql("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_cb, jg_zcb, jg_zzdh, jg_bfsl, jg_rksl, pl_flag, a_name) "
          "values (?,?,?,10,?,?,0,0,'1','admin')",
          {no, goods, qty, qty * 10, order});
  // One M1 is used per piece, drawn from store 100002, where SetUp opens 100 pieces. The largest
  // case here, orders of 5 and 8, needs 13 of them.
  ExecSql("insert into tzb_scjgdpl (gl_djh, g_sn, pl_gsn, pl_sl, pl_dj, pl_cb, pl_zsl, pl_zcb, ck_sn, pl_flag, a_name) "
          "values (?,?,'M1',1,10,10,?,?,'100002','1','admin')",
          {no, goods, qty, qty * 10});
  // The header has to be the last insert before the approval, because LastInsertId must return the
  // header's id and not that of a line.
  ExecSql("insert into tzb_scjgd (gl_djh, ck_sn, de_sn, jg_scrq, jg_status, u_sn, a_name) values "
          "(?,'100001','100001',?,0,'100001','admin')",
          {no, TodayJr()});
  // A failed ASSERT leaves just this helper, not the calling test. It also requires the helper to
  // return void.
  ASSERT_EQ(ApproveProcessingOrder(LastInsertId().toLongLong(), "admin"), no);
}

class JgrkFormTest : public ::testing::Test {
protected:
  // GoogleTest builds a new fixture object for every test, so each one gets its own ProductionDb.
  // The tests rely on this when they reuse order numbers and query tables without a where clause.
  ProductionDb db;
  void SetUp() override {
    TSessionState& s = Session();
    s.ProcessingReceiptEnabled = "1";
    // With approval on save off, a saved receipt stays at status 0 and appears in the pending tab,
    // which the approval, redating and deletion steps start from.
    s.ApproveOnSave = "0";
    s.CanSeeCostPrice = true;
    db.openingStock("M1", "100002", "2025-01-01", 100, 10);
    // The opening stock is dated January 2025 while the test documents carry today's date, so the
    // rows for the current month are requested too.
    EnsureMonthStockRows(TodayJr().left(7));
    ExecSql("insert into tzb_user (u_sn, u_name, u_jy, u_cg) values ('100009', '王师傅', 0, 1)");
    ExecSql("update tzb_goods set g_sptm='690001' where g_sn='P1'");
    ExecSql("update tzb_goods set gg_name='1.2米', color_name='原木' where g_sn in ('P1','P2')");
  }
};

TEST_F(JgrkFormTest, ReceiptEnteredApprovedCancelledAndWholeOrderTaken) {
  // Both orders share the manufacturing number MO1 and differ in product and quantity, which lets
  // later checks tell them apart by 5 and 8.
  ApprovedJg("JG" + QDate::currentDate().toString("yyMMdd") + "00001", "P1", 5, "MO1");
  ApprovedJg("JG" + QDate::currentDate().toString("yyMMdd") + "00002", "P2", 8, "MO1");
  TF_Cprk f;
  f.resize(1280, 720);
  f.show();
  ASSERT_TRUE(f.btnAddOld->isEnabled());
  {
    DialogScript d;
    f.scanBarcode("690001");
    f.scanBarcode("690001");  // the same order line again
    // The first scan adds the line with quantity 1 and says nothing. The second is refused with
    // one message, so the draft still has one row.
    EXPECT_EQ(d.texts(), QStringList{kJrTwice});
  }
  ASSERT_EQ(f.gridDraft->rowCount(), 1);
  // The picker lists what is left of both orders; P2 is staged with 5 through the quantity
  // dialog, changed to 6, and taken into the receipt by the closing question's Yes.
  {
    // Declared outside the callback because the script that records the messages lives only while
    // the picker is being handled.
    QStringList shown;
    ScopedModalRunner runner([&](QDialog* dlg) {
      if (auto* add = dynamic_cast<TF_Cprk_Add*>(dlg)) {
        add->show();
        EXPECT_FALSE(add->btnZdrk->isVisible());
        EXPECT_EQ(add->grid->shownRows().size(), 2u);
        add->tkey->setText("椅");
        add->btnSearchClick();
        EXPECT_EQ(add->grid->shownRows().size(), 1u);
        // shownRows gives grid row numbers, so the row left by the search is selected by that
        // number and not assumed to be row 0.
        add->grid->setCurrentRow(add->grid->shownRows().front());
        DialogScript d;
        // The answer is queued before the picker closes. The duplicate message comes first in the
        // recorded texts and the closing question, which takes the Yes, second.
        d.answer(MsgResult::Yes);
        add->btnSeleClick();
        add->btnSeleClick();  // the same order line again
        EXPECT_EQ(add->gridStaged->rowCount(), 1);
        add->gridStaged->setCurrentRow(0);
        add->editStaged();
        EXPECT_DOUBLE_EQ(add->gridStaged->value(0, "ts_sl").toDouble(), 6);
        QCoreApplication::processEvents();
        EXPECT_TRUE(add->grab().save(JrScreenDir() + "/cprk_add.png"));
        add->reject();
        // Copied after reject, since the closing question is asked there and would otherwise be
        // absent from the list.
        shown = d.texts();
        return add->result();
      }
      // The quantity dialog opens while the picker is still being handled and arrives at this same
      // callback. It opens first with 8 and is set to 5, then with 5 and is set to 6.
      if (auto* sele = dynamic_cast<TF_Cprk_Sele*>(dlg)) {
        // A pick starts from the open quantity, a change from the staged one.
        sele->tsl->setValue(sele->quantity() == 8 ? 5 : 6);
        sele->btnOKClick();
        return sele->result();
      }
      // Any other dialog is answered as rejected, so its effect is missing from the checks that
      // follow.
      return int(QDialog::Rejected);
    });
    f.btnAddOldClick();
    EXPECT_EQ(shown, (QStringList{kJrTwice, "当前单据还未保存，是否保存？"}));
  }
  ASSERT_EQ(f.gridDraft->rowCount(), 2);
  // One P1 from the scan plus six P2 from the picker.
  EXPECT_DOUBLE_EQ(f.trksl->value(), 7);
  f.comUser->setCurrentIndex(f.comUser->findText("王师傅"));
  f.tnote->setText("第一批");
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.grab().save(JrScreenDir() + "/cprk_entry.png"));
  // Read before saving, because the save empties the draft and the later checks look up the stored
  // receipt by this number.
  const QString number = f.shownNumber();
  InstallJrTemplates();
  QStringList seen;
  SetReportViewer([&](TReport& r) {
    seen << QFileInfo(r.fileName()).baseName() + "|" + r.variable("ckName") + "|" + r.variable("uName") + "|" +
                QString::number(r.pageCount());
  });
  f.previewDraft();
  ASSERT_EQ(seen.size(), 1);
  EXPECT_EQ(seen[0], "cprkd|主仓库|王师傅|1");
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(f.btnOKClick()) << d.texts().join("|").toStdString();
  }
  // Status 0 is still pending, 100009 is the code behind the name picked in the combo box, and 7
  // is the total of both lines.
  EXPECT_EQ(Text("select sc_status||'/'||u_sn||'/'||sc_zsl from tzb_jgrkd where gl_djh=?", {number}), "0/100009/7");
  EXPECT_EQ(f.gridDraft->rowCount(), 0);

  f.cxPage->setCurrentIndex(1);
  ASSERT_EQ(f.gridPending->rowCount(), 1);
  EXPECT_EQ(f.gridPendingLines->rowCount(), 2);
  PrintProductionList("cprkdsh", f.gridPending, &f);
  EXPECT_EQ(seen.size(), 2);
  // The second field is the store name. It is blank here because the list printout sets no ckName,
  // unlike the receipt preview above.
  EXPECT_TRUE(seen.last().startsWith("cprkdsh||")) << seen.last().toStdString();
  // The viewer holds a reference to the local list, so it is removed once the previews are done.
  SetReportViewer({});
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.grab().save(JrScreenDir() + "/cprk_pending.png"));
  // The date dialog moves the receipt to yesterday under a number of that day, lines along; the
  // note drops what a name may not hold.
  const QString yesterday = QDate::currentDate().addDays(-1).toString("yyyy-MM-dd");
  const QString dayPrefix = "JR" + QDate::currentDate().addDays(-1).toString("yyMMdd");
  QString redated;
  {
    ScopedModalRunner runner([&](QDialog* dlg) {
      auto* m = dynamic_cast<TF_ModiDate*>(dlg);
      if (!m) return int(QDialog::Rejected);
      EXPECT_EQ(m->gldjh->text(), number);
      EXPECT_EQ(m->tnote->text(), "第一批");
      m->dateCg->setDateText(yesterday);
      // The dialog renumbers as soon as the date changes, so the new number can be read before
      // saving.
      redated = m->gldjh->text();
      EXPECT_TRUE(redated.startsWith(dayPrefix)) << redated.toStdString();
      m->tnote->setText(" 第一批'改 ");
      m->btnSaveClick();
      return m->result();
    });
    f.btn_DateClick();
  }
  // There is one receipt in the table, so this shows that the row itself was renumbered and
  // redated.
  EXPECT_EQ(Text("select gl_djh||'/'||sc_rq from tzb_jgrkd"), redated + "/" + yesterday);
  EXPECT_EQ(Num("select count(*) from tzb_jgrksp where gl_djh=?", {redated}), 2);
  EXPECT_FALSE(Text("select sc_note from tzb_jgrkd").contains("'"));
  // The approval below acts on the current row, so the selection must still be on the receipt
  // after its number changed.
  EXPECT_EQ(f.gridPending->value(f.gridPending->currentRow(), "gl_djh").toString(), redated);
  // The query tab starts from this date. Without moving it back, the receipt now dated yesterday
  // would fall outside the range.
  f.tdate1->setDateText(yesterday);
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    f.btnRChkClick();
    EXPECT_EQ(d.texts().size(), 1) << d.texts().join("|").toStdString();  // the question only
  }
  EXPECT_EQ(f.gridPending->rowCount(), 0);
  // Approval books the receipt into store 100001, giving the six P2 that cancelling takes back to
  // 0 further down.
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='P2' and ck_sn='100001'"), 6);

  f.cxPage->setCurrentIndex(2);
  ASSERT_EQ(f.gridQuery->rowCount(), 1);
  EXPECT_EQ(f.gridQueryLines->rowCount(), 2);
  f.rHzb->setChecked(true);
  // The same receipt is one row in the document view but two here, one for each product. Such a
  // row does not stand for a document, so cancelling is refused in this view.
  EXPECT_EQ(f.gridQuery->rowCount(), 2);
  {
    DialogScript d;
    f.btn_UnChkClick();
    EXPECT_EQ(d.texts(), QStringList{"取消审核只能在单据表进行！"});
  }
  f.rDjb->setChecked(true);
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.grab().save(JrScreenDir() + "/cprk_query.png"));
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    f.btn_UnChkClick();
  }
  EXPECT_EQ(f.gridQuery->rowCount(), 0);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='P2' and ck_sn='100001'"), 0);

  // Open lines: both orders in full again (the receipt is pending); the second order taken whole.
  f.cxPage->setCurrentIndex(3);
  ASSERT_EQ(f.gridOpen->rowCount(), 2);
  EXPECT_EQ(f.gridMaterials->rowCount(), 1);
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.grab().save(JrScreenDir() + "/cprk_open.png"));
  f.gridOpen->setCurrentRow(1);
  f.btn_Zdrk4Click();
  EXPECT_EQ(f.cxPage->currentIndex(), 0);
  ASSERT_EQ(f.gridDraft->rowCount(), 1);
  // The full 8 is taken although the pending receipt holds 6 of P2: a receipt that is not approved
  // does not reduce what is open.
  EXPECT_DOUBLE_EQ(f.gridDraft->value(0, QStringLiteral("sc_sl")).toDouble(), 8);
  // Closing with the draft: No drops it.
  DialogScript d;
  d.answer(MsgResult::No);
  f.reject();
  // Draft lines are stored in the table as they are added, before any save, so dropping the draft
  // has to delete them.
  EXPECT_EQ(Num("select count(*) from tzb_jgrksp where gl_djh=?", {f.shownNumber()}), 0);
}

TEST_F(JgrkFormTest, BarcodePanelOpensTheEditorOnTheLineItAdded) {
  ApprovedJg("JG" + QDate::currentDate().toString("yyMMdd") + "00001", "P1", 5, "MO1");
  ApprovedJg("JG" + QDate::currentDate().toString("yyMMdd") + "00002", "P2", 8, "MO1");
  ExecSql("update tzb_goods set g_sptm='690002' where g_sn='P2'");
  TF_Cprk f;
  f.show();
  QStringList opened;
  ScopedModalRunner runner([&](QDialog* dlg) {
    auto* sele = dynamic_cast<TF_Cprk_Sele*>(dlg);
    if (!sele) return int(QDialog::Rejected);
    // The label starts with the product code, so the text before the first space identifies the
    // line being edited.
    opened << sele->gname->text().section(' ', 0, 0);
    sele->tsl->setValue(3);
    sele->btnOKClick();
    return sele->result();
  });
  f.scanBarcode("690001");
  // With the option off, a scan adds its line with quantity 1 and opens no dialog.
  EXPECT_TRUE(opened.isEmpty());
  f.barcode->actOpenEditor->setChecked(true);
  // P1 is made current on purpose. The editor opening on P2 then shows that it follows the line
  // just added and not the earlier selection.
  f.gridDraft->setCurrentRow(0);
  f.scanBarcode("690002");
  EXPECT_EQ(opened, QStringList{"P2"});
  // The inner select passes the lines on in the order they were added. P1 keeps the scanned 1, and
  // P2 has the 3 entered in the dialog.
  EXPECT_EQ(Text("select group_concat(g_sn||':'||sc_sl, ';') from (select * from tzb_jgrksp order by id)"), "P1:1;P2:3");
}

TEST_F(JgrkFormTest, ReceiptAndListsPrintInTheirTemplates) {
  ApprovedJg("JG" + QDate::currentDate().toString("yyMMdd") + "00001", "P1", 5, "MO1");
  const qint64 id2 = qint64(Num("select id2 from tzb_scjgdlb"));
  // Two receipts are drawn from one order line, 3 and then 1, which stays within the ordered 5.
  // Each round saves its receipt before the next asks for a number.
  for (const double qty : {3.0, 1.0}) {
    const TJrAddResult a =
        AddJrLine(NextDocNoToday("tzb_jgrkd", "gl_djh", "JR"), id2, 1, qty, TodayJr());
    ASSERT_TRUE(a.refusal.isEmpty()) << a.refusal.toStdString();
    // SaveJr and ApproveJr return a refusal text, so empty means success.
    ASSERT_TRUE(SaveJr({a.number, TodayJr(), "100001", "100009", {}}, false).isEmpty());
    // Picks the receipt of 3 for approval and leaves the receipt of 1 pending, so both the pending
    // and the query tab have one row.
    if (qty > 2) ASSERT_TRUE(ApproveJr(a.number).isEmpty());
  }
  TF_Cprk f;
  f.show();
  InstallJrTemplates();
  QStringList seen;
  SetReportViewer([&](TReport& r) {
    seen << QFileInfo(r.fileName()).baseName() + "|" + r.variable("date1") + "|" + QString::number(r.pageCount());
  });
  f.cxPage->setCurrentIndex(1);
  ASSERT_EQ(f.gridPending->rowCount(), 1);
  // The saved receipt prints its number, its line with the order's manufacturing number, and
  // no partner.
  QStringList texts;
  // Replaces the first viewer for a single printout to collect the text of every item on its
  // pages. The earlier viewer is set again afterwards and goes on filling the same list.
  SetReportViewer([&](TReport& r) {
    for (const TPreparedPage& p : r.pages())
      for (const TPreparedItem& i : p.items) texts << i.text;
  });
  const QString pending = f.gridPending->value(0, "gl_djh").toString();
  f.gridPending->onDoubleClick(0);
  const QString printed = texts.join('|');
  for (const QString& part : {"单据号：" + pending, QString("P1"), QString("JG") + QDate::currentDate().toString("yyMMdd") + "00001",
                              QString("MO1"), QString("经办人：王师傅")})
    EXPECT_TRUE(printed.contains(part)) << part.toStdString() << " in " << printed.toStdString();
  SetReportViewer([&](TReport& r) {
    seen << QFileInfo(r.fileName()).baseName() + "|" + r.variable("date1") + "|" + QString::number(r.pageCount());
  });
  f.printPendingList();
  f.cxPage->setCurrentIndex(2);
  const QString from = f.tdate1->dateText();
  for (QRadioButton* view : {f.rDjb, f.rHzb, f.rMxb}) {
    view->setChecked(true);
    // Just the approved receipt is listed, and with a single line it gives one row in each of the
    // three views.
    ASSERT_EQ(f.gridQuery->rowCount(), 1);
    f.printQueryList();
  }
  SetReportViewer({});
  // The pending list prints no start date, so its middle field is empty. The three query views
  // print theirs, in the order the buttons were checked.
  EXPECT_EQ(seen, (QStringList{"cprkdsh||1", "cprkdjb|" + from + "|1", "cprkhzb|" + from + "|1",
                               "cprkmxb|" + from + "|1"}));
  // The pending receipt deleted from its list takes its lines along; the approved one stays.
  f.cxPage->setCurrentIndex(1);
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    f.btn_DeleClick();
    EXPECT_EQ(d.texts(), QStringList{"您确定要删除“待审核”单据吗！"});
  }
  EXPECT_EQ(f.gridPending->rowCount(), 0);
  EXPECT_EQ(Num("select count(*) from tzb_jgrksp where gl_djh=?", {pending}), 0);
  EXPECT_EQ(Num("select count(*) from tzb_jgrkd where sc_status=1"), 1);
}

TEST_F(JgrkFormTest, ScheduleNoteAndTrackingRenders) {
  db.addCustomer("200001", "甲公司");
  const QString day = TodayJr();
  ExecSql("insert into tzb_lsxsd (gl_djh, ls_fdmc, ls_status, ls_xsrq, kh_sn, ck_sn, u_sn) values "
          "('XS250301001','MO1',1,?,'200001','100001','100009'), ('XS250301002','MO2',1,?,'200001','100001','100009')",
          {day, day});
  ExecSql("insert into tzb_lsxssp (gl_djh, g_sn, ls_sl, ls_cksl, ls_qxsl, ls_dhbz, dw_name) values "
          "('XS250301001','P1',5,0,0,0,'张'), ('XS250301001','P2',2,0,0,0,'把'), ('XS250301002','P1',1,0,0,0,'张')");
  // Gives every sales line a distinct id2 equal to its own id.
  ExecSql("update tzb_lsxssp set id2=id");
  ExecSql("insert into tzb_planpd (gl_djh, plan_up, plan_down, plan_flag) values ('XS250301001','上移','下移',0), "
          "('XS250301002','上移','下移',0)");
  // The starting order is the order of insertion, so XS250301001 stands first until it is moved.
  ExecSql("update tzb_planpd set plan_sort=id");
  // This order carries the same MO1 as the first sales document, so the rename below has a
  // processing line to follow.
  ApprovedJg("JG" + QDate::currentDate().toString("yyMMdd") + "00001", "P1", 5, "MO1");

  TF_Xspd x;
  x.resize(1280, 700);
  x.show();
  // The schedule has a row for each sales line: two for the first document and one for the second.
  ASSERT_EQ(x.gridPlan->rowCount(), 3);
  // A click in "下移" moves the first document below the second.
  x.cellClicked(0, "plan_down");
  EXPECT_EQ(x.gridPlan->value(0, QStringLiteral("gl_djh")).toString(), "XS250301002");
  // After the move the second document takes row 0 and the first takes rows 1 and 2, so row 1
  // selects the MO1 document. The dialog's check of MO1 confirms it.
  x.gridPlan->setCurrentRow(1);
  {
    ScopedModalRunner runner([](QDialog* dlg) {
      auto* bz = dynamic_cast<TF_Xspd_Bz*>(dlg);
      if (!bz) return int(QDialog::Rejected);
      EXPECT_EQ(bz->tfdmc->text(), "MO1");
      bz->tfdmc->setText("MO9");
      bz->tnote->setText("加急");
      bz->btnOKClick();
      return bz->result();
    });
    x.btn_ModiClick();
  }
  EXPECT_EQ(Text("select jg_zzdh from tzb_scjgdlb"), "MO9");
  // The grid is still on the edited document after the dialog, which the closing step below
  // depends on because it acts on the current row.
  EXPECT_EQ(x.gridPlan->value(x.gridPlan->currentRow(), QStringLiteral("gl_djh")).toString(), "XS250301001");
  QCoreApplication::processEvents();
  EXPECT_TRUE(x.grab().save(JrScreenDir() + "/xspd.png"));
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    x.btn_QxspClick();  // one line of the current document closed
  }
  EXPECT_EQ(x.gridPlan->rowCount(), 2);
  x.cxPage->setCurrentIndex(1);
  // Three lines were scheduled; the one closed has left the plan and is now in the history.
  EXPECT_EQ(x.gridHistory->rowCount(), 1);

  TF_Cpzz t;
  t.resize(1280, 700);
  t.show();
  ASSERT_EQ(t.gridSales->rowCount(), 2);
  // The row is searched by document number because the order of the sales list is not assumed.
  for (int r = 0; r < t.gridSales->rowCount(); ++r)
    if (t.gridSales->value(r, QStringLiteral("gl_djh")).toString() == "XS250301001") t.gridSales->setCurrentRow(r);
  // Both lines are still listed here, including the one closed in the schedule.
  EXPECT_EQ(t.gridLines->rowCount(), 2);
  t.btn_CkmxClick();
  EXPECT_EQ(t.cxPage->currentIndex(), 1);
  // The renamed number is carried into the search box of the tracking tab, so the tracking finds
  // sales and processing lines under MO9.
  EXPECT_EQ(t.tkey2->text(), "MO9");
  ASSERT_EQ(t.gridTrack->rowCount(), 3);  // two sales lines and the processing line
  EXPECT_EQ(t.gridTrack->value(2, QStringLiteral("djlx")).toString(), "产品加工");
  QCoreApplication::processEvents();
  EXPECT_TRUE(t.grab().save(JrScreenDir() + "/cpzz_track.png"));
}

}  // namespace
