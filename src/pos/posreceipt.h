#pragma once
// The till's receipt and its print settings (the one row of tzb_posprint). No widgets.
#include <QString>

class TReport;

struct TPosPrintSettings {
  bool exists = false;       // a settings row is stored
  bool printAfterCheckout = false;
  bool preview = false;
  int paperWidth = -1;       // 0 = 58 mm, 1 = 80 mm, -1 not set
  QString title1, title2, footer1, footer2;
  QString copies = QStringLiteral("1");
  QString blankLines;
  bool cutPaper = false, openDrawer = false, memberPoints = false, payKind = false, amountInWords = false;
  int printMode = 0, printer = 0;
};
TPosPrintSettings LoadPosPrintSettings();
// Replaces the row (blank lines "5" when saved empty; titles and footers trimmed).
void SavePosPrintSettings(TPosPrintSettings s);

// The template of the paper width: "posxp58" for 58 mm, else "posxp".
QString PosReceiptTemplate(const TPosPrintSettings& s);
// The till template of a name for the paper width: name + "58" for 58 mm, else the name.
QString PosPaperTemplate(const TPosPrintSettings& s, const QString& name);
// Puts a prepared till print out as the settings say: the preview when asked for (once),
// whose 打印 prints the copies on the receipt queue as below; else `copies` prints on the
// receipt queue (PosReceiptQueue) without a dialog.
void OutputPosReport(TReport& report, const TPosPrintSettings& s, int copies);
// "现金结账" and the like for the one kind paid, "联合结账" for several, "" for none.
QString PosPayKindText(double cash, double card, double bank, double voucher, double wechat, double alipay);

// The titles and footers a receipt prints: as stored, except that a title left empty or at the
// brand default of a new database is the company name (公司信息), and a footer left at its
// brand default is empty.
struct TPosReceiptTexts {
  QString title1, title2, footer1, footer2;
};
TPosReceiptTexts PosReceiptTexts(const TPosPrintSettings& s);

// Loads the template and fills the variables and lines of the stored sale or return.
void PreparePosReceipt(TReport& report, const QString& number);
// Prints the receipt: the preview when the settings say so, else `copies` prints on the
// default printer without a dialog.
// The receipt printer's queue (PosReceiptQueue) takes the job; a refusal or failure throws
// AppError with the print system's reason.
void PrintPosReceipt(const QString& number, int copies);
// The same right after a sale or return was stored: a failed print says that the sale is kept
// and that the receipt can be reprinted.
void PrintStoredPosReceipt(const QString& number, int copies);
