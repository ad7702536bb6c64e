#pragma once
// Opening stock without widgets: the lists of the opening-stock window, the single and the batch
// entry, the correction and the delete run. An entry writes the goods item's stock row in the
// warehouse, the opening ledger row "期初建账" dated January 1st five years back
// (ledger/openingstock.h), adds to the current month's stock row and sets the goods' total stock
// and prices. Each run is one transaction.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// Every write below asks right qtcz 14 (期初建账) of the account as it stands now, inside its
// transaction, and raises WriteRefusal with this text without it.
inline const QString kOpeningRightRefusal = QStringLiteral("您没有权限进行期初建账！");

class TQuery;

// The warehouse's stock list: every stock row whose goods item is in use (g_jy 0; the pseudo
// goods left out), with the marker busy = the goods code when a ledger row of the goods item in
// the warehouse carries a document number. Fields: id, gc_sn, g_sn, g_name, gc_name, dw_name,
// gg_name, color_name, kc_sl, kc_cbj, g_jm, g_sptm, busy. Ordered by class code and goods, or by
// sortField (one of the shown columns; any other keeps the default order).
void OpeningStockList(TQuery& list, const QString& warehouse, const QString& sortField = {}, bool descending = false);

// The goods to choose from: every goods item in use, of one class only when byClass (its own
// goods, not those of its sub-classes), with entered = 1 where it has a stock row in the
// warehouse. Fields: id, g_sn, g_name, dw_name, gg_name, color_name, g_jm, g_sptm, gc_sn, g_jj,
// entered. Ordered by goods code or by sortField (g_sn, g_name, dw_name, gg_name, color_name).
void OpeningGoodsList(TQuery& list, const QString& warehouse, bool byClass, const QString& classSn,
                      const QString& sortField = {}, bool descending = false);

// The name of a goods class ("" when there is none).
QString OpeningClassName(const QString& classSn);

// What is wrong with an entry's quantity or cost price ("" when nothing is): the entry dialog
// asks for them again, and the entry and the correction refuse them.
QString OpeningFiguresRefusal(double qty, double cost);
// "当前仓库中已存在该商品，不能重复建账！" when the goods item has a stock row in the warehouse.
QString OpeningEntryRefusal(const QString& goods, const QString& warehouse);
// The single entry: the refusal above, or "" after the entry was written.
QString AddOpeningEntry(const QString& goods, const QString& warehouse, double qty, double cost);

// "该商品发生过业务，不能修改建账信息！" when a ledger row of the goods item in the warehouse
// carries a document number.
QString OpeningCorrectionRefusal(const QString& goods, const QString& warehouse);
// The correction to a new stock quantity and cost price: the refusal above, or "" after it was
// written. The entry's own ledger row takes the change of quantity and the new cost, the ledger
// of the goods item in the warehouse is walked again from it (so sync and carry-forward rows
// beside it keep their quantities and the balances add up), and the stock row, the goods' total
// and the month row move by the change.
QString CorrectOpeningEntry(const QString& goods, const QString& warehouse, double qty, double cost);

using TOpeningProgress = std::function<void(int done, int total)>;

// The batch entry: every goods item without a stock row in the warehouse (disabled goods
// included, the pseudo goods left out), of the class only when classSn is given (its own goods,
// not its sub-classes'), each with the quantity and its own preset purchase price g_jj as cost.
// Returns the number of goods entered.
int BatchOpeningEntry(const QString& warehouse, bool currentClass, const QString& classSn, double qty,
                      const TOpeningProgress& progress = {});

struct TOpeningDeleteItem {
  QString goods;
  QString name;
};
struct TOpeningDeleteResult {
  int deleted = 0;
  QStringList refusals;  // one line per goods item with business, naming its document
};

// The number of the first document that stops the delete of the goods item's entry in the
// warehouse: a purchase-receipt line, else a sales line (saved or approved) of a document of
// that warehouse, else a ledger row that is not an opening row. None when there is none.
std::optional<QString> OpeningDeleteBlocker(const QString& goods, const QString& warehouse);

// Deletes the entries of the goods items in one transaction: goods with business are reported
// and skipped; for the others a log row, the stock row, every ledger row of the goods item in the
// warehouse, the goods' total and the month row's stock quantity and value lose the entry.
TOpeningDeleteResult DeleteOpeningEntries(const QString& warehouse, const std::vector<TOpeningDeleteItem>& items);
