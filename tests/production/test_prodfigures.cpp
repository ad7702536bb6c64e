// The line writers of production called without their dialog (a second workstation, a stale
// grid): a quantity, cost or labour price that is no real figure, or a quantity the line
// refuses, is refused with the field's message before any write.
#include "common/refusal.h"
#include "ledger/ledgercheck.h"
#include "prodfixture.h"
#include "production/bmlylogic.h"
#include "production/bomlogic.h"
#include "production/jgrklogic.h"
#include "production/planlogic.h"
#include "production/processinglogic.h"
#include "production/scrklogic.h"

#include <functional>
#include <limits>

#include <gtest/gtest.h>

namespace {

// Feeds doubles that cannot stand as figures to the functions that write production lines, and
// checks the exact message each returns. Every case wraps one writer in a lambda that takes the
// bad value and fills the other inputs with plain ones, so the expected message points at the
// field under test. ExpectRefused receives a label, that lambda and a table of value names, values
// and messages.
constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN compares false with every number, so a test such as qty <= 0 does not stop it; a writer
// needs a separate check.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ProductionFigures, LineWritersRefuseFiguresThatAreNotReal) {
  ProductionDb db;
  // Two refusals apply here: NaN and 1e300 are no valid figure, while 0 and 1e-12 must be greater
  // than 0. 1e-12 is positive, yet it counts as nothing.
  ExpectRefused("bill line", [](double v) {
    TBomLineInput in;
    in.product = "P1";
    in.component = "M1";
    in.warehouse = "100001";
    in.qty = v;
    return SaveBomLine(in);
  }, {{"NaN", kNaN, "配料数量不是有效的数值！"}, {"1e300", 1e300, "配料数量不是有效的数值！"},
      {"0", 0, "配料数量必须大于0，重新输入！"}, {"1e-12", 1e-12, "配料数量必须大于0，重新输入！"}});
  ExpectRefused("plan product", [](double v) { return StagePlanProduct("P1", v, {}); },
                {{"NaN", kNaN, "数量不是有效的数值！"}, {"inf", kInf, "数量不是有效的数值！"}});
  // Each figure is varied beside an ordinary partner: cost 5 while the quantity is bad, quantity 1
  // while the cost is.
  const auto receiptLine = [](double qty, double cost) {
    TScrkLineInput in;
    in.goods = "P1";
    in.qty = qty;
    in.cost = cost;
    return SetProductionLine(in);
  };
  ExpectRefused("production receipt quantity", [&](double v) { return receiptLine(v, 5); },
                {{"NaN", kNaN, "数量不是有效的数值！"}, {"-inf", -kInf, "数量不是有效的数值！"}});
  // 1e300 is finite, so a check for NaN and infinity alone would let it through; the writer must
  // bound the size too.
  ExpectRefused("production receipt cost", [&](double v) { return receiptLine(1, v); },
                {{"NaN", kNaN, "单价不是有效的数值！"}, {"1e300", 1e300, "单价不是有效的数值！"}});
  const auto processingLine = [](double qty, double labour) {
    TProcessingLineInput in;
    in.product = "P1";
    in.qty = qty;
    in.labourPrice = labour;
    in.receivingWarehouse = in.materialWarehouse = "100001";
    in.date = "2025-01-10";
    return SetProcessingLine(in);
  };
  ExpectRefused("processing quantity", [&](double v) { return processingLine(v, 0); },
                {{"NaN", kNaN, "数量不是有效的数值！"}, {"inf", kInf, "数量不是有效的数值！"},
                 {"-inf", -kInf, "数量不是有效的数值！"}, {"1e300", 1e300, "数量不是有效的数值！"}});
  ExpectRefused("processing labour", [&](double v) { return processingLine(1, v); },
                {{"inf", kInf, "加工费不是有效的数值！"}, {"NaN", kNaN, "加工费不是有效的数值！"},
                 {"1e300", 1e300, "加工费不是有效的数值！"}});
  const auto requisitionLine = [](double qty, double cost) {
    TBmlyLineInput in;
    in.goods = "M1";
    in.qty = qty;
    in.cost = cost;
    in.warehouse = "100001";
    return SetRequisitionLine(in);
  };
  ExpectRefused("requisition quantity", [&](double v) { return requisitionLine(v, 10); }, {{"NaN", kNaN, "数量不是有效的数值！"}});
  ExpectRefused("requisition cost", [&](double v) { return requisitionLine(1, v); }, {{"NaN", kNaN, "单价不是有效的数值！"}});
  ExpectRefused("requisition return", [](double v) {
    TBmthLineInput in;
    in.sourceLine = 1;
    in.qty = v;
    return SetReturnLine(in);
  }, {{"NaN", kNaN, "数量不是有效的数值！"}});
  // The processed-goods receipt takes either sign but not 0.
  ExpectRefused("processed goods", [](double v) { return AddJrLine("JR25011010001", 1, 1, v, "2025-01-10").refusal; },
                {{"NaN", kNaN, "数量不是有效的数值！"}, {"1e300", 1e300, "数量不是有效的数值！"}, {"0", 0, "数量不能为0！"}});
  // Staging takes no date and returns the message itself, where AddJrLine returns a result whose
  // refusal is read.
  ExpectRefused("processed goods staged", [](double v) { return StageJrLine("JR25011010001", 1, 1, v); },
                {{"inf", kInf, "数量不是有效的数值！"}});
}

}  // namespace
