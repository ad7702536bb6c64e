/*
 * Sends documents to a printer over IPP through the CUPS library and reports in the shop's words
 * what became of them. Resolve turns a destination, either an ipp/ipps address or a scheduler
 * queue name, into a Target that the connection and each request are built from. Submit first asks
 * the queue for its state, then sends the document, retrying while the printer is busy, and at
 * last polls the job until it ends, is held up or the time runs out. CUPS keeps the status of the
 * last request aside, so Failed and LastError must be read before the next request.
 */
#include "platform/printqueue.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include <cups/cups.h>
#include <cups/pwg.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

namespace printqueue_detail {

// Stops the build if the CUPS headers spell these two document formats differently from the plain
// texts.
static_assert(std::string_view(CUPS_FORMAT_RAW) == "application/vnd.cups-raw");
static_assert(std::string_view(CUPS_FORMAT_PDF) == "application/pdf");

// Where the requests for a destination go.
struct Target {
  QByteArray host;        // a host name, or the scheduler's local socket
  int port = 0;
  bool encrypted = false;
  QByteArray resource;    // the HTTP path requests are posted to
  QByteArray printerUri;  // the printer-uri operation attribute
  // When this is set the other fields are not to be used; callers test it before connecting.
  QString error;
};

// Blanks around the destination are dropped first. An address is taken apart for the connection
// but kept whole as the printer-uri; anything else must be a queue name and goes to the scheduler
// that CUPS is set up to use.
Target Resolve(const QString& destination) {
  Target t;
  const QString dest = destination.trimmed();
  if (dest.isEmpty()) {
    t.error = QStringLiteral("没有指定打印机");
    return t;
  }
  if (IsPrinterAddress(dest)) {
    char scheme[32], user[256], host[256], resource[1024];
    int port = 0;
    const QByteArray uri = dest.toUtf8();
    if (httpSeparateURI(HTTP_URI_CODING_ALL, uri.constData(), scheme, sizeof scheme, user, sizeof user, host,
                        sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK) {
      t.error = QStringLiteral("打印机地址无效");
      return t;
    }
    t.host = host;
    t.port = port;
    t.encrypted = qstrcmp(scheme, "ipps") == 0;
    t.resource = resource;
    t.printerUri = uri;
    return t;
  }
  // A queue of the scheduler; its names never hold a slash or blanks.
  if (dest.contains(u'/') || dest.contains(u' ') || dest.contains(u'#')) {
    t.error = QStringLiteral("打印机名称无效");
    return t;
  }
  t.host = cupsServer();
  t.port = ippPort();
  t.encrypted = cupsEncryption() == HTTP_ENCRYPTION_ALWAYS;
  char uri[1024];
  // The URI names localhost whatever t.host is, since cupsServer() may return a socket path, which
  // cannot serve as the host of a URI.
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   dest.toUtf8().constData());
  t.printerUri = uri;
  t.resource = "/printers/" + dest.toUtf8();
  return t;
}

struct HttpClose {
  void operator()(http_t* h) const { httpClose(h); }
};
// Only responses are held in an Ipp. A request passed to cupsDoRequest is freed by that call, so
// wrapping it as well would free it twice.
struct IppDelete {
  void operator()(ipp_t* i) const { ippDelete(i); }
};
using Http = std::unique_ptr<http_t, HttpClose>;
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

// Gives up after 5000 ms and then returns an empty pointer. Without "encrypted" the connection
// starts plain and is upgraded only when the server asks for it.
Http Connect(const Target& t) {
  return Http(httpConnect2(t.host.constData(), t.port, nullptr, AF_UNSPEC,
                           t.encrypted ? HTTP_ENCRYPTION_ALWAYS : HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr));
}

// The order matters: IPP wants the charset and language, which ippNewRequest adds, then the
// printer-uri, ahead of other operation attributes such as job-id. The caller owns the request
// until cupsDoRequest takes it.
ipp_t* NewRequest(ipp_op_t op, const Target& t) {
  ipp_t* req = ippNewRequest(op);
  ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, t.printerUri.constData());
  ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  return req;
}

// Several values are joined with commas, the separator at which ReasonText splits them again. A
// missing attribute gives an empty string.
QString Text(ipp_t* resp, const char* name) {
  ipp_attribute_t* a = ippFindAttribute(resp, name, IPP_TAG_ZERO);
  if (!a) return {};
  QStringList parts;
  for (int i = 0; i < ippGetCount(a); ++i)
    if (const char* s = ippGetString(a, i, nullptr)) parts << QString::fromUtf8(s);
  return parts.join(u',');
}

int Integer(ipp_t* resp, const char* name, int fallback) {
  ipp_attribute_t* a = ippFindAttribute(resp, name, IPP_TAG_ZERO);
  return a ? ippGetInteger(a, 0) : fallback;
}

QString LastError() { return QString::fromUtf8(cupsLastErrorString()).trimmed(); }

// IPP has several success codes, for instance one for a job taken with some attributes ignored.
// They all lie at or below this constant, so a test for plain OK would report such jobs as failed.
bool Failed() { return cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE; }

QString ConnectError(const Target& t) {
  return QStringLiteral("无法连接打印系统（%1）").arg(QString::fromUtf8(t.host));
}

// The words for the few reasons a shop meets, the keyword itself for the rest.
QString ReasonText(const QString& reasons) {
  // Matched after the severity suffix is cut off, either whole or as the start before a hyphen.
  // "media-empty-error,media-needed" therefore gives "缺纸" once, as a text already in the list is
  // not added again.
  static const std::pair<const char*, const char16_t*> known[] = {
      {"media-empty", u"缺纸"},           {"media-needed", u"缺纸"},         {"media-jam", u"卡纸"},
      {"cover-open", u"打印机盖未关"},    {"door-open", u"打印机盖未关"},    {"offline", u"打印机离线"},
      {"paused", u"打印机已暂停"},        {"toner-empty", u"墨粉已用完"},    {"marker-supply-empty", u"耗材已用完"},
      {"connecting-to-device", u"正在连接打印机"}};
  QStringList out;
  for (QString r : reasons.split(u',', Qt::SkipEmptyParts)) {
    r = r.trimmed();
    for (const char* suffix : {"-error", "-warning", "-report"})
      if (r.endsWith(QLatin1String(suffix))) r.chop(int(qstrlen(suffix)));
    if (r == QLatin1String("none")) continue;
    QString said = r;
    for (const auto& [key, text] : known)
      if (r == QLatin1String(key) || r.startsWith(QLatin1String(key) + u'-')) said = QString::fromUtf16(text);
    if (!out.contains(said)) out << said;
  }
  return out.join(QStringLiteral("，"));
}

// The scheduler's own English state texts (those it gives when an administrator stopped or
// refused the queue without a reason of his own), in the shop's words with what to do. A
// reason the administrator typed is his own and is shown as it is.
QString StateMessageText(const QString& message) {
  static const std::pair<const char*, const char16_t*> known[] = {
      {"Rejecting Jobs", u"打印机不接受打印任务，请在系统的打印机设置中把它设为接受打印任务后再打印"},
      {"Paused", u"打印机已暂停"},
      {"Stopped", u"打印机已暂停"},
      {"Unplugged or turned off", u"打印机未连接或未开机，请检查打印机的电源和连线"},
      {"The printer is not responding.", u"打印机没有响应，请检查打印机的电源和连线"},
      {"The printer is unreachable at this time.", u"打印机没有响应，请检查打印机的电源和连线"},
      {"The printer is not connected.", u"打印机未连接，请检查打印机的连线"},
      {"Waiting for printer to become available.", u"正在等待打印机就绪"},
      {"Printer not connected; will retry in 30 seconds.", u"打印机未连接，请检查打印机的电源和连线"}};
  // The whole message has to match, apart from case, so a longer text that merely contains
  // "Paused" is passed on unchanged.
  for (const auto& [english, text] : known)
    if (message.compare(QLatin1String(english), Qt::CaseInsensitive) == 0) return QString::fromUtf16(text);
  return message;
}

// The message outranks the reason keywords, which are used only when the printer sent no message.
QString QueueReason(const TPrintQueueState& s) {
  if (!s.message.isEmpty()) return StateMessageText(s.message);
  return ReasonText(s.reasons);
}

// Needs an open connection, which it leaves open for the caller's next request. On failure only
// the error is filled in, and callers must look at "found" before they trust the other fields.
TPrintQueueState Query(const Target& t, http_t* http) {
  TPrintQueueState s;
  ipp_t* req = NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, t);
  static const char* const wanted[] = {"printer-state", "printer-state-reasons", "printer-is-accepting-jobs",
                                       "printer-state-message"};
  // The 4 is the number of entries in "wanted" and has to change with the list.
  ippAddStrings(req, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, wanted);
  Ipp resp(cupsDoRequest(http, req, t.resource.constData()));
  if (!resp || Failed()) {
    s.error = LastError();
    return s;
  }
  s.found = true;
  ipp_attribute_t* acc = ippFindAttribute(resp.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  // A printer that does not report this attribute is taken as accepting, and one without a state
  // as idle, so a sparse answer does not block printing.
  s.accepting = !acc || ippGetBoolean(acc, 0);
  s.stopped = Integer(resp.get(), "printer-state", IPP_PSTATE_IDLE) == IPP_PSTATE_STOPPED;
  s.reasons = Text(resp.get(), "printer-state-reasons");
  s.message = Text(resp.get(), "printer-state-message").trimmed();
  return s;
}

QString WaitingText(const QString& destination, const TPrintQueueState& s) {
  const QString why = QueueReason(s);
  QString text = QStringLiteral("打印机“%1”已暂停，打印任务正在队列中等待，恢复打印机后即会打印。").arg(destination);
  // The sentence already says that the printer is paused, so a reason that says just this is left
  // out, while one such as "缺纸" is added in brackets.
  if (!why.isEmpty() && why != QStringLiteral("打印机已暂停")) text += QStringLiteral("（%1）").arg(why);
  return text;
}

}  // namespace printqueue_detail

QString PrintJobMediaName(const TPrintJobPaper& paper) {
  if (paper.isEmpty()) return {};
  // PWG sizes are in hundredths of a millimetre, width the shorter side; a standard sheet
  // within a millimetre is named as such, any other gets its self-describing custom name.
  const double w = std::min(paper.widthMm, paper.heightMm), h = std::max(paper.widthMm, paper.heightMm);
  const pwg_media_t* m = pwgMediaForSize(int(std::lround(w * 100)), int(std::lround(h * 100)));
  // A4 given as 210 x 297 or as 297 x 210 yields the same name; the direction travels separately
  // as the orientation. An empty result makes Submit leave out both media and orientation.
  return m && m->pwg ? QString::fromLatin1(m->pwg) : QString();
}

using namespace printqueue_detail;

bool IsPrinterAddress(const QString& destination) {
  const QString d = destination.trimmed();
  return d.startsWith(QLatin1String("ipp://"), Qt::CaseInsensitive) ||
         d.startsWith(QLatin1String("ipps://"), Qt::CaseInsensitive);
}

QString DefaultPrintQueue() {
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (!dest) return {};
  // Copied before the destination is freed. The name comes without the instance part, which CUPS
  // keeps in a field of its own and whose slash Resolve would refuse.
  const QString name = QString::fromUtf8(dest->name);
  cupsFreeDests(1, dest);
  return name;
}

// Opens a connection for this one question. A bad destination and a failed connection both come
// back as a state with its error set.
TPrintQueueState QueryPrintQueue(const QString& destination) {
  const Target t = Resolve(destination);
  TPrintQueueState s;
  if (!t.error.isEmpty()) {
    s.error = t.error;
    return s;
  }
  Http http = Connect(t);
  if (!http) {
    s.error = ConnectError(t);
    return s;
  }
  return Query(t, http.get());
}

// An empty result means that the queue takes jobs. A stopped queue that still accepts them is no
// refusal; Submit deals with that case by itself, since a normal job may wait there.
QString QueueRefusal(const QString& destination, const TPrintQueueState& s) {
  if (!s.found)
    return QStringLiteral("打印失败：找不到打印机“%1”").arg(destination) +
           (s.error.isEmpty() ? QString() : QStringLiteral("（%1）").arg(s.error));
  if (s.accepting) return {};
  const QString why = QueueReason(s);
  return QStringLiteral("打印失败：") +
         (why.isEmpty() ? QStringLiteral("打印机“%1”不接受打印任务，请在系统的打印机设置中把它设为接受打印任务后再打印")
                              .arg(destination)
                        : why);
}

namespace printqueue_detail {

// How long and how often a busy printer is asked again.
constexpr int kBusyRetryMs = 4000;
// With the limit of 4000 ms this allows about twenty tries at most, and fewer when the requests
// themselves take long.
constexpr int kBusyPauseMs = 200;

// The answer is freed unread, so the caller does not learn whether the cancelling worked. It also
// replaces the last CUPS status.
void CancelJob(const Target& t, http_t* http, int jobId) {
  ipp_t* req = NewRequest(IPP_OP_CANCEL_JOB, t);
  ippAddInteger(req, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
  ippDelete(cupsDoRequest(http, req, t.resource.constData()));
}

// With "now" set the job is of use only at once: a stopped printer, a held job or a start later
// than waitMs cancels it and counts as a failure. Without it a stopped printer yields Waiting and
// the job stays queued. Failures before the job is accepted return just a message.
TPrintJobResult Submit(const QString& destination, const QByteArray& document, const QString& format,
                       const QString& title, int waitMs, bool now, const TPrintJobPaper& paper = {}) {
  TPrintJobResult r;
  const Target t = Resolve(destination);
  if (!t.error.isEmpty()) {
    r.message = QStringLiteral("打印失败：") + t.error;
    return r;
  }
  Http http = Connect(t);
  if (!http) {
    r.message = QStringLiteral("打印失败：") + ConnectError(t);
    return r;
  }
  // Asked first: a refusing queue would otherwise take the document only to drop it.
  TPrintQueueState state = Query(t, http.get());
  if (const QString refusal = QueueRefusal(destination, state); !refusal.isEmpty()) {
    r.message = refusal;
    return r;
  }
  const auto pausedText = [&](const TPrintQueueState& s) {
    const QString why = QueueReason(s);
    return QStringLiteral("打印失败：") +
           (why.isEmpty() ? QStringLiteral("打印机“%1”已暂停").arg(destination) : why);
  };
  // Tested before sending, so that there is no job to cancel yet.
  if (now && state.stopped) {
    r.message = pausedText(state);
    return r;
  }

  const QByteArray name = (title.isEmpty() ? QStringLiteral("Quarrow") : title).toUtf8();
  const QByteArray mime = format.toLatin1();
  const QByteArray media = paper.isEmpty() ? QByteArray() : PrintJobMediaName(paper).toLatin1();
  Ipp resp;
  QElapsedTimer busyClock;
  busyClock.start();
  for (;;) {
    // Built anew for each try because it is deleted after sending. The operation attributes must
    // precede the job attributes, as IPP groups have a fixed order.
    ipp_t* req = NewRequest(IPP_OP_PRINT_JOB, t);
    ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, name.constData());
    ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, mime.constData());
    if (!media.isEmpty()) {
      ippAddString(req, IPP_TAG_JOB, IPP_TAG_KEYWORD, "media", nullptr, media.constData());
      ippAddInteger(req, IPP_TAG_JOB, IPP_TAG_ENUM, "orientation-requested",
                    paper.landscape ? IPP_ORIENT_LANDSCAPE : IPP_ORIENT_PORTRAIT);
    }
    // The announced length has to cover the IPP request and the document together, since the
    // document follows in the same HTTP body.
    http_status_t st =
        cupsSendRequest(http.get(), req, t.resource.constData(), ippLength(req) + size_t(document.size()));
    if (st == HTTP_STATUS_CONTINUE && !document.isEmpty())
      st = cupsWriteRequestData(http.get(), document.constData(), size_t(document.size()));
    resp.reset(st == HTTP_STATUS_CONTINUE ? cupsGetResponse(http.get(), t.resource.constData()) : nullptr);
    // cupsSendRequest, unlike cupsDoRequest, leaves the request with the caller.
    ippDelete(req);
    // Busy is no refusal: the printer is still at the job before (the drawer's pulse, say).
    if (cupsLastError() != IPP_STATUS_ERROR_BUSY || busyClock.elapsed() >= kBusyRetryMs) break;
    resp.reset();
    QThread::msleep(kBusyPauseMs);
    http = Connect(t);  // a fresh connection: the printer may have closed the one it refused on
    if (!http) {
      r.message = QStringLiteral("打印失败：") + ConnectError(t);
      return r;
    }
  }
  // Both tests are needed: a refused job still comes with a response, which then carries an error
  // status. A printer that stayed busy through all tries gets words of its own.
  if (!resp || Failed()) {
    const QString why = cupsLastError() == IPP_STATUS_ERROR_BUSY ? QStringLiteral("打印机正忙，请稍后再试") : LastError();
    r.message = QStringLiteral("打印失败：") + (why.isEmpty() ? QStringLiteral("打印机没有接受打印任务") : why);
    return r;
  }
  // An answer without a job-id gives 0. Such a job can be neither polled nor cancelled, which is
  // why the id is tested below.
  r.jobId = Integer(resp.get(), "job-id", 0);
  int jobState = Integer(resp.get(), "job-state", IPP_JSTATE_PENDING);

  // Followed until it ends; a queue that holds it (paused) makes it wait, which is no failure,
  // unless the job is of use only now.
  QElapsedTimer clock;
  // Started after the job was accepted, so time spent on busy retries does not count against
  // waitMs.
  clock.start();
  QString jobMessage;
  for (;;) {
    // For a job wanted now, the start of processing is enough; other jobs are followed to
    // completion or until waitMs is over.
    if (jobState == IPP_JSTATE_COMPLETED || (now && jobState == IPP_JSTATE_PROCESSING)) {
      r.outcome = TPrintJobResult::Outcome::Printed;
      return r;
    }
    if (jobState == IPP_JSTATE_ABORTED || jobState == IPP_JSTATE_CANCELED) {
      // jobMessage is filled by the polling below, so it is still empty when the first answer
      // already reports the end; the general texts cover that case.
      r.message = QStringLiteral("打印失败：") +
                  (!jobMessage.isEmpty() ? jobMessage
                   : jobState == IPP_JSTATE_CANCELED ? QStringLiteral("打印任务已被取消")
                                                      : QStringLiteral("打印任务已中止"));
      return r;
    }
    if (jobState == IPP_JSTATE_HELD || jobState == IPP_JSTATE_STOPPED || jobState == IPP_JSTATE_PENDING) {
      // The job's state alone does not tell why it is not moving, so the printer is asked again;
      // it may have been stopped since the first query.
      state = Query(t, http.get());
      const bool held = jobState == IPP_JSTATE_HELD || jobState == IPP_JSTATE_STOPPED;
      if (now && r.jobId > 0 && ((state.found && state.stopped) || held || clock.elapsed() >= waitMs)) {
        CancelJob(t, http.get(), r.jobId);
        r.message = state.found && state.stopped ? pausedText(state)
                                                 : QStringLiteral("打印失败：打印机没有立即执行打印任务");
        r.message += QStringLiteral("（打印任务已取消）");
        return r;
      }
      if (!now && state.found && state.stopped) {
        r.outcome = TPrintJobResult::Outcome::Waiting;
        r.message = WaitingText(destination, state);
        return r;
      }
    }
    // With waitMs at 0 the loop ends here on its first pass, without polling the job.
    if (r.jobId <= 0 || clock.elapsed() >= waitMs) {
      // Still under way: the queue has it, and a failure from here on is the queue's to show.
      r.outcome = TPrintJobResult::Outcome::Printed;
      return r;
    }
    // The pause limits polling to about twenty rounds a second.
    QThread::msleep(50);
    ipp_t* jreq = NewRequest(IPP_OP_GET_JOB_ATTRIBUTES, t);
    ippAddInteger(jreq, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", r.jobId);
    static const char* const jobWanted[] = {"job-state", "job-state-reasons", "job-state-message",
                                            "job-printer-state-message"};
    ippAddStrings(jreq, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, jobWanted);
    Ipp jresp(cupsDoRequest(http.get(), jreq, t.resource.constData()));
    if (!jresp || Failed()) {
      // The job is gone from the queue's list: it was handed on.
      r.outcome = TPrintJobResult::Outcome::Printed;
      return r;
    }
    jobState = Integer(jresp.get(), "job-state", IPP_JSTATE_PENDING);
    jobMessage = Text(jresp.get(), "job-printer-state-message").trimmed();
    if (jobMessage.isEmpty()) jobMessage = Text(jresp.get(), "job-state-message").trimmed();
    // The printer's message for the job comes first, then the job's own, then the reason keywords.
    // It is set anew in each round, so the text of a failure stems from the same answer as the
    // state that reports it.
    jobMessage = jobMessage.isEmpty() ? ReasonText(Text(jresp.get(), "job-state-reasons")) : StateMessageText(jobMessage);
  }
}

}  // namespace printqueue_detail

// waitMs limits how long the job is followed, not how long it may take; a job still running then
// is reported as Printed.
TPrintJobResult SubmitPrintJob(const QString& destination, const QByteArray& document, const QString& format,
                               const QString& title, int waitMs, const TPrintJobPaper& paper) {
  return Submit(destination, document, format, title, waitMs, false, paper);
}

// startMs is the time within which the printer must begin the job, otherwise it is cancelled. No
// paper is passed, so the request names neither media nor orientation.
TPrintJobResult SubmitPrintJobNow(const QString& destination, const QByteArray& document, const QString& format,
                                  const QString& title, int startMs) {
  return Submit(destination, document, format, title, startMs, true);
}
