/*
 * Keeps the four kinds of registration (YS, YF, SK, FK) in tzb_ysyfk_dj and moves them between
 * pending and approved. A TRegKind from RegKind carries the texts, table names and rights of a
 * kind, so one set of functions serves all four and branches on k.money. Saving writes a pending
 * row, approving posts it to the ledger, and cancelling removes those postings and makes the row
 * pending again; modifying and deleting work on pending rows alone. Each of these writes opens a
 * transaction, asks the right, reads the row afresh with readReg and commits last, so a decision
 * rests on the stored state and not on what a window still shows.
 */
#include "receivables/regslogic.h"
#include "base/formats.h"

#include "ledger/stockpost.h"
#include "base/writecheck.h"
#include "base/datamodule.h"
#include "base/figures.h"
#include "base/lookups.h"
#include "base/numbering.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "ledger/approval.h"
#include "ledger/balances.h"
#include "ledger/dockinds.h"
#include "ledger/moneyrows.h"
#include "ledger/paymentpost.h"
#include "ledger/postingutil.h"
#include "platform/apperror.h"
#include "receivables/settlelogic.h"
#include "base/sqlname.h"

namespace {

// Builds the description of one kind from two independent facts: customer or supplier side, and
// money or plain amount owed. SK, for example, is customer and money, so it gets the side "kh"
// with the kh_ columns. The last branch takes whatever is not YS, YF or SK; RegKind passes only FK
// there.
TRegKind makeKind(const char* kind) {
  TRegKind k;
  k.kind = QString::fromLatin1(kind);
  const bool customer = k.kind == QLatin1String("YS") || k.kind == QLatin1String("SK");
  k.money = k.kind == QLatin1String("SK") || k.kind == QLatin1String("FK");
  k.side = customer ? QStringLiteral("kh") : QStringLiteral("ghs");
  k.partnerWord = customer ? QStringLiteral("客户") : QStringLiteral("供货商");
  k.partnerTable = customer ? QStringLiteral("tzb_khxx") : QStringLiteral("tzb_ghsxx");
  k.partnerKey = customer ? QStringLiteral("kh_sn") : QStringLiteral("ghs_sn");
  k.partnerName = customer ? QStringLiteral("kh_name") : QStringLiteral("ghs_name");
  k.partnerForbid = customer ? QStringLiteral("kh_forbid") : QStringLiteral("ghs_forbid");
  k.partnerPinyin = customer ? QStringLiteral("kh_jm") : QStringLiteral("ghs_jm");
  if (k.kind == QLatin1String("YS")) {
    k.title = QStringLiteral("应收款登记");
    // accountText is filled only for YS and YF. They have no account to choose, so
    // SaveRegistration stores this text in k_fkfs, where the money kinds keep their account.
    k.noun = k.accountText = QStringLiteral("应收款");
    k.kindText = QStringLiteral("增加应收款");
    k.openRight = 1;
    k.approveRight = 7;
    k.logAdd = QStringLiteral("增加应收款，客户：");
    k.logModify = QStringLiteral("修改应收款，客户：");
    k.logApprove = QStringLiteral("审核应收款，客户：");
    k.logCancel = QStringLiteral("取消审核应收款，客户：");
    k.listTemplate = QStringLiteral("yskdj");
    k.docTemplate = QStringLiteral("ysyfysk");
  } else if (k.kind == QLatin1String("YF")) {
    k.title = QStringLiteral("应付款登记");
    k.noun = k.accountText = QStringLiteral("应付款");
    k.kindText = QStringLiteral("增加应付款");
    k.openRight = 4;
    k.approveRight = 9;
    k.logAdd = QStringLiteral("增加未审核应付款，供货商：");
    k.logModify = QStringLiteral("修改未审核应付款，供货商：");
    k.logApprove = QStringLiteral("审核应付款，供货商：");
    k.logCancel = QStringLiteral("取消审核应付款，供货商：");
    k.listTemplate = QStringLiteral("yfkdj");
    k.docTemplate = QStringLiteral("ysyfyfk");
  } else if (k.kind == QLatin1String("SK")) {
    // The money kinds get no logApprove, because the approval log line written here comes from
    // postRegistration, which runs for YS and YF only.
    k.title = QStringLiteral("收款登记");
    k.noun = k.kindText = QStringLiteral("收款");
    k.openRight = 2;
    k.approveRight = 8;
    k.logAdd = QStringLiteral("增加收款，客户：");
    k.logModify = QStringLiteral("修改收款，客户：");
    // This text ends in the document number's label while the other three end in the partner's, so
    // CancelRegistration builds the SK log line in a branch of its own. Changing the wording means
    // changing that branch too.
    k.logCancel = QStringLiteral("取消审核收款，单据号：");
    k.listTemplate = QStringLiteral("ysksk");
    k.docTemplate = QStringLiteral("ysyfskd");
  } else {
    k.title = QStringLiteral("付款登记");
    k.noun = k.kindText = QStringLiteral("付款");
    k.openRight = 5;
    k.approveRight = 10;
    k.logAdd = QStringLiteral("增加付款，供货商：");
    k.logModify = QStringLiteral("修改付款，供货商：");
    k.logCancel = QStringLiteral("取消审核付款，供货商：");
    k.listTemplate = QStringLiteral("yfkfk");
    k.docTemplate = QStringLiteral("ysyffkd");
  }
  k.askNoun = k.noun;
  k.deleteNoun = k.kind == QLatin1String("SK") ? QStringLiteral("应收款") : k.noun;
  return k;
}

QString partnerNameOf(const TRegKind& k, const QString& sn) {
  return QueryScalar(QStringLiteral("select %1 from %2 where %3=? order by id limit 1")
                         .arg(k.partnerName, k.partnerTable, k.partnerKey),
                     {sn});
}

// The stored state of a registration as the writes need it. YS and YF carry their amount in due,
// SK and FK in paid; the other one is saved as 0. link is the number of the settled document,
// empty when there is none.
struct RegRow {
  bool found = false;
  bool approved = false;
  QString id, partner, date, account, link;
  double due = 0, paid = 0;
};

// Looks the document up by number and kind together, so a number of another kind counts as not
// found. Callers must test found first: a missing row comes back with empty texts, zero amounts
// and approved false, which would otherwise pass for a pending registration.
RegRow readReg(const TRegKind& k, const QString& docNo) {
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select id, k_ghskh, k_rq, k_fkfs, gl_djh2, k_yfje, k_sfje, coalesce(k_check,0)<>0 as chk "
                           "from tzb_ysyfk_dj where gl_djh=? and k_djlx=? order by id limit 1"),
            {docNo, k.kind});
  RegRow r;
  if (q.eof()) return r;
  r.found = true;
  r.approved = q.integer(QStringLiteral("chk")) != 0;
  r.id = q.text(QStringLiteral("id"));
  r.partner = q.text(QStringLiteral("k_ghskh"));
  r.date = q.text(QStringLiteral("k_rq"));
  r.account = q.text(QStringLiteral("k_fkfs"));
  r.link = q.text(QStringLiteral("gl_djh2"));
  r.due = q.num(QStringLiteral("k_yfje"));
  r.paid = q.num(QStringLiteral("k_sfje"));
  return r;
}

// The ledger row of a receivable or payable, with the balances from its date on.
void postRegistration(const TRegKind& k, const QString& docNo) {
  // There is no test for an empty result here: ApproveRegistration has already found the row in
  // the same transaction.
  TQuery d;
  OpenQuery(d, QStringLiteral("select * from tzb_ysyfk_dj where gl_djh=? and k_djlx=? order by id limit 1"),
            {docNo, k.kind});
  const QString partner = d.text(QStringLiteral("k_ghskh"));
  const QString date = d.text(QStringLiteral("k_rq"));
  const double due = d.num(QStringLiteral("k_yfje"));
  posting::PartnerRow row = posting::RegistrationPartnerRow(d, docNo);
  // The running balance is the partner's balance at the registration's date plus this amount: 300
  // before and 50 due give 350. It is read before the ledger row is written, so that this amount
  // is not counted twice.
  row.running = GetPartnerBalance(partner, k.side, QStringLiteral("0"), date).toDouble() + due;
  posting::WritePartnerLedgerRow(row);
  ExecSql(QStringLiteral("update tzb_ysyfk_dj set k_check=1, k_checker=?, k_chkrq=? where gl_djh=? and k_djlx=?"),
          {Session().CurOperatorName, posting::TodayText(), docNo, k.kind});
  WriteLog(k.logApprove + partnerNameOf(k, partner) + QStringLiteral("，金额：") + PlainAmount(due));
}

}  // namespace


namespace {
// The main window's command of each kind: its right is the window's (openRight).
QString RegMenuName(const TRegKind& k) {
  if (k.kind == QLatin1String("YS")) return QStringLiteral("应收登记！");
  if (k.kind == QLatin1String("YF")) return QStringLiteral("应付登记！");
  if (k.kind == QLatin1String("SK")) return QStringLiteral("收款登记！");
  return QStringLiteral("付款登记！");
}
// Every write of a registration window asks the window's right of the account as it stands
// now, inside the write; an approval or its cancelling asks the kind's approval right too.
void RefuseRegRight(const TRegKind& k, bool approval = false) {
  // Without approval the approval right is passed as 0. There is no result to test, so callers
  // simply go on to their writes after this call.
  RefuseWithoutWindowRight(QStringLiteral("wlzk"), k.openRight, RegMenuName(k), approval ? k.approveRight : 0, k.title);
}
}  // namespace

// The descriptions are built once, on the first call, and live until the program ends, so windows
// and dialogs may keep the returned reference. An unknown kind throws instead of falling back to
// some other kind's tables and rights.
const TRegKind& RegKind(const QString& kind) {
  static const TRegKind ys = makeKind("YS"), yf = makeKind("YF"), sk = makeKind("SK"), fk = makeKind("FK");
  if (kind == QLatin1String("YS")) return ys;
  if (kind == QLatin1String("YF")) return yf;
  if (kind == QLatin1String("SK")) return sk;
  if (kind == QLatin1String("FK")) return fk;
  throw AppError(QStringLiteral("未知的登记类型：%1").arg(kind));
}

QString PlainAmount(double v) { return QString::number(posting::RoundTo(v, 8), 'g', 17); }

// Fills q with the registrations of one kind, newest id first. The joins are inner ones, so a row
// whose clerk or partner no longer exists is not listed.
void OpenRegList(TQuery& q, const TRegKind& k, const TRegFilter& f) {
  QString partners = k.partnerTable;
  QVariantList params;
  // For a restricted operator the partner table is replaced by a subquery that also leaves out
  // forbidden partners. Through the join their registrations disappear from the list as well.
  if (PartiesRestrictedToWarehouse()) {
    // Only the operator's parties: bound to all warehouses or to one that lists him.
    partners = QStringLiteral("(select * from %1 where coalesce(%2,0)=0 and (ck_sn='-1' or ck_sn in "
                              "(select ck_sn from tzb_ckxx where %3)))")
                   .arg(k.partnerTable, k.partnerForbid, WarehouseOperatorCond());
    // The operator's key must be the first parameter, because its placeholder sits in the joined
    // subquery, ahead of those in the where clause.
    params << Session().CurOperatorSn;
  }
  QString sql = QStringLiteral(
                    "select d.*, u.u_name, p.%1 as partner_name, "
                    "case when coalesce(d.k_check,0)<>0 then '已审核' else '未审核' end as check_text from tzb_ysyfk_dj d "
                    "join tzb_user u on u.u_sn=d.u_sn join %2 p on p.%3=d.k_ghskh "
                    "where d.k_djlx=? and d.k_rq>=? and d.k_rq<=?")
                    .arg(k.partnerName, partners, k.partnerKey);
  // Parameters follow the order of the placeholders in the text: kind, first day, last day, then
  // the optional partner and the search text. A new condition has to add its value at the matching
  // place.
  params << k.kind << f.from.toString(QStringLiteral("yyyy-MM-dd"))
         << DayEndText(f.to);
  if (f.partnerFiltered) {
    sql += QStringLiteral(" and d.k_ghskh=?");
    params << f.partnerSn;
  }
  // Text that is blank after trimming adds no condition.
  const QString key = SanitizeText(f.text.trimmed());
  if (!key.isEmpty()) {
    // The same text is looked for in the number and in the note, hence the two equal parameters.
    // instr takes it literally, so % and _ are not wildcards.
    sql += QStringLiteral(" and (instr(d.gl_djh, ?)>0 or instr(coalesce(d.k_note,''), ?)>0)");
    params << key << key;
  }
  sql += QStringLiteral(" order by d.id desc");
  OpenQuery(q, sql, params);
}

QString NextRegNo(const TRegKind& k, const QString& date) {
  // The ledger's numbers count too: approved collections keep round-off rows numbered
  // "YS"/"YF" there only.
  return NextDocNo(QStringLiteral("tzb_ysyfk"), QStringLiteral("gl_djh"), k.kind, date);
}

// Returns the typed date only to an operator holding right 11 of "wlzk"; otherwise the kept one
// wins without a message. SaveRegistration keeps today for a new document and the stored date for
// a modified one.
QString MoneyDateInWrite(const QString& typed, const QString& kept) {
  return HoldsRightInWrite(QStringLiteral("wlzk"), 11) ? typed : kept;
}

// Saves a new registration when docNo is empty, otherwise modifies the pending one, and returns
// its number. A refusal returns an empty string with the reason in *error, so error must point to
// a string; on success it is left untouched. A missing right is not reported through *error.
QString SaveRegistration(const TRegKind& k, const TRegInput& inTyped, QString* error) {
  // Amounts are stored as money is kept: at the amount decimals, halves away from zero (100.005
  // typed at two decimals is 100.01, 0.004 is 0 and refused as 0).
  TRegInput in = inTyped;
  in.amount = posting::TypedMoney(in.amount);
  in.roundOff = posting::TypedMoney(in.roundOff);
  if (in.amount == 0) {
    *error = k.noun + QStringLiteral("不能为0！");
    return {};
  }
  // The first two characters of the noun name the figure in the message: 应收款 gives 应收金额, 收款 gives
  // 收款金额. The round-off is tested only for money kinds, and only when the amount itself passed.
  QString figure = RealFigureRefusal(in.amount, k.noun.left(2) + QStringLiteral("金额"));
  if (figure.isEmpty() && k.money) figure = RealFigureRefusal(in.roundOff, QStringLiteral("抹零金额"));
  if (!figure.isEmpty()) {
    *error = figure;
    return {};
  }
  if (in.clerkSn.isEmpty()) {
    *error = QStringLiteral("经办人不能为空！");
    return {};
  }
  // Money without an account would reach the cash journal under no account at all.
  if (k.money && in.account.trimmed().isEmpty()) {
    *error = QStringLiteral("请选择") + k.noun + QStringLiteral("账户！");
    return {};
  }
  // Trimmed before it is cut to 64 characters, so leading blanks do not use up the room.
  const QString note = in.note.trimmed().left(64);
  const QString op = Session().CurOperatorName;
  QString docNo = in.docNo;
  // The refusals below that return early all come before the first write, so leaving without a
  // commit loses nothing.
  Transaction tx;
  RefuseRegRight(k);
  if (k.money) {
    if (const QString r = MissingAccountRefusal(in.account.trimmed()); !r.isEmpty()) {
      *error = r;
      return {};
    }
  }
  if (docNo.isEmpty()) {
    // Ledger and cash rows of a partner that does not exist would belong to nobody.
    if (const QString r = MissingPartnerRefusal(k.side, in.partnerSn, QString()); !r.isEmpty()) {
      *error = r;
      return {};
    }
    if (k.money) in.date = MoneyDateInWrite(in.date, posting::TodayText());
    // The number is drawn for the date, so the date must be settled first. Drawing and inserting
    // share one transaction.
    docNo = NextRegNo(k, in.date);
    // The amount goes to k_sfje for money and to k_yfje otherwise, with 0 in the other; readReg,
    // the modification and the cancelling rely on this split. The round-off is kept for money
    // kinds only. k_check starts at 0, so nothing reaches the ledger until approval.
    posting::InsertRow("tzb_ysyfk_dj", {{"k_ghskh", in.partnerSn},
                                        {"a_name", op},
                                        {"u_sn", in.clerkSn},
                                        {"k_fkfs", k.money ? in.account : k.accountText},
                                        {"k_yfje", k.money ? 0.0 : in.amount},
                                        {"k_sfje", k.money ? in.amount : 0.0},
                                        {"k_yhje", 0},
                                        {"k_qcje", 0},
                                        {"k_ljje", 0},
                                        {"k_mlje", k.money ? in.roundOff : 0.0},
                                        {"k_type", k.side},
                                        {"k_djlx", k.kind},
                                        {"k_djtxt", k.kindText},
                                        {"k_note", note},
                                        {"k_flag", k.money ? -1 : 1},
                                        {"k_rq", in.date},
                                        {"gl_djh", docNo},
                                        {"k_check", 0},
                                        {"k_checker", QString()},
                                        {"k_chkrq", QString()}});
    WriteLog(k.logAdd + in.partnerName + QStringLiteral("，金额：") + PlainAmount(in.amount));
  } else {
    // Read inside the transaction, because another operator may have approved or deleted the
    // document while the dialog was open. The partner of a saved document stays as it is: neither
    // update touches k_ghskh, and the log names the stored partner.
    const RegRow r = readReg(k, docNo);
    if (!r.found) {
      *error = QStringLiteral("单据不存在，可能已被删除！");
      return {};
    }
    if (r.approved) {
      *error = QStringLiteral("该单据已审核，不能修改！");
      return {};
    }
    if (k.money) {
      in.date = MoneyDateInWrite(in.date, r.date);
      // r was read before this update, so r.paid still holds the old amount for the difference
      // that follows: 100 changed to 80 moves the settled document by -20.
      ExecSql(QStringLiteral("update tzb_ysyfk_dj set a_name=?, k_fkfs=?, u_sn=?, k_sfje=?, k_note=?, k_rq=?, k_mlje=? "
                             "where id=?"),
              {op, in.account, in.clerkSn, in.amount, note, in.date, in.roundOff, r.id});
      // The settled document counts what the collection or payment now says, so that its
      // delete later gives back exactly what it holds.
      if (!r.link.isEmpty()) MoveSettledAmount(k.side, r.link, in.amount - r.paid, false);
    } else
      ExecSql(QStringLiteral("update tzb_ysyfk_dj set a_name=?, u_sn=?, k_yfje=?, k_note=?, k_rq=? where id=?"),
              {op, in.clerkSn, in.amount, note, in.date, r.id});
    WriteLog(k.logModify + partnerNameOf(k, r.partner) + QStringLiteral("，金额：") + PlainAmount(in.amount));
  }
  tx.commit();
  return docNo;
}

// Asks by number alone, without the kind. A null k_check counts as pending, and a number that does
// not exist gives false.
bool IsRegApproved(const QString& docNo) {
  return QueryNumber(QStringLiteral("select count(*) from tzb_ysyfk_dj where gl_djh=? and coalesce(k_check,0)<>0"),
                     {docNo}) > 0;
}

// Posts a pending registration. Missing and Unchanged tell the caller that someone else deleted or
// approved it meanwhile, with nothing written; data that cannot be posted throws instead. The
// right is asked before the row is read, so a refusal comes ahead of either outcome.
RegOutcome ApproveRegistration(const TRegKind& k, const QString& docNo) {
  Transaction tx;
  RefuseRegRight(k, true);
  const RegRow r = readReg(k, docNo);
  if (!r.found) return RegOutcome::Missing;
  if (r.approved) return RegOutcome::Unchanged;
  // The partner may have been deleted since the registration was saved, so it is checked again
  // before posting.
  if (const QString why = MissingPartnerRefusal(k.side, r.partner, docNo); !why.isEmpty())
    throw AppError(why);
  if (k.money) {
    if (r.account.trimmed().isEmpty())
      throw AppError(QStringLiteral("单据%1没有%2账户，不能审核！").arg(docNo, k.noun));
    // The account may have been deleted while the registration waited.
    posting::RequireExistingAccount(docNo, k.noun, r.account);
    if (k.side == QLatin1String("kh"))
      ApproveCollection(docNo);
    else
      ApprovePayment(docNo);
  } else {
    // The date and the stored figures are checked before postRegistration builds a running balance
    // on them.
    posting::RequireDocumentDate(docNo, r.date);
    posting::RequireFiniteNumbers(QStringLiteral("tzb_ysyfk_dj"), QStringLiteral("id=?"), {r.id}, docNo);
    postRegistration(k, docNo);
  }
  tx.commit();
  return RegOutcome::Done;
}

// Reverses an approval: the posted rows go first, then the balances are worked out again, then the
// registration is pending once more. All of it shares one transaction, so a failure halfway does
// not leave balances without their rows.
RegOutcome CancelRegistration(const TRegKind& k, const QString& docNo) {
  Transaction tx;
  RefuseRegRight(k, true);
  const RegRow r = readReg(k, docNo);
  if (!r.found) return RegOutcome::Missing;
  if (!r.approved) return RegOutcome::Unchanged;
  RefuseUncheckInWrite(docNo);
  if (k.money) {
    // The money row carries the number; its round-off row names it in gl_djh2 under its own
    // receivable or payable number.
    const QString roundOffKind = k.side == QLatin1String("kh") ? QStringLiteral("YS") : QStringLiteral("YF");
    // For a collection numbered N this removes the SK row whose gl_djh is N and the YS row whose
    // gl_djh2 is N. Testing the kind with each number keeps other rows that mention N.
    ExecSql(QStringLiteral("delete from tzb_ysyfk where k_type=? and ((gl_djh=? and k_djlx=?) or (gl_djh2=? and k_djlx=?))"),
            {k.side, docNo, k.kind, docNo, roundOffKind});
    ExecSql(QStringLiteral("delete from tzb_xjyh where gl_djh=?"), {docNo});
    ExecSql(QStringLiteral("delete from tzb_goodslist where gl_djh2=? and g_sn=?"), {docNo, kPseudoGoodsSn});
  } else {
    // Only this registration's own row: a round-off row of a collection names its
    // collection in gl_djh2.
    ExecSql(QStringLiteral("delete from tzb_ysyfk where k_type=? and gl_djh=? and k_djlx=? and coalesce(gl_djh2,'')=''"),
            {k.side, docNo, k.kind});
  }
  // Runs after the deletes, so that the balances from the registration's date on are built from
  // the remaining rows only.
  RecalcPartnerBalances(r.partner, k.side, r.date);
  // Clearing the approval marks lets the document be modified, deleted or approved again.
  ExecSql(QStringLiteral("update tzb_ysyfk_dj set k_check=0, k_checker='', k_chkrq='' where id=?"), {r.id});
  // The cash rows are gone by now, so the account's balances no longer count them. YS and YF hold
  // only a fixed text in the account column, so there is no account to recalculate.
  if (k.money) RecalcAccountBalances(r.account, r.date);
  const double amount = k.money ? r.paid : r.due;
  const QString name = partnerNameOf(k, r.partner);
  if (k.kind == QLatin1String("SK"))
    WriteLog(k.logCancel + docNo + QStringLiteral("，客户：") + name + QStringLiteral("，金额：") + PlainAmount(amount));
  else
    WriteLog(k.logCancel + name + QStringLiteral("，金额：") + PlainAmount(amount));
  tx.commit();
  return RegOutcome::Done;
}

// Deletes a pending registration. An approved one returns Unchanged and has to be cancelled first,
// since its ledger rows would otherwise stay behind without their document. Only the window's
// right is asked, not the approval right.
RegOutcome DeleteRegistration(const TRegKind& k, const QString& docNo) {
  Transaction tx;
  RefuseRegRight(k);
  const RegRow r = readReg(k, docNo);
  if (!r.found) return RegOutcome::Missing;
  if (r.approved) return RegOutcome::Unchanged;
  // The link and the amount needed below were read into r beforehand, so the row itself can go
  // first.
  ExecSql(QStringLiteral("delete from tzb_ysyfk_dj where id=?"), {r.id});
  // The settled document gives the amount back, never past 0.
  if (k.money && !r.link.isEmpty()) MoveSettledAmount(k.side, r.link, -r.paid, true);
  tx.commit();
  return RegOutcome::Done;
}

// Gives the partner's current balance for the printed document as if the registration were already
// posted.
QString RegPrintBalance(const TRegKind& k, const QString& docNo) {
  const RegRow r = readReg(k, docNo);
  double balance = GetPartnerBalanceNow(r.partner, k.side).toDouble();
  // A pending receivable or payable is not in the ledger yet, so its amount is added: a balance of
  // 500 with 100 pending prints 600, and after approval the ledger itself supplies the 600.
  // Collections and payments are printed with the ledger balance as it stands.
  if (!k.money && !r.approved) balance += r.due;
  return PlainAmount(posting::RoundTotals(balance));
}
