/*
 * Keeps the accounts in tzb_yhzh and their journal in tzb_xjyh, and builds the list statements and
 * receipt variables read from them. A movement starts as pending rows (xj_chk '0') with signed
 * amounts; approval sets them to '1' and has the account's running balance xj_ljje recomputed from
 * the row's day. An opening amount is held both in yh_zje and in an approved opening row, and the
 * account functions update the two together. Writes open a Transaction, ask the right inside it
 * and throw AppError before the commit when refused. The journal refers to accounts by name, not
 * id, so a rename must reach all rows holding the old name.
 */
#include "finance/cashlogic.h"
#include "base/formats.h"

#include <cmath>

#include "base/datamodule.h"
#include "base/figures.h"
#include "base/numbering.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "base/writecheck.h"
#include "ledger/balances.h"
#include "ledger/moneyrows.h"
#include "ledger/stockpost.h"
#include "ledger/postingutil.h"
#include "platform/apperror.h"

namespace {

// Stored in xj_dlx, this text is what marks an opening row. With a different text, rows already
// stored would no longer be found by OpeningDate, and AccountHasBusiness would count them as
// business.
const QString kOpening = QStringLiteral("期初金额");

// The form in which names, types and notes are written. Checks must compare this form too, or a
// name differing only by outer spaces would pass as new.
QString Stored(const QString& text) { return SanitizeName(text.trimmed()); }

// Documents that name the account in their own columns; a rename reaches them so that a
// later posting or cancelling books the account under the name the journal knows.
const std::pair<const char*, const char*> kAccountColumns[] = {
    {"tzb_lsxsd", "ls_kmmc"}, {"tzb_xsthd", "th_kmmc"},   {"tzb_xshhd", "ls_kmmc"},  {"tzb_xsd", "ls_kmmc"},
    {"tzb_jhd", "j_kmmc"},    {"tzb_thd", "th_kmmc"},     {"tzb_cgd", "j_kmmc"},     {"tzb_shdj", "sh_kmmc"},
    {"tzb_yyfy", "fy_kmmc"},  {"tzb_khjhsp", "jh_kmmc"},  {"tzb_wfshd", "ws_kmmc"},  {"tzb_ysyfk", "k_fkfs"},
    {"tzb_ysyfk_dj", "k_fkfs"},
};

const QString kAccountGone = AccountGoneText();

// Every write of the cash and bank window asks the window's right of the account as it stands
// now, inside the write; an approval or its cancelling asks the approval's right (14) as well.
void RefuseCashRight(int approve = 0) { RefuseWithoutWindowRight(QStringLiteral("rcgl"), 8, QStringLiteral("现金银行！"), approve); }

// Reads the name afresh by id, so that a write does not rely on what a window listed earlier. A
// deleted account throws instead of returning an empty name.
QString AccountName(qint64 id) {
  TQuery q;
  OpenQuery(q, QStringLiteral("select yh_name from tzb_yhzh where id=?"), {id});
  if (q.eof()) throw AppError(kAccountGone);
  return q.text(QStringLiteral("yh_name"));
}

// The opening row's id and date ("" when the account has none).
QString OpeningDate(const QString& name, qint64* rowId = nullptr) {
  TQuery q;
  OpenQuery(q, QStringLiteral("select id,xj_rq from tzb_xjyh where xj_kmmc=? and xj_dlx=? order by id limit 1"),
            {name, kOpening});
  if (q.eof()) return {};
  // rowId is left untouched when no opening row exists, so callers start it at 0 and test for
  // that.
  if (rowId) *rowId = q.field(QStringLiteral("id")).toLongLong();
  return q.text(QStringLiteral("xj_rq"));
}

// An empty date means that the account has no opening row to start from, and nothing is
// recomputed. Cutting to ten characters drops a time of day, so the whole day is included.
void Recalc(const QString& account, const QString& date) {
  if (!date.isEmpty()) RecalcAccountBalances(account, date.left(10));
}

}  // namespace

// ================================================================ accounts

QString CheckAccountInput(const TAccountInput& in, qint64 excludeId) {
  if (in.name.trimmed().isEmpty()) return QStringLiteral("账户名称必须填写！");
  // The account lists offer these two as choices of their own: an account of that name would
  // be taken for them (an expense on it would never reach its journal).
  for (const QString& reserved : {QStringLiteral("全部账户"), QStringLiteral("不记入账户")})
    if (Stored(in.name) == reserved) return QStringLiteral("账户名称不能为“%1”！").arg(reserved);
  if (in.type.trimmed().isEmpty()) return QStringLiteral("账户类型必须填写！");
  if (const QString r = RealFigureRefusal(in.amount, kOpening); !r.isEmpty()) return r;
  // Name and type must each be unique. The id condition leaves out the account being edited, so
  // saving it unchanged counts 0 and passes.
  const QString n = QueryScalar(QStringLiteral("select count(*) from tzb_yhzh where (yh_name=? or yh_type=?) and id<>?"),
                                {Stored(in.name), Stored(in.type), excludeId});
  if (n.toInt() > 0) return QStringLiteral("账户名称或账户类型不能重复！");
  return {};
}

// Writes the account and its opening row in one transaction, so that neither can exist alone. The
// amount goes through TypedMoney before the check, which makes the value checked the value stored.
qint64 AddAccount(const TAccountInput& typed) {
  TAccountInput in = typed;
  in.amount = posting::TypedMoney(in.amount);
  if (const QString r = CheckAccountInput(in); !r.isEmpty()) throw AppError(r);
  const QString name = Stored(in.name), note = Stored(in.note);
  const QString date = (in.date.isValid() ? in.date : QDate::currentDate()).toString(kDay);
  Transaction tx;
  RefuseCashRight();
  // Asked again with the write's lock held: two workstations adding one name would make two
  // accounts whose journal rows are one account's.
  RefuseInWrite(CheckAccountInput(in));
  ExecSql(QStringLiteral("insert into tzb_yhzh (yh_sn,yh_type,yh_name,yh_zje,yh_note) values (?,?,?,?,?)"),
          {NextSerial(QStringLiteral("tzb_yhzh"), QStringLiteral("yh_sn")), Stored(in.type), name, in.amount, note});
  // Must be read before the next insert, which would replace it with the id of the journal row.
  const qint64 id = QueryValue(QStringLiteral("select last_insert_rowid()")).toLongLong();
  // The opening row is approved from the start and has an empty document number. Approval and its
  // cancelling both refuse an empty number, so they cannot reach it.
  ExecSql(QStringLiteral("insert into tzb_xjyh (gl_djh,xj_rq,xj_dlx,u_name,ghs_sn,ghs_name,ck_name,xj_je,xj_kmmc,"
                         "xj_note,a_name,xj_ljje,xj_chk) values ('',?,?,'','','','',?,?,?,?,?,'1')"),
          {date, kOpening, in.amount, name, note, Session().CurOperatorName, in.amount});
  Recalc(name, date);
  tx.commit();
  return id;
}

// Pending rows count as well, since xj_chk is not tested, and a row without a type counts as
// business. Documents in other tables are not looked at here; AccountDeleteRefusal covers those.
bool AccountHasBusiness(const QString& name) {
  return QueryScalar(QStringLiteral("select count(*) from tzb_xjyh where xj_kmmc=? and coalesce(xj_dlx,'')<>?"),
                     {name, kOpening})
             .toInt() > 0;
}

// Goes by the name the account has now. ModifyAccount therefore passes the stored name and not the
// typed one, which would let the cash account be renamed.
QString AccountModifyRefusal(const QString& name) {
  return name == kCashAccount ? QStringLiteral("“现金”不能修改！") : QString();
}

void ModifyAccount(qint64 id, const TAccountInput& typed, bool setAmount) {
  TAccountInput in = typed;
  in.amount = posting::TypedMoney(in.amount);
  Transaction tx;
  RefuseCashRight();
  // The old name is needed throughout: for the refusal, for finding the opening row and for the
  // rename of the rows that carry it.
  const QString old = AccountName(id);
  if (const QString r = AccountModifyRefusal(old); !r.isEmpty()) throw AppError(r);
  if (const QString r = CheckAccountInput(in, id); !r.isEmpty()) throw AppError(r);
  // The amount of an account with business changes only through its opening amount.
  setAmount = setAmount && !AccountHasBusiness(old);
  const QString name = Stored(in.name), note = Stored(in.note);
  if (setAmount)
    ExecSql(QStringLiteral("update tzb_yhzh set yh_type=?,yh_name=?,yh_note=?,yh_zje=? where id=?"),
            {Stored(in.type), name, note, in.amount, id});
  else
    ExecSql(QStringLiteral("update tzb_yhzh set yh_type=?,yh_name=?,yh_note=? where id=?"), {Stored(in.type), name, note, id});
  // Looked up under the old name, before the rename below. Without an opening row the id stays 0
  // and the date empty, so the row update and the recomputation are both skipped.
  qint64 openingId = 0;
  const QString date = OpeningDate(old, &openingId);
  if (openingId) {
    if (setAmount)
      ExecSql(QStringLiteral("update tzb_xjyh set xj_kmmc=?,xj_note=?,a_name=?,xj_je=? where id=?"),
              {name, note, Session().CurOperatorName, in.amount, openingId});
    else
      ExecSql(QStringLiteral("update tzb_xjyh set xj_kmmc=?,xj_note=?,a_name=? where id=?"),
              {name, note, Session().CurOperatorName, openingId});
  }
  // Renaming A to B rewrites each journal row and each listed document column that equals A. It
  // shares the transaction with the account row, so no document is left naming an account that is
  // gone.
  if (name != old) {
    ExecSql(QStringLiteral("update tzb_xjyh set xj_kmmc=? where xj_kmmc=?"), {name, old});
    for (const auto& [table, column] : kAccountColumns)
      ExecSql(QStringLiteral("update %1 set %2=? where %2=?").arg(QLatin1String(table), QLatin1String(column)),
              {name, old});
  }
  // Comes after the rename, when the journal rows are to be found under the new name.
  Recalc(name, date);
  tx.commit();
}

// Returns the first reason that applies. tzb_ysyfk_dj is also in kAccountColumns, so the query for
// its pending entries must come before the general loop, or its more precise message would never
// appear.
QString AccountDeleteRefusal(const QString& name) {
  if (name == kCashAccount) return QStringLiteral("“现金”不能删除！");
  if (AccountHasBusiness(name)) return QStringLiteral("该账户已发生过业务，不能删除！");
  // A pending collection or payment names the account it will be posted to.
  if (QueryNumber(QStringLiteral("select count(*) from tzb_ysyfk_dj where k_fkfs=? and k_djlx in ('SK','FK') and"
                                 " coalesce(k_check,0)=0"),
                  {name}) > 0)
    return QStringLiteral("该账户还有未审核的收款或付款登记，不能删除！");
  // Any other document naming it, pending or approved (expenses and income among them), would
  // post to it or take a posting back from it later.
  for (const auto& [table, column] : kAccountColumns)
    if (QueryNumber(QStringLiteral("select exists(select 1 from %1 where %2=?)").arg(QLatin1String(table), QLatin1String(column)),
                    {name}) > 0)
      return QStringLiteral("该账户已发生过业务，不能删除！");
  return {};
}

void DeleteAccount(qint64 id) {
  Transaction tx;
  RefuseCashRight();
  const QString name = AccountName(id);
  if (const QString r = AccountDeleteRefusal(name); !r.isEmpty()) throw AppError(r);
  // The account's own opening row only, by its id: an older database may hold two accounts of
  // one name, each with its opening row, and the name alone would take both. The n-th account
  // of a name (by id) owns the n-th opening row of that name.
  const int rank = int(QueryNumber(QStringLiteral("select count(*) from tzb_yhzh where yh_name=? and id<?"), {name, id}));
  // Example: accounts 3 and 7 share a name. Deleting 7 finds one smaller id, so rank is 1 and the
  // offset skips the first opening row and takes the second.
  const QVariant opening =
      QueryValue(QStringLiteral("select id from tzb_xjyh where xj_kmmc=? and xj_dlx=? order by id limit 1 offset ?"),
                 {name, kOpening, rank});
  // Read before the deletion, which may remove the very row that supplies the date.
  const QString date = OpeningDate(name);
  // The value is null when there are fewer opening rows than accounts of that name; then only the
  // account itself is deleted.
  if (!opening.isNull()) ExecSql(QStringLiteral("delete from tzb_xjyh where id=?"), {opening});
  ExecSql(QStringLiteral("delete from tzb_yhzh where id=?"), {id});
  // Balances matter only while another account still uses the name. rank covers one with a smaller
  // id, and the count taken after the deletion covers one with a larger id.
  if (rank > 0 || QueryNumber(QStringLiteral("select count(*) from tzb_yhzh where yh_name=?"), {name}) > 0)
    Recalc(name, date);
  tx.commit();
}

// Does not ask whether the account has business; the window puts that question to the user
// beforehand. Later balances depend on this amount, so the account is recomputed from its opening
// day.
void SetOpeningAmount(qint64 id, double typed) {
  RequireRealFigure(typed, kOpening);
  const double amount = posting::TypedMoney(typed);
  Transaction tx;
  RefuseCashRight();
  const QString name = AccountName(id);
  ExecSql(QStringLiteral("update tzb_yhzh set yh_zje=? where id=?"), {amount, id});
  qint64 openingId = 0;
  const QString date = OpeningDate(name, &openingId);
  // For an account without an opening row only yh_zje changes: none is created, and the empty date
  // makes Recalc do nothing.
  if (openingId) ExecSql(QStringLiteral("update tzb_xjyh set xj_je=? where id=?"), {amount, openingId});
  Recalc(name, date);
  tx.commit();
}

// The order by id fixes which account the selection boxes show first. RecomputeBalances walks the
// same list.
QStringList AccountNames() {
  QStringList names;
  TQuery q;
  OpenQuery(q, QStringLiteral("select yh_name from tzb_yhzh order by id"));
  for (; !q.eof(); q.next()) names << q.text(QStringLiteral("yh_name"));
  return names;
}

// ================================================================ movements

QString MovePrefix(TMoveKind kind) {
  // The prefix is the only record of the kind that later steps rely on: StoredMove, ModifyMove and
  // both refusals below test these letters. A changed or added prefix has to be carried into each
  // of them.
  switch (kind) {
    case TMoveKind::Out: return QStringLiteral("XC");
    case TMoveKind::In: return QStringLiteral("XJ");
    default: return QStringLiteral("XZ");
  }
}

QString MoveKindText(TMoveKind kind) {
  // These texts are stored in xj_dlx. StoredReceiptVars compares against the receipt text to
  // choose title and sign, so the two must stay equal.
  switch (kind) {
    case TMoveKind::Out: return QStringLiteral("现金银行付款");
    case TMoveKind::In: return QStringLiteral("现金银行收款");
    default: return QStringLiteral("现金银行转账");
  }
}

QString CheckMove(const TMoveInput& in) {
  if (in.kind == TMoveKind::Transfer) {
    // Being first, this also catches a transfer with neither account chosen, as two empty names
    // are equal.
    if (in.account == in.toAccount) return QStringLiteral("出款、入款不能为同一个账户！");
    // Written as a negation so that a value that is not a number is refused too; a plain test for
    // amount <= 0 would let it pass.
    if (!(in.amount > 0)) return QStringLiteral("金额必须大于0！");
    if (const QString r = RealFigureRefusal(in.amount, QStringLiteral("金额")); !r.isEmpty()) return r;
    if (in.handler.trimmed().isEmpty()) return QStringLiteral("请选择经办人！");
    if (in.account.isEmpty() || in.toAccount.isEmpty()) return QStringLiteral("请选择账户！");
    // The small allowance absorbs floating-point error: a balance of 100 held as 99.9999999999
    // still permits moving 100, while 100.01 is refused.
    if (in.amount > GetAccountBalance(in.account).toDouble() + 1e-9)
      return QStringLiteral("转出的金额不能大于出款账户中的金额！");
    return {};
  }
  // Outside transfers only zero is refused. A negative amount is accepted and reverses the
  // direction: a payment of -50 is stored as +50.
  if (std::abs(in.amount) < 1e-12) return QStringLiteral("金额必须填写！");
  if (const QString r = RealFigureRefusal(in.amount, QStringLiteral("金额")); !r.isEmpty()) return r;
  if (in.handler.trimmed().isEmpty()) return QStringLiteral("请选择经办人！");
  if (in.account.isEmpty()) return QStringLiteral("请选择账户！");
  return {};
}

namespace {
// The caller supplies the amount already signed. The row starts pending with a running balance of
// 0, which stays until approval has the account recomputed.
void InsertMoveRow(const QString& number, const QString& date, TMoveKind kind, const QString& handler, double amount,
                   const QString& account, const QString& note) {
  ExecSql(QStringLiteral("insert into tzb_xjyh (gl_djh,xj_rq,xj_chk,xj_dlx,u_name,xj_je,xj_ljje,xj_kmmc,xj_note,a_name) "
                         "values (?,?,'0',?,?,?,0,?,?,?)"),
          {number, date, MoveKindText(kind), handler, amount, account, note, Session().CurOperatorName});
}
}  // namespace

// Returns the new document number, which the window needs to approve the movement straight after
// saving.
QString AddMove(const TMoveInput& typed) {
  TMoveInput in = typed;
  in.amount = posting::TypedMoney(in.amount);
  const QString date = (in.date.isValid() ? in.date : QDate::currentDate()).toString(kDay);
  Transaction tx;
  RefuseCashRight();
  // Checked inside the write transaction: a transfer's balance cannot change meanwhile.
  if (const QString r = CheckMove(in); !r.isEmpty()) throw AppError(r);
  // The dialog's list may be older than the database, so each account is looked for again inside
  // the transaction.
  RefuseMissingAccount(in.account);
  if (in.kind == TMoveKind::Transfer) RefuseMissingAccount(in.toAccount);
  // Drawn once, even for a transfer. Both of its rows share the number, so approving, cancelling
  // and deleting by number treat them as one movement.
  const QString number = NextDocNo(QStringLiteral("tzb_xjyh"), QStringLiteral("gl_djh"), MovePrefix(in.kind), date);
  const QString handler = in.handler.trimmed();
  switch (in.kind) {
    case TMoveKind::Out: InsertMoveRow(number, date, in.kind, handler, -in.amount, in.account, Stored(in.note)); break;
    case TMoveKind::In: InsertMoveRow(number, date, in.kind, handler, in.amount, in.account, Stored(in.note)); break;
    // Example: moving 200 from A to B writes -200 on A and +200 on B, so the total over all
    // accounts does not change.
    case TMoveKind::Transfer:
      InsertMoveRow(number, date, in.kind, handler, -in.amount, in.account, Stored(in.note));
      // The receiving row keeps the note as it was typed.
      InsertMoveRow(number, date, in.kind, handler, in.amount, in.toAccount, in.note);
      break;
  }
  tx.commit();
  return number;
}

// The reverse of AddMove for a single row: it gives back the values as they were typed. A row that
// no longer exists yields a default input.
TMoveInput StoredMove(qint64 rowId) {
  TQuery q;
  OpenQuery(q, QStringLiteral("select gl_djh,xj_rq,xj_je,xj_kmmc,u_name,xj_note from tzb_xjyh where id=?"), {rowId});
  TMoveInput in;
  if (q.eof()) return in;
  // Whatever lacks the XC prefix is read as a receipt, so callers must first keep other numbers
  // out with MoveModifyRefusal.
  in.kind = q.text(QStringLiteral("gl_djh")).startsWith(QLatin1String("XC")) ? TMoveKind::Out : TMoveKind::In;
  const double je = q.num(QStringLiteral("xj_je"));
  // A payment of 80 is stored as -80 and comes back as 80. ModifyMove negates it again, so saving
  // without a change leaves the same amount.
  in.amount = in.kind == TMoveKind::Out ? -je : je;
  in.account = q.text(QStringLiteral("xj_kmmc"));
  in.handler = q.text(QStringLiteral("u_name"));
  in.note = q.text(QStringLiteral("xj_note"));
  in.date = QDate::fromString(q.text(QStringLiteral("xj_rq")).left(10), kDay);
  return in;
}

void ModifyMove(qint64 rowId, const TMoveInput& typed) {
  TMoveInput in = typed;
  in.amount = posting::TypedMoney(in.amount);
  if (const QString r = CheckMove(in); !r.isEmpty()) throw AppError(r);
  const double je = in.kind == TMoveKind::Out ? -in.amount : in.amount;
  Transaction tx;
  RefuseCashRight();
  RefuseMissingAccount(in.account);
  // The conditions sit in the update itself, so a row approved or deleted since the dialog opened
  // simply does not match. The count of 0 then becomes the error below. The number and type stay
  // as they were.
  const int n = ExecSql(
      QStringLiteral("update tzb_xjyh set xj_rq=?,u_name=?,xj_je=?,xj_kmmc=?,xj_note=? where id=? and xj_chk='0' "
                     "and (gl_djh like 'XC%' or gl_djh like 'XJ%')"),
      {(in.date.isValid() ? in.date : QDate::currentDate()).toString(kDay), in.handler.trimmed(), je, in.account,
       Stored(in.note), rowId});
  if (n == 0) throw AppError(QStringLiteral("该信息已被审核或删除，不能修改！"));
  tx.commit();
}

// Transfers are refused because they consist of two rows, while the dialog edits a single one.
QString MoveModifyRefusal(const QString& number) {
  const QString p = number.left(2);
  return p == QLatin1String("XC") || p == QLatin1String("XJ") ? QString() : QStringLiteral("只能修改出款和入款信息！");
}

// Unlike modifying, this admits transfers, since SetMoveStatus handles all rows of a number.
// Opening rows have no number and are refused.
QString MoveUnapproveRefusal(const QString& number) {
  const QString p = number.left(2);
  return p == QLatin1String("XC") || p == QLatin1String("XJ") || p == QLatin1String("XZ")
             ? QString()
             : QStringLiteral("只能取消审核出款、入款和转账信息！");
}

namespace {
// Sets the status of the number's rows that have the other status and recomputes each
// touched account from the row's date. Returns the number of rows changed.
int SetMoveStatus(const QString& number, const char* from, const char* to) {
  Transaction tx;
  RefuseCashRight(14);
  // Another workstation may have approved, cancelled or deleted the move meanwhile.
  RefuseApprovalMeanwhile("tzb_xjyh", "gl_djh", number, "xj_chk='1'", QLatin1String(to) == QLatin1String("1"));
  // Rows reach the journal's balances only with real amounts, whoever wrote them.
  if (QLatin1String(to) == QLatin1String("1"))
    posting::RequireFiniteNumbers(QStringLiteral("tzb_xjyh"), QStringLiteral("gl_djh=? and xj_chk=?"),
                                  {number, QLatin1String(from)}, number);
  if (QLatin1String(to) == QLatin1String("0")) RefuseUncheckInWrite(number);
  TQuery q;
  OpenQuery(q, QStringLiteral("select id,xj_kmmc,xj_rq from tzb_xjyh where gl_djh=? and xj_chk=? order by id"),
            {number, QLatin1String(from)});
  int n = 0;
  for (; !q.eof(); q.next(), ++n) {
    // The account may have been deleted after the dialog listed it: no balance is kept under it.
    if (QLatin1String(to) == QLatin1String("1")) {
      // Asked for each row on approval only; cancelling has its own check before the loop.
      RefuseCheckInWrite(number, q.text(QStringLiteral("xj_rq")));
      posting::RequireExistingAccount(number, QString(), q.text(QStringLiteral("xj_kmmc")));
    }
    // The balance is cleared in both directions: an approved row gets its value from the
    // recomputation that follows, and a pending one has none.
    ExecSql(QStringLiteral("update tzb_xjyh set xj_chk=?, xj_ljje=0 where id=?"),
            {QLatin1String(to), q.field(QStringLiteral("id"))});
    // Each row recomputes its own account from its own day, so a transfer does this for two
    // accounts. An error on the second row also undoes the first, because the commit comes after
    // the loop.
    Recalc(q.text(QStringLiteral("xj_kmmc")), q.text(QStringLiteral("xj_rq")));
  }
  tx.commit();
  return n;
}
}  // namespace

// An empty number is turned away here because it identifies no single movement. The result is
// false as well when no pending row was changed.
bool ApproveMove(const QString& number) { return !number.isEmpty() && SetMoveStatus(number, "0", "1") > 0; }

// The prefix test keeps this path to numbers of the three movement kinds; it throws before a
// transaction is opened.
bool UnapproveMove(const QString& number) {
  if (const QString r = MoveUnapproveRefusal(number); !r.isEmpty()) throw AppError(r);
  return SetMoveStatus(number, "1", "0") > 0;
}

void DeleteMove(const QString& number) {
  Transaction tx;
  RefuseCashRight();
  // Approved rows carry running balances: they are un-approved first, never deleted here.
  if (QueryScalar(QStringLiteral("select count(*) from tzb_xjyh where gl_djh=? and xj_chk='1'"), {number}).toInt() > 0)
    throw AppError(QStringLiteral("该信息已被审核，不能删除！"));
  // Takes all pending rows of the number, and so both sides of a transfer. A number that no longer
  // exists deletes nothing and raises no error.
  ExecSql(QStringLiteral("delete from tzb_xjyh where gl_djh=? and xj_chk='0'"), {number});
  tx.commit();
}

void RecomputeBalances(const QString& account, const QDate& from) {
  const QString date = from.toString(kDay);
  Transaction tx;
  RefuseCashRight();
  // An empty name and the all-accounts entry mean the same. One transaction spans the whole loop,
  // so an error in one account leaves none of them changed.
  if (account.isEmpty() || account == kAllAccounts) {
    for (const QString& name : AccountNames()) RecalcAccountBalances(name, date);
  } else {
    RecalcAccountBalances(account, date);
  }
  tx.commit();
}

QString RecomputeQuestion(const QString& account, const QDate& from) {
  return QStringLiteral("当前账户：") + account + QStringLiteral("，") + QStringLiteral("开始计算日期：") +
         from.toString(kDay) + QStringLiteral("\r\n\r\n") + QStringLiteral("重新计算可能会修改期末金额，") +
         QStringLiteral("\r\n\r\n") + QStringLiteral("并且不可恢复。现在是否重新计算？");
}

// ================================================================ lists

namespace {
// Shared by the pending list and the approved detail. The windows depend on id and gl_djh being
// among the results, as they read them from the current row.
const char* kListColumns =
    "id,xj_rq,gl_djh,xj_dlx,xj_je,xj_ljje,xj_kmmc,ghs_sn,ghs_name,ck_name,u_name,a_name,xj_note,xj_chk";

// Adds each condition together with its values, so placeholders and parameters stay in step; the
// keyword is bound four times, once per searched column. instr looks for the text literally, so %
// and _ in a keyword are not wildcards.
void AddFilters(const TCashFilter& f, QString* where, QVariantList* params, bool keyword = true) {
  if (!f.account.isEmpty() && f.account != kAllAccounts) {
    *where += QStringLiteral(" and xj_kmmc=?");
    *params << f.account;
  }
  const QString key = SanitizeText(f.key.trimmed());
  if (keyword && !key.isEmpty()) {
    *where += QStringLiteral(
        " and (instr(coalesce(gl_djh,''),?)>0 or instr(coalesce(xj_dlx,''),?)>0 or instr(coalesce(ghs_name,''),?)>0 "
        "or instr(coalesce(xj_note,''),?)>0)");
    *params << key << key << key << key;
  }
}
}  // namespace

void PendingMovesSql(const TCashFilter& f, QString* sql, QVariantList* params) {
  params->clear();
  // The whole end day: rows stored with a time of day on it are included.
  QString where = QStringLiteral(" where xj_chk='0' and xj_rq>=? and xj_rq<?");
  *params << f.from.toString(kDay) << f.to.addDays(1).toString(kDay);
  // The filter values must follow the two dates, because parameters are matched by position.
  AddFilters(f, &where, params);
  *sql = QStringLiteral("select %1 from tzb_xjyh").arg(QLatin1String(kListColumns)) + where +
         QStringLiteral(" order by id desc");
}

void JournalDetailSql(const TCashFilter& f, QString* sql, QVariantList* params) {
  // Sorting by account, then date, then id lets the running balance be read downwards within each
  // account.
  params->clear();
  QString where = QStringLiteral(" where xj_chk='1' and xj_rq>=? and xj_rq<=?");
  *params << f.from.toString(kDay) << DayEndText(f.to);
  AddFilters(f, &where, params);
  *sql = QStringLiteral("select %1 from tzb_xjyh").arg(QLatin1String(kListColumns)) + where +
         QStringLiteral(" order by xj_kmmc, xj_rq, id");
}

void JournalSummarySql(const TCashFilter& f, QString* sql, QVariantList* params) {
  params->clear();
  // Used twice, and the order matters: the subquery in the select list takes its end date first,
  // then come start and end of the range, then the filters. With an account and a keyword that
  // makes eight values.
  const QString end = DayEndText(f.to);
  // The closing balance is read at the end date under the account filter only.
  *sql = QStringLiteral(
      "select a.xj_kmmc, sum(coalesce(a.xj_je,0)) as sfje, "
      "(select b.xj_ljje from tzb_xjyh b where b.xj_kmmc=a.xj_kmmc and b.xj_chk='1' and b.xj_rq<=? "
      "order by b.xj_rq desc, b.id desc limit 1) as ljje from tzb_xjyh a");
  *params << end;
  // Only accounts with a matching approved row in the range appear. Example: with a balance of 500
  // before it and rows of +100 and -30 within it, sfje is 70 and ljje 570.
  QString where = QStringLiteral(" where a.xj_chk='1' and a.xj_rq>=? and a.xj_rq<=?");
  *params << f.from.toString(kDay) << end;
  QString more;
  QVariantList moreParams;
  AddFilters(f, &more, &moreParams);
  // AddFilters writes bare column names, and these replacements put the outer alias a on them.
  // They match its exact text, so a change in its wording or columns must be repeated here.
  more.replace(QLatin1String("xj_kmmc=?"), QLatin1String("a.xj_kmmc=?"));
  for (const char* c : {"gl_djh", "xj_dlx", "ghs_name", "xj_note"})
    more.replace(QStringLiteral("coalesce(%1,").arg(QLatin1String(c)), QStringLiteral("coalesce(a.%1,").arg(QLatin1String(c)));
  *sql += where + more + QStringLiteral(" group by a.xj_kmmc order by a.xj_kmmc");
  *params += moreParams;
}

// ================================================================ receipt

QMap<QString, QString> ReceiptDigitSlots(double amount, const QString& currencySymbol) {
  // The names run from the units upwards, one digit per slot. Example: 1234.50 gives yuan 4, shi
  // 3, bai 2, qian 1, jiao 5 and fen 0, with the currency symbol in wan.
  static const char* kUpper[] = {"yuan", "shi", "bai", "qian", "wan", "shiwan", "baiwan", "qianwan", "yi", "shiyi"};
  // "#.00": two decimals, nothing before the point below 1.
  QString text = QString::number(std::abs(amount), 'f', 2);
  if (text.startsWith(QLatin1String("0."))) text = text.mid(1);
  // The sign takes a slot like a digit: -12.30 puts the minus in bai and the symbol in qian. An
  // amount that rounds to zero gets no sign.
  if (amount < 0 && text != QLatin1String(".00")) text.prepend(u'-');
  QMap<QString, QString> slots;
  const int point = int(text.indexOf(u'.'));
  slots[QStringLiteral("jiao")] = text.mid(point + 1, 1);
  slots[QStringLiteral("fen")] = text.mid(point + 2, 1);
  const QString whole = text.left(point);
  int filled = 0;
  for (int i = 0; i < 10; ++i) {
    const int at = int(whole.size()) - 1 - i;
    // Slots above the highest digit are set to empty text instead of being left out, so each name
    // has a value.
    slots[QLatin1String(kUpper[i])] = at >= 0 ? QString(whole[at]) : QString();
    if (at >= 0) filled = i + 1;
  }
  // The symbol goes directly before the first digit. Below 1 there is no whole digit and so no
  // symbol, and with all ten slots filled the upper bound keeps the index inside kUpper.
  if (filled > 0 && filled < 10) slots[QLatin1String(kUpper[filled])] = currencySymbol;
  return slots;
}

// Shared by both receipts, so a preview from the dialog and a print of the saved row write amounts
// alike. The slot names become form variables unchanged.
void AddReceiptAmountVars(QMap<QString, QString>& vars, double amount) {
  vars[QStringLiteral("sf")] = AmountInCapitals(amount);
  const QMap<QString, QString> slots = ReceiptDigitSlots(amount, Session().CurrencySymbol);
  for (auto it = slots.cbegin(); it != slots.cend(); ++it) vars[it.key()] = it.value();
}

QMap<QString, QString> StoredReceiptVars(qint64 rowId) {
  TQuery q;
  OpenQuery(q, QStringLiteral("select * from tzb_xjyh where id=?"), {rowId});
  QMap<QString, QString> v;
  // A row deleted meanwhile gives an empty set of variables.
  if (q.eof()) return v;
  const TSessionState& s = Session();
  const bool in = q.text(QStringLiteral("xj_dlx")) == QStringLiteral("现金银行收款");
  v[QStringLiteral("bTitle")] = s.CompanyShortName + (in ? QStringLiteral("收款单") : QStringLiteral("付款单"));
  v[QStringLiteral("comName")] = s.CompanyName;
  v[QStringLiteral("comTele")] = s.CompanyTele;
  v[QStringLiteral("comLxr")] = s.CompanyContact;
  v[QStringLiteral("comNote")] = s.CompanyNote;
  v[QStringLiteral("comAddress")] = s.CompanyAddress;
  v[QStringLiteral("aname")] = q.text(QStringLiteral("a_name"));
  v[QStringLiteral("uname")] = q.text(QStringLiteral("u_name"));
  v[QStringLiteral("fymc")] = q.text(QStringLiteral("xj_dlx"));
  v[QStringLiteral("fkfs")] = q.text(QStringLiteral("xj_kmmc"));
  v[QStringLiteral("pnote")] = q.text(QStringLiteral("xj_note"));
  v[QStringLiteral("rq")] = q.text(QStringLiteral("xj_rq"));
  v[QStringLiteral("gldjh")] = q.text(QStringLiteral("gl_djh"));
  const double je = q.num(QStringLiteral("xj_je"));
  // Payments are stored negative, so the sign is turned for them: -80 prints as 80 on a payment
  // receipt.
  AddReceiptAmountVars(v, in ? je : -je);
  return v;
}

// Built from the dialog's entries, so it works before anything is saved. The operator is the one
// logged in now, whereas StoredReceiptVars takes the operator stored with the row.
QMap<QString, QString> DialogReceiptVars(const TMoveInput& in) {
  QMap<QString, QString> v;
  const bool out = in.kind == TMoveKind::Out;
  v[QStringLiteral("bTitle")] = Session().CompanyShortName + (out ? QStringLiteral("付款单") : QStringLiteral("收款单"));
  v[QStringLiteral("aname")] = Session().CurOperatorName;
  v[QStringLiteral("uname")] = in.handler;
  v[QStringLiteral("fymc")] = in.account + (out ? QStringLiteral("(出款)") : QStringLiteral("(进款)"));
  v[QStringLiteral("fkfs")] = in.account;
  v[QStringLiteral("pnote")] = in.note.trimmed();
  v[QStringLiteral("rq")] = (in.date.isValid() ? in.date : QDate::currentDate()).toString(kDay);
  // No number has been drawn yet; the variable is still set, with empty text, so the form finds
  // it.
  v[QStringLiteral("gldjh")] = QString();
  // The amount is passed as typed, without the direction's sign, since the input has not been
  // through AddMove.
  AddReceiptAmountVars(v, in.amount);
  return v;
}
