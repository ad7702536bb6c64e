#pragma once
// Operator passwords. Every password that is stored or checked is first normalised
// (blanks around it removed, then SanitizeName), so the login, the screen lock, the
// password change and the operator form all compare the same text.
//
// Stored form (tzb_admin.a_pwd): empty = no password; otherwise a salted PBKDF2-HMAC-SHA256
// hash. Two spellings exist, chosen by the room the column gives:
//   "pbkdf2$<iterations>$<salt>$<hash>"   (16-byte salt, 32-byte hash, base64 without '=')
//   "$p$<salt><hash>"                     (9-byte salt, 12-byte hash, 120000 iterations)
// for a column of 32 characters. Both are told from a legacy plain value by the ASCII '$',
// which a normalised password never holds (SanitizeName turns it into a full-width sign).
#include <QString>

QString NormalizePassword(const QString& typed);

// The stored form of an already normalised password ("" for "").
QString HashPassword(const QString& normalized);
QString HashPassword(const QString& normalized, int columnLength);
bool IsPasswordHash(const QString& stored);
// Whether the normalised input matches a stored value (empty, hash or legacy plain).
bool VerifyPassword(const QString& normalized, const QString& stored);

// Checks a typed password against the stored one of the operator named `name`. False when
// no such operator exists or when he is disabled (the caller never tells the cases apart):
// the login of both programs, the screen lock and the supervisor's consent all ask here. A legacy plain value
// that matches is rewritten at once as its hash.
bool CheckOperatorPassword(const QString& name, const QString& typed);
// Stores a new typed password for the operator (empty removes the password).
void SetOperatorPassword(const QString& name, const QString& typed);
// Replaces every operator password still stored in the clear (a database of an older
// version) by its salted hash, all in one transaction; run at every start of both programs,
// so no such password waits for its operator's next login. Returns how many were replaced.
int HashClearTextPasswords();
// Whether the operator exists and has no password.
bool OperatorHasEmptyPassword(const QString& name);
