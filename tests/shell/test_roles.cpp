// Roles, the rights tree and the operator dialogs.
#include "base/datamodule.h"
#include "base/session.h"
#include "common/onnextwrite.h"
#include "common/testdb.h"
#include "ledger/postfixture.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"
#include "forms/formhost.h"
#include "shell/passwords.h"
#include "shell/rolesform.h"
#include "shell/settingsform.h"
#include "shell/roleslogic.h"

#include <QDialog>
#include <QCheckBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <functional>
#include <limits>
#include <gtest/gtest.h>

namespace {

class RolesTest : public ::testing::Test {
protected:
  void SetUp() override {
    Session().clear();
    Session().CurRoleSn = QStringLiteral("100001");
    Session().ProductionPlanEnabled = QStringLiteral("1");
  }
  void TearDown() override { Session().clear(); }
  QStringList RoleStrings(const QString& name) {
    TQuery& q = OpenSelect(QStringLiteral("select * from tzb_role where r_name=?"), {name});
    QStringList s;
    for (const RightsModule& m : RightsModules()) s << q.text(m.column);
    return s;
  }
  TestDb db;
};

TEST_F(RolesTest, ModulesHaveTheirRightsInOrder) {
  const std::vector<std::pair<QString, int>> want = {{"cggl", 18}, {"xsgl", 23}, {"scjg", 36}, {"scjh", 4}, {"kcgl", 17},
                                                     {"wlzk", 15}, {"tjgl", 19}, {"rcgl", 14}, {"qtcz", 19}};
  ASSERT_EQ(RightsModules().size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(RightsModules()[i].column, want[i].first);
    EXPECT_EQ(RightsModules()[i].rights.size(), want[i].second) << want[i].first.toStdString();
  }
  // Spot checks of numbers other commands ask for.
  EXPECT_EQ(RightsModules()[8].rights[5], QStringLiteral("操作员设置"));
  EXPECT_EQ(RightsModules()[8].rights[12], QStringLiteral("清除日志"));
  EXPECT_EQ(RightsModules()[1].rights[16], QStringLiteral("允许修改销售成本价"));
  EXPECT_EQ(RightsModules()[2].rights[35], QStringLiteral("集中收货审核"));
}

TEST_F(RolesTest, TreeRoundTripsToNineStrings) {
  const QStringList strings{QStringLiteral("101010101010101010"), QStringLiteral("11100011100011100011100"),
                            QString(36, u'0'), QStringLiteral("0110"), QStringLiteral("10000000000000001"),
                            QStringLiteral("111111111111111"), QStringLiteral("0000000000000000001"),
                            QStringLiteral("10101010101010"), QStringLiteral("0000011111000001111")};
  EXPECT_EQ(StringsFromTicks(TicksFromStrings(strings, true)), strings);
  // Short strings count missing characters as not granted; long ones lose the extra positions.
  QStringList shortAndLong = strings;
  shortAndLong[0] = QStringLiteral("11");
  shortAndLong[8] = QString(60, u'1');
  const QStringList back = StringsFromTicks(TicksFromStrings(shortAndLong, true));
  EXPECT_EQ(back[0], QStringLiteral("110000000000000000"));
  EXPECT_EQ(back[8], QString(19, u'1'));
  // Planning switched off: the module leaves the tree and its string is emptied.
  EXPECT_EQ(StringsFromTicks(TicksFromStrings(strings, false))[3], QString());

  // Through the dialog: a role saved with these strings opens with the same ticks.
  DialogScript s;
  ASSERT_TRUE(SaveRole(0, QStringLiteral("仓管"), strings));
  const int id = QueryScalar(QStringLiteral("select id from tzb_role where r_name='仓管'")).toInt();
  TF_Role_Add dlg(id);
  EXPECT_EQ(dlg.tname->text(), QStringLiteral("仓管"));
  EXPECT_EQ(StringsFromTicks(dlg.ticks()), strings);
  // Unticking everything and saving stores zeros of the module lengths.
  dlg.chkSele->setChecked(false);
  dlg.chkSeleClick();
  dlg.btnOKClick();
  EXPECT_EQ(RoleStrings(QStringLiteral("仓管")),
            (QStringList{QString(18, u'0'), QString(23, u'0'), QString(36, u'0'), QString(4, u'0'), QString(17, u'0'),
                         QString(15, u'0'), QString(19, u'0'), QString(14, u'0'), QString(19, u'0')}));
}

// "全选" and the module roots follow the rights below them.
TEST_F(RolesTest, SelectAllFollowsTheRights) {
  DialogScript s;
  TF_Role_Add dlg(0);
  ASSERT_TRUE(dlg.chkSele->isChecked());
  QTreeWidgetItem* root = dlg.chkTree->topLevelItem(0);
  root->child(2)->setCheckState(0, Qt::Unchecked);
  EXPECT_FALSE(dlg.chkSele->isChecked());
  EXPECT_EQ(root->checkState(0), Qt::PartiallyChecked);
  // The other rights of the module stay as they were.
  EXPECT_EQ(root->child(0)->checkState(0), Qt::Checked);
  root->child(2)->setCheckState(0, Qt::Checked);
  EXPECT_EQ(root->checkState(0), Qt::Checked);
  EXPECT_TRUE(dlg.chkSele->isChecked());
  // A root unticked unticks its rights and "全选".
  root->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(root->child(5)->checkState(0), Qt::Unchecked);
  EXPECT_FALSE(dlg.chkSele->isChecked());
  // A role opened with some rights shows "全选" unticked.
  ASSERT_TRUE(SaveRole(0, QStringLiteral("部分"), StringsFromTicks(dlg.ticks())));
  TF_Role_Add modi(QueryScalar(QStringLiteral("select id from tzb_role where r_name='部分'")).toInt());
  EXPECT_FALSE(modi.chkSele->isChecked());
}

TEST_F(RolesTest, NewRoleStartsWithEveryRightAndNamesAreUnique) {
  Session().ProductionPlanEnabled = QStringLiteral("0");
  DialogScript s;
  TF_Role_Add add(0);
  add.tname->setText(QStringLiteral("  销售员 "));
  add.btnOKClick();
  ASSERT_TRUE(add.saved);
  const QStringList st = RoleStrings(QStringLiteral("销售员"));
  EXPECT_EQ(st[0], QString(18, u'1'));
  EXPECT_EQ(st[3], QString());  // planning off
  EXPECT_EQ(QueryScalar(QStringLiteral("select r_sn from tzb_role where r_name='销售员'")), QStringLiteral("100002"));

  TF_Role_Add again(0);
  again.tname->setText(QStringLiteral("销售员"));
  again.btnOKClick();
  EXPECT_FALSE(again.saved);
  EXPECT_EQ(s.lastText(), QStringLiteral("角色名称已经存在，请重新输入！"));
  // Modifying a role under its own name is fine.
  const int id = QueryScalar(QStringLiteral("select id from tzb_role where r_name='销售员'")).toInt();
  EXPECT_TRUE(SaveRole(id, QStringLiteral("销售员"), st));
}

TEST_F(RolesTest, RoleDeleteRefusals) {
  DialogScript s;
  EXPECT_FALSE(DeleteRole(1, QStringLiteral("100001")));
  EXPECT_EQ(s.lastText(), QStringLiteral("该角色已在使用，不能删除！"));
  ASSERT_TRUE(SaveRole(0, QStringLiteral("临时"), StringsFromTicks(AllTicks(true))));
  const int id = QueryScalar(QStringLiteral("select id from tzb_role where r_name='临时'")).toInt();
  ExecSql(QStringLiteral("insert into tzb_admin (a_sn,a_name,r_sn,a_jy,a_jyt) values ('100009','停用者','100002',1,1)"));
  EXPECT_FALSE(DeleteRole(id, QStringLiteral("100002")));
  ExecSql(QStringLiteral("delete from tzb_admin where a_sn='100009'"));
  s.answer(MsgResult::Yes);
  EXPECT_TRUE(DeleteRole(id, QStringLiteral("100002")));
  EXPECT_EQ(RowCount(QStringLiteral("tzb_role")), 1);
}

TEST_F(RolesTest, OperatorPasswordsAreHashedAndKeptWhenLeftEmpty) {
  DialogScript s;
  ASSERT_TRUE(AddOperator({0, QStringLiteral("张三"), QStringLiteral("100001"), QStringLiteral(" pw1 "), QStringLiteral("pw1"), 0.5, true}));
  const QString stored = QueryScalar(QStringLiteral("select a_pwd from tzb_admin where a_name='张三'"));
  EXPECT_NE(stored, QStringLiteral("pw1"));
  EXPECT_TRUE(VerifyPassword(QStringLiteral("pw1"), stored));
  EXPECT_FALSE(AddOperator({0, QStringLiteral("张三"), QStringLiteral("100001"), {}, {}, 0, false}));
  EXPECT_EQ(s.lastText(), QStringLiteral("用户名称不能重复！"));
  EXPECT_FALSE(AddOperator({0, QStringLiteral("李四"), QStringLiteral("100001"), QStringLiteral("a"), QStringLiteral("b"), 0, false}));
  EXPECT_EQ(s.lastText(), QStringLiteral("两次密码输入不一致！"));
  EXPECT_FALSE(AddOperator({0, QStringLiteral("李四"), QStringLiteral("-1"), {}, {}, 0, false}));

  const int id = QueryScalar(QStringLiteral("select id from tzb_admin where a_name='张三'")).toInt();
  // A round-off limit handed in past the dialog's edit that is no real figure is refused.
  for (const double limit : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300}) {
    const QString before = DatabaseSnapshot();
    EXPECT_FALSE(AddOperator({0, QStringLiteral("李四"), QStringLiteral("100001"), {}, {}, limit, false}));
    EXPECT_EQ(s.lastText(), QStringLiteral("抹零金额不是有效的数值！"));
    EXPECT_FALSE(ModifyOperator({id, QStringLiteral("张三"), QStringLiteral("100001"), {}, {}, limit, false, true}));
    EXPECT_EQ(s.lastText(), QStringLiteral("抹零金额不是有效的数值！"));
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  ASSERT_TRUE(ModifyOperator({id, QStringLiteral("张三"), QStringLiteral("100001"), {}, {}, 1, false, true}));
  EXPECT_EQ(QueryScalar(QStringLiteral("select a_pwd from tzb_admin where id=?"), {id}), stored);
  EXPECT_EQ(QueryScalar(QStringLiteral("select a_jy||a_jyt from tzb_admin where id=?"), {id}), QStringLiteral("11"));
  // The built-in administrator keeps his role and cannot be disabled.
  ASSERT_TRUE(SaveRole(0, QStringLiteral("收银"), StringsFromTicks(AllTicks(true))));
  ASSERT_TRUE(ModifyOperator({1, QStringLiteral("admin"), QStringLiteral("100002"), {}, {}, 0, true, true}));
  EXPECT_EQ(QueryScalar(QStringLiteral("select r_sn||'/'||a_jyt from tzb_admin where a_sn='100001'")), QStringLiteral("100001/0"));
}

TEST_F(RolesTest, RenameReplacesWholeWarehouseEntriesOnly) {
  ExecSql(QStringLiteral("insert into tzb_admin (a_sn,a_name,r_sn,a_jyt) values ('100002','A','100001',0)"));
  ExecSql(QStringLiteral("insert into tzb_ckxx (ck_sn,ck_name,ck_aname) values ('01','一号库','A,C,')"));
  ExecSql(QStringLiteral("insert into tzb_ckxx (ck_sn,ck_name,ck_aname) values ('02','二号库','AB,')"));
  const int id = QueryScalar(QStringLiteral("select id from tzb_admin where a_name='A'")).toInt();
  DialogScript s;
  ASSERT_TRUE(ModifyOperator({id, QStringLiteral("B"), QStringLiteral("100001"), {}, {}, 0, false}));
  EXPECT_EQ(QueryScalar(QStringLiteral("select ck_aname from tzb_ckxx where ck_sn='01'")), QStringLiteral("B,C,"));
  EXPECT_EQ(QueryScalar(QStringLiteral("select ck_aname from tzb_ckxx where ck_sn='02'")), QStringLiteral("AB,"));
}

// A rename carries the operator's name onto everything that records it: his business still
// protects him from deletion, and an operator given his old name owns none of it.
TEST_F(RolesTest, RenamedOperatorKeepsHisBusiness) {
  ExecSql(QStringLiteral("insert into tzb_admin (a_sn,a_name,r_sn,a_jyt) values ('100002','王五','100001',0)"));
  ExecSql(QStringLiteral("insert into tzb_jhd (j_sn,j_status,a_name,j_checker) values ('JH1',1,'王五','王五')"));
  ExecSql(QStringLiteral("insert into tzb_kcdbd (gl_djh,db_status,a_name) values ('DB1',0,'王五')"));
  ExecSql(QStringLiteral("insert into tzb_kcdbd (gl_djh,db_status,a_name) values ('DB2',0,'赵六')"));
  const int id = QueryScalar(QStringLiteral("select id from tzb_admin where a_sn='100002'")).toInt();
  DialogScript s;
  ASSERT_TRUE(ModifyOperator({id, QStringLiteral("王五五"), QStringLiteral("100001"), {}, {}, 0, false}));
  EXPECT_EQ(QueryScalar(QStringLiteral("select a_name||'/'||j_checker from tzb_jhd")), QStringLiteral("王五五/王五五"));
  EXPECT_EQ(QueryScalar(QStringLiteral("select a_name from tzb_kcdbd where gl_djh='DB1'")), QStringLiteral("王五五"));
  EXPECT_EQ(QueryScalar(QStringLiteral("select a_name from tzb_kcdbd where gl_djh='DB2'")), QStringLiteral("赵六"));

  EXPECT_FALSE(DeleteOperator(QStringLiteral("100002")));
  EXPECT_EQ(s.lastText(), QStringLiteral("该操作员已发生过业务，不能删除！"));
  ASSERT_TRUE(AddOperator({0, QStringLiteral("王五"), QStringLiteral("100001"), {}, {}, 0, false}));
  const QString newcomer = QueryScalar(QStringLiteral("select a_sn from tzb_admin where a_name='王五'"));
  s.answer(MsgResult::Yes);
  EXPECT_TRUE(DeleteOperator(newcomer));
  EXPECT_EQ(RowCount(QStringLiteral("tzb_admin"), QStringLiteral("a_sn='100002'")), 1);
}

// Two workstations giving two operators one name at once: the name is looked up again inside
// the write, so that two operators never share the name their documents are recorded under.
TEST_F(RolesTest, TwoWorkstationsCannotGiveOneNameTwice) {
  ExecSql(QStringLiteral("insert into tzb_admin (a_sn,a_name,r_sn,a_jyt) values ('100002','甲','100001',0)"));
  ExecSql(QStringLiteral("insert into tzb_jhd (j_sn,j_status,a_name) values ('JH1',1,'甲')"));
  const int id = QueryScalar(QStringLiteral("select id from tzb_admin where a_sn='100002'")).toInt();
  TF_DataModule second{QStringLiteral("tzb.db"), QStringLiteral("second")};
  const struct {
    const char* name;
    std::function<bool()> mine;
  } cases[] = {
      {"rename", [&] { return ModifyOperator({id, QStringLiteral("丙"), QStringLiteral("100001"), {}, {}, 0, false}); }},
      {"add", [&] { return AddOperator({0, QStringLiteral("丙"), QStringLiteral("100001"), {}, {}, 0, false}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DialogScript s;
    {
      OnNextWrite other(db.dm(), second, [] {
        EXPECT_TRUE(AddOperator({0, QStringLiteral("丙"), QStringLiteral("100001"), {}, {}, 0, false}));
      });
      EXPECT_FALSE(c.mine());
      EXPECT_TRUE(other.fired());
    }
    EXPECT_EQ(s.lastText(), QStringLiteral("用户名称不能重复！"));
    EXPECT_EQ(RowCount(QStringLiteral("tzb_admin"), QStringLiteral("a_name='丙'")), 1);
    EXPECT_EQ(QueryScalar(QStringLiteral("select a_name from tzb_jhd")), QStringLiteral("甲"));
    ExecSql(QStringLiteral("delete from tzb_admin where a_name='丙'"));
  }
  // Renamed meanwhile on the other workstation: his rows follow whichever rename came last.
  DialogScript s;
  {
    OnNextWrite other(db.dm(), second, [&] {
      EXPECT_TRUE(ModifyOperator({id, QStringLiteral("乙"), QStringLiteral("100001"), {}, {}, 0, false}));
    });
    EXPECT_TRUE(ModifyOperator({id, QStringLiteral("丁"), QStringLiteral("100001"), {}, {}, 0, false}));
    EXPECT_TRUE(other.fired());
  }
  EXPECT_EQ(QueryScalar(QStringLiteral("select a_name from tzb_admin where id=?"), {id}), QStringLiteral("丁"));
  EXPECT_EQ(QueryScalar(QStringLiteral("select a_name from tzb_jhd")), QStringLiteral("丁"));
}

TEST_F(RolesTest, OperatorDeleteCopyAndPaste) {
  ExecSql(QStringLiteral("insert into tzb_admin (a_sn,a_name,r_sn,a_pwd,a_zreoje,a_jyt) values ('100002','王五','100001','',1.5,0)"));
  SetOperatorPassword(QStringLiteral("王五"), QStringLiteral("secret"));
  ExecSql(QStringLiteral("insert into tzb_jhd (j_sn,a_name) values ('JH1','王五')"));
  DialogScript s;
  EXPECT_FALSE(DeleteOperator(QStringLiteral("100002")));
  EXPECT_EQ(s.lastText(), QStringLiteral("该操作员已发生过业务，不能删除！"));
  EXPECT_FALSE(DeleteOperator(QStringLiteral("100001")));
  EXPECT_EQ(s.lastText(), QStringLiteral("内置系统管理员不能删除！"));

  const OperatorCopy c = CopyOperator(QStringLiteral("100002"));
  const QString sn = PasteOperator(c);
  ASSERT_EQ(sn, QStringLiteral("100003"));
  EXPECT_EQ(QueryScalar(QStringLiteral("select a_name||'|'||a_pos||a_jy||a_jyt||'|'||a_zreoje from tzb_admin where a_sn=?"), {sn}),
            QStringLiteral("复制 王五100003|000|1.5"));
  EXPECT_TRUE(CheckOperatorPassword(QStringLiteral("复制 王五100003"), QStringLiteral("secret")));
}

// One limit for an operator's name wherever it is made: a pasted operator keeps his whole name
// when only his password is changed, and a name that does not fit is refused, never cut.
TEST_F(RolesTest, OperatorNamesAreNeverCut) {
  const QString longName = QStringLiteral("采购部仓库管理员甲乙丙丁");  // 12 characters
  ExecSql(QStringLiteral("insert into tzb_admin (a_sn,a_name,r_sn,a_pwd,a_zreoje,a_jyt) values ('100002',?,'100001','',0,0)"),
          {longName});
  DialogScript s;
  const QString sn = PasteOperator(CopyOperator(QStringLiteral("100002")));
  ASSERT_EQ(sn, QStringLiteral("100003"));
  const QString pasted = QStringLiteral("复制 ") + longName + sn;
  ASSERT_GT(pasted.size(), 16);
  EXPECT_EQ(QueryScalar(QStringLiteral("select a_name from tzb_admin where a_sn=?"), {sn}), pasted);
  ExecSql(QStringLiteral("insert into tzb_lsxsd (gl_djh,a_name) values ('XS1',?)"), {pasted});

  const int id = QueryScalar(QStringLiteral("select id from tzb_admin where a_sn=?"), {sn}).toInt();
  {
    TF_Admin_Modi dlg(id);
    EXPECT_EQ(dlg.tname->text(), pasted);
    dlg.tpwd->setText(QStringLiteral("new-pw"));
    dlg.tpwd1->setText(QStringLiteral("new-pw"));
    EXPECT_TRUE(dlg.saveValue()) << s.lastText().toStdString();
  }
  EXPECT_EQ(QueryScalar(QStringLiteral("select a_name from tzb_admin where id=?"), {id}), pasted);
  EXPECT_TRUE(CheckOperatorPassword(pasted, QStringLiteral("new-pw")));
  EXPECT_EQ(RowCount(QStringLiteral("tzb_lsxsd"), QStringLiteral("a_name=?"), {pasted}), 1);

  // The limit itself: 32 characters pass, 33 are refused with a message, never cut.
  const QString fits(kOperatorNameMax, u'甲');
  const QString over(kOperatorNameMax + 1, u'乙');
  EXPECT_TRUE(AddOperator({0, fits, QStringLiteral("100001"), {}, {}, 0, false}));
  EXPECT_FALSE(AddOperator({0, over, QStringLiteral("100001"), {}, {}, 0, false}));
  EXPECT_EQ(s.lastText(), QStringLiteral("用户名称不能超过32个字符！"));
  EXPECT_EQ(RowCount(QStringLiteral("tzb_admin"), QStringLiteral("a_name like '乙%'")), 0);
  EXPECT_FALSE(ModifyOperator({id, over, QStringLiteral("100001"), {}, {}, 0, false}));
  EXPECT_EQ(QueryScalar(QStringLiteral("select a_name from tzb_admin where id=?"), {id}), pasted);
  // A copy whose pasted name would not fit is refused as a whole.
  const QString fitsSn = QueryScalar(QStringLiteral("select a_sn from tzb_admin where a_name=?"), {fits});
  const int before = RowCount(QStringLiteral("tzb_admin"));
  EXPECT_TRUE(PasteOperator(CopyOperator(fitsSn)).isEmpty());
  EXPECT_TRUE(s.lastText().contains(QStringLiteral("不能粘贴"))) << s.lastText().toStdString();
  EXPECT_EQ(RowCount(QStringLiteral("tzb_admin")), before);
}

// An operator who may manage operators (qtcz 6) but holds another role than the administrator's.
TEST_F(RolesTest, NonAdministratorCannotReachRolesNorGrantAdministrator) {
  ASSERT_TRUE(SaveRole(0, QStringLiteral("主管"), StringsFromTicks(AllTicks(true))));
  ExecSql(QStringLiteral("insert into tzb_admin (a_sn,a_name,r_sn,a_jyt) values ('100002','主管甲','100002',0)"));
  SetOperatorPassword(QStringLiteral("admin"), QStringLiteral("root-pw"));
  Session().CurRoleSn = QStringLiteral("100002");
  Session().CurOperatorName = QStringLiteral("主管甲");

  int rolesOpened = 0;
  ScopedModalRunner runner([&](QDialog* d) {
    if (d->windowTitle() == QStringLiteral("角色管理")) ++rolesOpened;
    return 0;
  });
  DialogScript s;
  TF_Admin_Add add;
  const int newRoleItem = add.comRole->findKey(QStringLiteral("-1"));
  ASSERT_GE(newRoleItem, 0);
  add.comRole->setCurrentIndex(newRoleItem);
  EXPECT_EQ(rolesOpened, 0);
  EXPECT_EQ(s.lastText(), QStringLiteral("只有系统管理员才能使用此功能！"));
  EXPECT_NE(add.comRole->currentKey(), QStringLiteral("-1"));

  // Granting the administrator role is refused, in the add and the modify dialog and by paste.
  add.tname->setText(QStringLiteral("新人"));
  add.comRole->setCurrentKey(QStringLiteral("100001"));
  EXPECT_FALSE(add.saveValue());
  EXPECT_EQ(s.lastText(), QStringLiteral("只有系统管理员才能授予系统管理员角色！"));
  EXPECT_EQ(RowCount(QStringLiteral("tzb_admin"), QStringLiteral("a_name='新人'")), 0);
  const int me = QueryScalar(QStringLiteral("select id from tzb_admin where a_sn='100002'")).toInt();
  EXPECT_FALSE(ModifyOperator({me, QStringLiteral("主管甲"), QStringLiteral("100001"), {}, {}, 0, false}));
  EXPECT_EQ(QueryScalar(QStringLiteral("select r_sn from tzb_admin where id=?"), {me}), QStringLiteral("100002"));
  EXPECT_TRUE(PasteOperator(CopyOperator(QStringLiteral("100001"))).isEmpty());
  EXPECT_EQ(RowCount(QStringLiteral("tzb_admin")), 2);

  // Nor may he change the administrator's password.
  TF_Admin_Modi modi(1);
  modi.tpwd->setText(QStringLiteral("hijack"));
  modi.tpwd1->setText(QStringLiteral("hijack"));
  EXPECT_FALSE(modi.saveValue());
  EXPECT_TRUE(CheckOperatorPassword(QStringLiteral("admin"), QStringLiteral("root-pw")));

  // The administrator may do all of it.
  Session().CurRoleSn = QStringLiteral("100001");
  TF_Admin_Add add2;
  add2.comRole->setCurrentIndex(add2.comRole->findKey(QStringLiteral("-1")));
  EXPECT_EQ(rolesOpened, 1);
  add2.tname->setText(QStringLiteral("新管理员"));
  add2.comRole->setCurrentKey(QStringLiteral("100001"));
  EXPECT_TRUE(add2.saveValue());
}

// A non-administrator with the operator-management right leaves every administrator's
// account alone: no delete, no disabling, no renaming; his own colleagues he may manage.
TEST_F(RolesTest, NonAdministratorCannotDeleteDisableOrRenameAdministrators) {
  ASSERT_TRUE(SaveRole(0, QStringLiteral("主管"), StringsFromTicks(AllTicks(true))));
  ExecSql(QStringLiteral("insert into tzb_admin (a_sn,a_name,r_sn,a_jyt) values ('100002','主管甲','100002',0)"));
  ExecSql(QStringLiteral("insert into tzb_admin (a_sn,a_name,r_sn,a_jyt) values ('100003','管理员乙','100001',0)"));
  ExecSql(QStringLiteral("insert into tzb_admin (a_sn,a_name,r_sn,a_jyt) values ('100004','店员丙','100002',0)"));
  Session().CurRoleSn = QStringLiteral("100002");
  Session().CurOperatorName = QStringLiteral("主管甲");
  DialogScript s;
  const int builtIn = QueryScalar(QStringLiteral("select id from tzb_admin where a_sn='100001'")).toInt();
  const int second = QueryScalar(QStringLiteral("select id from tzb_admin where a_sn='100003'")).toInt();
  const int clerk = QueryScalar(QStringLiteral("select id from tzb_admin where a_sn='100004'")).toInt();
  const QString refusal = QStringLiteral("只有系统管理员才能删除、停用或改名系统管理员！");

  EXPECT_FALSE(DeleteOperator(QStringLiteral("100003")));
  EXPECT_EQ(s.lastText(), refusal);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_admin"), QStringLiteral("a_sn='100003'")), 1);

  struct Case { int id; const char* name; bool disabled; };
  for (const Case& c : {Case{second, "管理员乙", true}, Case{second, "管理员乙改", false}, Case{builtIn, "boss", false}}) {
    s.clear();
    EXPECT_FALSE(ModifyOperator({c.id, QString::fromUtf8(c.name), QStringLiteral("100001"), {}, {}, 0, false, c.disabled}))
        << c.name;
    EXPECT_EQ(s.lastText(), refusal) << c.name;
  }
  EXPECT_EQ(QueryScalar(QStringLiteral("select a_name||'/'||a_jyt from tzb_admin where id=?"), {second}),
            QStringLiteral("管理员乙/0"));
  EXPECT_EQ(QueryScalar(QStringLiteral("select a_name from tzb_admin where id=?"), {builtIn}), QStringLiteral("admin"));
  // Unchanged name and state with a new round-off limit is no takeover and is saved.
  EXPECT_TRUE(ModifyOperator({second, QStringLiteral("管理员乙"), QStringLiteral("100001"), {}, {}, 2, false, false}));

  // Operators of other roles stay his to manage.
  EXPECT_TRUE(ModifyOperator({clerk, QStringLiteral("店员丁"), QStringLiteral("100002"), {}, {}, 0, false, true}));
  s.answer(MsgResult::Yes);
  EXPECT_TRUE(DeleteOperator(QStringLiteral("100004")));

  // The administrator may.
  Session().CurRoleSn = QStringLiteral("100001");
  EXPECT_TRUE(ModifyOperator({second, QStringLiteral("管理员乙改"), QStringLiteral("100001"), {}, {}, 0, false, true}));
  s.answer(MsgResult::Yes);
  EXPECT_TRUE(DeleteOperator(QStringLiteral("100003")));
}

// Setting operators does not include setting one's own role, up or down.
// The operator manager saves or deletes a clerk while an administrator on the other workstation
// makes the clerk an administrator: the administrator guards were made on the clerk's old role,
// so the manager is refused inside his write and the new administrator stays as he is.
TEST_F(RolesTest, AClerkMadeAdministratorMeanwhileIsLeftAlone) {
  ASSERT_TRUE(SaveRole(0, QStringLiteral("主管"), StringsFromTicks(AllTicks(true))));
  ExecSql(QStringLiteral("insert into tzb_admin (a_sn,a_name,r_sn,a_jyt) values ('100002','主管甲','100002',0)"));
  ExecSql(QStringLiteral("insert into tzb_admin (a_sn,a_name,r_sn,a_jyt) values ('100004','店员丙','100002',0)"));
  Session().CurRoleSn = QStringLiteral("100002");
  Session().CurOperatorName = QStringLiteral("主管甲");
  const int clerk = QueryScalar(QStringLiteral("select id from tzb_admin where a_sn='100004'")).toInt();
  const auto promote = [] { ExecSql(QStringLiteral("update tzb_admin set r_sn='100001' where a_sn='100004'")); };
  const auto clerkNow = [clerk] {
    return QueryScalar(QStringLiteral("select a_name||'/'||r_sn||'/'||a_jyt from tzb_admin where id=?"), {clerk});
  };
  TF_DataModule second{QStringLiteral("tzb.db"), QStringLiteral("second")};
  DialogScript s;
  {
    OnNextWrite other(db.dm(), second, promote);
    EXPECT_FALSE(ModifyOperator({clerk, QStringLiteral("店员丁"), QStringLiteral("100002"), {}, {}, 0, false, true}));
    EXPECT_TRUE(other.fired());
  }
  EXPECT_EQ(s.lastText(), QStringLiteral("该操作员已被其他操作员修改，请重新打开后再修改！"));
  EXPECT_EQ(clerkNow(), QStringLiteral("店员丙/100001/0"));

  ExecSql(QStringLiteral("update tzb_admin set r_sn='100002' where a_sn='100004'"));
  s.answer(MsgResult::Yes);
  {
    OnNextWrite other(db.dm(), second, promote);
    EXPECT_FALSE(DeleteOperator(QStringLiteral("100004")));
    EXPECT_TRUE(other.fired());
  }
  EXPECT_EQ(s.lastText(), QStringLiteral("只有系统管理员才能删除、停用或改名系统管理员！"));
  EXPECT_EQ(clerkNow(), QStringLiteral("店员丙/100001/0"));
}

// A role nobody holds may be deleted; the other workstation deletes it while this one adds an
// operator with it, gives it to an operator, or pastes a copy of an operator who held it: refused
// inside the write, so that no operator stands under a role that is gone (he would vanish from
// the operator list).
TEST_F(RolesTest, ARoleDeletedMeanwhileIsGivenToNobody) {
  ASSERT_TRUE(SaveRole(0, QStringLiteral("主管"), StringsFromTicks(AllTicks(true))));
  ASSERT_TRUE(SaveRole(0, QStringLiteral("店员"), StringsFromTicks(AllTicks(true))));
  const QString clerkRole = QueryScalar(QStringLiteral("select r_sn from tzb_role where r_name='店员'"));
  ExecSql(QStringLiteral("insert into tzb_admin (a_sn,a_name,r_sn,a_jyt) values ('100004','店员丙',?,0)"), {clerkRole});
  const int clerk = QueryScalar(QStringLiteral("select id from tzb_admin where a_sn='100004'")).toInt();
  const OperatorCopy copy = CopyOperator(QStringLiteral("100004"));
  ASSERT_TRUE(copy.held);
  // The copied clerk is given the other role: his old one is nobody's now.
  const QString supervisorRole = QueryScalar(QStringLiteral("select r_sn from tzb_role where r_name='主管'"));
  ExecSql(QStringLiteral("update tzb_admin set r_sn=? where id=?"), {supervisorRole, clerk});
  const QString gone = QStringLiteral("所属角色不存在，可能已被其他操作员删除！");
  TF_DataModule second{QStringLiteral("tzb.db"), QStringLiteral("second")};
  // Its key taken away stands for its deletion, and is put back after each write.
  const auto deleteRole = [&] { ExecSql(QStringLiteral("update tzb_role set r_sn='gone' where r_sn=?"), {clerkRole}); };
  const auto restoreRole = [&] { ExecSql(QStringLiteral("update tzb_role set r_sn=? where r_sn='gone'"), {clerkRole}); };
  const QString before = DatabaseSnapshot();
  const std::function<bool()> writes[] = {
      [&] { return AddOperator({0, QStringLiteral("店员丁"), clerkRole, {}, {}, 0, false, false}); },
      [&] { return ModifyOperator({clerk, QStringLiteral("店员丙"), clerkRole, {}, {}, 0, false, false}); },
      [&] { return !PasteOperator(copy).isEmpty(); },
  };
  for (const auto& write : writes) {
    DialogScript s;
    {
      OnNextWrite other(db.dm(), second, deleteRole);
      EXPECT_FALSE(write());
      EXPECT_TRUE(other.fired());
    }
    EXPECT_EQ(s.lastText(), gone);
    restoreRole();
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  EXPECT_EQ(RowCount(QStringLiteral("tzb_admin"), QStringLiteral("r_sn not in (select r_sn from tzb_role)")), 0);
}

TEST_F(RolesTest, NoOneChangesHisOwnRole) {
  ASSERT_TRUE(SaveRole(0, QStringLiteral("主管"), StringsFromTicks(AllTicks(true))));
  ASSERT_TRUE(SaveRole(0, QStringLiteral("店员"), StringsFromTicks(AllTicks(true))));
  ExecSql(QStringLiteral("insert into tzb_admin (a_sn,a_name,r_sn,a_jyt) values ('100002','主管甲','100002',0)"));
  ExecSql(QStringLiteral("insert into tzb_admin (a_sn,a_name,r_sn,a_jyt) values ('100003','管理员乙','100001',0)"));
  const int me = QueryScalar(QStringLiteral("select id from tzb_admin where a_sn='100002'")).toInt();
  const int admin2 = QueryScalar(QStringLiteral("select id from tzb_admin where a_sn='100003'")).toInt();
  DialogScript s;
  Session().CurRoleSn = QStringLiteral("100002");
  Session().CurOperatorSn = QStringLiteral("100002");
  Session().CurOperatorName = QStringLiteral("主管甲");
  EXPECT_FALSE(ModifyOperator({me, QStringLiteral("主管甲"), QStringLiteral("100003"), {}, {}, 0, false}));
  EXPECT_EQ(s.lastText(), QStringLiteral("不能修改自己的角色！"));
  EXPECT_EQ(QueryScalar(QStringLiteral("select r_sn from tzb_admin where id=?"), {me}), QStringLiteral("100002"));
  // His other details, and other people's roles, stay his to set.
  EXPECT_TRUE(ModifyOperator({me, QStringLiteral("主管甲"), QStringLiteral("100002"), {}, {}, 3, false}));
  EXPECT_EQ(QueryScalar(QStringLiteral("select a_zreoje from tzb_admin where id=?"), {me}), QStringLiteral("3"));

  Session().CurRoleSn = QStringLiteral("100001");
  Session().CurOperatorSn = QStringLiteral("100003");
  Session().CurOperatorName = QStringLiteral("管理员乙");
  s.clear();
  EXPECT_FALSE(ModifyOperator({admin2, QStringLiteral("管理员乙"), QStringLiteral("100002"), {}, {}, 0, false}));
  EXPECT_EQ(s.lastText(), QStringLiteral("不能修改自己的角色！"));
  EXPECT_TRUE(ModifyOperator({me, QStringLiteral("主管甲"), QStringLiteral("100003"), {}, {}, 0, false}));
  EXPECT_EQ(QueryScalar(QStringLiteral("select r_sn from tzb_admin where id=?"), {me}), QStringLiteral("100003"));
}

TEST_F(RolesTest, FormsAreRegistered) {
  RegisterSettingsForms();
  for (const char* f : {"TF_Xtcs", "TF_Role", "TF_Admin", "TF_Admin_Add", "TF_ViewLog"}) EXPECT_TRUE(IsFormRegistered(QString::fromLatin1(f))) << f;
}

}  // namespace
