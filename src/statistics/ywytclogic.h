#pragma once
// Salesman commissions without widgets. Two kinds of rule apply side by side: the salesman's
// own (a percentage of the money received, or of the profit above a minimum per unit) and the
// goods item's own (an amount per piece, a percentage of the amount or of the profit); goods
// with their own rule leave the salesman's bases. The summary is written as the current
// operator's rows of the work table tzb_tzbhz, one row per salesman and kind:
//   "1001" 业务员按销售额提成        "1002" 业务员按销售额提成欠款 (only when it pays something)
//   "2001" 业务员按利润提成          "3001" 商品按件提成
//   "4001" 商品按金额提成            "5001" 商品按利润提成
// A computation is one transaction that deletes and writes only the operator's rows: a failure
// leaves his previous rows and reaches the caller; another operator's rows are never touched.
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

class TQuery;

// Category of a computation, as the category list orders them.
enum class YwyTcCategory { All = 0, SalesmanAmount, SalesmanProfit, GoodsPiece, GoodsAmount, GoodsProfit };

// The salesman statistics' rules, or the till commission's: there the profit threshold is
// tested and paid on the undiscounted price, and the discount and gift rows of sales earn on
// their own profit whatever the minimum (once: they leave the threshold groups); no gift switch.
enum class YwyTcRules { Salesman, Till };

struct TYwyTcInput {
  YwyTcRules rules = YwyTcRules::Salesman;
  QDate from, to;                             // the end counts up to 23:59:59
  QString salesmanSn = QStringLiteral("-1");  // u_sn; "-1" = every salesman
  YwyTcCategory category = YwyTcCategory::All;
  bool noGifts = false;       // gift rows leave the profit, per-piece and goods-profit parts
  bool restrict = false;      // only documents and rows of the operator's warehouses
};

// The category captions, index 0 to 5.
const QStringList& YwyTcCategoryNames();

// Writes the operator's summary rows; throws on failure after rolling back.
void ComputeYwyTc(const TYwyTcInput& in);
// The detail: one row per contribution (a payment, a ledger row, a salesman's shortfall) with
// u_sn, u_name, tcfs (the kind's caption), dsort (the kind), g_sn, g_name, dw_name, gg_name,
// color_name, gl_djh, gl_kdrq, ghs_sn, ghs_name, gl_sl, gl_taxdj, gl_zje, gl_lr, gl_cbj, gl_zcb,
// u_tc (rate), u_zdlr (minimum) and tcje (commission); by salesman, kind, newest first. Writes
// nothing.
void RunYwyTcDetail(TQuery& q, const TYwyTcInput& in);
// The operator's rows, by salesman key, then kind.
void OpenYwyTcSummary(TQuery& q);

// ---- The daily report mail
// The summary of one day: every category, every salesman, gifts counted, no warehouse
// restriction; then q holds the operator's rows. The columns are YwyTcSummaryColumns().
void RunYwyTcDay(TQuery& q, const QDate& day);
struct TYwyTcColumn {
  const char* field;
  const char* caption;
  bool sum;
};
const std::vector<TYwyTcColumn>& YwyTcSummaryColumns();
