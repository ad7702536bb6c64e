/*
 * Loads a sales, order, return or gift line for editing, builds the queries behind its two
 * reference lists, and writes the confirmed line back. Reading and writing branch on the same mode
 * and kind: staging rows are tested for first, then returns, and what remains goes to the order or
 * sale table. A confirmed line passes from StoreSalesLine, which settles quantities and refusals,
 * either to a staging or return helper or to its own update. Results travel in plain structs,
 * while settings and the operator come from the shared session. Each bound list must keep the
 * order of the placeholders in its SQL.
 */
#include "sales/spxsselelogic.h"

#include "platform/workkey.h"
#include "base/datamodule.h"
#include "base/prices.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docpending.h"
#include "document/linegate.h"
#include "document/docspec.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "sales/returndoc.h"
#include "sales/salesdoc.h"
#include "sales/xsdd.h"

// Both conditions are needed: the session's setting must read as true and the operator must hold
// the permission.
bool SaleCostEditable() {
  const TSessionState& s = Session();
  return IsTrueText(s.AllowSaleCostEdit) && s.CanChangeSaleCost;
}

// The result is built in layers, with later ones overwriting earlier ones: goods data, then stock
// and current cost, then either the defaults of a new line or the values of the stored row. The
// struct's own defaults (quantity 1, discount 1, the rest 0) show through wherever no layer sets a
// field.
TSalesLineStart OpenSalesLine(const TSalesLineContext& ctx, bool costFieldVisible) {
  TSalesLineStart st;
  const TSessionState& s = Session();
  {
    TQuery g;
    OpenQuery(g, QStringLiteral("select g_name, gg_name, dw_name, g_sccs, color_name, g_bz, g_lsj, g_jj from tzb_goods "
                                "where g_sn=?"),
              {ctx.goodsSn});
    // Goods that are not found leave the texts empty and both prices 0; the steps below still run.
    if (!g.eof()) {
      st.goodsName = g.text(QStringLiteral("g_name"));
      st.spec = g.text(QStringLiteral("gg_name"));
      st.baseUnit = g.text(QStringLiteral("dw_name"));
      st.maker = g.text(QStringLiteral("g_sccs"));
      st.colour = g.text(QStringLiteral("color_name"));
      st.note = g.text(QStringLiteral("g_bz"));
      st.retail = g.num(QStringLiteral("g_lsj"));
      st.purchasePrice = g.num(QStringLiteral("g_jj"));
    }
  }
  st.stock = GetStockQty(ctx.warehouseSn, ctx.goodsSn).toDouble();
  st.baseCost = GetCostPrice(ctx.goodsSn, ctx.warehouseSn, ctx.date);
  // The base unit is the starting value, so a stored row with an empty unit name falls back to it
  // further down.
  st.unit = st.baseUnit;
  // Only a gift being added stops here, with price and tax at 0. An existing gift line goes on and
  // is read from its row like other lines.
  if (ctx.kind == SalesLineKind::Gift && (ctx.mode == SalesLineMode::New || ctx.mode == SalesLineMode::StagedAdd))
    return st;  // no price, no tax
  // A new line takes nothing from the row in ctx.lineId, even though New already has one to write
  // to. Its retail price stays the one read from the goods.
  if (ctx.mode == SalesLineMode::New || ctx.mode == SalesLineMode::StagedAdd) {
    st.taxRate = s.DefaultTaxRate.toDouble();
    st.price = GetCustomerPrice(ctx.customerSn, ctx.goodsSn).toDouble();
    return st;
  }
  // A staging row carries the same values as a line under its own column names.
  const bool staged = ctx.mode == SalesLineMode::StagedModi;
  TQuery l;
  // The aliases give the staging and return columns the names of the sale columns, so one block
  // below can read whichever query ran. Columns a return lacks are supplied as constants. A
  // staging row must also match the operator and the work key, where a null key counts as empty.
  if (staged)
    OpenQuery(l, QStringLiteral("select ts_dj as ls_dj, ts_dzl as ls_dzl, ts_sl as ls_sl, ts_tax as ls_tax, "
                                "ts_taxdj as ls_taxdj, ts_lsj as ls_lsj, t_ddh, dw_name, ts_note as ls_bz, "
                                "ts_bz2 as ls_bz2, ts_cbj2 as ls_cbj2 from tzb_tempspxf2 where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"),
              {ctx.lineId, s.CurOperatorName});
  else if (ctx.kind == SalesLineKind::Return)
    OpenQuery(l, QStringLiteral("select th_dj as ls_dj, th_dzl as ls_dzl, th_sl as ls_sl, th_tax as ls_tax, "
                                "th_taxdj as ls_taxdj, th_lsj as ls_lsj, '' as t_ddh, dw_name, th_bz as ls_bz, "
                                "'' as ls_bz2, 0 as ls_cbj2 from tzb_xsthsp where id=?"),
              {ctx.lineId});
  else
    OpenQuery(l,
              QStringLiteral("select ls_dj, ls_dzl, ls_sl, ls_tax, ls_taxdj, ls_lsj, t_ddh, dw_name, ls_bz, ls_bz2, "
                             "ls_cbj2 from ") +
                  (ctx.kind == SalesLineKind::Order ? QStringLiteral("tzb_xssp") : QStringLiteral("tzb_lsxssp")) +
                  QStringLiteral(" where id=?"),
              {ctx.lineId});
  // A row that has vanished is not reported here: the caller gets the goods data with quantity 1
  // and price 0. The missing row is noticed when the line is stored.
  if (l.eof()) return st;
  st.price = l.num(QStringLiteral("ls_dj"));
  st.discount = l.num(QStringLiteral("ls_dzl"));
  st.qty = l.num(QStringLiteral("ls_sl"));
  st.taxRate = l.num(QStringLiteral("ls_tax"));
  st.taxPrice = l.num(QStringLiteral("ls_taxdj"));
  // The line's own retail price replaces the one from the goods, so a later change to the goods
  // does not alter what an old line shows.
  st.retail = l.num(QStringLiteral("ls_lsj"));
  st.orderNo = l.text(QStringLiteral("t_ddh"));
  if (!l.text(QStringLiteral("dw_name")).isEmpty()) st.unit = l.text(QStringLiteral("dw_name"));
  st.remark = l.text(QStringLiteral("ls_bz"));
  st.remark2 = l.text(QStringLiteral("ls_bz2"));
  // With the field hidden, baseCost keeps the current cost fetched above instead of the cost saved
  // with the line.
  if (costFieldVisible) st.baseCost = l.num(QStringLiteral("ls_cbj2"));
  return st;
}

// With baseUnit set, the unit name is ignored and the goods' main customer price is asked for.
double SalesUnitPrice(const QString& customerSn, const QString& goodsSn, const QString& unit, bool baseUnit) {
  return (baseUnit ? GetCustomerPrice(customerSn, goodsSn) : GetCustomerUnitPrice(customerSn, goodsSn, unit)).toDouble();
}

// The base unit's retail price is in the goods row itself; each extra unit has its own row, found
// by goods and unit name.
double SalesUnitRetail(const QString& goodsSn, const QString& unit, bool baseUnit) {
  if (baseUnit) return QueryNumber(QStringLiteral("select g_lsj from tzb_goods where g_sn=?"), {goodsSn});
  return QueryNumber(QStringLiteral("select g_lsj from tzb_goodsdw where g_sn=? and dw_name=?"), {goodsSn, unit});
}

// The setting works in reverse: a "no" widens the list to all customers. The comparison is exact,
// so an empty text or "false" in lower case still limits it to the one customer.
bool HistoryOfAllCustomers() {
  const QString v = Session().ShowCustomerHistory;
  return v == QStringLiteral("0") || v == QStringLiteral("False");
}

// The customer placeholder exists only when allCustomers is false, so the same flag must be given
// to SalesLineHistoryParams or the bound values will not match the text. Both variants return the
// same eight columns in the same order, letting one grid show either. g_lsj is the goods' present
// retail price, not the one stored with the line.
QString SalesLineHistorySql(bool allCustomers, int limit, SalesLineKind kind) {
  // Orders have no status condition here, so orders awaiting approval are listed too.
  if (kind == SalesLineKind::Order)
    return QStringLiteral(
               "select d.ls_xsrq, l.gl_djh, l.ls_dj, l.ls_dzl, l.ls_sl, l.ls_zje, g.g_lsj, k.kh_name from tzb_xssp l "
               "join tzb_xsd d on d.gl_djh=l.gl_djh left join tzb_khxx k on k.kh_sn=d.kh_sn "
               "left join tzb_goods g on g.g_sn=l.g_sn where l.g_sn=?") +
           (allCustomers ? QString() : QStringLiteral(" and d.kh_sn=?")) + QStringLiteral(" order by l.id desc limit ") +
           QString::number(limit);
  // The status test sits in an inner join, which drops lines whose document is missing or not
  // approved. The customer and goods joins are left joins, so a line stays listed when either
  // record is gone.
  return QStringLiteral(
             "select d.ls_xsrq, l.gl_djh, l.ls_dj, l.ls_dzl, l.ls_sl, l.ls_zje, g.g_lsj, k.kh_name from tzb_lsxssp l "
             "join tzb_lsxsd d on d.gl_djh=l.gl_djh and d.ls_status=1 "
             "left join tzb_khxx k on k.kh_sn=d.kh_sn left join tzb_goods g on g.g_sn=l.g_sn "
             "where l.g_sn=?") +
         (allCustomers ? QString() : QStringLiteral(" and d.kh_sn=?")) +
         QStringLiteral(" order by l.gl_djh desc, l.id desc limit ") + QString::number(limit);
}

// Goods first, customer second, as the placeholders appear. With allCustomers false the same list
// also fits SalesQuotationSql.
QVariantList SalesLineHistoryParams(const TSalesLineContext& ctx, bool allCustomers) {
  QVariantList p{ctx.goodsSn};
  if (!allCustomers) p << ctx.customerSn;
  return p;
}

// The limit applies after sorting, so with 15 quotations oldestFirst yields numbers 1 to 10, not
// the latest ten turned round.
QString SalesQuotationSql(bool oldestFirst) {
  return QStringLiteral(
             "select b.kb_bjrq, b.kb_bj, g.g_jj, g.g_sj, u.u_name, b.kb_note from tzb_khbj b "
             "left join tzb_user u on u.u_sn=b.u_sn left join tzb_goods g on g.g_sn=b.g_sn "
             "where b.g_sn=? and b.kh_sn=? order by b.id") +
         (oldestFirst ? QString() : QStringLiteral(" desc")) + QStringLiteral(" limit 10");
}

namespace {

// Writes a confirmed line into the operator's staging rows: a new row, or the row edited.
bool StoreStagedLine(const TSalesLineContext& ctx, const TLineStored& v, const TSalesLineTexts& t, QString* message) {
  const TSessionState& s = Session();
  // One list of column and value pairs feeds both the insert and the update, so a column added
  // here reaches both and cannot lose its value.
  QList<QPair<QString, QVariant>> cols = {
      {"ts_dj", v.price},         {"ts_sl", v.qty},
      {"ts_zje", v.total},        {"ts_dzl", v.discount},
      {"ts_je", v.amount},        {"ts_tax", v.taxRate},
      {"ts_taxdj", v.taxPrice},   {"ts_taxje", v.taxAmount},
      {"ts_lsj", t.retail},       {"ts_zsl", v.baseQty},
      {"dw_name", t.unit},        {"g_sptm", GetUnitBarcode(ctx.goodsSn, t.unit)},
      {"t_ddh", SanitizeName(t.orderNo.trimmed())},
      {"ts_cbj", v.unitCost},     {"ts_zcb", v.costAmount},
      {"ts_cbj2", v.baseCost},    {"ts_zhdj", v.factor},
      {"ts_note", SanitizeName(t.remark.trimmed())},
      {"ts_bz2", SanitizeText(t.remark2.trimmed())}};
  if (message) message->clear();
  if (ctx.mode == SalesLineMode::StagedAdd) {
    // These columns identify the row and its owner and are set only on insert. An update leaves
    // them alone, so editing a staged gift keeps its gift mark.
    cols << QPair<QString, QVariant>{"g_sn", ctx.goodsSn} << QPair<QString, QVariant>{"a_name", s.CurOperatorName}
         << QPair<QString, QVariant>{"w_key", CurrentWorkKey()}
         << QPair<QString, QVariant>{"t_zp", ctx.kind == SalesLineKind::Gift ? kGiftMark : QString()} << QPair<QString, QVariant>{"t_ph", QString()}
         << QPair<QString, QVariant>{"gl_djh2", QString()};
    QStringList names, marks;
    QVariantList p;
    for (const auto& c : cols) {
      names << c.first;
      marks << QStringLiteral("?");
      p << c.second;
    }
    ExecSql(QStringLiteral("insert into tzb_tempspxf2 (%1) values (%2)").arg(names.join(','), marks.join(',')), p);
    return true;
  }
  QStringList sets;
  QVariantList p;
  for (const auto& c : cols) {
    sets << c.first + QStringLiteral("=?");
    p << c.second;
  }
  // The row id and operator are bound last because the where clause follows the set list.
  p << ctx.lineId << s.CurOperatorName;
  // No row changed means the id is gone or the row belongs to another operator or work key; either
  // way the user is told it was deleted.
  if (ExecSql(QStringLiteral("update tzb_tempspxf2 set %1 where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()").arg(sets.join(',')), p) > 0)
    return true;
  if (message) *message = QStringLiteral("该商品已被删除！");
  return false;
}

}  // namespace

namespace {

// Writes a confirmed line of a customer return, a draft line or a line of a pending return.
bool StoreReturnLine(const TSalesLineContext& ctx, const TLineStored& v, const TSalesLineTexts& t, QString* message) {
  // The sixteen assignments and the sixteen values below match by position, so a column must be
  // added at the same place in both.
  const QString sets = QStringLiteral(
      "th_dj=?, th_sl=?, th_dzl=?, th_bz=?, th_zje=?, th_je=?, th_tax=?, th_taxdj=?, th_taxje=?, "
      "th_lsj=?, th_zsl=?, dw_name=?, g_sptm=?, th_cbj=?, th_zcb=?, g_zhxs=?");
  const QVariantList p{v.price,     v.qty,      v.discount,      SanitizeText(t.remark.trimmed()),
                       v.total,     v.amount,   v.taxRate,       v.taxPrice,
                       v.taxAmount, t.retail,   v.baseQty,       t.unit,
                       GetUnitBarcode(ctx.goodsSn, t.unit),      v.unitCost,
                       v.costAmount, v.factor};
  const TDocSpec& spec = SalesReturnDocSpec();
  const TLineScope scope = TLineScope::Of(ctx.mode == SalesLineMode::Pending, ctx.pendingNumber);
  // The update is wrapped so that a pending document can have it run by ChangePendingDocLine,
  // while a draft runs it directly. It captures locals by reference and must not outlive this
  // call.
  auto write = [&] { return GatedLineUpdate(spec, spec.lineTable(), scope, ctx.lineId, sets, p) > 0; };
  if (message) message->clear();
  // A pending return's line stays its document's, whoever edits it (see the sales lines).
  if (ctx.mode == SalesLineMode::Pending) {
    // This returns false with an empty message, so a caller should not expect a text for every
    // failure.
    if (!CheckPendingLineRight(spec)) return false;
    return ChangePendingDocLine(spec, ctx.pendingNumber, write);
  }
  if (!HasRight(spec.rights.module, spec.rights.entry)) {
    if (message) *message = spec.texts.noRightLineEdit;
    return false;
  }
  if (write()) return true;
  if (message) *message = QStringLiteral("该商品已被删除！");
  return false;
}

}  // namespace

// Only the quantities are adjusted here; price, amounts and cost are stored as passed in. The
// refusal check comes before the branches, so staging rows, returns, orders and sales all go
// through it.
bool StoreSalesLine(const TSalesLineContext& ctx, const TLineStored& typed, const TSalesLineTexts& t, QString* message) {
  TLineStored v = typed;
  v.qty = posting::KeptQty(typed.qty);
  // The base quantity is derived from the kept quantity, not the typed one, so the two stored
  // columns agree. For example, 2 units with a factor of 12 give 24 base units.
  v.baseQty = posting::KeptBaseQty(v.qty, v.factor);
  if (const QString r = StoredLineRefusal(v); !r.isEmpty()) {
    if (message) *message = r;
    return false;
  }
  // The mode is tested before the kind, because a picker's row lives in the staging table whatever
  // document it is meant for.
  if (ctx.mode == SalesLineMode::StagedAdd || ctx.mode == SalesLineMode::StagedModi)
    return StoreStagedLine(ctx, v, t, message);
  if (ctx.kind == SalesLineKind::Return) return StoreReturnLine(ctx, v, t, message);
  const TSessionState& s = Session();
  const QString remark = t.remark.trimmed();
  QString sql = QStringLiteral(
      "ls_dj=?, ls_sl=?, ls_zje=?, ls_dzl=?, ls_je=?, ls_tax=?, ls_taxdj=?, ls_taxje=?, ls_lsj=?, "
      "ls_cksl=?, ls_zsl=?, dw_name=?, g_sptm=?, t_ddh=?, ls_cbj=?, ls_zcb=?, ls_cbj2=?, g_zhxs=?, ls_bz=?, ls_bz2=?");
  // The values follow the twenty assignments above one for one. The tenth, ls_cksl, is in line
  // units: a sale of 5 stores 0 when goods issue is enabled and 5 otherwise, while an order stores
  // 5 in both cases.
  QVariantList p{v.price,
                 v.qty,
                 v.total,
                 v.discount,
                 v.amount,
                 v.taxRate,
                 v.taxPrice,
                 v.taxAmount,
                 t.retail,
                 // An order line counts as delivered in full until its order is approved.
                 IsTrueText(s.GoodsIssueEnabled) && ctx.kind != SalesLineKind::Order ? 0.0 : v.qty,
                 v.baseQty,
                 t.unit,
                 GetUnitBarcode(ctx.goodsSn, t.unit),
                 SanitizeName(t.orderNo.trimmed()),
                 v.unitCost,
                 v.costAmount,
                 v.baseCost,
                 v.factor,
                 ctx.mode == SalesLineMode::New ? SanitizeText(remark) : SanitizeName(remark),
                 SanitizeText(t.remark2.trimmed())};
  // Extra assignments are appended to the text and the values together, which keeps the positions
  // aligned. t_zp and g_tmbz are literals and bind nothing.
  if (ctx.mode == SalesLineMode::New) {
    sql += QStringLiteral(", ls_zhje=?, t_zp='', g_tmbz=''");
    p << v.price;
  }
  // A pending document's line stays the document's whoever edits it: under the editing
  // operator's name it would look like that operator's unsaved draft, which approval moves
  // to a number of its own instead of posting it.
  if (ctx.mode == SalesLineMode::New) {
    sql += QStringLiteral(", a_name=?");
    p << s.CurOperatorName;
  }
  // The spec decides the table and the rights used below. Orders have their own; sales and gifts
  // share the sales spec.
  const TDocSpec& spec = ctx.kind == SalesLineKind::Order ? SalesOrderSpec() : SalesDocSpec();
  const TLineScope scope = TLineScope::Of(ctx.mode == SalesLineMode::Pending, ctx.pendingNumber);
  auto write = [&] { return GatedLineUpdate(spec, spec.lineTable(), scope, ctx.lineId, sql, p) > 0; };
  if (message) message->clear();
  // The right is checked when the line is written, whatever opened the editor.
  if (ctx.mode == SalesLineMode::Pending) {
    if (!CheckPendingLineRight(spec)) return false;  // shows its refusal
    return ChangePendingDocLine(spec, ctx.pendingNumber, write);
  }
  // Only new and draft lines reach this check, which needs the entry right of the chosen
  // document's module.
  if (!HasRight(spec.rights.module, spec.rights.entry)) {
    if (message)
      *message = ctx.kind == SalesLineKind::Order ? QStringLiteral("您没有权限进行销售订单操作！") : QStringLiteral("您没有权限进行商品销售！");
    return false;
  }
  if (write()) return true;
  if (message) *message = QStringLiteral("该商品已被删除！");
  return false;
}

// The result holds at most one check, and the quantity is tested before the stock. Writing !(qty >
// 0) also refuses a value that is not a number, which qty <= 0 would let pass.
QList<TLineCheck> GiftLineChecks(double qty, double stock) {
  if (!(qty > 0)) return {{TLineCheck::Refuse, kGiftQtyNotPositive}};
  // Taking exactly the stock is allowed: with 5 in stock, 5 passes and 6 leads to the question or
  // the refusal.
  if (qty <= stock) return {};
  if (IsTrueText(Session().AllowZeroStockOut))
    return {{TLineCheck::Ask, QStringLiteral("库存数量小于销售数量，销售后将产生负库存，继续销售吗?")}};
  return {{TLineCheck::Refuse, kGiftNoStock}};
}

// The quantity is settled first so that the cost amount belongs to the quantity that is stored. A
// factor of 1 makes line and base quantity the same.
TLineStored GiftLineValues(const TSalesLineContext& ctx, double typedQty) {
  const double qty = posting::KeptQty(typedQty);
  TLineStored v;
  v.qty = v.baseQty = qty;
  v.discount = 1;
  v.factor = 1;
  // Only the first ten characters are passed on, which drops a time of day following a yyyy-MM-dd
  // date.
  v.unitCost = v.baseCost = GetCostPrice(ctx.goodsSn, ctx.warehouseSn, ctx.date.left(10));
  const double cost = v.unitCost * qty;
  // At a unit cost of 3.333, 3 pieces cost 9.999; with totals rounded to two decimals 10.00 is
  // stored, otherwise 9.999 stays.
  v.costAmount = IsTrueText(Session().TotalsDecimalsOn) ? posting::RoundTo(cost, posting::TotalsDecimals()) : cost;
  return v;
}
