#pragma once
// The back office's reports over what the till recorded, without widgets: the receipt journal
// and its lines, goods totals with their detail, rankings from the till's posted ledger rows,
// the cashiers' takings, and the cash put into and taken out of the drawers.
//
// What counts as sold or due is what the till's shift handover counts (PosTakingsCondition):
// an unpaid suspended sale is neither, though the journal lists it with its remark "gd".
// A receipt whose clerk, customer, cashier or warehouse row is missing is listed and counted
// all the same; for an operator bound to warehouses only the rows of his warehouses are. A
// cashier or clerk chosen from a list is matched by equality, so that choosing "amy" never
// lists "amy2". Every value is bound.
#include <QDate>
#include <QDateTime>
#include <QString>

class TQuery;

// A period of whole days. Cashier and clerk filters are "" for a list's "all" item.
struct TPosxsPeriod {
  QDate from, to;  // the end counts up to its last second
};

// ---- Journal
// One row per receipt (sales, returns and suspended sales alike), newest first: pos_xsrq,
// gl_djh, pos_yfje, pos_sfje, pos_xj, pos_czk, pos_yhk, pos_djq, pos_mlje, pos_wxje, pos_zfbje,
// pos_yhzkje, pos_zlje, a_name, u_sn, u_name, pos_note, ck_name. clerkSn and cashier "" = all.
void RunPosReceipts(TQuery& q, const TPosxsPeriod& p, const QString& clerkSn, const QString& cashier);
// One row per receipt line, newest first: pos_xsrq, gl_djh, g_sn, gname (the goods name with the
// gift marker), pos_dj, pos_dzl, pos_sl, pos_zje, dw_name (the line's unit), gg_name,
// color_name, kh_sn, kh_name. The key (as typed; sanitised here) is looked for in the number,
// the customer's code, name and pinyin code, the goods code and the goods name with the marker.
void RunPosLines(TQuery& q, const TPosxsPeriod& p, const QString& key);

// ---- Goods totals
// One row per goods code sold (net of returns): g_sn, gname, sl (base units), zje; by code.
// The key is looked for in the goods name, pinyin code and code.
void RunPosGoodsTotals(TQuery& q, const TPosxsPeriod& p, const QString& key);
// The lines of one goods item behind its total, newest first: pos_xsrq, gl_djh, pos_dj, dw_name,
// pos_dzl, pos_sl, pos_zje, a_name (the line's cashier), pos_zsl.
void RunPosGoodsDetail(TQuery& q, const QString& goodsSn, const TPosxsPeriod& p, const QString& cashier);

// ---- Rankings over the ledger rows the till posted ("xs"/"xt" marked "99")
// Each row: sl, zje, lr, lrl (margin in percent, 2 decimals, 0 when the amount is 0).
// By goods: g_sn, gname; by goods code.
void RunPosRankGoods(TQuery& q, const TPosxsPeriod& p, const QString& key);
// By cashier: a_sn ("" without an operator row), a_name; margin highest first.
void RunPosRankCashiers(TQuery& q, const TPosxsPeriod& p, const QString& cashier);
// By the goods' own class under classSn ("" = every class): gc_sn, gcname; margin highest first.
void RunPosRankClasses(TQuery& q, const TPosxsPeriod& p, const QString& classSn);

// ---- Cashier takings, over a period given to the second
struct TPosxsMoments {
  QDateTime from, to;  // both inclusive
};
// Receipt lines with cost and profit, by number descending then line: pos_xsrq, gl_djh, g_sn,
// g_name, dw_name, gg_name, pos_dj, pos_cbj, pos_dzl, pos_sl, pos_zcb, pos_zje, lr, a_name,
// u_name, g_bz, g_sccs.
void RunPosTakingsLines(TQuery& q, const TPosxsMoments& p, const QString& cashier);
// One row per cashier: sn (his operator serial, "" without one), a_name, yfje, sfje.
void RunPosTakingsCashiers(TQuery& q, const TPosxsMoments& p, const QString& cashier);
// The receipts of one cashier, newest first: gl_djh, pos_xsrq, pos_yfje, pos_sfje, pos_mlje,
// pos_xj, pos_czk, pos_yhk, pos_djq, pos_wxje, pos_zfbje, pos_zlje, pos_note. Suspended sales are
// listed (remark "gd") but are not part of the cashier's totals.
void RunPosTakingsReceipts(TQuery& q, const TPosxsMoments& p, const QString& cashier);

// ---- Cash in and out
// Newest first (by id): id, gl_djh, crk_rq, rkje, ckje, dnote ("POS 入款"/"POS 出款"), a_name, a_name2.
void RunPosCashList(TQuery& q, const TPosxsPeriod& p, const QString& cashier);
// Why a movement of the amount cannot be recorded ("" when it can): 0 with its own message,
// below 0 as at the till.
QString PosCashAddRefusal(double amount);
// The question asked before a movement is recorded under the number shown.
QString PosCashAddQuestion(bool cashIn, const QString& number);
