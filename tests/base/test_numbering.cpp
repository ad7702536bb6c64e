/*
 * Checks how document numbers, serials, class codes and goods codes are drawn from what the tables
 * already hold, plus the small SQL helpers used around them. Tests write rows, ask for the next
 * number and compare it; drawing alone stores nothing, so a number stays available until a row
 * with it is written. Two tests therefore open a second data module on the same database file and
 * switch the global F_DataModule between the two, to show how a clash is settled at saving or
 * prevented at drawing. Limits such as a full day or a full level must end in AppError.
 */
#include "base/datamodule.h"
#include "base/numbering.h"
#include "base/sessionfixture.h"
#include "base/sqlname.h"
#include "platform/apperror.h"

class NumberingTest : public SessionDbTest {
protected:
  // Writes one document line under an operator's name. The table name cannot be bound, so it is
  // formatted into the statement; the values are bound.
  static void Line(const QString& table, const QString& number, const QString& who = "admin") {
    ExecSql(QString("insert into %1 (gl_djh, a_name) values (?, ?)").arg(table), {number, who});
  }
  static void Goods(const QString& sn) {
    ExecSql("insert into tzb_goods (g_sn, g_name, dw_name) values (?, ?, '个')", {sn, "商品" + sn});
  }
};

TEST_F(NumberingTest, DocNoStartsAt10001PerPrefixAndDay) {
  // A number is the prefix, the date as yyMMdd and a five-digit counter: XS + 250105 + 10001. A
  // time of day after the date is ignored.
  EXPECT_EQ(NextDocNo("tzb_lsxssp", "gl_djh", "XS", "2025-01-05"), "XS25010510001");
  EXPECT_EQ(NextDocNo("tzb_lsxssp", "gl_djh", "XS", "2025-01-05 14:30:00"), "XS25010510001");
  Line("tzb_lsxssp", "XS25010510001");
  EXPECT_EQ(NextDocNo("tzb_lsxssp", "gl_djh", "XS", "2025-01-05"), "XS25010510002");
  // Another day, another prefix and numbers of another table do not count.
  Line("tzb_lsxssp", "XS25010610050");
  Line("tzb_xsthsp", "XT25010510033");
  EXPECT_EQ(NextDocNo("tzb_lsxssp", "gl_djh", "XS", "2025-01-05"), "XS25010510002");
  // The 10033 written above now counts, because table, prefix and day all match.
  EXPECT_EQ(NextDocNo("tzb_xsthsp", "gl_djh", "XT", "2025-01-05"), "XT25010510034");
  EXPECT_EQ(NextDocNo("tzb_xsthsp", "gl_djh", "XT", "2025-01-06"), "XT25010610001");
}

TEST_F(NumberingTest, SalesNumbersAlsoCountTheTillsTables) {
  // The greatest counter over both tables wins: 10007 here and 10012 at the till give 10013.
  Line("tzb_lsxssp", "XS25010510007");
  Line("tzb_posxssp", "XS25010510012");
  EXPECT_EQ(NextDocNo("tzb_lsxssp", "gl_djh", "XS", "2025-01-05"), "XS25010510013");
  Line("tzb_lsxssptemp", "XS25010510020");
  EXPECT_EQ(NextDocNo("tzb_lsxssp", "gl_djh", "XS", "2025-01-05"), "XS25010510021");
  // A return number counts the till's open returns, not its sales; other kinds ignore the till.
  EXPECT_EQ(NextDocNo("tzb_xsthsp", "gl_djh", "XT", "2025-01-05"), "XT25010510001");
  // The till's staging table holds both kinds, told apart by prefix. The XS row 10020 did not
  // affect the return number above, but this XT row does.
  Line("tzb_lsxssptemp", "XT25010510004");
  EXPECT_EQ(NextDocNo("tzb_xsthd", "gl_djh", "XT", "2025-01-05"), "XT25010510005");
  EXPECT_EQ(NextDocNo("tzb_thd", "gl_djh", "CT", "2025-01-05"), "CT25010510001");
}

TEST_F(NumberingTest, ReceivableNumbersTakeTheGreaterOfBothLedgers) {
  // The two ledgers share one number range: 10004 and 10009 give 10010, and once the first ledger
  // leads with 10015 the next is 10016.
  ExecSql("insert into tzb_ysyfk (gl_djh) values ('YS25010510004')");
  ExecSql("insert into tzb_ysyfk_dj (gl_djh) values ('YS25010510009')");
  EXPECT_EQ(NextDocNo("tzb_ysyfk", "gl_djh", "YS", "2025-01-05"), "YS25010510010");
  ExecSql("insert into tzb_ysyfk (gl_djh) values ('YS25010510015')");
  EXPECT_EQ(NextDocNo("tzb_ysyfk", "gl_djh", "YS", "2025-01-05"), "YS25010510016");
}

TEST_F(NumberingTest, ShortCountersBadDatesAndAFullDay) {
  // Counter 00003 lies below the starting value, so the next number is 10001 and not 00004.
  Line("tzb_lsxssp", "XS25010500003");
  EXPECT_EQ(NextDocNo("tzb_lsxssp", "gl_djh", "XS", "2025-01-05"), "XS25010510001");
  // Only a date beginning as yyyy-MM-dd can be turned into the yyMMdd part; other forms and an
  // empty text are refused.
  EXPECT_THROW(NextDocNo("tzb_lsxssp", "gl_djh", "XS", "05/01/2025"), AppError);
  EXPECT_THROW(NextDocNo("tzb_lsxssp", "gl_djh", "XS", ""), AppError);
  // After 99999 a sixth digit would be needed, which would break the fixed length, so the day
  // counts as full.
  Line("tzb_lsxssp", "XS25010599999");
  EXPECT_THROW(NextDocNo("tzb_lsxssp", "gl_djh", "XS", "2025-01-05"), AppError);
  // A counter that is not a number raises an error instead of silently starting again at 10001.
  Line("tzb_lsxssp", "XS250106ABCDE");
  EXPECT_THROW(NextDocNo("tzb_lsxssp", "gl_djh", "XS", "2025-01-06"), AppError);
}

TEST_F(NumberingTest, IsDocNoTakenLooksAtOtherOperatorsAndTheTill) {
  const QString n = "XD25010510001";
  EXPECT_FALSE(IsDocNoTaken("tzb_xssp", "gl_djh", n));
  Line("tzb_xssp", n, "admin");
  EXPECT_FALSE(IsDocNoTaken("tzb_xssp", "gl_djh", n));  // only mine
  Line("tzb_xssp", n, "clerk");
  EXPECT_TRUE(IsDocNoTaken("tzb_xssp", "gl_djh", n));   // mine and another's
  ExecSql("delete from tzb_xssp where a_name='admin'");
  EXPECT_TRUE(IsDocNoTaken("tzb_xssp", "gl_djh", n));   // another's only
  // A plain a_name <> 'admin' is NULL in SQL for such a row and would miss it, so NULL needs its
  // own handling.
  ExecSql("update tzb_xssp set a_name = NULL");
  Line("tzb_xssp", n, "admin");
  EXPECT_TRUE(IsDocNoTaken("tzb_xssp", "gl_djh", n));   // a row of nobody is not mine

  const QString xs = "XS25010510001";
  Line("tzb_lsxssp", xs, "admin");
  EXPECT_FALSE(IsDocNoTaken("tzb_lsxssp", "gl_djh", xs));
  Line("tzb_posxssp", xs, "admin");  // the till used it, whoever it was
  EXPECT_TRUE(IsDocNoTaken("tzb_lsxssp", "gl_djh", xs));
  ExecSql("delete from tzb_posxssp");
  // For this prefix a row in the staging table is enough, even under the same operator and with
  // the other till table empty.
  Line("tzb_lsxssptemp", xs, "admin");
  EXPECT_TRUE(IsDocNoTaken("tzb_lsxssp", "gl_djh", xs));
  // The till's open return, staged under the operator's own name.
  const QString xt = "XT25010510001";
  Line("tzb_xsthsp", xt, "admin");
  EXPECT_FALSE(IsDocNoTaken("tzb_xsthsp", "gl_djh", xt));
  Line("tzb_lsxssptemp", xt, "admin");
  EXPECT_TRUE(IsDocNoTaken("tzb_xsthsp", "gl_djh", xt));
}

TEST_F(NumberingTest, NextSerialCountsOnFromTheGreatest) {
  ExecSql("delete from tzb_zone");
  EXPECT_EQ(NextSerial("tzb_zone", "z_sn"), "100001");
  // The greatest value counts, not the last one written or the first gap: 100041 gives 100042
  // although 100007 was inserted after it.
  ExecSql("insert into tzb_zone (z_sn, z_name) values ('100041', 'a'), ('100007', 'b')");
  EXPECT_EQ(NextSerial("tzb_zone", "z_sn"), "100042");
  ExecSql("insert into tzb_zone (z_sn, z_name) values ('999999', 'c')");
  EXPECT_EQ(NextSerial("tzb_zone", "z_sn"), "1000000");
  // Compared as text '999999' is greater than '1000000', and the same serial would come out again.
  // The comparison has to be numeric.
  ExecSql("insert into tzb_zone (z_sn, z_name) values ('1000000', 'd')");
  EXPECT_EQ(NextSerial("tzb_zone", "z_sn"), "1000001");  // not 1000000 again
  // One value that is not a number makes the next serial undecidable, so the call throws.
  ExecSql("insert into tzb_zone (z_sn, z_name) values ('X200000', 'e')");
  EXPECT_THROW(NextSerial("tzb_zone", "z_sn"), AppError);
}

// A top-level code has four digits from 1000 on, and each further level appends three digits from
// 100 on to the parent's code. NextGoodsClassSn() takes the class that needs a code, finds its
// parent through the table and only returns the result, so the test stores each code itself before
// it asks for the next sibling.
TEST_F(NumberingTest, GoodsClassCodesFollowTheTree) {
  ExecSql("delete from tzb_goodsclass where gc_key <> 1");
  // An empty sn is stored as NULL, which stands for a class still waiting for its code.
  auto addClass = [](int key, int parent, const QString& sn) {
    ExecSql("insert into tzb_goodsclass (gc_name, gc_key, gc_pid, gc_cid, gc_sn) values (?, ?, ?, ?, ?)",
            {QString("类%1").arg(key), key, parent, key, sn.isEmpty() ? QVariant() : QVariant(sn)});
  };
  addClass(10, 1, {});
  EXPECT_EQ(NextGoodsClassSn(10), "1000");
  ExecSql("update tzb_goodsclass set gc_sn='1000' where gc_key=10");
  addClass(11, 1, {});
  EXPECT_EQ(NextGoodsClassSn(11), "1001");
  ExecSql("update tzb_goodsclass set gc_sn='1001' where gc_key=11");

  addClass(12, 10, {});
  // Class 12 lies under class 10 with code 1000, so its code is 1000 + 100; the child of 12
  // further down becomes 1000100 + 100.
  EXPECT_EQ(NextGoodsClassSn(12), "1000100");
  ExecSql("update tzb_goodsclass set gc_sn='1000100' where gc_key=12");
  addClass(13, 10, {});
  EXPECT_EQ(NextGoodsClassSn(13), "1000101");
  addClass(14, 12, {});
  EXPECT_EQ(NextGoodsClassSn(14), "1000100100");
  // Children of another parent and grandchildren do not count.
  EXPECT_EQ(NextGoodsClassSn(13), "1000101");

  // 999 is the last three-digit step. Adding one would give 1002000, which no longer begins with
  // the parent's 1001.
  addClass(15, 11, "1001999");
  addClass(16, 11, {});
  EXPECT_THROW(NextGoodsClassSn(16), AppError);  // level full
  EXPECT_THROW(NextGoodsClassSn(99), AppError);  // no such class
}

TEST_F(NumberingTest, GoodsCodesCountWithinTheirPrefix) {
  // Codes have eight digits: the prefix, zeros and a counter from 1. A long prefix is cut to seven
  // digits so that one remains for the counter, as 123456789 becomes 1234567 + 1.
  EXPECT_EQ(NextGoodsSn("1"), "10000001");
  EXPECT_EQ(NextGoodsSn("15"), "15000001");
  EXPECT_EQ(NextGoodsSn("1000100"), "10001001");
  EXPECT_EQ(NextGoodsSn("123456789"), "12345671");
  Goods("10000001");
  EXPECT_EQ(NextGoodsSn("1"), "10000002");
  // With 10000009 as the greatest valid code the next is 10000010, so the gap from 10000002 to
  // 10000008 stays open.
  Goods("10000009");
  Goods("100ABC12");  // not numeric: ignored
  Goods("2000001");   // another prefix
  EXPECT_EQ(NextGoodsSn("100"), "10000010");

  // The counter runs into the next prefix and continues that prefix's codes.
  Goods("10099999");
  EXPECT_EQ(NextGoodsSn("100"), "10100001");
  Goods("10100004");
  EXPECT_EQ(NextGoodsSn("100"), "10100005");
}

TEST_F(NumberingTest, EnsureSecondUnitTakesTheFirstExtraUnitOrTheBaseUnit) {
  Goods("10000001");
  Goods("10000002");
  // The first row has factor 0 and must be passed over. Of the two usable units the one written
  // first, 箱 with 12, is taken.
  ExecSql("insert into tzb_goodsdw (g_sn, dw_name, g_zhxs) values ('10000002', '包', 0), ('10000002', '箱', 12), "
          "('10000002', '托', 240)");
  EnsureSecondUnit("10000001");
  EnsureSecondUnit("10000002");
  // Without extra units the base unit is entered as second unit with factor 1.
  EXPECT_EQ(QueryScalar("select dw_name2 || '/' || g_zhxs from tzb_goods where g_sn='10000001'"), "个/1");
  EXPECT_EQ(QueryScalar("select dw_name2 || '/' || g_zhxs from tzb_goods where g_sn='10000002'"), "箱/12");
}

TEST_F(NumberingTest, ExistenceQuestionsBindTheirValues) {
  ExecSql("insert into tzb_khxx (kh_sn, kh_name, kh_tele) values ('200001', 'O''Neil', '')");
  EXPECT_TRUE(ValueExists("tzb_khxx", "kh_name", "O'Neil"));
  // Bound as a value, the quote and the "or" are only part of the name searched for, so nothing
  // matches.
  EXPECT_FALSE(ValueExists("tzb_khxx", "kh_name", "x' or '1'='1"));
  EXPECT_EQ(FirstIdWhere("tzb_khxx", "kh_sn", "200001"),
            QueryScalar("select max(id) from tzb_khxx"));
  EXPECT_EQ(FirstIdWhere("tzb_khxx", "kh_sn", "999999"), "");
  // A matching row whose selected column is empty does not count.
  EXPECT_FALSE(RecordExists("tzb_khxx", "kh_tele", "where kh_sn=?", {"200001"}));
  EXPECT_TRUE(RecordExists("tzb_khxx", "kh_name", "where kh_sn=?", {"200001"}));
  // Table and column names go into the statement as text, so they must pass as plain identifiers.
  EXPECT_THROW(ValueExists("tzb_khxx; drop table tzb_goods", "kh_sn", "1"), AppError);
  // The field id is found only when field name and table name both match.
  ExecSql("insert into tzb_import (i_fieldid, i_fieldname, i_tablename) values ('7', 'g_name', 'tzb_goods')");
  EXPECT_EQ(GetImportFieldId("g_name", "tzb_goods"), "7");
  EXPECT_EQ(GetImportFieldId("g_name", "tzb_khxx"), "");
}

// Two programs on one database file: each draws the same number before either writes.
TEST_F(NumberingTest, TwoProgramsNeverKeepTheSameNumber) {
  TF_DataModule& dm1 = db.dm();
  TF_DataModule dm2("tzb.db", "second");
  // Plays one of the two programs: the database functions work through F_DataModule, and the
  // operator's name decides which lines count as his own.
  auto as = [&](TF_DataModule& dm, const char* who) {
    F_DataModule = &dm;
    Session().CurOperatorName = who;
  };
  const QString day = "2025-01-05";

  as(dm1, "admin");
  const QString n1 = NextDocNo("tzb_lsxssp", "gl_djh", "XS", day);
  as(dm2, "clerk");
  const QString n2 = NextDocNo("tzb_lsxssp", "gl_djh", "XS", day);
  ASSERT_EQ(n1, n2);  // the race the save must settle
  as(dm1, "admin");
  // Admin has two lines and clerk one under the same number, so the counts at the end show whether
  // all lines moved with their document.
  Line("tzb_lsxssp", n1, "admin");
  Line("tzb_lsxssp", n1, "admin");
  as(dm2, "clerk");
  Line("tzb_lsxssp", n2, "clerk");

  // Checking the number, moving the lines and writing the document share one transaction.
  // EnsureDocNoFree() must come before the insert, and its return value must be used from then on,
  // because it can differ from the number drawn.
  auto save = [&](const QString& number) {
    Transaction tx;
    const QString kept = EnsureDocNoFree("tzb_lsxssp", "gl_djh", number, day, "tzb_lsxsd");
    ExecSql("insert into tzb_lsxsd (gl_djh, a_name) values (?, ?)", {kept, Session().CurOperatorName});
    tx.commit();
    return kept;
  };
  as(dm1, "admin");
  // The first save finds no document under the number. The second meets the one just written and
  // has to move to another number.
  const QString saved1 = save(n1);
  as(dm2, "clerk");
  const QString saved2 = save(n2);

  EXPECT_NE(saved1, saved2);
  EXPECT_EQ(RowCount("tzb_lsxsd"), 2);
  EXPECT_EQ(RowCount("tzb_lsxsd", "gl_djh=?", {saved1}), 1);
  // Every line stands under its own operator's document.
  EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh=? and a_name='admin'", {saved1}), 2);
  EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh=? and a_name='clerk'", {saved2}), 1);
  EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh=? and a_name<>'admin'", {saved1}), 0);

  // Two programs under one operator name: the saved document's lines and the new draft
  // cannot be told apart, so the save is refused and nothing moves.
  as(dm1, "clerk");
  // This adds a draft line to the clerk's saved document, so two lines now stand under saved2 with
  // the same name.
  Line("tzb_lsxssp", saved2, "clerk");
  EXPECT_THROW(save(saved2), AppError);
  EXPECT_EQ(RowCount("tzb_lsxssp", "gl_djh=? and a_name='clerk'", {saved2}), 2);
  EXPECT_EQ(RowCount("tzb_lsxsd"), 2);
  // dm2 is destroyed at the end of this test, so the global pointer must go back to the fixture's
  // module first.
  F_DataModule = &dm1;
}

TEST_F(NumberingTest, ReservedNumbersAreWrittenBeforeAnyoneElseCanDraw) {
  TF_DataModule& dm1 = db.dm();
  TF_DataModule dm2("tzb.db", "second");
  // Shortens the second connection's wait for a lock to 50 ms, so the refused attempt below ends
  // quickly.
  dm2.run("PRAGMA busy_timeout = 50", {}, nullptr, nullptr);
  const QString day = "2025-01-05";
  // The row written here is what the next draw counts, so the callback has to store the number it
  // receives.
  auto writeLine = [](const QString& n) { Line("tzb_cksp", n, Session().CurOperatorName); };

  F_DataModule = &dm1;
  // ReserveDocNo() draws the number and calls writeLine with it before another connection can
  // draw. The second module therefore gets 10002, unlike the plain NextDocNo() calls in the test
  // above.
  const QString a = ReserveDocNo("tzb_cksp", "gl_djh", "CK", day, writeLine);
  F_DataModule = &dm2;
  const QString b = ReserveDocNo("tzb_cksp", "gl_djh", "CK", day, writeLine);
  EXPECT_EQ(a, "CK25010510001");
  EXPECT_EQ(b, "CK25010510002");

  // The other program tries to draw while the first one stands between drawing and
  // writing: it cannot (it waits, and here gives up) instead of drawing the same number.
  F_DataModule = &dm1;
  bool otherRefused = false;
  const QString c = ReserveDocNo("tzb_cksp", "gl_djh", "CK", day, [&](const QString& n) {
    F_DataModule = &dm2;
    try {
      ReserveDocNo("tzb_cksp", "gl_djh", "CK", day, writeLine);
    } catch (const AppError&) {
      otherRefused = true;
    }
    // The pointer is set back before writing, so the line goes through the connection that made
    // the reservation.
    F_DataModule = &dm1;
    writeLine(n);
  });
  EXPECT_TRUE(otherRefused);
  // The refused attempt used up no number: 10003 follows directly on 10002.
  EXPECT_EQ(c, "CK25010510003");
  F_DataModule = &dm2;
  // Once the first reservation is over, the second connection can draw again and continues with
  // 10004.
  EXPECT_EQ(ReserveDocNo("tzb_cksp", "gl_djh", "CK", day, writeLine), "CK25010510004");
  F_DataModule = &dm1;
  EXPECT_EQ(RowCount("tzb_cksp"), 4);
  EXPECT_EQ(QueryScalar("select count(distinct gl_djh) from tzb_cksp"), "4");
}

TEST(SqlNames, OnlyPlainIdentifiersPass) {
  EXPECT_EQ(SqlName("tzb_goods"), "tzb_goods");
  EXPECT_EQ(SqlName("a.kh_sn"), "a.kh_sn");
  // At most one dot is allowed, for table and column, and a name may not begin with a digit.
  for (const char* bad : {"", "tzb goods", "x;drop", "a'b", "1abc", "a.b.c"})
    EXPECT_THROW(SqlName(bad), AppError) << bad;
  EXPECT_EQ(SqlOrderBy("id desc, kh_sn"), "id desc, kh_sn");
  EXPECT_THROW(SqlOrderBy("id; delete from t"), AppError);
}

// Search text holding LIKE's own characters finds those characters, not everything.
TEST_F(NumberingTest, LikeHelpersMatchTypedTextAsText) {
  // %, _ and the backslash each get a backslash in front, and only the outer % signs act as
  // wildcards.
  EXPECT_EQ(LikeContains("50%_\\"), "%50\\%\\_\\\\%");
  EXPECT_EQ(LikeStartsWith("a_"), "a\\_%");
  for (const char* name : {"五折50%", "a_b", "aXb", "c\\d", "ABC"})
    ExecSql("insert into tzb_goods (g_sn, g_name, dw_name) values (?, ?, '个')", {QString::fromUtf8(name), QString::fromUtf8(name)});
  auto find = [](const QString& text) {
    QStringList names;
    TQuery q;
    // The condition covers two columns and has a placeholder for each, so the pattern is passed
    // twice.
    OpenQuery(q, "select g_name from tzb_goods where " + LikeAnyCond({"g_name", "g_sn"}) + " order by g_name",
              {LikeContains(text), LikeContains(text)});
    for (; !q.eof(); q.next()) names << q.text("g_name");
    return names;
  };
  EXPECT_EQ(find("%"), QStringList{"五折50%"});
  // As a wildcard _ would match any character and return every name, aXb included.
  EXPECT_EQ(find("_"), QStringList{"a_b"});
  EXPECT_EQ(find("\\"), QStringList{"c\\d"});
  EXPECT_EQ(find("abc"), QStringList{"ABC"});  // Latin letters still without regard to case
  EXPECT_EQ(find("%%").size(), 0);
}

TEST_F(NumberingTest, NewAndRenamedClassesGetCodeAndShortCode) {
  // Only name, key and parent are given; code, short code and gc_cid are left for
  // CompleteNewGoodsClass() to fill in.
  ExecSql("insert into tzb_goodsclass (gc_name, gc_key, gc_pid) values ('饮料', 20, 2)");
  const qint64 id = QueryScalar("select id from tzb_goodsclass where gc_key=20").toLongLong();
  EXPECT_EQ(CompleteNewGoodsClass(id), "1000100");  // first child of the default class 1000
  EXPECT_EQ(QueryScalar("select gc_sn || ' ' || gc_jm || ' ' || gc_cid from tzb_goodsclass where id=?", {id}),
            "1000100 YL 20");
  // Renaming must renew the short code too, here from YL to CY, or a search by initials would go
  // by the old name.
  RenameGoodsClass(id, "茶饮");
  EXPECT_EQ(QueryScalar("select gc_name || ' ' || gc_jm from tzb_goodsclass where id=?", {id}), "茶饮 CY");
}
