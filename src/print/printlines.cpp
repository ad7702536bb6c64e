/*
 * Builds the SQL that reads a stored document's lines for printing, chosen by the line kind, and
 * logs the print. BuildPrintLinesSql gets the statement and its bound values from BuildSql, then
 * writes the log text of the kind; the caller runs the statement. Most kinds are a single select
 * in a fixed or configurable order. Sales and purchase receipts can instead be padded with blank
 * rows to whole pages. The session supplies the line order and the lines per page. Bound values
 * are positional, so a changed placeholder needs the matching change in the parameter list.
 */
#include "print/printlines.h"

#include "base/datamodule.h"
#include "base/rights.h"
#include "base/session.h"
#include "platform/apperror.h"

namespace {

// Goods, class and warehouse rows are joined with LEFT JOIN: a line whose goods row or
// class row has gone missing still prints (with empty goods columns) instead of silently
// vanishing from a printed document.
const char* const kGoods = " left join tzb_goods b on b.g_sn=a.g_sn";
// Refers to alias b, so it has to follow kGoods in a statement; both fragments expect the line
// table to be called a.
const char* const kClass = " left join tzb_goodsclass c on c.gc_sn=b.gc_sn";

struct LineKindDesc {
  const char* kind;
  const char* log;
};

// Looked up by exact, case-sensitive kind. A kind absent here gets an empty text from
// PrintLogText.
const LineKindDesc kLogTexts[] = {
    {"CJ", "打印采购进货单"}, {"CT", "打印采购退货单"}, {"XS", "打印商品销售单"},
    {"XT", "打印顾客退货单"}, {"XH", "打印商品换货单"}, {"CD", "打印采购订单"},
    {"XD", "打印销售订单"},   {"DB", "打印库存调拨单"}, {"PD", "打印库存盘点单"},
    {"CF", "打印商品拆分单"}, {"KB", "打印商品捆绑单"}, {"BS", "打印商品报损单"},
    {"BY", "打印商品报溢单"}, {"khjh", "打印客户借货单"}, {"JG", "打印产品加工单"},
    {"SC", "打印生产入库单"}, {"ST", "打印生产退回单"}, {"LY", "打印部门领用单"}, {"LT", "打印部门退回单"},
    {"WF", "打印外发加工单"}, {"WS", "打印外发收货单"}, {"WT", "打印外发调整单"},
};

QString S(const char* s) { return QString::fromUtf8(s); }

// The kinds whose line order follows PrintLineOrder: the inner selection, its order
// columns and, for the two kinds that fill pages, the setting and the line table.
struct OrderedKind {
  QString select;       // "select … from <lines> a … where a.<number>=? and <filter>"
  QString goodsNameCol; // order "2" (goods table's name) in the plain form
  QString classCol;     // order "3" in the plain form
};

// Adds a.id after the chosen column so that lines with equal values keep their entry order. An
// unknown setting yields no order clause at all, unlike PageOrder, which then falls back to the
// slot number.
QString PlainOrder(const QString& setting, const QString& goodsName, const QString& classCol) {
  if (setting == QLatin1String("0")) return QStringLiteral(" order by a.id");
  if (setting == QLatin1String("1")) return QStringLiteral(" order by a.g_sn, a.id");
  if (setting == QLatin1String("2")) return QStringLiteral(" order by ") + goodsName + QStringLiteral(", a.id");
  if (setting == QLatin1String("3")) return QStringLiteral(" order by ") + classCol + QStringLiteral(", a.id");
  return {};
}

// Blank rows (no line behind the slot) always sort after the lines, whatever the order:
// page filling pads the last page, and the templates read the document's own columns
// from the first row.
QString PageOrder(const QString& setting) {
  // The test gives 0 for a real line and 1 for a blank slot, so ascending order puts the blanks
  // last. The columns named here come from the inner selection, which must therefore deliver id,
  // g_sn, g_name and gc_sn.
  QString o = QStringLiteral(" order by (x.id is null)");
  if (setting == QLatin1String("0")) return o + QStringLiteral(", t.seq");
  if (setting == QLatin1String("1")) return o + QStringLiteral(", x.g_sn, t.seq");
  // This sorts by the name the inner selection puts out. For a sale that includes the appended
  // g_tmbz and t_zp texts, whereas the plain form sorts by the bare name in the goods table.
  if (setting == QLatin1String("2")) return o + QStringLiteral(", x.g_name, t.seq");
  if (setting == QLatin1String("3")) return o + QStringLiteral(", x.gc_sn, t.seq");
  return o + QStringLiteral(", t.seq");
}

// Lines per page of a fill setting: 0 for none; a text that is no whole number raises.
int LinesPerPage(const QString& setting) {
  // " 12 " gives 12, while an empty text, "0" and "-3" give 0, which makes the callers use the
  // plain form. "abc", or a number too large for an int, raises the error.
  const QString t = setting.trimmed();
  if (t.isEmpty()) return 0;
  bool ok = false;
  const int p = t.toInt(&ok);
  if (!ok)
    throw AppError(QStringLiteral("每页打印行数“%1”不是有效的整数，请在系统参数中改正。").arg(setting));
  return p > 0 ? p : 0;
}

// The slots of a filled print, built in the statement itself: one per line of the
// document in line order, then blank slots up to a whole number of pages. Printing
// writes nothing, so it never touches a window's work rows.
TPrintSql PageFilled(const QString& number, const QString& lineTable, const QString& numberCol,
                     const QString& inner, int perPage) {
  // perPage must be above zero, since it is the divisor. With 7 lines and 5 per page, 7 % 5 is 2,
  // 5 - 2 is 3, and pad runs from 1 to 3, making 10 slots. The outer modulo matters for 10 lines:
  // 5 - 0 is 5, and 5 % 5 is 0, so no extra blank page is added. A document without lines gets no
  // slots.
  TPrintSql out;
  // The slots count the document's stored lines before the inner selection filters them. A line
  // dropped by that filter keeps its slot, which comes out blank, so the total remains whole
  // pages: 7 stored lines with one dropped give 6 filled and 4 blank rows at 5 per page. Padding
  // slots carry rid 0, which relies on no line having that id.
  out.sql = QStringLiteral("with recursive lines(rid, seq) as (select id, row_number() over (order by id) from ") +
            lineTable + QStringLiteral(" where ") + numberCol +
            QStringLiteral("=?), pad(k) as (select 1 where (? - (select count(*) from lines) % ?) % ? > 0"
                           " union all select k+1 from pad where k < (? - (select count(*) from lines) % ?) % ?),"
                           " slots(rid, seq) as (select rid, seq from lines union all"
                           " select 0, (select count(*) from lines)+k from pad)"
                           " select x.* from slots t left join (") +
            inner + QStringLiteral(") x on x.id=t.rid") + PageOrder(Session().PrintLineOrder);
  // In placeholder order: the number for lines, three page sizes for the start of pad, three for
  // its recursion, and the number again for the inner selection, which must hold exactly one
  // placeholder.
  out.params = {number, perPage, perPage, perPage, perPage, perPage, perPage, number};
  return out;
}

// For statements with exactly one placeholder, the document number.
TPrintSql Plain(const QString& number, const QString& sql) { return TPrintSql{sql, {number}}; }

// Maps a line kind to its statement. Only XS, CJ, CD and XD follow the line order setting; the
// other kinds have their order written into the statement.
TPrintSql BuildSql(const QString& number, const QString& kind) {
  const QString order = Session().PrintLineOrder;
  if (kind == QLatin1String("XS")) {
    // The page form and the plain form differ only in where gzhxs comes from: the line itself or
    // the goods row.
    auto inner = [](bool pageForm) {
      // Joining texts with a null gives null, so each part of the name is coalesced; otherwise a
      // line without g_tmbz would lose its whole name. sj is the price times its factor, 100 *
      // 0.85 = 85, and needs no fallback because the filter admits only lines with ls_dzl above
      // zero.
      return QStringLiteral(
                 "select a.*, coalesce(b.g_name,'')||coalesce(a.g_tmbz,'')||coalesce(a.t_zp,'') as g_name,"
                 " b.gg_name, b.color_name, b.hj_name, a.ls_taxdj*a.ls_dzl as sj, b.g_bz, b.g_sccs,"
                 " c.gc_name, b.dw_name2, ") +
             (pageForm ? QStringLiteral("a.g_zhxs") : QStringLiteral("b.g_zhxs")) +
             QStringLiteral(" as gzhxs, b.gc_sn from tzb_lsxssp a") + S(kGoods) + S(kClass) +
             QStringLiteral(" where a.gl_djh=? and a.ls_dzl>0");
    };
    // PageFilled receives no order because it reads the setting itself. Its table and number
    // column must be those of the inner selection, or the slots would not find their lines.
    if (const int p = LinesPerPage(Session().SalesLinesPerPage))
      return PageFilled(number, QStringLiteral("tzb_lsxssp"), QStringLiteral("gl_djh"), inner(true), p);
    return Plain(number, inner(false) + PlainOrder(order, QStringLiteral("b.g_name"), QStringLiteral("b.gc_sn")));
  }
  if (kind == QLatin1String("CJ")) {
    // A missing jh_dzl counts as 1, so a price of 20 stays 20 in sj instead of turning null. Lines
    // without a goods number are left out.
    const QString inner =
        QStringLiteral("select a.*, b.g_name, b.gg_name, b.color_name, b.hj_name, b.g_bz, b.g_sccs,"
                       " c.gc_name, b.gc_sn, a.jh_taxdj*coalesce(a.jh_dzl,1) as sj from tzb_jhsp a") +
        S(kGoods) + S(kClass) + QStringLiteral(" where a.j_sn=? and coalesce(a.g_sn,'')<>''");
    if (const int p = LinesPerPage(Session().PurchaseLinesPerPage))
      return PageFilled(number, QStringLiteral("tzb_jhsp"), QStringLiteral("j_sn"), inner, p);
    return Plain(number, inner + PlainOrder(order, QStringLiteral("b.g_name"), QStringLiteral("b.gc_sn")));
  }
  // Sorting by class works without the class table, since gc_sn is a column of the joined goods
  // row.
  if (kind == QLatin1String("CD"))
    return Plain(number,
                 QStringLiteral("select a.*, b.g_name, b.gg_name, b.color_name, b.g_bz, b.g_sccs,"
                                " a.jh_taxdj*coalesce(a.jh_dzl,1) as sj from tzb_cgsp a") +
                     S(kGoods) + QStringLiteral(" where a.gl_djh=? and coalesce(a.g_sn,'')<>''") +
                     PlainOrder(order, QStringLiteral("b.g_name"), QStringLiteral("b.gc_sn")));
  // Lines whose ls_dzl is null, zero or negative are not printed, as in the sale above, but there
  // is no page filling here.
  if (kind == QLatin1String("XD"))
    return Plain(number,
                 QStringLiteral("select a.*, b.g_name, b.gg_name, b.color_name, a.ls_taxdj*a.ls_dzl as sj,"
                                " b.g_bz, b.g_sccs from tzb_xssp a") +
                     S(kGoods) + QStringLiteral(" where a.gl_djh=? and a.ls_dzl>0") +
                     PlainOrder(order, QStringLiteral("b.g_name"), QStringLiteral("b.gc_sn")));
  // Printed in entry order whatever PrintLineOrder says.
  if (kind == QLatin1String("XT"))
    return Plain(number,
                 QStringLiteral("select a.*, b.g_name, b.gg_name, b.color_name, b.hj_name, b.g_bz, b.g_sccs,"
                                " c.gc_name from tzb_xsthsp a") +
                     S(kGoods) + S(kClass) + QStringLiteral(" where a.gl_djh=? order by a.id"));
  if (kind == QLatin1String("XH"))
    return Plain(number,
                 QStringLiteral("select a.*, b.g_name, b.gg_name, b.color_name, b.dw_name, b.g_bz, b.g_sccs,"
                                " c.gc_name from tzb_xshhsp a") +
                     S(kGoods) + S(kClass) + QStringLiteral(" where a.gl_djh=? order by a.id"));
  if (kind == QLatin1String("CT"))
    return Plain(number,
                 QStringLiteral("select a.*, b.g_name, b.gg_name, b.color_name, b.hj_name, b.g_bz, b.g_sccs,"
                                " c.gc_name from tzb_thsp a") +
                     S(kGoods) + S(kClass) + QStringLiteral(" where a.gl_djh=? order by a.id"));
  if (kind == QLatin1String("DB"))
    return Plain(number, QStringLiteral("select a.*, b.g_name, b.gg_name, b.color_name, b.hj_name from tzb_dbsp a") +
                             S(kGoods) + QStringLiteral(" where a.gl_djh=? order by a.id"));
  if (kind == QLatin1String("BS") || kind == QLatin1String("BY")) {
    // The prefix fills every %1, giving a.bs_sl and tzb_bssp for BS. The aliases sl, dj, zje and
    // dnote give both kinds the same column names. The substitution covers only the literal it is
    // called on, not the join appended after it.
    const QString p = kind == QLatin1String("BS") ? QStringLiteral("bs") : QStringLiteral("by");
    return Plain(number, QStringLiteral("select a.%1_sl as sl, a.%1_dj as dj, a.%1_zje as zje, a.%1_note as dnote,"
                                        " a.gl_djh, b.g_name, b.dw_name, b.gg_name, b.color_name, b.hj_name, a.g_sn"
                                        " from tzb_%1sp a")
                                 .arg(p) +
                             S(kGoods) + QStringLiteral(" where a.gl_djh=? order by a.id"));
  }
  if (kind == QLatin1String("CF") || kind == QLatin1String("KB")) {
    // The two kinds differ in their line table only. The warehouse is left joined, so a line with
    // an unknown ck_sn still prints, with an empty ck_name.
    const QString table = kind == QLatin1String("CF") ? QStringLiteral("tzb_cfsp") : QStringLiteral("tzb_kbsp");
    return Plain(number,
                 QStringLiteral("select a.*, b.g_name, b.dw_name, b.gg_name, b.color_name, b.hj_name, k.ck_name from ") +
                     table + QStringLiteral(" a") + S(kGoods) +
                     QStringLiteral(" left join tzb_ckxx k on k.ck_sn=a.ck_sn where a.gl_djh=? order by a.id"));
  }
  // cysl is pd_sl minus kc_sl: 8 against 10 gives -2. This is the one kind that prints in
  // descending id order, the latest line first.
  if (kind == QLatin1String("PD"))
    return Plain(number, QStringLiteral("select a.*, b.g_name, b.dw_name, b.gg_name, b.color_name,"
                                        " a.pd_sl-a.kc_sl as cysl, b.g_sptm from tzb_kcpdsp a") +
                             S(kGoods) + QStringLiteral(" where a.gl_djh=? order by a.id desc"));
  if (kind == QLatin1String("khjh"))
    return Plain(number, QStringLiteral("select a.*, b.g_name, b.dw_name, b.gg_name, b.color_name from tzb_khjhsp a") +
                             S(kGoods) + QStringLiteral(" where a.gl_djh=? order by a.id"));
  // Both kinds read the same line table; the document number alone tells their rows apart.
  if (kind == QLatin1String("SC") || kind == QLatin1String("ST"))
    return Plain(number, QStringLiteral("select a.*, b.g_name, b.dw_name, b.gg_name, b.color_name, b.g_sptm,"
                                        " c.gc_name from tzb_scrksp a") +
                             S(kGoods) + S(kClass) + QStringLiteral(" where a.gl_djh=? order by a.id"));
  // Three kinds share this statement and table. LF differs only in BuildPrintLinesSql, which
  // writes no log for it.
  if (kind == QLatin1String("LY") || kind == QLatin1String("LT") || kind == QLatin1String("LF"))
    return Plain(number, QStringLiteral("select a.*, b.g_name, b.gg_name, b.color_name, b.hj_name, c.gc_name,"
                                        " b.g_bz from tzb_bmlysp a") +
                             S(kGoods) + S(kClass) + QStringLiteral(" where a.gl_djh=? order by a.id"));
  // A product with jg_sl 10 and three material lines gives cpsl 10, null, null, so a total shows
  // 10 and not 30. A union is sorted by its result columns, hence position 1, the first column of
  // a.*, and the alias pl_id. Both halves must list the same columns in the same order. Here g_bz
  // is the material's in the first half and the product's in the second.
  if (kind == QLatin1String("JG")) {
    // Products with their material lines, then the products that have none. UNION ALL:
    // the two parts never share a row, and two equal material lines must both print.
    // pl_id (the material line) keeps the materials of one product in entry order. cpsl is
    // the product's quantity on its first row only, so a product counts once in a total.
    const QString sql = QStringLiteral(
        "select a.*, b.g_name, b.dw_name, b.gg_name, b.color_name,"
        " p.g_sn as gsn, p.pl_gsn, p.pl_sl, p.pl_dj, p.pl_cb, p.pl_zsl, p.pl_zcb, p.pl_wh, p.pl_note,"
        " m.g_name as gname, m.dw_name as dwname, m.gg_name as ggnme, m.color_name as colorname,"
        " m.g_bz as g_bz, mc.gc_name as gc_name, p.id as pl_id,"
        " case when row_number() over (partition by a.id order by p.id)=1 then a.jg_sl end as cpsl"
        " from tzb_scjgdlb a left join tzb_goods b on b.g_sn=a.g_sn"
        " join tzb_scjgdpl p on p.gl_djh=a.gl_djh and p.g_sn=a.g_sn"
        " left join tzb_goods m on m.g_sn=p.pl_gsn left join tzb_goodsclass mc on mc.gc_sn=m.gc_sn"
        " where a.gl_djh=?"
        " union all "
        "select a.*, b.g_name, b.dw_name, b.gg_name, b.color_name,"
        " '' as gsn, '' as pl_gsn, 0 as pl_sl, 0 as pl_dj, 0 as pl_cb, 0 as pl_zsl, 0 as pl_zcb,"
        " '' as pl_wh, '' as pl_note, '' as gname, '' as dwname, '' as ggnme, '' as colorname,"
        " b.g_bz as g_bz, '' as gc_name, 0 as pl_id, a.jg_sl as cpsl"
        " from tzb_scjgdlb a left join tzb_goods b on b.g_sn=a.g_sn"
        " where a.gl_djh=? and not exists (select 1 from tzb_scjgdpl p where p.gl_djh=a.gl_djh and p.g_sn=a.g_sn)"
        " order by 1, pl_id");
    // The number is bound twice, once for each half of the union.
    return TPrintSql{sql, {number, number}};
  }
  if (kind == QLatin1String("WF")) {
    // Built like the JG statement, with three amounts instead of one limited to the first material
    // row. A row with two materials, wf_sl 5 and wf_yfje 50 shows 5 and 50 once and nulls on its
    // second line. Here g_bz belongs to the product in both halves.
    const QString sql = QStringLiteral(
        "select a.*, b.g_name, b.dw_name, b.gg_name, b.color_name, b.g_bz, b.g_sccs, b.g_sptm,"
        " p.g_sn as gsn, p.pl_gsn, p.pl_sl, p.pl_dj, p.pl_cb, p.pl_zsl, p.pl_zcb, p.pl_note,"
        " m.g_name as gname, m.dw_name as dwname, m.gg_name as ggnme, m.color_name as colorname, p.id as pl_id,"
        " case when row_number() over (partition by a.id order by p.id)=1 then a.wf_sl end as cpsl,"
        " case when row_number() over (partition by a.id order by p.id)=1 then a.wf_dj end as cpdj,"
        " case when row_number() over (partition by a.id order by p.id)=1 then a.wf_yfje end as cpyfje"
        " from tzb_wfjgd a left join tzb_goods b on b.g_sn=a.g_sn"
        " join tzb_wfjgdpl p on p.gl_djh=a.gl_djh and p.g_sn=a.g_sn"
        " left join tzb_goods m on m.g_sn=p.pl_gsn"
        " where a.gl_djh=?"
        " union all "
        "select a.*, b.g_name, b.dw_name, b.gg_name, b.color_name, b.g_bz, b.g_sccs, b.g_sptm,"
        " '' as gsn, '' as pl_gsn, 0 as pl_sl, 0 as pl_dj, 0 as pl_cb, 0 as pl_zsl, 0 as pl_zcb, '' as pl_note,"
        " '' as gname, '' as dwname, '' as ggnme, '' as colorname, 0 as pl_id,"
        " a.wf_sl as cpsl, a.wf_dj as cpdj, a.wf_yfje as cpyfje"
        " from tzb_wfjgd a left join tzb_goods b on b.g_sn=a.g_sn"
        " where a.gl_djh=? and not exists (select 1 from tzb_wfjgdpl p where p.gl_djh=a.gl_djh and p.g_sn=a.g_sn)"
        " order by 1, pl_id");
    // An order row's quantity, price and fee once, on its first row (cpsl, cpdj, cpyfje),
    // so that the order's totals count each product once.
    return TPrintSql{sql, {number, number}};
  }
  if (kind == QLatin1String("WS")) {
    // The mark is read from the document's first row and decides the statement for the document as
    // a whole.
    const QString mark =
        QueryScalar(QStringLiteral("select ws_shbz from tzb_wfshd where gl_djh=? order by id limit 1"), {number});
    const bool againstOrder = mark == QLatin1String("0");
    // Any mark other than "0" takes this form, where the receipt's own ws_sl and ws_dj are put out
    // as wf_sl and wf_dj, so that both forms offer the same column names.
    if (!againstOrder)
      return Plain(number, QStringLiteral("select a.*, b.g_name, b.dw_name, b.gg_name, b.color_name,"
                                          " a.ws_sl as wf_sl, a.ws_dj as wf_dj from tzb_wfshd a") +
                               S(kGoods) + QStringLiteral(" where a.gl_djh=? order by a.id"));
    // Quantity and price come from the order row, matched by order number, goods and row id
    // together; the row id keeps two order rows of the same goods apart. This is an inner join, so
    // a line prints only while its order row exists.
    return Plain(number, QStringLiteral("select a.*, b.g_name, b.dw_name, b.gg_name, b.color_name, o.wf_sl, o.wf_dj"
                                        " from tzb_wfshd a join tzb_wfjgd o on o.gl_djh=a.gl_djh2 and o.g_sn=a.g_sn"
                                        " and o.id=a.id2") +
                             S(kGoods) + QStringLiteral(" where a.gl_djh=? order by a.id"));
  }
  // The goods are found by pl_gsn, not g_sn, which is why the shared join kGoods cannot be used.
  if (kind == QLatin1String("WT"))
    return Plain(number, QStringLiteral("select a.*, b.g_name, b.dw_name, b.gg_name, b.color_name"
                                        " from tzb_wftzdpl a left join tzb_goods b on b.g_sn=a.pl_gsn"
                                        " where a.gl_djh=? order by a.id"));
  // An unknown kind gives an empty statement, which PrepareStoredDocPrint turns into a print
  // without lines.
  return {};
}

}  // namespace

QString PrintLogText(const QString& lineKind) {
  for (const auto& d : kLogTexts)
    if (lineKind == QLatin1String(d.kind)) return QString::fromUtf8(d.log);
  return {};
}

// Has a side effect besides building: it writes the log, so it must be called before a
// TPrintSnapshot is taken. A preview is logged too, since it is prepared the same way.
TPrintSql BuildPrintLinesSql(const QString& number, const QString& lineKind) {
  // Built before logging, so an invalid lines-per-page setting raises its error without leaving a
  // log entry for a print that never happened.
  TPrintSql out = BuildSql(number, lineKind);
  // A scrap note's print is not logged.
  if (lineKind != QLatin1String("LF")) WriteLog(PrintLogText(lineKind));
  return out;
}
