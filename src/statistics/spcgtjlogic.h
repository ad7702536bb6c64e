#pragma once
// Goods purchase statistics over the posted purchase receipts and purchase returns of the stock
// ledger ("cj", "ct"), without widgets: the detail list, the summary per goods item, the
// summary per goods class and the price comparison of each goods item's suppliers. A return
// row carries negative quantities and amounts, so the sums are net of the returns.
//
// Receipts of a supplier since removed from the supplier table count like any other on every
// list, so that the lists agree with one another.
#include <QDate>
#include <QString>

class TQuery;

struct TSpcgFilter {
  QDate from, to;   // the period (the end counts up to its last moment)
  QString classSn;  // goods class code with its sub-classes; "" = every class
  QString key;      // goods text as typed (trimmed and sanitised here); "" = none
  // The search dialog's conditions, for one query.
  QString supplierSn;    // the supplier picked; "" = none
  QString supplierText;  // used only without a picked supplier: code, pinyin code or name contains it
  QString handler;       // u_name; "" or "所有业务员" = any
  QString docKind;       // "进货单" (receipts), "退货单" (returns); "" or "所有单据" = both
  QString warehouse;     // warehouse key; "" or "-1" = any
};

// Every ledger column of the matching rows, newest first.
void RunSpcgDetail(TQuery& q, const TSpcgFilter& f);
// One row per goods code: g_sn, gname, dwname, ggname, colorname, ghsname (the greatest supplier
// name of its rows), sl, zje, je, taxje; ordered by code.
void RunSpcgGoods(TQuery& q, const TSpcgFilter& f);
// One row per goods class (each goods item in its own class): gc_sn, gcname, sl, zje, je,
// taxje; ordered by class code. Only the period, the class and the operator's warehouses
// apply: neither the goods text nor the search conditions.
void RunSpcgClasses(TQuery& q, const TSpcgFilter& f);
// The receipts (no returns) of goods that are neither blocked nor the discount pseudo goods,
// one row per goods item and supplier: g_sn, ghs_sn, gname, dwname, ggname, colorname, ghsname,
// dj (the lowest purchase price), sl, taxje, zje; per goods item the cheapest supplier first.
// The document kind does not apply.
void RunSpcgPrices(TQuery& q, const TSpcgFilter& f);
