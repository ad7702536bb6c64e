/*
 * Converts between a line's entered unit and the goods' base unit, once as SQL fragments and once
 * in C++, and uses the fragments to count what documents took of order lines. Document lines are
 * summed in base units, divided by the order line's own factor and stored as its count; the closed
 * mark is then worked out from that count. The SQL builders return text only, while
 * RecountOrderLines writes.
 */
#include "ledger/linecount.h"

#include "base/datamodule.h"
#include "base/figures.h"
#include "base/session.h"
#include "ledger/postingutil.h"

#include <cmath>

namespace linecount {

namespace {

QString L(const char* s) { return QString::fromLatin1(s); }

QString col(const QString& alias, const char* c) { return alias + QLatin1Char('.') + L(c); }

// An order kind: its lines, and the lines (with their header) of the documents that name them.
struct TOrderKind {
  const char* orders;
  TLineUnits orderUnits;
  const char* done;    // the delivered or received count
  const char* closed;  // the line's mark of having nothing left
  const char* lines;
  const char* lineNo;
  TLineUnits lineUnits;
  const char* header;
  const char* headerNo;
  const char* status;
};

// Every kind other than exactly "CD" is read as a sales order.
const TOrderKind& orderKind(const QString& kind) {
  static const TOrderKind xd{"tzb_xssp", kSaleLine, "ls_cksl", "ls_dhbz", "tzb_lsxssp", "gl_djh", kSaleLine,
                             "tzb_lsxsd", "gl_djh", "ls_status"};
  static const TOrderKind cd{"tzb_cgsp", kReceiptLine, "jh_rksl", "jh_qxsl", "tzb_jhsp", "j_sn", kReceiptLine,
                             "tzb_jhd", "j_sn", "j_status"};
  return kind == QLatin1String("CD") ? cd : xd;
}

// The sum of the base quantities of the document lines l naming the order line `alias`, over
// the documents that are approved (or, with approved false, are not).
QString namedBaseSum(const TOrderKind& k, const QString& alias, bool approved, const QString& extra = {}) {
  // A document line counts only when both id3 and the goods code match the order line. With
  // approved false, a line whose header is absent or has no status counts too, as the test is a
  // plain "not exists".
  return QStringLiteral("coalesce((select sum(%1) from %2 l where l.id3=%3 and l.g_sn=%4%5 and %6exists (select 1 from %7 "
                        "h where h.%8=l.%9 and h.%10=1)),0)")
      .arg(BaseSql(QStringLiteral("l"), k.lineUnits), L(k.lines), col(alias, "id2"), col(alias, "g_sn"), extra,
           approved ? QString() : QStringLiteral("not "), L(k.header), L(k.headerNo), L(k.lineNo), L(k.status));
}

}  // namespace

QString FactorSql(const QString& a, const TLineUnits& u) {
  const QString given = u.factorColumn
                            ? QStringLiteral("(case when coalesce(%1,0)=0 then 1 else %1 end)").arg(col(a, "g_zhxs"))
                            : QStringLiteral("1");
  // The factor 1.0 prevents integer division: 2 boxes holding 5 pieces give 2.5. No branch yields
  // 0, so InUnitSql can divide by the result.
  return QStringLiteral("(case when coalesce(%1,0)<>0 and coalesce(%2,0)<>0 then 1.0*%2/%1 else %3 end)")
      .arg(col(a, u.qty), col(a, u.base), given);
}

QString BaseSql(const QString& a, const TLineUnits& u) {
  const QString given = u.factorColumn
                            ? QStringLiteral("(case when coalesce(%1,0)=0 then 1 else %1 end)").arg(col(a, "g_zhxs"))
                            : QStringLiteral("1");
  // Only a null base quantity falls back to quantity times factor; a stored 0 stays 0, whereas
  // FactorSql passes over a 0.
  return QStringLiteral("coalesce(%1, %2*%3, 0)").arg(col(a, u.base), col(a, u.qty), given);
}

QString InUnitSql(const QString& baseExpr, const QString& a, const TLineUnits& u) {
  return QStringLiteral("qw_round((%1)/%2, %3)").arg(baseExpr, FactorSql(a, u)).arg(kCountDecimals);
}

QString RestOpenSql(const QString& restExpr, const QString& factorExpr) {
  return QStringLiteral("((%1)*(%2) > %3)").arg(restExpr, factorExpr, QString::number(RestTolerance(), 'g', 6));
}

double Factor(double qty, double base, double factor) {
  // A quotient of near-zero figures would be meaningless, so both must exceed the tolerance.
  if (std::fabs(qty) > posting::kQtyTolerance && std::fabs(base) > posting::kQtyTolerance) return base / qty;
  return posting::UnitFactor(factor);
}

double InUnit(double base, double factor) {
  return posting::RoundTo(base / posting::UnitFactor(factor), kCountDecimals);
}

double RestBase(double rest, double factor) {
  // Rounding restores whole pieces: 0.33333333 box of 3 is 0.99999999, stored as 1.
  return posting::RoundTo(rest * posting::UnitFactor(factor), posting::StockQtyDecimals());
}

double TakenOfRest(double kept, double rest, double factor) {
  if (!IsRealFigure(kept) || !RestOpen(rest, factor)) return kept;
  const double place = std::pow(10.0, -Session().QtyDecimals);
  // At whole quantities a rest of 2.4 accepts anything from 1.9 up to just under 3.4, so 2 and 3
  // both take 2.4, while 1 and 4 stay as entered.
  return kept > rest - 0.5 * place - posting::kQtyTolerance && kept < rest + place - posting::kQtyTolerance ? rest : kept;
}

bool RestInBaseUnit(double rest, double factor) {
  const double f = posting::UnitFactor(factor);
  if (!IsRealFigure(rest) || !RestOpen(rest, f) || std::fabs(f - 1) <= posting::kQtyTolerance) return false;
  const int d = Session().QtyDecimals;
  const double base = RestBase(rest, f);
  // With two quantity decimals, a third of a box of 3 rounds to 0.33 and differs, but its 1 piece
  // fits, giving true; half a box of 4 fits as 0.5, giving false.
  return std::fabs(posting::RoundTo(rest, d) - rest) > posting::kQtyTolerance &&
         std::fabs(posting::RoundTo(base, d) - base) <= posting::kQtyTolerance;
}

bool RestOpen(double rest, double factor) { return rest * posting::UnitFactor(factor) > RestTolerance(); }

// With two stock decimals this is 0.005, so a rest of 0.004 base units counts as nothing.
double RestTolerance() { return 0.5 * std::pow(10.0, -posting::StockQtyDecimals()); }

void RecountOrderLines(const QString& kind, const QString& docNo, bool byOrder) {
  const TOrderKind& k = orderKind(kind);
  const QString T = L(k.orders);
  // Without byOrder the order lines are found through the document's own lines, so these must
  // still exist when this runs. Every matching document is summed again, so a repeated run gives
  // the same count.
  const QString which =
      byOrder ? QStringLiteral("gl_djh=?")
              : QStringLiteral("exists (select 1 from %1 d where d.%2=? and d.id3=%3.id2 and d.g_sn=%3.g_sn)")
                    .arg(L(k.lines), L(k.lineNo), T);
  ExecSql(QStringLiteral("update %1 set %2=%3 where %4")
              .arg(T, L(k.done), InUnitSql(namedBaseSum(k, T, true), T, k.orderUnits), which),
          {docNo});
  // Runs after the count is stored, since it reads it. An order line with nothing delivered stays
  // open whatever its quantity, and one delivered beyond its quantity has a negative rest and is
  // closed.
  ExecSql(QStringLiteral("update %1 set %2=case when coalesce(%3,0)>0 and not %4 then 1 else 0 end where %5")
              .arg(T, L(k.closed), L(k.done),
                   RestOpenSql(QStringLiteral("coalesce(%1,0)-coalesce(%2,0)").arg(L(k.orderUnits.qty), L(k.done)),
                               FactorSql(T, k.orderUnits)),
                   which),
          {docNo});
}

QString HeldOfOrderLineSql(const QString& kind, const QString& alias, bool exceptParam) {
  const TOrderKind& k = orderKind(kind);
  const QString extra =
      exceptParam ? QStringLiteral(" and l.%1<>coalesce(?,'')").arg(L(k.lineNo)) : QString();
  return InUnitSql(namedBaseSum(k, alias, false, extra), alias, k.orderUnits);
}

}  // namespace linecount
