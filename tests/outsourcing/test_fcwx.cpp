// The repair register: adding, searching by send date and customer, partial and full taking
// back, the refused over-large take-back, withdrawal and deletion.
#include "outsourcing/fcwxlogic.h"
#include "wfjgfixture.h"
#include "common/rightslogins.h"
#include "common/undoscope.h"
#include "ledger/postfixture.h"
#include "platform/apperror.h"

#include <functional>

#include <cmath>
#include <limits>

namespace {

class FcwxTest : public ::testing::Test {
protected:
  OutsourcingDb db;
  void SetUp() override {
    db.addCustomer("K1", "张三商店");
    db.addCustomer("K2", "李四_超市");
    ASSERT_EQ(AddRepairRecord({"K1", "P1", 5, "2025-03-01", " 外壳破损 "}), "");
    ASSERT_EQ(AddRepairRecord({"K2", "P2", 1, "2025-03-05", ""}), "");
  }
  static QStringList list(int status, const QString& text = {}, QDate from = QDate(2025, 3, 1),
                          QDate to = QDate(2025, 3, 31)) {
    const TQueryStatement st = RepairRecordsStatement(status, from, to, text);
    TQuery q;
    OpenQuery(q, st.sql, st.params);
    QStringList out;
    for (; !q.eof(); q.next())
      out << q.text("kh_name") + ":" + q.text("g_sn") + ":" + QString::number(q.num("wx_sl")) + ":" + q.text("wx_backrq");
    return out;
  }
  static qint64 idOf(const char* goods, int status) {
    return qint64(Num("select id from tzb_fcwxd where g_sn=? and wx_zt=?", {QString::fromLatin1(goods), status}));
  }
};

TEST_F(FcwxTest, SearchFiltersByStatusSendDateAndCustomerTextLiterally) {
  EXPECT_EQ(list(0), (QStringList{"李四_超市:P2:1:", "张三商店:P1:5:"}));
  EXPECT_EQ(list(0, "张三"), QStringList{"张三商店:P1:5:"});
  EXPECT_EQ(list(0, "K2"), QStringList{"李四_超市:P2:1:"});
  EXPECT_EQ(list(0, "四_"), QStringList{"李四_超市:P2:1:"});
  EXPECT_EQ(list(0, "_"), QStringList{"李四_超市:P2:1:"});  // "_" is a character, not a wildcard
  EXPECT_EQ(list(0, "%"), QStringList{});
  EXPECT_EQ(list(0, {}, QDate(2025, 3, 2), QDate(2025, 3, 31)), QStringList{"李四_超市:P2:1:"});
  EXPECT_EQ(Text("select wx_note||'|'||a_name||'|'||wx_zt from tzb_fcwxd where g_sn='P1'"),
            "外壳破损|" + Session().CurOperatorName + "|0");
}

TEST_F(FcwxTest, AddAndChangeRefuseBadInput) {
  EXPECT_EQ(AddRepairRecord({"K1", "P1", 0, "2025-03-01", ""}), "数量必须大于0！");
  EXPECT_EQ(AddRepairRecord({"", "P1", 1, "2025-03-01", ""}), "请选择客户！");
  EXPECT_EQ(ChangeRepairRecord(idOf("P1", 0), {"K2", "", -1, "2025-03-02", ""}), "数量必须大于0！");
  EXPECT_EQ(Num("select count(*) from tzb_fcwxd"), 2);
  EXPECT_EQ(ChangeRepairRecord(idOf("P1", 0), {"K2", "", 7, "2025-03-02", "改"}), "");
  EXPECT_EQ(Text("select kh_sn||':'||wx_sl||':'||wx_rq||':'||wx_note||':'||g_sn from tzb_fcwxd where g_sn='P1'"),
            "K2:7:2025-03-02:改:P1");
}

// What the dialog asks for is refused inside the write from a caller without it: a customer or
// goods that does not exist, a date that is none (a record under it shows in neither tab) and
// a note longer than its column (the database's own length error never leaves the routine).
// A note of 51 to 200 characters fits its column.
TEST_F(FcwxTest, RecordsNamingNothingOrBadDatesAndNotesAreRefused) {
  const QString n200(200, QChar(0x4FEE)), n201(201, QChar(0x4FEE));
  const struct {
    TRepairInput in;
    const char* refusal;
  } cases[] = {
      {{"K9", "P1", 1, "2025-03-01", ""}, "请选择客户！"},
      {{"K1", "P9", 1, "2025-03-01", ""}, "请选择商品！"},
      {{"K1", "", 1, "2025-03-01", ""}, "请选择商品！"},
      {{"K1", "P1", 1, "abc", ""}, "返厂日期不是有效的日期！"},
      {{"K1", "P1", 1, "2025-13-45", ""}, "返厂日期不是有效的日期！"},
      {{"K1", "P1", 1, "2025-03-01", n201}, "备注不能超过200个字！"},
  };
  const qint64 p1 = idOf("P1", 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    EXPECT_EQ(AddRepairRecord(c.in), QString::fromUtf8(c.refusal));
    if (!c.in.goods.isEmpty() && c.in.goods != "P9") EXPECT_EQ(ChangeRepairRecord(p1, c.in), QString::fromUtf8(c.refusal));
  }
  EXPECT_EQ(TakeBackRepairRecord(p1, 1, "abc"), "取回日期不是有效的日期！");
  EXPECT_EQ(TakeBackRepairRecord(p1, 1, "2025-02-30"), "取回日期不是有效的日期！");
  EXPECT_EQ(Num("select count(*) from tzb_fcwxd"), 2);
  EXPECT_EQ(Text("select wx_rq||':'||wx_sl||':'||kh_sn from tzb_fcwxd where id=?", {p1}), "2025-03-01:5:K1");
  EXPECT_EQ(AddRepairRecord({"K1", "P1", 1, "2025-03-01", n200}), "");
}

// A quantity typed finer than the quantity decimals (two) is the register's as the field
// would keep it: sent 1.2345 is 1.23, taking back 0.2345 leaves 1 at the factory.
TEST_F(FcwxTest, FineQuantitiesAreKeptAtTheQuantityDecimals) {
  ASSERT_EQ(AddRepairRecord({"K1", "P2", 1.2345, "2025-03-02", ""}), "");
  const qint64 id = qint64(Num("select max(id) from tzb_fcwxd"));
  EXPECT_EQ(Text("select wx_sl from tzb_fcwxd where id=?", {id}), "1.23");
  ASSERT_EQ(TakeBackRepairRecord(id, 0.2345, "2025-03-20"), "");
  EXPECT_EQ(Text("select group_concat(wx_zt||':'||wx_sl, ' ') from (select * from tzb_fcwxd where id>=? order by id)", {id}),
            "0:1 1:0.23");
}

// Quantities that are no real figure (NaN once marked the whole record taken back) or that are
// 0 at the quantity decimals are refused on every path, and nothing changes.
TEST_F(FcwxTest, QuantitiesThatAreNotRealAreRefusedOnEveryPath) {
  const qint64 id = idOf("P1", 0);
  Session().QtyDecimals = 2;
  const double inf = std::numeric_limits<double>::infinity();
  const QString before = DatabaseSnapshot();
  struct Case {
    double qty;
    const char *sent, *back;
  } cases[] = {{std::nan(""), "返厂数量不是有效的数值！", "取回数量不是有效的数值！"},
               {inf, "返厂数量不是有效的数值！", "取回数量不是有效的数值！"},
               {-inf, "返厂数量不是有效的数值！", "取回数量不是有效的数值！"},
               {1e300, "返厂数量不是有效的数值！", "取回数量不是有效的数值！"},
               {0.001, "数量必须大于0！", "数量必须大于0！"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.qty);
    EXPECT_EQ(AddRepairRecord({"K1", "P1", c.qty, "2025-03-01", ""}), QString::fromUtf8(c.sent));
    EXPECT_EQ(ChangeRepairRecord(id, {"K1", "P1", c.qty, "2025-03-01", ""}), QString::fromUtf8(c.sent));
    EXPECT_EQ(TakeBackRepairRecord(id, c.qty, "2025-03-20"), QString::fromUtf8(c.back));
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
}

TEST_F(FcwxTest, TakeBackSplitsAPartRefusesTooMuchAndWithdrawPutsItBack) {
  const qint64 id = idOf("P1", 0);
  EXPECT_EQ(TakeBackRepairRecord(id, 6, "2025-03-20"), "取回数量不能大于返厂数量！");
  EXPECT_EQ(TakeBackRepairRecord(id, 0, "2025-03-20"), "数量必须大于0！");
  EXPECT_EQ(list(1), QStringList{});
  EXPECT_EQ(TakeBackRepairRecord(id, 2, "2025-03-20"), "");
  EXPECT_EQ(list(0, "张三"), QStringList{"张三商店:P1:3:"});
  EXPECT_EQ(list(1), QStringList{"张三商店:P1:2:2025-03-20"});
  EXPECT_EQ(Text("select wx_rq||':'||wx_note from tzb_fcwxd where wx_zt=1"), "2025-03-01:外壳破损");
  // All of the rest: only status and date change.
  EXPECT_EQ(TakeBackRepairRecord(id, 3, "2025-03-21"), "");
  EXPECT_EQ(list(0, "张三"), QStringList{});
  EXPECT_EQ(list(1), (QStringList{"张三商店:P1:2:2025-03-20", "张三商店:P1:3:2025-03-21"}));
  // The taken-back tab selects by send date, not by take-back date.
  EXPECT_EQ(list(1, {}, QDate(2025, 3, 20), QDate(2025, 3, 31)), QStringList{});
  // Withdrawn: back at the factory as its own record, the old take-back date kept.
  WithdrawRepairRecord(id);
  EXPECT_EQ(list(0, "张三"), QStringList{"张三商店:P1:3:2025-03-21"});
  EXPECT_EQ(list(1).size(), 1);
  DeleteRepairRecord(id);
  EXPECT_EQ(list(0, "张三"), QStringList{});
}

// A record the other workstation took back while this one's change dialog stood open keeps
// what was taken back, as the delete does.
TEST_F(FcwxTest, ARecordTakenBackMeanwhileTakesNoChange) {
  const qint64 id = idOf("P1", 0);
  ASSERT_EQ(TakeBackRepairRecord(id, 5, "2025-03-20"), "");
  const QString before = DatabaseSnapshot();
  EXPECT_EQ(ChangeRepairRecord(id, {"K2", "", 2, "2025-03-02", "改"}), "该记录不存在或已取回！");
  DeleteRepairRecord(id);
  EXPECT_EQ(DatabaseSnapshot(), before);
  EXPECT_EQ(list(1), QStringList{"张三商店:P1:5:2025-03-20"});
}

}  // namespace

// Every write of the register asks its right (维修管理, rcgl 12) of the account as it stands when
// it writes: a role without it, a disabled operator, and the right withdrawn (or the operator
// disabled) after the window let him in are refused with the main window's text, nothing
// written; the administrator and an operator holding it do each of them.
TEST_F(FcwxTest, EveryWriteAsksTheRegistersRightInsideTheWrite) {
  namespace rl = rightslogins;
  rl::Create();
  const qint64 sent = idOf("P1", 0);
  ASSERT_EQ(TakeBackRepairRecord(idOf("P2", 0), 1, "2025-03-20"), "");
  const qint64 back = idOf("P2", 1);
  const std::vector<rl::RightsWrite> writes = {
      {"AddRepairRecord", [] { return AddRepairRecord({"K1", "P1", 1, "2025-03-02", ""}); }},
      {"ChangeRepairRecord", [sent] { return ChangeRepairRecord(sent, {"K2", {}, 2, "2025-03-02", ""}); }},
      {"TakeBackRepairRecord", [sent] { return TakeBackRepairRecord(sent, 1, "2025-03-21"); }},
      {"WithdrawRepairRecord", [back] { WithdrawRepairRecord(back); return QString(); }},
      {"DeleteRepairRecord", [sent] { DeleteRepairRecord(sent); return QString(); }},
  };
  rl::ExpectTheRightAskedInsideEachWrite(QStringLiteral("rcgl"), 12, MenuRefusalText(QStringLiteral("维修管理！")), writes,
                                        [] { return DatabaseSnapshot(); });
}
