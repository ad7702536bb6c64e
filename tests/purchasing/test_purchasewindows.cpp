// The list commands of the purchase windows, offscreen with scripted dialogs: date and kind
// menus, exports read back from the workbook, list prints (and a missing template), the
// supplier panel of a pending list, the entry print of a return, the entry number after a
// header change, and the order and scheduling pages built on the same pieces.
#include "purchasefixture.h"

#include "base/textutil.h"
#include "document/docspec.h"
#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/excelread.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "print/printvars.h"
#include "purchasing/cgd.h"
#include "purchasing/cgjh.h"
#include "purchasing/cgpd.h"
#include "purchasing/cgth.h"
#include "purchasing/jthcx.h"
#include "purchasing/modidatejh.h"
#include "purchasing/purchaseorder.h"
#include "purchasing/purchaseplan.h"
#include "purchasing/purchasewindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Same text form as the date literals in these tests, so it can go straight into a date field or a
// document call.
QString Today() { return QDate::currentDate().toString("yyyy-MM-dd"); }

// Saves the window as shown under <build>/screens.
void Render(QWidget& w, const QString& name) {
  // Pending layout and paint events are handled first, so the grab shows the window in its current
  // state.
  QCoreApplication::processEvents();
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  // A failed ASSERT leaves only this helper; the calling test is marked failed but runs on.
  ASSERT_TRUE(w.grab().save(dir + "/" + name));
}

// Puts the named templates beside the program (as the build does) or takes them away.
void InstallTemplates(const QStringList& names) {
  for (const QString& n : names) {
    QDir().mkpath(QFileInfo(ReportTemplatePath(n)).absolutePath());
    // QFile::copy does not overwrite an existing file, so a template already in place would make
    // the copy below fail.
    QFile::remove(ReportTemplatePath(n));
    ASSERT_TRUE(QFile::copy(PurchaseTemplateSource().filePath(n + ".qrt"), ReportTemplatePath(n))) << n.toStdString();
  }
}
// The result is ignored on purpose, since the template may already be absent.
void RemoveTemplate(const QString& name) { QFile::remove(ReportTemplatePath(name)); }

// The action of a menu under root with that text (menus of buttons and of the popup).
QAction* MenuAction(QWidget* root, const QString& text) {
  // Searches the menus at any depth below root and takes the first visible action with exactly
  // this text, mnemonic included. Where pages of a window carry the same menu text, pass the page
  // itself as root. The result is null when nothing matches.
  for (QMenu* m : root->findChildren<QMenu*>())
    for (QAction* a : m->actions())
      if (a->text() == text && a->isVisible()) return a;
  return nullptr;
}

// Builds the popup for a row without showing it and lists its captions in order. Separators are
// dropped and a disabled item gets a trailing "-", so "修改商品(&W)-" stands for a greyed entry. The
// tests pass row -1 for a click beside the rows.
QStringList PopupItems(TDataGrid* grid, int row) {
  QMenu menu;
  grid->buildContextMenu(menu, row);
  QStringList out;
  for (QAction* a : menu.actions())
    if (!a->isSeparator()) out << a->text() + (a->isEnabled() ? "" : "-");
  return out;
}

// Triggers the item while the local menu that holds it is still alive. A caption that is not in
// the popup is recorded as a failure, so a test cannot pass by doing nothing.
void TriggerPopup(TDataGrid* grid, int row, const QString& text) {
  QMenu menu;
  grid->buildContextMenu(menu, row);
  for (QAction* a : menu.actions())
    if (a->text() == text) return a->trigger();
  ADD_FAILURE() << "no popup item " << text.toStdString();
}

// The first sheet of a written workbook: the column captions and how many rows.
ExcelSheet ReadBack(const QString& path) { return ReadExcelSheet(path, ExcelSheetNames(path).value(0)); }

// Compares whole cells: a number that is merely part of a longer cell text does not count as
// found.
bool SheetHas(const ExcelSheet& sheet, const QString& text) {
  for (const QStringList& r : sheet.rows)
    if (r.contains(text)) return true;
  return false;
}

// Common base of the window tests. The database and the temporary folder live as long as one test,
// and the order and plan fixtures below add their own session switches on top of this SetUp.
class PurchaseWindows : public ::testing::Test {
protected:
  PurchaseDb db;
  QTemporaryDir dir;
  // Session() is shared between tests and some of them change these values, for example
  // CanSeeCostPrice or NoPrintBeforeSave, so they are set again before each test.
  void SetUp() override {
    TSessionState& s = Session();
    s.CanSeeCostPrice = true;
    s.CanChangeDocDate = true;
    s.DocDateDefault = "0";
    s.PurchasePaidDefault = "0";
    s.NoPrintBeforeSave = "0";
    // A second supplier lets the filter tests tell a narrowed list from a full one; typing "丙"
    // finds just this one.
    db.addSupplier("S2", "丙商行");
    RegisterPurchaseForms();
  }
  // The installed viewers and printers are lambdas that hold references to a test's locals. They
  // are taken out here so that a later report cannot call them after those locals are gone.
  void TearDown() override {
    SetReportViewer({});
    SetReportPrinter({});
  }
  // An approved receipt of the goods, dated PurchaseDb::date().
  static QString approvedReceipt(const QString& goods, double qty) {
    const QString n = AddPurchaseLines(PurchaseDb::firstNumber(), PurchaseDb::date(), {{goods, {}, 1, qty, 8}});
    EXPECT_TRUE(PurchaseDb::save(PurchaseDb::input(n)).saved);
    // The script starts after the save, so its Yes is there for the approval alone.
    DialogScript d;
    d.answer(MsgResult::Yes);
    EXPECT_EQ(ApprovePurchaseNumber(n), ApproveOutcome::Approved);
    return n;
  }
  // A pending return of one G1 from the supplier, dated PurchaseDb::date().
  static QString pendingReturn(const QString& supplierSn) {
    const QString n = AddPurchaseReturnLines(EntryDocNo(PurchaseReturnDocSpec(), PurchaseDb::date()),
                                             PurchaseDb::date(), {{"G1", 1, 5}});
    TPurchaseReturnInput in = PurchaseDb::returnInput(n);
    // The supplier of the fixture's standard input is replaced before saving, which gives the
    // panel test returns of two suppliers.
    in.supplierSn = supplierSn;
    DialogScript d;
    d.answer(MsgResult::Yes);
    EXPECT_TRUE(SavePurchaseReturn(in).saved);
    return n;
  }
  // The path lies in the test's own temporary folder, which is deleted together with the fixture.
  QString file(const QString& name) const { return dir.filePath(name); }
};

TEST_F(PurchaseWindows, QueryMenusFilterTheDocumentsAndEachListExports) {
  const QString a = approvedReceipt("G1", 3);
  const QString b = approvedReceipt("G2", 4);
  TF_Jthcx f;
  f.show();
  EXPECT_EQ(f.query->gridDocuments->rowCount(), 0);  // this month only
  QAction* all = MenuAction(&f, "所有时间(&A)");
  ASSERT_NE(all, nullptr);
  // The action moves both date fields and searches again by itself; no search click is needed
  // before the two receipts appear.
  all->trigger();
  EXPECT_EQ(f.query->dateFrom->dateText(), "2000-01-01");
  EXPECT_EQ(f.query->dateTo->dateText(), "9999-12-31");
  ASSERT_EQ(f.query->gridDocuments->rowCount(), 2);
  // The kind menu: returns only, then every document again; the dates stay.
  MenuAction(&f, "退货单(&Y)")->trigger();
  EXPECT_EQ(f.filter().kind, "ct");
  EXPECT_EQ(f.query->gridDocuments->rowCount(), 0);
  MenuAction(&f, "所有单据(&W)")->trigger();
  ASSERT_EQ(f.query->gridDocuments->rowCount(), 2);
  EXPECT_EQ(f.query->dateFrom->dateText(), "2000-01-01");

  // The documents offer their table and the lines of the selected one.
  f.btn_ExportClick();
  QStringList items;
  for (QAction* act : f.exportMenu->actions()) items << act->text();
  EXPECT_EQ(items, (QStringList{"采购单据表(&Y)", "单据的详细信息(&Z)"}));
  {
    DialogScript d;
    // The chosen paths are used up in order, so they must be queued in the order in which the two
    // actions are triggered.
    d.choose(file("docs.xlsx"));
    d.choose(file("lines.xlsx"));
    f.exportMenu->actions().at(0)->trigger();
    f.exportMenu->actions().at(1)->trigger();
    // An ASSERT rather than an EXPECT, because the next check reads element 0.
    ASSERT_EQ(d.shown().size(), 2u);
    EXPECT_EQ(d.shown().at(0).kind, "save");
  }
  // Each workbook holds the rows and, last, the footer's totals.
  const ExcelSheet docs = ReadBack(file("docs.xlsx"));
  // Two receipts and the footer make 3 rows. The second workbook holds the one line of the
  // selected receipt and its footer, so 2.
  EXPECT_EQ(docs.rows.size(), 3u);
  EXPECT_TRUE(docs.columns.contains("单据号"));
  EXPECT_TRUE(SheetHas(docs, a) && SheetHas(docs, b));
  EXPECT_EQ(ReadBack(file("lines.xlsx")).rows.size(), 2u);
  // The line view exports at once, without the menu.
  f.query->views->setCurrentIndex(2);
  f.btnSearch2Click();
  {
    DialogScript d;
    d.choose(file("details.xlsx"));
    f.btn_ExportClick();
  }
  // One line from each of the two receipts plus the footer gives 3.
  EXPECT_EQ(ReadBack(file("details.xlsx")).rows.size(), 3u);
  f.hide();
}

TEST_F(PurchaseWindows, QueryListPrintTakesTheViewsTemplateAndReportsAMissingOne) {
  approvedReceipt("G1", 3);
  TF_Jthcx f;
  f.show();
  MenuAction(&f, "所有时间(&A)")->trigger();
  // -1 means that no report reached the viewer, or that one came without its dataset.
  int rows = -1;
  QString from;
  SetReportViewer([&](TReport& r) {
    rows = r.hasDataset(kPrintDataset) ? r.pageCount() : -1;
    from = r.variable("date1");
  });
  // A copy may lie beside the program from the build or an earlier test, so the missing case has
  // to be made here.
  RemoveTemplate("jthcxdjb");
  {
    DialogScript d;
    f.btn_PrinClick();
    EXPECT_TRUE(d.lastText().contains("报表模板不存在")) << d.lastText().toStdString();
  }
  EXPECT_EQ(rows, -1);  // nothing shown in its place
  InstallTemplates({"jthcxdjb", "jthcxhzb", "jthmxb"});
  for (int view : {0, 1, 2}) {
    // Reset for each view; otherwise a view that prints nothing would pass on the page count left
    // by the one before it.
    rows = -1;
    f.query->views->setCurrentIndex(view);
    f.btnSearch2Click();
    f.btn_PrinClick();
    EXPECT_EQ(rows, 1) << view;
    EXPECT_EQ(from, "2000-01-01");
  }
  // Without the cost-price right the list does not print.
  Session().CanSeeCostPrice = false;
  rows = -1;
  f.btn_PrinClick();
  EXPECT_EQ(rows, -1);
  f.hide();
}

TEST_F(PurchaseWindows, ReturnBeingEnteredPrintsAndPreviewsWithItsHeader) {
  TF_Cgth f;
  f.show();
  EXPECT_TRUE(f.btnPrin->isHidden());  // nothing entered yet
  // The line is written under the number the window shows, which makes it this window's draft. The
  // ASSERT below makes sure the call kept that number and did not move to another.
  const QString n = AddPurchaseReturnLines(f.shownNumber(), f.dateCg->dateText(), {{"G1", 2, 5}});
  ASSERT_EQ(n, f.shownNumber());
  // The line went straight into the database, so the window must load its grid and then bring its
  // totals up to date before the print commands see it.
  f.openGridViewData(n);
  f.updateBottomJe();
  EXPECT_FALSE(f.btnPrin->isHidden());
  // The note exists only in the window's field at this point; finding it in the report shows that
  // the preview takes the header from the window.
  f.tnote->setText("破损");
  RemoveTemplate("cgth");
  {
    DialogScript d;
    f.btnPreviewClick();
    EXPECT_TRUE(d.lastText().contains("报表模板不存在"));
  }
  InstallTemplates({"cgth", "cgth2"});
  int lines = -1, printed = 0;
  TPrintVars seen;
  // The values are copied inside the callback, while the report and the shared print query still
  // hold this document.
  SetReportViewer([&](TReport& r) {
    lines = F_DataModule->Q_GoodsPrin.recordCount();
    for (const char* v : {"ghsName", "Note", "yf", "uName", "checker"}) seen.set(v, r.variable(v));
  });
  SetReportPrinter([&](TReport&) { ++printed; });
  f.btnPreviewClick();
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(seen.value("ghsName"), f.tghs->currentText());
  EXPECT_EQ(seen.value("Note"), "破损");
  // The entry has 2 pieces at 5, so the amount in words is that of 10.00.
  EXPECT_EQ(seen.value("yf"), MoneyToChineseUpper("10.00"));
  EXPECT_EQ(seen.value("uName"), "张三");
  {
    DialogScript d;
    // Choices are consumed in order: the empty name ends the first click without a printout, and
    // the second click gets a printer and raises the count to 1.
    d.choose("");  // the printer dialog cancelled
    d.choose("柜台打印机");
    f.btnPrinClick();
    EXPECT_EQ(printed, 0);
    f.btnPrinClick();
    EXPECT_EQ(printed, 1);
  }
  // The popup offers both while printing before saving is allowed.
  EXPECT_TRUE(PopupItems(f.cxGridView, 0).contains("预览单据(&Z)"));
  // The window takes up the changed setting when the grid is loaded again. The direct click
  // afterwards shows that the command refuses as well, and does not rely on its button being
  // hidden: the count stays at 1.
  Session().NoPrintBeforeSave = "1";
  f.openGridViewData(n);
  EXPECT_TRUE(f.btnPrin->isHidden());
  EXPECT_FALSE(PopupItems(f.cxGridView, 0).contains("预览单据(&Z)"));
  f.btnPrinClick();
  EXPECT_EQ(printed, 1);
  DialogScript d;
  // The draft is still unsaved when the window closes, and No is the answer prepared for the
  // question about it.
  d.answer(MsgResult::No);
  f.reject();
}

TEST_F(PurchaseWindows, HeaderChangeOfAPendingReturnRedrawsTheEntryNumberWithItsDraft) {
  // The pending return carries the fixture's date while the window enters for today, so moving it
  // to today brings both documents into the same day's numbers.
  const QString pending = pendingReturn("S1");
  TF_Cgth f;
  f.show();
  const QString before = f.shownNumber();
  ASSERT_EQ(AddPurchaseReturnLines(before, Today(), {{"G1", 1, 5}}), before);
  f.openGridViewData(before);
  f.pages->setCurrentIndex(1);
  // One row: the draft just added does not count as a pending return.
  ASSERT_EQ(f.cxGrid6View->rowCount(), 1);
  QString moved;
  {
    // Stands in for running a dialog modally: the lambda works the date dialog through its own
    // controls and hands back its result. Any other dialog is rejected with 0. The runner is
    // needed just for the click below, hence the narrow scope.
    ScopedModalRunner run([&](QDialog* dlg) {
      auto* m = dynamic_cast<TF_ModiDateJh*>(dlg);
      if (!m) return 0;
      m->show();
      m->dateCg->setDateText(Today());  // the pending return moves to the entry's day
      m->btnSaveClick();
      moved = m->savedNumber();
      return int(m->result());
    });
    f.btn_DateClick();
  }
  // Still empty if the dialog never came up or its save gave no number; the comparisons below
  // would then prove nothing.
  ASSERT_FALSE(moved.isEmpty());
  EXPECT_NE(moved, pending);
  EXPECT_NE(moved, before);
  // The entry tab shows the number its day gives now, and its draft line went along.
  EXPECT_EQ(f.shownNumber(), EntryDocNo(PurchaseReturnDocSpec(), Today(), f.shownNumber()));
  EXPECT_NE(f.shownNumber(), before);
  EXPECT_EQ(f.jsn->text(), f.shownNumber());
  // The draft row must have been renumbered, not copied: one row under the new number and none
  // under the old one.
  EXPECT_EQ(RowCount("tzb_thsp", "gl_djh=? and a_name='amy'", {f.shownNumber()}), 1);
  EXPECT_EQ(RowCount("tzb_thsp", "gl_djh=?", {before}), 0);
  EXPECT_EQ(f.cxGridView->rowCount(), 1);
  DialogScript d;
  d.answer(MsgResult::No);
  f.reject();
}

TEST_F(PurchaseWindows, SupplierPanelNarrowsThePendingReturnsAndAllSuppliersWidensThem) {
  pendingReturn("S1");
  const QString other = pendingReturn("S2");
  TF_Cgth f;
  f.show();
  f.pages->setCurrentIndex(1);
  ASSERT_EQ(f.cxGrid6View->rowCount(), 2);
  f.tGhsName->setText("丙");
  // QLineEdit::setText does not emit textEdited, so the signal is raised by hand as typing would
  // do; it is what opens the panel.
  f.tGhsName->textEdited("丙");
  ASSERT_TRUE(f.RzPanel_Ghs2->isVisible());
  ASSERT_EQ(f.RzPanel_Ghs2->grid->rowCount(), 1);
  Render(f, "cgth_pending_suppliers.png");
  // The key is handed to the form's handler directly, and true means the form consumed it. The
  // list is searched again at once, so no search click follows.
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_F5));  // takes the supplier
  EXPECT_FALSE(f.RzPanel_Ghs2->isVisible());
  EXPECT_EQ(f.tGhsName->text(), "丙商行");
  ASSERT_EQ(f.cxGrid6View->rowCount(), 1);
  EXPECT_EQ(f.cxGrid6View->value(0, "gl_djh").toString(), other);
  // The button opens the panel without regard to the supplier name already in the field, so both
  // suppliers must be offered again.
  f.btnSearchGhs->click();
  EXPECT_GT(f.RzPanel_Ghs2->grid->rowCount(), 1);  // unfiltered
  f.RzPanel_Ghs2->chkAllClicked();
  EXPECT_EQ(f.tGhsName->text(), "全部供货商");
  EXPECT_EQ(f.cxGrid6View->rowCount(), 2);
  // The pending list's popup exports the list.
  {
    DialogScript d;
    d.choose(file("pending.xlsx"));
    TriggerPopup(f.cxGrid6View, 0, "导出Excel表(&E)");
  }
  EXPECT_EQ(ReadBack(file("pending.xlsx")).rows.size(), 3u);  // with the footer
  f.hide();
}

// The base SetUp runs first and the order switch is added after it. The tests create TF_Cgd later,
// so the window finds the switch already set.
class OrderWindow : public PurchaseWindows {
protected:
  void SetUp() override {
    PurchaseWindows::SetUp();
    Session().PurchaseOrdersEnabled = "1";
  }
  // Saves and approves an order of 10 G1 and 4 G2 through the window; returns its number.
  static QString approvedOrder(TF_Cgd& f) {
    // The lines are written under the window's own number. The window then reloads them, saves
    // them as pending and approves them from the pending tab, which stays the current page when
    // this returns.
    const QString n = AddPurchaseOrderLines(f.shownNumber(), f.dateCg->dateText(),
                                            {{"G1", {}, 1, 10, 8}, {"G2", {}, 1, 4, 10}});
    f.openGridViewData(n);
    f.updateBottomJe();
    {
      // Each click has its own script, and the block ends this one before the approval's script is
      // created.
      DialogScript d;
      d.answer(MsgResult::Yes);
      f.btnOKClick();
    }
    f.pages->setCurrentIndex(1);
    DialogScript d;
    d.answer(MsgResult::Yes);
    f.btnRCheckClick();
    return n;
  }
};

TEST_F(OrderWindow, QueryTabShowsLinesFiltersByWarehouseAndExportsTheViewShown) {
  // No order is placed with this warehouse, so choosing it later has to empty the list.
  ExecSql("insert into tzb_ckxx (ck_sn, ck_name) values ('K2', '二号仓')");
  TF_Cgd f;
  f.show();
  const QString n = approvedOrder(f);
  f.pages->setCurrentIndex(2);
  // The tab page is the root here, so a menu with the same caption on another tab cannot be picked
  // by mistake.
  MenuAction(f.pages->widget(2), "所有时间(&A)")->trigger();
  EXPECT_EQ(f.tdate31->dateText(), "2000-01-01");
  ASSERT_EQ(f.cxGrid31View->rowCount(), 1);
  EXPECT_EQ(f.comCk3->itemText(0), "所有仓库");
  EXPECT_EQ(PopupItems(f.cxGrid31View, 0), QStringList{"单据作废(&Z)"});
  // Switches from the document table to the line table; these are two grids, and the first is
  // hidden, not refilled.
  f.rMxb->setChecked(true);
  EXPECT_TRUE(f.cxGrid31View->isHidden());
  ASSERT_EQ(f.cxGrid33View->rowCount(), 2);
  // The two quantities are added, 10 + 4 = 14, so the check does not depend on the order of the
  // rows.
  EXPECT_DOUBLE_EQ(f.cxGrid33View->value(0, "dsl").toDouble() + f.cxGrid33View->value(1, "dsl").toDouble(), 14);
  f.comCk3->setCurrentIndex(f.comCk3->findText("二号仓"));
  f.btnSearch3Click();
  EXPECT_EQ(f.cxGrid33View->rowCount(), 0);
  // Item 0 stands for all warehouses. It is restored before the goods name is tried, as the two
  // conditions would otherwise apply together.
  f.comCk3->setCurrentIndex(0);
  f.tKey3->setText("螺母");  // a goods name finds its line
  f.btnSearch3Click();
  ASSERT_EQ(f.cxGrid33View->rowCount(), 1);
  f.tKey3->clear();
  f.btnSearch3Click();
  {
    DialogScript d;
    // Cancelling an approval is refused while the lines are shown; the status read below must
    // still be 1.
    f.btn_UnChkClick();
    EXPECT_EQ(d.lastText(), "取消审核操作只能在“单据表”进行。");
  }
  EXPECT_EQ(Text("select j_status from tzb_cgd where gl_djh=?", {n}), "1");
  {
    DialogScript d;
    d.choose(file("orderlines.xlsx"));
    f.btn_Export3Click();
  }
  const ExcelSheet lines = ReadBack(file("orderlines.xlsx"));
  EXPECT_EQ(lines.rows.size(), 3u);  // with the footer
  EXPECT_TRUE(lines.columns.contains("剩余数量"));
  Render(f, "cgd_query_lines.png");
  f.hide();
}

TEST_F(OrderWindow, PendingTabPopupAndSupplierPanel) {
  TF_Cgd f;
  f.show();
  const QString n = AddPurchaseOrderLines(f.shownNumber(), f.dateCg->dateText(), {{"G1", {}, 1, 2, 8}});
  f.openGridViewData(n);
  f.updateBottomJe();  // the due the window shows for the lines it shows
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    f.btnOKClick();
  }
  f.pages->setCurrentIndex(1);
  ASSERT_EQ(f.cxGrid2View->rowCount(), 1);
  EXPECT_EQ(PopupItems(f.cxGrid2View, 0),
            (QStringList{"单据审核(&W)", "查看单据(&X)", "删除单据(&Y)", "更改日期(&Z)", "导出Excel表(&E)"}));
  // Without a row the pending list has no popup at all, unlike the line grid below it, which keeps
  // its popup and greys out the edit.
  EXPECT_TRUE(PopupItems(f.cxGrid2View, -1).isEmpty());
  EXPECT_EQ(PopupItems(f.cxGrid21View, 0), (QStringList{"增加商品(&X)", "修改商品(&Y)", "删除商品 (&Z)"}));
  Render(f, "cgd_pending.png");
  // Another supplier's orders only: none.
  f.tGhsName->setText("丙");
  f.tGhsName->textEdited("丙");
  // Accepts the one supplier the panel has found, S2, while the pending order belongs to another.
  f.RzPanel_Ghs2->btnOKClick();
  EXPECT_EQ(f.cxGrid2View->rowCount(), 0);
  EXPECT_TRUE(PopupItems(f.cxGrid21View, -1).contains("修改商品(&Y)-"));
  f.RzPanel_Ghs2->chkAllClicked();
  ASSERT_EQ(f.cxGrid2View->rowCount(), 1);
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    TriggerPopup(f.cxGrid2View, 0, "单据审核(&W)");
  }
  EXPECT_EQ(Text("select j_status from tzb_cgd where gl_djh=?", {n}), "1");
  f.hide();
}

TEST_F(OrderWindow, EntryPopupTogglesTheBarcodePanelAndNewGoodsGetALine) {
  TF_Cgd f;
  f.show();
  // With an empty entry the items that need a line are disabled. The last caption offers hiding,
  // which means the barcode panel is showing.
  EXPECT_EQ(PopupItems(f.cxGridView, -1),
            (QStringList{"新增商品(&V)", "修改商品(&W)-", "删除商品(&X)-", "打印单据(&Y)-", "隐藏条码输入面板(&Z)"}));
  TriggerPopup(f.cxGridView, -1, "隐藏条码输入面板(&Z)");
  EXPECT_TRUE(f.RzPanel_Tm->isHidden());
  EXPECT_TRUE(PopupItems(f.cxGridView, -1).contains("显示条码输入面板(&Z)"));

  // The goods master hands back a new goods item; the line editor sets its quantity, and a
  // line whose editor is cancelled is not kept.
  RegisterForm("TF_Spxxgl_Add", [](QWidget* o) -> QDialog* { return new QDialog(o); });
  bool confirm = true;
  // One runner answers both dialogs of the command: the goods form picks G2, and the line editor
  // types 3 or cancels. It reads confirm by reference, so the second click can take the other way.
  ScopedModalRunner run([&](QDialog* dlg) {
    if (auto* e = dynamic_cast<TLineEditor*>(dlg)) {
      if (!confirm) return int(QDialog::Rejected);
      e->tsl->setText("3");
      e->btnOKClick();
      return int(e->result());
    }
    Session().PickedGoodsSn = "G2";
    return int(QDialog::Accepted);
  });
  ASSERT_FALSE(f.btnAddNew->isHidden());
  f.btnAddNewClick();
  ASSERT_EQ(f.cxGridView->rowCount(), 1);
  EXPECT_EQ(f.cxGridView->value(0, "g_sn").toString(), "G2");
  EXPECT_DOUBLE_EQ(f.cxGridView->value(0, "jh_sl").toDouble(), 3);
  // The picked goods must be cleared after use, or a later command could take them for a new
  // choice.
  EXPECT_TRUE(Session().PickedGoodsSn.isEmpty());
  confirm = false;
  f.btnAddNewClick();
  EXPECT_EQ(f.cxGridView->rowCount(), 1);
  // The database is checked too, since the cancelled line might have vanished from the grid alone.
  EXPECT_EQ(RowCount("tzb_cgsp", "a_name='amy'"), 1);
  // The registration is not tied to this test's lifetime, so it is removed for those that follow.
  UnregisterForm("TF_Spxxgl_Add");
  DialogScript d;
  d.answer(MsgResult::No);
  f.reject();
}

class PlanWindow : public PurchaseWindows {
protected:
  QStringList receipts;
  void SetUp() override {
    PurchaseWindows::SetUp();
    Session().ProductionPlanEnabled = "1";
    Session().GoodsReceiptEnabled = "1";  // goods arrive later: the lines stay open
    for (double qty : {3, 5, 7}) receipts << approvedReceipt("G1", qty);
    // approvedReceipt has no supplier parameter, so the middle receipt is given to S2 directly.
    // The supplier filter must then find this one alone.
    ExecSql("update tzb_jhd set ghs_sn='S2' where j_sn=?", {receipts[1]});
  }
};

TEST_F(PlanWindow, ArrowColumnsMoveTheReceiptAndTheSupplierPanelFiltersEachPage) {
  TF_Cgpd f;
  f.show();
  MenuAction(f.pages->widget(0), "所有时间(&A)")->trigger();
  ASSERT_EQ(f.gridOpen->rowCount(), 3);
  // Rows count from 0: the third receipt moves from row 2 to row 1 and stays selected. The
  // "plan_down" click on row 1 then puts it back, restoring the first order.
  f.cellClicked(2, "plan_up");
  EXPECT_EQ(f.gridOpen->value(1, "gl_djh").toString(), receipts[2]);
  EXPECT_EQ(f.gridOpen->currentRow(), 1);
  f.cellClicked(1, "plan_down");
  EXPECT_EQ(f.gridOpen->value(2, "gl_djh").toString(), receipts[2]);
  f.cellClicked(0, "g_name");  // any other column only selects
  EXPECT_EQ(f.gridOpen->value(0, "gl_djh").toString(), receipts[0]);

  f.tGhsName1->setText("丙");
  f.tGhsName1->textEdited("丙");
  ASSERT_EQ(f.RzPanel_Ghs->grid->rowCount(), 1);
  Render(f, "cgpd_suppliers.png");
  f.RzPanel_Ghs->btnOKClick();
  // The chosen supplier is also left in the session, not just applied to this page's list.
  EXPECT_EQ(Session().PickSupplierSn, "S2");
  ASSERT_EQ(f.gridOpen->rowCount(), 1);
  EXPECT_EQ(f.gridOpen->value(0, "gl_djh").toString(), receipts[1]);
  f.RzPanel_Ghs->chkAllClicked();
  EXPECT_EQ(f.gridOpen->rowCount(), 3);

  // "本月(&Y)" of these pages runs to the month's last day.
  MenuAction(f.pages->widget(1), "本月(&Y)")->trigger();
  const QDate today = QDate::currentDate();
  // On any day in April, for example, the field must show 30 April and not the current day.
  EXPECT_EQ(f.tdate22->date(), QDate(today.year(), today.month(), today.daysInMonth()));
  f.hide();
}

TEST_F(PlanWindow, ListsPrintAndExportTheListOnDisplay) {
  TF_Cgpd f;
  f.show();
  f.tdate11->setDateText("2000-01-01");
  f.btnSearch1Click();
  ASSERT_EQ(f.gridOpen->rowCount(), 3);
  QString shown;
  SetReportViewer([&](TReport& r) { shown = r.reportName() + "|" + r.variable("date1"); });
  RemoveTemplate("planpd2");
  {
    DialogScript d;
    f.btn_PrinClick();
    EXPECT_TRUE(d.lastText().contains("报表模板不存在"));
  }
  // The string is filled by the viewer alone, so an empty one shows that no report was opened
  // without its template.
  EXPECT_TRUE(shown.isEmpty());
  InstallTemplates({"planpd2", "cgpdhzb", "cgpdmxb"});
  f.btn_PrinClick();
  EXPECT_EQ(shown, "进货排单|2000-01-01");
  {
    DialogScript d;
    d.choose(file("plan.xlsx"));
    f.btn_ExportClick();
  }
  const ExcelSheet plan = ReadBack(file("plan.xlsx"));
  EXPECT_EQ(plan.rows.size(), 4u);  // with the footer
  EXPECT_TRUE(SheetHas(plan, receipts[2]));
  // A receipt of the list viewed with its schedule's note.
  InstallTemplates({"cgpd"});
  SetPurchasePlanNote(receipts[0], "加急", 0, Today());
  // The list is loaded again after the note is stored. Row 0 is the first receipt, the one that
  // was given the note.
  f.btnSearch1Click();
  f.gridOpen->setCurrentRow(0);
  int lines = -1;
  SetReportViewer([&](TReport& r) {
    lines = F_DataModule->Q_GoodsPrin.recordCount();
    shown = r.variable("planNote") + "|" + r.variable("ghsName") + "|" + r.variable("jhDate");
  });
  f.btn_ChaKanClick();
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(shown, "加急|乙工厂|" + PurchaseDb::date());
  // The viewer above reads the variables of a single receipt; the history lists need the report
  // name and start date again.
  SetReportViewer([&](TReport& r) { shown = r.reportName() + "|" + r.variable("date1"); });
  // The history: empty lists neither print nor ask for a file.
  f.pages->setCurrentIndex(1);
  {
    DialogScript d;
    f.btn_Export2Click();
    f.btn_Prin2Click();
    // Neither a file dialog nor a message may appear for an empty list.
    EXPECT_TRUE(d.shown().empty());
  }
  DialogScript d;
  d.answer(MsgResult::Yes);
  f.pages->setCurrentIndex(0);
  // After the confirmed command on the first page, the history holds one row, which gives its
  // print something to show.
  f.btn_QxpdClick();
  f.pages->setCurrentIndex(1);
  f.tdate21->setDateText("2000-01-01");
  f.rHzb2->setChecked(true);
  ASSERT_EQ(f.gridHistory->rowCount(), 1);
  f.btn_Prin2Click();
  EXPECT_EQ(shown, "历史排单汇总表|2000-01-01");
  f.hide();
}

}  // namespace
