/*
 * Keeps the main window's non-visual work as free functions over four file-level variables: two
 * installable routines and two request flags. Each routine is stored by its setter, and the
 * matching run function calls it or returns false while none is installed. A request flag only
 * records a wish and stays set until the caller clears it. The timed and the exit backup share one
 * routine; the session's switches decide whether it runs.
 */
#include "shell/mainlogic.h"

#include "base/datamodule.h"
#include "base/rights.h"
#include "base/session.h"

#include <algorithm>

namespace {
BackupRoutine g_backup;
MailRoutine g_mail;
bool g_relogin = false;
bool g_rebuildKept = false;
}  // namespace

// Works by text comparison: for 2024-04-10 and 100 days the limit is "2024-01-01", and "2024-01-01
// 00:00:00" sorts after it because it is longer, so that day stays.
int PurgeOldLog(const QDate& today, int days) {
  // log_time holds "yyyy-MM-dd HH:mm:ss": "<= date" keeps the rows of that date itself.
  const QString limit = today.addDays(-days).toString(QStringLiteral("yyyy-MM-dd"));
  return ExecSql(QStringLiteral("delete from tzb_log where log_time<=?"), {limit});
}

bool StartTipWanted() {
  return !QueryScalar(QStringLiteral("select id from tzb_txdisp where t_mryt='1' limit 1")).isEmpty();
}

bool StartRemindersWanted() {
  return !QueryScalar(QStringLiteral("select id from tzb_txdisp where t_sjtx='0' limit 1")).isEmpty();
}

void SetBackupRoutine(BackupRoutine routine) { g_backup = std::move(routine); }
bool RunBackupRoutine() {
  if (!g_backup) return false;
  g_backup();
  return true;
}

int BackupTimerMs(long long hours) {
  if (hours < 1) return 0;
  // The cap comes before the multiplication, so the largest result is 24 * 3600000 = 86400000,
  // which fits an int.
  return int(std::min<long long>(hours, kMaxBackupHours) * 3600000);
}

bool TimedBackupWanted() {
  const TSessionState& s = Session();
  return s.TimedBackupOn == QLatin1String("1") && BackupTimerMs(s.BackupIntervalHours) > 0;
}

bool RunTimedBackup() {
  if (!TimedBackupWanted()) return false;
  // The routine's own result is ignored: true means the timed backup is still wanted, even with no
  // routine installed.
  RunBackupRoutine();
  return true;
}

void RequestRelogin() { g_relogin = true; }
bool ReloginRequested() { return g_relogin; }
void ClearReloginRequest() { g_relogin = false; }

void RequestKeptWindowsRebuild() { g_rebuildKept = true; }
bool KeptWindowsRebuildRequested() { return g_rebuildKept; }
void ClearKeptWindowsRebuildRequest() { g_rebuildKept = false; }

void SetMailRoutine(MailRoutine routine) { g_mail = std::move(routine); }
bool RunMailRoutine() {
  if (!g_mail) return false;
  g_mail();
  return true;
}

bool ExitWantsBackup() {
  const TSessionState& s = Session();
  const bool onExit = s.BackupOnExit == QLatin1String("1");
  const bool timed = s.TimedBackupOn == QLatin1String("1");
  return onExit || !timed;
}

void RunExitSteps() {
  try {
    WriteLog(QStringLiteral("退出系统"));
  } catch (const std::exception&) {
    // The exit goes on without its log row.
  }
  if (ExitWantsBackup()) RunBackupRoutine();
}

QString MainCaption() {
  const TSessionState& s = Session();
  const QString shortName = QueryScalar(QStringLiteral("select c_jc from tzb_company order by id limit 1"));
  return s.ProductBrand + QStringLiteral("Quarrow管理系统 [") + shortName + QStringLiteral("] ") + s.ProductVersion;
}
