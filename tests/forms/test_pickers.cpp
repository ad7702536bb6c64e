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
  ~PickerTest() override { SetModalRunner(nullptr); }
};

}  // namespace

// ---------------------------------------------------------------- registry and runner

TEST(FormHost, RunnerTakesEveryShowingAndScopedRunnersNest) {
  QDialog dlg;
  std::vector<QString> seen;
  SetModalRunner([&](QDialog* d) {
    seen.push_back(QStringLiteral("outer"));
    return d == &dlg ? 7 : -1;
  });
  EXPECT_EQ(RunModal(&dlg), 7);
  {
    ScopedModalRunner inner([&](QDialog*) {
      seen.push_back(QStringLiteral("inner"));
      return int(QDialog::Accepted);
    });
    EXPECT_EQ(RunModal(&dlg), int(QDialog::Accepted));
  }
  EXPECT_EQ(RunModal(&dlg), 7);  // the outer runner is back, not exec()
  EXPECT_EQ(seen, (std::vector<QString>{"outer", "inner", "outer"}));
  EXPECT_EQ(RunModal(nullptr), int(QDialog::Rejected));
  SetModalRunner(nullptr);
  EXPECT_FALSE(ModalRunnerInstalled());
}

TEST(FormHost, RegistryCreatesOnlyWhatTheBuildRegistered) {
  QWidget owner;
  EXPECT_FALSE(IsFormRegistered(QStringLiteral("TF_Nothing")));
  EXPECT_EQ(CreateRegisteredForm(QStringLiteral("TF_Nothing"), &owner), nullptr);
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
  dlg.dateCg->setDateText(yesterday);
  const QString proposed = dlg.gldjh->text();
  EXPECT_EQ(proposed, QStringLiteral("DB") + QDate::currentDate().addDays(-1).toString(QStringLiteral("yyMMdd")) +
                          QStringLiteral("10001"));
  dlg.dateCg->setDateText(today);
  EXPECT_EQ(dlg.gldjh->text(), shown);
  s.answer(MsgResult::No);
  dlg.dateCg->setDateText(tomorrow);
  EXPECT_TRUE(s.lastText().startsWith(QStringLiteral("您选择的日期：") + tomorrow));
  EXPECT_EQ(dlg.dateCg->dateText(), today);
  EXPECT_EQ(dlg.gldjh->text(), shown);
  // A plan's number keeps its date.
  EXPECT_EQ(ProposedNumber(QStringLiteral("PL26010110001"), today, yesterday), QStringLiteral("PL26010110001"));
  Session().ModiDateKind.clear();
  dlg.btnSaveClick();
  EXPECT_EQ(Session().ModiDateKind, QStringLiteral("1"));
}

TEST_F(PickerTest, RemarksAreStoredNormalisedAndNeverTwice) {
  EXPECT_EQ(SaveRemark(QStringLiteral("  "), {}), QStringLiteral("备注信息必须填写！"));
  EXPECT_TRUE(SaveRemark(QStringLiteral("a-b,c"), {}).isEmpty());
  EXPECT_EQ(QueryScalar(QStringLiteral("select dj_name from tzb_djbz")), SanitizeText(QStringLiteral("a-b,c")));
  EXPECT_EQ(SaveRemark(QStringLiteral("a-b,c"), {}), QStringLiteral("备注信息不能重复！"));
  const QString sn = QueryScalar(QStringLiteral("select dj_sn from tzb_djbz"));
  EXPECT_EQ(sn, QStringLiteral("100001"));
  EXPECT_TRUE(SaveRemark(QStringLiteral("a-b,c"), sn).isEmpty());  // itself is no duplicate
  EXPECT_TRUE(SaveRemark(QStringLiteral("送货上门"), {}).isEmpty());
  EXPECT_EQ(SaveRemark(QStringLiteral("送货上门"), sn), QStringLiteral("备注信息不能重复！"));

  QLineEdit note;
  TF_Djbz picker({QStringLiteral("bmth"), nullptr, &note});
  picker.FormActivate();
  picker.gridDjbz->setCurrentRow(1);
  picker.btnOKClick();
  EXPECT_EQ(note.text(), QStringLiteral("送货上门"));
}

TEST_F(PickerTest, HandlerPickerRefillsTheOpenersListAndSelectsTheChoice) {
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
  EXPECT_TRUE(picker.btnAdd->isVisibleTo(&picker));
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

