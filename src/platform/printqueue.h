#pragma once
// Print jobs through the system's print queues (CUPS). Qt renders the pages; this layer hands
// the finished document to a queue and tells what became of it, so that a queue that refuses
// jobs or a job that fails is reported instead of vanishing.
//
// A destination is either the name of a CUPS queue (on the scheduler the system is set up
// for) or the address of an IPP printer, "ipp://host:port/path", reached without a scheduler.
#include <QByteArray>
#include <QString>

// Document formats: a PDF, and bytes passed to the printer untouched (CUPS_FORMAT_RAW).
inline const QString kPrintFormatPdf = QStringLiteral("application/pdf");
inline const QString kPrintFormatRaw = QStringLiteral("application/vnd.cups-raw");

struct TPrintQueueState {
  bool found = false;      // the queue or printer answered
  bool accepting = false;  // takes new jobs
  bool stopped = false;    // paused: jobs are kept until it is resumed
  QString reasons;         // printer-state-reasons, comma separated ("none" when all is well)
  QString message;         // the queue's own message (the reason given when it was refused or paused)
  QString error;           // why it could not be asked (found false)
};

struct TPrintJobResult {
  enum class Outcome { Printed, Waiting, Failed };
  Outcome outcome = Outcome::Failed;
  int jobId = 0;
  // Empty when printed; "打印失败：…" when failed; the waiting note when the queue holds the job.
  QString message;
  bool failed() const { return outcome == Outcome::Failed; }
};

// The paper a job asks the queue for: the sheet's width and height in millimetres as it stands
// upright, and whether it is printed turned (landscape). Empty (0 × 0): the queue's default.
struct TPrintJobPaper {
  double widthMm = 0, heightMm = 0;
  bool landscape = false;
  bool isEmpty() const { return !(widthMm > 0 && heightMm > 0); }
};
// The IPP media name of the sheet ("iso_a4_210x297mm", a custom name for other sizes).
QString PrintJobMediaName(const TPrintJobPaper& paper);

// The queue's state (Get-Printer-Attributes).
TPrintQueueState QueryPrintQueue(const QString& destination);

// Checks the queue, submits the document and follows the job until it is finished or
// `waitMs` has passed (a job still under way then counts as printed: the queue has it).
// `format` is a MIME type, kPrintFormatPdf or kPrintFormatRaw.
// A printer that answers "busy" (it is still printing the job before) is asked again for a
// few seconds before the job counts as failed.
// With a paper, the job asks for its media and orientation, so that a queue whose default is
// another sheet (Letter) neither prints on it nor turns the pages.
TPrintJobResult SubmitPrintJob(const QString& destination, const QByteArray& document, const QString& format,
                               const QString& title, int waitMs = 3000, const TPrintJobPaper& paper = {});
// A job of use only at once (the drawer's pulse): a paused queue does not get it, and a job the
// queue holds or does not start within `startMs` is cancelled, so that it never comes out
// later, unasked. Never Waiting: printed (started) or failed.
TPrintJobResult SubmitPrintJobNow(const QString& destination, const QByteArray& document, const QString& format,
                                  const QString& title, int startMs = 5000);

// The system's default queue; empty when there is none.
QString DefaultPrintQueue();
// True for an "ipp://" / "ipps://" address of a printer.
bool IsPrinterAddress(const QString& destination);

// The text for a queue that cannot take a job now, empty when it can: "打印失败：" with the
// queue's reason.
QString QueueRefusal(const QString& destination, const TPrintQueueState& state);
