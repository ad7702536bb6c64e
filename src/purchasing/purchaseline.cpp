/*
 * Prepares, checks and stores one goods line of a purchase receipt, order or return.
 * OpenPurchaseLine gathers the starting values, ComputePurchaseLine turns the operator's input
 * into the figures to store or refuses it, and ApplyPurchaseLineEdit writes them where the mode
 * says: into a draft line, a staging row or a line of a pending document. The three kinds share
 * this path because the table and column names come from the kind's TDocSpec, and just a few
 * columns are chosen here. Rounding follows the session's decimals, so the same input can store
 * different figures under other settings.
 */
#include "purchasing/purchaseline.h"

#include "base/writecheck.h"

#include "platform/workkey.h"
#include "base/datamodule.h"
#include "base/prices.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "document/linegate.h"
#include "ledger/postingutil.h"
#include "platform/dialogs.h"
#include "purchasing/purchasedoc.h"
#include "purchasing/purchaseorder.h"
#include "purchasing/purchasereturn.h"

#include <QDate>

#include <cmath>

using posting::InsertRow;
using posting::RoundTo;

namespace {

int Md() { return Session().MoneyDecimals; }
// Decimals for line totals: the separate totals setting when it is switched on, otherwise the
// money decimals.
int Td() { return IsTrueText(Session().TotalsDecimalsOn) ? posting::TotalsDecimals() : Md(); }
double N(double x) { return RoundTo(x, Md()); }

QString BaseUnit(const QString& goods) {
  return QueryScalar(QStringLiteral("select dw_name from tzb_goods where g_sn=?"), {goods});
}

}  // namespace

// An unknown text returns false and leaves *mode as it was, so the caller must test the result
// before using the mode.
bool PurchaseLineModeFromText(const QString& t, PurchaseLineMode* mode) {
  static const QHash<QString, PurchaseLineMode> m = {{QStringLiteral("cgjh"), PurchaseLineMode::EntryLine},
                                                    {QStringLiteral("cgjh_new"), PurchaseLineMode::NewLine},
                                                    {QStringLiteral("cgjh_add"), PurchaseLineMode::StageNew},
                                                    {QStringLiteral("cgjh_modi"), PurchaseLineMode::StagedRow},
                                                    {QStringLiteral("cgjh_modish"), PurchaseLineMode::PendingLine}};
  if (!m.contains(t)) return false;
  *mode = m.value(t);
  return true;
}

// Rounds the discounted unit price before multiplying, so the total agrees with the price shown.
// With two decimals throughout, 3.33 at discount 0.95 gives 3.1635, kept as 3.16; ten units then
// make 31.60, where rounding once at the end would give 31.64.
double PurchaseEditorTotal(double taxPrice, double discount, double qty) {
  const double u = std::round(taxPrice * discount * std::pow(10.0, Md())) / std::pow(10.0, Md());
  return RoundTo(u * qty, Td());
}

const TDocSpec& PurchaseKindSpec(PurchaseKind kind) {
  switch (kind) {
    case PurchaseKind::Return: return PurchaseReturnDocSpec();
    case PurchaseKind::Order: return PurchaseOrderSpec();
    case PurchaseKind::Receipt: break;
  }
  return PurchaseDocSpec();
}

// Takes the input by value because the quantity and, for a total-only entry, the prices are
// replaced on the way. On false the refusal has been shown or the question declined, and *out is
// untouched.
bool ComputePurchaseLine(TPurchaseLineInput in, TPurchaseLineValues* out) {
  // Normalised before the check, so that the quantity checked is the one that gets stored.
  in.qty = posting::KeptQty(in.qty);
  if (const QString r = posting::LineFiguresRefusal(in.qty, QStringLiteral("数量"),
                                                    {{in.price, QStringLiteral("参考进价")},
                                                     {in.taxRate, QStringLiteral("税率")},
                                                     {in.taxPrice, QStringLiteral("含税单价")},
                                                     {in.discount, QStringLiteral("折扣")},
                                                     {in.total, QStringLiteral("总计")}},
                                                    kQtyNotAboveZero);
      !r.isEmpty()) {
    ShowInfo(r);
    return false;
  }
  // Only a total entered: it becomes the price of one unit.
  if (in.total > 0 && in.price == 0 && in.totalTyped) {
    // Discount 1 and tax 0 make the four prices below equal. A total of 10 for 3 units gives
    // 3.3333, stored as 3.33 with two decimals; the amount becomes 9.99, while a receipt or order
    // still keeps the typed total of 10.
    in.discount = 1;
    in.taxRate = 0;
    in.price = in.total / in.qty;
    in.taxPrice = in.price;
  }
  // Net price, net after discount, price with tax, and that after discount. Each is rounded once
  // from the unrounded input, not from another rounded price, so that errors don't add up. The
  // undiscounted pair is stored; the discounted pair feeds the amounts.
  const double d = N(in.price), f = N(in.price * in.discount), l = N(in.taxPrice), t = N(in.taxPrice * in.discount);
  const QString unit = in.unit.isEmpty() ? BaseUnit(in.goods) : in.unit;
  // With extra units switched off the factor is 1 whatever unit the line names; below, a factor of
  // zero or less also counts as 1.
  const double factor = IsTrueText(Session().ExtraUnitsEnabled) ? GetUnitFactor(in.goods, unit) : 1;
  const double q = in.qty;
  const double baseQty = posting::KeptBaseQty(q, factor > 0 ? factor : 1);
  // A return takes goods out of the warehouse: the whole base quantity of the line counts.
  if (in.kind == PurchaseKind::Return && baseQty > in.stockShown + 1e-9) {
    if (!IsTrueText(Session().AllowZeroStockOut)) {
      ShowInfo(kReturnBeyondStock);
      return false;
    }
    if (!AskYesNo(kReturnNegativeStock)) return false;
  }
  TPurchaseLineValues v;
  v.price = d;
  v.qty = q;
  const bool totalsOn = IsTrueText(Session().TotalsDecimalsOn);
  const auto rt = [&](double x) { return totalsOn ? RoundTo(x, posting::TotalsDecimals()) : N(x); };
  // A return's editor has no total field: the total follows the discounted price with tax.
  v.total = in.kind == PurchaseKind::Return ? rt(q * t) : in.total;
  v.amount = rt(q * f);
  // Tax is the gap between the two discounted prices, not a product of the tax rate, which is
  // merely stored. Price 10, with tax 11.30, discount 0.9 and quantity 5 give 9.00 and 10.17,
  // hence amount 45.00 and tax 5.85.
  v.taxAmount = rt(q * (t - f));
  v.taxRate = in.taxRate;
  v.taxPrice = l;
  v.baseQty = baseQty;
  v.discount = in.discount;
  v.unit = unit;
  v.barcode = GetUnitBarcode(in.goods, unit);
  v.remark = SanitizeText(in.remark.trimmed());
  v.remark2 = in.kind == PurchaseKind::Receipt ? SanitizeText(in.remark2.trimmed()) : QString();
  v.arrival = in.arrival;
  *out = v;
  return true;
}

namespace {

using Column = std::pair<QString, QVariant>;
using Columns = QList<Column>;

QString RemarkColumn(PurchaseKind kind) { return kind == PurchaseKind::Return ? QStringLiteral("th_bz") : QStringLiteral("jh_bz"); }

// The columns a confirmed edit writes into a line of the kind (staging=false) or into a
// staging row; the names are the kind's constants.
Columns EditedColumns(PurchaseKind kind, const TPurchaseLineValues& v, bool staging) {
  const TLineColumns& c = PurchaseKindSpec(kind).line;
  const auto col = [staging](const QString& line, const char* staged) { return staging ? QString::fromLatin1(staged) : line; };
  Columns out{{col(c.price, "ts_dj"), v.price},          {col(c.qty, "ts_sl"), v.qty},
              {col(c.total, "ts_zje"), v.total},         {col(c.amount, "ts_je"), v.amount},
              {col(c.taxRate, "ts_tax"), v.taxRate},     {col(c.taxPrice, "ts_taxdj"), v.taxPrice},
              {col(c.taxAmount, "ts_taxje"), v.taxAmount}, {col(c.baseQty, "ts_zsl"), v.baseQty},
              {QStringLiteral("dw_name"), v.unit},       {QStringLiteral("g_sptm"), v.barcode},
              {col(c.discount, "ts_dzl"), v.discount},   {col(RemarkColumn(kind), "ts_note"), v.remark}};
  if (kind == PurchaseKind::Receipt) {
    out << Column(col(QStringLiteral("jh_bz2"), "ts_bz2"), v.remark2);
    // The received quantity follows the line's quantity in its own unit, not the base quantity. It
    // stays 0 while a separate stock-in is still to come.
    if (!staging) out << Column(QStringLiteral("jh_rksl"), PurchaseStockInLater() ? 0 : v.qty);
  }
  if (kind == PurchaseKind::Order) out << Column(QStringLiteral("t_scrq"), v.arrival);
  return out;
}

// Appends the values in the order of their marks. Names go into the SQL text unescaped, so they
// must be constants and never input.
QString SetList(const Columns& cols, QVariantList* values) {
  QStringList set;
  for (const auto& [name, value] : cols) {
    set << name + QStringLiteral("=?");
    *values << value;
  }
  return set.join(QStringLiteral(", "));
}

void UpdateColumns(const QString& table, const Columns& cols, const QString& where, const QVariantList& whereValues) {
  QVariantList values;
  const QString set = SetList(cols, &values);
  // Marks are positional: the values of the set list must come before those of the condition.
  ExecSql(QStringLiteral("update ") + table + QStringLiteral(" set ") + set + QStringLiteral(" where ") + where,
          values + whereValues);
}

// A document line through the line gate; false when the line is not the scope's any more.
bool UpdateGatedLine(const TDocSpec& spec, const TLineScope& scope, qint64 rowId, const Columns& cols) {
  QVariantList values;
  const QString set = SetList(cols, &values);
  return GatedLineUpdate(spec, spec.lineTable(), scope, rowId, set, values) > 0;
}

void InsertColumns(const QString& table, const Columns& cols) {
  QStringList names, marks;
  QVariantList values;
  for (const auto& [name, value] : cols) {
    names << name;
    marks << QStringLiteral("?");
    values << value;
  }
  ExecSql(QStringLiteral("insert into ") + table + QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
              QStringLiteral(") values (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")"),
          values);
}

}  // namespace

// Returns the number the line belongs to, or an empty text when the edit was refused or its line
// is gone. The staging modes hand target.number back as it came.
QString ApplyPurchaseLineEdit(PurchaseLineMode mode, const TPurchaseLineInput& in, const TPurchaseLineTarget& target) {
  TPurchaseLineValues v;
  if (!ComputePurchaseLine(in, &v)) return {};
  const TDocSpec& spec = PurchaseKindSpec(in.kind);
  const QString lines = spec.lineTable();
  switch (mode) {
    case PurchaseLineMode::EntryLine:
      if (!UpdateGatedLine(spec, TLineScope::Draft(), target.rowId, EditedColumns(in.kind, v, false))) {
        ShowInfo(QStringLiteral("该商品已被删除！"));
        return {};
      }
      return target.number;
    case PurchaseLineMode::NewLine:
      // The line must carry the number passed to the callback, not target.number, since the draft
      // may be moved to another number first.
      return AddUnderNumber(spec, target.number, target.date, [&](const QString& number) {
        Columns cols{{spec.lineNumberCol, number}, {QStringLiteral("g_sn"), in.goods}, {QStringLiteral("a_name"), Op()}};
        // A receipt already has this column from EditedColumns; adding it for orders alone avoids
        // naming it twice in the insert.
        cols += EditedColumns(in.kind, v, false);
        // Nothing is received on a new order line until receipts count it back.
        if (in.kind == PurchaseKind::Order) cols << Column(QStringLiteral("jh_rksl"), 0);
        if (in.kind != PurchaseKind::Return)
          cols << Column(QStringLiteral("jh_qxsl"), 0) << Column(QStringLiteral("g_tmbz"), QString());
        InsertColumns(lines, cols);
      });
    case PurchaseLineMode::StageNew: {
      Columns cols{{QStringLiteral("g_sn"), in.goods}, {QStringLiteral("a_name"), Op()},
                   {QStringLiteral("w_key"), CurrentWorkKey()}};
      InsertColumns(QStringLiteral("tzb_tempspxf2"), cols + EditedColumns(in.kind, v, true));
      return target.number;
    }
    case PurchaseLineMode::StagedRow:
      // A staging row is matched by operator and work key as well as id, so an edit can't reach a
      // row of another operator or another work key.
      UpdateColumns(QStringLiteral("tzb_tempspxf2"), EditedColumns(in.kind, v, true), QStringLiteral("id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"),
                    {target.rowId, Op()});
      return target.number;
    case PurchaseLineMode::PendingLine: {
      // Changing a pending document needs its own right, asked for before any write begins.
      if (!CheckPendingLineRight(spec)) return {};
      const bool changed = WriteOrTell([&] {
        RequirePendingDocInWrite(spec, target.number);
        // The line stays the document's: under the changing operator's name it would look like
        // that operator's unsaved draft, which approval moves to a number of its own.
        if (!UpdateGatedLine(spec, TLineScope::Pending(target.number), target.rowId, EditedColumns(in.kind, v, false)))
          throw WriteRefusal(QStringLiteral("该商品已被删除！"));
        // Runs after the line update because the header's amounts are computed from the lines;
        // kinds without such a function skip it.
        if (spec.recomputeHeader) spec.recomputeHeader(target.number);
      });
      return changed ? target.number : QString();
    }
  }
  return {};
}

// Anything but these two exact texts switches it on, an empty setting included.
bool PurchaseHistoryBySupplier() {
  const QString s = Session().ShowSupplierHistory;
  return s != QLatin1String("0") && s != QLatin1String("False");
}

// Binds three values: the goods, then the supplier twice. An empty or null supplier matches all
// suppliers. Returns show the history of receipts, and the order query renames its number column
// so that both results read alike.
QString PurchaseHistorySql(PurchaseKind kind) {
  if (kind == PurchaseKind::Order)
    return QStringLiteral(
        "select d.j_jhrq, l.gl_djh as j_sn, l.jh_dj, l.jh_sl, l.jh_zje from tzb_cgsp l join tzb_cgd d on d.gl_djh=l.gl_djh "
        "where d.j_status=1 and l.g_sn=? and (coalesce(?,'')='' or d.ghs_sn=?) order by l.id desc limit 10");
  return QStringLiteral(
      "select d.j_jhrq, l.j_sn, l.jh_dj, l.jh_sl, l.jh_zje from tzb_jhsp l join tzb_jhd d on d.j_sn=l.j_sn "
      "where d.j_status=1 and l.g_sn=? and (coalesce(?,'')='' or d.ghs_sn=?) order by l.j_sn desc, l.id desc limit 10");
}

// Goods that aren't found leave the descriptive fields at their defaults; the rest is still
// filled.
TPurchaseLineStart OpenPurchaseLine(PurchaseLineMode mode, const QString& goods, qint64 rowId,
                                    const QString& warehouseSn, double newQty, PurchaseKind kind) {
  TPurchaseLineStart st;
  TQuery g;
  OpenQuery(g, QStringLiteral("select g_name, gg_name, dw_name, color_name, g_bz, g_sccs, coalesce(g_scjj,0) as g_scjj "
                              "from tzb_goods where g_sn=?"),
            {goods});
  if (!g.eof()) {
    st.goodsName = g.text(QStringLiteral("g_name"));
    st.spec = g.text(QStringLiteral("gg_name"));
    st.baseUnit = g.text(QStringLiteral("dw_name"));
    st.colour = g.text(QStringLiteral("color_name"));
    st.note = g.text(QStringLiteral("g_bz"));
    st.maker = g.text(QStringLiteral("g_sccs"));
    st.lastPrice = g.num(QStringLiteral("g_scjj"));
  }
  st.stock = GetStockQty(warehouseSn, goods).toDouble();
  st.unit = st.baseUnit;
  const QString weekAhead = QDate::currentDate().addDays(7).toString(QStringLiteral("yyyy-MM-dd"));
  st.arrival = weekAhead;
  switch (mode) {
    case PurchaseLineMode::NewLine:
    case PurchaseLineMode::StageNew:
      // Asked without a unit, so the price is for the base unit, which is also the unit a new line
      // starts with.
      st.price = PurchasePriceOf(goods);
      st.taxRate = Session().DefaultTaxRate.toDouble();
      // Only the receipt's editor starts a new line with the quantity of its previous one.
      st.qty = kind == PurchaseKind::Receipt && newQty > 0 ? newQty : 1;
      return st;
    case PurchaseLineMode::EntryLine:
    case PurchaseLineMode::PendingLine:
    case PurchaseLineMode::StagedRow: {
      const bool staged = mode == PurchaseLineMode::StagedRow;
      const TLineColumns& c = PurchaseKindSpec(kind).line;
      const QString remark2 = kind == PurchaseKind::Receipt ? QStringLiteral("jh_bz2") : QStringLiteral("''");
      const QString arrival = kind == PurchaseKind::Order ? QStringLiteral("t_scrq") : QStringLiteral("''");
      TQuery r;
      // Both queries give their columns the same aliases, so one block reads either result. Kinds
      // lacking a second remark or an arrival date select an empty text in its place.
      OpenQuery(r,
                staged ? QStringLiteral("select ts_dj as dj, ts_dzl as dzl, ts_sl as sl, ts_tax as tax, ts_taxdj as taxdj, "
                                        "ts_note as bz, dw_name, ts_bz2 as bz2, t_scrq as arrival from tzb_tempspxf2 where ") + posting::OwnWorkRowById()
                       : QStringLiteral("select %1 as dj, %2 as dzl, %3 as sl, %4 as tax, %5 as taxdj, %6 as bz, dw_name, "
                                        "%7 as bz2, %8 as arrival from %9 where id=?")
                             .arg(c.price, c.discount, c.qty, c.taxRate, c.taxPrice, RemarkColumn(kind), remark2, arrival,
                                  PurchaseKindSpec(kind).lineTable()),
                {rowId});
      // When the row is gone, the caller still gets the goods data with default figures, and
      // storedTaxPrice isn't set.
      if (r.eof()) return st;
      st.price = r.num(QStringLiteral("dj"));
      st.discount = r.num(QStringLiteral("dzl"));
      st.qty = r.num(QStringLiteral("sl"));
      st.taxRate = r.num(QStringLiteral("tax"));
      st.taxPrice = r.num(QStringLiteral("taxdj"));
      st.storedTaxPrice = true;
      st.remark = r.text(QStringLiteral("bz"));
      st.unit = r.text(QStringLiteral("dw_name"));
      st.remark2 = r.text(QStringLiteral("bz2"));
      // Only a valid date in the first ten characters replaces the date a week ahead; an empty or
      // malformed value keeps that default.
      if (QDate::fromString(r.text(QStringLiteral("arrival")).left(10), QStringLiteral("yyyy-MM-dd")).isValid())
        st.arrival = r.text(QStringLiteral("arrival")).left(10);
      return st;
    }
  }
  return st;
}

// Binds the goods, then the supplier. The left joins keep a quote whose goods or user record no
// longer exists, and the ten with the lowest ids are listed.
QString PurchaseQuotesSql() {
  return QStringLiteral(
      "select b.gb_bjrq, b.gb_bj, g.g_jj, g.g_sj, u.u_name, b.gb_note from tzb_ghsbj b "
      "left join tzb_goods g on g.g_sn=b.g_sn left join tzb_user u on u.u_sn=b.u_sn "
      "where b.g_sn=? and b.ghs_sn=? order by b.id limit 10");
}
