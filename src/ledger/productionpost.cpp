#include "ledger/productionpost.h"

#include "base/datamodule.h"
#include "base/rights.h"
#include "base/session.h"
#include "ledger/approval.h"
#include "ledger/fifo.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "ledger/tzbsync.h"
#include "platform/apperror.h"


using namespace posting;

namespace {

// What no form sends but a damaged or foreign caller can: refused before anything is written,
// naming the missing row. Posting such a line would leave its stock or wages half done.
void prodpostRequireRows(const QString& no, const TQuery& h) {
  if (QueryValue(QStringLiteral("select 1 from tzb_user where u_sn=? limit 1"), {h.text(QStringLiteral("u_sn"))}).isNull())
    throw AppError(QStringLiteral("单据%1的经办人“%2”不存在，不能审核！").arg(no, h.text(QStringLiteral("u_sn"))));
  if (QueryValue(QStringLiteral("select 1 from tzb_dept where de_sn=? limit 1"), {h.text(QStringLiteral("de_sn"))}).isNull())
    throw AppError(QStringLiteral("单据%1的生产部门“%2”不存在，不能审核！").arg(no, h.text(QStringLiteral("de_sn"))));
  const QVariant goods = QueryValue(
      QStringLiteral("select coalesce(p.pl_gsn,'') from tzb_scjgdpl p where p.gl_djh=? and not exists (select 1 from "
                     "tzb_goods g where g.g_sn=p.pl_gsn) order by p.id limit 1"),
      {no});
  if (!goods.isNull())
    throw AppError(QStringLiteral("单据%1中的配料“%2”不存在，不能审核！").arg(no, VariantText(goods)));
  const QVariant wh = QueryValue(
      QStringLiteral("select coalesce(p.ck_sn,'') from tzb_scjgdpl p where p.gl_djh=? and not exists (select 1 from "
                     "tzb_ckxx c where c.ck_sn=p.ck_sn) order by p.id limit 1"),
      {no});
  if (!wh.isNull())
    throw AppError(QStringLiteral("单据%1中配料的仓库“%2”不存在，不能审核！").arg(no, VariantText(wh)));
  // Materials are paired with their product by product: a product on two lines would issue its
  // materials twice.
  const QString twice = QueryScalar(
      QStringLiteral("select g_sn from tzb_scjgdlb where gl_djh=? group by g_sn having count(*)>1 order by g_sn limit 1"),
      {no});
  if (!twice.isEmpty())
    throw AppError(QStringLiteral("单据%1中的产品“%2”重复，不能审核！").arg(no, twice));
  const QString orphan = QueryScalar(
      QStringLiteral("select p.g_sn from tzb_scjgdpl p where p.gl_djh=? and not exists (select 1 from tzb_scjgdlb l "
                     "where l.gl_djh=p.gl_djh and l.g_sn=p.g_sn) order by p.id limit 1"),
      {no});
  if (!orphan.isEmpty())
    throw AppError(QStringLiteral("单据%1中产品“%2”的配料没有对应的产品行，不能审核！").arg(no, orphan));
}

struct ProdpostMoved {
  QString goods;
  double q;
  double price;
  bool entry;  // a product entering; a material leaving keeps its last purchase price and count
};

}  // namespace

void PostProcessingOrder(const QString& no) {
  const TSessionState& s = Session();
  Transaction tx;
  TQuery h;
  OpenQuery(h,
            QStringLiteral("select d.*, (select u.u_name from tzb_user u where u.u_sn=d.u_sn order by u.id limit 1) as "
                           "clerk_name, (select t.de_name from tzb_dept t where t.de_sn=d.de_sn order by t.id limit 1) "
                           "as dept_name, (select c.ck_name from tzb_ckxx c where c.ck_sn=d.ck_sn order by c.id limit 1) "
                           "as wh_name from tzb_scjgd d where d.gl_djh=? order by coalesce(d.jg_status,0) desc, d.id "
                           "desc limit 1"),
            {no});
  if (h.eof()) throw AppError(QStringLiteral("单据%1不存在！").arg(no));
  prodpostRequireRows(no, h);
  RequireFiniteNumbers(QStringLiteral("tzb_scjgdpl"), QStringLiteral("gl_djh=?"), {no}, no);
  // The product line dialog's refusal, made again: product lines also arrive by plan imports,
  // pending-line edits and a second workstation, and one of 0 would book its materials for nothing.
  RequirePositiveQuantities(QStringLiteral("tzb_scjgdlb"), QStringLiteral("jg_sl"), QStringLiteral("gl_djh=?"), {no},
                            kQtyNotAboveZero);
  // A material line whose quantity keeps to 0 (a fine bill of a few products) would take nothing
  // out while its product came in worth it: refused as the outsourcing order refuses it.
  RequirePositiveQuantities(QStringLiteral("tzb_scjgdpl"), QStringLiteral("pl_zsl"), QStringLiteral("gl_djh=?"), {no},
                            kQtyNotAboveZero);

  const QString dateText = h.text(QStringLiteral("jg_scrq"));
  const QString D = Date10(dateText);
  const QString T = TodayText();
  const QString OP = s.CurOperatorName;
  const QString warehouse = h.text(QStringLiteral("ck_sn"));
  const QString clerk = h.text(QStringLiteral("u_sn"));
  const QString clerkName = h.text(QStringLiteral("clerk_name"));
  const QString dept = h.text(QStringLiteral("de_sn"));
  const QString deptName = h.text(QStringLiteral("dept_name"));
  const QString note = h.text(QStringLiteral("jg_note"));
  const bool receiptMode = IsTrueText(s.ProcessingReceiptEnabled);

  // The month rows of every warehouse the order touches (the receiving one and each material
  // one) exist before the stock moves.
  const QString month = D.left(7);
  EnsureMonthStockRows(month);

  // Wages owed for the labour fee of the goods (not the line's price), whatever the labour
  // cost switch says.
  {
    TQuery w;
    OpenQuery(w,
              QStringLiteral("select l.jg_sl, g.g_rgf from tzb_scjgdlb l join tzb_goods g on g.id=(select min(g2.id) from "
                             "tzb_goods g2 where g2.g_sn=l.g_sn) where l.gl_djh=? and coalesce(g.g_rgf,0)>0 order by l.id"),
              {no});
    for (; !w.eof(); w.next())
      InsertRow("tzb_yyfy", {{"gl_djh", no},
                             {"fy_rq", dateText},
                             {"fy_lx", QStringLiteral("应付工资")},
                             {"fy_je", RoundMoney(-w.num(QStringLiteral("jg_sl")) * w.num(QStringLiteral("g_rgf")))},
                             {"u_sn", clerk},
                             {"fy_note", QStringLiteral("产品加工单") + no + QStringLiteral("产生的人工费")},
                             {"a_name", OP},
                             {"fy_sc", QStringLiteral("费用")},
                             {"fy_flag", QStringLiteral("1")},
                             {"de_sn", dept},
                             {"fy_kmmc", QStringLiteral("现金")},
                             {"fy_chk", QStringLiteral("1")}});
  }
  Checkpoint("processing.wages");

  ExecSql(QStringLiteral("update tzb_scjgdlb set id2=id where gl_djh=?"), {no});
  ExecSql(QStringLiteral("update tzb_scjgdpl set id2=id, jg_rksl=0 where gl_djh=?"), {no});
  // The received quantity is what the product's stock took: everything at once, or nothing yet
  // when the finished-goods receipt brings the products in (the cancel takes back exactly this).
  if (receiptMode)
    ExecSql(QStringLiteral("update tzb_scjgdlb set jg_rksl=0 where gl_djh=?"), {no});
  else
    ExecSql(QStringLiteral("update tzb_scjgdlb set jg_rksl=jg_sl where gl_djh=?"), {no});

  // The materials leave their warehouses at the running cost there when the order is approved,
  // as every stock document's goods leave: a price captured when the line was entered, before
  // the average moved, would book a value the stock never lost. Read for every line before any
  // is written; each product is then worth what its material lines book, as the line dialog
  // sums it, and costs that value over its quantity (a product without material lines keeps its
  // own cost). A unit cost rounded to the money decimals and multiplied back would make or lose
  // value that no material brought.
  {
    PriceMaterialLinesAtRunningCost("tzb_scjgdpl", no, dateText);
    if (IsTrueText(s.TotalsDecimalsOn))
      ExecSql(QStringLiteral("update tzb_scjgdpl set pl_zcb=qw_round(coalesce(pl_zcb,0),?) where gl_djh=?"),
              {TotalsDecimals(), no});
    ExecSql(QStringLiteral("update tzb_scjgdlb set jg_zcb=(select coalesce(sum(coalesce(m.pl_zcb,0)),0) from tzb_scjgdpl m "
                           "where m.gl_djh=tzb_scjgdlb.gl_djh and m.g_sn=tzb_scjgdlb.g_sn) where gl_djh=? and exists "
                           "(select 1 from tzb_scjgdpl m where m.gl_djh=tzb_scjgdlb.gl_djh and m.g_sn=tzb_scjgdlb.g_sn)"),
            {no});
    ExecSql(QStringLiteral("update tzb_scjgdlb set jg_cb=qw_round(coalesce(jg_zcb,0)*1.0/jg_sl,8) where gl_djh=? and "
                           "coalesce(jg_sl,0)<>0 and exists (select 1 from tzb_scjgdpl m where m.gl_djh=tzb_scjgdlb.gl_djh "
                           "and m.g_sn=tzb_scjgdlb.g_sn)"),
            {no});
  }

  const bool labourIn = IsTrueText(s.LabourCostIntoCost);
  QList<ProdpostMoved> moved;
  // The lines' ledger rows, stock changes and month moves, each written by a few statements for
  // the whole order (in the lines' order, as line by line).
  QList<Fields> ledgerRows;
  QList<StockChange> stock;
  QList<MonthStockChanges::Place> monthPlaces;
  TQuery p;
  OpenQuery(p,
            QStringLiteral("select l.*, ") + GoodsColumnsSql() + QStringLiteral(" from tzb_scjgdlb l") + GoodsJoinSql() +
                QStringLiteral("where l.gl_djh=? order by l.id"),
            {no});
  for (; !p.eof(); p.next()) {
    const QString g = p.text(QStringLiteral("g_sn"));
    const double sl = p.num(QStringLiteral("jg_sl"));
    const double C = p.num(QStringLiteral("jg_cb")) + (labourIn ? p.num(QStringLiteral("jg_rgf")) : 0.0);
    const double V = p.num(QStringLiteral("jg_zcb")) + (labourIn ? p.num(QStringLiteral("jg_zrgf")) : 0.0);
    ledgerRows.append(Fields{{"gl_flag", QStringLiteral("jg")},     {"gl_djh", no},
                                {"gl_kdrq", dateText},                 {"g_sn", g},
                                {"g_name", p.text(QStringLiteral("goods_name"))},
                                {"g_jm", p.text(QStringLiteral("goods_jm"))},
                                {"dw_name", p.text(QStringLiteral("goods_dw"))},
                                {"gg_name", p.text(QStringLiteral("goods_gg"))},
                                {"color_name", p.text(QStringLiteral("goods_color"))},
                                {"gl_dj", C},                          {"gl_sl", sl},
                                {"gl_zje", V},                         {"gl_lr", 0},
                                {"gl_dzl", 1},                         {"u_name", clerkName},
                                {"a_name", p.text(QStringLiteral("a_name"))},
                                {"ck_sn", warehouse},                  {"ck_name", h.text(QStringLiteral("wh_name"))},
                                {"ghs_sn", dept},                      {"ghs_name", deptName},
                                {"gl_sysl", sl},                       {"gl_fdmc", QString()},
                                {"g_xlh", QString()},                  {"t_ph", QString()},
                                {"gl_dqkc", 0},                        {"gl_kc", 0},
                                {"gl_kczje", 0},                       {"gl_pjjj", p.num(QStringLiteral("goods_pjjj"))},
                                {"gl_checker", OP},                    {"gl_chkrq", T},
                                {"gl_sqsl", 0},                        {"gl_sqje", 0},
                                {"gl_tax", 0},                         {"gl_taxje", 0},
                                {"gl_lsj", 0},                         {"gl_note", note},
                                {"gl_taxdj", C},                       {"gl_je", V},
                                {"id2", p.field(QStringLiteral("id"))}});
    // In receipt mode the products enter the book stock now and the current stock on receipt.
    const double q = receiptMode ? 0.0 : sl;
    stock.append(StockChange{g, warehouse, q, sl, 0, C});
    monthPlaces.append({warehouse, month});
    moved.append({g, q, C, true});
  }
  TQuery m;
  OpenQuery(m,
            QStringLiteral("select l.*, ") + GoodsColumnsSql() +
                QStringLiteral(", (select c.ck_name from tzb_ckxx c where c.ck_sn=l.ck_sn order by c.id limit 1) as "
                               "wh_name, (select j.a_name from tzb_scjgdlb j where j.gl_djh=l.gl_djh and j.g_sn=l.g_sn "
                               "order by j.id limit 1) as line_op from tzb_scjgdpl l left join tzb_goods g on g.id=(select "
                               "min(g2.id) from tzb_goods g2 where g2.g_sn=l.pl_gsn) where l.gl_djh=? order by l.id"),
            {no});
  for (; !m.eof(); m.next()) {
    const QString g = m.text(QStringLiteral("pl_gsn"));
    const QString wh = m.text(QStringLiteral("ck_sn"));
    const double zsl = m.num(QStringLiteral("pl_zsl"));
    const double zcb = m.num(QStringLiteral("pl_zcb"));
    const double dj = m.num(QStringLiteral("pl_dj"));
    ledgerRows.append(Fields{{"gl_flag", QStringLiteral("pl")},     {"gl_djh", no},
                                {"gl_kdrq", dateText},                 {"g_sn", g},
                                {"g_name", m.text(QStringLiteral("goods_name"))},
                                {"g_jm", m.text(QStringLiteral("goods_jm"))},
                                {"dw_name", m.text(QStringLiteral("goods_dw"))},
                                {"gg_name", m.text(QStringLiteral("goods_gg"))},
                                {"color_name", m.text(QStringLiteral("goods_color"))},
                                {"gl_dj", dj},                         {"gl_sl", -zsl},
                                {"gl_zje", -zcb},                      {"gl_lr", 0},
                                {"gl_dzl", 1},                         {"u_name", clerkName},
                                {"a_name", m.text(QStringLiteral("line_op"))},
                                {"ck_sn", wh},                         {"ck_name", m.text(QStringLiteral("wh_name"))},
                                {"ghs_sn", dept},                      {"ghs_name", deptName},
                                {"gl_sysl", zsl},                      {"gl_fdmc", QString()},
                                {"g_xlh", QString()},                  {"t_ph", QString()},
                                {"gl_dqkc", 0},                        {"gl_kc", 0},
                                {"gl_kczje", 0},                       {"gl_pjjj", m.num(QStringLiteral("goods_pjjj"))},
                                {"gl_checker", OP},                    {"gl_chkrq", T},
                                {"gl_sqsl", 0},                        {"gl_sqje", 0},
                                {"gl_tax", 0},                         {"gl_taxje", 0},
                                {"gl_lsj", 0},                         {"gl_note", note},
                                {"gl_taxdj", dj},                      {"gl_je", -zcb},
                                {"id2", m.field(QStringLiteral("id"))}});
    stock.append(StockChange{g, wh, -zsl, -zsl, 0, dj});
    monthPlaces.append({wh, month});
    moved.append({g, -zsl, dj, false});
  }
  // The month rows follow the book stock the ledger keeps (the products enter it now, also when
  // the finished-goods receipt brings them into the current stock later), at what the walk
  // leaves for the goods.
  MonthStockChanges monthRows(monthPlaces,
                              QStringLiteral("select g_sn from tzb_scjgdlb where gl_djh=? union select pl_gsn from "
                                             "tzb_scjgdpl where gl_djh=?"),
                              {no, no});
  InsertRows("tzb_goodslist", ledgerRows);
  ChangeStocks(stock);
  Checkpoint("processing.ledger");
  RecalcDocumentStock(no, QStringLiteral("0"));
  monthRows.apply();
  // Each moved entry in order: the goods' stock, for a product its count and the price of its
  // last entry, and the book average (read after every stock change; the entry's price where
  // the book has none). A material leaving is no entry: 上次进价 stays the price it was last
  // bought at, not the cost it left at.
  {
    QStringList goods, keys;
    for (const ProdpostMoved& mv : moved)
      if (!goods.contains(mv.goods)) goods << mv.goods;
    const QHash<QString, double> averages = GoodsBookAverages(goods);
    QList<QVariantList> rows;
    for (const ProdpostMoved& mv : moved) {
      rows.append(QVariantList{mv.goods, mv.q, mv.price, averages.value(mv.goods, mv.price), mv.entry ? 1 : 0});
      keys << CodeKey(mv.goods);
    }
    ExecByKeyRounds(QStringLiteral("g,q,price,average,entry"),
                    {QStringLiteral("update tzb_goods set g_kc=coalesce(g_kc,0)+v.q, g_cgpl=coalesce(g_cgpl,0)+v.entry, "
                                    "g_scjj=case when v.entry<>0 then v.price else tzb_goods.g_scjj end, "
                                    "g_pjjj=v.average from v where tzb_goods.g_sn=v.g"),
                     QStringLiteral("update tzb_goods set g_pjjj=v.price from v where tzb_goods.g_sn=v.g and "
                                    "tzb_goods.g_pjjj<0")},
                    keys, rows);
  }
  Checkpoint("processing.walk");

  if (IsTrueText(s.ProductionPlanEnabled)) RecomputePlanProgressOfProcessing(no);

  if (FifoCosting()) {
    ExecSql(QStringLiteral("delete from tzb_rklist where gl_djh=?"), {no});
    // The layer carries the material cost only, whatever the labour switch added to the row.
    ExecSql(QStringLiteral("insert into tzb_rklist (gl_flag,gl_djh,gl_kdrq,g_sn,gl_dj,gl_sl,gl_zje,ck_sn,gl_sysl,"
                           "gl_dqkc,id2) select 'jg',gl_djh,?,g_sn,jg_cb,jg_sl,jg_zcb,?,jg_sl,0,id from tzb_scjgdlb "
                           "where gl_djh=? order by id"),
            {D, warehouse, no});
    // Matches left from an earlier approval would consume the layers twice: give them back.
    ReleaseFifoLots(no);
    ConsumeFifoLotsOfRows(no, QStringLiteral("select pl_gsn, ck_sn, pl_zsl, id from tzb_scjgdpl where gl_djh=? order by id"),
                          {no}, QStringLiteral("pl"), D);
  }
  Checkpoint("processing.fifo");
  // A product that another product of the order takes as material in the same warehouse comes
  // in before that material line leaves: the line leaves at the average the product left there,
  // and carries its value on to its own product, as the walk's re-pricing makes it.
  // The order's products are gathered once (not looked up again for every material row).
  RepriceAfterRemoval(CostSyncRunsOf(
      QStringLiteral("gl_djh=? and gl_flag='pl' and (g_sn, ck_sn) in (select j.g_sn, j.ck_sn from tzb_goodslist j where "
                     "j.gl_djh=? and j.gl_flag='jg')"),
      {no, no}));
  Checkpoint("processing.reprice");
  WriteLog(QStringLiteral("增加已审核生产加工单") + no);
  tx.commit();
}

QString ApproveProcessingOrder(qint64 headerId, const QString& approver) {
  return ApproveDocument(QStringLiteral("JG"), headerId, approver, true, [](const QString& n) { PostProcessingOrder(n); });
}

void RecomputePlanProgress(const QString& planNumber) {
  Transaction tx;
  const QString orderNo = QueryScalar(
      QStringLiteral("select jg_ddh from tzb_plan where gl_djh=? and coalesce(jg_status,0)=1 order by id limit 1"),
      {planNumber});
  if (orderNo.isEmpty()) {
    tx.commit();  // nothing to count; a joined transaction stays usable
    return;
  }
  // What the approved processing lines naming the order produced of the product.
  const QString done = QStringLiteral(
      "(select coalesce(sum(coalesce(j.jg_sl,0)),0) from tzb_scjgdlb j join tzb_scjgd h on h.gl_djh=j.gl_djh "
      "where coalesce(h.jg_status,0)=1 and j.jg_zzdh=? and j.g_sn=%1.g_sn)");
  ExecSql(QStringLiteral("update tzb_planlb set jg_scsl=min(coalesce(jg_sl,0), ") + done.arg(QStringLiteral("tzb_planlb")) +
              QStringLiteral(") where gl_djh=?"),
          {orderNo, planNumber});
  // A material's progress is what orders of that many products take of it: per unit times
  // units at the quantity decimals, as its total is.
  ExecSql(QStringLiteral("update tzb_planpl set pl_jgzsl=min(coalesce(pl_zsl,0), ") +
              PerUnitQtySql(QStringLiteral("coalesce(pl_sl,0)"), done.arg(QStringLiteral("tzb_planpl"))) +
              QStringLiteral(") where gl_djh=?"),
          {orderNo, planNumber});
  tx.commit();
}

void RecomputePlanProgressForOrder(const QString& orderNo) {
  TQuery q;
  OpenQuery(q, QStringLiteral("select gl_djh from tzb_plan where jg_ddh=? and coalesce(jg_status,0)=1"), {orderNo});
  for (; !q.eof(); q.next()) RecomputePlanProgress(q.text(QStringLiteral("gl_djh")));
}

void RecomputePlanProgressOfProcessing(const QString& docNo) {
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select distinct jg_zzdh from tzb_scjgdlb where gl_djh=? and coalesce(jg_zzdh,'')<>''"),
            {docNo});
  for (; !q.eof(); q.next()) RecomputePlanProgressForOrder(q.text(QStringLiteral("jg_zzdh")));
}
