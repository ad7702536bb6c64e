// Moving goods classes in the tree, the class picker, and the batch work of the goods list.
#include "base/datamodule.h"
#include "base/session.h"
#include "goodsfixture.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "masterdata/classmoveforms.h"
#include "masterdata/goodsbatch.h"
#include "masterdata/goodsbatchforms.h"
#include "masterdata/goodsclass.h"
#include "masterdata/goodsclassmove.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/goodsforms_register.h"
#include "masterdata/spxxglform.h"
#include "platform/datagrid.h"
#include "forms/formhost.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <limits>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

// Classes: 默认类别 (key 2, "1000"), A (key 3, "1001") with A1 (key 4, "1001100"), B (key 5,
// "1002"); goods in A and in A1.
class ClassMoveTest : public GoodsDbTest {
protected:
  ClassMoveTest() {
    A = CreateGoodsClass(1).key;
    A1 = CreateGoodsClass(A).key;
    B = CreateGoodsClass(1).key;
    Goods("10010001", "1001", A);
    Goods("10011001", "1001100", A1);
  }
  static void Goods(const QString& sn, const QString& classSn, int cid) {
    posting::InsertRow("tzb_goods", {{"g_sn", sn}, {"g_name", sn}, {"gc_sn", classSn}, {"gc_cid", cid}, {"g_jy", 0}});
  }
  static QString GoodsClassOf(const QString& sn) { return QueryScalar("select gc_sn from tzb_goods where g_sn = ?", {sn}); }
  static QString Tree() {
    TQuery q;
    OpenQuery(q, "select id, gc_key, gc_pid, gc_sn from tzb_goodsclass order by id");
    QStringList out;
    for (; !q.eof(); q.next()) out << q.text("id") + ":" + q.text("gc_key") + "/" + q.text("gc_pid") + "/" + q.text("gc_sn");
    return out.join(' ');
  }
  // Keys unique, every class but the root under an existing class.
  static void ExpectSoundTree() {
    EXPECT_EQ(QueryScalar("select count(*) from (select gc_key from tzb_goodsclass group by gc_key having count(*) > 1)"), "0");
    EXPECT_EQ(QueryScalar("select count(*) from tzb_goodsclass c where c.gc_pid <> 0 and not exists "
                          "(select 1 from tzb_goodsclass p where p.gc_key = c.gc_pid)"),
              "0");
  }
  int A = 0, A1 = 0, B = 0;
};

TEST_F(ClassMoveTest, ChildMovesRecodeSubtreeAndGoods) {
  EXPECT_EQ(MoveGoodsClass(A, B, ClassMovePosition::Child), "1002100");
  EXPECT_EQ(GoodsClassByKey(A).pid, B);
  EXPECT_EQ(GoodsClassByKey(A1).sn, "1002100100");
  EXPECT_EQ(GoodsClassOf("10010001"), "1002100");
  EXPECT_EQ(GoodsClassOf("10011001"), "1002100100");
  // Goods codes and the fixed class keys of the goods stay.
  EXPECT_EQ(QueryScalar("select gc_cid from tzb_goods where g_sn = '10011001'"), QString::number(A1));

  // Under the root a class becomes top level with the next free four-digit code.
  EXPECT_EQ(MoveGoodsClass(A1, 1, ClassMovePosition::Child), "1003");
  EXPECT_EQ(GoodsClassByKey(A1).pid, 1);
  EXPECT_EQ(GoodsClassOf("10011001"), "1003");
  EXPECT_EQ(GoodsClassOf("10010001"), "1002100");
  ExpectSoundTree();
}

TEST_F(ClassMoveTest, RefusalsChangeNothing) {
  // A chain below B whose deepest code has 16 characters.
  int deep = B;
  for (int i = 0; i < 4; ++i) deep = CreateGoodsClass(deep).key;
  ExecSql("update tzb_goodsclass set gc_name = '最底层' where gc_key = ?", {deep});
  const QString before = Tree();
  struct Case {
    int s, t;
    ClassMovePosition pos;
    QString message;
  } cases[] = {
      {A, A, ClassMovePosition::Child, "移动的类别不能与目标类别相同，请选择其他类别！"},
      {A, 1, ClassMovePosition::After, "当前类别是最高级类别，不能出现同级别的类别！"},
      {A, 1, ClassMovePosition::Before, "当前类别是最高级类别，不能出现同级别的类别！"},
      {A, A1, ClassMovePosition::Child, "不能把类别移动到它自己的下级类别中，请选择其他类别！"},
      {A, A1, ClassMovePosition::After, "不能把类别移动到它自己的下级类别中，请选择其他类别！"},
      {B, 1, ClassMovePosition::Child, "类别‘最底层’ 层数移动之后超过底层，不能移动到下级类别！"},
      {B, A, ClassMovePosition::Child, "类别‘最底层’ 层数移动之后超过底层，不能移动到下级类别！"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GoodsClassMoveRefusal(c.s, c.t, c.pos), c.message) << c.s << "->" << c.t;
    EXPECT_THROW(MoveGoodsClass(c.s, c.t, c.pos), AppError);
  }
  EXPECT_EQ(Tree(), before);
  // Beside another class the depth is not limited.
  EXPECT_EQ(GoodsClassMoveRefusal(B, A, ClassMovePosition::After), "");
}

TEST_F(ClassMoveTest, SiblingMovesPlaceKeysBesideTheTarget) {
  // B before A (s > t): B takes A's key, A and A1 shift up with A1 still under A.
  MoveGoodsClass(B, A, ClassMovePosition::Before);
  const GoodsClassNode b = GoodsClassByKey(3), a = GoodsClassByKey(4), a1 = GoodsClassByKey(5);
  EXPECT_EQ(b.name, "新类别");
  EXPECT_EQ(b.sn, "1003");
  EXPECT_EQ(a.sn, "1001");
  EXPECT_EQ(a1.pid, 4);
  EXPECT_EQ(a1.sn, "1001100");
  ExpectSoundTree();

  // A1 after the default class (another parent, s > t): A1 gets key 3 and becomes top level.
  MoveGoodsClass(5, 2, ClassMovePosition::After);
  EXPECT_EQ(GoodsClassByKey(3).sn, "1004");
  EXPECT_EQ(GoodsClassByKey(3).pid, 1);
  EXPECT_EQ(GoodsClassOf("10011001"), "1004");
  ExpectSoundTree();

  // The default class after the last class (s < t): the classes between move down one key and
  // the moved class sits directly above the target.
  const int last = QueryScalar("select max(gc_key) from tzb_goodsclass").toInt();
  MoveGoodsClass(2, last, ClassMovePosition::After);
  EXPECT_EQ(QueryScalar("select gc_name from tzb_goodsclass where gc_key = ?", {last}), "默认类别");
  EXPECT_EQ(GoodsClassByKey(last - 1).pid, 1);
  ExpectSoundTree();
}

TEST_F(ClassMoveTest, LevelWithoutCodeLeftRollsTheMoveBack) {
  ExecSql("insert into tzb_goodsclass (gc_key, gc_pid, gc_cid, gc_sn, gc_name) values (50, ?, 50, '1002999', 'x')", {B});
  const QString before = Tree();
  EXPECT_THROW(MoveGoodsClass(A, B, ClassMovePosition::Child), AppError);
  EXPECT_EQ(Tree(), before);
  EXPECT_EQ(GoodsClassOf("10010001"), "1001");
}

TEST_F(ClassMoveTest, MoveDialogAndClassPicker) {
  int moved = 0;
  TF_Spxxgl_Move dlg(A, [&] { ++moved; });
  EXPECT_EQ(dlg.lgcname->text(), "新类别");
  EXPECT_EQ(dlg.comLb->currentText(), "下级类别");
  DialogScript script;
  dlg.btnOKClick();  // the root is the target: a class under the root is a plain move
  EXPECT_EQ(script.lastText(), "类别移动成功！");
  EXPECT_EQ(moved, 1);
  dlg.show();
  QApplication::processEvents();
  EXPECT_TRUE(dlg.grab().save(QCoreApplication::applicationDirPath() + "/spxxgl_move.png"));

  Session().PickedGoodsSn = "3";
  TF_Spxxgl_Class pick;
  EXPECT_EQ(pick.lNum->text(), "3");
  EXPECT_TRUE(Session().PickedGoodsSn.isEmpty());
  pick.btnOKClick();
  EXPECT_EQ(script.lastText(), "请选择商品类别！");
  ASSERT_TRUE(pick.DBTreeView->selectKey(B));
  EXPECT_EQ(pick.lClass->text(), GoodsClassByKey(B).name);
  pick.btnOKClick();
  EXPECT_EQ(Session().PickedGoodsSn, "1002");
}

// The goods list opens the dialogs by name and shows what they changed.
TEST_F(ClassMoveTest, GoodsListOpensTheDialogs) {
  RegisterGoodsForms();
  TF_Spxxgl list;
  list.FormActivate();
  ASSERT_TRUE(list.tree->selectKey(A));
  DialogScript script;
  {
    ScopedModalRunner runner([&](QDialog* d) {
      auto* move = dynamic_cast<TF_Spxxgl_Move*>(d);
      if (!move) return int(QDialog::Rejected);
      EXPECT_TRUE(move->DBTreeView->selectKey(B));
      move->btnOKClick();
      return move->result();
    });
    list.tree->btnMoveLevelClick();
  }
  EXPECT_EQ(GoodsClassByKey(A).pid, B);
  EXPECT_EQ(GoodsClassOf("10011001"), "1002100100");

  // Class change of the selected goods through the picker.
  list.tree->expandAndSelectRoot();
  list.loadGoods();
  int row = -1;
  for (int r = 0; r < list.grid->rowCount(); ++r)
    if (list.grid->value(r, "g_sn").toString() == "10010001") row = r;
  ASSERT_GE(row, 0);
  list.grid->setCurrentRow(row);
  list.grid->selectRows({row});
  {
    ScopedModalRunner runner([&](QDialog* d) {
      auto* pick = dynamic_cast<TF_Spxxgl_Class*>(d);
      if (!pick) return int(QDialog::Rejected);
      EXPECT_EQ(pick->lNum->text(), "1");
      pick->DBTreeView->selectKey(2);
      pick->btnOKClick();
      return pick->result();
    });
    list.classChangeClick();
  }
  EXPECT_EQ(GoodsClassOf("10010001"), "1000");

  // The stock lower limit of the selected goods.
  {
    ScopedModalRunner runner([&](QDialog* d) {
      auto* limit = dynamic_cast<TF_Spxxgl_Zdkc*>(d);
      if (!limit) return int(QDialog::Rejected);
      limit->tsl->setValue(7);
      script.answer(MsgResult::Yes);
      limit->btnOKClick();
      return limit->result();
    });
    list.openRegistered("TF_Spxxgl_Zdkc");
  }
  EXPECT_EQ(script.lastText(), "成功修改：1  个商品信息。");
  EXPECT_EQ(QueryScalar("select g_zdkc from tzb_goods where g_sn = '10010001'"), "7");
  EXPECT_EQ(list.currentSn(), "10010001");
}

// ---------------------------------------------------------------- batch work

using GoodsBatchTest = GoodsDbTest;

qint64 NewGoods(const QString& sn, const QString& classSn, double sj = 0) {
  posting::InsertRow("tzb_goods", {{"g_sn", sn}, {"g_name", "品" + sn}, {"gc_sn", classSn}, {"g_sj", sj}, {"g_jj", sj / 2}});
  return LastInsertId().toLongLong();
}

TEST_F(GoodsBatchTest, DeleteKeepsGoodsWithBusinessAndMonthRowsFollow) {
  const QString month = QDate::currentDate().toString("yyyy-MM");
  const qint64 opening = NewGoods("20000001", "1000");
  const qint64 sold = NewGoods("20000002", "1000");
  const qint64 material = NewGoods("20000003", "1000");
  const qint64 builtIn = QueryScalar("select id from tzb_goods where g_sn = '00000000'").toLongLong();
  posting::InsertRow("tzb_goodslist", {{"g_sn", "20000001"}, {"gl_flag", "qc"}, {"gl_djh", "QC1"}, {"ck_sn", "100001"}});
  posting::InsertRow("tzb_kcsp", {{"g_sn", "20000001"}, {"ck_sn", "100001"}, {"kc_sl", 10}, {"kc_cbj", 2}});
  posting::InsertRow("tzb_kcsp", {{"g_sn", "20000002"}, {"ck_sn", "100001"}, {"kc_sl", 5}, {"kc_zsl", 5}, {"kc_cbj", 1}});
  posting::InsertRow("tzb_goodslist", {{"g_sn", "20000002"}, {"gl_flag", "qc"}, {"gl_djh", "QC2"}, {"ck_sn", "100001"},
                                       {"gl_kdrq", month + "-01"}, {"gl_sl", 5}, {"gl_kc", 5}, {"gl_kczje", 5}});
  posting::InsertRow("tzb_kcjs", {{"ck_sn", "100001"}, {"js_rq", month}, {"js_sl", 15}, {"js_zje", 25}});
  posting::InsertRow("tzb_lsxssp", {{"g_sn", "20000002"}, {"gl_djh", "XS20261217001"}});
  posting::InsertRow("tzb_plxx", {{"g_sn", "90000001"}, {"pl_gsn", "20000003"}});

  const GoodsBatchDeleteResult r = DeleteGoodsBatch({opening, sold, material, builtIn});
  EXPECT_EQ(r.deleted, 2);
  EXPECT_EQ(r.lines, QStringList({"商品编号：20000002 商品名称：品20000002  已发生过业务，单据号：XS20261217001 不能删除！",
                                  "商品编号：00000000 商品名称：优惠商品  为系统内置商品，不能删除！"}));
  EXPECT_EQ(RowCount("tzb_goods", "g_sn in ('20000001', '20000003')"), 0);
  EXPECT_EQ(RowCount("tzb_kcsp", "g_sn = '20000001'"), 0);
  EXPECT_EQ(RowCount("tzb_goodslist", "g_sn = '20000001'"), 0);
  EXPECT_EQ(RowCount("tzb_plxx"), 0);
  // The month row holds what the warehouse's ledger still has.
  EXPECT_EQ(QueryScalar("select js_sl from tzb_kcjs where ck_sn = '100001' and js_rq = ?", {month}), "5");
  EXPECT_EQ(QueryScalar("select js_zje from tzb_kcjs where ck_sn = '100001' and js_rq = ?", {month}), "5");
}

TEST_F(GoodsBatchTest, LimitLevelPricesAndShortCode) {
  ExecSql("insert into tzb_goodsclass (gc_key, gc_pid, gc_cid, gc_sn, gc_name) values (30, 2, 30, '1000100', 'sub')");
  const qint64 a = NewGoods("1", "1000", 100), b = NewGoods("2", "1000100", 200), c = NewGoods("3", "1001", 300);
  EXPECT_EQ(SetGoodsStockLowerLimit({a, b}, 12.5), 2);
  EXPECT_EQ(QueryScalar("select g_zdkc from tzb_goods where id = ?", {a}), "13");

  // 一级批发价 = 预设售价 × 0.9 for exactly the current class, its subclasses left out.
  EXPECT_EQ(SetLevelPrices(0, 0, 0.9, false, "1000"), 1);
  EXPECT_NEAR(QueryNumber("select g_sj1 from tzb_goods where id = ?", {a}), 90, 1e-9);
  EXPECT_EQ(QueryNumber("select g_sj1 from tzb_goods where id = ?", {b}), 0);
  // 零售价 = 预设进价 × 1.2 for all goods.
  SetLevelPrices(5, 7, 1.2, true, {});
  EXPECT_NEAR(QueryNumber("select g_lsj from tzb_goods where id = ?", {c}), 180, 1e-9);
  EXPECT_EQ(SetLevelPrices(9, 0, 1, true, {}), 0);
  // A limit or factor handed in without the dialog that is no real figure changes nothing.
  for (const double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1e300}) {
    const QString before = DatabaseSnapshot();
    try {
      SetGoodsStockLowerLimit({a, b}, v);
      ADD_FAILURE() << "limit " << v;
    } catch (const AppError& e) {
      EXPECT_EQ(e.message(), QStringLiteral("库存下限不是有效的数值！")) << v;
    }
    try {
      SetLevelPrices(0, 0, v, true, {});
      ADD_FAILURE() << "factor " << v;
    } catch (const AppError& e) {
      EXPECT_EQ(e.message(), QStringLiteral("批发价系数不是有效的数值！")) << v;
    }
    EXPECT_EQ(DatabaseSnapshot(), before) << v;
  }
  // A real factor whose price (source × factor) no column of the books can hold: the largest
  // price of the goods in scope decides.
  const struct {
    int target, source;
    double factor;
    bool all;
    const char* refusal;
  } beyond[] = {{0, 0, 1e13, false, "一级批发价不是有效的数值！"},
                {5, 0, 4e12, true, "零售价不是有效的数值！"},
                {6, 0, -1e13, true, "预设售价不是有效的数值！"}};
  for (const auto& t : beyond) {
    const QString before = DatabaseSnapshot();
    try {
      SetLevelPrices(t.target, t.source, t.factor, t.all, "1000");
      ADD_FAILURE() << t.refusal;
    } catch (const AppError& e) {
      EXPECT_EQ(e.message(), QString::fromUtf8(t.refusal));
    }
    EXPECT_EQ(DatabaseSnapshot(), before) << t.refusal;
  }

  SetGoodsShortCode(a, "  abc d ");
  EXPECT_EQ(QueryScalar("select g_jm from tzb_goods where id = ?", {a}), "ABC D");
}

TEST_F(GoodsBatchTest, DialogsAskThenReport) {
  const qint64 a = NewGoods("1", "1000", 100);
  DialogScript script;
  {
    TF_Spxxgl_Dele dlg({a});
    EXPECT_EQ(dlg.lNum->text(), "1");
    script.answer(MsgResult::No);
    dlg.btnOKClick();
    EXPECT_EQ(RowCount("tzb_goods", "id = ?", {a}), 1);
    script.answer(MsgResult::Yes);
    dlg.btnOKClick();
    EXPECT_EQ(script.lastText(), "成功删除：1  个商品信息。");
    EXPECT_EQ(RowCount("tzb_goods", "id = ?", {a}), 0);
  }
  const qint64 b = NewGoods("2", "1000", 50);
  TF_Spxxgl_Pfj pfj("1000", "默认类别");
  EXPECT_EQ(pfj.lbName->text(), "默认类别");
  pfj.comJb->setCurrentIndex(6);
  pfj.comJs->setCurrentIndex(7);  // 预设售价 = 预设进价 × 3
  pfj.tjgbl->setValue(3);
  pfj.btnSaveClick();
  EXPECT_NEAR(QueryNumber("select g_sj from tzb_goods where id = ?", {b}), 75, 1e-9);
  TF_Spxxgl_JmModi jm(b);
  EXPECT_EQ(jm.lName->text(), "品2");
  jm.tjm->setText("xy");
  jm.btnSaveClick();
  EXPECT_EQ(QueryScalar("select g_jm from tzb_goods where id = ?", {b}), "XY");
}

}  // namespace
