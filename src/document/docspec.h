#pragma once
// The description of one document kind as the document windows see it: its tables and
// columns (from the kinds table of the ledger), the rights of its commands, its message
// texts (kept verbatim per kind: they differ in punctuation and line breaks) and the hooks
// for what differs from kind to kind. Every document window is this description plus its
// own form; the numbering, the save and approval flows and the pending commands of the kit
// work from it alone.
#include <QString>
#include <QStringList>
#include <QList>
#include <functional>

struct DocKind;
struct TLineScope;
class TQuery;

// One check of a save or an approval: empty text passes; otherwise the text is either asked
// as a Yes/No question (No ends the action) or shown as a refusal.
struct TDocCheck {
  QString text;
  bool ask = false;
  static TDocCheck pass() { return {}; }
  static TDocCheck refuse(const QString& t) { return {t, false}; }
  static TDocCheck question(const QString& t) { return {t, true}; }
};
using TDocCheckFn = std::function<TDocCheck()>;

// Columns of a line table that the line arithmetic touches (empty: the kind has none).
struct TLineColumns {
  QString price;      // unit price without tax
  QString taxPrice;   // unit price with tax
  QString taxRate;    // percent
  QString discount;   // factor, 1 = none
  QString qty;        // in the line's unit
  QString baseQty;    // in the base unit
  QString amount;     // without tax
  QString taxAmount;
  QString total;      // with tax
  QString cost;       // cost per line unit
  QString totalCost;
  QString issued;     // quantity delivered at once ("" when the kind has no issue state)
  QString cancelled;  // cancelled rest of the quantity ("" when the kind has none)
  QString sellingPrice;  // selling price per line unit of a kind that keeps one beside its price
};

// The texts of a kind. Each is used exactly as stored.
struct TDocTexts {
  QString noLines;            // save without a line
  QString confirmApprove;     // save question when documents are approved on save
  QString confirmPending;     // save question when they stay pending
  QString askApproveOne;
  QString askApproveAll;
  QString askDeleteDoc;
  QString askDeleteLine;
  QString logSavedPending;    // + number + logLinesMid + count + logLinesEnd
  QString logLinesMid;
  QString logLinesEnd;
  QString logDeleteDoc;       // + number
  QString logDeleteEmptied;   // + number
  QString futureDate1;        // + date + futureDate2 + today + futureDate3
  QString futureDate2;
  QString futureDate3;
  QString noWarehouse;        // an add command without a warehouse to choose
  QString closeUnsaved;       // Yes/No/Cancel when a window with a draft closes
  QString noRightLineEdit;    // a pending line command without its right
  QString noRightDelete;
  // A save or an approval whose right (the kind's entry or approval right) the operator's
  // account does not hold when it writes; "" the system's "您没有权限进行此操作！".
  QString noRightEntry;
  QString noRightApprove;
};

// The texts that the sales document and the purchase receipt word alike (the confirmations,
// logs, warehouse and rights texts stay the kind's own).
TDocTexts TradeDocTexts();

// The rights of a kind's commands: positions in one module column of the role.
struct TDocRights {
  QString module;      // "xsgl", "cggl", "kcgl", ...
  int entry = 0;       // entering documents and lines
  int approve = 0;
  int cancel = 0;      // cancelling an approval (query windows)
  int pendingAdd = 0;  // adding and changing lines of a pending document
  int pendingDelete = 0;
};

// Which rows make a number taken when a document is saved under it.
enum class DocClashRule {
  None,        // the kind does not renumber at save
  HeaderOrLines  // another header with the number, or another operator's (or the till's) lines
};

struct TDocSpec {
  const DocKind* kind = nullptr;
  QString prefix;         // "XS"
  QString headerTable;    // "tzb_lsxsd"
  QString numberCol;      // number column of the header
  QStringList lineTables; // every table that holds draft rows of the kind (lines first)
  QString lineNumberCol;
  // The table whose numbers a new document's number follows ("" the header table); a kind
  // whose documents of several prefixes share one header counts over its lines.
  QString numberTable;
  QString dateCol, statusCol, checkerCol, checkDateCol;
  QString partnerCol, warehouseCol, contractCol;  // contractCol empty: no contracts
  QString pendingFilter;  // extra condition of the pending list ("ls_dhbz=0"), code constant
  bool warehouseLocksWithLines = true;
  // A kind without a header apart from its rows (outsourcing orders and receipts): each row of
  // headerTable (also lineTables' first) is a line that carries the header's values, and its
  // status tells a draft (NULL, the operator's own) from a pending (0) and an approved (1) row.
  // The further line tables hang under those rows by rowLinkCol (a product's material lines).
  bool rowDocument = false;
  QString rowLinkCol;
  DocClashRule clash = DocClashRule::HeaderOrLines;
  TLineColumns line;
  TDocRights rights;
  TDocTexts texts;

  // Checks that an approval asks or refuses before its transaction (stock, prepayment),
  // given the number and the header row that decides.
  std::function<QList<TDocCheck>(const QString& number, const TQuery& header)> approvalChecks;
  // Approves and posts the header with that id in one transaction (joining the caller's);
  // returns the number the document carries afterwards.
  std::function<QString(qint64 headerId, const QString& approver)> approve;
  // Recomputes the stored amounts of a pending document from its lines.
  std::function<void(const QString& number)> recomputeHeader;
  // Runs inside the transaction that deletes a pending document (also when its last line
  // goes): releases what the document held, e.g. the sale a whole return came from.
  std::function<void(const QString& number)> pendingDeleted;
  // Runs inside the transaction that deletes one row of lineTable() (a draft line of the
  // entry tab or a line of a pending document), before the row goes: deletes what hangs on
  // it in the kind's other line tables (the material lines of a product line). The scope is
  // the one the line passed: the operator's draft or the pending document named.
  std::function<void(const TLineScope& scope, qint64 lineId)> lineDeleting;
  // Whether the delivered (received) quantity of a line stays 0 for a later goods issue or
  // stock-in; unset: the goods issue switch decides.
  std::function<bool()> deliversLater;
  // Whether a line's amount is its selling price × quantity (line.sellingPrice) rather than
  // its price × quantity; unset: the price.
  std::function<bool()> amountAtSellingPrice;

  // Whether delivered quantities wait for a later goods issue or stock-in.
  bool deliveredLater() const;

  QString lineTable() const { return lineTables.value(0); }
  // The condition (on headerTable, unaliased) of a pending header: status 0, or for a kind with
  // headers apart also NULL.
  QString pendingCond() const;
  // The condition (on table, unaliased) of the operator's draft rows; binds one value, the
  // operator. Only rows of a number that no header carries (and, for sales and returns, that
  // the till has not recorded as its open sale or return) are a draft. A row document's draft
  // rows are its NULL-status rows, and the rows of a further table that hang under such a row
  // of the operator.
  QString draftCond(const QString& table) const;
};

// Fills the table and column names of a description from the kinds table.
void FillSpecFromKind(TDocSpec& spec, const QString& prefix);
