/*
 * Answers price, cost, unit and barcode questions about a goods item by trying sources in a fixed
 * order until one gives non-empty text. Prices stay text during the search, so a stored 0 ends it
 * while an empty result passes on to the next source. Session switches decide which sources take
 * part, and prices and costs are rounded to MoneyDecimals only at the end. Everything here reads;
 * nothing is written.
 */
#include "base/prices.h"

#include <cmath>

#include "base/datamodule.h"
#include "base/session.h"

double RoundPriceValue(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  const double scale = std::pow(10.0, decimals);
  // Halves round away from zero, since the sign is put back afterwards. The tiny addition lifts
  // values stored just below a half: 1.005 at two decimals scales to a little under 100.5 and
  // would give 1, but with it the floor reaches 101 and the result is 1.01.
  const double magnitude = std::floor((std::fabs(value) + 0.000000001) * scale + 0.5) / scale;
  return value < 0 ? -magnitude : magnitude;
}

QString RoundPriceText(double value, int decimals) {
  const double r = RoundPriceValue(value, decimals);
  QString s = QString::number(r, 'f', qMax(decimals, 0));
  // Zeros are trimmed only behind a decimal point: 12.50 becomes 12.5 and 3.00 becomes 3, but 100
  // at no decimals must not shrink to 1.
  if (s.contains(QLatin1Char('.'))) {
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
  }
  // A small negative such as -0.001 at two decimals rounds to negative zero, which must not show
  // its sign.
  if (s == QLatin1String("-0")) s = QStringLiteral("0");
  return s;
}

namespace {

// Empty text becomes "0" here, so the price functions ending in this call never return an empty
// price.
QString RoundedPrice(const QString& p) {
  return RoundPriceText(p.isEmpty() ? 0.0 : p.toDouble(), Session().MoneyDecimals);
}

// The grade price column of a customer type: "g_sj" + its fourth character for the grade
// types (1001 to 1005 → g_sj1 to g_sj5), plain g_sj for retail (1000) and anything else.
QString GradeColumn(const QString& grade) {
  if (grade != QLatin1String("1000") && grade.size() >= 4) {
    const QChar c = grade.at(3);
    // The closed range keeps the column name, which goes into the SQL text unbound, to g_sj1
    // through g_sj5.
    if (c >= QLatin1Char('1') && c <= QLatin1Char('5')) return QStringLiteral("g_sj") + c;
  }
  return QStringLiteral("g_sj");
}

QString CustomerType(const QString& customerSn) {
  return QueryScalar(QStringLiteral("select kt_sn from tzb_khxx where kh_sn = ? order by id limit 1"), {customerSn});
}

QString GoodsColumn(const QString& goodsSn, const QString& column) {
  // The column is spliced in, not bound, so pass only code constants or the result of GradeColumn.
  // When several rows share a code, the lowest id answers.
  return QueryScalar(QStringLiteral("select %1 from tzb_goods where g_sn = ? order by id limit 1").arg(column),
                     {goodsSn});
}

}  // namespace

QString GetCustomerTypeSn(const QString& customerSn) {
  if (!IsTrueText(Session().GradePricesEnabled)) return QStringLiteral("1000");
  const QString t = CustomerType(customerSn);
  return t.isEmpty() ? QStringLiteral("1000") : t;
}

// The customer's newest quote in tzb_khbj wins outright. Without one, SalePriceDefault "1" tries
// the last sale and then the grade price, "0" tries the grade price alone, and any other value
// goes straight to g_sj. For example, with "0", grades on and type 1003, g_sj3 is read first and
// g_sj only if that is empty.
QString GetCustomerPrice(const QString& customerSn, const QString& goodsSn) {
  const TSessionState& s = Session();
  const bool grades = IsTrueText(s.GradePricesEnabled);
  QString p = QueryScalar(
      QStringLiteral("select kb_bj from tzb_khbj where kh_sn = ? and g_sn = ? order by id desc limit 1"),
      {customerSn, goodsSn});
  QString grade = QStringLiteral("1000");
  if (p.isEmpty() && s.SalePriceDefault == QLatin1String("1")) {
    // The customer's newest approved, non-gift line of the goods item in its base unit; a
    // line without a unit is in the base unit.
    p = QueryScalar(
        QStringLiteral(
            "select b.ls_dj from tzb_lsxssp b join tzb_lsxsd a on a.gl_djh = b.gl_djh "
            "where a.kh_sn = ? and a.ls_status = 1 and b.g_sn = ? and coalesce(b.t_zp, '') = '' "
            "and (coalesce(b.dw_name, '') = '' or b.dw_name = "
            "(select g.dw_name from tzb_goods g where g.g_sn = b.g_sn order by g.id limit 1)) "
            "order by b.id desc limit 1"),
        {customerSn, goodsSn});
    if (p.isEmpty()) {
      if (grades) grade = CustomerType(customerSn);
      p = GoodsColumn(goodsSn, GradeColumn(grade));
    }
  }
  if (p.isEmpty() && s.SalePriceDefault == QLatin1String("0")) {
    if (grades) grade = CustomerType(customerSn);
    // Retail is skipped because the last fallback reads g_sj anyway.
    if (grade != QLatin1String("1000")) p = GoodsColumn(goodsSn, GradeColumn(grade));
  }
  if (p.isEmpty()) p = GoodsColumn(goodsSn, QStringLiteral("g_sj"));
  return RoundedPrice(p);
}

QString GetCustomerUnitPrice(const QString& customerSn, const QString& goodsSn, const QString& unitName) {
  const TSessionState& s = Session();
  QString p;
  if (s.SalePriceDefault == QLatin1String("1"))
    p = QueryScalar(
        QStringLiteral("select b.ls_dj from tzb_lsxssp b join tzb_lsxsd a on a.gl_djh = b.gl_djh "
                       "where a.kh_sn = ? and a.ls_status = 1 and b.g_sn = ? and b.dw_name = ? "
                       "and coalesce(b.t_zp, '') = '' order by a.ls_xsrq desc, b.id desc limit 1"),
        {customerSn, goodsSn, unitName});
  // Settings other than "1" arrive here with p still empty. Unlike GetCustomerPrice, no quote is
  // consulted and an empty grade price does not fall back to g_sj, so it comes out as "0".
  if (p.isEmpty() || s.SalePriceDefault == QLatin1String("0")) {
    const QString grade = IsTrueText(s.GradePricesEnabled) ? CustomerType(customerSn) : QStringLiteral("1000");
    p = QueryScalar(QStringLiteral("select %1 from tzb_goodsdw where g_sn = ? and dw_name = ? order by id limit 1")
                        .arg(GradeColumn(grade)),
                    {goodsSn, unitName});
  }
  return RoundedPrice(p);
}

QString GetStockQty(const QString& warehouseSn, const QString& goodsSn) {
  const QString q = QueryScalar(
      QStringLiteral("select kc_sl from tzb_kcsp where ck_sn = ? and g_sn = ? order by id limit 1"),
      {warehouseSn, goodsSn});
  // No stock row counts as none in stock, which keeps the result numeric.
  return q.isEmpty() ? QStringLiteral("0") : q;
}

double GetUnitFactor(const QString& goodsSn, const QString& unitName) {
  const QVariant v = QueryValue(
      QStringLiteral("select g_zhxs from tzb_goodsdw where g_sn = ? and dw_name = ? order by id limit 1"),
      {goodsSn, unitName});
  const double f = v.isNull() ? 0.0 : v.toDouble();
  // A missing or non-positive factor would zero or invert quantities: count it as 1.
  return f > 0 ? f : 1.0;
}

QString GetUnitBarcode(const QString& goodsSn, const QString& unitName) {
  if (IsTrueText(Session().ExtraUnitsEnabled)) {
    QString code = QueryScalar(
        QStringLiteral("select g_sptm from tzb_goodsdw where g_sn = ? and dw_name = ? order by id limit 1"),
        {goodsSn, unitName});
    // A unit without its own barcode takes the item's, then the oldest additional one in
    // tzb_goodstm. With extra units off, unitName is ignored and only the item's barcode counts.
    if (code.isEmpty()) code = GoodsColumn(goodsSn, QStringLiteral("g_sptm"));
    if (code.isEmpty())
      code = QueryScalar(QStringLiteral("select g_sptm from tzb_goodstm where g_sn = ? order by id limit 1"),
                         {goodsSn});
    return code;
  }
  return GoodsColumn(goodsSn, QStringLiteral("g_sptm"));
}

double GetCurrentCostPrice(const QString& goodsSn, const QString& warehouseSn) {
  QString c;
  // With g_gdcbj set, the cost is g_jj whatever the warehouse.
  if (IsTrueText(GoodsColumn(goodsSn, QStringLiteral("g_gdcbj")))) {
    c = GoodsColumn(goodsSn, QStringLiteral("g_jj"));
  } else {
    TQuery q;
    OpenQuery(q, QStringLiteral("select kc_cbj from tzb_kcsp where ck_sn = ? and g_sn = ? order by id limit 1"),
              {warehouseSn, goodsSn});
    // The cursor tells a missing stock row from an empty cost: only a missing row falls back to
    // g_pjjj, while a row whose kc_cbj is empty gives 0.
    c = q.eof() ? GoodsColumn(goodsSn, QStringLiteral("g_pjjj")) : q.text(QStringLiteral("kc_cbj"));
  }
  return RoundPriceValue(c.isEmpty() ? 0.0 : c.toDouble(), Session().MoneyDecimals);
}

QStringList GoodsUnitNames(const QString& goodsSn) {
  QStringList names;
  const QString base = GoodsColumn(goodsSn, QStringLiteral("dw_name"));
  if (!base.isEmpty()) names << base;
  if (IsTrueText(Session().ExtraUnitsEnabled)) {
    TQuery q;
    // Grouping lists a repeated unit name once, at the place of its lowest id: rows 5 box, 7 case,
    // 9 box give box, case.
    OpenQuery(q, QStringLiteral("select dw_name, min(id) as firstid from tzb_goodsdw where g_sn = ? "
                                "and coalesce(dw_name, '') <> '' group by dw_name order by firstid"),
              {goodsSn});
    for (; !q.eof(); q.next()) names << q.text(QStringLiteral("dw_name"));
  }
  return names;
}
