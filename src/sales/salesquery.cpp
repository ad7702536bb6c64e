/*
 * Describes the sales query as three SQL statements plus the columns that show their results. The
 * statements share one range condition, so each takes the same two bound values, first and last
 * date, both included. A column finds its data by field name, so a renamed alias in a select has
 * to be renamed in the column list and, where it occurs, in the search fields.
 */
#include "sales/salesquery.h"

TDocQuerySpec SalesQuerySpec() {
  TDocQuerySpec q;
  // The document of a number is its first header (a stray pending copy adds no row).
  const QString inRange = QStringLiteral("d.ls_xsrq between ? and ? and d.id=(select min(h.id) from tzb_lsxsd h where h.gl_djh=d.gl_djh)");
  // Left joins keep a document in the list when its customer, warehouse or handler record is
  // missing. A null ls_status shows as "未审核".
  q.documentsSql = QStringLiteral(
                       "select d.id, d.gl_djh, d.ls_xsrq, k.kh_name, c.ck_name, d.ls_yfje, d.ls_sfje, d.ls_yhje, "
                       "case when coalesce(d.ls_status,0)=1 then '已审核' else '未审核' end as zt, u.u_name, d.a_name, "
                       "d.ls_checker, d.ls_note from tzb_lsxsd d left join tzb_khxx k on k.kh_sn=d.kh_sn "
                       "left join tzb_ckxx c on c.ck_sn=d.ck_sn left join tzb_user u on u.u_sn=d.u_sn where ") +
                   inRange + QStringLiteral(" order by d.ls_xsrq, d.gl_djh");
  // The first-header condition matters most here: with two headers under one number, the join
  // would count a line of 5 units twice and report 10. Quantities are summed from ls_zsl and shown
  // with the goods record's unit, since the lines of one goods may be in different units.
  q.summarySql = QStringLiteral(
                     "select l.g_sn, g.g_name, g.gg_name, g.dw_name, sum(l.ls_zsl) as sl, sum(l.ls_je) as je, "
                     "sum(l.ls_zje) as zje, sum(l.ls_zcb) as zcb from tzb_lsxssp l join tzb_lsxsd d on d.gl_djh=l.gl_djh "
                     "left join tzb_goods g on g.g_sn=l.g_sn where l.g_sn<>'00000000' and ") +
                 inRange + QStringLiteral(" group by l.g_sn order by l.g_sn");
  // Each part of the name is wrapped in coalesce because joining text with a null gives null and
  // would blank the whole name. Quantity and unit are those of the line, unlike in the summary.
  // Lines with goods number '00000000' appear here but not in the summary.
  q.detailsSql = QStringLiteral(
                     "select l.id, l.gl_djh, d.ls_xsrq, k.kh_name, l.g_sn, coalesce(g.g_name,'') || coalesce(l.g_tmbz,'') || "
                     "coalesce(l.t_zp,'') as g_name, l.dw_name, l.ls_sl, l.ls_dj, l.ls_dzl, l.ls_je, l.ls_zje, l.ls_zcb, "
                     "l.a_name from tzb_lsxssp l join tzb_lsxsd d on d.gl_djh=l.gl_djh left join tzb_khxx k on "
                     "k.kh_sn=d.kh_sn left join tzb_goods g on g.g_sn=l.g_sn where ") +
                 inRange + QStringLiteral(" order by d.ls_xsrq, l.gl_djh, l.id");
  q.documentColumns = {{"gl_djh", "单据号", 135},
                       {"ls_xsrq", "开单日期", 90},
                       {"kh_name", "客户名称", 130},
                       {"ck_name", "仓库名称", 80},
                       {"ls_yfje", "应收金额", 85, ColumnKind::Money, false, true, ColumnView::SalePrice},
                       {"ls_sfje", "实收金额", 85, ColumnKind::Money, false, true, ColumnView::SalePrice},
                       {"ls_yhje", "优惠金额", 75, ColumnKind::Money, false, true, ColumnView::SalePrice},
                       {"zt", "状态", 60},
                       {"u_name", "经办人", 60},
                       {"a_name", "操作员", 60},
                       {"ls_checker", "审核人", 60},
                       {"ls_note", "备注", 140}};
  // Cost carries ColumnView::CostPrice and sales amounts ColumnView::SalePrice; a new money column
  // needs the view that fits it.
  q.summaryColumns = {{"g_sn", "商品编号", 90},
                      {"g_name", "商品名称", 170},
                      {"gg_name", "规格型号", 90},
                      {"dw_name", "单位", 50},
                      {"sl", "数量", 80, ColumnKind::Qty, false, true},
                      {"je", "金额", 90, ColumnKind::Money, false, true, ColumnView::SalePrice},
                      {"zje", "总金额", 90, ColumnKind::Money, false, true, ColumnView::SalePrice},
                      {"zcb", "总成本", 90, ColumnKind::Money, false, true, ColumnView::CostPrice}};
  q.detailColumns = {{"gl_djh", "单据号", 135},
                     {"ls_xsrq", "开单日期", 90},
                     {"kh_name", "客户名称", 120},
                     {"g_sn", "商品编号", 80},
                     {"g_name", "商品名称", 150},
                     {"dw_name", "单位", 45},
                     {"ls_sl", "数量", 65, ColumnKind::Qty, false, true},
                     {"ls_dj", "单价", 75, ColumnKind::Money, false, false, ColumnView::SalePrice},
                     {"ls_dzl", "折扣", 60, ColumnKind::Rate},
                     {"ls_je", "金额", 85, ColumnKind::Money, false, true, ColumnView::SalePrice},
                     {"ls_zje", "总金额", 85, ColumnKind::Money, false, true, ColumnView::SalePrice},
                     {"ls_zcb", "总成本", 80, ColumnKind::Money, false, true, ColumnView::CostPrice},
                     {"a_name", "操作员", 60}};
  // A union over the three views: ck_name and ls_note exist just in the documents, g_sn and g_name
  // just in the summary and the details.
  q.searchFields = {QStringLiteral("gl_djh"), QStringLiteral("kh_name"), QStringLiteral("g_sn"), QStringLiteral("g_name"),
                    QStringLiteral("ck_name"), QStringLiteral("ls_note")};
  return q;
}
