#pragma once
// The FTP server that shares contract attachments between workplaces (tzb_ftpcs, one row),
// and the transfers on libcurl: binary, passive, explicit TLS whenever the server offers it
// and always before a password is sent, time-outs on the connection and the transfer. The
// address is built from escaped parts; the password is never logged or shown.
#include <QString>

// Purpose bound into the protected password (see shell/secrets.h).
inline const QString kFtpSecretPurpose = QStringLiteral("tzb_ftpcs.ftp_pwd");
inline const QString kFtpFailed = QStringLiteral("FTP连接失败！");

struct TFtpSettings {
  QString host, user, password, port, folder;  // password in the clear (never stored so)
  QString caFile;  // authority to check the server's certificate against ("": the system's)
  int timeoutSeconds = 20;
  bool enabled() const { return !host.trimmed().isEmpty(); }
};

// The authorities a private server's certificate is checked against: the file
// settings/ftpca.pem under the program folder when it exists, else "" (the system's store).
QString FtpAuthorityFile();

// The first row of tzb_ftpcs (all empty without one), the password revealed.
TFtpSettings ReadFtpSettings();
// Replaces the row with the trimmed values, the password protected (AppError when it cannot be).
void SaveFtpSettings(const TFtpSettings& s);

enum class FtpOutcome { Done, NotConnected, Failed };
// Uploads the local file under remoteName into the server folder, replacing a file of that
// name. NotConnected: no connection, login or folder (nothing transferred).
FtpOutcome FtpUpload(const TFtpSettings& s, const QString& localFile, const QString& remoteName);
// Downloads remoteName into a temporary file beside localFile and renames it over localFile
// only when complete; on any failure localFile stays as it was.
FtpOutcome FtpDownload(const TFtpSettings& s, const QString& remoteName, const QString& localFile);
