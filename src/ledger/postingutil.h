#pragma once
// Small helpers shared by the posting routines of the ledger library.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "base/figures.h"

namespace posting {

// Rounds to n decimals as every computed figure of the books is rounded: 0.000000001 is
// added first, then halves go away from zero.
double RoundTo(double value, int decimals);
double RoundMoney(double value);   // MoneyDecimals of the session
double RoundQty(double value);     // QtyDecimals
double RoundTotals(double value);  // TotalsDecimals (MoneyDecimals when not set)
int TotalsDecimals();
// Rounds to TotalsDecimals only while the TotalsDecimalsOn switch is on; else the value as it is.
double RoundTotalsIfOn(double value);

// What `units` take at `perUnit` each (a bill's material per product, per set): at the quantity
// decimals the stock is kept at. In SQL: qw_round(per × units, QtyDecimals).
inline double PerUnitQty(double perUnit, double units) { return RoundQty(perUnit * units); }
// The same in a statement, over two SQL expressions: what the routines that derive material
// totals row by row in SQL store, so that they agree with PerUnitQty to the last digit.
QString PerUnitQtySql(const QString& perUnit, const QString& units);
// The decimals the running stock is kept at: the quantity decimals, never fewer than the three
// a weighing scale's codes carry (a till line of 1.234 kg moves the stock by exactly that).
int StockQtyDecimals();
// What `units` take at `perUnit` each at the decimals the stock keeps: the till's base quantity,
// whose own quantity keeps the till's (and the scale's) decimals. In SQL: PerUnitStockQtySql.
double PerUnitStockQty(double perUnit, double units);
QString PerUnitStockQtySql(const QString& perUnit, const QString& units);
// The value an opening row (one that brings a quantity in at a price as a place's start: an
// opening entry, a settlement's carried row) weighs into the moving average: quantity × price as
// it is. Rounded to the totals places, as its amount and the stock value are shown, a fractional
// quantity would weigh another average than the price the row carries (0.1 at 2.38 is 0.24,
// which the walk takes back as 2.40).
double OpeningWeighedValue(double qty, double price);
// A typed amount as money is stored: at the amount decimals (MoneyDecimals), halves away from
// zero. A figure that is not real is left as it is, for its field's refusal.
inline double TypedMoney(double value) { return IsRealFigure(value) ? RoundMoney(value) : value; }

QString TodayText();  // yyyy-MM-dd
// The first ten characters of a date text (a date may carry a time).
inline QString Date10(const QString& date) { return date.left(10); }
// The last moment of the day of a date, for "on or before the date" comparisons of date texts
// that may carry a time; texts longer than a date are returned as they are.
QString EndOfDay(const QString& date);

// Whether the FIFO layers are kept (CostMethod "1").
bool FifoCosting();

// A number read from a query value: NULL and empty read as 0.
double Num(const QVariant& v);

// Sums of decimal quantities carry float noise (0.1 + 0.2 - 0.3 is 5.6e-17, not 0). Every
// branch that a stock or quantity sum decides compares through these, never with ==.
constexpr double kQtyTolerance = 0.000000001;
inline bool IsZeroQty(double q) { return q < kQtyTolerance && q > -kQtyTolerance; }
// a > b by more than the noise.
inline bool QtyExceeds(double a, double b) { return a - b > kQtyTolerance; }

// Refusals of what no form sends but a damaged or foreign caller can (AppError, nothing
// written): a document date that is not a yyyy-MM-dd date, and a number column of the selected
// rows holding a value that is not finite or lies beyond any real quantity or amount. Columns
// named in rewritten are left out: figures the approval computes afresh (a running balance), whose
// stored value a pending row only carries provisionally. RequireDocumentDate also refuses
// (WriteRefusal, with CanCheckDoc's text) a date up to the latest settlement's cut-off: every
// approval calls it inside its transaction.
void RequireDocumentDate(const QString& docNo, const QString& date);
// RequireDocumentDate's refusal of a date that is no yyyy-MM-dd date, as text (empty when it is
// one), for the approvals that return their refusals.
QString InvalidDocumentDateRefusal(const QString& docNo, const QString& date);
// The refusal of a document's warehouse that does not exist (its stock and month rows would
// belong to no warehouse), empty when it does.
QString UnknownWarehouseRefusal(const QString& docNo, const QString& warehouse);
void RequireFiniteNumbers(const QString& table, const QString& where, const QVariantList& params,
                          const QString& docNo, const QStringList& rewritten = {});

// The entry dialogs' refusals of a quantity of 0 or below, which the approvals repeat: lines also
// arrive by pending-line edits, imports and a second workstation.
inline const QString kQtyZeroOrNegative = QStringLiteral("数量不能为0或负数，重新输入！");
inline const QString kQtyNotAboveZero = QStringLiteral("数量必须大于0，重新输入！");
// A line's figures as the entry dialogs refuse them: the quantity and then each other field
// that is no real figure or breaks its sign with the field's message, then a quantity that is 0
// at the quantity decimals or below with qtyRefusal; "" when they stand.
QString LineFiguresRefusal(double qty, const QString& qtyCaption, const QList<FigureField>& others = {},
                           const QString& qtyRefusal = kQtyZeroOrNegative);
// A line's quantity as its entry field keeps it: at the quantity decimals, halves away from
// zero. Every writer of a line stores this, with or without a dialog in front of it (line edits,
// imports, copies from orders and plans), so that the stock rows never move by digits the running
// stock of the ledger does not keep. A figure that is not real is left as it is, for its refusal.
inline double KeptQty(double qty) { return IsRealFigure(qty) ? RoundQty(qty) : qty; }
// Stores the quantities of a document's lines as their entry fields keep them (KeptQty), inside
// the approval that posts them: a line written outside the program (an older program, an edit of
// the file) may carry digits the running stock does not keep, and posted as it stands it would
// move the stock row by them while the ledger rounds them away. A figure that is not real stays,
// for the approval's refusal. Column and table names are code constants; the lines are those
// whose numberCol is docNo; decimals -1 stands for the quantity decimals.
void KeepLineQuantities(const QString& table, const QStringList& qtyCols, const QString& docNo, int decimals = -1,
                        const QString& numberCol = QStringLiteral("gl_djh"));
// A line's base quantity: its kept quantity in units of `factor` base units each, at the
// quantity decimals (PerUnitQty). Figures that are not real are multiplied as they are.
inline double KeptBaseQty(double qty, double factor) {
  return IsRealFigure(qty) && IsRealFigure(factor) ? PerUnitQty(factor, KeptQty(qty)) : qty * factor;
}
// The refusal text when a selected row's quantity column is empty, 0 or below; "" otherwise.
QString NonPositiveQuantityRefusal(const QString& table, const QString& qtyCol, const QString& where,
                                   const QVariantList& params, const QString& refusal);
// The same refusal raised as an AppError (nothing written).
void RequirePositiveQuantities(const QString& table, const QString& qtyCol, const QString& where,
                               const QVariantList& params, const QString& refusal);

// Test seam: called at named points of every approval. Tests install a hook that throws or
// kills the process to prove that an approval stands or falls as a whole. Empty in the
// programs.
using CheckpointHook = std::function<void(const char* step)>;
void SetCheckpointHook(CheckpointHook hook);
void Checkpoint(const char* step);

}  // namespace posting

#include <QList>
#include <QHash>
#include <vector>
#include <utility>

namespace posting {

// The operator work tables and import staging whose rows carry the key of the window that staged
// them (platform/workkey.h): InsertRow stamps it, and their statements keep to the current key.
const std::vector<const char*>& WorkTables();
// The condition naming one row of a work table by its id (value: the id) that the current window
// staged: an id taken from another window's grid names no row.
QString OwnWorkRowById();
// Deletes the work rows that an earlier run of this program's station left behind (their key
// names this station but not this run, platform/workkey.h); rows of every other station, of
// this run and without such a key stay. Returns the number of rows deleted.
int ClearEarlierRunsWorkRows();

// Inserts one row: the columns are code constants, every value is bound. Returns the new id.
using Fields = QList<std::pair<const char*, QVariant>>;
qint64 InsertRow(const char* table, const Fields& fields);

// A text cut to the declared length of the column it is copied into (a display copy such as
// a goods name with its unit mark must not make a posting fail).
QString Cut(const QString& text, int length);

}  // namespace posting

namespace posting {

// The freight-payer text that makes this company pay freight and packing.
inline const QString kOurFreight = QStringLiteral("我方付运费");

// A unit factor that can divide: an empty or zero factor counts as 1.
double UnitFactor(double f);

// Cost per base unit of a document line: its total cost over its base quantity; a line
// without base quantity falls back to its cost price (per entered unit) over the unit factor.
double BaseUnitCost(double totalCost, double baseQty, double unitCost, double factor);

// Adds to the stock row of one goods in one warehouse (current stock, book stock, sold
// quantity), or creates the row with that stock and the given cost price.
void ChangeStock(const QString& goods, const QString& warehouse, double dSl, double dZsl, double dXssl,
                 double newCost);

// The goods' average cost over all warehouses, weighed by book stock: |sum(kc_cbj × kc_zsl) /
// sum(kc_zsl)| rounded to MoneyDecimals. False (and nothing set) when the book stock sums to 0.
bool GoodsBookAverage(const QString& goods, double* average);

// Select-list part and join that bring the goods' name, short code, unit, specification,
// colour and average onto document lines aliased "l": goods_name, goods_jm, goods_dw,
// goods_gg, goods_color, goods_pjjj.
QString GoodsColumnsSql();
QString GoodsJoinSql();

// A production-plan row for a document (sale or purchase receipt) with its expected date; the
// plan order is filled in afterwards.
void AddProductionPlanRow(const QString& docNo, const QString& expected, const QString& op);

// Freight and packing paid by this company: an expense row and a cash payment for each
// amount above 0, then the account's balances from the date on.
void PostFreightAndPacking(const QString& docNo, const QString& date, const QString& op, const QString& clerkSn,
                           const QString& clerkName, const QString& docText, const QString& partnerSn,
                           const QString& partnerName, const QString& account, double freight, double packing);

}  // namespace posting


namespace posting {

// ---- writes of a document's lines by a few statements instead of one per line

// Runs `body` once per chunk of rows, preceded by "with v(k,<names>) as (values ...)": the rows
// read as the table v, k being each row's place in `rows`. The values are bound as they are
// (computed figures reach the database as the very doubles C++ holds). Chunks come in a few sizes
// (128, 16, then the rest), so that each statement has a few texts, each prepared once. `extra`
// is bound after the rows, for the body's own placeholders. Gives the rows the statements changed.
int ExecWithRows(const QString& names, const QString& body, const QList<QVariantList>& rows,
                 const QVariantList& extra = {});
// The same for a select: the rows of every chunk, in turn.
std::vector<QVariantList> SelectWithRows(const QString& names, const QString& body, const QList<QVariantList>& rows,
                                         const QVariantList& extra = {});

// Runs the bodies over the rows in rounds: round n holds the n-th row of each key (in the rows'
// order), and each round runs every body in turn before the next round. A row of the database
// that one key reaches thus changes once per line, in the order of the lines, as a statement per
// line changed it: sums come out to the last bit as they did.
void ExecByKeyRounds(const QString& names, const QStringList& bodies, const QStringList& keys,
                     const QList<QVariantList>& rows);

// The key under which rows reach one row of the database: codes compare without letter case, as
// the database compares them, so "AB1" and "ab1" share a key (and a goods and warehouse pair one).
inline QString CodeKey(const QString& code) { return code.toLower(); }
inline QString CodeKey(const QString& goods, const QString& warehouse) {
  return goods.toLower() + QChar(0x1f) + warehouse.toLower();
}

// Inserts rows that all name the same columns, in their order (ids follow it).
void InsertRows(const char* table, const QList<Fields>& rows);

// ChangeStock for many lines at once, with the same results: the lines in order, each stock row
// changed line by line, a missing row made by the first line of its goods and warehouse (with
// that line's cost price).
struct StockChange {
  QString goods, warehouse;
  double dSl, dZsl, dXssl, newCost;
};
void ChangeStocks(const QList<StockChange>& changes);

// The goods' stock g_kc moved by each line's quantity, line by line in their order (a goods on
// several lines changes once per line, as a statement per line changed it), by a few statements.
void ChangeGoodsStocks(const QList<std::pair<QString, double>>& changes);

// Each goods' average g_pjjj from its book stock (GoodsBookAverage), or the price it came in at
// where the book holds none, in the order given (a goods given twice keeps the last), by a few
// statements.
void RefreshGoodsAverages(const QList<std::pair<QString, double>>& moved);


// GoodsBookAverage of several goods at once (each read as it reads one): the goods with a book
// stock, and their average.
QHash<QString, double> GoodsBookAverages(const QStringList& goods);

}  // namespace posting
