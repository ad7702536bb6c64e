// An operator disabled or moved to another role on another workstation, the secrets an older
// version left in the clear, and data text that must never render as rich text.
#include "base/rights.h"
#include "base/session.h"
#include "common/testdb.h"
#include "forms/formhost.h"
#include "platform/datatext.h"
#include "platform/dialogs.h"
#include "shell/commands.h"
#include "shell/lockpwd.h"
#include "shell/login.h"
#include "platform/widgets.h"
#include "shell/loginlogic.h"
#include "shell/mainform.h"
#include "shell/passwords.h"
#include "shell/secrets.h"

#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolTip>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString kPwd = QStringLiteral("pw-9");

class SecurityTest : public ::testing::Test {
protected:
  void SetUp() override {
    Session().clear();
    ResetApplicationTerminated();
    LoginAccepted.clear();
    const QString all(64, u'1'), none(64, u'0');
    for (const auto& [sn, rights] : {std::pair{QStringLiteral("100002"), all}, std::pair{QStringLiteral("100003"), none}})
      ExecSql(QStringLiteral("insert into tzb_role (r_sn, r_name, cggl, xsgl, scjg, scjh, kcgl, wlzk, tjgl, rcgl, qtcz) "
                             "values (?,?,?,?,?,?,?,?,?,?,?)"),
              {sn, sn, rights, rights, rights, rights, rights, rights, rights, rights, rights});
    ExecSql(QStringLiteral("insert into tzb_admin (a_sn, a_name, r_sn, a_pwd, a_zreoje, a_pos, a_jy, a_jyt) "
                           "values ('100002','clerk','100002','',0,1,0,0)"));
    SetOperatorPassword(QStringLiteral("clerk"), kPwd);
  }
  void TearDown() override {
    SetModalRunner(nullptr);
    ResetApplicationTerminated();
    Session().clear();
  }
  // What the administrator does on the other workstation, through its own connection.
  void onOtherWorkstation(const QString& sql) {
    F_DataModule = &second;
    ExecSql(sql);
    F_DataModule = &db.dm();
  }
  TestDb db;
  TF_DataModule second{QStringLiteral("tzb.db"), QStringLiteral("second")};
};

// Login of the back office and of the till, a login dialog whose list was filled while the
// operator was still active, and the screen lock: each refuses him once he is disabled.
TEST_F(SecurityTest, DisabledOperatorIsRefusedWhereverHisPasswordIsChecked) {
  const QString disable = QStringLiteral("update tzb_admin set a_jyt=1 where a_name='clerk'");
  // The dialog's list is filled before the administrator disables him.
  TF_Login dialog;
  dialog.FormActivate();
  ASSERT_GE(dialog.comAdmin->findText(QStringLiteral("clerk")), 0);
  onOtherWorkstation(disable);
  {
    DialogScript s;
    dialog.comAdmin->setCurrentIndex(dialog.comAdmin->findText(QStringLiteral("clerk")));
    dialog.tpwd->setText(kPwd);
    dialog.btnOKClick();
    EXPECT_EQ(s.lastText(), QStringLiteral("用户密码不正确，请重新输入！"));
    EXPECT_NE(LoginAccepted, QStringLiteral("1"));
    EXPECT_TRUE(Session().CurOperatorName.isEmpty());
  }
  EXPECT_FALSE(LoginOperator(QStringLiteral("clerk"), kPwd, false));  // back office
  EXPECT_FALSE(LoginOperator(QStringLiteral("clerk"), kPwd, true));   // till
  EXPECT_TRUE(Session().CurOperatorName.isEmpty());
  EXPECT_EQ(RowCount(QStringLiteral("tzb_log")), 0);

  // Active again, he logs in and locks his screen; disabled meanwhile, he unlocks nothing and
  // his session ends.
  onOtherWorkstation(QStringLiteral("update tzb_admin set a_jyt=0 where a_name='clerk'"));
  ASSERT_TRUE(LoginOperator(QStringLiteral("clerk"), kPwd, true));
  TF_Xtsd lock;
  lock.FormActivate();
  onOtherWorkstation(disable);
  DialogScript s;
  lock.tpwd->setText(kPwd);
  lock.btnOKClick();
  EXPECT_FALSE(lock.unlocked());
  EXPECT_EQ(s.texts(), QStringList{SessionEndedText()});
  EXPECT_TRUE(ApplicationTerminated());
  EXPECT_FALSE(HasRight(QStringLiteral("qtcz"), 6));
}

// Rights come from the account as it is now, read once per user action: a role changed on the
// other workstation counts from the next action on, and a disabled operator's next action ends
// his session with a message, whatever the command.
TEST_F(SecurityTest, RightsFollowTheAccountFromTheNextUserActionOn) {
  DialogScript s;
  ASSERT_TRUE(LoginOperator(QStringLiteral("clerk"), kPwd, true));
  EXPECT_TRUE(HasRight(QStringLiteral("qtcz"), 6));
  EXPECT_FALSE(IsAdministratorRole());

  onOtherWorkstation(QStringLiteral("update tzb_admin set r_sn='100003' where a_name='clerk'"));
  // The same action keeps the account it read (menus ask many rights at once)...
  EXPECT_TRUE(HasRight(QStringLiteral("qtcz"), 6));
  // ...the next turn of the event loop is the next action.
  QCoreApplication::processEvents();
  EXPECT_FALSE(HasRight(QStringLiteral("qtcz"), 6));
  EXPECT_FALSE(CommandAllowed(*FindCommand(QStringLiteral("btn_Menu1_Btn1"))));
  EXPECT_EQ(Session().CurRoleSn, QStringLiteral("100003"));

  // Made administrator, then demoted again: IsAdministratorRole follows at each action.
  TF_MainForm main;
  int opened = 0;
  SetModalRunner([&](QDialog*) {
    ++opened;
    return 0;
  });
  onOtherWorkstation(QStringLiteral("update tzb_admin set r_sn='100001' where a_name='clerk'"));
  EXPECT_TRUE(BeginUserAction());
  EXPECT_TRUE(IsAdministratorRole());
  onOtherWorkstation(QStringLiteral("update tzb_admin set r_sn='100002' where a_name='clerk'"));
  main.ButtonClick(QStringLiteral("btn_Menu1_Right5"));  // the skin: a command without a right
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(IsAdministratorRole());
  EXPECT_TRUE(HasRight(QStringLiteral("qtcz"), 6));
  EXPECT_TRUE(s.texts().isEmpty());
  EXPECT_FALSE(ApplicationTerminated());

  // Disabled: his next command, even one that asks no right, ends the session.
  onOtherWorkstation(QStringLiteral("update tzb_admin set a_jyt=1 where a_name='clerk'"));
  main.ButtonClick(QStringLiteral("btn_Menu1_Right5"));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(s.texts(), QStringList{SessionEndedText()});
  EXPECT_TRUE(ApplicationTerminated());
  EXPECT_FALSE(HasRight(QStringLiteral("qtcz"), 6));
  EXPECT_FALSE(IsAdministratorRole());
  // Told once: later questions of the ending session are refused silently.
  main.ButtonClick(QStringLiteral("btn_Menu1_Btn1"));
  EXPECT_EQ(s.texts().size(), 1);

  // Deleted rather than disabled: the same end.
  Session().clear();
  ResetApplicationTerminated();
  s.clear();
  ASSERT_TRUE(LoginOperator(QStringLiteral("admin"), QString(), true));
  EXPECT_TRUE(IsAdministratorRole());
  onOtherWorkstation(QStringLiteral("delete from tzb_admin where a_name='admin'"));
  EXPECT_FALSE(BeginUserAction());
  EXPECT_FALSE(IsAdministratorRole());
  EXPECT_TRUE(ApplicationTerminated());
  EXPECT_EQ(s.texts(), QStringList{SessionEndedText()});
}

// The rights the session keeps as switches (cost and sale price columns, changing a document's
// date, a sale's cost) follow the account too: a window opened before the administrator changed
// the role on the other workstation, or edited or deleted the role's row, acts on the role as it
// is when its button is pressed; a disabled operator's switch ends his session.
TEST_F(SecurityTest, RightSwitchesFollowTheAccountFromTheNextUserActionOn) {
  DialogScript s;
  ASSERT_TRUE(LoginOperator(QStringLiteral("clerk"), kPwd, false));
  const TSessionState& ss = Session();
  const auto switches = [&] {
    return QList<bool>{bool(ss.CanSeeCostPrice), bool(ss.CanChangeDocDate), bool(ss.CanSeeSalePrice),
                       bool(ss.CanChangeSaleCost)};
  };
  EXPECT_EQ(switches(), (QList<bool>{true, true, true, true}));

  onOtherWorkstation(QStringLiteral("update tzb_admin set r_sn='100003' where a_name='clerk'"));
  QCoreApplication::processEvents();
  EXPECT_EQ(switches(), (QList<bool>{false, false, false, false}));

  // Back on his role, whose row is then edited: qtcz taken away, xsgl kept.
  onOtherWorkstation(QStringLiteral("update tzb_admin set r_sn='100002' where a_name='clerk'"));
  EXPECT_TRUE(BeginUserAction());
  EXPECT_EQ(switches(), (QList<bool>{true, true, true, true}));
  onOtherWorkstation(QStringLiteral("update tzb_role set qtcz='%1' where r_sn='100002'").arg(QString(64, u'0')));
  EXPECT_TRUE(BeginUserAction());
  EXPECT_EQ(switches(), (QList<bool>{false, false, false, true}));
  // The role's row deleted: no right is left.
  onOtherWorkstation(QStringLiteral("delete from tzb_role where r_sn='100002'"));
  QCoreApplication::processEvents();
  EXPECT_EQ(switches(), (QList<bool>{false, false, false, false}));
  EXPECT_TRUE(s.texts().isEmpty());

  // Disabled: the first switch read ends the session.
  onOtherWorkstation(QStringLiteral("update tzb_admin set r_sn='100001', a_jyt=1 where a_name='clerk'"));
  QCoreApplication::processEvents();
  EXPECT_FALSE(ss.CanSeeCostPrice);
  EXPECT_EQ(s.texts(), QStringList{SessionEndedText()});
  EXPECT_TRUE(ApplicationTerminated());
  EXPECT_EQ(switches(), (QList<bool>{false, false, false, false}));
}

// Renamed on the other workstation (the rename moves his rows to the new name), the operator's
// session goes on under the new name: his log rows are his, and an operator given the old name
// later is not taken for him when an approval is cancelled.
TEST_F(SecurityTest, RenamedOperatorActsUnderHisNewName) {
  ASSERT_TRUE(LoginOperator(QStringLiteral("clerk"), kPwd, true));
  onOtherWorkstation(QStringLiteral("update tzb_admin set a_name='clerk2' where a_name='clerk'"));
  onOtherWorkstation(QStringLiteral("insert into tzb_admin (a_sn, a_name, r_sn, a_pwd, a_zreoje, a_pos, a_jy, a_jyt) "
                                    "values ('100009','clerk','100003','',0,0,0,0)"));
  ASSERT_TRUE(BeginUserAction());
  EXPECT_EQ(Session().CurOperatorName, QStringLiteral("clerk2"));
  WriteLog(QStringLiteral("x"));
  EXPECT_EQ(QueryScalar(QStringLiteral("select a_name from tzb_log order by id desc limit 1")), QStringLiteral("clerk2"));
  EXPECT_TRUE(HasRight(QStringLiteral("qtcz"), 6));
}

// The secrets the test stored in the clear are held protected, the FTP password in its column.
void ExpectSecretsProtected() {
  const QString stored = QueryScalar(QStringLiteral("select ftp_pwd from tzb_ftpcs"));
  EXPECT_TRUE(IsProtectedSecret(stored));
  EXPECT_FALSE(stored.contains(QStringLiteral("ftp-secret")));
  EXPECT_LE(stored.size(), 32);
  QString plain;
  ASSERT_TRUE(RevealSecret(stored, QStringLiteral("tzb_ftpcs.ftp_pwd"), &plain));
  EXPECT_EQ(plain, QStringLiteral("ftp-secret-16chr"));
  EXPECT_TRUE(IsProtectedSecret(QueryScalar(QStringLiteral("select cs_key from tzb_xtcs"))));
}

// The login protects every secret an older version stored in the clear, the FTP password too,
// in a form that fits its column and gives the password back for the transfer; the till's
// login as well as the back office's.
TEST_F(SecurityTest, LoginProtectsTheFtpPasswordLikeTheOtherSecrets) {
  for (const bool till : {true, false}) {
    SCOPED_TRACE(till ? "till" : "back office");
    ExecSql(QStringLiteral("delete from tzb_ftpcs"));
    ExecSql(QStringLiteral("insert into tzb_ftpcs (ftp_ip, ftp_user, ftp_pwd, ftp_port, ftp_folder) "
                           "values ('127.0.0.1','u','ftp-secret-16chr','21','ht')"));
    ExecSql(QStringLiteral("update tzb_xtcs set cs_key='K-plain'"));
    ASSERT_TRUE(LoginOperator(QStringLiteral("admin"), QString(), till));
    ExpectSecretsProtected();
  }
}

// Names from the database shown by labels and tooltips read as the characters they are.
TEST_F(SecurityTest, DataTextInLabelsAndTooltipsIsPlainText) {
  const QString name = QStringLiteral("<b>老王</b><img src=\"x.png\">");
  ExecSql(QStringLiteral("update tzb_admin set a_name=? where a_name='clerk'"), {name});
  TF_MainForm main;
  SetModalRunner([&](QDialog* d) {
    if (auto* login = dynamic_cast<TF_Login*>(d)) {
      login->FormActivate();
      login->comAdmin->setCurrentIndex(login->comAdmin->findText(name));
      login->tpwd->setText(kPwd);
      login->btnOKClick();
    }
    return 0;
  });
  main.FormShow();  // the login, then the window is shown
  ASSERT_EQ(Session().CurOperatorName, name);
  TF_Xtsd lock(&main);
  lock.show();
  for (QLabel* l : {main.RzStatusPane_Admin, lock.lAdmin}) {
    EXPECT_TRUE(l->text().contains(name));
    EXPECT_EQ(l->textFormat(), Qt::PlainText);
  }
  lock.hide();
  main.hide();

  // A label of our own markup stays rich; a plain one made later is plain once shown.
  QWidget w;
  QLabel* own = RichLabel(QStringLiteral("<a href=\"#\">链接</a>"), &w);
  auto* data = new QLabel(&w);
  data->setText(name);
  w.show();
  EXPECT_EQ(own->textFormat(), Qt::RichText);
  EXPECT_EQ(data->textFormat(), Qt::PlainText);

  // A tooltip with data text shows it escaped.
  data->setToolTip(name);
  QHelpEvent help(QEvent::ToolTip, QPoint(1, 1), data->mapToGlobal(QPoint(1, 1)));
  QApplication::sendEvent(data, &help);
  EXPECT_EQ(QToolTip::text(), PlainToolTipText(name));
  EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("&lt;b&gt;")));
  QToolTip::hideText();
}

}  // namespace
