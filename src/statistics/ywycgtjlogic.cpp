/*
 * Builds and runs the SQL behind the purchase statistics: a document list, the lines of one
 * document, the ledger rows and their totals. Conditions collect in a TStatWhere, whose text and
 * bound values grow together, so the values must reach OpenQuery in the order of their question
 * marks. The document list reads the receipt and return tables, while the ledger rows and totals
 * read tzb_goodslist through one shared condition. The filter values kept between dialogs live
 * here too, apart from any window.
 */
#include "statistics/ywycgtjlogic.h"

#include "base/datamodule.h"
#include "statistics/statfilter.h"

namespace {

// Both spellings of "all" count, since the window passes its box text and the kept dialog value is
// empty.
bool YwycgAll(const QString& salesman) { return salesman.isEmpty() || salesman == kYwycgAllStaff; }

// Year first with leading zeros, so comparing the texts gives the order of the days.
QString YwycgDay(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// The handler, supplier and warehouse conditions over columns of one statement.
void YwycgCommonConds(TStatWhere& w, const TYwycgFilter& f, const QString& date, const QString& uname,
                      const QString& ck) {
  // The purchase dates are plain days: the end day is compared as the day itself.
  w.add(date + QStringLiteral(" between ? and ?"), {YwycgDay(f.from), YwycgDay(f.to)});
  // Each handler that is set adds its own condition, and a row has to meet both.
  if (!YwycgAll(f.salesman)) w.add(uname + QStringLiteral("=?"), {f.salesman});
  if (!YwycgAll(f.dlgSalesman)) w.add(uname + QStringLiteral("=?"), {f.dlgSalesman});
  AddWarehouseCond(w, ck, f.warehouse);
}

// Shared by RunYwycgLedger and RunYwycgGoods, so the totals cover exactly the rows the detail page
// lists.
TStatWhere YwycgLedgerWhere(const TYwycgFilter& f) {
  TStatWhere w;
  // coalesce drops rows whose document number is null as well as those where it is empty.
  w.add(QStringLiteral("l.gl_flag in ('cj','ct') and coalesce(l.gl_djh,'')<>''"));
  YwycgCommonConds(w, f, QStringLiteral("l.gl_kdrq"), QStringLiteral("l.u_name"), QStringLiteral("l.ck_sn"));
  if (!f.supplierSn.isEmpty()) w.add(QStringLiteral("l.ghs_sn=?"), {f.supplierSn});
  if (f.docKind == QStringLiteral("进货单"))
    w.add(QStringLiteral("l.gl_flag='cj'"));
  else if (f.docKind == QStringLiteral("退货单"))
    w.add(QStringLiteral("l.gl_flag='ct'"));
  return w;
}

}  // namespace

TYwycgKept& YwycgKept() {
  // Made at the first call and handed out by reference, so what a caller writes stays until the
  // program ends.
  static TYwycgKept kept;
  return kept;
}

void RunYwycgDocs(TQuery& q, const TYwycgFilter& f) {
  // Each part appends its values as its SQL is built, so they follow the order of the union. With
  // one handler, a supplier and every warehouse, a part adds two days, the handler and the
  // supplier: 4 values, or 8 for both kinds.
  QVariantList params;
  auto part = [&](const QString& select, const QString& date, const QString& status, const QString& from) {
    TStatWhere w;
    w.add(status + QStringLiteral("=1"));
    YwycgCommonConds(w, f, date, QStringLiteral("u.u_name"), QStringLiteral("d.ck_sn"));
    if (!f.supplierSn.isEmpty()) w.add(QStringLiteral("d.ghs_sn=?"), {f.supplierSn});
    params += w.params;
    // Joining on the smallest id takes one row per code, so a supplier, handler or warehouse code
    // entered twice doesn't list a document twice.
    return select + QStringLiteral(", s.ghs_name, s.ghs_jm, u.u_name, c.ck_name from ") + from +
           QStringLiteral(" d join tzb_ghsxx s on s.id=(select min(s2.id) from tzb_ghsxx s2 where s2.ghs_sn=d.ghs_sn)"
                          " join tzb_user u on u.id=(select min(u2.id) from tzb_user u2 where u2.u_sn=d.u_sn)"
                          " join tzb_ckxx c on c.id=(select min(c2.id) from tzb_ckxx c2 where c2.ck_sn=d.ck_sn)"
                          " where 1=1") +
           w.sql;
  };
  QStringList parts;
  // Written as "not the other kind", so an empty kind or "all" passes both tests. No value fails
  // both, so there is always at least one select to join.
  if (f.docKind != QStringLiteral("退货单"))
    parts << part(QStringLiteral("select d.j_sn as djh, d.ghs_sn, d.ck_sn, d.j_jhrq as rq, d.j_yfje as yfje, "
                                 "d.j_sfje as sfje, '采购进货' as zflx, d.u_sn, d.j_note as dnote, d.a_name"),
                  QStringLiteral("d.j_jhrq"), QStringLiteral("d.j_status"), QStringLiteral("tzb_jhd"));
  if (f.docKind != QStringLiteral("进货单"))
    parts << part(QStringLiteral("select d.gl_djh as djh, d.ghs_sn, d.ck_sn, d.th_thrq as rq, d.th_yfje as yfje, "
                                 "d.th_sfje as sfje, '采购退货' as zflx, d.u_sn, d.th_note as dnote, d.a_name"),
                  QStringLiteral("d.th_thrq"), QStringLiteral("d.th_status"), QStringLiteral("tzb_thd"));
  // A union matches columns by position, so both selects must keep the same order. zflx differs
  // between them, so a receipt and a return never merge as duplicates.
  OpenQuery(q, QStringLiteral("select * from (") + parts.join(QStringLiteral(" union ")) +
                   QStringLiteral(") x order by x.rq desc, x.djh desc"),
            params);
}

void RunYwycgDocLines(TQuery& q, const QString& number) {
  const QString kind = number.left(2).toUpper();
  QString table, key, c;
  if (kind == QStringLiteral("CJ")) {
    table = QStringLiteral("tzb_jhsp"), key = QStringLiteral("j_sn"), c = QStringLiteral("jh_");
  } else if (kind == QStringLiteral("CT")) {
    // For "CT" the statement below reads p.th_sl as sl from tzb_thsp where p.gl_djh is the number.
    // Table and column names come only from these branches; the number itself is bound.
    table = QStringLiteral("tzb_thsp"), key = QStringLiteral("gl_djh"), c = QStringLiteral("th_");
  } else {
    // Returns no rows but still names the columns, so the grid meets the fields it expects.
    OpenQuery(q, QStringLiteral("select '' as g_sn, '' as g_name, '' as dw_name, '' as gg_name, 0 as sl, 0 as dj, "
                                "0 as je, 0 as tax, 0 as taxdj, 0 as taxje, 0 as zje where 0"));
    return;
  }
  // The left join keeps a line whose goods row is gone, with an empty name, and the smallest id
  // keeps a repeated goods code from doubling lines.
  OpenQuery(q,
            QStringLiteral("select p.id, p.g_sn, coalesce(g.g_name,'') as g_name, coalesce(p.dw_name,g.dw_name) as dw_name, "
                           "coalesce(g.gg_name,'') as gg_name, p.%1sl as sl, p.%1dj as dj, p.%1je as je, "
                           "p.%1tax as tax, p.%1taxdj as taxdj, p.%1taxje as taxje, p.%1zje as zje from %2 p "
                           "left join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=p.g_sn) "
                           "where p.%3=? order by p.id")
                .arg(c, table, key),
            {number});
}

// The ledger row carries its own names, so nothing is joined; the id settles the order within a
// day.
void RunYwycgLedger(TQuery& q, const TYwycgFilter& f) {
  const TStatWhere w = YwycgLedgerWhere(f);
  OpenQuery(q,
            QStringLiteral("select l.id, l.gl_djh, l.gl_kdrq, l.ghs_name, l.g_sn, l.g_name, l.ck_name, l.dw_name, "
                           "l.gl_dj, l.gl_sl, l.gl_je, l.gl_tax, l.gl_taxdj, l.gl_taxje, l.gl_zje, l.gg_name, "
                           "l.color_name, l.u_name from tzb_goodslist l where 1=1") +
                w.sql + QStringLiteral(" order by l.gl_kdrq, l.id"),
            w.params);
}

// Null and empty handlers fall into one group through coalesce. An item bought by two handlers
// gives two rows, and the 2 in the order is the u_name column.
void RunYwycgGoods(TQuery& q, const TYwycgFilter& f) {
  const TStatWhere w = YwycgLedgerWhere(f);
  OpenQuery(q,
            QStringLiteral("select l.g_sn, coalesce(l.u_name,'') as u_name, max(l.g_name) as gname, "
                           "max(l.dw_name) as dwname, max(l.gg_name) as ggname, max(l.color_name) as colorname, "
                           "max(l.ghs_name) as ghsname, sum(l.gl_sl) as sl, sum(l.gl_je) as je, "
                           "sum(l.gl_taxje) as taxje, sum(l.gl_zje) as zje from tzb_goodslist l where 1=1") +
                w.sql + QStringLiteral(" group by l.g_sn, coalesce(l.u_name,'') order by l.g_sn, 2"),
            w.params);
}
