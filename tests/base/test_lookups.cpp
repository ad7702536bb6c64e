/*
 * Checks the item lists offered in combo boxes, the default parties and a few small master data
 * updates against a seeded database. The fixture adds operators and staff spread over the
 * warehouses; each test then changes rows or session settings and compares texts, keys and order.
 * Some functions return the items, others put them into a QComboBox, and the customer and supplier
 * lists are read back through the shared queries Q_Khxx() and Q_Ghsxx(). Session values steer
 * several results, so they must be set before a list is asked for.
 */
#include <QComboBox>

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/sessionfixture.h"
#include "platform/apperror.h"

namespace {

QStringList Texts(const TLookupItems& items) {
  QStringList t;
  for (const TLookupItem& i : items) t << i.text;
  return t;
}
QStringList Keys(const TLookupItems& items) {
  QStringList k;
  for (const TLookupItem& i : items) k << i.key.comboS;
  return k;
}

}  // namespace

class LookupTest : public SessionDbTest {
protected:
  LookupTest() {
    // Warehouse 100002 admits operator 100002; staff on each warehouse and on all.
    ExecSql("update tzb_ckxx set ck_asn = '100001,100002,' where ck_sn = '100002'");
    // Operator 100003 has a_jyt = 1, and the operator lists below are expected to leave it out.
    ExecSql("insert into tzb_admin (a_sn, a_name, r_sn, a_jyt) values ('100002', 'clerk', '100002', 0), "
            "('100003', 'gone', '100002', 1)");
    // The rows differ in u_xs, u_cg, u_jy and ck_sn so that each filter removes somebody else.
    // 100005 has u_jy = 1 and must not turn up in any list; ck_sn '-1' puts a person on all
    // warehouses.
    ExecSql("insert into tzb_user (u_sn, u_name, u_xs, u_cg, u_jy, ck_sn) values "
            "('100004', '王五', 1, 0, 0, '100001'), ('100002', '张三', 1, 1, 0, '100002'), "
            "('100003', '李四', 1, 0, 0, '100002'), ('100005', '停用', 1, 1, 1, '-1'), "
            "('100006', '赵六', 0, 1, 0, '-1')");
  }
  // Sets both halves of the restriction: an operator admitted to warehouse 100002 and the session
  // switch. The log-in alone does not narrow the lists, as the operators test shows by turning the
  // switch back to "0".
  void RestrictClerk() {
    LoginAs("100002", "clerk", "100002");
    Session().BindPartiesToWarehouse = "1";
  }
};

TEST_F(LookupTest, AllItemPlacementOfTheGenericFillers) {
  // The sort is by z_sn, so the zones follow as 100001 to 100003 behind the "all" item, whose key
  // is "-1".
  auto byName = LookupComboItems("tzb_zone", "z_name", "全部", "z_sn", "z_sn");
  EXPECT_EQ(Texts(byName), QStringList({"全部", "省会地区", "地市区域", "其他区域"}));
  EXPECT_EQ(Keys(byName).first(), "-1");
  EXPECT_EQ(Keys(byName).last(), "100003");

  // With a where text the "all" item comes last; without one there is none.
  auto where = LookupComboWhereItems("tzb_zone", "z_name", "全部", "where z_sn <> ?", "z_sn desc", "z_sn",
                                     {"100002"});
  // Zone 100002 is filtered out and the rest is sorted downwards: 100003, 100001, then the "all"
  // item.
  EXPECT_EQ(Texts(where), QStringList({"其他区域", "省会地区", "全部"}));
  EXPECT_EQ(Texts(LookupComboWhereItems("tzb_zone", "z_name", "全部", "", "z_sn", "z_sn")).size(), 3);
  auto first = LookupComboWhereAllFirstItems("tzb_zone", "z_name", "全部", "where z_sn = ?", "z_sn", "z_sn",
                                             {"100002"});
  EXPECT_EQ(Texts(first), QStringList({"全部", "地市区域"}));

  // The caption decides here: "全部" yields no extra item, while "所有仓库" is put in front.
  EXPECT_EQ(Texts(WarehouseComboItems("tzb_ckxx", "ck_name", "全部", "", "id", "ck_sn")),
            QStringList({"主仓库", "配料仓库"}));
  EXPECT_EQ(Texts(WarehouseComboItems("tzb_ckxx", "ck_name", "所有仓库", "", "id", "ck_sn")),
            QStringList({"所有仓库", "主仓库", "配料仓库"}));
  // A sort text cannot be bound as a parameter, so anything beyond column names and directions
  // must be refused.
  EXPECT_THROW(LookupComboItems("tzb_zone", "z_name", "", "z_sn; delete from tzb_zone", "z_sn"), AppError);
}

TEST_F(LookupTest, ValueFillersOrderTheExtraAndEmptyItemsDifferently) {
  EXPECT_EQ(Texts(ComboValuesItems("tzb_zone", "z_name", "无", "1", "id")),
            QStringList({"无", "", "省会地区", "地市区域", "其他区域"}));
  const auto plain = ComboBoxValuesItems("tzb_zone", "z_name", "无", "1", "id");
  EXPECT_EQ(Texts(plain), QStringList({"", "无", "省会地区", "地市区域", "其他区域"}));
  // The blank item of this variant carries no key, so callers have to look at keyed before they
  // use one.
  EXPECT_FALSE(plain.first().keyed);
}

TEST_F(LookupTest, OperatorsAndClerksUnderTheWarehouseRestriction) {
  EXPECT_EQ(Texts(OperatorComboItems("全部")), QStringList({"全部", "admin", "clerk"}));
  // The column name acts as a filter: 王五 and 李四 have u_cg = 0 and drop out.
  EXPECT_EQ(Texts(ClerkComboItems("u_cg", "全部")), QStringList({"全部", "默认员工", "张三", "赵六"}));

  RestrictClerk();
  EXPECT_EQ(Texts(OperatorComboItems("全部")), QStringList({"clerk"}));
  // Staff of warehouse 100002 and of all warehouses; no "all" item.
  EXPECT_EQ(Texts(ClerkComboItems("", "全部")), QStringList({"默认员工", "张三", "李四", "赵六"}));
  // With u_xs as the filter 赵六 (u_xs = 0) goes as well, which leaves three of the four above.
  EXPECT_EQ(Keys(ClerkComboItems("u_xs", "")), QStringList({"100001", "100002", "100003"}));

  // A non-administrator without the restriction gets the "all" clerk item but not the operator one.
  Session().BindPartiesToWarehouse = "0";
  EXPECT_EQ(Texts(OperatorComboItems("全部")).first(), "admin");
  EXPECT_EQ(Texts(ClerkComboItems("", "全部")).first(), "全部");
}

TEST_F(LookupTest, TheCustomersOwnHandlersComeFirst) {
  // kh_usn is a comma-separated list with a trailing comma. It names 100004 before 100002, yet the
  // result has them in ascending order, so the list only marks who goes to the front.
  ExecSql("insert into tzb_khxx (kh_sn, kh_name, kt_sn, kh_usn, ck_sn) values ('200001', '甲', '1000', "
          "'100004,100002,', '-1')");
  Session().PickedCustomerSn = "200001";
  auto items = CustomerClerkComboItems("u_name", "u_sn", "全部");
  EXPECT_EQ(Keys(items), QStringList({"100002", "100004", "100001", "100003", "-1"}));

  QComboBox box;
  // An empty caption means no "all" item, hence 4 entries instead of 5, and the first handler ends
  // up selected.
  FillCustomerClerkCombo(&box, "u_name", "u_sn", "");
  EXPECT_EQ(box.count(), 4);
  EXPECT_EQ(box.currentIndex(), 0);
  EXPECT_EQ(ComboItemKey(&box, 0), "100002");

  RestrictClerk();  // handler 100004 works in warehouse 100001 only
  EXPECT_EQ(Keys(CustomerClerkComboItems("u_name", "u_sn", "")), QStringList({"100002", "100001", "100003"}));
}

TEST_F(LookupTest, ComboBoxesCarryTheKeys) {
  QComboBox box;
  // A leftover entry shows that filling clears the box first: the count below is 3, the "all" item
  // and two warehouses, not 4.
  box.addItem("old");
  FillLookupCombo(&box, "tzb_ckxx", "ck_name", "所有仓库", "id", "ck_sn");
  ASSERT_EQ(box.count(), 3);
  EXPECT_EQ(box.itemText(1), "主仓库");
  EXPECT_EQ(ComboItemKey(&box, 0), "-1");
  EXPECT_EQ(ComboBoxItemKey(&box, 2), "100002");
  // Valid indexes are 0 to 2, and one past the end must throw rather than return an empty key.
  EXPECT_THROW(ComboItemKey(&box, 3), AppError);
  // The same box is filled twice more. The second entry speaks of receivables for "xs" and of
  // payables for "cg".
  FillSettleModeCombo(&box, "xs");
  EXPECT_EQ(box.itemText(1), "余款记入应收帐");
  EXPECT_EQ(ComboItemKey(&box, 1), "2");
  FillSettleModeCombo(&box, "cg");
  EXPECT_EQ(box.itemText(1), "余款记入应付帐");
}

TEST_F(LookupTest, DefaultsSkipForbiddenPartiesAndFallBack) {
  EXPECT_EQ(DefaultCustomerName(), "普通客户");
  EXPECT_EQ(DefaultSupplierSn(), "100001");
  EXPECT_EQ(DefaultWarehouseName(), "主仓库");
  // 200001 is not marked as default, so it can only be chosen once the forbidden 100001 is passed
  // over.
  ExecSql("insert into tzb_khxx (kh_sn, kh_name, kh_default, kh_forbid) values ('200001', '乙', 0, 0)");
  ExecSql("update tzb_khxx set kh_forbid = 1 where kh_sn = '100001'");
  EXPECT_EQ(DefaultCustomerSn(), "200001");
  // With no warehouse marked, the answer falls back to 100001; marking 100002 afterwards moves it
  // there.
  ExecSql("update tzb_ckxx set ck_default = 0");
  EXPECT_EQ(DefaultWarehouseSn(), "100001");
  ExecSql("update tzb_ckxx set ck_default = 1 where ck_sn = '100002'");
  EXPECT_EQ(DefaultWarehouseSn(), "100002");
  EXPECT_EQ(DefaultClerkSn(), "100001");  // no staff without a name: the first row
  ExecSql("delete from tzb_khxx");
  // An empty table gives an empty number, not an error.
  EXPECT_EQ(DefaultCustomerSn(), "");
}

TEST_F(LookupTest, SharedListsHonourOrderTypeAndWarehouse) {
  // Each customer tests one rule: 乙 has type 9999 and 丙 is forbidden, so both are missing below; 甲
  // and 丁 differ in warehouse, which matters only after RestrictClerk().
  ExecSql("insert into tzb_khxx (kh_sn, kh_name, kt_sn, kh_forbid, ck_sn) values "
          "('200001', '甲', '1001', 0, '100002'), ('200002', '乙', '9999', 0, '-1'), "
          "('200003', '丙', '1000', 1, '-1'), ('200004', '丁', '1000', 0, '100001')");
  OpenCustomerList("1");
  QStringList seen;
  for (Q_Khxx().first(); !Q_Khxx().eof(); Q_Khxx().next())
    seen << Q_Khxx().text("kh_name") + ":" + Q_Khxx().text("ktname");
  EXPECT_EQ(seen, QStringList({"丁:零售客户", "甲:一级", "普通客户:零售客户"}));

  RestrictClerk();
  // 丁 belongs to warehouse 100001 and disappears for this operator, while 甲 in 100002 stays. Order
  // "0" gives ascending numbers here.
  OpenCustomerList("0");
  seen.clear();
  for (Q_Khxx().first(); !Q_Khxx().eof(); Q_Khxx().next()) seen << Q_Khxx().text("kh_sn");
  EXPECT_EQ(seen, QStringList({"100001", "200001"}));

  ExecSql("insert into tzb_ghsxx (ghs_sn, ghs_name, ghs_forbid, ck_sn) values ('200001', '外仓供应', 0, '100001')");
  OpenSupplierList("0");
  EXPECT_EQ(Q_Ghsxx().recordCount(), 1);
  // The list hides the supplier of warehouse 100001 from the restricted operator, but the query
  // still returns both.
  OpenSupplierQuery();
  EXPECT_EQ(Q_Ghsxx().recordCount(), 2);
  Q_Khxx().close();
  Q_Ghsxx().close();
}

TEST_F(LookupTest, HandlerUsageCounters) {
  IncClerkSalesUse("100002");
  IncClerkSalesUse("100002");
  IncClerkPurchaseUse("100002");
  // In SQL NULL + 1 stays NULL, so the counter must treat NULL as 0 to reach 1.
  ExecSql("update tzb_user set u_cgpl = NULL where u_sn = '100003'");
  IncClerkPurchaseUse("100003");
  EXPECT_EQ(QueryScalar("select u_xspl || '/' || u_cgpl from tzb_user where u_sn='100002'"), "2/1");
  EXPECT_EQ(QueryScalar("select u_cgpl from tzb_user where u_sn='100003'"), "1");
}

TEST_F(LookupTest, EnsureZoneAddsOnlyNewNamedZones) {
  // An existing name and an empty one both leave the three seeded zones alone.
  EnsureZone("省会地区");
  EnsureZone("");
  EXPECT_EQ(RowCount("tzb_zone"), 3);
  EnsureZone("华东区");
  EXPECT_EQ(RowCount("tzb_zone"), 4);
  // The new zone takes the next serial after 100003, the pinyin initials of its name and no
  // default mark.
  EXPECT_EQ(QueryScalar("select z_sn || ' ' || z_jm || ' ' || z_default from tzb_zone where z_name='华东区'"),
            "100004 HDQ 0");
}
