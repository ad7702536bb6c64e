#pragma once
// The statements of the current stock query: stock per goods in one warehouse or summed over
// the warehouses the operator may see (tab 1 and the top-bar variant), the stock of one
// warehouse at the end of a day from the stock ledger (tab 2), and the plain goods list
// (tab 3). No widgets.
#include <QDate>
#include <QString>
#include <QStringList>

#include "base/lookups.h"
#include "document/docquery.h"

// The warehouses of the stock query: "所有仓库" ("-1") first when withAll, then every
// warehouse, or for a bound operator (not of the administrator role) his warehouses only.
// boundWithoutAll: a bound operator's list has no "所有仓库" (the search dialog, the top-bar
// variant).
TLookupItems StockWarehouseItems(bool withAll, bool boundWithoutAll);

struct TStockFilter {
  QString warehouse = QStringLiteral("-1");  // "-1": summed over the operator's warehouses
  QString classSn;                           // the class and every class below it; "" with anyClass
  bool anyClass = true;
  QString text;                              // as typed
  bool hideZero = false;                     // "不显示库存为零的商品"
  bool showDisabled = false;                 // "显示禁用商品"
  // The search dialog's filters, for the one query after it was confirmed.
  bool fromDialog = false;
  QString supplierText, supplierSn;          // a typed supplier limits to supplierSn (even when empty)
  QString compare;                           // one of StockCompareOperators(), "" for none
  double compareQty = 0;
};

// The comparisons the search dialog offers for the stock quantity.
const QStringList& StockCompareOperators();

// Tab 1: per goods item kcsl, kczsl, xssl (current, book stock and sold), cbjj (the warehouse's
// cost, or over all warehouses the average weighted by book stock, the goods' g_pjjj when the
// book stock sums to 0), kczje (cbjj × kcsl), xszje (g_sj × kcsl), fzkc (kcsl in the second
// unit; empty without a factor), the goods' columns and the class name gc_name; by goods code.
TQueryStatement CurrentStockStatement(const TStockFilter& f);
// The top-bar variant: kcsl of the warehouse, or summed over every stock row of the goods.
TQueryStatement TopBarStockStatement(const TStockFilter& f);
// Whether a row is drawn red: current stock below the minimum stock.
bool BelowMinimumStock(double stock, double minimum);

// Tab 2: per goods item of the warehouse with ledger rows up to the end of the day, the last
// such row's stock gl_kc, average gl_pjjj and value gl_kczje, with the goods' and stock row's
// columns; goods without a ledger row by then are not listed.
TQueryStatement StockAtDayStatement(const QString& warehouse, const QDate& day, const QString& classSn,
                                    const QString& text);

// Tab 3: the goods with their class name, enabled ones only unless showDisabled; by code.
TQueryStatement GoodsListStatement(bool showDisabled);
// Whether a goods list row matches the typed text (pinyin code, name, code or specification
// contains it, letter case ignored).
bool GoodsListRowMatches(const QString& jm, const QString& name, const QString& sn, const QString& spec,
                         const QString& text);
