// The goods exchange window offscreen: its entry tab with lines, the line dialog, the pending
// tab, and a saved exchange in the preview printed to PDF.
#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "document/docwidgets.h"
#include "salesext/exchangefixture.h"
#include "salesext/exchangeforms.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Creates the folder on demand; mkpath also succeeds when it already exists, so tests can call
// this in any order.
QString ExchangeScreens() {
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  return dir;
}

// Returns a marker instead of an empty string when the tool can't start, runs past 30 seconds or
// exits with an error, so a failed text check prints the cause. All whitespace is removed because
// the layout option pads text with blanks and line breaks, which could split a number or name
// being searched for.
QString ExchangePdfText(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
  return QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s+")));
}

// The templates of the program folder, installed for one test.
class ExchangeTemplates {
public:
  ExchangeTemplates() {
    // Cuts the last path component to get the folder: "/a/b/x" becomes "/a/b".
    const QString folder = QDir(ReportTemplatePath("xshh")).absolutePath().section('/', 0, -2);
    QDir().mkpath(folder);
    // The templates are located relative to this source file, two folders up, so the source tree
    // must be present when the tests run.
    const QDir src(QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath("../../report"));
    // QFile::copy refuses to overwrite an existing file. Such a template isn't recorded in
    // copied_, so the destructor leaves it in place and removes just what this object put there.
    for (const QString& f : src.entryList({"*.qrt"}, QDir::Files))
      if (QFile::copy(src.filePath(f), folder + '/' + f)) copied_ << folder + '/' + f;
  }
  ~ExchangeTemplates() {
    for (const QString& f : copied_) QFile::remove(f);
  }

private:
  QStringList copied_;
};

class ExchangeForm : public ::testing::Test {
protected:
  // As a member it is built before the constructor body uses it, and it outlives the window that a
  // test keeps on its stack.
  ExchangeDb db;
  ExchangeForm() {
    db.prepareWindow();
    Session().CashBankEnabled = "1";
  }
};

// Follows one exchange through the entry tab: an empty draft, two lines, a change through the line
// dialog, then saving, after which the tab starts on a new number.
TEST_F(ExchangeForm, EntryTabShowsTheDraftAndSavesIt) {
  TF_Xshh f;
  f.show();
  const QString no = f.shownNumber();
  ASSERT_TRUE(no.startsWith("XH"));
  EXPECT_TRUE(f.btnModi->isHidden());
  ExchangeDb::addLine(no, "G3", Line(2, 10, 1, 10));
  ExchangeDb::addLine(no, "G1", Line(1, 12.5, 0, 12.5));
  // The two lines went straight into the database, so the window has to reload its grid and
  // totals. The due amount is (2 - 1) * 10 + 12.5 = 22.5.
  f.openGridViewData(no);
  f.updateBottomJe();
  EXPECT_EQ(f.cxGridView->rowCount(), 2);
  EXPECT_DOUBLE_EQ(f.tyfje->value(), 22.5);
  EXPECT_DOUBLE_EQ(f.tssje->value(), 22.5);  // SalesPaidDefault "0": received follows due
  EXPECT_FALSE(f.btnModi->isHidden());
  EXPECT_FALSE(f.comCk->isEnabled());  // the warehouse is locked while there are lines
  f.tnote->setText("换货：尺寸不符");
  f.tssje->setFocus();
  // Lets queued layout and focus events run before the window is grabbed for the picture.
  QCoreApplication::processEvents();
  ASSERT_TRUE(f.grab().save(ExchangeScreens() + "/xshh.png"));

  // The line dialog on the first line changes it in place.
  SetModalRunner([](QDialog* d) {
    auto* dlg = dynamic_cast<TF_Xshh_Sele*>(d);
    if (!dlg) return int(QDialog::Rejected);
    EXPECT_EQ(dlg->facts.name->text(), "垫圈");
    EXPECT_EQ(dlg->tsl->text(), "2");
    EXPECT_EQ(dlg->tsl2->text(), "1");
    dlg->tsl->setText("3");
    dlg->btnOKClick();
    return dlg->result();
  });
  // The runner must be installed before the click, since it answers the dialog while btnModiClick
  // is still running. Row 0 is the G3 line, as the quantities 2 and 1 read from the dialog
  // confirm.
  f.cxGridView->setCurrentRow(0);
  f.btnModiClick();
  SetModalRunner({});
  EXPECT_DOUBLE_EQ(Num("select ls_sl from tzb_xshhsp where gl_djh=? and g_sn='G3'", {no}), 3);
  // Three out and one back at 10 give 20, plus 12.5 for G1.
  EXPECT_DOUBLE_EQ(f.tyfje->value(), 32.5);

  DialogScript d;
  // Saving asks one question, so the answer is queued before the button is pressed.
  d.answer(MsgResult::Yes);
  EXPECT_TRUE(f.btnOKClick());
  EXPECT_EQ(RowCount("tzb_xshhd", "gl_djh=? and kh_sn='K1' and ls_status=0", {no}), 1);
  EXPECT_DOUBLE_EQ(Num("select ls_yfje from tzb_xshhd where gl_djh=?", {no}), 32.5);
  EXPECT_EQ(Text("select ls_note from tzb_xshhd where gl_djh=?", {no}), "换货：尺寸不符");
  EXPECT_EQ(f.cxGridView->rowCount(), 0);  // a new exchange begins
  EXPECT_NE(f.shownNumber(), no);
  f.hide();
}

// One runner serves two nested dialogs. The chooser opens first, and its pickCurrent opens the
// line dialog, which comes back into the same runner and takes the first branch.
TEST_F(ExchangeForm, GoodsChooserStagesThroughTheLineDialogAndAsksBeforeARepeat) {
  TF_Xshh f;
  f.show();
  const QString no = f.shownNumber();
  int lineDialogs = 0;
  SetModalRunner([&](QDialog* d) {
    if (auto* dlg = dynamic_cast<TF_Xshh_Sele*>(d)) {
      ++lineDialogs;
      dlg->tsl2->setText("0");
      dlg->tgsj->setText("3.335");
      dlg->btnOKClick();
      return dlg->result();
    }
    auto* picker = dynamic_cast<TF_Xshh_Add*>(d);
    if (!picker) return int(QDialog::Rejected);
    picker->show();
    const TDataGrid* goods = picker->gridGoods;
    int row = -1;
    // Finds G3 by its value, so the test doesn't depend on the order of the goods list.
    for (int r = 0; r < goods->rowCount(); ++r)
      if (goods->value(r, "g_sn").toString() == "G3") row = r;
    EXPECT_GE(row, 0);
    picker->gridGoods->setCurrentRow(row);
    picker->pickCurrent();
    EXPECT_EQ(picker->gridStaged->rowCount(), 1);
    {
      DialogScript d;
      // Declining the repeat must stage nothing and open no line dialog. The final counts show it:
      // two staged rows and two line dialogs from three picks.
      d.answer(MsgResult::No);
      picker->pickCurrent();
      EXPECT_EQ(d.lastText(), "该商品已添加，需要重复添加吗？");
    }
    {
      DialogScript d;
      d.answer(MsgResult::Yes);
      picker->pickCurrent();
    }
    EXPECT_EQ(picker->gridStaged->rowCount(), 2);
    picker->btnOKClick();
    return picker->result();
  });
  f.btnAddOldClick();
  // The runner holds references to locals of this test, so it is removed before they go out of
  // scope.
  SetModalRunner({});
  EXPECT_EQ(lineDialogs, 2);
  EXPECT_EQ(f.shownNumber(), no);
  EXPECT_EQ(f.cxGridView->rowCount(), 2);
  // The typed price 3.335 is stored rounded to 3.34, and the two lines together make 6.68.
  EXPECT_EQ(RowCount("tzb_xshhsp", "gl_djh=? and ls_dj=3.34 and a_name='amy'", {no}), 2);
  // Accepting the chooser moves the staged rows into the exchange and leaves the staging table
  // empty.
  EXPECT_EQ(RowCount("tzb_tempspxf"), 0);
  EXPECT_DOUBLE_EQ(f.tyfje->value(), 6.68);
  f.hide();
}

TEST_F(ExchangeForm, PendingTabListsExchangesWithTheirLinesAndPreviewsOne) {
  ExchangeDb::addLine(N1, "G3", Line(2, 10, 1, 10));
  ASSERT_TRUE(ExchangeDb::save(ExchangeDb::input(N1, 4)).saved);
  // A line takes the name of the current operator, so the name is switched around this call and
  // put back afterwards.
  Session().CurOperatorName = "bob";
  ExchangeDb::addLine(N1, "G1", Line(1, 10, 0, 10), true);  // bob's line on amy's exchange
  Session().CurOperatorName = "amy";
  const QString n2 = "XH25011010002";
  ExchangeDb::addLine(n2, "G2", Line(0, 3, 2, 3));
  ASSERT_TRUE(ExchangeDb::save(ExchangeDb::input(n2, 0)).saved);

  ExchangeTemplates templates;
  TF_Xshh f;
  f.show();
  f.pages->setCurrentIndex(1);
  QCoreApplication::processEvents();
  ASSERT_EQ(f.cxGrid2View->rowCount(), 2);
  f.cxGrid2View->setCurrentRow(0);
  f.setShspList();
  EXPECT_EQ(f.cxGrid3View->rowCount(), 2);  // the lines of every operator
  EXPECT_EQ(f.ghsname->text(), "甲公司");
  ASSERT_TRUE(f.grab().save(ExchangeScreens() + "/xshh_pending.png"));

  const QString pdf = ExchangeScreens() + "/xshh_view.pdf";
  // Removes the result of an earlier run, so the text checks can't pass on an old file.
  QFile::remove(pdf);
  // The viewer is replaced by one that writes the report to the PDF. It refers to the local path,
  // so it is reset right after the click.
  SetReportViewer([&](TReport& r) { r.exportPdf(pdf); });
  f.btn_ChaKanClick();
  SetReportViewer({});
  const QString text = ExchangePdfText(pdf);
  EXPECT_TRUE(text.contains(N1)) << text.toStdString();
  EXPECT_TRUE(text.contains("甲公司")) << text.toStdString();
  EXPECT_TRUE(text.contains("垫圈")) << text.toStdString();
  EXPECT_TRUE(text.contains("贰拾元整")) << text.toStdString();  // due 10 + bob's 10
  f.hide();
}

// Both exchanges are approved first because this tab lists approved ones. The cancelling at the
// end empties it again.
TEST_F(ExchangeForm, QueryTabListsApprovedExchangesPrintsAndCancels) {
  ExchangeDb::addLine(N1, "G3", Line(2, 10, 1, 10));
  ASSERT_TRUE(ExchangeDb::save(ExchangeDb::input(N1, 4)).saved);
  const QString n2 = "XH25011010002";
  ExchangeDb::addLine(n2, "G2", Line(0, 3, 2, 3));
  ASSERT_TRUE(ExchangeDb::save(ExchangeDb::input(n2, 0)).saved);
  ASSERT_EQ(ApproveExchangeNumber(N1), ApproveOutcome::Approved);
  ASSERT_EQ(ApproveExchangeNumber(n2), ApproveOutcome::Approved);

  ExchangeTemplates templates;
  TF_Xshh f;
  f.show();
  f.pages->setCurrentIndex(2);
  f.query3->setRange(QDate(2025, 1, 1), QDate(2025, 1, 31));
  f.btnSearch1Click();
  QCoreApplication::processEvents();
  ASSERT_EQ(f.query3->gridDocuments->rowCount(), 2);
  f.query3->gridDocuments->setCurrentRow(0);
  f.query3->loadDocumentLines();
  ASSERT_TRUE(f.grab().save(ExchangeScreens() + "/xshh_query.png"));

  // The document table's print takes the rows its filter leaves.
  const QString pdf = ExchangeScreens() + "/xshh_djb.pdf";
  QFile::remove(pdf);
  f.query3->gridDocuments->setFilter([&f](int r) { return f.query3->gridDocuments->value(r, "djh").toString() == N1; });
  SetReportViewer([&](TReport& r) { r.exportPdf(pdf); });
  f.btn_Prin3Click();
  SetReportViewer({});
  const QString text = ExchangePdfText(pdf);
  EXPECT_TRUE(text.contains(N1)) << text.toStdString();
  EXPECT_FALSE(text.contains(n2)) << text.toStdString();
  EXPECT_TRUE(text.contains("所有客户销售单据")) << text.toStdString();
  // With the filter gone both exchanges are back in the table before the approvals are cancelled.
  f.query3->gridDocuments->setFilter({});

  f.query3->views->setCurrentIndex(1);
  // The summary has one row for each goods, here G3 and G2.
  EXPECT_EQ(f.query3->gridSummary->rowCount(), 2);
  {
    DialogScript d;
    // Away from the document table the command stops with a message, so both approvals are still
    // there for the next step.
    f.btn_UnChkAll3Click();
    EXPECT_EQ(d.lastText(), "取消审核只能在单据表进行！");
  }
  f.query3->views->setCurrentIndex(0);
  DialogScript d;
  // A single Yes covers the whole batch of two exchanges.
  d.answer(MsgResult::Yes);
  f.btn_UnChkAll3Click();
  EXPECT_EQ(d.lastText(),
            "取消审核完成，共 2 个单据，\r\n\r\n取消审核 2 个单据，\r\n\r\n如果有未取消审核的单据，\r\n\r\n请单独取消审核！");
  EXPECT_EQ(f.query3->gridDocuments->rowCount(), 0);
  EXPECT_EQ(RowCount("tzb_xshhd", "ls_status=0"), 2);
  f.hide();
}

// Uses no fixture, so it makes its own database. Registration has to come before the lookup by
// class name, and the unique_ptr owns the parentless dialog.
TEST(ExchangeRegistration, TheMainWindowsCommandFindsTheWindow) {
  ExchangeDb db;
  RegisterExchangeForms();
  std::unique_ptr<QDialog> w(CreateRegisteredForm(QStringLiteral("TF_Xshh"), nullptr));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle(), "商品换货");
}

}  // namespace
