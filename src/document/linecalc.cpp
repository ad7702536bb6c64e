/*
 * Recomputes a document line after one of its fields is edited and writes it back to the line
 * table. Typed text becomes an accepted number in ParseLineValue, while values arriving by another
 * way are tested by LineValueRefusal and the Require functions, which throw its text. Both store
 * functions end in StoreLineEditWhere, which checks the value, reads the stored line, passes it
 * through RecalcLine and updates it in one statement.
 */
#include "document/linecalc.h"
#include "document/linegate.h"

#include "base/datamodule.h"
#include "base/figures.h"
#include "base/prices.h"
#include "base/session.h"
#include "document/docspec.h"
#include "ledger/postingutil.h"
#include "platform/apperror.h"

#include <cmath>

using posting::RoundTo;

TLineDecimals SessionLineDecimals() {
  const TSessionState& s = Session();
  TLineDecimals d;
  d.money = s.MoneyDecimals;
  // Without the totals switch, line totals round to the money decimals as well.
  d.totals = IsTrueText(s.TotalsDecimalsOn) ? posting::TotalsDecimals() : s.MoneyDecimals;
  return d;
}

TLineAmounts RecalcLine(TLineAmounts l, LineField field, double value, const TLineDecimals& d, double factor,
                        bool issueLater) {
  const int md = d.money, td = d.totals;
  auto perUnit = [&] {
    l.amount = RoundTo(l.price * l.discount, md);
    l.total = RoundTo(l.taxPrice * l.discount, md);
    l.taxAmount = RoundTo((l.taxPrice - l.price) * l.discount, md);
  };
  auto byQty = [&] {
    l.amount = RoundTo(l.amount * l.qty, td);
    l.total = RoundTo(l.total * l.qty, td);
    l.taxAmount = RoundTo(l.taxAmount * l.qty, td);
  };
  switch (field) {
    case LineField::Price:
      l.price = value;
      l.taxPrice = RoundTo(value * (1 + l.taxRate / 100), md);
      perUnit();
      byQty();
      break;
    case LineField::TaxPrice:
      l.taxPrice = value;
      // The entered tax price stays as given and only the price is rounded: 10 at 13 percent gives
      // 8.85.
      l.price = RoundTo(value / (1 + l.taxRate / 100), md);
      perUnit();
      byQty();
      break;
    case LineField::TaxRate:
      // The amount without tax stays as it is.
      l.taxRate = value;
      l.taxPrice = RoundTo(l.price * (1 + value / 100), md);
      l.total = RoundTo(RoundTo(l.taxPrice * l.discount, md) * l.qty, td);
      l.taxAmount = RoundTo(RoundTo((l.taxPrice - l.price) * l.discount, md) * l.qty, td);
      break;
    case LineField::Qty:
      // Kept as the line's field keeps it: the stock moves by no digit the running stock drops.
      l.qty = posting::KeptQty(value);
      // From here on the kept quantity counts, not the raw value, so base quantity, issued
      // quantity, cost and amounts agree with each other.
      l.baseQty = posting::KeptBaseQty(l.qty, factor);
      l.issued = issueLater ? 0 : l.qty;
      l.totalCost = RoundTo(l.cost * l.qty, td);
      perUnit();
      byQty();
      break;
    case LineField::Discount:
      // Here the per-unit amounts take the totals decimals.
      l.discount = value;
      // With md 2 and td 4, price 3.33 at 0.95 gives 3.1635 a unit and 316.35 for 100 units.
      l.amount = RoundTo(l.price * value, td);
      l.total = RoundTo(l.taxPrice * value, td);
      l.taxAmount = RoundTo((l.taxPrice - l.price) * value, td);
      byQty();
      break;
  }
  return l;
}

bool ParseLineValue(const QString& text, LineField field, double* value, QString* message) {
  const QString t = text.trimmed();
  const bool qtyLike = field == LineField::Qty || field == LineField::Discount;
  double v = 0;
  if (!t.isEmpty()) {
    bool ok = false;
    v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
      if (message) *message = QStringLiteral("请输入正确的数字！");
      return false;
    }
    // The size is tested before the sign is handled: -2e13 is refused, while -5 goes on to be
    // replaced by 0, or by 1 for a quantity or discount.
    if (std::fabs(v) >= kMaxLineValue) {
      if (message) *message = QStringLiteral("输入的数值超出允许的范围！");
      return false;
    }
  }
  if (qtyLike) {
    if (t.isEmpty() || v <= 0) v = 1;
  } else if (t.isEmpty() || v < 0) {
    v = 0;
  }
  *value = v;
  // value is written only on this path; after a refusal the caller's variable is unchanged.
  return true;
}

QString LineValueRefusal(LineField field, double value) {
  // Indexed by int(LineField), so the captions must keep the enum's order.
  static const char* const kCaptions[] = {"单价", "含税单价", "税率", "数量", "折扣"};
  const bool qtyLike = field == LineField::Qty || field == LineField::Discount;
  const QString r = FigureRefusal(value, QString::fromUtf8(kCaptions[int(field)]),
                                  qtyLike ? FigureSign::Positive : FigureSign::NotNegative,
                                  field == LineField::Qty ? Session().QtyDecimals : -1);
  if (!r.isEmpty()) return r;
  // The limit itself is refused, as in ParseLineValue. This test comes second, so a text from
  // FigureRefusal takes precedence.
  return std::fabs(value) >= kMaxLineValue ? QStringLiteral("输入的数值超出允许的范围！") : QString();
}

void RequireLineValue(LineField field, double value) {
  if (const QString r = LineValueRefusal(field, value); !r.isEmpty()) throw AppError(r);
}

void RequirePickedFigures(double qty, double price) {
  RequireLineValue(LineField::Qty, qty);
  // The finiteness test keeps negative infinity out of the exemption; it goes to the normal price
  // check, and so does a NaN, which is not below 0.
  if (!(price < 0 && std::isfinite(price))) RequireLineValue(LineField::Price, price);
}

void RequirePickedGoods(const QString& goods) {
  // Selecting the constant 1 means a null result stands for a missing row, not for an empty
  // column.
  if (QueryValue(QStringLiteral("select 1 from tzb_goods where g_sn=? limit 1"), {goods}).isNull())
    throw AppError(QStringLiteral("商品“%1”已不存在，请重新选择！").arg(goods));
}

bool LineFieldFromName(const QString& name, LineField* field) {
  static const struct {
    const char* name;
    LineField field;
  } kNames[] = {{"dj", LineField::Price},
                {"taxdj", LineField::TaxPrice},
                {"tax", LineField::TaxRate},
                {"sl", LineField::Qty},
                {"dzl", LineField::Discount}};
  for (const auto& n : kNames)
    if (name == QLatin1String(n.name)) {
      *field = n.field;
      return true;
    }
  // An unknown name leaves *field untouched, so the caller must look at the result before using
  // it.
  return false;
}

namespace {
// gate: the gate's condition on the line table (empty for a work row), values in gateParams.
bool StoreLineEditWhere(const TDocSpec& spec, qint64 lineId, LineField field, double value, const QString& gate,
                        const QVariantList& gateParams) {
  // Runs before the first query, so a refused value throws with nothing read or written.
  RequireLineValue(field, value);
  const TLineColumns& c = spec.line;
  const QString T = spec.lineTable();
  TQuery q;
  // Column names depend on the document kind; the short aliases let the reads below stay the same.
  // A kind without cost columns gets the constant 0 under co and tc, while the issued column is
  // simply left out.
  OpenQuery(q,
            QStringLiteral("select g_sn, dw_name, ") + c.price + QStringLiteral(" as p, ") + c.taxPrice +
                QStringLiteral(" as tp, ") + c.taxRate + QStringLiteral(" as tr, ") + c.discount +
                QStringLiteral(" as dz, ") + c.qty + QStringLiteral(" as q, ") + c.baseQty + QStringLiteral(" as bq, ") +
                c.amount + QStringLiteral(" as a, ") + c.taxAmount + QStringLiteral(" as ta, ") + c.total +
                QStringLiteral(" as t, ") + (c.cost.isEmpty() ? QStringLiteral("0") : c.cost) + QStringLiteral(" as co, ") +
                (c.totalCost.isEmpty() ? QStringLiteral("0") : c.totalCost) + QStringLiteral(" as tc") +
                (c.issued.isEmpty() ? QString() : QStringLiteral(", ") + c.issued + QStringLiteral(" as iss")) +
                QStringLiteral(" from ") + T + QStringLiteral(" where id=?"),
            {lineId});
  if (q.eof()) return false;
  TLineAmounts l;
  l.price = q.num(QStringLiteral("p"));
  l.taxPrice = q.num(QStringLiteral("tp"));
  l.taxRate = q.num(QStringLiteral("tr"));
  l.discount = q.num(QStringLiteral("dz"));
  l.qty = q.num(QStringLiteral("q"));
  l.baseQty = q.num(QStringLiteral("bq"));
  l.amount = q.num(QStringLiteral("a"));
  l.taxAmount = q.num(QStringLiteral("ta"));
  l.total = q.num(QStringLiteral("t"));
  l.cost = q.num(QStringLiteral("co"));
  l.totalCost = q.num(QStringLiteral("tc"));
  if (!c.issued.isEmpty()) l.issued = q.num(QStringLiteral("iss"));
  const TSessionState& s = Session();
  // The factor affects only a quantity edit, where RecalcLine derives the base quantity from it.
  const double factor =
      IsTrueText(s.ExtraUnitsEnabled) ? GetUnitFactor(q.text(QStringLiteral("g_sn")), q.text(QStringLiteral("dw_name"))) : 1;
  const bool later = spec.deliveredLater();
  const TLineAmounts n = RecalcLine(l, field, value, SessionLineDecimals(), factor, later);
  QString sql = QStringLiteral("update ") + T + QStringLiteral(" set ") + c.price + QStringLiteral("=?, ") + c.taxPrice +
                QStringLiteral("=?, ") + c.taxRate + QStringLiteral("=?, ") + c.discount + QStringLiteral("=?, ") + c.qty +
                QStringLiteral("=?, ") + c.baseQty + QStringLiteral("=?, ") + c.amount + QStringLiteral("=?, ") + c.taxAmount +
                QStringLiteral("=?, ") + c.total + QStringLiteral("=?");
  // Values must follow the order of the placeholders: these nine, then total cost and issued
  // quantity where the kind has them, then the id, and the gate's values last. A column added to
  // the statement needs its value at the same place. The unit cost is not written, as RecalcLine
  // never changes it.
  QVariantList p{n.price, n.taxPrice, n.taxRate, n.discount, n.qty, n.baseQty, n.amount, n.taxAmount, n.total};
  if (!c.totalCost.isEmpty()) {
    sql += QStringLiteral(", ") + c.totalCost + QStringLiteral("=?");
    p << n.totalCost;
  }
  if (!c.issued.isEmpty()) {
    sql += QStringLiteral(", ") + c.issued + QStringLiteral("=?");
    p << n.issued;
  }
  sql += QStringLiteral(" where id=?");
  p << lineId;
  if (!gate.isEmpty()) {
    sql += QStringLiteral(" and ") + gate;
    p << gateParams;
  }
  // The gate is part of the update itself, so a line that left the scope after the read above
  // matches no row and gives false.
  return ExecSql(sql, p) > 0;
}
}  // namespace

bool StoreLineEdit(const TDocSpec& spec, const TLineScope& scope, qint64 lineId, LineField field, double value) {
  QVariantList gp;
  // LineGateCond fills gp while building the condition, so it must run before gp is passed on.
  const QString gate = LineGateCond(spec, spec.lineTable(), scope, gp);
  return StoreLineEditWhere(spec, lineId, field, value, gate, gp);
}

bool StoreStagingLineEdit(const TDocSpec& spec, qint64 lineId, LineField field, double value) {
  return StoreLineEditWhere(spec, lineId, field, value, {}, {});
}
