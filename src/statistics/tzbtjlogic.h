#pragma once
// The purchase-sales-stock summary over the stock ledger, without widgets: the detail table
// (one line per ledger row with its document kind and the receipt or issue it made), the
// opening-stock view, and the summary per goods item (opening stock, receipts, issues and
// closing stock of a period), built in the operator's rows of tzb_tzbhz by a fixed sequence of
// set-based statements.
#include <QDate>
#include <QString>
#include <vector>

class TQuery;

struct TTzbFilter {
  QDate from, to;                // the period (the end counts up to 23:59:59)
  QString classSn;               // goods class code; "" = every class
  QString warehouse = QStringLiteral("-1");  // warehouse key; "-1" = every warehouse
  QString key;                   // search text as typed (sanitised here); "" = none
  bool exact = false;            // 精确查询: the key equals a goods column
  bool costMode = false;         // 按成本价统计
};

// One kind of detail line: the ledger rows of a movement code and quantity sign, shown in the
// receipt (入库) or the issue (出库) band.
struct TTzbDetailKind {
  const char* dnote;   // the document kind text shown
  const char* flag;    // gl_flag
  const char* sign;    // condition on gl_sl ("" none, ">=0", "<0", ">0", "<>0")
  bool receipt;        // band
  const char* price;   // expressions over the ledger row l
  const char* qty;
  const char* amount;
  const char* costPrice;   // in cost mode, when set
  const char* costAmount;
};
// The kinds in the order they are tested (the first that matches a row names it).
const std::vector<TTzbDetailKind>& TzbDetailKinds();

// The detail table of the period into q: id, gl_flag, gl_djh, gl_kdrq, g_sn, gl_kc, gl_pjjj,
// gl_kczje, gl_checker, gl_chkrq, gl_sqsl, gl_sqje, a_name, ghs_name, ck_name, gl_note, dnote,
// rkdj, rksl, rkje, ckdj, cksl, ckje, g_name, dw_name, gg_name, color_name, g_sccs, hj_name,
// gc_name; ordered by warehouse name, goods code, date, id.
void RunTzbDetail(TQuery& q, const TTzbFilter& f);
// The opening-stock view: every qc row of any date as "期初数" in the same fields (the ledger
// row's own goods snapshot; with hideZero only rows whose quantity is not 0); ordered by goods
// code, date, id.
void RunTzbOpening(TQuery& q, const TTzbFilter& f, bool hideZero);
// The summary: rebuilds the operator's rows of tzb_tzbhz, then reads them summed per goods item
// into q: g_sn, gl_kc, gl_kczje (opening), rksl, rkzje, cksl, ckzje, glkc, glkczje (closing),
// cesl, ceje (the differences, cost mode only; 0 otherwise), gc_name, g_name, dw_name,
// gg_name, color_name, g_sccs, hj_name; ordered by goods code. periodOnly (统计本期) lists only
// goods with ledger rows in the period, their opening and closing over the same warehouses.
void RunTzbSummary(TQuery& q, const TTzbFilter& f, bool periodOnly);
// The summary's rows as RunTzbSummary reads them from the operator's work rows of tzb_tzbhz,
// summed per goods item, with the goods and class conditions of f and the sanitised search key.
void OpenTzbSummaryRows(TQuery& q, const TTzbFilter& f, const QString& op, const QString& key);
// The summary's four movement sums over the ledger rows l as a select list (rksl, rkzje, cksl,
// ckzje): what the summary's pass over the ledger sums, for a statement that sums them itself.
QString TzbMovementSumsSql();
// Whether the summary shows its difference band: cost mode with StockSummaryShowsDifference.
bool TzbShowsDifference(const TTzbFilter& f);
