/*
 * Loads the header of a pending sale (XS), return (XT) or XH document for changing, and writes the
 * changed header back. LoadHeaderChange fills the values, HeaderDateChanged settles the number
 * when the day is changed, and SaveHeaderChange checks and stores everything. A small table of
 * column names per kind lets the three share their code. Questions and refusals shown to the
 * operator come before the transaction; inside it the decisive checks are made again, and a
 * failing one throws before the commit.
 */
#include "sales/salesheader.h"
#include "document/docnumber.h"

#include <QDateTime>

#include "base/datamodule.h"
#include "base/figures.h"
#include "base/writecheck.h"
#include "ledger/approval.h"
#include "ledger/postingutil.h"
#include "base/numbering.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docflow.h"
#include "document/docpending.h"
#include "document/docspec.h"
#include "ledger/salespost.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"

namespace {

// Where each kind keeps its header columns.
struct KindCols {
  // These names are joined straight into SQL text, so they have to be fixed identifiers; values go
  // through placeholders instead.
  const char* header;
  const char* lines;
  const char* date;
  const char* paid;
  const char* due;
  const char* account;
  const char* note;
  const char* status;
};

// Matches the upper-case prefix exactly and returns null for another kind, which the callers take
// as nothing to do. The entries are static, so the pointer stays valid. XH has the column names of
// XS but its own two tables.
const KindCols* ColsOf(const QString& kind) {
  static const KindCols xs{"tzb_lsxsd", "tzb_lsxssp", "ls_xsrq", "ls_sfje", "ls_yfje", "ls_kmmc", "ls_note", "ls_status"};
  static const KindCols xt{"tzb_xsthd", "tzb_xsthsp", "th_xsrq", "th_sfje", "th_yfje", "th_kmmc", "th_note", "th_status"};
  static const KindCols xh{"tzb_xshhd", "tzb_xshhsp", "ls_xsrq", "ls_sfje", "ls_yfje", "ls_kmmc", "ls_note", "ls_status"};
  if (kind == QLatin1String("XS")) return &xs;
  if (kind == QLatin1String("XT")) return &xt;
  if (kind == QLatin1String("XH")) return &xh;
  return nullptr;
}

QString L(const char* s) { return QString::fromLatin1(s); }

// A null status counts as 0 and so as pending. Zero means that the document is gone or no longer
// pending.
int PendingCount(const KindCols& k, const QString& number) {
  return int(QueryNumber(QStringLiteral("select count(*) from ") + L(k.header) + QStringLiteral(" where gl_djh=? and coalesce(") +
                             L(k.status) + QStringLiteral(",0)=0"),
                         {number}));
}

// Whether the operator goes on with a stock shortage of a sale (a question when selling
// below zero is allowed, a refusal otherwise).
bool StockAllows(const QString& message) {
  if (message.isEmpty()) return true;
  if (IsTrueText(Session().AllowZeroStockOut)) return AskYesNo(message);
  ShowMessage(message, kCaptionInfo);
  return false;
}

// The first goods of a return that the warehouse holds no stock row for ("" when none).
QString GoodsMissingIn(const QString& number, const QString& warehouse) {
  // The lowest line id decides which goods are named, so the same document gives the same answer
  // each time.
  return QueryScalar(QStringLiteral("select l.g_sn from tzb_xsthsp l where l.gl_djh=? and not exists (select 1 from "
                                    "tzb_kcsp k where k.g_sn=l.g_sn and k.ck_sn=?) order by l.id limit 1"),
                     {number, warehouse});
}

}  // namespace

// Reads the pending header of a number whose first two letters give the kind. An unknown prefix or
// a header not found returns the change with its kind unset by this method, so callers can tell it
// from a loaded one.
THeaderChange LoadHeaderChange(const QString& number) {
  THeaderChange c;
  const QString kind = number.left(2).toUpper();
  const KindCols* k = ColsOf(kind);
  if (!k) return c;
  TQuery q;
  // Left joins keep the header even when its customer, warehouse or clerk row is missing; just the
  // name is then empty.
  OpenQuery(q, QStringLiteral("select h.*, kh.kh_name as kh_name_, ck.ck_name as ck_name_, u.u_name as u_name_ from ") +
                   L(k->header) + QStringLiteral(" h left join tzb_khxx kh on kh.kh_sn=h.kh_sn left join tzb_ckxx ck on "
                                                 "ck.ck_sn=h.ck_sn left join tzb_user u on u.u_sn=h.u_sn where h.gl_djh=? "
                                                 "and coalesce(h.") +
                   L(k->status) + QStringLiteral(",0)=0 order by h.id limit 1"),
            {number});
  if (q.eof()) return c;
  c.kind = kind;
  // The opening number and date are kept beside the editable ones. Saving finds the document by
  // the first and recognises a changed day by the second.
  c.openNumber = c.number = number;
  c.openDate = c.date = q.text(L(k->date)).left(10);
  c.customerSn = q.text(QStringLiteral("kh_sn"));
  c.warehouseSn = q.text(QStringLiteral("ck_sn"));
  c.clerkSn = q.text(QStringLiteral("u_sn"));
  c.customerName = q.text(QStringLiteral("kh_name_"));
  c.warehouseName = q.text(QStringLiteral("ck_name_"));
  c.clerkName = q.text(QStringLiteral("u_name_"));
  // Returns store due and paid with the opposite sign: a stored -120 is shown as 120, and
  // SaveHeaderChange turns the paid amount back.
  const double sign = kind == QLatin1String("XT") ? -1 : 1;
  c.due = sign * q.num(L(k->due));
  c.paid = sign * q.num(L(k->paid));
  c.account = q.text(L(k->account));
  c.note = q.text(L(k->note));
  if (kind == QLatin1String("XS")) {
    c.invoiceNo = q.text(QStringLiteral("ls_fpno"));
    c.invoiceAmount = q.num(QStringLiteral("ls_fpje"));
    c.freight = q.num(QStringLiteral("ls_yf"));
    c.packing = q.num(QStringLiteral("ls_bzf"));
    c.ourFreight = q.text(QStringLiteral("ls_yffs")) == QStringLiteral("我方付运费");
    c.settleMode = int(q.num(QStringLiteral("ls_jsfs")));
    c.sourceNo = q.text(QStringLiteral("gl_djh2"));
    c.contractSn = q.text(QStringLiteral("ht_sn")).trimmed();
  } else if (kind == QLatin1String("XT")) {
    c.invoiceNo = q.text(QStringLiteral("th_fpno"));
    c.invoiceAmount = q.num(QStringLiteral("th_fpje"));
    c.settleMode = int(q.num(QStringLiteral("th_jsfs")));
  } else {
    c.settleMode = int(q.num(QStringLiteral("ls_jsfs")));
  }
  return c;
}

// Going back to the opening day restores the opening number, so trying out dates does not renumber
// the document. Another day draws a number for that day; declining the question about a future
// date restores both.
void HeaderDateChanged(THeaderChange& c, const QString& today) {
  const KindCols* k = ColsOf(c.kind);
  if (!k) return;
  if (c.date == c.openDate) {
    c.number = c.openNumber;
    return;
  }
  // The dates are compared as text, which follows the calendar only when both are written year
  // first with leading zeros: "2024-05-10" > "2024-05-09".
  if (c.date > today &&
      !AskYesNo(QStringLiteral("您选择的日期：") + c.date + QStringLiteral("，") + QStringLiteral("\r\n\r\n") +
                QStringLiteral("大于计算机的当前日期：") + today + QStringLiteral("，") + QStringLiteral("\r\n\r\n") +
                QStringLiteral("确认继续吗？"))) {
    c.date = c.openDate;
    c.number = c.openNumber;
    return;
  }
  c.number = NextDocNo(L(k->lines), QStringLiteral("gl_djh"), c.kind, c.date);
}

// Returns the number the document ends up with, or an empty string when it was refused beforehand.
// Failures inside the transaction leave as exceptions. The change is taken by value, so the
// rounding and renumbering here do not reach the caller's copy.
QString SaveHeaderChange(THeaderChange c) {
  const KindCols* k = ColsOf(c.kind);
  if (!k) return {};
  TDocSpec spec;
  FillSpecFromKind(spec, c.kind);
  if (!PendingDocStillThere(spec, c.openNumber)) return {};
  // The typed amounts: refused with their field's message when not real (before and again
  // inside the write), stored as money is.
  const QList<FigureField> figures{{c.paid, QStringLiteral("实收金额")},
                                   {c.invoiceAmount, QStringLiteral("发票金额")},
                                   {c.freight, QStringLiteral("运费")},
                                   {c.packing, QStringLiteral("包装费")}};
  if (const QString r = FiguresRefusal(figures); !r.isEmpty()) {
    ShowMessage(r, kCaptionInfo);
    return {};
  }
  // The pointers let the loop replace the four amounts in place, so the updates below store the
  // converted values.
  for (double* v : {&c.paid, &c.invoiceAmount, &c.freight, &c.packing}) *v = posting::TypedMoney(*v);
  const bool xs = c.kind == QLatin1String("XS");
  const bool xt = c.kind == QLatin1String("XT");
  // The stock is checked against the chosen warehouse but under the opening number, since the
  // lines still carry that one.
  if (xs && !StockAllows(CheckDocStock(c.openNumber, c.warehouseSn, QStringLiteral("XS")))) return {};
  if (xt) {
    const QString missing = GoodsMissingIn(c.openNumber, c.warehouseSn);
    if (!missing.isEmpty()) {
      ShowMessage(QStringLiteral("当前仓库中不存在商品：“") + missing + QStringLiteral("”，不能更换仓库！"), kCaptionInfo);
      return {};
    }
  }
  // The day did not change: the number stays whatever the dialog shows.
  if (c.date == c.openDate) c.number = c.openNumber;

  // Only the stored text gets a time, as in "2024-05-01 14:03:27"; c.date stays a plain day for
  // drawing numbers. The time is that of this save, even if the day is unchanged.
  QString storedDate = c.date;
  if (xs && IsTrueText(Session().SalesTimeToSecond))
    storedDate += QLatin1Char(' ') + QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
  const QString note = SanitizeName(c.note.trimmed()).left(200);

  // The question about stock may have stayed open for a while, so right, status, customer,
  // warehouse and clerk are checked from here on, next to the write.
  Transaction tx;
  // The change dialog is the date right's (qtcz 8), asked of the account as it stands now.
  RefuseWithoutRight(QStringLiteral("qtcz"), 8, DocRightRefusal(spec, QString()));
  // Approved or deleted meanwhile: a posted document must not change under its postings.
  if (PendingCount(*k, c.openNumber) == 0) throw AppError(QStringLiteral("单据不存在，可能已被其他操作员审核或删除！"));
  RequireFigures(figures);
  RefuseInWrite(MissingPartnerRefusal(QStringLiteral("kh"), c.customerSn, QString()));
  RefuseMissingWarehouse(c.warehouseSn);
  RefuseMissingClerk(c.clerkSn);
  // The number drawn when the date was picked may have been used since (a draft of the
  // operator, a document saved from another window): asked inside the write, a used number
  // is drawn again, so the documents never merge.
  if (c.number != c.openNumber &&
      (NumberHasHeader(spec, c.number) ||
       QueryValue(QStringLiteral("select 1 from ") + L(k->lines) + QStringLiteral(" where gl_djh=? limit 1"), {c.number})
           .isValid()))
    c.number = FreshDocNo(spec, c.date);
  // The status is tested once more in the update itself. Its placeholder takes the opening number,
  // which therefore has to be the last value in each list below.
  const QString where = QStringLiteral(" where gl_djh=? and coalesce(") + L(k->status) + QStringLiteral(",0)=0");
  if (xs) {
    QString payer;
    // The payer is recorded only if there is something to pay: freight 0 and packing 15 with
    // ourFreight false gives "对方付运费", both 0 gives an empty text.
    if (c.freight > 0 || c.packing > 0) payer = c.ourFreight ? QStringLiteral("我方付运费") : QStringLiteral("对方付运费");
    ExecSql(QStringLiteral("update tzb_lsxsd set gl_djh=?, kh_sn=?, ck_sn=?, u_sn=?, ls_xsrq=?, ls_fpno=?, ls_fpje=?, "
                           "ls_yf=?, ls_bzf=?, ls_note=?, ls_sfje=?, ls_jsfs=?, ls_kmmc=?, gl_djh2=?, ls_yffs=?") + where,
            {c.number, c.customerSn, c.warehouseSn, c.clerkSn, storedDate, c.invoiceNo.trimmed(), c.invoiceAmount, c.freight,
             c.packing, note, c.paid, c.settleMode, c.account, c.sourceNo.trimmed(), payer, c.openNumber});
  } else if (xt) {
    // The paid amount goes back to the stored sign of a return: 80 in the dialog is written as
    // -80.
    ExecSql(QStringLiteral("update tzb_xsthd set gl_djh=?, kh_sn=?, ck_sn=?, u_sn=?, th_xsrq=?, th_fpno=?, th_fpje=?, "
                           "th_note=?, th_sfje=?, th_kmmc=?") + where,
            {c.number, c.customerSn, c.warehouseSn, c.clerkSn, storedDate, c.invoiceNo.trimmed(), c.invoiceAmount, note,
             -c.paid, c.account, c.openNumber});
  } else {
    ExecSql(QStringLiteral("update tzb_xshhd set gl_djh=?, kh_sn=?, ck_sn=?, u_sn=?, ls_xsrq=?, ls_note=?, ls_sfje=?, "
                           "ls_kmmc=?") + where,
            {c.number, c.customerSn, c.warehouseSn, c.clerkSn, storedDate, note, c.paid, c.account, c.openNumber});
  }
  if (c.number != c.openNumber) {
    // The lines are tied to the header by number alone, so they must move in the same transaction
    // or the renumbered header would lose them.
    ExecSql(QStringLiteral("update ") + L(k->lines) + QStringLiteral(" set gl_djh=? where gl_djh=?"), {c.number, c.openNumber});
    // A whole return keeps holding its sale under its new number (deleting it releases the sale).
    if (xt)
      ExecSql(QStringLiteral("update tzb_lsxsd set ls_fdmc=? where ls_fdmc=? and coalesce(ls_th,0)=1"),
              {c.number, c.openNumber});
  }
  // The balancing line of the amounts as first saved goes; the new amounts get theirs.
  if (xs) RebalanceSalesPayDifference(c.number, c.paid, c.settleMode == 0);
  // Uses the final number, so it has to follow the renumbering above.
  if (xs && !c.contractSn.isEmpty()) LinkContract(c.contractSn, c.customerSn, c.number);
  tx.commit();
  // This may differ from the number the dialog showed, when that one had been used in the
  // meantime.
  return c.number;
}
