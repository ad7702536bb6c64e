/*
 * Prices a stock transfer's lines, checks them against the source warehouse's stock and writes
 * them, by three routes. Picked goods go into the operator's rows in tzb_tempspxf2 until
 * TakeTransferStaging turns them into tzb_dbsp lines. The dialog route starts with
 * TransferLineStart, may pass through TransferUnitChanged and ends in SaveTransferLine, which
 * writes to either table. A scan is cut by ScannedTransferCode and then written straight to
 * tzb_dbsp by ScanTransferCode. The routes share the session's price basis and its setting for
 * stock below zero; goods, number, date and warehouse come from the caller's context.
 */
#include "inventory/transferlines.h"

#include "base/datamodule.h"
#include "base/prices.h"
#include "base/rights.h"
#include "base/session.h"
#include "document/barcode.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "document/docspec.h"
#include "document/staging.h"
#include "inventory/stocklines.h"
#include "inventory/transfer.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "platform/dialogs.h"

using posting::InsertRow;
using posting::QtyExceeds;
using posting::RoundTo;

namespace {

const QString kShortRefused = QStringLiteral("调拨数量不能大于库存数量，重新输入！");
const QString kShortAsk = QStringLiteral("调拨数量不能大于库存数量，调拨后将产生负库存，继续调拨吗?");
const QString kNoEntryRight = QStringLiteral("您没有权限进行库存调拨！");

bool ZeroStockMayGoOut() { return IsTrueText(Session().AllowZeroStockOut); }

// The goods' own purchase and selling price and base unit.
TTransferUnit BaseUnit(const QString& goods) {
  // The factor keeps its default of 1, as the stored prices already apply to this unit. Ordering
  // by id with limit 1 settles on the oldest row if a goods code occurs twice.
  TQuery g;
  OpenQuery(g, QStringLiteral("select dw_name, g_jj, g_sj from tzb_goods where g_sn=? order by id limit 1"), {goods});
  TTransferUnit u;
  u.unit = g.text(QStringLiteral("dw_name"));
  u.purchase = g.num(QStringLiteral("g_jj"));
  u.selling = g.num(QStringLiteral("g_sj"));
  return u;
}

// The extra unit of the goods chosen by where ("dw_name=?" or "g_sptm=?"), when there is one.
bool ExtraUnit(const QString& goods, const QString& where, const QString& value, TTransferUnit* u) {
  // The condition is joined into the SQL text, so it must be a fixed string with exactly one
  // placeholder; the value itself is bound after the goods code. When no row matches, u is left
  // untouched, and both callers rely on that to keep the base unit they loaded beforehand.
  TQuery d;
  OpenQuery(d,
            QStringLiteral("select dw_name, g_zhxs, g_jj, g_sj from tzb_goodsdw where g_sn=? and ") + where +
                QStringLiteral(" order by id limit 1"),
            {goods, value});
  if (d.eof()) return false;
  u->unit = d.text(QStringLiteral("dw_name"));
  u->factor = posting::UnitFactor(d.num(QStringLiteral("g_zhxs")));
  u->purchase = d.num(QStringLiteral("g_jj"));
  u->selling = d.num(QStringLiteral("g_sj"));
  return true;
}

double Stock(const QString& warehouse, const QString& goods) { return GetStockQty(warehouse, goods).toDouble(); }

// Writes a draft or pending line's values.
// The columns a changed line writes (for WriteStockDocLine).
QString LineSets(double qty, double price, double amount, double selling, double baseQty, const QString& unit,
                 const QString& barcode, const QString* op, QVariantList& p) {
  // The order of the placeholders here must match the order in which the values are appended
  // below, since they are bound by position. With op given, the operator becomes one more column
  // at the end of both.
  QString sql = QStringLiteral("db_sl=?, db_dj=?, db_zje=?, db_sj=?, db_zsl=?, dw_name=?, g_sptm=?");
  p << qty << price << amount << selling << baseQty << unit << barcode;
  if (op) {
    sql += QStringLiteral(", a_name=?");
    p << *op;
  }
  return sql;
}

}  // namespace

TransferBasis CurrentTransferBasis() {
  const QString& b = Session().TransferPriceBasis;
  if (b == QLatin1String("1")) return TransferBasis::Selling;
  if (b == QLatin1String("2")) return TransferBasis::Purchase;
  return TransferBasis::Cost;
}

// An empty name, the base unit's own name, extra units switched off or an unknown extra unit all
// give the base unit with factor 1.
TTransferUnit TransferUnitOf(const QString& goods, const QString& unitName) {
  TTransferUnit u = BaseUnit(goods);
  if (unitName.isEmpty() || unitName == u.unit || !IsTrueText(Session().ExtraUnitsEnabled)) return u;
  ExtraUnit(goods, QStringLiteral("dw_name=?"), unitName, &u);
  return u;
}

// The purchase price already belongs to the chosen unit, so the factor is not applied to it. The
// cost price is per base unit and has to be scaled: a cost of 2.5 and a factor of 12 start the
// line at 30. Only the first ten characters of the date are used, which drops a time part.
double TransferStartPrice(const QString& goods, const TTransferUnit& u, const QString& warehouse, const QString& date) {
  if (CurrentTransferBasis() == TransferBasis::Purchase) return u.purchase;
  return GetCostPrice(goods, warehouse, date.left(10)) * u.factor;
}

// With basis Selling the line keeps its cost price while its amount is taken from the selling
// price: price 8, selling 12 and quantity 3 give 36, and 24 under the other two bases.
double TransferQuickAmount(double price, double selling, double qty) {
  const double a = (CurrentTransferBasis() == TransferBasis::Selling ? selling : price) * qty;
  return IsTrueText(Session().TotalsDecimalsOn) ? RoundTo(a, posting::TotalsDecimals()) : a;
}

double TransferDialogAmount(double price, double selling, double qty) {
  const double a = (CurrentTransferBasis() == TransferBasis::Selling ? selling : price) * qty;
  return IsTrueText(Session().TotalsDecimalsOn) ? RoundTo(a, posting::TotalsDecimals())
                                                : RoundTo(a, Session().MoneyDecimals);
}

// ---------------------------------------------------------------- the picker

bool CheckDefaultQty(double qty) {
  if (qty > 0) return true;
  ShowInfo(QStringLiteral("默认添加数量必须大于0！"));
  return false;
}

namespace {

// The stock question of one add action: asked (or refused) once; afterwards its answer
// decides for every goods item short of stock.
bool StockAllows(double stock, double qty, StockAnswer* answer) {
  // The order of these tests matters. Goods with enough stock pass even after a refusal, and an
  // earlier yes covers later shortages without asking again. With quantity 5 and stocks 10, 3, 8
  // and 2, the question comes once, at 3; a yes takes four goods, a no takes the first and third.
  if (!QtyExceeds(qty, stock) || *answer == StockAnswer::Accepted) return true;
  if (*answer == StockAnswer::Refused) return false;
  if (!ZeroStockMayGoOut()) {
    ShowInfo(kShortRefused);
    *answer = StockAnswer::Refused;
    return false;
  }
  *answer = AskYesNo(kShortAsk) ? StockAnswer::Accepted : StockAnswer::Refused;
  return *answer == StockAnswer::Accepted;
}

// Staged goods start in the base unit, so the quantity and the base quantity are the same figure.
// The stock check must come before this call, as nothing is checked here.
void InsertStaged(const TTransferContext& c, const QString& goods, double typedQty) {
  const double qty = posting::KeptQty(typedQty);
  const TTransferUnit u = BaseUnit(goods);
  const double price = TransferStartPrice(goods, u, c.warehouse, c.date);
  InsertRow("tzb_tempspxf2",
            {{"g_sn", goods},
             {"ts_dj", price},
             {"ts_sl", qty},
             {"ts_zje", TransferQuickAmount(price, u.selling, qty)},
             {"ts_dzl", u.selling},
             {"ts_zsl", qty},
             {"dw_name", u.unit},
             {"g_sptm", QueryScalar(QStringLiteral("select g_sptm from tzb_goods where g_sn=? order by id limit 1"), {goods})},
             {"a_name", Op()}});
}

}  // namespace

// The caller keeps the answer for the length of one add action and starts the next action with
// NotAsked. The quantity is not checked for being above 0 here; CheckDefaultQty has to run first.
bool QuickStageTransfer(const TTransferContext& c, const QString& goods, double stock, double qty, StockAnswer* answer) {
  if (!StockAllows(stock, qty, answer)) return false;
  InsertStaged(c, goods, qty);
  return true;
}

int StageTransferRows(const TTransferContext& c, const QList<TTransferPickRow>& rows, double qty) {
  if (rows.size() > kMaxTransferBatch) {
    ShowInfo(QStringLiteral("批量添加不能超过300行！"));
    return 0;
  }
  if (!CheckDefaultQty(qty)) return 0;
  // The questions first, then the rows in one transaction.
  StockAnswer answer = StockAnswer::NotAsked;
  // Collecting the accepted goods first means that no transaction is open while a dialog waits for
  // the operator.
  QStringList taken;
  for (const TTransferPickRow& r : rows)
    if (StockAllows(r.stock, qty, &answer)) taken << r.goods;
  Transaction tx;
  for (const QString& g : taken) InsertStaged(c, g, qty);
  tx.commit();
  return int(taken.size());
}

// With byClass the class code has to be bound twice after the warehouse, once for its length and
// once for the comparison. The code 01 therefore matches the classes 01 and 0105.
QString TransferPickerGoodsSql(bool byClass) {
  return QStringLiteral("select g.*, k.kc_sl, k.ck_sn, k.kc_cbj from tzb_kcsp k join tzb_goods g on g.g_sn=k.g_sn "
                        "where k.ck_sn=? and coalesce(g.g_jy,0)=0 and g.g_sn<>'00000000'") +
         (byClass ? QStringLiteral(" and substr(coalesce(g.gc_sn,''),1,length(?))=? order by g.g_sn desc")
                  : QStringLiteral(" order by k.id"));
}

// Joining on the lowest id of a goods code keeps one result row per staged row even if the code is
// stored twice, and the left join keeps staged rows whose goods are no longer found.
QString TransferStagingSql() {
  return QStringLiteral("select t.*, g.g_name, g.gg_name, g.color_name from tzb_tempspxf2 t left join tzb_goods g on "
                        "g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=t.g_sn) where t.a_name=? and coalesce(t.w_key,'')=qw_wkey() order by t.id");
}

// The copy step receives the number to write under from TakeStagingInto, so it must use that one
// and not c.number. Inserting in id order carries the staging order over to the lines, and
// clearing within the same step keeps the rows from being handed over twice. The staged ts_dzl,
// the selling price, becomes db_sj.
QString TakeTransferStaging(const TTransferContext& c) {
  const TDocSpec& spec = TransferDocSpec();
  const auto copy = [](const QString& number) {
    ExecSql(QStringLiteral("insert into tzb_dbsp (gl_djh, db_sl, g_sn, a_name, db_dj, db_zje, db_sj, db_zsl, dw_name, g_sptm) "
                           "select ?, ts_sl, g_sn, a_name, ts_dj, ts_zje, ts_dzl, ts_zsl, dw_name, g_sptm from tzb_tempspxf2 "
                           "where a_name=? and coalesce(w_key,'')=qw_wkey() order by id"),
            {number, Op()});
    ClearStaging();
  };
  return TakeStagingInto(spec, c.pending, c.number, c.date, copy);
}

// ---------------------------------------------------------------- the line dialog

TTransferLineValues TransferLineStart(TransferLineMode mode, const TTransferContext& c, const QString& goods,
                                      qint64 rowId) {
  TTransferLineValues v;
  v.goods = goods;
  v.rowId = rowId;
  if (mode == TransferLineMode::StagedAdd) {
    const TTransferUnit u = BaseUnit(goods);
    v.unit = u.unit;
    v.price = TransferStartPrice(goods, u, c.warehouse, c.date);
    v.selling = u.selling;
  } else {
    const bool staged = mode == TransferLineMode::StagedModi;
    TQuery r;
    // The aliases give both tables the same column names, so one block of reads serves staged rows
    // and document lines. If the row is gone, the goods passed in and the default figures remain.
    OpenQuery(r,
              staged ? QStringLiteral("select g_sn, ts_sl as sl, ts_dj as dj, ts_dzl as sj, dw_name from tzb_tempspxf2 where ") + posting::OwnWorkRowById()
                     : QStringLiteral("select g_sn, db_sl as sl, db_dj as dj, db_sj as sj, dw_name from tzb_dbsp where id=?"),
              {rowId});
    if (!r.eof()) {
      v.goods = r.text(QStringLiteral("g_sn"));
      v.qty = r.num(QStringLiteral("sl"));
      v.price = r.num(QStringLiteral("dj"));
      v.selling = r.num(QStringLiteral("sj"));
      v.unit = r.text(QStringLiteral("dw_name"));
    }
  }
  v.stock = Stock(c.warehouse, v.goods);
  return v;
}

// Quantity and stock stay as they are. The factor is not kept in the values; SaveTransferLine
// looks it up again from the unit's name.
TTransferLineValues TransferUnitChanged(const TTransferLineValues& v, const TTransferContext& c, const QString& unit) {
  TTransferLineValues n = v;
  const TTransferUnit u = TransferUnitOf(v.goods, unit);
  n.unit = unit;
  n.selling = u.selling;
  n.price = TransferStartPrice(v.goods, u, c.warehouse, c.date);
  return n;
}

bool SaveTransferLine(TransferLineMode mode, const TTransferContext& c, const TTransferLineValues& typed) {
  TTransferLineValues v = typed;
  // The quantity is brought to its stored form before the checks, so they judge the figure that
  // will be written.
  v.qty = posting::KeptQty(typed.qty);
  if (const QString r = posting::LineFiguresRefusal(
          v.qty, QStringLiteral("数量"), {{v.price, QStringLiteral("单价")}, {v.selling, QStringLiteral("销售价")}});
      !r.isEmpty()) {
    ShowInfo(r);
    return false;
  }
  const TDocSpec& spec = TransferDocSpec();
  if (mode == TransferLineMode::Pending && !CheckPendingLineRight(spec)) return false;
  const int md = Session().MoneyDecimals;
  // The amount is worked out from the rounded prices so that it agrees with the stored ones: with
  // two money decimals, 1.236 becomes 1.24, and ten pieces come to 12.40, not 12.36.
  const double p = RoundTo(v.price, md), s = RoundTo(v.selling, md);
  const double k = IsTrueText(Session().ExtraUnitsEnabled) ? GetUnitFactor(v.goods, v.unit) : 1;
  const QString barcode = GetUnitBarcode(v.goods, v.unit);
  // Stock is counted in base units, so the quantity is scaled first: 2 of a unit with factor 12
  // need 24 and exceed a stock of 20. The comparison uses the stock the dialog showed, not a fresh
  // reading.
  if (QtyExceeds(v.qty * k, v.stock)) {
    if (!ZeroStockMayGoOut()) {
      ShowInfo(kShortRefused);
      return false;
    }
    if (!AskYesNo(kShortAsk)) return false;
  }
  const double a = TransferDialogAmount(p, s, v.qty);
  switch (mode) {
    case TransferLineMode::Entry:
    case TransferLineMode::Pending:
      // The lambda is handed the operator pointer by WriteStockDocLine, and LineSets adds the
      // operator column only when that pointer is set.
      return WriteStockDocLine(spec, mode == TransferLineMode::Pending, c.number, QStringLiteral("tzb_dbsp"), v.rowId,
                               [&](const QString* op, QVariantList& values) {
                                 return LineSets(v.qty, p, a, s, posting::KeptBaseQty(v.qty, k), v.unit, barcode, op, values);
                               });
    case TransferLineMode::StagedAdd:
      InsertRow("tzb_tempspxf2", {{"g_sn", v.goods},
                                  {"ts_dj", p},
                                  {"ts_sl", v.qty},
                                  {"ts_zje", a},
                                  {"ts_dzl", s},
                                  {"a_name", Op()},
                                  {"ts_zsl", posting::KeptBaseQty(v.qty, k)},
                                  {"dw_name", v.unit},
                                  {"g_sptm", barcode}});
      return true;
    case TransferLineMode::StagedModi:
      // The operator and w_key conditions limit the update to the operator's own staging row, even
      // if the id belongs to another.
      ExecSql(QStringLiteral("update tzb_tempspxf2 set ts_dj=?, ts_sl=?, ts_zje=?, ts_dzl=?, ts_zsl=?, dw_name=?, g_sptm=? "
                             "where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"),
              {p, v.qty, a, s, posting::KeptBaseQty(v.qty, k), v.unit, barcode, v.rowId, Op()});
      return true;
  }
  return true;
}

// ---------------------------------------------------------------- barcode entry

QString ScannedTransferCode(const QString& text) {
  // The cut is at the full-width comma, so an ordinary comma stays part of the code. A text that
  // begins with the full-width one gives an empty code, which ScanTransferCode ignores.
  const QString t = text.trimmed();
  const qsizetype cut = t.indexOf(QStringLiteral("，"));
  return cut < 0 ? t : t.left(cut);
}

TTransferScan ScanTransferCode(const TTransferContext& c, const QString& code, bool refuseDuplicates) {
  TTransferScan res;
  res.number = c.number;
  if (code.isEmpty()) return res;
  const TDocSpec& spec = TransferDocSpec();
  const TScanStart start = CheckScannedCode(spec, code, c.number, c.warehouse, refuseDuplicates, kNoEntryRight);
  res.clearField = start.clearField;
  if (!start.go) return res;
  const QString goods = start.match.goods;
  TTransferUnit u = BaseUnit(goods);
  // A code that belongs to an extra unit replaces the unit, factor and prices; otherwise the base
  // unit stays.
  if (IsTrueText(Session().ExtraUnitsEnabled)) ExtraUnit(goods, QStringLiteral("g_sptm=?"), code, &u);
  // A scan adds one unit, so the base quantity needed is the factor itself: 12 for a unit of
  // twelve.
  if (QtyExceeds(u.factor, Stock(c.warehouse, goods))) {
    if (!ZeroStockMayGoOut()) {
      ShowInfo(QStringLiteral("库存数量小于出库数量，不能出库！"));
      return res;
    }
    if (!AskYesNo(QStringLiteral("库存数量小于出库数量，调拨后将产生负库存，继续调拨??"))) return res;
  }
  const double price = TransferStartPrice(goods, u, c.warehouse, c.date);
  // The line must go under the number passed to the lambda, which may differ from c.number; the
  // caller continues with res.number.
  res.number = AddUnderNumber(spec, c.number, c.date, [&](const QString& number) {
    // When scans accumulate, a nonzero id means an existing line was raised and no new one is
    // needed. Zero falls through to the insert, which sets the id of the new line.
    if (IsTrueText(Session().ScanAccumulates) &&
        (res.lineId = AccumulateScannedLine(spec, number, goods, code, u.factor)) != 0)
      return;
    res.lineId = InsertRow("tzb_dbsp", {{"gl_djh", number},
                                        {"g_sn", goods},
                                        {"db_sl", 1},
                                        {"db_dj", price},
                                        {"db_zje", TransferQuickAmount(price, u.selling, 1)},
                                        {"db_sj", u.selling},
                                        {"db_zsl", posting::KeptBaseQty(1, u.factor)},
                                        {"dw_name", u.unit},
                                        {"g_sptm", code},
                                        {"a_name", Op()}});
  });
  res.added = true;
  res.clearField = true;
  return res;
}
