/*
 * Resolves scanned codes to goods and works out the figures a scan puts on a document line. For
 * ordinary codes CheckScannedCode runs the entry checks around FindBarcode, and
 * AccumulateScannedLine raises a line that already exists. Scale codes take another path:
 * ParseScaleBarcode cuts the code into fields, FindScaleGoods finds the goods by the embedded
 * barcode, and ScaleLineValues fills in the figure the label leaves out. AccumulateScannedLine is
 * the one function here that writes to the database.
 */
#include "document/barcode.h"

#include "base/datamodule.h"
#include "base/rights.h"
#include "platform/dialogs.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docspec.h"
#include "ledger/postingutil.h"

#include <algorithm>
#include <cmath>

namespace {

// anyWarehouse: goods coming in need no stock row yet.
TBarcodeMatch Lookup(const QString& code, const QString& warehouse, bool extraUnits, bool stockRequired,
                     bool anyWarehouse) {
  // Works in steps: choose one goods item, read its base unit and price, then find out which kind
  // of code matched and overwrite those figures if it was an extra unit's.
  TBarcodeMatch m;
  const QString stock =
      anyWarehouse ? QString()
                   : QStringLiteral(" and exists (select 1 from tzb_kcsp k where k.g_sn=g.g_sn and k.ck_sn=?") +
                         (stockRequired ? QStringLiteral(" and k.kc_sl>0)") : QStringLiteral(")"));
  // The bracket opened here closes after the optional alternatives. Without it the stock condition
  // would bind to the last "or" alone, and a main barcode would match without stock.
  QString sql = QStringLiteral("select g.g_sn from tzb_goods g where (g.g_sptm=?");
  // Values are appended in the order of their placeholders: code, twice more with extra units,
  // then the warehouse. A lookup with extra units in a warehouse binds four values, a plain
  // incoming one binds one.
  QVariantList p{code};
  if (extraUnits) {
    sql += QStringLiteral(" or g.g_sn in (select g_sn from tzb_goodsdw where g_sptm=?)"
                          " or g.g_sn in (select g_sn from tzb_goodstm where g_sptm=?)");
    p << code << code;
  }
  // When several goods share the code, the lowest goods code wins, so repeated scans give the same
  // item.
  sql += QStringLiteral(")") + stock + QStringLiteral(" order by g.g_sn limit 1");
  if (!anyWarehouse) p << warehouse;
  const QString goods = QueryScalar(sql, p);
  if (goods.isEmpty()) return m;
  m.found = true;
  m.goods = goods;
  TQuery g;
  OpenQuery(g, QStringLiteral("select dw_name, g_lsj, coalesce(g_jy,0) as jy from tzb_goods where g_sn=?"), {goods});
  m.disabled = g.num(QStringLiteral("jy")) != 0;
  m.unit = g.text(QStringLiteral("dw_name"));
  m.retail = g.num(QStringLiteral("g_lsj"));
  if (!extraUnits) return m;
  TQuery tm;
  // An extra barcode stands for the base unit, so unit, retail price and factor 1 stay and only
  // the remark is added. It is looked up before the extra units and returns at once, so it wins if
  // the goods item carries the code in both tables.
  OpenQuery(tm, QStringLiteral("select g_tmbz from tzb_goodstm where g_sn=? and g_sptm=? order by id limit 1"),
            {goods, code});
  if (!tm.eof()) {
    m.remark = QStringLiteral(" ") + tm.text(QStringLiteral("g_tmbz"));
    return m;
  }
  TQuery dw;
  OpenQuery(dw, QStringLiteral("select dw_name, g_zhxs, g_lsj from tzb_goodsdw where g_sn=? and g_sptm=? order by id limit 1"),
            {goods, code});
  // For a box of 12 the factor becomes 12 and the retail price is the box's own. With no row here
  // the code was the main barcode and the base figures stand.
  if (!dw.eof()) {
    m.unit = dw.text(QStringLiteral("dw_name"));
    m.factor = dw.num(QStringLiteral("g_zhxs"));
    m.retail = dw.num(QStringLiteral("g_lsj"));
    m.extraUnit = true;
  }
  return m;
}

}  // namespace

TBarcodeMatch FindBarcode(const QString& code, const QString& warehouse, bool extraUnits, bool stockRequired) {
  return Lookup(code, warehouse, extraUnits, stockRequired, false);
}

// The empty warehouse is not bound, as the stock condition is left out.
TBarcodeMatch FindIncomingBarcode(const QString& code, bool extraUnits) { return Lookup(code, {}, extraUnits, false, true); }

qint64 AccumulateScannedLine(const TDocSpec& spec, const QString& number, const QString& goods, const QString& code,
                             double factor) {
  const TLineColumns& c = spec.line;
  const QString T = spec.lineTable();
  // Cost is handled only when the kind has both the unit cost and the cost total column.
  const bool withCost = !c.cost.isEmpty() && !c.totalCost.isEmpty();
  // A kind without discount or tax (a stock document) reads them as none; its amount may be
  // priced by its selling price.
  const auto col = [](const QString& name, const char* none) { return name.isEmpty() ? QLatin1String(none) : name; };
  const QString amountPrice = spec.amountAtSellingPrice && spec.amountAtSellingPrice() ? c.sellingPrice : c.price;
  // A scan adds to a charged line only: one more unit on a gift line would be free too.
  const QString charged = ColumnExists(T, QStringLiteral("t_zp")) ? QStringLiteral(" and coalesce(t_zp,'')=''") : QString();
  TQuery l;
  // Column names differ by kind, so the aliases give the code below fixed names. A missing
  // discount reads as 1 and a missing tax rate as 0, which leaves the products unchanged. Only the
  // current operator's own lines qualify, the oldest id first.
  OpenQuery(l,
            QStringLiteral("select id, ") + c.qty + QStringLiteral(" as q, ") + amountPrice + QStringLiteral(" as dj, ") +
                col(c.discount, "1") + QStringLiteral(" as dz, ") + col(c.taxRate, "0") + QStringLiteral(" as tax, ") +
                col(c.taxPrice, "0") + QStringLiteral(" as taxdj") +
                (withCost ? QStringLiteral(", ") + c.cost + QStringLiteral(" as cb") : QString()) + QStringLiteral(" from ") +
                T + QStringLiteral(" where ") + spec.lineNumberCol +
                QStringLiteral("=? and g_sn=? and g_sptm=? and a_name=?") + charged + QStringLiteral(" order by id limit 1"),
            {number, goods, code, Session().CurOperatorName});
  if (l.eof()) return 0;
  const bool round = IsTrueText(Session().TotalsDecimalsOn);
  // Rounds each finished product once, not its factors, so rounding errors do not multiply with
  // the quantity.
  const auto total = [round](double v) { return round ? posting::RoundTo(v, posting::TotalsDecimals()) : v; };
  // One more of the line's unit, not of the base unit; the factor comes in only with the base
  // quantity.
  const double q = l.num(QStringLiteral("q")) + 1;
  const double dj = l.num(QStringLiteral("dj")), dz = l.num(QStringLiteral("dz"));
  const double tax = l.num(QStringLiteral("tax")), taxdj = l.num(QStringLiteral("taxdj"));
  const qint64 id = l.field(QStringLiteral("id")).toLongLong();
  // The base quantity is the new quantity's at the quantity decimals, not the old one plus the
  // factor: a fractional factor's digits would pile up past what the stock keeps.
  QString sql = QStringLiteral("update ") + T + QStringLiteral(" set ") + c.qty + QStringLiteral("=?, ") + c.baseQty +
                QStringLiteral("=?, ") + c.amount + QStringLiteral("=?");
  // The list grows in step with the "=?" parts of the statement, so each optional column adds its
  // text and value together. With price 10, discount 0.9, tax 13, taxed price 11.3 and new
  // quantity 3, the amount is 27, the total 30.51 and the tax amount 3.51.
  QVariantList p{q, posting::KeptBaseQty(q, factor), total(dj * dz * q)};
  if (!c.total.isEmpty()) {
    sql += QStringLiteral(", ") + c.total + QStringLiteral("=?");
    p << total(dj * dz * (1 + tax / 100) * q);
  }
  if (!c.taxAmount.isEmpty()) {
    sql += QStringLiteral(", ") + c.taxAmount + QStringLiteral("=?");
    p << total((taxdj - dj) * dz * q);
  }
  if (withCost) {
    sql += QStringLiteral(", ") + c.totalCost + QStringLiteral("=?");
    p << total(l.num(QStringLiteral("cb")) * q);
  }
  // Counted up in SQL from the stored value, null read as 0, and without a placeholder, so the
  // bound list stays aligned.
  if (!c.issued.isEmpty() && !spec.deliveredLater())
    sql += QStringLiteral(", ") + c.issued + QStringLiteral("=coalesce(") + c.issued + QStringLiteral(",0)+1");
  ExecSql(sql + QStringLiteral(" where id=?"), p << id);
  return id;
}

namespace {
// Negative values are mirrored because floor alone would round their halves upwards: -0.0625 gives
// -0.063, where floor(v * 1000 + 0.5) would give -0.062.
double Round3(double v) { return v < 0 ? -std::floor(-v * 1000 + 0.5) / 1000 : std::floor(v * 1000 + 0.5) / 1000; }
// Signs, points and blanks fail, and so does empty text, which the loop alone would let pass.
bool AllDigits(const QString& s) {
  for (QChar c : s)
    if (!c.isDigit()) return false;
  return !s.isEmpty();
}
}  // namespace

double ScaleField(const QString& digits, int decimals) {
  if (decimals <= 0) return digits.toDouble();
  const int cut = std::max<qsizetype>(0, digits.size() - decimals);
  return (digits.left(cut) + QStringLiteral(".") + digits.mid(cut)).toDouble();
}

// ok stays false until the end, so each early return means "not a scale code". With layout 1 and 3
// quantity decimals, "2400123012345" splits into prefix 24, barcode 00123, field 01234 (1.234) and
// an unread 5.
TScaleCode ParseScaleBarcode(const QString& code, const TScaleLayout& l) {
  TScaleCode c;
  // Also guarantees that the switch below has a case for the layout.
  if (l.layout < 1 || l.layout > 6) return c;
  if (code.size() != 13 && code.size() != 18) return c;
  const QString prefix = code.left(2);
  if (prefix != l.weighPrefix && prefix != l.countPrefix) return c;
  const bool twoFields = l.layout >= 3;
  if (twoFields && code.size() != 18) return c;
  // The first field starts at index 7, after prefix and barcode, and the second at index 12. A
  // one-field layout ignores the second field of an 18-character code.
  const QString f1 = code.mid(7, 5), f2 = twoFields ? code.mid(12, 5) : QString();
  if (!AllDigits(f1) || (twoFields && !AllDigits(f2))) return c;
  c.barcode = code.mid(2, 5);
  c.layout = l.layout;
  switch (l.layout) {
    case 1: c.quantity = ScaleField(f1, l.qtyDecimals); break;
    case 2: c.amount = ScaleField(f1, l.amountDecimals); break;
    case 3: c.quantity = ScaleField(f1, l.qtyDecimals); c.amount = ScaleField(f2, l.amountDecimals); break;
    case 4: c.quantity = ScaleField(f1, l.qtyDecimals); c.price = ScaleField(f2, l.priceDecimals); break;
    case 5: c.amount = ScaleField(f1, l.amountDecimals); c.quantity = ScaleField(f2, l.qtyDecimals); break;
    case 6: c.price = ScaleField(f1, l.priceDecimals); c.quantity = ScaleField(f2, l.qtyDecimals); break;
  }
  c.ok = true;
  return c;
}

// A code that was not parsed has layout 0, matches no case and gives a line of zeros.
TScaleLine ScaleLineValues(const TScaleCode& c, double goodsPrice) {
  TScaleLine v;
  switch (c.layout) {
    case 1:
      v.quantity = c.quantity, v.price = goodsPrice, v.amount = c.quantity * goodsPrice;
      break;
    case 2:
      // An amount of 25 at price 8 gives quantity 3.125. Without a price there is nothing to
      // divide by, so the line becomes one piece with the label's amount.
      v.amount = c.amount, v.price = goodsPrice, v.quantity = goodsPrice > 0 ? Round3(c.amount / goodsPrice) : 1;
      break;
    case 3:
    case 5:
      v.quantity = c.quantity, v.amount = c.amount;
      // The label's amount is kept, not recomputed: 10 for quantity 3 gives price 3.333, and 3
      // times that would be 9.999. At quantity 0 the amount itself serves as the price. goodsPrice
      // plays no part here.
      v.price = c.quantity > 0 ? Round3(c.amount / c.quantity) : c.amount;
      break;
    case 4:
    case 6:
      v.quantity = c.quantity, v.price = c.price, v.amount = c.quantity * c.price;
      break;
  }
  return v;
}

TScaleGoods FindScaleGoods(const QString& barcode, const QString& warehouse) {
  TScaleGoods g;
  // %1 takes the alias of the goods table, since both selects below share this condition.
  const QString inStock =
      QStringLiteral(" and exists (select 1 from tzb_kcsp k where k.g_sn=%1.g_sn and k.ck_sn=? and k.kc_sl>0)");
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select d.g_sn, d.g_sj, d.g_zhxs, d.dw_name, d.g_lsj from tzb_goodsdw d where d.g_sptm=?") +
                inStock.arg(QStringLiteral("d")) + QStringLiteral(" order by d.g_sn limit 1"),
            {barcode, warehouse});
  // An extra unit's barcode wins over a main or additional one and brings its own price, unit and
  // factor.
  if (!q.eof()) {
    g.found = true;
    g.goods = q.text(QStringLiteral("g_sn"));
    g.price = q.num(QStringLiteral("g_sj"));
    g.factor = q.num(QStringLiteral("g_zhxs"));
    g.unit = q.text(QStringLiteral("dw_name"));
    g.retail = q.num(QStringLiteral("g_lsj"));
    return g;
  }
  // Reached only without an extra unit, so the factor stays 1 and the prices are those of the base
  // unit. The goods code 00000000 is excluded even if its barcode matches.
  OpenQuery(q,
            QStringLiteral("select g.g_sn, g.g_sj, g.g_lsj, g.dw_name from tzb_goods g where (g.g_sptm=? or g.g_sn in "
                           "(select g_sn from tzb_goodstm where g_sptm=?)) and g.g_sn<>'00000000'") +
                inStock.arg(QStringLiteral("g")) + QStringLiteral(" order by g.g_sn limit 1"),
            {barcode, barcode, warehouse});
  if (q.eof()) return g;
  g.found = true;
  g.goods = q.text(QStringLiteral("g_sn"));
  g.price = q.num(QStringLiteral("g_sj"));
  g.retail = q.num(QStringLiteral("g_lsj"));
  g.unit = q.text(QStringLiteral("dw_name"));
  return g;
}

TScanStart CheckScannedCode(const TDocSpec& spec, const QString& code, const QString& number,
                            const QString& warehouseSn, bool refuseDuplicates, const QString& noEntryRight) {
  // go starts false, so every early return is a refusal; match stays filled in refusals that come
  // after the lookup.
  TScanStart r;
  if (!HasRight(spec.rights.module, spec.rights.entry)) {
    ShowInfo(noEntryRight);
    return r;
  }
  if (warehouseSn.isEmpty()) {
    ShowInfo(spec.texts.noWarehouse);
    return r;
  }
  const TSessionState& s = Session();
  // The last argument is the setting reversed: stock above 0 is demanded only when issuing at zero
  // stock is not allowed.
  r.match = FindBarcode(code, warehouseSn, IsTrueText(s.ExtraUnitsEnabled), !IsTrueText(s.AllowZeroStockOut));
  if (!r.match.found) {
    ShowInfo(QStringLiteral("当前仓库中没有找到与该条码匹配的商品，请检查！"));
    return r;
  }
  if (r.match.disabled) {
    ShowInfo(QStringLiteral("没有找到与该条码匹配的商品，请检查！"));
    return r;
  }
  // Compares the goods item, not the code, so a second barcode of the same goods counts as a
  // duplicate, as does a line entered by another operator.
  if (refuseDuplicates && !QueryScalar(QStringLiteral("select id from ") + spec.lineTable() + QStringLiteral(" where ") +
                                           spec.lineNumberCol + QStringLiteral("=? and g_sn=? limit 1"),
                                       {number, r.match.goods})
                               .isEmpty()) {
    ShowInfo(QStringLiteral("该商品已添加，不能重复添加，\r\n\r\n可以修改已添加商品的数量！"));
    r.clearField = true;
    return r;
  }
  r.go = true;
  return r;
}
