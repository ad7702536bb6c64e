// The back office's start, login, main window and the shell's small dialogs, offscreen.
#include "base/progdir.h"
#include "base/textutil.h"
#include "base/session.h"
#include "common/testdb.h"
#include "shell/render.h"
#include "platform/dialogs.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/widgets.h"
#include "platform/application.h"
#include "shell/backup.h"
#include "shell/backupform.h"
#include "shell/commands.h"
#include "forms/formhost.h"
#include "shell/lockpwd.h"
#include "shell/login.h"
#include "shell/loginlogic.h"
#include "shell/mainform.h"
#include "shell/mainlogic.h"
#include "shell/passwords.h"
#include "shell/skin.h"
#include <cmath>
#include "shell/skinlogic.h"
#include "shell/startup.h"
#include "shell/xtwh.h"
#include "ledger/postingutil.h"
#include "platform/workkey.h"

#include <QApplication>
#include <typeinfo>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Right n of a module stands at index n-1 of its string, so this value grants rights 1 to 64.
// RightsWithout starts from a copy of it.
const QString kAllRights = QString(64, u'1');

// Everything a shell test shares: a fresh session, no leftover termination, locks in a
// folder of its own.
class ShellTest : public ::testing::Test {
protected:
  // The session, the termination flag, LoginAccepted, and the lock folder are process-wide and
  // would carry over from the test before. LoginAccepted matters most: a leftover "1" would make
  // LoginThroughDialog report a refused login as a success.
  void SetUp() override {
    Session().clear();
    SetProductInfo();
    ResetApplicationTerminated();
    LoginAccepted.clear();
    TSingleInstance::setLockDir(locks_.path());
  }
  // Runners and backup routines set by the tests capture locals by reference. Those locals are
  // gone once the test body ends, so both hooks are dropped here before another test can call
  // them.
  void TearDown() override {
    SetModalRunner(nullptr);
    SetBackupRoutine(nullptr);
    ResetApplicationTerminated();
    Session().clear();
  }
  // The folder is deleted together with the fixture. The lock directory still points at it until
  // the next SetUp sets a new one.
  QTemporaryDir locks_;
};

// The database member is constructed with the fixture, so it is there before SetUp clears the
// session, and it is destroyed after TearDown has run.
class ShellDbTest : public ShellTest {
protected:
  TestDb db;
};

// Adds a role that holds full rights in each module not named in `rights`, so a test spells out
// just the modules it cuts down. An empty hash gives a role with full rights everywhere.
void AddRole(const QString& sn, const QString& name, const QHash<QString, QString>& rights) {
  QVariantList v{sn, name};
  // The values are bound by position: these nine modules must keep the order of the columns in the
  // insert below, after the role's number and name.
  for (const char* m : {"cggl", "xsgl", "scjg", "scjh", "kcgl", "wlzk", "tjgl", "rcgl", "qtcz"})
    v << rights.value(QString::fromLatin1(m), kAllRights);
  ExecSql(QStringLiteral("insert into tzb_role (r_sn, r_name, cggl, xsgl, scjg, scjh, kcgl, wlzk, tjgl, rcgl, qtcz) "
                         "values (?,?,?,?,?,?,?,?,?,?,?)"),
          v);
}

// Without `typedPwd` the stored password stays empty and the operator logs in with an empty entry.
void AddOperator(const QString& sn, const QString& name, const QString& role, const QString& typedPwd = {}) {
  ExecSql(QStringLiteral("insert into tzb_admin (a_sn, a_name, r_sn, a_pwd, a_zreoje, a_pos, a_jy, a_jyt) "
                         "values (?,?,?,'',0,0,0,0)"),
          {sn, name, role});
  // The password is set by operator name, so the row has to be inserted first. Going through
  // SetOperatorPassword stores it as the program does, not as typed.
  if (!typedPwd.isEmpty()) SetOperatorPassword(name, typedPwd);
}

// Takes right numbers counted from 1, each within 1 to 64. RightsWithout({1, 6, 10}) clears
// indexes 0, 5 and 9, which gives 0111101110 followed by ones.
QString RightsWithout(std::initializer_list<int> off) {
  QString r = kAllRights;
  for (int n : off) r[n - 1] = u'0';
  return r;
}

// Logs an operator in through the dialog's own handlers.
bool LoginThroughDialog(const QString& name, const QString& pwd) {
  TF_Login login;
  // Activation fills the operator box. Before it findText would find no name, return -1 and leave
  // nobody selected.
  login.FormActivate();
  login.comAdmin->setCurrentIndex(login.comAdmin->findText(name));
  login.tpwd->setText(pwd);
  login.btnOKClick();
  // The outcome is read from LoginAccepted, since the handlers are called directly and no modal
  // loop returns a result.
  return LoginAccepted == QLatin1String("1");
}

// A runner that answers the first showing's login dialog.
ModalRunner LoginRunner(const QString& name, const QString& pwd) {
  // Name and password are captured by value because the runner is kept and called after this
  // function has returned.
  return [name, pwd](QDialog* d) {
    if (auto* login = dynamic_cast<TF_Login*>(d)) {
      login->FormActivate();
      login->comAdmin->setCurrentIndex(login->comAdmin->findText(name));
      login->tpwd->setText(pwd);
      login->btnOKClick();
    }
    // The zero does not undo the login: the handlers above have already set the session by then.
    // Dialogs of other types are simply closed with it.
    return 0;
  };
}

// Pictures go to a folder beside the test executable, whatever the working directory is. mkpath
// also succeeds when the folder already exists.
QString ScreenshotPath(const QString& file) {
  QDir dir(QCoreApplication::applicationDirPath());
  dir.mkpath(QStringLiteral("screenshots"));
  return dir.filePath(QStringLiteral("screenshots/") + file);
}

}  // namespace

// ---------------------------------------------------------------- start-up

TEST_F(ShellTest, FreshProgramFolderStartsCreatesDatabaseAndLogsAdminIn) {
  // Set up before the database is opened, so that the program folder is an empty temporary one and
  // the start has to create the file itself.
  TempProgramDir dir;
  ASSERT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("data/tzb.db"))));
  OpenProgramDatabase();
  // Takes over the module that OpenProgramDatabase left in the global pointer. It is declared
  // before the main window, so the window is destroyed first, while the database is still there.
  std::unique_ptr<TF_DataModule> dm(F_DataModule);
  EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("data/tzb.db"))));
  EXPECT_TRUE(TableExists(QStringLiteral("tzb_admin")));
  EXPECT_EQ(QueryScalar(QStringLiteral("select a_name from tzb_admin")), QStringLiteral("admin"));

  TF_MainForm main;
  QString hint;
  SetModalRunner([&](QDialog* d) {
    if (auto* login = dynamic_cast<TF_Login*>(d)) {
      login->FormActivate();
      // The hint is copied out while the dialog exists; the checks after FormShow have just the
      // copy.
      hint = login->lMsg->text();
      EXPECT_EQ(login->comAdmin->currentText(), QStringLiteral("admin"));
      login->btnOKClick();  // empty password
    }
    return 0;
  });
  main.FormShow();
  EXPECT_FALSE(ApplicationTerminated());
  EXPECT_EQ(hint, QStringLiteral("初始密码为空"));
  EXPECT_EQ(Session().CurOperatorName, QStringLiteral("admin"));
  EXPECT_EQ(Session().CurRoleSn, QStringLiteral("100001"));
  EXPECT_EQ(RowCount(QStringLiteral("tzb_log"), QStringLiteral("log_note=? and a_name=?"),
                     {QStringLiteral("登录系统"), QStringLiteral("admin")}),
            1);
  // The upgrade ran after the login: the database carries its version marker.
  EXPECT_FALSE(QueryScalar(QStringLiteral("select cs_employdate from tzb_xtcs")).isEmpty());
  EXPECT_TRUE(main.isVisible());
  EXPECT_EQ(main.RzStatusPane_Admin->text(), QStringLiteral("操作员：admin"));
  EXPECT_TRUE(main.Timer1->isActive());
  EXPECT_EQ(main.currentPage(), 1);
  EXPECT_TRUE(main.windowTitle().contains(QStringLiteral("Quarrow管理系统 [")));
  // One tick is enough for this timer: its handler stops it.
  main.Timer1Timer();
  EXPECT_FALSE(main.Timer1->isActive());
}

// Starts the program while its lock is held. A return code of 0 and an unchanged number of
// top-level windows show that it left before building anything.
TEST_F(ShellTest, SecondInstanceEndsAtOnceWithoutAWindow) {
  TSingleInstance first(QStringLiteral("Quarrowmx"));
  // The lock must really be held here, or RunQuarrow below would not meet a running copy at all.
  ASSERT_TRUE(first.acquire());
  const int windowsBefore = int(QApplication::topLevelWidgets().size());
  EXPECT_EQ(RunQuarrow(), 0);
  EXPECT_EQ(int(QApplication::topLevelWidgets().size()), windowsBefore);
  // The till has a lock of its own.
  TSingleInstance till(QStringLiteral("Tillorymx"));
  EXPECT_TRUE(till.acquire());
  // Even within one process a second object of the same name is refused while the first holds the
  // lock, which is what lets one test play both copies.
  TSingleInstance second(QStringLiteral("Quarrowmx"));
  EXPECT_FALSE(second.acquire());
}

// A copy that died left its windows' work rows behind. The next copy of the same station (this
// program, user and computer) clears them as it starts, after a restart on the same file;
// another workstation's live rows of the same operator name, rows without a station's key and
// the new run's own rows stay.
TEST_F(ShellDbTest, ACopyStartingAfterACrashClearsOnlyItsStationsEarlierRows) {
  // Plays a window at work: it opens a key scope, puts one row into each work table, and returns
  // the key. The rows are inserted without fields and get their key from the scope, so the key
  // must be read before the scope closes.
  const auto stage = [] {
    const TWorkKeyScope window(NewWorkKey());
    for (const char* t : posting::WorkTables()) posting::InsertRow(t, {});
    return CurrentWorkKey();
  };
  const auto rowsOf = [](const QString& key) {
    int n = 0;
    for (const char* t : posting::WorkTables()) n += RowCount(QLatin1String(t), QStringLiteral("w_key=?"), {key});
    return n;
  };
  // The work tables get one row apiece per staged window, so this number is what a complete set of
  // rows adds up to.
  const int tables = int(posting::WorkTables().size());
  // Rows without a key belong to no station. They are there from the start, so each later clearing
  // has the chance to take them by mistake.
  for (const char* t : posting::WorkTables()) ExecSql(QStringLiteral("insert into %1 (w_key) values (null)").arg(QLatin1String(t)));
  // The lock path with its suffix identifies the station. This one has no earlier rows, and the
  // rows without a key do not count, so nothing is cleared.
  EXPECT_EQ(BeginWorkstationRun(QStringLiteral("/run/user/1/Quarrowmx.lock@till-2")), 0);
  const QString otherStation = stage();  // a live window on another workstation
  // Changes over to this station. The zero shows that the other station's rows, staged just
  // before, are not taken for its own.
  EXPECT_EQ(BeginWorkstationRun(locks_.filePath(QStringLiteral("Quarrowmx.lock"))), 0);
  const QString crashed = stage();  // this copy dies with the window open
  EXPECT_TRUE(crashed.startsWith(WorkRunKeyPrefix()));

  // A second connection to the same database file stands for the program started again after the
  // crash.
  TF_DataModule restarted{QStringLiteral("tzb.db"), QStringLiteral("restarted")};
  // The global pointer now refers to a local object and has to be put back below before that
  // object goes. The checks in between are EXPECTs, which do not leave the test early as an ASSERT
  // would.
  F_DataModule = &restarted;
  const int cleared = BeginWorkstationRun(locks_.filePath(QStringLiteral("Quarrowmx.lock")));
  const QString live = stage();
  // Clearing again within the same run finds nothing: the rows just staged carry the current run's
  // key, and the crashed ones are already gone.
  EXPECT_EQ(posting::ClearEarlierRunsWorkRows(), 0);
  F_DataModule = &db.dm();
  // The station's identity is process-wide too; it is emptied so that later tests do not stage
  // rows under this one.
  SetWorkstationRun(QString(), QString());

  // One row per work table was cleared, the crashed window's set. The other station's set, the new
  // run's set, and the single row without a key in each table remain.
  EXPECT_EQ(cleared, tables);
  EXPECT_EQ(rowsOf(crashed), 0);
  EXPECT_EQ(rowsOf(otherStation), tables);
  EXPECT_EQ(rowsOf(live), tables);
  for (const char* t : posting::WorkTables()) EXPECT_EQ(RowCount(QLatin1String(t), QStringLiteral("w_key is null")), 1) << t;
}

// The lock lies in the user's own runtime folder, which no other user can write to: a lock
// of another user can neither stop nor block the start.
TEST_F(ShellTest, SingleInstanceLockLiesInTheUsersPrivateFolder) {
  // An empty directory switches back to the program's own choice of folder, which is what this
  // test looks at.
  TSingleInstance::setLockDir(QString());
  // The lock has a name of its own because it lies in the real user folder, where a running copy
  // may hold the real one.
  TSingleInstance lock(QStringLiteral("QuarrowTestmx"));
  const QFileInfo dir(QFileInfo(lock.lockPath()).path());
  EXPECT_NE(dir.absoluteFilePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
  ASSERT_TRUE(dir.isDir());
  EXPECT_EQ(dir.ownerId(), uint(::getuid()));
  // Masks out the owner's bits and expects nothing left: mode 0700 passes, while 0755 fails on the
  // read and execute bits of group and others.
  EXPECT_EQ(dir.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                 QFile::WriteOther | QFile::ExeOther),
            QFile::Permissions());
  EXPECT_TRUE(lock.acquire());
  TSingleInstance::setLockDir(locks_.path());
}

// Activation shows the first text, the first and second ticks show the next two, and the third
// tick accepts the dialog and stops the timer. The tick sent before activation must not count, or
// the texts would run one step ahead.
TEST_F(ShellTest, SplashShowsItsThreeStepsAndClosesOnTheThirdTick) {
  TF_Loading splash;
  splash.Timer1Timer();  // a tick before the activation does nothing
  EXPECT_TRUE(splash.lMsg->text().isEmpty());
  splash.FormActivate();
  EXPECT_EQ(splash.lMsg->text(), QStringLiteral("正在装载系统......"));
  splash.Timer1Timer();
  EXPECT_EQ(splash.lMsg->text(), QStringLiteral("正在设置环境参数......"));
  splash.Timer1Timer();
  EXPECT_EQ(splash.lMsg->text(), QStringLiteral("系统即将启动......"));
  // All three texts have been shown, but the dialog is still open: the last one stays up for a
  // full interval before the closing tick.
  EXPECT_EQ(splash.result(), 0);
  splash.Timer1Timer();
  EXPECT_EQ(splash.result(), int(QDialog::Accepted));
  EXPECT_FALSE(splash.Timer1->isActive());
}

// ---------------------------------------------------------------- passwords and login

TEST_F(ShellDbTest, WrongPasswordAndUnknownNameGetTheSameRefusal) {
  SetOperatorPassword(QStringLiteral("admin"), QStringLiteral("secret"));
  // Collects the message boxes the code under test shows and lets the test read their text and
  // caption. It has to be in place before the first box appears.
  DialogScript s;
  EXPECT_FALSE(LoginThroughDialog(QStringLiteral("admin"), QStringLiteral("wrong")));
  EXPECT_EQ(s.lastText(), QStringLiteral("用户密码不正确，请重新输入！"));
  EXPECT_EQ(s.shown().back().caption, QStringLiteral("系统提示"));
  // A refused login leaves no trace: no operator in the session and no row in the log.
  EXPECT_TRUE(Session().CurOperatorName.isEmpty());
  EXPECT_EQ(RowCount(QStringLiteral("tzb_log")), 0);
  // An unknown name gets the same plain false as a wrong password, even though the password given
  // is one that another operator really has.
  EXPECT_FALSE(LoginOperator(QStringLiteral("nobody"), QStringLiteral("secret"), false));
  EXPECT_FALSE(LoginOperator(QStringLiteral("admin"), QString(), false));
  // Blanks around the typed password do not count.
  EXPECT_TRUE(LoginThroughDialog(QStringLiteral("admin"), QStringLiteral("  secret ")));
  EXPECT_EQ(Session().CurOperatorName, QStringLiteral("admin"));
}

TEST_F(ShellDbTest, PlainStoredPasswordIsAcceptedOnceThenKeptOnlyHashed) {
  // Written straight into the column, past SetOperatorPassword, to get a value in the clear.
  ExecSql(QStringLiteral("update tzb_admin set a_pwd=? where a_name='admin'"), {QStringLiteral("abc123")});
  // A failed check must not convert the stored value, and a mere beginning of the password is no
  // match. The next line confirms that the column is unchanged.
  EXPECT_FALSE(CheckOperatorPassword(QStringLiteral("admin"), QStringLiteral("abc")));
  EXPECT_EQ(QueryScalar(QStringLiteral("select a_pwd from tzb_admin")), QStringLiteral("abc123"));
  // The successful check itself replaces the clear text by its hash, so the same call further down
  // goes through the hash.
  EXPECT_TRUE(CheckOperatorPassword(QStringLiteral("admin"), QStringLiteral("abc123")));
  const QString stored = QueryScalar(QStringLiteral("select a_pwd from tzb_admin"));
  EXPECT_TRUE(IsPasswordHash(stored));
  EXPECT_FALSE(stored.contains(QStringLiteral("abc123")));
  EXPECT_TRUE(stored.startsWith(QStringLiteral("pbkdf2$")));  // the column holds the full form
  EXPECT_TRUE(CheckOperatorPassword(QStringLiteral("admin"), QStringLiteral("abc123")));
  EXPECT_FALSE(CheckOperatorPassword(QStringLiteral("admin"), QStringLiteral("abc124")));
  // The hash check itself no longer matches the plain text as a stored value would.
  EXPECT_FALSE(VerifyPassword(QStringLiteral("abc123"), QStringLiteral("abc1234")));
}

// An older database keeps passwords in the clear: the first start of the new version hashes
// every one of them, not only the ones whose operators log in.
TEST_F(ShellTest, StartHashesEveryPasswordStillInTheClear) {
  TempProgramDir dir;
  OpenProgramDatabase();
  {
    // Owns the first module just for this block. It must be closed before the second
    // OpenProgramDatabase, which then meets an existing database as a later start would.
    std::unique_ptr<TF_DataModule> dm(F_DataModule);
    ExecSql(QStringLiteral("update tzb_admin set a_pwd='abc123' where a_name='admin'"));
    // The rows cover the cases that differ: an enabled operator, a disabled one whose password has
    // a blank inside, and one without a password.
    ExecSql(QStringLiteral("insert into tzb_admin (a_sn,a_name,r_sn,a_pwd,a_pos,a_jy,a_jyt) values "
                           "('100002','zhang','100001','x9',0,0,0), ('100003','off','100001','p w',0,1,1), "
                           "('100004','none','100001','',0,0,0)"));
    SetOperatorPassword(QStringLiteral("none"), QString());
  }
  OpenProgramDatabase();
  std::unique_ptr<TF_DataModule> dm(F_DataModule);
  TQuery q;
  OpenQuery(q, QStringLiteral("select a_name, coalesce(a_pwd,'') as a_pwd from tzb_admin order by id"));
  int hashed = 0;
  for (; !q.eof(); q.next()) {
    const QString stored = q.text(QStringLiteral("a_pwd"));
    // An empty password stays empty and is not hashed; otherwise the operator would no longer
    // count as having none.
    if (q.text(QStringLiteral("a_name")) == QLatin1String("none")) {
      EXPECT_TRUE(stored.isEmpty());
      continue;
    }
    EXPECT_TRUE(IsPasswordHash(stored)) << stored.toStdString();
    ++hashed;
  }
  // The three are admin, zhang and the disabled operator; the one without a password was skipped
  // above.
  EXPECT_EQ(hashed, 3);
  // The same passwords still open, and nothing else does.
  EXPECT_TRUE(CheckOperatorPassword(QStringLiteral("zhang"), QStringLiteral(" x9")));
  EXPECT_FALSE(CheckOperatorPassword(QStringLiteral("zhang"), QStringLiteral("x")));
  EXPECT_TRUE(CheckOperatorPassword(QStringLiteral("admin"), QStringLiteral("abc123")));
  EXPECT_TRUE(CheckOperatorPassword(QStringLiteral("none"), QString()));
  // The conversion can be repeated without harm: it returns the number of passwords it hashed, and
  // none is left in the clear.
  EXPECT_EQ(HashClearTextPasswords(), 0);
}

// The second argument of HashPassword limits the length of the stored text. 32 gives a short form
// and 128 the full form with its prefix; VerifyPassword takes both and tells them apart by itself.
TEST_F(ShellDbTest, HashesAreSaltedAndBothStoredFormsVerify) {
  // Hashing and verifying are called here below the level that normalises typed text, so the test
  // has to do that first.
  const QString n = NormalizePassword(QStringLiteral("pässwort"));
  const QString a = HashPassword(n, 32), b = HashPassword(n, 32);
  // The same password hashed twice differs because of the salt, so stored values cannot be
  // compared with each other; VerifyPassword is the way to test a match.
  EXPECT_NE(a, b);
  EXPECT_LE(a.size(), 32);
  EXPECT_TRUE(VerifyPassword(n, a));
  EXPECT_TRUE(VerifyPassword(n, b));
  const QString wide = HashPassword(n, 128);
  EXPECT_TRUE(wide.startsWith(QStringLiteral("pbkdf2$")));
  EXPECT_TRUE(VerifyPassword(n, wide));
  // Normalising does not drop the umlaut: the spelling with a plain "a" is another password.
  EXPECT_FALSE(VerifyPassword(NormalizePassword(QStringLiteral("passwort")), wide));
  // Tampered or truncated stored values never verify.
  QString broken = a;
  // Picks a replacement that is sure to differ: a final A becomes B, and anything else becomes A.
  broken[broken.size() - 1] = broken.back() == u'A' ? u'B' : u'A';
  EXPECT_FALSE(VerifyPassword(n, broken));
  EXPECT_FALSE(VerifyPassword(n, a.left(20)));
  // An empty entry and an empty stored value match only each other. An empty entry does not open a
  // hash, and a typed password does not open an empty value.
  EXPECT_FALSE(VerifyPassword(QString(), a));
  EXPECT_TRUE(VerifyPassword(QString(), QString()));
  EXPECT_FALSE(VerifyPassword(n, QString()));
}

TEST_F(ShellDbTest, PasswordsAreComparedInTheirNormalisedForm) {
  SetOperatorPassword(QStringLiteral("admin"), QStringLiteral("a$b~c"));
  EXPECT_TRUE(CheckOperatorPassword(QStringLiteral("admin"), QStringLiteral(" a$b~c ")));
  const QString fullWidth = SanitizeName(QStringLiteral("a$b~c"));
  // Makes sure the converted spelling really differs; if it did not, the next check would merely
  // repeat the one above.
  ASSERT_NE(fullWidth, QStringLiteral("a$b~c"));
  EXPECT_TRUE(CheckOperatorPassword(QStringLiteral("admin"), fullWidth));
  EXPECT_FALSE(CheckOperatorPassword(QStringLiteral("admin"), QStringLiteral("a$b")));
}

// Of the three operators in the table, the disabled one is missing from the box, which leaves
// admin at index 0 and zhang at index 1. The hint belongs to the operator selected at the moment
// and is worked out again when the selection changes.
TEST_F(ShellDbTest, LoginListsOnlyEnabledOperatorsAndHintsAnEmptyPassword) {
  AddOperator(QStringLiteral("100002"), QStringLiteral("zhang"), QStringLiteral("100001"), QStringLiteral("x"));
  AddOperator(QStringLiteral("100003"), QStringLiteral("off"), QStringLiteral("100001"));
  ExecSql(QStringLiteral("update tzb_admin set a_jyt=1 where a_name='off'"));
  TF_Login login;
  login.FormActivate();
  ASSERT_EQ(login.comAdmin->count(), 2);
  EXPECT_EQ(login.comAdmin->itemText(1), QStringLiteral("zhang"));
  // Beside the shown name, the box carries the operator's number as the entry's key.
  EXPECT_EQ(login.comAdmin->key(1), QStringLiteral("100002"));
  EXPECT_EQ(login.lMsg->text(), QStringLiteral("初始密码为空"));
  login.comAdmin->setCurrentIndex(1);
  EXPECT_TRUE(login.lMsg->text().isEmpty());
  // The till's login box says it only of an operator who has no password either.
  SetOperatorPassword(QStringLiteral("admin"), QStringLiteral("pw"));
  // This value in the session turns the login dialog into the till's. It has to be set before the
  // dialog is activated and cleared afterwards, as the back office's login reads the same field.
  Session().DialogResult = QStringLiteral("PosLogin");
  TF_Login till;
  till.FormActivate();
  for (int i = 0; i < till.comAdmin->count(); ++i) {
    till.comAdmin->setCurrentIndex(i);
    EXPECT_TRUE(till.lMsg->text().isEmpty()) << till.comAdmin->itemText(i).toStdString();
  }
  Session().DialogResult.clear();
}

// The same login is made twice, as the till and as the back office. The counters run on: the till
// adds one gift run and nothing else, then the back office adds a log row, an upgrade and the
// second gift run.
TEST_F(ShellDbTest, PosLoginSkipsLogRowAndUpgradeButRunsGifts) {
  int upgrades = 0, gifts = 0;
  // The hooks are global and the replacements refer to locals of this test, so the saved set has
  // to be put back at the end.
  TLoginHooks saved = LoginHooks();
  LoginHooks().upgradeSchema = [&] { ++upgrades; };
  LoginHooks().topUpGifts = [&] { ++gifts; };
  Session().DialogResult = QStringLiteral("PosLogin");
  EXPECT_TRUE(LoginThroughDialog(QStringLiteral("admin"), QString()));
  EXPECT_EQ(RowCount(QStringLiteral("tzb_log")), 0);
  EXPECT_EQ(upgrades, 0);
  EXPECT_EQ(gifts, 1);
  Session().DialogResult.clear();
  EXPECT_TRUE(LoginThroughDialog(QStringLiteral("admin"), QString()));
  EXPECT_EQ(RowCount(QStringLiteral("tzb_log"), QStringLiteral("log_note='登录系统'")), 1);
  EXPECT_EQ(upgrades, 1);
  EXPECT_EQ(gifts, 2);
  LoginHooks() = saved;
}

TEST_F(ShellDbTest, LoginClosedWithoutLoggingInEndsTheProgram) {
  TF_Login login;
  login.FormActivate();
  login.btnCancelClick();  // not in re-login mode: Cancel ends the program
  EXPECT_TRUE(ApplicationTerminated());
}

// Covers the three ways out of the re-login dialog: Cancel keeps the present operator, OK replaces
// it, and closing it otherwise ends the program.
TEST_F(ShellDbTest, ReloginCancelKeepsTheOperatorAndOkReplacesIt) {
  AddRole(QStringLiteral("100002"), QStringLiteral("店员"), {});
  AddOperator(QStringLiteral("100002"), QStringLiteral("clerk"), QStringLiteral("100002"), QStringLiteral("pw"));
  TF_MainForm main;
  SetModalRunner(LoginRunner(QStringLiteral("admin"), QString()));
  main.FormShow();
  ASSERT_EQ(Session().CurOperatorName, QStringLiteral("admin"));

  QString modeSeen;
  SetModalRunner([&](QDialog* d) {
    auto* login = dynamic_cast<TF_Login*>(d);
    // The mode is set just while the dialog is up, so it has to be noted in here; after the click
    // it is empty again.
    modeSeen = Session().EditMode;
    login->FormActivate();
    // Another operator is chosen before cancelling, to show that a selection alone changes nothing
    // in the session.
    login->comAdmin->setCurrentIndex(login->comAdmin->findText(QStringLiteral("clerk")));
    login->btnCancelClick();
    return 0;
  });
  main.ButtonClick(QStringLiteral("btn_Hbgl"));
  EXPECT_EQ(modeSeen, QStringLiteral("hb"));
  EXPECT_TRUE(Session().EditMode.isEmpty());
  EXPECT_FALSE(ApplicationTerminated());
  EXPECT_EQ(Session().CurOperatorName, QStringLiteral("admin"));
  EXPECT_EQ(main.RzStatusPane_Admin->text(), QStringLiteral("操作员：admin"));

  SetModalRunner(LoginRunner(QStringLiteral("clerk"), QStringLiteral("pw")));
  main.ButtonClick(QStringLiteral("btn_Hbgl"));
  EXPECT_EQ(Session().CurOperatorName, QStringLiteral("clerk"));
  EXPECT_EQ(Session().CurRoleSn, QStringLiteral("100002"));
  // The status pane is updated by the button's own handling, with no new activation of the main
  // window.
  EXPECT_EQ(main.RzStatusPane_Admin->text(), QStringLiteral("操作员：clerk"));

  // Closing the re-login dialog any other way (title bar) ends the program.
  SetModalRunner([](QDialog* d) {
    dynamic_cast<TF_Login*>(d)->FormActivate();  // what showing it does
    // What the title bar does. Unlike btnCancelClick, it is not taken as "keep the operator", even
    // in re-login mode.
    d->reject();
    return 0;
  });
  main.ButtonClick(QStringLiteral("btn_Hbgl"));
  EXPECT_TRUE(ApplicationTerminated());
}

// Closing a window opened from a page brings the main window back on that page, not on the
// first one.
TEST_F(ShellDbTest, TheMainWindowStaysOnItsPageAfterAWindowCloses) {
  TF_MainForm main;
  SetModalRunner(LoginRunner(QStringLiteral("admin"), QString()));
  main.FormShow();
  EXPECT_EQ(main.currentPage(), 1);
  main.showPage(3);
  // Closes whatever window the button opens at once; the test is about what the main window does
  // afterwards.
  SetModalRunner([](QDialog*) { return 0; });
  main.ButtonClick(QStringLiteral("btn_Menu3_Right4"));
  EXPECT_EQ(main.currentPage(), 3);
  EXPECT_TRUE(main.pageButton(3)->isChecked());
  // An activation on its own must not lead back to page 1 either.
  main.FormActivate();
  EXPECT_EQ(main.currentPage(), 3);
  SetModalRunner({});
}

// ---------------------------------------------------------------- commands and rights

TEST_F(ShellDbTest, CommandsRefuseWithoutTheirRightsAndSayWhatIsNotBuilt) {
  // The purchase buttons open on one of several rights, so 1, 6 and 10 all have to go before they
  // refuse. The scjg rights stay whole, which leaves qtcz 16 as the one thing missing for the bill
  // of materials.
  AddRole(QStringLiteral("100002"), QStringLiteral("无采购"),
          {{QStringLiteral("cggl"), RightsWithout({1, 6, 10})}, {QStringLiteral("qtcz"), RightsWithout({16})}});
  AddOperator(QStringLiteral("100002"), QStringLiteral("clerk"), QStringLiteral("100002"));
  ASSERT_TRUE(LoginOperator(QStringLiteral("clerk"), QString(), true));
  TF_MainForm main;
  DialogScript s;
  for (const char* b : {"btn_Menu1_Btn1", "btn_Menu1_Btn9", "btn_Menu1_Btn7"}) {
    s.clear();
    main.ButtonClick(QString::fromLatin1(b));
    // One click gives one box: a refusal must not be followed by a second message about the window
    // itself.
    ASSERT_EQ(s.shown().size(), 1u) << b;
    EXPECT_EQ(s.lastText(), QStringLiteral("您没有权限进行采购进货！\r\n\r\n或者没有可用的仓库。"));
    EXPECT_EQ(s.shown().back().caption, QStringLiteral("系统提示"));
  }
  // Bill of materials needs scjg 1 and qtcz 16.
  s.clear();
  main.ButtonClick(QStringLiteral("btn_Menu7_Btn1"));
  // Right 1 of scjg is held and the command is still refused, so its two terms are needed
  // together, unlike those of the purchase buttons.
  EXPECT_EQ(s.lastText(), RefusalText(QStringLiteral("产品配料！")));
  // A right held, but the window is not in this build.
  s.clear();
  main.ButtonClick(QStringLiteral("btn_Menu1_Btn2"));
  EXPECT_EQ(s.lastText(), QStringLiteral("该功能尚未包含在本版本中。"));
}

// With rights 1 and 10 gone the receipt still opens through right 6; once 6 is gone too, it is
// refused.
TEST_F(ShellDbTest, OnlyTheApprovalRightOpensThePurchaseReceipt) {
  AddRole(QStringLiteral("100002"), QStringLiteral("审核"), {{QStringLiteral("cggl"), RightsWithout({1, 10})}});
  AddOperator(QStringLiteral("100002"), QStringLiteral("checker"), QStringLiteral("100002"));
  ASSERT_TRUE(LoginOperator(QStringLiteral("checker"), QString(), true));
  EXPECT_TRUE(CommandAllowed(*FindCommand(QStringLiteral("btn_Menu1_Btn1"))));
  // The role is changed behind a login that stays as it is, and the next check already follows it:
  // rights are looked up anew and not kept from the login.
  ExecSql(QStringLiteral("update tzb_role set cggl=? where r_sn='100002'"), {RightsWithout({1, 6, 10})});
  EXPECT_FALSE(CommandAllowed(*FindCommand(QStringLiteral("btn_Menu1_Btn1"))));
}

// Two buttons on different pages name the same supplier window, which is built once and kept. The
// other window is built anew for each click, so the counter goes from 1 to 3 after two more
// clicks.
TEST_F(ShellDbTest, KeptFormsAreSharedBetweenButtonsAndFreedFormsAreNot) {
  ASSERT_TRUE(LoginOperator(QStringLiteral("admin"), QString(), true));
  int created = 0;
  RegisterForm(QStringLiteral("TF_Ghsgl"), [&](QWidget* o) {
    ++created;
    return new QDialog(o);
  });
  RegisterForm(QStringLiteral("TF_Ckgl"), [&](QWidget* o) {
    ++created;
    return new QDialog(o);
  });
  RegisterForm(QStringLiteral("TF_Cgjh"), [](QWidget* o) { return new QDialog(o); });
  TF_MainForm main;
  // Addresses of freed windows stay in this list, so its entries may be compared but not used.
  QList<QDialog*> shown;
  SetModalRunner([&](QDialog* d) {
    shown << d;
    return 0;
  });
  main.ButtonClick(QStringLiteral("btn_Menu1_Right2"));
  main.ButtonClick(QStringLiteral("btn_Menu6_Btn2"));
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown[0], shown[1]);
  EXPECT_EQ(created, 1);
  EXPECT_EQ(main.keptForm(QStringLiteral("TF_Ghsgl")), shown[0]);
  main.ButtonClick(QStringLiteral("btn_Menu6_Btn5"));
  main.ButtonClick(QStringLiteral("btn_Menu1_Right3"));
  EXPECT_EQ(created, 3);
  // A window that is freed after use is not registered as kept, not even after two showings.
  EXPECT_EQ(main.keptForm(QStringLiteral("TF_Ckgl")), nullptr);
  // The purchase receipt starts with DialogReturnCode "0"; closing a form keeps the user's page.
  main.showPage(5);
  // A value the program does not set by itself, so that the "0" seen in the runner must come from
  // this click, and from before the window was shown.
  Session().DialogReturnCode = QStringLiteral("x");
  QString codeSeen;
  SetModalRunner([&](QDialog*) {
    codeSeen = Session().DialogReturnCode;
    return 0;
  });
  main.ButtonClick(QStringLiteral("btn_Menu1_Btn1"));
  EXPECT_EQ(codeSeen, QStringLiteral("0"));
  EXPECT_EQ(main.currentPage(), 5);
  // The factories refer to the local counter and the registry outlives this test, so they have to
  // be taken out again.
  UnregisterForm(QStringLiteral("TF_Ghsgl"));
  UnregisterForm(QStringLiteral("TF_Ckgl"));
  UnregisterForm(QStringLiteral("TF_Cgjh"));
}

// Guards the table by which buttons find their command: a button listed twice would make the
// lookup depend on the order of the rows.
TEST_F(ShellDbTest, CommandTableNamesEveryButtonOnceWithAConsistentRefusal) {
  QSet<QString> seen;
  for (const TCommand& c : CommandTable()) {
    EXPECT_FALSE(seen.contains(c.button)) << c.button.toStdString();
    seen.insert(c.button);
    // A command with rights to test needs a name for its refusal, and one without rights must not
    // carry a name that nothing would show.
    const bool tested = !c.any.isEmpty() || !c.all.isEmpty();
    EXPECT_EQ(tested, !c.name.isEmpty()) << c.button.toStdString();
    // The name is put into the refusal sentence as it stands, final exclamation mark included.
    if (tested) EXPECT_TRUE(c.name.endsWith(QStringLiteral("！"))) << c.button.toStdString();
    // Rights are counted from 1, so a 0 would point before the start of the rights string.
    for (const TRightTerm& t : c.any + c.all) EXPECT_GT(t.right, 0) << c.button.toStdString();
  }
  const TCommand* bom = FindCommand(QStringLiteral("btn_Menu7_Btn1"));
  ASSERT_EQ(bom->all.size(), 2);
  EXPECT_EQ(bom->all[1].module, QStringLiteral("qtcz"));
  EXPECT_EQ(bom->all[1].right, 16);
  EXPECT_EQ(FindCommand(QStringLiteral("btn_Menu8_Right2"))->handler, QStringLiteral("btn_Menu5_Right2Click"));
  EXPECT_EQ(FindCommand(QStringLiteral("btn_Menu6_Btn3"))->after, AfterUse::Freed);
  EXPECT_EQ(PageCommands(10).size(), 6);
}

// The first page swaps its top row by two parameters. Without purchase orders it starts with Btn1,
// joined by Btn6 when goods receipts are on. With orders it starts with Btn8, followed by Btn7, or
// by Btn9 and BtnA when receipts are on.
TEST_F(ShellDbTest, PageVariantsFollowTheParameters) {
  struct Case {
    const char* receipt;
    const char* orders;
    QStringList visible;
  };
  const Case cases[] = {
      {"0", "0", {QStringLiteral("btn_Menu1_Btn1")}},
      {"1", "0", {QStringLiteral("btn_Menu1_Btn1"), QStringLiteral("btn_Menu1_Btn6")}},
      {"0", "1", {QStringLiteral("btn_Menu1_Btn8"), QStringLiteral("btn_Menu1_Btn7")}},
      {"1", "1", {QStringLiteral("btn_Menu1_Btn8"), QStringLiteral("btn_Menu1_Btn9"), QStringLiteral("btn_Menu1_BtnA")}},
  };
  // Each button that some case shows is listed here, so a case also checks that the buttons of the
  // other cases are hidden.
  const QStringList topRow{QStringLiteral("btn_Menu1_Btn1"), QStringLiteral("btn_Menu1_Btn8"),
                           QStringLiteral("btn_Menu1_Btn9"), QStringLiteral("btn_Menu1_Btn6"),
                           QStringLiteral("btn_Menu1_Btn7"), QStringLiteral("btn_Menu1_BtnA")};
  TF_MainForm main;
  for (const Case& c : cases) {
    Session().GoodsReceiptEnabled = QString::fromLatin1(c.receipt);
    Session().PurchaseOrdersEnabled = QString::fromLatin1(c.orders);
    // The parameters are applied when a page is shown, so showPage has to be called again after
    // each change, even for the page already open.
    main.showPage(1);
    // isHidden is asked rather than isVisible because the main window itself is not shown here:
    // isVisible would be false for each button.
    for (const QString& b : topRow)
      EXPECT_EQ(!main.button(b)->isHidden(), c.visible.contains(b)) << c.receipt << c.orders << b.toStdString();
  }
  Session().CourierPrintEnabled = QStringLiteral("0");
  main.showPage(2);
  EXPECT_FALSE(main.button(QStringLiteral("btn_Menu2_Btn7"))->isHidden());
  EXPECT_TRUE(main.button(QStringLiteral("btn_Menu2_Btn2"))->isHidden());
  Session().CourierPrintEnabled = QStringLiteral("1");
  main.showPage(2);
  EXPECT_TRUE(main.button(QStringLiteral("btn_Menu2_Btn7"))->isHidden());
  EXPECT_FALSE(main.button(QStringLiteral("btn_Menu2_Btn2"))->isHidden());
  Session().InvoicesEnabled = QStringLiteral("False");
  main.showPage(8);
  EXPECT_TRUE(main.button(QStringLiteral("btn_Menu8_Btn7"))->isHidden());
  // Without invoices the page's centre picture changes along with the button.
  EXPECT_EQ(main.centrePicture(8), QStringLiteral("img_Menu8_Center2"));
}

// ---------------------------------------------------------------- lock, password change

TEST_F(ShellDbTest, F2LocksAndOnlyTheOperatorsPasswordUnlocks) {
  SetOperatorPassword(QStringLiteral("admin"), QStringLiteral("pw1"));
  AddOperator(QStringLiteral("100002"), QStringLiteral("other"), QStringLiteral("100001"), QStringLiteral("pw2"));
  ASSERT_TRUE(LoginOperator(QStringLiteral("admin"), QStringLiteral("pw1"), true));
  TF_MainForm main;
  DialogScript s;
  bool sawLock = false, unlocked = false;
  // The runner works the lock screen while FormKeyDown waits for it: first the ways that must
  // fail, then the right password.
  SetModalRunner([&](QDialog* d) {
    auto* lock = dynamic_cast<TF_Xtsd*>(d);
    if (!lock) return 0;
    sawLock = true;
    lock->FormActivate();
    EXPECT_EQ(lock->lAdmin->text(), QStringLiteral("admin"));
    lock->tpwd->setText(QStringLiteral("pw2"));  // another operator's password
    lock->btnOKClick();
    EXPECT_EQ(s.lastText(), QStringLiteral("用户密码错误，请重新输入！"));
    EXPECT_TRUE(lock->tpwd->text().isEmpty());
    // None of these may open the lock: two keys, a reject, and even a direct call of done with the
    // accepted code. The dialog has to refuse them itself, which shows in the unchanged result.
    lock->FormKeyDown(Qt::Key_F4);
    lock->FormKeyDown(Qt::Key_Escape);
    lock->reject();
    lock->done(QDialog::Accepted);
    EXPECT_FALSE(lock->unlocked());
    EXPECT_EQ(lock->result(), 0);
    // The right password with a blank in front, confirmed by F5 instead of the button: blanks
    // around the entry do not count here either.
    lock->tpwd->setText(QStringLiteral(" pw1"));
    lock->FormKeyDown(Qt::Key_F5);
    unlocked = lock->unlocked();
    return lock->result();
  });
  main.FormKeyDown(Qt::Key_F2);
  // The checks inside the runner prove nothing if it was not called for the lock screen, hence
  // this flag.
  EXPECT_TRUE(sawLock);
  EXPECT_TRUE(unlocked);
}

// The two new entries are compared with each other before the current password is looked at, and a
// refusal at either point leaves the stored password as it was.
TEST_F(ShellDbTest, PasswordChangeChecksBothEntriesAndTheCurrentPassword) {
  ASSERT_TRUE(LoginOperator(QStringLiteral("admin"), QString(), true));
  DialogScript s;
  TF_PwdModi dlg;
  dlg.FormActivate();
  EXPECT_EQ(dlg.aname->text(), QStringLiteral("admin"));
  dlg.tnewpwd->setText(QStringLiteral("new1"));
  dlg.tnewpwd2->setText(QStringLiteral("new2"));
  // The old password field is still empty, which is correct for this operator, so the message can
  // come only from the two differing entries.
  dlg.btnOKClick();
  EXPECT_EQ(s.lastText(), QStringLiteral("两次密码输入不一致，不能修改密码！"));
  dlg.tOldPwd->setText(QStringLiteral("bad"));
  // Compared without the blanks around it, this equals the first entry, so the attempt gets as far
  // as the wrong current password.
  dlg.tnewpwd2->setText(QStringLiteral(" new1 "));
  dlg.btnOKClick();
  EXPECT_EQ(s.lastText(), QStringLiteral("当前密码错误，不能修改密码！"));
  EXPECT_TRUE(QueryScalar(QStringLiteral("select a_pwd from tzb_admin")).isEmpty());
  dlg.tOldPwd->clear();
  dlg.btnOKClick();
  EXPECT_EQ(s.lastText(), QStringLiteral("密码修改成功！"));
  EXPECT_TRUE(CheckOperatorPassword(QStringLiteral("admin"), QStringLiteral("new1")));
  EXPECT_FALSE(CheckOperatorPassword(QStringLiteral("admin"), QString()));
  // Both new entries empty remove the password again.
  TF_PwdModi again;
  again.FormActivate();
  again.tOldPwd->setText(QStringLiteral("new1"));
  again.btnOKClick();
  EXPECT_TRUE(OperatorHasEmptyPassword(QStringLiteral("admin")));
  // The refused characters cannot be typed into a new password.
  for (QChar c : QStringLiteral("!@\"^")) EXPECT_TRUE(IsRefusedPasswordChar(c));
  int pos = 0;
  QString typed = QStringLiteral("a!b");
  // Invalid, rather than Intermediate, makes the line edit drop the keystroke. The validator takes
  // both arguments by reference, hence the named variables.
  EXPECT_EQ(again.tnewpwd->validator()->validate(typed, pos), QValidator::Invalid);
}

// ---------------------------------------------------------------- maintenance panel, skins

TEST_F(ShellDbTest, MaintenancePanelTestsRightsOrTheAdministratorRole) {
  // This role holds each right but qtcz 12, yet it is not the administrator's role. The panel's
  // first three buttons refuse it all the same, so they go by the role, while the log button goes
  // by right 12.
  AddRole(QStringLiteral("100002"), QStringLiteral("全权"), {{QStringLiteral("qtcz"), RightsWithout({12})}});
  AddOperator(QStringLiteral("100002"), QStringLiteral("boss"), QStringLiteral("100002"));
  ASSERT_TRUE(LoginOperator(QStringLiteral("boss"), QString(), true));
  DialogScript s;
  TF_Xtwh panel;
  for (auto h : {&TF_Xtwh::btnClearClick, &TF_Xtwh::btnRoleClick, &TF_Xtwh::btnJsClick}) {
    s.clear();
    (panel.*h)();
    EXPECT_EQ(s.lastText(), QStringLiteral("只有系统管理员才能使用此功能！"));
  }
  s.clear();
  panel.btnLogClick();
  EXPECT_EQ(s.lastText(), QStringLiteral("您没有权限进行查看日志！"));
  s.clear();
  // The backup window must be registered before its button can open it; otherwise the click would
  // end in a message.
  RegisterAdministrationForms();
  int opened = 0;
  ScopedModalRunner runner([&](QDialog*) {
    ++opened;
    return 0;
  });
  panel.btnBackupClick();  // qtcz 11 held: the backup window opens
  EXPECT_TRUE(s.shown().empty());
  EXPECT_EQ(opened, 1);
}

// Choosing a skin in the box applies it at once, and OK stores it for the present operator alone.
// ChangeSkin with an unknown name puts the default back and resets the stored skin of all
// operators.
TEST_F(ShellDbTest, SkinsFollowTheOperatorAndAnUnknownSkinResetsEveryone) {
  AddOperator(QStringLiteral("100002"), QStringLiteral("li"), QStringLiteral("100001"));
  Session().CurOperatorName = QStringLiteral("li");
  TF_Skin skin;
  // An operator without a stored skin gets a row with the default one on the first call.
  skin.setAdminSkin();
  EXPECT_EQ(RowCount(QStringLiteral("tzb_skin"), QStringLiteral("a_name='li' and skin_name='iMaginary'")), 1);
  EXPECT_EQ(CurrentSkinLook(), QStringLiteral("iMaginary"));
  skin.FormActivate();
  skin.comSkin->setCurrentIndex(skin.comSkin->findText(QStringLiteral("Pumpkin")));
  EXPECT_EQ(CurrentSkinLook(), QStringLiteral("Pumpkin"));
  skin.btnOKClick();
  EXPECT_EQ(OperatorSkin(QStringLiteral("li"), false), QStringLiteral("Pumpkin"));
  EXPECT_EQ(OperatorSkin(QStringLiteral("admin"), false), QStringLiteral("iMaginary"));
  skin.ChangeSkin(QStringLiteral("NoSuchSkin"));
  EXPECT_EQ(CurrentSkinLook(), QStringLiteral("iMaginary"));
  EXPECT_EQ(RowCount(QStringLiteral("tzb_skin"), QStringLiteral("skin_name<>'iMaginary'")), 0);
  // A stored name that cannot be loaded falls back without changing the row.
  ExecSql(QStringLiteral("update tzb_skin set skin_name='Gone' where a_name='li'"));
  skin.setAdminSkin();
  EXPECT_EQ(CurrentSkinLook(), QStringLiteral("iMaginary"));
  EXPECT_EQ(OperatorSkin(QStringLiteral("li"), false), QStringLiteral("Gone"));
  EXPECT_FALSE(SkinAvailable(QStringLiteral("../data/tzb")));
}

// A hint such as 回车键开始查询 reads as a hint on every skin: its colour lies well between the
// typed text and the field, not almost on the text (dark skins included).
TEST_F(ShellDbTest, HintsStandApartFromTypedTextOnEverySkin) {
  // Skins change the palette of the whole application, so it is read from there after each change.
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  ASSERT_NE(app, nullptr);
  for (const QString& name : SkinNames()) {
    SCOPED_TRACE(name.toStdString());
    ApplySkinLook(name);
    const QPalette p = app->palette();
    const QColor text = p.color(QPalette::Text), base = p.color(QPalette::Base), hint = p.color(QPalette::PlaceholderText);
    // Weighted brightness of a colour from 0 to 255, in which green counts most, close to how
    // light it looks to the eye.
    const auto lum = [](const QColor& c) { return 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue(); };
    const double span = std::fabs(lum(base) - lum(text));
    // The limits below are shares of this distance and would mean little if text and field were
    // nearly equal.
    ASSERT_GT(span, 60);
    // For black text on white the distance is 255: the hint has to be more than 102 away from the
    // text and more than 63.75 from the field, so its brightness lies between 102 and 191.25.
    EXPECT_GT(std::fabs(lum(hint) - lum(text)), 0.4 * span);
    EXPECT_GT(std::fabs(lum(hint) - lum(base)), 0.25 * span);
    const QColor disabled = p.color(QPalette::Disabled, QPalette::Text);
    EXPECT_GT(std::fabs(lum(disabled) - lum(text)), 0.4 * span);
  }
  // The palette outlasts this test, so the default skin is put back for the next ones.
  ApplySkinLook(QStringLiteral("iMaginary"));
}

// ---------------------------------------------------------------- main window housekeeping

TEST_F(ShellDbTest, StartPurgeKeepsTheLogRowsOfTheHundredthDayBack) {
  // A fixed date keeps the limit the same on each run: the hundredth day back is 2026-09-07.
  const QDate today(2026, 12, 16);
  auto at = [&](int daysBack, const char* time) {
    ExecSql(QStringLiteral("insert into tzb_log (log_time, a_name, log_note) values (?, 'admin', 'x')"),
            {today.addDays(-daysBack).toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + QLatin1String(time)});
  };
  // One second before the limit. The next row, at midnight of 2026-09-07, stays: the purge cuts at
  // the start of that day and not at a time of day.
  at(101, "23:59:59");
  at(100, "00:00:00");
  at(100, "18:00:00");
  at(3, "10:00:00");
  EXPECT_EQ(PurgeOldLog(today), 1);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_log")), 3);
}

// The question comes before anything else: on No there is no log row, no backup and no
// termination.
TEST_F(ShellDbTest, ExitAsksFirstThenLogsAndBacksUpAsTheSwitchesSay) {
  ASSERT_TRUE(LoginOperator(QStringLiteral("admin"), QString(), true));
  int backups = 0;
  SetBackupRoutine([&] { ++backups; });
  TF_MainForm main;
  DialogScript s;
  s.answer(MsgResult::No);
  EXPECT_FALSE(main.FormClose());
  EXPECT_EQ(s.lastText(), QStringLiteral("是否要退出系统？"));
  EXPECT_EQ(s.shown().back().caption, QStringLiteral("信息提醒"));
  EXPECT_EQ(RowCount(QStringLiteral("tzb_log"), QStringLiteral("log_note='退出系统'")), 0);
  EXPECT_FALSE(ApplicationTerminated());

  struct Case {
    const char* onExit;
    const char* timed;
    int backups;
  };
  // A backup is left out in one case alone, when backup on exit is off and timed backup is on.
  // With both off the exit still makes one.
  for (const Case c : {Case{"0", "0", 1}, Case{"1", "0", 1}, Case{"1", "1", 1}, Case{"0", "1", 0}}) {
    backups = 0;
    Session().BackupOnExit = QString::fromLatin1(c.onExit);
    Session().TimedBackupOn = QString::fromLatin1(c.timed);
    s.answer(MsgResult::Yes);
    EXPECT_TRUE(main.FormClose());
    EXPECT_EQ(backups, c.backups) << c.onExit << c.timed;
    EXPECT_TRUE(ApplicationTerminated());
    // The flag is taken back so that the next round shows its own termination and not that of the
    // round before.
    ResetApplicationTerminated();
  }
  // One row for each of the four confirmed exits; the refused one at the start added none.
  EXPECT_EQ(RowCount(QStringLiteral("tzb_log"), QStringLiteral("log_note='退出系统'")), 4);
}

// ---------------------------------------------------------------- pictures

TEST_F(ShellDbTest, RendersLoginAndMainWindowToPng) {
  UseCommandIconTheme();  // as the programs do at start, so the picture shows the command icons
  ASSERT_TRUE(LoginOperator(QStringLiteral("admin"), QString(), true));
  TF_Login login;
  login.FormActivate();
  const QString loginPng = ScreenshotPath(QStringLiteral("login.png"));
  ASSERT_TRUE(login.grab().save(loginPng));
  TF_MainForm main;
  main.resize(1280, 800);
  main.FormActivate();
  main.showNormal();
  // The size is set again after showing, so that the picture measures 1280 by 800 whatever the
  // activation and showNormal made of it.
  main.resize(1280, 800);
  const QString mainPng = ScreenshotPath(QStringLiteral("mainform.png"));
  ASSERT_TRUE(main.grab().save(mainPng));
  // A rough check that something was drawn and written; the look of the pictures is not compared.
  EXPECT_GT(QFileInfo(loginPng).size(), 1000);
  EXPECT_GT(QFileInfo(mainPng).size(), 1000);
}

// Activation reads the backup settings from the table and starts or stops the timer by them, so a
// change in the table takes effect at the next activation.
TEST_F(ShellDbTest, ActivationArmsTheTimersTheSettingsAskFor) {
  ExecSql(QStringLiteral("delete from tzb_backup"));
  ExecSql(QStringLiteral("insert into tzb_backup (back_auto, back_sj, back_days, back_path, back_exit) "
                         "values (1, 2, 15, '', 0)"));
  ExecSql(QStringLiteral("update tzb_xtcs set cs_scjh='1'"));
  ASSERT_TRUE(LoginOperator(QStringLiteral("admin"), QString(), true));
  int backups = 0;
  SetBackupRoutine([&] { ++backups; });
  TF_MainForm main;
  main.showPage(4);
  main.FormActivate();
  EXPECT_EQ(main.currentPage(), 4);
  EXPECT_TRUE(main.TimerBackUp->isActive());
  // The interval is stored in hours: 2 becomes 7,200,000 milliseconds.
  EXPECT_EQ(main.TimerBackUp->interval(), 2 * 3600000);
  EXPECT_FALSE(main.pageButton(9)->isHidden());
  // Calls the timeout directly instead of waiting two hours for it.
  main.TimerBackUpTimer();
  EXPECT_EQ(backups, 1);
  // Switched off, the timer stops at the next activation.
  ExecSql(QStringLiteral("update tzb_backup set back_auto=0"));
  main.FormActivate();
  EXPECT_FALSE(main.TimerBackUp->isActive());
}

// A timer that fires after both switches went off backs nothing up, stops, and leaves the
// settings as the operator saved them (never the defaults with backup on exit).
TEST_F(ShellDbTest, BackupTimerStopsWhenSwitchedOffAndNeverRewritesTheSettings) {
  ExecSql(QStringLiteral("delete from tzb_backup"));
  ExecSql(QStringLiteral("insert into tzb_backup (back_auto, back_sj, back_days, back_path, back_exit) "
                         "values (1, 2, 5, '', 0)"));
  ASSERT_TRUE(LoginOperator(QStringLiteral("admin"), QString(), true));
  SetBackupRoutine(nullptr);
  // The real routine is used here in place of a counter, because the test looks at the files and
  // settings it might touch.
  InstallBackupRoutine();
  TF_MainForm main;
  main.FormActivate();
  ASSERT_TRUE(main.TimerBackUp->isActive());
  // Unticked in the backup dialog: the running timer stops at once.
  {
    TF_Backup dlg;
    DialogScript s;
    // The copy made by OK goes to the program folder, where it is counted below.
    dlg.tPath->setText(ProgramDir());
    dlg.chkAuto->setChecked(false);
    dlg.chkExit->setChecked(false);
    dlg.btnOKClick();
    EXPECT_EQ(s.lastText(), QStringLiteral("备份完成！"));
  }
  EXPECT_FALSE(main.TimerBackUp->isActive());
  // Joins the four settings into one text, so that a single comparison shows a change in any of
  // them.
  const QString saved = QueryScalar(QStringLiteral("select back_auto||'/'||back_days||'/'||back_path||'/'||back_exit from tzb_backup"));
  // Taken after the dialog's own backup, so a further file can come only from the timer.
  const int copies = QDir(ProgramDir()).entryList({QStringLiteral("*.DAT")}, QDir::Files).size();
  // A timeout already on its way when the switches went off.
  main.TimerBackUp->start(3600000);
  DialogScript s;
  // Both switches are off in the table by now, so the handler has to look there again instead of
  // relying on having been started.
  main.TimerBackUpTimer();
  EXPECT_FALSE(main.TimerBackUp->isActive());
  EXPECT_EQ(QueryScalar(QStringLiteral("select back_auto||'/'||back_days||'/'||back_path||'/'||back_exit from tzb_backup")),
            saved);
  EXPECT_EQ(QDir(ProgramDir()).entryList({QStringLiteral("*.DAT")}, QDir::Files).size(), copies);
  EXPECT_FALSE(QDir(ProgramPath(QStringLiteral("数据备份"))).exists());
  EXPECT_TRUE(s.shown().empty());
  SetBackupRoutine(nullptr);
}

// After a restore or cleanup the windows kept for reuse are made afresh on their next use.
TEST_F(ShellDbTest, KeptWindowsAreRebuiltAfterARestoreOrCleanup) {
  ASSERT_TRUE(LoginOperator(QStringLiteral("admin"), QString(), true));
  int created = 0;
  RegisterForm(QStringLiteral("TF_Ghsgl"), [&](QWidget* o) {
    ++created;
    return new QDialog(o);
  });
  TF_MainForm main;
  ScopedModalRunner quiet([](QDialog* d) {
    if (dynamic_cast<TF_Xtwh*>(d)) RequestKeptWindowsRebuild();  // what a restore or cleanup leaves behind
    return 0;
  });
  main.ButtonClick(QStringLiteral("btn_Menu6_Btn2"));
  // A window kept from before the request. Its address is not used again after the rebuild,
  // because the window may be gone by then.
  QDialog* first = main.keptForm(QStringLiteral("TF_Ghsgl"));
  ASSERT_NE(first, nullptr);
  main.ButtonClick(QStringLiteral("btn_Menu6_Btn9"));
  // The request is used up when the maintenance panel closes; left standing, it would throw the
  // kept windows away again later.
  EXPECT_FALSE(KeptWindowsRebuildRequested());
  EXPECT_EQ(main.keptForm(QStringLiteral("TF_Ghsgl")), nullptr);
  main.ButtonClick(QStringLiteral("btn_Menu6_Btn2"));
  // Counting the calls shows the new window for certain, whereas its address could happen to equal
  // the old one's.
  EXPECT_EQ(created, 2);
  EXPECT_NE(main.keptForm(QStringLiteral("TF_Ghsgl")), nullptr);
  UnregisterForm(QStringLiteral("TF_Ghsgl"));
}

// An upgrade that throws stops the login after its log row but before it is accepted. F5 then goes
// through the whole login again.
TEST_F(ShellDbTest, FailedUpgradeLeavesTheLoginOpenAndF5RepeatsIt) {
  TLoginHooks saved = LoginHooks();
  bool fail = true;
  LoginHooks().upgradeSchema = [&] {
    if (fail) throw AppError(QStringLiteral("升级失败"));
  };
  TF_Login login;
  login.FormActivate();
  EXPECT_THROW(login.btnOKClick(), AppError);
  // The button stays disabled after the failure, so the repeat has to come through the key.
  EXPECT_FALSE(login.btnOK->isEnabled());
  EXPECT_NE(LoginAccepted, QStringLiteral("1"));
  fail = false;
  EXPECT_TRUE(login.FormKeyDown(Qt::Key_F5));
  EXPECT_EQ(LoginAccepted, QStringLiteral("1"));
  // Two rows, one for each attempt: the row is written before the upgrade runs and is not taken
  // back when it fails.
  EXPECT_EQ(RowCount(QStringLiteral("tzb_log"), QStringLiteral("log_note='登录系统'")), 2);
  LoginHooks() = saved;
}

TEST_F(ShellDbTest, MaintenancePanelOpensThePrintingWindows) {
  ASSERT_TRUE(LoginOperator(QStringLiteral("admin"), QString(), true));
  RegisterPrintForms();
  DialogScript s;
  TF_Xtwh panel;
  QStringList opened;
  ScopedModalRunner runner([&](QDialog* d) {
    // The dynamic type of the dialog. Its name may be decorated by the compiler, so the checks
    // below look for the class name within it.
    opened << QString::fromLatin1(typeid(*d).name());
    return 0;
  });
  panel.btnTmClick();
  panel.btnReportClick();
  // If a window did not open, the text of the last message box says why.
  ASSERT_EQ(opened.size(), 2) << s.lastText().toStdString();
  EXPECT_TRUE(opened[0].contains("TF_Tmdy"));
  EXPECT_TRUE(opened[1].contains("TF_Bbsj"));
}

namespace {

// Every command of the main window shows an icon of the installed theme, one icon per
// command (buttons running the same command share it), and its whole caption.
TEST_F(ShellDbTest, MainWindowCommandsHaveDistinctIconsAndWholeCaptions) {
  // Has to be chosen before the main window is built and the icons are looked up.
  UseCommandIconTheme();
  ASSERT_TRUE(QIcon::hasThemeIcon(QStringLiteral("folder-download"))) << "icon theme not installed";
  // Without production planning the button of page 9 would be hidden, and the loop below visits
  // that page too.
  Session().ProductionPlanEnabled = QStringLiteral("1");
  TF_MainForm main;
  SetModalRunner(LoginRunner(QStringLiteral("admin"), QString()));
  main.FormShow();
  main.showNormal();
  main.resize(1366, 768);
  QHash<QString, QString> captionOfIcon;
  for (int page = 1; page <= 9; ++page) {
    main.showPage(page);
    // Lets the layout settle, as the button widths measured below are valid only after that.
    QApplication::processEvents();
    SaveRender(&main, QStringLiteral("main_page%1").arg(page));
    QList<const TCommand*> cmds = PageCommands(page);
    // Page 0 stands for the commands outside the nine pages; they are checked once, together with
    // the first page.
    if (page == 1) cmds += PageCommands(0);
    for (const TCommand* c : cmds) {
      QToolButton* b = main.button(c->button);
      ASSERT_NE(b, nullptr) << c->button.toStdString();
      // Buttons hidden by the present parameters are passed over; hidden ones have no reliable
      // width to measure.
      if (b->isHidden()) continue;
      const QString icon = CommandIconName(*c);
      EXPECT_TRUE(QIcon::hasThemeIcon(icon)) << c->caption.toStdString() << " " << icon.toStdString();
      EXPECT_FALSE(b->icon().isNull()) << c->caption.toStdString();
      // An icon not seen before falls back to the command's own caption and passes. If it was
      // already used under another caption, the two differ and the check fails.
      const QString other = captionOfIcon.value(icon, c->caption);
      EXPECT_EQ(other, c->caption) << icon.toStdString();
      captionOfIcon.insert(icon, c->caption);
      // The caption needs its own width plus 6 pixels, or it would be cut off on the button.
      EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()) + 6, b->width()) << c->caption.toStdString();
    }
    QToolButton* pb = main.pageButton(page);
    EXPECT_FALSE(pb->icon().isNull());
    // A page's icon must not be one that a command has used on this page or an earlier one.
    EXPECT_FALSE(captionOfIcon.contains(PageIconName(page))) << PageIconName(page).toStdString();
  }
}

}  // namespace

namespace {

// After a restore the operator logs in anew, as at start: no re-login mode whose Cancel
// would go back to a session the restored file may not know.
TEST_F(ShellDbTest, RestoreAsksForANewLoginOnceTheMaintenancePanelCloses) {
  TF_MainForm main;
  SetModalRunner(LoginRunner(QStringLiteral("admin"), QString()));
  main.FormShow();
  ASSERT_EQ(Session().CurOperatorName, QStringLiteral("admin"));
  // A value that neither kind of login sets, so an empty mode at the end also proves that the
  // login dialog was shown.
  QString loginMode = QStringLiteral("none");
  SetModalRunner([&](QDialog* d) {
    if (dynamic_cast<TF_Xtwh*>(d)) {
      RequestRelogin();  // what a restore inside the panel leaves behind
      return 0;
    }
    if (auto* login = dynamic_cast<TF_Login*>(d)) {
      // Empty here, unlike the "hb" of the operator change, so Cancel would end the program
      // instead of returning to the old session.
      loginMode = Session().EditMode;
      // The old operator has to be out of the session before the dialog appears, not just once a
      // new one has logged in.
      EXPECT_TRUE(Session().CurOperatorName.isEmpty());
      login->FormActivate();
      login->comAdmin->setCurrentIndex(login->comAdmin->findText(QStringLiteral("admin")));
      login->tpwd->clear();
      login->btnOKClick();
    }
    return 0;
  });
  main.ButtonClick(QStringLiteral("btn_Menu6_Btn9"));
  EXPECT_EQ(loginMode, QString());
  // The request is used up by this one login, so closing the next window does not ask again.
  EXPECT_FALSE(ReloginRequested());
  EXPECT_EQ(Session().CurOperatorName, QStringLiteral("admin"));
  EXPECT_FALSE(ApplicationTerminated());
}

}  // namespace
