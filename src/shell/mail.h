#pragma once
// Sending e-mail over SMTP (libcurl): the settings form's test mail and the daily report
// mail use the same transport.
//
// The server text is "host", "host:port" or a URL ("smtp://host:587", "smtps://host").
// Without a port the mail goes through SMTPS on 465, which the public providers offer; on
// port 465 SMTPS is used, on any other port plain SMTP upgraded with STARTTLS whenever the
// server offers it. The password is handed to libcurl only and never logged or shown.
#include <QString>
#include <QStringList>

struct SmtpAccount {
  QString server;    // see above
  QString user;      // login name, normally the full address
  QString password;  // the mailbox's authorisation password ("" = no login)
  int timeoutSeconds = 30;
};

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

// The whole RFC 5322 message as sent (exposed for tests of the encoding).
QByteArray BuildMailText(const MailMessage& m);

// Sends the message; blocks until the server accepted it or the sending failed.
MailResult SendMail(const SmtpAccount& account, const MailMessage& message);

// The URL libcurl is given for a server text, and whether it is implicit TLS.
QString SmtpUrl(const QString& server, bool* implicitTls = nullptr);
