// The SMTP transport and the settings window's test mail, against a small SMTP server of
// the test's own on 127.0.0.1.
#include "base/session.h"
#include "common/testdb.h"
#include "platform/dialogs.h"
#include "shell/mail.h"
#include "shell/settingsform.h"
#include "shell/settingslogic.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Speaks enough SMTP for one session on a blocking socket in its own thread: greeting,
// EHLO/HELO, AUTH PLAIN/LOGIN, MAIL FROM, RCPT TO, DATA, QUIT.
class TinySmtpServer {
public:
  explicit TinySmtpServer(bool acceptLogin = true) : acceptLogin_(acceptLogin) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 1);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~TinySmtpServer() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return port_; }
  QString server() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
  // Valid after the client finished.
  QByteArray mailFrom, data, authLine;
  QList<QByteArray> rcpt;

private:
  void serve() {
    const int c = ::accept(fd_, nullptr, nullptr);
    if (c < 0) return;
    timeval tv{10, 0};
    ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    send(c, "220 tiny ESMTP\r\n");
    QByteArray buf;
    bool inData = false;
    bool awaitingCredentials = false;
    for (;;) {
      char chunk[4096];
      const ssize_t n = ::recv(c, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      buf.append(chunk, n);
      if (inData) {
        const qsizetype end = buf.indexOf("\r\n.\r\n");
        if (end < 0) continue;
        data = buf.left(end + 2);
        buf = buf.mid(end + 5);
        inData = false;
        send(c, "250 queued\r\n");
      }
      qsizetype eol;
      bool quit = false;
      while (!inData && (eol = buf.indexOf("\r\n")) >= 0) {
        const QByteArray line = buf.left(eol);
        buf = buf.mid(eol + 2);
        const QByteArray up = line.toUpper();
        if (awaitingCredentials) {
          // The PLAIN credentials after the server's empty challenge.
          authLine += " " + line;
          awaitingCredentials = false;
          send(c, acceptLogin_ ? "235 ok\r\n" : "535 authentication failed\r\n");
        } else if (up.startsWith("EHLO")) send(c, "250-tiny\r\n250 AUTH PLAIN\r\n");
        else if (up.startsWith("HELO")) send(c, "250 tiny\r\n");
        else if (up.startsWith("AUTH")) {
          authLine = line;
          if (up.trimmed() == "AUTH PLAIN") {
            awaitingCredentials = true;
            send(c, "334 \r\n");
          } else {
            send(c, acceptLogin_ ? "235 ok\r\n" : "535 authentication failed\r\n");
          }
        } else if (up.startsWith("MAIL FROM:")) {
          mailFrom = line.mid(10).trimmed();
          send(c, "250 ok\r\n");
        } else if (up.startsWith("RCPT TO:")) {
          rcpt << line.mid(8).trimmed();
          send(c, "250 ok\r\n");
        } else if (up.startsWith("DATA")) {
          send(c, "354 go ahead\r\n");
          inData = true;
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
    ::close(c);
  }
  static void send(int c, const char* s) { ::send(c, s, strlen(s), MSG_NOSIGNAL); }
  int fd_ = -1;
  int port_ = 0;
  bool acceptLogin_;
  std::thread thread_;
};

QByteArray Decoded(const QByteArray& mime, const QByteArray& afterHeader) {
  const qsizetype at = mime.indexOf(afterHeader);
  if (at < 0) return {};
  const qsizetype start = mime.indexOf("\r\n\r\n", at) + 4;
  const qsizetype end = mime.indexOf("--", start);
  return QByteArray::fromBase64(mime.mid(start, end - start).replace("\r\n", ""));
}

TEST(MailTest, DeliversRecipientSubjectAndAttachment) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("入库日报.xlsx"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  const QByteArray bytes("PK\x03\x04 workbook bytes \x00\xff", 22);
  f.write(bytes);
  f.close();

  auto srv = std::make_unique<TinySmtpServer>();
  MailMessage m{QStringLiteral("shop@example.com"), {QStringLiteral("boss@example.com")},
                QStringLiteral("销售日报 2026-12-15"), QStringLiteral("附件是昨天的数据。"), {file}};
  const MailResult r = SendMail({srv->server(), QStringLiteral("shop@example.com"), QStringLiteral("auth-code")}, m);
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  // Wait for the session to end before reading what the server got.
  TinySmtpServer* s = srv.get();
  for (int i = 0; i < 200 && s->data.isEmpty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(s->mailFrom, QByteArray("<shop@example.com>"));
  ASSERT_EQ(s->rcpt.size(), 1);
  EXPECT_EQ(s->rcpt.front(), QByteArray("<boss@example.com>"));
  // The login carried the account and the authorisation password (PLAIN: \0user\0password).
  EXPECT_TRUE(s->authLine.toUpper().startsWith("AUTH PLAIN"));
  EXPECT_EQ(QByteArray::fromBase64(s->authLine.split(' ').last()), QByteArray("\0shop@example.com\0auth-code", 27));
  EXPECT_TRUE(s->data.contains("To: <boss@example.com>"));
  EXPECT_TRUE(s->data.contains("Subject: =?UTF-8?B?" + QStringLiteral("销售日报 2026-12-15").toUtf8().toBase64() + "?="));
  EXPECT_TRUE(s->data.contains("filename=\"=?UTF-8?B?" + QStringLiteral("入库日报.xlsx").toUtf8().toBase64()));
  EXPECT_EQ(Decoded(s->data, "Content-Disposition: attachment"), bytes);
  EXPECT_EQ(QString::fromUtf8(Decoded(s->data, "Content-Type: text/plain")), QStringLiteral("附件是昨天的数据。"));
}

TEST(MailTest, FailuresAreReportedInChinese) {
  {
    TinySmtpServer srv(false);
    const MailResult r = SendMail({srv.server(), QStringLiteral("a@b.com"), QStringLiteral("wrong")},
                                  {QStringLiteral("a@b.com"), {QStringLiteral("a@b.com")}, QStringLiteral("t"), QStringLiteral("b"), {}});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("邮箱登录失败，请检查邮箱地址和邮箱授权密码。"));
  }
  int port = 0;
  { TinySmtpServer closed; port = closed.port(); }  // a port nobody listens on any more
  const MailResult r = SendMail({QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("a@b.com"), QStringLiteral("x"), 5},
                                {QStringLiteral("a@b.com"), {QStringLiteral("a@b.com")}, QStringLiteral("t"), QStringLiteral("b"), {}});
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.isEmpty());
  const MailResult missing = SendMail({QStringLiteral("smtp.example.com")},
                                      {QStringLiteral("a@b.com"), {QStringLiteral("a@b.com")}, QStringLiteral("t"), QStringLiteral("b"),
                                       {QStringLiteral("/nonexistent/file.xlsx")}});
  EXPECT_FALSE(missing.ok);
  EXPECT_TRUE(missing.error.startsWith(QStringLiteral("无法读取邮件附件")));
}

TEST(MailTest, ServerTextChoosesTransport) {
  struct { const char* in; const char* url; bool tls; } cases[] = {
      {"smtp.163.com", "smtps://smtp.163.com:465", true},
      {"smtp.qq.com:465", "smtps://smtp.qq.com:465", true},
      {"smtp.qq.com:587", "smtp://smtp.qq.com:587", false},
      {"smtp://mail.local", "smtp://mail.local:25", false},
      {"smtps://mail.local:2465", "smtps://mail.local:2465", true},
  };
  for (const auto& c : cases) {
    bool tls = false;
    EXPECT_EQ(SmtpUrl(QString::fromLatin1(c.in), &tls), QString::fromLatin1(c.url)) << c.in;
    EXPECT_EQ(tls, c.tls) << c.in;
  }
}

TEST(MailTest, SettingsTestMailUsesThePageAndReportsTheOutcome) {
  TestDb db;
  Session().clear();
  Session().CurRoleSn = QStringLiteral("100001");
  TF_Xtcs form;
  form.FormActivate();
  auto setText = [&](const char* name, const QString& v) {
    qobject_cast<QLineEdit*>(form.control(QString::fromLatin1(name)))->setText(v);
  };
  {
    // No mailbox chosen: the test mail says what is missing.
    DialogScript s;
    form.btnEmailClick();
    EXPECT_EQ(s.lastText(), QStringLiteral("请先在【邮箱类型】中选择邮箱并填写邮箱设置，再发送测试邮件！"));
  }
  qobject_cast<QComboBox*>(form.control(QStringLiteral("comLx")))->setCurrentIndex(1);
  setText("temail", QStringLiteral("boss@example.com"));
  setText("tsqpwd", QStringLiteral("auth-code"));
  {
    auto srv = std::make_unique<TinySmtpServer>();
    setText("tsmtp", srv->server());
    DialogScript s;
    form.btnEmailClick();
    EXPECT_EQ(s.lastText(), QStringLiteral("邮件发送成功！"));
    for (int i = 0; i < 200 && srv->data.isEmpty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(srv->rcpt.size(), 1);
    EXPECT_EQ(srv->rcpt.front(), QByteArray("<boss@example.com>"));
  }
  {
    TinySmtpServer refusing(false);
    setText("tsmtp", refusing.server());
    DialogScript s;
    form.btnEmailClick();
    EXPECT_TRUE(s.lastText().startsWith(QStringLiteral("邮件发送失败！")));
  }
  EXPECT_TRUE(Session().EditMode.isEmpty());
  // Nothing of it was saved.
  EXPECT_EQ(QueryScalar(QStringLiteral("select ifnull(e_email,'') from tzb_email")), QString());
  Session().clear();
}

}  // namespace
