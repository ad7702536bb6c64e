#include "shell/roleslogic.h"

#include "base/datamodule.h"
#include "base/figures.h"
#include "base/writecheck.h"
#include "base/numbering.h"
#include "base/session.h"
#include "ledger/schema.h"
#include "base/textutil.h"
#include "platform/dialogs.h"
#include "shell/adminrights.h"
#include "shell/passwords.h"

namespace {

QStringList U(std::initializer_list<const char*> l) {
  QStringList out;
  for (const char* s : l) out << QString::fromUtf8(s);
  return out;
}

void RoleslogicInfo(const QString& t) { ShowMessage(t, kCaptionInfo, MsgButtons::Ok, MsgIcon::Information); }

const QString kAdminOnly = QStringLiteral("只有系统管理员才能使用此功能！");

QString NormName(const QString& s) { return SanitizeName(s.trimmed()); }

bool RoleIsAdmin(const QString& roleSn) { return roleSn == kAdminRoleSn; }

// Refusals that keep the administrator role in the administrators' hands.
bool GuardAdminRole(const QString& newRoleSn, const QString& oldRoleSn, bool changesPassword) {
  if (IsAdministratorRole()) return true;
  if (RoleIsAdmin(newRoleSn) && !RoleIsAdmin(oldRoleSn)) {
    RoleslogicInfo(QStringLiteral("只有系统管理员才能授予系统管理员角色！"));
    return false;
  }
  if (RoleIsAdmin(oldRoleSn) && (changesPassword || !RoleIsAdmin(newRoleSn))) {
    RoleslogicInfo(QStringLiteral("只有系统管理员才能修改系统管理员的密码和角色！"));
    return false;
  }
  return true;
}

// Deleting, disabling or renaming an administrator's account is the administrator's alone:
// otherwise an operator manager could lock every administrator out.
const QString kAdministratorAccountOnly = QStringLiteral("只有系统管理员才能删除、停用或改名系统管理员！");

// The guards above made again inside the write, of the account as it stands now: an operator
// demoted on another workstation while his dialog was open gives nobody the administrator
// role, and touches no administrator's password, role or account.
void RefuseAdminRoleChangesInWrite(const QString& newRoleSn, const QString& oldRoleSn, bool changesPassword,
                                   bool changesAccount) {
  if (RoleIsAdmin(newRoleSn) && !RoleIsAdmin(oldRoleSn))
    RefuseUnlessAdministrator(QStringLiteral("只有系统管理员才能授予系统管理员角色！"));
  if (RoleIsAdmin(oldRoleSn) && (changesPassword || !RoleIsAdmin(newRoleSn)))
    RefuseUnlessAdministrator(QStringLiteral("只有系统管理员才能修改系统管理员的密码和角色！"));
  if (RoleIsAdmin(oldRoleSn) && changesAccount) RefuseUnlessAdministrator(kAdministratorAccountOnly);
}
const QString kOperatorChangedMeanwhile = QStringLiteral("该操作员已被其他操作员修改，请重新打开后再修改！");

// The refusal, made inside an operator's write, of a role another workstation deleted after the
// window listed it (a role nobody holds may be deleted): without a real role the operator would
// vanish from the operator list. Empty when the role exists.
QString RoleGoneRefusal(const QString& roleSn) {
  return QueryValue(QStringLiteral("select 1 from tzb_role where r_sn=? limit 1"), {roleSn}).isNull()
             ? QStringLiteral("所属角色不存在，可能已被其他操作员删除！")
             : QString();
}

bool GuardAdministratorAccount() {
  if (IsAdministratorRole()) return true;
  RoleslogicInfo(kAdministratorAccountOnly);
  return false;
}

// Replaces the entry `from` by `to` in a warehouse's operator list ("A,C,").
QString ReplaceEntry(const QString& list, const QString& from, const QString& to) {
  QStringList parts = list.split(u',');
  for (QString& e : parts)
    if (e == from) e = to;
  return parts.join(u',');
}

}  // namespace

const std::vector<RightsModule>& RightsModules() {
  static const std::vector<RightsModule> m{
      {QStringLiteral("cggl"), QStringLiteral("采购管理"),
       U({"采购进货", "采购退货", "往来账务", "进退货查询", "当前库存查询", "采购进货审核", "采购退货审核", "商品入库",
          "商品入库审核", "采购进货取消审核", "采购退货取消审核", "商品入库取消审核", "采购订单", "采购订单审核",
          "采购订单取消审核", "允许在采购进货待审核界面添加商品", "允许删除采购进货待审核单据", "采购进货允许增加新商品"})},
      {QStringLiteral("xsgl"), QStringLiteral("销售管理"),
       U({"商品销售", "顾客退货", "往来账务", "销售退货查询", "当前库存查询", "商品出库", "商品销售审核", "顾客退货审核",
          "商品出库审核", "快递打印", "商品销售取消审核", "顾客退货取消审核", "商品出库取消审核", "商品换货", "商品换货审核",
          "商品换货取消审核", "允许修改销售成本价", "销售订单", "销售订单审核", "销售订单取消审核",
          "允许在商品销售待审核界面添加商品", "允许删除商品销售待审核单据", "允许POS销售"})},
      {QStringLiteral("scjg"), QStringLiteral("生产加工"),
       U({"产品配料", "产品加工", "库存调拨", "报损报溢", "生产查询", "库存变动情况", "外发加工", "外发收货", "物料调整",
          "外发查询", "生产入库", "部门领用", "生产退库", "部门退回", "产品加工审核", "外发加工审核", "外发收货审核",
          "物料调整审核", "生产入库审核", "部门领用审核", "生产退库审核", "部门退回审核", "产品入库", "产品入库审核",
          "单据追踪", "产品加工取消审核", "外发加工取消审核", "外发收货取消审核", "物料调整取消审核", "生产入库取消审核",
          "部门领用取消审核", "生产退库取消审核", "部门退回取消审核", "产品入库取消审核", "集中收货", "集中收货审核"})},
      {QStringLiteral("scjh"), QStringLiteral("生产计划"), U({"计划查询", "销售排单", "库存查询", "进货排单"})},
      {QStringLiteral("kcgl"), QStringLiteral("库存管理"),
       U({"库存调拨", "库存盘点", "库存报损报溢", "库存报警查询", "拆分、捆绑", "库存变动情况", "库存成本统计",
          "库存调拨审核", "库存盘点审核", "报损报溢审核", "拆分捆绑审核", "库存调拨取消审核", "库存盘点取消审核",
          "报损报溢取消审核", "拆分捆绑取消审核", "库存核对", "修改商品均价"})},
      {QStringLiteral("wlzk"), QStringLiteral("往来帐款"),
       U({"应收登记", "收款登记", "应收帐表", "应付登记", "付款登记", "应付帐表", "应收登记审核", "收款登记审核",
          "应付登记审核", "付款登记审核", "修改收付款日期", "进货发票管理", "销售发票管理", "进货发票审核",
          "销售发票审核"})},
      {QStringLiteral("tjgl"), QStringLiteral("统计报表"),
       U({"进货月报", "商品采购统计", "业务员采购统计", "出库月报", "商品销售统计", "业务员销售统计", "库存变动查询",
          "库存成本统计", "营业分析", "商品销售排行", "单据查询", "库存查询", "tzb统计", "POS销售流水账",
          "POS商品销售统计", "POS销售排行", "收银员收银统计", "收银员出入款管理", "POS销售提成"})},
      {QStringLiteral("rcgl"), QStringLiteral("日常管理"),
       U({"供货商管理", "客户综合管理", "合同管理", "客户借货管理", "业务员管理", "报价管理", "费用及收入", "现金银行",
          "固定资产", "财务报表", "库存变动查询", "维修管理", "费用及收入审核", "现金银行审核"})},
      {QStringLiteral("qtcz"), QStringLiteral("其它操作"),
       U({"商品管理", "供货商设置", "客户设置", "员工设置", "仓库设置", "操作员设置", "显示商品成本价", "允许更改单据日期",
          "显示商品销售价", "系统设置", "备份/恢复数据库", "查看日志", "清除日志", "商品期初建账", "报表设计",
          "显示配料信息", "条码打印", "帐套管理", "允许设置商品提成"})},
  };
  return m;
}

RightsTicks TicksFromStrings(const QStringList& s, bool planEnabled) {
  RightsTicks t;
  const auto& mods = RightsModules();
  for (size_t m = 0; m < mods.size(); ++m) {
    std::vector<bool> row;
    if (planEnabled || mods[m].column != QStringLiteral("scjh")) {
      const QString str = s.value(int(m));
      for (int i = 0; i < mods[m].rights.size(); ++i) row.push_back(i < str.size() && str.at(i) == u'1');
    }
    t.push_back(std::move(row));
  }
  return t;
}

QStringList StringsFromTicks(const RightsTicks& t) {
  QStringList out;
  for (size_t m = 0; m < RightsModules().size(); ++m) {
    QString s;
    if (m < t.size())
      for (bool b : t[m]) s.append(b ? u'1' : u'0');
    out << s;
  }
  return out;
}

RightsTicks AllTicks(bool planEnabled) {
  RightsTicks t;
  for (const RightsModule& m : RightsModules())
    t.push_back(planEnabled || m.column != QStringLiteral("scjh") ? std::vector<bool>(m.rights.size(), true)
                                                                  : std::vector<bool>{});
  return t;
}

bool MayOpenRolesFromOperator() {
  if (IsAdministratorRole()) return true;
  RoleslogicInfo(kAdminOnly);
  return false;
}

bool SaveRole(int id, const QString& typedName, const QStringList& s) {
  if (typedName.trimmed().isEmpty()) {
    RoleslogicInfo(QStringLiteral("角色名称必须填写！"));
    return false;
  }
  const QString name = NormName(typedName).left(16);
  const int dup = id > 0 ? QueryScalar(QStringLiteral("select count(*) from tzb_role where r_name=? and id<>?"), {name, id}).toInt()
                         : QueryScalar(QStringLiteral("select count(*) from tzb_role where r_name=?"), {name}).toInt();
  if (dup > 0) {
    RoleslogicInfo(QStringLiteral("角色名称已经存在，请重新输入！"));
    return false;
  }
  // Looked at again with the write's lock held: another workstation may have given the name.
  return WriteOrTell([&] {
  RefuseWithoutAdminRight(AdminCommand::Roles);
  RefuseTaken("tzb_role", "r_name", name, id > 0 ? id : 0, QStringLiteral("角色名称已经存在，请重新输入！"));
  if (id > 0) {
    RefuseInWrite(RoleIsAdmin(QueryScalar(QStringLiteral("select r_sn from tzb_role where id=?"), {id}))
                      ? QStringLiteral("系统管理员不能修改！")
                      : QString());
    ExecSql(QStringLiteral("update tzb_role set r_name=?, cggl=?, xsgl=?, scjg=?, scjh=?, kcgl=?, wlzk=?, tjgl=?, "
                           "rcgl=?, qtcz=? where id=?"),
            {name, s.value(0), s.value(1), s.value(2), s.value(3), s.value(4), s.value(5), s.value(6), s.value(7),
             s.value(8), id});
  } else {
    ExecSql(QStringLiteral("insert into tzb_role (r_sn,r_name,cggl,xsgl,scjg,scjh,kcgl,wlzk,tjgl,rcgl,qtcz) "
                           "values (?,?,?,?,?,?,?,?,?,?,?)"),
            {NextSerial(QStringLiteral("tzb_role"), QStringLiteral("r_sn")), name, s.value(0), s.value(1), s.value(2),
             s.value(3), s.value(4), s.value(5), s.value(6), s.value(7), s.value(8)});
  }
  });
}

bool CanModifyRole(const QString& roleSn) {
  if (RoleIsAdmin(roleSn)) {
    RoleslogicInfo(QStringLiteral("系统管理员不能修改！"));
    return false;
  }
  return true;
}

bool DeleteRole(int id, const QString& roleSn) {
  if (QueryScalar(QStringLiteral("select count(*) from tzb_admin where r_sn=?"), {roleSn}).toInt() > 0) {
    RoleslogicInfo(QStringLiteral("该角色已在使用，不能删除！"));
    return false;
  }
  if (RoleIsAdmin(roleSn)) {
    RoleslogicInfo(QStringLiteral("系统管理员不能删除！"));
    return false;
  }
  if (!AskDestructive(QStringLiteral("您确定要删除选中的角色吗？"))) return false;
  // Asked again after the question, with the delete's lock held: an operator given the role
  // meanwhile keeps it.
  return WriteOrTell([&] {
    RefuseWithoutAdminRight(AdminCommand::Roles);
    RefuseFound(QStringLiteral("select 1 from tzb_admin where r_sn=? limit 1"), {roleSn},
                QStringLiteral("该角色已在使用，不能删除！"));
    ExecSql(QStringLiteral("delete from tzb_role where id=?"), {id});
  });
}

namespace {
bool CheckOperatorInput(const OperatorInput& in) {
  if (in.name.trimmed().isEmpty()) {
    RoleslogicInfo(QStringLiteral("用户名称必须填写！"));
    return false;
  }
  // Never cut: a shortened name is another operator's, and his documents would lose their owner.
  if (NormName(in.name).size() > kOperatorNameMax) {
    RoleslogicInfo(QStringLiteral("用户名称不能超过%1个字符！").arg(kOperatorNameMax));
    return false;
  }
  if (in.pwd.trimmed() != in.pwd1.trimmed()) {
    RoleslogicInfo(QStringLiteral("两次密码输入不一致！"));
    return false;
  }
  // The till compares every round-off with it: a limit that is no real figure grants anything.
  if (const QString r = RealFigureRefusal(in.zreoje, QStringLiteral("抹零金额")); !r.isEmpty()) {
    RoleslogicInfo(r);
    return false;
  }
  if (in.roleSn.isEmpty() || in.roleSn == QStringLiteral("-1") ||
      QueryScalar(QStringLiteral("select count(*) from tzb_role where r_sn=?"), {in.roleSn}).toInt() == 0) {
    // Without a real role the operator would vanish from the operator list.
    RoleslogicInfo(QStringLiteral("请选择所属角色！"));
    return false;
  }
  return true;
}

// Documents record their operator by name: two operators of one name would share them. Looked
// at again inside the write's transaction, where no other workstation can give the name
// meanwhile.
bool OperatorNameTaken(const QString& name, int exceptId) {
  return QueryScalar(QStringLiteral("select count(*) from tzb_admin where a_name=? and id<>?"), {name, exceptId}).toInt() > 0;
}
}  // namespace

bool AddOperator(const OperatorInput& in) {
  if (!CheckOperatorInput(in)) return false;
  const QString name = NormName(in.name);
  if (OperatorNameTaken(name, -1)) {
    RoleslogicInfo(QStringLiteral("用户名称不能重复！"));
    return false;
  }
  if (!GuardAdminRole(in.roleSn, QString(), false)) return false;
  const QString pwd = NormalizePassword(in.pwd);
  return WriteOrTell([&] {
    RefuseWithoutAdminRight(AdminCommand::Operators);
    RefuseAdminRoleChangesInWrite(in.roleSn, QString(), false, false);
    RefuseInWrite(RoleGoneRefusal(in.roleSn));
    RefuseInWrite(OperatorNameTaken(name, -1) ? QStringLiteral("用户名称不能重复！") : QString());
    ExecSql(QStringLiteral("insert into tzb_admin (a_sn,a_name,r_sn,a_zreoje,a_pwd,a_pos,a_jy,a_jyt) "
                           "values (?,?,?,?,?,?,0,0)"),
            {NextSerial(QStringLiteral("tzb_admin"), QStringLiteral("a_sn")), name, in.roleSn, in.zreoje,
             pwd.isEmpty() ? QString() : HashPassword(pwd), in.pos ? 1 : 0});
  });
}

namespace {

// The operator's row and, on a rename, every row that records his name, in one transaction;
// the refusal (nothing written) when the new name was given to another operator meanwhile, or
// when his role or state is no longer the one the administrator guards were made on (another
// workstation made him an administrator, say). The name his rows carry is read inside it too:
// another workstation may have renamed him meanwhile.
QString WriteOperatorChange(const OperatorInput& in, const QString& sn, const QString& name, const QString& role,
                            bool disabled, const QString& pwd, const QString& guardedRole, bool guardedDisabled) {
  Transaction tx;
  RefuseWithoutAdminRight(AdminCommand::Operators);
  TQuery now;
  OpenQuery(now, QStringLiteral("select a_name,r_sn,a_jyt from tzb_admin where id=?"), {in.id});
  if (now.eof() || now.text(QStringLiteral("r_sn")) != guardedRole || now.flag(QStringLiteral("a_jyt")) != guardedDisabled)
    return kOperatorChangedMeanwhile;
  const QString oldName = now.text(QStringLiteral("a_name"));
  RefuseAdminRoleChangesInWrite(role, guardedRole, !pwd.isEmpty(), name != oldName || disabled != guardedDisabled);
  if (name != oldName && OperatorNameTaken(name, in.id)) return QStringLiteral("用户名称不能重复！");
  if (const QString gone = RoleGoneRefusal(role); !gone.isEmpty()) return gone;
  ExecSql(QStringLiteral("update tzb_admin set a_name=?, r_sn=?, a_zreoje=?, a_pos=?, a_jy=?, a_jyt=? where id=?"),
          {name, role, in.zreoje, in.pos ? 1 : 0, disabled ? 1 : 0, disabled ? 1 : 0, in.id});
  if (!pwd.isEmpty()) ExecSql(QStringLiteral("update tzb_admin set a_pwd=? where id=?"), {HashPassword(pwd), in.id});
  if (name != oldName) {
    // Documents and work rows record their operator by name, not by serial: the new name goes
    // onto every one of them, so that his business and his drafts stay his (the delete check
    // reads his name), and an operator given the old name later owns none of them.
    for (const TableDesc& t : SchemaTables()) {
      if (t.name == QLatin1String("tzb_admin")) continue;
      for (const ColumnDesc& c : t.columns) {
        if (c.name != QLatin1String("a_name") && c.name != QLatin1String("a_name2") &&
            !c.name.endsWith(QLatin1String("_checker")))
          continue;
        ExecSql(QStringLiteral("update %1 set %2=? where %2=?").arg(t.name, c.name), {name, oldName});
      }
    }
    if (sn == Session().CurOperatorSn) Session().CurOperatorName = name;
    TQuery& w = OpenSelect(QStringLiteral("select id,ck_aname from tzb_ckxx"));
    std::vector<std::pair<QVariant, QString>> changes;
    for (w.first(); !w.eof(); w.next()) {
      const QString list = w.text(QStringLiteral("ck_aname"));
      const QString repl = ReplaceEntry(list, oldName, name);
      if (repl != list) changes.emplace_back(w.field(QStringLiteral("id")), repl);
    }
    for (const auto& [id, list] : changes)
      ExecSql(QStringLiteral("update tzb_ckxx set ck_aname=? where id=?"), {list, id});
  }
  tx.commit();
  return {};
}

}  // namespace

bool ModifyOperator(const OperatorInput& in) {
  if (!CheckOperatorInput(in)) return false;
  const QString name = NormName(in.name);
  if (OperatorNameTaken(name, in.id)) {
    RoleslogicInfo(QStringLiteral("用户名称不能重复！"));
    return false;
  }
  TQuery& q = OpenSelect(QStringLiteral("select a_sn,a_name,r_sn,a_jyt from tzb_admin where id=?"), {in.id});
  if (q.eof()) return false;
  const QString sn = q.text(QStringLiteral("a_sn"));
  const QString oldName = q.text(QStringLiteral("a_name"));
  const QString oldRole = q.text(QStringLiteral("r_sn"));
  const bool wasDisabled = q.flag(QStringLiteral("a_jyt"));
  const QString pwd = NormalizePassword(in.pwd);
  // The built-in administrator keeps his role and cannot be disabled.
  const bool builtIn = sn == kAdminRoleSn;
  const QString role = builtIn ? oldRole : in.roleSn;
  const bool disabled = builtIn ? false : in.disabled;
  // Whoever may set operators sets other people's roles: his own stays as it was given to him.
  if (sn == Session().CurOperatorSn && role != oldRole) {
    RoleslogicInfo(QStringLiteral("不能修改自己的角色！"));
    return false;
  }
  if (!GuardAdminRole(role, oldRole, !pwd.isEmpty())) return false;
  if (RoleIsAdmin(oldRole) && (name != oldName || disabled != wasDisabled) && !GuardAdministratorAccount())
    return false;
  // The write's refusals (its rights gate raises, its other checks return their text) are
  // shown once everything is rolled back.
  return WriteOrTell(
      [&] { RefuseInWrite(WriteOperatorChange(in, sn, name, role, disabled, pwd, oldRole, wasDisabled)); });
}

bool DeleteOperator(const QString& sn) {
  const QString name = QueryScalar(QStringLiteral("select a_name from tzb_admin where a_sn=?"), {sn});
  if (QueryScalar(QStringLiteral("select count(*) from tzb_jhd where a_name=?"), {name}).toInt() > 0 ||
      QueryScalar(QStringLiteral("select count(*) from tzb_lsxsd where a_name=?"), {name}).toInt() > 0) {
    RoleslogicInfo(QStringLiteral("该操作员已发生过业务，不能删除！"));
    return false;
  }
  if (RoleIsAdmin(QueryScalar(QStringLiteral("select r_sn from tzb_admin where a_sn=?"), {sn})) &&
      !GuardAdministratorAccount())
    return false;
  if (sn == kAdminRoleSn) {
    RoleslogicInfo(QStringLiteral("内置系统管理员不能删除！"));
    return false;
  }
  if (!AskDestructive(QStringLiteral("您确定要删除当前操作员吗！"))) return false;
  // Asked again after the question, with the delete's lock held: a document saved meanwhile
  // keeps its operator.
  return WriteOrTell([&] {
    const QString now = QueryScalar(QStringLiteral("select a_name from tzb_admin where a_sn=?"), {sn});
    RefuseWithoutAdminRight(AdminCommand::Operators);
    // Made an administrator meanwhile: his account is the administrator's to delete.
    if (RoleIsAdmin(QueryScalar(QStringLiteral("select r_sn from tzb_admin where a_sn=?"), {sn})))
      RefuseUnlessAdministrator(kAdministratorAccountOnly);
    RefuseFound(QStringLiteral("select 1 where exists (select 1 from tzb_jhd where a_name=?) or "
                               "exists (select 1 from tzb_lsxsd where a_name=?)"),
                {now, now}, QStringLiteral("该操作员已发生过业务，不能删除！"));
    ExecSql(QStringLiteral("delete from tzb_admin where a_sn=?"), {sn});
  });
}

OperatorCopy CopyOperator(const QString& sn) {
  OperatorCopy c;
  TQuery& q = OpenSelect(QStringLiteral("select a_name,r_sn,a_pwd,a_zreoje from tzb_admin where a_sn=?"), {sn});
  if (q.eof()) return c;
  c.held = true;
  c.name = QStringLiteral("复制 ") + q.text(QStringLiteral("a_name"));
  c.roleSn = q.text(QStringLiteral("r_sn"));
  c.storedPwd = q.text(QStringLiteral("a_pwd"));
  c.zreoje = q.num(QStringLiteral("a_zreoje"));
  return c;
}

QString PasteOperator(const OperatorCopy& c) {
  if (!c.held) return {};
  // A copy of an administrator is a new administrator with the same password.
  if (!GuardAdminRole(c.roleSn, QString(), false)) return {};
  QString sn;
  const bool pasted = WriteOrTell([&] {
    RefuseWithoutAdminRight(AdminCommand::Operators);
    RefuseAdminRoleChangesInWrite(c.roleSn, QString(), false, false);
    sn = NextSerial(QStringLiteral("tzb_admin"), QStringLiteral("a_sn"));
    const QString name = c.name + sn;
    RefuseInWrite(name.size() > kOperatorNameMax ? QStringLiteral("粘贴后的用户名称“") + name +
                                                       QStringLiteral("”超过%1个字符，不能粘贴！").arg(kOperatorNameMax)
                                                 : QString());
    RefuseInWrite(OperatorNameTaken(name, -1) ? QStringLiteral("用户名称不能重复！") : QString());
    // The copied operator's role may have been deleted since the copy (he was given another).
    RefuseInWrite(RoleGoneRefusal(c.roleSn));
    ExecSql(QStringLiteral("insert into tzb_admin (a_sn,a_name,r_sn,a_pwd,a_zreoje,a_pos,a_jy,a_jyt) "
                           "values (?,?,?,?,?,0,0,0)"),
            {sn, name, c.roleSn, c.storedPwd, c.zreoje});
  });
  return pasted ? sn : QString();
}

QString OperatorListSql() {
  return QStringLiteral("select a.*,b.r_name from tzb_admin a,tzb_role b where a.r_sn=b.r_sn order by a.a_jyt,a.id");
}
