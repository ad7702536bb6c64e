/*
 * Checks, writes and lists the staff rows of tzb_user. An entry or edit passes CheckStaffInput, is
 * turned into column values by Values and is written in a transaction that asks for the menu right
 * and the check once more. A rename is carried into three tables and the customers' name lists,
 * because those hold the name as text. Deletion is refused while a table listed in kStaffUses
 * refers to the member. The checking functions return their refusal as text, and the writing
 * functions throw it before they commit.
 */
#include "masterdata/stafflogic.h"

#include "base/rights.h"
#include "base/datamodule.h"
#include "base/writecheck.h"
#include "base/lookups.h"
#include "base/numbering.h"
#include "base/session.h"
#include "base/textutil.h"
#include "ledger/postingutil.h"
#include "masterdata/partnerlogic.h"
#include "platform/apperror.h"
#include "base/sqlname.h"

#include <QStringList>
#include <cmath>

namespace {

// This member cannot be deleted and keeps its warehouse binding. The edit dialog spells out the
// same key to lock its warehouse box, so the two must agree.
const QString kBuiltIn = QStringLiteral("100001");

// Reads a number typed into a short numeric field; false when it is not a number.
bool ReadNumber(QString text, int maxLength, double* out) {
  text = text.trimmed();
  // Percent signs are dropped before the length is measured: "5.00%" becomes "5.00", counts as 4
  // characters and reads as 5.
  text.remove(QLatin1Char('%'));
  // A blank field is accepted as 0, and so is a lone "%".
  if (text.isEmpty()) {
    *out = 0;
    return true;
  }
  bool ok = false;
  const double v = text.toDouble(&ok);
  if (!ok || !std::isfinite(v) || text.size() > maxLength) return false;
  *out = v;
  return true;
}

// Tables whose rows name a staff member: by name (ledgers) or by key (documents).
struct Use {
  const char* table;
  const char* column;
  bool byName;
};
// StaffDeleteRefusal walks this list, so a new table that stores a staff name or key has to be
// added for its rows to block a deletion. The names go straight into the SQL text and must stay
// fixed literals.
const Use kStaffUses[] = {
    {"tzb_goodslist", "u_name", true}, {"tzb_zcmx", "u_name", true},  {"tzb_xjyh", "u_name", true},
    {"tzb_ysyfk", "u_sn", false},      {"tzb_yyfy", "u_sn", false},   {"tzb_ysyfk_dj", "u_sn", false},
    // Production, outsourcing and plan documents, pending ones included: their lists show
    // the handler through this row.
    {"tzb_scjgd", "u_sn", false},      {"tzb_scjgdwsh", "u_sn", false}, {"tzb_scrkd", "u_sn", false},
    {"tzb_scrkdwsh", "u_sn", false},   {"tzb_jgrkd", "u_sn", false},  {"tzb_bmlyd", "u_sn", false},
    {"tzb_plan", "u_sn", false},       {"tzb_wfjgd", "u_sn", false},  {"tzb_wfshd", "u_sn", false},
    {"tzb_wftzd", "u_sn", false},
    // Contact records of customers and suppliers handled by the staff member, and the
    // salesman's own journal: their lists name the staff member through this row.
    {"tzb_khlx", "u_sn", false},       {"tzb_ghslx", "u_sn", false},  {"tzb_ywyrz", "u_sn", false},
};

}  // namespace

// Returns the first refusal found, or an empty text. A save from the dialog runs it three times:
// in the dialog, at the start of AddStaff or ModifyStaff, and inside the transaction.
QString CheckStaffInput(const TStaffInput& in, const QString& exceptSn) {
  const QString name = in.name.trimmed();
  if (name.isEmpty()) return QStringLiteral("员工姓名必须填写！");
  if (name.size() > 16) return TooLongText(QStringLiteral("员工姓名"), 16);
  // Names differing only in letter case count as different here. A null exceptSn is replaced by an
  // empty text, because comparing with SQL NULL is never true and would hide every duplicate; the
  // coalesce does the same for rows without a key.
  if (!QueryValue(QStringLiteral("select 1 from tzb_user where u_name=? collate binary and coalesce(u_sn,'')<>? limit 1"),
                  {name, exceptSn.isNull() ? QStringLiteral("") : exceptSn})
           .isNull())
    return QStringLiteral("员工姓名不能重复！");
  if (in.duty.trimmed().size() > 16) return TooLongText(QStringLiteral("所任职务"), 16);
  if (in.phone.trimmed().size() > 32) return TooLongText(QStringLiteral("联系电话"), 32);
  if (!PhoneTextValid(in.phone.trimmed()))
    return QStringLiteral("联系电话只能由数字、空格和 + - ( ) / # * , ; 等符号组成！");
  if (in.address.trimmed().size() > 64) return TooLongText(QStringLiteral("联系地址"), 64);
  if (in.note.trimmed().size() > 100) return TooLongText(QStringLiteral("备注"), 100);
  double v = 0;
  if (!ReadNumber(in.rateText, 6, &v)) return QStringLiteral("提成比例必须是数字！");
  // The threshold is tested only in mode 1; in the other mode its text is ignored and 0 is stored.
  if (in.mode == 1 && !ReadNumber(in.thresholdText, 5, &v)) return QStringLiteral("单个商品毛利必须是数字！");
  return {};
}

namespace {

struct StaffValues {
  QString name, jm, duty, phone, address, note, modeText;
  double rate = 0, threshold = 0;
};

// Expects input that has passed CheckStaffInput: the results of ReadNumber are not looked at, and
// an unreadable number would silently become 0.
StaffValues Values(const TStaffInput& in) {
  StaffValues v;
  v.name = SanitizeName(in.name.trimmed());
  // Derived again at each save, so the search code follows a changed name.
  v.jm = SanitizeName(GetPinyinCode(in.name.trimmed()));
  v.duty = SanitizeName(in.duty.trimmed());
  v.phone = SanitizeName(in.phone.trimmed());
  v.address = SanitizeName(in.address.trimmed());
  v.note = SanitizeName(in.note.trimmed());
  v.modeText = in.mode == 1 ? kStaffModeProfit : kStaffModeAmount;
  ReadNumber(in.rateText, 6, &v.rate);
  if (in.mode == 1) {
    ReadNumber(in.thresholdText, 5, &v.threshold);
    // Cuts toward zero and does not round: "12.7" is stored as 12.
    v.threshold = std::trunc(v.threshold);
  }
  return v;
}

}  // namespace

QString AddStaff(const TStaffInput& in) {
  const QString refusal = CheckStaffInput(in);
  if (!refusal.isEmpty()) throw AppError(refusal);
  const StaffValues v = Values(in);
  Transaction tx;
  RefuseWithoutMenuRight(QStringLiteral("qtcz"), 4, QStringLiteral("员工管理！"));
  // The name is unique among the staff: asked again with the write's lock held.
  RefuseInWrite(CheckStaffInput(in));
  // Taken inside the transaction, together with the insert that uses it.
  const QString sn = NextSerial(QStringLiteral("tzb_user"), QStringLiteral("u_sn"));
  // Without a chosen warehouse the member gets key "-1" and the name "所有仓库"; StaffListSql lets
  // that key through for operators restricted to warehouses.
  posting::InsertRow("tzb_user", {{"u_sn", sn},
                                  {"u_name", v.name},
                                  {"u_jm", v.jm},
                                  {"u_duty", v.duty},
                                  {"u_tc", v.rate},
                                  {"u_tcfs", in.mode == 1 ? 1 : 0},
                                  {"u_tctxt", v.modeText},
                                  {"u_zdlr", v.threshold},
                                  {"u_tele", v.phone},
                                  {"u_address", v.address},
                                  {"u_note", v.note},
                                  {"u_cg", in.purchase ? 1 : 0},
                                  {"u_xs", in.sales ? 1 : 0},
                                  {"u_kc", in.stock ? 1 : 0},
                                  {"u_jy", in.disabled ? 1 : 0},
                                  {"u_cgpl", 0},
                                  {"u_xspl", 0},
                                  {"ck_sn", in.warehouseSn.isEmpty() ? QStringLiteral("-1") : in.warehouseSn},
                                  {"ck_name", in.warehouseSn.isEmpty() ? QStringLiteral("所有仓库") : in.warehouseName}});
  tx.commit();
  return sn;
}

// Example: names "张三,李四,", keys "100002,100003,", member 100003 renamed from 李四 to 李明. The split
// gives 张三, 李四 and an empty item; only the second matches in name and key, and the join restores
// the last comma: "张三,李明,".
QString RenameInClerkList(const QString& names, const QString& keys, const QString& staffSn, const QString& oldName,
                          const QString& newName) {
  QStringList n = names.split(QLatin1Char(','));
  const QStringList k = keys.split(QLatin1Char(','));
  for (int i = 0; i < n.size(); ++i) {
    if (n[i].isEmpty() || n[i].compare(oldName, Qt::CaseInsensitive) != 0) continue;
    const QString key = i < k.size() ? k[i] : QString();
    // A different key marks a namesake, who keeps the name. Where the key list is shorter or has a
    // blank, the name alone decides.
    if (key.isEmpty() || key == staffSn) n[i] = newName;
  }
  return n.join(QLatin1Char(','));
}

void ModifyStaff(const QString& sn, const TStaffInput& in) {
  const QString refusal = CheckStaffInput(in, sn);
  if (!refusal.isEmpty()) throw AppError(refusal);
  const StaffValues v = Values(in);
  Transaction tx;
  RefuseWithoutMenuRight(QStringLiteral("qtcz"), 4, QStringLiteral("员工管理！"));
  RefuseInWrite(CheckStaffInput(in, sn));
  TQuery old;
  // Read before the update overwrites the row: the old name is needed to find its copies, and the
  // old warehouse may have to be written back.
  OpenQuery(old, QStringLiteral("select u_name, ck_sn, ck_name from tzb_user where u_sn=?"), {sn});
  if (old.eof()) throw AppError(QStringLiteral("该员工已被删除，不能保存！"));
  const QString oldName = old.text(QStringLiteral("u_name"));
  // The built-in member keeps its binding; no item chosen keeps the stored one.
  const bool keepWh = sn == kBuiltIn || in.warehouseSn.isEmpty();
  ExecSql(QStringLiteral("update tzb_user set u_name=?, u_jm=?, u_duty=?, u_tc=?, u_tcfs=?, u_tctxt=?, u_zdlr=?, "
                         "u_tele=?, u_address=?, u_note=?, u_cg=?, u_xs=?, u_kc=?, u_jy=?, u_cgpl=0, u_xspl=0, "
                         "ck_sn=?, ck_name=? where u_sn=?"),
          {v.name, v.jm, v.duty, v.rate, in.mode == 1 ? 1 : 0, v.modeText, v.threshold, v.phone, v.address, v.note,
           in.purchase ? 1 : 0, in.sales ? 1 : 0, in.stock ? 1 : 0, in.disabled ? 1 : 0,
           keepWh ? old.text(QStringLiteral("ck_sn")) : in.warehouseSn,
           keepWh ? old.text(QStringLiteral("ck_name")) : in.warehouseName, sn});
  // An empty old name is left out, since it would match rows that merely have no staff name and
  // give them this member's. A change in letter case alone counts as a rename.
  if (v.name != oldName && !oldName.isEmpty()) {
    // These are the tables marked by name in kStaffUses. They are matched by the old name alone,
    // which the uniqueness check on names makes workable.
    for (const char* t : {"tzb_goodslist", "tzb_xjyh", "tzb_zcmx"})
      ExecSql(QStringLiteral("update ") + QString::fromLatin1(t) + QStringLiteral(" set u_name=? where u_name=?"),
              {v.name, oldName});
    TQuery c;
    // This is only a coarse selection: "李四," also finds a list with "小李四,". RenameInClerkList then
    // compares whole items, and lists it leaves unchanged are not written.
    OpenQuery(c, QStringLiteral("select kh_sn, kh_uname, kh_usn from tzb_khxx where ") + LikeCond(QStringLiteral("kh_uname")),
              {LikeContains(oldName + QStringLiteral(","))});
    for (; !c.eof(); c.next()) {
      const QString before = c.text(QStringLiteral("kh_uname"));
      const QString after = RenameInClerkList(before, c.text(QStringLiteral("kh_usn")), sn, oldName, v.name);
      if (after != before)
        ExecSql(QStringLiteral("update tzb_khxx set kh_uname=? where kh_sn=?"), {after, c.text(QStringLiteral("kh_sn"))});
    }
  }
  tx.commit();
}

QString StaffDeleteRefusal(const QString& sn) {
  if (sn == kBuiltIn) return QStringLiteral("系统内置员工，不能删除！");
  const QString name = QueryScalar(QStringLiteral("select u_name from tzb_user where u_sn=?"), {sn});
  for (const Use& u : kStaffUses) {
    const QVariant value = u.byName ? QVariant(name) : QVariant(sn);
    // A member without a name cannot be looked up by name; an empty value would match ledger rows
    // that have none.
    if (u.byName && name.isEmpty()) continue;
    if (!QueryValue(QStringLiteral("select 1 from ") + QString::fromLatin1(u.table) + QStringLiteral(" where ") +
                        QString::fromLatin1(u.column) + QStringLiteral("=? limit 1"),
                    {value})
             .isNull())
      return QStringLiteral("该员工已发生过业务，不能删除！");
  }
  return {};
}

void DeleteStaff(const QString& sn) {
  Transaction tx;
  RefuseWithoutMenuRight(QStringLiteral("qtcz"), 4, QStringLiteral("员工管理！"));
  // Asked inside the transaction even though the window has asked before, so that the answer
  // belongs to the moment of deletion.
  const QString refusal = StaffDeleteRefusal(sn);
  if (!refusal.isEmpty()) throw AppError(refusal);
  ExecSql(QStringLiteral("delete from tzb_user where u_sn=?"), {sn});
  tx.commit();
}

// Touches only the flag, so it also works for members with recorded business, whom
// StaffDeleteRefusal protects from deletion.
void SetStaffDisabled(const QString& sn, bool disabled) {
  Transaction tx;
  RefuseWithoutMenuRight(QStringLiteral("qtcz"), 4, QStringLiteral("员工管理！"));
  ExecSql(QStringLiteral("update tzb_user set u_jy=? where u_sn=?"), {disabled ? 1 : 0, sn});
  tx.commit();
}

void StaffListSql(QString* sql, QVariantList* params) {
  params->clear();
  *sql = QStringLiteral("select *, case when coalesce(u_jy,0)<>0 then '√' else '' end as mark_jy from tzb_user");
  // A restricted operator sees the members of the warehouses the condition admits, plus those with
  // key "-1". The one parameter added belongs to the placeholder inside WarehouseOperatorCond, so
  // the two must change together.
  if (PartiesRestrictedToWarehouse()) {
    *sql += QStringLiteral(" where ck_sn='-1' or ck_sn in (select ck_sn from tzb_ckxx where ") + WarehouseOperatorCond() +
            QStringLiteral(")");
    *params << Session().CurOperatorSn;
  }
  *sql += QStringLiteral(" order by id");
}
