#include "common/testdb.h"

#include "base/datamodule.h"
#include "base/datamodulesync.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <functional>
#include <limits>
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

// A commit costs one flush, also when the program idles between commits as it does between
// two approvals; the log is folded when the program next idles once it outgrows its first
// limit, and inside the commit beyond the second (a batch that never idles), and the commit
// itself stays fully durable.
TEST(DataModule, CommitFlushesOnceAndTheLogIsFoldedWhenTheProgramIdles) {
  syncCount::Install();  // before the connection opens
  TestDb db(false);
  ExecSql("create table t (id INTEGER PRIMARY KEY, a TEXT)");
  ExecSql("insert into t (a) values ('warm')");
  QCoreApplication::processEvents();
  const long before = syncCount::Flushes();
  for (int i = 0; i < 10; ++i) {
    Transaction tx;
    ExecSql("insert into t (a) values (?)", {QString::number(i)});
    ExecSql("update t set a=a||'.' where id=1");
    tx.commit();
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(syncCount::Flushes() - before, 10);

  const QString path = db.dm().databasePath();
  const auto fill = [](int megabytes) {
    Transaction tx;
    for (int i = 0; i < megabytes * 400; ++i) ExecSql("insert into t (a) values (?)", {QString(2500, 'x')});
    tx.commit();
  };
  qint64 size = QFileInfo(path).size();
  fill(12);  // beyond the idle limit, below the other: the commit leaves the log as it is
  EXPECT_LT(QFileInfo(path).size(), size + 1000000);
  QCoreApplication::processEvents();  // the program idles: the log is folded
  EXPECT_GT(QFileInfo(path).size(), size + 11000000);

  size = QFileInfo(path).size();
  fill(40);  // beyond both: folded inside the commit
  EXPECT_GT(QFileInfo(path).size(), size + 39000000);
  EXPECT_EQ(QueryScalar("PRAGMA synchronous"), "2");  // FULL: a posted document survives a power cut
}

// A cursor reads each row as it steps, with the values a static result set would hold; a
// statement it holds open can run again meanwhile (its own result stays right), a cursor left
// early gives its statement back, and an error leaves the statement usable.
TEST(DataModule, CursorReadsRowsInPlace) {
  TestDb db(false);
  ExecSql("create table t (id INTEGER PRIMARY KEY, a TEXT, n NUMERIC, k INTEGER)");
  ExecSql("insert into t (a, n, k) values (?, ?, ?)", {"仓库😀", 2.5, 7});
  ExecSql("insert into t (a, n, k) values (?, ?, ?)", {QVariant(), 1000000.0, QVariant()});
  ExecSql("insert into t (a, n, k) values (?, ?, ?)", {"12.5", QVariant(), 3});
  const QString sql = "select a, n, k from t where id>=? order by id";
  TQuery q;
  OpenQuery(q, sql, {1});
  std::vector<TF_DataModule::TraceEntry> trace;
  db.dm().setTrace(&trace);
  {
    TCursor c(sql, {1});
    int row = 0;
    while (c.next()) {
      SCOPED_TRACE(row);
      ASSERT_EQ(c.columnCount(), 3);
      for (int col = 0; col < 3; ++col) {
        const QVariant want = q.value(row, col);
        EXPECT_EQ(c.value(col), want);
        EXPECT_EQ(c.value(col).typeId(), want.typeId());
        EXPECT_EQ(c.isNull(col), want.isNull());
        EXPECT_EQ(c.text(col), VariantText(want));
      }
      // The same statement run inside the loop has a statement of its own.
      EXPECT_EQ(QueryValue(sql, {3}).toString(), "12.5");
      ++row;
    }
    EXPECT_EQ(row, 3);
    EXPECT_FALSE(c.next());
  }
  {
    TCursor c(sql, {1});
    ASSERT_TRUE(c.next());
    EXPECT_DOUBLE_EQ(c.num(1), 2.5);
    EXPECT_EQ(c.int64(2), 7);
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.num(0), 0.0);  // NULL
    EXPECT_EQ(c.text(1), "1000000");
  }  // left after two rows
  db.dm().setTrace(nullptr);
  ASSERT_GE(trace.size(), 3u);
  EXPECT_EQ(trace.front().rows, -1);  // read to the end
  EXPECT_EQ(trace.back().sql, sql);
  EXPECT_EQ(trace.back().rows, 2);
  EXPECT_EQ(trace.back().params, QVariantList{1});

  const QVariant nullText = QueryValue(sql, {2});  // a NULL text, not "no row"
  EXPECT_TRUE(nullText.isValid() && nullText.isNull());
  EXPECT_EQ(nullText.typeId(), QMetaType::QString);
  EXPECT_FALSE(QueryValue(sql, {9}).isValid());
  EXPECT_THROW(TCursor("select nosuch from t"), DbError);
  EXPECT_THROW(TCursor(sql, {}), DbError);  // a value missing
  TCursor again(sql, {3});
  ASSERT_TRUE(again.next());
  EXPECT_EQ(again.text(0), "12.5");
}

// Texts are bound as UTF-8 the database keeps: characters outside the basic plane count as one,
// and a text compares equal to the same text stored by a statement's own literal.
TEST(DataModule, TextsBindAsTheirCharacters) {
  TestDb db(false);
  const QString t = QString::fromUtf8("商品😀a");
  EXPECT_EQ(QueryValue("select length(?)", {t}).toInt(), 4);
  EXPECT_EQ(QueryValue("select ?=char(21830,21697,128512,97)", {t}).toInt(), 1);
  EXPECT_EQ(QueryScalar("select ?", {t}), t);
  EXPECT_TRUE(QueryValue("select length(?)", {QString()}).isNull());  // a null text binds NULL
  // A statement without result rows still runs through the scalar helpers.
  QueryScalar("create table made_here (id INTEGER PRIMARY KEY)");
  EXPECT_TRUE(TableExists("made_here"));
}

TEST(DataModule, FieldNamesFollowEachNewResult) {
  TestDb db(false);
  ExecSql("create table t (id INTEGER PRIMARY KEY, Name TEXT, b INTEGER)");
  ExecSql("insert into t (Name, b) values ('x', 7)");
  TQuery q;
  OpenQuery(q, "select t.*, b*2 as b, 'z' as NAME from t");
  // Any letter case finds a column; of two columns with one name the first one counts.
  EXPECT_EQ(q.text("name"), "x");
  EXPECT_EQ(q.text("NAME"), "x");
  EXPECT_EQ(q.integer("B"), 7);
  EXPECT_EQ(q.columnIndex("nosuch"), -1);
  // The names of a new result replace those of the last one.
  OpenQuery(q, "select b as name from t");
  EXPECT_EQ(q.integer("Name"), 7);
  EXPECT_FALSE(q.hasField("b"));
  q.setRows({"k"}, {{QVariant(3)}});
  EXPECT_EQ(q.integer("K"), 3);
  EXPECT_FALSE(q.hasField("name"));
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

// No floating-point value that is not a real figure is ever bound, by a write or a read: the
// statement fails, the transaction around it rolls back, and real figures (also a negative one
// just below the bound) still go in.
TEST(DataModule, UnrealFiguresAreRefusedAtBindAndTheTransactionRollsBack) {
  TestDb db(false);
  ExecSql("create table t (id INTEGER PRIMARY KEY, n NUMERIC)");
  ExecSql("insert into t (n) values (?)", {1.5});
  const double inf = std::numeric_limits<double>::infinity();
  for (const double bad : {std::nan(""), inf, -inf, 1e300, -1e15, 1e15}) {
    SCOPED_TRACE(bad);
    try {
      Transaction tx;
      ExecSql("insert into t (n) values (?)", {2.5});
      ExecSql("update t set n=? where id=1", {bad});
      tx.commit();
      FAIL() << "the unreal figure must not be bound";
    } catch (const DbError& e) {
      EXPECT_TRUE(e.message().contains(QStringLiteral("不是有效的数值"))) << e.message().toStdString();
    }
    EXPECT_EQ(db.dm().txDepth, 0);
    EXPECT_EQ(RowCount("t"), 1);
    EXPECT_EQ(QueryNumber("select n from t where id=1"), 1.5);
    EXPECT_THROW(QueryValue("select count(*) from t where n<?", {bad}), DbError);
  }
  ExecSql("update t set n=? where id=1", {-999999999999999.0});
  EXPECT_EQ(QueryNumber("select n from t where id=1"), -999999999999999.0);
  ExecSql("update t set n=? where id=1", {QVariant(QMetaType(QMetaType::Double))});
  EXPECT_EQ(QueryScalar("select n from t where id=1"), "");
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

// A write that waits past the busy timeout for another workstation's lock fails whole, writes
// nothing, and tells the operator in the system's words, once; a read inside another's write
// and every other failure keep working and keep SQLite's text.
TEST(DataModule, AWriteHeldPastTheBusyTimeoutSaysSoInTheSystemsWords) {
  TestDb db(false);
  ExecSql("create table t (id INTEGER PRIMARY KEY, a TEXT)");
  ExecSql("insert into t (a) values ('kept')");
  TF_DataModule& here = db.dm();
  TF_DataModule other(QStringLiteral("tzb.db"), QStringLiteral("other-workstation"));
  here.setBusyTimeout(150);
  const QString busy = QString::fromUtf16(kDatabaseBusyText);
  std::vector<AppError> failures;
  {
    Transaction holding(&other);
    other.run(QStringLiteral("insert into t (a) values ('theirs')"), {}, nullptr, nullptr);
    for (const auto& write : std::vector<std::function<void()>>{
             [] {
               Transaction tx;
               ExecSql("insert into t (a) values ('mine')");
               ExecSql("update t set a='changed'");
               tx.commit();
             },
             [] { ExecSql("update t set a='changed'"); }}) {
      try {
        write();
        ADD_FAILURE() << "the write went through another workstation's lock";
      } catch (const AppError& e) {
        failures.push_back(e);
      }
    }
    EXPECT_EQ(QueryScalar("select group_concat(a) from t"), "kept");  // reads go on meanwhile
  }
  ASSERT_EQ(failures.size(), 2u);
  for (const AppError& e : failures) {
    EXPECT_EQ(e.message(), busy);
    DialogScript shown;
    ApplicationEvents1Exception(e);
    ASSERT_EQ(shown.shown().size(), 1u);
    EXPECT_EQ(shown.shown()[0].text, busy);
  }
  ExecSql("insert into t (a) values ('mine')");  // the lock is gone: the write goes through
  EXPECT_EQ(QueryScalar("select group_concat(a) from (select a from t order by id)"), "kept,mine");
  EXPECT_EQ(SqliteErrorText(1, "no such table: x"), "no such table: x");
  EXPECT_EQ(SqliteErrorText(5 | (2 << 8), "database is locked"), QString::fromUtf16(kDatabaseBusyText));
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
  // The module that failed is not left behind as the current one: the next statement says
  // there is no database instead of running on a module that is gone.
  EXPECT_THROW(ExecSql("select 1"), AppError);
  QFile::remove(dir.file("data/tzb.db"));
  TF_DataModule dm;
  EXPECT_NO_THROW(ExecSql("create table t (a TEXT)"));
}

TEST(DataModule, ReadOnlyFileIsMadeWritable) {
  TempProgramDir dir;
  { TF_DataModule dm; ExecSql("create table t (a TEXT)"); }
  QFile::setPermissions(dir.file("data/tzb.db"), QFile::ReadOwner);
  TF_DataModule dm;
  EXPECT_FALSE(dm.createdNew());
  EXPECT_NO_THROW(ExecSql("insert into t values ('x')"));
}

// Kept statements are dropped and compiled again as thousands of others pass; the ones still
// in use, the repeated ones and the dropped ones must all go on giving their own results.
TEST(DataModule, StatementsStayRightAcrossAFloodOfOthers) {
  TestDb db(false);
  ExecSql("create table t (id INTEGER PRIMARY KEY, n INTEGER)");
  for (int i = 1; i <= 3; ++i) ExecSql("insert into t (n) values (?)", {i * 10});
  TQuery held;
  OpenQuery(held, "select n from t order by id");
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(QueryValue(QStringLiteral("select ?+%1").arg(i), {1}).toInt(), i + 1);
    if (i % 7 == 0) ASSERT_EQ(QueryValue("select n from t where id=?", {i % 3 + 1}).toInt(), (i % 3 + 1) * 10);
    if (i % 500 == 0) ASSERT_EQ(QueryValue(QStringLiteral("select ?+%1").arg(i / 2), {2}).toInt(), i / 2 + 2);
  }
  held.next();
  EXPECT_EQ(held.num("n"), 20);
  EXPECT_EQ(QueryValue("select sum(n) from t").toInt(), 60);
}

// Texts repeated down a column are read once and shared; every cell still reads as its own
// value, whatever stood above it (another text, a number, NULL, an empty text).
TEST(DataModule, RepeatedTextsReadAsTheirOwnValues) {
  TestDb db(false);
  ExecSql("create table t (id INTEGER PRIMARY KEY, a)");  // no affinity: the number stays a number
  const QVariantList values{"仓库", "仓库", "仓", "仓库", 5, "5", QVariant(), "", "", "仓库甲"};
  for (const QVariant& v : values) ExecSql("insert into t (a) values (?)", {v});
  TQuery q;
  OpenQuery(q, "select a from t order by id");
  ASSERT_EQ(q.recordCount(), values.size());
  for (int r = 0; r < q.recordCount(); ++r) {
    SCOPED_TRACE(r);
    const QVariant got = q.value(r, 0);
    EXPECT_EQ(got.isNull(), values[r].isNull());
    EXPECT_EQ(got.toString(), values[r].toString());
    if (!values[r].isNull())
      EXPECT_EQ(got.typeId(), values[r].typeId() == QMetaType::Int ? QMetaType::LongLong : QMetaType::QString);
  }
  // A cell changed through one row's copy leaves the equal cell of the next row alone.
  std::vector<QVariantList> rows = q.rows();
  rows[0][0] = QString("改");
  EXPECT_EQ(rows[1][0].toString(), "仓库");
}

// A kept "select *" names the table's columns as they are when it runs again, whatever
// changed the table since its last run: a column added, the table made again, or another
// connection to the same file altering it.
TEST(DataModule, KeptStatementsSeeTheTableAsItIsNow) {
  struct Case {
    const char* name;
    std::function<void(TestDb&)> change;
    QStringList columns;
  };
  const Case cases[] = {
      {"column added", [](TestDb&) { ExecSql("alter table t add column c TEXT"); }, {"id", "a", "b", "c"}},
      {"table made again",
       [](TestDb&) {
         ExecSql("drop table t");
         ExecSql("create table t (id INTEGER PRIMARY KEY, z TEXT)");
         ExecSql("insert into t (z) values ('x')");
       },
       {"id", "z"}},
      {"another connection",
       [](TestDb& db) {
         TF_DataModule other(QFileInfo(db.dm().databasePath()).fileName(), QStringLiteral("other"));
         TQuery q(&other);
         q.setSql("alter table t add column c TEXT");
         q.exec();
       },
       {"id", "a", "b", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDb db(false);
    ExecSql("create table t (id INTEGER PRIMARY KEY, a TEXT, b TEXT)");
    ExecSql("insert into t (a, b) values ('1', '2')");
    TQuery q;
    for (int i = 0; i < 2; ++i) OpenQuery(q, "select * from t");  // kept, and run from the cache
    ASSERT_EQ(q.columns(), QStringList({"id", "a", "b"}));
    c.change(db);
    OpenQuery(q, "select * from t");
    EXPECT_EQ(q.columns(), c.columns);
    EXPECT_EQ(q.fieldCount(), c.columns.size());
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.rows().front().size(), c.columns.size());
  }
}

// The statements' rounding (qw_round) is the books' one: halves away from zero on either side,
// where SQLite's own round() takes -100.005 (stored as -100.00499...) to -100.0 when nudged
// up by 1e-9 as the statements used to be. Positive figures round as before.
TEST(DataModule, StatementsRoundHalvesAwayFromZeroAsTheBooksDo) {
  TestDb db(false);
  const struct {
    double value;
    int decimals;
    double rounded;
  } cases[] = {{100.005, 2, 100.01},  {-100.005, 2, -100.01}, {1.005, 2, 1.01},      {-1.005, 2, -1.01},
               {-0.004, 2, 0},        {2.5, 0, 3},            {-2.5, 0, -3},         {12.3456, 3, 12.346},
               {-12.3454, 3, -12.345}, {7, 2, 7},             {0.125, 2, 0.13},      {-0.125, 2, -0.13}};
  for (const auto& c : cases) {
    const QVariant r = QueryValue("select qw_round(?, ?)", {c.value, c.decimals});
    EXPECT_DOUBLE_EQ(r.toDouble(), c.rounded) << c.value << " at " << c.decimals;
    if (c.rounded == 0) EXPECT_FALSE(std::signbit(r.toDouble())) << "no negative zero for " << c.value;
    if (c.value > 0)  // a positive figure rounds as the nudged SQL rounding did
      EXPECT_DOUBLE_EQ(QueryValue("select round(? + 0.000000001, ?)", {c.value, c.decimals}).toDouble(), c.rounded);
  }
  EXPECT_TRUE(QueryValue("select qw_round(null, 2)").isNull());
  EXPECT_DOUBLE_EQ(QueryValue("select qw_round(-3.5)").toDouble(), -4);
}
