#pragma once
// Goods sales rankings over the posted sales and sales-return rows of the stock ledger ("xs",
// "xt"), without widgets: goods by net quantity (overall and within a class), one goods item by
// customer type, zone and customer, the customers of the goods matching a text, and the slow
// movers by turnover. Returns carry negative figures, so every ranking is net of them; a goods
// item whose returns exceed its sales sorts last.
#include <QDate>
#include <QString>

class TQuery;

struct TSpxsphFilter {
  QDate from, to;                            // the period (the end counts up to its last moment)
  QString warehouse = QStringLiteral("-1");  // warehouse key; "-1" = every warehouse the operator sees
  QString key;                               // goods text as typed (trimmed and sanitised here)
  QString classSn;                           // goods class code with its sub-classes; "" = all
};

// Goods by net quantity sold, largest first: g_sn, g_name, g_kc (total stock over every
// warehouse), xssl, xsje, xslr, je, taxje, lrl (profit over the amount without tax). Only goods
// that are neither blocked nor the discount pseudo goods, whose code, pinyin code, name or
// specification contains the text. The class is not read.
void RunSpxsphGoods(TQuery& q, const TSpxsphFilter& f);
// The same within the class (every class for ""), each row with gc_name, the goods item's own
// class; goods whose class row is missing are left out.
void RunSpxsphClassGoods(TQuery& q, const TSpxsphFilter& f);

// One goods item by customer: the rows whose goods code or name (as written in the row) equals
// the text, or whose specification contains it; the warehouse is not chosen here.
enum class SpxsphItemView {
  Type,     // per customer type of the customer table: kt_name, xssl, xsje, je, taxje
  Zone,     // per customer zone, in the field kt_name, with the same figures
  Customer  // per customer name as written in the rows: khname, xssl, xsje, xslr, je, taxje, lrl
};
void RunSpxsphItem(TQuery& q, const TSpxsphFilter& f, SpxsphItemView view);

// Customers of the goods whose code, pinyin code, name or specification (as written in the
// rows) contains the text, every goods item without a text: ghs_sn, khname, xssl, xsje, xslr,
// je, taxje, lrl; largest quantity first.
void RunSpxsphCustomers(TQuery& q, const TSpxsphFilter& f);

// Slow movers: goods with both purchases ("cj"/"ct") and sales in the period, neither blocked
// nor the pseudo goods: g_sn, g_name, cgsl, xssl, g_kc, zzbl = xssl * 100 / (cgsl + g_kc), 0 when
// that is 0; slowest first.
void RunSpxsphSlow(TQuery& q, const TSpxsphFilter& f);

// The goods list of the picker: every goods item that is neither blocked nor the pseudo goods,
// with g_sn, g_name, g_jm, gc_name (its class), dw_name, gg_name, color_name, g_sccs, g_bz;
// ordered by code.
void OpenSpxsphGoodsList(TQuery& q);
