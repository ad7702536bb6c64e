#pragma once
// Document kinds and stock movement codes: the one reference that posting, un-posting,
// the stock check, the draft renumbering and the statistics read. Nothing else in the
// system keeps its own list of prefixes, tables, status columns or movement codes.
#include <QString>
#include <QStringList>
#include <QList>

// How the signed quantity gl_sl of a stock-ledger row enters the running stock gl_kc.
enum class StockGroup {
  In,   // "in" codes: stock = previous + gl_sl (a negative quantity takes goods out)
  Out,  // "out" codes: stock = previous - gl_sl (a negative quantity brings goods back)
};

// When a cost rule of the moving-average walk applies to a row of a code.
enum class CostRule {
  Never,
  Always,
  WhenIncoming,  // only on rows with a positive quantity
};

struct MovementCode {
  const char* code;            // gl_flag
  StockGroup group;
  CostRule recomputeAverage;   // the average is weighed again after the row
  CostRule zeroStockTakesPrice;  // stock reaching exactly 0 takes the row's unit price as average
  bool setsStockCost;          // a posting that starts with this code writes the walk's average into kc_cbj
  const char* caption;         // caption in the movement statistics (the positive row where two exist)
  const char* captionNegative; // caption of a row with a negative quantity; empty: same caption
  const char* writtenBy;       // the documents that write rows of this code
  // A row with a negative quantity takes goods out at the running cost (a transfer's source,
  // a split's or bundle's leaving goods, a count's shortage, a product scrap): leaving positive
  // stock it keeps the average, and the cost synchronisation re-prices it as it does a loss.
  bool leavesAtCost = false;
};

struct DocKind {
  const char* prefix;          // first two characters of the document number
  const char* caption;         // kind name
  const char* headerTable;
  const char* headerNumberCol; // number column of the header
  const char* lineTable;       // empty when the kind has no line table
  const char* lineNumberCol;   // number column of the lines
  const char* materialTable;   // lines of materials (processing and outsourcing orders)
  const char* statusCol;       // 0 pending, 1 approved
  const char* checkerCol;
  const char* checkDateCol;
  const char* dateCol;         // document date of the header
  const char* movementCodes;   // comma separated; empty for kinds without stock-ledger rows
  const char* postedBy;        // routine that approves and posts
  const char* unpostedBy;      // routine that cancels the approval
  // Stock check before goods leave a warehouse: the line column summed per goods (empty when
  // the kind is not checked) and the texts after the goods code with AllowZeroStockOut on/off.
  const char* stockCheckQtyCol;
  const char* stockShortAsk;
  const char* stockShortStop;
  bool draftsRenumbered;       // approval separates drafts that operators saved under one number

  bool movesStock() const { return movementCodes && *movementCodes; }
  QStringList codes() const;
};

// The pseudo goods that stands for discount, round-off and balancing amounts.
inline const QString kPseudoGoodsSn = QStringLiteral("00000000");

const QList<DocKind>& DocKinds();
const QList<MovementCode>& MovementCodes();

// nullptr when the prefix or code is unknown. A document number may be passed in place of
// the prefix: its first two characters decide.
const DocKind* FindDocKind(const QString& prefixOrNumber);
const MovementCode* FindMovementCode(const QString& code);

// The caption of a stock-ledger row in the movement statistics.
QString MovementCaption(const QString& code, double quantity);
// Codes of a group, for statements that sum stock ("qc","cj",...).
QStringList MovementCodesOf(StockGroup group);
