/*
 * The constructor binds and listens before it starts the thread, so port() is valid at once and a
 * client can connect before serve() reaches accept. serve() gathers bytes in one buffer, cuts
 * command lines or a message body from it and answers through send(), which goes over TLS once
 * ssl_ is set. The recorded fields are written by that thread without a lock, so read them only
 * after finish() has joined it.
 */
#pragma once
// A small SMTP server for tests, on 127.0.0.1 and a free port, serving one session.
#include "common/testtls.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <thread>

// Speaks enough SMTP for one session on a blocking socket in its own thread: greeting,
// EHLO/HELO, STARTTLS (when offered), AUTH PLAIN/LOGIN, MAIL FROM, RCPT TO, DATA, QUIT. Every
// command line is recorded, with whether it came over TLS.
enum class SmtpTls { None, StartTls, RefusesStartTls };

class TinySmtpServer {
public:
  explicit TinySmtpServer(bool acceptLogin = true, SmtpTls tls = SmtpTls::None)
      : acceptLogin_(acceptLogin), tlsMode_(tls) {
    // Made before the thread starts, because serve() takes its TLS context from it.
    if (tls == SmtpTls::StartTls) identity_ = std::make_unique<TestTlsIdentity>();
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which one.
    a.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 1);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~TinySmtpServer() { finish(); }
  int port() const { return port_; }
  QString server() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
  QString caFile() const { return identity_ ? identity_->caFile() : QString(); }
  // Ends the session (or the wait for one); the fields below are complete afterwards.
  void finish() {
    // The destructor calls this again after an explicit finish(); a second close could hit a
    // descriptor number already reused.
    if (finished_) return;
    finished_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    if (thread_.joinable()) thread_.join();
  }
  QByteArray mailFrom, data, authLine;
  QList<QByteArray> rcpt;
  QList<QByteArray> commands;  // every line the client sent, credentials included
  bool authOverTls = false;    // the AUTH came after a completed STARTTLS

private:
  void serve() {
    const int c = ::accept(fd_, nullptr, nullptr);
    if (c < 0) return;
    // Ten seconds of silence fail the read and end the session, so a stalled client can't block
    // the join in finish() forever.
    timeval tv{10, 0};
    ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    send(c, "220 tiny ESMTP\r\n");
    QByteArray buf;
    bool inData = false;
    bool awaitingCredentials = false;
    for (;;) {
      char chunk[4096];
      const int n = ssl_ ? SSL_read(ssl_, chunk, sizeof chunk) : int(::recv(c, chunk, sizeof chunk, 0));
      if (n <= 0) break;
      buf.append(chunk, n);
      if (inData) {
        const qsizetype end = buf.indexOf("\r\n.\r\n");
        if (end < 0) continue;
        // Keeps the last line's break and drops the dot: for "Hi\r\n.\r\n" end is 2, data gets the
        // first 4 bytes and buf resumes at byte 7. Doubled leading dots stay as sent.
        data = buf.left(end + 2);
        buf = buf.mid(end + 5);
        inData = false;
        send(c, "250 queued\r\n");
      }
      qsizetype eol;
      bool quit = false;
      // One read may bring several commands or part of one; an unfinished line waits in buf for
      // the next read.
      while (!inData && (eol = buf.indexOf("\r\n")) >= 0) {
        const QByteArray line = buf.left(eol);
        buf = buf.mid(eol + 2);
        commands << line;
        const QByteArray up = line.toUpper();
        // Tested before the commands, since encoded credentials could begin like one of them.
        if (awaitingCredentials) {
          // The PLAIN credentials after the server's empty challenge.
          authLine += " " + line;
          awaitingCredentials = false;
          send(c, acceptLogin_ ? "235 ok\r\n" : "535 authentication failed\r\n");
        } else if (up.startsWith("EHLO")) {
          // RefusesStartTls offers STARTTLS too and answers 454 when it is used; once encrypted,
          // it is no longer offered.
          send(c, tlsMode_ != SmtpTls::None && !ssl_ ? "250-tiny\r\n250-STARTTLS\r\n250 AUTH PLAIN\r\n"
                                                       : "250-tiny\r\n250 AUTH PLAIN\r\n");
        } else if (up.startsWith("HELO")) send(c, "250 tiny\r\n");
        else if (up.startsWith("STARTTLS") && tlsMode_ == SmtpTls::StartTls && !ssl_) {
          // Sent while ssl_ is still null, so this reply goes out in plain text before the
          // handshake.
          send(c, "220 ready\r\n");
          ssl_ = SSL_new(identity_->serverContext());
          SSL_set_fd(ssl_, c);
          if (SSL_accept(ssl_) != 1) {
            quit = true;
            break;
          }
          // Drops whatever came in plain text behind STARTTLS, so it can't pass for commands sent
          // over TLS.
          buf.clear();
        } else if (up.startsWith("STARTTLS")) send(c, "454 TLS not available\r\n");
        else if (up.startsWith("AUTH")) {
          authLine = line;
          authOverTls = ssl_ != nullptr;
          if (up.trimmed() == "AUTH PLAIN") {
            awaitingCredentials = true;
            send(c, "334 \r\n");
          } else {
            send(c, acceptLogin_ ? "235 ok\r\n" : "535 authentication failed\r\n");
          }
        } else if (up.startsWith("MAIL FROM:")) {
          // Cut from line, not from the upper-cased copy, to keep the address as typed: "MAIL
          // FROM:<a@b>" gives "<a@b>".
          mailFrom = line.mid(10).trimmed();
          send(c, "250 ok\r\n");
        } else if (up.startsWith("RCPT TO:")) {
          rcpt << line.mid(8).trimmed();
          send(c, "250 ok\r\n");
        } else if (up.startsWith("DATA")) {
          send(c, "354 go ahead\r\n");
          inData = true;
          // The body may have come in the same read as DATA; without this look the outer loop
          // would wait for more bytes first.
          const qsizetype end = buf.indexOf("\r\n.\r\n");
          if (end >= 0) {
            data = buf.left(end + 2);
            buf = buf.mid(end + 5);
            inData = false;
            send(c, "250 queued\r\n");
          }
        } else if (up.startsWith("QUIT")) {
          send(c, "221 bye\r\n");
          quit = true;
          break;
        } else send(c, "502 unknown\r\n");
      }
      if (quit) break;
    }
    if (ssl_) {
      SSL_shutdown(ssl_);
      SSL_free(ssl_);
      ssl_ = nullptr;
    }
    ::close(c);
  }
  // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a signal that would
  // end the test program.
  void send(int c, const char* s) {
    if (ssl_) SSL_write(ssl_, s, int(strlen(s)));
    else ::send(c, s, strlen(s), MSG_NOSIGNAL);
  }
  int fd_ = -1;
  int port_ = 0;
  bool acceptLogin_;
  SmtpTls tlsMode_;
  std::unique_ptr<TestTlsIdentity> identity_;
  SSL* ssl_ = nullptr;
  bool finished_ = false;
  std::thread thread_;
};
