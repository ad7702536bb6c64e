#include "common/testdb.h"

#include "base/datamodule.h"
#include "platform/apperror.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(DataModule, QueryScalarNoRowAndNull) {
  TestDb db(false);
  ExecSql("create table t (id INTEGER PRIMARY KEY, a TEXT, n NUMERIC)");
  EXPECT_EQ(QueryScalar("select a from t where id=?", {1}), "");
  ExecSql("insert into t (id, a, n) values (?, ?, ?)", {1, QVariant(), 2.5});
  EXPECT_EQ(QueryScalar("select a from t where id=?", {1}), "");
  EXPECT_EQ(QueryScalar("select n from t where id=?", {1}), "2.5");
  ExecSql("update t set n=? where id=?", {1000000.0, 1});
  EXPECT_EQ(QueryScalar("select n from t"), "1000000");
}

TEST(DataModule, BoundValuesAreNeverSql) {
  TestDb db(false);
  ExecSql("create table t (id INTEGER PRIMARY KEY, a TEXT)");
  const QString evil = "x'); drop table t; --";
  ExecSql("insert into t (a) values (?)", {evil});
  EXPECT_EQ(QueryScalar("select a from t"), evil);
  EXPECT_TRUE(TableExists("t"));
}

TEST(DataModule, DropTableIfExists) {
  TestDb db(false);
  EXPECT_NO_THROW(DropTableIfExists("tzb_missing"));
  ExecSql("create table tzb_x (id INTEGER PRIMARY KEY)");
  EXPECT_TRUE(TableExists("tzb_x"));
  DropTableIfExists("tzb_x");
  EXPECT_FALSE(TableExists("tzb_x"));
  EXPECT_NO_THROW(DropIndexIfExists("idx_missing", "tzb_x"));
}

TEST(DataModule, StaticResultSetReadsByFieldName) {
  TestDb db(false);
  ExecSql("create table t (id INTEGER PRIMARY KEY, a TEXT, b INTEGER)");
  for (int i = 1; i <= 3; ++i) ExecSql("insert into t (a, b) values (?, ?)", {QString("r%1").arg(i), i});
  TQuery& q = OpenSelect("select a, b from t order by id");
  EXPECT_EQ(q.recordCount(), 3);
  QStringList seen;
  for (q.first(); !q.eof(); q.next()) seen << q.text("A") + ":" + QString::number(q.integer("b"));
  EXPECT_EQ(seen, QStringList({"r1:1", "r2:2", "r3:3"}));
  EXPECT_THROW(q.field("nosuch"), AppError);
}

TEST(DataModule, TransactionRollsBackOnErrorAndNestedJoins) {
  TestDb db(false);
  ExecSql("create table t (id INTEGER PRIMARY KEY, a TEXT)");
  try {
    Transaction tx;
    ExecSql("insert into t (a) values ('one')");
    {
      Transaction inner;
      ExecSql("insert into t (a) values ('two')");
      inner.commit();
    }
    ExecSql("insert into nosuch (a) values ('three')");
    tx.commit();
    FAIL() << "the bad statement must throw";
  } catch (const DbError&) {
  }
  EXPECT_EQ(RowCount("t"), 0);

  // An inner guard left without commit dooms the outer transaction.
  Transaction outer;
  ExecSql("insert into t (a) values ('x')");
  { Transaction inner; }
  EXPECT_THROW(outer.commit(), AppError);
  EXPECT_EQ(RowCount("t"), 0);
  EXPECT_EQ(db.dm().txDepth, 0);
}

TEST(DataModule, ExceptionHandlerBranches) {
  TestDb db(false);
  int ended = -1;
  SetEndProgramHandler([&](int code) { ended = code; });
  {
    DialogScript s;
    ApplicationEvents1Exception(AppError("No Such Table: TZB_X"));
    EXPECT_EQ(ended, -1);
    ASSERT_EQ(s.shown().size(), 1u);
    EXPECT_EQ(s.shown()[0].text, "no such table: tzb_x");
    EXPECT_EQ(s.shown()[0].caption, "系统提示");
  }
  {
    DialogScript s;
    EXPECT_THROW(ApplicationEvents1Exception(AppError("cannot open C:/X/DATA/TZB.DB")), ProgramEndedException);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(s.lastText(), "数据库格式不可识别！\r\n\r\n系统将退出！");
  }
  SetEndProgramHandler(nullptr);
}

TEST(DataModule, DamagedDatabaseFileNamesTheFile) {
  TempProgramDir dir;
  QDir().mkpath(dir.file("data"));
  QFile f(dir.file("data/tzb.db"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(4096, 'x'));
  f.close();
  try {
    TF_DataModule dm;
    FAIL() << "a damaged file must not open";
  } catch (const AppError& e) {
    EXPECT_TRUE(e.message().contains("tzb.db"));
  }
}

TEST(DataModule, ReadOnlyFileIsMadeWritable) {
  TempProgramDir dir;
  { TF_DataModule dm; ExecSql("create table t (a TEXT)"); }
  QFile::setPermissions(dir.file("data/tzb.db"), QFile::ReadOwner);
  TF_DataModule dm;
  EXPECT_FALSE(dm.createdNew());
  EXPECT_NO_THROW(ExecSql("insert into t values ('x')"));
}
