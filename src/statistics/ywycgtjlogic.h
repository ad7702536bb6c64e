#pragma once
// Salesman purchase statistics without widgets: the approved purchase receipts and purchase
// returns per handler with the lines of one document, every purchase and return line of the
// stock ledger, and the goods totals per goods item and handler. Purchase dates carry no time.
#include <QDate>
#include <QString>

class TQuery;

struct TYwycgFilter {
  QDate from, to;                            // the period, both days included
  QString salesman;                          // the window's handler (u_name); "" or "所有业务员" = all
  QString dlgSalesman;                       // the query dialog's handler; "" or "所有业务员" = all
  QString docKind;                           // "进货单", "退货单"; "" or "所有单据" = both
  QString warehouse = QStringLiteral("-1");  // ck_sn; "-1" or "" = every warehouse
  QString supplierSn;                        // ghs_sn; "" = every supplier
};

inline const QString kYwycgAllStaff = QStringLiteral("所有业务员");

// "业务员采购单据表": receipts (zflx "采购进货") and returns ("采购退货"), newest first: djh,
// ghs_sn, ck_sn, rq, yfje, sfje, zflx, u_sn, dnote, a_name, ghs_name, ghs_jm, u_name, ck_name.
// A document whose supplier, handler or warehouse row is gone is not listed.
void RunYwycgDocs(TQuery& q, const TYwycgFilter& f);
// The lines of one document from its line table (CJ: receipt lines, CT: return lines) in entry
// order: g_sn, g_name, dw_name, gg_name, sl, dj, je, tax, taxdj, taxje, zje. Any other number
// gives no rows.
void RunYwycgDocLines(TQuery& q, const QString& number);
// "商品明细表": the "cj" and "ct" ledger rows with a document number, by date.
void RunYwycgLedger(TQuery& q, const TYwycgFilter& f);
// "商品汇总表": the same rows per goods item and handler: g_sn, u_name, gname, dwname, ggname,
// colorname, ghsname, sl, je, taxje, zje; by g_sn, then u_name.
void RunYwycgGoods(TQuery& q, const TYwycgFilter& f);

// The query dialog's handler, kind and warehouse, kept from one confirmed dialog to the next
// for the rest of the program run, also when the window is freed and created again.
struct TYwycgKept {
  QString salesman;
  QString docKind;
  QString warehouse = QStringLiteral("-1");
};
TYwycgKept& YwycgKept();
