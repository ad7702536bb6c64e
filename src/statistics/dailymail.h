#pragma once
// The daily report mail: once a day the back office mails the previous day's figures to the
// company's mailbox, as up to five .xlsx workbooks attached to one message.
//
// The main window's mail timer runs the routine installed by InstallDailyMail. The workbooks
// are made on the user-interface thread from the same statements and column lists as the
// report windows (no window is created); only the SMTP conversation runs on a worker thread,
// so a slow server does not freeze the window. Its outcome comes back to the user-interface
// thread: a success records the day in tzb_email.e_date; any failure records nothing and
// writes an operation-log row, so the next activation of the main window tries again. The
// workbooks live in an owner-only temporary folder that is removed in every case.
#include <QDate>
#include <QString>
#include <QStringList>

// The ticked reports (tzb_email.e_fj1 to e_fj4).
struct TDailyMailReports {
  bool goods = false;       // goods sales summary
  bool classes = false;     // sales by goods class
  bool commission = false;  // salesman commission summary and the sales-and-returns list
  bool stockIn = false;     // stock-in daily report
};

// The file names (without ProductTitle and folder) in the order they are attached.
QStringList DailyMailFileNames(const TDailyMailReports& reports);

// Writes the workbooks of `day` into folder, named ProductTitle + report name + ".xlsx", and
// returns their paths in attachment order. A statement or a file that fails raises AppError.
// The commission rows written on the way are the current operator's only.
QStringList WriteDailyWorkbooks(const QString& folder, const QDate& day, const TDailyMailReports& reports);

// The routine of the mail timer: reads tzb_email; when a mail is due, makes the workbooks of
// the day before `today` and starts the send. Returns true when a send was started (it then runs until DailyMailBusy()
// is false). Nothing is started while a send is still running.
bool StartDailyMail(const QDate& today = QDate::currentDate());
bool DailyMailBusy();

// Installs StartDailyMail as the main window's mail routine.
void InstallDailyMail();
