/*
 * Runs an IPP printer on a loopback port: one thread accepts connections, reads HTTP requests and
 * answers them with IPP messages built by the CUPS library. The constructor opens the port and
 * starts the thread, which serves one connection at a time until the destructor raises the stop
 * flag and joins it. A request body goes from the socket through a buffer into answer(), which
 * parses the attributes and keeps what follows them as the document. The tests' setters and
 * getters run in another thread, so they and answer() share one mutex.
 */
#include "test_printqueue_printer.h"

#include <cups/cups.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace testipp {

// A cursor over a body it does not own. Once ippReadIO has taken the attributes, pos stands at the
// first byte of the document.
struct Reader {
  const QByteArray* data;
  qsizetype pos = 0;
};

ssize_t ReadFromBuffer(void* ctx, ipp_uchar_t* buffer, size_t bytes) {
  auto* r = static_cast<Reader*>(ctx);
  const qsizetype n = std::min<qsizetype>(qsizetype(bytes), r->data->size() - r->pos);
  // Zero tells the IPP parser that the data have ended, so a truncated request stops the parsing
  // instead of reading past the body.
  if (n <= 0) return 0;
  std::memcpy(buffer, r->data->constData() + r->pos, size_t(n));
  r->pos += n;
  return n;
}

ssize_t WriteToBuffer(void* ctx, ipp_uchar_t* buffer, size_t bytes) {
  static_cast<QByteArray*>(ctx)->append(reinterpret_cast<const char*>(buffer), qsizetype(bytes));
  return ssize_t(bytes);
}

// Reads until `buf` holds `want` bytes; false when the peer closed or the printer stops.
bool Fill(int fd, QByteArray& buf, qsizetype want, const std::atomic<bool>& stop) {
  char chunk[65536];
  // One recv may bring more than was asked for. The surplus stays in buf, so callers remove just
  // their own part and the next read starts with the rest.
  while (buf.size() < want) {
    if (stop) return false;
    pollfd p{fd, POLLIN, 0};
    // The 100 ms limit lets a silent connection notice the stop flag; a timeout or an interrupted
    // wait goes round again.
    if (::poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buf.append(chunk, n);
  }
  return true;
}

bool ReadLine(int fd, QByteArray& buf, QByteArray& line, const std::atomic<bool>& stop) {
  for (;;) {
    const qsizetype e = buf.indexOf("\r\n");
    if (e >= 0) {
      line = buf.left(e);
      buf.remove(0, e + 2);
      return true;
    }
    // Asking for one byte more than is buffered makes each pass wait for new data, however little
    // arrives.
    if (!Fill(fd, buf, buf.size() + 1, stop)) return false;
  }
}

void SendAll(int fd, const QByteArray& b) {
  qsizetype done = 0;
  while (done < b.size()) {
    // send may take only part of the data, hence the loop. Without MSG_NOSIGNAL a client that has
    // hung up would raise SIGPIPE and end the whole test process.
    const ssize_t n = ::send(fd, b.constData() + done, size_t(b.size() - done), MSG_NOSIGNAL);
    if (n <= 0) return;
    done += n;
  }
}

}  // namespace testipp

using namespace testipp;

TestIppPrinter::TestIppPrinter() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname reads back below; test runs side by
  // side do not collide.
  a.sin_port = 0;
  ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(listenFd_, 8);
  socklen_t len = sizeof a;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  // Started last, so that the thread finds the socket already listening.
  thread_ = std::thread([this] { serve(); });
}

TestIppPrinter::~TestIppPrinter() {
  // The order matters: the thread polls listenFd_ until it ends, so the socket may be closed only
  // after the join.
  stop_ = true;
  thread_.join();
  ::close(listenFd_);
}

QString TestIppPrinter::uri() const { return QStringLiteral("ipp://127.0.0.1:%1/ipp/print").arg(port_); }

// Shares its message with setStopped: the later call of the two wins, and a call without a message
// clears it.
void TestIppPrinter::setAccepting(bool accepting, const QString& message) {
  std::lock_guard l(m_);
  accepting_ = accepting;
  stateMessage_ = message;
}

void TestIppPrinter::setStopped(bool stopped, const QString& message) {
  std::lock_guard l(m_);
  stopped_ = stopped;
  stateMessage_ = message;
}

void TestIppPrinter::setJobsFail(bool fail, const QString& message) {
  std::lock_guard l(m_);
  fail_ = fail;
  failMessage_ = message;
}

void TestIppPrinter::setHoldJobs(bool hold) {
  std::lock_guard l(m_);
  hold_ = hold;
}

void TestIppPrinter::setBusyAfterJob(int ms) {
  std::lock_guard l(m_);
  busyMs_ = ms;
}

int TestIppPrinter::busyAnswers() const {
  std::lock_guard l(m_);
  return busyAnswers_;
}

// Returns a copy taken under the lock, a snapshot that later requests do not change.
std::vector<TestIppPrinter::Job> TestIppPrinter::jobs() const {
  std::lock_guard l(m_);
  return jobs_;
}

void TestIppPrinter::serve() {
  while (!stop_) {
    pollfd p{listenFd_, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    // Close-on-exec keeps child processes of the tests from inheriting the connection and holding
    // it open.
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    handle(fd);
    ::close(fd);
  }
}

// One connection, request after request (the client keeps it open).
void TestIppPrinter::handle(int fd) {
  QByteArray buf, line;
  while (!stop_) {
    if (!ReadLine(fd, buf, line, stop_)) return;
    // Skips blank lines before a request. The request line itself is not examined, so the path and
    // method make no difference to the answer.
    if (line.isEmpty()) continue;
    qsizetype length = -1;
    bool chunked = false, expect = false;
    for (;;) {
      if (!ReadLine(fd, buf, line, stop_)) return;
      if (line.isEmpty()) break;
      const qsizetype c = line.indexOf(':');
      const QByteArray key = line.left(c).trimmed().toLower(), value = line.mid(c + 1).trimmed().toLower();
      if (key == "content-length") length = value.toLongLong();
      if (key == "transfer-encoding" && value.contains("chunked")) chunked = true;
      if (key == "expect" && value.contains("100-continue")) expect = true;
    }
    // A client that sends this header may hold its body back until it sees the interim answer.
    if (expect) SendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
    QByteArray body;
    if (chunked) {
      for (;;) {
        if (!ReadLine(fd, buf, line, stop_)) return;
        // Chunk sizes are hexadecimal and may carry an extension: "1a;x" means 26 bytes.
        const qsizetype size = line.split(';').first().trimmed().toLongLong(nullptr, 16);
        // The two extra bytes are the line end after the chunk; after the final chunk of size 0
        // they are the blank line that closes the body.
        if (!Fill(fd, buf, size + 2, stop_)) return;
        body += buf.left(size);
        buf.remove(0, size + 2);
        if (size == 0) break;
      }
    } else if (length > 0) {
      if (!Fill(fd, buf, length, stop_)) return;
      body = buf.left(length);
      buf.remove(0, length);
    }
    const QByteArray out = answer(body);
    SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " +
                    QByteArray::number(out.size()) + "\r\n\r\n" + out);
  }
}

QByteArray TestIppPrinter::answer(const QByteArray& body) {
  Reader r{&body};
  ipp_t* req = ippNew();
  ippReadIO(&r, ReadFromBuffer, 1, nullptr, req);
  ipp_t* resp = ippNewResponse(req);
  ippSetStatusCode(resp, IPP_STATUS_OK);
  {
    // Held over the whole switch, so one answer reflects one state even while a test is changing
    // the settings.
    std::lock_guard l(m_);
    const QByteArray message = stateMessage_.toUtf8(), failMessage = failMessage_.toUtf8();
    switch (ippGetOperation(req)) {
      case IPP_OP_GET_PRINTER_ATTRIBUTES:
        ippAddInteger(resp, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state",
                      stopped_ ? IPP_PSTATE_STOPPED : IPP_PSTATE_IDLE);
        ippAddString(resp, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "printer-state-reasons", nullptr,
                     stopped_ ? "paused" : "none");
        ippAddBoolean(resp, IPP_TAG_PRINTER, "printer-is-accepting-jobs", accepting_);
        ippAddString(resp, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-state-message", nullptr, message.constData());
        break;
      case IPP_OP_PRINT_JOB: {
        if (!accepting_) {
          ippSetStatusCode(resp, IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS);
          ippAddString(resp, IPP_TAG_OPERATION, IPP_TAG_TEXT, "status-message", nullptr, message.constData());
          break;
        }
        const auto now = std::chrono::steady_clock::now();
        // Only a job that was taken restarts the window, not a busy answer. With 500 ms, a request
        // 300 ms after a job is busy and one at 500 ms is taken.
        if (!jobs_.empty() && now - lastJob_ < std::chrono::milliseconds(busyMs_)) {
          ++busyAnswers_;
          ippSetStatusCode(resp, IPP_STATUS_ERROR_BUSY);
          break;
        }
        lastJob_ = now;
        Job job;
        // Ids are positions counted from 1, which the lookups below turn back into an index; jobs
        // must therefore stay in the list, even cancelled ones.
        job.id = int(jobs_.size()) + 1;
        if (ipp_attribute_t* a = ippFindAttribute(req, "job-name", IPP_TAG_NAME))
          job.name = QString::fromUtf8(ippGetString(a, 0, nullptr));
        if (ipp_attribute_t* a = ippFindAttribute(req, "document-format", IPP_TAG_MIMETYPE))
          job.format = QString::fromUtf8(ippGetString(a, 0, nullptr));
        if (ipp_attribute_t* a = ippFindAttribute(req, "media", IPP_TAG_KEYWORD))
          job.media = QString::fromUtf8(ippGetString(a, 0, nullptr));
        if (ipp_attribute_t* a = ippFindAttribute(req, "orientation-requested", IPP_TAG_ENUM))
          job.orientation = ippGetInteger(a, 0);
        job.data = body.mid(r.pos);
        jobs_.push_back(job);
        ippAddInteger(resp, IPP_TAG_JOB, IPP_TAG_INTEGER, "job-id", job.id);
        ippAddInteger(resp, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state",
                      hold_ ? IPP_JSTATE_HELD : stopped_ ? IPP_JSTATE_PENDING : IPP_JSTATE_PROCESSING);
        break;
      }
      case IPP_OP_CANCEL_JOB: {
        ipp_attribute_t* a = ippFindAttribute(req, "job-id", IPP_TAG_INTEGER);
        // A request without an id becomes 0, which falls outside the valid range and is answered
        // as not found.
        const int id = a ? ippGetInteger(a, 0) : 0;
        if (id < 1 || id > int(jobs_.size())) {
          ippSetStatusCode(resp, IPP_STATUS_ERROR_NOT_FOUND);
          break;
        }
        jobs_[size_t(id - 1)].cancelled = true;
        break;
      }
      case IPP_OP_GET_JOB_ATTRIBUTES: {
        ipp_attribute_t* a = ippFindAttribute(req, "job-id", IPP_TAG_INTEGER);
        const int id = a ? ippGetInteger(a, 0) : 0;
        const bool cancelled = id >= 1 && id <= int(jobs_.size()) && jobs_[size_t(id - 1)].cancelled;
        // Worked out from the present settings at each query, so lifting the hold changes the
        // state of jobs already taken. The order decides: a cancelled job stays cancelled, and
        // held or paused jobs do not fail yet.
        ippAddInteger(resp, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state",
                      cancelled  ? IPP_JSTATE_CANCELED
                      : hold_    ? IPP_JSTATE_HELD
                      : stopped_ ? IPP_JSTATE_PENDING
                      : fail_    ? IPP_JSTATE_ABORTED
                                 : IPP_JSTATE_COMPLETED);
        if (fail_)
          ippAddString(resp, IPP_TAG_JOB, IPP_TAG_TEXT, "job-printer-state-message", nullptr,
                       failMessage.constData());
        break;
      }
      default:
        ippSetStatusCode(resp, IPP_STATUS_ERROR_OPERATION_NOT_SUPPORTED);
    }
  }
  QByteArray out;
  ippWriteIO(&out, WriteToBuffer, 1, nullptr, resp);
  ippDelete(req);
  ippDelete(resp);
  return out;
}
