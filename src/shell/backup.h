#pragma once
// Backups of the database, restore of a backup, the backup settings (tzb_backup) and the
// deletion of old backups. No widget header here: the dialogs in backupform.cpp are thin.
//
// A backup is a consistent copy taken through the open connection (VACUUM INTO), checked
// before it counts: a copy that cannot be opened, fails the integrity check or lacks tables
// is removed and the caller gets an AppError. Nothing that depends on a backup goes on
// after a failed one.
#include <QDate>
#include <QDateTime>
#include <QString>

#include "shell/adminrights.h"

struct TBackupSettings {
  bool exists = false;  // the settings row was there
  bool autoOn = false;  // back_auto
  int hours = 0;        // back_sj (0 when empty)
  int days = 0;         // back_days (0 keeps all)
  QString path;         // back_path
  bool onExit = false;  // back_exit
  bool hoursEmpty = true;
};

TBackupSettings LoadBackupSettings();
// Rewrites the settings as one row (all rows deleted, one appended) in one transaction.
// hours < 0 stores an empty interval.
void SaveBackupSettings(const TBackupSettings& s);
// The defaults the scheduled backup falls back to: timed off, 12 hours, 15 days, the folder
// "数据备份" under the program folder (created), backup on exit on. Returns the folder.
QString ResetBackupSettingsToDefaults();

// ProductTitle + "yy_MM_dd_hh_mm_ss" + ".DAT"; with tag: title + tag + time + ".DAT".
QString BackupFileName(const QDateTime& when, const QString& tag = {});
// The folder with one trailing separator ("\" is taken as a separator as well).
QString BackupFolderPath(const QString& folder);
// Whether a file name has the shape of this program's own backups (manual, timed, exit).
bool IsOwnBackupName(const QString& fileName);

// Writes a checked copy of the open database to target (an existing file of that name is
// replaced only once the new copy is complete and checked). Throws AppError on failure.
void CopyDatabaseTo(const QString& target);
// Empty when the file is a readable, intact database of this system; else why it is not.
QString CheckSystemDatabaseFile(const QString& path);

// The manual backup into a folder: the checked copy under BackupFileName(now). Returns the
// full path of the copy. Throws AppError ("备份失败..." texts) on failure.
QString BackupIntoFolder(const QString& folder, const QDateTime& now = QDateTime::currentDateTime());

// The backup window's commands, behind the window's right (BackupRestore; the first-use
// guide's backup page: Cleanup), asked of the account as it stands now before anything is
// written: the settings row (in the save's transaction), and the copy into the folder (before
// the file is touched). WriteRefusal with the menu's text when refused. The timed and exit
// backups and the settlement's and cleanup's own copies call BackupIntoFolder / CopyDatabaseTo
// directly: they are every operator's.
void SaveBackupSettingsFromWindow(const TBackupSettings& s, AdminCommand right);
QString BackupFromWindow(const QString& folder, AdminCommand right);

// Deletes this program's backups in the folder older than back_days days (today's midnight
// minus the file's last write); 0 or no settings row keeps all. Other files stay.
int DeleteOldBackups(const QString& folder, const QDate& today = QDate::currentDate());

// Replaces the database with the backup file: checks it, copies it beside the database under
// a temporary name, checks the copy, closes the connection, renames it over the database and
// reconnects. The current file stays in place until then; throws AppError on any failure.
// Right qtcz 11 is asked of the account as it stands now before any file is touched
// (WriteRefusal with the menu's text).
void RestoreDatabaseFrom(const QString& file);

// The main window's timed and exit backup: with neither switch on the settings are reset to
// their defaults first; an empty folder skips the backup; a failed copy is reported and no
// old backup is deleted. Returns the path of the copy, empty when none was made.
QString RunScheduledBackup(const QDateTime& now = QDateTime::currentDateTime());
// Installs RunScheduledBackup as the main window's backup routine.
void InstallBackupRoutine();

// Registers the administration windows (TF_Backup, TF_Backup2, TF_Nzjs, TF_Sjql, TF_Guide)
// with the shell and installs the backup routine. Defined beside the forms; safe to repeat.
void RegisterAdministrationForms();
