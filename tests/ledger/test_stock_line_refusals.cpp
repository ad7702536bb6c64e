// Approvals of stock documents refuse the lines their entry dialogs refuse, since lines also
// arrive by pending-line edits, imports and a second program: the approval says what the
// dialog says, writes nothing, and the document stays pending.
#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/ledgercheck.h"
#include "ledger/losspost.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "ledger/splitpost.h"
#include "ledger/stockpost.h"
#include "ledger/stocktakingpost.h"
#include "ledger/transferpost.h"
#include "platform/apperror.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

const QString kWhA = QStringLiteral("100001");
const QString kWhB = QStringLiteral("100002");
const QString kDay = QStringLiteral("2025-01-10");

struct Line {
  QString goods;
  double qty, price = 2;
};

// A figure as a writer that stored NaN left it: SQLite keeps NaN as NULL, and the data module
// binds no NaN, so the fixture plants the empty figure itself.
QVariant Planted(double v) { return std::isnan(v) ? QVariant() : QVariant(v); }

qint64 Transfer(const QList<Line>& lines, const QString& to = kWhB) {
  for (const Line& l : lines)
    posting::InsertRow("tzb_dbsp", {{"gl_djh", "DB1"}, {"g_sn", l.goods}, {"db_sl", Planted(l.qty)}, {"db_dj", Planted(l.price)},
                                    {"db_zsl", Planted(l.qty)}, {"db_zje", Planted(l.qty * l.price)}, {"a_name", "admin"}});
  return posting::InsertRow("tzb_kcdbd", {{"gl_djh", "DB1"}, {"ck_out", kWhA}, {"ck_in", to}, {"db_dbrq", kDay},
                                          {"db_status", 0}, {"u_sn", "100001"}, {"a_name", "admin"}});
}

qint64 Count(const QList<Line>& lines) {
  for (const Line& l : lines)
    posting::InsertRow("tzb_kcpdsp", {{"gl_djh", "PD1"}, {"g_sn", l.goods}, {"pd_sl", Planted(l.qty)}, {"pd_dj", Planted(l.price)},
                                      {"kc_sl", 100}, {"kc_zsl", 100}, {"pd_zje", 0}, {"a_name", "admin"}});
  return posting::InsertRow("tzb_kcpd", {{"gl_djh", "PD1"}, {"ck_sn", kWhA}, {"pd_rq", kDay}, {"pd_status", 0},
                                         {"u_sn", "100001"}, {"a_name", "admin"}});
}

qint64 LossOrOverflow(const char* prefix, const QList<Line>& lines) {
  const QString p = QString::fromLatin1(prefix).toLower();
  const QString no = QString::fromLatin1(prefix) + QStringLiteral("1");
  for (const Line& l : lines)
    posting::InsertRow(p == QLatin1String("bs") ? "tzb_bssp" : "tzb_bysp",
                       {{"gl_djh", no}, {"g_sn", l.goods}, {p == QLatin1String("bs") ? "bs_sl" : "by_sl", Planted(l.qty)},
                        {p == QLatin1String("bs") ? "bs_dj" : "by_dj", Planted(l.price)},
                        {p == QLatin1String("bs") ? "bs_zje" : "by_zje", Planted(l.qty * l.price)}, {"a_name", "admin"}});
  return posting::InsertRow(p == QLatin1String("bs") ? "tzb_bsd" : "tzb_byd",
                            {{"gl_djh", no}, {"ck_sn", kWhA}, {p == QLatin1String("bs") ? "bs_bsrq" : "by_byrq", kDay},
                             {p == QLatin1String("bs") ? "bs_status" : "by_status", 0}, {"u_sn", "100001"},
                             {"a_name", "admin"}});
}

qint64 Split(double qty, const QList<Line>& lines) {
  for (const Line& l : lines)
    posting::InsertRow("tzb_cfsp", {{"gl_djh", "CF1"}, {"g_sn", l.goods}, {"cf_sl", Planted(l.qty)}, {"cf_dj", Planted(l.price)},
                                    {"cf_zje", Planted(l.qty * l.price)}, {"ck_sn", kWhA}, {"a_name", "admin"}});
  return posting::InsertRow("tzb_cfd", {{"gl_djh", "CF1"}, {"ck_sn", kWhA}, {"cf_cfrq", kDay}, {"g_sn", "G1"},
                                        {"cf_cbj", 2}, {"cf_sl", qty}, {"cf_status", 0}, {"u_sn", "100001"},
                                        {"a_name", "admin"}});
}

class LineRefusals : public ::testing::Test {
protected:
  PostingDb db;
  void SetUp() override {
    Session().CurRoleSn = "100001";
    db.addGoods("G1", "螺丝", 2);
    db.addGoods("G2", "垫片", 2);
    db.openingStock("G1", kWhA, "2025-01-01", 100, 2);
    db.openingStock("G2", kWhA, "2025-01-01", 100, 2);
    ExecSql("update tzb_goods set g_kc=100");
    EnsureMonthStockRows("2025-01");
    for (const QString& w : {kWhA, kWhB}) UpdateMonthStockRow(w, "2025-01");
  }
};

}  // namespace

TEST_F(LineRefusals, EachApprovalRefusesWhatItsEntryDialogRefusesAndWritesNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    std::function<qint64()> save;
    std::function<void(qint64)> approve;
    const char* says;
    const char* status;  // the header's status, which stays 0
  } cases[] = {
      {"count lists a goods twice", [] { return Count({{"G1", 6}, {"G1", 10}}); },
       [](qint64 id) { ApproveStocktaking(id, "admin"); },
       "该商品已添加，不能重复添加，\r\n\r\n可以修改已添加商品的数量！", "select pd_status from tzb_kcpd"},
      {"count below zero", [] { return Count({{"G1", -4}}); }, [](qint64 id) { ApproveStocktaking(id, "admin"); },
       "数量不能为负数！", "select pd_status from tzb_kcpd"},
      // NaN is stored as an empty figure, which would count the goods as 0.
      {"count NaN", [nan] { return Count({{"G1", nan}}); }, [](qint64 id) { ApproveStocktaking(id, "admin"); },
       "数量不是有效的数值！", "select pd_status from tzb_kcpd"},
      {"transfer into its own warehouse", [] { return Transfer({{"G1", 10}}, kWhA); },
       [](qint64 id) { ApproveStockTransfer(id, "admin"); }, "调出仓库与调入仓库不能相同！",
       "select db_status from tzb_kcdbd"},
      {"transfer price NaN", [nan] { return Transfer({{"G1", 10, nan}}); },
       [](qint64 id) { ApproveStockTransfer(id, "admin"); }, "单价不是有效的数值！", "select db_status from tzb_kcdbd"},
      {"transfer quantity 0", [] { return Transfer({{"G2", 1}, {"G1", 0}}); },
       [](qint64 id) { ApproveStockTransfer(id, "admin"); }, "数量不能为0或负数，重新输入！",
       "select db_status from tzb_kcdbd"},
      {"transfer quantity below 0", [] { return Transfer({{"G1", -3}}); },
       [](qint64 id) { ApproveStockTransfer(id, "admin"); }, "数量不能为0或负数，重新输入！",
       "select db_status from tzb_kcdbd"},
      {"loss quantity 0", [] { return LossOrOverflow("BS", {{"G1", 0}}); },
       [](qint64 id) { ApproveLossOverflow("BS", id, "admin"); }, "数量不能为0或负数，重新输入！",
       "select bs_status from tzb_bsd"},
      {"overflow quantity below 0", [] { return LossOrOverflow("BY", {{"G1", -2}}); },
       [](qint64 id) { ApproveLossOverflow("BY", id, "admin"); }, "数量不能为0或负数，重新输入！",
       "select by_status from tzb_byd"},
      // An empty price would post the goods at no value although the approval prices them.
      {"overflow price NaN", [nan] { return LossOrOverflow("BY", {{"G2", 1}, {"G1", 2, nan}}); },
       [](qint64 id) { ApproveLossOverflow("BY", id, "admin"); }, "单价不是有效的数值！",
       "select by_status from tzb_byd"},
      {"loss price NaN", [nan] { return LossOrOverflow("BS", {{"G1", 2, nan}}); },
       [](qint64 id) { ApproveLossOverflow("BS", id, "admin"); }, "单价不是有效的数值！",
       "select bs_status from tzb_bsd"},
      // A split's lines arrive at their own price and amount.
      {"split line price NaN", [nan] { return Split(1, {{"G2", 1, nan}}); },
       [](qint64 id) { ApproveSplitBundle("CF", id, "admin"); }, "单价不是有效的数值！", "select cf_status from tzb_cfd"},
      {"split quantity 0", [] { return Split(0, {{"G2", 1}}); },
       [](qint64 id) { ApproveSplitBundle("CF", id, "admin"); }, "拆分数量必须大于0！", "select cf_status from tzb_cfd"},
      {"split line below 0", [] { return Split(1, {{"G2", -1}}); },
       [](qint64 id) { ApproveSplitBundle("CF", id, "admin"); }, "数量不能为0或负数，重新输入！",
       "select cf_status from tzb_cfd"},
      {"split without lines", [] { return Split(1, {}); }, [](qint64 id) { ApproveSplitBundle("CF", id, "admin"); },
       "没有拆分成的商品，不能保存！", "select cf_status from tzb_cfd"},
      {"split into itself", [] { return Split(1, {{"G2", 1}, {"G1", 1}}); },
       [](qint64 id) { ApproveSplitBundle("CF", id, "admin"); }, "拆分成的商品不能是被拆分商品本身！",
       "select cf_status from tzb_cfd"},
      {"split of more than stock", [] { return Split(101, {{"G2", 1}}); },
       [](qint64 id) { ApproveSplitBundle("CF", id, "admin"); }, "拆分数量不允许大于库存数量！",
       "select cf_status from tzb_cfd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const qint64 id = c.save();
    const QString before = DatabaseSnapshot();
    try {
      c.approve(id);
      ADD_FAILURE() << "approved";
    } catch (const AppError& e) {
      EXPECT_EQ(ExceptionText(e), QString::fromUtf8(c.says));
    }
    EXPECT_EQ(DatabaseSnapshot(), before);
    EXPECT_EQ(Text(QString::fromLatin1(c.status)), "0");
    for (const char* t : {"tzb_kcdbd", "tzb_dbsp", "tzb_kcpd", "tzb_kcpdsp", "tzb_bsd", "tzb_bssp", "tzb_byd", "tzb_bysp",
                          "tzb_cfd", "tzb_cfsp"})
      ExecSql(QStringLiteral("delete from ") + QLatin1String(t));
  }
  // The sound documents of the same kinds still approve.
  ApproveStocktaking(Count({{"G1", 96}}), "admin");
  ApproveStockTransfer(Transfer({{"G1", 10}}), "admin");
  ApproveLossOverflow("BS", LossOrOverflow("BS", {{"G1", 1}}), "admin");
  ApproveSplitBundle("CF", Split(85, {{"G2", 1}}), "admin");
  const QStringList issues = CheckLedgers();
  EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
}

// Quantities typed finer than the quantity decimals (two here) reach the approvals from line
// edits and imports that no dialog rounded, and the till's scale codes carry three decimals by
// design: whatever each document does with such a figure, stock, ledger, value and average
// must still agree after it.
class FineQuantities : public LineRefusals, public ::testing::WithParamInterface<double> {};

TEST_P(FineQuantities, KeepTheBooksWhole) {
  const double q = GetParam();
  db.addCustomer("K1", "甲公司");
  db.addSupplier("S1", "乙工厂");
  int n = 0;
  const auto sale = [&](double q) {
    DocHead h;
    h.no = QStringLiteral("XS%1").arg(++n);
    h.date = "2025-01-10";
    h.partner = "K1";
    h.due = posting::RoundMoney(q * 10);
    ApproveSalesDoc(db.saveSale(h, {{"G1", q, 10, 1, 2}}), "admin");
  };
  const auto receipt = [&](double q) {
    DocHead h;
    h.no = QStringLiteral("CJ%1").arg(++n);
    h.date = "2025-01-10";
    h.partner = "S1";
    h.due = posting::RoundMoney(q * 3.3);
    ApprovePurchaseReceipt(db.saveReceipt(h, {{"G1", q, 3.3}}), "admin");
  };
  const struct {
    const char* name;
    std::function<void(double)> post;
  } kinds[] = {
      {"sale", sale},
      {"receipt", receipt},
      {"transfer", [](double q) { ApproveStockTransfer(Transfer({{"G1", q}}), "admin"); }},
      {"loss", [](double q) { ApproveLossOverflow("BS", LossOrOverflow("BS", {{"G1", q}}), "admin"); }},
      {"overflow", [](double q) { ApproveLossOverflow("BY", LossOrOverflow("BY", {{"G1", q, 2.7}}), "admin"); }},
      {"count", [](double q) { ApproveStocktaking(Count({{"G1", 90 + q}}), "admin"); }},
      {"split", [](double q) { ApproveSplitBundle("CF", Split(q, {{"G2", 2 * q}}), "admin"); }},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    try {
      k.post(q);
    } catch (const AppError& e) {
      ADD_FAILURE() << ExceptionText(e).toStdString();
    }
    const QStringList issues = CheckLedgers();
    EXPECT_TRUE(issues.isEmpty()) << issues.join('\n').toStdString();
  }
}

// Three decimals, finer than the quantity decimals, as the scale codes and line edits bring them.
INSTANTIATE_TEST_SUITE_P(QuantityDecimals, FineQuantities, ::testing::Values(1.234, 0.016));
// Finer figures never reach these approvals: the line writers keep a quantity at the quantity
// decimals (tests/inventory/test_finequantities.cpp types them through the writers).
