#include "salesext/htglftp.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <curl/curl.h>
#include <mutex>

#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/rights.h"
#include "platform/apperror.h"
#include "shell/secrets.h"

namespace htglftp_detail {

void FtpGlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The server address with the folder and file name escaped; "" when the host or port cannot
// make a sound address (a host is a name or an IPv4 address, nothing that reshapes the URL).
QByteArray FtpUrl(const TFtpSettings& s, const QString& remoteName) {
  static const QRegularExpression kHost(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$"));
  const QString host = s.host.trimmed();
  if (!kHost.match(host).hasMatch()) return {};
  bool ok = false;
  const int port = s.port.trimmed().isEmpty() ? 21 : s.port.trimmed().toInt(&ok);
  if (!s.port.trimmed().isEmpty() && (!ok || port < 1 || port > 65535)) return {};
  QByteArray url = "ftp://" + host.toLatin1() + ":" + QByteArray::number(port) + "/";
  const QString folder = s.folder.trimmed();
  if (!folder.isEmpty()) url += QUrl::toPercentEncoding(folder) + "/";
  return url + QUrl::toPercentEncoding(remoteName);
}

struct TFtpRead {
  QFile* file;
};
size_t FtpReadChunk(char* buf, size_t size, size_t n, void* user) {
  const qint64 got = static_cast<TFtpRead*>(user)->file->read(buf, qint64(size * n));
  return got < 0 ? CURL_READFUNC_ABORT : size_t(got);
}
size_t FtpWriteChunk(char* buf, size_t size, size_t n, void* user) {
  const qint64 put = static_cast<QSaveFile*>(user)->write(buf, qint64(size * n));
  return put < 0 ? 0 : size_t(put);
}

// What a command without a transfer gives back (the size it reports as header lines).
size_t FtpDiscard(char*, size_t size, size_t n, void*) { return size * n; }
void QuietNoBody(CURL* curl) {
  curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &FtpDiscard);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &FtpDiscard);
}

// Failures before any file command (address, connection, TLS, login, folder).
bool BeforeTransfer(CURLcode rc) {
  switch (rc) {
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_PARTIAL_FILE:
    case CURLE_WRITE_ERROR:
    case CURLE_READ_ERROR:
    case CURLE_UPLOAD_FAILED:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_ABORTED_BY_CALLBACK: return false;
    default: return true;
  }
}

// Failures that leave the server untouched: no address, connection, TLS or login.
bool NothingStored(CURLcode rc) {
  switch (rc) {
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_LOGIN_DENIED:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_REMOTE_ACCESS_DENIED: return true;
    default: return false;
  }
}

// A name the transfers take: a plain file name inside the configured folder. A separator or
// ".." would reach another folder of the server (libcurl walks the path with CWD).
bool SoundRemoteName(const QString& name) {
  if (name.trimmed().isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(QLatin1String("..")))
    return false;
  for (QChar c : name)
    if (c.unicode() < 0x20) return false;  // CR/LF would end the FTP command early
  return true;
}

// One transfer on a fresh handle: options common to both directions, then perform.
CURLcode FtpPerform(const TFtpSettings& s, const QByteArray& url, const std::function<void(CURL*)>& direction,
                    const std::function<void(CURL*)>& afterwards = {}) {
  FtpGlobalInit();
  CURL* curl = curl_easy_init();
  if (!curl) return CURLE_FAILED_INIT;
  const QByteArray user = s.user.toUtf8();
  const QByteArray pwd = s.password.toUtf8();
  const QByteArray ca = QFile::encodeName(s.caFile);
  curl_easy_setopt(curl, CURLOPT_URL, url.constData());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(curl, CURLOPT_IPRESOLVE, long(CURL_IPRESOLVE_V4));
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  // TLS whenever the server offers it; a password only ever goes over TLS, so a server that
  // offers none gets no login.
  curl_easy_setopt(curl, CURLOPT_USE_SSL, long(pwd.isEmpty() ? CURLUSESSL_TRY : CURLUSESSL_ALL));
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!ca.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
  curl_easy_setopt(curl, CURLOPT_USERNAME, user.isEmpty() ? "anonymous" : user.constData());
  curl_easy_setopt(curl, CURLOPT_PASSWORD, pwd.constData());
  curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);  // binary (image) type
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(s.timeoutSeconds));
  curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(s.timeoutSeconds));
  // A stalled transfer ends; a long but moving one is left to finish.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(s.timeoutSeconds));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
  direction(curl);
  const CURLcode rc = curl_easy_perform(curl);
  if (afterwards) afterwards(curl);
  curl_easy_cleanup(curl);  // sends QUIT on a connection that was opened
  return rc;
}

// The size the server gives for a file of the folder (SIZE), -1 when it gives none.
qint64 FtpRemoteSize(const TFtpSettings& s, const QString& remoteName, CURLcode* rc) {
  curl_off_t size = -1;
  *rc = FtpPerform(
      s, FtpUrl(s, remoteName), [](CURL* curl) { QuietNoBody(curl); },  // SIZE, no transfer
      [&](CURL* curl) { curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size); });
  return *rc == CURLE_OK ? qint64(size) : -1;
}

// Commands on the folder itself, without a transfer (a rename, a delete).
CURLcode FtpCommands(const TFtpSettings& s, const QStringList& commands) {
  QByteArray folderUrl = FtpUrl(s, QStringLiteral("x"));
  folderUrl.chop(1);  // the folder's address ends in "/"
  std::vector<QByteArray> texts;
  for (const QString& c : commands) texts.push_back(c.toUtf8());
  curl_slist* list = nullptr;
  for (const QByteArray& t : texts) list = curl_slist_append(list, t.constData());
  const CURLcode rc = FtpPerform(s, folderUrl, [&](CURL* curl) {
    QuietNoBody(curl);
    curl_easy_setopt(curl, CURLOPT_POSTQUOTE, list);
  });
  curl_slist_free_all(list);
  return rc;
}

}  // namespace htglftp_detail

using namespace htglftp_detail;

QString FtpAuthorityFile() {
  const QString f = ProgramDir() + QStringLiteral("/settings/ftpca.pem");
  return QFile::exists(f) ? f : QString();
}

TFtpSettings ReadFtpSettings() {
  TFtpSettings s;
  TQuery q;
  OpenQuery(q, QStringLiteral("select ftp_ip, ftp_user, ftp_pwd, ftp_port, ftp_folder from tzb_ftpcs order by id limit 1"));
  if (q.eof()) return s;
  s.host = q.text(QStringLiteral("ftp_ip"));
  s.user = q.text(QStringLiteral("ftp_user"));
  s.port = q.text(QStringLiteral("ftp_port"));
  s.folder = q.text(QStringLiteral("ftp_folder"));
  s.caFile = FtpAuthorityFile();
  // A value in the clear from an older database is read as it is.
  if (!RevealSecret(q.text(QStringLiteral("ftp_pwd")), kFtpSecretPurpose, &s.password)) s.password.clear();
  return s;
}

void SaveFtpSettings(const TFtpSettings& s) {
  const QString pwd = ProtectSecret(s.password.trimmed(), kFtpSecretPurpose, 32);
  Transaction tx;
  // The contracts window's right: the server and its password carry every contract's files.
  RefuseWithoutMenuRight(QStringLiteral("rcgl"), 3, QStringLiteral("合同管理！"));
  ExecSql(QStringLiteral("delete from tzb_ftpcs"));
  ExecSql(QStringLiteral("insert into tzb_ftpcs (ftp_ip, ftp_user, ftp_pwd, ftp_port, ftp_folder) values (?,?,?,?,?)"),
          {s.host.trimmed(), s.user.trimmed(), pwd, s.port.trimmed(), s.folder.trimmed()});
  tx.commit();
}

namespace {

// One try of an upload: the file goes to a temporary name in the folder, its size on the
// server is compared with the local file's, and only a whole copy is renamed over the stored
// name, so that a cut transfer never replaces the server copy that was there.
FtpOutcome UploadOnce(const TFtpSettings& s, QFile& file, const QString& remoteName) {
  // A short name of its own: the stored name with a suffix would pass the server's longest
  // name for a name that is itself still stored fine.
  const QString temporary =
      QStringLiteral("qwup-%1.part").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
  if (!file.seek(0)) return FtpOutcome::Failed;
  TFtpRead reader{&file};
  CURLcode rc = FtpPerform(s, FtpUrl(s, temporary), [&](CURL* curl) {
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &FtpReadChunk);
    curl_easy_setopt(curl, CURLOPT_READDATA, &reader);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
  });
  if (rc == CURLE_OK && FtpRemoteSize(s, temporary, &rc) == file.size() &&
      FtpCommands(s, {QStringLiteral("RNFR ") + temporary, QStringLiteral("RNTO ") + remoteName}) == CURLE_OK)
    return FtpOutcome::Done;
  // What is left of the cut copy goes, also after a connection that broke in the middle of
  // the file; only where no connection or login came about was nothing stored.
  if (!NothingStored(rc)) FtpCommands(s, {QStringLiteral("DELE ") + temporary});
  return rc != CURLE_OK && BeforeTransfer(rc) ? FtpOutcome::NotConnected : FtpOutcome::Failed;
}

}  // namespace

FtpOutcome FtpUpload(const TFtpSettings& s, const QString& localFile, const QString& remoteName) {
  if (!SoundRemoteName(remoteName)) return FtpOutcome::Failed;
  if (FtpUrl(s, remoteName).isEmpty()) return FtpOutcome::NotConnected;
  QFile file(localFile);
  if (!file.open(QIODevice::ReadOnly)) return FtpOutcome::Failed;
  // A transfer that breaks or comes back short is tried once more.
  FtpOutcome o = UploadOnce(s, file, remoteName);
  if (o != FtpOutcome::Done) o = UploadOnce(s, file, remoteName);
  return o;
}

FtpOutcome FtpDownload(const TFtpSettings& s, const QString& remoteName, const QString& localFile) {
  if (!SoundRemoteName(remoteName)) return FtpOutcome::Failed;
  const QByteArray url = FtpUrl(s, remoteName);
  if (url.isEmpty()) return FtpOutcome::NotConnected;
  // The size the server gives for its copy: what a whole download must come to.
  CURLcode sized = CURLE_OK;
  const qint64 expected = FtpRemoteSize(s, remoteName, &sized);
  if (sized != CURLE_OK) return BeforeTransfer(sized) ? FtpOutcome::NotConnected : FtpOutcome::Failed;
  // The local copy is replaced only by a complete download.
  QSaveFile out(localFile);
  if (!out.open(QIODevice::WriteOnly)) return FtpOutcome::Failed;
  const CURLcode rc = FtpPerform(s, url, [&](CURL* curl) {
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &FtpWriteChunk);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out);
    // The file ends where the data channel ends, not at a size the server states: a stated
    // size cuts the copy to it, and the comparison below would then pass a short copy.
    curl_easy_setopt(curl, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
  });
  if (rc != CURLE_OK) {
    out.cancelWriting();
    return BeforeTransfer(rc) ? FtpOutcome::NotConnected : FtpOutcome::Failed;
  }
  // A short copy is dropped (the local copy stays as it was) and reported as a failure.
  if (expected < 0 || out.size() != expected) {
    out.cancelWriting();
    return FtpOutcome::Failed;
  }
  return out.commit() ? FtpOutcome::Done : FtpOutcome::Failed;
}
