#include "shell/viewloglogic.h"

#include "base/datamodule.h"
#include "base/rights.h"
#include "base/textutil.h"
#include "platform/dialogs.h"

#include <QStringList>

void SearchLog(TQuery& q, const QDate& from, const QDate& to, const QString& text) {
  const QString key = SanitizeText(text.trimmed());
  // The whole last day counts: a row written at 23:59:30 belongs to it.
  const QString start = from.toString(QStringLiteral("yyyy-MM-dd"));
  const QString end = to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
  OpenQuery(q,
            QStringLiteral("select id,log_time,a_name,log_note from tzb_log where log_time>=? and log_time<=? "
                           "and (?='' or instr(lower(ifnull(log_note,'')),lower(?))>0 "
                           "or instr(lower(ifnull(a_name,'')),lower(?))>0) order by id desc"),
            {start, end, key, key, key});
}

QStringList LogMenuItems() {
  return {QStringLiteral("今天(&T)"), QStringLiteral("昨天(&U)"), QStringLiteral("前天(&V)"),
          QStringLiteral("最近七天(&W)"), QStringLiteral("最近一月(&X)"), QStringLiteral("本月(&Y)"),
          QStringLiteral("上月(&Z)"), QStringLiteral("所有时间(&A)")};
}

void LogMenuRange(int item, const QDate& today, QDate* from, QDate* to) {
  const QDate firstThis(today.year(), today.month(), 1);
  const QDate firstLast = firstThis.addMonths(-1);
  switch (item) {
    case 0: *from = today; *to = today; break;
    case 1: *from = *to = today.addDays(-1); break;
    case 2: *from = *to = today.addDays(-2); break;
    case 3: *from = today.addDays(-7); *to = today; break;
    case 4: *from = firstLast; *to = today; break;
    case 5: *from = firstThis; *to = today; break;
    case 6: *from = firstLast; *to = firstThis.addDays(-1); break;
    default: *from = QDate(2000, 1, 1); *to = QDate(9999, 12, 31); break;
  }
}

bool ClearLog(bool listEmpty) {
  if (!HasRight(QStringLiteral("qtcz"), 13)) {
    ShowMessage(QStringLiteral("您没有权限进行") + QStringLiteral("清除日志！"), kCaptionInfo, MsgButtons::Ok,
                MsgIcon::Information);
    return false;
  }
  if (listEmpty) return false;
  if (!AskDestructive(QStringLiteral("将清除所有日志，并不能恢复，确认清除吗？"))) return false;
  ExecSql(QStringLiteral("delete from tzb_log"));
  return true;
}
