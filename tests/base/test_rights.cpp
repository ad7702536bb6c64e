#include "platform/workkey.h"
#include <QDateTime>

#include "base/datamodule.h"
#include "base/rights.h"
#include "base/sqlname.h"
#include "base/writecheck.h"
#include <stdexcept>
#include "base/sessionfixture.h"
#include "platform/apperror.h"

class RightsTest : public SessionDbTest {
protected:
  RightsTest() {
    // A clerk's role: purchasing rights 1 and 3, ten characters long.
    ExecSql("insert into tzb_role (r_sn, r_name, cggl, qtcz) values ('100002', '店员', '1010000000', '')");
    ExecSql("insert into tzb_admin (a_sn, a_name, r_sn, a_jyt) values ('100002', 'clerk', '100002', 0)");
  }
};

TEST_F(RightsTest, RoleStringDecidesEachPosition) {
  LoginAs("100002", "clerk", "100002");
  EXPECT_TRUE(HasRight("cggl", 1));
  EXPECT_FALSE(HasRight("cggl", 2));
  EXPECT_TRUE(HasRight("cggl", 3));
  EXPECT_FALSE(HasRight("cggl", 12));  // beyond the string
  EXPECT_FALSE(HasRight("cggl", 0));
  EXPECT_FALSE(HasRight("qtcz", 1));   // empty string
  LoginAs("100003", "ghost", "100009");  // role without a row
  EXPECT_FALSE(HasRight("cggl", 1));
}

TEST_F(RightsTest, WarehouseBindingShutsOutOperatorsOnNoWarehouse) {
  Session().BindOperatorToWarehouse = "1";
  LoginAs("100002", "clerk", "100002");  // the default warehouses list only 100001
  EXPECT_FALSE(HasRight("cggl", 1));

  ExecSql("update tzb_ckxx set ck_asn = '100001,100002,' where ck_sn = '100002'");
  EXPECT_TRUE(HasRight("cggl", 1));
  EXPECT_FALSE(HasRight("cggl", 2));

  // Only the exact text "1" switches the rule on.
  ExecSql("update tzb_ckxx set ck_asn = '100001,'");
  Session().BindOperatorToWarehouse = "True";
  EXPECT_TRUE(HasRight("cggl", 1));
}

// The warehouse list holds whole serials: a serial that is only part of another one, or no
// serial at all, is listed on no warehouse.
TEST_F(RightsTest, WarehouseBindingMatchesWholeSerialsOnly) {
  struct Case {
    const char* list;
    const char* serial;
    bool listed;
  } cases[] = {
      {"100001,100002,", "100002", true},  {"100001,100002,", "100001", true}, {"100002", "100002", true},
      {"100001,100002,", "00002", false},  {"100001,100002,", "10000", false}, {"1000021,", "100002", false},
      {"100001,100002,", "", false},       {"", "", false},                    {"100001,,100002,", "", false},
      {"100001,100002,", ",", false},
  };
  for (const Case& c : cases) {
    ExecSql("update tzb_ckxx set ck_asn = ?", {QString::fromLatin1(c.list)});
    EXPECT_EQ(QueryNumber(QStringLiteral("select count(*) from tzb_ckxx where ") + WarehouseOperatorCond(),
                          {QString::fromLatin1(c.serial)}) > 0,
              c.listed)
        << c.list << " / " << c.serial;
  }
  ExecSql("update tzb_ckxx set ck_asn = null");
  EXPECT_EQ(QueryNumber(QStringLiteral("select count(*) from tzb_ckxx where ") + WarehouseOperatorCond(), {QStringLiteral("100001")}), 0);

  // And so the rights: an operator whose serial is part of a listed one holds none.
  Session().BindOperatorToWarehouse = "1";
  ExecSql("update tzb_ckxx set ck_asn = '1000021,'");
  LoginAs("100002", "clerk", "100002");
  EXPECT_FALSE(HasRight("cggl", 1));
  LoginAs("", "clerk", "100002");
  EXPECT_FALSE(HasRight("cggl", 1));
}

TEST_F(RightsTest, AdministratorIsNeverShutOutByTheWarehouseRule) {
  Session().BindOperatorToWarehouse = "1";
  ExecSql("update tzb_ckxx set ck_asn = ''");
  EXPECT_TRUE(HasRight("qtcz", 9));
  ExecSql("update tzb_role set xsgl = '0' where r_sn = '100001'");
  EXPECT_FALSE(HasRight("xsgl", 1));  // still the role string
}

TEST_F(RightsTest, UserHasRightAsksANamedOperatorsRole) {
  Session().BindOperatorToWarehouse = "1";  // no warehouse rule for named operators
  EXPECT_TRUE(UserHasRight("cggl", 3, "clerk"));
  EXPECT_FALSE(UserHasRight("cggl", 2, "clerk"));
  EXPECT_TRUE(UserHasRight("xsgl", 12, "admin"));
  EXPECT_FALSE(UserHasRight("cggl", 1, "nobody"));
}

TEST_F(RightsTest, ModuleNamesOutsideTheNineColumnsAreRefused) {
  EXPECT_THROW(HasRight("cggl from tzb_admin --", 1), AppError);
  EXPECT_THROW(UserHasRight("r_name", 1, "admin"), AppError);
}

TEST_F(RightsTest, PriceFlagVisibleCombinesSwitchAndPriceRights) {
  struct Case {
    const char* sw;
    const char* scope;
    bool cost, sale, expected;
  };
  const Case cases[] = {
      {"", "xs", false, true, true},  {"", "xs", true, false, false}, {"0", "xs", true, true, false},
      {"False", "other", true, true, false}, {"false", "cj", true, false, true}, {"1", "cj", false, true, false},
      {"1", "all", true, false, false}, {"1", "all", true, true, true},      {"1", "other", false, false, true},
  };
  for (const Case& c : cases) {
    Session().CanSeeCostPrice = c.cost;
    Session().CanSeeSalePrice = c.sale;
    EXPECT_EQ(PriceFlagVisible(c.sw, c.scope), c.expected) << c.sw << "/" << c.scope << " cost=" << c.cost
                                                           << " sale=" << c.sale;
  }
}

TEST_F(RightsTest, WriteLogCutsTheNoteTo200Characters) {
  const QString note = QString(250, QChar(0x5355));  // 250 × 单
  const QString before = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss");
  WriteLog(note);
  WriteLog("登录系统");
  TQuery& q = OpenSelect("select * from tzb_log order by id");
  ASSERT_EQ(q.recordCount(), 2);
  EXPECT_EQ(q.text("log_note"), note.left(200));
  EXPECT_EQ(q.text("a_name"), "admin");
  EXPECT_GE(q.text("log_time"), before);
  EXPECT_EQ(q.text("log_time").size(), 19);
  q.next();
  EXPECT_EQ(q.text("log_note"), "登录系统");
}

// Two windows of one operator: clearing at one window's start or close leaves the other's rows.
TEST_F(RightsTest, ClearOperatorTempTouchesOnlyTheCurrentWindowsRows) {
  for (const char* t : {"tzb_tempspxf", "tzb_scjgdpltmp", "tzb_tempspxf2"})
    for (const char* key : {"window-a", "window-b"})
      ExecSql(QString("insert into %1 (a_name, w_key) values ('admin', ?)").arg(t), {key});
  {
    TWorkKeyScope a("window-a");
    ClearOperatorTemp();
  }
  for (const char* t : {"tzb_tempspxf", "tzb_scjgdpltmp", "tzb_tempspxf2"}) {
    EXPECT_EQ(RowCount(t, "w_key='window-a'"), 0) << t;
    EXPECT_EQ(RowCount(t, "w_key='window-b'"), 1) << t;
  }
}

TEST_F(RightsTest, ClearOperatorTempTouchesOnlyTheOperatorsRows) {
  for (const char* t : {"tzb_tempspxf", "tzb_scjgdpltmp", "tzb_tempspxf2"})
    for (const char* who : {"admin", "clerk"})
      ExecSql(QString("insert into %1 (a_name) values (?)").arg(t), {who});
  ClearOperatorTemp();
  for (const char* t : {"tzb_tempspxf", "tzb_scjgdpltmp", "tzb_tempspxf2"}) {
    EXPECT_EQ(RowCount(t, "a_name='admin'"), 0) << t;
    EXPECT_EQ(RowCount(t, "a_name='clerk'"), 1) << t;
  }
}

// The gate of a write reads the account as it stands when the write runs: a role edited, an
// operator moved to another role or disabled after the action began counts at once.
TEST_F(RightsTest, WriteGateReadsTheAccountAsItStandsInsideTheWrite) {
  LoginAs("100002", "clerk", "100002");
  Session().CurAccountId = QueryScalar("select id from tzb_admin where a_name = 'clerk'");
  ASSERT_TRUE(HasRight("cggl", 1));  // the action has read the account now
  const auto gate = [] {
    Transaction tx;
    RefuseWithoutRight("cggl", 1, "无权限");
    tx.commit();
  };
  EXPECT_NO_THROW(gate());
  ExecSql("update tzb_role set cggl = '0010000000' where r_sn = '100002'");  // another desk
  EXPECT_THROW(gate(), WriteRefusal);
  ExecSql("update tzb_role set cggl = '1010000000' where r_sn = '100002'");
  EXPECT_NO_THROW(gate());
  ExecSql("update tzb_admin set a_jyt = 1 where a_name = 'clerk'");
  EXPECT_THROW(gate(), WriteRefusal);
  ExecSql("update tzb_admin set a_jyt = 0, r_sn = '100001' where a_name = 'clerk'");
  const auto adminGate = [] {
    Transaction tx;
    RefuseUnlessAdministrator("只有系统管理员可以使用");
    tx.commit();
  };
  EXPECT_NO_THROW(adminGate());
  ExecSql("update tzb_admin set r_sn = '100002' where a_name = 'clerk'");
  EXPECT_THROW(adminGate(), WriteRefusal);
  EXPECT_THROW(RefuseWithoutRight("cggl", 1, "x"), std::logic_error);  // outside a write
}
