/*
 * Encrypts short secrets into text that fits a database column or an INI value, decrypts them
 * again, and replaces values still in the clear where they are stored. ProtectSecret loads or
 * makes the key, encrypts with AES-256-GCM and packs the bytes into characters; RevealSecret runs
 * the same steps backwards and passes unprefixed text through. The database and INI helpers build
 * on that pair: reveal first, then write back only what is non-empty and unprotected. The key file
 * is shared by them all, so replacing it makes every value protected earlier undecryptable.
 */
#include "shell/secrets.h"

#include "base/datamodule.h"
#include "base/session.h"

#include "base/progdir.h"
#include "ledger/schema.h"
#include "platform/apperror.h"
#include "shell/settingslogic.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

const QString kPrefix = QStringLiteral("$s1$");
constexpr int kKeyLen = 32;
constexpr int kNonceLen = 12;
constexpr int kTagLen = 16;
constexpr char16_t kBase = 0x4E00;  // 14 bits per character: U+4E00 .. U+8DFF
constexpr int kBits = 14;

// Moves bits through an accumulator, high bits first: 8 in per byte, 14 out per character. Two
// bytes are 16 bits, giving one full character and a second that holds the last 2 bits followed by
// 12 zero bits.
QString Pack(const QByteArray& bytes) {
  QString out;
  quint32 acc = 0;
  int bits = 0;
  for (unsigned char b : bytes) {
    acc = (acc << 8) | b;
    bits += 8;
    while (bits >= kBits) {
      bits -= kBits;
      out.append(QChar(char16_t(kBase + ((acc >> bits) & 0x3FFF))));
    }
  }
  if (bits > 0) out.append(QChar(char16_t(kBase + ((acc << (kBits - bits)) & 0x3FFF))));
  return out;
}

// Reverses Pack, but the zero padding can come out as one extra byte: two packed bytes make two
// characters, or 28 bits, which unpack to three bytes. Callers therefore need the real length from
// the data itself. Returns false on a character outside the 14-bit range, with the bytes read so
// far left in the output.
bool Unpack(const QString& text, QByteArray* bytes) {
  bytes->clear();
  quint32 acc = 0;
  int bits = 0;
  for (QChar c : text) {
    const int v = int(c.unicode()) - int(kBase);
    if (v < 0 || v > 0x3FFF) return false;
    acc = (acc << kBits) | quint32(v);
    bits += kBits;
    while (bits >= 8) {
      bits -= 8;
      bytes->append(char((acc >> bits) & 0xFF));
    }
    acc &= (1u << bits) - 1;
  }
  return true;
}

// Reads the key, making it when it does not exist yet.
QByteArray LoadKey(bool create) {
  const QString path = SecretKeyPath();
  QFile f(path);
  if (f.exists()) {
    if (!f.open(QIODevice::ReadOnly)) throw AppError(QStringLiteral("无法读取密钥文件：") + path);
    QByteArray key = f.readAll();
    // A key of the wrong size is an error and is not regenerated, because a new key could not open
    // the values already stored.
    if (key.size() != kKeyLen) throw AppError(QStringLiteral("密钥文件已损坏：") + path);
    return key;
  }
  // Decrypting passes false here: a fresh key could not open an existing value, so none is made
  // and the caller gets an empty array.
  if (!create) return {};
  QDir().mkpath(QFileInfo(path).absolutePath());
  QByteArray key(kKeyLen, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeyLen) != 1)
    throw AppError(QStringLiteral("无法生成密钥。"));
  // Created owner-only from the start, never readable by others even for a moment.
  if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner))
    throw AppError(QStringLiteral("无法建立密钥文件：") + path);
  if (f.write(key) != kKeyLen || !f.flush()) {
    f.close();
    // A partial file left behind would be taken for a damaged key at the next call and block every
    // later use.
    f.remove();
    throw AppError(QStringLiteral("无法建立密钥文件：") + path);
  }
  f.close();
  return key;
}

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

}  // namespace

QString SecretKeyPath() { return ProgramPath(QStringLiteral("settings/secret.key")); }

// Looks at the prefix only; whether the rest unpacks and decrypts shows up in RevealSecret.
bool IsProtectedSecret(const QString& stored) { return stored.startsWith(kPrefix); }

QString ProtectSecret(const QString& plain, const QString& purpose, int maxChars) {
  if (plain.isEmpty()) return {};
  const QByteArray key = LoadKey(true);
  const QByteArray pt = plain.toUtf8();
  const QByteArray aad = purpose.toUtf8();
  // The length is stored in one byte, so 255 UTF-8 bytes is the limit; a Chinese character usually
  // takes three of them.
  if (pt.size() > 255) throw AppError(QStringLiteral("密码太长。"));
  QByteArray nonce(kNonceLen, '\0');
  // GCM must not reuse a nonce under the same key, so each call draws a new one. Protecting the
  // same secret twice thus gives different texts, and stored forms cannot be compared for
  // equality.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceLen) != 1)
    throw AppError(QStringLiteral("无法生成随机数。"));
  QByteArray ct(pt.size() + 16, '\0');
  QByteArray tag(kTagLen, '\0');
  Ctx ctx(EVP_CIPHER_CTX_new());
  int len = 0, total = 0;
  const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
  const auto* n = reinterpret_cast<const unsigned char*>(nonce.constData());
  // The order matters: cipher, then nonce length, then key and nonce, then the purpose as
  // authenticated data (null output), then the secret. The first failing step skips the rest.
  bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLen, nullptr) == 1 &&
            EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, k, n) == 1 &&
            EVP_EncryptUpdate(ctx.get(), nullptr, &len,
                              reinterpret_cast<const unsigned char*>(aad.constData()), int(aad.size())) == 1 &&
            EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(ct.data()), &len,
                              reinterpret_cast<const unsigned char*>(pt.constData()), int(pt.size())) == 1;
  total = len;
  ok = ok && EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(ct.data()) + total, &len) == 1;
  total += len;
  // The tag exists only once the final step has run.
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagLen, tag.data()) == 1;
  if (!ok) throw AppError(QStringLiteral("加密失败。"));
  ct.truncate(total);
  QByteArray packed;
  packed.append(char(ct.size()));
  packed.append(nonce);
  packed.append(tag);
  packed.append(ct);
  const QString out = kPrefix + Pack(packed);
  // A 32-byte password packs to 1+12+16+32 = 61 bytes, or 488 bits, which is 35 characters plus
  // the 4 of the prefix: 39 in all.
  if (out.size() > maxChars) throw AppError(QStringLiteral("密码太长，无法保存。"));
  return out;
}

bool RevealSecret(const QString& stored, const QString& purpose, QString* plain) {
  plain->clear();
  if (!IsProtectedSecret(stored)) {
    *plain = stored;
    return true;
  }
  QByteArray packed;
  if (!Unpack(stored.mid(kPrefix.size()), &packed) || packed.size() < 1 + kNonceLen + kTagLen) return false;
  const int ctLen = static_cast<unsigned char>(packed.at(0));
  // More bytes than needed are accepted because unpacking may add a padding byte; ctLen cuts it
  // off below.
  if (packed.size() < 1 + kNonceLen + kTagLen + ctLen) return false;
  const QByteArray key = LoadKey(false);
  if (key.isEmpty()) return false;
  const QByteArray nonce = packed.mid(1, kNonceLen);
  QByteArray tag = packed.mid(1 + kNonceLen, kTagLen);
  const QByteArray ct = packed.mid(1 + kNonceLen + kTagLen, ctLen);
  const QByteArray aad = purpose.toUtf8();
  QByteArray pt(ct.size() + 16, '\0');
  Ctx ctx(EVP_CIPHER_CTX_new());
  int len = 0, total = 0;
  bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceLen, nullptr) == 1 &&
            EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr,
                               reinterpret_cast<const unsigned char*>(key.constData()),
                               reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
            EVP_DecryptUpdate(ctx.get(), nullptr, &len,
                              reinterpret_cast<const unsigned char*>(aad.constData()), int(aad.size())) == 1 &&
            EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(pt.data()), &len,
                              reinterpret_cast<const unsigned char*>(ct.constData()), int(ct.size())) == 1;
  total = len;
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagLen, tag.data()) == 1;
  // The final step compares the tag, so it must be set before. Until this succeeds the decrypted
  // bytes are unverified, which is why *plain is filled only afterwards.
  ok = ok && EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(pt.data()) + total, &len) == 1;
  if (!ok) return false;
  total += len;
  pt.truncate(total);
  *plain = QString::fromUtf8(pt);
  return true;
}

QString StoredSecretForm(const QString& carried, const QString& purpose, int maxChars) {
  if (carried.isEmpty() || IsProtectedSecret(carried)) return carried;
  return ProtectSecret(carried, purpose, maxChars);
}

namespace {
// Reads one stored secret of the first row of a table and stores it protected when it is
// still in the clear. Returns the secret in the clear ("" when unreadable).
QString RevealAndProtect(const QString& table, const QString& column, const QString& purpose, int maxChars = 64) {
  // Table and column go into the SQL text directly, so they must be fixed names as in the callers
  // here; values go through placeholders.
  TQuery& q = OpenSelect(QStringLiteral("select id,%1 from %2 order by id limit 1").arg(column, table));
  if (q.eof()) return {};
  const QVariant id = q.field(QStringLiteral("id"));
  const QString stored = q.text(column);
  QString plain;
  if (!RevealSecret(stored, purpose, &plain)) return {};
  if (!plain.isEmpty() && !IsProtectedSecret(stored)) {
    const QString prot = ProtectSecret(plain, purpose, maxChars);
    ExecSql(QStringLiteral("update %1 set %2=? where id=?").arg(table, column), {prot, id});
    // Keeps the session's copy equal to the column: the stored form, not the clear key.
    if (table == QLatin1String("tzb_xtcs")) Session().PayMerchantKey = prot;
  }
  return plain;
}
}  // namespace

QString PayMerchantKey() {
  return RevealAndProtect(QStringLiteral("tzb_xtcs"), QStringLiteral("cs_key"), kPayKeySecretPurpose);
}

// A missing key reads as an empty secret and returns true. A failed write-back still returns true,
// since the clear text is already in *plain.
bool RevealAndProtectSetting(const QString& iniFile, const QString& key, const QString& purpose, QString* plain) {
  QSettings s(iniFile, QSettings::IniFormat);
  const QString stored = s.value(key).toString();
  if (!RevealSecret(stored, purpose, plain)) return false;
  if (!plain->isEmpty() && !IsProtectedSecret(stored)) {
    try {
      // An INI value has no column to fit: any length of password is protected.
      s.setValue(key, ProtectSecret(*plain, purpose, 1 << 16));
      s.sync();
    } catch (const std::exception&) {
      // Left in the clear for now; the next reading tries again.
    }
  }
  return true;
}

void ProtectLegacySecrets() {
  const std::pair<const char*, const char*> secrets[] = {
      {"tzb_xtcs", "cs_key"}, {"tzb_email", "e_sqpwd"}, {"tzb_ftpcs", "ftp_pwd"}};
  for (const auto& [table, column] : secrets) {
    // Caught per secret, so one that fails does not keep the others from being protected.
    try {
      const QString t = QString::fromLatin1(table), c = QString::fromLatin1(column);
      // The protected form must fit the column it is stored in (ftp_pwd holds 32 characters).
      const TableDesc* desc = FindTableDesc(t);
      const ColumnDesc* col = desc ? desc->column(c) : nullptr;
      // The purpose is built as table.column and must equal the one used for reading, such as
      // kPayKeySecretPurpose, or the value will not decrypt. With 32 characters, 28 remain after
      // the prefix, 49 bytes, which leaves 20 for the password; a longer one throws and stays as
      // it is.
      RevealAndProtect(t, c, t + u'.' + c, col && col->length > 0 ? col->length : 64);
    } catch (const std::exception&) {
      // Left in the clear for now; the next login or save tries again.
    }
  }
  if (QFileInfo::exists(SharedMailboxFile())) {
    QString ignored;
    RevealAndProtectSetting(SharedMailboxFile(), QStringLiteral("password"), kSharedMailSecretPurpose, &ignored);
  }
}
