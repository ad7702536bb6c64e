#include "print/catalogue.h"

#include "base/datamodule.h"
#include "ledger/schema.h"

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
  Transaction tx;
  CreateBbglTable();
  tx.commit();
}
