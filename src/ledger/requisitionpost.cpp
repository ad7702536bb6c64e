#include "ledger/requisitionpost.h"

#include "base/datamodule.h"
#include "base/rights.h"
#include "base/session.h"
#include "ledger/approval.h"
#include "ledger/fifo.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"

#include <QHash>

using namespace posting;

namespace {

struct ReqpostHeader {
  QString date, warehouse, warehouseName, dept, deptName, clerkName, note;
};

ReqpostHeader reqpostHeader(const QString& no) {
  TQuery h;
  OpenQuery(h,
            QStringLiteral("select d.*, (select u.u_name from tzb_user u where u.u_sn=d.u_sn order by u.id limit 1) as "
                           "clerk_name, (select t.de_name from tzb_dept t where t.de_sn=d.de_sn order by t.id limit 1) "
                           "as dept_name, (select c.ck_name from tzb_ckxx c where c.ck_sn=d.ck_sn order by c.id limit 1) "
                           "as wh_name from tzb_bmlyd d where d.gl_djh=? order by coalesce(d.ly_status,0) desc, d.id "
                           "desc limit 1"),
            {no});
  if (h.eof()) throw AppError(QStringLiteral("单据%1不存在！").arg(no));
  if (h.field(QStringLiteral("dept_name")).isNull())
    throw AppError(QStringLiteral("单据%1的部门“%2”不存在，不能审核！").arg(no, h.text(QStringLiteral("de_sn"))));
  return {h.text(QStringLiteral("ly_rq")),     h.text(QStringLiteral("ck_sn")),
          h.text(QStringLiteral("wh_name")),   h.text(QStringLiteral("de_sn")),
          h.text(QStringLiteral("dept_name")), h.text(QStringLiteral("clerk_name")),
          h.text(QStringLiteral("ly_note"))};
}

// One ledger row per line in line order: requisitions take the base quantity out ("ly",
// positive), returns bring it back ("lt", negative quantity and amount). The row's id2 is the
// requisition line (its own id for a requisition).
int reqpostLedgerRows(const QString& no, const ReqpostHeader& h, bool isReturn) {
  const TSessionState& s = Session();
  const QString T = TodayText();
  // Goods leave, and come back, at the warehouse's running cost at the document's place in the
  // walk ("ly" and "lt" rows never weigh the average again): a price typed or captured when the
  // line was entered, before the average moved, would book a value the stock never lost or
  // gained. Every line is priced before any row is written, so that a second line of the same
  // goods reads the walk, not the unwalked row of the first. The lines and the header show it.
  QHash<qint64, double> costs;
  {
    QList<QVariantList> priced;
    for (const QVariantList& r :
         GetRunningCostsOfRows(QStringLiteral("select id as i, g_sn as g, ? as w, coalesce(ly_zsl,0), g_zhxs from tzb_bmlysp "
                                              "where gl_djh=?"),
                               {h.warehouse, no}, h.date)) {
      const double cost = Num(r.value(5));
      costs.insert(r.value(0).toLongLong(), cost);
      priced << QVariantList{r.value(0), cost * UnitFactor(Num(r.value(4))), RoundTotals(cost * Num(r.value(3)))};
    }
    ExecWithRows(QStringLiteral("i,dj,zje"),
                 QStringLiteral("update tzb_bmlysp set ly_dj=v.dj, ly_zje=v.zje from v where tzb_bmlysp.id=v.i"), priced);
    ExecSql(QStringLiteral("update tzb_bmlyd set ly_zje=?*(select coalesce(sum(ly_zje),0) from tzb_bmlysp where gl_djh=?) "
                           "where gl_djh=?"),
            {isReturn ? -1 : 1, no, no});
  }
  TQuery l;
  OpenQuery(l,
            QStringLiteral("select l.*, ") + GoodsColumnsSql() + QStringLiteral(" from tzb_bmlysp l") + GoodsJoinSql() +
                QStringLiteral("where l.gl_djh=? order by l.id"),
            {no});
  const double sign = isReturn ? -1.0 : 1.0;
  int n = 0;
  // The rows, stock changes and goods stock of all lines, each written by a few statements (in
  // the lines' order, as line by line).
  QList<Fields> rows;
  QList<StockChange> stock;
  QList<std::pair<QString, double>> goodsStock;
  for (; !l.eof(); l.next()) {
    const QString g = l.text(QStringLiteral("g_sn"));
    const double zsl = l.num(QStringLiteral("ly_zsl"));
    const double zje = l.num(QStringLiteral("ly_zje"));
    const double dj = costs.value(l.field(QStringLiteral("id")).toLongLong());
    rows.append(Fields{{"gl_flag", isReturn ? QStringLiteral("lt") : QStringLiteral("ly")},
                                {"gl_djh", no},
                                {"gl_kdrq", h.date},
                                {"g_sn", g},
                                {"g_name", l.text(QStringLiteral("goods_name"))},
                                {"g_jm", l.text(QStringLiteral("goods_jm"))},
                                {"dw_name", l.text(QStringLiteral("goods_dw"))},
                                {"gg_name", l.text(QStringLiteral("goods_gg"))},
                                {"color_name", l.text(QStringLiteral("goods_color"))},
                                {"gl_dj", dj},
                                {"gl_taxdj", dj},
                                {"gl_sl", sign * zsl},
                                {"gl_sysl", zsl},
                                {"gl_zje", sign * zje},
                                {"gl_je", sign * zje},
                                {"gl_lr", 0},
                                {"gl_dqkc", 0},
                                {"gl_kc", 0},
                                {"gl_kczje", 0},
                                {"gl_sqsl", 0},
                                {"gl_sqje", 0},
                                {"gl_tax", 0},
                                {"gl_taxje", 0},
                                {"gl_lsj", 0},
                                {"gl_dzl", 1},
                                {"u_name", h.clerkName},
                                {"a_name", l.text(QStringLiteral("a_name"))},
                                {"ck_sn", h.warehouse},
                                {"ck_name", h.warehouseName},
                                {"ghs_sn", h.dept},
                                {"ghs_name", h.deptName},
                                {"gl_fdmc", QString()},
                                {"g_xlh", QString()},
                                {"gl_pjjj", l.num(QStringLiteral("goods_pjjj"))},
                                {"gl_checker", s.CurOperatorName},
                                {"gl_chkrq", T},
                                {"gl_bz", Cut(l.text(QStringLiteral("t_ph")), 64)},
                                {"gl_note", h.note},
                                {"id2", isReturn ? l.field(QStringLiteral("id2")) : l.field(QStringLiteral("id"))}});
    stock.append(StockChange{g, h.warehouse, -sign * zsl, -sign * zsl, 0, dj});
    goodsStock.append({g, -sign * zsl});
    ++n;
  }
  InsertRows("tzb_goodslist", rows);
  ChangeStocks(stock);
  ChangeGoodsStocks(goodsStock);
  return n;
}

// The month row moves by what the document's goods change in the ledger: measured before its
// rows are written, applied once they are walked.
MonthStockChange reqpostMonth(const ReqpostHeader& h, const QString& no) {
  return MonthStockChange(h.warehouse, QStringLiteral("select g_sn from tzb_bmlysp where gl_djh=?"), {no});
}

// What a return may still bring back on a requisition line: neither returned nor written off.
const char* const kReqpostOpenQty =
    "(coalesce(r.ly_sl,0)-coalesce(r.ly_hhsl,0)-coalesce(r.ly_qxsl,0))";

// A line of 0 or below would post a row that moves nothing, or the wrong way.
void reqpostRequirePositive(const QString& no) {
  for (const char* col : {"ly_sl", "ly_zsl"})
    RequirePositiveQuantities(QStringLiteral("tzb_bmlysp"), QString::fromLatin1(col), QStringLiteral("gl_djh=?"), {no},
                              kQtyZeroOrNegative);
}

void reqpostCheckReturnLines(const QString& no) {
  const QString twice = QueryScalar(
      QStringLiteral("select gl_djh2 from tzb_bmlysp where gl_djh=? group by id2 having count(*)>1 order by min(id) "
                     "limit 1"),
      {no});
  if (!twice.isEmpty())
    throw AppError(QStringLiteral("单据%1中领用单“%2”的同一商品行退回了两次，不能审核！").arg(no, twice));
  // A line brings back only goods its requisition line gave out: one of other goods would raise
  // that line's returned quantity with goods the department never took.
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select l.g_sn, coalesce(l.gl_djh2,'') as src, l.ly_sl, r.id as rid, ") +
                QString::fromLatin1(kReqpostOpenQty) +
                QStringLiteral(" as open_qty, (select count(*) from tzb_bmlyd h where h.gl_djh=r.gl_djh and "
                               "coalesce(h.ly_status,0)=1 and h.ly_flag=1) as approved from tzb_bmlysp l left join "
                               "tzb_bmlysp r on r.id=l.id2 and r.g_sn=l.g_sn and coalesce(r.ly_flag,0)=1 where l.gl_djh=? order by l.id"),
            {no});
  for (; !q.eof(); q.next()) {
    const QString g = q.text(QStringLiteral("g_sn"));
    const QString src = q.text(QStringLiteral("src"));
    if (q.field(QStringLiteral("rid")).isNull() || q.integer(QStringLiteral("approved")) == 0)
      throw AppError(QStringLiteral("商品“%1”所退回的领用单%2不存在或未审核，不能审核！").arg(g, src));
    if (QtyExceeds(RoundQty(q.num(QStringLiteral("ly_sl"))), RoundQty(q.num(QStringLiteral("open_qty")))))
      throw AppError(QStringLiteral("商品“%1”的退回数量大于领用单%2中剩余未退回的数量，不能审核！").arg(g, src));
  }
}

}  // namespace

void PostRequisition(const QString& no) {
  Transaction tx;
  const ReqpostHeader h = reqpostHeader(no);
  RequireFiniteNumbers(QStringLiteral("tzb_bmlysp"), QStringLiteral("gl_djh=?"), {no}, no);
  reqpostRequirePositive(no);
  ExecSql(QStringLiteral("update tzb_bmlysp set id2=id, ly_hhsl=0, ly_qxsl=0 where gl_djh=?"), {no});
  MonthStockChange month = reqpostMonth(h, no);
  const int n = reqpostLedgerRows(no, h, false);
  Checkpoint("requisition.ledger");
  RecalcDocumentStock(no, QStringLiteral("0"));
  WriteLog(QStringLiteral("增加已审核部门领用单") + no + QStringLiteral("，共") + QString::number(n) +
           QStringLiteral("种商品"));
  month.apply(Date10(h.date).left(7));
  if (FifoCosting()) {
    // Matches left from an earlier approval would consume the layers twice: give them back.
    ReleaseFifoLots(no);
    ConsumeFifoLotsOfRows(no, QStringLiteral("select g_sn, ?, ly_zsl, id2 from tzb_bmlysp where gl_djh=? order by id"),
                          {h.warehouse, no}, QStringLiteral("ly"), Date10(h.date));
  }
  Checkpoint("requisition.fifo");
  tx.commit();
}

void PostRequisitionReturn(const QString& no) {
  Transaction tx;
  const ReqpostHeader h = reqpostHeader(no);
  RequireFiniteNumbers(QStringLiteral("tzb_bmlysp"), QStringLiteral("gl_djh=?"), {no}, no);
  reqpostRequirePositive(no);
  reqpostCheckReturnLines(no);
  ExecSql(QStringLiteral("update tzb_bmlysp set ly_hhsl=0, ly_qxsl=0 where gl_djh=?"), {no});
  MonthStockChange month = reqpostMonth(h, no);
  const int n = reqpostLedgerRows(no, h, true);
  // Returns count in the requisition line's own unit (both lines carry the same unit).
  ExecSql(QStringLiteral("update tzb_bmlysp set ly_hhsl=coalesce(ly_hhsl,0)+(select coalesce(sum(t.ly_sl),0) from "
                         "tzb_bmlysp t where t.gl_djh=? and t.id2=tzb_bmlysp.id) where id in (select id2 from tzb_bmlysp "
                         "where gl_djh=?) and coalesce(ly_flag,0)=1"),
          {no, no});
  Checkpoint("return.ledger");
  RecalcDocumentStock(no, QStringLiteral("0"));
  WriteLog(QStringLiteral("增加已审核部门退回单") + no + QStringLiteral("，共") + QString::number(n) +
           QStringLiteral("种商品"));
  month.apply(Date10(h.date).left(7));
  if (FifoCosting()) {
    ExecSql(QStringLiteral("delete from tzb_rklist where gl_djh=?"), {no});
    ExecSql(QStringLiteral("insert into tzb_rklist (gl_flag,gl_djh,gl_kdrq,g_sn,gl_dj,gl_sl,gl_zje,ck_sn,gl_sysl,gl_dqkc,"
                           "id2) select gl_flag,gl_djh,?,g_sn,gl_dj,-gl_sl,-gl_zje,ck_sn,-gl_sl,0,id2 from tzb_goodslist "
                           "where gl_djh=? order by id"),
            {Date10(h.date), no});
  }
  Checkpoint("return.fifo");
  tx.commit();
}

QString ApproveRequisition(qint64 headerId, const QString& approver) {
  return ApproveDocument(QStringLiteral("LY"), headerId, approver, true, [](const QString& n) { PostRequisition(n); },
                         {QStringLiteral("ck_sn")}, QStringLiteral("u_sn"));
}

QString ApproveRequisitionReturn(qint64 headerId, const QString& approver) {
  return ApproveDocument(QStringLiteral("LT"), headerId, approver, false,
                         [](const QString& n) { PostRequisitionReturn(n); }, {QStringLiteral("ck_sn")},
                         QStringLiteral("u_sn"));
}

QString ApproveScrap(qint64 headerId, const QString& approver) {
  // The scrap document shares the return's tables; it moves nothing.
  return ApproveDocument(QStringLiteral("LT"), headerId, approver, false, [](const QString&) {},
                         {QStringLiteral("ck_sn")});
}

QString RequisitionCancelRefusal(const QString& no) {
  const QString ret = QueryScalar(
      QStringLiteral("select t.gl_djh from tzb_bmlysp t join tzb_bmlyd h on h.gl_djh=t.gl_djh and "
                     "coalesce(h.ly_status,0)=1 where t.gl_djh2=? and coalesce(t.ly_flag,0)=-1 and t.id2 in (select id "
                     "from tzb_bmlysp where gl_djh=?) order by h.id limit 1"),
      {no, no});
  if (!ret.isEmpty())
    return QStringLiteral("部门领用单%1已有审核的退回单：%2，\r\n\r\n请先取消该退回单的审核！").arg(no, ret);
  if (QueryNumber(QStringLiteral("select count(*) from tzb_bmlysp where gl_djh=? and coalesce(ly_qxsl,0)<>0"), {no}) > 0)
    return QStringLiteral("部门领用单%1的未退回商品已作为消耗品处理，不能取消审核！").arg(no);
  return {};
}
