#pragma once
// Registrations of what partners owe and pay: receivables ("YS"), payables ("YF"),
// collections ("SK") and payments ("FK"), one row each in tzb_ysyfk_dj. The four kinds share
// one list window and one entry dialog; everything that differs between them is in TRegKind.
//
// Approval, cancellation and deletion each run in one transaction: an error leaves the
// registration, the partner ledger and the cash journal as they were.
#include <QDate>
#include <QString>

class TQuery;

struct TRegKind {
  QString kind;            // "YS", "YF", "SK", "FK"
  QString side;            // "kh" customer, "ghs" supplier
  bool money = false;      // collections and payments move money through an account
  QString title;           // caption of the list window
  QString noun;            // "应收款", "应付款", "收款", "付款"
  QString partnerWord;     // "客户", "供货商"
  QString partnerTable, partnerKey, partnerName, partnerForbid, partnerPinyin;
  QString accountText;     // k_fkfs of receivables and payables
  QString kindText;        // k_djtxt
  int openRight = 0, approveRight = 0;
  QString logAdd, logModify, logApprove, logCancel;  // heads of the log rows
  QString listTemplate, docTemplate;
  // Words of the messages and questions (the delete question of a collection speaks of
  // the receivable, as the operators know it).
  QString askNoun, deleteNoun;
};

// "YS", "YF", "SK" or "FK"; any other kind raises an AppError.
const TRegKind& RegKind(const QString& kind);

// The list of one kind: dates inclusive (the end day as a whole), the partner filter only
// when partnerFiltered (an empty key then matches nothing), the text on number or note.
struct TRegFilter {
  QDate from, to;
  bool partnerFiltered = false;
  QString partnerSn;
  QString text;
};
void OpenRegList(TQuery& q, const TRegKind& k, const TRegFilter& f);

// What the entry dialog saves. docNo is empty when adding.
struct TRegInput {
  QString docNo;
  QString partnerSn, partnerName;
  QString date;  // yyyy-MM-dd
  double amount = 0;
  double roundOff = 0;
  QString clerkSn;
  QString account;  // the account's name (collections and payments)
  QString note;
};
// Checks and saves; returns the document's number, or "" with the message in *error. A new
// number is drawn over the registrations and the partner ledger together, so it never meets
// a round-off row of a collection. A change of a document approved meanwhile is refused.
QString SaveRegistration(const TRegKind& k, const TRegInput& in, QString* error);

// The number shown in a new document's dialog for the date.
QString NextRegNo(const TRegKind& k, const QString& date);
// The date a collection or payment is stored under, asked inside its write: the typed one when
// the account as it stands now holds the right to change the date of collections and payments
// (wlzk 11), otherwise the date it keeps: today for a new one, the stored date for a changed one.
QString MoneyDateInWrite(const QString& typed, const QString& kept);

enum class RegOutcome { Done, Missing, Unchanged };
// Approves a pending registration (the ledger row, the balances and, for money, the cash row).
// Unchanged when it is approved already.
RegOutcome ApproveRegistration(const TRegKind& k, const QString& docNo);
// Takes an approval back: the rows the approval wrote are deleted, the balances recomputed and
// the registration is pending again. Unchanged when it is pending already.
RegOutcome CancelRegistration(const TRegKind& k, const QString& docNo);
// Deletes a pending registration. A collection or payment that settled a document takes its
// amount back from that document (sale, receipt or return), never past 0.
RegOutcome DeleteRegistration(const TRegKind& k, const QString& docNo);

bool IsRegApproved(const QString& docNo);

// The partner's balance that the printed document shows: the current balance, plus the
// document's own amount while a receivable or payable is pending.
QString RegPrintBalance(const TRegKind& k, const QString& docNo);
// Plain decimal text of an amount in log rows and notes (1250.5, -60).
QString PlainAmount(double v);
