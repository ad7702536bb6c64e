/*
 * Renames customer types and maintains three small lists: zones, supplier types and settlement
 * modes. One configuration per list supplies the table, columns, limits and messages, and the
 * shared save and delete routines build their SQL from it. Each write checks its text first, then
 * opens a transaction, asks the partner right inside it and commits last. Partners store the names
 * of these classes, so the in-use checks compare names, not keys, and a renamed customer type is
 * copied into the customers that carry the old name.
 */
#include "masterdata/partnerclass.h"

#include "base/datamodule.h"
#include "base/writecheck.h"
#include "base/numbering.h"
#include "base/textutil.h"

#include <QRegularExpression>

namespace {

// A field left unset here stays an empty string, and that emptiness steers the callers: without
// codeColumn or defaultColumn, the save and the window leave that column out. gridCaptions must
// hold one caption for each column that is set: four for zones, three for supplier types, two for
// settlement modes.
TClassListConfig Make(ClassList l) {
  TClassListConfig c;
  c.list = l;
  switch (l) {
    case ClassList::Zone:
      c.table = QStringLiteral("tzb_zone");
      c.keyColumn = QStringLiteral("z_sn");
      c.nameColumn = QStringLiteral("z_name");
      c.codeColumn = QStringLiteral("z_jm");
      c.defaultColumn = QStringLiteral("z_default");
      c.formClass = QStringLiteral("TF_Zone");
      c.tabCaption = QStringLiteral("所属地区设置");
      c.gridCaptions = {QStringLiteral("编号"), QStringLiteral("所属地区"), QStringLiteral("简码"), QStringLiteral("默认选择")};
      c.nameLabel = QStringLiteral("所属地区：");
      c.nameMax = 16;
      c.msgEmptyName = QStringLiteral("地区名称必须填写！");
      c.msgInUse = QStringLiteral("该地区供货商在使用，不能删除！");
      c.msgAskDelete = QStringLiteral("您确定要删除当前地区吗！");
      break;
    case ClassList::SupplierType:
      c.table = QStringLiteral("tzb_ghstype");
      c.keyColumn = QStringLiteral("gt_sn");
      c.nameColumn = QStringLiteral("gt_name");
      c.defaultColumn = QStringLiteral("gt_default");
      c.formClass = QStringLiteral("TF_Ghsgl_Type");
      c.tabCaption = QStringLiteral("供货商类型设置");
      c.gridCaptions = {QStringLiteral("编号"), QStringLiteral("供货商类型"), QStringLiteral("默认选择")};
      c.nameLabel = QStringLiteral("供货商类型：");
      c.nameMax = 32;
      c.msgEmptyName = QStringLiteral("供货商类型名称必须填写！");
      c.msgInUse = QStringLiteral("该类型供货商在使用，不能删除！");
      c.msgAskDelete = QStringLiteral("您确定要删除当前类型吗！");
      break;
    case ClassList::SettleMode:
      c.table = QStringLiteral("tzb_ghsjsfs");
      c.keyColumn = QStringLiteral("gj_sn");
      c.nameColumn = QStringLiteral("gj_name");
      c.formClass = QStringLiteral("TF_Ghsgl_Jsfs");
      c.tabCaption = QStringLiteral("结算方式设置");
      c.gridCaptions = {QStringLiteral("编号"), QStringLiteral("结算方式名称")};
      c.nameLabel = QStringLiteral("结算方式名称：");
      c.nameMax = 16;  // the width of gj_name, which the supplier stores by name
      c.msgEmptyName = QStringLiteral("结算方式名称必须填写！");
      c.msgInUse = QStringLiteral("该结算方式已有供货商在使用，不能删除！");
      c.msgAskDelete = QStringLiteral("您确定要删除当前结算方式吗！");
      break;
  }
  c.caption = QStringLiteral("基本资料设置");
  return c;
}

}  // namespace

// Text refusals come back as a message before the transaction opens. The length is measured on the
// trimmed text as typed, so 16 characters pass and 17 are refused.
QString RenameCustomerType(const QString& ktSn, const QString& newName) {
  const QString name = newName.trimmed();
  if (name.isEmpty()) return QStringLiteral("级别名称必须填写！");
  if (name.size() > 16) return TooLongText(QStringLiteral("级别名称"), 16);
  const QString stored = SanitizeText(name);
  Transaction tx;
  RefusePartnerRight(PartnerSide::Customer);
  // The old name has to be read before the update replaces it, because it is the only link to the
  // customers' copies.
  const QVariant old = QueryValue(QStringLiteral("select kt_name from tzb_khtype where kt_sn=? limit 1"), {ktSn});
  // An unknown key names no type: its "old name" would be empty, and every customer without a
  // type would be given the new name.
  if (old.isNull()) return QStringLiteral("该客户级别不存在，不能保存！");
  ExecSql(QStringLiteral("update tzb_khtype set kt_name=? where kt_sn=?"), {stored, ktSn});
  // Customers keep a copy of the type name beside the key: the very name the type stores, or
  // the next rename would no longer find them.
  if (stored != VariantText(old))
    ExecSql(QStringLiteral("update tzb_khxx set kt_name=? where kt_name=?"), {stored, VariantText(old)});
  tx.commit();
  return {};
}

// The three configurations are built once and live until the program ends, so a window may keep
// the returned reference as a member.
const TClassListConfig& ClassListConfig(ClassList list) {
  static const TClassListConfig zone = Make(ClassList::Zone);
  static const TClassListConfig type = Make(ClassList::SupplierType);
  static const TClassListConfig settle = Make(ClassList::SettleMode);
  return list == ClassList::Zone ? zone : list == ClassList::SupplierType ? type : settle;
}

QString SaveClassRow(ClassList list, PartnerSide openedFrom, const QString& sn, const QString& rawName, bool isDefault) {
  const TClassListConfig& c = ClassListConfig(list);
  const QString trimmed = rawName.trimmed();
  if (trimmed.isEmpty()) return c.msgEmptyName;
  if (trimmed.size() > c.nameMax) return TooLongText(c.nameLabel, c.nameMax);
  const QString name = SanitizeName(trimmed);
  // A list without a default column ignores isDefault, so the clearing statement below is never
  // built with an empty column name.
  const bool flag = isDefault && !c.defaultColumn.isEmpty();
  Transaction tx;
  RefusePartnerRight(openedFrom);
  // This must run before the row itself is written; afterwards it would wipe the flag just set.
  if (flag) ExecSql(QStringLiteral("update ") + c.table + QStringLiteral(" set ") + c.defaultColumn + QStringLiteral("=0"));
  QStringList cols{c.nameColumn};
  QVariantList vals{name};
  // cols and vals grow in step, because the placeholders are bound by position.
  if (!c.codeColumn.isEmpty()) {
    cols << c.codeColumn;
    vals << GetPinyinCode(name);
  }
  if (!c.defaultColumn.isEmpty()) {
    cols << c.defaultColumn;
    vals << (flag ? 1 : 0);
  }
  // A new zone inserts z_sn, z_name, z_jm, z_default with four placeholders. The key goes in front
  // of both lists.
  if (sn.isEmpty()) {
    cols.prepend(c.keyColumn);
    vals.prepend(NextSerial(c.table, c.keyColumn));
    ExecSql(QStringLiteral("insert into ") + c.table + QStringLiteral(" (") + cols.join(QLatin1Char(',')) +
                QStringLiteral(") values (") + QStringList(cols.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                QLatin1Char(')'),
            vals);
  } else {
    // The join puts "=?," between the names only, so the last column gets its "=?" from the text
    // that follows: "z_name=?,z_jm=?,z_default" + "=? where z_sn=?". The key is therefore bound
    // last.
    ExecSql(QStringLiteral("update ") + c.table + QStringLiteral(" set ") + cols.join(QStringLiteral("=?,")) +
                QStringLiteral("=? where ") + c.keyColumn + QStringLiteral("=?"),
            vals << sn);
  }
  tx.commit();
  return {};
}

QString ClassDeleteRefusal(ClassList list, const QString& sn) {
  const TClassListConfig& c = ClassListConfig(list);
  const QString name = QueryScalar(QStringLiteral("select ") + c.nameColumn + QStringLiteral(" from ") + c.table +
                                       QStringLiteral(" where ") + c.keyColumn + QStringLiteral("=?"),
                                   {sn});
  // The supplier table uses the same column name as the class table, so one configured name serves
  // both queries.
  bool used = !QueryValue(QStringLiteral("select 1 from tzb_ghsxx where ") + c.nameColumn + QStringLiteral("=? limit 1"), {name})
                   .isNull();
  // Zones are shared with customers, so a zone no supplier uses can still be held by a customer.
  if (list == ClassList::Zone && !used)
    used = !QueryValue(QStringLiteral("select 1 from tzb_khxx where z_name=? limit 1"), {name}).isNull();
  return used ? c.msgInUse : QString();
}

void DeleteClassRow(ClassList list, PartnerSide openedFrom, const QString& sn) {
  const TClassListConfig& c = ClassListConfig(list);
  // Asked inside the delete's transaction: a partner saved meanwhile keeps its class.
  Transaction tx;
  RefusePartnerRight(openedFrom);
  RefuseInWrite(ClassDeleteRefusal(list, sn));
  ExecSql(QStringLiteral("delete from ") + c.table + QStringLiteral(" where ") + c.keyColumn + QStringLiteral("=?"), {sn});
  tx.commit();
}

QString DropKeyChars(const QString& text) {
  // Inside the character class the brackets and the backslash are escaped, and ^ is literal
  // because it does not stand first. For example, a'b%c becomes abc.
  static const QRegularExpression re(QStringLiteral("[!\"%&',=?@\\[\\\\\\]^]"));
  QString s = text;
  s.remove(re);
  return s;
}
