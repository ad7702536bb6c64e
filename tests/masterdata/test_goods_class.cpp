// The goods class tree: codes, skipped keys, refusals, delete and search.
#include "base/datamodule.h"
#include "base/numbering.h"
#include "common/testdb.h"
#include "goodsfixture.h"
#include "masterdata/goodsclass.h"
#include "platform/apperror.h"

#include <gtest/gtest.h>

namespace {

using GoodsClassTest = GoodsDbTest;

// Gives the refusal's text, or an empty string when nothing was thrown. Exceptions other than
// AppError pass through and fail the test.
QString Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const AppError& e) {
    return e.message();
  }
  return {};
}

TEST_F(GoodsClassTest, CodesOfTheFirstLevels) {
  // A subclass code is the parent's code plus three digits counted from 100: under "1000" come
  // "1000100" and "1000101". Top-level codes have four digits and count on from 1000.
  EXPECT_EQ(CreateGoodsClass(2).sn, "1000100");
  EXPECT_EQ(CreateGoodsClass(2).sn, "1000101");
  const GoodsClassNode top = CreateGoodsClass(1);
  EXPECT_EQ(top.sn, "1001");
  EXPECT_EQ(top.name, "新类别");
  EXPECT_EQ(top.pid, 1);
  EXPECT_EQ(top.jm, "XLB");
  EXPECT_EQ(QueryScalar("select gc_cid from tzb_goodsclass where gc_key = ?", {top.key}), QString::number(top.key));
  // The suffix starts at 100 again under each parent.
  EXPECT_EQ(CreateGoodsClass(top.key).sn, "1001100");
}

TEST_F(GoodsClassTest, KeysSkipMultiplesOfTenAboveTen) {
  std::vector<int> keys;
  for (int i = 0; i < 19; ++i) keys.push_back(CreateGoodsClass(1).key);
  // 3..19, then 21 (20 skipped), 22
  EXPECT_EQ(keys[16], 19);
  // Keys 1 and 2 are taken by the root and the default class, so index 16 holds 3 + 16 = 19. Key
  // 20 would be padded to "200", the prefix key 2 already has.
  EXPECT_EQ(keys[17], 21);
  EXPECT_EQ(RowCount("tzb_goodsclass", "gc_key = 20"), 0);
  // Padded keys give distinct goods-code prefixes: 2 -> "200", 21 -> "210".
  EXPECT_EQ(NextGoodsSn("21"), "21000001");
  // With 109 as the highest key the next would be 110, again a multiple of ten, so 111 follows.
  ExecSql("update tzb_goodsclass set gc_key = 109 where gc_key = 22");
  EXPECT_EQ(NextGoodsClassKey(), 111);
}

TEST_F(GoodsClassTest, DepthAndFullLevelAreRefusedWithoutWriting) {
  int key = 2;
  // From the 4 characters of "1000", each level adds 3: 4 + 4 × 3 = 16. A fifth level is refused.
  for (int depth = 0; depth < 4; ++depth) key = CreateGoodsClass(key).key;  // 7, 10, 13, 16 characters
  EXPECT_EQ(GoodsClassByKey(key).sn.size(), 16);
  const int before = RowCount("tzb_goodsclass");
  EXPECT_EQ(Message([&] { CreateGoodsClass(key); }), "该类别层数已到底层，不能添加下级类别！");
  EXPECT_EQ(RowCount("tzb_goodsclass"), before);

  // A parent whose last suffix is 999 has no code left: a clear refusal, no row.
  ExecSql("insert into tzb_goodsclass (gc_key, gc_pid, gc_cid, gc_sn, gc_name, gc_jm) values (500, 2, 500, '1000999', 'x', 'X')");
  // Counted anew because the planted row raised the number. Suffixes 101 to 998 are free here, yet
  // the level counts as full: numbering goes on from the highest suffix and fills no gaps.
  const int rows = RowCount("tzb_goodsclass");
  EXPECT_EQ(Message([] { CreateGoodsClass(2); }), "该类别下的子类别已满，不能再增加");
  EXPECT_EQ(RowCount("tzb_goodsclass"), rows);
}

TEST_F(GoodsClassTest, DeleteRefusalsAndSubclasses) {
  EXPECT_EQ(GoodsClassDeleteRefusal(1), "该类别是系统内置类别，不能删除！");
  EXPECT_EQ(GoodsClassDeleteRefusal(2), "该类别是系统内置类别，不能删除！");
  const GoodsClassNode a = CreateGoodsClass(1);
  const GoodsClassNode b = CreateGoodsClass(a.key);
  const GoodsClassNode c = CreateGoodsClass(b.key);
  GoodsInput in = Input("G1", "螺丝");
  // Code and key are set together, since Input fills both for the default class. The goods sit two
  // levels below a, so the refusal for a shows that the whole subtree is searched.
  in.classSn = c.sn;
  in.classKey = c.key;
  AddGoods(in);
  ExecSql("update tzb_goods set g_jy = 1");  // forbidden goods still hold the class
  EXPECT_EQ(GoodsClassDeleteRefusal(a.key), "该类别下有商品信息，不能删除！");
  ExecSql("delete from tzb_goods where g_sn = 'G1'");
  EXPECT_EQ(GoodsClassDeleteRefusal(a.key), "");
  DeleteGoodsClass(a.key);
  EXPECT_EQ(RowCount("tzb_goodsclass", "gc_key in (?, ?, ?)", {a.key, b.key, c.key}), 0);
  // Only the root and the default class are left; deleting a took b and c with it.
  EXPECT_EQ(RowCount("tzb_goodsclass"), 2);
}

TEST_F(GoodsClassTest, RenameAndSearch) {
  const GoodsClassNode a = CreateGoodsClass(1);
  RenameGoodsClassByKey(a.key, "五金工具");
  EXPECT_EQ(GoodsClassByKey(a.key).jm, "WJGJ");
  // A name of 65 characters is refused, and the next line shows that the old name stays.
  EXPECT_FALSE(Message([&] { RenameGoodsClassByKey(a.key, QString(65, QChar(u'长'))); }).isEmpty());
  EXPECT_EQ(GoodsClassByKey(a.key).name, "五金工具");
  // The short code, made anew by the rename, is found in lower case too. A result of 0 means no
  // match.
  EXPECT_EQ(FindGoodsClass("wj", true), a.key);
  EXPECT_EQ(FindGoodsClass("五金", true), a.key);
  EXPECT_EQ(FindGoodsClass("SY", true), 0);   // the root is not found while typing
  EXPECT_EQ(FindGoodsClass("SY", false), 1);  // but by its short code through the button
  EXPECT_EQ(FindGoodsClass("zz", false), 0);
}

}  // namespace
