#include "ledger/outsourcingpost.h"

#include "base/datamodule.h"
#include "base/rights.h"
#include "base/session.h"
#include "ledger/fifo.h"
#include "ledger/moneyrows.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"

using namespace posting;

namespace {

// The first value the statement finds (its parameters bound), or a null variant.
QVariant wfpostFirst(const char* sql, const QVariantList& params) {
  return QueryValue(QString::fromLatin1(sql), params);
}

}  // namespace

QString OutsourcingOrderRefusal(const QString& no) {
  TQuery h;
  OpenQuery(h,
            QStringLiteral("select ghs_sn, u_sn, de_sn from tzb_wfjgd where gl_djh=? and wf_status is not null "
                           "order by id limit 1"),
            {no});
  if (h.eof()) return QStringLiteral("单据%1不存在！").arg(no);
  const QString ghs = h.text(QStringLiteral("ghs_sn")), clerk = h.text(QStringLiteral("u_sn")),
                dept = h.text(QStringLiteral("de_sn"));
  if (wfpostFirst("select 1 from tzb_ghsxx where ghs_sn=? limit 1", {ghs}).isNull())
    return QStringLiteral("单据%1的加工商“%2”不存在，不能审核！").arg(no, ghs);
  if (wfpostFirst("select 1 from tzb_user where u_sn=? limit 1", {clerk}).isNull())
    return QStringLiteral("单据%1的经办人“%2”不存在，不能审核！").arg(no, clerk);
  if (wfpostFirst("select 1 from tzb_dept where de_sn=? limit 1", {dept}).isNull())
    return QStringLiteral("单据%1的外发部门“%2”不存在，不能审核！").arg(no, dept);
  QVariant v = wfpostFirst("select coalesce(w.g_sn,'') from tzb_wfjgd w where w.gl_djh=? and w.wf_status is not null "
                           "and not exists (select 1 from tzb_goods g where g.g_sn=w.g_sn) order by w.id limit 1",
                           {no});
  if (!v.isNull()) return QStringLiteral("单据%1中的产品“%2”不存在，不能审核！").arg(no, VariantText(v));
  v = wfpostFirst("select coalesce(p.pl_gsn,'') from tzb_wfjgdpl p where p.gl_djh=? and not exists (select 1 from "
                  "tzb_goods g where g.g_sn=p.pl_gsn) order by p.id limit 1",
                  {no});
  if (!v.isNull()) return QStringLiteral("单据%1中的配料“%2”不存在，不能审核！").arg(no, VariantText(v));
  v = wfpostFirst("select coalesce(p.ck_sn,'') from tzb_wfjgdpl p where p.gl_djh=? and not exists (select 1 from "
                  "tzb_ckxx c where c.ck_sn=p.ck_sn) order by p.id limit 1",
                  {no});
  if (!v.isNull()) return QStringLiteral("单据%1中配料的仓库“%2”不存在，不能审核！").arg(no, VariantText(v));
  v = wfpostFirst("select coalesce(p.g_sn,'') from tzb_wfjgdpl p where p.gl_djh=? and not exists (select 1 from "
                  "tzb_wfjgd w where w.gl_djh=p.gl_djh and w.g_sn=p.g_sn and w.wf_status is not null) order by p.id "
                  "limit 1",
                  {no});
  if (!v.isNull()) return QStringLiteral("单据%1中产品“%2”的配料没有对应的产品行，不能审核！").arg(no, VariantText(v));
  return {};
}

void PostOutsourcingOrder(const QString& no) {
  Transaction tx;
  TQuery h;
  OpenQuery(h,
            QStringLiteral("select w.u_sn, w.wf_note, w.ghs_sn, w.wf_fdrq, (select u.u_name from tzb_user u where "
                           "u.u_sn=w.u_sn order by u.id limit 1) as clerk_name, (select s.ghs_name from tzb_ghsxx s where "
                           "s.ghs_sn=w.ghs_sn order by s.id limit 1) as ghs_name from tzb_wfjgd w where w.gl_djh=? and "
                           "w.wf_status=1 order by w.id limit 1"),
            {no});
  if (h.eof()) throw AppError(QStringLiteral("单据%1不存在！").arg(no));
  const QString dateText = h.text(QStringLiteral("wf_fdrq"));
  const QString D = Date10(dateText);
  const QString T = TodayText();
  const QString OP = Session().CurOperatorName;
  const QString month = D.left(7);
  EnsureMonthStockRows(month);

  // One row per material line: a product on several rows of the order still issues each of its
  // material lines once (the lines already cover the summed quantity). Written as one statement
  // per table, not per line: an order carries a hundred lines.
  ExecSql(QStringLiteral(
              "insert into tzb_goodslist (gl_flag, gl_djh, gl_kdrq, g_sn, g_name, g_jm, dw_name, gg_name, color_name, "
              "gl_dj, gl_sl, gl_zje, gl_lr, gl_dzl, u_name, a_name, ck_sn, ck_name, ghs_sn, ghs_name, gl_sysl, gl_fdmc, "
              "g_xlh, gl_dqkc, gl_kc, gl_kczje, gl_pjjj, gl_checker, gl_chkrq, gl_sqsl, gl_sqje, gl_tax, gl_taxje, gl_lsj, "
              "gl_note, gl_taxdj, gl_je, id2) select 'wp', l.gl_djh, ?, l.pl_gsn, g.g_name, g.g_jm, g.dw_name, g.gg_name, "
              "g.color_name, coalesce(l.pl_dj,0), -coalesce(l.pl_zsl,0), -coalesce(l.pl_zcb,0), 0, 1, ?, l.a_name, l.ck_sn, "
              "(select c.ck_name from tzb_ckxx c where c.ck_sn=l.ck_sn order by c.id limit 1), ?, ?, "
              "coalesce(l.pl_sl,0), '', '', 0, 0, 0, g.g_pjjj, ?, ?, 0, 0, 0, 0, 0, ?, coalesce(l.pl_dj,0), "
              "-coalesce(l.pl_zcb,0), l.id from tzb_wfjgdpl l left join tzb_goods g on g.id=(select min(g2.id) from "
              "tzb_goods g2 where g2.g_sn=l.pl_gsn) where l.gl_djh=? order by l.id"),
          {dateText, h.text(QStringLiteral("clerk_name")), h.text(QStringLiteral("ghs_sn")), h.text(QStringLiteral("ghs_name")),
           OP, T, h.text(QStringLiteral("wf_note")), no});
  const int rows = int(QueryNumber(QStringLiteral("select count(*) from tzb_wfjgdpl where gl_djh=?"), {no}));
  // Stock by goods and warehouse (a stock row made where there was none), goods stock, and the
  // month rows of the material warehouses, each from the lines' sums.
  TQuery m;
  OpenQuery(m,
            QStringLiteral("select pl_gsn, ck_sn, sum(coalesce(pl_zsl,0)) as q, max(coalesce(pl_dj,0)) as dj from "
                           "tzb_wfjgdpl where gl_djh=? group by pl_gsn, ck_sn"),
            {no});
  for (; !m.eof(); m.next()) {
    const double q = m.num(QStringLiteral("q"));
    ChangeStock(m.text(QStringLiteral("pl_gsn")), m.text(QStringLiteral("ck_sn")), -q, -q, 0, m.num(QStringLiteral("dj")));
  }
  ExecSql(QStringLiteral("update tzb_goods set g_kc=coalesce(g_kc,0)-(select sum(coalesce(l.pl_zsl,0)) from tzb_wfjgdpl l "
                         "where l.gl_djh=? and l.pl_gsn=tzb_goods.g_sn) where g_sn in (select pl_gsn from tzb_wfjgdpl "
                         "where gl_djh=?)"),
          {no, no});
  ExecSql(QStringLiteral("update tzb_kcjs set js_sl=coalesce(js_sl,0)-(select sum(coalesce(l.pl_zsl,0)) from tzb_wfjgdpl l "
                         "where l.gl_djh=? and l.ck_sn=tzb_kcjs.ck_sn), js_zje=coalesce(js_zje,0)-(select "
                         "sum(coalesce(l.pl_zcb,0)) from tzb_wfjgdpl l where l.gl_djh=? and l.ck_sn=tzb_kcjs.ck_sn) where "
                         "js_rq=? and ck_sn in (select ck_sn from tzb_wfjgdpl where gl_djh=?)"),
          {no, no, month, no});
  Checkpoint("outsourcing.ledger");
  RecalcDocumentStock(no, QStringLiteral("0"));
  Checkpoint("outsourcing.walk");
  WriteLog(QStringLiteral("增加已审核外发加工单") + no + QStringLiteral("，共") + QString::number(rows) +
           QStringLiteral("种配料"));

  if (FifoCosting()) {
    // The order's earlier matches are replaced, not added to.
    ReleaseFifoLots(no);
    TQuery f;
    OpenQuery(f, QStringLiteral("select id, pl_gsn, ck_sn, pl_zsl from tzb_wfjgdpl where gl_djh=? order by id"), {no});
    for (; !f.eof(); f.next())
      ConsumeFifoLots(no, f.text(QStringLiteral("pl_gsn")), f.text(QStringLiteral("ck_sn")), f.num(QStringLiteral("pl_zsl")),
                      QStringLiteral("wp"), f.field(QStringLiteral("id")).toLongLong(), D);
  }
  Checkpoint("outsourcing.fifo");
  tx.commit();
}

QString ApproveOutsourcingOrder(qint64 rowId, const QString& approver) {
  Transaction tx;
  const QString no = QueryScalar(QStringLiteral("select gl_djh from tzb_wfjgd where id=?"), {rowId});
  if (no.isEmpty()) throw AppError(QStringLiteral("单据不存在，可能已被删除！"));
  if (!wfpostFirst("select 1 from tzb_wfjgd where gl_djh=? and wf_status=1 limit 1", {no}).isNull()) return no;
  if (wfpostFirst("select 1 from tzb_wfjgd where gl_djh=? and wf_status=0 limit 1", {no}).isNull())
    throw AppError(QStringLiteral("单据不存在，可能已被删除！"));
  const QString refusal = OutsourcingOrderRefusal(no);
  if (!refusal.isEmpty()) throw AppError(refusal);
  const QString date = QueryScalar(QStringLiteral("select wf_fdrq from tzb_wfjgd where gl_djh=? and wf_status=0 order by id limit 1"), {no});
  RequireDocumentDate(no, date);
  RequireFiniteNumbers(QStringLiteral("tzb_wfjgd"), QStringLiteral("gl_djh=?"), {no}, no);
  RequireFiniteNumbers(QStringLiteral("tzb_wfjgdpl"), QStringLiteral("gl_djh=?"), {no}, no);
  const QString can = CanCheckDoc(no, date.left(10));
  if (can != QLatin1String("ok")) throw AppError(can);
  if (!IsTrueText(Session().AllowZeroStockOut)) {
    const QString shortage = CheckDocStock(no, QString(), QStringLiteral("WF"));
    if (!shortage.isEmpty()) throw AppError(shortage);
  }
  ExecSql(QStringLiteral("update tzb_wfjgd set wf_shsl=0, wf_thsl=0, wf_flag='0', wf_status=1, id2=id, wf_chkrq=?, "
                         "wf_checker=? where gl_djh=? and wf_status=0"),
          {TodayText(), approver, no});
  Checkpoint("approved");
  PostOutsourcingOrder(no);
  tx.commit();
  return no;
}

// ------------------------------------------------------------------ receipts

namespace {

// The order line a receipt row names, of an approved order.
const char* const kWsOrderLine =
    "(select w.id from tzb_wfjgd w where w.gl_djh=s.gl_djh2 and w.g_sn=s.g_sn and w.id2=s.id2 and w.wf_status=1 "
    "order by w.id limit 1)";

}  // namespace

QString OutsourcingReceiptRefusal(const QString& no) {
  TQuery s;
  OpenQuery(s,
            QStringLiteral("select s.id, s.g_sn, s.gl_djh2, s.u_sn, s.ck_sn, ") + QString::fromLatin1(kWsOrderLine) +
                QStringLiteral(" as wid, (select 1 from tzb_goods g where g.g_sn=s.g_sn limit 1) as has_goods from "
                               "tzb_wfshd s where s.gl_djh=? and s.ws_status is not null order by s.id"),
            {no});
  if (s.eof()) return QStringLiteral("单据%1不存在！").arg(no);
  QString supplier;
  for (; !s.eof(); s.next()) {
    const QString g = s.text(QStringLiteral("g_sn"));
    if (s.field(QStringLiteral("has_goods")).isNull())
      return QStringLiteral("单据%1中的产品“%2”不存在，不能审核！").arg(no, g);
    if (s.field(QStringLiteral("wid")).isNull())
      return QStringLiteral("单据%1中产品“%2”的外发加工单%3不存在或未审核，不能审核！").arg(no, g, s.text(QStringLiteral("gl_djh2")));
    if (wfpostFirst("select 1 from tzb_user where u_sn=? limit 1", {s.text(QStringLiteral("u_sn"))}).isNull())
      return QStringLiteral("单据%1的经办人“%2”不存在，不能审核！").arg(no, s.text(QStringLiteral("u_sn")));
    if (wfpostFirst("select 1 from tzb_ckxx where ck_sn=? limit 1", {s.text(QStringLiteral("ck_sn"))}).isNull())
      return QStringLiteral("单据%1的仓库“%2”不存在，不能审核！").arg(no, s.text(QStringLiteral("ck_sn")));
    const QString ghs = QueryScalar(QStringLiteral("select ghs_sn from tzb_wfjgd where id=?"), {s.field(QStringLiteral("wid"))});
    if (wfpostFirst("select 1 from tzb_ghsxx where ghs_sn=? limit 1", {ghs}).isNull())
      return QStringLiteral("单据%1的加工商“%2”不存在，不能审核！").arg(no, ghs);
    // The receipt books one supplier's payable: every row's order must be that supplier's.
    if (!supplier.isEmpty() && ghs != supplier)
      return QStringLiteral("单据%1中的外发加工单不属于同一加工商，不能审核！").arg(no);
    supplier = ghs;
  }
  return {};
}

void PostOutsourcingReceipt(const QString& no) {
  Transaction tx;
  TQuery h;
  OpenQuery(h,
            QStringLiteral("select s.u_sn, s.ck_sn, s.ws_shrq, s.ws_kmmc, s.ws_note, w.ghs_sn, (select g.ghs_name from "
                           "tzb_ghsxx g where g.ghs_sn=w.ghs_sn order by g.id limit 1) as ghs_name, (select u.u_name from "
                           "tzb_user u where u.u_sn=s.u_sn order by u.id limit 1) as clerk_name, (select c.ck_name from "
                           "tzb_ckxx c where c.ck_sn=s.ck_sn order by c.id limit 1) as wh_name from tzb_wfshd s join "
                           "tzb_wfjgd w on w.id=") +
                QString::fromLatin1(kWsOrderLine) +
                QStringLiteral(" where s.gl_djh=? and s.ws_status=1 order by s.id desc limit 1"),
            {no});
  if (h.eof()) throw AppError(QStringLiteral("单据%1不存在！").arg(no));
  const TSessionState& ss = Session();
  const QString dateText = h.text(QStringLiteral("ws_shrq"));
  const QString D = Date10(dateText);
  const QString T = TodayText();
  const QString OP = ss.CurOperatorName;
  const QString wh = h.text(QStringLiteral("ck_sn"));
  const QString supplier = h.text(QStringLiteral("ghs_sn"));
  const QString account = h.text(QStringLiteral("ws_kmmc"));
  const double P = QueryNumber(QStringLiteral("select coalesce(sum(coalesce(ws_yfje,0)),0) from tzb_wfshd where gl_djh=?"), {no});
  const double S = QueryNumber(QStringLiteral("select coalesce(sum(coalesce(ws_sfje,0)),0) from tzb_wfshd where gl_djh=?"), {no});

  // The payment is journalled also when it is 0, so the receipt stands in the account's list.
  CashRow cash;
  cash.date = dateText;
  cash.docNo = no;
  cash.kindText = QStringLiteral("外发加工收货");
  cash.amount = -S;
  cash.clerkName = h.text(QStringLiteral("clerk_name"));
  cash.partnerName = h.text(QStringLiteral("ghs_name"));
  cash.partnerSn = supplier;
  cash.warehouseName = h.text(QStringLiteral("wh_name"));
  cash.account = account;
  cash.note = h.text(QStringLiteral("ws_note"));
  cash.op = OP;
  WriteCashRow(cash);
  PartnerRow partner;
  partner.partner = supplier;
  partner.op = OP;
  partner.clerkSn = h.text(QStringLiteral("u_sn"));
  partner.account = account;
  partner.paid = S;
  partner.due = P;
  partner.type = QStringLiteral("ghs");
  partner.kind = QStringLiteral("CJ");
  partner.kindText = QStringLiteral("外发收货单");
  partner.note = h.text(QStringLiteral("ws_note"));
  partner.date = dateText;
  partner.docNo = no;
  WritePartnerLedgerRow(partner);
  Checkpoint("outsourcing.receipt.money");

  const QString month = D.left(7);
  MonthStockChange monthRow(wh, QStringLiteral("select g_sn from tzb_wfshd where gl_djh=?"), {no});
  const bool labourIn = IsTrueText(ss.LabourCostIntoCost);
  TQuery r;
  OpenQuery(r,
            QStringLiteral("select s.id as sid, s.g_sn, s.ws_sl, s.ws_dj, s.ws_sfje, s.gl_djh2, w.id as wid, w.id2, w.wf_cb, "
                           "w.a_name as order_op, ") +
                GoodsColumnsSql() +
                QStringLiteral(" from tzb_wfshd s join tzb_wfjgd w on w.id=") + QString::fromLatin1(kWsOrderLine) +
                QStringLiteral(" left join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where "
                               "g2.g_sn=s.g_sn) where s.gl_djh=? order by s.id"),
            {no});
  int rows = 0;
  QList<std::pair<QString, double>> moved;
  for (; !r.eof(); r.next()) {
    const QString g = r.text(QStringLiteral("g_sn"));
    const double q = r.num(QStringLiteral("ws_sl"));
    const double C = r.num(QStringLiteral("wf_cb")) + (labourIn ? r.num(QStringLiteral("ws_dj")) : 0.0);
    InsertRow("tzb_goodslist", {{"gl_flag", QStringLiteral("ws")},
                                {"gl_djh", no},
                                {"gl_kdrq", dateText},
                                {"g_sn", g},
                                {"g_name", r.text(QStringLiteral("goods_name"))},
                                {"g_jm", r.text(QStringLiteral("goods_jm"))},
                                {"dw_name", r.text(QStringLiteral("goods_dw"))},
                                {"gg_name", r.text(QStringLiteral("goods_gg"))},
                                {"color_name", r.text(QStringLiteral("goods_color"))},
                                {"gl_dj", C},
                                {"gl_sl", q},
                                {"gl_zje", q * C},
                                {"gl_lr", 0},
                                {"gl_dzl", 1},
                                {"u_name", h.text(QStringLiteral("clerk_name"))},
                                {"a_name", r.text(QStringLiteral("order_op"))},
                                {"ck_sn", wh},
                                {"ck_name", h.text(QStringLiteral("wh_name"))},
                                {"ghs_sn", supplier},
                                {"ghs_name", h.text(QStringLiteral("ghs_name"))},
                                {"gl_sysl", q},
                                {"gl_fdmc", r.text(QStringLiteral("gl_djh2"))},
                                {"g_xlh", QString()},
                                {"gl_dqkc", 0},
                                {"gl_kc", 0},
                                {"gl_kczje", 0},
                                {"gl_pjjj", r.num(QStringLiteral("wf_cb"))},
                                {"gl_checker", OP},
                                {"gl_chkrq", T},
                                {"gl_sqsl", 0},
                                {"gl_sqje", 0},
                                {"gl_tax", 0},
                                {"gl_taxje", 0},
                                {"gl_lsj", 0},
                                {"gl_note", h.text(QStringLiteral("ws_note"))},
                                {"gl_taxdj", C},
                                {"gl_je", q * C},
                                {"id2", r.field(QStringLiteral("id2"))}});
    ChangeStock(g, wh, q, q, 0, C);
    ExecSql(QStringLiteral("update tzb_wfjgd set wf_flag='1', wf_sfje=coalesce(wf_sfje,0)+?, wf_shsl=coalesce(wf_shsl,0)+? "
                           "where id=?"),
            {r.num(QStringLiteral("ws_sfje")), q, r.field(QStringLiteral("wid"))});
    moved.append({g, C});
    ExecSql(QStringLiteral("update tzb_goods set g_kc=coalesce(g_kc,0)+? where g_sn=?"), {q, g});
    ++rows;
  }
  Checkpoint("outsourcing.receipt.ledger");
  RecalcDocumentStock(no, QStringLiteral("0"));
  for (const auto& [g, price] : moved) {
    double average = 0;
    if (!GoodsBookAverage(g, &average)) average = price;
    ExecSql(QStringLiteral("update tzb_goods set g_pjjj=? where g_sn=?"), {average, g});
  }
  WriteLog(QStringLiteral("增加已审核外发收货单") + no + QStringLiteral("，共") + QString::number(rows) +
           QStringLiteral("种配料"));
  if (FifoCosting()) {
    ExecSql(QStringLiteral("delete from tzb_rklist where gl_djh=?"), {no});
    // The layer carries the order line's link: a receipt holds each order line once, so the
    // receipt number and the link tell its layers apart.
    ExecSql(QStringLiteral("insert into tzb_rklist (gl_flag,gl_djh,gl_kdrq,g_sn,gl_dj,gl_sl,gl_zje,ck_sn,gl_sysl,gl_dqkc,"
                           "id2) select gl_flag,gl_djh,?,g_sn,gl_dj,gl_sl,gl_zje,ck_sn,gl_sl,0,id2 from tzb_goodslist "
                           "where gl_djh=? order by id"),
            {D, no});
  }
  monthRow.apply(month);
  Checkpoint("outsourcing.receipt.fifo");
  tx.commit();
}

QString ApproveOutsourcingReceipt(qint64 rowId, const QString& approver) {
  Transaction tx;
  const QString no = QueryScalar(QStringLiteral("select gl_djh from tzb_wfshd where id=?"), {rowId});
  if (no.isEmpty()) throw AppError(QStringLiteral("单据不存在，可能已被删除！"));
  if (!wfpostFirst("select 1 from tzb_wfshd where gl_djh=? and ws_status=1 limit 1", {no}).isNull()) return no;
  if (wfpostFirst("select 1 from tzb_wfshd where gl_djh=? and ws_status=0 limit 1", {no}).isNull())
    throw AppError(QStringLiteral("单据不存在，可能已被删除！"));
  const QString refusal = OutsourcingReceiptRefusal(no);
  if (!refusal.isEmpty()) throw AppError(refusal);
  const QString date =
      QueryScalar(QStringLiteral("select ws_shrq from tzb_wfshd where gl_djh=? and ws_status=0 order by id limit 1"), {no});
  RequireDocumentDate(no, date);
  RequireFiniteNumbers(QStringLiteral("tzb_wfshd"), QStringLiteral("gl_djh=?"), {no}, no);
  const QString can = CanCheckDoc(no, date.left(10));
  if (can != QLatin1String("ok")) throw AppError(can);
  ExecSql(QStringLiteral("update tzb_wfshd set ws_status=1, ws_checker=?, ws_chkrq=? where gl_djh=? and ws_status=0"),
          {approver, TodayText(), no});
  Checkpoint("approved");
  PostOutsourcingReceipt(no);
  tx.commit();
  return no;
}
