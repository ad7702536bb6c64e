#include "ledger/outsourcingpost.h"
#include "ledger/approval.h"
#include "ledger/approvalmeanwhile.h"

#include "base/datamodule.h"
#include "base/rights.h"
#include "base/session.h"
#include "ledger/fifo.h"
#include "ledger/moneyrows.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"

#include <algorithm>
#include <cmath>

using namespace posting;

namespace {

// The first value the statement finds (its parameters bound), or a null variant.
QVariant wfpostFirst(const char* sql, const QVariantList& params) {
  return QueryValue(QString::fromLatin1(sql), params);
}

// A row a document names that must exist: the lookup by its key and the refusal's text (the
// number as %1, the key as %2).
struct WfpostNamedRow {
  const char* sql;
  const char* refusal;
};
const WfpostNamedRow kWfpostProcessor{"select 1 from tzb_ghsxx where ghs_sn=? limit 1",
                                      "单据%1的加工商“%2”不存在，不能审核！"};
const WfpostNamedRow kWfpostClerk{"select 1 from tzb_user where u_sn=? limit 1", "单据%1的经办人“%2”不存在，不能审核！"};
const WfpostNamedRow kWfpostDept{"select 1 from tzb_dept where de_sn=? limit 1", "单据%1的外发部门“%2”不存在，不能审核！"};
const WfpostNamedRow kWfpostWarehouse{"select 1 from tzb_ckxx where ck_sn=? limit 1", "单据%1的仓库“%2”不存在，不能审核！"};

// The refusal of the first named row (in the order given) that does not exist, or empty.
QString wfpostMissingRow(const QString& no, std::initializer_list<std::pair<const WfpostNamedRow&, QString>> rows) {
  for (const auto& [row, key] : rows)
    if (wfpostFirst(row.sql, {key}).isNull()) return QString::fromUtf8(row.refusal).arg(no, key);
  return {};
}

// The checks every approval makes before it writes: the document date, finite numbers in the
// document's tables and the books being open on that date.
void wfpostRequireApprovable(const QString& no, const QString& date, std::initializer_list<const char*> tables) {
  RequireDocumentDate(no, date);
  for (const char* table : tables) RequireFiniteNumbers(QString::fromLatin1(table), QStringLiteral("gl_djh=?"), {no}, no);
  const QString can = CanCheckDoc(no, date.left(10));
  if (can != QLatin1String("ok")) throw AppError(can);
}

// A document of rows without a header, found by one row's id in `table`: its number, whether a
// row of it is approved already and (when not) the date of its first pending row. Throws when
// the row is gone or the document has no pending row.
struct WfpostRowsDoc {
  QString no, date;
  bool approved = false;
};
WfpostRowsDoc wfpostRowsDoc(const char* table, const char* status, const char* dateColumn, qint64 rowId) {
  const QString t = QString::fromLatin1(table), st = QString::fromLatin1(status);
  WfpostRowsDoc doc;
  doc.no = QueryScalar(QStringLiteral("select gl_djh from %1 where id=?").arg(t), {rowId});
  if (doc.no.isEmpty()) throw AppError(QStringLiteral("单据不存在，可能已被删除！"));
  const QString pending = QStringLiteral(" from %1 where gl_djh=? and %2=%3").arg(t, st);
  doc.approved = !QueryValue(QStringLiteral("select 1") + pending.arg(1) + QStringLiteral(" limit 1"), {doc.no}).isNull();
  if (doc.approved) return doc;
  if (QueryValue(QStringLiteral("select 1") + pending.arg(0) + QStringLiteral(" limit 1"), {doc.no}).isNull())
    throw AppError(QStringLiteral("单据不存在，可能已被删除！"));
  doc.date = QueryScalar(QStringLiteral("select ") + QString::fromLatin1(dateColumn) + pending.arg(0) +
                             QStringLiteral(" order by id limit 1"),
                         {doc.no});
  return doc;
}

// What the ledger and money rows of one outsourcing document take from its header row: the
// date, clerk, warehouse, processor and note, with the approver and today's date.
struct WfpostDoc {
  QString no, dateText, D, T, OP, wh, supplier, clerkSn, clerkName, whName, ghsName, note;
};

WfpostDoc wfpostReadDoc(const TQuery& h, const QString& no, const QString& dateField, const QString& noteField) {
  WfpostDoc d;
  d.no = no;
  d.dateText = h.text(dateField);
  d.D = Date10(d.dateText);
  d.T = TodayText();
  d.OP = Session().CurOperatorName;
  d.wh = h.text(QStringLiteral("ck_sn"));
  d.supplier = h.text(QStringLiteral("ghs_sn"));
  d.clerkSn = h.text(QStringLiteral("u_sn"));
  d.clerkName = h.text(QStringLiteral("clerk_name"));
  d.whName = h.text(QStringLiteral("wh_name"));
  d.ghsName = h.text(QStringLiteral("ghs_name"));
  d.note = h.text(noteField);
  return d;
}

// The cash row of −paid on the account and the processor's partner row with payable and paid.
void wfpostMoneyRows(const WfpostDoc& d, const QString& account, double paid, double due, const QString& cashKind,
                     const QString& partnerKind, const QString& cashWarehouse) {
  CashRow cash;
  cash.date = d.dateText;
  cash.docNo = d.no;
  cash.kindText = cashKind;
  cash.amount = -paid;
  cash.clerkName = d.clerkName;
  cash.partnerName = d.ghsName;
  cash.partnerSn = d.supplier;
  cash.warehouseName = cashWarehouse;
  cash.account = account;
  cash.note = d.note;
  cash.op = d.OP;
  WriteCashRow(cash);
  PartnerRow partner;
  partner.partner = d.supplier;
  partner.op = d.OP;
  partner.clerkSn = d.clerkSn;
  partner.account = account;
  partner.paid = paid;
  partner.due = due;
  partner.type = QStringLiteral("ghs");
  partner.kind = QStringLiteral("CJ");
  partner.kindText = partnerKind;
  partner.note = d.note;
  partner.date = d.dateText;
  partner.docNo = d.no;
  WritePartnerLedgerRow(partner);
}

// One goods line of the document as it differs from the others on the ledger row.
struct WfpostLine {
  const char* flag;
  QString g;
  double price, qty, amount;
  QString op;
  double sysl;
  QString fdmc;
  double average;
};

// The tzb_goodslist row of one line at the document's warehouse; goods names from the current
// row of `goods` (GoodsColumnsSql); `extra` adds the columns only some documents write.
Fields wfpostLedgerRow(const WfpostDoc& d, const TQuery& goods, const WfpostLine& l, const Fields& extra = {}) {
  Fields f{{"gl_flag", QString::fromLatin1(l.flag)},
           {"gl_djh", d.no},
           {"gl_kdrq", d.dateText},
           {"g_sn", l.g},
           {"g_name", goods.text(QStringLiteral("goods_name"))},
           {"g_jm", goods.text(QStringLiteral("goods_jm"))},
           {"dw_name", goods.text(QStringLiteral("goods_dw"))},
           {"gg_name", goods.text(QStringLiteral("goods_gg"))},
           {"color_name", goods.text(QStringLiteral("goods_color"))},
           {"gl_dj", l.price},
           {"gl_sl", l.qty},
           {"gl_zje", l.amount},
           {"gl_lr", 0},
           {"gl_dzl", 1},
           {"u_name", d.clerkName},
           {"a_name", l.op},
           {"ck_sn", d.wh},
           {"ck_name", d.whName},
           {"ghs_sn", d.supplier},
           {"ghs_name", d.ghsName},
           {"gl_sysl", l.sysl},
           {"gl_fdmc", l.fdmc},
           {"g_xlh", QString()},
           {"gl_dqkc", 0},
           {"gl_kc", 0},
           {"gl_kczje", 0},
           {"gl_pjjj", l.average},
           {"gl_checker", d.OP},
           {"gl_chkrq", d.T},
           {"gl_sqsl", 0},
           {"gl_sqje", 0},
           {"gl_tax", 0},
           {"gl_taxje", 0},
           {"gl_lsj", 0},
           {"gl_note", d.note},
           {"gl_taxdj", l.price},
           {"gl_je", l.amount}};
  f += extra;
  return f;
}

// Material coming back from the processor for an order's product comes out of what the
// processor holds of it (OutsourcingMaterialHeld); more would bring into stock what never went
// out. The adjustment's lines per order, product and material: approving takes back those below
// 0, cancelling (`cancel`) those above 0. The refusal names the first one beyond the holding.
QString wfpostTakeBackRefusal(const QString& no, bool cancel, const QString& ending) {
  TQuery back;
  OpenQuery(back, QStringLiteral("select gl_djh2, g_sn, pl_gsn, sum(coalesce(pl_zsl,0)) as q from tzb_wftzdpl where gl_djh=? "
                                 "group by gl_djh2, g_sn, pl_gsn having sum(coalesce(pl_zsl,0))") +
                      (cancel ? QStringLiteral(">0") : QStringLiteral("<0")) + QStringLiteral(" order by min(id)"),
            {no});
  for (; !back.eof(); back.next()) {
    const QString o = back.text(QStringLiteral("gl_djh2")), m = back.text(QStringLiteral("pl_gsn"));
    const double held = OutsourcingMaterialHeld(o, back.text(QStringLiteral("g_sn")), m);
    if (QtyExceeds(std::fabs(back.num(QStringLiteral("q"))), held))
      return QStringLiteral("单据%1中外发加工单%2的配料“%3”，加工商只持有%4，").arg(no, o, m, QString::number(std::max(0.0, held), 'g', 12)) +
             ending;
  }
  return {};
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
  const QString missing = wfpostMissingRow(no, {{kWfpostProcessor, ghs}, {kWfpostClerk, clerk}, {kWfpostDept, dept}});
  if (!missing.isEmpty()) return missing;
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
  const QString qty = NonPositiveQuantityRefusal(QStringLiteral("tzb_wfjgd"), QStringLiteral("wf_sl"),
                                                 QStringLiteral("gl_djh=? and wf_status is not null"), {no}, kQtyNotAboveZero);
  if (!qty.isEmpty()) return qty;
  return NonPositiveQuantityRefusal(QStringLiteral("tzb_wfjgdpl"), QStringLiteral("pl_zsl"),
                                    QStringLiteral("gl_djh=? and coalesce(pl_note,'')<>'-99'"), {no}, kQtyNotAboveZero);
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
  // The material warehouses' month rows move by what the walk leaves for the materials.
  QList<MonthStockChanges::Place> places;
  {
    TQuery w;
    OpenQuery(w, QStringLiteral("select distinct ck_sn from tzb_wfjgdpl where gl_djh=? order by ck_sn"), {no});
    for (const QVariantList& r : w.rows()) places.append({VariantText(r.value(0)), month});
  }
  MonthStockChanges monthRows(places, QStringLiteral("select pl_gsn as g_sn from tzb_wfjgdpl where gl_djh=?"), {no});

  // The materials leave their warehouses at the running cost there when the order is approved,
  // as every stock document's goods leave: a price captured when the line was staged, before the
  // average moved, would book a value the stock never lost. Read for every line before any is
  // written; each product then costs what its materials now cost per unit, which its receipt
  // brings back in.
  {
    PriceMaterialLinesAtRunningCost("tzb_wfjgdpl", no, dateText, "and coalesce(pl_note,'')<>'-99'");
    const QString perUnit = QStringLiteral(
        "(select coalesce(sum(coalesce(p.pl_cb,0)),0) from tzb_wfjgdpl p where p.gl_djh=tzb_wfjgd.gl_djh and "
        "p.g_sn=tzb_wfjgd.g_sn and coalesce(p.pl_note,'')<>'-99')");
    ExecSql(QStringLiteral("update tzb_wfjgd set wf_cb=") + perUnit + QStringLiteral(", wf_zcb=") + perUnit +
                QStringLiteral("*coalesce(wf_sl,0) where gl_djh=? and wf_status=1 and exists (select 1 from tzb_wfjgdpl p "
                               "where p.gl_djh=tzb_wfjgd.gl_djh and p.g_sn=tzb_wfjgd.g_sn and coalesce(p.pl_note,'')<>'-99')"),
            {no});
  }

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
  QList<StockChange> stock;
  for (; !m.eof(); m.next()) {
    const double q = m.num(QStringLiteral("q"));
    stock.append(StockChange{m.text(QStringLiteral("pl_gsn")), m.text(QStringLiteral("ck_sn")), -q, -q, 0,
                             m.num(QStringLiteral("dj"))});
  }
  ChangeStocks(stock);
  ExecSql(QStringLiteral("update tzb_goods set g_kc=coalesce(g_kc,0)-(select sum(coalesce(l.pl_zsl,0)) from tzb_wfjgdpl l "
                         "where l.gl_djh=? and l.pl_gsn=tzb_goods.g_sn) where g_sn in (select pl_gsn from tzb_wfjgdpl "
                         "where gl_djh=?)"),
          {no, no});
  Checkpoint("outsourcing.ledger");
  RecalcDocumentStock(no, QStringLiteral("0"));
  monthRows.apply();
  Checkpoint("outsourcing.walk");
  WriteLog(QStringLiteral("增加已审核外发加工单") + no + QStringLiteral("，共") + QString::number(rows) +
           QStringLiteral("种配料"));

  if (FifoCosting()) {
    // The order's earlier matches are replaced, not added to.
    ReleaseFifoLots(no);
    ConsumeFifoLotsOfRows(no, QStringLiteral("select pl_gsn, ck_sn, pl_zsl, id from tzb_wfjgdpl where gl_djh=? order by id"),
                          {no}, QStringLiteral("wp"), D);
  }
  Checkpoint("outsourcing.fifo");
  tx.commit();
}

QString ApproveOutsourcingOrder(qint64 rowId, const QString& approver) {
  Transaction tx;
  const WfpostRowsDoc doc = wfpostRowsDoc("tzb_wfjgd", "wf_status", "wf_fdrq", rowId);
  const QString& no = doc.no;
  // Approved by another workstation since the caller read it: nothing is written twice, and the
  // caller is told rather than reporting an approval that did not happen here.
  if (doc.approved) throw AppError(DocApprovedMeanwhileText(no));
  const QString refusal = OutsourcingOrderRefusal(no);
  if (!refusal.isEmpty()) throw AppError(refusal);
  RequireKnownPartner(QStringLiteral("tzb_wfjgd"), rowId, no);
  wfpostRequireApprovable(no, doc.date, {"tzb_wfjgd", "tzb_wfjgdpl"});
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

// The money rows of a receipt: paid and payable are the rows' sums.
void wfpostReceiptMoney(const WfpostDoc& d, const QString& account, const QString& cashKind, const QString& partnerKind) {
  const double P =
      QueryNumber(QStringLiteral("select coalesce(sum(coalesce(ws_yfje,0)),0) from tzb_wfshd where gl_djh=?"), {d.no});
  const double S =
      QueryNumber(QStringLiteral("select coalesce(sum(coalesce(ws_sfje,0)),0) from tzb_wfshd where gl_djh=?"), {d.no});
  wfpostMoneyRows(d, account, S, P, cashKind, partnerKind, d.whName);
}

// A document's ledger rows at its warehouse with the stock and goods stock they move (products
// received, material sent or taken back), gathered line by line and written by a few statements
// for all of them; the goods are remembered for the averages at their price.
struct WfpostStockRows {
  QList<Fields> rows;
  QList<StockChange> stock;
  QList<std::pair<QString, double>> goodsStock, moved;

  void add(const WfpostDoc& d, Fields row, const QString& g, double q, double C) {
    rows.append(std::move(row));
    stock.append(StockChange{g, d.wh, q, q, 0, C});
    goodsStock.append({g, q});
    moved.append({g, C});
  }
  void write() const {
    InsertRows("tzb_goodslist", rows);
    ChangeStocks(stock);
    ChangeGoodsStocks(goodsStock);
  }
};

// The receipt's FIFO layers, one per ledger row, linked through the row's id2; earlier ones replaced.
void wfpostReceiptLayers(const QString& no, const QString& D) {
  ExecSql(QStringLiteral("delete from tzb_rklist where gl_djh=?"), {no});
  ExecSql(QStringLiteral("insert into tzb_rklist (gl_flag,gl_djh,gl_kdrq,g_sn,gl_dj,gl_sl,gl_zje,ck_sn,gl_sysl,gl_dqkc,"
                         "id2) select gl_flag,gl_djh,?,g_sn,gl_dj,gl_sl,gl_zje,ck_sn,gl_sl,0,id2 from tzb_goodslist "
                         "where gl_djh=? order by id"),
          {D, no});
}

}  // namespace

namespace {

QString wfpostBulkRefusal(const QString& no) {
  TQuery s;
  OpenQuery(s,
            QStringLiteral("select s.g_sn, s.ghs_sn, s.u_sn, s.ck_sn, (select 1 from tzb_goods g where g.g_sn=s.g_sn limit "
                           "1) as has_goods from tzb_wfshd s where s.gl_djh=? and s.ws_status is not null order by s.id"),
            {no});
  QString supplier;
  for (; !s.eof(); s.next()) {
    const QString g = s.text(QStringLiteral("g_sn")), ghs = s.text(QStringLiteral("ghs_sn"));
    if (s.field(QStringLiteral("has_goods")).isNull())
      return QStringLiteral("单据%1中的产品“%2”不存在，不能审核！").arg(no, g);
    const QString missing = wfpostMissingRow(no, {{kWfpostProcessor, ghs},
                                                  {kWfpostClerk, s.text(QStringLiteral("u_sn"))},
                                                  {kWfpostWarehouse, s.text(QStringLiteral("ck_sn"))}});
    if (!missing.isEmpty()) return missing;
    if (!supplier.isEmpty() && ghs != supplier)
      return QStringLiteral("单据%1中的产品不属于同一加工商，不能审核！").arg(no);
    supplier = ghs;
  }
  return {};
}

bool wfpostIsBulk(const QString& no) {
  return QueryNumber(QStringLiteral("select coalesce(ws_shbz,0) from tzb_wfshd where gl_djh=? order by id limit 1"), {no}) == 1;
}

}  // namespace

QString OutsourcingReceiptRefusal(const QString& no) {
  const QString qty = NonPositiveQuantityRefusal(QStringLiteral("tzb_wfshd"), QStringLiteral("ws_sl"),
                                                 QStringLiteral("gl_djh=? and ws_status is not null"), {no}, kQtyNotAboveZero);
  if (!qty.isEmpty()) return qty;
  if (wfpostIsBulk(no)) return wfpostBulkRefusal(no);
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
    const QString ghs = QueryScalar(QStringLiteral("select ghs_sn from tzb_wfjgd where id=?"), {s.field(QStringLiteral("wid"))});
    const QString missing = wfpostMissingRow(no, {{kWfpostClerk, s.text(QStringLiteral("u_sn"))},
                                                  {kWfpostWarehouse, s.text(QStringLiteral("ck_sn"))},
                                                  {kWfpostProcessor, ghs}});
    if (!missing.isEmpty()) return missing;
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
  const WfpostDoc d = wfpostReadDoc(h, no, QStringLiteral("ws_shrq"), QStringLiteral("ws_note"));
  // The payment is journalled also when it is 0, so the receipt stands in the account's list.
  wfpostReceiptMoney(d, h.text(QStringLiteral("ws_kmmc")), QStringLiteral("外发加工收货"), QStringLiteral("外发收货单"));
  Checkpoint("outsourcing.receipt.money");

  const QString month = d.D.left(7);
  MonthStockChange monthRow(d.wh, QStringLiteral("select g_sn from tzb_wfshd where gl_djh=?"), {no});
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
  WfpostStockRows received;
  QList<QVariantList> orderLines;
  QStringList orderKeys;
  for (; !r.eof(); r.next()) {
    const QString g = r.text(QStringLiteral("g_sn"));
    const double q = r.num(QStringLiteral("ws_sl"));
    const double C = r.num(QStringLiteral("wf_cb")) + (labourIn ? r.num(QStringLiteral("ws_dj")) : 0.0);
    received.add(d,
                 wfpostLedgerRow(d, r,
                                 {"ws", g, C, q, q * C, r.text(QStringLiteral("order_op")), q,
                                  r.text(QStringLiteral("gl_djh2")), r.num(QStringLiteral("wf_cb"))},
                                 {{"id2", r.field(QStringLiteral("id2"))}}),
                 g, q, C);
    orderLines.append({r.field(QStringLiteral("wid")), r.num(QStringLiteral("ws_sfje")), q});
    orderKeys << r.text(QStringLiteral("wid"));
    ++rows;
  }
  received.write();
  // Each order line once per receipt row naming it, in the rows' order.
  ExecByKeyRounds(QStringLiteral("i,paid,q"),
                  {QStringLiteral("update tzb_wfjgd set wf_flag='1', wf_sfje=coalesce(wf_sfje,0)+v.paid, "
                                  "wf_shsl=coalesce(wf_shsl,0)+v.q from v where tzb_wfjgd.id=v.i")},
                  orderKeys, orderLines);
  Checkpoint("outsourcing.receipt.ledger");
  RecalcDocumentStock(no, QStringLiteral("0"));
  RefreshGoodsAverages(received.moved);
  WriteLog(QStringLiteral("增加已审核外发收货单") + no + QStringLiteral("，共") + QString::number(rows) +
           QStringLiteral("种配料"));
  // The layer carries the order line's link: a receipt holds each order line once, so the
  // receipt number and the link tell its layers apart.
  if (FifoCosting()) wfpostReceiptLayers(no, d.D);
  monthRow.apply(month);
  Checkpoint("outsourcing.receipt.fifo");
  tx.commit();
}

QString ApproveOutsourcingReceipt(qint64 rowId, const QString& approver) {
  Transaction tx;
  const WfpostRowsDoc doc = wfpostRowsDoc("tzb_wfshd", "ws_status", "ws_shrq", rowId);
  const QString& no = doc.no;
  if (doc.approved) throw AppError(DocApprovedMeanwhileText(no));
  const QString refusal = OutsourcingReceiptRefusal(no);
  if (!refusal.isEmpty()) throw AppError(refusal);
  RequireKnownPartner(QStringLiteral("tzb_wfshd"), rowId, no);
  wfpostRequireApprovable(no, doc.date, {"tzb_wfshd"});
  ExecSql(QStringLiteral("update tzb_wfshd set ws_status=1, ws_checker=?, ws_chkrq=? where gl_djh=? and ws_status=0"),
          {approver, TodayText(), no});
  Checkpoint("approved");
  if (wfpostIsBulk(no))
    PostOutsourcingBulkReceipt(no);
  else
    PostOutsourcingReceipt(no);
  tx.commit();
  return no;
}

// ------------------------------------------------------------------ bulk receipts

namespace {

// Spreads Q of the product over the supplier's open lines of approved orders (open: sent less
// received and returned), oldest order number first; what is left after the last line is booked on it. Nothing without an open line.
void wfpostAllocate(const QString& no, const QString& product, double price, double Q, const QString& supplier) {
  TQuery l;
  OpenQuery(l,
            QStringLiteral("select id, gl_djh, id2, coalesce(wf_sl,0)-coalesce(wf_shsl,0)-coalesce(wf_thsl,0) as free "
                           "from tzb_wfjgd where "
                           "g_sn=? and ghs_sn=? and wf_status=1 and coalesce(wf_shsl,0)+coalesce(wf_thsl,0)<coalesce(wf_sl,0) "
                           "order by gl_djh, id"),
            {product, supplier});
  const std::vector<QVariantList> lines = l.rows();
  const int n = int(lines.size());
  for (int i = 0; i < n && QtyExceeds(Q, 0); ++i) {
    const QVariantList& r = lines[size_t(i)];
    const double free = Num(r[3]);
    const double share = i == n - 1 ? Q : std::min(Q, free);  // the last line takes the rest
    ExecSql(QStringLiteral("update tzb_wfjgd set wf_flag='1', wf_shsl=coalesce(wf_shsl,0)+?, "
                           "wf_sfje=coalesce(wf_sfje,0)+? where id=?"),
            {share, share * price, r[0]});
    InsertRow("tzb_wfshlist", {{"g_sn", product}, {"gl_djh", no}, {"gl_djh2", r[1]}, {"id2", r[2]}, {"t_sl", share}});
    Q -= share;
  }
}

}  // namespace

void PostOutsourcingBulkReceipt(const QString& no) {
  Transaction tx;
  TQuery h;
  OpenQuery(h,
            QStringLiteral("select s.u_sn, s.ck_sn, s.ws_shrq, s.ws_kmmc, s.ws_note, s.ghs_sn, (select g.ghs_name from "
                           "tzb_ghsxx g where g.ghs_sn=s.ghs_sn order by g.id limit 1) as ghs_name, (select u.u_name from "
                           "tzb_user u where u.u_sn=s.u_sn order by u.id limit 1) as clerk_name, (select c.ck_name from "
                           "tzb_ckxx c where c.ck_sn=s.ck_sn order by c.id limit 1) as wh_name from tzb_wfshd s where "
                           "s.gl_djh=? and s.ws_status=1 order by s.id desc limit 1"),
            {no});
  if (h.eof()) throw AppError(QStringLiteral("单据%1不存在！").arg(no));
  const WfpostDoc d = wfpostReadDoc(h, no, QStringLiteral("ws_shrq"), QStringLiteral("ws_note"));
  wfpostReceiptMoney(d, h.text(QStringLiteral("ws_kmmc")), QStringLiteral("集中收货单"), QStringLiteral("集中收货单"));

  const QString month = d.D.left(7);
  MonthStockChange monthRow(d.wh, QStringLiteral("select g_sn from tzb_wfshd where gl_djh=?"), {no});
  TQuery r;
  OpenQuery(r,
            QStringLiteral("select s.g_sn, s.ws_sl, s.ws_cb, s.ws_zcb, s.ws_dj, s.a_name as row_op, ") + GoodsColumnsSql() +
                QStringLiteral(" from tzb_wfshd s left join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where "
                               "g2.g_sn=s.g_sn) where s.gl_djh=? order by s.id"),
            {no});
  int rows = 0;
  WfpostStockRows received;
  for (; !r.eof(); r.next()) {
    const QString g = r.text(QStringLiteral("g_sn"));
    const double q = r.num(QStringLiteral("ws_sl")), C = r.num(QStringLiteral("ws_cb")), V = r.num(QStringLiteral("ws_zcb"));
    received.add(d, wfpostLedgerRow(d, r, {"ws", g, C, q, V, r.text(QStringLiteral("row_op")), q, QString(), C}), g, q, C);
    ++rows;
  }
  received.write();
  RecalcDocumentStock(no, QStringLiteral("0"));
  RefreshGoodsAverages(received.moved);
  WriteLog(QStringLiteral("增加已审核集中收货单") + no + QStringLiteral("，共") + QString::number(rows) + QStringLiteral("种商品"));
  monthRow.apply(month);
  ExecSql(QStringLiteral("delete from tzb_wfshlist where gl_djh=?"), {no});
  TQuery a;
  OpenQuery(a, QStringLiteral("select g_sn, ws_dj, ws_sl, ghs_sn from tzb_wfshd where gl_djh=? order by id"), {no});
  for (; !a.eof(); a.next())
    wfpostAllocate(no, a.text(QStringLiteral("g_sn")), a.num(QStringLiteral("ws_dj")), a.num(QStringLiteral("ws_sl")),
                   a.text(QStringLiteral("ghs_sn")));
  if (FifoCosting()) {
    // A bulk receipt names no order line: its ledger rows link their own layers.
    ExecSql(QStringLiteral("update tzb_goodslist set id2=id where gl_djh=?"), {no});
    wfpostReceiptLayers(no, d.D);
  }
  tx.commit();
}

QStringList UnallocatedBulkProducts(const QString& no) {
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select s.g_sn from tzb_wfshd s where s.gl_djh=? and coalesce(s.ws_shbz,0)=1 and not exists "
                           "(select 1 from tzb_wfshlist a where a.gl_djh=s.gl_djh and a.g_sn=s.g_sn) order by s.id"),
            {no});
  QStringList out;
  for (const QVariantList& r : q.rows()) out << VariantText(r.value(0));
  return out;
}

// ------------------------------------------------------------------ material adjustments

QString OutsourcingAdjustmentRefusal(const QString& no) {
  TQuery h;
  OpenQuery(h, QStringLiteral("select ghs_sn, u_sn, ck_sn from tzb_wftzd where gl_djh=? order by id limit 1"), {no});
  if (h.eof()) return QStringLiteral("单据%1不存在！").arg(no);
  const QString ghs = h.text(QStringLiteral("ghs_sn")), clerk = h.text(QStringLiteral("u_sn")),
                wh = h.text(QStringLiteral("ck_sn"));
  const QString missing = wfpostMissingRow(no, {{kWfpostProcessor, ghs}, {kWfpostClerk, clerk}, {kWfpostWarehouse, wh}});
  if (!missing.isEmpty()) return missing;
  const QVariant v = wfpostFirst("select coalesce(p.pl_gsn,'') from tzb_wftzdpl p where p.gl_djh=? and not exists "
                                 "(select 1 from tzb_goods g where g.g_sn=p.pl_gsn) order by p.id limit 1",
                                 {no});
  if (!v.isNull()) return QStringLiteral("单据%1中的配料“%2”不存在，不能审核！").arg(no, VariantText(v));
  // Its rows stand with the orders they adjust: an order cancelled since the line was picked
  // (here or on another workstation) has nothing left to adjust, and its next cancel would not
  // know of them.
  const QVariant order = wfpostFirst("select coalesce(p.gl_djh2,'') from tzb_wftzdpl p where p.gl_djh=? and not exists (select 1 from "
                                     "tzb_wfjgd w where w.gl_djh=p.gl_djh2 and w.g_sn=p.g_sn and w.wf_status=1) order "
                                     "by p.id limit 1",
                                     {no});
  if (!order.isNull())
    return QStringLiteral("单据%1中的外发加工单%2不存在或未审核，不能审核！").arg(no, VariantText(order));
  // Material taken back comes from what the processor holds of it for the order's product.
  return wfpostTakeBackRefusal(no, false, QStringLiteral("不能审核！"));
}

QString OutsourcingAdjustmentCancelRefusal(const QString& no) {
  // The material the adjustment sent comes back into stock with the cancel: from what the
  // processor still holds of it, and not from under a later adjustment that took it back (that
  // take-back stood on this material; without it, the books would have the processor give back
  // what it did not have).
  TQuery sent;
  OpenQuery(sent, QStringLiteral("select gl_djh2, g_sn, pl_gsn from tzb_wftzdpl where gl_djh=? group by gl_djh2, g_sn, "
                                 "pl_gsn having sum(coalesce(pl_zsl,0))>0 order by min(id)"),
            {no});
  for (; !sent.eof(); sent.next()) {
    const QVariant later = wfpostFirst(
        "select a.gl_djh from tzb_wftzdpl a join tzb_wftzd h on h.gl_djh=a.gl_djh and h.wt_status=1 where a.gl_djh<>?1 "
        "and a.gl_djh2=?2 and a.g_sn=?3 and a.pl_gsn=?4 and coalesce(a.pl_zsl,0)<0 and (select min(g.id) from "
        "tzb_goodslist g where g.gl_djh=a.gl_djh)>(select min(g.id) from tzb_goodslist g where g.gl_djh=?1) order by "
        "a.id limit 1",
        {no, sent.field(QStringLiteral("gl_djh2")), sent.field(QStringLiteral("g_sn")), sent.field(QStringLiteral("pl_gsn"))});
    if (!later.isNull())
      return QStringLiteral("该单据审核之后外发调整单%1已退回配料“%2”，不能取消审核！")
          .arg(VariantText(later), sent.text(QStringLiteral("pl_gsn")));
  }
  return wfpostTakeBackRefusal(no, true, QStringLiteral("不能取消审核！"));
}

double OutsourcingShareQty(double exact) {
  // The nudge keeps a figure that is whole at the decimals but stored just below it (7 × 0.33
  // as 2.3099999…) from losing its last unit.
  const double scale = std::pow(10.0, Session().QtyDecimals);
  const double cut = std::floor(std::fabs(exact) * scale + 0.000001) / scale;
  return cut == 0.0 ? 0.0 : std::copysign(cut, exact);
}

QString OutsourcingMaterialHeldSql(const QString& order, const QString& product, const QString& material) {
  const QString sent = QStringLiteral(
      "coalesce((select sum(coalesce(s.pl_zsl,0)) from tzb_wfjgdpl s where s.gl_djh=%1 and s.g_sn=%2 and s.pl_gsn=%3 "
      "and coalesce(s.pl_note,'')<>'-99'),0)");
  const QString returned = QStringLiteral(
      "coalesce((select -sum(coalesce(r.pl_zsl,0)) from tzb_wfjgdpl r where r.gl_djh=%1 and r.g_sn=%2 and r.pl_gsn=%3 "
      "and r.pl_note='-99'),0)");
  const QString adjusted = QStringLiteral(
      "coalesce((select sum(coalesce(a.pl_zsl,0)) from tzb_wftzdpl a join tzb_wftzd h on h.gl_djh=a.gl_djh and "
      "h.wt_status=1 where a.gl_djh2=%1 and a.g_sn=%2 and a.pl_gsn=%3),0)");
  const QString ordered = QStringLiteral(
      "coalesce((select sum(coalesce(o.wf_sl,0)) from tzb_wfjgd o where o.gl_djh=%1 and o.g_sn=%2 and o.wf_status=1),0)");
  const QString received = QStringLiteral(
      "coalesce((select sum(coalesce(o.wf_shsl,0)) from tzb_wfjgd o where o.gl_djh=%1 and o.g_sn=%2 and o.wf_status=1),0)");
  auto at = [&](const QString& t) {
    return QStringLiteral("(") +
           (t.contains(QStringLiteral("%3")) ? QString(t).arg(order, product, material) : QString(t).arg(order, product)) +
           QStringLiteral(")");
  };
  // What the received products used is at the order's rate of material per product.
  return QStringLiteral("(%1+%2-%3-case when %4>0 then %1*1.0/%4*%5 else 0 end)")
      .arg(at(sent), at(adjusted), at(returned), at(ordered), at(received));
}

double OutsourcingMaterialHeld(const QString& order, const QString& product, const QString& material) {
  return QueryNumber(QStringLiteral("select ") +
                         OutsourcingMaterialHeldSql(QStringLiteral("?1"), QStringLiteral("?2"), QStringLiteral("?3")),
                     {order, product, material});
}

void PostOutsourcingAdjustment(const QString& no) {
  Transaction tx;
  TQuery h;
  OpenQuery(h,
            QStringLiteral("select d.*, (select g.ghs_name from tzb_ghsxx g where g.ghs_sn=d.ghs_sn order by g.id limit 1) "
                           "as ghs_name, (select u.u_name from tzb_user u where u.u_sn=d.u_sn order by u.id limit 1) as "
                           "clerk_name, (select c.ck_name from tzb_ckxx c where c.ck_sn=d.ck_sn order by c.id limit 1) as "
                           "wh_name from tzb_wftzd d where d.gl_djh=? and d.wt_status=1 order by d.id limit 1"),
            {no});
  if (h.eof()) throw AppError(QStringLiteral("单据%1不存在！").arg(no));
  const WfpostDoc d = wfpostReadDoc(h, no, QStringLiteral("wt_rq"), QStringLiteral("wt_note"));
  // Material sent leaves the adjustment's warehouse at its running cost there on the
  // adjustment's date, as every stock document's goods leave: the order's price is what the
  // material cost when the order went out, and booked now it would lose a value the stock
  // never held. Material taken back comes in at that running cost too: a "wt" row does not
  // re-weigh the average, so the stock gains what the average says, and the row books that.
  // The lines' value, and with it the cash and partner rows, follows (the operator types only
  // quantities). Priced per unit of material, the line's own unit value.
  PriceMaterialLinesAtRunningCost("tzb_wftzdpl", no, d.dateText, "", d.wh, MaterialUnitCost::PerMaterial);
  const double V = QueryNumber(QStringLiteral("select coalesce(sum(coalesce(pl_zcb,0)),0) from tzb_wftzdpl where gl_djh=?"), {no});
  // Payable and paid are equal: the processor's balance does not move.
  wfpostMoneyRows(d, QStringLiteral("现金"), V, V, QStringLiteral("外发配料调整"), QStringLiteral("外发配料调整"), QString());

  const QString month = d.D.left(7);
  EnsureMonthStockRows(month);
  MonthStockChanges monthRows({{d.wh, month}}, QStringLiteral("select pl_gsn as g_sn from tzb_wftzdpl where gl_djh=?"), {no});
  TQuery m;
  OpenQuery(m,
            QStringLiteral("select l.*, ") + GoodsColumnsSql() +
                QStringLiteral(" from tzb_wftzdpl l left join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 "
                               "where g2.g_sn=l.pl_gsn) where l.gl_djh=? order by l.id"),
            {no});
  int rows = 0;
  WfpostStockRows moved;  // material sent out (negative) or taken back
  for (; !m.eof(); m.next()) {
    const QString g = m.text(QStringLiteral("pl_gsn"));
    const double zsl = m.num(QStringLiteral("pl_zsl")), zcb = m.num(QStringLiteral("pl_zcb")), cb = m.num(QStringLiteral("pl_cb"));
    moved.add(d,
              wfpostLedgerRow(d, m,
                              {"wt", g, cb, -zsl, -zcb, m.text(QStringLiteral("a_name")), m.num(QStringLiteral("pl_sl")),
                               m.text(QStringLiteral("gl_djh2")), m.num(QStringLiteral("goods_pjjj"))},
                              {{"t_ph", QString()}, {"id2", m.field(QStringLiteral("id"))}}),
              g, -zsl, cb);
    ++rows;
  }
  moved.write();
  RecalcDocumentStock(no, QStringLiteral("0"));
  monthRows.apply();
  WriteLog(QStringLiteral("增加已审核外发调整单") + no + QStringLiteral("，共") + QString::number(rows) + QStringLiteral("种配料"));
  if (FifoCosting()) {
    ReleaseFifoLots(no);
    // Material sent out takes its layers; material taken back comes in as a layer of its own
    // (linked by the line's id, as its ledger row), which the adjustment's cancel deletes, so
    // that the open layers keep holding what the stock holds.
    ExecSql(QStringLiteral("delete from tzb_rklist where gl_djh=?"), {no});
    ConsumeFifoLotsOfRows(
        no, QStringLiteral("select pl_gsn, ?, pl_zsl, id from tzb_wftzdpl where gl_djh=? and pl_zsl>0 order by id"),
        {d.wh, no}, QStringLiteral("wt"), d.D);
    ExecSql(QStringLiteral("insert into tzb_rklist (gl_flag,gl_djh,gl_kdrq,g_sn,gl_dj,gl_sl,gl_zje,ck_sn,gl_sysl,gl_dqkc,"
                           "id2) select gl_flag,gl_djh,?,g_sn,gl_dj,gl_sl,gl_zje,ck_sn,gl_sl,0,id2 from tzb_goodslist "
                           "where gl_djh=? and gl_sl>0 order by id"),
            {d.D, no});
  }
  tx.commit();
}

QString ApproveOutsourcingAdjustment(qint64 headerId, const QString& approver) {
  Transaction tx;
  TQuery h;
  OpenQuery(h, QStringLiteral("select gl_djh, coalesce(wt_status,0) as st, wt_rq from tzb_wftzd where id=?"), {headerId});
  if (h.eof()) throw AppError(QStringLiteral("单据不存在，可能已被删除！"));
  const QString no = h.text(QStringLiteral("gl_djh"));
  if (h.integer(QStringLiteral("st")) == 1) throw AppError(DocApprovedMeanwhileText(no));
  const QString refusal = OutsourcingAdjustmentRefusal(no);
  if (!refusal.isEmpty()) throw AppError(refusal);
  RequireKnownPartner(QStringLiteral("tzb_wftzd"), headerId, no);
  wfpostRequireApprovable(no, h.text(QStringLiteral("wt_rq")), {"tzb_wftzdpl"});
  ExecSql(QStringLiteral("update tzb_wftzd set wt_status=1, wt_checker=?, wt_chkrq=? where id=?"),
          {approver, TodayText(), headerId});
  ExecSql(QStringLiteral("delete from tzb_wftzd where gl_djh=? and coalesce(wt_status,0)=0 and id<>?"), {no, headerId});
  Checkpoint("approved");
  PostOutsourcingAdjustment(no);
  tx.commit();
  return no;
}
