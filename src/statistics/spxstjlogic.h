#pragma once
// Goods sales statistics over the posted sales and sales-return rows of the stock ledger
// ("xs", "xt"; till sales and goods exchanges post "xs" too), without widgets: the detail list,
// the summary per goods item and the summary per goods class. A return row carries the
// negatives of its quantity, amounts, cost and profit, so every sum is net of the returns
// posted in the period.
//
// The daily report mail and the window read the goods and class summaries through the same
// statements and column lists, so the mailed workbook of a day equals the window's pages for
// that day.
#include <QDate>
#include <QString>
#include <memory>
#include <vector>

class TGridSource;
class TQuery;

struct TSpxsFilter {
  QDate from, to;                            // the period (the end counts up to 23:59:59)
  QString classSn;                           // goods class code; "" = every class
  QString warehouse = QStringLiteral("-1");  // warehouse key; "-1" = every warehouse
  QString key;                               // goods text as typed (sanitised here); "" = none
  QString customerSn;                        // the partner (customer) of the rows; "" = any
  QString docKind;                           // "销售单", "退货单"; "" or "所有单据" = both
  QString handler;                           // u_name of the rows; "" or "所有员工" = any
  bool operatorBinding = true;               // false: the bound operator's warehouses do not narrow
};

// The detail list: the matching ledger rows, newest first, with g_sn, g_name, gl_djh, gl_kdrq,
// dw_name, gl_dj, gl_sl, gl_zje, gl_tax, gl_taxdj, gl_je, gl_taxje, gl_lr, gg_name, color_name,
// ghs_name, u_name, ck_name, g_jm, gl_cbj, gl_zcb, gl_bz, lrl (the row's margin) and g_sccs.
void RunSpxsDetail(TQuery& q, const TSpxsFilter& f);
// The same rows as the window's grid reads them: kept compactly, each cell made into a value
// only when asked for (the rows shown, the footers), so that a year of a large ledger is held
// in bounded memory.
std::shared_ptr<const TGridSource> LoadSpxsDetail(const TSpxsFilter& f);
// One row per goods code: g_sn, gname, ghsname (the supplier recorded on the goods item; ""
// when none), sl, zcb, zje, lr, je, taxje, lrl; ordered by code.
void RunSpxsGoods(TQuery& q, const TSpxsFilter& f);
// One row per goods class, each goods item counted in its own class (not rolled up): gc_sn,
// gcname, sl, zje, je, taxje, lr, zcb, lrl; ordered by class code.
void RunSpxsClasses(TQuery& q, const TSpxsFilter& f);

// The SQL of a ratio in percent of two expressions, 2 decimals; 0 when the divisor is (about) 0,
// so that a sale and its return netting to nothing give no division by a rounding remainder.
QString SpxsMarginSql(const QString& profit, const QString& amount);

// The margin in percent of profit over the amount without tax, 2 decimals; 0 without amount.
// (The SQL of the statements computes the same.)
double SpxsMargin(double profit, double amount);

// ---- The daily report mail
// The goods and class summaries of one day over every warehouse, whoever is logged in: the mail
// reports the whole business, and the day counts as sent once it went out.
void RunSpxsDayGoods(TQuery& q, const QDate& day);
void RunSpxsDayClasses(TQuery& q, const QDate& day);

// The columns of the two summary lists, as the window shows them and the mail exports them.
enum class SpxsColumnKind { Text, Qty, Money, Margin };
struct TSpxsColumn {
  const char* field;
  const char* caption;
  SpxsColumnKind kind = SpxsColumnKind::Text;
  bool hidden = false;
};
const std::vector<TSpxsColumn>& SpxsGoodsColumns();
const std::vector<TSpxsColumn>& SpxsClassColumns();
