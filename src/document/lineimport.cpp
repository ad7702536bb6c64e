#include "document/lineimport.h"

#include <cmath>

#include "base/datamodule.h"
#include "base/figures.h"
#include "base/numbering.h"
#include "base/prices.h"
#include "base/session.h"
#include "document/docnumber.h"
#include "document/docspec.h"
#include "document/linegate.h"
#include "ledger/dockinds.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"

namespace {

// A figure of a staged row as the list shows it: one that is no real figure (its row refused)
// is kept empty, since the data module binds none.
QVariant StagedFigure(double v) { return IsRealFigure(v) ? QVariant(v) : QVariant(); }


bool IsSales(LineImportKind k) { return k == LineImportKind::Sales || k == LineImportKind::SalesOrder; }

QString Cell(const QStringList& row, int pos) {
  QString t = row.value(pos);
  t.replace(QChar(0x3000), QLatin1Char(' '));
  return t.trimmed();
}

// A cell as a number; full-width digits, signs and point count as their ASCII forms.
bool Number(const QString& text, double* v) {
  QString t = text;
  for (QChar& c : t) {
    const ushort u = c.unicode();
    if (u >= 0xFF10 && u <= 0xFF19) c = QChar(u - 0xFF10 + '0');
    else if (u == 0xFF0E) c = QLatin1Char('.');
    else if (u == 0xFF0D) c = QLatin1Char('-');
  }
  bool ok = false;
  const double d = t.toDouble(&ok);
  if (!ok || !std::isfinite(d)) return false;
  *v = d;
  return true;
}

// A quantity cell as the entry dialog's field would keep it (at the quantity decimals): a
// workbook's 1.2345 is the line's 1.23, and a figure that is 0 there is refused as 0.
bool ImportedQty(const QString& text, double* v) {
  if (!Number(text, v)) return false;
  *v = posting::KeptQty(*v);
  return true;
}

// Rounds half away from zero; RoundTo gives the small nudge, away from zero on either side.
double R(double x, int places) { return posting::RoundTo(x, places); }

// The staged rows that the import writes: checked again inside the import's transaction with
// the line editor's rules, since the staging rows may have changed since the dialog showed them
// (or reached the import without it). A count may be 0; every other quantity is above 0.
void RequireImportableFigures(LineImportKind kind) {
  const QString importable = QStringLiteral("a_name=? and coalesce(w_key,'')=qw_wkey() and ghs_sn in ('0','1')");
  TCursor q(QStringLiteral("select ts_sl, ts_dj, ts_zje, typeof(ts_sl) in ('integer','real') from tzb_tempspxf2 where ") +
                importable + QStringLiteral(" order by id"),
            {Op()});
  while (q.next()) {
    // No quantity, or a text that is none: as the editor, which takes numbers alone, refuses it.
    if (!q.int64(3)) throw AppError(RealFigureRefusal(std::nan(""), QStringLiteral("数量")));
    RequireRealFigure(q.num(0), QStringLiteral("数量"));
    RequireRealFigure(q.num(1), QStringLiteral("单价"));
    RequireRealFigure(q.num(2), QStringLiteral("金额"));
    if (kind == LineImportKind::Stocktaking && q.num(0) < 0) throw AppError(QStringLiteral("数量不能为负数！"));
  }
  if (kind != LineImportKind::Stocktaking)
    posting::RequirePositiveQuantities(QStringLiteral("tzb_tempspxf2"), QStringLiteral("ts_sl"), importable, {Op()},
                              posting::kQtyZeroOrNegative);
}

int MoneyPlaces() { return Session().MoneyDecimals; }
int TotalPlaces() {
  const TSessionState& s = Session();
  return IsTrueText(s.TotalsDecimalsOn) ? s.TotalsDecimals.toInt() : s.MoneyDecimals;
}

}  // namespace

QString LineImportTemplate(LineImportKind kind) {
  if (kind == LineImportKind::Stocktaking) return QStringLiteral("库存盘点模板.xlsx");
  if (kind == LineImportKind::Requisition) return QStringLiteral("部门领用单模板.xlsx");
  return IsSales(kind) ? QStringLiteral("商品销售单模板.xlsx") : QStringLiteral("采购进货单模板.xlsx");
}

QStringList LineImportHeaders(LineImportKind kind) {
  switch (kind) {
    case LineImportKind::Sales:
      return {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单价"), QStringLiteral("折扣"),
              QStringLiteral("数量"), QStringLiteral("备注"), QStringLiteral("订单号")};
    case LineImportKind::SalesOrder:
      return {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单价"), QStringLiteral("折扣"),
              QStringLiteral("数量"), QStringLiteral("备注")};
    case LineImportKind::PurchaseReceipt:
      return {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单价"), QStringLiteral("数量"),
              QStringLiteral("批号")};
    case LineImportKind::Stocktaking:
      return {QStringLiteral("盘点数量"), QStringLiteral("商品编号")};
    case LineImportKind::Requisition:
      return {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("数量"), QStringLiteral("备注")};
    case LineImportKind::PurchaseOrder:
    case LineImportKind::ProductionReceipt:
      break;
  }
  return {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("单价"), QStringLiteral("数量"),
          QStringLiteral("备注")};
}

void ClearImportLines() { ExecSql(QStringLiteral("delete from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey()"), {Op()}); }

namespace {

// Counted quantities: every check runs in order and the last one that fails names the row.
// A count that is no number and a goods already on the document are marked too, so that the
// rows after them are still read and the document never holds one goods twice.
TLineImportCount StageCountLines(const ExcelRows& sheet, const TLineImportTarget& t) {
  TLineImportCount n;
  Transaction tx;
  ClearImportLines();
  sheet.forEach([&](const QStringList& row) {
    ++n.read;
    const QString qtyText = Cell(row, 0), code = Cell(row, 1);
    QString note = QStringLiteral("可顺利导入");
    bool ok = true;
    auto fail = [&](const char* text) {
      note = QString::fromUtf8(text);
      ok = false;
    };
    double qty = 0;
    const bool numeric = !qtyText.isEmpty() && ImportedQty(qtyText, &qty);
    if (qtyText.isEmpty()) fail("数量不能为空");
    else if (!numeric) fail("数量必须为数字");
    else if (qty < 0) fail("数量不能为负数");
    else if (!IsRealFigure(qty)) fail("数量不是有效的数值");
    const bool known = !QueryValue(QStringLiteral("select 1 from tzb_goods where g_sn=? limit 1"), {code}).isNull();
    if (!known) fail("商品编号不正确");
    if (!QueryValue(QStringLiteral("select 1 from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey() and g_sn=? limit 1"), {Op(), code}).isNull())
      fail("商品不能重复盘点");
    if (!QueryValue(QStringLiteral("select 1 from tzb_kcpdsp where gl_djh=? and g_sn=? limit 1"), {t.number, code}).isNull())
      fail("商品已在盘点单中，不能重复盘点");
    TQuery k;
    OpenQuery(k, QStringLiteral("select coalesce(kc_sl,0) as sl, coalesce(kc_zsl,0) as zsl, coalesce(kc_cbj,0) as cbj from "
                                "tzb_kcsp where g_sn=? and ck_sn=? order by id limit 1"),
              {code, t.warehouse});
    // An unknown code has no stock row either; its wrong code is the reason worth naming.
    if (known && k.eof()) fail("当前仓库中不存在该商品");
    if (!ok) ++n.failed;
    const bool stocked = !k.eof();
    ExecSql(QStringLiteral("insert into tzb_tempspxf2 (w_key, g_sn, ts_sl, ts_zje, ts_dj, ts_je, ts_dzl, ts_note, ghs_sn, a_name) "
                           "values (qw_wkey(), ?,?,?,?,?,1,?,?,?)"),
            {code, numeric ? StagedFigure(qty) : QVariant(),
             stocked ? k.num(QStringLiteral("sl")) : 0.0, stocked ? k.num(QStringLiteral("cbj")) : 0.0,
             stocked ? k.num(QStringLiteral("zsl")) : 0.0, note, ok ? QStringLiteral("0") : QStringLiteral("2"), Op()});
    return true;
  });
  tx.commit();
  return n;
}

// Requisition and production receipt lines: every check runs and the last failing one names
// the row. A quantity or cost that is no number and a cell longer than its column mark the
// row too, so that the rows after it are still read and nothing half-fits the line table.
TLineImportCount StageProductionLines(LineImportKind kind, const ExcelRows& sheet, const TLineImportTarget& t) {
  const bool requisition = kind == LineImportKind::Requisition;
  const int m = MoneyPlaces(), mt = TotalPlaces();
  TLineImportCount n;
  Transaction tx;
  ClearImportLines();
  sheet.forEach([&](const QStringList& row) {
    ++n.read;
    const QString code = Cell(row, 0), name = Cell(row, 1);
    const QString costText = requisition ? QString() : Cell(row, 2);
    const QString qtyText = Cell(row, requisition ? 2 : 3), remark = Cell(row, requisition ? 3 : 4);
    TQuery g;
    OpenQuery(g, QStringLiteral("select g_sn, dw_name, g_sptm from tzb_goods where g_sn=? order by id limit 1"), {code});
    if (g.eof())
      OpenQuery(g, QStringLiteral("select g_sn, dw_name, g_sptm from tzb_goods where g_name=? order by id limit 1"), {name});
    const bool found = !g.eof();
    const QString sn = found ? g.text(QStringLiteral("g_sn")) : QString();
    QString note = QStringLiteral("可顺利导入");
    bool ok = true;
    auto fail = [&](const QString& text) {
      note = text;
      ok = false;
    };
    if (!found) fail(QStringLiteral("商品不存在"));
    if (code.size() > 32) fail(QStringLiteral("商品编号不能超过32个字符"));
    double qty = 0;
    if (qtyText.isEmpty()) fail(QStringLiteral("数量不能为空"));
    else if (!ImportedQty(qtyText, &qty)) fail(QStringLiteral("数量必须为数字"));
    else if (qty <= 0) fail(QStringLiteral("数量不能为零或负数"));
    else if (!IsRealFigure(qty)) fail(QStringLiteral("数量不是有效的数值"));
    double cost = 0;
    if (!costText.isEmpty() && !Number(costText, &cost)) fail(QStringLiteral("单价必须为数字"));
    else if (!IsRealFigure(cost) || !IsRealFigure(cost * qty)) fail(QStringLiteral("金额不是有效的数值"));
    if (remark.size() > 64) fail(QStringLiteral("备注不能超过64个字符"));
    if (!ok) ++n.failed;
    if (requisition) cost = ok ? GetCostPrice(sn, t.warehouse, t.date) : 0;
    const double amount = requisition ? R(cost * qty, mt) : R(R(cost, m) * qty, mt);
    ExecSql(QStringLiteral("insert into tzb_tempspxf2 (w_key, g_sn, ts_dj, ts_sl, ts_zsl, ts_zje, ts_zhdj, ts_dzl, ts_note, ghs_sn, "
                           "a_name, dw_name, g_sptm, t_ph) values (qw_wkey(), ?,?,?,?,?,1,?,?,?,?,?,?,?)"),
            {sn, ok ? cost : 0.0, StagedFigure(qty), StagedFigure(qty), ok ? amount : 0.0, ok ? 0 : 2, note,
             ok ? QStringLiteral("0") : QStringLiteral("2"), Op(), found ? g.text(QStringLiteral("dw_name")) : QString(),
             found ? g.text(QStringLiteral("g_sptm")) : QString(), ok ? remark : remark.left(64)});
    return true;
  });
  tx.commit();
  return n;
}

}  // namespace

TLineImportCount StageImportLines(LineImportKind kind, const ExcelRows& sheet, const TLineImportTarget& t) {
  if (kind == LineImportKind::Stocktaking) return StageCountLines(sheet, t);
  if (kind == LineImportKind::Requisition || kind == LineImportKind::ProductionReceipt)
    return StageProductionLines(kind, sheet, t);
  const bool sales = IsSales(kind);
  const int m = MoneyPlaces(), mt = TotalPlaces();
  double taxRate = 0;
  if (kind == LineImportKind::Sales && !Number(Session().DefaultTaxRate.trimmed(), &taxRate)) taxRate = 0;
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  TLineImportCount n;
  Transaction tx;
  ClearImportLines();
  sheet.forEach([&](const QStringList& row) {
    ++n.read;
    const QString code = Cell(row, 0), name = Cell(row, 1), priceText = Cell(row, 2);
    const QString discountText = sales ? Cell(row, 3) : QString();
    const QString qtyText = Cell(row, sales ? 4 : 3), remark = Cell(row, sales ? 5 : 4);
    const QString orderRef = kind == LineImportKind::Sales ? Cell(row, 6) : QString();

    // The goods item: by code, else the first by name; the sales kinds only take goods
    // stocked in the document's warehouse.
    TQuery g;
    const QString stocked =
        sales ? QStringLiteral(" and exists (select 1 from tzb_kcsp k where k.g_sn=g.g_sn and k.ck_sn=?)") : QString();
    const QString pick = QStringLiteral("select g.g_sn, g.dw_name, g.g_sptm, g.g_lsj, g.g_jy from tzb_goods g where g.%1=?") +
                         stocked + QStringLiteral(" order by g.id limit 1");
    QVariantList params = {code};
    if (sales) params << t.warehouse;
    OpenQuery(g, pick.arg(QStringLiteral("g_sn")), params);
    if (g.eof()) {
      params[0] = name;
      OpenQuery(g, pick.arg(QStringLiteral("g_name")), params);
    }
    const bool found = !g.eof();
    const QString sn = found ? g.text(QStringLiteral("g_sn")) : QString();

    // Every check runs; the last one that fails gives the reason.
    QString note = QStringLiteral("可顺利导入");
    bool ok = true;
    auto fail = [&](const char* text) {
      note = QString::fromUtf8(text);
      ok = false;
    };
    if (!found) fail("商品不存在");
    // What the sales pickers never offer: the pseudo goods of discounts and round-offs, and
    // forbidden goods.
    if (found && sales && sn == kPseudoGoodsSn) fail("系统内置商品不能导入");
    else if (found && sales && g.flag(QStringLiteral("g_jy"))) fail("商品已禁用");
    double qty = 0;
    if (qtyText.isEmpty()) fail("数量不能为空");
    else if (!ImportedQty(qtyText, &qty)) fail("数量必须为数字");
    else if (qty <= 0) fail("数量不能为零或负数");
    else if (!IsRealFigure(qty)) fail("数量不是有效的数值");
    double price = 0;
    if (kind == LineImportKind::SalesOrder && priceText.isEmpty()) fail("单价不能为空");
    else if (!priceText.isEmpty() && !Number(priceText, &price)) fail("单价必须为数字");
    else if (kind == LineImportKind::SalesOrder && price <= 0) fail("单价不能为零或负数");
    else if (price < 0) fail("单价不能为负数");
    else if (!IsRealFigure(price)) fail("单价不是有效的数值");
    double discount = 1;
    if (sales && (!Number(discountText, &discount) || discount == 0)) discount = 1;
    // The line editor's discount checks: a rate below 0, or below the minimum sale discount.
    if (sales && discount < 0) fail("打折率错误");
    else if (sales && discount < Session().MinSaleDiscount.trimmed().toDouble()) fail("打折率不能低于最低折扣");
    else if (sales && !IsRealFigure(discount)) fail("打折率不是有效的数值");
    // Each figure real and their product too: the line's amount is stored as well.
    if (ok && !IsRealFigure(qty * price * (sales ? discount * (1 + std::fabs(taxRate) / 100) : 1)))
      fail("金额不是有效的数值");
    if (!ok) ++n.failed;
    if (kind == LineImportKind::Sales && ok && price == 0) {
      double customerPrice = 0;
      if (Number(GetCustomerPrice(t.customer, sn), &customerPrice)) price = customerPrice;
    }
    const double cost = sales && ok ? GetCostPrice(sn, t.warehouse, t.date) : 0;

    const double p = R(price, m);
    if (sales) {
      const double pd = R(p * discount, m);
      const double pt = R(p * (1 + taxRate / 100), m), ptd = R(discount * pt, m);
      const bool order = kind == LineImportKind::SalesOrder;
      ExecSql(QStringLiteral("insert into tzb_tempspxf2 (w_key, g_sn, ts_dj, ts_dzl, ts_sl, ts_zsl, ts_taxdj, ts_tax, ts_je, "
                             "ts_taxje, ts_zje, ts_lsj, ts_cbj, ts_cbj2, ts_zcb, ts_zhdj, dw_name, g_sptm, t_ph, t_ddh, "
                             "t_zp, ts_note, ghs_sn, a_name) values (qw_wkey(), ?,?,?,?,?,?,?,?,?,?,?,?,?,?,1,?,?,?,?,'',?,?,?)"),
              {sn, StagedFigure(p), StagedFigure(discount), StagedFigure(qty), StagedFigure(qty),
               StagedFigure(order ? p : pt), order ? 0.0 : taxRate, StagedFigure(R(qty * pd, mt)),
               StagedFigure(order ? 0.0 : R(qty * (ptd - pd), mt)),
               StagedFigure(order ? R(qty * pd, mt) : R(qty * ptd, mt)), found ? g.num(QStringLiteral("g_lsj")) : 0.0, cost,
               cost, StagedFigure(R(qty * cost, mt)),
               found ? g.text(QStringLiteral("dw_name")) : QString(), found ? g.text(QStringLiteral("g_sptm")) : QString(),
               remark.left(64), orderRef.left(32), note, ok ? QStringLiteral("0") : QStringLiteral("2"), Op()});
    } else {
      ExecSql(QStringLiteral("insert into tzb_tempspxf2 (w_key, g_sn, ts_dj, ts_sl, ts_zje, ts_dzl, ts_note, ghs_sn, a_name, "
                             "dw_name, g_sptm, t_ph, t_scrq) values (qw_wkey(), ?,?,?,?,?,?,?,?,?,?,?,?)"),
              {sn, StagedFigure(price), StagedFigure(qty), StagedFigure(R(p * qty, mt)), ok ? 0 : 2, note, ok ? QStringLiteral("0") : QStringLiteral("2"), Op(),
               found ? g.text(QStringLiteral("dw_name")) : QString(), found ? g.text(QStringLiteral("g_sptm")) : QString(),
               remark.left(64), today});
    }
    return true;
  });
  tx.commit();
  return n;
}

void ImportLinesSql(QString* sql, QVariantList* params) {
  *sql = QStringLiteral("select t.id, t.ghs_sn as mark, t.g_sn, g.g_name, t.dw_name, g.gg_name, g.color_name, t.ts_dj, "
                        "t.ts_sl, t.ts_note from tzb_tempspxf2 t left join tzb_goods g on g.g_sn=t.g_sn "
                        "where t.a_name=? and coalesce(t.w_key,'')=qw_wkey() order by t.id");
  *params = {Op()};
}

QString ImportStagedDraftLines(LineImportKind kind, const TLineImportTarget& t, int* written) {
  TDocSpec spec;
  FillSpecFromKind(spec, kind == LineImportKind::Requisition ? QStringLiteral("LY") : QStringLiteral("SC"));
  const QString op = Op();
  int n = 0;
  const QString number = AddUnderNumber(spec, t.number, t.date, [&](const QString& no) {
    RequireImportableFigures(kind);
    if (kind == LineImportKind::Requisition)
      n = ExecSql(QStringLiteral("insert into tzb_bmlysp (gl_djh, ly_sl, ly_dj, ly_zje, g_sn, a_name, ly_flag, t_ph, gl_djh2, "
                                 "g_zhxs, ly_zsl, dw_name, g_sptm) select ?, ts_sl, ts_dj, ts_zje, g_sn, ?, 1, t_ph, '', 1, "
                                 "ts_zsl, dw_name, g_sptm from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey() and ghs_sn in ('0','1') order by id"),
                  {no, op, op});
    else
      n = ExecSql(QStringLiteral("insert into tzb_scrksp (gl_djh, sc_dj, sc_sl, sc_zje, g_sn, a_name, sc_flag, sc_bz) select ?, "
                                 "ts_dj, ts_sl, ts_zje, g_sn, ?, 1, t_ph from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey() and ghs_sn in "
                                 "('0','1') order by id"),
                  {no, op, op});
    ClearImportLines();
  });
  if (written) *written = n;
  return number;
}

namespace {

// The kinds whose lines go under a number of the trade documents' own (the stocktaking count
// goes under the number its window chose).
QString TradeKindPrefix(LineImportKind kind) {
  switch (kind) {
    case LineImportKind::Sales: return QStringLiteral("XS");
    case LineImportKind::SalesOrder: return QStringLiteral("XD");
    case LineImportKind::PurchaseReceipt: return QStringLiteral("CJ");
    case LineImportKind::PurchaseOrder: return QStringLiteral("CD");
    default: return {};
  }
}

}  // namespace

int ImportStagedLines(LineImportKind kind, const TLineImportTarget& t, QString* importedNumber) {
  if (kind == LineImportKind::Requisition || kind == LineImportKind::ProductionReceipt) {
    int n = 0;
    const QString number = ImportStagedDraftLines(kind, t, &n);
    if (importedNumber) *importedNumber = number;
    return n;
  }
  const TSessionState& s = Session();
  const QString op = Op();
  Transaction tx;
  RequireImportableFigures(kind);
  int written = 0;
  const auto write = [&](const QString& number) {
  switch (kind) {
    case LineImportKind::Sales:
    case LineImportKind::SalesOrder: {
      const bool order = kind == LineImportKind::SalesOrder;
      const bool later = !order && IsTrueText(s.GoodsIssueEnabled);
      written = ExecSql(
          QStringLiteral("insert into %1 (gl_djh, g_sn, a_name, ls_dj, ls_sl, ls_zsl, ls_dzl, ls_zje, ls_zhje, ls_je, "
                         "ls_tax, ls_taxdj, ls_taxje, ls_lsj, ls_cksl, dw_name, g_sptm, ls_cbj, ls_zcb, ls_cbj2, g_zhxs, "
                         "ls_bz, t_ddh, t_ph, t_zp, g_tmbz) select ?, g_sn, ?, ts_dj, ts_sl, ts_zsl, ts_dzl, ts_zje, "
                         "ts_zje, ts_je, ts_tax, ts_taxdj, ts_taxje, ts_lsj, case when ? then 0 else ts_sl end, dw_name, "
                         "g_sptm, ts_cbj, ts_zcb, ts_cbj2, 1, t_ph, coalesce(t_ddh,''), '', '', '' from tzb_tempspxf2 "
                         "where a_name=? and coalesce(w_key,'')=qw_wkey() and ghs_sn in ('0','1') order by id")
              .arg(order ? QStringLiteral("tzb_xssp") : QStringLiteral("tzb_lsxssp")),
          {number, op, later ? 1 : 0, op});
      break;
    }
    case LineImportKind::PurchaseReceipt:
    case LineImportKind::PurchaseOrder: {
      const bool receipt = kind == LineImportKind::PurchaseReceipt;
      written = ExecSql(
          QStringLiteral("insert into %1 (%2, g_sn, a_name, jh_dj, jh_sl, jh_zje, jh_je, jh_tax, jh_taxdj, jh_taxje, "
                         "jh_rksl, jh_zsl, dw_name, g_sptm, jh_dzl, jh_bz, t_scrq, g_tmbz) select ?, g_sn, ?, ts_dj, "
                         "ts_sl, ts_zje, ts_zje, 0, ts_dj, 0, case when ? then 0 else ts_sl end, ts_sl, dw_name, g_sptm, "
                         "1, t_ph, %3, '' from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey() and ghs_sn in ('0','1') order by id")
              .arg(receipt ? QStringLiteral("tzb_jhsp") : QStringLiteral("tzb_cgsp"),
                   receipt ? QStringLiteral("j_sn") : QStringLiteral("gl_djh"),
                   receipt ? QStringLiteral("''") : QStringLiteral("t_scrq")),
          {number, op, IsTrueText(s.GoodsReceiptEnabled) ? 1 : 0, op});
      break;
    }
    case LineImportKind::Requisition:
    case LineImportKind::ProductionReceipt:
      break;  // handled above
    case LineImportKind::Stocktaking: {
      // The difference value at the totals decimals, whether or not they are switched on.
      TQuery q;
      OpenQuery(q, QStringLiteral("select g_sn, coalesce(ts_sl,0) as sl, coalesce(ts_zje,0) as book, coalesce(ts_dj,0) as dj, "
                                  "coalesce(ts_je,0) as zsl from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey() and ghs_sn='0' order by id"),
                {op});
      for (; !q.eof(); q.next()) {
        const double count = q.num(QStringLiteral("sl")), book = q.num(QStringLiteral("book")), dj = q.num(QStringLiteral("dj"));
        ExecSql(QStringLiteral("insert into tzb_kcpdsp (gl_djh, g_sn, pd_sl, kc_sl, a_name, pd_dj, pd_zje, kc_zsl) "
                               "values (?,?,?,?,?,?,?,?)"),
                {number, q.text(QStringLiteral("g_sn")), count, book, op, dj,
                 R((count - book) * dj, posting::TotalsDecimals()), q.num(QStringLiteral("zsl"))});
        ++written;
      }
      break;
    }
  }
  };
  QString number = t.number;
  const QString prefix = TradeKindPrefix(kind);
  if (prefix.isEmpty()) {
    // A count's lines go under the number its window chose, while that is still its draft.
    TDocSpec spec;
    FillSpecFromKind(spec, QStringLiteral("PD"));
    if (!NumberInGate(spec, TLineScope::Draft(number), number)) throw AppError(LineGateRefusedText());
    write(number);
  } else {
    // The lines are a draft of the operator: under the window's number while it is free, as
    // the pickers add theirs; a number that another operator's lines hold or that a saved
    // document carries already gives way to a fresh one.
    TDocSpec spec;
    FillSpecFromKind(spec, prefix);
    if (ValueExists(spec.headerTable, spec.numberCol, number)) number = FreshDocNo(spec, t.date);
    number = AddUnderNumber(spec, number, t.date, write);
  }
  ClearImportLines();
  tx.commit();
  if (importedNumber) *importedNumber = number;
  return written;
}
