// The goods list: query, search, sort, footer, delete probe, forbidding, class change and prints.
#include "base/datamodule.h"
#include "base/session.h"
#include "common/testdb.h"
#include "goodsfixture.h"
#include "ledger/ledgercheck.h"
#include "ledger/stockpost.h"
#include "masterdata/goodsbatch.h"
#include "masterdata/goodslistsource.h"
#include "masterdata/spxxgllogic.h"
#include "platform/apperror.h"

#include <gtest/gtest.h>

namespace {

class GoodsListTest : public GoodsDbTest {
protected:
  void SetUp() override {
    ExecSql("insert into tzb_goodsclass (gc_key, gc_pid, gc_cid, gc_sn, gc_name) values (3, 2, 3, '1000100', '子类')");
    GoodsInput a = Input("B200", "扳手");
    a.sj = "9";
    a.kc = "4";
    a.jj = "1";
    AddGoods(a);
    GoodsInput b = Input("A100", "螺丝刀");
    b.sj = "12";
    b.color = "红色";
    b.classSn = "1000100";
    b.classKey = 3;
    AddGoods(b);
    GoodsInput c = Input("C300", "钳子");
    c.sj = "3";
    c.kc = "6";
    c.jj = "1";
    AddGoods(c);
  }
  static QStringList Codes(const GoodsListFilter& f) {
    const GoodsListRows r = LoadGoodsList(f);
    const int col = r.fields.indexOf("g_sn");
    QStringList out;
    for (const auto& row : r.rows) out << row.at(col).toString();
    return out;
  }
};

TEST_F(GoodsListTest, SearchClassAndForbidden) {
  GoodsListFilter f;
  EXPECT_EQ(Codes(f), (QStringList{"A100", "B200", "C300"}));
  f.search = " lsd ";  // pinyin initials, any letter case
  EXPECT_EQ(Codes(f), QStringList{"A100"});
  f.search = "%";      // a wildcard is text
  EXPECT_TRUE(Codes(f).isEmpty());
  f.search = "红";
  EXPECT_EQ(Codes(f), QStringList{"A100"});
  f.search.clear();
  f.classSn = "1000100";
  EXPECT_EQ(Codes(f), QStringList{"A100"});
  f.classSn = "1000";
  EXPECT_EQ(Codes(f).size(), 3);

  SetGoodsForbidden("C300", true);
  f.classSn.clear();
  EXPECT_EQ(Codes(f), (QStringList{"A100", "B200"}));
  f.showForbidden = true;
  EXPECT_EQ(Codes(f), (QStringList{"00000000", "A100", "B200", "C300"}));
  // The built-in goods can be forbidden but never allowed again.
  SetGoodsForbidden("00000000", false);
  EXPECT_EQ(QueryScalar("select g_jy from tzb_goods where g_sn = '00000000'"), "1");
  FlipGoodsForbidden({QueryScalar("select id from tzb_goods where g_sn = '00000000'").toLongLong(),
                      QueryScalar("select id from tzb_goods where g_sn = 'C300'").toLongLong()});
  EXPECT_EQ(QueryScalar("select g_jy from tzb_goods where g_sn = '00000000'"), "1");
  EXPECT_EQ(QueryScalar("select g_jy from tzb_goods where g_sn = 'C300'"), "0");
}

TEST_F(GoodsListTest, SortingFromAFixedList) {
  GoodsListFilter f;
  f.sortField = "g_sj";
  EXPECT_EQ(Codes(f), (QStringList{"C300", "B200", "A100"}));
  f.descending = true;
  EXPECT_EQ(Codes(f), (QStringList{"A100", "B200", "C300"}));
  f.sortField = "fzkc";
  EXPECT_EQ(Codes(f).first(), "C300");
  f.sortField = "g_sj; drop table tzb_goods";
  EXPECT_THROW(Codes(f), AppError);
  f.sortField = "id";
  EXPECT_THROW(Codes(f), AppError);
  // Without a sorted column the statement has no ordering clause.
  f.sortField.clear();
  f.defaultOrder = false;
  QVariantList p;
  EXPECT_FALSE(GoodsListSql(f, &p).contains("order by"));
}

// The window's compact rows read as the plain rows do, cell for cell and type for type, with
// the yes/no columns as ticks; a text becomes a string only once the grid asks for it.
TEST_F(GoodsListTest, CompactRowsReadAsThePlainRows) {
  ExecSql("update tzb_goods set g_iszp = 1, g_gdcbj = null, g_bz = null, g_zdkc = null, g_jj = 2.5 where g_sn = 'B200'");
  ExecSql("update tzb_goods set g_jy = 0, gg_name = '', g_iszp = '0' where g_sn = 'C300'");
  // Codes that order by their bytes (letter case, length, characters beyond ASCII, a code held
  // twice, none at all), read in an order of their own.
  // (A code held twice is found only in an older database, which has no unique code index.)
  ExecSql("drop index ux_goods_gsn");
  for (const char* code : {"a1", "A2", "中1", "A10", "A2", "B2000", "B20"})
    ExecSql("insert into tzb_goods (g_sn, g_name, gc_sn, g_jy) values (?, ?, '1000', 0)", {code, QString("复%1").arg(code)});
  ExecSql("insert into tzb_goods (g_sn, g_name, gc_sn, g_jy) values (null, '无码', '1000', 0)");
  GoodsListFilter f;
  f.showForbidden = true;
  const GoodsListRows plain = LoadGoodsList(f);
  const std::shared_ptr<TCompactRowsSource> compact = LoadGoodsListSource(f);
  EXPECT_EQ(compact->convertedTexts(), 0);
  ASSERT_EQ(compact->fields(), plain.fields);
  ASSERT_EQ(compact->rowCount(), int(plain.rows.size()));
  {
    const int snc = int(plain.fields.indexOf("g_sn")), idc = int(plain.fields.indexOf("id"));
    QStringList a, b;
    for (int r = 0; r < compact->rowCount(); ++r) {
      a << plain.rows[r][snc].toString() + "#" + plain.rows[r][idc].toString();
      b << compact->value(r, snc).toString() + "#" + compact->value(r, idc).toString();
    }
    EXPECT_EQ(b.join(' ').toStdString(), a.join(' ').toStdString());
  }
  const QStringList ticks{"g_jy", "g_iszp", "g_gdcbj"};
  for (int r = 0; r < compact->rowCount(); ++r)
    for (int c = 0; c < plain.fields.size(); ++c) {
      const QVariant want = ticks.contains(plain.fields[c])
                                ? QVariant(plain.rows[r][c].toInt() != 0 ? QStringLiteral("√") : QString())
                                : plain.rows[r][c];
      const QVariant got = compact->value(r, c);
      EXPECT_EQ(got.typeId(), want.typeId()) << r << " " << plain.fields[c].toStdString();
      EXPECT_EQ(got.isNull(), want.isNull()) << r << " " << plain.fields[c].toStdString();
      EXPECT_EQ(got, want) << r << " " << plain.fields[c].toStdString();
    }
  // A sorted column keeps the statement's own order.
  f.sortField = "g_sj";
  f.descending = true;
  const GoodsListRows sorted = LoadGoodsList(f);
  const std::shared_ptr<TCompactRowsSource> sortedCompact = LoadGoodsListSource(f);
  const int sn = int(plain.fields.indexOf("g_sn"));
  QStringList want, got;
  for (int r = 0; r < int(sorted.rows.size()); ++r) {
    want << sorted.rows[r][sn].toString();
    got << sortedCompact->value(r, sn).toString();
  }
  EXPECT_EQ(got, want);
  EXPECT_FALSE(compact->value(compact->rowCount(), 0).isValid());
  EXPECT_FALSE(compact->value(0, plain.fields.size()).isValid());
  const int name = int(plain.fields.indexOf("g_name"));
  const std::shared_ptr<TCompactRowsSource> again = LoadGoodsListSource(f);
  again->value(1, name);
  again->value(1, name);
  EXPECT_EQ(again->convertedTexts(), 1);
  EXPECT_THROW(TCompactRowsSource::Read("select no_such_column from tzb_goods", {}), DbError);
  EXPECT_THROW(TCompactRowsSource::Read("select g_sn from tzb_goods where g_sn = ?", {}), DbError);
}

// Texts of every length (the length kept before the bytes takes one byte up to 127, more
// beyond; a long text gets a block of its own), the same text on consecutive rows (kept once),
// empty texts, blobs and NULLs read back as they were written, through the values and through
// the raw accessors.
TEST_F(GoodsListTest, CompactRowsKeepTextsOfEveryLengthAndRepeats) {
  ExecSql("create temp table t (k integer, s text, b blob)");
  const QList<int> lengths{0, 1, 127, 128, 129, 300, 16383, 16384, 20000, 70000, 128, 128, 5};
  QList<QString> texts;
  for (int i = 0; i < lengths.size(); ++i) {
    QString t;
    for (int j = 0; j < lengths[i]; ++j) t += QChar(u'a' + (j + i) % 26);
    if (i == 11) t = texts[10];  // the row above's text again
    texts << t;
    ExecSql("insert into t (k, s, b) values (?, ?, ?)", {i, t, QByteArray(lengths[i] % 7, char(i))});
  }
  ExecSql("insert into t (k, s, b) values (null, null, null)");
  ExecSql("insert into t (k, s, b) values (99, '中文', x'00ff')");
  const std::shared_ptr<TCompactRowsSource> c = TCompactRowsSource::Read("select k, s, b from t order by rowid", {});
  TQuery q;
  OpenQuery(q, "select k, s, b from t order by rowid");
  ASSERT_EQ(c->rowCount(), q.recordCount());
  for (int r = 0; !q.eof(); q.next(), ++r) {
    SCOPED_TRACE(r);
    for (int f = 0; f < 3; ++f) {
      EXPECT_EQ(c->value(r, f), q.value(f));
      EXPECT_EQ(c->value(r, f).isNull(), q.value(f).isNull());
      EXPECT_EQ(c->isNull(r, f), q.value(f).isNull());
    }
    EXPECT_EQ(c->integer(r, 0), q.value(0).toLongLong());
    EXPECT_EQ(QString::fromUtf8(c->textBytes(r, 1)), q.value(1).toString());
    EXPECT_TRUE(c->textBytes(r, 0).isEmpty());
  }
  EXPECT_EQ(c->textBytes(11, 1).data(), c->textBytes(10, 1).data());
  EXPECT_EQ(c->value(8, 1).toString(), texts[8]);
}

// Rows over several blocks of the store, each column of another kind (and NULLs and kinds mixed
// within a column): every cell reads back as the statement gave it, and as the number a footer
// sums, in whatever order the cells are asked for (a footer reads one column over every row, in
// the order shown).
TEST_F(GoodsListTest, CompactRowsOverSeveralBlocksReadBackEveryCell) {
  ExecSql("create temp table t (k integer, x numeric, s text)");
  ExecSql("with recursive n(i) as (select 0 union all select i+1 from n where i+1<10000) "
          "insert into t (k, x, s) select i, case when i % 5 = 0 then null when i % 5 = 1 then i else i + 0.25 end, "
          "case when i % 7 = 0 then null when i % 7 = 1 then ' '||(i / 4)||'.5' else 'r'||(i / 3) end from n");
  const std::shared_ptr<TCompactRowsSource> c = TCompactRowsSource::Read("select k, x, s from t order by k", {});
  TQuery q;
  OpenQuery(q, "select k, x, s from t order by k");
  const std::vector<QVariantList> want = q.rows();
  ASSERT_EQ(c->rowCount(), int(want.size()));
  int differ = 0, numbers = 0;
  for (int f = 0; f < 3; ++f)
    for (int r = c->rowCount() - 1; r >= 0; r -= 1 + r % 3) {
      const QVariant got = c->value(r, f);
      if (got.typeId() != want[size_t(r)][f].typeId() || got.isNull() != want[size_t(r)][f].isNull() ||
          got != want[size_t(r)][f])
        ++differ;
      if (c->integer(r, 0) != r) ++differ;
      double d = -1, e = -1;
      const bool isNumber = c->number(r, f, &d);
      if (isNumber != GridValueToNumber(want[size_t(r)][f], &e) || (isNumber && d != e)) ++differ;
      numbers += isNumber;
    }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(numbers, 5000);
  double d = 0;
  EXPECT_TRUE(c->number(1, 2, &d));  // a text that reads as a number
  EXPECT_EQ(d, 0.5);
  EXPECT_FALSE(c->number(2, 2, &d));
  EXPECT_FALSE(c->number(c->rowCount(), 0, &d));
  EXPECT_EQ(c->value(9999, 2).toString(), "r3333");
  EXPECT_TRUE(c->isNull(9996, 2));
  EXPECT_EQ(c->value(4097, 1).toDouble(), 4097.25);
}

TEST_F(GoodsListTest, AsYouTypeMatching) {
  EXPECT_TRUE(GoodsRowMatches("Lsd", "LSD", "螺丝刀", "A100", "", "", ""));
  EXPECT_FALSE(GoodsRowMatches("x", "LSD", "螺丝刀", "A100", "", "", ""));
  EXPECT_EQ(StripSearchChars("a'b%c\"d[e]f\\g^h=i,j?k@l!m&n"), "abcdefghijklmn");
}

TEST_F(GoodsListTest, DeleteProbeNamesTheDocument) {
  EXPECT_EQ(GoodsDeleteRefusal("00000000"), "该商品为系统内置商品，不能删除！");
  // Only an opening stock: deletable, and its stock and opening rows go with it.
  EXPECT_EQ(GoodsDeleteRefusal("B200"), "");
  DeleteGoods("B200");
  EXPECT_EQ(RowCount("tzb_goods", "g_sn = 'B200'") + RowCount("tzb_kcsp", "g_sn = 'B200'") +
                RowCount("tzb_goodslist", "g_sn = 'B200'"),
            0);

  ExecSql("insert into tzb_goodslist (gl_flag, gl_djh, g_sn) values ('xs', 'XS26010110001', 'C300')");
  EXPECT_EQ(GoodsDeleteRefusal("C300"), "该商品已发生过业务，单据号：XS26010110001 不能删除！");
  ExecSql("insert into tzb_lsxssp (gl_djh, g_sn) values ('XS26010110002', 'C300')");
  EXPECT_EQ(GoodsDeleteRefusal("C300"), "该商品已发生过业务，单据号：XS26010110002 不能删除！");
  ExecSql("insert into tzb_jhsp (j_sn, g_sn) values ('CJ26010110001', 'C300')");
  EXPECT_EQ(GoodsDeleteRefusal("C300"), "该商品已发生过业务，单据号：CJ26010110001 不能删除！");
  // A goods item no document uses can go.
  EXPECT_EQ(GoodsDeleteRefusal("A100"), "");
}

// A goods item's opening row is dated years back, so every month row holds its stock, not only
// the current one: deleting it (alone or in a batch) takes it out of each of them.
TEST_F(GoodsListTest, ADeletedGoodsLeavesEveryMonthRow) {
  EnsureMonthStockRows("2025-03");
  ASSERT_DOUBLE_EQ(QueryScalar("select js_sl from tzb_kcjs where js_rq='2025-03' and ck_sn='100001'").toDouble(), 10);
  ASSERT_EQ(CheckLedgers(), QStringList());
  DeleteGoods("B200");
  EXPECT_DOUBLE_EQ(QueryScalar("select js_sl from tzb_kcjs where js_rq='2025-03' and ck_sn='100001'").toDouble(), 6);
  EXPECT_EQ(CheckLedgers(), QStringList());
  DeleteGoodsBatch({QueryScalar("select id from tzb_goods where g_sn = 'C300'").toLongLong()});
  EXPECT_DOUBLE_EQ(QueryScalar("select js_sl from tzb_kcjs where js_rq='2025-03' and ck_sn='100001'").toDouble(), 0);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

TEST_F(GoodsListTest, OrderAndReturnLinesHoldTheGoodsBackWhileItsOwnRowsGoWithIt) {
  ExecSql("insert into tzb_xssp (gl_djh, g_sn) values ('XD26010110001', 'A100')");  // a pending sales order
  ExecSql("insert into tzb_thsp (gl_djh, g_sn) values ('CT26010110001', 'B200')");  // a pending purchase return
  EXPECT_EQ(GoodsDeleteRefusal("A100"), "该商品已发生过业务，单据号：XD26010110001 不能删除！");
  EXPECT_EQ(GoodsDeleteRefusal("B200"), "该商品已发生过业务，单据号：CT26010110001 不能删除！");
  // The delete asks again inside its transaction, so a line saved after the probe still holds.
  EXPECT_THROW(DeleteGoods("A100"), AppError);
  EXPECT_EQ(RowCount("tzb_goods", "g_sn = 'A100'"), 1);
  const qint64 b = QueryScalar("select id from tzb_goods where g_sn = 'B200'").toLongLong();
  const GoodsBatchDeleteResult r = DeleteGoodsBatch({b});
  EXPECT_EQ(r.deleted, 0);
  EXPECT_EQ(r.lines, QStringList{"商品编号：B200 商品名称：扳手  已发生过业务，单据号：CT26010110001 不能删除！"});

  // Quotations, reminders and extra barcodes exist only for the goods: they go with it.
  ExecSql("insert into tzb_khbj (kh_sn, g_sn, kb_bj) values ('100001', 'C300', 5)");
  ExecSql("insert into tzb_tx (g_sn, tx_dx, tx_fs, tx_note) values ('C300', '-1', 2, '补货')");
  ExecSql("insert into tzb_goodstm (g_sn, g_sptm) values ('C300', '777')");
  DeleteGoods("C300");
  EXPECT_EQ(RowCount("tzb_khbj") + RowCount("tzb_tx") + RowCount("tzb_goodstm") + RowCount("tzb_goods", "g_sn = 'C300'"),
            0);
  EXPECT_EQ(CheckLedgers(), QStringList());
}

TEST_F(GoodsListTest, ClassChangeMatchAndSaleCostFlag) {
  const qint64 a = QueryScalar("select id from tzb_goods where g_sn = 'A100'").toLongLong();
  const qint64 b = QueryScalar("select id from tzb_goods where g_sn = 'B200'").toLongLong();
  EXPECT_FALSE(ChangeGoodsClass({a}, "9999"));
  EXPECT_TRUE(ChangeGoodsClass({a, b}, "1000100"));
  EXPECT_EQ(RowCount("tzb_goods", "gc_sn = '1000100' and gc_cid = 3"), 2);
  ExecSql("update tzb_goods set gc_sn = '7777' where g_sn = 'C300'");
  MatchGoodsClasses();
  EXPECT_EQ(QueryScalar("select gc_sn from tzb_goods where g_sn = 'C300'"), "1000");
  EXPECT_EQ(SetSaleCostFlag({a, b}, true), 2);
  EXPECT_EQ(RowCount("tzb_goods", "g_gdcbj = 1"), 2);
}

TEST_F(GoodsListTest, PrintRowsAndVariables) {
  Session().CompanyShortName = "小店";
  Session().CompanyName = "O'Brien [comName] 商行";
  const qint64 a = QueryScalar("select id from tzb_goods where g_sn = 'A100'").toLongLong();
  GoodsListRows r = PriceTagRowsSelected({a});
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0].at(r.fields.indexOf("company")).toString(), "小店");
  EXPECT_EQ(r.rows[0].at(r.fields.indexOf("gc_name")).toString(), "子类");
  EXPECT_TRUE(PriceTagRowsSelected({}).rows.empty());
  EXPECT_EQ(PriceTagRowsAll("", "1000", false).rows.size(), 2u);  // exactly the class, not its subclasses
  EXPECT_EQ(PriceTagRowsAll("qz", "", false).rows.size(), 1u);
  const auto vars = GoodsListReportVariables("默认类别");
  EXPECT_EQ(vars.at(1).second, "O'Brien [comName] 商行");  // plain data, no quotes added
}

}  // namespace
