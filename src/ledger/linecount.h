#pragma once
// A line and the line it names count in one unit: a return and its sale or receipt line, a
// sale or receipt and its order line. Each line keeps its own unit (its quantity *_sl is in
// the unit it was entered in, its base quantity *_zsl in the goods' base unit); two lines are
// added and compared by their base quantities, and what is counted onto a line is read in that
// line's own unit. A line's rest is closed when its base quantity is nothing at the decimals the stock keeps
// (one piece of a box of 2000 is open though it is 0.0005 box):
// a converted fraction (5 pieces of a box of 3) neither leaves a sliver open nor closes a
// line early.
#include <QString>

namespace linecount {

// The quantity columns of a kind of line: its quantity, its base quantity and, where the
// table keeps one, its unit factor g_zhxs.
struct TLineUnits {
  const char* qty;
  const char* base;
  bool factorColumn;
};
inline constexpr TLineUnits kSaleLine{"ls_sl", "ls_zsl", true};      // tzb_lsxssp, tzb_xssp
inline constexpr TLineUnits kSaleReturnLine{"th_sl", "th_zsl", true};  // tzb_xsthsp
inline constexpr TLineUnits kReceiptLine{"jh_sl", "jh_zsl", false};  // tzb_jhsp, tzb_cgsp
inline constexpr TLineUnits kPurchaseReturnLine{"th_sl", "th_zsl", false};  // tzb_thsp

// The line's base units per entered unit: its base quantity over its quantity, else its unit
// factor, else 1 (SQL over the line's alias).
QString FactorSql(const QString& alias, const TLineUnits& u);
// The line's base quantity: its stored base quantity, else its quantity times its factor.
QString BaseSql(const QString& alias, const TLineUnits& u);
// A base quantity (an SQL expression) read in the unit of the line `alias`.
QString InUnitSql(const QString& baseExpr, const QString& alias, const TLineUnits& u);
// True (SQL) when a rest in a line's own unit (`factorExpr` base units each) is still open:
// its base quantity is more than nothing at the decimals the stock keeps.
QString RestOpenSql(const QString& restExpr, const QString& factorExpr);

// The same in C++.
double Factor(double qty, double base, double factor);
// A count read in a line's unit keeps the digits its column keeps (kCountDecimals), not the
// stock's: read back in base units it gives the pieces to the stock's decimals (5 pieces of a
// box of 3 are 1.66666667 boxes, whose rest of 0.33333333 box is 1 piece, not 0.999).
inline constexpr int kCountDecimals = 8;
double InUnit(double base, double factor);
bool RestOpen(double rest, double factor);  // a rest in the line's own unit, `factor` base units each
// Half the last place the stock keeps: what a rest read in a line's unit may differ by.
double RestTolerance();
// The base quantity of an open rest (in the line's unit, `factor` base units each), at the
// stock's decimals: what a line taking the whole rest moves.
double RestBase(double rest, double factor);
// What a line of `kept` (its quantity at the quantity decimals) takes of its source line's open
// `rest`: the whole rest when `kept` is the rest as the quantity field can say it (at most half
// a last place below it, or less than one last place above it: a rest of 1.5 boxes at whole
// quantities is typed 2), else `kept`. A rest a fraction of a unit is otherwise never moved
// whole, or moves pieces that are not there.
double TakenOfRest(double kept, double rest, double factor);

// True when a line taking the whole open `rest` (in its unit, `factor` base units each) cannot
// say it at the quantity decimals but its base quantity (the pieces left) can: such a line is
// written in the goods' base unit (its unit and barcode, factor 1, its price over the factor),
// and the quantity decimals never hold a third of a box.
bool RestInBaseUnit(double rest, double factor);

// The order lines that the approved documents name get their delivered (sales order: ls_cksl,
// ls_dhbz) or received (purchase order: jh_rksl, jh_qxsl) count from what those documents'
// lines moved, in base units, read in each order line's unit; a line is closed when its rest
// is nothing. `kind` "XD" (sales order lines) or "CD" (purchase order lines); the lines
// recounted are those named by the lines of document `docNo` (a sale or receipt), or, with
// byOrder, those of the order `docNo`. Runs inside the caller's transaction.
void RecountOrderLines(const QString& kind, const QString& docNo, bool byOrder = false);
// SQL: the quantity, in the unit of the order line `alias`, that the lines of documents not yet
// approved hold of it (drafts and pending documents), leaving out the document number bound
// where `exceptParam` is true (one '?').
QString HeldOfOrderLineSql(const QString& kind, const QString& alias, bool exceptParam);

}  // namespace linecount
