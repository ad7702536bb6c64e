// Goods and classes written from two workstations on one file: the checks a goods save or a
// class delete depends on are made inside its own transaction, after its questions.
#include "base/datamodule.h"
#include "common/onnextwrite.h"
#include "common/testdb.h"
#include "goodsfixture.h"
#include "masterdata/goodsclass.h"
#include "masterdata/spxxgl_modilogic.h"
#include "platform/apperror.h"

#include <gtest/gtest.h>

namespace {

class GoodsWorkstationsTest : public GoodsDbTest {
protected:
  TF_DataModule second{QStringLiteral("tzb.db"), QStringLiteral("second")};
};

// Both workstations save a new goods item under the code the class proposed.
TEST_F(GoodsWorkstationsTest, TwoNewGoodsUnderOneCodeMakeOneRow) {
  DialogScript s;
  GoodsSaveResult r;
  {
    OnNextWrite other(db.dm(), second, [] { AddGoods(Input("20000001", "螺母")); });
    r = SaveNewGoods(Input("20000001", "螺栓"));
    EXPECT_TRUE(other.fired());
  }
  EXPECT_FALSE(r.saved);
  EXPECT_EQ(s.lastText(), "商品编号已经存在，请重新输入！");
  EXPECT_EQ(RowCount("tzb_goods", "g_sn='20000001'"), 1);
  EXPECT_EQ(QueryScalar("select g_name from tzb_goods where g_sn='20000001'"), "螺母");
}

// A rename X1 -> N1 while the other workstation enters N1.
TEST_F(GoodsWorkstationsTest, RenameToACodeEnteredMeanwhileIsRefused) {
  AddGoods("X1", "垫圈");
  GoodsEditRecord rec = LoadGoodsForEdit("X1");
  rec.in.sn = "N1";
  DialogScript s;
  bool saved = true;
  {
    OnNextWrite other(db.dm(), second, [] { AddGoods(Input("N1", "弹簧")); });
    saved = SaveEditedGoods(rec.id, "X1", rec.in, false);
    EXPECT_TRUE(other.fired());
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(s.lastText(), "商品编号已存在！");
  EXPECT_EQ(RowCount("tzb_goods", "g_sn='N1'"), 1);
  EXPECT_EQ(RowCount("tzb_goods", "g_sn='X1'"), 1);
}

// An editor opened on G1; meanwhile the other workstation renames G1 -> G2 and saves a receipt
// line of G2. The editor's save must not give the goods its old code back.
TEST_F(GoodsWorkstationsTest, EditorOfGoodsRenamedMeanwhileRefusesAndSaysSo) {
  AddGoods("G1", "扳手");
  GoodsEditRecord rec = LoadGoodsForEdit("G1");
  rec.in.name = "活动扳手";
  DialogScript s;
  bool saved = true;
  {
    OnNextWrite other(db.dm(), second, [] {
      GoodsEditRecord theirs = LoadGoodsForEdit("G1");
      theirs.in.sn = "G2";
      ASSERT_TRUE(SaveEditedGoods(theirs.id, "G1", theirs.in, false));
      ExecSql("insert into tzb_jhsp (j_sn, g_sn, jh_sl) values ('CJ26010110001', 'G2', 5)");
    });
    saved = SaveEditedGoods(rec.id, "G1", rec.in, false);
    EXPECT_TRUE(other.fired());
  }
  EXPECT_FALSE(saved);
  EXPECT_TRUE(s.lastText().startsWith("该商品已被其他操作员修改")) << s.lastText().toStdString();
  EXPECT_EQ(QueryScalar("select g_sn || '/' || g_name from tzb_goods where id=?", {rec.id}), "G2/扳手");
  // The line saved meanwhile still names a goods item.
  EXPECT_EQ(RowCount("tzb_jhsp j join tzb_goods g on g.g_sn=j.g_sn"), 1);
}

// The class was checked empty, the question asked; meanwhile the other workstation entered a
// goods item in it.
TEST_F(GoodsWorkstationsTest, ClassDeleteKeepsAClassThatGainedGoodsMeanwhile) {
  const GoodsClassNode c = CreateGoodsClass(2);
  ASSERT_EQ(GoodsClassDeleteRefusal(c.key), "");
  {
    OnNextWrite other(db.dm(), second, [&] {
      GoodsInput in = Input("C1", "新品");
      in.classSn = c.sn;
      in.classKey = c.key;
      AddGoods(in);
    });
    try {
      DeleteGoodsClass(c.key);
      ADD_FAILURE() << "the class was deleted under its goods";
    } catch (const AppError& e) {
      EXPECT_EQ(e.message(), "该类别下有商品信息，不能删除！");
    }
    EXPECT_TRUE(other.fired());
  }
  EXPECT_EQ(RowCount("tzb_goodsclass", "gc_sn=?", {c.sn}), 1);
  EXPECT_EQ(RowCount("tzb_goods g join tzb_goodsclass k on k.gc_sn=g.gc_sn", "g.g_sn='C1'"), 1);
}

// The other way round: the class went between the entry's look and its save.
TEST_F(GoodsWorkstationsTest, GoodsEnteredInAClassDeletedMeanwhileIsRefused) {
  const GoodsClassNode c = CreateGoodsClass(2);
  GoodsInput in = Input("C2", "旧品");
  in.classSn = c.sn;
  in.classKey = c.key;
  DialogScript s;
  GoodsSaveResult r;
  {
    OnNextWrite other(db.dm(), second, [&] { DeleteGoodsClass(c.key); });
    r = SaveNewGoods(in);
    EXPECT_TRUE(other.fired());
  }
  EXPECT_FALSE(r.saved);
  EXPECT_EQ(s.lastText(), "该类别已被删除，请重新选择类别！");
  EXPECT_EQ(RowCount("tzb_goods", "g_sn='C2'"), 0);
}

// The database itself holds the codes unique, whatever writes them.
TEST_F(GoodsWorkstationsTest, TheDatabaseRefusesASecondRowOfACode) {
  AddGoods("U1", "一");
  EXPECT_THROW(ExecSql("insert into tzb_goods (g_sn, g_name) values ('U1', '二')"), DbError);
}

}  // namespace
