#include "common/testdb.h"

#include "ledger/schema.h"
#include "platform/apperror.h"

#include <gtest/gtest.h>

TEST(SchemaMachinery, ParsesDescriptionsAndRejectsBadOnes) {
  auto ts = ParseSchemaText(
      "table tzb_a\ncol id Counter\ncol a_x varchar (4)\ncol a_n numeric(28,8)\n"
      "defaults a_x\ta_n\nrow \"ab\"\t1.5\nrow empty\tempty\nend\n");
  ASSERT_EQ(ts.size(), 1);
  EXPECT_EQ(ts[0].columns[1].length, 4);
  EXPECT_EQ(ts[0].columns[2].kind, ColKind::Numeric);
  EXPECT_THROW(ParseSchemaText("table t\ncol id Counter\ndefaults nosuch\nend\n"), AppError);
  EXPECT_THROW(ParseSchemaText("table t\ncol a int\nend\n"), AppError);
  EXPECT_THROW(ParseSchemaText("table t\ncol id Counter\ncol a blob\nend\n"), AppError);
}

TEST(SchemaMachinery, DefaultTokens) {
  ColumnDesc text = MakeColumn("x", "nvarchar (64)");
  ColumnDesc num = MakeColumn("n", "int");
  EXPECT_EQ(DefaultTokenValue("empty", text), QVariant(QString()));
  EXPECT_TRUE(DefaultTokenValue("empty", num).isNull());
  EXPECT_EQ(DefaultTokenValue("\"a\"\"b\"", text).toString(), "a\"b");
  EXPECT_EQ(DefaultTokenValue("{ProductBrand}\"旗舰店\"", text).toString(), "Quarrow旗舰店");
  EXPECT_EQ(DefaultTokenValue("12", num).toLongLong(), 12);
}

TEST(SchemaMachinery, XtcsDefaultRow) {
  TestDb db(false);
  CreateXtcsTable();
  EXPECT_EQ(RowCount("tzb_xtcs"), 1);
  TQuery& q = OpenSelect("select * from tzb_xtcs");
  EXPECT_EQ(q.fieldCount(), 100);
  EXPECT_EQ(q.text("cs_employdate"), "");
  EXPECT_EQ(q.text("cs_cbjs"), "2");
  EXPECT_EQ(q.text("cs_xsws"), "2");
  EXPECT_EQ(q.text("cs_hbfh"), "￥");
  EXPECT_EQ(q.text("cs_cgdj"), "2");
  const QStringList on = {"cs_xgdj", "cs_kc", "cs_spbh", "cs_poshooktoday", "cs_employ",
                          "cs_activate", "cs_cs013", "cs_posrq"};
  const TableDesc* t = FindTableDesc("tzb_xtcs");
  ASSERT_TRUE(t);
  for (const ColumnDesc& c : t->columns) {
    if (c.declared != "bit") continue;
    EXPECT_EQ(q.text(c.name), on.contains(c.name) ? "1" : "0") << c.name.toStdString();
  }
}

TEST(SchemaMachinery, LengthsAreEnforcedAndTextComparesWithoutCase) {
  TestDb db(false);
  CreateAdminTable();
  EXPECT_EQ(QueryScalar("select a_name from tzb_admin where a_name=?", {"ADMIN"}), "admin");
  EXPECT_THROW(ExecSql("insert into tzb_admin (a_sn) values (?)", {"123456789"}), DbError);
  EXPECT_NO_THROW(ExecSql("insert into tzb_admin (a_sn) values (?)", {"12345678"}));
}

TEST(SchemaMachinery, RecreatingKeepsOneSetOfDefaults) {
  TestDb db(false);
  CreateRoleTable();
  ExecSql("insert into tzb_role (r_sn, r_name) values ('100002', 'x')");
  CreateRoleTable();
  EXPECT_EQ(RowCount("tzb_role"), 1);
  EXPECT_EQ(QueryScalar("select cggl from tzb_role").size(), 60);
}
