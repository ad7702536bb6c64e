#pragma once
// The goods sales statistics by supplier and by customer, without widgets.
//
// By supplier: every supplier with what was bought from him ("cj"/"ct" rows whose partner he
// is) against what was sold of the goods recorded with him (tzb_goods.ghs_sn, the supplier of
// the goods item's last receipt). A goods item that changes supplier takes its earlier sales
// along, so a supplier may show sales without purchases, or more than he delivered.
//
// By customer: the sales and returns ("xs"/"xt") per customer of the customer table, per
// customer and goods class, and one customer's lines and goods.
//
// Returns carry negative quantities and amounts, so every sum is net of them.
#include <QDate>
#include <QString>

class TQuery;

struct TSpxsPartnerFilter {
  QDate from, to;     // the period (the end counts up to its last moment)
  QString classSn;    // goods class code (with its sub-classes); "" = every class
  QString partnerSn;  // the supplier or customer picked; "" = all
  QString zone;       // z_name of the supplier or customer; "" = any
  QString type;       // suppliers: gt_name; customers: kt_sn; "" = any
};

// One row per supplier of the supplier table (blocked ones and those without figures too):
// ghs_sn, ghs_name, jhsl, jhje, xssl, xsje, xslr, xswcl (sold quantity over bought, percent),
// lrl (profit over the amount with tax, percent); ordered by ghs_sn.
void RunSpxsSuppliers(TQuery& q, const TSpxsPartnerFilter& f);
// The sales, returns, purchases and purchase returns of the goods recorded with the supplier,
// newest first: every ledger column and lrl (the row's profit over its amount without tax).
void RunSpxsSupplierLines(TQuery& q, const TSpxsPartnerFilter& f, const QString& ghsSn);

// One row per customer of the customer table with sales in the period: ghs_sn (the customer
// key), khname, xssl, xsje, xslr, lrl, zcb, je, taxje; ordered by customer key. The margin is
// the profit over the amount without tax.
void RunSpxsCustomers(TQuery& q, const TSpxsPartnerFilter& f);
// The same per customer and goods class (each goods item in its own class): ghs_sn, khname,
// gc_sn, gcname and the figures; ordered by customer, then class.
void RunSpxsCustomerClasses(TQuery& q, const TSpxsPartnerFilter& f);
// The customer's sales and return rows, newest first, every ledger column and lrl.
void RunSpxsCustomerLines(TQuery& q, const TSpxsPartnerFilter& f, const QString& khSn);
// The customer's figures per goods item: g_sn, gname, ghsname (the goods item's recorded
// supplier; "" when that supplier is missing), xssl, xsje, xslr, je, taxje, lrl; ordered by code.
void RunSpxsCustomerGoods(TQuery& q, const TSpxsPartnerFilter& f, const QString& khSn);
