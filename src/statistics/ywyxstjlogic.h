#pragma once
// Salesman sales statistics without widgets: the approved sales and sales-return documents per
// salesman with the ledger lines of one document, the goods totals per goods item and salesman
// with the ledger lines behind one total, and every sales and return line of the stock ledger.
// A return's rows carry negative quantities and amounts, so every sum is net of the returns.
#include <QDate>
#include <QString>

class TQuery;

// What the window's controls and its confirmed query dialog describe.
struct TYwyxsFilter {
  QDate from, to;                            // the period (the end counts up to 23:59:59)
  QString salesman;                          // u_name; "" or "所有员工" = every salesman
  QString warehouse = QStringLiteral("-1");  // ck_sn; "-1" or "" = every warehouse
  QString docKind;                           // "销售单", "退货单"; "" or "所有单据" = both
  QString customerSn;                        // kh_sn; "" = every customer
  QString key;                               // goods text as typed (the detail list only)
};

inline const QString kYwyxsAllStaff = QStringLiteral("所有员工");

// "销售单据表": approved sales (fktype "销售付款", dsort "1") and returns ("退货支出", "2"), newest
// first, with the fields the print template binds to: djh, khsn, ck_sn, rq, yfje, sfje, wfje, yhje,
// fktype, u_sn, dnote, aname, gl_djh2, ls_th, khname, kh_jm, kh_tele, uname, ckname, dsort, ht_sn,
// checker, chkrq, hkje, ls_yf, ls_bzf, ls_yffs, lr. A document whose customer, salesman or
// warehouse row is gone is still listed (its names empty): its lines count in the other lists.
// byName: ordered by salesman name (as the document list is printed) in place of newest first.
void RunYwyxsDocs(TQuery& q, const TYwyxsFilter& f, bool byName = false);
// The ledger rows of one document in the order they were written: g_sn, g_name, dw_name, gg_name,
// sl, dj, zje, tax, je, taxdj, taxje, cbj, zcb.
void RunYwyxsDocLines(TQuery& q, const QString& number);

// "销售商品汇总": per goods item and salesman u_name: g_sn, u_name, g_name, dw_name, gg_name,
// color_name, g_sccs, g_bz, g_kc, sl, je, taxje, zje, lr; by g_sn, then u_name. Only the period,
// the salesman and the operator's warehouses apply.
void RunYwyxsGoods(TQuery& q, const TYwyxsFilter& f);
// The ledger rows behind one goods total: that goods item in the period for the salesman of the
// filter (not the total's own salesman), ordered by document number.
void RunYwyxsGoodsLines(TQuery& q, const TYwyxsFilter& f, const QString& goodsSn);

// "销售商品明细": every matching ledger row with its margin lrl (gl_lr × 100 / gl_je, 2 decimals,
// 0 without amount), newest first.
void RunYwyxsDetail(TQuery& q, const TYwyxsFilter& f);

// The query dialog's warehouse and document kind, kept from one confirmed dialog to the next for
// the rest of the program run, also when the window is freed and created again.
struct TYwyxsKept {
  QString warehouse = QStringLiteral("-1");
  QString docKind;
};
TYwyxsKept& YwyxsKept();
