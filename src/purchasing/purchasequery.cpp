/*
 * Builds the statements and column lists of the purchase query window and decides whether a
 * document still has an open amount. The document view reads the approved headers of receipts and
 * returns; the summary, the details and the rows under the summary read the ledger table
 * tzb_goodslist. BuildSql makes all four statements from one filter, and they start with the same
 * two one-row tables, r for the range and f for the filters. Callers must therefore bind the two
 * range values first, then extraParams, and for the rows under the summary the goods number last.
 */
#include "purchasing/purchasequery.h"

#include "base/session.h"
#include "base/sqlname.h"
#include "base/textutil.h"
#include "ledger/unpost.h"

namespace {

// The range and the filters, named once for every statement.
const char* kFilters =
    "with r(d1, d2) as (select ?, ?), f(w, o, c, b, k) as (select coalesce(?,''), coalesce(?,''), coalesce(?,''), "
    "coalesce(?,''), upper(coalesce(?,''))) ";

// The search text f.k is contained in one of the columns (an empty text matches every row).
QString KeyIn(const QStringList& columns) {
  // Searching with instr treats characters such as % and _ as ordinary text. Both sides are in
  // upper case, the key already in kFilters, so case does not matter. The condition starts with
  // "and" and needs a where clause before it.
  QStringList ors;
  for (const QString& c : columns) ors << QStringLiteral("instr(upper(coalesce(%1,'')),f.k)>0").arg(c);
  return QStringLiteral(" and (f.k='' or ") + ors.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

// Empty text means no restriction: the statements skip the warehouse check when f.b is empty.
QString BoundOperator() {
  const TSessionState& s = Session();
  return OperatorBoundToWarehouses() ? s.CurOperatorSn
                                                                                                 : QString();
}

// Gives the bracketed list for the gl_flag condition. For "qk" the list matches none of the cj and
// ct rows, so only the document view has rows to show for it. Any other kind covers receipts and
// returns together.
QString LedgerKinds(const QString& kind) {
  if (kind == QLatin1String("cj")) return QStringLiteral("('cj')");
  if (kind == QLatin1String("ct")) return QStringLiteral("('ct')");
  if (kind == QLatin1String("qk")) return QStringLiteral("('')");  // unpaid rests are no ledger rows
  return QStringLiteral("('cj','ct')");
}

// The statements of the views and of the rows under the summary, with the values bound after
// the range.
struct TPurchaseSql {
  // The goodsRowsSql statement has one placeholder more than the other three, for the goods
  // number.
  QString documentsSql, summarySql, detailsSql, goodsRowsSql;
  QVariantList extraParams;
};

// Filter values reach the statements only as bound values through f; the kind, the date column and
// the direction are turned into fixed pieces of SQL. As r and f have one row each, cross joining
// them multiplies nothing.
TPurchaseSql BuildSql(const TPurchaseQueryFilter& f) {
  TPurchaseSql q;
  const QString dir = f.descending ? QStringLiteral(" desc") : QString();
  const QString docDate = f.byApprovalDate ? QStringLiteral("x.chkrq") : QStringLiteral("x.rq");
  // The open rest wfje is the due amount less paid, discount and hkje: 1000 due, 600 paid, 50
  // discount and 100 settled leave 250. The coalesce calls matter, since a single null amount
  // would otherwise make the whole rest null.
  QString receipts = QStringLiteral(
      "select j_sn as djh, j_jhrq as rq, j_chkrq as chkrq, j_yfje as yfje, j_sfje as sfje, j_yhje as yhje, j_sn2, "
      "'采购进货' as gtype, coalesce(j_yfje,0)-coalesce(j_sfje,0)-coalesce(j_yhje,0)-coalesce(j_hkje,0) as wfje, u_sn, "
      "j_note as dnote, a_name, j_th, 1 as dsort, ht_sn, j_checker as checker, j_hkje as hkje, j_yf, j_bzf, j_yffs, "
      "j_dhdid, ghs_sn, ck_sn from tzb_jhd where j_status=1");
  // The union matches columns by position, so this select must keep the number and order of the
  // receipts' columns. What a return does not have is filled with '' or 0, and its rest therefore
  // has no discount to subtract.
  QString returns = QStringLiteral(
      "select gl_djh as djh, th_thrq as rq, th_chkrq as chkrq, th_yfje as yfje, th_sfje as sfje, 0 as yhje, '' as j_sn2, "
      "'采购退货' as gtype, coalesce(th_yfje,0)-coalesce(th_sfje,0)-coalesce(th_hkje,0) as wfje, u_sn, th_note as dnote, "
      "a_name, '' as j_th, 2 as dsort, '' as ht_sn, th_checker as checker, th_hkje as hkje, 0 as j_yf, 0 as j_bzf, "
      "'' as j_yffs, '' as j_dhdid, ghs_sn, ck_sn from tzb_thd where th_status=1");
  QStringList parts;
  // Only "ct" leaves out the receipts and only "cj" the returns, so at least one part always
  // remains; "qk" uses both.
  if (f.kind != QLatin1String("ct")) parts << receipts;
  if (f.kind != QLatin1String("cj")) parts << returns;
  // The left joins keep documents whose supplier or user is missing. "qk" narrows the list to rows
  // with wfje above 0. On equal dates receipts stand before returns in either direction, because
  // dsort never takes the descending word. The class f.c is bound but not used here, as a header
  // has no goods class.
  q.documentsSql = QString::fromLatin1(kFilters) + QStringLiteral("select x.*, s.ghs_name, s.ghs_jm, u.u_name, k.ck_name from (") +
                   parts.join(QStringLiteral(" union all ")) +
                   QStringLiteral(") x cross join r cross join f left join tzb_ghsxx s on s.ghs_sn=x.ghs_sn "
                                  "left join tzb_user u on u.u_sn=x.u_sn left join tzb_ckxx k on k.ck_sn=x.ck_sn where ") +
                   docDate + QStringLiteral(" between r.d1 and r.d2 and (f.w='' or x.ck_sn=f.w) and (f.o='' or x.a_name=f.o) "
                                            "and (f.b='' or ") + WarehouseOperatorCond(QStringLiteral("k.ck_asn"), QStringLiteral("f.b")) +
                   QStringLiteral(")") +
                   KeyIn({QStringLiteral("x.ghs_sn"), QStringLiteral("s.ghs_name"), QStringLiteral("s.ghs_jm"),
                          QStringLiteral("x.djh"), QStringLiteral("x.j_sn2"), QStringLiteral("x.dnote")}) +
                   (f.kind == QLatin1String("qk") ? QStringLiteral(" and x.wfje>0") : QString()) +
                   QStringLiteral(" order by ") + docDate + dir + QStringLiteral(", x.dsort, x.djh") + dir;
  // The same choice between document and approval date as above, on the ledger's own columns. It
  // serves both as the range condition and as the sort key.
  const QString ledgerDate = f.byApprovalDate ? QStringLiteral("l.gl_chkrq") : QStringLiteral("l.gl_kdrq");
  // Shared by the three ledger statements, so their range, warehouse, operator and class
  // conditions cannot drift apart. Rows without a document number are left out. The class is
  // compared by its beginning: "01" also takes "0102", and an empty class compares '' with '' and
  // so matches everything.
  const QString ledgerWhere =
      QStringLiteral(" cross join r cross join f left join tzb_goods g on g.g_sn=l.g_sn left join tzb_ckxx k on k.ck_sn=l.ck_sn "
                     "left join tzb_goodsclass c on c.gc_sn=g.gc_sn left join tzb_ghsxx s on s.ghs_sn=l.ghs_sn "
                     "where coalesce(l.gl_djh,'')<>'' and l.gl_flag in ") +
      LedgerKinds(f.kind) + QStringLiteral(" and ") + ledgerDate +
      QStringLiteral(" between r.d1 and r.d2 and (f.w='' or l.ck_sn=f.w) and (f.o='' or l.a_name=f.o) "
                     "and (f.b='' or ") + WarehouseOperatorCond(QStringLiteral("k.ck_asn"), QStringLiteral("f.b")) +
      QStringLiteral(") and substr(coalesce(g.gc_sn,''),1,length(f.c))=f.c");
  // Searches the document and supplier fields, not the goods. The summary and the rows under it
  // must use this same condition, or the rows listed would not add up to the summary line.
  const QString summaryKey = KeyIn({QStringLiteral("l.gl_djh"), QStringLiteral("l.ghs_name"), QStringLiteral("s.ghs_jm"),
                                     QStringLiteral("l.ghs_sn"), QStringLiteral("l.gl_note")});
  // The id comes last and always ascending, so the lines of one document keep their order even in
  // a descending list.
  const QString ledgerOrder = QStringLiteral(" order by ") + ledgerDate + dir + QStringLiteral(", l.gl_flag") + dir +
                              QStringLiteral(", l.gl_djh") + dir + QStringLiteral(", l.id");
  q.summarySql = QString::fromLatin1(kFilters) +
                 QStringLiteral("select g.id, l.g_sn, g.g_name, g.dw_name, sum(l.gl_sl) as gl_sl, sum(l.gl_je) as gl_je, "
                                "sum(l.gl_taxje) as gl_taxje, sum(l.gl_zje) as gl_zje, g.g_kc, g.gg_name, g.color_name, "
                                "g.g_sccs, g.g_bz, c.gc_name from tzb_goodslist l") +
                 ledgerWhere + summaryKey + QStringLiteral(" group by l.g_sn order by g.id");
  // The details and the rows under the summary share this select list; a column shown in either
  // grid has to be added here first.
  const QString ledgerColumns = QStringLiteral(
      "select l.id, l.gl_kdrq, l.gl_djh, l.g_sn, g.g_name, l.gl_dj, l.gl_dzl, l.gl_sl, l.gl_je, l.gl_tax, l.gl_taxdj, "
      "l.gl_taxje, l.gl_zje, l.dw_name, g.gg_name, g.color_name, c.gc_name, k.ck_name, l.gl_djh2, l.gl_checker, "
      "l.gl_chkrq, l.u_name, l.ghs_name, l.gl_bz, l.gl_bz2, l.gl_note from tzb_goodslist l");
  // Unlike the summary, this view also searches the goods number, name and g_jm, so the same text
  // can find different rows in the two views.
  q.detailsSql = QString::fromLatin1(kFilters) + ledgerColumns + ledgerWhere +
                 KeyIn({QStringLiteral("l.gl_djh"), QStringLiteral("l.ghs_name"), QStringLiteral("l.gl_note"),
                        QStringLiteral("l.g_sn"), QStringLiteral("g.g_name"), QStringLiteral("g.g_jm")}) +
                 ledgerOrder;
  // The rows under the summary: its conditions for one goods (bound after the filters).
  q.goodsRowsSql = QString::fromLatin1(kFilters) + ledgerColumns + ledgerWhere + summaryKey +
                   QStringLiteral(" and l.g_sn=?") + ledgerOrder;
  // The order must match f(w, o, c, b, k) in kFilters: warehouse, operator name, class, bound
  // operator, key. Swapping two values would raise no error, as they are all texts, but would
  // filter by the wrong column.
  q.extraParams = {f.warehouseSn, f.operatorName, f.classSn, BoundOperator(), SanitizeText(f.key.trimmed())};
  return q;
}

}  // namespace

TDocQuerySpec PurchaseQuerySpec(const TPurchaseQueryFilter& f) {
  TDocQuerySpec q;
  const TPurchaseSql sql = BuildSql(f);
  q.documentsSql = sql.documentsSql;
  q.summarySql = sql.summarySql;
  q.detailsSql = sql.detailsSql;
  q.extraParams = sql.extraParams;
  // The first item of an entry has to be a column name that the view's statement returns; for
  // returns these names come from the aliases of the select.
  q.documentColumns = {{"djh", "单据号", 120},
                       {"rq", "开单日期", 85},
                       {"ghs_name", "供货商名称", 150},
                       {"ck_name", "仓库名称", 80},
                       {"yfje", "应付金额", 85, ColumnKind::Money, false, true, ColumnView::CostPrice},
                       {"sfje", "实付金额", 85, ColumnKind::Money, false, true, ColumnView::CostPrice},
                       {"wfje", "欠款金额", 85, ColumnKind::Money, false, true, ColumnView::CostPrice},
                       {"hkje", "付款金额", 80, ColumnKind::Money, false, true},
                       {"yhje", "优惠金额", 80, ColumnKind::Money, false, true, ColumnView::CostPrice},
                       {"gtype", "单据类型", 70},
                       {"checker", "审核人", 60},
                       {"chkrq", "审核日期", 85},
                       {"u_name", "经办人", 60},
                       {"a_name", "操作员", 60},
                       {"dnote", "备注", 120}};
  q.summaryColumns = {{"g_sn", "商品编号", 80},
                      {"g_name", "商品名称", 160},
                      {"dw_name", "单位", 45},
                      {"gl_sl", "数量", 70, ColumnKind::Qty, false, true},
                      {"gl_je", "金额", 80, ColumnKind::Money, false, true, ColumnView::CostPrice},
                      {"gl_taxje", "税额", 70, ColumnKind::Money, false, true, ColumnView::CostPrice},
                      {"gl_zje", "总金额", 85, ColumnKind::Money, false, true, ColumnView::CostPrice},
                      {"g_kc", "库存数量", 70, ColumnKind::Qty},
                      {"gg_name", "规格型号", 80},
                      {"color_name", "颜色", 50},
                      {"gc_name", "商品类别", 80},
                      {"g_bz", "备注", 100}};
  // Only the columns of these rows are given here. Their statement comes from
  // PurchaseGoodsRowsStatement, since it depends on the goods chosen.
  q.goodsRowColumns = {{"ghs_name", "供货商名称", 120},
                       {"gl_kdrq", "开单日期", 85},
                       {"gl_djh", "单据号", 120},
                       {"g_sn", "商品编号", 80},
                       {"g_name", "商品名称", 150},
                       {"dw_name", "单位", 45},
                       {"gl_dj", "单价", 70, ColumnKind::Money, false, false, ColumnView::CostPrice},
                       {"gl_sl", "数量", 65, ColumnKind::Qty, false, true},
                       {"gl_zje", "总金额", 80, ColumnKind::Money, false, true, ColumnView::CostPrice},
                       {"gg_name", "规格型号", 80},
                       {"color_name", "颜色", 50},
                       {"gc_name", "商品类别", 80},
                       {"ck_name", "仓库名称", 70},
                       {"gl_checker", "审核人", 60},
                       {"gl_chkrq", "审核日期", 85},
                       {"u_name", "经办人", 60}};
  q.detailColumns = {{"gl_kdrq", "开单日期", 85},
                     {"gl_djh", "单据号", 120},
                     {"g_sn", "商品编号", 80},
                     {"g_name", "商品名称", 150},
                     {"gl_dj", "单价", 70, ColumnKind::Money, false, false, ColumnView::CostPrice},
                     {"gl_sl", "数量", 65, ColumnKind::Qty, false, true},
                     {"gl_zje", "总金额", 80, ColumnKind::Money, false, true, ColumnView::CostPrice},
                     {"dw_name", "单位", 45},
                     {"ck_name", "仓库", 70},
                     {"gl_checker", "审核人", 60},
                     {"ghs_name", "供货商名称", 120},
                     {"gl_note", "单据备注", 120}};
  return q;
}

TQueryStatement PurchaseQueryStatement(const TPurchaseQueryFilter& f, int view, const QDate& from, const QDate& to) {
  const TPurchaseSql q = BuildSql(f);
  // The order of this array fixes the view numbers: 0 documents, 1 summary, 2 details.
  const QString* sql[] = {&q.documentsSql, &q.summarySql, &q.detailsSql};
  // A view outside the range is clamped rather than refused: -1 gives the documents and 7 the
  // details. The range values go before the filter values because r stands before f in the
  // statement.
  return {*sql[qBound(0, view, 2)], QueryRangeParams(from, to) + q.extraParams};
}

TQueryStatement PurchaseGoodsRowsStatement(const TPurchaseQueryFilter& f, const QString& goodsSn, const QDate& from,
                                           const QDate& to) {
  const TPurchaseSql q = BuildSql(f);
  // The goods number is bound last because its placeholder follows the whole of kFilters and the
  // shared conditions.
  return {q.goodsRowsSql, QueryRangeParams(from, to) + q.extraParams + QVariantList{goodsSn}};
}

bool PurchaseDocNeedsPayment(const QString& number, double due, double paid, double discount, double settled) {
  // For example 0.7 + 0.1 is stored slightly below 0.8, so a fully paid 0.8 would leave a tiny
  // positive rest without this limit.
  constexpr double kCent = 1e-6;  // below any money decimals kept; binary remainders are not money
  // A receipt is open while something is left of the due amount: 1000 due with 600 paid, 50
  // discount and 100 settled leaves 250, so the answer is true.
  if (number.startsWith(QLatin1String("CJ"))) return due - (paid + discount + settled) > kCent;
  // The subtraction is turned round for returns, which suits negative amounts: due -100 and paid
  // -60 give 40 and count as open, while paid -100 gives 0 and does not. The discount plays no
  // part here.
  if (number.startsWith(QLatin1String("CT"))) return settled + paid - due > kCent;
  // A number with any other prefix is never reported as needing payment.
  return false;
}
