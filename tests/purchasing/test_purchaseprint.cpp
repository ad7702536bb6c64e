// Purchase receipts printed to PDF: the receipt being entered and a stored one.
#include "purchasefixture.h"

#include "platform/report.h"
#include "print/printdoc.h"
#include "purchasing/purchaseprint.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Needs pdftotext on the path. All whitespace is removed because the layout output can split a
// text with blanks and line ends, so a searched text must contain none itself. A run that fails or
// takes longer than 30 seconds returns a marker, which makes the contains() checks fail and shows
// up in their message.
QString PdfText(const QString& pdf) {
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
  return QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral("\\s+")));
}

class PurchasePrint : public ::testing::Test {
protected:
  PurchaseDb db;
  QString N;
  QString out;
  void SetUp() override {
    // The templates come with the program, in its folder "report".
    const QString target = QDir(ReportTemplatePath("cgjh")).absolutePath().section('/', 0, -2);
    QDir().mkpath(target);
    const QDir src = PurchaseTemplateSource();
    // QFile::copy does not overwrite, so a template already in the target folder stays as it is.
    for (const QString& f : src.entryList({"cgjh*.qrt"}, QDir::Files)) QFile::copy(src.filePath(f), target + '/' + f);
    Session().CanSeeCostPrice = true;
    Session().CompanyName = "丙贸易公司";
    // Two draft lines, 12 x 8 = 96 and 3 x 2.5 = 7.5. They are not saved here, so the first test
    // prints a receipt that is still being entered.
    N = AddPurchaseLines(PurchaseDb::firstNumber(), PurchaseDb::date(), {{"G1", {}, 1, 12, 8}, {"G2", {}, 1, 3, 2.5}});
    out = QCoreApplication::applicationDirPath() + "/../artifacts";
    QDir().mkpath(out);
  }
};

TEST_F(PurchasePrint, EnteredReceiptRendersWithItsLines) {
  TPurchaseHeaderInput in = PurchaseDb::input(N);
  TReport report;
  PreparePurchaseEntryPrint(report, in, PurchaseTemplateName());
  const QString pdf = out + "/print_purchase_cgjh.pdf";
  report.exportPdf(pdf);
  const QString text = PdfText(pdf);
  EXPECT_TRUE(text.contains("乙工厂")) << text.toStdString();
  EXPECT_TRUE(text.contains("螺丝")) << text.toStdString();
  EXPECT_TRUE(text.contains("螺母")) << text.toStdString();
  EXPECT_TRUE(text.contains("丙贸易公司")) << text.toStdString();
}

TEST_F(PurchasePrint, StoredReceiptRendersAfterSaving) {
  ASSERT_TRUE(PurchaseDb::save(PurchaseDb::input(N)).saved);
  TReport report;
  // Only the number is handed over, so header and lines have to come from the database and the
  // receipt must be saved first.
  PrepareStoredPurchasePrint(report, N, PurchaseTemplateName());
  const QString pdf = out + "/print_purchase_stored.pdf";
  report.exportPdf(pdf);
  const QString text = PdfText(pdf);
  EXPECT_TRUE(text.contains(N)) << text.toStdString();
  EXPECT_TRUE(text.contains("螺母")) << text.toStdString();
}

TEST_F(PurchasePrint, TemplateFollowsTheCostPriceRight) {
  // A template named in the session wins over the choice by right, so it is cleared first. The
  // last check gets cgjh2.fr3 although the cost price may be seen.
  Session().PurchaseTemplate.clear();
  Session().CanSeeCostPrice = false;
  EXPECT_EQ(PurchaseTemplateName(), "cgjh2.fr3");
  Session().CanSeeCostPrice = true;
  EXPECT_EQ(PurchaseTemplateName(), "cgjh.fr3");
  Session().PurchaseTemplate = "cgjh2.fr3";
  EXPECT_EQ(PurchaseTemplateName(), "cgjh2.fr3");
}

}  // namespace
