// The difference between the amount due and the amount paid of a sale or a purchase receipt
// that is settled by the amount paid: either a balancing line of the pseudo goods, or the
// difference spread over the ordinary lines until they add up to the amount paid.
#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/session.h"
#include "ledger/dockinds.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"

#include <cmath>

using namespace posting;

namespace {

struct PayDiffTable {
  const char* lines;
  const char* number;
  const char* zje;
  const char* je;
  const char* dj;
  const char* taxdj;
  const char* taxje;
  const char* sl;
  const char* tax;
  const char* ordinary;   // condition of the lines that carry the spreading
  const char* taxdjExpr;  // unit price including tax, from the reduced amount
  const char* header;
  const char* headerNumber;
  const char* headerDue;
  const char* headerPaid;
};

const PayDiffTable kSales{"tzb_lsxssp", "gl_djh", "ls_zje", "ls_je", "ls_dj", "ls_taxdj", "ls_taxje", "ls_sl",
                          "ls_tax", "coalesce(t_zp,'')='' and ls_sl>0",
                          "1.0*ls_zje/nullif(coalesce(ls_dzl,0)*ls_sl,0)", "tzb_lsxsd", "gl_djh", "ls_yfje", "ls_sfje"};
const PayDiffTable kPurchase{"tzb_jhsp", "j_sn", "jh_zje", "jh_je", "jh_dj", "jh_taxdj", "jh_taxje", "jh_sl",
                             "jh_tax", "jh_sl>0", "1.0*jh_zje/nullif(jh_sl,0)", "tzb_jhd", "j_sn", "j_yfje", "j_sfje"};

QString c(const char* s) { return QString::fromLatin1(s); }

// Unit prices and amounts of the lines from their amounts including tax.
void repriceLines(const PayDiffTable& t, const QString& docNo, const QString& onlyCondition) {
  const int md = Session().MoneyDecimals;
  const QString where = QStringLiteral(" where ") + c(t.number) + QStringLiteral("=? and ") + onlyCondition;
  ExecSql(QStringLiteral("update ") + c(t.lines) + QStringLiteral(" set ") + c(t.taxdj) + QStringLiteral("=coalesce(qw_round(") +
              c(t.taxdjExpr) + QStringLiteral(",?),") + c(t.taxdj) + QStringLiteral(")") + where,
          {md, docNo});
  ExecSql(QStringLiteral("update ") + c(t.lines) + QStringLiteral(" set ") + c(t.dj) + QStringLiteral("=qw_round(1.0*coalesce(") +
              c(t.taxdj) + QStringLiteral(",0)/(1+coalesce(") + c(t.tax) + QStringLiteral(",0)/100.0),?)") + where,
          {md, docNo});
  ExecSql(QStringLiteral("update ") + c(t.lines) + QStringLiteral(" set ") + c(t.je) + QStringLiteral("=") + c(t.dj) +
              QStringLiteral("*") + c(t.sl) + QStringLiteral(", ") + c(t.taxje) + QStringLiteral("=coalesce(") + c(t.zje) +
              QStringLiteral(",0)-") + c(t.dj) + QStringLiteral("*") + c(t.sl) + QStringLiteral(" where ") + c(t.number) +
              QStringLiteral("=? and ") + c(t.sl) + QStringLiteral(">0"),
          {docNo});
}

double linesTotal(const PayDiffTable& t, const QString& docNo) {
  return RoundTotals(QueryNumber(QStringLiteral("select coalesce(sum(") + c(t.zje) + QStringLiteral("),0) from ") + c(t.lines) +
                                     QStringLiteral(" where ") + c(t.number) + QStringLiteral("=?"),
                                 {docNo}));
}

// Returns the rest that the spreading could not take off the lines.
double spread(const PayDiffTable& t, const QString& docNo, double due, double paid) {
  const QString L = c(t.lines);
  const QString num = c(t.number);
  const QString ordinary = c(t.ordinary);
  const int n = int(QueryNumber(QStringLiteral("select count(*) from ") + L + QStringLiteral(" where ") + num +
                                    QStringLiteral("=? and ") + ordinary,
                                {docNo}));
  if (n == 0) return 0;
  double total = due;
  double rest = 0;
  if (std::fabs(paid) < 1e-9) {
    ExecSql(QStringLiteral("update ") + L + QStringLiteral(" set ") + c(t.zje) + QStringLiteral("=0,") + c(t.je) +
                QStringLiteral("=0,") + c(t.dj) + QStringLiteral("=0,") + c(t.taxdj) + QStringLiteral("=0,") + c(t.taxje) +
                QStringLiteral("=0 where ") + num + QStringLiteral("=?"),
            {docNo});
    total = 0;
  } else {
    rest = due - paid;
  }
  // Each round takes an equal share of the rest, rounded down to the money decimals, off every
  // ordinary line that can bear it, so that the lines never give up more than the difference; a
  // rest smaller than one unit per line comes off the last line that can bear it. A round that
  // cannot reduce the rest (no line that reaches the share, no progress) ends the loop and
  // hands the rest back.
  const double unit = std::pow(10.0, -Session().MoneyDecimals);
  rest = RoundMoney(rest);
  while (rest > 0.001) {
    double share = std::floor(rest / n / unit + 1e-6) * unit;
    QString lines = QStringLiteral(" where ") + num + QStringLiteral("=? and ") + ordinary + QStringLiteral(" and ") +
                    c(t.zje) + QStringLiteral(">=?-0.000000001");
    if (share <= 0) {
      share = rest;
      lines = QStringLiteral(" where id=(select id from ") + L + lines + QStringLiteral(" order by id desc limit 1)");
    }
    const int reduced = ExecSql(QStringLiteral("update ") + L + QStringLiteral(" set ") + c(t.zje) + QStringLiteral("=") +
                                    c(t.zje) + QStringLiteral("-?") + lines,
                                {share, docNo, share});
    if (reduced == 0) break;
    repriceLines(t, docNo, ordinary);
    total = linesTotal(t, docNo);
    const double next = RoundMoney(total - paid);
    const bool progress = next < rest;
    rest = next;
    if (!progress) break;
  }
  ExecSql(QStringLiteral("update ") + c(t.header) + QStringLiteral(" set ") + c(t.headerDue) + QStringLiteral("=?, ") +
              c(t.headerPaid) + QStringLiteral("=? where ") + c(t.headerNumber) + QStringLiteral("=?"),
          {total, total, docNo});
  return rest > 0.001 ? RoundMoney(rest) : 0.0;
}

// A balancing line of the pseudo goods carries the amount e: the existing one, or a new one.
void balancingLine(const PayDiffTable& t, const QString& docNo, double e, bool add,
                   const std::function<void(double)>& insertBalancingLine) {
  auto set = [add](const QString& col) { return add ? QStringLiteral("coalesce(") + col + QStringLiteral(",0)+?") : QStringLiteral("?"); };
  const int n = ExecSql(QStringLiteral("update ") + c(t.lines) + QStringLiteral(" set ") + c(t.zje) + QStringLiteral("=") +
                            set(c(t.zje)) + QStringLiteral(", ") + c(t.je) + QStringLiteral("=") + set(c(t.je)) +
                            QStringLiteral(" where ") + c(t.number) + QStringLiteral("=? and g_sn=?"),
                        {e, e, docNo, kPseudoGoodsSn});
  if (n == 0) insertBalancingLine(e);
}

void applyPayDifference(const PayDiffTable& t, const QString& docNo, double due, double paid,
                        const std::function<void(double)>& insertBalancingLine) {
  if (std::fabs(paid - due) < 0.000001) return;
  const QString mode = Session().PayDifferenceMode;
  Transaction tx;
  if (mode == QLatin1String("1")) {
    balancingLine(t, docNo, RoundMoney(paid - due), false, insertBalancingLine);
  } else if (mode == QLatin1String("0")) {
    // A rest that the lines cannot bear goes onto a balancing line, so that the lines still
    // add up to the amount paid; the header follows.
    const double rest = spread(t, docNo, due, paid);
    if (rest > 0) {
      balancingLine(t, docNo, -rest, true, insertBalancingLine);
      const double total = linesTotal(t, docNo);
      ExecSql(QStringLiteral("update ") + c(t.header) + QStringLiteral(" set ") + c(t.headerDue) + QStringLiteral("=?, ") +
                  c(t.headerPaid) + QStringLiteral("=? where ") + c(t.headerNumber) + QStringLiteral("=?"),
              {total, total, docNo});
    }
  }
  tx.commit();
}

// A changed header: the balancing line of the earlier figures goes first, then the new
// figures are balanced as a save would balance them.
void rebalance(const PayDiffTable& t, const QString& docNo, double paid, bool settledByPaid,
               const std::function<void(double)>& insertBalancingLine) {
  Transaction tx;
  const QString where = QStringLiteral(" where ") + c(t.number) + QStringLiteral("=?");
  const int dropped = ExecSql(QStringLiteral("delete from ") + c(t.lines) + where + QStringLiteral(" and g_sn=?"),
                              {docNo, kPseudoGoodsSn});
  const QString headerWhere = QStringLiteral(" where ") + c(t.headerNumber) + QStringLiteral("=?");
  double due = QueryNumber(QStringLiteral("select coalesce(") + c(t.headerDue) + QStringLiteral(",0) from ") + c(t.header) +
                               headerWhere + QStringLiteral(" order by id limit 1"),
                           {docNo});
  if (dropped > 0 && Session().PayDifferenceMode == QLatin1String("0")) {
    // The spreading counts a rest it left on a balancing line into the due: without that line
    // the due is again what the ordinary lines come to.
    due = QueryNumber(QStringLiteral("select coalesce(sum(") + c(t.zje) + QStringLiteral("),0) from ") + c(t.lines) + where,
                      {docNo});
    if (IsTrueText(Session().TotalsDecimalsOn)) due = RoundTotals(due);
    ExecSql(QStringLiteral("update ") + c(t.header) + QStringLiteral(" set ") + c(t.headerDue) + QStringLiteral("=?") +
                headerWhere,
            {due, docNo});
  }
  if (settledByPaid) applyPayDifference(t, docNo, due, paid, insertBalancingLine);
  tx.commit();
}

void insertSalesBalancingLine(const QString& docNo, double e) {
  InsertRow("tzb_lsxssp", {{"gl_djh", docNo},      {"ls_dj", 0},          {"ls_sl", 0},
                           {"ls_zje", e},          {"g_sn", kPseudoGoodsSn},
                           {"a_name", Session().CurOperatorName},
                           {"ls_dzl", 1},          {"ls_zhje", 0},        {"t_zp", QString()},
                           {"ghs_sn", DefaultSupplierSn()},
                           {"t_ph", QString()},    {"gl_djh2", QString()}, {"ls_je", e},
                           {"ls_tax", 0},          {"ls_taxdj", 0},       {"ls_taxje", 0},
                           {"ls_cksl", 0},         {"ls_lsj", 0},         {"ls_cbj", 0},
                           {"ls_zcb", 0},          {"ls_zsl", 0},         {"g_zhxs", 1},
                           {"dw_name", QString()}, {"g_sptm", QString()}, {"ls_cbj2", 0},
                           {"g_tmbz", QString()}});
}

void insertPurchaseBalancingLine(const QString& docNo, double e) {
  InsertRow("tzb_jhsp", {{"j_sn", docNo},        {"jh_dj", 0},          {"jh_sl", 0},
                         {"jh_zje", e},          {"g_sn", kPseudoGoodsSn},
                         {"a_name", Session().CurOperatorName},
                         {"jh_je", e},           {"jh_tax", 0},         {"jh_taxdj", 0},
                         {"jh_taxje", 0},        {"jh_rksl", 0},        {"jh_zsl", 0},
                         {"jh_dzl", 1},          {"dw_name", QString()}, {"g_sptm", QString()},
                         {"g_tmbz", QString()}});
}

}  // namespace

void ApplySalesPayDifference(const QString& docNo, double due, double paid) {
  applyPayDifference(kSales, docNo, due, paid, [&](double e) { insertSalesBalancingLine(docNo, e); });
}

void ApplyPurchasePayDifference(const QString& docNo, double due, double paid) {
  applyPayDifference(kPurchase, docNo, due, paid, [&](double e) { insertPurchaseBalancingLine(docNo, e); });
}

void RebalanceSalesPayDifference(const QString& docNo, double paid, bool settledByPaid) {
  rebalance(kSales, docNo, paid, settledByPaid, [&](double e) { insertSalesBalancingLine(docNo, e); });
}

void RebalancePurchasePayDifference(const QString& docNo, double paid, bool settledByPaid) {
  rebalance(kPurchase, docNo, paid, settledByPaid, [&](double e) { insertPurchaseBalancingLine(docNo, e); });
}
