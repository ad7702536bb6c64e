#include "shell/viewloglogic.h"
#include "base/formats.h"

#include "base/datamodule.h"
#include "base/rights.h"
#include "base/textutil.h"
#include "base/writecheck.h"
#include "platform/dialogs.h"
#include "shell/adminrights.h"

#include <QStringList>

void SearchLog(TQuery& q, const QDate& from, const QDate& to, const QString& text) {
  const QString key = SanitizeText(text.trimmed());
  // The whole last day counts: a row written at 23:59:30 belongs to it.
  const QString start = from.toString(QStringLiteral("yyyy-MM-dd"));
  const QString end = DayEndText(to);
  OpenQuery(q,
            QStringLiteral("select id,log_time,a_name,log_note from tzb_log where log_time>=? and log_time<=? "
                           "and (?='' or instr(lower(ifnull(log_note,'')),lower(?))>0 "
                           "or instr(lower(ifnull(a_name,'')),lower(?))>0) order by id desc"),
            {start, end, key, key, key});
}

bool ClearLog(bool listEmpty) {
  const TAdminRight& right = AdminRightOf(AdminCommand::ClearLog);
  if (!HasRight(right.module, right.right)) {
    ShowMessage(right.refusal, kCaptionInfo, MsgButtons::Ok, MsgIcon::Information);
    return false;
  }
  if (listEmpty) return false;
  if (!AskDestructive(QStringLiteral("将清除所有日志，并不能恢复，确认清除吗？"))) return false;
  // The right is asked again after the question: it may have been withdrawn while it was open.
  return WriteOrTell([] {
    RefuseWithoutAdminRight(AdminCommand::ClearLog);
    ExecSql(QStringLiteral("delete from tzb_log"));
  });
}
