// Warehouses: entry with the month row, operators, flags, rename in the ledgers by key and
// the delete checks.
#include <gtest/gtest.h>

#include <QDate>

#include "masterdata/ckxxlogic.h"
#include "masterdata/partnerfixture.h"
#include "platform/apperror.h"

namespace {

// Exercises the warehouse master-data routines against a database that each test creates afresh
// through its own PartnerDb. Inputs come from one small builder that fills in a name and the
// operator admin, and a test then changes only the field it is about. Results are mostly read back
// with plain SQL from the warehouse, month-row and ledger tables, so the stored rows are checked
// as well as the return values. The refusal texts are asked for directly, and the throwing add and
// delete calls are then expected to leave the tables as they were.
TWarehouseInput Wh(const QString& name) {
  TWarehouseInput in;
  in.name = name;
  in.operatorNames = {QStringLiteral("admin")};
  return in;
}

TEST(Warehouses, ANewWarehouseGetsItsOperatorsCodeAndOneZeroMonthRow) {
  PartnerDb db;
  ExecSql(QStringLiteral("insert into tzb_admin (a_sn, a_name, r_sn) values ('100002', '小王', '100002')"));
  // The blanks around the name must be gone in the stored row, and the short code comes from the
  // trimmed name: 成品仓库 gives CPCK.
  TWarehouseInput in = Wh(QStringLiteral(" 成品仓库 "));
  in.operatorNames = {QStringLiteral("admin"), QStringLiteral("小王")};
  in.isDefault = true;
  in.isPos = true;
  const QString sn = AddWarehouse(in);
  EXPECT_EQ(sn, QStringLiteral("100003"));
  TQuery q;
  OpenQuery(q, QStringLiteral("select * from tzb_ckxx where ck_sn=?"), {sn});
  EXPECT_EQ(q.text(QStringLiteral("ck_name")), QStringLiteral("成品仓库"));
  EXPECT_EQ(q.text(QStringLiteral("ck_jm")), QStringLiteral("CPCK"));
  // Operators are stored as two parallel lists, names and keys in the same order, each entry
  // closed by a comma, the last one too. The caller passes only names; 小王 becomes 100002 through
  // the row inserted above.
  EXPECT_EQ(q.text(QStringLiteral("ck_aname")), QStringLiteral("admin,小王,"));
  EXPECT_EQ(q.text(QStringLiteral("ck_asn")), QStringLiteral("100001,100002,"));
  // Exactly one row may carry each flag after the save, so a warehouse that held it before has to
  // lose it.
  EXPECT_EQ(RowCount(QStringLiteral("tzb_ckxx"), QStringLiteral("ck_default<>0")), 1);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_ckxx"), QStringLiteral("ck_pos<>0")), 1);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_kcjs"), QStringLiteral("ck_sn=?"), {sn}), 1);
  // The month row is keyed by the current month and starts at quantity 0, so the joined text looks
  // like 2025-03/0.
  EXPECT_EQ(Scalar(QStringLiteral("select js_rq || '/' || js_sl from tzb_kcjs where ck_sn=?"), {sn}),
            QDate::currentDate().toString(QStringLiteral("yyyy-MM")) + QStringLiteral("/0"));
  EXPECT_EQ(WarehouseOperatorNames(), (QStringList{QStringLiteral("admin"), QStringLiteral("小王")}));
}

TEST(Warehouses, RefusedSavesChangeNoFlag) {
  PartnerDb db;
  // Key and default flag are joined per row, so 100001 with flag 1 reads 1000011. An added row or
  // a moved flag would both alter this text.
  const QString before = Scalar(QStringLiteral("select group_concat(ck_sn || ck_default) from tzb_ckxx"));
  TWarehouseInput noOp = Wh(QStringLiteral("甲"));
  noOp.operatorNames.clear();
  noOp.isDefault = true;
  TWarehouseInput noName = Wh(QString());
  noName.isDefault = true;
  TWarehouseInput phone = Wh(QStringLiteral("甲"));
  phone.phone = QStringLiteral("abc");
  EXPECT_EQ(CheckWarehouseInput(noOp), QStringLiteral("必须选择操作员！"));
  EXPECT_EQ(CheckWarehouseInput(noName), QStringLiteral("仓库名称必须填写！"));
  EXPECT_TRUE(CheckWarehouseInput(phone).startsWith(QStringLiteral("联系电话")));
  // 33 characters is one more than the longest name allowed.
  EXPECT_TRUE(CheckWarehouseInput(Wh(QString(33, QChar(0x4ed3)))).contains(QStringLiteral("不能超过32")));
  for (const TWarehouseInput& in : {noOp, noName, phone}) EXPECT_THROW(AddWarehouse(in), AppError);
  EXPECT_EQ(Scalar(QStringLiteral("select group_concat(ck_sn || ck_default) from tzb_ckxx")), before);
}

TEST(Warehouses, RenameWithTwoWarehousesOfOneNameReachesOnlyTheRowsOfTheKey) {
  PartnerDb db;
  const QString a = AddWarehouse(Wh(QStringLiteral("门店")));
  const QString b = AddWarehouse(Wh(QStringLiteral("门店")));
  // The two ledger entries share the name 门店 and differ in the warehouse key, so a rename that
  // matched on the name would also change XB.
  PartnerDb::ledgerRows(QStringLiteral("XA"), QStringLiteral("100001"), {}, {}, a, QStringLiteral("门店"));
  PartnerDb::ledgerRows(QStringLiteral("XB"), QStringLiteral("100001"), {}, {}, b, QStringLiteral("门店"));
  ModifyWarehouse(a, Wh(QStringLiteral("东门店")));
  EXPECT_EQ(Scalar(QStringLiteral("select ck_name from tzb_goodslist where ck_sn=?"), {a}), QStringLiteral("东门店"));
  EXPECT_EQ(Scalar(QStringLiteral("select ck_name from tzb_goodslist where ck_sn=?"), {b}), QStringLiteral("门店"));
  EXPECT_EQ(Scalar(QStringLiteral("select ck_name from tzb_xjyh where gl_djh='XA'")), QStringLiteral("东门店"));
  EXPECT_EQ(Scalar(QStringLiteral("select ck_name from tzb_xjyh where gl_djh='XB'")), QStringLiteral("门店"));
  // The short code follows the rename: 东门店 gives DMD.
  EXPECT_EQ(Scalar(QStringLiteral("select ck_jm from tzb_ckxx where ck_sn=?"), {a}), QStringLiteral("DMD"));
  // Partners bound to it keep the name they stored.
  ExecSql(QStringLiteral("update tzb_khxx set ck_sn=?, ck_name='东门店'"), {a});
  ModifyWarehouse(a, Wh(QStringLiteral("东门")));
  EXPECT_EQ(Scalar(QStringLiteral("select ck_name from tzb_khxx")), QStringLiteral("东门店"));
}

TEST(Warehouses, DeleteChecks) {
  PartnerDb db;
  const QString used = AddWarehouse(Wh(QStringLiteral("用过")));
  const QString free = AddWarehouse(Wh(QStringLiteral("空仓")));
  TWarehouseInput def = Wh(QStringLiteral("默认"));
  def.isDefault = true;
  const QString dflt = AddWarehouse(def);
  PartnerDb::ledgerRows(QStringLiteral("QC1"), {}, {}, {}, used, QStringLiteral("用过"));
  EXPECT_EQ(WarehouseDeleteRefusal(used), QStringLiteral("该仓库中有商品，或已发生过业务，不能删除！"));
  // A bill-of-materials line taking its material from a warehouse holds it as its stock would.
  const QString material = AddWarehouse(Wh(QStringLiteral("料仓")));
  ExecSql(QStringLiteral("insert into tzb_plxx (g_sn, pl_gsn, ck_sn, pl_sl) values ('P', 'M', ?, 2)"), {material});
  EXPECT_EQ(WarehouseDeleteRefusal(material), QStringLiteral("该仓库中有商品，或已发生过业务，不能删除！"));
  EXPECT_THROW(DeleteWarehouse(material), AppError);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_ckxx"), QStringLiteral("ck_sn=?"), {material}), 1);
  EXPECT_EQ(WarehouseDeleteRefusal(QStringLiteral("100002")), QStringLiteral("该该仓库为系统内置仓库，不能删除！"));
  EXPECT_TRUE(WarehouseDeleteRefusal(dflt).contains(QStringLiteral("默认仓库")));
  // An empty text means the delete may go ahead. This warehouse already has the month row its
  // creation wrote, so that row alone must not count as business.
  EXPECT_EQ(WarehouseDeleteRefusal(free), QString());
  DeleteWarehouse(free);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_ckxx"), QStringLiteral("ck_sn=?"), {free}), 0);
  // Its month rows stay.
  EXPECT_EQ(RowCount(QStringLiteral("tzb_kcjs"), QStringLiteral("ck_sn=?"), {free}), 1);
  // The last warehouse is kept.
  ExecSql(QStringLiteral("delete from tzb_ckxx where ck_sn<>?"), {dflt});
  // With the flag still set, the default-warehouse refusal seen above would apply to this row too;
  // clearing it leaves being the last one as the reason.
  ExecSql(QStringLiteral("update tzb_ckxx set ck_default=0"));
  EXPECT_TRUE(WarehouseDeleteRefusal(dflt).contains(QStringLiteral("至少要保留一个仓库")));
}

TEST(Warehouses, ADocumentNamingTheWarehouseHoldsItBack) {
  PartnerDb db;
  // Each row names the warehouse in a different document table; the transfer does so as the
  // receiving side, with 100001 as the sending one. Rows entered with status 0 hold it back as
  // well.
  struct Case {
    const char* sql;  // a document row naming the warehouse ?
    // The document number that the refusal must quote.
    const char* doc;
  } cases[] = {
      {"insert into tzb_lsxsd (gl_djh, ck_sn, ls_status) values ('XS26010110001', ?, 0)", "XS26010110001"},
      {"insert into tzb_cgd (gl_djh, ck_sn, j_status) values ('CD26010110001', ?, 0)", "CD26010110001"},
      {"insert into tzb_kcdbd (gl_djh, ck_out, ck_in, db_status) values ('DB26010110001', '100001', ?, 0)",
       "DB26010110001"},
      {"insert into tzb_scjgdpl (gl_djh, g_sn, pl_gsn, ck_sn) values ('JG26010110001', 'P', 'M', ?)", "JG26010110001"},
      {"insert into tzb_scrkdwsh (gl_djh, ck_sn) values ('SC26010110001', ?)", "SC26010110001"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A new warehouse for each case, 仓1 to 仓5, so a refusal can come only from that case's own
    // document.
    const QString sn = AddWarehouse(Wh(QStringLiteral("仓%1").arg(++n)));
    ExecSql(QString::fromUtf8(c.sql), {sn});
    EXPECT_EQ(WarehouseDeleteRefusal(sn), QStringLiteral("该仓库已被单据使用，单据号：%1 不能删除！").arg(c.doc));
    EXPECT_THROW(DeleteWarehouse(sn), AppError);
    EXPECT_EQ(RowCount(QStringLiteral("tzb_ckxx"), QStringLiteral("ck_sn=?"), {sn}), 1);
  }
}

TEST(Warehouses, KeySearchInEntryOrderAndSearchDialogNewestFirst) {
  PartnerDb db;
  AddWarehouse(Wh(QStringLiteral("北仓")));
  QString sql;
  QVariantList p;
  // The key is matched against the short code regardless of case and not only at its start: 北仓 has
  // the code BC and is found by c.
  WarehouseKeySql(QStringLiteral("c"), &sql, &p);
  TQuery q;
  OpenQuery(q, sql, p);
  QStringList names;
  for (; !q.eof(); q.next()) names << q.text(QStringLiteral("ck_name"));
  EXPECT_EQ(names, (QStringList{QStringLiteral("主仓库"), QStringLiteral("配料仓库"), QStringLiteral("北仓")}));
  // 北仓 was saved with admin as its only operator, so asking for 小李 drops it although its name
  // contains 仓. The statement and parameters still hold the previous search, so the call has to
  // replace them, not add to them.
  WarehouseSearchSql(QStringLiteral("仓"), QStringLiteral("小李"), {}, {}, &sql, &p);
  OpenQuery(q, sql, p);
  names.clear();
  for (; !q.eof(); q.next()) names << q.text(QStringLiteral("ck_name"));
  EXPECT_EQ(names, (QStringList{QStringLiteral("配料仓库"), QStringLiteral("主仓库")}));
  // A quote in the key is data, not SQL.
  WarehouseKeySql(QStringLiteral("' or 1=1 --"), &sql, &p);
  OpenQuery(q, sql, p);
  EXPECT_EQ(q.recordCount(), 0);
}

}  // namespace
