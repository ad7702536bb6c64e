/*
 * Prints stored documents, till slips and barcode labels through their report templates and checks
 * what reaches the pages. The usual path is to store rows, load a template into a TReport, let a
 * prepare routine set the variables and open the shared query Q_GoodsPrin, and then read the
 * laid-out cells or the text of an exported PDF. That query feeds the report, so it must stay open
 * until the pages are read or exported, and be closed afterwards. Viewer and printer callbacks
 * stand in for the screen and the printer, and hooks on a statement change data in the middle of a
 * print.
 */
#include "base/progdir.h"
#include "base/textutil.h"
#include "platform/apperror.h"
#include "platform/barcode.h"
#include "platform/report.h"
#include "print/labels.h"
#include "print/printdoc.h"
#include "print/printlines.h"
#include "print/printvars.h"
#include "printfixture.h"
#include "common/printdialogdriver.h"
#include "common/onstatement.h"
#include "ledger/balances.h"
#include "platform/dialogs.h"
#include "platform/reportpreview.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The folder is found from the program's own directory, so the result does not depend on where the
// tests are started. mkpath also succeeds when the folder already exists, so each test can simply
// call this.
QString ArtifactsDir() {
  const QString d = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../artifacts"));
  QDir().mkpath(d);
  return d;
}

namespace {

// Runs the external pdftotext program, with "-" sending the text to standard output. If it is
// missing, takes over 30 seconds or fails, the marker text is returned; searches for expected
// words then fail and show the marker. A check that a word is absent would pass on it, so pair
// such a check with one for a word that must be there.
QString PdfText(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Text without the blanks the layout puts between characters and columns.
QString Squeezed(QString s) {
  s.remove(QRegularExpression(QStringLiteral("\\s+")));
  return s;
}

// Installs the templates before each test and undoes shared state after it. Viewers capture locals
// of the test by reference, so one left in place would point to dead variables in the next test.
// The printer callback is not cleared here: a test that sets one has to reset it itself.
class PrintRenderTest : public PrintTest {
protected:
  PrintRenderTest() { InstallTemplates(); }
  ~PrintRenderTest() override {
    SetReportViewer({});
    F_DataModule->Q_GoodsPrin.close();
  }
};

// Every template name the print routines load exists, and lays out with the columns of
// the statement that feeds it: a field the statement does not deliver is a warning.
TEST_F(PrintRenderTest, EveryTemplateMatchesTheColumnsOfItsLineStatement) {
  const QList<QPair<QStringList, const char*>> byKind = {
      {{"spxs", "spxs2", "spxs4"}, "XS"}, {{"xsth", "xsth2", "xsth4"}, "XT"}, {{"xshh", "xshh4"}, "XH"},
      {{"xsd", "xsd2"}, "XD"}, {{"cgjh", "cgjh2"}, "CJ"}, {{"cgth", "cgth2"}, "CT"}, {{"cgd", "cgd2"}, "CD"},
      {{"kcdbd", "kcdbd2"}, "DB"}, {{"kcpdd"}, "PD"}, {{"cfd", "cfd2"}, "CF"}, {{"kbd", "kbd2"}, "KB"},
      {{"bsby", "bsby2"}, "BS"}, {{"khjh"}, "khjh"}, {{"cpjgd", "cpjgd2"}, "JG"},
      {{"scrkd", "scrkd2", "sctkd", "sctkd2"}, "SC"}, {{"bmlyd", "bmlyd2"}, "LY"}, {{"bmthd", "bmthd2"}, "LT"},
      {{"wfjgd", "wfjgd2"}, "WF"}, {{"wfshd", "wfshd2"}, "WS"}, {{"wftzd", "wftzd2"}, "WT"}};
  // An ASSERT inside the lambda leaves only this one check, so the loop goes on with the next
  // template. The lambda binds whatever Q_GoodsPrin holds at the moment, which is why the matching
  // statement must be opened before each call.
  auto check = [](const QString& name) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_TRUE(ReportTemplateExists(name + ".fr3"));
    TReport r;
    ASSERT_NO_THROW(LoadReportTemplate(r, name));
    BindPrintQuery(r);
    EXPECT_GE(r.pageCount(), name == "txm" ? 0 : 1);
    EXPECT_TRUE(r.warnings().isEmpty()) << r.warnings().join(';').toStdString();
  };
  for (const auto& [names, kind] : byKind) {
    // No document has the number NONE, so there are no rows, but the open query still has its
    // field list, and that is all the template fields are compared with.
    const TPrintSql s = BuildPrintLinesSql("NONE", kind);
    OpenQuery(F_DataModule->Q_GoodsPrin, s.sql, s.params);
    ASSERT_GT(F_DataModule->Q_GoodsPrin.fieldCount(), 0) << kind;
    for (const QString& n : names) check(n);
  }
  TReport pos;
  // This report is used only to have the till slip's query opened; check then binds that query to
  // a report of its own.
  PreparePosSaleDoc(pos, "NONE");
  check("posxsd");
  OpenLabelPrintQuery();
  check("txm");
}

TEST_F(PrintRenderTest, TemplatePathsStayInTheReportFolder) {
  EXPECT_EQ(ReportTemplatePath("spxs.fr3"), ProgramPath("report/spxs.qrt"));
  EXPECT_EQ(ReportTemplatePath("spxs"), ProgramPath("report/spxs.qrt"));
  // Anything that could lead out of the report folder is refused: a step up, either kind of slash,
  // a drive colon, and also an empty name. Even a plain subfolder such as a/b.fr3 throws.
  for (const char* bad : {"../data/tzb", "a/b.fr3", "..\\x", "", "c:x"})
    EXPECT_THROW(ReportTemplatePath(bad), AppError) << bad;
}

// A stored sale printed through its template: number, customer, every line and the
// amount in capitals reach the PDF.
TEST_F(PrintRenderTest, StoredSaleRendersToPdf) {
  Ledger("K001", "kh", 1000);
  // Quotes, brackets and an apostrophe could be taken for syntax by the SQL or by the template.
  // The name and the note must come through both as plain text.
  const QString customer = QStringLiteral("华联\"超市\" [总店] O'Neil");
  ExecSql("update tzb_khxx set kh_name=? where kh_sn='K001'", {customer});
  // The lines add up to 2 * 150 + 1 * 120 + 4 * 20 = 500, the same amount that is set as due below
  // and expected in capitals as 伍佰元整.
  Sale("XS2612160001", 1, 0, {{"A001", 2, 150}, {"B002", 1, 120}, {"C003", 4, 20}});
  ExecSql("update tzb_lsxsd set ls_yfje=500, ls_note=? where gl_djh='XS2612160001'",
          {QStringLiteral("请于'周五'前送达 [加急]")});

  TReport report;
  // An empty session setting means the standard sales template.
  LoadReportTemplate(report, Session().SalesTemplate.isEmpty() ? QStringLiteral("spxs.fr3") : Session().SalesTemplate);
  PrepareStoredDocPrint(report, "XS2612160001", "spxs", "XS");
  EXPECT_EQ(F_DataModule->Q_GoodsPrin.recordCount(), 3);
  const QString pdf = ArtifactsDir() + QStringLiteral("/print_sale_spxs.pdf");
  report.exportPdf(pdf);
  F_DataModule->Q_GoodsPrin.close();

  const QString text = Squeezed(PdfText(pdf));
  EXPECT_TRUE(text.contains("XS2612160001")) << text.toStdString();
  EXPECT_TRUE(text.contains(Squeezed(customer))) << text.toStdString();
  for (const char* g : {"苹果", "香蕉", "橙子", "A001", "B002", "C003"}) EXPECT_TRUE(text.contains(g)) << g;
  EXPECT_TRUE(text.contains("伍佰元整"));
  // The stored note has a blank before the bracket; the expected text has none because the PDF
  // text was squeezed.
  EXPECT_TRUE(text.contains("请于'周五'前送达[加急]"));
  EXPECT_TRUE(text.contains("1,300.00"));  // balance including this sale
  EXPECT_TRUE(text.contains(Squeezed(Session().CompanyName)));
}

// The sale's manufacturing number (ls_fdmc, filled by an order import) is captioned as what it
// is in every sales template.
TEST_F(PrintRenderTest, SalesTemplatesCaptionTheManufacturingNumber) {
  Sale("XS2612160001", 1, 0, {{"A001", 2, 150}});
  ExecSql("update tzb_lsxsd set ls_fdmc='MO-2612' where gl_djh='XS2612160001'");
  for (const char* name : {"spxs", "spxs2", "spxs4"}) {
    SCOPED_TRACE(name);
    TReport report;
    LoadReportTemplate(report, name);
    PrepareStoredDocPrint(report, "XS2612160001", "spxs", "XS");
    const QString pdf = ArtifactsDir() + QStringLiteral("/print_sale_caption_%1.pdf").arg(name);
    report.exportPdf(pdf);
    F_DataModule->Q_GoodsPrin.close();
    const QString text = Squeezed(PdfText(pdf));
    // Caption and value are searched as one piece, so a right caption beside the wrong field would
    // fail as well. The second check keeps the number from being captioned as an order number.
    EXPECT_TRUE(text.contains("制造单号：MO-2612")) << text.toStdString();
    EXPECT_FALSE(text.contains("订单号")) << text.toStdString();
  }
}

// A sale reprinted after a later return: printed from the preview through the print dialog's
// file output, the PDF read back shows the balances as they stood around the sale.
TEST_F(PrintRenderTest, ReprintedSaleThroughThePrintDialogToAPdfFile) {
  Sale("XS2612160001", 1, 1, {{"A001", 2, 150}, {"B002", 1, 200}});
  // The sale leaves 500 - 200 = 300 owing, and the later return of 354 brings the balance to -54.
  // The reprint must show 0.00 before and 300.00 after the sale, so it cannot simply use the
  // balance of today.
  Insert("tzb_ysyfk", {{"k_ghskh", "K001"}, {"k_type", "kh"}, {"k_rq", "2026-12-16"}, {"gl_djh", "XS2612160001"},
                       {"k_yfje", 500}, {"k_sfje", 200}});
  Insert("tzb_ysyfk", {{"k_ghskh", "K001"}, {"k_type", "kh"}, {"k_rq", "2026-12-20"}, {"gl_djh", "XT2612200001"},
                       {"k_yfje", -354}, {"k_sfje", 0}});
  // The ledger rows are inserted without going through the program's booking, so the running
  // balances have to be worked out first; the early start date takes in both rows.
  RecalcPartnerBalances("K001", "kh", "2000-01-01");
  ASSERT_EQ(GetPartnerBalanceNow("K001", "kh"), "-54");

  QTemporaryDir tmp;
  const QString pdf = tmp.filePath("XS2612160001.pdf");
  DialogScript script;
  SetReportViewer([&](TReport& r) {
    TReportPreview preview(r);
    // The answer to the print dialog has to be set up before printPages, since that call opens the
    // dialog and waits for it.
    script.drivePrintDialog(PrintToPdfFile(pdf));
    preview.printPages();
  });
  PreviewStoredDoc("spxs.fr3", "XS2612160001", "spxs", "XS");
  ASSERT_TRUE(QFileInfo::exists(pdf));
  // The file is in a temporary folder that is deleted with tmp at the end of the test, so it is
  // read back here.
  const QString text = Squeezed(PdfText(pdf));
  EXPECT_TRUE(text.contains("XS2612160001")) << text.toStdString();
  EXPECT_TRUE(text.contains("华联超市"));
  for (const char* g : {"苹果", "香蕉"}) EXPECT_TRUE(text.contains(g)) << g;
  EXPECT_TRUE(text.contains("上次欠款：0.00")) << text.toStdString();
  EXPECT_TRUE(text.contains("累计欠款：300.00")) << text.toStdString();
  EXPECT_EQ(script.shown().size(), 1u);  // the print dialog, and no message
}

// Page filling on paper: 23 lines at 10 per page give three pages, the last padded.
TEST_F(PrintRenderTest, PageFilledSaleSpansWholePages) {
  Sale("XS2612160002", 0, 1);
  for (int i = 0; i < 23; ++i)
    Insert("tzb_lsxssp", {{"gl_djh", "XS2612160002"}, {"g_sn", "A001"}, {"ls_sl", 1}, {"ls_je", 1},
                          {"ls_taxdj", 1}, {"ls_dzl", 1}});
  Session().SalesLinesPerPage = "10";
  TReport report;
  LoadReportTemplate(report, "spxs");
  PrepareStoredDocPrint(report, "XS2612160002", "spxs", "XS");
  // The row count carries the page rule: 23 lines rounded up to three pages of 10 give 30 rows.
  EXPECT_EQ(F_DataModule->Q_GoodsPrin.recordCount(), 30);
  EXPECT_GE(report.pageCount(), 1);
  int lineCells = 0;
  for (const auto& page : report.pages())
    for (const auto& item : page.items)
      if (item.text == QStringLiteral("苹果")) ++lineCells;
  // The 7 padding rows must print no goods name, so the name appears once per real line.
  EXPECT_EQ(lineCells, 23);
}

TEST_F(PrintRenderTest, LabelQueueRendersOneBarcodePerLabel) {
  AddLabels("A001", 3);
  AddLabels("B002", 2);
  AddLabels("C003", 0);  // stays queued, prints nothing
  // One row is written per label, 3 + 2 + 0 = 5, while the queue keeps one row per goods,
  // including the one with zero labels.
  EXPECT_EQ(FillLabelRows(), 5);
  EXPECT_EQ(RowCount("tzb_txm"), 5);
  EXPECT_EQ(RowCount("tzb_tm"), 3);
  OpenLabelPrintQuery();
  TReport report;
  LoadReportTemplate(report, kLabelTemplate);
  BindPrintQuery(report);
  QStringList codes;
  for (const auto& page : report.pages())
    for (const auto& item : page.items)
      if (item.kind == TPreparedItem::Kind::Barcode) {
        // The pointer is checked with ASSERT because the next lines read through it. An invalid
        // code would still take its place on the label, so ok() is tested and not just the
        // presence of the item.
        ASSERT_TRUE(item.barcode);
        EXPECT_TRUE(item.barcode->ok()) << item.barcode->error().toStdString();
        codes << item.barcode->data();
      }
  EXPECT_EQ(codes, (QStringList{"6901234567892", "6901234567892", "6901234567892", "6901234567908",
                                "6901234567908"}));
  EXPECT_TRUE(report.warnings().isEmpty());
  const QString pdf = ArtifactsDir() + QStringLiteral("/print_labels_txm.pdf");
  report.exportPdf(pdf);
  const QString text = Squeezed(PdfText(pdf));
  EXPECT_EQ(text.count("苹果"), 3);
  EXPECT_EQ(text.count("香蕉"), 2);
  EXPECT_FALSE(text.contains("橙子"));
  F_DataModule->Q_GoodsPrin.close();
}

TEST_F(PrintRenderTest, LabelsOfGoodsSharingABarcodeOrMissingTheirClass) {
  // Labels must find their goods by code. Matched by barcode, the three labels of A001 and D004
  // would each find both goods and give six. The missing class must not drop D004 either.
  AddGoods("D004", "苹果礼盒", "9999", "6901234567892", 50);  // A001's barcode, a class that is gone
  AddLabels("A001", 2);
  AddLabels("D004", 1);
  Insert("tzb_goods", {{"g_sn", "E005"}, {"g_name", "散装"}, {"g_sptm", ""}});
  AddLabels("E005", 4);  // no barcode: no label
  EXPECT_EQ(FillLabelRows(), 3);
  OpenLabelPrintQuery();
  TQuery& q = F_DataModule->Q_GoodsPrin;
  QStringList names;
  for (q.first(); !q.eof(); q.next()) names << q.text("g_name");
  EXPECT_EQ(names, (QStringList{"苹果", "苹果", "苹果礼盒"}));
  q.close();
  // Printing twice prints the same labels again.
  EXPECT_EQ(FillLabelRows(), 3);
  EXPECT_EQ(RowCount("tzb_txm"), 3);
}

// The base constructor runs first, so templates and base data are in place when the member is
// inserted. Tests choose between a slip with and without a member by passing H001 or an empty
// code.
class PosDocTest : public PrintRenderTest {
protected:
  PosDocTest() {
    Insert("tzb_hyxx", {{"hy_sn", "H001"}, {"hy_bh", "VIP0001"}, {"hy_name", "陈会员"}, {"hy_zhje", 88.5},
                        {"hy_zjf", 120}, {"hy_mobile", "13900002222"}});
  }
  static void PosDoc(const QString& no, const QString& member) {
    Insert("tzb_posxsd", {{"gl_djh", no}, {"hy_sn", member}, {"pos_xsrq", "2026-12-16 10:30:00"}, {"pos_yfje", 36.8},
                          {"pos_sfje", 40}, {"pos_zlje", 3.2}, {"pos_xj", 40}, {"a_name", "收银员甲"}});
    // The amounts agree with each other: 12.5 * 0.8 * 2 = 20 and 8.4 * 1 * 2 = 16.8 make 36.8 due,
    // and 40 paid gives 3.2 change.
    Insert("tzb_posxssp", {{"gl_djh", no}, {"g_sn", "A001"}, {"pos_dj", 12.5}, {"pos_dzl", 0.8}, {"pos_sl", 2},
                           {"pos_zje", 20}});
    Insert("tzb_posxssp", {{"gl_djh", no}, {"g_sn", "B002"}, {"pos_dj", 8.4}, {"pos_dzl", 1}, {"pos_sl", 2},
                           {"pos_zje", 16.8}});
  }
};

TEST_F(PosDocTest, SaleWithMemberShowsTitleMemberAndLines) {
  PosDoc("XS2612160009", "H001");
  int shown = 0;
  QString pdf = ArtifactsDir() + QStringLiteral("/print_pos_posxsd.pdf");
  // The checks sit inside the viewer because Q_GoodsPrin is open only while the report is shown.
  // The counter proves that the viewer ran; without it, a print that never called it would pass
  // these checks unseen.
  SetReportViewer([&](TReport& r) {
    ++shown;
    EXPECT_EQ(r.variable("sTitle"), "POS销售单");
    EXPECT_EQ(r.variable("hybh"), "VIP0001");
    EXPECT_EQ(r.variable("hyname"), "陈会员");
    EXPECT_EQ(r.variable("hyye"), "88.5");
    EXPECT_EQ(r.variable("hyjf"), "120");
    EXPECT_EQ(r.variable("hymobile"), "13900002222");
    EXPECT_EQ(r.variable("yf"), MoneyToChineseUpper("36.8"));
    EXPECT_EQ(r.variable("sf"), "肆拾元整");
    TQuery& q = F_DataModule->Q_GoodsPrin;
    EXPECT_EQ(q.recordCount(), 2);
    q.first();
    EXPECT_EQ(q.text("g_name"), "苹果");
    // The discounted unit price, 12.5 * 0.8 = 10, is computed by the statement.
    EXPECT_DOUBLE_EQ(q.num("zhdj"), 10);
    EXPECT_EQ(q.text("a_name"), "收银员甲");  // header columns ride along
    EXPECT_EQ(q.text("gl_djh"), "XS2612160009");
    r.exportPdf(pdf);
  });
  TReport report;
  PrintPosSaleDoc(report, "XS2612160009");
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(F_DataModule->Q_GoodsPrin.active());
  const QString text = Squeezed(PdfText(pdf));
  for (const char* s : {"POS销售单", "XS2612160009", "陈会员", "苹果", "香蕉", "叁拾陆元捌角"})
    EXPECT_TRUE(text.contains(s)) << s << " in " << text.toStdString();
}

// The back office cancels the till sale (its rows deleted) between the print's read of the
// amounts and its read of the lines: the slip shows the sale as it stood, never the amounts
// in words over no lines.
TEST_F(PosDocTest, ATillSaleCancelledWhileItIsReadPrintsAsOneStoredState) {
  PosDoc("XS2612160019", "H001");
  // A second data module on the same database file plays the other workstation.
  TF_DataModule other{QStringLiteral("tzb.db"), QStringLiteral("other")};
  TReport report;
  {
    // The hook waits for a statement containing this exact text, alias included. If the line
    // statement is worded differently, the deletion never happens, and the fired() check reports
    // that instead of letting the test pass for nothing. The block ends the hook before the
    // results are looked at.
    OnStatement cancel(db.dm(), other, "from tzb_posxssp a", [] {
      Transaction tx;
      ExecSql("delete from tzb_posxsd where gl_djh='XS2612160019'");
      ExecSql("delete from tzb_posxssp where gl_djh='XS2612160019'");
      tx.commit();
    });
    PreparePosSaleDoc(report, "XS2612160019");
    EXPECT_TRUE(cancel.fired());
  }
  // Amounts and lines are read by separate statements, so both must run against one snapshot of
  // the database. Otherwise the words for 36.8 would stand over zero lines.
  EXPECT_EQ(report.variable("yf"), MoneyToChineseUpper("36.8"));
  EXPECT_EQ(F_DataModule->Q_GoodsPrin.recordCount(), 2);
  F_DataModule->Q_GoodsPrin.close();
  EXPECT_EQ(RowCount("tzb_posxssp"), 0);  // the cancel went through
}

TEST_F(PosDocTest, ReturnWithoutMemberHasEmptyMemberFields) {
  PosDoc("XT2612160001", "");
  TReport report;
  PreparePosSaleDoc(report, "XT2612160001");
  // PosDoc writes the same kind of rows for sales and returns; under this XT number the slip must
  // be titled as a return.
  EXPECT_EQ(report.variable("sTitle"), "POS退货单");
  for (const char* v : {"hybh", "hyye", "hyjf", "hyname", "hymobile"}) {
    // The variables must be set to empty text, not left out, because the template refers to them
    // whether or not there is a member.
    EXPECT_TRUE(report.hasVariable(v)) << v;
    EXPECT_EQ(report.variable(v), "") << v;
  }
  F_DataModule->Q_GoodsPrin.close();
}

}  // namespace

namespace {

// A stored document laid out through a template: texts that must stand in a cell of their own,
// and texts that must not.
struct RenderedCase {
  const char* tpl;
  const char* number;
  // The document kind and the line kind are two separate codes: a customer order pairs spdd with
  // XD, while a processing order passes JG for both. The line kind is the code that the line
  // statements are built for.
  const char* kind;
  const char* lineKind;
  QStringList shown;
  QStringList notShown;
};

// Compares whole cells, so 200.00 is not found inside 1,200.00 and a forbidden amount fails only
// when it stands alone in a cell. The texts are copied out before the shared query is closed.
void ExpectRenderedCells(const RenderedCase& c) {
  SCOPED_TRACE(c.tpl);
  TReport report;
  LoadReportTemplate(report, c.tpl);
  PrepareStoredDocPrint(report, c.number, c.kind, c.lineKind);
  QStringList cells;
  for (const auto& page : report.pages())
    for (const auto& item : page.items) cells << item.text;
  F_DataModule->Q_GoodsPrin.close();
  for (const QString& t : c.shown)
    EXPECT_TRUE(cells.contains(t)) << t.toStdString() << " in " << cells.join('|').toStdString();
  for (const QString& t : c.notShown) EXPECT_FALSE(cells.contains(t)) << t.toStdString();
}

// Taxed lines: the printed price is the price with tax, so the amount beside it and the
// footer are amounts with tax too, the footer equal to the amount due.
TEST_F(PrintRenderTest, TaxedLinesPrintPriceTimesQuantityAndTheDocumentsTotal) {
  Sale("XS2612160021", 1, 0);
  // The due is the sum of the line amounts with tax: 2 * 113 = 226 and 1 * 56.5 make 282.5.
  ExecSql("update tzb_lsxsd set ls_yfje=282.5, ls_sfje=0 where gl_djh='XS2612160021'");
  Insert("tzb_lsxssp", {{"gl_djh", "XS2612160021"}, {"g_sn", "A001"}, {"ls_sl", 2}, {"ls_dj", 100}, {"ls_tax", 0.13},
                        {"ls_taxdj", 113}, {"ls_dzl", 1}, {"ls_je", 200}, {"ls_taxje", 26}, {"ls_zje", 226}});
  Insert("tzb_lsxssp", {{"gl_djh", "XS2612160021"}, {"g_sn", "B002"}, {"ls_sl", 1}, {"ls_dj", 50}, {"ls_tax", 0.13},
                        {"ls_taxdj", 56.5}, {"ls_dzl", 1}, {"ls_je", 50}, {"ls_taxje", 6.5}, {"ls_zje", 56.5}});
  Insert("tzb_xsd", {{"gl_djh", "XD2612160001"}, {"kh_sn", "K001"}, {"ck_sn", "01"}, {"u_sn", "001"},
                     {"ls_xsrq", "2026-12-16"}, {"ls_yfje", 226}, {"ls_status", 0}});
  Insert("tzb_xssp", {{"gl_djh", "XD2612160001"}, {"g_sn", "A001"}, {"ls_sl", 2}, {"ls_dj", 100}, {"ls_tax", 0.13},
                      {"ls_taxdj", 113}, {"ls_dzl", 1}, {"ls_je", 200}, {"ls_zje", 226}});
  Insert("tzb_jhd", {{"j_sn", "CJ2612160001"}, {"ghs_sn", "G001"}, {"ck_sn", "01"}, {"u_sn", "001"},
                     {"j_jhrq", "2026-12-16"}, {"j_yfje", 226}, {"j_sfje", 0}, {"j_jsfs", 1}, {"j_status", 0}});
  Insert("tzb_jhsp", {{"j_sn", "CJ2612160001"}, {"g_sn", "A001"}, {"jh_sl", 2}, {"jh_dj", 100}, {"jh_tax", 0.13},
                      {"jh_taxdj", 113}, {"jh_dzl", 1}, {"jh_je", 200}, {"jh_taxje", 26}, {"jh_zje", 226}});
  Insert("tzb_cgd", {{"gl_djh", "CD2612160001"}, {"ghs_sn", "G001"}, {"ck_sn", "01"}, {"u_sn", "001"},
                     {"j_jhrq", "2026-12-16"}, {"j_yfje", 226}});
  Insert("tzb_cgsp", {{"gl_djh", "CD2612160001"}, {"g_sn", "A001"}, {"jh_sl", 2}, {"jh_dj", 100}, {"jh_tax", 0.13},
                      {"jh_taxdj", 113}, {"jh_dzl", 1}, {"jh_je", 200}, {"jh_taxje", 26}, {"jh_zje", 226}});
  // The forbidden texts are the amounts without tax: 200.00 for the A001 line and 250.00 for the
  // sale's footer. The purchase cases also forbid the price without tax, 100.00.
  const RenderedCase cases[] = {
      {"spxs", "XS2612160021", "spxs", "XS", {"113.00", "226.00", "56.50", "282.50"}, {"200.00", "250.00"}},
      {"spxs2", "XS2612160021", "spxs", "XS", {"113.00", "226.00", "56.50", "282.50"}, {"200.00", "250.00"}},
      {"xsd", "XD2612160001", "spdd", "XD", {"113.00", "226.00"}, {"200.00"}},
      {"cgjh", "CJ2612160001", "cgjh", "CJ", {"113.00", "226.00"}, {"100.00", "200.00"}},
      {"cgd", "CD2612160001", "cgd", "CD", {"113.00", "226.00"}, {"100.00", "200.00"}},
  };
  for (const RenderedCase& c : cases) ExpectRenderedCells(c);
}

// Orders with material lines: a product prints once (its quantity, price and fee on its
// first row), so the footers add each product once.
TEST_F(PrintRenderTest, OrdersWithMaterialsCountEachProductOnce) {
  Insert("tzb_scjgd", {{"gl_djh", "JG2612160001"}, {"ck_sn", "01"}, {"u_sn", "001"}, {"de_sn", "01"},
                       {"jg_scrq", "2026-12-16"}});
  Insert("tzb_scjgdlb", {{"gl_djh", "JG2612160001"}, {"g_sn", "A001"}, {"jg_sl", 5}});
  Insert("tzb_scjgdlb", {{"gl_djh", "JG2612160001"}, {"g_sn", "B002"}, {"jg_sl", 10}});
  // Three material lines, two of them for the same goods, make three print rows for A001. Its
  // quantity of 5 may appear on one of them only.
  for (const char* m : {"C003", "B002", "C003"})
    Insert("tzb_scjgdpl", {{"gl_djh", "JG2612160001"}, {"g_sn", "A001"}, {"pl_gsn", m}, {"pl_sl", 1}, {"pl_zsl", 4}});
  Insert("tzb_wfjgd", {{"gl_djh", "WF2612160001"}, {"ghs_sn", "G001"}, {"u_sn", "001"}, {"de_sn", "01"},
                       {"wf_fdrq", "2026-12-16"}, {"g_sn", "A001"}, {"wf_sl", 10}, {"wf_dj", 10}, {"wf_yfje", 100}});
  Insert("tzb_wfjgd", {{"gl_djh", "WF2612160001"}, {"ghs_sn", "G001"}, {"u_sn", "001"}, {"de_sn", "01"},
                       {"wf_fdrq", "2026-12-16"}, {"g_sn", "B002"}, {"wf_sl", 4}, {"wf_dj", 10}, {"wf_yfje", 40}});
  for (const char* m : {"C003", "B002"})
    Insert("tzb_wfjgdpl", {{"gl_djh", "WF2612160001"}, {"g_sn", "A001"}, {"pl_gsn", m}, {"pl_sl", 1}, {"pl_zsl", 3}});
  // The forbidden totals are what repeated products would add up to. For JG the right sum is 5 +
  // 10 = 15, against 3 * 5 + 10 = 25. For WF it is 10 + 4 = 14 and 100 + 40 = 140, against 24 and
  // 240.
  const RenderedCase cases[] = {
      {"cpjgd", "JG2612160001", "JG", "JG", {"15.00"}, {"25.00"}},
      {"cpjgd2", "JG2612160001", "JG", "JG", {"15.00"}, {"25.00"}},
      {"wfjgd", "WF2612160001", "WF", "WF", {"14.00", "140.00"}, {"24.00", "240.00"}},
      {"wfjgd2", "WF2612160001", "WF", "WF", {"14.00"}, {"24.00"}},
  };
  for (const RenderedCase& c : cases) ExpectRenderedCells(c);
}

// A document deleted by another operator after the list was read is not printed as a blank
// slip: it is skipped, and the count and the closing message say so.
TEST_F(PrintRenderTest, ContinuousPrintingSkipsADocumentDeletedMeanwhile) {
  Sale("XS2612160031", 0, 1, {{"A001", 1, 10}});
  Sale("XS2612160032", 0, 1, {{"B002", 2, 5}});
  Sale("XS2612160033", 0, 1, {{"C003", 1, 3}});
  // Copying the number into the note lets the printer callback tell from the Note variable which
  // document it was given.
  ExecSql("update tzb_lsxsd set ls_note=gl_djh");
  QStringList notes;
  SetReportPrinter([&](TReport& r) {
    notes << r.variable("Note");
    // The second sale is deleted while the first one prints, so it is gone after the list was
    // fixed but before its own turn.
    if (r.variable("Note") == "XS2612160031") {
      ExecSql("delete from tzb_lsxssp where gl_djh='XS2612160032'");
      ExecSql("delete from tzb_lsxsd where gl_djh='XS2612160032'");
    }
  });
  DialogScript script;
  // The question comes up inside PrintStoredDocList, so the answer has to be queued before the
  // call.
  script.answer(MsgResult::Yes);
  EXPECT_EQ(PrintStoredDocList("spxs.fr3", {"XS2612160031", "XS2612160032", "XS2612160033"}, "spxs", "XS"), 2);
  EXPECT_EQ(notes, (QStringList{"XS2612160031", "XS2612160033"}));
  EXPECT_EQ(script.lastText(), "已打印2张单据，另有1张单据已被删除，未打印！");
  // The callback refers to the local notes list and would outlive it, and the fixture does not
  // clear printers.
  SetReportPrinter({});
}

// Another workstation changes a stored sale (a line and the due with it) while the print reads
// it, between the header and the lines: the print shows the sale as it stood before the change
// or after it, never the header of one and the lines of the other.
TEST_F(PrintRenderTest, ADocumentChangedWhileItIsReadPrintsAsOneStoredState) {
  Sale("XS2612160041", 0, 0, {{"A001", 2, 113}});
  ExecSql("update tzb_lsxsd set ls_yfje=226, ls_sfje=0 where gl_djh='XS2612160041'");
  TF_DataModule other{QStringLiteral("tzb.db"), QStringLiteral("other")};
  for (const char* tpl : {"spxs", "spxs2"}) {
    SCOPED_TRACE(tpl);
    // The previous pass stored the changed values for good, so each template starts by putting the
    // 2 * 113 = 226 state back.
    ExecSql("update tzb_lsxssp set ls_sl=2, ls_je=226, ls_zje=226 where gl_djh='XS2612160041'");
    ExecSql("update tzb_lsxsd set ls_yfje=226 where gl_djh='XS2612160041'");
    TReport report;
    LoadReportTemplate(report, tpl);
    {
      // The hook fires on the line statement, when the header has already been read. The change
      // keeps the sale consistent, 3 * 113 = 339 in both line and due, so a mixed print would show
      // both amounts.
      OnStatement change(db.dm(), other, "from tzb_lsxssp a", [] {
        Transaction tx;
        ExecSql("update tzb_lsxssp set ls_sl=3, ls_je=339, ls_zje=339 where gl_djh='XS2612160041'");
        ExecSql("update tzb_lsxsd set ls_yfje=339 where gl_djh='XS2612160041'");
        tx.commit();
      });
      PrepareStoredDocPrint(report, "XS2612160041", "spxs", "XS");
      EXPECT_TRUE(change.fired());
    }
    QStringList cells;
    for (const auto& page : report.pages())
      for (const auto& item : page.items) cells << item.text;
    F_DataModule->Q_GoodsPrin.close();
    // The hook fires after the header read, so the state before the change is the one expected:
    // 226.00 appears and 339.00 stands in no cell, neither line nor footer.
    EXPECT_TRUE(cells.contains("226.00")) << cells.join('|').toStdString();
    EXPECT_FALSE(cells.contains("339.00")) << cells.join('|').toStdString();
  }
}

TEST_F(PrintRenderTest, ContinuousPrintingPrintsEveryDocumentOfTheList) {
  Sale("XS2612160011", 0, 1, {{"A001", 1, 10}});
  Sale("XS2612160012", 0, 1, {{"B002", 2, 5}, {"C003", 1, 3}});
  ExecSql("update tzb_lsxsd set ls_note=gl_djh");
  QStringList notes;
  QList<int> lines;
  SetReportPrinter([&](TReport& r) {
    notes << r.variable("Note");
    lines << F_DataModule->Q_GoodsPrin.recordCount();
    EXPECT_GE(r.pageCount(), 1);
  });
  DialogScript script;
  // Answering No must stop before the first document: the count is 0 and the printer is not
  // called.
  script.answer(MsgResult::No);
  EXPECT_EQ(PrintStoredDocList("spxs.fr3", {"XS2612160011", "XS2612160012"}, "spxs", "XS"), 0);
  EXPECT_TRUE(notes.isEmpty());
  script.answer(MsgResult::Yes);
  // The count is taken after the refused run, so the two extra log rows belong to the two
  // documents printed.
  const int logs = RowCount("tzb_log");
  EXPECT_EQ(PrintStoredDocList("spxs.fr3", {"XS2612160011", "XS2612160012"}, "spxs", "XS"), 2);
  // The last text is still the opening question, as there is no closing message when no document
  // was skipped.
  EXPECT_EQ(script.lastText(), "您的操作将打印当前查询中的所有单据，\r\n\r\n将直接打印不做预览，确认打印吗？");
  EXPECT_EQ(notes, (QStringList{"XS2612160011", "XS2612160012"}));
  // The shared query is filled anew for each document: one line for the first sale and two for the
  // second, not a growing total.
  EXPECT_EQ(lines, (QList<int>{1, 2}));
  EXPECT_EQ(RowCount("tzb_log"), logs + 2);
  EXPECT_FALSE(F_DataModule->Q_GoodsPrin.active());
  SetReportPrinter({});
}

}  // namespace
