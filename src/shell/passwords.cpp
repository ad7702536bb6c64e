/*
 * Turns typed operator passwords into salted hashes, checks typed text against the stored value
 * and rewrites values still held in the clear. Text passes through NormalizePassword before it is
 * hashed or compared, and the room in the password column decides which of the two hash spellings
 * is written. Checking recognises the spelling by its tag, derives a hash again with the stored
 * salt and compares the bytes. Clear values are replaced either one at a time at a successful
 * login or together by HashClearTextPasswords.
 */
#include "shell/passwords.h"

#include "base/datamodule.h"
#include "base/rights.h"
#include "base/textutil.h"
#include "ledger/schema.h"
#include "platform/apperror.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <vector>
#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace {
// The short spelling does not store this count, so changing it would make every existing "$p$"
// hash fail. The long spelling carries its own count and would go on matching.
constexpr int kIterations = 120000;
constexpr int kLongSalt = 16, kLongHash = 32;
// Both sizes are multiples of three, so base64 needs no padding and the lengths are fixed: 3 tag
// characters + 12 + 16 = 31, which fits a column of 32.
constexpr int kShortSalt = 9, kShortHash = 12;  // 12 + 16 base64 characters
const QString kLongTag = QStringLiteral("pbkdf2$");
const QString kShortTag = QStringLiteral("$p$");
const auto kB64 = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;

// Throws when OpenSSL reports failure, so the zero-filled buffer is never returned as if it were a
// hash.
QByteArray Derive(const QString& normalized, const QByteArray& salt, int iterations, int len) {
  QByteArray pwd = normalized.toUtf8();
  QByteArray out(len, '\0');
  if (PKCS5_PBKDF2_HMAC(pwd.constData(), int(pwd.size()),
                        reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                        iterations, EVP_sha256(), len,
                        reinterpret_cast<unsigned char*>(out.data())) != 1)
    throw AppError(QStringLiteral("密码计算失败！"));
  return out;
}

QByteArray RandomBytes(int n) {
  QByteArray b(n, '\0');
  QRandomGenerator* g = QRandomGenerator::system();
  for (int i = 0; i < n; ++i) b[i] = char(g->bounded(256));
  return b;
}

// The sizes must be compared first, because CRYPTO_memcmp reads the same number of bytes from both
// sides. Its running time does not depend on where the bytes differ.
bool SameBytes(const QByteArray& a, const QByteArray& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

int AdminPwdLength() {
  const TableDesc* t = FindTableDesc(QStringLiteral("tzb_admin"));
  const ColumnDesc* c = t ? t->column(QStringLiteral("a_pwd")) : nullptr;
  // Without a description of the column the length counts as 32, which selects the short spelling.
  return c ? c->length : 32;
}
}  // namespace

QString NormalizePassword(const QString& typed) { return SanitizeName(typed.trimmed()); }

QString HashPassword(const QString& normalized, int columnLength) {
  if (normalized.isEmpty()) return {};
  // The long spelling takes exactly 80 characters with the present count: 7 for the tag, 6 for
  // 120000, 22 for the salt, 43 for the hash and two separators. More digits in the count would
  // need a higher limit here. A length of 0 also selects the long spelling.
  if (columnLength == 0 || columnLength >= 80) {
    QByteArray salt = RandomBytes(kLongSalt);
    QByteArray hash = Derive(normalized, salt, kIterations, kLongHash);
    return kLongTag + QString::number(kIterations) + u'$' + QString::fromLatin1(salt.toBase64(kB64)) +
           u'$' + QString::fromLatin1(hash.toBase64(kB64));
  }
  QByteArray salt = RandomBytes(kShortSalt);
  QByteArray hash = Derive(normalized, salt, kIterations, kShortHash);
  return kShortTag + QString::fromLatin1(salt.toBase64(kB64)) + QString::fromLatin1(hash.toBase64(kB64));
}

QString HashPassword(const QString& normalized) { return HashPassword(normalized, AdminPwdLength()); }

bool IsPasswordHash(const QString& stored) {
  return stored.startsWith(kLongTag) || stored.startsWith(kShortTag);
}

bool VerifyPassword(const QString& normalized, const QString& stored) {
  // An account without a password accepts only empty input, not just any text.
  if (stored.isEmpty()) return normalized.isEmpty();
  if (stored.startsWith(kLongTag)) {
    // Base64 holds no '$', so a well-formed value splits into exactly four parts: tag, count, salt
    // and hash.
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4) return false;
    bool ok = false;
    int iterations = parts[1].toInt(&ok);
    // The count comes from the database; the upper bound keeps a damaged value from blocking the
    // login with an endless derivation.
    if (!ok || iterations < 1 || iterations > 10000000) return false;
    QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1(), kB64);
    QByteArray want = QByteArray::fromBase64(parts[3].toLatin1(), kB64);
    if (salt.isEmpty() || want.isEmpty()) return false;
    return SameBytes(Derive(normalized, salt, iterations, int(want.size())), want);
  }
  if (stored.startsWith(kShortTag)) {
    const QString body = stored.mid(kShortTag.size());
    // There is no separator between salt and hash, so the split rests on position: characters 0 to
    // 11 are the salt, the remaining 16 the hash.
    if (body.size() != 28) return false;
    QByteArray salt = QByteArray::fromBase64(body.left(12).toLatin1(), kB64);
    QByteArray want = QByteArray::fromBase64(body.mid(12).toLatin1(), kB64);
    if (salt.size() != kShortSalt || want.size() != kShortHash) return false;
    return SameBytes(Derive(normalized, salt, kIterations, kShortHash), want);
  }
  // A legacy plain value: the normalised password itself.
  return !normalized.isEmpty() && SameBytes(normalized.toUtf8(), stored.toUtf8());
}

bool CheckOperatorPassword(const QString& name, const QString& typed) {
  // The account as it is now: a list or a lock filled before the operator was disabled
  // lets nobody in under his name.
  const TOperatorAccount a = OperatorAccountByName(name);
  // This check must come before the password test: a disabled operator with an empty stored
  // password would otherwise be let in on empty input.
  if (!a.found || !a.active) return false;
  const QString input = NormalizePassword(typed);
  if (!VerifyPassword(input, a.storedPwd)) return false;
  if (!a.storedPwd.isEmpty() && !IsPasswordHash(a.storedPwd)) {
    // First login against a password kept in the clear: from now on only its hash is kept.
    ExecSql(QStringLiteral("update tzb_admin set a_pwd=? where id=?"), {HashPassword(input), a.id});
  }
  return true;
}

int HashClearTextPasswords() {
  TQuery q;
  OpenQuery(q, QStringLiteral("select id, a_pwd from tzb_admin where coalesce(a_pwd,'')<>'' order by id"));
  // The clear values are gathered before the first update, so the table is not changed while the
  // query is still being walked.
  std::vector<std::pair<QVariant, QString>> clear;
  for (; !q.eof(); q.next()) {
    const QString stored = q.text(QStringLiteral("a_pwd"));
    if (!IsPasswordHash(stored)) clear.emplace_back(q.field(QStringLiteral("id")), stored);
  }
  if (clear.empty()) return 0;
  Transaction tx;
  // The stored text itself is hashed: the same typed password matches afterwards as before.
  for (const auto& [id, stored] : clear)
    ExecSql(QStringLiteral("update tzb_admin set a_pwd=? where id=?"), {HashPassword(stored), id});
  tx.commit();
  return int(clear.size());
}

// Empty or blank input hashes to the empty text, which is how a password is removed.
void SetOperatorPassword(const QString& name, const QString& typed) {
  ExecSql(QStringLiteral("update tzb_admin set a_pwd=? where a_name=?"),
          {HashPassword(NormalizePassword(typed)), name});
}

bool OperatorHasEmptyPassword(const QString& name) {
  TQuery q;
  OpenQuery(q, QStringLiteral("select a_pwd from tzb_admin where a_name=? order by id"), {name});
  // When several rows share the name, the one with the lowest id decides; an unknown name gives
  // false.
  return !q.eof() && q.text(QStringLiteral("a_pwd")).isEmpty();
}
