#pragma once
// Secrets kept in the database (the mailbox authorisation password) are stored encrypted
// with AES-256-GCM under a key that lives outside the database file, in
// <program folder>/settings/secret.key (32 random bytes, created on first use, owner-only).
// A copied database file alone therefore does not give the secret away.
//
// Stored form: "$s1$" followed by the packed bytes (length, nonce, tag, cipher text), 14 bits
// per character in the CJK block from U+4E00, so a 32-character password still fits a column
// of 64 characters. Any other stored text is a legacy value in the clear: it is accepted as
// it is and protected at the next save.
//
// The purpose text ("tzb_email.e_sqpwd") is bound into the tag: a protected value moved into
// another column does not decrypt.
#include <QString>

// Whether the text is a protected value (as opposed to a legacy value in the clear).
bool IsProtectedSecret(const QString& stored);

// The protected form of a secret; "" for "". Raises AppError when the result would not fit
// maxChars characters or when the key file cannot be made.
QString ProtectSecret(const QString& plain, const QString& purpose, int maxChars = 64);

// The secret behind a stored value: a protected value is decrypted, a legacy value in the
// clear is returned as it is. False (and *plain emptied) when a protected value cannot be
// decrypted (key file replaced or lost, value altered).
bool RevealSecret(const QString& stored, const QString& purpose, QString* plain);

// Where the key is kept.
QString SecretKeyPath();

// The payment merchant key (tzb_xtcs.cs_key) is kept the same way; the settings window only
// carries its stored form through a save.
inline const QString kPayKeySecretPurpose = QStringLiteral("tzb_xtcs.cs_key");

// The form in which a carried secret is written back: a protected value as it is, a value in
// the clear protected (AppError when it cannot be).
QString StoredSecretForm(const QString& carried, const QString& purpose, int maxChars = 64);

// The payment merchant key in the clear, for the scan-to-pay requests only (never log or show
// it). A key still stored in the clear is protected in the database on this first reading.
// "" when none is set or when the stored value cannot be decrypted.
QString PayMerchantKey();

// The shared mailbox's password is kept in an INI file beside the program (settings/
// sharedmail.ini, key "password"), the same way, under this purpose.
inline const QString kSharedMailSecretPurpose = QStringLiteral("sharedmail.password");

// The secret under `key` of an INI settings file, in the clear. One found there in the clear
// (as an installer or an older version writes it) is accepted and written back protected;
// when it cannot be protected now it stays as it is until the next reading. False (and
// *plain emptied) when a protected value cannot be decrypted.
bool RevealAndProtectSetting(const QString& iniFile, const QString& key, const QString& purpose, QString* plain);

// Protects the secrets still stored in the clear (merchant key, mail password, FTP password,
// the shared mailbox's password) in place;
// run after each login so an old database does not keep them readable. A secret that cannot
// be protected (no key file can be made) stays as it is until the next try.
void ProtectLegacySecrets();
