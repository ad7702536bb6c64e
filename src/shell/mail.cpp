/*
 * Turns a mail and an account into one SMTP transfer by libcurl. SendMail first refuses what
 * cannot be sent, then has SmtpUrl choose address and encryption and BuildMailText compose the
 * whole message in memory; libcurl pulls that text piece by piece through ReadBody. Headers and
 * envelope both take their addresses through AddressOnly, so the two agree. A failed transfer
 * comes back as a Chinese sentence chosen by Reason from libcurl's code. Nothing is kept between
 * calls except libcurl's one-time global setup.
 */
#include "shell/mail.h"

#include "base/progdir.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>
#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace {

// Printable ASCII goes out as it stands; a single character outside 32 to 126 sends the whole text
// as base64 of its UTF-8, so "日报" becomes "=?UTF-8?B?5pel5oql?=". A line break counts as outside,
// so a subject cannot begin a new header.
QByteArray EncodedWord(const QString& text) {
  bool ascii = true;
  for (QChar c : text)
    if (c.unicode() > 126 || c.unicode() < 32) ascii = false;
  if (ascii) return text.toLatin1();
  return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

// Cuts the base64 into lines of 76 characters, the MIME limit: 100 bytes give 136 characters, a
// line of 76 and one of 60. Empty data gives no line at all.
QByteArray Wrapped64(const QByteArray& data) {
  const QByteArray b = data.toBase64();
  QByteArray out;
  for (qsizetype i = 0; i < b.size(); i += 76) out += b.mid(i, 76) + "\r\n";
  return out;
}

bool IsMailControl(QChar c) {
  return c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
         c.category() == QChar::Separator_Paragraph;
}

// Control characters go first, then the part between the first '<' and the last '>' is taken:
// "Boss <abc>" gives "abc". Text without such a pair is used whole, trimmed.
QByteArray AddressOnly(const QString& a) {
  QString s = a;
  s.removeIf(IsMailControl);
  s = s.trimmed();
  const int lt = s.indexOf(u'<'), gt = s.lastIndexOf(u'>');
  if (lt >= 0 && gt > lt) s = s.mid(lt + 1, gt - lt - 1);
  return s.trimmed().toUtf8();
}

struct ReadState {
  QByteArray data;
  qsizetype pos = 0;
};

// Returning 0 tells libcurl that the body has ended. pos never passes the size, so left cannot
// wrap: 20000 bytes with room for 16384 a call go as 16384, 3616, then 0.
size_t ReadBody(char* buf, size_t size, size_t n, void* user) {
  auto* st = static_cast<ReadState*>(user);
  const size_t room = size * n;
  const size_t left = size_t(st->data.size() - st->pos);
  const size_t take = left < room ? left : room;
  memcpy(buf, st->data.constData() + st->pos, take);
  st->pos += qsizetype(take);
  return take;
}

QString Reason(CURLcode rc) {
  switch (rc) {
    case CURLE_LOGIN_DENIED:
      return QStringLiteral("邮箱登录失败，请检查邮箱地址和邮箱授权密码。");
    case CURLE_COULDNT_RESOLVE_HOST:
      return QStringLiteral("找不到SMTP邮件服务器，请检查服务器名称和网络连接。");
    case CURLE_COULDNT_CONNECT:
      return QStringLiteral("无法连接SMTP邮件服务器，请检查服务器名称、端口和网络连接。");
    case CURLE_OPERATION_TIMEDOUT:
      return QStringLiteral("连接SMTP邮件服务器超时。");
    case CURLE_USE_SSL_FAILED:
      return kMailNeedsTls;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
      return QStringLiteral("与SMTP邮件服务器建立加密连接失败。");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
      return QStringLiteral("与SMTP邮件服务器的连接中断。");
    case CURLE_READ_ERROR:
      return QStringLiteral("无法读取邮件附件。");
    default:
      return QStringLiteral("邮件服务器拒绝了邮件（%1）。").arg(QString::fromUtf8(curl_easy_strerror(rc)));
  }
}

// curl_global_init has to come before the first handle; call_once also holds back a second thread
// until it is done.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

QString MailAuthorityFile() {
  const QString f = ProgramPath(QStringLiteral("settings/mailca.pem"));
  return QFileInfo(f).isFile() ? f : QString();
}

QString SmtpUrl(const QString& server, bool* implicitTls) {
  QString s = server.trimmed();
  QString scheme;
  if (s.startsWith(QStringLiteral("smtps://"), Qt::CaseInsensitive)) {
    scheme = QStringLiteral("smtps");
    s = s.mid(8);
  } else if (s.startsWith(QStringLiteral("smtp://"), Qt::CaseInsensitive)) {
    scheme = QStringLiteral("smtp");
    s = s.mid(7);
  }
  while (s.endsWith(u'/')) s.chop(1);
  QString host = s;
  int port = 0;
  const int colon = s.lastIndexOf(u':');
  // Text after the last colon counts as a port only when it is a number; otherwise it stays part
  // of the host.
  if (colon > 0) {
    bool ok = false;
    const int p = s.mid(colon + 1).toInt(&ok);
    if (ok) {
      host = s.left(colon);
      port = p;
    }
  }
  if (scheme.isEmpty()) scheme = (port == 0 || port == 465) ? QStringLiteral("smtps") : QStringLiteral("smtp");
  if (port == 0) port = scheme == QStringLiteral("smtps") ? 465 : 25;
  if (implicitTls) *implicitTls = scheme == QStringLiteral("smtps");
  return QStringLiteral("%1://%2:%3").arg(scheme, host).arg(port);
}

bool HasMailControlCharacter(const QString& text) { return std::any_of(text.begin(), text.end(), IsMailControl); }

QByteArray BuildMailText(const MailMessage& m) {
  // Base64 has neither '-' nor '_', so no encoded part can contain the boundary and end early.
  const QByteArray boundary =
      "=_qw_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
  QByteArray out;
  out += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
  out += "From: <" + AddressOnly(m.from) + ">\r\n";
  QByteArrayList to;
  for (const QString& r : m.to) to << "<" + AddressOnly(r) + ">";
  out += "To: " + to.join(", ") + "\r\n";
  out += "Subject: " + EncodedWord(m.subject) + "\r\n";
  out += "MIME-Version: 1.0\r\n";
  out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  out += "--" + boundary + "\r\n";
  out += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
  out += Wrapped64(m.body.toUtf8());
  for (const QString& path : m.attachments) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) continue;  // SendMail checks the files beforehand
    const QString name = QFileInfo(path).fileName();
    out += "--" + boundary + "\r\n";
    out += "Content-Type: application/octet-stream; name=\"" + EncodedWord(name) + "\"\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; filename=\"" + EncodedWord(name) + "\"\r\n\r\n";
    out += Wrapped64(f.readAll());
  }
  out += "--" + boundary + "--\r\n";
  return out;
}

MailResult SendMail(const SmtpAccount& account, const MailMessage& message) {
  MailResult res;
  if (account.server.trimmed().isEmpty()) {
    res.error = QStringLiteral("没有设置SMTP邮件服务器。");
    return res;
  }
  if (message.to.isEmpty()) {
    res.error = QStringLiteral("没有收件人邮箱地址。");
    return res;
  }
  for (const QString& path : message.attachments) {
    if (!QFileInfo(path).isReadable()) {
      res.error = QStringLiteral("无法读取邮件附件：") + QFileInfo(path).fileName();
      return res;
    }
  }
  GlobalInit();
  CURL* curl = curl_easy_init();
  if (!curl) {
    res.error = QStringLiteral("无法初始化邮件发送。");
    return res;
  }
  bool implicitTls = false;
  const QByteArray url = SmtpUrl(account.server, &implicitTls).toUtf8();
  const QByteArray user = account.user.toUtf8();
  const QByteArray pwd = account.password.toUtf8();
  const QByteArray ca = QFile::encodeName(account.caFile.isEmpty() ? MailAuthorityFile() : account.caFile);
  const QByteArray from = "<" + AddressOnly(message.from) + ">";
  ReadState body{BuildMailText(message), 0};
  curl_slist* rcpt = nullptr;
  // libcurl copies the strings set below but neither this list nor the ReadState, so both must
  // live until curl_easy_perform has returned; the list is then freed by hand.
  for (const QString& r : message.to) rcpt = curl_slist_append(rcpt, ("<" + AddressOnly(r) + ">").constData());

  curl_easy_setopt(curl, CURLOPT_URL, url.constData());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  // Implicit TLS (smtps) always encrypts. On plain SMTP a login requires STARTTLS, which must
  // succeed before anything else is said: a server without it gets no AUTH and no mail. A mail
  // without a login is encrypted whenever the server offers it.
  curl_easy_setopt(curl, CURLOPT_USE_SSL, long(implicitTls || !pwd.isEmpty() ? CURLUSESSL_ALL : CURLUSESSL_TRY));
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!ca.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
  // The password alone decides about a login: a user name without one is not handed over.
  if (!pwd.isEmpty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, pwd.constData());
  }
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadBody);
  curl_easy_setopt(curl, CURLOPT_READDATA, &body);
  // Makes libcurl send a mail; without it, it would only issue a command such as VRFY.
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(body.data.size()));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(account.timeoutSeconds));
  // The whole transfer gets four times the connection limit: the default of 30 seconds allows 120
  // in all, during which the caller is blocked.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(account.timeoutSeconds * 4));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);

  const CURLcode rc = curl_easy_perform(curl);
  curl_slist_free_all(rcpt);
  curl_easy_cleanup(curl);
  res.ok = rc == CURLE_OK;
  if (!res.ok) res.error = Reason(rc);
  return res;
}
