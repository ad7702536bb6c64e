#pragma once
// Document lines from a workbook: the rows of the first sheet, read by position, are staged
// in the operator's staging rows (tzb_tempspxf2) with a mark ("0" importable, "2" not) and a
// reason, shown, and the importable ones appended to the document's draft lines in one
// transaction. One routine serves sales, sales orders, purchase receipts, purchase orders and
// stocktaking counts, department requisitions and production receipts; the kind decides the
// columns read, the checks and the line table. No widgets.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

#include "platform/excelread.h"

// Stocktaking: column 1 the counted quantity, column 2 the goods code; the goods must have a
// stock row in the counted warehouse and may appear once in the file and on the document.
// Requisition: code, name, quantity (base unit), remark; priced at the warehouse's cost.
// ProductionReceipt: code, name, unit cost (empty: 0), quantity, remark.
enum class LineImportKind { Sales, SalesOrder, PurchaseReceipt, PurchaseOrder, Stocktaking, Requisition, ProductionReceipt };

// The document the lines go to, as its window shows it.
struct TLineImportTarget {
  QString number;     // the document number of the draft lines
  QString warehouse;  // warehouse key (sales kinds: the goods must be stocked there)
  QString date;       // "yyyy-MM-dd"
  QString customer;   // sales: the customer whose price stands in for a price of 0
};
// The document the lines go to, as the window that opened an import shows it now.
using TLineImportTargetFn = std::function<TLineImportTarget()>;

// A document window that opens a line import through the form registry (without linking the
// import dialogs) implements this: the dialog asks it for its draft and tells it afterwards
// under which number the lines went in, so that it shows that number and reloads its lines.
class TLineImportHost {
public:
  virtual ~TLineImportHost() = default;
  virtual TLineImportTarget lineImportTarget() const = 0;
  virtual void linesImported(const QString& number) = 0;
};

struct TLineImportCount {
  int read = 0, failed = 0;
  int imported() const { return read - failed; }
};

// The template workbook's file name and headers of the kind.
QString LineImportTemplate(LineImportKind kind);
QStringList LineImportHeaders(LineImportKind kind);

// Replaces the operator's staging rows with the sheet's rows, each checked and priced.
TLineImportCount StageImportLines(LineImportKind kind, const ExcelRows& sheet, const TLineImportTarget& target);
// The staging rows with their goods (mark, g_sn, g_name, dw_name, gg_name, ts_dj, ts_sl,
// ts_note) in sheet order.
void ImportLinesSql(QString* sql, QVariantList* params);
// Appends the importable staging rows to the document's draft lines (operator's a_name) in
// one transaction and clears the staging rows. The sales, sales order, purchase receipt and
// purchase order lines go under the target's number while it is the operator's draft, else
// under a fresh number (another operator's lines or a saved document hold it; the operator's
// draft lines move along). Returns the number of lines written and sets *number to the number
// the lines carry.
int ImportStagedLines(LineImportKind kind, const TLineImportTarget& target, QString* number = nullptr);
// The requisition and production receipt kinds: appends the importable staging rows under the
// draft's number, or under the next free number when another operator's lines took it
// meanwhile (the operator's lines move along), all in one transaction. Returns the number the
// lines carry and sets *written.
QString ImportStagedDraftLines(LineImportKind kind, const TLineImportTarget& target, int* written = nullptr);
// Empties the operator's staging rows.
void ClearImportLines();
