// The registration list window and its entry dialog, and the settlement dialog, driven
// offscreen with scripted answers.
#include "base/datamodule.h"
#include "base/session.h"
#include "base/writecheck.h"
#include "ledger/ledgercheck.h"
#include "forms/formhost.h"
#include "ledger/postfixture.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "receivables/receivables.h"
#include "receivables/regsfixture.h"
#include "receivables/regsform.h"
#include "receivables/settleform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Plays the user of the registration list, its entry dialog and the settlement dialog by calling
// their handlers directly. DialogScript records message texts and hands out answers queued
// beforehand, while ScopedModalRunner runs a function in place of a modal dialog's own loop. A
// list window shows what the database held when FormActivate or btnSearchClick last read it, so
// rows are added before that. Session fields steer the handlers: the fixture signs in an operator
// with full rights, and tests alter the role or ApproveOnSave. Results are then checked in the
// grid, in the messages and in the tables.
class RegsForms : public RegsDb {
protected:
  RegsForms() {
    Session().CurOperatorSn = QStringLiteral("100001");
    Session().CurRoleSn = QStringLiteral("100001");  // every right
  }
  // Stores a picture of the window in a screens folder beside the program's directory. A failed
  // ASSERT leaves this helper alone; the calling test carries on.
  static void save(QWidget* w, const QString& name) {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screens");
    QDir().mkpath(dir);
    ASSERT_TRUE(w->grab().save(dir + QStringLiteral("/") + name + QStringLiteral(".png")));
  }
  // Chooses a partner the way a user would, by making its row current and picking it. If no row
  // has the code, the current row is left as it was and pick acts on that.
  static void pickPartner(TRegListForm& f, const QString& sn) {
    f.panel->showAll();
    for (int r = 0; r < f.panel->grid->rowCount(); ++r)
      if (f.panel->grid->value(r, f.kind.partnerKey).toString() == sn) f.panel->grid->setCurrentRow(r);
    f.panel->pick();
  }
};

TEST_F(RegsForms, CollectionAddApproveOnSaveCancelAndDelete) {
  // With this set, OK in the entry dialog saves and approves in one go, so the new row is already
  // posted when it appears.
  Session().ApproveOnSave = QStringLiteral("1");
  TRegListForm f(QStringLiteral("SK"));
  f.FormActivate();
  DialogScript script;
  // No partner is chosen yet, so the click ends in a message and opens no entry dialog.
  f.btnAddClick();
  EXPECT_EQ(script.lastText(), QStringLiteral("请选择客户！"));
  pickPartner(f, QStringLiteral("C1"));
  EXPECT_EQ(f.tName->text(), QStringLiteral("张三商行"));
  {
    ScopedModalRunner run([](QDialog* d) {
      // The cast is unchecked; it holds because the dialog opened by the add button is the entry
      // dialog.
      auto* e = static_cast<TRegEntryDialog*>(d);
      EXPECT_EQ(e->windowTitle(), QStringLiteral("增加收款"));
      EXPECT_EQ(e->comYhzh->currentText(), QStringLiteral("现金"));
      // The amount is still zero, so the dialog reports it and stays open for the values entered
      // next.
      e->btnOKClick();  // nothing entered
      e->tgsj->setValue(300);
      e->tmlje->setValue(5);
      e->tnote->setText(QStringLiteral("三月货款"));
      e->btnOKClick();
      return d->result();
    });
    f.btnAddClick();
  }
  // Still the message of the first OK, which shows that the second one had nothing to complain
  // about.
  EXPECT_EQ(script.lastText(), QStringLiteral("收款不能为0！"));
  ASSERT_EQ(f.grid->rowCount(), 1);
  EXPECT_TRUE(f.focusedApproved());
  // There was no receivable to settle, so the balance falls below zero by money and round-off
  // together: 300 + 5.
  EXPECT_DOUBLE_EQ(Num("select kh_lwje from tzb_khxx where kh_sn='C1'"), -305);
  save(&f, QStringLiteral("ysksk"));

  // An approved collection cannot be changed or deleted; the popup offers the cancellation.
  f.btnModiClick();
  EXPECT_EQ(script.lastText(), QStringLiteral("该单据已审核，不能修改！"));
  QMenu menu;
  // Fills the popup for row 0 without showing it, so the entries can be examined by position.
  f.grid->onContextMenu(menu, 0);
  ASSERT_EQ(menu.actions().size(), 4);
  EXPECT_FALSE(menu.actions()[2]->isEnabled());
  EXPECT_EQ(menu.actions()[3]->text(), QStringLiteral("取消审核(&Z)"));
  // Answers are queued before the handler runs, because the question is asked inside it.
  script.answer(MsgResult::Yes);
  f.popupCheckClick();
  EXPECT_FALSE(f.focusedApproved());
  EXPECT_DOUBLE_EQ(Num("select kh_lwje from tzb_khxx where kh_sn='C1'"), 0);

  // Answering No must leave the row in place; the same click with Yes then removes it.
  script.answer(MsgResult::No);
  f.btnDeleClick();
  EXPECT_EQ(f.grid->rowCount(), 1);
  script.answer(MsgResult::Yes);
  f.btnDeleClick();
  EXPECT_EQ(script.texts().last(), QStringLiteral("您确定要删除该应收款信息吗！"));
  EXPECT_EQ(f.grid->rowCount(), 0);
}

TEST_F(RegsForms, ApproveAllCountsListedAndApproved) {
  // Dated today because the test sets no period and relies on the one the window opens with.
  add("YS", "C1", QDate::currentDate().toString("yyyy-MM-dd").toLatin1().constData(), 10);
  add("YS", "C2", QDate::currentDate().toString("yyyy-MM-dd").toLatin1().constData(), 20);
  useTemplates({QStringLiteral("ysyfysk"), QStringLiteral("yskdj")});
  TRegListForm f(QStringLiteral("YS"));
  f.FormActivate();
  ASSERT_EQ(f.grid->rowCount(), 2);
  DialogScript script;
  script.answer(MsgResult::Yes);
  f.btnCheckAllClick();
  EXPECT_EQ(script.lastText(), QStringLiteral("审核完成，共 2 个单据，\r\n\r\n审核成功 2 个单据。"));
  // The first figure counts the documents listed, the second those newly approved. On the second
  // run both rows are still listed but already approved, hence 2 and 0.
  script.answer(MsgResult::Yes);
  f.btnCheckAllClick();
  EXPECT_EQ(script.lastText(), QStringLiteral("审核完成，共 2 个单据，\r\n\r\n审核成功 0 个单据。"));
  EXPECT_DOUBLE_EQ(Num("select kh_lwje from tzb_khxx where kh_sn='C2'"), 20);

  // The document print shows the balance and the amount in capitals.
  TReport* shown = nullptr;
  QString balance, upper;
  // Takes the report instead of a preview window. The variables are copied inside the callback;
  // the pointer is later compared with null and not followed.
  SetReportViewer([&](TReport& r) {
    shown = &r;
    balance = r.variable(QStringLiteral("ysyfje"));
    upper = r.variable(QStringLiteral("yf"));
  });
  // The first row is the registration of C2, whose balance is its single receivable of 20.
  f.grid->setCurrentRow(0);
  f.prinDj(f.focusedNo());
  // Removes the viewer, which refers to local variables of this test.
  SetReportViewer({});
  EXPECT_NE(shown, nullptr);
  EXPECT_EQ(balance, QStringLiteral("20"));
  EXPECT_EQ(upper, QStringLiteral("贰拾元整"));
  const QStringList printed = printedTexts([&] { f.btnPrinClick(); });
  EXPECT_TRUE(printed.contains(QStringLiteral("李四超市")));
  save(&f, QStringLiteral("yskdj"));
}

// The list showed a pending registration that another workstation approved or deleted since:
// the approval writes nothing and says what happened instead of returning quietly.
TEST_F(RegsForms, AnApprovalChangedMeanwhileIsTold) {
  // Kept in a named array because constData points into it and is used throughout the loop.
  const QByteArray today = QDate::currentDate().toString("yyyy-MM-dd").toLatin1();
  // Each case pairs what the other workstation does with the message the operator must then see.
  const struct {
    const char* name;
    std::function<void(const QString&)> other;
    std::function<QString(const QString&)> told;
  } cases[] = {
      {"approved", [](const QString& no) { ApproveRegistration(RegKind("YS"), no); },
       [](const QString& no) { return DocApprovedMeanwhileText(no); }},
      {"deleted", [](const QString& no) { DeleteRegistration(RegKind("YS"), no); },
       [](const QString&) { return kDocGoneMeanwhile; }},
  };
  for (const auto& c : cases) {
    ExecSql("delete from tzb_ysyfk_dj where coalesce(k_check,0)=0");
    const QString no = add("YS", "C1", today.constData(), 10);
    TRegListForm f(QStringLiteral("YS"));
    f.FormActivate();
    // The registration approved in the first pass is still listed in the second, so the row is
    // looked up by number; -1 marks it as not found.
    int shown = -1;
    for (int r = 0; r < f.grid->rowCount(); ++r)
      if (f.grid->value(r, QStringLiteral("gl_djh")).toString() == no) shown = r;
    ASSERT_GE(shown, 0) << c.name;
    f.grid->setCurrentRow(shown);
    c.other(no);  // the other workstation, after the list was read
    DialogScript script;
    // The operator confirms in good faith, so the change is noticed at the approval itself and its
    // message comes after the question.
    script.answer(MsgResult::Yes);
    f.popupCheckClick();
    EXPECT_EQ(script.lastText(), c.told(no)) << c.name;
    EXPECT_TRUE(CheckLedgers().isEmpty()) << c.name << CheckLedgers().join('\n').toStdString();
  }
}

// The approval handlers check the right themselves: a role without wlzk 7-10 approves and
// cancels nothing, whatever state the buttons were left in.
TEST_F(RegsForms, ApprovalHandlersCheckTheRight) {
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  add("YS", "C1", today.toLatin1().constData(), 10);
  add("YS", "C2", today.toLatin1().constData(), 20);
  // The seventh to tenth characters of wlzk are the zeros: six ones, four zeros, five ones. The
  // other rights stay granted, so a refusal can come from these alone.
  ExecSql(QStringLiteral("insert into tzb_role (r_sn, r_name, wlzk) values ('100009', '出纳', '111111000011111')"));
  TRegListForm f(QStringLiteral("YS"));
  f.FormActivate();
  ASSERT_EQ(f.grid->rowCount(), 2);
  DialogScript script;
  script.answer(MsgResult::Yes);
  f.btnCheckAllClick();  // approves both, with the administrator's rights
  ASSERT_TRUE(f.focusedApproved());
  // Adds a pending row beside the two approved ones, so the loop below meets both states.
  add("YS", "C1", today.toLatin1().constData(), 30);
  f.btnSearchClick();
  ASSERT_EQ(f.grid->rowCount(), 3);
  // The role changes while the window is open, so the handlers must ask for the right at the click
  // and not rely on what they saw on opening.
  Session().CurRoleSn = QStringLiteral("100009");
  f.btnCheck->setEnabled(true);  // a stale button
  const double before = Num("select kh_lwje from tzb_khxx where kh_sn='C1'");
  const QString refusal = QStringLiteral("您没有权限进行应收款登记审核！");
  script.clear();
  f.btnCheckAllClick();
  EXPECT_EQ(script.lastText(), refusal);
  // On a pending row popupCheckClick would approve, on an approved one it would cancel; unCheck is
  // tried on both as well. Clearing the script before each call keeps an earlier refusal from
  // passing for a new one.
  for (int r = 0; r < f.grid->rowCount(); ++r) {
    f.grid->setCurrentRow(r);
    script.clear();
    f.popupCheckClick();
    EXPECT_EQ(script.lastText(), refusal) << r;
    script.clear();
    f.unCheck();
    EXPECT_EQ(script.lastText(), refusal) << r;
  }
  EXPECT_EQ(script.pendingAnswers(), 0);
  EXPECT_DOUBLE_EQ(Num("select kh_lwje from tzb_khxx where kh_sn='C1'"), before);
  // The two approvals made with full rights stand, and the third registration is still pending.
  EXPECT_DOUBLE_EQ(Num("select count(*) from tzb_ysyfk_dj where k_check<>0"), 2);
}

TEST_F(RegsForms, PaymentWindowSpeaksOfSuppliersAndPaysOut) {
  TRegListForm f(QStringLiteral("FK"));
  f.FormActivate();
  EXPECT_EQ(f.windowTitle(), QStringLiteral("付款登记"));
  EXPECT_EQ(f.grid->columnByField(QStringLiteral("k_sfje"))->caption(), QStringLiteral("付款金额"));
  // The supplier picker finds by code as well.
  f.tName->setText(QStringLiteral("S1"));
  f.panel->showFiltered();
  ASSERT_EQ(f.panel->grid->shownRows().size(), 1u);
  // shownRows lists grid row numbers that survive the filter. The number has to be passed on as it
  // is, since the supplier need not be in row 0.
  f.panel->grid->setCurrentRow(f.panel->grid->shownRows()[0]);
  f.panel->pick();
  EXPECT_EQ(Session().PickSupplierSn, QStringLiteral("S1"));
  {
    ScopedModalRunner run([](QDialog* d) {
      auto* e = static_cast<TRegEntryDialog*>(d);
      EXPECT_EQ(e->windowTitle(), QStringLiteral("增加付款"));
      // No account is set here; the one the dialog proposes is enough for the payment to be saved.
      e->tgsj->setValue(120);
      e->btnOKClick();
      return d->result();
    });
    f.btnAddClick();
  }
  ASSERT_EQ(f.grid->rowCount(), 1);
  EXPECT_FALSE(f.focusedApproved());  // no approval on save
  DialogScript script;
  script.answer(MsgResult::Yes);
  f.popupCheckClick();
  EXPECT_EQ(script.texts().first(), QStringLiteral("您确定要审核该付款信息吗！"));
  EXPECT_TRUE(f.focusedApproved());
  // A payment is entered as a positive 120 and lowers both the supplier's balance and the cash
  // journal.
  EXPECT_DOUBLE_EQ(Num("select ghs_lwje from tzb_ghsxx where ghs_sn='S1'"), -120);
  EXPECT_DOUBLE_EQ(Num("select xj_je from tzb_xjyh where gl_djh=?", {f.focusedNo()}), -120);
}

TEST_F(RegsForms, SettleDialogCollectsASale) {
  // 500 due, 100 paid and nothing settled so far, so 400 is outstanding. The sale names a bank
  // account, which the dialog is expected to propose.
  ExecSql(QStringLiteral("insert into tzb_lsxsd (gl_djh, kh_sn, u_sn, ls_yfje, ls_sfje, ls_hkje, ls_kmmc, ls_note) "
                         "values ('XS26030110001', 'C1', '100001', 500, 100, 0, '工行帐号', '')"));
  // RunRegisteredForm finds the dialog by name, so the forms have to be registered first.
  RegisterReceivablesForms();
  // The session carries the document number into the dialog. AuxDialogMode is emptied so that the
  // amount read from it afterwards must have been put there by this run.
  Session().PickedGoodsSn = QStringLiteral("XS26030110001");
  Session().AuxDialogMode.clear();
  {
    ScopedModalRunner run([](QDialog* d) {
      auto* s = static_cast<TSettleDialog*>(d);
      EXPECT_EQ(s->windowTitle(), QStringLiteral("单据收款"));
      EXPECT_DOUBLE_EQ(s->tje->value(), 400);
      EXPECT_EQ(s->comYhzh->currentText(), QStringLiteral("工行帐号"));
      EXPECT_EQ(s->partnerName->text(), QStringLiteral("张三商行"));
      s->tje->setValue(250);
      s->chkQk->setChecked(true);  // ticking puts the proposal back
      EXPECT_DOUBLE_EQ(s->tje->value(), 400);
      s->chkQk->setChecked(false);
      // The tick replaced the 250 with the proposal and removing it does not restore the typed
      // value, so it is entered again.
      s->tje->setValue(250);
      save(s, QStringLiteral("yskgl_sk"));
      s->btnSaveClick();
      return d->result();
    });
    EXPECT_TRUE(RunRegisteredForm(QStringLiteral("TF_Yskgl_Sk"), nullptr));
  }
  // The settled amount goes back to the caller as text.
  EXPECT_EQ(Session().AuxDialogMode, QStringLiteral("250"));
  EXPECT_DOUBLE_EQ(Num("select ls_hkje from tzb_lsxsd"), 250);
  EXPECT_EQ(Text("select k_fkfs from tzb_ysyfk_dj"), QStringLiteral("工行帐号"));
  for (const char* name : {"TF_Yskdj", "TF_Yfkdj", "TF_Ysksk", "TF_Yfkfk", "TF_Yfkgl_Fk"})
    EXPECT_TRUE(IsFormRegistered(QString::fromLatin1(name))) << name;
}

}  // namespace
