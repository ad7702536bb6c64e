#include "ledger/poscash.h"

#include "base/datamodule.h"
#include "base/figures.h"
#include "base/numbering.h"
#include "base/rights.h"
#include "base/session.h"
#include "ledger/poshandover.h"
#include "ledger/posmoney.h"
#include "ledger/postingutil.h"
#include "platform/apperror.h"

#include <QDateTime>
#include <cmath>

QString NextPosCashNumber(bool cashIn) {
  return NextDocNoToday(QStringLiteral("tzb_crk"), QStringLiteral("gl_djh"), cashIn ? QStringLiteral("RK") : QStringLiteral("CK"));
}

QString PosCashRefusal(double amount) {
  if (!std::isfinite(amount) || amount <= 0) return QStringLiteral("金额必须大于0，请重新输入！");
  // Beyond any amount a money column holds: no drawer ever moved it.
  if (!IsRealFigure(amount)) return PosMoneyFieldMessage(QStringLiteral("金额"));
  return {};
}

QString SavePosCash(bool cashIn, double typed, const QString& shownNumber, const QString& cashier) {
  // Kept as money is kept: at the amount decimals, halves away from zero (less than half a cent
  // is no amount).
  const double amount = posting::TypedMoney(typed);
  const QString refusal = PosCashRefusal(amount);
  if (!refusal.isEmpty()) throw AppError(refusal);
  Transaction tx;
  // Recorded at the till (for the cashier logged in), the till's right is asked now, and the
  // supervisor's consent the till's window was opened on.
  if (cashier.isEmpty()) {
    RefuseWithoutTillRight();
    RefuseWithoutSupervisorConsent(cashIn ? TPosConsentFor::CashIn : TPosConsentFor::CashOut);
  } else {
    // Recorded in the back office on a cashier's behalf: its window's right (tjgl 18), which
    // moves that cashier's expected cash as much as the till's own movements do.
    RefuseWithoutMenuRight(QStringLiteral("tjgl"), 18, QStringLiteral("收银员出入款管理！"));
    RefuseUnlessPosCashier(cashier, false);
  }
  const QString who = cashier.isEmpty() ? Session().CurOperatorName : cashier;
  QString n = shownNumber;
  const QString prefix = cashIn ? QStringLiteral("RK") : QStringLiteral("CK");
  if (!n.startsWith(prefix) || !QueryValue(QStringLiteral("select 1 from tzb_crk where gl_djh=?"), {n}).isNull())
    n = NextPosCashNumber(cashIn);
  posting::InsertRow("tzb_crk", {{"gl_djh", n},
                                 {"crk_rq", PosMovementStamp(who)},
                                 {"crk_flag", cashIn ? QStringLiteral("r") : QStringLiteral("c")},
                                 {"crk_je", amount},
                                 {"crk_note", QString()},
                                 {"a_name", who}});
  tx.commit();
  return n;
}
