#pragma once
// Sending e-mail over SMTP (libcurl): the settings form's test mail and the daily report
// mail use the same transport.
//
// The server text is "host", "host:port" or a URL ("smtp://host:587", "smtps://host").
// Without a port the mail goes through SMTPS on 465, which the public providers offer; on
// port 465 SMTPS is used, on any other port SMTP upgraded with STARTTLS. A password is never
// sent unencrypted: with a login the STARTTLS upgrade must succeed, and a server that offers
// none gets no login and no mail. Only a mail without a login may go out unencrypted to a
// server that offers no TLS. The server's certificate is always verified. The password is
// handed to libcurl only and never logged or shown.
#include <QString>
#include <QStringList>

struct SmtpAccount {
  QString server;    // see above
  QString user;      // login name, normally the full address
  QString password;  // the mailbox's authorisation password ("" = no login)
  int timeoutSeconds = 30;
  // Authorities trusted for the server's certificate; empty: MailAuthorityFile().
  QString caFile;
};

// The authorities a private mail server's certificate is checked against: the file
// settings/mailca.pem under the program folder when it exists, else "" (the system's store).
QString MailAuthorityFile();

// The refusal when a password would have to go out unencrypted.
inline const QString kMailNeedsTls = QStringLiteral("邮件服务器不支持加密连接，未发送。");

struct MailMessage {
  QString from;
  QStringList to;
  QString subject;
  QString body;             // plain text
  QStringList attachments;  // file paths
};

struct MailResult {
  bool ok = false;
  QString error;  // Chinese reason for the operator when !ok
};

// Whether a text holds a line break or another control character: never part of an address,
// and in a header it would start a header of its own.
bool HasMailControlCharacter(const QString& text);

// The whole RFC 5322 message as sent (exposed for tests of the encoding). Addresses reach the
// headers and the envelope without any control character, whatever the settings hold.
QByteArray BuildMailText(const MailMessage& m);

// Sends the message; blocks until the server accepted it or the sending failed.
MailResult SendMail(const SmtpAccount& account, const MailMessage& message);

// The URL libcurl is given for a server text, and whether it is implicit TLS.
QString SmtpUrl(const QString& server, bool* implicitTls = nullptr);
