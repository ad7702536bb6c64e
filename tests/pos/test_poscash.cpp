// Cash in and out: numbers per kind and day, refusals, a number taken by another till.
#include "posfixture.h"

#include "forms/formhost.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "ledger/poscash.h"
#include "pos/poscashdlg.h"
#include "pos/poslinedlg.h"
#include "pos/posmainform.h"
#include "shell/passwords.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {
// The six-digit day inside a cash number: on 5 March 2025 it is 250305, so that day's first
// cash-in reads RK25030510001.
QString Day() { return QDate::currentDate().toString(QStringLiteral("yyMMdd")); }
}  // namespace

TEST(PosCash, NumbersCountPerKindAndAmountsMustBePositive) {
  PosDb db;
  EXPECT_EQ(ConsentedPosCash(true, 50, NextPosCashNumber(true)), QStringLiteral("RK") + Day() + QStringLiteral("10001"));
  // Cash-in moves on to 10002 because a row is now stored, while cash-out below still stands at
  // 10001.
  EXPECT_EQ(NextPosCashNumber(true), QStringLiteral("RK") + Day() + QStringLiteral("10002"));
  EXPECT_EQ(NextPosCashNumber(false), QStringLiteral("CK") + Day() + QStringLiteral("10001"));
  // Two tills showed the same number: the second save draws the next one.
  const QString shown = NextPosCashNumber(false);
  EXPECT_EQ(ConsentedPosCash(false, 100, shown), shown);
  EXPECT_EQ(ConsentedPosCash(false, 20, shown), QStringLiteral("CK") + Day() + QStringLiteral("10002"));
  for (double bad : {0.0, -5.0}) EXPECT_THROW(ConsentedPosCash(true, bad, NextPosCashNumber(true)), AppError) << bad;
  // One cash-in of 50 and cash-outs of 100 and 20; the refused 0 and -5 left no row.
  EXPECT_EQ(QueryNumber(QStringLiteral("select count(*) from tzb_crk")), 3);
  EXPECT_EQ(QueryScalar(QStringLiteral("select crk_flag from tzb_crk where crk_je=100")), QStringLiteral("c"));
  // No cashier was passed to the save, yet the row names amy, who gave the consent.
  EXPECT_EQ(QueryScalar(QStringLiteral("select a_name from tzb_crk where crk_je=100")), QStringLiteral("amy"));
  // Amounts are kept as money is kept: at the amount decimals, halves away from zero; less
  // than half a cent is no amount.
  Session().MoneyDecimals = 2;
  // As a double, 100.005 lies just under the half cent, so rounding its bare binary value would
  // give 100.00 instead of 100.01.
  const QString cent = ConsentedPosCash(true, 100.005, NextPosCashNumber(true));
  EXPECT_DOUBLE_EQ(QueryNumber(QStringLiteral("select crk_je from tzb_crk where gl_djh=?"), {cent}), 100.01);
  EXPECT_THROW(ConsentedPosCash(true, 0.004, NextPosCashNumber(true)), AppError);
  EXPECT_EQ(QueryNumber(QStringLiteral("select count(*) from tzb_crk")), 4);
}

TEST(PosCash, TheMenuAsksTheSupervisorAndEnterSaves) {
  PosDb db;
  ResetApplicationTerminated();
  // The fixture stores amy with an empty password, so the login below needs one set first.
  SetOperatorPassword(QStringLiteral("amy"), QStringLiteral("boss1"));
  TF_PosMainForm f;
  ASSERT_TRUE(f.FormActivate());
  DialogScript script;
  QStringList captions;
  // Stands in for the user at each modal dialog: first the supervisor's login, then the cash
  // window. What it returns is the dialog's result, and an unexpected dialog gets 0.
  ScopedModalRunner runner([&](QDialog* d) {
    captions << d->windowTitle();
    if (auto* login = dynamic_cast<TF_Posxs_Login*>(d)) {
      login->FormActivate();
      login->comAdmin->setCurrentIndex(login->comAdmin->findText(QStringLiteral("amy")));
      login->tpwd->setText(QStringLiteral("boss1"));
      return login->btnOKClick() ? 1 : 0;
    }
    if (auto* w = dynamic_cast<TPosCashWindow*>(d)) {
      w->FormActivate();
      EXPECT_EQ(w->a_name->text(), QStringLiteral("amy"));
      w->tje->setText(QStringLiteral("0"));
      // A refused amount leaves the window usable, so the same one then takes 200.
      EXPECT_FALSE(w->btnOKClick());
      w->tje->setText(QStringLiteral("200"));
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      // sendEvent delivers the key before it returns, so the result read next already reflects the
      // save.
      QCoreApplication::sendEvent(w, &enter);
      return w->result();
    }
    return 0;
  });
  f.cashMovement(true);
  // Exactly two dialogs, the authorization before the amount.
  EXPECT_EQ(captions, (QStringList{QStringLiteral("入款-柜长授权"), QStringLiteral("入款")}));
  EXPECT_EQ(script.lastText(), QStringLiteral("金额必须大于0，请重新输入！"));
  EXPECT_DOUBLE_EQ(QueryNumber(QStringLiteral("select crk_je from tzb_crk where crk_flag='r'")), 200);
  // The consent is gone once the movement ends, so it cannot carry over to another action.
  EXPECT_TRUE(PosSupervisor().name.isEmpty());
}
