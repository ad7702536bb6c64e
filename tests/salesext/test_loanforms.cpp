// The loan window, its goods picker and line dialog, driven offscreen.
#include "ledger/ledgercheck.h"
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "forms/pickers.h"
#include "document/partnerpanel.h"
#include "salesext/loanfixture.h"
#include "salesext/loanforms.h"
#include "salesext/loansettleforms.h"
#include "salesext/loansettle.h"
#include "salesext/loanquery.h"
#include <QRadioButton>
#include <QCheckBox>
#include "platform/widgets.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Fixture for the loan window tests: each test gets its own LoanDb, then works the real forms by
// calling their click handlers. Dialogs those handlers open are answered by a modal runner,
// message boxes by a DialogScript, so either must be in place before the click that needs it.
// Results are checked twice, in the grids and in the tables behind them. Screenshots and PDFs go
// to the screens folder.
class LoanForm : public ::testing::Test {
protected:
  LoanDb db;
  // Saves leave a loan pending unless a test sets ApproveOnSave to "1" itself, as the settlement
  // tests do before they lend.
  LoanForm() {
    Session().ApproveOnSave = "0";
    ExecSql("update tzb_khxx set kh_lxr='王经理', kh_tele='0571-88886666' where kh_sn='K1'");
  }
  // A modal runner that picks the goods in the picker, each through the line dialog with the
  // values given, and confirms.
  struct Pick {
    QString goods;
    double qty, rent, deposit;
  };
  // The list is captured by value because the runner is called after this function has returned. A
  // dialog other than the goods picker is rejected, so an unexpected one ends at once and the
  // caller's row checks show that nothing was picked.
  static ModalRunner PickGoods(QList<Pick> picks) {
    return [picks](QDialog* d) {
      auto* picker = dynamic_cast<TF_Khjhgl_Add*>(d);
      if (!picker) return int(QDialog::Rejected);
      picker->show();
      for (const Pick& p : picks) {
        // Installed before btnSeleClick, which opens the line dialog, and alive for one pass of
        // the loop, so each goods item is entered with its own quantity, rent and deposit.
        ScopedModalRunner inner([p](QDialog* dd) {
          auto* line = dynamic_cast<TF_Khjhgl_Sele*>(dd);
          if (!line) return int(QDialog::Rejected);
          line->tsl->setValue(p.qty);
          line->tzj->setValue(p.rent);
          line->tyj->setValue(p.deposit);
          line->btnOKClick();
          return line->result();
        });
        // The row is found by goods code, not by position. A code that the grid does not list
        // leaves the current row where it was, so a pick has to name goods the picker shows.
        for (int r = 0; r < picker->gridGoods->rowCount(); ++r)
          if (picker->gridGoods->value(r, "g_sn").toString() == p.goods) picker->gridGoods->setCurrentRow(r);
        picker->btnSeleClick();
      }
      picker->btnOKClick();
      picker->hide();
      return picker->result();
    };
  }
  static QString screens() {
    const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
    QDir().mkpath(dir);
    return dir;
  }
  // Runs a print with the shipped templates in the program's report folder and the preview
  // exported to PDF; returns the PDF's text without white space.
  static QString printedText(const QStringList& templates, const std::function<void()>& print) {
    // Cutting the last path component leaves the folder: "/app/report/khjh.qrt" gives
    // "/app/report". Any template name would do here.
    const QString folder = QDir(ReportTemplatePath("khjh")).absolutePath().section('/', 0, -2);
    QDir().mkpath(folder);
    const QDir source = QFileInfo(QStringLiteral(__FILE__)).absoluteDir();
    for (const QString& t : templates) {
      // QFile::copy does not overwrite, so a template left in the folder has to go first or the
      // copy fails.
      QFile::remove(folder + "/" + t + ".qrt");
      // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
      // returning QString cannot do.
      EXPECT_TRUE(QFile::copy(source.absoluteFilePath("../../report/" + t + ".qrt"), folder + "/" + t + ".qrt"));
    }
    const QString pdf = screens() + "/khjh_list.pdf";
    // All calls share one PDF name. Removing the old file keeps an earlier print from passing as
    // the result of this one.
    QFile::remove(pdf);
    // The viewer holds a reference to the local pdf path, so it must be reset before this function
    // returns.
    SetReportViewer([&](TReport& r) { r.exportPdf(pdf); });
    print();
    SetReportViewer({});
    for (const QString& t : templates) QFile::remove(folder + "/" + t + ".qrt");
    // No PDF means that the print never reached the viewer. The empty text then fails the callers'
    // contains checks.
    if (!QFile::exists(pdf)) return {};
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    EXPECT_TRUE(p.waitForFinished(30000));
    // The layout mode pads columns with blanks and breaks lines, so all white space is dropped;
    // expected texts must be written without any, as in "共1条记录".
    return QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression("\\s+"));
  }
  // Answers the save question with Yes. A failed ASSERT here leaves only this helper, and the
  // calling test runs on; the dialog texts in the message tell why the save was refused.
  static void savePending(TF_Khjhgl& f) {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(f.btnOKClick()) << d.texts().join("|").toStdString();
  }
};

// The first loan is saved so that the pending tab has a row; the second stays a draft so that the
// entry tab has two. Each screenshot is thus taken with data in the grids.
TEST_F(LoanForm, EntryAndPendingTabsRenderWithRows) {
  TF_Khjhgl f;
  f.show();
  f.tnote->setText("展会借用三天");
  {
    ScopedModalRunner run(PickGoods({{"G1", 2, 1.5, 300}}));
    f.btnAddOldClick();
  }
  savePending(f);
  {
    ScopedModalRunner run(PickGoods({{"G1", 3, 2, 500}, {"G2", 1, 0.5, 80}}));
    f.btnAddOldClick();
  }
  ASSERT_EQ(f.cxGridView->rowCount(), 2);
  EXPECT_FALSE(f.comCk->isEnabled());  // locked while there are lines
  EXPECT_EQ(f.cxGridView->value(0, "jh_kmmc").toString(), "现金");
  // Lets queued layout and paint events run before the window is grabbed.
  QCoreApplication::processEvents();
  ASSERT_TRUE(f.grab().save(screens() + "/khjh_entry.png"));
  f.pages->setCurrentIndex(1);
  QCoreApplication::processEvents();
  ASSERT_EQ(f.cxGrid2View->rowCount(), 1);
  EXPECT_EQ(f.cxGrid3View->rowCount(), 1);
  ASSERT_TRUE(f.grab().save(screens() + "/khjh_pending.png"));
  DialogScript d;
  d.answer(MsgResult::No);  // close: the draft is dropped
  f.hide();
  EXPECT_TRUE(f.FormClose());
}

// Moving a pending loan to another day must carry its lines along and free its old number, which
// the entry tab then takes up again.
TEST_F(LoanForm, PendingDateChangeRenumbersAndGivesTheEntryAFreshNumber) {
  TF_Khjhgl f;
  f.show();
  {
    ScopedModalRunner run(PickGoods({{"G1", 1, 0, 0}}));
    f.btnAddOldClick();
  }
  const QString saved = f.shownNumber();
  savePending(f);
  const QString entry = f.shownNumber();
  // The save used up the shown number, so the entry has already moved on to the next one.
  EXPECT_NE(entry, saved);
  f.pages->setCurrentIndex(1);
  f.btnSearch2Click();
  ASSERT_EQ(f.pending->selectedNumber(), saved);
  const QString yesterday = QDate::currentDate().addDays(-1).toString("yyyy-MM-dd");
  {
    // Stands in for the user in the date dialog: yesterday's date and a new note, then save.
    ScopedModalRunner run([&](QDialog* d) {
      auto* m = dynamic_cast<TF_ModiDate*>(d);
      m->dateCg->setDateText(yesterday);
      m->tnote->setText("改期");
      m->btnSaveClick();
      return m->result();
    });
    f.btn_DateClick();
  }
  const QString moved = f.pending->selectedNumber();
  // The number carries the document date as yyMMdd after "JH": a loan moved to 2025-01-09 starts
  // with JH250109.
  EXPECT_TRUE(moved.startsWith("JH" + QDate::currentDate().addDays(-1).toString("yyMMdd"))) << moved.toStdString();
  EXPECT_EQ(RowCount("tzb_khjhsp", "gl_djh=?", {moved}), 1);
  EXPECT_EQ(Text("select jh_note from tzb_khjh where gl_djh=?", {moved}), "改期");
  // The entry shows the first free number of today again.
  EXPECT_EQ(f.shownNumber(), saved);
  f.hide();
}

TEST_F(LoanForm, ApproveFromPendingTabAndPrintToPdf) {
  TF_Khjhgl f;
  f.show();
  {
    ScopedModalRunner run(PickGoods({{"G2", 2, 1, 50}}));
    f.btnAddOldClick();
  }
  const QString no = f.shownNumber();
  savePending(f);
  f.pages->setCurrentIndex(1);
  f.btnSearch2Click();
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    f.btnRCheckClick();
  }
  EXPECT_EQ(Num("select jh_status from tzb_khjh where gl_djh=?", {no}), 1);
  EXPECT_EQ(f.cxGrid2View->rowCount(), 0);
  // The fixture stocks 3 of G2 and the approval takes out the 2 lent, which leaves 1.
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G2' and ck_sn='100001'"), 1);
  EXPECT_TRUE(CheckLedgers().isEmpty());

  // The stored loan-out in the preview, exported to PDF.
  const QString folder = QDir(ReportTemplatePath("khjh")).absolutePath().section('/', 0, -2);
  QDir().mkpath(folder);
  const QString src = QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath("../../report/khjh.qrt");
  ASSERT_TRUE(QFile::copy(src, folder + "/khjh.qrt"));
  const QString pdf = screens() + "/khjh.pdf";
  QFile::remove(pdf);
  SetReportViewer([&](TReport& r) { r.exportPdf(pdf); });
  PreviewStoredDoc("khjh", no, "khjh", "khjh");
  SetReportViewer({});
  // Removed right after the preview, so that a failing check on the text below cannot leave the
  // template behind.
  QFile::remove(folder + "/khjh.qrt");
  QProcess p;
  p.start("pdftotext", {"-layout", pdf, "-"});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString text = QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression("\\s+"));
  EXPECT_TRUE(text.contains("借货")) << text.toStdString();
  EXPECT_TRUE(text.contains(no)) << text.toStdString();
  EXPECT_TRUE(text.contains("音箱")) << text.toStdString();
  f.hide();
}

TEST_F(LoanForm, LineDialogRefusesAndPickerCloseQuestion) {
  TF_Khjhgl f;
  f.show();
  TLoanTarget t{false, f.shownNumber(), "100001", LoanDb::date()};
  TF_Khjhgl_Sele dlg(LoanLineMode::Add, "G1", 0, t);
  EXPECT_EQ(dlg.facts.stock->text().toDouble(), 10);
  EXPECT_EQ(dlg.tsl->value(), 1);
  EXPECT_EQ(dlg.comYhzh->currentText(), "现金");
  {
    DialogScript d;
    dlg.tyj->setValue(-5);
    // The refusal comes before anything is written, hence the empty staging table.
    dlg.btnOKClick();
    EXPECT_EQ(d.lastText(), "租金和押金不能小于0，重新输入！");
    EXPECT_EQ(RowCount("tzb_tempspxf"), 0);
  }
  // The picker closed with staged rows asks; No drops them and writes nothing.
  TF_Khjhgl_Add picker(t);
  picker.show();
  {
    // Accepts the line dialog with its opening values, which stages one row for the picker's
    // current goods.
    ScopedModalRunner run([](QDialog* d) {
      auto* line = dynamic_cast<TF_Khjhgl_Sele*>(d);
      line->btnOKClick();
      return line->result();
    });
    picker.btnSeleClick();
  }
  EXPECT_EQ(picker.gridStaged->rowCount(), 1);
  DialogScript d;
  d.answer(MsgResult::No);
  // reject() is the way a QDialog is left by Esc or its close box, so this covers leaving the
  // picker without its OK button.
  picker.reject();
  EXPECT_EQ(d.lastText(), "所选商品还未保存，是否保存？");
  EXPECT_EQ(RowCount("tzb_tempspxf"), 0);
  EXPECT_EQ(RowCount("tzb_khjhsp"), 0);
  f.hide();
}

// Follows one G1 line through its settlement: 4 lent, 1 given back, the remaining 3 turned into a
// sale. The loan is approved on save because only goods that are out can be settled.
TEST_F(LoanForm, ReturnAndConversionDialogsRenderAndSave) {
  Session().ApproveOnSave = "1";
  TF_Khjhgl f;
  f.show();
  {
    ScopedModalRunner run(PickGoods({{"G1", 4, 2, 100}, {"G2", 2, 1, 0}}));
    f.btnAddOldClick();
  }
  const QString no = f.shownNumber();
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(f.btnOKClick());
  }
  f.hide();
  const qint64 g1 = qint64(Num("select id from tzb_khjhsp where gl_djh=? and g_sn='G1'", {no}));
  TF_Khjhgl_Hh hh(OpenLoanLines(no), "甲公司", "主仓库");
  hh.show();
  ASSERT_EQ(hh.cxGrid1View->rowCount(), 2);
  QCoreApplication::processEvents();
  ASSERT_TRUE(hh.grab().save(screens() + "/khjh_return.png"));
  // A date change renumbers the return, and the staged lines print under the new number.
  hh.tdate->setDate(QDate::currentDate().addDays(-1));
  const QString renumbered = hh.gldjh->text();
  EXPECT_TRUE(renumbered.startsWith("HH" + QDate::currentDate().addDays(-1).toString("yyMMdd"))) << renumbered.toStdString();
  EXPECT_EQ(Num("select count(*) from tzb_khjhsptmp where gl_djh<>?", {renumbered}), 0);
  EXPECT_EQ(hh.cxGrid1View->value(0, "gl_djh").toString(), renumbered);
  // Back to today before the save: the rent checked below is counted for one day.
  hh.tdate->setDate(QDate::currentDate());
  // One line taken out of the return; the quantity of the other lowered in its line dialog.
  hh.cxGrid1View->setCurrentRow(1);
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    hh.btnDelClick();
  }
  hh.cxGrid1View->setCurrentRow(0);
  {
    ScopedModalRunner run([](QDialog* dd) {
      auto* s = dynamic_cast<TF_Khjhgl_Hh_Sele*>(dd);
      s->tsl->setText("1");
      // The change handler is called by hand after the text is set, so that rent and refund are
      // worked out before they are read.
      s->tslChange();
      EXPECT_DOUBLE_EQ(s->tzzj->value(), 2);   // 1 day, 1 unit, 2 a day
      // The line's whole deposit less the rent, 100 − 2 = 98, although only 1 of the 4 units comes
      // back.
      EXPECT_DOUBLE_EQ(s->tthyj->value(), 98);
      s->btnOKClick();
      return s->result();
    });
    hh.btnModiClick();
  }
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    hh.btnOKClick();
    ASSERT_FALSE(hh.savedNumber().isEmpty()) << d.texts().join("|").toStdString();
  }
  hh.hide();
  EXPECT_DOUBLE_EQ(Num("select jh_hhsl from tzb_khjhsp where id=?", {g1}), 1);

  TF_Khjhgl_Xs xs(g1);
  xs.show();
  // The dialog offers what is still out: 4 lent − 1 returned = 3.
  EXPECT_EQ(xs.jh_xssl->text(), "3");
  EXPECT_TRUE(xs.chkZj->isChecked());
  xs.tdj->setText("50");
  xs.tdjChange();
  // 3 units at the price of 50 just entered.
  EXPECT_DOUBLE_EQ(xs.tyfje->value(), 150);
  xs.chkZj->setChecked(false);
  xs.chkZjClick();
  EXPECT_DOUBLE_EQ(xs.tyj->value(), 6);  // 3 units · 2 · 1 day
  QCoreApplication::processEvents();
  ASSERT_TRUE(xs.grab().save(screens() + "/khjh_convert.png"));
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    xs.btnOKClick();
    ASSERT_FALSE(xs.savedNumber().isEmpty()) << d.texts().join("|").toStdString();
  }
  xs.hide();
  EXPECT_DOUBLE_EQ(Num("select jh_xssl from tzb_khjhsp where id=?", {g1}), 3);
  // The sale stores the goods' 150 alone; the rent of 6 is not added to it.
  EXPECT_EQ(Text("select ls_yfje from tzb_lsxsd where gl_djh=?", {xs.savedNumber()}), "150");
  EXPECT_TRUE(CheckLedgers().isEmpty());
}

// One loan goes through the query tab: listed, filtered, returned whole, and the return cancelled.
// The blocks build on each other's state, so their order matters.
TEST_F(LoanForm, QueryTabListsSettlesAndCancels) {
  Session().ApproveOnSave = "1";
  TF_Khjhgl f;
  f.show();
  {
    ScopedModalRunner run(PickGoods({{"G1", 4, 1, 20}, {"G2", 1, 0, 0}}));
    f.btnAddOldClick();
  }
  const QString no = f.shownNumber();
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(f.btnOKClick());
  }
  f.pages->setCurrentIndex(2);
  TLoanQueryTab* t = f.cxTab3;
  t->search();
  ASSERT_EQ(t->documents->rowCount(), 1);
  EXPECT_EQ(t->lines->rowCount(), 2);
  {
    DialogScript d;
    // The document table is showing, and a conversion needs a single line, so the click is
    // refused.
    t->btn_JzxsClick();
    EXPECT_EQ(d.lastText(), "商品还货操作只能在“明细表”进行。");
  }
  // The shown list printed: the loan document table with its kind in the title.
  {
    const QString text = printedText({"khjhdjb"}, [&] { t->btn_Prin3Click(); });
    EXPECT_TRUE(text.contains("客户借货单据表")) << text.toStdString();
    EXPECT_TRUE(text.contains(no)) << text.toStdString();
    EXPECT_TRUE(text.contains("共1条记录")) << text.toStdString();
  }
  // The date menu sets both dates and searches again.
  {
    // Tomorrow's dates empty the list first, so the row that comes back after the menu click
    // proves that both the dates and the search were renewed.
    t->tdate31->setDate(QDate::currentDate().addDays(1));
    t->tdate32->setDate(QDate::currentDate().addDays(1));
    t->search();
    EXPECT_EQ(t->documents->rowCount(), 0);
    ASSERT_TRUE(t->btnDateMenu->menu());
    const QList<QAction*> items = t->btnDateMenu->menu()->actions();
    ASSERT_FALSE(items.isEmpty());
    ASSERT_EQ(items.front()->text(), "今天(&T)");
    items.front()->trigger();
    EXPECT_EQ(t->tdate31->date(), QDate::currentDate());
    EXPECT_EQ(t->documents->rowCount(), 1);
  }
  // The customer panel: the loan's customer lists it, once the loan belongs to another
  // customer it is gone, and "查询全部客户" lists it again.
  {
    t->btnKhSele->click();
    ASSERT_TRUE(t->RzPanel_Kh->isVisible());
    TDataGrid* kh = t->RzPanel_Kh->grid;
    // Read from the stored loan, since the test never picks a customer itself. It has to differ
    // from K1, or the switch to K1 below would not empty the filtered list.
    const QString loanCustomer = Text("select kh_sn from tzb_khjh where gl_djh=?", {no});
    for (int r = 0; r < kh->rowCount(); ++r)
      if (kh->value(r, "kh_sn").toString() == loanCustomer) kh->setCurrentRow(r);
    ASSERT_EQ(kh->currentValue("kh_sn").toString(), loanCustomer);
    t->RzPanel_Kh->btnOKClick();
    EXPECT_FALSE(t->RzPanel_Kh->isVisible());
    EXPECT_EQ(t->tKhName1->text(), kh->currentValue("kh_name").toString());
    EXPECT_EQ(t->documents->rowCount(), 1);
    // Written straight to the table, so the customer filter can be tested without a second loan;
    // the original customer is put back at the end of the block.
    ExecSql("update tzb_khjh set kh_sn='K1' where gl_djh=?", {no});
    t->search();
    EXPECT_EQ(t->documents->rowCount(), 0);
    t->btnKhSele->click();
    t->RzPanel_Kh->chkAllClicked();
    EXPECT_EQ(t->tKhName1->text(), "全部客户");
    EXPECT_EQ(t->documents->rowCount(), 1);
    ExecSql("update tzb_khjh set kh_sn=? where gl_djh=?", {loanCustomer, no});
    t->search();
  }
  // The whole loan-out returned from the document table, the staged return printed first
  // with the contact of the loan's customer.
  ExecSql("update tzb_khxx set kh_lxr='李四' where kh_sn=(select kh_sn from tzb_khjh where gl_djh=?)", {no});
  {
    // Runs inside the return dialog: it prints while the lines are only staged, then saves.
    ScopedModalRunner run([](QDialog* dd) {
      auto* hh = dynamic_cast<TF_Khjhgl_Hh*>(dd);
      EXPECT_EQ(hh->cxGrid1View->rowCount(), 2);
      const QString staged = printedText({"khjh"}, [&] { hh->btnPrinClick(); });
      EXPECT_TRUE(staged.contains("客户还货单")) << staged.toStdString();
      EXPECT_TRUE(staged.contains("联系人：李四")) << staged.toStdString();
      EXPECT_TRUE(staged.contains("投影仪")) << staged.toStdString();
      DialogScript d;
      d.answer(MsgResult::Yes);
      hh->btnOKClick();
      return hh->result();
    });
    t->btn_KhhhClick();
  }
  // Both lines came back in full, so nothing is open; the refusals below depend on this.
  EXPECT_EQ(OpenLoanLines(no).size(), 0);
  t->rMxb->setChecked(true);
  ASSERT_EQ(t->details->rowCount(), 2);
  EXPECT_EQ(t->btn_Khhh->text(), "客户还货");
  {
    DialogScript d;
    t->btn_KhhhClick();
    EXPECT_EQ(d.lastText(), "该商品已经还货结束，无需还货！");
    t->btn_JzxsClick();
    EXPECT_EQ(d.lastText(), "该商品已经还货结束，不能销售！");
    t->btn_unCheckClick();
    EXPECT_EQ(d.lastText(), "取消审核操作只能在“单据表”进行。");
  }
  QCoreApplication::processEvents();
  ASSERT_TRUE(f.grab().save(screens() + "/khjh_query.png"));
  // The settlement lines printed from the return query's line table.
  t->comDjlx->setCurrentIndex(1);
  // Ticked after the switch to returns, because changing the kind goes back to the document table,
  // as the rDjb check further down shows.
  t->rMxb->setChecked(true);
  ASSERT_EQ(t->details->rowCount(), 2);
  {
    const QString text = printedText({"khjhmxb"}, [&] { t->btn_Prin3Click(); });
    EXPECT_TRUE(text.contains("客户还货明细表")) << text.toStdString();
    EXPECT_TRUE(text.contains("投影仪")) << text.toStdString();
    EXPECT_TRUE(text.contains("共2条记录")) << text.toStdString();
  }
  // Leaving the return query and entering it again brings back the document table, which the
  // cancel requires.
  t->comDjlx->setCurrentIndex(0);
  // The settlement cancelled from the return query: the loan line is open again.
  t->comDjlx->setCurrentIndex(1);
  EXPECT_EQ(f.pages->tabText(2), "还货查询");
  EXPECT_FALSE(t->btn_Jzxs->isEnabled());
  ASSERT_TRUE(t->rDjb->isChecked());
  ASSERT_EQ(t->documents->rowCount(), 1);
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    d.answer(MsgResult::Yes);
    t->btn_unCheckClick();
  }
  EXPECT_EQ(t->documents->rowCount(), 0);
  // Both loan lines count as out again, and the cancelled return has left the list.
  EXPECT_EQ(OpenLoanLines(no).size(), 2);
  EXPECT_TRUE(CheckLedgers().isEmpty());
  f.hide();
}

}  // namespace
