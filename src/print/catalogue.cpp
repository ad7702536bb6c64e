/*
 * Supplies the template catalogue's right, group captions and queries, and does its two writes:
 * rebuilding the table and saving a template file. Both writes check the menu right first and
 * throw when refused.
 */
#include "print/catalogue.h"

#include "base/datamodule.h"
#include "ledger/schema.h"
#include "platform/apperror.h"
#include "print/printdoc.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

const TMenuRight& ReportDesignRight() {
  static const TMenuRight right{QStringLiteral("qtcz"), 15, QStringLiteral("报表设计！")};
  return right;
}

const QStringList& ReportGroupCaptions() {
  static const QStringList captions = {
      QStringLiteral("进货管理"), QStringLiteral("销售管理"), QStringLiteral("库存管理"),
      QStringLiteral("往来账款"), QStringLiteral("统计报表"), QStringLiteral("日常管理"),
      QStringLiteral("系统设置"), QStringLiteral("生产加工"), QStringLiteral("生产计划")};
  return captions;
}

void OpenReportCatalogue(TQuery& q, int group) {
  if (group < 0)
    OpenQuery(q, QStringLiteral("select * from tzb_bbgl order by b_lx, id"));
  else
    OpenQuery(q, QStringLiteral("select * from tzb_bbgl where b_lx=? order by b_lx, id"), {group});
}

void ReloadReportCatalogue() {
  // The right is checked inside the transaction that rebuilds the table; a refusal leaves before
  // commit.
  Transaction tx;
  RefuseWithoutMenuRight(ReportDesignRight());
  CreateBbglTable();
  tx.commit();
}

void SaveReportTemplate(const QString& templateName, const QString& text, const TMenuRight& openedUnder) {
  const QString path = ReportTemplatePath(templateName);
  RefuseBeforeFile([&] { RefuseWithoutMenuRight(openedUnder); });
  QDir().mkpath(QFileInfo(path).absolutePath());
  // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed write
  // leaves the previous template intact.
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0 || !f.commit())
    throw AppError(QStringLiteral("报表模板“%1”无法保存。").arg(QDir::toNativeSeparators(path)));
}
