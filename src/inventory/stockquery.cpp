#include "inventory/stockquery.h"
#include "base/formats.h"

#include "base/session.h"
#include "base/textutil.h"
#include "inventory/transfer.h"
#include "ledger/postingutil.h"

namespace {

// The goods columns the stock list shows or keeps hidden (for its print and its commands).
const char* const kGoodsCols =
    "g.id, g.g_sn, g.g_name, g.g_jm, g.gc_sn, g.gc_cid, g.dw_name, g.gg_name, g.color_name, g.hj_name, g.g_sptm, "
    "g.g_sccs, g.g_bz, g.g_jj, g.g_sj, g.g_scjj, g.g_pjjj, g.g_zdkc, g.dw_name2, g.g_zhxs, g.ghs_sn, g.g_jy, g.g_tjsp, "
    "g.g_kc, g.g_cbj";

// The class names, one per code, joined as c.
const char* const kClassJoin =
    " left join (select gc_sn, min(gc_name) as gc_name from tzb_goodsclass group by gc_sn) c on c.gc_sn=";

int TotalsPlaces() {
  const TSessionState& s = Session();
  return IsTrueText(s.TotalsDecimalsOn) ? posting::TotalsDecimals() : s.MoneyDecimals;
}

// Adds the condition that the text is found anywhere in one of the columns (escaped patterns).
void ContainsAny(const QStringList& columns, const QString& text, QString& where, QVariantList& params) {
  if (text.isEmpty()) return;
  QStringList parts;
  for (const QString& c : columns) {
    parts << c + QStringLiteral(" like ? escape '\\'");
    params << ContainsPattern(text);
  }
  where += QStringLiteral(" and (") + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

// The class and every class below it; the root's empty code matches every goods item.
void ClassPrefix(const QString& column, const QString& classSn, QString& where, QVariantList& params) {
  if (classSn.isEmpty()) return;
  where += QStringLiteral(" and substr(coalesce(%1,''),1,length(?))=?").arg(column);
  params << classSn << classSn;
}

QString Typed(const QString& text) { return SanitizeText(text.trimmed()); }

}  // namespace

TLookupItems StockWarehouseItems(bool withAll, bool boundWithoutAll) {
  const QString all = withAll ? QStringLiteral("所有仓库") : QString();
  if (!OperatorBoundToWarehouses())
    return LookupComboItems(QStringLiteral("tzb_ckxx"), QStringLiteral("ck_name"), all, QStringLiteral("id"),
                            QStringLiteral("ck_sn"));
  return WarehouseComboItems(QStringLiteral("tzb_ckxx"), QStringLiteral("ck_name"), boundWithoutAll ? QString() : all,
                             QStringLiteral("where instr(coalesce(ck_asn,''), ?) > 0"), QStringLiteral("id"),
                             QStringLiteral("ck_sn"), {Session().CurOperatorSn});
}

const QStringList& StockCompareOperators() {
  static const QStringList ops = {QStringLiteral("="),  QStringLiteral(">="), QStringLiteral("<="),
                                  QStringLiteral("<>"), QStringLiteral(">"),  QStringLiteral("<")};
  return ops;
}

bool BelowMinimumStock(double stock, double minimum) { return posting::QtyExceeds(minimum, stock); }

TQueryStatement CurrentStockStatement(const TStockFilter& f) {
  const TSessionState& s = Session();
  const bool all = f.warehouse == QLatin1String("-1");
  // One grouped statement driven by the goods in code order: each goods item looks up its
  // stock rows through their (goods, warehouse) index, so neither the grouping nor the order
  // needs a sort.
  const QString qty = QStringLiteral("coalesce(sum(k.kc_sl),0)");
  // Over all warehouses the cost is weighted by book stock (the goods' average when that sums
  // to 0); the value below uses current stock.
  const QString cbjj = all ? QStringLiteral("(case when abs(coalesce(sum(k.kc_zsl),0)) > 0.000000001 then "
                                            "qw_round(abs(coalesce(sum(coalesce(k.kc_zsl,0)*coalesce(k.kc_cbj,0)),0)/"
                                            "sum(k.kc_zsl)), ?) else g.g_pjjj end)")
                           : QStringLiteral("qw_round(coalesce(max(k.kc_cbj),0), ?)");
  TQueryStatement st;
  st.sql = QStringLiteral("select ") + QLatin1String(kGoodsCols) + QStringLiteral(", c.gc_name, ") + qty +
           QStringLiteral(" as kcsl, coalesce(sum(k.kc_zsl),0) as kczsl, coalesce(sum(k.kc_xssl),0) as xssl, ") + cbjj +
           QStringLiteral(" as cbjj, qw_round(") + cbjj + QStringLiteral("*") + qty +
           QStringLiteral(", ?) as kczje, g.g_sj*") + qty +
           QStringLiteral(" as xszje, case when coalesce(g.g_zhxs,0)=0 then null else qw_round(") + qty +
           QStringLiteral("/g.g_zhxs, ?) end as fzkc from tzb_goods g cross join tzb_kcsp k on k.g_sn=g.g_sn and ");
  st.params << s.MoneyDecimals << s.MoneyDecimals << TotalsPlaces() << s.QtyDecimals;
  if (!all) {
    st.sql += QStringLiteral("k.ck_sn=?");
    st.params << f.warehouse;
  } else {
    st.sql += QStringLiteral("+k.ck_sn in (select w.ck_sn from tzb_ckxx w");
    if (OperatorBoundToWarehouses()) {
      st.sql += QStringLiteral(" where instr(coalesce(w.ck_asn,''), ?) > 0");
      st.params << s.CurOperatorSn;
    }
    st.sql += QLatin1Char(')');
  }
  st.sql += QLatin1String(kClassJoin) + QStringLiteral("g.gc_sn");
  // The range on the code lets the goods be read through their code index, in order.
  QString where = QStringLiteral(" where g.g_sn>='' and g.g_sn<>'00000000'");
  if (!f.anyClass) ClassPrefix(QStringLiteral("g.gc_sn"), f.classSn, where, st.params);
  ContainsAny({QStringLiteral("g.g_sn"), QStringLiteral("g.g_jm"), QStringLiteral("g.g_name"), QStringLiteral("g.g_sccs"),
               QStringLiteral("g.gg_name"), QStringLiteral("g.g_sptm"), QStringLiteral("g.color_name")},
              Typed(f.text), where, st.params);
  if (!f.showDisabled) where += QStringLiteral(" and coalesce(g.g_jy,0)=0");
  QString having;
  if (f.hideZero) having += QStringLiteral(" and abs(") + qty + QStringLiteral(") > 0.000000001");
  if (f.fromDialog) {
    // A supplier typed but not picked from the list matches no goods.
    if (!f.supplierText.trimmed().isEmpty()) {
      where += QStringLiteral(" and g.ghs_sn=? and ?<>''");
      st.params << f.supplierSn << f.supplierSn;
    }
    // The comparison is one of a fixed list; only that text reaches the statement.
    if (StockCompareOperators().contains(f.compare)) {
      having += QStringLiteral(" and ") + qty + QLatin1Char(' ') + f.compare + QStringLiteral(" ?");
    }
  }
  st.sql += where + QStringLiteral(" group by g.g_sn, g.id");
  if (!having.isEmpty()) st.sql += QStringLiteral(" having 1=1") + having;
  if (f.fromDialog && StockCompareOperators().contains(f.compare)) st.params << f.compareQty;
  st.sql += QStringLiteral(" order by g.g_sn, g.id");
  return st;
}

TQueryStatement TopBarStockStatement(const TStockFilter& f) {
  TQueryStatement st;
  QString from;
  if (f.warehouse != QLatin1String("-1")) {
    from = QStringLiteral(" from tzb_kcsp k join tzb_goods g on g.g_sn=k.g_sn where k.ck_sn=?");
    st.sql = QStringLiteral("select g.*, coalesce(k.kc_sl,0) as kcsl");
    st.params << f.warehouse;
  } else {
    from = QStringLiteral(" from (select g_sn, coalesce(sum(kc_sl),0) as kcsl from tzb_kcsp group by g_sn) a join "
                          "tzb_goods g on g.g_sn=a.g_sn where 1=1");
    st.sql = QStringLiteral("select g.*, a.kcsl");
  }
  QString where = QStringLiteral(" and g.g_sn<>'00000000'");
  ClassPrefix(QStringLiteral("g.gc_sn"), f.anyClass ? QString() : f.classSn, where, st.params);
  ContainsAny({QStringLiteral("g.g_sn"), QStringLiteral("g.g_jm"), QStringLiteral("g.g_name"), QStringLiteral("g.gg_name")},
              Typed(f.text), where, st.params);
  const QString qty = f.warehouse != QLatin1String("-1") ? QStringLiteral("coalesce(k.kc_sl,0)") : QStringLiteral("a.kcsl");
  if (f.hideZero) where += QStringLiteral(" and abs(") + qty + QStringLiteral(") > 0.000000001");
  if (!f.showDisabled) where += QStringLiteral(" and coalesce(g.g_jy,0)=0");
  st.sql += from + where + QStringLiteral(" order by g.g_sn");
  return st;
}

TQueryStatement StockAtDayStatement(const QString& warehouse, const QDate& day, const QString& classSn,
                                    const QString& text) {
  TQueryStatement st;
  // The last ledger row of each goods item in the warehouse up to the end of the day: the
  // latest date, then the highest id (one index seek per goods item).
  st.sql = QStringLiteral(
      "select g.id, g.g_sn, g.g_name, g.dw_name, g.g_pjjj, k.kc_sl, k.kc_zsl, k.ck_sn, r.ck_name, g.gg_name, g.color_name, "
      "r.gl_kc, r.gl_pjjj, r.gl_kczje, c.gc_name from tzb_kcsp k join tzb_goods g on g.g_sn=k.g_sn join tzb_goodslist r "
      "on r.id=(select l.id from tzb_goodslist l where l.g_sn=k.g_sn and l.ck_sn=k.ck_sn and l.gl_kdrq<=? "
      "order by l.gl_kdrq desc, l.id desc limit 1)");
  st.sql += QLatin1String(kClassJoin) + QStringLiteral("g.gc_sn");
  st.params << DayEndText(day);
  QString where = QStringLiteral(" where k.ck_sn=? and coalesce(g.g_jy,0)=0 and g.g_sn<>'00000000'");
  st.params << warehouse;
  if (!classSn.isEmpty()) ClassPrefix(QStringLiteral("g.gc_sn"), classSn, where, st.params);
  ContainsAny({QStringLiteral("g.g_sn"), QStringLiteral("g.g_name"), QStringLiteral("g.g_jm"), QStringLiteral("g.gg_name"),
               QStringLiteral("g.color_name"), QStringLiteral("r.ck_name")},
              Typed(text), where, st.params);
  st.sql += where + QStringLiteral(" order by g.g_sn");
  return st;
}

TQueryStatement GoodsListStatement(bool showDisabled) {
  TQueryStatement st;
  st.sql = QStringLiteral("select g.*, c.gc_name from tzb_goods g") + QLatin1String(kClassJoin) +
           QStringLiteral("g.gc_sn where g.g_sn<>'00000000'") +
           (showDisabled ? QString() : QStringLiteral(" and coalesce(g.g_jy,0)=0")) + QStringLiteral(" order by g.g_sn");
  return st;
}

bool GoodsListRowMatches(const QString& jm, const QString& name, const QString& sn, const QString& spec,
                         const QString& text) {
  const QString t = text.trimmed().toUpper();
  if (t.isEmpty()) return true;
  for (const QString& v : {jm, name, sn, spec})
    if (v.toUpper().contains(t)) return true;
  return false;
}
