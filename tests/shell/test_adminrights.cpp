// The administration's routines called by an operator who lacks their right, as his account
// stands when each one writes: without the right from the start (a caller without the menu),
// and with the right withdrawn on another workstation while the routine's question is open.
// Each is refused with the menu's text and writes nothing; the administrator does all of it.
#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/writecheck.h"
#include "common/testdb.h"
#include "platform/dialogs.h"
#include "shell/adminrights.h"
#include "shell/backup.h"
#include "shell/cleanup.h"
#include "shell/mail.h"
#include "shell/roleslogic.h"
#include "shell/secrets.h"
#include "shell/settingslogic.h"
#include "shell/settle.h"
#include "shell/viewloglogic.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString kAllRights(64, u'1'), kNoRights(64, u'0');

// One routine of the administration as its window calls it. `run` answers Yes to every
// question (each answer after `meanwhile`), and says whether the routine did its work.
struct TCase {
  const char* name;
  AdminCommand right;
  int questions;  // questions asked before its write
  std::function<bool()> run;
};

class AdminRightsTest : public ::testing::Test {
protected:
  void SetUp() override {
    Session().clear();
    Session().ProductTitle = QStringLiteral("Quarrow");
    Session().MoneyDecimals = 2;
    Session().QtyDecimals = 2;
    for (const auto& [sn, rights] : {std::pair{QStringLiteral("100002"), kAllRights},
                                     std::pair{QStringLiteral("100003"), kNoRights},
                                     std::pair{QStringLiteral("100004"), kNoRights}})
      ExecSql(QStringLiteral("insert into tzb_role (r_sn,r_name,cggl,xsgl,scjg,scjh,kcgl,wlzk,tjgl,rcgl,qtcz) "
                             "values (?,?,?,?,?,?,?,?,?,?,?)"),
              {sn, QStringLiteral("角色") + sn, rights, rights, rights, rights, rights, rights, rights, rights, rights});
    // nobody: no right at all; boss: every right, not the administrator; chief: the administrator role.
    for (const auto& [sn, name, role] : {std::tuple{"100002", "nobody", "100003"}, std::tuple{"100003", "boss", "100002"},
                                         std::tuple{"100004", "chief", "100001"}})
      ExecSql(QStringLiteral("insert into tzb_admin (a_sn,a_name,r_sn,a_pwd,a_zreoje,a_pos,a_jy,a_jyt) "
                             "values (?,?,?,'',0,0,0,0)"),
              {QString::fromLatin1(sn), QString::fromLatin1(name), QString::fromLatin1(role)});
    ExecSql(QStringLiteral("insert into tzb_log (log_time,a_name,log_note) values ('2025-01-02 10:00:00','chief','x')"));
    folder = db.dir().file(QStringLiteral("bak"));
    guideFolder = db.dir().file(QStringLiteral("bak2"));
    QDir().mkpath(folder);
    QDir().mkpath(guideFolder);
    // A backup of the books as they stand, to be restored over later changes.
    login(QStringLiteral("chief"));
    backupFile = BackupIntoFolder(folder, QDateTime(QDate(2020, 1, 1), QTime(1, 0)));
    ExecSql(QStringLiteral("insert into tzb_goods (g_sn,g_name) values ('G1','螺丝')"));
  }
  void TearDown() override { Session().clear(); }

  // A login as it leaves the session: the account is read again at each write.
  void login(const QString& name) {
    TSessionState& s = Session();
    const TOperatorAccount a = OperatorAccountByName(name);
    s.CurOperatorSn = a.sn;
    s.CurOperatorName = a.name;
    s.CurRoleSn = a.roleSn;
    s.CurAccountId = a.id.toString();
    s.AccountEnded = false;
    BeginUserAction();
  }

  // Every row of every table, and the files of the backup folder.
  QByteArray digest() {
    QCryptographicHash h(QCryptographicHash::Sha256);
    TQuery t;
    OpenQuery(t, QStringLiteral("select name from sqlite_master where type='table' order by name"));
    QStringList tables;
    for (; !t.eof(); t.next()) tables << t.text(QStringLiteral("name"));
    for (const QString& table : tables) {
      TQuery q;
      OpenQuery(q, QStringLiteral("select * from \"%1\"").arg(table));
      h.addData(table.toUtf8());
      for (; !q.eof(); q.next())
        for (int i = 0; i < q.fieldCount(); ++i) h.addData(VariantText(q.value(i)).toUtf8() + '|');
    }
    for (const QString& f : QDir(folder).entryList(QDir::Files | QDir::Hidden)) h.addData(f.toUtf8());
    for (const QString& dir : {ProgramDir(), ProgramPath(QStringLiteral("data")), guideFolder})
      for (const QString& f : QDir(dir).entryList(QDir::Files | QDir::Hidden)) h.addData(f.toUtf8());
    return h.result();
  }

  // The cleanup first offers a backup: declined, its clearing question is the one counted.
  static void noBackup(const TCase& c, DialogScript& script) {
    if (QLatin1String(c.name) == QLatin1String("CleanupWithQuestions")) script.answer(MsgResult::No);
  }

  QString roleId(const QString& sn) { return QueryScalar(QStringLiteral("select id from tzb_role where r_sn=?"), {sn}); }
  int adminId(const QString& name) {
    return QueryScalar(QStringLiteral("select id from tzb_admin where a_name=?"), {name}).toInt();
  }

  std::vector<TCase> cases() {
    const auto refusedOrDone = [](const std::function<void()>& f) {
      try {
        f();
        return true;
      } catch (const WriteRefusal& e) {
        ShowInfo(e.message());  // recorded with the other messages
        return false;
      }
    };
    return {
        {"SaveRole", AdminCommand::Roles, 0,
         [] { return SaveRole(0, QStringLiteral("全权"), QStringList(9, kAllRights)); }},
        {"DeleteRole", AdminCommand::Roles, 1,
         [this] { return DeleteRole(roleId(QStringLiteral("100004")).toInt(), QStringLiteral("100004")); }},
        {"AddOperator", AdminCommand::Operators, 0,
         [] {
           OperatorInput in;
           in.name = QStringLiteral("mole");
           in.roleSn = QStringLiteral("100002");
           in.pwd = in.pwd1 = QStringLiteral("mine");
           return AddOperator(in);
         }},
        {"ModifyOperator", AdminCommand::Operators, 0,
         [this] {
           OperatorInput in;
           in.id = adminId(QStringLiteral("boss"));
           in.name = QStringLiteral("boss");
           in.roleSn = QStringLiteral("100002");
           in.pwd = in.pwd1 = QStringLiteral("taken-over");
           return ModifyOperator(in);
         }},
        {"PasteOperator", AdminCommand::Operators, 0,
         [] { return !PasteOperator(CopyOperator(QStringLiteral("100003"))).isEmpty(); }},
        {"DeleteOperator", AdminCommand::Operators, 1, [] { return DeleteOperator(QStringLiteral("100003")); }},
        {"SaveSettingsPage", AdminCommand::Settings, 0,
         [] {
           SettingsPage p = LoadSettingsPage();
           p.set(QStringLiteral("tname"), QStringLiteral("别人的公司"));
           p.set(QStringLiteral("tjc"), QStringLiteral("别人"));
           return SaveSettingsPage(p);
         }},
        {"RestoreDefaultSettings", AdminCommand::Settings, 1, [] { return RestoreDefaultSettings(); }},
        {"SaveBackupSettingsFromWindow", AdminCommand::BackupRestore, 0,
         [&] {
           TBackupSettings s;
           s.path = folder;
           s.days = 3;
           return refusedOrDone([&] { SaveBackupSettingsFromWindow(s, AdminCommand::BackupRestore); });
         }},
        {"BackupFromWindow", AdminCommand::BackupRestore, 0,
         [&] { return refusedOrDone([&] { BackupFromWindow(folder, AdminCommand::BackupRestore); }); }},
        {"BackupFromWindow (guide)", AdminCommand::Cleanup, 0,
         [&] { return refusedOrDone([&] { BackupFromWindow(guideFolder, AdminCommand::Cleanup); }); }},
        {"RestoreDatabaseFrom", AdminCommand::BackupRestore, 0,
         [&] { return refusedOrDone([&] { RestoreDatabaseFrom(backupFile); }); }},
        {"ClearLog", AdminCommand::ClearLog, 1, [] { return ClearLog(false); }},
        {"CleanupWithQuestions", AdminCommand::Cleanup, 1, [] { return CleanupWithQuestions(CleanupMode::KeepBasics); }},
        {"RunCleanup", AdminCommand::Cleanup, 0,
         [&] { return refusedOrDone([] { RunCleanup(CleanupMode::KeepBasics); }); }},
        {"GuideClearStep", AdminCommand::Cleanup, 1, [] { return GuideClearStep(GuideClear::KeepGoods); }},
        {"SaveCompanyData", AdminCommand::Cleanup, 0,
         [] { return SaveCompanyData({QStringLiteral("别人的公司"), QStringLiteral("别人"), {}, {}}); }},
        {"SettleWithQuestions", AdminCommand::Settlement, 1,
         [] { return SettleWithQuestions(QDate::currentDate().addDays(-2), false); }},
        {"RunSettlement", AdminCommand::Settlement, 0,
         [&] { return refusedOrDone([] { RunSettlement(QDate::currentDate().addDays(-1)); }); }},
    };
  }

  TestDb db;
  QString folder, guideFolder, backupFile;
};

// Called by an operator whose role holds no right: nothing is written (no row, no file), and
// the refusal is the menu's text.
TEST_F(AdminRightsTest, EveryRoutineRefusesAnOperatorWithoutItsRight) {
  for (const TCase& c : cases()) {
    SCOPED_TRACE(c.name);
    login(QStringLiteral("nobody"));
    const QByteArray before = digest();
    DialogScript script;
    noBackup(c, script);
    for (int i = 0; i < c.questions; ++i) script.answer(MsgResult::Yes);
    EXPECT_FALSE(c.run());
    EXPECT_EQ(script.lastText(), AdminRightOf(c.right).refusal);
    EXPECT_EQ(digest(), before);
  }
}

// The right is there when the window opens and the routine starts, and is withdrawn on another
// workstation before the write: while its question is open, or between the window's check and a
// write that asks nothing. His role loses every right (or he is moved off the administrator
// role), his account is disabled, or it is deleted: the write asks again and refuses.
TEST_F(AdminRightsTest, ARightWithdrawnWhileTheQuestionIsOpenIsRefusedInsideTheWrite) {
  enum class How { Role, Disabled, Deleted };
  for (const auto& [how, howName] : {std::pair{How::Role, "role"}, std::pair{How::Disabled, "disabled"},
                                     std::pair{How::Deleted, "deleted"}}) {
    for (const TCase& c : cases()) {
      // These two work on boss's own account, which the deletion took away.
      if (how == How::Deleted && (QLatin1String(c.name) == QLatin1String("ModifyOperator") ||
                                  QLatin1String(c.name) == QLatin1String("PasteOperator")))
        continue;
      SCOPED_TRACE(std::string(howName) + " " + c.name);
      const bool adminOnly = AdminRightOf(c.right).module.isEmpty();
      const QString who = adminOnly ? QStringLiteral("chief") : QStringLiteral("boss");
      const QString sn = adminOnly ? QStringLiteral("100004") : QStringLiteral("100003");
      const QString role = adminOnly ? QStringLiteral("100001") : QStringLiteral("100002");
      login(who);
      QByteArray before;
      const auto withdraw = [&, how = how] {
        if (how == How::Disabled)
          ExecSql(QStringLiteral("update tzb_admin set a_jyt=1 where a_name=?"), {who});
        else if (how == How::Deleted)
          ExecSql(QStringLiteral("delete from tzb_admin where a_name=?"), {who});
        else if (adminOnly)
          ExecSql(QStringLiteral("update tzb_admin set r_sn='100002' where a_name='chief'"));
        else
          ExecSql(QStringLiteral("update tzb_role set qtcz=? where r_sn='100002'"), {kNoRights});
        before = digest();  // only the withdrawal itself changed the database
      };
      DialogScript script;
      noBackup(c, script);
      if (c.questions == 0) withdraw();
      for (int i = 0; i + 1 < c.questions; ++i) script.answer(MsgResult::Yes);
      if (c.questions > 0) script.answer(MsgResult::Yes, withdraw);
      EXPECT_FALSE(c.run());
      EXPECT_EQ(script.lastText(), AdminRightOf(c.right).refusal);
      EXPECT_EQ(script.pendingAnswers(), 0);
      EXPECT_EQ(digest(), before);
      ExecSql(QStringLiteral("update tzb_role set qtcz=? where r_sn='100002'"), {kAllRights});
      ExecSql(QStringLiteral("update tzb_admin set a_jyt=0, r_sn=? where a_name=?"), {role, who});
      if (how == How::Deleted)
        ExecSql(QStringLiteral("insert into tzb_admin (a_sn,a_name,r_sn,a_pwd,a_zreoje,a_pos,a_jy,a_jyt) "
                               "values (?,?,?,'',0,0,0,0)"),
                {sn, who, role});
    }
  }
}

// One login on two desks: boss is logged in at desk A and desk B. While desk B's question
// (deleting an operator) is open, the administrator moves him to a role without rights; desk A
// sees it at its next action, and desk B's delete is refused inside its write.
TEST_F(AdminRightsTest, ARightWithdrawnWhileTheSameLoginIsOpenOnTwoDesksIsGoneOnBoth) {
  login(QStringLiteral("boss"));
  const TSessionState deskB = Session();
  QByteArray before;
  bool deskAHeldIt = true;
  DialogScript script;
  script.answer(MsgResult::Yes, [&] {
    login(QStringLiteral("chief"));
    OperatorInput in;
    in.id = adminId(QStringLiteral("boss"));
    in.name = QStringLiteral("boss");
    in.roleSn = QStringLiteral("100003");
    ASSERT_TRUE(ModifyOperator(in)) << script.texts().join(u'\n').toStdString();
    before = digest();
    login(QStringLiteral("boss"));  // desk A's next action
    deskAHeldIt = HasRight(QStringLiteral("qtcz"), 6);
    Session() = deskB;
  });
  EXPECT_FALSE(DeleteOperator(QStringLiteral("100002")));
  EXPECT_FALSE(deskAHeldIt);
  EXPECT_EQ(script.lastText(), AdminRightOf(AdminCommand::Operators).refusal);
  EXPECT_EQ(digest(), before);
}

// The timed and exit backups are every operator's: an operator whose role holds no right, the
// backup window's right withdrawn from nobody in particular, still gets his copy.
TEST_F(AdminRightsTest, TheTimedBackupStaysEveryOperators) {
  TBackupSettings b;
  b.autoOn = true;
  b.hours = 2;
  b.days = 7;
  b.path = folder;
  SaveBackupSettings(b);
  Session().TimedBackupOn = QStringLiteral("1");
  login(QStringLiteral("nobody"));
  DialogScript script;
  const QString path = RunScheduledBackup(QDateTime(QDate(2025, 2, 3), QTime(4, 5, 6)));
  EXPECT_FALSE(path.isEmpty()) << script.texts().join(u'\n').toStdString();
  EXPECT_TRUE(QFileInfo::exists(path));
  EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
}

// The administrator still does every one of them.
TEST_F(AdminRightsTest, TheAdministratorDoesAllOfIt) {
  for (const TCase& c : cases()) {
    SCOPED_TRACE(c.name);
    login(QStringLiteral("chief"));
    // Something for the clearing routines to clear.
    ExecSql(QStringLiteral("insert into tzb_log (log_time,a_name,log_note) values ('2025-01-03 10:00:00','chief','y')"));
    DialogScript script;
    noBackup(c, script);
    for (int i = 0; i < c.questions; ++i) script.answer(MsgResult::Yes);
    const QByteArray before = digest();
    EXPECT_TRUE(c.run()) << script.texts().join(u'\n').toStdString();
    EXPECT_NE(digest(), before);
  }
}

// An operator with every right but not the administrator role saves the settings: the e-mail
// group the window hides from him is kept as stored, whatever his page carries; the
// administrator's save writes it.
TEST_F(AdminRightsTest, TheMailSettingsStayTheAdministrators) {
  ExecSql(QStringLiteral("update tzb_email set e_lx=1, e_email='owner@example.com', e_smtp='smtp.example.com', "
                         "e_fj1=1, e_fj2=0, e_send=1"));
  const auto mailRow = [] {
    TQuery q;
    OpenQuery(q, QStringLiteral("select e_lx,e_email,e_smtp,e_sqpwd,e_fj1,e_fj2,e_send from tzb_email order by id"));
    QStringList r;
    for (; !q.eof(); q.next())
      for (int i = 0; i < q.fieldCount(); ++i) r << VariantText(q.value(i));
    return r.join(u'|');
  };
  const QString stored = mailRow();
  login(QStringLiteral("boss"));
  {
    DialogScript script;
    SettingsPage p = LoadSettingsPage();
    p.set(QStringLiteral("temail"), QStringLiteral("thief@example.com"));
    p.set(QStringLiteral("chkFj2"), true);
    p.set(QStringLiteral("tsqpwd"), QStringLiteral("his-own"));
    p.set(QStringLiteral("tnote"), QStringLiteral("换了备注"));
    ASSERT_TRUE(SaveSettingsPage(p)) << script.texts().join(u'\n').toStdString();
  }
  EXPECT_EQ(mailRow(), stored);
  EXPECT_EQ(QueryScalar(QStringLiteral("select c_note from tzb_company order by id limit 1")), QStringLiteral("换了备注"));
  // His restore of the defaults keeps the group too.
  {
    DialogScript script;
    script.answer(MsgResult::Yes);
    ASSERT_TRUE(RestoreDefaultSettings());
  }
  EXPECT_EQ(mailRow(), stored);

  login(QStringLiteral("chief"));
  {
    DialogScript script;
    SettingsPage p = LoadSettingsPage();
    p.set(QStringLiteral("temail"), QStringLiteral("new-owner@example.com"));
    p.set(QStringLiteral("tsqpwd"), QStringLiteral("owners-code"));
    ASSERT_TRUE(SaveSettingsPage(p)) << script.texts().join(u'\n').toStdString();
  }
  EXPECT_EQ(QueryScalar(QStringLiteral("select e_email from tzb_email order by id limit 1")),
            QStringLiteral("new-owner@example.com"));
}

// The shared mailbox's password written in the clear (as an installer writes it) is used, and
// stored protected from its first use on; it still works afterwards. A login protects it too.
TEST_F(AdminRightsTest, SharedMailboxPasswordInTheClearIsStoredProtectedAfterItsFirstUse) {
  const auto writeClear = [] {
    QDir().mkpath(QFileInfo(SharedMailboxFile()).absolutePath());
    QSettings s(SharedMailboxFile(), QSettings::IniFormat);
    s.setValue(QStringLiteral("server"), QStringLiteral("smtp.shared.example"));
    s.setValue(QStringLiteral("address"), QStringLiteral("shop@shared.example"));
    s.setValue(QStringLiteral("password"), QStringLiteral("plain-shop-code"));
  };
  const auto storedNow = [] {
    return QSettings(SharedMailboxFile(), QSettings::IniFormat).value(QStringLiteral("password")).toString();
  };
  writeClear();
  for (int use = 0; use < 2; ++use) {
    SmtpAccount acc;
    QString from, error;
    ASSERT_TRUE(MailSenderAccount(2, {}, {}, {}, acc, from, error)) << error.toStdString();
    EXPECT_EQ(acc.password, QStringLiteral("plain-shop-code"));
    EXPECT_EQ(acc.user, QStringLiteral("shop@shared.example"));
    EXPECT_TRUE(IsProtectedSecret(storedNow()));
    QFile f(SharedMailboxFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("plain-shop-code"));
  }
  writeClear();
  ProtectLegacySecrets();
  EXPECT_TRUE(IsProtectedSecret(storedNow()));
  QString plain;
  EXPECT_TRUE(RevealSecret(storedNow(), kSharedMailSecretPurpose, &plain));
  EXPECT_EQ(plain, QStringLiteral("plain-shop-code"));
}

}  // namespace
