// Money fields of the till: what the validators let through while typing, and the refusal,
// with the field's own message, of a text that is no amount when the window is confirmed.
#include "posfixture.h"

#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "ledger/poscash.h"
#include "pos/poscashdlg.h"
#include "pos/posfk.h"
#include "pos/poshb.h"
#include "ledger/posmoney.h"
#include "pos/posth.h"

#include <QLineEdit>
#include <QValidator>
#include <cmath>
#include <functional>

TEST(PosMoney, OnlyPlainDecimalTextIsAnAmount) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {{"12.5", true, 12.5}, {" 12 ", true, 12},  {"", true, 0},         {"-3.20", true, -3.2},
               {".5", true, 0.5},    {"1,234.50", true, 1234.5}, {"￥8", true, 8},  {"nan", false, 0},
               {"inf", false, 0},    {"-inf", false, 0}, {"1e5", false, 0},      {"12元", false, 0},
               {"abc", false, 0},    {"1.2.3", false, 0}, {"0x10", false, 0}};
  for (const Case& c : cases) {
    double v = -1;
    EXPECT_EQ(ParsePosMoney(QString::fromUtf8(c.text), &v), c.ok) << c.text;
    if (c.ok) EXPECT_DOUBLE_EQ(v, c.value) << c.text;
  }
}

namespace {
// One money field of a till window: how to open the window, the field, how to confirm it,
// and the rows a confirmation that went through would have written.
struct MoneyField {
  const char* window;
  const char* message;
  std::function<void(const std::function<void(QWidget*, QLineEdit*, std::function<bool()>)>&)> run;
  const char* written;  // count of rows that must stay 0
};
}  // namespace

TEST(PosMoney, EveryFieldRefusesTextThatIsNoAmount) {
  PosDb db;
  const QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
  const MoneyField fields[] = {
      {"付款金额", "请输入正确的付款金额！",
       [&](auto check) {
         Session().DialogArgument = QStringLiteral("1");
         TF_Posxs_Fk fk(PosDb::sale(n, 0, {}), QStringLiteral("10"));
         fk.FormActivate();
         check(&fk, fk.tfkje, [&] { return fk.btnSaveClick(); });
         Session().DialogArgument.clear();
       },
       "select count(*) from tzb_posxsd"},
      {"抹零金额", "请输入正确的抹零金额！",
       [&](auto check) {
         Session().DialogArgument = QStringLiteral("1");
         TF_Posxs_Fk fk(PosDb::sale(n, 0, {}), QStringLiteral("10"));
         fk.FormActivate();
         check(&fk, fk.tmlje, [&] { return fk.btnSaveClick(); });
         Session().DialogArgument.clear();
       },
       "select count(*) from tzb_posxsd"},
      {"退货银行卡", "请输入正确的银行卡金额！",
       [&](auto check) {
         TF_Posxs_Thje je(10);
         check(&je, je.tyhk, [&] { return je.btnOkClick(); });
       },
       "select 0"},
      {"入款", "请输入正确的入款金额！",
       [&](auto check) {
         TPosCashWindow w(true);
         w.FormActivate();
         check(&w, w.tje, [&] { return w.btnOKClick(); });
       },
       "select count(*) from tzb_crk"},
      {"出款", "请输入正确的出款金额！",
       [&](auto check) {
         TPosCashWindow w(false);
         w.FormActivate();
         check(&w, w.tje, [&] { return w.btnOKClick(); });
       },
       "select count(*) from tzb_crk"},
      {"实交款额", "请输入正确的实交款额！",
       [&](auto check) {
         TF_Posxs_Hb hb;
         hb.FormActivate();
         check(&hb, hb.tsjje, [&] { return hb.btnOKClick(); });
       },
       "select count(*) from tzb_poshb"},
  };
  for (const MoneyField& f : fields) {
    f.run([&](QWidget*, QLineEdit* e, std::function<bool()> confirm) {
      // Typing: letters, "nan" and "inf" do not get in; an amount does.
      ASSERT_NE(e->validator(), nullptr) << f.window;
      int pos = 0;
      for (const char* bad : {"nan", "inf", "abc", "1e5"}) {
        QString t = QString::fromLatin1(bad);
        EXPECT_EQ(e->validator()->validate(t, pos), QValidator::Invalid) << f.window << " " << bad;
      }
      QString good = QStringLiteral("12.50");
      EXPECT_EQ(e->validator()->validate(good, pos), QValidator::Acceptable) << f.window;
      // Set behind the validator's back, the text is refused when the window is confirmed.
      for (const char* bad : {"nan", "inf", "12元"}) {
        DialogScript script;
        e->setText(QString::fromUtf8(bad));
        EXPECT_FALSE(confirm()) << f.window << " " << bad;
        EXPECT_EQ(script.lastText(), QString::fromUtf8(f.message)) << f.window << " " << bad;
      }
      EXPECT_EQ(QueryNumber(QString::fromLatin1(f.written)), 0) << f.window;
    });
  }
  // What reaches the logic directly is refused there too.
  EXPECT_THROW(ConsentedPosCash(true, std::nan(""), NextPosCashNumber(true)), AppError);
  EXPECT_THROW(SavePosHandover(QStringLiteral("amy"), QString(), QString(), {}, INFINITY, QString()), AppError);
  TPosPayment p;
  p.cash = std::nan("");
  EXPECT_FALSE(PayRefusal(10, p, 0.5).isEmpty());
  TPosRefund r;
  r.bank = INFINITY;
  EXPECT_FALSE(PosRefundRefusal(10, r).isEmpty());
  // Finite, but beyond any amount a money column holds: refused as well, never stored.
  for (double huge : {1e300, 1e15}) {
    EXPECT_THROW(ConsentedPosCash(false, huge, NextPosCashNumber(false)), AppError) << huge;
    EXPECT_THROW(SavePosHandover(QStringLiteral("amy"), QString(), QString(), {}, huge, QString()), AppError) << huge;
    TPosRefund big;
    big.cash = huge;
    EXPECT_FALSE(PosRefundRefusal(10, big).isEmpty()) << huge;
    TPosPayment pay;
    pay.cash = huge;
    EXPECT_FALSE(PayRefusal(10, pay, 0.5).isEmpty()) << huge;
  }
  EXPECT_EQ(RowCount(QStringLiteral("tzb_crk")), 0);
  EXPECT_EQ(CheckLedgers(), QStringList());
}
