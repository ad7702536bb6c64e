// Backups, restore and the deletion of old backups, on real files in a temporary program folder.
#include "base/progdir.h"
#include "base/session.h"
#include "common/testdb.h"
#include "base/filesystem.h"
#include "ledger/upgrade.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "shell/backup.h"
#include "shell/backupform.h"
#include "forms/formhost.h"
#include "shell/mainlogic.h"

#include <QDir>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

class BackupTest : public ::testing::Test {
protected:
  void SetUp() override {
    Session().clear();
    Session().ProductTitle = QStringLiteral("Quarrow");
    Session().CurOperatorName = QStringLiteral("admin");
    Session().CurRoleSn = QStringLiteral("100001");  // the administration is the administrator's
    folder = db.dir().file(QStringLiteral("bak"));
    QDir().mkpath(folder);
  }
  void TearDown() override {
    SetBackupRoutine(nullptr);
    Session().clear();
  }
  void addGoods(const QString& sn) {
    ExecSql(QStringLiteral("insert into tzb_goods (g_sn,g_name) values (?,?)"), {sn, sn});
  }
  QStringList goods() {
    QStringList r;
    TQuery q;
    OpenQuery(q, QStringLiteral("select g_sn from tzb_goods order by g_sn"));
    for (; !q.eof(); q.next()) r << q.text(QStringLiteral("g_sn"));
    return r;
  }
  QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString p = db.dir().file(name);
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return p;
  }
  TestDb db;
  QString folder;
};

TEST_F(BackupTest, NamesAndFolders) {
  EXPECT_EQ(BackupFileName(QDateTime(QDate(2025, 1, 5), QTime(14, 30, 59))), QStringLiteral("Quarrow25_01_05_14_30_59.DAT"));
  EXPECT_EQ(BackupFileName(QDateTime(QDate(2025, 1, 5), QTime(4, 3, 9)), QStringLiteral("(数据结算)")),
            QStringLiteral("Quarrow(数据结算)25_01_05_04_03_09.DAT"));
  // With or without the trailing separator the same path comes out.
  EXPECT_EQ(BackupFolderPath(QStringLiteral("/x/bak")), BackupFolderPath(QStringLiteral("/x/bak\\")));
  EXPECT_EQ(BackupFolderPath(QStringLiteral("/x/bak/")), QStringLiteral("/x/bak/"));
  EXPECT_TRUE(IsOwnBackupName(QStringLiteral("Quarrow25_01_05_14_30_59.DAT")));
  EXPECT_FALSE(IsOwnBackupName(QStringLiteral("Other25_01_05_14_30_59.DAT")));
  EXPECT_FALSE(IsOwnBackupName(QStringLiteral("Quarrow(数据结算)25_01_05_14_30_59.DAT")));
  EXPECT_FALSE(IsOwnBackupName(QStringLiteral("Quarrow.DAT")));
}

TEST_F(BackupTest, BackupThenChangesThenRestoreGivesBackTheData) {
  addGoods(QStringLiteral("1001"));
  addGoods(QStringLiteral("1002"));
  const QStringList before = goods();
  const QDateTime when(QDate(2025, 3, 1), QTime(10, 0, 0));
  const QString file = BackupIntoFolder(folder, when);
  EXPECT_EQ(file, BackupFolderPath(folder) + QStringLiteral("Quarrow25_03_01_10_00_00.DAT"));
  ASSERT_TRUE(QFileInfo::exists(file));
  EXPECT_EQ(CheckSystemDatabaseFile(file), QString());

  ExecSql(QStringLiteral("delete from tzb_goods where g_sn='1001'"));
  addGoods(QStringLiteral("1003"));
  ASSERT_NE(goods(), before);

  RestoreDatabaseFrom(file);
  EXPECT_EQ(goods(), before);
  // The connection works on the restored file for every later statement, writes included.
  addGoods(QStringLiteral("1004"));
  EXPECT_EQ(RowCount(QStringLiteral("tzb_goods"), QStringLiteral("g_sn='1004'")), 1);
  EXPECT_FALSE(QFileInfo::exists(db.dm().databasePath() + QStringLiteral(".restore")));
  EXPECT_FALSE(QFileInfo::exists(db.dm().databasePath() + QStringLiteral(".old")));
}

TEST_F(BackupTest, RestoreOfAnOlderBackupUpgradesTheSchema) {
  const QString current = CurrentSchemaDate();
  const QString older = QDate::fromString(current, QStringLiteral("yyyy-MM-dd")).addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
  ExecSql(QStringLiteral("update tzb_xtcs set cs_employdate=?"), {older});
  const QString file = BackupIntoFolder(folder);
  ExecSql(QStringLiteral("update tzb_xtcs set cs_employdate=?"), {current});
  RestoreDatabaseFrom(file);
  EXPECT_EQ(QueryScalar(QStringLiteral("select cs_employdate from tzb_xtcs")), current);
}

// A backup that passes every file check but cannot be brought up to date (an upgrade step
// finds a table missing) leaves the database it was to replace, with what was entered since.
TEST_F(BackupTest, RestoreWhoseUpgradeFailsKeepsTheCurrentDatabase) {
  addGoods(QStringLiteral("1001"));
  const QString file = BackupIntoFolder(folder);
  {
    QSqlDatabase e = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("edit"));
    e.setDatabaseName(file);
    ASSERT_TRUE(e.open());
    QSqlQuery q(e);
    ASSERT_TRUE(q.exec(QStringLiteral("update tzb_xtcs set cs_employdate='2013-01-01'")));
    ASSERT_TRUE(q.exec(QStringLiteral("drop table tzb_jhd")));
    q.finish();
    e.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("edit"));
  ASSERT_EQ(CheckSystemDatabaseFile(file), QString());
  addGoods(QStringLiteral("1002"));
  const QStringList before = goods();
  const QString schema = QueryScalar(QStringLiteral("select cs_employdate from tzb_xtcs"));

  try {
    RestoreDatabaseFrom(file);
    ADD_FAILURE() << "restore went through";
  } catch (const AppError& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("恢复失败"))) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(QStringLiteral("tzb_jhd"))) << e.message().toStdString();
  }
  EXPECT_EQ(goods(), before);
  EXPECT_EQ(QueryScalar(QStringLiteral("select cs_employdate from tzb_xtcs")), schema);
  EXPECT_EQ(RowCount(QStringLiteral("sqlite_master"), QStringLiteral("name='tzb_jhd'")), 1);
  addGoods(QStringLiteral("1003"));
  EXPECT_EQ(RowCount(QStringLiteral("tzb_goods"), QStringLiteral("g_sn='1003'")), 1);
  EXPECT_FALSE(QFileInfo::exists(db.dm().databasePath() + QStringLiteral(".old")));
  EXPECT_FALSE(QFileInfo::exists(db.dm().databasePath() + QStringLiteral(".restore")));
}

bool OwnerOnly(const QString& path) {
  const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                    QFile::WriteOther | QFile::ExeOther;
  return QFileInfo::exists(path) && (QFile::permissions(path) & others) == QFile::Permissions();
}

// The database, its folder, the backups and their default folder are the owner's alone.
TEST_F(BackupTest, DatabaseAndBackupsAreOwnerOnly) {
  EXPECT_TRUE(OwnerOnly(db.dm().databasePath()));
  EXPECT_TRUE(OwnerOnly(QFileInfo(db.dm().databasePath()).absolutePath()));
  EXPECT_TRUE(OwnerOnly(db.dm().databasePath() + QStringLiteral("-wal")));
  QFile::setPermissions(folder, QFile::permissions(folder) | QFile::ReadOther | QFile::ExeOther);
  EXPECT_TRUE(OwnerOnly(BackupIntoFolder(folder)));
  EXPECT_TRUE(OwnerOnly(ResetBackupSettingsToDefaults()));
  // A world-readable backup restored becomes an owner-only database.
  const QString file = BackupIntoFolder(folder, QDateTime(QDate(2025, 1, 1), QTime(1, 0)));
  QFile::setPermissions(file, QFile::permissions(file) | QFile::ReadGroup | QFile::ReadOther);
  RestoreDatabaseFrom(file);
  EXPECT_TRUE(OwnerOnly(db.dm().databasePath()));
}

// On a network file system the database uses the rollback journal, elsewhere the WAL.
TEST_F(BackupTest, JournalModeFollowsTheFileSystem) {
  auto mode = [] { return QueryScalar(QStringLiteral("PRAGMA journal_mode")).toLower(); };
  EXPECT_EQ(mode(), QStringLiteral("wal"));
  EXPECT_FALSE(IsNetworkFileSystem(db.dir().path()));
  const QString name = QFileInfo(db.dm().databasePath()).fileName();
  QString probed;
  SetNetworkFileSystemProbe([&](const QString& dir) {
    probed = dir;
    return true;
  });
  db.dm().ConnectDatabaseFile(name);
  SetNetworkFileSystemProbe(nullptr);
  EXPECT_EQ(mode(), QStringLiteral("delete"));
  EXPECT_EQ(QFileInfo(probed).canonicalFilePath(), QFileInfo(db.dm().databasePath()).canonicalPath());
  addGoods(QStringLiteral("nfs-1"));
  EXPECT_FALSE(QFileInfo::exists(db.dm().databasePath() + QStringLiteral("-wal")));
  db.dm().ConnectDatabaseFile(name);
  EXPECT_EQ(mode(), QStringLiteral("wal"));
  EXPECT_EQ(RowCount(QStringLiteral("tzb_goods"), QStringLiteral("g_sn='nfs-1'")), 1);
}

TEST(BackupInterval, StaysWithinTheDialogsRange) {
  struct {
    long long hours;
    int ms;
  } cases[] = {{-3, 0}, {0, 0}, {1, 3600000}, {24, 86400000}, {25, 86400000}, {1000000, 86400000},
               {9000000000LL, 86400000}};
  for (const auto& c : cases) EXPECT_EQ(BackupTimerMs(c.hours), c.ms) << c.hours;
}

TEST_F(BackupTest, HugeStoredIntervalReadsAsTheLargestAllowed) {
  ExecSql(QStringLiteral("delete from tzb_backup"));
  ExecSql(QStringLiteral("insert into tzb_backup (back_auto,back_sj,back_days,back_path,back_exit) values (1,?,7,'',0)"),
          {QVariant(qlonglong(5000000000LL))});
  EXPECT_EQ(LoadBackupSettings().hours, 24);
}

TEST_F(BackupTest, BackupHoldsChangesStillInTheLog) {
  // Rows written a moment ago (still in the write-ahead log) are in the copy.
  addGoods(QStringLiteral("2001"));
  const QString file = BackupIntoFolder(folder);
  QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
  c.setDatabaseName(file);
  ASSERT_TRUE(c.open());
  {
    QSqlQuery q(c);
    ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from tzb_goods where g_sn='2001'")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
  }
  c.close();
  c = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("peek"));
}

// Another program working on the database is found by the database's own lock, also with
// the rollback journal of a network folder, which never leaves a "-wal" file behind.
TEST_F(BackupTest, RestoreRefusesWhileAnotherProgramHoldsTheDatabase) {
  addGoods(QStringLiteral("1001"));
  const QString file = BackupIntoFolder(folder);
  addGoods(QStringLiteral("1002"));
  const QString name = QFileInfo(db.dm().databasePath()).fileName();
  for (const bool network : {true, false}) {
    SCOPED_TRACE(network ? "rollback journal" : "wal");
    // The journal the file system asks for, also when the refused restore reconnects.
    SetNetworkFileSystemProbe([network](const QString&) { return network; });
    db.dm().ConnectDatabaseFile(name);
    const QString other = QStringLiteral("other_program");
    {
      QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
      c.setDatabaseName(db.dm().databasePath());
      ASSERT_TRUE(c.open());
      QSqlQuery q(c);
      // The other program is in the middle of reading.
      ASSERT_TRUE(q.exec(QStringLiteral("BEGIN")));
      ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from tzb_goods")) && q.next());
      try {
        RestoreDatabaseFrom(file);
        ADD_FAILURE() << "restored under another program";
      } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("其他程序"))) << e.message().toStdString();
      }
      EXPECT_EQ(RowCount(QStringLiteral("tzb_goods"), QStringLiteral("g_sn='1002'")), 1);
      q.exec(QStringLiteral("COMMIT"));
      q.finish();
      c.close();
    }
    QSqlDatabase::removeDatabase(other);
    SetNetworkFileSystemProbe(nullptr);
  }
  // Alone again: the restore goes through and the kept windows are to be rebuilt.
  ClearKeptWindowsRebuildRequest();
  RestoreDatabaseFrom(file);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_goods"), QStringLiteral("g_sn='1002'")), 0);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_goods"), QStringLiteral("g_sn='1001'")), 1);
  EXPECT_TRUE(KeptWindowsRebuildRequested());
  ClearKeptWindowsRebuildRequest();
}

// The chosen file is open in another program whose last committed rows are still in its
// write-ahead log: the restore reads the file through SQLite and brings them along.
TEST_F(BackupTest, RestoreBringsTheRowsStillInTheChosenFilesLog) {
  addGoods(QStringLiteral("3000"));
  const QString file = BackupIntoFolder(folder);
  const QString holder = QStringLiteral("holder");
  {
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holder);
    c.setDatabaseName(file);
    ASSERT_TRUE(c.open());
    QSqlQuery q(c);
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
    ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
    ASSERT_TRUE(q.exec(QStringLiteral("insert into tzb_goods (g_sn,g_name) values ('3001','3001')")));
    q.finish();
    ASSERT_TRUE(QFileInfo(file + QStringLiteral("-wal")).size() > 0);
    RestoreDatabaseFrom(file);
    EXPECT_EQ(RowCount(QStringLiteral("tzb_goods"), QStringLiteral("g_sn in ('3000','3001')")), 2);
    c.close();
  }
  QSqlDatabase::removeDatabase(holder);
}

// Choosing the live database itself loses nothing: its last committed row is still in the log.
TEST_F(BackupTest, RestoreOfTheLiveFileItselfLosesNothing) {
  addGoods(QStringLiteral("4001"));
  addGoods(QStringLiteral("4002"));
  RestoreDatabaseFrom(db.dm().databasePath());
  EXPECT_EQ(RowCount(QStringLiteral("tzb_goods"), QStringLiteral("g_sn in ('4001','4002')")), 2);
  addGoods(QStringLiteral("4003"));
  EXPECT_EQ(RowCount(QStringLiteral("tzb_goods"), QStringLiteral("g_sn like '400_'")), 3);
}

TEST_F(BackupTest, RestoreRefusesFilesThatAreNotOurDatabase) {
  addGoods(QStringLiteral("1001"));
  const QStringList before = goods();

  // A sound backup, cut in half: a damaged copy of our own database.
  const QString good = BackupIntoFolder(folder);
  QFile g(good);
  ASSERT_TRUE(g.open(QIODevice::ReadOnly));
  const QByteArray whole = g.readAll();
  g.close();

  QByteArray noise(64 * 1024, '\0');
  for (char& c : noise) c = char(QRandomGenerator::global()->bounded(256));

  // A valid SQLite database that belongs to something else.
  const QString foreign = db.dir().file(QStringLiteral("foreign.DAT"));
  {
    QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
    c.setDatabaseName(foreign);
    ASSERT_TRUE(c.open());
    QSqlQuery q(c);
    ASSERT_TRUE(q.exec(QStringLiteral("create table notes (id integer primary key, t text)")));
    ASSERT_TRUE(q.exec(QStringLiteral("insert into notes (t) values ('x')")));
    q.finish();
    c.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("foreign"));

  struct Case {
    const char* what;
    QString path;
  } cases[] = {
      {"random bytes", writeFile(QStringLiteral("noise.DAT"), noise)},
      {"foreign sqlite", foreign},
      {"truncated backup", writeFile(QStringLiteral("half.DAT"), whole.left(whole.size() / 2))},
      {"empty file", writeFile(QStringLiteral("empty.DAT"), QByteArray())},
      {"missing file", db.dir().file(QStringLiteral("nowhere.DAT"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(CheckSystemDatabaseFile(c.path).isEmpty());
    try {
      RestoreDatabaseFrom(c.path);
      ADD_FAILURE() << "restore accepted " << c.what;
    } catch (const AppError& e) {
      EXPECT_TRUE(e.message().startsWith(QStringLiteral("恢复失败"))) << e.message().toStdString();
    }
    // The current data are untouched and the connection still works.
    EXPECT_EQ(goods(), before);
    EXPECT_FALSE(QFileInfo::exists(db.dm().databasePath() + QStringLiteral(".restore")));
  }
}

// A backup is a database file anyone could have edited: one that brings a trigger or a view
// of its own (here one that empties the administrator's password on the next log row) is
// refused, and so is one of our own triggers with another body.
TEST_F(BackupTest, RestoreRefusesForeignTriggersAndViews) {
  addGoods(QStringLiteral("1001"));
  const QStringList before = goods();
  const QString good = BackupIntoFolder(folder);
  addGoods(QStringLiteral("1002"));
  struct Case {
    const char* what;
    const char* sql;
    const char* name;
  } cases[] = {
      {"trigger", "create trigger wipe after insert on tzb_log begin update tzb_admin set a_pwd=''; end", "wipe"},
      {"view", "create view tzb_admin_v as select a_name, a_pwd from tzb_admin", "tzb_admin_v"},
      {"own name, other body",
       "create trigger goods_find_ad after delete on tzb_goods begin update tzb_admin set a_pwd=''; end",
       "goods_find_ad"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString copy = db.dir().file(QStringLiteral("edited%1.DAT").arg(++n));
    ASSERT_TRUE(QFile::copy(good, copy));
    {
      QSqlDatabase e = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("edit"));
      e.setDatabaseName(copy);
      ASSERT_TRUE(e.open());
      QSqlQuery q(e);
      if (QString::fromLatin1(c.name).startsWith(QLatin1String("goods_find")))
        ASSERT_TRUE(q.exec(QStringLiteral("drop trigger if exists %1").arg(QLatin1String(c.name))));
      ASSERT_TRUE(q.exec(QString::fromLatin1(c.sql))) << q.lastError().text().toStdString();
      q.finish();
      e.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("edit"));
    EXPECT_TRUE(CheckSystemDatabaseFile(copy).contains(QLatin1String(c.name)));
    try {
      RestoreDatabaseFrom(copy);
      ADD_FAILURE() << "restore accepted " << c.what;
    } catch (const AppError& e) {
      EXPECT_TRUE(e.message().startsWith(QStringLiteral("恢复失败"))) << e.message().toStdString();
    }
    EXPECT_EQ(QueryScalar(QStringLiteral("select count(*) from sqlite_master where name=?"), {QString::fromLatin1(c.name)}),
              QString::fromLatin1(QByteArray(c.name).startsWith("goods_find") ? "1" : "0"));
  }
  // The backup as this system made it restores.
  EXPECT_TRUE(CheckSystemDatabaseFile(good).isEmpty());
  RestoreDatabaseFrom(good);
  EXPECT_EQ(goods(), before);
}

TEST_F(BackupTest, FailedBackupIsReportedAndKeepsTheOlderCopy) {
  // A folder that does not exist.
  try {
    BackupIntoFolder(db.dir().file(QStringLiteral("missing")));
    ADD_FAILURE() << "backup into a missing folder succeeded";
  } catch (const AppError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("备份失败，文件夹不存在！"));
  }
  // A copy that cannot be made (here: in the middle of a write group) leaves the older
  // backup of the same name as it was and no half-made file.
  const QDateTime when(QDate(2025, 3, 1), QTime(10, 0, 0));
  const QString file = BackupIntoFolder(folder, when);
  const QDateTime stamp = QFileInfo(file).lastModified();
  {
    Transaction tx;
    EXPECT_THROW(BackupIntoFolder(folder, when), AppError);
  }
  EXPECT_EQ(CheckSystemDatabaseFile(file), QString());
  EXPECT_EQ(QFileInfo(file).lastModified(), stamp);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(BackupTest, AgeDeletionTakesOnlyOurOwnOldBackups) {
  const QDate today(2025, 6, 20);
  const QDateTime midnight(today, QTime(0, 0));
  auto place = [&](const QString& name, int daysAgo) {
    const QString p = BackupFolderPath(folder) + name;
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    QFile h(p);
    EXPECT_TRUE(h.open(QIODevice::ReadWrite));
    EXPECT_TRUE(h.setFileTime(midnight.addDays(-daysAgo).addSecs(12 * 3600),
                              QFileDevice::FileModificationTime));
    h.close();
    return p;
  };
  // Written at noon 6, 7 and 8 calendar days before today (ages 5.5, 6.5 and 7.5 days).
  const QString d6 = place(QStringLiteral("Quarrow25_06_14_12_00_00.DAT"), 6);
  const QString d7 = place(QStringLiteral("Quarrow25_06_13_12_00_00.DAT"), 7);
  const QString d8 = place(QStringLiteral("Quarrow25_06_12_12_00_00.DAT"), 8);
  const QString d9 = place(QStringLiteral("Quarrow25_06_11_12_00_00.DAT"), 9);
  const QString foreign1 = place(QStringLiteral("ledger2019.DAT"), 400);
  const QString foreign2 = place(QStringLiteral("Other25_01_01_00_00_00.DAT"), 400);
  const QString settled = place(QStringLiteral("Quarrow(数据结算)25_01_01_00_00_00.DAT"), 400);

  TBackupSettings s;
  s.days = 0;
  s.path = folder;
  SaveBackupSettings(s);
  EXPECT_EQ(DeleteOldBackups(folder, today), 0);  // 0 keeps every backup

  s.days = 7;
  SaveBackupSettings(s);
  EXPECT_EQ(DeleteOldBackups(folder, today), 2);
  EXPECT_TRUE(QFileInfo::exists(d6));
  EXPECT_TRUE(QFileInfo::exists(d7));
  EXPECT_FALSE(QFileInfo::exists(d8));
  EXPECT_FALSE(QFileInfo::exists(d9));
  EXPECT_TRUE(QFileInfo::exists(foreign1));
  EXPECT_TRUE(QFileInfo::exists(foreign2));
  EXPECT_TRUE(QFileInfo::exists(settled));
}

TEST_F(BackupTest, ScheduledBackupResetsUnsetSwitchesToTheDefaults) {
  // Neither switch on: the defaults are written, the default folder made and a copy written.
  SetBackupRoutine(nullptr);
  InstallBackupRoutine();
  const QString path = RunScheduledBackup(QDateTime(QDate(2025, 2, 3), QTime(4, 5, 6)));
  const QString def = BackupFolderPath(ProgramPath(QStringLiteral("数据备份")));
  EXPECT_EQ(path, def + QStringLiteral("Quarrow25_02_03_04_05_06.DAT"));
  EXPECT_EQ(CheckSystemDatabaseFile(path), QString());
  const TBackupSettings s = LoadBackupSettings();
  EXPECT_TRUE(s.exists);
  EXPECT_FALSE(s.autoOn);
  EXPECT_EQ(s.hours, 12);
  EXPECT_EQ(s.days, 15);
  EXPECT_TRUE(s.onExit);
  EXPECT_EQ(BackupFolderPath(s.path), def);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_backup")), 1);

  // The exit runs the installed routine when neither switch is on.
  const int files = QDir(def).entryList(QDir::Files).size();
  RunExitSteps();
  EXPECT_GE(QDir(def).entryList(QDir::Files).size(), files);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_backup")), 1);
}

TEST_F(BackupTest, ScheduledBackupWithTimedOnUsesItsFolderAndReportsFailure) {
  Session().TimedBackupOn = QStringLiteral("1");
  TBackupSettings s;
  s.autoOn = true;
  s.hours = 2;
  s.days = 7;
  s.path = folder;
  SaveBackupSettings(s);
  const QString path = RunScheduledBackup(QDateTime(QDate(2025, 2, 3), QTime(4, 5, 6)));
  EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
  EXPECT_EQ(LoadBackupSettings().path, folder);  // the settings stay as they were

  // An empty folder: no backup, nothing said.
  s.path.clear();
  SaveBackupSettings(s);
  {
    DialogScript script;
    EXPECT_EQ(RunScheduledBackup(), QString());
    EXPECT_TRUE(script.shown().empty());
  }
  // A folder that is gone: the failure is told, not swallowed.
  s.path = db.dir().file(QStringLiteral("gone"));
  SaveBackupSettings(s);
  DialogScript script;
  EXPECT_EQ(RunScheduledBackup(), QString());
  EXPECT_TRUE(script.lastText().startsWith(QStringLiteral("备份失败")));
}

TEST_F(BackupTest, BackupDialogsSaySuccessOnlyAfterASoundCopy) {
  RegisterAdministrationForms();
  const char* const forms[] = {"TF_Backup", "TF_Backup2", "TF_Nzjs", "TF_Sjql", "TF_Guide"};
  for (const char* f : forms) EXPECT_TRUE(IsFormRegistered(QString::fromLatin1(f))) << f;
  // Other tests of this program expect these windows absent: take them out again.
  for (const char* f : forms) UnregisterForm(QString::fromLatin1(f));

  TF_Backup dlg;
  DialogScript s;
  dlg.tPath->clear();
  dlg.btnOKClick();
  EXPECT_EQ(s.lastText(), QStringLiteral("备份路径必须填写！"));

  // A folder that does not exist: the settings are kept, the failure said, no success.
  dlg.tPath->setText(db.dir().file(QStringLiteral("missing")));
  dlg.chkAuto->setChecked(true);
  dlg.comDays->setCurrentText(QStringLiteral("10"));
  dlg.btnOKClick();
  EXPECT_EQ(s.lastText(), QStringLiteral("备份失败，文件夹不存在！"));
  EXPECT_TRUE(LoadBackupSettings().autoOn);
  EXPECT_EQ(LoadBackupSettings().days, 10);
  EXPECT_EQ(Session().TimedBackupOn, QStringLiteral("1"));

  dlg.tPath->setText(folder);
  dlg.btnOKClick();
  EXPECT_EQ(s.lastText(), QStringLiteral("备份完成！"));
  const QStringList files = QDir(folder).entryList({QStringLiteral("*.DAT")}, QDir::Files);
  ASSERT_EQ(files.size(), 1);

  // Restore: the chooser starts in the backup folder and lists the backups (".DAT").
  dlg.pages->setCurrentIndex(1);
  s.choose(QString());
  dlg.btnPath1Click();
  EXPECT_EQ(s.shown().back().kind, QStringLiteral("open"));
  EXPECT_EQ(s.shown().back().dir, folder);
  EXPECT_TRUE(s.shown().back().filter.contains(QStringLiteral("*.DAT"))) << s.shown().back().filter.toStdString();
  // Asked first; a foreign file is refused and "恢复完成！" never shown.
  dlg.tPath1->setText(writeFile(QStringLiteral("junk.DAT"), QByteArray(4096, 'x')));
  s.answer(MsgResult::Yes);
  dlg.btnOKClick();
  EXPECT_TRUE(s.lastText().startsWith(QStringLiteral("恢复失败"))) << s.lastText().toStdString();
  // No to the question: nothing restored.
  addGoods(QStringLiteral("9001"));
  dlg.tPath1->setText(QDir(folder).filePath(files.front()));
  s.answer(MsgResult::No);
  dlg.btnOKClick();
  EXPECT_EQ(RowCount(QStringLiteral("tzb_goods"), QStringLiteral("g_sn='9001'")), 1);
  ClearReloginRequest();
  s.answer(MsgResult::Yes);
  dlg.btnOKClick();
  EXPECT_EQ(s.lastText(), QStringLiteral("恢复完成！\r\n\r\n请重新登录。"));
  EXPECT_EQ(RowCount(QStringLiteral("tzb_goods"), QStringLiteral("g_sn='9001'")), 0);
  // The restored file may lack the operator: a new login is asked for.
  EXPECT_TRUE(ReloginRequested());
  ClearReloginRequest();
  for (const RecordedDialog& d : s.shown())
    if (d.text.startsWith(QStringLiteral("恢复数据将"))) EXPECT_EQ(d.defaultAnswer, MsgResult::No);

  // The guide's backup-only dialog: timed backup off, every backup kept.
  TF_Backup2 only;
  only.tPath->setText(folder);
  only.chkExit->setChecked(true);
  only.btnOKClick();
  EXPECT_EQ(s.lastText(), QStringLiteral("备份完成！"));
  const TBackupSettings after = LoadBackupSettings();
  EXPECT_FALSE(after.autoOn);
  EXPECT_EQ(after.days, 0);
  EXPECT_TRUE(after.hoursEmpty);
  EXPECT_TRUE(after.onExit);
  // Reopening the full dialog shows "7" for the stored 0.
  TF_Backup again;
  EXPECT_EQ(again.comDays->currentText(), QStringLiteral("7"));
}

}  // namespace
