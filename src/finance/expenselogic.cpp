/*
 * Moves entries of tzb_yyfy between pending (fy_chk '0') and approved ('1'), and gives an approved
 * entry that names an account a row in the cash journal tzb_xjyh. The writing functions share one
 * order: open a Transaction, ask the right, refuse by throwing AppError, write, and commit last.
 * Amounts are stored signed, income as typed and expense negated; StoredExpense and
 * ExpenseVoucherVars turn the sign back for people to read. The listing functions run nothing:
 * they build SQL text and a parameter list whose order must match the placeholders.
 */
#include "finance/expenselogic.h"
#include "base/formats.h"

#include <cmath>

#include "base/writecheck.h"
#include "base/datamodule.h"
#include "base/figures.h"
#include "base/numbering.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "finance/cashlogic.h"
#include "ledger/balances.h"
#include "ledger/moneyrows.h"
#include "ledger/stockpost.h"
#include "ledger/postingutil.h"
#include "platform/apperror.h"

namespace {

// Every write of the expenses and income window asks the window's right of the account as it
// stands now, inside the write; an approval or its cancelling asks the approval's right (13).
void RefuseExpenseRight(int approve = 0) {
  RefuseWithoutWindowRight(QStringLiteral("rcgl"), 7, QStringLiteral("费用及收入！"), approve);
}

// An invalid date becomes today, so fy_rq gets a real day even when the caller left the date
// unset.
QString ExpenseDay(const QDate& d) { return (d.isValid() ? d : QDate::currentDate()).toString(kDay); }

// Entries whose handler or department was renamed or deleted stay listed.
const char* kSelect =
    "select y.id, y.gl_djh, y.fy_rq, y.fy_je, y.fy_lx, y.fy_kmmc, y.fy_note, y.a_name, y.fy_flag, y.fy_sc, y.fy_chk, "
    "y.u_sn, y.de_sn, u.u_name, d.de_name from tzb_yyfy y left join tzb_user u on u.u_sn=y.u_sn "
    "left join tzb_dept d on d.de_sn=y.de_sn";

// Each piece starts with " and", so *where must already hold a condition. Placeholders and values
// are appended in step; a caller adding its own conditions must do so after this call, in both. An
// empty type or department means no filter, just like kAllTypes and "-1".
void CommonFilters(const TExpenseFilter& f, QString* where, QVariantList* params) {
  *where += QStringLiteral(" and y.fy_rq>=? and y.fy_rq<=?");
  *params << f.from.toString(kDay) << DayEndText(f.to);
  if (!f.type.isEmpty() && f.type != kAllTypes) {
    *where += QStringLiteral(" and y.fy_lx=?");
    *params << f.type;
  }
  if (!f.deptSn.isEmpty() && f.deptSn != QLatin1String("-1")) {
    *where += QStringLiteral(" and y.de_sn=?");
    *params << f.deptSn;
  }
}

// Approval writes this text to xj_dlx and the cancelling deletes by it, so both must derive it
// from the same fy_flag. Changing the wording would stop a cancel from finding journal rows
// already written. A flag other than "1" counts as income.
QString JournalKind(const QString& flag) {
  return flag == QLatin1String("1") ? QStringLiteral("费用付款") : QStringLiteral("收入收款");
}

// Inside the save's transaction: the handler, department and type the window listed still
// exist (another workstation may have deleted one since). A modification re-checks only what
// it changes: a value the entry already stores is written back as it is.
void RefuseExpenseNamesGone(const TExpenseInput& in, const TExpenseInput* stored = nullptr) {
  // Without a stored entry all three names are checked. With one, an entry whose department has
  // since been deleted can still get a new note, while choosing another handler looks up that
  // handler only.
  if (!stored || stored->handlerSn != in.handlerSn)
    RefuseMissing(QStringLiteral("select 1 from tzb_user where u_sn=?"), {in.handlerSn},
                  QStringLiteral("该经办人不存在，可能已被其他操作员删除！"));
  if (!stored || stored->deptSn != in.deptSn)
    RefuseMissing(QStringLiteral("select 1 from tzb_dept where de_sn=?"), {in.deptSn},
                  QStringLiteral("该部门不存在，可能已被其他操作员删除！"));
  if (!stored || stored->type != in.type)
    RefuseMissing(QStringLiteral("select 1 from tzb_fylx where fy_lx=?"), {in.type},
                  in.income ? QStringLiteral("该收入类型不存在，可能已被其他操作员删除！")
                            : QStringLiteral("该费用类型不存在，可能已被其他操作员删除！"));
}

}  // namespace

QString CheckExpense(const TExpenseInput& in) {
  // Only a zero amount counts as missing. A negative one passes this line: an expense typed as -50
  // is a correction and is stored as +50.
  if (std::abs(in.amount) < 1e-12) return QStringLiteral("金额必须填写！");
  if (const QString r = RealFigureRefusal(in.amount, QStringLiteral("金额")); !r.isEmpty()) return r;
  if (in.type.trimmed().isEmpty()) return in.income ? QStringLiteral("请选择收入类型！") : QStringLiteral("请选择费用类型！");
  if (in.handlerSn.isEmpty()) return QStringLiteral("请选择经办人！");
  if (in.deptSn.isEmpty()) return QStringLiteral("请选择部门！");
  if (in.account.isEmpty()) return QStringLiteral("请选择账户！");
  return {};
}

// The amount is converted before the check, so the figure that is checked is the one stored; an
// amount that TypedMoney turns into 0 is refused as not filled in.
QString AddExpense(const TExpenseInput& typed) {
  TExpenseInput in = typed;
  in.amount = posting::TypedMoney(in.amount);
  if (const QString r = CheckExpense(in); !r.isEmpty()) throw AppError(r);
  // Worked out once, because the document number and fy_rq must both use the same day.
  const QString date = ExpenseDay(in.date);
  Transaction tx;
  RefuseExpenseRight();
  // kNoAccount is a marker text, not an account name, so looking it up would refuse a valid
  // choice. It must still be chosen explicitly: CheckExpense refuses an empty account.
  if (in.account != kNoAccount) RefuseMissingAccount(in.account);
  RefuseExpenseNamesGone(in);
  // The SR or FY prefix given here is what IsOwnExpenseNumber later tests before an approval,
  // cancel or delete.
  const QString number =
      NextDocNo(QStringLiteral("tzb_yyfy"), QStringLiteral("gl_djh"), in.income ? QStringLiteral("SR") : QStringLiteral("FY"), date);
  // An income of 120 is stored as 120 and an expense of 120 as -120, so a plain sum nets them. The
  // kind is stored twice and both must agree: fy_flag steers the journal and the modify check,
  // fy_sc the voucher.
  ExecSql(QStringLiteral("insert into tzb_yyfy (gl_djh,fy_rq,fy_lx,fy_je,u_sn,de_sn,fy_kmmc,fy_chk,fy_note,a_name,fy_sc,fy_flag) "
                         "values (?,?,?,?,?,?,?,'0',?,?,?,?)"),
          {number, date, in.type, in.income ? in.amount : -in.amount, in.handlerSn, in.deptSn, in.account,
           SanitizeText(in.note.trimmed()), Session().CurOperatorName,
           in.income ? QStringLiteral("收入") : QStringLiteral("费用"), in.income ? QStringLiteral("2") : QStringLiteral("1")});
  tx.commit();
  return number;
}

void ModifyExpense(qint64 rowId, const TExpenseInput& typed) {
  TExpenseInput in = typed;
  in.amount = posting::TypedMoney(in.amount);
  if (const QString r = CheckExpense(in); !r.isEmpty()) throw AppError(r);
  Transaction tx;
  RefuseExpenseRight();
  if (in.account != kNoAccount) RefuseMissingAccount(in.account);
  // An expense stays an expense and an income an income: the sign alone would turn, while the
  // kind, its number and its journal text stayed.
  const QVariant flag = QueryValue(QStringLiteral("select fy_flag from tzb_yyfy where id=?"), {rowId});
  // A null flag, which also results when the row is gone, skips this test; the update below then
  // matches nothing and refuses.
  if (!flag.isNull() && VariantText(flag) != (in.income ? QLatin1String("2") : QLatin1String("1")))
    throw AppError(in.income ? QStringLiteral("费用不能修改为收入！") : QStringLiteral("收入不能修改为费用！"));
  const TExpenseInput stored = StoredExpense(rowId);
  // Stored values excuse unchanged names only when the row has a flag. Otherwise StoredExpense may
  // have returned an empty input, and all names are checked.
  RefuseExpenseNamesGone(in, flag.isNull() ? nullptr : &stored);
  // The state is tested in the update itself, so an entry approved or deleted since the dialog
  // opened is left alone and shows up as zero changed rows.
  const int n = ExecSql(
      QStringLiteral("update tzb_yyfy set fy_rq=?,fy_lx=?,u_sn=?,de_sn=?,fy_kmmc=?,fy_je=?,fy_note=? "
                     "where id=? and fy_chk='0' and fy_flag in ('1','2')"),
      {ExpenseDay(in.date), in.type, in.handlerSn, in.deptSn, in.account, in.income ? in.amount : -in.amount,
       SanitizeText(in.note.trimmed()), rowId});
  if (n == 0) throw AppError(QStringLiteral("该信息已被审核或删除，不能修改！"));
  tx.commit();
}

// A missing row gives a default input: an expense with amount 0, empty texts and an invalid date.
// Callers must tell that apart themselves.
TExpenseInput StoredExpense(qint64 rowId) {
  TQuery q;
  OpenQuery(q, QStringLiteral("select * from tzb_yyfy where id=?"), {rowId});
  TExpenseInput in;
  if (q.eof()) return in;
  in.income = q.text(QStringLiteral("fy_flag")) == QLatin1String("2");
  in.type = q.text(QStringLiteral("fy_lx"));
  in.account = q.text(QStringLiteral("fy_kmmc"));
  in.handlerSn = q.text(QStringLiteral("u_sn"));
  in.deptSn = q.text(QStringLiteral("de_sn"));
  const double je = q.num(QStringLiteral("fy_je"));
  // Undoes the stored sign: an expense row of -120 comes back as 120, and a correction stored as
  // 50 as -50.
  in.amount = in.income ? je : -je;
  // Only the first ten characters are parsed, so a time after the day does no harm; text that is
  // no date gives an invalid QDate.
  in.date = QDate::fromString(q.text(QStringLiteral("fy_rq")).left(10), kDay);
  in.note = q.text(QStringLiteral("fy_note"));
  return in;
}

bool IsOwnExpenseNumber(const QString& number) {
  return number.startsWith(QLatin1String("FY")) || number.startsWith(QLatin1String("SR"));
}

// Checks the figures, the day and the account before the first write, then sets the status, adds
// the journal row and recalculates the balances, all in one transaction so that status and journal
// cannot part.
bool ApproveExpense(const QString& number) {
  if (!IsOwnExpenseNumber(number)) return false;
  Transaction tx;
  RefuseExpenseRight(13);
  RefuseApprovalMeanwhile("tzb_yyfy", "gl_djh", number, "fy_chk='1'", true);
  TQuery q;
  // Must run before the status changes, since it selects fy_chk='0'; the journal row below is
  // filled from this result.
  OpenQuery(q, QStringLiteral("%1 where y.gl_djh=? and y.fy_chk='0' order by y.id limit 1").arg(QLatin1String(kSelect)),
            {number});
  const QString account = q.text(QStringLiteral("fy_kmmc")), date = q.text(QStringLiteral("fy_rq"));
  posting::RequireFiniteNumbers(QStringLiteral("tzb_yyfy"), QStringLiteral("gl_djh=? and fy_chk='0'"), {number}, number);
  RefuseCheckInWrite(number, date);
  if (account != kNoAccount)
    posting::RequireExistingAccount(number, q.text(QStringLiteral("fy_flag")) == QLatin1String("2") ? QStringLiteral("收入")
                                                                                                   : QStringLiteral("费用"),
                                    account);
  ExecSql(QStringLiteral("update tzb_yyfy set fy_chk='1' where gl_djh=?"), {number});
  // fy_je goes in with its stored sign, so an expense of 120 enters the journal as -120. xj_ljje
  // starts at 0.
  if (account != kNoAccount) {
    ExecSql(QStringLiteral("insert into tzb_xjyh (gl_djh,xj_rq,xj_chk,xj_dlx,u_name,xj_je,xj_ljje,xj_kmmc,ghs_name,"
                           "xj_note,a_name) values (?,?,'1',?,?,?,0,?,?,?,?)"),
            {number, date, JournalKind(q.text(QStringLiteral("fy_flag"))), q.text(QStringLiteral("u_name")),
             q.num(QStringLiteral("fy_je")), account, q.text(QStringLiteral("de_name")), q.text(QStringLiteral("fy_note")),
             Session().CurOperatorName});
    // Has to follow the insert, or the new row would be missing from the recalculated balances.
    RecalcAccountBalances(account, date.left(10));
  }
  tx.commit();
  return true;
}

bool UnapproveExpense(const QString& number) {
  if (!IsOwnExpenseNumber(number)) return false;
  Transaction tx;
  RefuseExpenseRight(13);
  RefuseApprovalMeanwhile("tzb_yyfy", "gl_djh", number, "fy_chk='1'", false);
  TQuery q;
  // Account, day and flag are read while the entry is still approved; after the update below this
  // condition would no longer find it.
  OpenQuery(q, QStringLiteral("select fy_kmmc,fy_rq,fy_flag from tzb_yyfy where gl_djh=? and fy_chk='1' order by id limit 1"),
            {number});
  RefuseUncheckInWrite(number);
  const QString account = q.text(QStringLiteral("fy_kmmc")), date = q.text(QStringLiteral("fy_rq"));
  ExecSql(QStringLiteral("update tzb_yyfy set fy_chk='0' where gl_djh=?"), {number});
  // An entry without an account got no journal row on approval, so there is nothing to remove or
  // recalculate. Otherwise the delete comes first, so that the balances are worked out without the
  // row.
  if (account != kNoAccount) {
    // Only the row this entry's approval wrote.
    ExecSql(QStringLiteral("delete from tzb_xjyh where gl_djh=? and xj_dlx=?"),
            {number, JournalKind(q.text(QStringLiteral("fy_flag")))});
    RecalcAccountBalances(account, date.left(10));
  }
  tx.commit();
  return true;
}

void DeleteExpense(const QString& number) {
  if (!IsOwnExpenseNumber(number)) return;
  Transaction tx;
  RefuseExpenseRight();
  // One approved row under the number blocks the whole delete. A number that no longer exists
  // counts 0, and the delete then quietly removes nothing.
  if (QueryScalar(QStringLiteral("select count(*) from tzb_yyfy where gl_djh=? and fy_chk='1'"), {number}).toInt() > 0)
    throw AppError(QStringLiteral("该信息已被审核，不能删除！"));
  // Rows with a null or empty fy_flag are kept even when pending.
  ExecSql(QStringLiteral("delete from tzb_yyfy where gl_djh=? and fy_chk='0' and coalesce(fy_flag,'')<>''"), {number});
  tx.commit();
}

// f.key is not used here; the pending list filters by day, type and department only.
void PendingExpensesSql(const TExpenseFilter& f, QString* sql, QVariantList* params) {
  params->clear();
  QString where = QStringLiteral(" where y.fy_chk='0'");
  CommonFilters(f, &where, params);
  *sql = QLatin1String(kSelect) + where + QStringLiteral(" order by y.id");
}

void ExpenseDetailSql(const TExpenseFilter& f, QString* sql, QVariantList* params) {
  params->clear();
  QString where = QStringLiteral(" where y.fy_chk='1' and y.fy_flag in ('1','2')");
  CommonFilters(f, &where, params);
  // Cleaned the same way as a saved note, so a key typed as "a,b" finds the stored "a，b". instr
  // compares literally, so % and _ in the key are ordinary characters.
  const QString key = SanitizeText(f.key.trimmed());
  if (!key.isEmpty()) {
    where += QStringLiteral(
        " and (instr(coalesce(y.gl_djh,''),?)>0 or instr(coalesce(y.fy_kmmc,''),?)>0 or instr(coalesce(y.fy_note,''),?)>0 "
        "or instr(coalesce(u.u_name,''),?)>0)");
    *params << key << key << key << key;
  }
  *sql = QLatin1String(kSelect) + where + QStringLiteral(" order by y.id desc");
}

// Sums the signed amounts per type and department: expenses of 100 and 30 give -130. Note and id
// of the type come from subqueries limited to one row, because a join would count an entry once
// for each type row of that name.
void ExpenseSummarySql(const TExpenseFilter& f, QString* sql, QVariantList* params) {
  params->clear();
  QString where = QStringLiteral(" where y.fy_chk='1' and y.fy_flag in ('1','2')");
  CommonFilters(f, &where, params);
  const QString key = SanitizeText(f.key.trimmed());
  // Three placeholders, not four as in the detail list: this query does not join tzb_user, so the
  // handler's name cannot be searched.
  if (!key.isEmpty()) {
    where += QStringLiteral(
        " and (instr(coalesce(y.gl_djh,''),?)>0 or instr(coalesce(y.fy_kmmc,''),?)>0 or instr(coalesce(y.fy_note,''),?)>0)");
    *params << key << key << key;
  }
  // Types renamed or deleted since keep their group, ordered after the listed types.
  *sql = QStringLiteral(
             "select d.de_name, y.fy_lx, sum(coalesce(y.fy_je,0)) as zje, "
             "(select t.fy_note from tzb_fylx t where t.fy_lx=y.fy_lx order by t.id limit 1) as fy_note, "
             "(select t.id from tzb_fylx t where t.fy_lx=y.fy_lx order by t.id limit 1) as tid "
             "from tzb_yyfy y left join tzb_dept d on d.de_sn=y.de_sn") +
         where + QStringLiteral(" group by y.fy_lx, y.de_sn order by tid is null, tid, y.fy_lx");
}

// Returns an empty map when the row is gone. The title and the sign both follow fy_sc, so a
// payment stored as -120 prints as 120.
QMap<QString, QString> ExpenseVoucherVars(qint64 rowId) {
  TQuery q;
  OpenQuery(q, QStringLiteral("%1 where y.id=?").arg(QLatin1String(kSelect)), {rowId});
  QMap<QString, QString> v;
  if (q.eof()) return v;
  const TSessionState& s = Session();
  const bool receipt = q.text(QStringLiteral("fy_sc")) == QStringLiteral("收入");
  v[QStringLiteral("comName")] = s.CompanyName;
  v[QStringLiteral("comTele")] = s.CompanyTele;
  v[QStringLiteral("comLxr")] = s.CompanyContact;
  v[QStringLiteral("comNote")] = s.CompanyNote;
  v[QStringLiteral("comAddress")] = s.CompanyAddress;
  v[QStringLiteral("bTitle")] = receipt ? QStringLiteral("收款单") : QStringLiteral("付款单");
  v[QStringLiteral("aname")] = q.text(QStringLiteral("a_name"));
  v[QStringLiteral("uname")] = q.text(QStringLiteral("u_name"));
  v[QStringLiteral("fymc")] = q.text(QStringLiteral("fy_lx"));
  v[QStringLiteral("fkfs")] = q.text(QStringLiteral("fy_kmmc"));
  v[QStringLiteral("pnote")] = q.text(QStringLiteral("fy_note"));
  v[QStringLiteral("rq")] = q.text(QStringLiteral("fy_rq"));
  v[QStringLiteral("gldjh")] = q.text(QStringLiteral("gl_djh"));
  const double je = q.num(QStringLiteral("fy_je"));
  AddReceiptAmountVars(v, receipt ? je : -je);
  return v;
}

// ================================================================ types

QStringList ExpenseTypeNames(bool income) {
  QStringList names;
  TQuery q;
  // fy_fx is 1 for income types and 0 for expense types.
  OpenQuery(q, QStringLiteral("select fy_lx from tzb_fylx where fy_fx=? order by id"), {income ? 1 : 0});
  for (; !q.eof(); q.next()) names << q.text(QStringLiteral("fy_lx"));
  return names;
}

// The direction is not compared, so a name used for an expense cannot be added as income. Entries
// refer to a type by name alone and rely on this.
QString ExpenseTypeRefusal(const QString& name, qint64 excludeId) {
  // Compared in the stored form, so "a,b" and "a，b" are one type.
  if (QueryScalar(QStringLiteral("select count(*) from tzb_fylx where fy_lx=? and id<>?"),
                  {SanitizeText(name.trimmed()), excludeId})
          .toInt() > 0)
    return QStringLiteral("类型已经存在，不能加入！");
  return {};
}

void AddExpenseType(const QString& name, const QString& note, bool income) {
  if (name.trimmed().isEmpty()) return;
  Transaction tx;
  RefuseExpenseRight();
  // Asked inside the transaction, next to the insert, rather than relying on an earlier answer
  // given to the dialog.
  if (const QString r = ExpenseTypeRefusal(name); !r.isEmpty()) throw AppError(r);
  ExecSql(QStringLiteral("insert into tzb_fylx (fy_lx,fy_fx,fy_note) values (?,?,?)"),
          {SanitizeText(name.trimmed()), income ? 1 : 0, SanitizeText(note.trimmed())});
  tx.commit();
}

// Entries hold the type's name as text and are not rewritten, so they keep the old name. The
// direction stays as it was, and a blank name changes nothing. Passing id lets a type keep its
// name while only the note changes.
void RenameExpenseType(qint64 id, const QString& name, const QString& note) {
  if (name.trimmed().isEmpty()) return;
  Transaction tx;
  RefuseExpenseRight();
  if (const QString r = ExpenseTypeRefusal(name, id); !r.isEmpty()) throw AppError(r);
  ExecSql(QStringLiteral("update tzb_fylx set fy_lx=?, fy_note=? where id=?"),
          {SanitizeText(name.trimmed()), SanitizeText(note.trimmed()), id});
  tx.commit();
}

// Refuses the two built-in names first, then a name that any entry carries, pending or approved.
QString ExpenseTypeDeleteRefusal(qint64 id) {
  const QString name = QueryScalar(QStringLiteral("select fy_lx from tzb_fylx where id=?"), {id});
  if (name == QStringLiteral("费用") || name == QStringLiteral("收入")) return QStringLiteral("系统内置类型，不能删除！");
  if (QueryScalar(QStringLiteral("select count(*) from tzb_yyfy where fy_lx=?"), {name}).toInt() > 0)
    return QStringLiteral("该项目类型已发生业务，不能删除！");
  return {};
}

void DeleteExpenseType(qint64 id) {
  Transaction tx;
  RefuseExpenseRight();
  // Repeated within the write, so an entry saved under this type since the list was shown still
  // blocks the delete. RefuseExpenseNamesGone is the counterpart on the entry's side.
  if (const QString r = ExpenseTypeDeleteRefusal(id); !r.isEmpty()) throw AppError(r);
  ExecSql(QStringLiteral("delete from tzb_fylx where id=?"), {id});
  tx.commit();
}
