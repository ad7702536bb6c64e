// The barcode window's writes into the label queue ask its right (qtcz 17) of the account as it
// stands when they write: without it, with the account disabled, or with the right withdrawn
// after the window let him in, the operator is refused with the main window's text and the queue
// stays as it was; the administrator and an operator holding it do all of them. A document form
// queueing its goods needs no right.
#include "base/datamodule.h"
#include "base/rights.h"
#include "common/rightslogins.h"
#include "common/undoscope.h"
#include "platform/apperror.h"
#include "print/labels.h"
#include "printfixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

class LabelRights : public PrintTest {};

TEST_F(LabelRights, EveryQueueWriteAsksTheBarcodeWindowsRightInsideTheWrite) {
  namespace rl = rightslogins;
  rl::Create();
  AddLabels("A001", 2);
  const std::vector<std::pair<const char*, std::function<void()>>> writes = {
      {"AddLabels", [] { AddLabels("A001", 1); }},
      {"AddLabels (several)", [] { AddLabels(QStringList{"A001", "A002"}, 3); }},
      {"SetLabelCount", [] { SetLabelCount("A001", 5); }},
      {"DeleteLabelEntry", [] { DeleteLabelEntry("A001"); }},
  };
  const QString queue = "select group_concat(g_sn||':'||tm_sl) from tzb_tm";
  rl::ExpectTheRightAskedInsideEachWrite(QStringLiteral("qtcz"), 17, MenuRefusalText(QStringLiteral("条码打印！")),
                                        rl::RaisingWrites(writes), [&] { return QueryValue(queue).toString(); });
  rl::Login(QStringLiteral("nobody"));
  ExecSql("delete from tzb_tm");
  ExecSql("update tzb_goods set g_sptm='6909' where g_sn='A001'");
  EXPECT_TRUE(QueueLabelIfMissing("A001"));
  rl::Logout();
}

}  // namespace
