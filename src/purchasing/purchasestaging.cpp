/*
 * Collects the goods an operator picks for an order, receipt or return in tzb_tempspxf2 and then
 * moves them into the document's lines. Rows enter through the staging functions at the purchase
 * price, can be corrected by EditStagedRow, and leave together in TransferPurchaseStaging, which
 * copies and then clears them. Lookups, listing and transfer take only rows with the operator's
 * name and the current qw_wkey() value. The answer to a duplicate or low-stock question is held by
 * the caller, so one reply can serve a whole run of goods.
 */
#include "purchasing/purchasestaging.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "document/docspec.h"
#include "document/linecalc.h"
#include "document/staging.h"
#include "ledger/postingutil.h"
#include "platform/dialogs.h"
#include "purchasing/purchasedoc.h"

#include <QDate>

using posting::InsertRow;
using posting::RoundTo;

namespace {


// The staging rows described as a line table, so that the kit's line arithmetic corrects
// them exactly as it corrects receipt lines.
const TDocSpec& StagingSpec() {
  // Only the line table and its columns are filled in, which is enough for StoreStagingLineEdit;
  // the spec does not describe a document and cannot be used to number, save or approve one.
  static const TDocSpec spec = [] {
    TDocSpec s;
    s.lineTables = {QStringLiteral("tzb_tempspxf2")};
    s.line = {QStringLiteral("ts_dj"),  QStringLiteral("ts_taxdj"), QStringLiteral("ts_tax"),  QStringLiteral("ts_dzl"),
              QStringLiteral("ts_sl"),  QStringLiteral("ts_zsl"),   QStringLiteral("ts_je"),   QStringLiteral("ts_taxje"),
              QStringLiteral("ts_zje"), QString(),                  QString(),                 QString()};
    return s;
  }();
  return spec;
}

}  // namespace

// Looks first among the operator's own staged rows and, only if the goods is not there, among the
// lines of the document number, whoever entered those. The joined table and column names come from
// the spec; the values are bound.
bool IsStagedOrOnReceipt(const QString& goods, const QString& number, PurchaseKind kind) {
  const TDocSpec& spec = PurchaseKindSpec(kind);
  return !QueryScalar(QStringLiteral("select id from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey() and g_sn=? limit 1"), {Op(), goods})
              .isEmpty() ||
         !QueryScalar(QStringLiteral("select id from ") + spec.lineTable() + QStringLiteral(" where ") +
                          spec.lineNumberCol + QStringLiteral("=? and g_sn=? limit 1"),
                      {number, goods})
              .isEmpty();
}

namespace {

// One staging row of the goods at its purchase price, without tax or discount.
bool InsertStagedGoods(const QString& goods, double typedQty, PurchaseKind kind) {
  // Brought to its stored form first, so that the amount below is worked out from the quantity the
  // row will hold.
  const double qty = posting::KeptQty(typedQty);
  TQuery g;
  OpenQuery(g, QStringLiteral("select dw_name, g_sptm from tzb_goods where g_sn=?"), {goods});
  if (g.eof()) return false;
  const double p = PurchasePriceOf(goods);
  // With totals rounding on and two decimals, 3 pieces at 3.333 are stored as 10.00; with it off
  // the product 9.999 stays as it is.
  const double amount = IsTrueText(Session().TotalsDecimalsOn) ? RoundTo(p * qty, posting::TotalsDecimals()) : p * qty;
  // Factor 1 and no tax make the base quantity equal the quantity and both prices and both amounts
  // equal. Only an order row gets a date in t_scrq, as only the order transfer carries that column
  // on.
  InsertRow("tzb_tempspxf2", {{"g_sn", goods},
                              {"ts_dj", p},
                              {"ts_sl", qty},
                              {"ts_zje", amount},
                              {"ts_je", amount},
                              {"ts_dzl", 1},
                              {"ts_tax", 0},
                              {"ts_taxdj", p},
                              {"ts_taxje", 0},
                              {"ts_zsl", qty},
                              {"dw_name", g.text(QStringLiteral("dw_name"))},
                              {"g_sptm", g.text(QStringLiteral("g_sptm"))},
                              {"t_scrq", kind == PurchaseKind::Order
                                             ? QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                                             : QString()},
                              {"a_name", Op()}});
  return true;
}

}  // namespace

// Returns true only when a row was inserted. The caller passes the same answer for each goods of a
// run: if B and C of A, B, C are duplicates, a yes at B adds C unasked, and a no skips both, while
// goods that are not duplicates still go in.
bool StagePurchaseGoods(const QString& goods, double qty, const QString& number, DuplicateAnswer* answer,
                        PurchaseKind kind) {
  if (const QString r = LineValueRefusal(LineField::Qty, qty); !r.isEmpty()) {
    ShowInfo(r);
    return false;
  }
  // After a yes to all, the first test spares the two lookups.
  if (*answer != DuplicateAnswer::AddAll && IsStagedOrOnReceipt(goods, number, kind)) {
    if (*answer == DuplicateAnswer::SkipAll) return false;
    if (!AskYesNo(kAskAddAgain)) {
      *answer = DuplicateAnswer::SkipAll;
      return false;
    }
    *answer = DuplicateAnswer::AddAll;
  }
  return InsertStagedGoods(goods, qty, kind);
}

// One piece is staged per goods, so a stock below 1, such as 0.5, already counts as short. A
// remembered skip concerns only short goods; those with enough stock are staged regardless.
bool StagePurchaseReturnGoods(const QString& goods, double stock, LowStockAnswer* answer) {
  if (stock < 1) {
    if (*answer == LowStockAnswer::Skip) return false;
    if (*answer == LowStockAnswer::NotAsked) {
      // With negative stock not allowed there is nothing to ask: the message appears for the first
      // short goods, and later ones are passed over silently.
      if (!IsTrueText(Session().AllowZeroStockOut)) {
        ShowInfo(kReturnBeyondStock);
        *answer = LowStockAnswer::Skip;
        return false;
      }
      if (!AskYesNo(kReturnNegativeStock)) {
        *answer = LowStockAnswer::Skip;
        return false;
      }
    }
    *answer = LowStockAnswer::Add;
  }
  return InsertStagedGoods(goods, 1, PurchaseKind::Return);
}

int StagePurchaseBatch(const QStringList& goods, double qty, const QString& number, PurchaseKind kind) {
  if (goods.isEmpty()) return 0;
  // Tested before the first insert, so a list that is too long stages nothing, not a part of it.
  if (goods.size() > kMaxStagedGoods) {
    ShowInfo(kBatchTooLarge);
    return 0;
  }
  // StagePurchaseGoods checks the quantity as well, but there a bad one would bring up the message
  // once for every goods in the list.
  if (const QString r = qty > 0 ? LineValueRefusal(LineField::Qty, qty) : kQtyNotPositive; !r.isEmpty()) {
    ShowInfo(r);
    return 0;
  }
  // No transaction around the batch: the duplicate question may come up in the middle.
  DuplicateAnswer answer = DuplicateAnswer::NotAsked;
  int staged = 0;
  for (const QString& g : goods)
    if (StagePurchaseGoods(g, qty, number, &answer, kind)) ++staged;
  // Can be less than the list's size, as skipped duplicates and goods without a record are not
  // counted.
  return staged;
}

// An unknown column name is turned down silently, and a bad value with a message; in both cases
// the row stays as it was.
bool EditStagedRow(qint64 id, const QString& fieldName, const QString& text) {
  LineField field;
  if (!LineFieldFromName(fieldName, &field)) return false;
  double value = 0;
  QString msg;
  if (!ParseLineValue(text, field, &value, &msg)) {
    ShowInfo(msg);
    return false;
  }
  return StoreStagingLineEdit(StagingSpec(), id, field, value);
}

namespace {

// The staging row's columns each line column of the kind takes (names are code constants).
QString TransferSql(PurchaseKind kind) {
  // The placeholders stand in a fixed order that TransferPurchaseStaging fills: number, owner,
  // then for a receipt the stock-in flag, and last the operator whose rows are read.
  switch (kind) {
    case PurchaseKind::Return:
      return QStringLiteral(
          "insert into tzb_thsp (gl_djh, th_dj, th_sl, th_zje, g_sn, a_name, th_je, th_tax, th_taxdj, th_taxje, th_zsl, "
          "dw_name, g_sptm, th_dzl, th_bz) "
          "select ?, ts_dj, ts_sl, ts_zje, g_sn, ?, ts_je, ts_tax, ts_taxdj, ts_taxje, ts_zsl, dw_name, g_sptm, ts_dzl, "
          "ts_note from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey() order by id");
    case PurchaseKind::Order:
      // Nothing is received on an order line until receipts count it back.
      return QStringLiteral(
          "insert into tzb_cgsp (gl_djh, jh_dj, jh_sl, jh_zje, g_sn, a_name, jh_je, jh_tax, jh_taxdj, jh_taxje, jh_zsl, "
          "dw_name, g_sptm, jh_dzl, jh_rksl, jh_qxsl, jh_bz, t_scrq, g_tmbz) "
          "select ?, ts_dj, ts_sl, ts_zje, g_sn, ?, ts_je, ts_tax, ts_taxdj, ts_taxje, ts_zsl, dw_name, g_sptm, ts_dzl, "
          "0, 0, ts_note, t_scrq, '' from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey() order by id");
    case PurchaseKind::Receipt:
      break;
  }
  // The flag decides jh_rksl: for 10 staged pieces it starts at 0 when goods are stocked in later,
  // and at 10 otherwise.
  return QStringLiteral(
      "insert into tzb_jhsp (j_sn, jh_dj, jh_sl, jh_zje, g_sn, a_name, jh_je, jh_tax, jh_taxdj, jh_taxje, jh_zsl, "
      "dw_name, g_sptm, jh_dzl, jh_rksl, jh_qxsl, jh_bz, jh_bz2, g_tmbz) "
      "select ?, ts_dj, ts_sl, ts_zje, g_sn, ?, ts_je, ts_tax, ts_taxdj, ts_taxje, ts_zsl, dw_name, g_sptm, ts_dzl, "
      "case when ? then 0 else ts_sl end, 0, ts_note, ts_bz2, '' from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey() order by id");
}

}  // namespace

QString TransferPurchaseStaging(const TStagingTarget& target) {
  const TDocSpec& spec = PurchaseKindSpec(target.kind);
  // The owner written on the lines can differ from the operator whose rows are read: a draft gets
  // the operator, a pending document the owner that AddToPendingDoc supplies.
  const auto insert = [&](const QString& number, const QString& owner) {
    // Rows without a goods code go first, or they would become document lines with no goods.
    ExecSql(QStringLiteral("delete from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey() and coalesce(g_sn,'')=''"), {Op()});
    QVariantList values{number, owner};
    if (target.kind == PurchaseKind::Receipt) values << (PurchaseStockInLater() ? 1 : 0);
    values << Op();
    ExecSql(TransferSql(target.kind), values);
    // Clears what was just copied and must stay after the insert, which reads the same rows.
    ExecSql(QStringLiteral("delete from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey()"), {Op()});
  };
  if (!target.pending)
    return AddUnderNumber(spec, target.number, target.date, [&](const QString& number) { insert(number, Op()); });
  return AddToPendingDoc(spec, target.number, insert);
}

// Newest first, so the latest pick is on top, while the transfer copies by rising id and keeps the
// order of picking. The g_sj column is the price per chosen unit: 2.5 with a factor of 12 gives
// 30.
QString PurchaseStagingSql() {
  return QStringLiteral(
      "select t.*, t.ts_dj*t.ts_dzl as g_sj, g.g_name, g.gg_name, g.color_name from tzb_tempspxf2 t "
      "left join tzb_goods g on g.g_sn=t.g_sn where t.a_name=? and coalesce(t.w_key,'')=qw_wkey() and t.ts_dzl>0 order by t.id desc");
}
