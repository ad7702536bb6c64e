#pragma once
// The year-end settlement: summary rows of the documents up to a cut-off date (tzb_nj), the
// deletion of the documents and dated rows up to it, and the carry-forward of the stock
// ledger, invoice ledger, cash journal and partner ledger into one opening row per goods and
// warehouse, partner or account. No widget header here.
#include <QDate>
#include <QDateTime>
#include <QString>

// The chosen date's last second: everything dated at or before it is settled.
QString SettlementCutoff(const QDate& date);
// Whether tzb_nj already holds a run whose cut-off is at or after the date.
bool SettlementAlreadyDone(const QDate& date);
// The red note under the date: "将删除： " + date + " 及该日期之前的全部数据！".
QString SettlementWarningText(const QDate& date);
// The default date: 31 December of the year of the date twelve months back.
QDate DefaultSettlementDate(const QDate& today);

// The checked copy into the program folder: title + "(数据结算)" + time + ".DAT". Returns
// its full path; throws AppError when the copy fails.
QString MakeSettlementBackup(const QDateTime& now = QDateTime::currentDateTime());

// Why the date cannot be settled on the run date (the run date itself or later), empty when it can.
QString SettlementDateRefusal(const QDate& date, const QDate& today);
// Summary, deletions and carry-forward as one transaction: all of it or nothing. Rows not
// approved yet (pending documents, invoices, cash rows, collections, payments and expenses)
// stay; a run that found nothing keeps one summary row. Throws AppError for a date not before
// the run date, and WriteRefusal (nothing written) unless the account as it stands inside the
// settlement holds the administrator role.
void RunSettlement(const QDate& date, const QDate& runDate = QDate::currentDate());

// The command "确定结算": the administrator role (asked first and again inside the
// settlement, after the questions), both questions, the backup when wanted (its failure stops
// everything), the settlement and the messages. True when the settlement ran to its end.
bool SettleWithQuestions(const QDate& date, bool backup);
