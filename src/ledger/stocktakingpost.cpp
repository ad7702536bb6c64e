#include "ledger/stocktakingpost.h"
#include "base/formats.h"

#include <cmath>

#include "base/datamodule.h"
#include "base/figures.h"
#include "base/rights.h"
#include "base/session.h"
#include "ledger/approval.h"
#include "ledger/dockinds.h"
#include "ledger/fifo.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"

using namespace posting;

namespace {

const char* const kPdLedgerCols =
    "gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gl_dj,gl_sl,gl_zje,gl_lr,gl_dzl,u_name,a_name,ck_sn,ck_name,"
    "ghs_sn,ghs_name,gg_name,color_name,gl_sysl,gl_fdmc,gl_dqkc,gl_kc,gl_pjjj,gl_kczje,gl_checker,gl_chkrq,"
    "gl_sqsl,gl_sqje,gl_note,gl_tax,gl_taxdj,gl_taxje,gl_je,gl_lsj,id2";

// A count differs from its book quantity beyond the noise of stored doubles.
const char* const kPdDiffers = "abs(coalesce(b.pd_sl,0)-coalesce(b.kc_sl,0)) >= 0.000000005";

// The book figures of the counted warehouse as they stand now: what the count replaces.
void RereadBookFigures(const QString& docNo, const QString& warehouse) {
  TQuery lines;
  OpenQuery(lines,
            QStringLiteral("select l.id, l.g_sn, coalesce(l.kc_sl,0) as kc_sl, coalesce(l.pd_sl,0) as pd_sl, "
                           "coalesce(l.pd_dj,0) as pd_dj, coalesce(k.kc_sl,0) as now_sl, coalesce(k.kc_zsl,0) as now_zsl "
                           "from tzb_kcpdsp l left join tzb_kcsp k on k.id=(select min(k2.id) from tzb_kcsp k2 where "
                           "k2.g_sn=l.g_sn and k2.ck_sn=?) where l.gl_djh=? order by l.id"),
            {warehouse, docNo});
  QList<QVariantList> same, changed;
  for (const QVariantList& r : lines.rows()) {
    const double stored = Num(r.value(2)), now = Num(r.value(5));
    if (IsZeroQty(stored - now)) {
      same << QVariantList{r.value(0), Num(r.value(6))};
      continue;
    }
    const double value = RoundTotals((Num(r.value(3)) - now) * Num(r.value(4)));
    changed << QVariantList{r.value(0), now, Num(r.value(6)), value};
  }
  ExecWithRows(QStringLiteral("i,zsl"), QStringLiteral("update tzb_kcpdsp set kc_zsl=v.zsl from v where tzb_kcpdsp.id=v.i"),
               same);
  ExecWithRows(QStringLiteral("i,sl,zsl,zje"),
               QStringLiteral("update tzb_kcpdsp set kc_sl=v.sl, kc_zsl=v.zsl, pd_zje=v.zje from v where tzb_kcpdsp.id=v.i"),
               changed);
}

// What a count finds missing leaves the warehouse at its running cost at the count's date, as a
// loss does, whatever costing price the line took when it was entered: the warehouse keeps its
// average and the expense row books what the stock loses. The lines show that value.
void ValueShortages(const QString& docNo, const QString& warehouse, const QString& date) {
  QList<QVariantList> valued;
  for (const QVariantList& r : GetRunningCostsOfRows(
           QStringLiteral("select id as i, g_sn as g, ? as w, coalesce(pd_sl,0)-coalesce(kc_sl,0) from tzb_kcpdsp where "
                          "gl_djh=? and coalesce(pd_sl,0)-coalesce(kc_sl,0) <= -0.000000005"),
           {warehouse, docNo}, date)) {
    const double cost = Num(r.value(4));
    valued << QVariantList{r.value(0), cost, RoundTotals(cost * Num(r.value(3)))};
  }
  ExecWithRows(QStringLiteral("i,dj,zje"),
               QStringLiteral("update tzb_kcpdsp set pd_dj=v.dj, pd_zje=v.zje from v where tzb_kcpdsp.id=v.i"), valued);
}

// What the count dialog and the picker refuse, refused again: a goods counted twice would
// set its stock row twice against one ledger row each, and no count is below zero or empty.
void RequireCountLines(const QString& docNo) {
  if (!QueryValue(QStringLiteral("select 1 from tzb_kcpdsp where gl_djh=? group by g_sn having count(*)>1 limit 1"), {docNo})
           .isNull())
    throw AppError(QStringLiteral("该商品已添加，不能重复添加，\r\n\r\n可以修改已添加商品的数量！"));
  if (!QueryValue(QStringLiteral("select 1 from tzb_kcpdsp where gl_djh=? and pd_sl<0 limit 1"), {docNo}).isNull())
    throw AppError(QStringLiteral("数量不能为负数！"));
  // A count stored as NaN reads back empty; posted, it would count the goods as 0.
  if (!QueryValue(QStringLiteral("select 1 from tzb_kcpdsp where gl_djh=? and pd_sl is null limit 1"), {docNo}).isNull())
    throw AppError(RealFigureRefusal(qQNaN(), QStringLiteral("数量")));
}

}  // namespace

QString StocktakingLaterBusiness(const QString& docNo, const QString& date, const QString& warehouse) {
  // Later business of a counted goods in the warehouse: a stock-ledger row dated after the
  // day; an approved later count (its goods equal to the books write no ledger row, yet it set
  // the stock, which this count would set back); an approved goods issue, stock-in or
  // processed-goods receipt dated after the day, which moved the current stock without a
  // ledger row and which the book figure read at approval would swallow.
  const QString counted = QStringLiteral(" in (select c.g_sn from tzb_kcpdsp c where c.gl_djh=?)");
  const QString after = DayEndText(Date10(date));
  const QVariant later = QueryValue(
      QStringLiteral("select no from (select gl_djh as no, 0 as k, id from tzb_goodslist where coalesce(gl_djh,'')<>'' and "
                     "ck_sn=? and gl_kdrq>? and g_sn") + counted +
          QStringLiteral(" union all select h.gl_djh, 1, h.id from tzb_kcpd h where h.pd_status=1 and h.ck_sn=? and "
                         "h.pd_rq>? and h.gl_djh<>? and exists (select 1 from tzb_kcpdsp l where l.gl_djh=h.gl_djh and "
                         "l.g_sn") + counted +
          QStringLiteral(") union all select h.gl_djh, 2, h.id from tzb_ckd h where h.ck_status=1 and h.ck_sn=? and h.ck_rq>? "
                         "and exists (select 1 from tzb_cksp l where l.gl_djh=h.gl_djh and l.g_sn") + counted +
          QStringLiteral(") union all select h.gl_djh, 3, h.id from tzb_rkd h where h.rk_status=1 and h.ck_sn=? and h.rk_rq>? "
                         "and exists (select 1 from tzb_rksp l where l.gl_djh=h.gl_djh and l.g_sn") + counted +
          QStringLiteral(") union all select h.gl_djh, 4, h.id from tzb_jgrkd h where h.sc_status=1 and h.ck_sn=? and "
                         "h.sc_rq>? and exists (select 1 from tzb_jgrksp l where l.gl_djh=h.gl_djh and l.g_sn") + counted +
          QStringLiteral(")) order by k, id limit 1"),
      {warehouse, after, docNo, warehouse, Date10(date), docNo, docNo, warehouse, after, docNo, warehouse, after, docNo,
       warehouse, after, docNo});
  if (later.isNull()) return {};
  return QStringLiteral("在【") + date + QStringLiteral("】日期之后盘点的商品已发生业务，，") + QStringLiteral("\r\n\r\n") +
         QStringLiteral("单号为：【") + VariantText(later) + QStringLiteral("】，") + QStringLiteral("\r\n\r\n") +
         QStringLiteral("不能盘点，该盘点单 ") + docNo + QStringLiteral(" 已作废！");
}

QString BeforeApprovedCount(const QString& docNo) {
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select k.gl_djh, substr(k.pd_rq,1,10), r.g_sn from tzb_goodslist r join tzb_kcpd k on "
                           "k.pd_status=1 and k.ck_sn=r.ck_sn and substr(k.pd_rq,1,10)>substr(r.gl_kdrq,1,10) and "
                           "k.gl_djh<>r.gl_djh where r.gl_djh=? and r.gl_flag<>'qc' and r.g_sn<>? and "
                           "exists (select 1 from tzb_kcpdsp l where l.gl_djh=k.gl_djh and l.g_sn=r.g_sn) "
                           "order by r.id, k.pd_rq desc limit 1"),
            {docNo, kPseudoGoodsSn});
  if (q.eof()) return {};
  const QString count = VariantText(q.value(0));
  return QStringLiteral("商品【") + VariantText(q.value(2)) + QStringLiteral("】已在【") + VariantText(q.value(1)) +
         QStringLiteral("】盘点（盘点单") + count + QStringLiteral("已审核），") + QStringLiteral("\r\n\r\n") +
         QStringLiteral("单据") + docNo + QStringLiteral("的日期在盘点日期之前，不能审核或取消审核！") +
         QStringLiteral("\r\n\r\n") + QStringLiteral("请先取消审核盘点单") + count + QStringLiteral("！");
}

void PostStocktaking(const QString& docNo, const QString& approver) {
  Transaction tx;
  TQuery h;
  OpenQuery(h, QStringLiteral("select * from tzb_kcpd where gl_djh=? order by coalesce(pd_status,0) desc, id limit 1"),
            {docNo});
  if (h.eof()) throw AppError(QStringLiteral("单据%1不存在！").arg(docNo));
  const QString date = Date10(h.text(QStringLiteral("pd_rq")));
  const QString warehouse = h.text(QStringLiteral("ck_sn"));
  const QString checker = approver.isEmpty() ? Session().CurOperatorName : approver;

  // The rows are written by joins; whatever a join would drop refuses the posting instead of
  // leaving a count out of the stock.
  const QVariant whName =
      QueryValue(QStringLiteral("select ck_name from tzb_ckxx where ck_sn=? order by id limit 1"), {warehouse});
  if (whName.isNull()) throw AppError(QStringLiteral("单据%1的仓库“%2”不存在，不能审核！").arg(docNo, warehouse));
  const QVariant clerk = QueryValue(QStringLiteral("select u_name from tzb_user where u_sn=? order by id limit 1"),
                                    {h.field(QStringLiteral("u_sn"))});
  if (clerk.isNull())
    throw AppError(QStringLiteral("单据%1的经办人“%2”不存在，不能审核！").arg(docNo, h.text(QStringLiteral("u_sn"))));
  const QVariant unknown = QueryValue(QStringLiteral("select coalesce(l.g_sn,'') from tzb_kcpdsp l where l.gl_djh=? and "
                                                     "not exists (select 1 from tzb_goods g where g.g_sn=l.g_sn) order by l.id "
                                                     "limit 1"),
                                      {docNo});
  if (!unknown.isNull()) throw AppError(QStringLiteral("单据%1中的商品“%2”不存在，不能审核！").arg(docNo, VariantText(unknown)));
  RequireDocumentDate(docNo, date);
  KeepLineQuantities(QStringLiteral("tzb_kcpdsp"), {QStringLiteral("pd_sl")}, docNo);
  RequireCountLines(docNo);
  const QString later = StocktakingLaterBusiness(docNo, date, warehouse);
  if (!later.isEmpty()) throw AppError(later);

  RereadBookFigures(docNo, warehouse);
  ValueShortages(docNo, warehouse, date);
  ExecSql(QStringLiteral("update tzb_kcpdsp set id2=id where gl_djh=?"), {docNo});
  // The month row moves by what the walk leaves for the counted goods, not by the rows' amounts.
  MonthStockChanges monthRows({{warehouse, date}}, QStringLiteral("select g_sn from tzb_kcpdsp where gl_djh=?"), {docNo});
  const int rows = ExecSql(
      QStringLiteral("insert into tzb_goodslist (") + QLatin1String(kPdLedgerCols) +
          QStringLiteral(") select 'pd', b.gl_djh, ?, b.g_sn, g.g_name, g.g_jm, g.dw_name, b.pd_dj, "
                         "coalesce(b.pd_sl,0)-coalesce(b.kc_sl,0), b.pd_zje, 0, 1, ?, b.a_name, ?, ?, '', '库存盘点', "
                         "g.gg_name, g.color_name, b.pd_sl, '', 0, 0, b.pd_dj, 0, ?, ?, 0, 0, ?, 0, b.pd_dj, 0, b.pd_zje, 0, "
                         "b.id2 from tzb_kcpdsp b join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where "
                         "g2.g_sn=b.g_sn) where b.gl_djh=? and ") +
          QLatin1String(kPdDiffers) + QStringLiteral(" order by b.id"),
      {date, VariantText(clerk), warehouse, VariantText(whName), checker, TodayText(), h.text(QStringLiteral("pd_note")),
       docNo});
  Checkpoint("stocktaking.ledger");

  const QString month = date.left(7);
  EnsureMonthStockRows(month);
  TQuery posted;
  OpenQuery(posted,
            QStringLiteral("select g.g_sn, g.gl_sl, g.gl_zje, coalesce(l.pd_sl,0), coalesce(l.pd_dj,0) from tzb_goodslist g "
                           "join tzb_kcpdsp l on l.gl_djh=g.gl_djh and l.id2=g.id2 where g.gl_djh=? and g.gl_flag='pd' "
                           "order by g.id"),
            {docNo});
  double total = 0;
  QList<StockChange> moves;
  QList<std::pair<QString, double>> goodsMoves;
  for (const QVariantList& r : posted.rows()) {
    const QString goods = VariantText(r.value(0));
    const double q = Num(r.value(1)), v = Num(r.value(2));
    total += v;
    // Current and book stock both move by the difference, as the ledger row does: with the
    // separate goods issue the book stock lies below the current stock by what is not issued.
    moves.append({goods, warehouse, q, q, 0, Num(r.value(4))});
    goodsMoves.append({goods, q});
  }
  ChangeStocks(moves);
  ChangeGoodsStocks(goodsMoves);
  Checkpoint("stocktaking.stock");
  RecalcDocumentStock(docNo, QStringLiteral("0"));
  monthRows.apply();
  PostStockDocumentLayers(docNo, {QStringLiteral("pd")});
  Checkpoint("stocktaking.walk");

  WriteLog(QStringLiteral("库存盘点单通过") + docNo + QStringLiteral("审核，共") + QString::number(rows) +
           QStringLiteral("个商品"));
  const double t = RoundTotals(total);
  if (std::fabs(t) > 1e-12) {
    const QString kind = t < 0 ? QStringLiteral("费用") : QStringLiteral("收入");
    InsertRow("tzb_yyfy", {{"gl_djh", docNo},
                           {"fy_rq", date},
                           {"fy_lx", kind},
                           {"fy_je", t},
                           {"fy_flag", t < 0 ? QStringLiteral("1") : QStringLiteral("2")},
                           {"fy_sc", kind},
                           {"u_sn", h.text(QStringLiteral("u_sn"))},
                           {"fy_note", QStringLiteral("商品盘点单") + docNo + QStringLiteral("成本差额")},
                           {"a_name", checker},
                           {"de_sn", QStringLiteral("100001")},
                           {"fy_kmmc", QStringLiteral("现金")},
                           {"fy_chk", QStringLiteral("1")}});
  }
  tx.commit();
}

QString ApproveStocktaking(qint64 headerId, const QString& approver) {
  return ApproveDocument(QStringLiteral("PD"), headerId, approver, false,
                         [approver](const QString& n) { PostStocktaking(n, approver); });
}
