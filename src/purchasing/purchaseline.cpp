#include "purchasing/purchaseline.h"

#include "base/datamodule.h"
#include "base/prices.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "ledger/postingutil.h"
#include "platform/dialogs.h"
#include "purchasing/purchasedoc.h"

#include <cmath>

using posting::InsertRow;
using posting::RoundTo;

namespace {

QString Op() { return Session().CurOperatorName; }
int Md() { return Session().MoneyDecimals; }
int Td() { return IsTrueText(Session().TotalsDecimalsOn) ? posting::TotalsDecimals() : Md(); }
double N(double x) { return RoundTo(x, Md()); }

QString BaseUnit(const QString& goods) {
  return QueryScalar(QStringLiteral("select dw_name from tzb_goods where g_sn=?"), {goods});
}

}  // namespace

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

double PurchaseEditorTotal(double taxPrice, double discount, double qty) {
  const double u = std::round(taxPrice * discount * std::pow(10.0, Md())) / std::pow(10.0, Md());
  return RoundTo(u * qty, Td());
}

bool ComputePurchaseLine(TPurchaseLineInput in, TPurchaseLineValues* out) {
  if (!(in.qty > 0)) {
    ShowInfo(kQtyNotAboveZero);
    return false;
  }
  // Only a total entered: it becomes the price of one unit.
  if (in.total > 0 && in.price == 0 && in.totalTyped) {
    in.discount = 1;
    in.taxRate = 0;
    in.price = in.total / in.qty;
    in.taxPrice = in.price;
  }
  const double d = N(in.price), f = N(in.price * in.discount), l = N(in.taxPrice), t = N(in.taxPrice * in.discount);
  const QString unit = in.unit.isEmpty() ? BaseUnit(in.goods) : in.unit;
  const double factor = IsTrueText(Session().ExtraUnitsEnabled) ? GetUnitFactor(in.goods, unit) : 1;
  const double q = in.qty;
  TPurchaseLineValues v;
  v.price = d;
  v.qty = q;
  v.total = in.total;
  const bool totalsOn = IsTrueText(Session().TotalsDecimalsOn);
  v.amount = totalsOn ? RoundTo(f * q, posting::TotalsDecimals()) : N(q * f);
  v.taxAmount = totalsOn ? RoundTo((t - f) * q, posting::TotalsDecimals()) : N(q * (t - f));
  v.taxRate = in.taxRate;
  v.taxPrice = l;
  v.baseQty = q * (factor > 0 ? factor : 1);
  v.discount = in.discount;
  v.unit = unit;
  v.barcode = GetUnitBarcode(in.goods, unit);
  v.remark = SanitizeText(in.remark.trimmed());
  v.remark2 = SanitizeText(in.remark2.trimmed());
  *out = v;
  return true;
}

QString ApplyPurchaseLineEdit(PurchaseLineMode mode, const TPurchaseLineInput& in, const TPurchaseLineTarget& target) {
  TPurchaseLineValues v;
  if (!ComputePurchaseLine(in, &v)) return {};
  const double received = PurchaseStockInLater() ? 0 : v.qty;
  const QVariantList lineValues{v.price, v.qty,     v.total,   v.amount, v.taxRate, v.taxPrice, v.taxAmount,
                                v.baseQty, v.unit,  v.barcode, v.discount, v.remark, v.remark2};
  const QString setLine = QStringLiteral(
      "jh_dj=?, jh_sl=?, jh_zje=?, jh_je=?, jh_tax=?, jh_taxdj=?, jh_taxje=?, jh_zsl=?, dw_name=?, g_sptm=?, jh_dzl=?, "
      "jh_bz=?, jh_bz2=?, jh_rksl=?");
  const QString setStaged = QStringLiteral(
      "ts_dj=?, ts_sl=?, ts_zje=?, ts_je=?, ts_tax=?, ts_taxdj=?, ts_taxje=?, ts_zsl=?, dw_name=?, g_sptm=?, ts_dzl=?, "
      "ts_note=?, ts_bz2=?");
  switch (mode) {
    case PurchaseLineMode::EntryLine:
      ExecSql(QStringLiteral("update tzb_jhsp set ") + setLine + QStringLiteral(" where id=?"),
              QVariantList(lineValues) << received << target.rowId);
      return target.number;
    case PurchaseLineMode::NewLine:
      return AddUnderNumber(PurchaseDocSpec(), target.number, target.date, [&](const QString& number) {
        InsertRow("tzb_jhsp", {{"j_sn", number},     {"g_sn", in.goods},       {"a_name", Op()},
                               {"jh_dj", v.price},   {"jh_sl", v.qty},         {"jh_zje", v.total},
                               {"jh_je", v.amount},  {"jh_tax", v.taxRate},    {"jh_taxdj", v.taxPrice},
                               {"jh_taxje", v.taxAmount}, {"jh_zsl", v.baseQty}, {"dw_name", v.unit},
                               {"g_sptm", v.barcode}, {"jh_dzl", v.discount},  {"jh_bz", v.remark},
                               {"jh_bz2", v.remark2}, {"jh_rksl", received},   {"jh_qxsl", 0},
                               {"g_tmbz", QString()}});
      });
    case PurchaseLineMode::StageNew:
      InsertRow("tzb_tempspxf2", {{"g_sn", in.goods},     {"a_name", Op()},          {"ts_dj", v.price},
                                  {"ts_sl", v.qty},       {"ts_zje", v.total},       {"ts_je", v.amount},
                                  {"ts_tax", v.taxRate},  {"ts_taxdj", v.taxPrice},  {"ts_taxje", v.taxAmount},
                                  {"ts_zsl", v.baseQty},  {"dw_name", v.unit},       {"g_sptm", v.barcode},
                                  {"ts_dzl", v.discount}, {"ts_note", v.remark},     {"ts_bz2", v.remark2}});
      return target.number;
    case PurchaseLineMode::StagedRow:
      ExecSql(QStringLiteral("update tzb_tempspxf2 set ") + setStaged + QStringLiteral(" where id=? and a_name=?"),
              QVariantList(lineValues) << target.rowId << Op());
      return target.number;
    case PurchaseLineMode::PendingLine: {
      const TDocSpec& spec = PurchaseDocSpec();
      if (!CheckPendingLineRight(spec)) return {};
      Transaction tx;
      if (!PendingDocStillThere(spec, target.number)) return {};
      // The line stays the document's: under the changing operator's name it would look like
      // that operator's unsaved draft, which approval moves to a number of its own.
      ExecSql(QStringLiteral("update tzb_jhsp set ") + setLine + QStringLiteral(" where id=? and j_sn=?"),
              QVariantList(lineValues) << received << target.rowId << target.number);
      RecomputePurchaseHeader(target.number);
      tx.commit();
      return target.number;
    }
  }
  return {};
}

bool PurchaseHistoryBySupplier() {
  const QString s = Session().ShowSupplierHistory;
  return s != QLatin1String("0") && s != QLatin1String("False");
}

QString PurchaseHistorySql() {
  return QStringLiteral(
      "select d.j_jhrq, l.j_sn, l.jh_dj, l.jh_sl, l.jh_zje from tzb_jhsp l join tzb_jhd d on d.j_sn=l.j_sn "
      "where d.j_status=1 and l.g_sn=? and (coalesce(?,'')='' or d.ghs_sn=?) order by l.j_sn desc, l.id desc limit 10");
}

TPurchaseLineStart OpenPurchaseLine(PurchaseLineMode mode, const QString& goods, qint64 rowId,
                                    const QString& warehouseSn, double newQty) {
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
  switch (mode) {
    case PurchaseLineMode::NewLine:
    case PurchaseLineMode::StageNew:
      st.price = PurchasePriceOf(goods);
      st.taxRate = Session().DefaultTaxRate.toDouble();
      st.qty = newQty > 0 ? newQty : 1;
      return st;
    case PurchaseLineMode::EntryLine:
    case PurchaseLineMode::PendingLine:
    case PurchaseLineMode::StagedRow: {
      const bool staged = mode == PurchaseLineMode::StagedRow;
      TQuery r;
      OpenQuery(r,
                staged ? QStringLiteral("select ts_dj as dj, ts_dzl as dzl, ts_sl as sl, ts_tax as tax, ts_taxdj as taxdj, "
                                        "ts_note as bz, dw_name, ts_bz2 as bz2 from tzb_tempspxf2 where id=?")
                       : QStringLiteral("select jh_dj as dj, jh_dzl as dzl, jh_sl as sl, jh_tax as tax, jh_taxdj as taxdj, "
                                        "jh_bz as bz, dw_name, jh_bz2 as bz2 from tzb_jhsp where id=?"),
                {rowId});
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
      return st;
    }
  }
  return st;
}

QString PurchaseQuotesSql() {
  return QStringLiteral(
      "select b.gb_bjrq, b.gb_bj, g.g_jj, g.g_sj, u.u_name, b.gb_note from tzb_ghsbj b "
      "left join tzb_goods g on g.g_sn=b.g_sn left join tzb_user u on u.u_sn=b.u_sn "
      "where b.g_sn=? and b.ghs_sn=? order by b.id limit 10");
}
