// Staff: entry, editing with the rename in ledgers and salesman lists, delete checks.
#include <gtest/gtest.h>

#include "masterdata/partnerfixture.h"
#include "masterdata/partnerlogic.h"
#include "masterdata/stafflogic.h"
#include "platform/apperror.h"

namespace {

// Sets the name only; the other fields keep the defaults of TStaffInput, so each test states just
// what matters to it.
TStaffInput Staff(const QString& name) {
  TStaffInput in;
  in.name = name;
  return in;
}

TEST(Staff, SaveStoresCommissionAndResetsUseCounters) {
  PartnerDb db;
  TStaffInput in = Staff(QStringLiteral("张三"));
  in.mode = 1;
  // The rate may be typed with decimals and a percent sign; "5.00%" is stored as 5.
  in.rateText = QStringLiteral("5.00%");
  in.thresholdText = QStringLiteral("30");
  const QString sn = AddStaff(in);
  // The expected text reads rate 5, mode 1, the wording that belongs to mode 1, threshold 30 and
  // the short code ZS made from 张三.
  EXPECT_EQ(Scalar(QStringLiteral("select u_tc || '/' || u_tcfs || '/' || u_tctxt || '/' || u_zdlr || '/' || u_jm "
                                  "from tzb_user where u_sn=?"),
                   {sn}),
            QStringLiteral("5/1/按毛利提成/30/ZS"));
  // Gives both counters a value other than zero, so that the reset made by ModifyStaff() can be
  // seen.
  ExecSql(QStringLiteral("update tzb_user set u_cgpl=4, u_xspl=7 where u_sn=?"), {sn});
  in.mode = 0;
  ModifyStaff(sn, in);
  // The input still carries the threshold "30", but it is stored only with mode 1, so switching to
  // mode 0 writes 0. The wording in u_tctxt follows the mode.
  EXPECT_EQ(Scalar(QStringLiteral("select u_zdlr || '/' || u_cgpl || '/' || u_xspl || '/' || u_tctxt from tzb_user where u_sn=?"),
                   {sn}),
            QStringLiteral("0/0/0/按销售额提成"));
}

TEST(Staff, BadInputIsRefused) {
  PartnerDb db;
  struct Case {
    TStaffInput in;
    const char* message;
  };
  // This is the built-in member's name, so adding it again is a duplicate.
  TStaffInput dup = Staff(QStringLiteral("默认员工"));
  TStaffInput rate = Staff(QStringLiteral("乙"));
  rate.rateText = QStringLiteral("五");
  TStaffInput phone = Staff(QStringLiteral("乙"));
  phone.phone = QStringLiteral("1380@x");
  // A name of blanks counts as empty, and 17 characters is one more than the limit of 16.
  const QList<Case> cases{{Staff(QStringLiteral(" ")), "员工姓名必须填写！"},
                          {dup, "员工姓名不能重复！"},
                          {Staff(QString(17, QChar(0x5f20))), "员工姓名不能超过16个字！"},
                          {rate, "提成比例必须是数字！"}};
  // Counted before the loop, so the comparison afterwards shows that no refused input left a row
  // behind.
  const int rows = RowCount(QStringLiteral("tzb_user"));
  for (const Case& c : cases) {
    // CheckStaffInput() returns the message, or an empty string when the input is accepted;
    // AddStaff() must throw for the same input.
    EXPECT_EQ(CheckStaffInput(c.in), QString::fromUtf8(c.message));
    EXPECT_THROW(AddStaff(c.in), AppError);
  }
  EXPECT_TRUE(CheckStaffInput(phone).startsWith(QStringLiteral("联系电话")));
  EXPECT_EQ(RowCount(QStringLiteral("tzb_user")), rows);
  // Editing a member under its own name is no duplicate.
  EXPECT_EQ(CheckStaffInput(dup, QStringLiteral("100001")), QString());
}

TEST(Staff, RenameReachesLedgersAndSalesmanListsItemByItem) {
  PartnerDb db;
  const QString zs = AddStaff(Staff(QStringLiteral("张三")));
  const QString zsf = AddStaff(Staff(QStringLiteral("张三丰")));
  // Names and keys are parallel lists: the first name belongs to the first key, and both end in a
  // comma. 张三丰 stands first because his name contains the one being renamed.
  ExecSql(QStringLiteral("update tzb_khxx set kh_uname=?, kh_usn=?"),
          {QStringLiteral("张三丰,张三,"), zsf + QStringLiteral(",") + zs + QStringLiteral(",")});
  ExecSql(QStringLiteral("insert into tzb_khxx (kh_sn, kh_name, kh_uname, kh_usn) values ('100002', '乙', ?, ?)"),
          {QStringLiteral("张三,"), zs + QStringLiteral(",")});
  // Document D1 belongs to 张三 and D2 to 张三丰, so a rename that matched only the beginning of a name
  // would show up in D2.
  PartnerDb::ledgerRows(QStringLiteral("D1"), {}, {}, QStringLiteral("张三"), {}, {});
  PartnerDb::ledgerRows(QStringLiteral("D2"), {}, {}, QStringLiteral("张三丰"), {}, {});
  ExecSql(QStringLiteral("insert into tzb_zcmx (u_name) values ('张三')"));
  ModifyStaff(zs, Staff(QStringLiteral("张四")));
  // Only the second item changes: "张三丰,张三," becomes "张三丰,张四,". A plain text replacement would also
  // have turned 张三丰 into 张四丰. The keys stay as they were.
  EXPECT_EQ(Scalar(QStringLiteral("select kh_uname || '|' || kh_usn from tzb_khxx where kh_sn='100001'")),
            QStringLiteral("张三丰,张四,|") + zsf + QStringLiteral(",") + zs + QStringLiteral(","));
  EXPECT_EQ(Scalar(QStringLiteral("select kh_uname from tzb_khxx where kh_sn='100002'")), QStringLiteral("张四,"));
  for (const QString t : {QStringLiteral("tzb_goodslist"), QStringLiteral("tzb_xjyh")}) {
    EXPECT_EQ(Scalar(QStringLiteral("select u_name from ") + t + QStringLiteral(" where gl_djh='D1'")), QStringLiteral("张四"));
    EXPECT_EQ(Scalar(QStringLiteral("select u_name from ") + t + QStringLiteral(" where gl_djh='D2'")), QStringLiteral("张三丰"));
  }
  EXPECT_EQ(Scalar(QStringLiteral("select u_name from tzb_zcmx")), QStringLiteral("张四"));
}

// Each case renames the member with key 100002 to 李四. An item changes when its whole name matches
// and the key at the same position is 100002 or empty. In the case ",100003," the first key is
// empty, so 张三 is matched by name alone, while 张三丰 stays.
TEST(Staff, ClerkListRenameTable) {
  struct Case {
    const char* names;
    const char* keys;
    const char* expected;
  };
  const Case cases[] = {
      {"张三,", "100002,", "李四,"},
      {"张三丰,", "100003,", "张三丰,"},              // part of another name
      {"zhang,", "100002,", "李四,"},                 // letter case ignored ("ZHANG" renamed)
      {"张三,", "100009,", "张三,"},                  // the same name under another key
      {"张三,张三丰,", ",100003,", "李四,张三丰,"},  // missing key
      {"", "", ""},
  };
  for (const Case& c : cases) {
    // The old name is 张三 except in the Latin case, where it is given in capitals against a list in
    // small letters.
    const QString old = QString::fromUtf8(c.names).startsWith(QLatin1Char('z')) ? QStringLiteral("ZHANG") : QStringLiteral("张三");
    EXPECT_EQ(RenameInClerkList(QString::fromUtf8(c.names), QString::fromUtf8(c.keys), QStringLiteral("100002"), old,
                                QStringLiteral("李四")),
              QString::fromUtf8(c.expected))
        << c.names;
  }
}

TEST(Staff, DeleteChecks) {
  PartnerDb db;
  EXPECT_EQ(StaffDeleteRefusal(QStringLiteral("100001")), QStringLiteral("系统内置员工，不能删除！"));
  const QString pending = AddStaff(Staff(QStringLiteral("只在草稿")));
  // A retail document with status 0 is only a draft and does not keep its staff member from being
  // deleted; an empty refusal text means that deletion is allowed.
  ExecSql(QStringLiteral("insert into tzb_lsxsd (gl_djh, u_sn, ls_status) values ('XS1', ?, 0)"), {pending});
  EXPECT_EQ(StaffDeleteRefusal(pending), QString());
  DeleteStaff(pending);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_user"), QStringLiteral("u_sn=?"), {pending}), 0);

  struct Case {
    const char* sql;
  };
  // Each statement writes one row that ties the member to a different table. Any single one must
  // be enough to block the deletion.
  const Case holders[] = {{"insert into tzb_goodslist (u_name) values (?)"},
                          {"insert into tzb_ysyfk (u_sn) values (?)"},
                          {"insert into tzb_yyfy (u_sn) values (?)"},
                          {"insert into tzb_scjgd (gl_djh, u_sn) values ('JG1', ?)"},
                          {"insert into tzb_plan (gl_djh, u_sn) values ('JH1', ?)"},
                          // Contact records and journal rows list their staff member through his row.
                          {"insert into tzb_khlx (kh_sn, lx_rq, lx_note, u_sn) values ('200001', '2026-01-01', '回访', ?)"},
                          {"insert into tzb_ghslx (ghs_sn, lx_rq, lx_note, u_sn) values ('100001', '2026-01-01', '对账', ?)"},
                          {"insert into tzb_ywyrz (rz_rq, rz_note, u_sn) values ('2026-01-01', '拜访客户', ?)"}};
  for (const Case& h : holders) {
    // A new member is added on each pass, so the refusal can come only from the table being tried.
    // The row count makes the name unique: nobody is deleted in this loop, so it grows from 员工1 to
    // 员工2 and so on, and the duplicate check never steps in.
    const QString sn = AddStaff(Staff(QStringLiteral("员工") + QString::number(RowCount(QStringLiteral("tzb_user")))));
    const QString name = Scalar(QStringLiteral("select u_name from tzb_user where u_sn=?"), {sn});
    const QString sql = QString::fromUtf8(h.sql);
    // tzb_goodslist records the member by name, the other tables by key, so the bound value
    // depends on the column in the statement.
    ExecSql(sql, {sql.contains(QStringLiteral("u_name")) ? name : sn});
    EXPECT_EQ(StaffDeleteRefusal(sn), QStringLiteral("该员工已发生过业务，不能删除！")) << h.sql;
    // The check also guards DeleteStaff() itself, not just callers who ask for the refusal first.
    EXPECT_THROW(DeleteStaff(sn), AppError);
  }
}

TEST(Staff, AnEditWithoutAWarehouseItemKeepsTheBindingAndTheBuiltInKeepsItsOwn) {
  PartnerDb db;
  TStaffInput in = Staff(QStringLiteral("甲"));
  in.warehouseSn = QStringLiteral("100002");
  in.warehouseName = QStringLiteral("配料仓库");
  const QString sn = AddStaff(in);
  // An empty warehouse key means "not chosen", not "remove the binding", so 100002 must still be
  // stored after the edit.
  in.warehouseSn.clear();
  ModifyStaff(sn, in);
  EXPECT_EQ(Scalar(QStringLiteral("select ck_sn from tzb_user where u_sn=?"), {sn}), QStringLiteral("100002"));
  TStaffInput builtIn = Staff(QStringLiteral("默认员工"));
  builtIn.warehouseSn = QStringLiteral("100002");
  ModifyStaff(QStringLiteral("100001"), builtIn);
  // The built-in member stays at -1 even though the input asks for 100002.
  EXPECT_EQ(Scalar(QStringLiteral("select ck_sn from tzb_user where u_sn='100001'")), QStringLiteral("-1"));
}

}  // namespace

namespace {

TEST(PartyLists, ABoundOperatorSeesOnlyPartiesOfAllOrOfHisWarehouses) {
  PartnerDb db;
  TSessionState& s = Session();
  // ck_asn lists the operators of a warehouse, each followed by a comma. Operator 100009 is
  // thereby assigned to 100003 only.
  ExecSql(QStringLiteral("insert into tzb_ckxx (ck_sn, ck_name, ck_asn) values ('100003', '门店', '100009,')"));
  ExecSql(QStringLiteral("insert into tzb_user (u_sn, u_name, ck_sn) values ('100002', '门店员工', '100003'), "
                         "('100003', '主仓员工', '100001')"));
  ExecSql(QStringLiteral("insert into tzb_ghsxx (ghs_sn, ghs_name, ck_sn) values ('100002', '主仓供货商', '100001')"));
  // Takes a function that fills in the SQL text and its parameters, runs the query and returns one
  // column of the result in order.
  auto names = [](void (*listSql)(QString*, QVariantList*), const char* column) {
    QString sql;
    QVariantList p;
    listSql(&sql, &p);
    TQuery q;
    OpenQuery(q, sql, p);
    QStringList out;
    for (; !q.eof(); q.next()) out << q.text(QString::fromLatin1(column));
    return out;
  };
  // Fixes the side so that the signature fits names(). It must capture nothing, since only such a
  // lambda converts to a plain function pointer.
  auto suppliers = [](QString* sql, QVariantList* p) { PartnerListSql(PartnerSide::Supplier, sql, p); };
  // The administrator, and anybody while the binding is off, sees everyone.
  EXPECT_EQ(names(StaffListSql, "u_name").size(), 3);
  // Switching the binding on changes nothing yet, because the session still has the
  // administrator's role.
  s.BindPartiesToWarehouse = QStringLiteral("1");
  EXPECT_EQ(names(StaffListSql, "u_name").size(), 3);
  // From here on the role is an ordinary one, so the operator's warehouses decide what is listed.
  s.CurRoleSn = QStringLiteral("100002");
  s.CurOperatorSn = QStringLiteral("100009");
  // 默认员工 has warehouse -1, which stands for all, and 门店员工 belongs to 100003, where operator 100009
  // is listed. 主仓员工 belongs to 100001 and drops out. The suppliers follow the same rule, so 主仓供货商
  // is missing below.
  EXPECT_EQ(names(StaffListSql, "u_name"), (QStringList{QStringLiteral("默认员工"), QStringLiteral("门店员工")}));
  EXPECT_EQ(names(suppliers, "ghs_name"), QStringList{QStringLiteral("普通供货商")});
}

}  // namespace
