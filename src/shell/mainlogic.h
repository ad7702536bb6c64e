#pragma once
// The main window's work that needs no window: start-of-day housekeeping, the backup
// routine it calls, the exit steps and the caption texts. No widget header here.
#include <QDate>
#include <QString>
#include <functional>

// Deletes operation-log rows of every day before the date `days` days before today; the
// rows of that date itself stay. Returns the number of rows deleted.
int PurgeOldLog(const QDate& today, int days = 100);

// Switches of tzb_txdisp read at start: the daily tip (t_mryt "1") and today's reminders
// (t_sjtx "0").
bool StartTipWanted();
bool StartRemindersWanted();

// The database backup the main window runs on its timer and at exit. The administration
// part installs the routine; until it does, the call does nothing and says so (false).
using BackupRoutine = std::function<void()>;
void SetBackupRoutine(BackupRoutine routine);
bool RunBackupRoutine();

// The timed backup's interval in milliseconds for the stored hours: 0 (no timer) below one
// hour, at most the 24 hours the backup dialog allows, so that a large stored value can
// neither overflow the timer nor postpone the backup for ever.
int BackupTimerMs(long long hours);
inline constexpr int kMaxBackupHours = 24;
// Whether the session asks for the timed backup (switch on, an interval of an hour or more).
bool TimedBackupWanted();
// What the backup timer does when it fires: the backup routine while the timed backup is
// wanted; otherwise nothing at all (the settings are never rewritten from a timer) and false,
// so that the caller stops the timer.
bool RunTimedBackup();

// After a restore or a cleanup that deletes every operator, the current operator or role may
// be missing from the database: a new login is asked for, which the main window runs once the
// administration windows have closed.
void RequestRelogin();
bool ReloginRequested();
void ClearReloginRequest();

// After a restore or a cleanup the database holds other data than the windows kept for reuse
// were built on: the main window rebuilds them (frees its kept instances) when it is next
// activated.
void RequestKeptWindowsRebuild();
bool KeptWindowsRebuildRequested();
void ClearKeptWindowsRebuildRequest();

// The daily report mail the main window sends on its timer; installed by the mail part.
using MailRoutine = std::function<void()>;
void SetMailRoutine(MailRoutine routine);
bool RunMailRoutine();

// What the exit does once the operator said Yes: the log row "退出系统" (an error of it is
// swallowed), then a backup when backup on exit is on, or when neither backup switch is on.
void RunExitSteps();
// Whether the exit runs a backup under the current backup switches.
bool ExitWantsBackup();

// The window caption: ProductBrand + "Quarrow管理系统 [" + short name + "] " + version.
QString MainCaption();
