// The SMTP transport and the settings window's test mail, against a small SMTP server of
// the test's own on 127.0.0.1.
#include "base/progdir.h"
#include "base/session.h"
#include "common/testdb.h"
#include "common/testsmtp.h"
#include "common/testtls.h"
#include "platform/dialogs.h"
#include "shell/mail.h"
#include "shell/settingsform.h"
#include "shell/settingslogic.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Finds the first MIME part whose headers contain the given text and returns its decoded body. The
// body starts after the next blank line and ends at the next "--". That ends the part reliably
// because standard base64 has no hyphen, so the first pair belongs to the boundary line. A header
// that is not found gives an empty result, which fails the callers' comparisons.
QByteArray Decoded(const QByteArray& mime, const QByteArray& afterHeader) {
  const qsizetype at = mime.indexOf(afterHeader);
  if (at < 0) return {};
  const qsizetype start = mime.indexOf("\r\n\r\n", at) + 4;
  const qsizetype end = mime.indexOf("--", start);
  return QByteArray::fromBase64(mime.mid(start, end - start).replace("\r\n", ""));
}

TEST(MailTest, DeliversOverStartTlsWithTheLoginInsideIt) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("入库日报.xlsx"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The length is passed explicitly because the data holds a zero byte, where a plain C string
  // would stop. It adds up as 4 signature bytes, 16 of text with its spaces, and the final 0x00
  // and 0xff, 22 in all. Those two last bytes show that the attachment survives as binary.
  const QByteArray bytes("PK\x03\x04 workbook bytes \x00\xff", 22);
  f.write(bytes);
  f.close();

  TinySmtpServer srv(true, SmtpTls::StartTls);
  MailMessage m{QStringLiteral("shop@example.com"), {QStringLiteral("boss@example.com")},
                QStringLiteral("销售日报 2026-12-15"), QStringLiteral("附件是昨天的数据。"), {file}};
  // The fifth field names the authority file that vouches for the test server's certificate.
  // Without it the encrypted connection is refused, as the failure test below shows.
  const MailResult r =
      SendMail({srv.server(), QStringLiteral("shop@example.com"), QStringLiteral("auth-code"), 30, srv.caFile()}, m);
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  // What the server recorded is read only after finish(). The other tests here keep the same order
  // before they look at its fields.
  srv.finish();
  EXPECT_EQ(srv.mailFrom, QByteArray("<shop@example.com>"));
  ASSERT_EQ(srv.rcpt.size(), 1);
  EXPECT_EQ(srv.rcpt.front(), QByteArray("<boss@example.com>"));
  // The login carried the account and the authorisation password (PLAIN: \0user\0password),
  // and only after the connection was encrypted.
  EXPECT_TRUE(srv.authOverTls);
  EXPECT_TRUE(srv.authLine.toUpper().startsWith("AUTH PLAIN"));
  // Again an explicit length, since the PLAIN token contains zero bytes: 1 + 16 for the account +
  // 1 + 9 for the password = 27.
  EXPECT_EQ(QByteArray::fromBase64(srv.authLine.split(' ').last()), QByteArray("\0shop@example.com\0auth-code", 27));
  EXPECT_TRUE(srv.data.contains("To: <boss@example.com>"));
  EXPECT_TRUE(srv.data.contains("Subject: =?UTF-8?B?" + QStringLiteral("销售日报 2026-12-15").toUtf8().toBase64() + "?="));
  // The text searched for stops at the end of the base64, so this checks the encoded file name but
  // not what follows it.
  EXPECT_TRUE(srv.data.contains("filename=\"=?UTF-8?B?" + QStringLiteral("入库日报.xlsx").toUtf8().toBase64()));
  EXPECT_EQ(Decoded(srv.data, "Content-Disposition: attachment"), bytes);
  EXPECT_EQ(QString::fromUtf8(Decoded(srv.data, "Content-Type: text/plain")), QStringLiteral("附件是昨天的数据。"));
}

// Addresses reach the headers without their line breaks and control characters, however they
// were stored: none of them can add a header of its own.
TEST(MailTest, AddressesCannotAddHeaders) {
  // Three ways of breaking a line are tried: CR LF in the sender, a lone LF in the first recipient
  // and a trailing CR in the second. The second recipient also comes with its own angle brackets,
  // which must not be doubled.
  const MailMessage m{QStringLiteral("shop@example.com\r\nBcc: spy@example.com"),
                      {QStringLiteral("boss@example.com\nX-Injected: 1"), QStringLiteral("<sales@example.com>\r")},
                      QStringLiteral("日报"), QStringLiteral("正文"), {}};
  const QByteArray text = BuildMailText(m);
  // The +2 keeps the line end of the last header, so each header line, the last included, can be
  // checked for its CR. Splitting at LF then leaves one empty element at the end, which is
  // dropped.
  const QByteArray head = text.left(text.indexOf("\r\n\r\n") + 2);
  QByteArrayList lines = head.split('\n');
  lines.removeLast();  // after the last line's end
  QByteArrayList names;
  for (const QByteArray& line : lines) {
    EXPECT_TRUE(line.endsWith('\r')) << line.toStdString();  // no bare line feed
    names << line.left(line.indexOf(':'));
  }
  // The whole list is compared, names and order, so an extra header anywhere fails the test. The
  // stray "Bcc" and "X-Injected" texts may survive only inside the values of From and To, as the
  // next two checks spell out.
  EXPECT_EQ(names, QByteArrayList({"Date", "From", "To", "Subject", "MIME-Version", "Content-Type"}));
  EXPECT_TRUE(head.contains("\r\nFrom: <shop@example.comBcc: spy@example.com>\r\n"));
  EXPECT_TRUE(head.contains("\r\nTo: <boss@example.comX-Injected: 1>, <sales@example.com>\r\n"));
  EXPECT_TRUE(HasMailControlCharacter(QStringLiteral("a@b.c\n")));
  EXPECT_TRUE(HasMailControlCharacter(QStringLiteral("a@b.c\t")));
  EXPECT_FALSE(HasMailControlCharacter(QStringLiteral("张三 <a@b.c>")));
}

// A server that offers no STARTTLS, or refuses it, never sees the password: no AUTH, no mail,
// and the sender is told. The same server still takes a mail that needs no login.
TEST(MailTest, NoPasswordWithoutTls) {
  const MailMessage m{QStringLiteral("a@b.com"), {QStringLiteral("a@b.com")}, QStringLiteral("t"), QStringLiteral("b"), {}};
  for (SmtpTls tls : {SmtpTls::None, SmtpTls::RefusesStartTls}) {
    // Both spellings lead to a connection that starts in plain text, so encryption depends on
    // STARTTLS. With the two kinds of server this makes four runs, each on a fresh server.
    for (const char* form : {"127.0.0.1:%1", "smtp://127.0.0.1:%1"}) {
      TinySmtpServer srv(true, tls);
      const MailResult r =
          SendMail({QString::fromLatin1(form).arg(srv.port()), QStringLiteral("a@b.com"), QStringLiteral("secret")}, m);
      srv.finish();
      EXPECT_FALSE(r.ok) << form;
      EXPECT_EQ(r.error, QStringLiteral("邮件服务器不支持加密连接，未发送。")) << form;
      for (const QByteArray& c : srv.commands) {
        EXPECT_FALSE(c.toUpper().startsWith("AUTH")) << form;
        // Looks for the password in any command, not just in one that begins with AUTH. It would
        // show up inside a PLAIN token too: the zero byte, the 7-character account and the second
        // zero byte make 9 bytes, a multiple of 3, so the password's own base64 would appear there
        // unchanged.
        EXPECT_FALSE(c.contains(QByteArray("secret").toBase64())) << form;
      }
      EXPECT_TRUE(srv.authLine.isEmpty()) << form;
      EXPECT_TRUE(srv.mailFrom.isEmpty()) << form;
      EXPECT_TRUE(srv.data.isEmpty()) << form;
    }
  }
  // With neither account nor password given there is nothing to protect, so the mail goes out
  // unencrypted and without AUTH.
  TinySmtpServer relay;
  const MailResult r = SendMail({relay.server()}, m);
  relay.finish();
  EXPECT_TRUE(r.ok) << r.error.toStdString();
  EXPECT_TRUE(relay.authLine.isEmpty());
  EXPECT_FALSE(relay.data.isEmpty());
}

TEST(MailTest, FailuresAreReportedInChinese) {
  {
    // This server offers STARTTLS and its certificate is vouched for, so the login is the only
    // step left to fail.
    TinySmtpServer srv(false, SmtpTls::StartTls);
    const MailResult r = SendMail({srv.server(), QStringLiteral("a@b.com"), QStringLiteral("wrong"), 30, srv.caFile()},
                                  {QStringLiteral("a@b.com"), {QStringLiteral("a@b.com")}, QStringLiteral("t"), QStringLiteral("b"), {}});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("邮箱登录失败，请检查邮箱地址和邮箱授权密码。"));
  }
  {
    // A certificate the client does not trust: the password is not sent either.
    TinySmtpServer srv(true, SmtpTls::StartTls);
    // The same call as above but without the authority file, so the failure comes from the
    // certificate check, before any login.
    const MailResult r = SendMail({srv.server(), QStringLiteral("a@b.com"), QStringLiteral("pw"), 30},
                                  {QStringLiteral("a@b.com"), {QStringLiteral("a@b.com")}, QStringLiteral("t"), QStringLiteral("b"), {}});
    srv.finish();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("与SMTP邮件服务器建立加密连接失败。"));
    EXPECT_TRUE(srv.authLine.isEmpty());
  }
  int port = 0;
  { TinySmtpServer closed; port = closed.port(); }  // a port nobody listens on any more
  const MailResult r = SendMail({QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("a@b.com"), QStringLiteral("x"), 5},
                                {QStringLiteral("a@b.com"), {QStringLiteral("a@b.com")}, QStringLiteral("t"), QStringLiteral("b"), {}});
  EXPECT_FALSE(r.ok);
  // Only some text is required here; the wording for an unreachable server is left open.
  EXPECT_FALSE(r.error.isEmpty());
  const MailResult missing = SendMail({QStringLiteral("smtp.example.com")},
                                      {QStringLiteral("a@b.com"), {QStringLiteral("a@b.com")}, QStringLiteral("t"), QStringLiteral("b"),
                                       {QStringLiteral("/nonexistent/file.xlsx")}});
  EXPECT_FALSE(missing.ok);
  // The error must be about the attachment, although the server named is not a test server: an
  // unreadable file is reported ahead of any connection result.
  EXPECT_TRUE(missing.error.startsWith(QStringLiteral("无法读取邮件附件")));
}

TEST(MailTest, ServerTextChoosesTransport) {
  // A bare host gets implicit TLS on port 465, and an explicit port 465 does too, while another
  // port such as 587 selects plain smtp. A written scheme wins: smtp without a port gets 25, and
  // smtps keeps its own port 2465. The flag means TLS from the first byte, so false does not rule
  // out a later STARTTLS.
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

// The settings window's own mail servers are trusted through the installation's authority file.
void TrustForMail(const TinySmtpServer& srv) {
  const QString target = ProgramPath(QStringLiteral("settings/mailca.pem"));
  QDir().mkpath(QFileInfo(target).absolutePath());
  // QFile::copy does not overwrite, so the file left by an earlier call has to go first. The file
  // holds one server's authority at a time, so this must run again for each new server before mail
  // is sent to it.
  QFile::remove(target);
  ASSERT_TRUE(QFile::copy(srv.caFile(), target));
}

TEST(MailTest, SettingsTestMailUsesThePageAndReportsTheOutcome) {
  TestDb db;
  Session().clear();
  // The role that may send test mails; the last test shows role 100002 being turned away.
  Session().CurRoleSn = QStringLiteral("100001");
  TF_Xtcs form;
  form.FormActivate();
  // Sets a field on the open page without saving. The name must belong to a QLineEdit, because the
  // cast result is used directly.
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
    TinySmtpServer srv(true, SmtpTls::StartTls);
    TrustForMail(srv);
    setText("tsmtp", srv.server());
    DialogScript s;
    form.btnEmailClick();
    srv.finish();
    EXPECT_EQ(s.lastText(), QStringLiteral("邮件发送成功！"));
    ASSERT_EQ(srv.rcpt.size(), 1);
    // The test mail goes to the mailbox entered on the page itself.
    EXPECT_EQ(srv.rcpt.front(), QByteArray("<boss@example.com>"));
  }
  {
    TinySmtpServer refusing(false, SmtpTls::StartTls);
    TrustForMail(refusing);
    setText("tsmtp", refusing.server());
    DialogScript s;
    form.btnEmailClick();
    // Only the beginning is compared, as the reason for the failure may follow it.
    EXPECT_TRUE(s.lastText().startsWith(QStringLiteral("邮件发送失败！")));
  }
  EXPECT_TRUE(Session().EditMode.isEmpty());
  // Nothing of it was saved.
  EXPECT_EQ(QueryScalar(QStringLiteral("select ifnull(e_email,'') from tzb_email")), QString());
  // The session is shared by the whole test program, so the role set here must not reach later
  // tests.
  Session().clear();
}

// The stored password is never put into the window; it goes only to the server it was stored
// for. Another server needs it typed again, and only the administrator sends a test mail.
TEST(MailTest, StoredPasswordStaysWithItsServer) {
  TestDb db;
  Session().clear();
  Session().CurRoleSn = QStringLiteral("100001");
  // Lives through the whole test because the password is stored for this server's address, port
  // included, and is later sent to it.
  TinySmtpServer first(true, SmtpTls::StartTls);
  {
    SettingsPage p = LoadSettingsPage();
    p.set(QStringLiteral("comLx"), 1);
    p.set(QStringLiteral("temail"), QStringLiteral("boss@example.com"));
    p.set(QStringLiteral("tsmtp"), first.server());
    p.set(QStringLiteral("tsqpwd"), QStringLiteral("stored-code"));
    DialogScript s;
    ASSERT_TRUE(SaveSettingsPage(p));
  }
  TF_Xtcs form;
  form.FormActivate();
  auto* pwd = qobject_cast<QLineEdit*>(form.control(QStringLiteral("tsqpwd")));
  EXPECT_TRUE(pwd->text().isEmpty());
  {
    // Same server, nothing typed: the stored password is used.
    TrustForMail(first);
    DialogScript s;
    form.btnEmailClick();
    first.finish();
    EXPECT_EQ(s.lastText(), QStringLiteral("邮件发送成功！"));
    // The window's field was empty, yet the login carries the stored password: 1 + 16 + 1 + 11 =
    // 29 bytes.
    EXPECT_EQ(QByteArray::fromBase64(first.authLine.split(' ').last()), QByteArray("\0boss@example.com\0stored-code", 29));
  }
  TinySmtpServer other(true, SmtpTls::StartTls);
  // The new server's certificate is made acceptable as well, so a refusal below cannot be put down
  // to the encryption.
  TrustForMail(other);
  qobject_cast<QLineEdit*>(form.control(QStringLiteral("tsmtp")))->setText(other.server());
  {
    DialogScript s;
    form.btnEmailClick();
    EXPECT_EQ(s.lastText(), QStringLiteral("SMTP邮件服务器已更改，请重新输入邮箱授权密码！"));
    // Saving the changed server without a password is refused as well.
    SettingsPage p = form.page();
    EXPECT_FALSE(SaveSettingsPage(p));
    EXPECT_EQ(s.lastText(), QStringLiteral("SMTP邮件服务器已更改，请重新输入邮箱授权密码！"));
  }
  // A password is now typed in, which removes the earlier obstacle and leaves the role as the
  // reason for the refusal.
  Session().CurRoleSn = QStringLiteral("100002");
  pwd->setText(QStringLiteral("typed-code"));
  {
    DialogScript s;
    form.btnEmailClick();
    EXPECT_EQ(s.lastText(), QStringLiteral("您没有权限进行发送测试邮件！"));
  }
  other.finish();
  // The refused clicks stopped before a single SMTP command was sent, so the other server learned
  // nothing.
  EXPECT_TRUE(other.commands.isEmpty());
  Session().clear();
}

}  // namespace
