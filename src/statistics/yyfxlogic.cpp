/*
 * Gathers a period's business figures with aggregate SQL and turns them into values and label
 * texts. ComputeYyfxPanel fills one map keyed by label name, first from the document tables
 * through YyfxDocs, then from stock, payments and the goods ledger; YyfxPanelTexts formats that
 * map and blanks the figures that need the cost right. RunYyfxDays and RunYyfxMonths instead leave
 * an open query for the caller to read row by row. The SQL is assembled from fixed table and
 * column names, while the period and month bounds travel as bound parameters. Conditions are
 * appended after an existing where clause, so their parameters must follow the order of the
 * placeholders in the text.
 */
#include "statistics/yyfxlogic.h"
#include "base/formats.h"

#include "base/datamodule.h"
#include "base/prices.h"
#include "base/rights.h"
#include "base/session.h"
#include "statistics/statfilter.h"

#include <cmath>

namespace {

// One kind of document: the panel keys its figures are stored under, then the tables and columns
// they are read from. YyfxDocs pastes the names straight into SQL, so they must be fixed
// identifiers and never input.
struct TYyfxDocKind {
  const char* count;
  const char* qty;
  const char* amount;  // "" none
  const char* header;
  // Joins to lineKey of the line table; the two are kept apart because the key column differs by
  // kind, j_sn for the first row and gl_djh for the others.
  const char* headerKey;
  const char* lines;
  const char* lineKey;
  const char* status;
  const char* date;
  // Column of the header, not of the lines, so a document belongs to one warehouse as a whole.
  const char* warehouse;
  const char* qtyColumn;
  const char* amountColumn;
};

// The order of the strings must match the fields of TYyfxDocKind, as all of them are plain text
// and a swap would still compile. The transfer row filters on ck_out, so a chosen warehouse
// selects the transfers that name it there, and it has no amount.
const TYyfxDocKind kYyfxDocKinds[] = {
    {"cgds", "cgsl", "cgje", "tzb_jhd", "j_sn", "tzb_jhsp", "j_sn", "j_status", "j_jhrq", "ck_sn", "jh_zsl", "jh_zje"},
    {"cgthds", "cgthsl", "cgthje", "tzb_thd", "gl_djh", "tzb_thsp", "gl_djh", "th_status", "th_thrq", "ck_sn", "th_zsl", "th_zje"},
    {"xsds", "xssl", "xsje", "tzb_lsxsd", "gl_djh", "tzb_lsxssp", "gl_djh", "ls_status", "ls_xsrq", "ck_sn", "ls_zsl", "ls_zje"},
    {"xsthds", "xsthsl", "xsthje", "tzb_xsthd", "gl_djh", "tzb_xsthsp", "gl_djh", "th_status", "th_xsrq", "ck_sn", "th_zsl",
     "th_zje"},
    {"djzs", "dczl", "", "tzb_kcdbd", "gl_djh", "tzb_dbsp", "gl_djh", "db_status", "db_dbrq", "ck_out", "db_zsl", ""},
    {"bsds", "bssl", "bsje", "tzb_bsd", "gl_djh", "tzb_bssp", "gl_djh", "bs_status", "bs_bsrq", "ck_sn", "bs_sl", "bs_zje"},
    {"byds", "bysl", "byje", "tzb_byd", "gl_djh", "tzb_bysp", "gl_djh", "by_status", "by_byrq", "ck_sn", "by_sl", "by_zje"},
};

// Adds the count, quantity and amount of one document kind to the panel. The count reads headers
// alone and the sums join the lines, so a document without lines still counts as one while adding
// nothing to the quantity. Both queries share one condition, which is why each gives the header
// the alias h.
void YyfxDocs(TYyfxPanel& p, const TYyfxDocKind& k, const QDate& from, const QDate& to, const QString& wh) {
  const QString h = QLatin1String(k.header), l = QLatin1String(k.lines);
  TStatWhere w;
  w.add(QStringLiteral("h.%1=1").arg(QLatin1String(k.status)));
  AddPeriodCond(w, QStringLiteral("h.") + QLatin1String(k.date), from, to);
  AddWarehouseCond(w, QStringLiteral("h.") + QLatin1String(k.warehouse), wh);
  p[QLatin1String(k.count)] = QueryNumber(QStringLiteral("select count(*) from %1 h where 1=1").arg(h) + w.sql, w.params);
  // A constant 0 keeps the result at two columns for a kind without an amount column, so one
  // statement serves all kinds.
  const QString amount = *k.amountColumn ? QStringLiteral("coalesce(sum(l.%1),0)").arg(QLatin1String(k.amountColumn))
                                         : QStringLiteral("0");
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select coalesce(sum(l.%1),0), %2 from %3 l join %4 h on h.%5=l.%6 where 1=1")
                    .arg(QLatin1String(k.qtyColumn), amount, l, h, QLatin1String(k.headerKey), QLatin1String(k.lineKey)) +
                w.sql,
            w.params);
  p[QLatin1String(k.qty)] = q.eof() ? 0 : q.value(0).toDouble();
  // Without this test the transfers would store a figure under the empty key.
  if (*k.amount) p[QLatin1String(k.amount)] = q.eof() ? 0 : q.value(1).toDouble();
}

// Decimals for rounding the stock value, taken from the session's text setting. Text that is no
// number, or a number outside 0 to 8, gives 2: "3" gives 3, "9" and "abc" give 2.
int YyfxTotalsDecimals() {
  const TSessionState& s = Session();
  bool ok = false;
  const int d = s.TotalsDecimals.toInt(&ok);
  return ok && d >= 0 && d <= 8 ? d : 2;
}

QString YyfxShort(double v) { return RoundPriceText(v, 8); }

// Margin in percent, with %1 the profit and %2 the sales it is measured against. Null or
// practically zero sales give 0 instead of a division by zero; a profit of 25 on sales of 200
// gives 12.5. Negative sales are still divided.
const QString kYyfxMarginSql =
    QStringLiteral("case when abs(coalesce(%2,0))<0.000001 then 0 else qw_round((%1)*100.0/(%2),2) end");

}  // namespace

// YyfxPanelTexts walks this list, so a figure computed but not named here gets no text.
const QStringList& YyfxFigureNames() {
  static const QStringList names{"cgds", "cgsl",  "cgje",  "cgthds", "cgthsl", "cgthje", "cgzsl", "cgzje", "xsds",
                                 "xssl", "xsje",  "xsthds", "xsthsl", "xsthje", "xszsl", "xszje", "djzs",  "dczl",
                                 "drzl", "bsds",  "bssl",  "bsje",   "byds",   "bysl",   "byje",  "kczl",  "kczj",
                                 "ghsds", "yfghs", "sfghs", "khds",  "yskh",   "sskh",   "xscb",  "xslr",  "xsmll"};
  return names;
}

const QStringList& YyfxCostFigures() {
  static const QStringList names{"cgje", "cgthje", "cgzje", "kczj", "yfghs", "sfghs", "xscb", "xslr", "xsmll"};
  return names;
}

// The document kinds must run first, since the net figures below subtract values they have stored.
TYyfxPanel ComputeYyfxPanel(const QDate& from, const QDate& to, const QString& warehouseKey) {
  TYyfxPanel p;
  for (const TYyfxDocKind& k : kYyfxDocKinds) YyfxDocs(p, k, from, to, warehouseKey);
  p[QStringLiteral("cgzsl")] = p[QStringLiteral("cgsl")] - p[QStringLiteral("cgthsl")];
  p[QStringLiteral("cgzje")] = p[QStringLiteral("cgje")] - p[QStringLiteral("cgthje")];
  p[QStringLiteral("xszsl")] = p[QStringLiteral("xssl")] - p[QStringLiteral("xsthsl")];
  p[QStringLiteral("xszje")] = p[QStringLiteral("xsje")] - p[QStringLiteral("xsthje")];
  p[QStringLiteral("drzl")] = p[QStringLiteral("dczl")];

  // The stock now, whatever the period.
  TStatWhere ws;
  AddWarehouseCond(ws, QStringLiteral("k.ck_sn"), warehouseKey);
  TQuery q;
  // A null g_jy counts as 0, so such goods stay in the sum.
  OpenQuery(q,
            QStringLiteral("select coalesce(sum(k.kc_sl),0), coalesce(sum(k.kc_sl*k.kc_cbj),0) from tzb_kcsp k "
                           "where k.g_sn<>'00000000' and k.g_sn in (select g_sn from tzb_goods where coalesce(g_jy,0)=0)") +
                ws.sql,
            ws.params);
  p[QStringLiteral("kczl")] = q.eof() ? 0 : q.value(0).toDouble();
  // Rounded once after summing, so row fractions are not lost: two rows of 1.004 give 2.01 at two
  // decimals, not 2.00.
  p[QStringLiteral("kczj")] = RoundPriceValue(q.eof() ? 0 : q.value(1).toDouble(), YyfxTotalsDecimals());

  // Payments to suppliers and collections from customers that are not blocked, any warehouse.
  TStatWhere wp;
  // This one condition serves all four payment queries; the supplier and customer conditions hold
  // no placeholders, so the same parameters fit each.
  AddPeriodCond(wp, QStringLiteral("k_rq"), from, to);
  const QString ghs = QStringLiteral(" and k_ghskh in (select ghs_sn from tzb_ghsxx where coalesce(ghs_forbid,0)=0)");
  const QString kh = QStringLiteral(" and k_ghskh in (select kh_sn from tzb_khxx where coalesce(kh_forbid,0)=0)");
  // The counts select by k_djlx and the sums below by k_type, so a count need not cover the same
  // rows as the sums beside it.
  p[QStringLiteral("ghsds")] =
      QueryNumber(QStringLiteral("select count(*) from tzb_ysyfk where k_djlx='FK'") + ghs + wp.sql, wp.params);
  p[QStringLiteral("khds")] =
      QueryNumber(QStringLiteral("select count(*) from tzb_ysyfk where k_djlx='SK'") + kh + wp.sql, wp.params);
  // q is reused for each query, so its values must be read before the next OpenQuery.
  OpenQuery(q, QStringLiteral("select coalesce(sum(k_yfje),0), coalesce(sum(k_sfje),0) from tzb_ysyfk where k_type='ghs'") +
                   ghs + wp.sql,
            wp.params);
  p[QStringLiteral("yfghs")] = q.eof() ? 0 : q.value(0).toDouble();
  p[QStringLiteral("sfghs")] = q.eof() ? 0 : q.value(1).toDouble();
  OpenQuery(q, QStringLiteral("select coalesce(sum(k_yfje),0), coalesce(sum(k_sfje),0) from tzb_ysyfk where k_type='kh'") +
                   kh + wp.sql,
            wp.params);
  p[QStringLiteral("yskh")] = q.eof() ? 0 : q.value(0).toDouble();
  p[QStringLiteral("sskh")] = q.eof() ? 0 : q.value(1).toDouble();

  // Cost and profit of the sales, net of returns.
  TStatWhere wl;
  // These figures come from the ledger and its own date gl_kdrq, not from the document tables.
  // Both flags are summed without a change of sign, so the net result rests on the return rows
  // carrying negative values.
  AddPeriodCond(wl, QStringLiteral("l.gl_kdrq"), from, to);
  AddWarehouseCond(wl, QStringLiteral("l.ck_sn"), warehouseKey);
  OpenQuery(q,
            QStringLiteral("select coalesce(sum(l.gl_zcb),0), coalesce(sum(l.gl_lr),0), ") +
                kYyfxMarginSql.arg(QStringLiteral("sum(l.gl_lr)"), QStringLiteral("sum(l.gl_zje)")) +
                QStringLiteral(" from tzb_goodslist l where l.gl_flag in ('xs','xt')") + wl.sql,
            wl.params);
  p[QStringLiteral("xscb")] = q.eof() ? 0 : q.value(0).toDouble();
  p[QStringLiteral("xslr")] = q.eof() ? 0 : q.value(1).toDouble();
  p[QStringLiteral("xsmll")] = q.eof() ? 0 : q.value(2).toDouble();
  return p;
}

// The lists decide the format, and a name in none of them is shown as a plain quantity. A figure
// missing from the panel reads as 0.
QMap<QString, QString> YyfxPanelTexts(const TYyfxPanel& p, bool canSeeCost) {
  static const QStringList counts{"cgds", "cgthds", "xsds", "xsthds", "djzs", "bsds", "byds", "ghsds", "khds"};
  static const QStringList money{"cgje", "cgthje", "xsje", "xsthje", "bsje", "byje", "kczj", "xscb", "xslr"};
  static const QStringList totals{"cgzje", "xszje"};
  static const QStringList payments{"yfghs", "sfghs", "yskh", "sskh"};
  QMap<QString, QString> out;
  for (const QString& name : YyfxFigureNames()) {
    const double v = p.value(name);
    QString t;
    if (counts.contains(name))
      t = QString::number(qint64(std::llround(v)));
    else if (money.contains(name))
      t = YyfxShort(v) + QStringLiteral("元");
    else if (totals.contains(name))
      t = MoneyFigureText(v);
    else if (payments.contains(name))
      t = MoneyFigureText(v) + QStringLiteral("元");
    else if (name == QLatin1String("xsmll"))
      t = YyfxShort(v) + QStringLiteral("%");
    else
      t = YyfxShort(v);
    // The name is still inserted with an empty text, so the result has an entry for every figure
    // whatever the right.
    if (!canSeeCost && YyfxCostFigures().contains(name)) t.clear();
    out.insert(name, t);
  }
  return out;
}

// Reads the ledger once and splits it into purchase and sales columns by flag. The outer select
// derives cost and margin from the finished sums: xsje 200 with xslr 50 gives xscb 150 and lrl 25.
// A day with purchases only shows zero sales, and a day without ledger rows is absent.
void RunYyfxDays(TQuery& q, const QDate& from, const QDate& to) {
  TStatWhere w;
  AddPeriodCond(w, QStringLiteral("l.gl_kdrq"), from, to);
  AddWarehouseCond(w, QStringLiteral("l.ck_sn"), kAllWarehouses);
  const QString cg = QStringLiteral("l.gl_flag in ('cj','ct')"), xs = QStringLiteral("l.gl_flag in ('xs','xt')");
  const auto part = [](const QString& cond, const char* col) {
    return QStringLiteral("coalesce(sum(case when %1 then l.%2 else 0 end),0)").arg(cond, QLatin1String(col));
  };
  OpenQuery(q,
            QStringLiteral("select x.*, x.xsje-x.xslr as xscb, ") +
                kYyfxMarginSql.arg(QStringLiteral("x.xslr"), QStringLiteral("x.xsje")) +
                QStringLiteral(" as lrl from (select substr(l.gl_kdrq,1,10) as gl_kdrq, ") + part(cg, "gl_sl") +
                QStringLiteral(" as cgsl, ") + part(cg, "gl_je") + QStringLiteral(" as cgje, ") + part(cg, "gl_taxje") +
                QStringLiteral(" as cgtaxje, ") + part(cg, "gl_zje") + QStringLiteral(" as cgzje, ") + part(xs, "gl_sl") +
                QStringLiteral(" as xssl, ") + part(xs, "gl_je") + QStringLiteral(" as xsje, ") + part(xs, "gl_taxje") +
                QStringLiteral(" as xstaxje, ") + part(xs, "gl_zje") + QStringLiteral(" as xszje, ") + part(xs, "gl_lr") +
                QStringLiteral(" as xslr from tzb_goodslist l where l.gl_flag in ('cj','ct','xs','xt')") + w.sql +
                QStringLiteral(" group by substr(l.gl_kdrq,1,10)) x order by x.gl_kdrq"),
            w.params);
}

// The zero padding makes text order equal date order, on which the between in RunYyfxMonths
// depends: "2024-09" sorts before "2024-10", whereas "2024-9" would not.
QString YyfxMonth(int year, int month) {
  return QStringLiteral("%1-%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

// Sums stock and ledger per month separately before joining, so ledger rows cannot multiply the
// stock sums. The stock side leads the left join: a month without ledger rows has null purchase
// and sales columns, and a month with ledger rows alone is left out.
void RunYyfxMonths(TQuery& q, const QString& fromMonth, const QString& toMonth) {
  TStatWhere ws;
  ws.add(QStringLiteral("substr(j.js_rq,1,7) between ? and ?"), {fromMonth, toMonth});
  AddWarehouseCond(ws, QStringLiteral("j.ck_sn"), kAllWarehouses);
  // The ledger rows by their date from the first day of the first month up to the first day
  // after the last month, so the date index serves.
  const QDate after = QDate::fromString(toMonth + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd")).addMonths(1);
  TStatWhere wl;
  // For toMonth "2024-12" the upper bound is "2025-01-01", excluded, so times on 31 December still
  // fall inside. If toMonth does not parse, the appended "~" sorts after "-" and digits in byte
  // order, which keeps that month's days below the bound.
  wl.add(QStringLiteral("l.gl_kdrq>=? and l.gl_kdrq<?"),
         {fromMonth + QStringLiteral("-01"), after.isValid() ? after.toString(QStringLiteral("yyyy-MM-dd")) : toMonth + QStringLiteral("~")});
  AddWarehouseCond(wl, QStringLiteral("l.ck_sn"), kAllWarehouses);
  const QString cg = QStringLiteral("l.gl_flag in ('cj','ct')"), xs = QStringLiteral("l.gl_flag in ('xs','xt')");
  // Unlike its namesake in RunYyfxDays this takes a whole expression, so callers write the l.
  // prefix themselves and can pass a difference such as l.gl_je-l.gl_lr.
  const auto part = [](const QString& cond, const char* expr) {
    return QStringLiteral("coalesce(sum(case when %1 then %2 else 0 end),0)").arg(cond, QLatin1String(expr));
  };
  // The stock subselect stands first in the text, hence ws.params before wl.params. The margin is
  // worked out only for positive sales: xslr 30 on xsje3 120 gives 25, while a month of net
  // returns or none gives 0.
  OpenQuery(q,
            QStringLiteral("select s.js_rq, s.sl, qw_round(s.zje,2) as zje, m.cgsl, m.cgje3, m.cgtaxje3, m.cgje, m.xssl, m.xsje3, "
                           "m.xstaxje3, m.xsje, m.xscb, m.xslr, case when coalesce(m.xsje3,0)>0 then "
                           "qw_round(m.xslr*100.0/m.xsje3,2) else 0 end as lrl from (select substr(j.js_rq,1,7) as js_rq, "
                           "coalesce(sum(j.js_sl),0) as sl, coalesce(sum(j.js_zje),0) as zje from tzb_kcjs j where 1=1") +
                ws.sql + QStringLiteral(" group by substr(j.js_rq,1,7)) s left join (select substr(l.gl_kdrq,1,7) as ym, ") +
                part(cg, "l.gl_sl") + QStringLiteral(" as cgsl, ") + part(cg, "l.gl_je") + QStringLiteral(" as cgje3, ") +
                part(cg, "l.gl_taxje") + QStringLiteral(" as cgtaxje3, ") + part(cg, "l.gl_zje") + QStringLiteral(" as cgje, ") +
                part(xs, "l.gl_sl") + QStringLiteral(" as xssl, ") + part(xs, "l.gl_je") + QStringLiteral(" as xsje3, ") +
                part(xs, "l.gl_taxje") + QStringLiteral(" as xstaxje3, ") + part(xs, "l.gl_zje") + QStringLiteral(" as xsje, ") +
                part(xs, "l.gl_je-l.gl_lr") + QStringLiteral(" as xscb, ") + part(xs, "l.gl_lr") +
                QStringLiteral(" as xslr from tzb_goodslist l where l.gl_flag in ('cj','ct','xs','xt')") + wl.sql +
                QStringLiteral(" group by substr(l.gl_kdrq,1,7)) m on m.ym=s.js_rq order by s.js_rq desc"),
            ws.params + wl.params);
}

// The captions hold Chinese text, so they must not be converted with QLatin1String as the module
// names are.
const std::vector<TYyfxLink>& YyfxLinks() {
  static const std::vector<TYyfxLink> links{
      {"采购情况", "TF_Spcgtj", {{"tjgl", 2}}, "商品采购统计！", false, ""},
      {"销售情况", "TF_Spxstj", {{"tjgl", 5}}, "商品销售统计！", false, ""},
      {"库存调拨情况", "TF_Kcdb", {{"kcgl", 1}, {"kcgl", 8}, {"kcgl", 12}, {"scjg", 3}}, "库存调拨！", true, ""},
      {"报损报溢情况", "TF_Bsby", {{"kcgl", 3}, {"kcgl", 10}, {"kcgl", 14}, {"scjg", 4}}, "报损报溢！", true, ""},
      {"库存状况", "TF_Kccx", {{"kcgl", 6}, {"tjgl", 7}}, "库存商品变动查询！", false, "库存商品变动查询"},
      {"付款收款情况", "TF_Cwbb", {{"rcgl", 10}}, "财务报表！", false, ""},
      {"财务分析", "TF_Spxsph", {{"tjgl", 10}}, "商品销售排行！", false, ""},
  };
  return links;
}

// The listed rights are alternatives and the first one held is enough: TF_Kccx opens with either
// kcgl 6 or tjgl 7. A link with an empty list would be refused to everyone.
bool YyfxLinkAllowed(const TYyfxLink& link) {
  for (const auto& [module, n] : link.rights)
    if (HasRight(QLatin1String(module), n)) return true;
  return false;
}
