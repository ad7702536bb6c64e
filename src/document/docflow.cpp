#include "document/docflow.h"
#include "ledger/approvalmeanwhile.h"

#include "base/datamodule.h"
#include "base/numbering.h"
#include "base/contracts.h"
#include "base/writecheck.h"
#include "base/rights.h"
#include "base/session.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "document/docnumber.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"

#include <cmath>

bool RunDocChecks(const QList<TDocCheckFn>& checks) {
  for (const TDocCheckFn& fn : checks) {
    const TDocCheck c = fn();
    if (c.text.isEmpty()) continue;
    if (!c.ask) {
      ShowInfo(c.text);
      return false;
    }
    if (!AskYesNo(c.text)) return false;
  }
  return true;
}

QString DueChangedText() { return QStringLiteral("商品已有变动，应付金额与商品金额不符，请重新结账！"); }

bool DueDiffers(double a, double b) { return !(std::fabs(a - b) < 0.005); }

QString RolledBackText(const QString& error) {
  return QStringLiteral("操作失败，所有改动均已撤销：\r\n\r\n") + error;
}

double TSaveRequest::storedMoney(double typed, const QString& caption) {
  figures << FigureField{typed, caption};
  return posting::TypedMoney(typed);
}

QString DocRightRefusal(const TDocSpec&, const QString& kindText) {
  return kindText.isEmpty() ? QStringLiteral("您没有权限进行此操作！") : kindText;
}

void RefuseWithoutDocRight(const TDocSpec& spec, int n, const QString& refusal) {
  if (spec.rights.module.isEmpty() || n <= 0) {
    RefuseInWrite(QString());  // still a fault of the caller outside a write
    return;
  }
  RefuseWithoutRight(spec.rights.module, n, DocRightRefusal(spec, refusal));
}

QString DocRightRefusalInWrite(const TDocSpec& spec, int n, const QString& refusal) {
  try {
    RefuseWithoutDocRight(spec, n, refusal);
  } catch (const WriteRefusal& e) {
    return e.message();
  }
  return {};
}

namespace {
// Whether the account as it stands now, inside the write, holds the kind's approval right.
bool MayApproveInWrite(const TDocSpec& spec) {
  return spec.rights.module.isEmpty() || spec.rights.approve <= 0 ||
         HoldsRightInWrite(spec.rights.module, spec.rights.approve);
}

// The selection of a document's header rows as its approval reads them (kit_status: its
// status, 0 when empty), up to the "where" its condition follows.
QString DocHeaderSql(const TDocSpec& spec) {
  return QStringLiteral("select *, coalesce(") + spec.statusCol + QStringLiteral(",0) as kit_status from ") +
         spec.headerTable + QStringLiteral(" where ");
}

// The document's header as its approval reads it.
void OpenDocHeader(const TDocSpec& spec, const QString& number, TQuery& h) {
  OpenQuery(h,
            DocHeaderSql(spec) + spec.numberCol + QStringLiteral("=?") +
                // A row document's drafts (NULL status) are nobody's pending document.
                (spec.rowDocument ? QStringLiteral(" and ") + spec.statusCol + QStringLiteral(" is not null") : QString()) +
                QStringLiteral(" order by ") + (spec.rowDocument ? QStringLiteral("kit_status desc, id") : QStringLiteral("id")),
            {number});
}

// Whether the approval would ask a question, inside the write, that the operator did not answer
// before it (asked): the save then leaves the document pending and approves it as the pending
// list does, asking first, once the write is over.
bool ApprovalAsksAnew(const TDocSpec& spec, const QString& number, const QStringList& asked) {
  if (!spec.approvalChecks) return false;
  TQuery h;
  OpenDocHeader(spec, number, h);
  if (h.eof()) return false;
  for (const TDocCheck& c : spec.approvalChecks(number, h))
    if (c.ask && !c.text.isEmpty() && !asked.contains(c.text)) return true;
  return false;
}
}  // namespace

TSaveResult RunSaveFlow(const TDocSpec& spec, const TSaveRequest& r) {
  TSaveResult res;
  if (const QString figure = FiguresRefusal(r.figures); !figure.isEmpty()) {
    res.message = figure;
    ShowInfo(figure);
    return res;
  }
  QStringList asked;  // the questions the operator answered before the write
  QList<TDocCheckFn> checks;
  for (const TDocCheckFn& f : r.checks)
    checks << [f, &asked] {
      const TDocCheck c = f();
      if (c.ask && !c.text.isEmpty()) asked << c.text;
      return c;
    };
  if (!RunDocChecks(checks)) return res;
  if (r.approveOnSave && r.answeredAtEntry) asked << r.answeredAtEntry(r.number);
  QString approveRefusal;
  bool approveAfter = false;
  try {
    Transaction tx;  // immediate: no other program writes between the number test and the header
    // The right as the account stands now: withdrawn while a question was open, the save writes nothing.
    RefuseWithoutDocRight(spec, spec.rights.entry, spec.texts.noRightEntry);
    RequireFigures(r.figures);
    for (const QString& warehouse : r.warehouses) RefuseMissingWarehouse(warehouse);
    RefuseMissingClerk(r.clerk);
    if (!r.account.isEmpty()) RefuseMissingAccount(r.account);
    QString number = r.number;
    // What the window's due was computed from, as it stands now: the shown number's lines
    // (before another operator's lines under it make the draft move to a number of its own).
    const bool dueMoved = r.dueOfLines && DueDiffers(r.dueOfLines(number), r.shownDue);
    if (spec.clash != DocClashRule::None && !SaveNumberFree(spec, number))
      number = ClaimFreshNumber(spec, number, r.date);
    const int lines = DraftLineCount(spec, number);
    // Another window of the operator may have saved this draft since the checks ran: its lines
    // are that document's now, and this save has nothing to write (the transaction rolls back).
    if (lines == 0) {
      res.message = spec.texts.noLines.isEmpty() ? TradeDocTexts().noLines : spec.texts.noLines;
    } else if (dueMoved) {
      res.message = DueChangedText();
    } else {
      const qint64 headerId = r.write(number);
      if (r.approveOnSave) {
        QString can = r.canApprove ? r.canApprove(number) : QStringLiteral("ok");
        if (can == QLatin1String("ok") && !MayApproveInWrite(spec))
          can = DocRightRefusal(spec, spec.texts.noRightApprove);  // saved pending, the approval refused
        if (can == QLatin1String("ok") && ApprovalAsksAnew(spec, number, asked)) {
          // Another workstation's write, or a figure only the approval weighs, raised a question
          // nobody answered: saved pending, approved below once the operator has answered it.
          approveAfter = true;
        } else if (can == QLatin1String("ok")) {
          number = spec.approve(headerId, Session().CurOperatorName);
          res.approved = true;
        } else {
          approveRefusal = can;
        }
      } else if (r.logPending) {
        r.logPending(number, lines);
      }
      tx.commit();
      res.saved = true;
      res.number = number;
    }
  } catch (const WriteRefusal& e) {
    res.approved = false;
    res.message = e.message();
    ShowInfo(res.message);
    return res;
  } catch (const std::exception& e) {
    res.approved = false;
    res.message = RolledBackText(ExceptionText(e));
    ShowInfo(res.message);
    return res;
  }
  if (!res.saved) {
    ShowInfo(res.message);
    return res;
  }
  if (!approveRefusal.isEmpty()) {
    res.message = approveRefusal;
    ShowInfo(approveRefusal);
  }
  if (approveAfter) {
    QString approvedNumber = res.number;
    res.approved = ApproveOneAnswered(spec, res.number, asked, &approvedNumber) == ApproveOutcome::Approved;
    if (res.approved) res.number = approvedNumber;
  }
  return res;
}

namespace {
ApproveOutcome approveOneRound(const TDocSpec& spec, const QString& number, const std::function<void(qint64)>& alsoWrite,
                               const QStringList& answeredBefore, QString* approvedNumber, bool* askAgain);

ApproveOutcome approveInRounds(const TDocSpec& spec, const QString& number, const std::function<void(qint64)>& alsoWrite,
                               const QStringList& answeredBefore, QString* approvedNumber) {
  // A question that arises only inside the write (another workstation's write landed between
  // the look and the transaction) was never answered: the write rolls back and the approval
  // starts over, asking it. A bounded number of rounds, should the other keep writing.
  for (int round = 0;; ++round) {
    bool askAgain = false;
    const ApproveOutcome o =
        approveOneRound(spec, number, alsoWrite, answeredBefore, approvedNumber, round < 3 ? &askAgain : nullptr);
    if (!askAgain) return o;
  }
}
}  // namespace

ApproveOutcome ApproveOne(const TDocSpec& spec, const QString& number, const std::function<void(qint64)>& alsoWrite) {
  return approveInRounds(spec, number, alsoWrite, {}, nullptr);
}

ApproveOutcome ApproveOneAnswered(const TDocSpec& spec, const QString& number, const QStringList& answered,
                                  QString* approvedNumber) {
  return approveInRounds(spec, number, {}, answered, approvedNumber);
}

namespace {

ApproveOutcome approveOneRound(const TDocSpec& spec, const QString& number, const std::function<void(qint64)>& alsoWrite,
                               const QStringList& answeredBefore, QString* approvedNumber, bool* askAgain) {
  if (FirstIdWhere(spec.lineTable(), spec.lineNumberCol, number).isEmpty()) return ApproveOutcome::NoLines;
  TQuery h;
  OpenDocHeader(spec, number, h);
  if (h.eof()) return ApproveOutcome::NoLines;
  // A row document approves all its rows at once: an approved row means the number is done.
  if (spec.rowDocument && h.integer(QStringLiteral("kit_status")) == 1) return ApproveOutcome::AlreadyApproved;
  if (h.integer(QStringLiteral("kit_status")) == 1) {
    Transaction tx;
    ExecSql(QStringLiteral("delete from ") + spec.headerTable + QStringLiteral(" where ") + spec.numberCol +
                QStringLiteral("=? and coalesce(") + spec.statusCol + QStringLiteral(",0)=0"),
            {number});
    tx.commit();
    return ApproveOutcome::AlreadyApproved;
  }
  QStringList answered = answeredBefore;
  if (spec.approvalChecks) {
    const QList<TDocCheck> checks = spec.approvalChecks(number, h);
    QList<TDocCheckFn> fns;
    for (const TDocCheck& c : checks) {
      if (c.ask && answeredBefore.contains(c.text)) continue;  // answered before: it stands
      fns << [c] { return c; };
      if (c.ask) answered << c.text;
    }
    if (!RunDocChecks(fns)) return ApproveOutcome::Declined;
  }
  const qint64 id = h.field(QStringLiteral("id")).toLongLong();
  ApproveOutcome outcome = ApproveOutcome::Approved;
  QString refusal;
  try {
    Transaction tx;
    // The approval's right as the account stands now, after the questions.
    RefuseWithoutDocRight(spec, spec.rights.approve, spec.texts.noRightApprove);
    TQuery now;
    OpenQuery(now, DocHeaderSql(spec) + QStringLiteral("id=?"), {id});
    // Another workstation deleted or approved the document since it was read: said so, as the
    // operator asked for an approval that does not happen here.
    if (now.eof()) {
      outcome = ApproveOutcome::NoLines;
      refusal = kDocGoneMeanwhile;
    } else if (now.integer(QStringLiteral("kit_status")) == 1) {
      outcome = ApproveOutcome::AlreadyApproved;
      refusal = DocApprovedMeanwhileText(number);
    } else {
      // The refusals asked before the transaction, asked again; a question answered before
      // stands, one that arose since is asked in a new round (or, past the rounds, refuses).
      bool unanswered = false;
      if (spec.approvalChecks)
        for (const TDocCheck& c : spec.approvalChecks(number, now)) {
          if (c.text.isEmpty() || (c.ask && answered.contains(c.text))) continue;
          if (c.ask && askAgain) {
            unanswered = true;
            break;
          }
          refusal = c.text;
          break;
        }
      if (unanswered) {
        *askAgain = true;
        return ApproveOutcome::Declined;  // the transaction rolls back unwritten
      }
      if (refusal.isEmpty()) {
        if (alsoWrite) alsoWrite(id);
        const QString approved = spec.approve(id, Session().CurOperatorName);
        tx.commit();
        if (approvedNumber) *approvedNumber = approved;
      } else {
        outcome = ApproveOutcome::Declined;
      }
    }
  } catch (const WriteRefusal& e) {
    // A check of the approval itself refused: the operator's answer, not a failure.
    refusal = e.message();
    outcome = ApproveOutcome::Declined;
  } catch (const std::exception& e) {
    refusal = RolledBackText(ExceptionText(e));
    outcome = ApproveOutcome::Failed;
  }
  // Shown once the transaction is over: nobody waits on a message for the write lock.
  if (!refusal.isEmpty()) ShowInfo(refusal);
  return outcome;
}

}  // namespace

QStringList ApproveAll(const TDocSpec& spec, const QList<TListedDoc>& docs,
                       const std::function<QString(const QString&, const QString&)>& canApprove) {
  return ApproveAllBy([&spec](const QString&) { return &spec; }, docs, canApprove);
}

QStringList ApproveAllBy(const std::function<const TDocSpec*(const QString&)>& specOf, const QList<TListedDoc>& docs,
                         const std::function<QString(const QString&, const QString&)>& canApprove) {
  QStringList done;
  for (const TListedDoc& d : docs) {
    const TDocSpec* spec = specOf(d.number);
    if (!spec) continue;
    const QString can = canApprove ? canApprove(d.number, d.date.left(10)) : QStringLiteral("ok");
    if (can != QLatin1String("ok")) {
      ShowInfo(can);
      continue;
    }
    if (ApproveOne(*spec, d.number) == ApproveOutcome::Approved) done << d.number;
  }
  return done;
}

void RunStepsAfterHeader(const TDocSpec& spec, const QString& number, const TAfterHeader& a) {
  const TLineColumns& c = spec.line;
  const QString where = QStringLiteral(" where ") + spec.lineNumberCol + QStringLiteral("=?");
  if (!c.issued.isEmpty()) {
    if (a.deliverNow)
      ExecSql(QStringLiteral("update ") + spec.lineTable() + QStringLiteral(" set ") + c.issued + QStringLiteral("=") + c.qty +
                  where,
              {number});
    if (!spec.deliveredLater())
      ExecSql(QStringLiteral("update ") + spec.lineTable() + QStringLiteral(" set ") + c.issued + QStringLiteral("=") + c.qty +
                  (c.cancelled.isEmpty() ? QString() : QStringLiteral(", ") + c.cancelled + QStringLiteral("=0")) + where,
              {number});
  }
  if (!a.contractSn.isEmpty()) LinkContract(a.contractSn, a.partnerSn, number);
  if (a.settleMode == 0 && std::fabs(a.due - a.paid) > 1e-9 && a.payDifference) a.payDifference(number, a.due, a.paid);
}

TSaveRequest TradeSaveRequest(const TDocSpec& spec, const QString& number, const QString& date,
                              const QString& partnerText, const QString& noPartner, const QString& clerkText,
                              const QString& warehouseText, bool approveOnSave) {
  TSaveRequest r;
  r.number = number;
  r.date = date;
  r.approveOnSave = approveOnSave;
  const auto refuseIf = [](bool refused, const QString& text) {
    return refused ? TDocCheck::refuse(text) : TDocCheck::pass();
  };
  r.checks << [&spec, number, refuseIf] { return refuseIf(DraftLineCount(spec, number) == 0, spec.texts.noLines); };
  if (!noPartner.isEmpty()) r.checks << [=] { return refuseIf(partnerText.trimmed().isEmpty(), noPartner); };
  r.checks << [=] { return refuseIf(clerkText.isEmpty(), QStringLiteral("请选择经办人！")); };
  r.checks << [=] { return refuseIf(warehouseText.isEmpty(), QStringLiteral("请选择仓库！")); };
  r.canApprove = [date](const QString& n) { return CanCheckDoc(n, date.left(10)); };
  r.logPending = [&spec](const QString& n, int lines) {
    WriteLog(spec.texts.logSavedPending + n + spec.texts.logLinesMid + QString::number(lines) + spec.texts.logLinesEnd);
  };
  return r;
}

TDocCheckFn SaveConfirmation(const TDocSpec& spec, bool approveOnSave) {
  return [&spec, approveOnSave] {
    return TDocCheck::question(approveOnSave ? spec.texts.confirmApprove : spec.texts.confirmPending);
  };
}

void StoreSettledDiscount(const QString& headerTable, const QString& prefix, qint64 headerId) {
  const QString& p = prefix;
  ExecSql(QStringLiteral("update ") + headerTable + QStringLiteral(" set ") + p + QStringLiteral("yhje=case when coalesce(") + p +
              QStringLiteral("jsfs,0)=0 then coalesce(") + p + QStringLiteral("yfje,0)-coalesce(") + p +
              QStringLiteral("sfje,0) else 0 end where id=?"),
          {headerId});
}
