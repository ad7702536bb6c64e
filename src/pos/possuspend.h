#pragma once
// Suspended sales of the till: the sale on screen parked under its own number in the till's
// tables (marked 'gd'), listed per cashier, taken back to the open lines, deleted, and the
// earlier days' ones purged. Every change is one transaction. No widgets.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

class TReport;

struct TPosSuspendInput {
  QString number, warehouse, customer, clerk;
  double total = 0;
};
// Parks the cashier's open lines of the number; the screen then starts a new sale.
void PosSuspend(const TPosSuspendInput& in);

// The cashier's suspended headers between two dates (yyyy-MM-dd) whose customer's name,
// pinyin code or key contains the key: values key, date1, date2 (and the cashier).
QString PosSuspendedSql();
QVariantList PosSuspendedParams(const QString& key, const QString& date1, const QString& date2);
// The lines of one suspended sale: value number.
QString PosSuspendedLinesSql();

struct TPosResumed {
  QString customer, customerName;
};
// Takes the suspended sale back into the cashier's open lines under its number and removes
// the suspended rows, in one transaction. A sale that is no longer suspended (another till
// resumed, stored or deleted it meanwhile) is refused with kSuspendedSaleTaken, writing
// nothing.
extern const QString kSuspendedSaleTaken;
TPosResumed PosResume(const QString& number);
void PosDeleteSuspended(const QString& number);
// Deletes suspended sales of earlier days unless the settings keep them.
void PurgeOldSuspendedSales();

// The two lists of the resume dialog: the summary (report "posjghzb", the headers found as
// "frxDBDataset1") or the detail ("posjgmxb", the selected sale's lines as "frxDBDataset2"),
// with the searched dates and the company's details.
void PreparePosSuspendedList(TReport& report, bool detail, const QStringList& fields, std::vector<QVariantList> rows,
                             const QString& date1, const QString& date2);
