// The supervisor's consent is asked inside the till writes that need it (cash in and out, the
// return, a price or discount change while the till may not change prices itself): a write
// called with no consent at all, with one given for another action, or with that of a supervisor
// disabled, deleted (or replaced by a new account of his name) or no longer flagged on another
// desk while the cashier's window is open, writes nothing.
#include "posfixture.h"

#include "common/rightslogins.h"

#include "base/writecheck.h"
#include "ledger/ledgercheck.h"
#include "ledger/poscash.h"
#include "ledger/poshandover.h"
#include "pos/poscheckout.h"
#include "pos/posedit.h"
#include "pos/posreturn.h"
#include "platform/apperror.h"

#include <functional>

namespace {
struct TSupervisorWrite {
  const char* name;
  TPosConsentFor action;
  std::function<void()> write;
  const char* written;  // counts what the write leaves behind
};
// Another action than a, whose consent lets no write of a through.
TPosConsentFor OtherAction(TPosConsentFor a) {
  return a == TPosConsentFor::PriceChange ? TPosConsentFor::CashOut : TPosConsentFor::PriceChange;
}
}  // namespace

class PosSupervisorRightsTest : public ::testing::Test {
protected:
  PosDb db;
  QString sale, returnNumber, openSale;
  TPosReturnSale looked;
  int line = 0;
  void SetUp() override {
    // "sue" is a supervisor of her own; the cashier "amy" keeps every right throughout.
    ExecSql(QStringLiteral("insert into tzb_admin (a_sn, a_name, r_sn, a_pwd, a_pos, a_jy, a_jyt) "
                           "values ('100011','sue','100001','',1,0,0)"));
    QString n = NewPosSaleNumber();
    for (const char* code : {"6901", "6901"}) n = PosDb::add(n, QString::fromLatin1(code));
    TPosPayment pay;
    pay.cash = 20;
    sale = PosCheckout(PosDb::sale(n, 20, pay));
    returnNumber = InitPosReturn();
    looked = PosLookUpSale(returnNumber, sale);
    openSale = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
    line = int(QueryNumber(QStringLiteral("select id from tzb_lsxssp where gl_djh=?"), {openSale}));
  }
  void TearDown() override { PosSupervisor().clear(); }
  std::vector<TSupervisorWrite> writes() {
    return {
        {"cash in", TPosConsentFor::CashIn, [] { SavePosCash(true, 50, NextPosCashNumber(true)); },
         "select count(*) from tzb_crk where crk_flag='r'"},
        {"cash out", TPosConsentFor::CashOut, [] { SavePosCash(false, 5, NextPosCashNumber(false)); },
         "select count(*) from tzb_crk where crk_flag='c'"},
        {"return", TPosConsentFor::Return, [this] {
           TPosRefund pay;
           pay.cash = PosReturnRefund(returnNumber, looked.sale);
           PosWriteReturn(returnNumber, looked, pay.cash, pay);
         },
         "select count(*) from tzb_posxsd where gl_djh like 'XT%'"},
        {"price panel", TPosConsentFor::PriceChange, [this] {
           TPosLineEdit e = LoadPosLineEdit(openSale, line);
           e.rate = 0.5;
           e.unitPrice = PosPriceOfRate(e.listPrice, e.rate);
           ApplyPosLineEdit(e);
         },
         "select count(*) from tzb_lsxssp where ls_dzl=0.5"},
        {"price panel, the rate over the whole sale", TPosConsentFor::PriceChange, [this] {
           TPosLineEdit e = LoadPosLineEdit(openSale, line);
           e.rate = 0.8;
           e.unitPrice = PosPriceOfRate(e.listPrice, e.rate);
           e.wholeSale = true;
           ApplyPosLineEdit(e);
         },
         "select count(*) from tzb_lsxssp where ls_dzl=0.8"},
        {"price panel, the goods' price for good", TPosConsentFor::PriceChange, [this] {
           TPosLineEdit e = LoadPosLineEdit(openSale, line);
           e.unitPrice = 7;
           e.listPrice = 7;
           e.permanent = true;
           ApplyPosLineEdit(e);
         },
         "select count(*) from tzb_goods where g_sj=7"},
    };
  }
};

TEST_F(PosSupervisorRightsTest, AConsentWithdrawnWhileTheWindowIsOpenWritesNothing) {
  // nullptr: called with no consent at all (no supervisor's dialog was asked); "": with sue's
  // consent, still valid, given for another action (the price panel's lets no cash out through).
  const char* withdrawals[] = {nullptr, "", "update tzb_admin set a_jyt=1, a_jy=1 where a_name='sue'",
                               "update tzb_admin set a_pos=0 where a_name='sue'",
                               "delete from tzb_admin where a_name='sue'",
                               "delete from tzb_admin where a_name='sue';"
                               "insert into tzb_admin (a_sn, a_name, r_sn, a_pwd, a_pos, a_jy, a_jyt) "
                               "values ('100012','sue','100001','',1,0,0)"};
  for (const char* withdraw : withdrawals) {
    for (const TSupervisorWrite& w : writes()) {
      ExecSql(QStringLiteral("delete from tzb_admin where a_name='sue'"));
      ExecSql(QStringLiteral("insert into tzb_admin (a_sn, a_name, r_sn, a_pwd, a_pos, a_jy, a_jyt) "
                             "values ('100011','sue','100001','',1,0,0)"));
      PosSupervisor().clear();
      if (withdraw && !*withdraw) ASSERT_TRUE(HoldPosConsent(QStringLiteral("sue"), OtherAction(w.action)));
      if (withdraw && *withdraw) {
        ASSERT_TRUE(HoldPosConsent(QStringLiteral("sue"), w.action));
        for (const QString& sql : QString::fromLatin1(withdraw).split(QLatin1Char(';')))
          ExecSql(sql);  // on another desk, while the window is open
      }
      const double before = QueryNumber(QString::fromLatin1(w.written));
      try {
        w.write();
        ADD_FAILURE() << w.name << " written after: " << (withdraw ? withdraw : "no consent");
      } catch (const WriteRefusal& e) {
        EXPECT_EQ(ExceptionText(e), kPosSupervisorRefused) << w.name;
      }
      EXPECT_EQ(QueryNumber(QString::fromLatin1(w.written)), before) << w.name << " / " << (withdraw ? withdraw : "no consent");
    }
  }
  EXPECT_EQ(CheckLedgers(), QStringList());
}

TEST_F(PosSupervisorRightsTest, ASupervisorWhoStillIsOneConsents) {
  for (const TSupervisorWrite& w : writes()) {
    ASSERT_TRUE(HoldPosConsent(QStringLiteral("sue"), w.action));
    const double before = QueryNumber(QString::fromLatin1(w.written));
    EXPECT_NO_THROW(w.write()) << w.name;
    EXPECT_EQ(QueryNumber(QString::fromLatin1(w.written)), before + 1) << w.name;
  }
  EXPECT_EQ(CheckLedgers(), QStringList());
}

// What needs no consent is written without one: a quantity alone, and any price while the till
// may change prices itself.
TEST_F(PosSupervisorRightsTest, WhatNeedsNoConsentIsWrittenWithoutOne) {
  PosSupervisor().clear();
  TPosLineEdit e = LoadPosLineEdit(openSale, line);
  e.qty = 3;
  EXPECT_NO_THROW(ApplyPosLineEdit(e));
  EXPECT_EQ(QueryNumber(QStringLiteral("select ls_sl from tzb_lsxssp where id=?"), {line}), 3);
  Session().PosPriceEdit = QStringLiteral("1");
  e.rate = 0.5;
  e.unitPrice = PosPriceOfRate(e.listPrice, e.rate);
  EXPECT_NO_THROW(ApplyPosLineEdit(e));
  EXPECT_EQ(QueryNumber(QStringLiteral("select ls_dzl from tzb_lsxssp where id=?"), {line}), 0.5);
  Session().PosPriceEdit.clear();
  EXPECT_EQ(CheckLedgers(), QStringList());
}

// A handover is the logged-in cashier's own, by the account her login opened as it stands when
// it writes; the cash one moves for a cashier from the back office names an enabled cashier.
TEST(PosCashierRights, NoTillFiguresAreWrittenForACashierWhoIsNotThere) {
  PosDb db;
  ExecSql(QStringLiteral("insert into tzb_admin (a_sn, a_name, r_sn, a_pwd, a_pos, a_jy, a_jyt) values "
                         "('100012','bob','100001','',0,0,0), ('100013','eve','100001','',0,0,1)"));
  const QString day = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd"));
  const auto handover = [&](const char* cashier) {
    return [=] {
      SavePosHandover(QString::fromLatin1(cashier), day + QStringLiteral(" 00:00:00"), day + QStringLiteral(" 00:00:01"),
                      {}, 0, {});
    };
  };
  const auto office = [](const char* cashier) {
    return [=] { SavePosCash(true, 50, NextPosCashNumber(true), QString::fromLatin1(cashier)); };
  };
  const struct {
    const char* name;
    std::function<void()> write;
  } cases[] = {
      {"a handover for bob, saved at amy's till", handover("bob")},
      {"a handover for nobody of that name", handover("ghost")},
      {"a handover for a disabled cashier", handover("eve")},
      {"a handover with no cashier", handover("")},
      {"a back-office movement for nobody of that name", office("ghost")},
      {"a back-office movement for a disabled cashier", office("eve")},
  };
  for (const auto& c : cases) {
    const QString before = DatabaseSnapshot();
    try {
      c.write();
      ADD_FAILURE() << c.name << " written";
    } catch (const WriteRefusal& e) {
      EXPECT_EQ(ExceptionText(e), kPosNoSuchCashier) << c.name;
    }
    EXPECT_EQ(DatabaseSnapshot(), before) << c.name;
  }
  // Logged in: disabled, or deleted and a new account opened under the name, on another desk
  // while the till is open; "gone", disabled before. Her handover is refused.
  namespace rl = rightslogins;
  rl::Create();
  const struct {
    const char* actor;
    void (*meanwhile)();
  } logins[] = {{"gone", nullptr}, {"boss", &rl::DisableBoss}, {"boss", &rl::DeleteBoss}};
  for (const auto& l : logins) {
    TestUndo undo;
    rl::Login(QString::fromLatin1(l.actor));
    if (l.meanwhile) l.meanwhile();
    const QString before = DatabaseSnapshot();
    EXPECT_THROW(handover(l.actor)(), WriteRefusal) << l.actor;
    EXPECT_EQ(DatabaseSnapshot(), before) << l.actor;
  }
  rl::Logout(QStringLiteral("amy"));
  EXPECT_NE((SavePosHandover(QStringLiteral("amy"), day + QStringLiteral(" 00:00:00"), day + QStringLiteral(" 00:00:01"),
                             CountPosShift(QStringLiteral("amy"), day + QStringLiteral(" 00:00:00"),
                                           day + QStringLiteral(" 00:00:01")),
                             0, {})),
            0);
  EXPECT_EQ(CheckLedgers(), QStringList());
}
