/*
 * Reads and writes the departments in tzb_dept for the department window and its name dialog. A
 * typed name is checked and sanitised before a transaction opens, so an empty one never reaches
 * the database. Writes report a refusal by throwing, while DeptDeleteRefusal returns it as text
 * for the window to show beforehand. The last two functions serve forms that open the window as a
 * picker: one builds their list, the other decides by caller what they get back.
 */
#include "masterdata/deptlogic.h"

#include "base/datamodule.h"
#include "base/writecheck.h"
#include "base/numbering.h"
#include "base/textutil.h"
#include "platform/apperror.h"

QString DeptListSql() { return QStringLiteral("select * from tzb_dept order by id"); }

QString DeptNameFromInput(const QString& typed) {
  const QString name = typed.trimmed();
  if (name.isEmpty()) throw AppError(QStringLiteral("部门名称必须填写！"));
  return SanitizeText(name);
}

QString AddDept(const QString& typedName) {
  const QString name = DeptNameFromInput(typedName);
  Transaction tx;
  // The number is taken in the same transaction as the insert that uses it.
  const QString sn = NextSerial(QStringLiteral("tzb_dept"), QStringLiteral("de_sn"));
  ExecSql(QStringLiteral("insert into tzb_dept (de_sn, de_name) values (?, ?)"), {sn, name});
  tx.commit();
  return sn;
}

void RenameDept(const QString& sn, const QString& typedName) {
  const QString name = DeptNameFromInput(typedName);
  Transaction tx;
  // The old name must be read before the update below overwrites it, because the ledger rows are
  // matched on it.
  const QVariant old = QueryValue(QStringLiteral("select de_name from tzb_dept where de_sn = ? order by id limit 1"), {sn});
  if (old.isNull()) throw AppError(QStringLiteral("该部门已被删除，不能保存！"));
  ExecSql(QStringLiteral("update tzb_dept set de_name = ? where de_sn = ?"), {name, sn});
  // Only the ledger rows that carry this department's key under its old name: a customer or
  // supplier with the same key keeps its own name.
  ExecSql(QStringLiteral("update tzb_goodslist set ghs_name = ? where ghs_sn = ? and ghs_name = ?"),
          {name, sn, VariantText(old)});
  tx.commit();
}

QString DeptDeleteRefusal(const QString& sn) {
  // The built-in department is refused before the document tables are searched.
  if (sn == kBuiltInDept) return QStringLiteral("该部门是系统内置部门，不能删除！");
  for (const char* t : {"tzb_wfjgd", "tzb_scjgd", "tzb_bmlyd"})
    if (ValueExists(QString::fromLatin1(t), QStringLiteral("de_sn"), sn))
      return QStringLiteral("该部门已经在使用，不能删除！");
  return {};
}

void DeleteDept(const QString& sn) {
  // Asked inside the delete's transaction: a document saved meanwhile keeps its department.
  Transaction tx;
  RefuseInWrite(DeptDeleteRefusal(sn));
  ExecSql(QStringLiteral("delete from tzb_dept where de_sn = ?"), {sn});
  tx.commit();
}

TLookupItems DeptPickItems() {
  return LookupComboWhereItems(QStringLiteral("tzb_dept"), QStringLiteral("de_name"), QStringLiteral("添加新部门..."),
                               QStringLiteral("where 1=1"), QStringLiteral("id"), QStringLiteral("de_sn"));
}

// For example "wfjg" gives RefillAndSelect, "scrk" gives Refill, and an empty or unknown caller
// None.
DeptHandBack DeptHandBackFor(const QString& caller) {
  for (const char* c : {"wfjg", "fyjsr_add", "fyjsr_add1"})
    if (caller == QLatin1String(c)) return DeptHandBack::RefillAndSelect;
  for (const char* c : {"bmly", "scrk", "cpjg"})
    if (caller == QLatin1String(c)) return DeptHandBack::Refill;
  return DeptHandBack::None;
}
