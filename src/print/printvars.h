#pragma once
// The report variables of one stored document: company data, header columns, partner,
// balances and amounts in capital figures, read from the database for twenty kinds
// ("spxs", "cgjh", "kcdb", "JG", …). Values are plain data: whatever a name or a note
// holds reaches the template unchanged.
#include <QList>
#include <QPair>
#include <QString>

class TReport;

// Variables in the order they were set, and whether the report's list is emptied first.
struct TPrintVars {
  bool clearFirst = false;
  QList<QPair<QString, QString>> values;

  void set(const QString& name, const QString& value);
  bool has(const QString& name) const;      // names ignore case, as in the report
  QString value(const QString& name) const; // "" when not set
  int size() const { return int(values.size()); }
};

// The company's name, phone and address (and, full, contact and note) as every print shows them.
void SetCompanyPrintVars(TPrintVars& v, bool full = true);

// The header variables that a document being entered prints with before it is saved: the
// partner's balance before it and after it, operator, handler, account, freight, packing,
// invoice number, the amounts due, paid and let off (in figures and capitals), no approver.
struct TEntryPrintMoney {
  QString balanceBefore;  // the partner's balance as the ledger holds it
  QString originalNo, clerk, account, invoiceNo;
  double freight = 0, packing = 0, due = 0, paid = 0;
  int settleMode = 0;
};
void SetEntryMoneyPrintVars(TPrintVars& v, const TEntryPrintMoney& m);

// The header variables a return being entered prints with before it is saved: warehouse,
// date, note, handler, account, no approver yet, and the amounts due and paid in capital
// figures.
struct TReturnEntryPrint {
  QString warehouse, date, note, clerk, account;
  double due = 0, paid = 0;
};
void SetReturnEntryPrintVars(TPrintVars& v, const TReturnEntryPrint& e);

// The variables of document `number` of `kind`; an unknown kind gives an empty set that
// clears nothing. A missing header gives empty header variables and balances of an
// empty partner.
TPrintVars DocPrintVars(const QString& number, const QString& kind);

// Hands the variables to a report: empties its list first when the kind says so,
// otherwise the template's other variables keep their values.
void ApplyPrintVars(TReport& report, const TPrintVars& vars);

// DocPrintVars then ApplyPrintVars.
void SetDocPrintVars(TReport& report, const QString& number, const QString& kind);

// The balance variables of a document: before it (khqk) and including it (ljqkje), from
// a balance that holds the partner's business up to the document's date, the document's
// amounts, its settlement mode (1 = the remainder goes to the partner's account) and its status
// (1 = approved, so that balance already holds it).
struct TDocBalances {
  QString before;     // khqk
  QString including;  // ljqkje
};
TDocBalances DocBalances(const QString& balance, double due, double paid, int mode, int status);

// The partner's balance at the end of a date (the latest one for an empty date), rounded to
// the totals' decimals.
QString BalanceAsOf(const QString& partner, const QString& type, const QString& date);

// The balance variables as of the document, so that a reprint shows what the slip showed when
// the document was made, whatever came after it: an approved document takes them from its own
// rows in the partner ledger (the balance before them and after them); a pending one (or an
// approved one without ledger rows) from the balance at the end of its date by DocBalances.
TDocBalances DocBalancesAsOf(const QString& partner, const QString& type, const QString& number, const QString& date,
                             double due, double paid, int mode, int status);
