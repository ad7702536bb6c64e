#include "ledger/transferpost.h"

#include "base/datamodule.h"
#include "base/figures.h"
#include "base/rights.h"
#include "base/session.h"
#include "ledger/approval.h"
#include "ledger/dockinds.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"

using namespace posting;

namespace {

// The columns of a transfer's ledger rows, filled from the line b, its goods g and the
// values bound per direction (see InsertRows).
const char* const kLedgerCols =
    "gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gl_dj,gl_sl,gl_zje,gl_lr,gl_dzl,u_name,a_name,ck_sn,ck_name,"
    "ghs_sn,ghs_name,gg_name,color_name,gl_sysl,gl_fdmc,gl_dqkc,gl_kc,gl_pjjj,gl_kczje,gl_checker,gl_chkrq,"
    "gl_sqsl,gl_sqje,gl_note,gl_tax,gl_taxdj,gl_taxje,gl_je,gl_lsj";

// The value of one line as it leaves the source: its base quantity at the source's running
// cost at the document date.
struct TransferValue {
  QVariant lineId;
  double price;   // per base unit
  double amount;  // money decimals
};

// Values every line at the source's running cost, so that the source loses the goods at the
// average it keeps and the target receives that same value: a transfer moves value, it makes
// none. The document shows what the ledger books, except on the purchase-price basis, whose
// prices are only what the document shows and prints, and on the selling-price basis, whose
// amount is the selling value.
QList<TransferValue> ValueTransferLines(const QString& docNo, const QString& out, const QString& date) {
  const QString basis = Session().TransferPriceBasis;
  QList<TransferValue> values;
  QList<QVariantList> shown;
  // Every line's cost is read before any line is written, by one statement for the document.
  for (const QVariantList& r : GetRunningCostsOfRows(
           QStringLiteral("select id as i, g_sn as g, ? as w, coalesce(db_sl,0), coalesce(db_zsl,0) from tzb_dbsp "
                          "where gl_djh=?"),
           {out, docNo}, date)) {
    const double qty = Num(r.value(3)), baseQty = Num(r.value(4));
    const double cost = Num(r.value(5));
    const double amount = RoundMoney(cost * baseQty);
    values.push_back({r.value(0), cost, amount});
    shown << QVariantList{r.value(0), RoundMoney(cost * baseQty / qty), amount};
  }
  if (basis == QLatin1String("2")) return values;
  ExecWithRows(QStringLiteral("i,dj,zje"),
               basis == QLatin1String("1")
                   ? QStringLiteral("update tzb_dbsp set db_dj=v.dj from v where tzb_dbsp.id=v.i")
                   : QStringLiteral("update tzb_dbsp set db_dj=v.dj, db_zje=v.zje from v where tzb_dbsp.id=v.i"),
               shown);
  return values;
}

// One row per line, in line order, for one warehouse, by one statement for the lines. sign +1
// inbound, -1 outbound: the outbound amount is the inbound amount negated.
int InsertRows(const QList<TransferValue>& values, int sign, const QString& date, const QString& warehouse,
               const QString& warehouseName, const QString& partnerText, const QString& clerkName,
               const QString& approver, const QString& note) {
  const QString qty = sign > 0 ? QStringLiteral("coalesce(b.db_zsl,0)") : QStringLiteral("-coalesce(b.db_zsl,0)");
  const QString sql =
      QStringLiteral("insert into tzb_goodslist (") + QLatin1String(kLedgerCols) +
      QStringLiteral(") select 'db', b.gl_djh, ?, b.g_sn, g.g_name, g.g_jm, g.dw_name, v.p, ") + qty +
      QStringLiteral(", v.a, 0, 1, ?, b.a_name, ?, ?, '', ?, g.gg_name, g.color_name, b.db_sl, '', 0, 0, g.g_pjjj, 0, ?, ?, "
                     "0, 0, ?, 0, b.db_dj, 0, v.a, 0 from v join tzb_dbsp b on b.id=v.i join tzb_goods g on "
                     "g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=b.g_sn) order by v.k");
  QList<QVariantList> rows;
  for (const TransferValue& v : values) rows << QVariantList{v.lineId, v.price, sign * v.amount};
  return ExecWithRows(QStringLiteral("i,p,a"), sql, rows,
                      {date, clerkName, warehouse, warehouseName, partnerText, approver, TodayText(), note});
}

QString WarehouseName(const QString& docNo, const QString& warehouse) {
  const QVariant v = QueryValue(QStringLiteral("select ck_name from tzb_ckxx where ck_sn=? order by id limit 1"), {warehouse});
  if (v.isNull()) throw AppError(QStringLiteral("单据%1的仓库“%2”不存在，不能审核！").arg(docNo, warehouse));
  return VariantText(v);
}

// What the entry dialogs refuse, refused again: lines also arrive by pending-line edits,
// imports and a second program. A price stored as NaN reads back empty.
void RequireTransferLines(const QString& docNo, const QString& out, const QString& in) {
  if (out.compare(in, Qt::CaseInsensitive) == 0) throw AppError(QStringLiteral("调出仓库与调入仓库不能相同！"));
  TQuery l;
  OpenQuery(l, QStringLiteral("select db_sl, db_zsl, db_dj from tzb_dbsp where gl_djh=? order by id"), {docNo});
  for (const QVariantList& r : l.rows()) {
    if (!(Num(r.value(0)) > 0) || !(Num(r.value(1)) > 0))
      throw AppError(QStringLiteral("数量不能为0或负数，重新输入！"));
    RequireRealFigure(r.value(2).isNull() ? qQNaN() : Num(r.value(2)), QStringLiteral("单价"));
  }
}

}  // namespace

void PostStockTransfer(const QString& docNo, const QString& approver) {
  Transaction tx;
  TQuery h;
  OpenQuery(h,
            QStringLiteral("select * from tzb_kcdbd where gl_djh=? order by coalesce(db_status,0) desc, id desc limit 1"),
            {docNo});
  if (h.eof()) throw AppError(QStringLiteral("单据%1不存在！").arg(docNo));
  const QString out = h.text(QStringLiteral("ck_out"));
  const QString in = h.text(QStringLiteral("ck_in"));
  const QString date = h.text(QStringLiteral("db_dbrq"));
  const QString checker = approver.isEmpty() ? Session().CurOperatorName : approver;

  // The rows are written by joins; whatever a join would drop refuses the posting instead.
  const QString outName = WarehouseName(docNo, out);
  const QString inName = WarehouseName(docNo, in);
  const QVariant clerk = QueryValue(QStringLiteral("select u_name from tzb_user where u_sn=? order by id limit 1"),
                                    {h.field(QStringLiteral("u_sn"))});
  if (clerk.isNull())
    throw AppError(QStringLiteral("单据%1的经办人“%2”不存在，不能审核！").arg(docNo, h.text(QStringLiteral("u_sn"))));
  const QVariant unknown = QueryValue(QStringLiteral("select coalesce(l.g_sn,'') from tzb_dbsp l where l.gl_djh=? and not "
                                                     "exists (select 1 from tzb_goods g where g.g_sn=l.g_sn) order by l.id limit 1"),
                                      {docNo});
  if (!unknown.isNull())
    throw AppError(QStringLiteral("单据%1中的商品“%2”不存在，不能审核！").arg(docNo, VariantText(unknown)));
  RequireDocumentDate(docNo, date);
  KeepLineQuantities(QStringLiteral("tzb_dbsp"), {QStringLiteral("db_sl"), QStringLiteral("db_zsl")}, docNo);
  RequireTransferLines(docNo, out, in);

  const QString note = h.text(QStringLiteral("db_note"));
  const QString clerkName = VariantText(clerk);
  const QList<TransferValue> values = ValueTransferLines(docNo, out, date);
  // Goods coming in re-weigh the receiving warehouse's average: each warehouse's month row
  // moves by what the walk leaves in its ledger, not by the amounts moved.
  const QString month = Date10(date).left(7);
  const QString goodsSql = QStringLiteral("select g_sn from tzb_dbsp where gl_djh=?");
  MonthStockChange inMonth(in, goodsSql, {docNo}, month), outMonth(out, goodsSql, {docNo}, month);
  const int lines = InsertRows(values, +1, date, in, inName, QStringLiteral("调拨入库"), clerkName, checker, note);
  InsertRows(values, -1, date, out, outName, QStringLiteral("调拨出库"), clerkName, checker, note);
  Checkpoint("transfer.ledger");

  // The month rows exist before the stock moves.
  EnsureMonthStockRows(month);
  TQuery rows;
  OpenQuery(rows, QStringLiteral("select g_sn, ck_sn, gl_sl, gl_dj from tzb_goodslist where gl_djh=? and gl_flag='db' order by id"),
            {docNo});
  QList<StockChange> moves;
  for (const QVariantList& r : rows.rows()) {
    const double q = Num(r.value(2));
    moves.append({VariantText(r.value(0)), VariantText(r.value(1)), q, q, 0, Num(r.value(3))});
  }
  ChangeStocks(moves);
  Checkpoint("transfer.stock");

  RecalcDocumentStock(docNo, QStringLiteral("0"));
  inMonth.apply(month);
  outMonth.apply(month);
  Checkpoint("transfer.walk");
  WriteLog(QStringLiteral("增加已审核库存调拨单") + docNo + QStringLiteral("，共") + QString::number(lines) +
           QStringLiteral("种商品"));
  tx.commit();
}

QString ApproveStockTransfer(qint64 headerId, const QString& approver) {
  return ApproveDocument(
      QStringLiteral("DB"), headerId, approver, true, [approver](const QString& n) { PostStockTransfer(n, approver); },
      {QStringLiteral("ck_out"), QStringLiteral("ck_in")});
}
