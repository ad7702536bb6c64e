#pragma once
// Stock maintenance without widgets: the check of the stock figures against the running balance
// of the stock ledger, the rebuild of the running balances and goods totals, the sync that makes
// one figure equal to another, and the manual average cost of a goods item.
//
// Per goods item and warehouse: current stock kc_sl, book stock kc_zsl (approved documents,
// including goods not yet received or issued), and the balance gl_kc of its last ledger row
// (latest gl_kdrq, then highest id). The ledger follows book stock; current stock differs from it
// only while the separate goods receipt or goods issue is switched on.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TQuery;

// Whether the balance is compared with book stock (the goods receipt or goods issue is on)
// rather than with current stock.
bool StockCheckUsesBookStock();

// The warehouses the operator may check: "所有仓库" ("-1") first and every warehouse, or, for an
// operator bound to his warehouses (not the administrator role), only those that list him.
struct TWarehouseChoice {
  QString key;
  QString name;
};
std::vector<TWarehouseChoice> StockCheckWarehouses();

// The check: every stock row (the pseudo goods left out) whose compared figure differs from the
// balance of its last ledger row; rows without a ledger row are never listed. warehouse "-1"
// for all the operator may see; text (trimmed and sanitised here) looks into the goods' code,
// name, short code, model (gg_name) and colour and the warehouse's name. Ordered by goods code.
// Fields: g_sn, g_name, g_jm, dw_name, g_pjjj, kc_sl, kc_zsl, ck_sn, ck_name, gl_kc, gl_kczje,
// gg_name, color_name, kc_id, gl_id.
void RunStockCheck(TQuery& list, const QString& warehouse, const QString& text);

// Reported as the long jobs advance.
using TStockProgress = std::function<void(int done, int total)>;

struct TRebuildResult {
  int openingRowsRemoved = 0;  // the upgrade's opening rows
  int duplicatesRemoved = 0;   // stock rows
  int runsWalked = 0;          // goods × warehouse walks
  int soldFixed = 0;           // stock rows whose net quantity sold was set
};

// Rebuilds the stock figures in one transaction: removes the opening rows "期初结转" and
// "库存同步" (every warehouse), keeps the first of duplicate stock rows, walks the running
// balances of every goods item and warehouse from the first ledger row on or after fromDate
// (and, where an opening row was removed earlier, from that row's date) and sets kc_cbj to the
// walk's average, sets every goods total g_kc to the sum of its current stock, and sets the net
// quantity sold kc_xssl from the sales and sales-return rows where there are any. warehouse
// "-1" for all. Current and book stock are left as they are. An error rolls everything back.
TRebuildResult RebuildStockFigures(const QString& fromDate, const QString& warehouse,
                                   const TStockProgress& progress = {});

// The ways of the sync, as the list of the sync dialog offers them.
enum class StockSyncMode {
  BalanceToCurrent,  // "用结存数量替换当前库存数量"
  CurrentToBalance,  // "用当前库存数量替换结存数量"
  BalanceToBook,     // "用结存数量替换帐面库存数量"
  BookToBalance,     // "用帐面库存数量替换结存数量"
  CurrentToBook,     // "用当前库存数量替换帐面库存数量"
  BookToCurrent,     // "用帐面库存数量替换当前库存数量"
};
QString StockSyncModeText(StockSyncMode mode);
// The ways offered under the present switches, in the order of the list.
std::vector<StockSyncMode> StockSyncModes();

struct TStockSyncRow {
  QString goods;
  QString warehouse;
};
// The goods items and warehouses of a check list.
std::vector<TStockSyncRow> StockSyncRows(const TQuery& list);

struct TStockSyncResult {
  int rowsChanged = 0;     // stock rows written
  int balancingRows = 0;   // ledger rows "同步" written
};

// Syncs every row in one transaction, from the figures as they stand when it runs. Where the
// balance changes, a ledger row "qc" marked "同步" dated today carries the difference at the
// cost price of the day and is walked in, so rows dated after it follow. After a change of
// current stock, g_kc is the sum of the goods item's current stock.
TStockSyncResult SyncStock(StockSyncMode mode, const std::vector<TStockSyncRow>& rows);

// Sets the average cost of a goods item in one warehouse or, with "-1", in every warehouse it has
// stock rows or ledger rows in. Each warehouse's stock is revalued by a ledger row of code qc,
// quantity 0, marked kSetAverageMark and dated today, that carries the value difference; the walk
// from it on sets the stock rows' kc_cbj and re-prices what follows. The goods' g_pjjj and
// g_cbj follow (for one warehouse the goods' figures become the average weighed by book stock, left as
// they are when that stock sums to 0). Returns the refusal ("商品均价不能为负数！") or "".
QString SetStockAverage(const QString& goods, const QString& warehouse, double average);
