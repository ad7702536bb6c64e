/*
 * Serves canned HTTPS replies on a loopback port and keeps what clients sent, so tests can inspect
 * it. The constructor prepares the TLS context and the listening socket, then starts a thread that
 * handles one connection at a time: handshake, read, record, ask the handler, reply, close. The
 * test's thread and the server thread share the handler and the recorded requests under one mutex.
 * The destructor stops and joins the thread before it closes the listening socket.
 */
#include "sales/fakegateway.h"

#include "common/testtls.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

// The mutex guards handler, bodies and headerBlocks. The context, socket and port are set before
// the thread starts and need no lock.
struct FakeGateway::Impl {
  explicit Impl(const QString& certName) : tls(certName) {}
  TestTlsIdentity tls;
  SSL_CTX* ctx = nullptr;
  int listenFd = -1;
  int port = 0;
  std::atomic<bool> stop{false};
  mutable std::mutex mutex;
  std::function<FakeReply(const QByteArray&)> handler;
  QList<QByteArray> bodies, headerBlocks;
};

FakeGateway::FakeGateway(const QString& certName) : d(std::make_unique<Impl>(certName)) {
  // A client that gave up must not end the test process when the answer is written.
  signal(SIGPIPE, SIG_IGN);
  d->ctx = d->tls.serverContext();

  d->listenFd = socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(d->listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // The port stays 0, so the system picks a free one and getsockname reads it back; servers
  // running side by side do not collide.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(d->listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  listen(d->listenFd, 8);
  socklen_t len = sizeof addr;
  getsockname(d->listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
  d->port = ntohs(addr.sin_port);
  // Started last, because serve() uses the context and the socket at once.
  thread_ = std::thread([this] { serve(); });
}

FakeGateway::~FakeGateway() {
  d->stop = true;
  shutdown(d->listenFd, SHUT_RDWR);
  // Waits for a connection in progress, its handler and delay included. Closing the socket earlier
  // could let its number be reused while the thread still polls it.
  if (thread_.joinable()) thread_.join();
  close(d->listenFd);
}

// Applies from the next request recorded. The handler runs on the server thread, so whatever it
// shares with the test needs its own protection.
void FakeGateway::setHandler(std::function<FakeReply(const QByteArray&)> handler) {
  std::lock_guard<std::mutex> lock(d->mutex);
  d->handler = std::move(handler);
}

QString FakeGateway::host() const { return QStringLiteral("localhost:%1").arg(d->port); }
QString FakeGateway::caFile() const { return d->tls.caFile(); }

QList<QByteArray> FakeGateway::requests() const {
  std::lock_guard<std::mutex> lock(d->mutex);
  return d->bodies;
}

QList<QByteArray> FakeGateway::headers() const {
  std::lock_guard<std::mutex> lock(d->mutex);
  return d->headerBlocks;
}

void FakeGateway::serve() {
  while (!d->stop) {
    pollfd p{d->listenFd, POLLIN, 0};
    // The 100 ms limit lets the loop look at the stop flag even when no client comes.
    if (poll(&p, 1, 100) <= 0) continue;
    const int fd = accept(d->listenFd, nullptr, nullptr);
    if (fd < 0) continue;
    SSL* ssl = SSL_new(d->ctx);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) == 1) {
      QByteArray in;
      char buf[4096];
      qsizetype headerEnd = -1;
      qsizetype need = -1;
      while (true) {
        const int n = SSL_read(ssl, buf, sizeof buf);
        if (n <= 0) break;
        in.append(buf, n);
        // Searches everything received so far, since the blank line may be split between two
        // reads.
        if (headerEnd < 0 && (headerEnd = in.indexOf("\r\n\r\n")) >= 0) {
          const QByteArray head = in.left(headerEnd).toLower();
          const qsizetype at = head.indexOf("content-length:");
          // 15 is the length of "content-length:". Without that header the body counts as empty.
          need = at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
        }
        // 4 is the length of the blank-line separator: headers of 200 bytes and a body of 50 end
        // the loop at 254. Waiting for the client to close instead would hang, as it keeps the
        // connection open for its answer.
        if (headerEnd >= 0 && in.size() - headerEnd - 4 >= need) break;
      }
      // A client that gave up during the handshake sent no request.
      if (headerEnd < 0) {
        SSL_free(ssl);
        close(fd);
        continue;
      }
      const QByteArray body = in.mid(headerEnd + 4);
      std::function<FakeReply(const QByteArray&)> handler;
      {
        // The request is recorded before the reply, so a client that has its answer finds it in
        // requests(). The handler is copied and called outside the lock, so it may call requests()
        // or setHandler() without deadlock.
        std::lock_guard<std::mutex> lock(d->mutex);
        d->bodies << body;
        d->headerBlocks << in.left(headerEnd);
        handler = d->handler;
      }
      // Without a handler the answer is status 200 with an empty body.
      const FakeReply r = handler ? handler(body) : FakeReply{};
      if (r.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(r.delayMs));
      const QByteArray out = QByteArray("HTTP/1.1 ") + QByteArray::number(r.status) +
                             (r.status == 200 ? " OK" : " Error") + "\r\nContent-Type: text/xml\r\nContent-Length: " +
                             QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n\r\n" + r.body;
      SSL_write(ssl, out.constData(), int(out.size()));
      SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    close(fd);
  }
}
