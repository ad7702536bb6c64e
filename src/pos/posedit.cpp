#include "pos/posedit.h"

#include "base/figures.h"
#include "base/datamodule.h"
#include "base/prices.h"
#include "base/session.h"
#include "document/linegate.h"
#include "ledger/postingutil.h"
#include "pos/posentry.h"
#include "sales/salesdoc.h"
#include "platform/apperror.h"
#include "shell/passwords.h"

#include <algorithm>
#include <cmath>

QStringList PosSupervisorNames() {
  QStringList names;
  TQuery q;
  // A disabled operator is no supervisor: his name is not offered and his password approves nothing.
  OpenQuery(q, QStringLiteral("select a_name from tzb_admin where ") + kPosSupervisorCond + QStringLiteral(" order by id"));
  for (; !q.eof(); q.next()) names << q.value(0).toString();
  return names;
}

bool PosCheckSupervisor(const QString& name, const QString& typed, TPosConsentFor action) {
  PosSupervisor().clear();
  // Only a flagged supervisor may consent: a name outside the list fails like a wrong password.
  if (!PosSupervisorNames().contains(name)) return false;
  if (!CheckOperatorPassword(name, typed)) return false;
  return HoldPosConsent(name, action);
}

TPosLineEdit LoadPosLineEdit(const QString& number, int lineId) {
  TQuery q;
  OpenQuery(q, QStringLiteral("select ls_dj, ls_dhdj, ls_dzl, ls_sl from tzb_lsxssp where id=?"), {lineId});
  TPosLineEdit e;
  e.number = number;
  e.lineId = lineId;
  if (q.eof()) return e;
  e.listPrice = q.value(0).toDouble();
  e.unitPrice = q.value(1).toDouble();
  e.rate = q.value(2).toDouble();
  e.qty = q.value(3).toDouble();
  return e;
}

double PosPriceOfRate(double listPrice, double rate) { return RoundPriceValue(rate * listPrice, 2); }

QString PosLineEditRefusal(const TPosLineEdit& e) {
  if (const QString r = FiguresRefusal({{e.unitPrice, QStringLiteral("单价")},
                                        {e.qty, QStringLiteral("数量")},
                                        {e.rate, QStringLiteral("打折率")},
                                        {e.listPrice, QStringLiteral("商品原价")},
                                        {e.unitPrice * e.qty, QStringLiteral("金额")}});
      !r.isEmpty())
    return r;
  // A list price below 0 would store a line that no checkout can ever take.
  if (e.unitPrice < 0 || e.listPrice < 0) return QStringLiteral("单价不能为负数，请重新输入！");
  // A quantity whose base quantity keeps to 0 at the stock's decimals would sell goods that move
  // no stock: it is refused as 0 is.
  const double factor =
      posting::UnitFactor(QueryNumber(QStringLiteral("select g_zhxs from tzb_lsxssp where id=?"), {e.lineId}));
  if (e.qty <= 0 || posting::PerUnitStockQty(factor, e.qty) <= 0)
    return QStringLiteral("数量必须大于0，请重新输入！");
  const QString minText = Session().MinSaleDiscount.isEmpty() ? QStringLiteral("0") : Session().MinSaleDiscount;
  if (e.rate < minText.toDouble())
    return QStringLiteral("商品的最低折扣为：“") + minText + QStringLiteral("”，\r\n\r\n打折率不能低于最低折扣！");
  return {};
}

namespace {
// The till's open lines are its draft: the kit's line gate with the till's scope.
TLineScope TillScope(const QString& number) { return TLineScope::Till(number, PosWorkstation()); }

bool SameFigure(double a, double b) { return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)}); }

// Whether the edit changes a price or a discount of the stored line (or applies its rate to the
// whole sale, or to the goods' price for good): what needs the supervisor's consent while the
// till may not change prices itself. A quantity alone needs none.
bool ChangesPriceOrDiscount(const TPosLineEdit& e) {
  if (e.wholeSale || e.permanent) return true;
  TQuery q;
  OpenQuery(q, QStringLiteral("select ls_dj, ls_dhdj, ls_dzl from tzb_lsxssp where id=?"), {e.lineId});
  if (q.eof()) return false;  // no line: the line gate refuses it
  return !SameFigure(q.value(0).toDouble(), e.listPrice) || !SameFigure(q.value(1).toDouble(), e.unitPrice) ||
         !SameFigure(q.value(2).toDouble(), e.rate);
}
}  // namespace

void ApplyPosLineEdit(TPosLineEdit e) {
  const QString refusal = PosLineEditRefusal(e);
  if (!refusal.isEmpty()) throw AppError(refusal);
  if (e.listPrice == 0 || e.rate == 0) e.listPrice = e.unitPrice;
  Transaction tx;
  if (!IsTrueText(Session().PosPriceEdit) && ChangesPriceOrDiscount(e))
    RefuseWithoutSupervisorConsent(TPosConsentFor::PriceChange);
  const TDocSpec& spec = SalesDocSpec();
  const TLineScope scope = TillScope(e.number);
  const double amount = e.unitPrice * e.qty;
  if (GatedLineUpdate(spec, QStringLiteral("tzb_lsxssp"), scope, e.lineId,
                      // The till's quantity keeps its own decimals; the base quantity moves the
                      // stock and keeps no digit the stock does not.
                      QStringLiteral("ls_dhdj=?, ls_sl=?, ls_cksl=?, ls_zsl=") +
                          posting::PerUnitStockQtySql(QStringLiteral("coalesce(g_zhxs,1)"), QStringLiteral("?")) +
                          QStringLiteral(", ls_dj=?, ls_taxdj=?, ls_dzl=?, ls_zje=?, ls_je=?, ls_zhje=?, ls_zcb=coalesce(ls_cbj,0)*?"),
                      {e.unitPrice, e.qty, e.qty, e.qty, e.listPrice, e.listPrice, e.rate, amount, amount, amount, e.qty}) == 0)
    throw AppError(LineGateRefusedText());
  if (e.wholeSale) {
    QVariantList p{e.rate, e.rate, e.rate, e.rate, e.lineId};
    const QString gate = LineGateCond(spec, QStringLiteral("tzb_lsxssp"), scope, p);
    ExecSql(QStringLiteral("update tzb_lsxssp set ls_dhdj=ls_dj*?, ls_je=ls_dj*ls_sl*?, ls_zje=ls_taxdj*ls_sl*?, ls_dzl=?"
                           " where id<>? and ") + gate,
            p);
  } else if (e.permanent) {
    ExecSql(QStringLiteral("update tzb_goods set g_sj=? where g_sn=(select g_sn from tzb_lsxssp where id=?)"),
            {e.unitPrice, e.lineId});
  }
  tx.commit();
}

bool SetPosGift(const QString& number, int lineId) {
  return GatedLineUpdate(SalesDocSpec(), QStringLiteral("tzb_lsxssp"), TillScope(number), lineId,
                         QStringLiteral("t_zp='(赠品)', ls_dj=0, ls_taxdj=0, ls_zje=0, ls_zhje=0, ls_je=0, ls_dhdj=0"), {}) > 0;
}
