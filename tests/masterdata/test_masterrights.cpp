// The master data lists' writes called by an operator whose account, as it stands when each one
// writes, lacks the list's right (qtcz 1 goods, 2 suppliers, 3 customers, 4 staff, 5
// warehouses): a role without any right, and a disabled operator. Each is refused with the
// main window's text of the list's command and writes nothing; the administrator and an
// operator holding the right do all of it.
#include "common/rightslogins.h"
#include "common/undoscope.h"
#include "ledger/postfixture.h"
#include "masterdata/ckxxlogic.h"
#include "masterdata/goodsbatch.h"
#include "masterdata/goodsclass.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/goodsfields.h"
#include "masterdata/mgmtlogic.h"
#include "masterdata/lookuplistlogic.h"
#include "masterdata/partnerclass.h"
#include "masterdata/partnerfixture.h"
#include "masterdata/partnerlogic.h"
#include "masterdata/spxxgl_addlogic.h"
#include "masterdata/spxxgl_modilogic.h"
#include "masterdata/spxxgllogic.h"
#include "masterdata/stafflogic.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

namespace rl = rightslogins;

// A goods entry in which only the code and name vary, so the cases differ in the write they call
// and not in their data. Class key 2 is also the parent under which the tests create their own
// classes.
GoodsInput RightsGoods(const QString& sn, const QString& name) {
  GoodsInput in;
  in.className = QStringLiteral("默认类别");
  in.classSn = QStringLiteral("1000");
  in.classKey = 2;
  in.sn = sn;
  in.name = name;
  in.lx = QStringLiteral("成品");
  in.dw = QStringLiteral("个");
  in.warehouseSn = QStringLiteral("100001");
  return in;
}

// The same entry serves customers and suppliers: type key 1000 is passed for both sides, and the
// amount goes in as text, the way the input carries it.
TPartnerInput RightsPartner(const QString& name) {
  TPartnerInput in;
  in.name = name;
  in.amountText = QStringLiteral("0");
  in.typeKey = QStringLiteral("1000");
  return in;
}

// One write together with the refusal expected for it. The name only labels a failure in the
// trace, while menu is UTF-8 text that is turned into the full refusal by MenuRefusalText. Most
// run functions capture the fixture, so a case must not outlive the test that built it.
struct TMasterCase {
  const char* name;
  const char* menu;  // the command's name in the main window's refusal
  std::function<void()> run;
};

// SetUp enters one row of each kind, and the tests then run every case against those same rows.
// The members keep the keys of these rows, because some writes take a code and others a numeric id
// or class key.
class MasterRights : public ::testing::Test {
protected:
  PartnerDb db;
  QString goods, warehouse, staff, customer, supplier, zone, settleMode, colour, salesmanSn;
  qint64 goodsId = 0, journalId = 0;
  int classKey = 0;  // a class without goods, so that it may be deleted

  void SetUp() override {
    // The accounts have to exist before the tests log in by name. The seeding below runs before
    // any of those logins.
    rl::Create();
    // What the writes work on, entered by the administrator.
    DialogScript script;
    // The code is taken from the save's own result. The assertion at the end of SetUp checks that
    // it is not empty and prints the messages shown, so a refused seed is reported there and not
    // as a puzzling failure in some case.
    goods = SaveNewGoods(RightsGoods(QStringLiteral("G1"), QStringLiteral("螺丝"))).goodsSn;
    // The batch writes address goods by row id, while the edit and DeleteGoodsRows use the code,
    // so both are kept.
    goodsId = QueryValue(QStringLiteral("select id from tzb_goods where g_sn='G1'")).toLongLong();
    // Both prices are set to nonzero figures, since the SetLevelPrices case passes a factor of 0.9
    // and the positive test demands that each case change the database.
    ExecSql(QStringLiteral("update tzb_goods set g_jj=10, g_sj=12 where id=?"), {goodsId});
    TWarehouseInput w;
    w.name = QStringLiteral("门店");
    w.operatorNames = {QStringLiteral("admin")};
    warehouse = AddWarehouse(w);
    TStaffInput st;
    st.name = QStringLiteral("小李");
    staff = AddStaff(st);
    customer = AddPartner(PartnerSide::Customer, RightsPartner(QStringLiteral("甲公司")));
    supplier = AddPartner(PartnerSide::Supplier, RightsPartner(QStringLiteral("乙公司")));
    // A zone and a settlement mode no partner uses, so that they may be deleted.
    ASSERT_EQ(SaveClassRow(ClassList::Zone, PartnerSide::Customer, {}, QStringLiteral("远郊"), false), QString());
    // SaveClassRow returns only a message, empty on success, so the new row's key has to be looked
    // up by its name.
    zone = QueryScalar(QStringLiteral("select z_sn from tzb_zone where z_name='远郊'"));
    ASSERT_EQ(SaveClassRow(ClassList::SettleMode, PartnerSide::Supplier, {}, QStringLiteral("月结"), false), QString());
    settleMode = QueryScalar(QStringLiteral("select gj_sn from tzb_ghsjsfs where gj_name='月结'"));
    colour = AddLookupValue(LookupKind::Colour, QStringLiteral("墨绿"));
    // G1 was entered under key 2 itself, so this new class below it holds no goods and can be
    // deleted. The tree tests rename and delete this same class.
    classKey = CreateGoodsClass(2).key;
    TStaffInput salesman;  // his journal keeps him: the staff deletes work on another
    salesman.name = QStringLiteral("小王");
    salesmanSn = AddStaff(salesman);
    // Id 0 enters a new record. The journal cases below pass journalId instead, to change or
    // delete this one.
    SaveDatedNote(MgmtConfig(MgmtKind::Salesman).records, 0, salesmanSn, QStringLiteral("2026-01-05"), QStringLiteral("拜访甲公司"), {});
    // The journal entry just written is the newest row, so the highest id is its id.
    journalId = QueryValue(QStringLiteral("select max(id) from tzb_ywyrz")).toLongLong();
    ASSERT_FALSE(goods.isEmpty()) << script.texts().join(u'\n').toStdString();
  }

  // Builds the table of writes anew for each actor. The functions use the fixture's keys, so this
  // must be called after SetUp. Several cases consume the same row, as when both DeleteGoodsRows
  // and DeleteGoodsBatch remove G1, so a caller has to undo each case before it runs the next.
  std::vector<TMasterCase> cases() {
    const char* g = "商品信息管理！";
    return {
        {"SaveNewGoods", g, [] { SaveNewGoods(RightsGoods(QStringLiteral("G2"), QStringLiteral("垫片"))); }},
        {"SaveEditedGoods", g,
         [this] {
           // The record is loaded when the case runs, not when the table is built, so the edit
           // starts from the row as it stands and the save under test is the step that can be
           // refused.
           GoodsEditRecord r = LoadGoodsForEdit(goods);
           r.in.name = QStringLiteral("改名");
           SaveEditedGoods(r.id, goods, r.in, false);
         }},
        {"DeleteGoodsRows", g, [this] { DeleteGoodsRows(goods); }},
        {"DeleteGoodsBatch", g, [this] { DeleteGoodsBatch({goodsId}); }},
        {"SetGoodsShortCode", g, [this] { SetGoodsShortCode(goodsId, QStringLiteral("QT9")); }},
        {"FlipGoodsForbidden", g, [this] { FlipGoodsForbidden({goodsId}); }},
        {"SetSaleCostFlag", g, [this] { SetSaleCostFlag({goodsId}, true); }},
        {"SetGoodsStockLowerLimit", g, [this] { SetGoodsStockLowerLimit({goodsId}, 5); }},
        {"SetLevelPrices", g, [] { SetLevelPrices(0, 0, 0.9, true, {}); }},
        // The class tree called without a window: the goods list's right.
        {"CreateGoodsClass", g, [] { CreateGoodsClass(2); }},
        {"RenameGoodsClassByKey", g, [this] { RenameGoodsClassByKey(classKey, QStringLiteral("五金工具")); }},
        {"DeleteGoodsClass", g, [this] { DeleteGoodsClass(classKey); }},
        // The remark and the dated records of the management windows.
        {"SaveMgmtNote (customer)", "客户综合管理！",
         [this] { SaveMgmtNote(MgmtKind::Customer, customer, QStringLiteral("月底对账")); }},
        {"SaveDatedNote (supplier contact)", "供货商管理！",
         [this] {
           // A supplier contact names the staff member who handled it, here the second salesman.
           // The journal cases leave that argument empty.
           SaveDatedNote(MgmtConfig(MgmtKind::Supplier).records, 0, supplier, QStringLiteral("2026-01-06"),
                         QStringLiteral("电话催货"), salesmanSn);
         }},
        {"SaveDatedNote (salesman journal, changed)", "业务员管理！",
         [this] {
           // A nonzero id changes the existing entry. Date and text both differ from those of
           // SetUp, so a save that goes through shows in the snapshot.
           SaveDatedNote(MgmtConfig(MgmtKind::Salesman).records, journalId, salesmanSn, QStringLiteral("2026-01-07"),
                         QStringLiteral("拜访乙公司"), {});
         }},
        {"DeleteDatedNote (salesman journal)", "业务员管理！",
         [this] { DeleteDatedNote(MgmtConfig(MgmtKind::Salesman).records, journalId); }},
        // The short lists the goods dialogs open.
        {"AddLookupValue (unit)", g, [] { AddLookupValue(LookupKind::Unit, QStringLiteral("打")); }},
        {"AddLookupValue (shelf)", g, [] { AddLookupValue(LookupKind::Shelf, QStringLiteral("A-01")); }},
        {"DeleteLookupValue (colour)", g,
         [this] {
           // This delete asks a question first, so the case brings its own script with a Yes
           // ready. Without the answer the write would not be reached.
           DialogScript asked;
           asked.answer(MsgResult::Yes);
           DeleteLookupValue(LookupKind::Colour, colour);
           // When the delete is allowed, the question is the last text and nothing is raised. When
           // it is refused, the last text is the refusal, which is passed on as an error because
           // refusalOf looks at the caller's script and not at this inner one.
           if (asked.lastText() != LookupInfo(LookupKind::Colour).deleteQuestion) throw AppError(asked.lastText());
         }},
        {"AddWarehouse", "仓库设置！",
         [] {
           TWarehouseInput w;
           w.name = QStringLiteral("后仓");
           w.operatorNames = {QStringLiteral("admin")};
           AddWarehouse(w);
         }},
        {"ModifyWarehouse", "仓库设置！",
         [this] {
           TWarehouseInput w;
           w.name = QStringLiteral("改名仓");
           w.operatorNames = {QStringLiteral("admin")};
           ModifyWarehouse(warehouse, w);
         }},
        {"DeleteWarehouse", "仓库设置！", [this] { DeleteWarehouse(warehouse); }},
        {"AddStaff", "员工管理！",
         [] {
           TStaffInput st;
           st.name = QStringLiteral("小张");
           AddStaff(st);
         }},
        {"ModifyStaff", "员工管理！",
         [this] {
           TStaffInput st;
           st.name = QStringLiteral("老李");
           ModifyStaff(staff, st);
         }},
        {"DeleteStaff", "员工管理！", [this] { DeleteStaff(staff); }},
        {"SetStaffDisabled", "员工管理！", [this] { SetStaffDisabled(staff, true); }},
        {"AddPartner (customer)", "客户管理！", [] { AddPartner(PartnerSide::Customer, RightsPartner(QStringLiteral("丙公司"))); }},
        {"ModifyPartner (customer)", "客户管理！",
         [this] { ModifyPartner(PartnerSide::Customer, customer, RightsPartner(QStringLiteral("甲改名")), false); }},
        {"DeletePartner (customer)", "客户管理！", [this] { DeletePartner(PartnerSide::Customer, customer); }},
        {"SetPartnerForbid (customer)", "客户管理！", [this] { SetPartnerForbid(PartnerSide::Customer, customer, true); }},
        {"SetPartnerShortCode (supplier)", "供货商管理！",
         [this] { SetPartnerShortCode(PartnerSide::Supplier, supplier, QStringLiteral("QT8")); }},
        {"CopyCustomerToSupplier", "客户管理！",
         [this] {
           // The copy hands its refusal back as a return value. Showing it puts it into the
           // caller's script, where refusalOf finds it; the class list cases below do the same
           // with ShowInfo.
           QString sn;
           if (const QString r = CopyCustomerToSupplier(customer, &sn); !r.isEmpty()) ShowInfo(r);
         }},
        {"AddPartner (supplier)", "供货商管理！", [] { AddPartner(PartnerSide::Supplier, RightsPartner(QStringLiteral("丁公司"))); }},
        {"ModifyPartner (supplier)", "供货商管理！",
         [this] { ModifyPartner(PartnerSide::Supplier, supplier, RightsPartner(QStringLiteral("乙改名")), false); }},
        {"DeletePartner (supplier)", "供货商管理！", [this] { DeletePartner(PartnerSide::Supplier, supplier); }},
        // The lists the partner dialogs open ask the right of the dialog's side.
        {"RenameCustomerType", "客户管理！", [] { ShowInfo(RenameCustomerType(QStringLiteral("1001"), QStringLiteral("批发甲"))); }},
        {"SaveClassRow (new zone, customer dialog)", "客户管理！",
         [] { ShowInfo(SaveClassRow(ClassList::Zone, PartnerSide::Customer, {}, QStringLiteral("近郊"), true)); }},
        {"SaveClassRow (zone, supplier dialog)", "供货商管理！",
         [this] { ShowInfo(SaveClassRow(ClassList::Zone, PartnerSide::Supplier, zone, QStringLiteral("远郊区"), false)); }},
        {"DeleteClassRow (zone, customer dialog)", "客户管理！",
         [this] { DeleteClassRow(ClassList::Zone, PartnerSide::Customer, zone); }},
        {"SaveClassRow (new supplier type)", "供货商管理！",
         [] { ShowInfo(SaveClassRow(ClassList::SupplierType, PartnerSide::Supplier, {}, QStringLiteral("F级"), true)); }},
        {"SaveClassRow (settlement mode)", "供货商管理！",
         [this] { ShowInfo(SaveClassRow(ClassList::SettleMode, PartnerSide::Supplier, settleMode, QStringLiteral("季结"), false)); }},
        {"DeleteClassRow (settlement mode)", "供货商管理！",
         [this] { DeleteClassRow(ClassList::SettleMode, PartnerSide::Supplier, settleMode); }},
    };
  }

  // The case's refusal: the error it raised, or the last message it showed ("" for none).
  static QString refusalOf(const TMasterCase& c, DialogScript& script) {
    // The writes report a refusal in different ways: some raise AppError, some show a message, and
    // some return a text that the case itself shows. All of them end here as one string. The
    // script must exist before the case runs, or the message would not be caught.
    try {
      c.run();
    } catch (const AppError& e) {
      return e.message();
    }
    return script.lastText();
  }
};

// Every case runs for two accounts. The undo is opened before the login and each login is closed
// again, so no case sees the data or the operator of the one before it.
TEST_F(MasterRights, EveryWriteRefusesAnOperatorWithoutTheListsRight) {
  for (const char* actor : {"nobody", "gone"}) {
    for (const TMasterCase& c : cases()) {
      SCOPED_TRACE(std::string(actor) + " " + c.name);
      TestUndo undo;
      rl::Login(QString::fromLatin1(actor));
      // Taken after the login, so that anything the login itself stores does not count as a write
      // of the case.
      const QString before = DatabaseSnapshot();
      DialogScript script;
      // These checks do not end the test when they fail, so the logout below still runs and the
      // remaining cases are still tried.
      EXPECT_EQ(refusalOf(c, script), MenuRefusalText(QString::fromUtf8(c.menu)));
      EXPECT_EQ(DatabaseSnapshot(), before);
      rl::Logout();
    }
  }
}

// The counterpart that gives the refusal test its meaning: a case that did nothing at all would
// pass there, but fails here because the snapshot must differ. Since each case really does write
// or delete, the undo is what lets the next one find its rows again.
TEST_F(MasterRights, TheAdministratorAndAnOperatorWithTheRightDoAllOfIt) {
  for (const char* actor : {"chief", "boss"}) {
    for (const TMasterCase& c : cases()) {
      SCOPED_TRACE(std::string(actor) + " " + c.name);
      TestUndo undo;
      rl::Login(QString::fromLatin1(actor));
      const QString before = DatabaseSnapshot();
      DialogScript script;
      // An empty string equals a null QString in Qt, so this holds for a case that showed nothing,
      // whichever of the two lastText gives.
      EXPECT_EQ(refusalOf(c, script), QString());
      EXPECT_NE(DatabaseSnapshot(), before);
      rl::Logout();
    }
  }
}

// A new goods item from a purchase receipt: the receipt's right to add new goods (cggl 18)
// lets the entry save it without the goods list's right.
TEST_F(MasterRights, ANewGoodsItemTakesTheGoodsListsRightOrThePurchaseReceiptsOne) {
  // Rights are numbered from 1 and the string is indexed from 0, so right 18 is the character at
  // 17. Starting from kNone leaves this as the only right granted in the module.
  QString cggl = rl::kNone;
  cggl[17] = u'1';
  ExecSql(QStringLiteral("update tzb_role set cggl=? where r_sn='900003'"), {cggl});
  rl::Login(QStringLiteral("nobody"));
  DialogScript script;
  EXPECT_TRUE(SaveNewGoods(RightsGoods(QStringLiteral("G3"), QStringLiteral("弹簧"))).saved) << script.lastText().toStdString();
  // The same account now edits the item it was just allowed to enter. The refusal shows that the
  // receipt's right covers the new entry only and did not open the goods list as a whole.
  GoodsEditRecord r = LoadGoodsForEdit(QStringLiteral("G3"));
  r.in.name = QStringLiteral("改名");
  EXPECT_FALSE(SaveEditedGoods(r.id, QStringLiteral("G3"), r.in, false));
  EXPECT_EQ(script.lastText(), MenuRefusalText(QStringLiteral("商品信息管理！")));
  rl::Logout();
}

// The class tree's menu writes under the right of the window that holds the tree, as the account
// stands when each write runs: the goods list's, the goods dialogs' and those of the query
// windows whose class panel shows the tree.
TEST_F(MasterRights, TheClassTreeWritesUnderTheRightOfItsWindow) {
  const TMenuRight productionQuery{QStringLiteral("scjg"), 5, QStringLiteral("生产查询！")};
  // This right carries two further module and number pairs. The check below is given only the main
  // one, xsgl 2.
  const TMenuRight customerReturn{QStringLiteral("xsgl"), 2, QStringLiteral("顾客退货！"),
                                  {{QStringLiteral("xsgl"), 8}, {QStringLiteral("xsgl"), 12}}};
  // The picture of the class table that is compared around each write. Key, code and name are
  // joined for all rows, so a created, renamed or deleted class each changes the string.
  const auto state = [] {
    return QueryValue(QStringLiteral("select group_concat(gc_key||gc_sn||gc_name, ',') from tzb_goodsclass")).toString();
  };
  for (const TMenuRight* right : {&GoodsListRight(), &GoodsDialogRight(), &productionQuery, &customerReturn}) {
    SCOPED_TRACE(right->name.toStdString());
    TGoodsClassTree tree(TGoodsClassTree::Variant::Dialog, *right);
    // Runs one action on the tree and returns its refusal, or an empty string if there was none.
    // The tree is reloaded first because the table may have changed since the last action. A last
    // text equal to the expected question means the action was not refused: after a permitted
    // delete the question is the last text, after a refused one the refusal is.
    const auto shown = [&tree](const std::function<void(DialogScript&)>& act, const QString& question = {}) {
      tree.reload();
      DialogScript script;
      act(script);
      return script.lastText() == question ? QString() : script.lastText();
    };
    rl::ExpectTheRightAskedInsideEachWrite(
        right->module, right->n, MenuRefusalText(right->name),
        {{"create", [&] { return shown([&](DialogScript&) { tree.selectKey(2); tree.btnAddClick(); }); }},
         {"rename", [&] {
            // There is no button for this: changing the text of the item starts the rename, as
            // editing it in place would. The item has to be selected first, since the change is
            // made on the current one.
            return shown([&](DialogScript&) {
              tree.selectKey(classKey);
              tree.currentItem()->setText(0, QStringLiteral("紧固件"));
            });
          }},
         {"delete", [&] {
            // The Yes is queued before the click, because the question is asked while the click is
            // being handled.
            return shown(
                [&](DialogScript& script) {
                  script.answer(MsgResult::Yes);
                  tree.selectKey(classKey);
                  tree.btnDelClick();
                },
                QStringLiteral("您确定要删除当前类别吗?"));
          }}},
        state);
  }
}

// The goods entry dialog is also opened by a purchase receipt: its tree takes that right, the
// goods list's tree does not.
TEST_F(MasterRights, TheEntryDialogsTreeTakesThePurchaseReceiptsRight) {
  QString cggl = rl::kNone;
  cggl[17] = u'1';
  ExecSql(QStringLiteral("update tzb_role set cggl=? where r_sn='900003'"), {cggl});
  rl::Login(QStringLiteral("nobody"));
  // Same account and same parent class as in the call below; only the right passed in differs, so
  // the two results can come from nothing else.
  EXPECT_NE(CreateGoodsClass(2, GoodsDialogRight()).key, 0);
  try {
    // The call is expected to raise. ADD_FAILURE only records a failure and throws nothing, so
    // reaching it cannot be mistaken for the refusal caught below.
    CreateGoodsClass(2, GoodsListRight());
    ADD_FAILURE() << "the goods list's right was not asked";
  } catch (const AppError& e) {
    EXPECT_EQ(e.message(), MenuRefusalText(QStringLiteral("商品信息管理！")));
  }
  rl::Logout();
}

}  // namespace
