// The shared pickers, the form registry and the modal runner, offscreen with scripted
// dialogs and a temporary database.
#include "base/sessionfixture.h"
#include "base/textutil.h"
#include "forms/formhost.h"
#include "forms/pickerlogic.h"
#include "forms/pickers.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"
#include "platform/workkey.h"

#include <QDate>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

class PickerTest : public SessionDbTest {
protected:
  // The runner is set globally, not per fixture. One left behind would answer the dialogs of later
  // tests, possibly through references to locals that are gone.
  ~PickerTest() override { SetModalRunner(nullptr); }
};

}  // namespace

// ---------------------------------------------------------------- registry and runner

TEST(FormHost, RunnerTakesEveryShowingAndScopedRunnersNest) {
  QDialog dlg;
  std::vector<QString> seen;
  // The unusual value 7 shows that RunModal passes the runner's answer through, and -1 would
  // reveal a wrong dialog pointer.
  SetModalRunner([&](QDialog* d) {
    seen.push_back(QStringLiteral("outer"));
    return d == &dlg ? 7 : -1;
  });
  EXPECT_EQ(RunModal(&dlg), 7);
  {
    // While it lives, the scoped runner takes over completely; the outer one is not called in
    // addition, as the recorded order shows.
    ScopedModalRunner inner([&](QDialog*) {
      seen.push_back(QStringLiteral("inner"));
      return int(QDialog::Accepted);
    });
    EXPECT_EQ(RunModal(&dlg), int(QDialog::Accepted));
  }
  EXPECT_EQ(RunModal(&dlg), 7);  // the outer runner is back, not exec()
  EXPECT_EQ(seen, (std::vector<QString>{"outer", "inner", "outer"}));
  // Rejected is 0, whereas the installed runner would have answered -1 to a null dialog, so this
  // result comes from RunModal itself.
  EXPECT_EQ(RunModal(nullptr), int(QDialog::Rejected));
  SetModalRunner(nullptr);
  EXPECT_FALSE(ModalRunnerInstalled());
}

TEST(FormHost, RegistryCreatesOnlyWhatTheBuildRegistered) {
  QWidget owner;
  EXPECT_FALSE(IsFormRegistered(QStringLiteral("TF_Nothing")));
  EXPECT_EQ(CreateRegisteredForm(QStringLiteral("TF_Nothing"), &owner), nullptr);
  // The registry outlives the test, so the name is taken out again at the end. The factory hands
  // the owner on as Qt parent, so the dialog is freed with it.
  RegisterForm(QStringLiteral("TF_Probe"), [](QWidget* o) {
    auto* d = new QDialog(o);
    d->setObjectName(QStringLiteral("F_Probe"));
    return d;
  });
  QDialog* d = CreateRegisteredForm(QStringLiteral("TF_Probe"), &owner);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->parent(), &owner);
  EXPECT_EQ(d->objectName(), QStringLiteral("F_Probe"));
  UnregisterForm(QStringLiteral("TF_Probe"));
  EXPECT_FALSE(IsFormRegistered(QStringLiteral("TF_Probe")));
}

// Each window of the registry works under a key of its own while it is built, shown and freed;
// a dialog shown inside it (a picker) works under the window's key; outside, the empty key.
TEST(FormHost, EveryRegisteredWindowWorksUnderItsOwnWorkKey) {
  // Three windows are built, and the lists record the key current at each stage. The first is
  // created but shown later, the second is run from outside any window, the third is run within
  // the first one's scope. Since the second is shown and freed before the first, its key leads the
  // lists of shown, picked and freed.
  QStringList built, shown, picked, freed;
  RegisterForm(QStringLiteral("TF_KeyProbe"), [&](QWidget* o) {
    built << CurrentWorkKey();
    auto* d = new QDialog(o);
    // The signal fires during deletion, so this catches the key in force while the window is being
    // freed.
    QObject::connect(d, &QObject::destroyed, [&] { freed << CurrentWorkKey(); });
    return d;
  });
  QDialog picker;
  // The runner plays a user who opens a picker inside the window. Without the test for the
  // picker's own address it would call itself without end.
  ScopedModalRunner runner([&](QDialog* d) {
    if (d == &picker) {
      picked << CurrentWorkKey();
    } else {
      shown << CurrentWorkKey();
      RunModal(&picker);
    }
    return int(QDialog::Accepted);
  });
  QWidget owner;
  QDialog* first = CreateRegisteredForm(QStringLiteral("TF_KeyProbe"), &owner);
  ASSERT_TRUE(RunRegisteredForm(QStringLiteral("TF_KeyProbe"), &owner));
  RunModal(first);
  {
    // A form of the registry opened inside a window (an entry dialog) writes the window's rows.
    TWorkKeyScope inside(static_cast<const QObject*>(first));
    // The new form takes over the key of first instead of getting its own, hence built[2] equals
    // built[0].
    ASSERT_TRUE(RunRegisteredForm(QStringLiteral("TF_KeyProbe"), &owner));
  }
  // The window must be freed before the lists are compared, since its entry in freed is the last
  // one.
  FreeForm(first);
  UnregisterForm(QStringLiteral("TF_KeyProbe"));
  ASSERT_EQ(built.size(), 3);
  EXPECT_FALSE(built[0].isEmpty());
  EXPECT_NE(built[0], built[1]);
  EXPECT_EQ(built[2], built[0]);
  EXPECT_EQ(shown, (QStringList{built[1], built[0], built[0]}));
  EXPECT_EQ(picked, (QStringList{built[1], built[0], built[0]}));
  EXPECT_EQ(freed, (QStringList{built[1], built[0], built[0]}));
  EXPECT_EQ(CurrentWorkKey(), "");
}

// ---------------------------------------------------------------- pickers

TEST_F(PickerTest, ChangeDateProposesANumberOfTheNewDayAndRestoresTheShownOne) {
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
  const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
  const QString shown = QStringLiteral("DB") + QDate::currentDate().toString(QStringLiteral("yyMMdd")) +
                        QStringLiteral("10003");
  TF_ModiDate dlg;
  dlg.setDocument(shown, today, QStringLiteral("备注"));
  DialogScript s;
  // A number is prefix, six-digit date and counter. Nothing is stored for yesterday, so its
  // counter starts at 10001, while going back to the original date restores the shown 10003
  // instead of making a fresh proposal.
  dlg.dateCg->setDateText(yesterday);
  const QString proposed = dlg.gldjh->text();
  EXPECT_EQ(proposed, QStringLiteral("DB") + QDate::currentDate().addDays(-1).toString(QStringLiteral("yyMMdd")) +
                          QStringLiteral("10001"));
  dlg.dateCg->setDateText(today);
  EXPECT_EQ(dlg.gldjh->text(), shown);
  // The answer must be queued before the date is set, because the question is asked from within
  // that call.
  s.answer(MsgResult::No);
  dlg.dateCg->setDateText(tomorrow);
  EXPECT_TRUE(s.lastText().startsWith(QStringLiteral("您选择的日期：") + tomorrow));
  EXPECT_EQ(dlg.dateCg->dateText(), today);
  EXPECT_EQ(dlg.gldjh->text(), shown);
  // A plan's number keeps its date.
  EXPECT_EQ(ProposedNumber(QStringLiteral("PL26010110001"), today, yesterday), QStringLiteral("PL26010110001"));
  // Emptied first, so that the "1" can only come from the save.
  Session().ModiDateKind.clear();
  dlg.btnSaveClick();
  EXPECT_EQ(Session().ModiDateKind, QStringLiteral("1"));
}

TEST_F(PickerTest, RemarksAreStoredNormalisedAndNeverTwice) {
  // SaveRemark returns the message to show, and an empty string means the remark was stored. The
  // second argument names the row being edited; an empty one adds a new row.
  EXPECT_EQ(SaveRemark(QStringLiteral("  "), {}), QStringLiteral("备注信息必须填写！"));
  EXPECT_TRUE(SaveRemark(QStringLiteral("a-b,c"), {}).isEmpty());
  EXPECT_EQ(QueryScalar(QStringLiteral("select dj_name from tzb_djbz")), SanitizeText(QStringLiteral("a-b,c")));
  EXPECT_EQ(SaveRemark(QStringLiteral("a-b,c"), {}), QStringLiteral("备注信息不能重复！"));
  const QString sn = QueryScalar(QStringLiteral("select dj_sn from tzb_djbz"));
  EXPECT_EQ(sn, QStringLiteral("100001"));
  EXPECT_TRUE(SaveRemark(QStringLiteral("a-b,c"), sn).isEmpty());  // itself is no duplicate
  EXPECT_TRUE(SaveRemark(QStringLiteral("送货上门"), {}).isEmpty());
  // Editing the first remark into the text of the second is refused, as only the edited row itself
  // is exempt from the check.
  EXPECT_EQ(SaveRemark(QStringLiteral("送货上门"), sn), QStringLiteral("备注信息不能重复！"));

  QLineEdit note;
  TF_Djbz picker({QStringLiteral("bmth"), nullptr, &note});
  picker.FormActivate();
  // Rows count from 0, so this is the second remark saved.
  picker.gridDjbz->setCurrentRow(1);
  picker.btnOKClick();
  EXPECT_EQ(note.text(), QStringLiteral("送货上门"));
}

TEST_F(PickerTest, HandlerPickerRefillsTheOpenersListAndSelectsTheChoice) {
  // cg and xs fill u_cg and u_xs, the purchasing and sales flags: one person has the first, one
  // the second and one both.
  auto staff = [](const char* sn, const char* name, int cg, int xs) {
    ExecSql(QStringLiteral("insert into tzb_user (u_sn, u_name, u_jm, u_duty, u_tele, u_address, u_cg, u_xs, u_kc, u_jy, ck_sn) "
                           "values (?, ?, '', '', '', '', ?, ?, 0, 0, '-1')"),
            {QString::fromLatin1(sn), QString::fromUtf8(name), cg, xs});
  };
  staff("100001", "王采购", 1, 0);
  staff("100002", "李销售", 0, 1);
  staff("100003", "赵两者", 1, 1);
  TKeyedComboBox handlers;
  TF_User2 picker({QStringLiteral("th"), &handlers, nullptr});
  picker.FormActivate();
  // The picker is never shown, so isVisible would be false for its children whatever their own
  // setting; isVisibleTo ignores that.
  EXPECT_TRUE(picker.btnAdd->isVisibleTo(&picker));
  // The search text narrows the picker to one row, yet OK refills the opener's list with all
  // purchasing staff and merely selects the chosen one.
  picker.tkey->setText(QStringLiteral("赵"));
  ASSERT_EQ(picker.grid->shownRows().size(), 1u);
  picker.btnOKClick();
  // The purchasing handlers only (the default database may hold staff of its own).
  EXPECT_EQ(handlers.count(), RowCount(QStringLiteral("tzb_user"), QStringLiteral("u_jy=0 and u_cg<>0")));
  EXPECT_EQ(handlers.findText(QStringLiteral("李销售")), -1);
  EXPECT_NE(handlers.findText(QStringLiteral("王采购")), -1);
  EXPECT_EQ(handlers.currentText(), QStringLiteral("赵两者"));
  EXPECT_EQ(HandlerListFor(QStringLiteral("spck")), HandlerListKind::Sales);
  EXPECT_EQ(HandlerFlagColumn(HandlerListFor(QStringLiteral("bmly"))), QString());
}


TEST_F(PickerTest, ChangeDateRefusedFutureDateGoesBackToTheShownNumber) {
  const QDate today = QDate::currentDate();
  const QString shown = QStringLiteral("DB") + today.toString(QStringLiteral("yyMMdd")) + QStringLiteral("10003");
  TF_ModiDate dlg;
  dlg.setDocument(shown, today.toString(QStringLiteral("yyyy-MM-dd")), QString());
  DialogScript s;
  // This first change puts another number in the field, so the check after the refusal cannot pass
  // merely because nothing had changed.
  dlg.dateCg->setDate(today.addDays(-1));
  ASSERT_NE(dlg.gldjh->text(), shown);
  s.answer(MsgResult::No);
  dlg.dateCg->setDate(today.addDays(1));
  // The picker is back on the shown date, so the number must be the shown one again,
  // not the proposal for the day chosen before the refused one.
  EXPECT_EQ(dlg.dateCg->date(), today);
  EXPECT_EQ(dlg.gldjh->text(), shown);
  // Confirming a future date proposes a number of that day.
  s.answer(MsgResult::Yes);
  dlg.dateCg->setDate(today.addDays(1));
  EXPECT_EQ(dlg.gldjh->text().mid(2, 6), today.addDays(1).toString(QStringLiteral("yyMMdd")));
}

TEST_F(PickerTest, RemarkPickerOkWithoutARowLeavesTheNoteAlone) {
  // Both tables are emptied so that neither page has a row to offer.
  ExecSql(QStringLiteral("delete from tzb_djbz"));
  ExecSql(QStringLiteral("delete from tzb_jhd"));
  QLineEdit note;
  note.setText(QStringLiteral("原有备注"));
  TF_Djbz picker({QStringLiteral("jh"), nullptr, &note});
  picker.FormActivate();
  for (int page : {0, 1}) {
    picker.pages->setCurrentIndex(page);
    picker.btnOKClick();
    EXPECT_EQ(note.text(), QStringLiteral("原有备注")) << "page " << page;
    EXPECT_NE(picker.result(), int(QDialog::Accepted)) << "page " << page;
  }
  // With a row, OK still takes it.
  ASSERT_TRUE(SaveRemark(QStringLiteral("送货上门"), {}).isEmpty());
  // The list was filled before the remark was saved, so it must be read again for OK to find a
  // row.
  picker.reloadRemarks();
  picker.pages->setCurrentIndex(0);
  picker.btnOKClick();
  EXPECT_EQ(note.text(), QStringLiteral("送货上门"));
  EXPECT_EQ(picker.result(), int(QDialog::Accepted));
}

TEST_F(PickerTest, HandlerPickerRestrictsStaffByThePartyBindingSwitch) {
  // Of these two warehouses, only the first lists the clerk 100002 used below in its ck_asn. The
  // staff cover that warehouse, the other one, ck_sn '-1', which stays listed either way, and a
  // disabled person.
  ExecSql(QStringLiteral("insert into tzb_ckxx (ck_sn, ck_name, ck_asn) values "
                         "('200001', '一号库', '100001,100002,'), ('200002', '二号库', '100009,')"));
  ExecSql(QStringLiteral("insert into tzb_user (u_sn, u_name, u_xs, u_cg, u_kc, u_jy, ck_sn) values "
                         "('300001', '甲本库', 1, 1, 1, 0, '200001'), ('300002', '乙他库', 1, 1, 1, 0, '200002'), "
                         "('300003', '丙全库', 1, 1, 1, 0, '-1'), ('300004', '丁停用', 1, 1, 1, 1, '-1')"));
  auto listed = [] {
    TQuery q;
    OpenStaffForPicker(q);
    QStringList names;
    for (; !q.eof(); q.next()) names << q.text(QStringLiteral("u_name"));
    return names;
  };
  struct Case {
    const char* role;
    const char* parties;    // BindPartiesToWarehouse
    const char* operators;  // BindOperatorToWarehouse
    bool restricted;
  };
  const Case cases[] = {
      {"100002", "1", "", true},      {"100002", "True", "0", true}, {"100002", "0", "1", false},
      {"100002", "", "1", false},     {"100001", "1", "1", false},
  };
  // Only BindPartiesToWarehouse restricts the list, with "1" or "True", and only for role 100002;
  // role 100001 sees 乙他库 even with both switches on. The operator switch has no effect, as the
  // third and fourth cases show.
  for (const Case& c : cases) {
    LoginAs(QStringLiteral("100002"), QStringLiteral("clerk"), QString::fromLatin1(c.role));
    Session().BindPartiesToWarehouse = QString::fromLatin1(c.parties);
    Session().BindOperatorToWarehouse = QString::fromLatin1(c.operators);
    const QStringList names = listed();
    const QString where = QStringLiteral("role %1, parties '%2', operators '%3'")
                              .arg(QString::fromLatin1(c.role), QString::fromLatin1(c.parties),
                                   QString::fromLatin1(c.operators));
    EXPECT_TRUE(names.contains(QStringLiteral("甲本库"))) << where.toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("丙全库"))) << where.toStdString();
    EXPECT_FALSE(names.contains(QStringLiteral("丁停用"))) << where.toStdString();
    EXPECT_EQ(names.contains(QStringLiteral("乙他库")), !c.restricted) << where.toStdString();
  }
}
