/*
 * Holds the rules and the SQL behind the warehouse dialogs. AddWarehouse, ModifyWarehouse and
 * DeleteWarehouse share one pattern: they open a transaction, refuse users without the menu right,
 * write and commit, and they report a refusal by throwing AppError. CheckWarehouseInput and
 * WarehouseDeleteRefusal return the message instead, so that a dialog can show it beforehand, and
 * the writers call them again. WarehouseKeySql and WarehouseSearchSql only build a statement with
 * its parameters; the caller runs it.
 */
#include "masterdata/ckxxlogic.h"

#include "base/rights.h"
#include "base/datamodule.h"
#include "base/numbering.h"
#include "base/textutil.h"
#include "ledger/dockinds.h"
#include "ledger/postingutil.h"
#include "masterdata/partnerlogic.h"
#include "platform/apperror.h"
#include "base/sqlname.h"
#include "base/writecheck.h"

#include <QDate>

namespace {
// Keys of the two warehouses that WarehouseDeleteRefusal never lets go, whatever their use.
const QString kBuiltIn1 = QStringLiteral("100001");
const QString kBuiltIn2 = QStringLiteral("100002");
// The flags also come as ticks for the grid.
const QString kMarks = QStringLiteral(
    ", case when coalesce(ck_default,0)<>0 then '√' else '' end as mark_default, "
    "case when coalesce(ck_pos,0)<>0 then '√' else '' end as mark_pos");

// One column that can hold a warehouse key, with the column that gives the document number for the
// refusal message. A table gets one entry for each such column, so a transfer table with ck_out
// and ck_in yields two.
struct WarehouseUse {
  QString table, column, numberCol;
};

// Every document row that names a warehouse: the headers and lines of each document kind
// (the transfer by its two warehouses), the unapproved copies and the till's documents.
QList<WarehouseUse> BuildWarehouseUses() {
  QList<WarehouseUse> uses;
  QStringList seen;
  auto add = [&](const QString& table, const QString& numberCol) {
    // An empty name stands for a table the kind does not have. A table met again is skipped, so
    // the number column given first is the one that stays.
    if (table.isEmpty() || seen.contains(table)) return;
    seen << table;
    // The columns are probed because the tables differ in which of the three they have; a table
    // with none of them adds no entry. Without the probe FirstDocumentOfWarehouse would query a
    // missing column and fail.
    for (const char* c : {"ck_sn", "ck_out", "ck_in"})
      if (ColumnExists(table, QLatin1String(c))) uses << WarehouseUse{table, QLatin1String(c), numberCol};
  };
  for (const DocKind& k : DocKinds()) {
    add(QString::fromLatin1(k.headerTable), QString::fromLatin1(k.headerNumberCol));
    add(QString::fromLatin1(k.lineTable), QString::fromLatin1(k.lineNumberCol));
    add(QString::fromLatin1(k.materialTable), QString::fromLatin1(k.lineNumberCol));
  }
  for (const char* t : {"tzb_scjgdwsh", "tzb_scjgdwshpl", "tzb_scrkdwsh", "tzb_posxsd", "tzb_posthd", "tzb_dhd",
                        "tzb_wxd", "tzb_shdj", "tzb_jhgl"})
    add(QLatin1String(t), QStringLiteral("gl_djh"));
  return uses;
}

// The number of the first document that names the warehouse; "" when none does.
QString FirstDocumentOfWarehouse(const QString& sn) {
  // Built at the first call and kept while the program runs, which saves probing every table at
  // each deletion. A column added by a schema upgrade after that call is not looked at until the
  // next start, so the upgrade has to come first.
  static const QList<WarehouseUse> uses = BuildWarehouseUses();
  for (const WarehouseUse& u : uses) {
    // Table and column names come from the fixed lists above, never from input.
    const QVariant v = QueryValue(QStringLiteral("select coalesce(%1, '') from %2 where %3 = ? order by id limit 1")
                                      .arg(u.numberCol, u.table, u.column),
                                  {sn});
    // coalesce turns a missing number into an empty text, so a null value here can only mean that
    // no row was found. A row without a number gives "-", because an empty result would tell the
    // caller that the warehouse is unused.
    if (!v.isNull()) return v.toString().isEmpty() ? QStringLiteral("-") : v.toString();
  }
  return {};
}

}  // namespace

// Builds two parallel texts in the same order, each entry followed by a comma, the last one too:
// operators A and B with the keys 11 and 12 give "A,B," and "11,12,". When several operators share
// a name, the one with the lowest id supplies the key.
TOperatorLists BuildOperatorLists(const QStringList& names) {
  TOperatorLists l;
  for (const QString& n : names) {
    l.names += n + QLatin1Char(',');
    l.keys += QueryScalar(QStringLiteral("select a_sn from tzb_admin where a_name=? order by id limit 1"), {n}) +
              QLatin1Char(',');
  }
  return l;
}

// Names are not made unique: two operators with the same name give two equal entries, and
// BuildOperatorLists maps both to the same key.
QStringList WarehouseOperatorNames() {
  TQuery q;
  OpenQuery(q, QStringLiteral("select a_name from tzb_admin order by r_sn, id"));
  QStringList out;
  for (; !q.eof(); q.next()) out << q.text(QStringLiteral("a_name"));
  return out;
}

// Returns the message of the first rule broken, or an empty text when the input can be stored.
// Lengths are measured on the trimmed text, since that is what the writers store, and in UTF-16
// units, so a common Chinese character counts as one.
QString CheckWarehouseInput(const TWarehouseInput& in) {
  if (in.name.trimmed().isEmpty()) return QStringLiteral("仓库名称必须填写！");
  if (in.name.trimmed().size() > 32) return TooLongText(QStringLiteral("仓库名称"), 32);
  if (in.keeper.trimmed().size() > 16) return TooLongText(QStringLiteral("负责人"), 16);
  if (in.phone.trimmed().size() > 32) return TooLongText(QStringLiteral("联系电话"), 32);
  if (!PhoneTextValid(in.phone.trimmed()))
    return QStringLiteral("联系电话只能由数字、空格和 + - ( ) / # * , ; 等符号组成！");
  if (in.address.trimmed().size() > 32) return TooLongText(QStringLiteral("仓库地址"), 32);
  if (in.note.trimmed().size() > 64) return TooLongText(QStringLiteral("备注"), 64);
  if (in.operatorNames.isEmpty()) return QStringLiteral("必须选择操作员！");
  const TOperatorLists ops = BuildOperatorLists(in.operatorNames);
  // The limit applies to the joined texts with their commas. With names of four characters each
  // entry takes five, so 40 operators make exactly 200 and pass, while 41 make 205 and are
  // refused.
  if (ops.names.size() > 200 || ops.keys.size() > 200) return QStringLiteral("选择的操作员太多，不能保存！");
  return {};
}

// Stores a new warehouse with its opening month row and returns the new key. Throws AppError with
// the refusal text when the input breaks a rule.
QString AddWarehouse(const TWarehouseInput& in) {
  const QString refusal = CheckWarehouseInput(in);
  if (!refusal.isEmpty()) throw AppError(refusal);
  const TOperatorLists ops = BuildOperatorLists(in.operatorNames);
  const QString name = in.name.trimmed();
  Transaction tx;
  RefuseWithoutMenuRight(QStringLiteral("qtcz"), 5, QStringLiteral("仓库设置！"));
  // At most one warehouse carries each flag, so the flag is taken from all rows before the new row
  // is inserted with it. Done after the insert, this would clear the new warehouse's flag as well.
  if (in.isDefault) ExecSql(QStringLiteral("update tzb_ckxx set ck_default=0"));
  if (in.isPos) ExecSql(QStringLiteral("update tzb_ckxx set ck_pos=0"));
  const QString sn = NextSerial(QStringLiteral("tzb_ckxx"), QStringLiteral("ck_sn"));
  // ck_jm is the pinyin code derived from the name; both searches match it beside the name.
  posting::InsertRow("tzb_ckxx", {{"ck_sn", sn},
                                  {"ck_name", name},
                                  {"ck_jm", GetPinyinCode(name)},
                                  {"ck_fzr", in.keeper.trimmed()},
                                  {"ck_aname", ops.names},
                                  {"ck_asn", ops.keys},
                                  {"ck_tele", in.phone.trimmed()},
                                  {"ck_address", in.address.trimmed()},
                                  {"ck_note", in.note.trimmed()},
                                  {"ck_default", in.isDefault ? 1 : 0},
                                  {"ck_pos", in.isPos ? 1 : 0}});
  // Gives the warehouse a row of zeros in tzb_kcjs for the current month. js_rq holds year and
  // month without a day. It is written in the same transaction, so no warehouse is added without
  // it.
  posting::InsertRow("tzb_kcjs", {{"js_rq", QDate::currentDate().toString(QStringLiteral("yyyy-MM"))},
                                  {"ck_sn", sn},
                                  {"js_sl", 0},
                                  {"js_zje", 0},
                                  {"js_xssl", 0},
                                  {"js_xsje", 0},
                                  {"js_cgsl", 0},
                                  {"js_cgje", 0},
                                  {"js_xslr", 0},
                                  {"js_xscb", 0}});
  // An exception before this point leaves neither the cleared flags nor the new rows behind.
  tx.commit();
  return sn;
}

// Rewrites the warehouse row and, when the name changes, the copies of the name in the stock
// ledger and the cash rows, all in one transaction so that they cannot drift apart.
void ModifyWarehouse(const QString& sn, const TWarehouseInput& in) {
  const QString refusal = CheckWarehouseInput(in);
  if (!refusal.isEmpty()) throw AppError(refusal);
  const TOperatorLists ops = BuildOperatorLists(in.operatorNames);
  const QString name = in.name.trimmed();
  Transaction tx;
  RefuseWithoutMenuRight(QStringLiteral("qtcz"), 5, QStringLiteral("仓库设置！"));
  TQuery old;
  // The old name has to be read before the update overwrites it, as the copies below are found by
  // it. No row means that the warehouse was deleted after the dialog had loaded it.
  OpenQuery(old, QStringLiteral("select ck_name from tzb_ckxx where ck_sn=?"), {sn});
  if (old.eof()) throw AppError(QStringLiteral("该仓库已被删除，不能保存！"));
  const QString oldName = old.text(QStringLiteral("ck_name"));
  if (in.isDefault) ExecSql(QStringLiteral("update tzb_ckxx set ck_default=0"));
  if (in.isPos) ExecSql(QStringLiteral("update tzb_ckxx set ck_pos=0"));
  // ck_jm is written along with ck_name; otherwise searches would go on matching the code of the
  // old name.
  ExecSql(QStringLiteral("update tzb_ckxx set ck_name=?, ck_fzr=?, ck_aname=?, ck_asn=?, ck_tele=?, ck_address=?, "
                         "ck_note=?, ck_default=?, ck_pos=?, ck_jm=? where ck_sn=?"),
          {name, in.keeper.trimmed(), ops.names, ops.keys, in.phone.trimmed(), in.address.trimmed(), in.note.trimmed(),
           in.isDefault ? 1 : 0, in.isPos ? 1 : 0, GetPinyinCode(name), sn});
  // Both names are compared as stored, so adding only blanks around the name touches no ledger or
  // cash row.
  if (name != oldName) {
    // Stock-ledger rows carry the warehouse key: only this warehouse's rows change, also
    // when another warehouse has the same name.
    ExecSql(QStringLiteral("update tzb_goodslist set ck_name=? where ck_sn=? and ck_name=?"), {name, sn, oldName});
    // Cash rows carry the name alone; with the name shared by another warehouse only the
    // rows of documents that moved stock in this one can be told apart.
    const bool shared =
        !QueryValue(QStringLiteral("select 1 from tzb_ckxx where ck_name=? and ck_sn<>? limit 1"), {oldName, sn}).isNull();
    // Say 100003 and 100004 are both named East and 100003 becomes West: only cash rows named East
    // whose gl_djh also occurs in tzb_goodslist under 100003 are renamed. The others keep East, as
    // they may belong to 100004.
    if (shared)
      ExecSql(QStringLiteral("update tzb_xjyh set ck_name=? where ck_name=? and gl_djh in "
                             "(select gl_djh from tzb_goodslist where ck_sn=?)"),
              {name, oldName, sn});
    else
      ExecSql(QStringLiteral("update tzb_xjyh set ck_name=? where ck_name=?"), {name, oldName});
  }
  tx.commit();
}

// Returns the reason why the warehouse must stay, or an empty text when it may go. The tests run
// in a fixed order and the first hit decides the message, so a built-in warehouse that has stock
// movements is reported as used, not as built in.
QString WarehouseDeleteRefusal(const QString& sn) {
  if (!QueryValue(QStringLiteral("select 1 from tzb_goodslist where ck_sn=? limit 1"), {sn}).isNull())
    return QStringLiteral("该仓库中有商品，或已发生过业务，不能删除！");
  // A bill-of-materials line that takes its material from the warehouse holds it as stock
  // does: processing and outsourcing read the line's warehouse when they issue material.
  if (!QueryValue(QStringLiteral("select 1 from tzb_plxx where ck_sn=? limit 1"), {sn}).isNull())
    return QStringLiteral("该仓库中有商品，或已发生过业务，不能删除！");
  // A document still naming the warehouse (a pending one above all) could never be approved.
  const QString doc = FirstDocumentOfWarehouse(sn);
  if (!doc.isEmpty()) return QStringLiteral("该仓库已被单据使用，单据号：%1 不能删除！").arg(doc);
  if (sn == kBuiltIn1 || sn == kBuiltIn2) return QStringLiteral("该该仓库为系统内置仓库，不能删除！");
  // The count includes the warehouse in question, so 1 means that it is the last one.
  if (QueryNumber(QStringLiteral("select count(*) from tzb_ckxx")) <= 1)
    return QStringLiteral("至少要保留一个仓库，不能删除！");
  // A null flag counts as not being the default.
  if (QueryNumber(QStringLiteral("select coalesce(ck_default,0) from tzb_ckxx where ck_sn=?"), {sn}) != 0)
    return QStringLiteral("该仓库是默认仓库，不能删除！请先指定其他默认仓库。");
  return {};
}

void DeleteWarehouse(const QString& sn) {
  Transaction tx;
  RefuseWithoutMenuRight(QStringLiteral("qtcz"), 5, QStringLiteral("仓库设置！"));
  // Tested inside the transaction that deletes, so the answer given before the user confirmed is
  // not relied on.
  const QString refusal = WarehouseDeleteRefusal(sn);
  if (!refusal.isEmpty()) throw AppError(refusal);
  ExecSql(QStringLiteral("delete from tzb_ckxx where ck_sn=?"), {sn});
  tx.commit();
}

// Replaces whatever sql and params held before. The key may occur in any one of the name, its
// pinyin code, the keeper, the phone or the address.
void WarehouseKeySql(const QString& rawKey, QString* sql, QVariantList* params) {
  const QString key = SanitizeText(rawKey.trimmed());
  params->clear();
  *sql = QStringLiteral("select *") + kMarks + QStringLiteral(" from tzb_ckxx");
  // A blank key adds no condition, which is how the window lists all warehouses.
  if (!key.isEmpty()) {
    *sql += QStringLiteral(" where ") + LikeAnyCond({QStringLiteral("ck_name"), QStringLiteral("ck_jm"), QStringLiteral("ck_fzr"),
                                                    QStringLiteral("ck_tele"), QStringLiteral("ck_address")});
    const QString like = LikeContains(key);
    // One value for each of the five columns named above; adding a column there means raising this
    // count too.
    for (int i = 0; i < 5; ++i) *params << like;
  }
  *sql += QStringLiteral(" order by id");
}

// Fields left blank are skipped and the filled ones must all match. Each block adds its condition
// and its values together, which keeps params in the order of the question marks. A name and a
// phone, for example, give two conditions joined by "and" with three values, because the name is
// looked for in ck_name and ck_jm.
void WarehouseSearchSql(const QString& name, const QString& keeper, const QString& phone, const QString& address,
                        QString* sql, QVariantList* params) {
  QStringList conds;
  params->clear();
  auto like = [](const QString& t) { return LikeContains(SanitizeText(t.trimmed())); };
  if (!name.trimmed().isEmpty()) {
    conds << LikeAnyCond({QStringLiteral("ck_name"), QStringLiteral("ck_jm")});
    *params << like(name) << like(name);
  }
  if (!keeper.trimmed().isEmpty()) {
    conds << LikeCond(QStringLiteral("ck_fzr"));
    *params << like(keeper);
  }
  if (!phone.trimmed().isEmpty()) {
    conds << LikeCond(QStringLiteral("ck_tele"));
    *params << like(phone);
  }
  if (!address.trimmed().isEmpty()) {
    conds << LikeCond(QStringLiteral("ck_address"));
    *params << like(address);
  }
  *sql = QStringLiteral("select *") + kMarks + QStringLiteral(" from tzb_ckxx");
  // With no field filled the whole table is selected. The newest rows come first here, while the
  // key search lists the oldest first.
  if (!conds.isEmpty()) *sql += QStringLiteral(" where ") + conds.join(QStringLiteral(" and "));
  *sql += QStringLiteral(" order by id desc");
}
