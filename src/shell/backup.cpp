#include "shell/backup.h"

#include "base/datamodule.h"
#include "base/filesystem.h"
#include "base/progdir.h"
#include "base/session.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "ledger/goodsfind.h"
#include "ledger/upgrade.h"
#include "shell/mainlogic.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <sqlite3.h>

namespace {

const QString kTimeFormat = QStringLiteral("yy_MM_dd_hh_mm_ss");

// Tables every database of this system holds; a file without them is not ours.
const char* const kMarkerTables[] = {"tzb_xtcs", "tzb_backup", "tzb_goods", "tzb_admin", "tzb_goodslist"};

QString Title() {
  const QString t = Session().ProductTitle;
  return t.isEmpty() ? QStringLiteral("Quarrow") : t;
}

int TableCount(QSqlDatabase& db) {
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral("select count(*) from sqlite_master where type='table' and name like 'tzb\\_%' escape '\\'")) ||
      !q.next())
    return -1;
  return q.value(0).toInt();
}

QString Normalized(const QString& sql) { return sql.simplified().toLower(); }

// Triggers run whenever their table is written and views whenever they are read: a file may
// hold only those this system creates, exactly as it creates them. "" when it holds no other.
QString ForeignSchemaObject(QSqlDatabase& db) {
  QStringList ours;
  for (const QString& sql : GoodsFindTriggerSql()) ours << Normalized(sql);
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral("select type, name, coalesce(sql,'') from sqlite_master where type in ('trigger','view')")))
    return QStringLiteral("无法读取文件的结构：") + q.lastError().text();
  while (q.next()) {
    const QString name = q.value(1).toString();
    if (q.value(0).toString() == QLatin1String("view")) return QStringLiteral("文件中含有本系统不建立的视图“%1”").arg(name);
    if (!ours.contains(Normalized(q.value(2).toString())))
      return QStringLiteral("文件中含有本系统不建立的触发器“%1”").arg(name);
  }
  return {};
}

// Opens the file on a private read-only connection and checks it; "" when it is sound.
// minTables: the copy must hold at least this many of the system's tables.
QString CheckFile(const QString& path, int minTables) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("无法读取文件");
  const QByteArray head = f.read(16);
  f.close();
  if (head != QByteArray("SQLite format 3\0", 16)) return QStringLiteral("文件不是本系统的数据库");
  const QString conn = QStringLiteral("qw_check_") + QUuid::createUuid().toString(QUuid::Id128);
  QString why;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open()) {
      why = QStringLiteral("无法打开文件：") + db.lastError().text();
    } else {
      QSqlQuery q(db);
      if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next()) {
        why = QStringLiteral("文件已损坏：") + q.lastError().text();
      } else if (q.value(0).toString() != QLatin1String("ok")) {
        why = QStringLiteral("文件已损坏：") + q.value(0).toString();
      } else {
        q.finish();
        for (const char* t : kMarkerTables) {
          QSqlQuery m(db);
          if (!m.exec(QStringLiteral("select count(*) from sqlite_master where type='table' and name='%1'")
                          .arg(QLatin1String(t))) ||
              !m.next() || m.value(0).toInt() == 0) {
            why = QStringLiteral("文件不是本系统的数据库");
            break;
          }
        }
        if (why.isEmpty() && minTables > 0 && TableCount(db) < minTables)
          why = QStringLiteral("副本中的数据表不完整");
        if (why.isEmpty()) why = ForeignSchemaObject(db);
      }
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(conn);
  return why;
}

// Whether another program has the database file in use, asked of the database's own lock
// once our connection is closed: a connection of our own that cannot take the file exclusively
// means someone else reads or writes it (in WAL mode every open connection holds a share of
// it). A rollback journal on a network folder leaves no "-wal" file to look at, so its
// presence proves nothing. Taking the lock also settles what a crashed program left in a
// journal, so that nothing of the old file is replayed onto the restored one.
bool DatabaseHeldElsewhere(const QString& path) {
  const QString conn = QStringLiteral("qw_lock_") + QUuid::createUuid().toString(QUuid::Id128);
  bool held = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    if (!db.open()) {
      held = true;
    } else {
      QSqlQuery q(db);
      held = !q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")) || !q.exec(QStringLiteral("BEGIN EXCLUSIVE")) ||
             !q.exec(QStringLiteral("select count(*) from sqlite_master")) || !q.next();
      q.finish();
      q.exec(QStringLiteral("ROLLBACK"));
      db.close();
    }
  }
  QSqlDatabase::removeDatabase(conn);
  // The last connection of a WAL database folds the log back into the file and removes it:
  // a log still there belongs to a program that holds the file.
  return held || QFileInfo::exists(path + QStringLiteral("-wal"));
}

void RemoveFileSilently(const QString& path) {
  if (QFileInfo::exists(path)) QFile::remove(path);
}

// Reads the database file `source` through SQLite's online backup into the new file `target`:
// what SQLite sees of the file, its write-ahead log included, whether another program (or our
// own connection, when the live file is chosen) has it open. "" when done, else why not.
QString ReadThroughOnlineBackup(const QString& source, const QString& target) {
  sqlite3* from = nullptr;
  sqlite3* to = nullptr;
  QString why;
  const QByteArray src = QFile::encodeName(source), dst = QFile::encodeName(target);
  if (sqlite3_open_v2(src.constData(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    why = QStringLiteral("无法打开文件：") + QString::fromUtf8(sqlite3_errmsg(from));
  } else if (sqlite3_open_v2(dst.constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    why = QStringLiteral("无法建立文件：") + QString::fromUtf8(sqlite3_errmsg(to));
  } else {
    sqlite3_busy_timeout(from, 5000);
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    if (!b) {
      why = QStringLiteral("无法读取文件：") + QString::fromUtf8(sqlite3_errmsg(to));
    } else {
      const int step = sqlite3_backup_step(b, -1);
      const int finish = sqlite3_backup_finish(b);
      if (step != SQLITE_DONE || finish != SQLITE_OK)
        why = QStringLiteral("无法读取文件：") +
              SqliteErrorText(step != SQLITE_DONE ? step : finish,
                              QString::fromUtf8(sqlite3_errstr(step != SQLITE_DONE ? step : finish)));
      // The copy is a plain file with a rollback journal, whatever mode the chosen file was in:
      // it has no log of its own, and the connection that opens it sets its mode.
      else if (sqlite3_exec(to, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
        why = QStringLiteral("无法写入文件：") + QString::fromUtf8(sqlite3_errmsg(to));
    }
  }
  sqlite3_close(from);
  sqlite3_close(to);
  return why;
}

// Copies the open database to a fresh file through the connection itself (a consistent
// snapshot, also while the WAL holds changes) and checks the result.
void SnapshotTo(const QString& fresh) {
  TF_DataModule* dm = F_DataModule;
  if (!dm) throw AppError(QStringLiteral("数据库未连接"));
  if (dm->txDepth > 0) throw AppError(QStringLiteral("数据库正在保存数据，请稍后再备份"));
  RemoveFileSilently(fresh);
  // The copy holds all the business data: it exists owner-only from its first byte (SQLite
  // writes into an empty file and keeps its permissions).
  {
    QFile f(fresh);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !MakeOwnerOnlyFile(fresh)) {
      RemoveFileSilently(fresh);
      throw AppError(QStringLiteral("备份失败：无法建立备份文件 %1").arg(fresh));
    }
  }
  try {
    ExecSql(QStringLiteral("VACUUM INTO ?"), {QDir::toNativeSeparators(fresh)});
  } catch (const std::exception& e) {
    RemoveFileSilently(fresh);
    throw AppError(ExceptionText(e));
  }
  int tables = -1;
  {
    QStringList cols;
    std::vector<QVariantList> rows;
    dm->run(QStringLiteral("select count(*) from sqlite_master where type='table' and name like 'tzb\\_%' escape '\\'"),
            {}, &cols, &rows);
    if (!rows.empty()) tables = rows.front().value(0).toInt();
  }
  const QString why = CheckFile(fresh, tables);
  if (!why.isEmpty()) {
    RemoveFileSilently(fresh);
    throw AppError(why);
  }
}

}  // namespace

TBackupSettings LoadBackupSettings() {
  TBackupSettings s;
  TQuery q;
  OpenQuery(q, QStringLiteral("select back_auto,back_sj,back_days,back_path,back_exit from tzb_backup order by id limit 1"));
  if (q.eof()) return s;
  s.exists = true;
  s.autoOn = q.flag(QStringLiteral("back_auto"));
  s.hoursEmpty = q.field(QStringLiteral("back_sj")).isNull();
  // Kept within what the dialog offers: a huge stored value must not overflow the timer.
  s.hours = int(std::clamp<long long>(q.field(QStringLiteral("back_sj")).toLongLong(), 0, kMaxBackupHours));
  s.days = q.integer(QStringLiteral("back_days"));
  s.path = q.text(QStringLiteral("back_path"));
  s.onExit = q.flag(QStringLiteral("back_exit"));
  return s;
}

void SaveBackupSettings(const TBackupSettings& s) {
  Transaction tx;
  ExecSql(QStringLiteral("delete from tzb_backup"));
  ExecSql(QStringLiteral("insert into tzb_backup (back_auto,back_sj,back_days,back_path,back_exit) values (?,?,?,?,?)"),
          {s.autoOn ? 1 : 0, s.hours < 0 ? QVariant() : QVariant(s.hours), s.days,
           s.path.isEmpty() ? QVariant() : QVariant(s.path), s.onExit ? 1 : 0});
  tx.commit();
}

QString ResetBackupSettingsToDefaults() {
  const QString folder = BackupFolderPath(ProgramPath(QStringLiteral("数据备份")));
  MakeOwnerOnlyFolder(folder);
  TBackupSettings d;
  d.autoOn = false;
  d.hours = 12;
  d.days = 15;
  d.path = folder;
  d.onExit = true;
  SaveBackupSettings(d);
  return folder;
}

QString BackupFileName(const QDateTime& when, const QString& tag) {
  return Title() + tag + when.toString(kTimeFormat) + QStringLiteral(".DAT");
}

QString BackupFolderPath(const QString& folder) {
  QString f = folder.trimmed();
  f.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (f.isEmpty()) return f;
  while (f.endsWith(QLatin1Char('/')) && f.size() > 1) f.chop(1);
  return f + QLatin1Char('/');
}

bool IsOwnBackupName(const QString& fileName) {
  static const QRegularExpression re(QStringLiteral("^(.*)\\d{2}_\\d{2}_\\d{2}_\\d{2}_\\d{2}_\\d{2}\\.DAT$"),
                                     QRegularExpression::CaseInsensitiveOption);
  const auto m = re.match(fileName);
  return m.hasMatch() && m.captured(1) == Title();
}

void CopyDatabaseTo(const QString& target) {
  QFileInfo ti(target);
  if (!ti.absoluteDir().exists()) throw AppError(QStringLiteral("文件夹不存在"));
  // The copy is made under a temporary name and only then put in place of an older file
  // of the same name, so a failed backup never costs the previous one.
  const QString fresh = ti.absolutePath() + QStringLiteral("/.") + ti.fileName() + QStringLiteral(".part");
  SnapshotTo(fresh);
  if (QFileInfo::exists(target) && !QFile::remove(target)) {
    RemoveFileSilently(fresh);
    throw AppError(QStringLiteral("无法覆盖文件 ") + QDir::toNativeSeparators(target));
  }
  if (!QFile::rename(fresh, target)) {
    RemoveFileSilently(fresh);
    throw AppError(QStringLiteral("无法写入文件 ") + QDir::toNativeSeparators(target));
  }
}

QString CheckSystemDatabaseFile(const QString& path) {
  if (!QFileInfo(path).isFile()) return QStringLiteral("文件不存在");
  return CheckFile(path, 0);
}

QString BackupIntoFolder(const QString& folder, const QDateTime& now) {
  const QString dir = BackupFolderPath(folder);
  if (dir.isEmpty() || !QDir(dir).exists()) throw AppError(QStringLiteral("备份失败，文件夹不存在！"));
  const QString target = dir + BackupFileName(now);
  try {
    CopyDatabaseTo(target);
  } catch (const std::exception& e) {
    throw AppError(QStringLiteral("备份失败：") + ExceptionText(e));
  }
  return target;
}

void SaveBackupSettingsFromWindow(const TBackupSettings& s, AdminCommand right) {
  Transaction tx;
  RefuseWithoutAdminRight(right);
  SaveBackupSettings(s);
  tx.commit();
}

QString BackupFromWindow(const QString& folder, AdminCommand right) {
  RefuseWithoutAdminRightBeforeFile(right);
  return BackupIntoFolder(folder);
}

int DeleteOldBackups(const QString& folder, const QDate& today) {
  const TBackupSettings s = LoadBackupSettings();
  if (s.days <= 0) return 0;
  const QDir dir(BackupFolderPath(folder));
  if (!dir.exists()) return 0;
  const QDateTime midnight(today, QTime(0, 0));
  const qint64 limitSecs = qint64(s.days) * 86400;
  int n = 0;
  const QFileInfoList files =
      dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo& fi : files) {
    // Only this program's own backups: other .DAT files in the folder are not ours to delete.
    if (!IsOwnBackupName(fi.fileName())) continue;
    if (fi.lastModified().secsTo(midnight) > limitSecs && QFile::remove(fi.absoluteFilePath())) ++n;
  }
  return n;
}

void RestoreDatabaseFrom(const QString& file) {
  TF_DataModule* dm = F_DataModule;
  if (!dm) throw AppError(QStringLiteral("数据库未连接"));
  if (dm->txDepth > 0) throw AppError(QStringLiteral("数据库正在保存数据，请稍后再恢复"));
  // Nothing is staged, moved or replaced for an operator without the right as his account
  // stands now (a window left open while it was withdrawn, a caller without the window).
  RefuseWithoutAdminRightBeforeFile(AdminCommand::BackupRestore);
  QString why = CheckSystemDatabaseFile(file);
  if (!why.isEmpty()) throw AppError(QStringLiteral("恢复失败：") + why);

  const QString dbPath = dm->databasePath();
  const QString dbName = QFileInfo(dbPath).fileName();
  const QString staged = dbPath + QStringLiteral(".restore");
  RemoveFileSilently(staged);
  // It becomes the database file: owner-only from its first byte, whatever the backup's
  // permissions were.
  {
    QFile f(staged);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !MakeOwnerOnlyFile(staged)) {
      RemoveFileSilently(staged);
      throw AppError(QStringLiteral("恢复失败：无法建立文件 %1").arg(staged));
    }
  }
  // Read through SQLite, not copied as a file: committed rows still in the chosen file's
  // write-ahead log come along (the live database itself included, read before our connection
  // closes), and the copy is checked before it takes the database's place.
  why = ReadThroughOnlineBackup(file, staged);
  if (why.isEmpty()) why = CheckFile(staged, 0);
  if (!why.isEmpty()) {
    RemoveFileSilently(staged);
    throw AppError(QStringLiteral("恢复失败：") + why);
  }

  dm->close();
  // Replacing the file under another program that has it open would mix two databases.
  if (DatabaseHeldElsewhere(dbPath)) {
    RemoveFileSilently(staged);
    dm->ConnectDatabaseFile(dbName);
    throw AppError(QStringLiteral("恢复失败：数据库正被其他程序使用，请关闭后再恢复"));
  }
  RemoveFileSilently(dbPath + QStringLiteral("-shm"));
  // The current file is moved aside, not deleted: it stays until the restored one has opened
  // and taken every upgrade step, and goes back in place when any of that fails, so that a
  // backup that cannot be brought up to date costs nothing entered since it was made.
  const QString aside = dbPath + QStringLiteral(".old");
  const bool hadCurrent = QFile::exists(dbPath);
  bool placed = false;
  if (hadCurrent) {
    RemoveFileSilently(aside);
    if (QFile::rename(dbPath, aside)) {
      placed = QFile::rename(staged, dbPath);
      if (!placed) QFile::rename(aside, dbPath);
    }
  } else {
    placed = QFile::rename(staged, dbPath);
  }
  RemoveFileSilently(staged);
  if (!placed) {
    dm->ConnectDatabaseFile(dbName);
    throw AppError(QStringLiteral("恢复失败：无法替换数据库文件"));
  }
  try {
    dm->ConnectDatabaseFile(dbName);
    // A backup of an older version gets the schema steps it lacks before anything reads it.
    UpgradeDatabaseSchema();
  } catch (const std::exception& e) {
    const QString why = ExceptionText(e);
    dm->close();
    if (hadCurrent) {
      RemoveFileSilently(dbPath);
      RemoveFileSilently(dbPath + QStringLiteral("-wal"));
      RemoveFileSilently(dbPath + QStringLiteral("-shm"));
      QFile::rename(aside, dbPath);
    }
    dm->ConnectDatabaseFile(dbName);
    throw AppError(QStringLiteral("恢复失败：") + why);
  }
  RemoveFileSilently(aside);
  RequestKeptWindowsRebuild();
}

QString RunScheduledBackup(const QDateTime& now) {
  const TSessionState& s = Session();
  if (!IsTrueText(s.BackupOnExit) && !IsTrueText(s.TimedBackupOn)) ResetBackupSettingsToDefaults();
  const TBackupSettings set = LoadBackupSettings();
  if (set.path.trimmed().isEmpty()) return {};
  const QString dir = BackupFolderPath(set.path);
  try {
    const QString target = BackupIntoFolder(dir, now);
    DeleteOldBackups(dir, now.date());
    return target;
  } catch (const std::exception& e) {
    // Told, not swallowed: the operator must know the copy he counts on is missing.
    ShowMessage(ExceptionText(e), kCaptionInfo, MsgButtons::Ok, MsgIcon::Warning);
    return {};
  }
}

void InstallBackupRoutine() {
  SetBackupRoutine([] { RunScheduledBackup(); });
}
