// The cashier screen offscreen: start, scans, payment by keyboard, closing, and a picture.
#include "posfixture.h"

#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "pos/posfk.h"
#include "pos/posmainform.h"
#include "shell/login.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace {
// Emits the line edit's signal directly, so the scan runs without the window being shown or
// holding the focus, and a test can check the grid as soon as this returns.
void ScanOnScreen(TF_PosMainForm& f, const QString& code) {
  f.tbh->setText(code);
  Q_EMIT f.tbh->returnPressed();
}

// A key pressed where the focus is, and let go where the focus then is, as on a keyboard.
void TypeKey(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  // The null widget leaves QTest to find the receiver itself, so a window must be active before
  // this is called. The cast picks the QWidget overload, since a bare nullptr would fit the
  // QWindow one as well.
  QTest::keyClick(static_cast<QWidget*>(nullptr), key, mods);
}

// Saving a picture does not create folders, so the folder is made first, beside the test program;
// mkpath also succeeds when it already exists.
QString ScreenshotPath(const QString& file) {
  QDir dir(QCoreApplication::applicationDirPath());
  dir.mkpath(QStringLiteral("screenshots"));
  return dir.filePath(QStringLiteral("screenshots/") + file);
}

// Fixture for the till window and its payment dialog. Modal dialogs are answered by a runner
// function that each test installs, and message boxes by a DialogScript.
class PosScreenTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The terminated flag is global to the process, so one raised by an earlier test would still
    // be standing here.
    ResetApplicationTerminated();
    // Weighed goods: quantity in the code with three decimals.
    ExecSql(QStringLiteral("update tzb_poscs set pos_tmlx=1, pos_zlws=3, pos_dkqx=0"));
    ExecSql(QStringLiteral("update tzb_posprint set pp_zjdy=0"));
    ExecSql(QStringLiteral("update tzb_goods set g_name='金龙鱼东北大米5kg装', gg_name='5kg', color_name='白' where g_sn='G3'"));
  }
  void TearDown() override {
    // A runner may hold references to locals of the test body, which are gone by now; it must not
    // stay installed.
    SetModalRunner(nullptr);
    ResetApplicationTerminated();
  }
  // Being a member, it is built before SetUp, whose updates need the database, and goes only after
  // TearDown. GoogleTest builds a new fixture object for each test.
  PosDb db;
};
}  // namespace

// Takes one sale from the first scan to the stored receipt. The payment checks run inside the
// modal runner, while the F5 call further down is still in progress.
TEST_F(PosScreenTest, ScanPayByKeyboardAndRender) {
  TF_PosMainForm f;
  ASSERT_TRUE(f.FormActivate());
  // Has to come after FormActivate, or the stored value would replace it. With it both scans of
  // 6901 share a row, so the four scans below leave three rows.
  Session().ScanAccumulates = QStringLiteral("1");  // the activation read the stored parameters
  // Kept because the window moves to a new number once the payment is stored, and the queries at
  // the end need the old one.
  const QString first = f.number();
  EXPECT_TRUE(first.startsWith(QStringLiteral("XS")));
  EXPECT_EQ(f.pos_Status->text(), QStringLiteral("待销售状态"));
  EXPECT_EQ(f.comCk->currentText(), QStringLiteral("主仓库"));

  ScanOnScreen(f, QStringLiteral("6901"));
  ScanOnScreen(f, QStringLiteral("6901"));
  ScanOnScreen(f, QStringLiteral("2412345005009"));  // 0.5 kg at 4
  // The text after the full-width comma does not stop 6902 from being found: its 3 is part of the
  // total below.
  ScanOnScreen(f, QStringLiteral("6902，第二件"));
  EXPECT_EQ(f.cxGrid2->rowCount(), 3);
  // 2 × 10 for 6901, 0.5 × 4 for the weighed goods and 3 for 6902 make 25.
  EXPECT_EQ(f.hjje->text(), QStringLiteral("25"));
  EXPECT_EQ(f.pos_Status->text(), QStringLiteral("销售状态"));
  // The warehouse can no longer be changed once the sale has lines.
  EXPECT_FALSE(f.comCk->isEnabled());
  {
    DialogScript d;  // nothing found
    ScanOnScreen(f, QStringLiteral("NOSUCH"));
    EXPECT_EQ(d.lastText(), QStringLiteral("仓库里没有所查询的商品信息，请重新输入！"));
  }

  f.showNormal();
  f.resize(1024, 768);
  // Lets the pending show, resize and layout events run, so that the picture has the final layout.
  QCoreApplication::processEvents();
  const QString png = ScreenshotPath(QStringLiteral("till.png"));
  ASSERT_TRUE(f.grab().save(png));

  // F5 opens the payment; the cashier rounds 0.50 off and hands over 30.
  bool shown = false;
  // Called in place of showing a modal dialog; its return value is the dialog's result. A dialog
  // other than the payment gets 0, and the shown flag proves that these checks were reached at
  // all.
  SetModalRunner([&](QDialog* d) {
    auto* fk = dynamic_cast<TF_Posxs_Fk*>(d);
    if (!fk) return 0;
    shown = true;
    fk->FormActivate();
    EXPECT_EQ(fk->yfje->text(), QStringLiteral("25"));
    EXPECT_EQ(fk->tfkje->text(), QStringLiteral("25.00"));
    fk->grab().save(ScreenshotPath(QStringLiteral("till_pay.png")));
    {
      // A rounding-off above the cashier's maximum is cut to it, and the cashier is told.
      DialogScript d;
      fk->tmlje->setText(QStringLiteral("999"));
      // setText sends no key event, so the handler that recalculates has to be called by hand
      // after each change.
      fk->tmljeKeyUp();
      EXPECT_EQ(d.shown().size(), 1u);
      EXPECT_TRUE(d.lastText().startsWith(QStringLiteral("您的最大抹零金额为："))) << d.lastText().toStdString();
      EXPECT_LT(fk->tmlje->text().toDouble(), 999);
    }
    fk->tmlje->setText(QStringLiteral("0.5"));
    fk->tmljeKeyUp();
    // 25 due less 0.50 rounded off leaves 24.50 to pay; the 30 handed over then gives 5.50 change.
    EXPECT_EQ(fk->tfkje->text(), QStringLiteral("24.50"));
    fk->tfkje->setText(QStringLiteral("30"));
    fk->payFieldKeyUp(fk->tfkje);
    EXPECT_EQ(fk->tzlje->text(), QStringLiteral("5.50"));
    EXPECT_TRUE(fk->btnSaveClick());
    EXPECT_FALSE(fk->btnSaveClick());  // stored once
    return 1;
  });
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_F5));
  EXPECT_TRUE(shown);
  // The cash column keeps what was handed over, not what stayed in the till: 30 cash − 5.5 change
  // + 0.5 rounded off = 25.
  EXPECT_EQ(Num(QStringLiteral("select pos_xj from tzb_posxsd where gl_djh=?"), {first}), 30);
  EXPECT_EQ(Num(QStringLiteral("select pos_zlje from tzb_posxsd where gl_djh=?"), {first}), 5.5);
  EXPECT_EQ(Num(QStringLiteral("select pos_mlje from tzb_posxsd where gl_djh=?"), {first}), 0.5);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_lsxsd"), QStringLiteral("gl_djh=? and ls_status=1"), {first}), 1);
  EXPECT_EQ(CheckLedgers(), QStringList());
  // A new sale is on screen.
  EXPECT_NE(f.number(), first);
  EXPECT_EQ(f.cxGrid2->rowCount(), 0);
  EXPECT_EQ(f.pos_Status->text(), QStringLiteral("待销售状态"));
}

// The search text is part of two goods names, 螺丝 and 螺丝刀, so the window offers a list instead of
// adding a line.
TEST_F(PosScreenTest, SeveralGoodsOfferAChoiceAndEscClosesWithQuestions) {
  addGoodsWithStock("G4", "螺丝刀", 2);
  TF_PosMainForm f;
  ASSERT_TRUE(f.FormActivate());
  ScanOnScreen(f, QStringLiteral("螺丝"));
  // The form is never shown here, so isVisible would be false in either case; isVisibleTo asks
  // whether the panel would show if the form did.
  EXPECT_TRUE(f.RzPanel_Goods->isVisibleTo(&f));
  f.cxGrid1->setCurrentRow(1);
  f.selectGoods();
  EXPECT_FALSE(f.RzPanel_Goods->isVisibleTo(&f));
  ASSERT_EQ(f.cxGrid2->rowCount(), 1);
  EXPECT_EQ(f.cxGrid2->value(0, QStringLiteral("g_sn")).toString(), QStringLiteral("G4"));

  {
    DialogScript d;
    // Cancel at the first question ends the closing at once: no second question, and the line
    // stays.
    d.answer(MsgResult::Cancel);
    EXPECT_FALSE(f.FormClose());
    EXPECT_EQ(d.shown().size(), 1u);
    EXPECT_EQ(f.cxGrid2->rowCount(), 1);
  }
  {
    DialogScript d;
    // The answers are used in order. The first No drops the unsaved lines, the second keeps the
    // till open, so FormClose returns false although the sale is now empty.
    d.answer(MsgResult::No);
    d.answer(MsgResult::No);
    EXPECT_FALSE(f.FormClose());
    EXPECT_EQ(d.texts(), QStringList({QStringLiteral("所选商品还未保存，是否保存？"), QStringLiteral("是否要退出POS系统？")}));
    EXPECT_EQ(f.cxGrid2->rowCount(), 0);
    // The lines must be gone from the database too, not just from the grid.
    EXPECT_EQ(PosLineCount(f.number()), 0);
  }
  {
    DialogScript d;
    // With no lines left there is nothing to save, so a single Yes, to the question about leaving,
    // is enough.
    d.answer(MsgResult::Yes);
    EXPECT_TRUE(f.FormClose());
    EXPECT_EQ(RowCount(QStringLiteral("tzb_log"), QStringLiteral("log_note='退出POS系统'")), 1);
  }
}

TEST_F(PosScreenTest, TheLegendShowsTheKeysAndDeleteKeysWork) {
  TF_PosMainForm f;
  ASSERT_TRUE(f.FormActivate());
  EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("qx"))->text(), QStringLiteral("F6"));
  EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("fk"))->text(), QStringLiteral("F5，="));
  ScanOnScreen(f, QStringLiteral("6901"));
  ScanOnScreen(f, QStringLiteral("6902"));
  // Scanning made 6902 the current line, so that one goes and the 10 of 6901 remains.
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_Delete));  // 删除当前: the current (last) line
  ASSERT_EQ(f.cxGrid2->rowCount(), 1);
  EXPECT_EQ(f.hjje->text(), QStringLiteral("10"));
  DialogScript d;
  d.answer(MsgResult::Yes);
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_PageDown));  // 删除全部 after its question
  EXPECT_EQ(d.lastText(), QStringLiteral("您确定要删除所有信息吗！"));
  EXPECT_EQ(f.cxGrid2->rowCount(), 0);
  // An empty sale shows a blank total, not 0.
  EXPECT_EQ(f.hjje->text(), QString());
}

TEST_F(PosScreenTest, TillEndsWithoutTheCashierRight) {
  QString rights(64, u'1');
  // A single position is cleared in otherwise full rights, and the same string goes into all nine
  // rights columns.
  rights[22] = u'0';
  ExecSql(QStringLiteral("insert into tzb_role (r_sn, r_name, cggl, xsgl, scjg, scjh, kcgl, wlzk, tjgl, rcgl, qtcz) "
                         "values ('100002','仓管',?,?,?,?,?,?,?,?,?)"),
          {rights, rights, rights, rights, rights, rights, rights, rights, rights});
  ExecSql(QStringLiteral("insert into tzb_admin (a_sn, a_name, r_sn, a_pwd, a_zreoje, a_pos, a_jy, a_jyt) "
                         "values ('100002','keeper','100002','',0,0,0,0)"));
  for (const auto& [name, refused] : {std::pair{"keeper", true}, {"admin", false}}) {
    // The refused first pass leaves the flag raised; without the reset the admin pass would seem
    // refused too.
    ResetApplicationTerminated();
    TF_PosMainForm till;
    DialogScript s;
    SetModalRunner([name = QString::fromLatin1(name)](QDialog* d) {
      if (auto* login = dynamic_cast<TF_Login*>(d)) {
        login->FormActivate();
        login->comAdmin->setCurrentIndex(login->comAdmin->findText(name));
        login->tpwd->clear();
        login->btnOKClick();
      }
      return 0;
    });
    till.FormShow();
    EXPECT_EQ(ApplicationTerminated(), refused) << name;
    if (refused) EXPECT_EQ(s.lastText(), QStringLiteral("您没有使用POS系统的权限，系统将退出！"));
    else EXPECT_TRUE(till.windowTitle().contains(QStringLiteral("POS管理系统")));
  }
  // Both logins are logged, the refused one included.
  EXPECT_EQ(RowCount(QStringLiteral("tzb_log"), QStringLiteral("log_note='登录POS系统'")), 2);
}

TEST_F(PosScreenTest, CustomerPanelSearchesAndF5Chooses) {
  db.addCustomer(QStringLiteral("K2"), QStringLiteral("乙商店"));
  ExecSql(QStringLiteral("update tzb_khxx set kh_tele='13900001111' where kh_sn='K2'"));
  TF_PosMainForm f;
  ASSERT_TRUE(f.FormActivate());
  f.showCustomerPanel();
  EXPECT_TRUE(f.RzPanelKh->isVisibleTo(&f));
  f.tkey->setText(QStringLiteral("1390000"));
  // setText does not emit textEdited, which Qt keeps for typing by the user, so the search is
  // started by hand. The text is only the beginning of K2's telephone number.
  Q_EMIT f.tkey->textEdited(f.tkey->text());
  ASSERT_EQ(f.khGrid->rowCount(), 1);
  // While the panel is open F5 takes the customer; once it is closed the same key opens the
  // payment, as used further down.
  EXPECT_TRUE(f.FormKeyDown(Qt::Key_F5));
  EXPECT_FALSE(f.RzPanelKh->isVisibleTo(&f));
  EXPECT_EQ(f.tkh->text(), QStringLiteral("乙商店"));
  EXPECT_EQ(Session().PickedCustomerSn, QStringLiteral("K2"));
  // The sale is stored for that customer.
  ScanOnScreen(f, QStringLiteral("6902"));
  SetModalRunner([](QDialog* d) {
    if (auto* fk = dynamic_cast<TF_Posxs_Fk*>(d)) {
      fk->FormActivate();
      fk->btnSaveClick();
    }
    return 1;
  });
  // Read before F5, because the window goes on to a new number after the payment.
  const QString n = f.number();
  f.FormKeyDown(Qt::Key_F5);
  EXPECT_EQ(Text(QStringLiteral("select kh_sn from tzb_lsxsd where gl_djh=?"), {n}), QStringLiteral("K2"));
  EXPECT_EQ(Text(QStringLiteral("select kh_sn from tzb_posxsd where gl_djh=?"), {n}), QStringLiteral("K2"));
}

// Builds the payment dialog directly, without the till window, on a sale of one G1 with 10 due.
TEST_F(PosScreenTest, PayFieldsWithoutSplitPaymentTakeTheWholeDue) {
  const QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
  TPosSaleInput sale = PosDb::sale(n, 0, {});
  // The argument lives in the session, not in the dialog, so it is set before the dialog is built
  // and cleared at the end.
  Session().DialogArgument = QStringLiteral("1");
  TF_Posxs_Fk fk(sale, QStringLiteral("10"));
  fk.FormActivate();
  EXPECT_EQ(fk.tfkje->selectedText(), QStringLiteral("10.00"));  // typing replaces it
  // Without split payment, entering a field moves the whole due into it: cash drops to 0.00 and
  // WeChat takes 10.00.
  fk.enterPayField(fk.twxje);
  EXPECT_EQ(fk.tfkje->text(), QStringLiteral("0.00"));
  EXPECT_EQ(fk.twxje->text(), QStringLiteral("10.00"));
  EXPECT_EQ(fk.twxje->selectedText(), QStringLiteral("10.00"));
  // Split payment: a field entered keeps the others.
  fk.chkLh->setChecked(true);
  fk.twxje->setText(QStringLiteral("4"));
  fk.enterPayField(fk.tfkje);
  fk.tfkje->setText(QStringLiteral("6"));
  fk.payFieldKeyUp(fk.tfkje);
  // The 4 is still there after the cash field was entered, and 4 + 6 covers the 10 exactly, so the
  // change is 0.00.
  EXPECT_EQ(fk.twxje->text(), QStringLiteral("4"));
  EXPECT_EQ(fk.tzlje->text(), QStringLiteral("0.00"));
  DialogScript d;
  EXPECT_TRUE(fk.btnSaveClick());
  EXPECT_DOUBLE_EQ(Num(QStringLiteral("select pos_wxje from tzb_posxsd where gl_djh=?"), {n}), 4);
  Session().DialogArgument.clear();
}

// The payment dialog worked from the keyboard, shown: what the cashier types stays through
// Enter; a field entered empty is offered what the others leave to pay; F5 stores that.
TEST_F(PosScreenTest, PayKeysKeepWhatTheCashierTypedAndOfferWhatIsLeft) {
  // When typed is set, key is ignored; a null typed means that key is pressed instead.
  struct Step {
    const char* typed;  // typed into the field with the focus, or
    Qt::Key key;        // a key pressed
  };
  const Step enter{nullptr, Qt::Key_Return}, split{nullptr, Qt::Key_F8};
  // The last four figures are what must be stored for a due of 10: 50 in cash gives 40 change, 7
  // in cash leaves 3 for the card, and 5 + 3 leave 2 for WeChat.
  struct Case {
    const char* what;
    std::vector<Step> steps;
    double cash, bank, wechat, change;
  } cases[] = {
      {"cash handed over, Enter through every field", {{"50", {}}, enter, enter, enter, enter, enter}, 50, 0, 0, 40},
      {"Enter takes the offered due on to the card", {enter}, 0, 10, 0, 0},
      {"cash short of the due: the card is offered the rest", {{"7", {}}, enter}, 7, 3, 0, 0},
      {"split: two amounts typed, the third offered what is left",
       {split, {"5", {}}, enter, {"3", {}}, enter},
       5, 3, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case stores its sale, so each needs a new one.
    const QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
    Session().DialogArgument = QStringLiteral("1");
    TF_Posxs_Fk fk(PosDb::sale(n, 0, {}), QStringLiteral("10"));
    fk.show();
    // The keys go to whatever has the focus, so the dialog must be active and the cash field
    // focused before the first step; the assertion stops the test otherwise.
    QApplication::setActiveWindow(&fk);
    ASSERT_EQ(QApplication::focusWidget(), fk.tfkje);
    for (const Step& st : c.steps) {
      // The offered amount is selected when a field is entered, so the typed digits replace it
      // instead of being added to it.
      if (st.typed) QTest::keyClicks(static_cast<QWidget*>(nullptr), QString::fromLatin1(st.typed));
      else TypeKey(st.key);
    }
    // Created just before F5, so a refusal to save turns up as a failure that carries its text.
    DialogScript d;
    TypeKey(Qt::Key_F5);
    EXPECT_TRUE(d.shown().empty()) << d.lastText().toStdString();
    const QString stored = fk.storedNumber();
    ASSERT_FALSE(stored.isEmpty());
    // A column name cannot be a bound parameter, so it is put into the statement text; the number
    // stays bound.
    const auto money = [&](const char* col) {
      return Num(QStringLiteral("select %1 from tzb_posxsd where gl_djh=?").arg(QLatin1String(col)), {stored});
    };
    EXPECT_DOUBLE_EQ(money("pos_xj"), c.cash);
    EXPECT_DOUBLE_EQ(money("pos_yhk"), c.bank);
    EXPECT_DOUBLE_EQ(money("pos_wxje"), c.wechat);
    EXPECT_DOUBLE_EQ(money("pos_zfbje"), 0);
    EXPECT_DOUBLE_EQ(money("pos_zlje"), c.change);
  }
  Session().DialogArgument.clear();
}

// Payments short of the due show what is still to pay, not a change below zero.
TEST_F(PosScreenTest, PaymentsShortOfTheDueShowWhatIsStillToPay) {
  const QString n = PosDb::add(NewPosSaleNumber(), QStringLiteral("6901"));
  Session().DialogArgument = QStringLiteral("1");
  TF_Posxs_Fk fk(PosDb::sale(n, 0, {}), QStringLiteral("10"));
  fk.FormActivate();
  EXPECT_EQ(fk.lblZl->text(), QStringLiteral("找零金额："));
  fk.chkLh->setChecked(true);
  // The due is 10: 6.5 leaves 3.50 to pay, and 12 gives 2.00 back. Paying exactly 10 already
  // counts as change, of 0.00.
  for (const auto& [cash, caption, figure] : {std::tuple{"6.5", "还需支付：", "3.50"}, {"10", "找零金额：", "0.00"},
                                              {"12", "找零金额：", "2.00"}}) {
    SCOPED_TRACE(cash);
    fk.tfkje->setText(QString::fromLatin1(cash));
    fk.payFieldKeyUp(fk.tfkje);
    EXPECT_EQ(fk.lblZl->text(), QString::fromUtf8(caption));
    EXPECT_EQ(fk.tzlje->text(), QString::fromLatin1(figure));
  }
  Session().DialogArgument.clear();
}

// The "系统功能" menu opens from the keyboard: Alt+M, named on its button.
TEST_F(PosScreenTest, SystemMenuOpensWithAltM) {
  TF_PosMainForm f;
  ASSERT_TRUE(f.FormActivate());
  EXPECT_TRUE(f.btnMenuSZ->text().contains(QStringLiteral("Alt+M")));
  QApplication::setActiveWindow(&f);
  // Makes sure that it is the key below that opens the menu.
  ASSERT_FALSE(f.PopupMenu_Set->isVisible());
  TypeKey(Qt::Key_M, Qt::AltModifier);
  // The key call has returned while the menu is still open, so opening it does not block the
  // caller.
  EXPECT_TRUE(f.PopupMenu_Set->isVisible());
  // Ready for the arrows and Enter: the first command is the active one.
  ASSERT_NE(f.PopupMenu_Set->activeAction(), nullptr);
  EXPECT_EQ(f.PopupMenu_Set->activeAction(), f.PopupMenu_Set->actions().first());
  // An open popup takes the keyboard input, so it is closed before the form goes.
  f.PopupMenu_Set->hide();
}
