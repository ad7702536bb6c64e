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
  const std::pair<const char*, std::function<void()>> writes[] = {
      {"AddLabels", [] { AddLabels("A001", 1); }},
      {"AddLabels (several)", [] { AddLabels(QStringList{"A001", "A002"}, 3); }},
      {"SetLabelCount", [] { SetLabelCount("A001", 5); }},
      {"DeleteLabelEntry", [] { DeleteLabelEntry("A001"); }},
  };
  const struct {
    const char* actor;
    void (*afterTheWindowsCheck)();
    bool refused;
  } actors[] = {{"nobody", nullptr, true},         {"gone", nullptr, true},   {"boss", &rl::WithdrawEveryRight, true},
                {"boss", &rl::DisableBoss, true}, {"chief", nullptr, false}, {"boss", nullptr, false}};
  const QString queue = "select group_concat(g_sn||':'||tm_sl) from tzb_tm";
  for (const auto& a : actors) {
    for (const auto& [name, run] : writes) {
      SCOPED_TRACE(std::string(a.actor) + (a.afterTheWindowsCheck ? " withdrawn " : " ") + name);
      TestUndo undo;
      rl::Login(QString::fromLatin1(a.actor));
      if (a.afterTheWindowsCheck) {
        ASSERT_TRUE(HasRight(QStringLiteral("qtcz"), 17));
        a.afterTheWindowsCheck();
      }
      const QString before = QueryValue(queue).toString();
      QString refusal;
      try {
        run();
      } catch (const AppError& e) {
        refusal = e.message();
      }
      EXPECT_EQ(refusal.toStdString(), a.refused ? MenuRefusalText(QStringLiteral("条码打印！")).toStdString() : std::string());
      EXPECT_EQ(QueryValue(queue).toString() == before, a.refused);
      rl::Logout();
    }
  }
  rl::Login(QStringLiteral("nobody"));
  ExecSql("delete from tzb_tm");
  ExecSql("update tzb_goods set g_sptm='6909' where g_sn='A001'");
  EXPECT_TRUE(QueueLabelIfMissing("A001"));
  rl::Logout();
}

}  // namespace
