/*
 * Builds a two-level chain in memory: a self-signed authority and a server certificate signed with
 * its key. Only the authority's certificate is written to disk, for clients to trust; the server's
 * certificate and key stay in the SSL_CTX. NewCert makes both and tells them apart by whether an
 * issuer is passed.
 */
#include "common/testtls.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace {

EVP_PKEY* NewKey() { return EVP_EC_gen("P-256"); }

void AddExt(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

X509* NewCert(EVP_PKEY* key, const char* cn, X509* issuer, EVP_PKEY* issuerKey, long serial) {
  X509* cert = X509_new();
  // The field counts from zero: 2 means X.509 v3, which extensions require.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
  // Valid from an hour ago, so a slightly slow clock still accepts it, until a day from now.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
  X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
  X509* signer = issuer ? issuer : cert;
  if (!issuer) {
    AddExt(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
    AddExt(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    // Hashes the public key, so the key must be set already; the server certificate's authority
    // identifier is copied from this one.
    AddExt(cert, signer, NID_subject_key_identifier, "hash");
  } else {
    AddExt(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
    AddExt(cert, signer, NID_ext_key_usage, "serverAuth");
    AddExt(cert, signer, NID_subject_alt_name, (QByteArray("DNS:") + cn + ",IP:127.0.0.1").constData());
    AddExt(cert, signer, NID_authority_key_identifier, "keyid:always");
  }
  // Comes last, as the signature covers everything set above.
  X509_sign(cert, issuerKey ? issuerKey : key, EVP_sha256());
  return cert;
}

}  // namespace

TestTlsIdentity::TestTlsIdentity(const QString& dnsName) {
  EVP_PKEY* caKey = NewKey();
  X509* ca = NewCert(caKey, "Test Authority", nullptr, nullptr, 1);
  EVP_PKEY* key = NewKey();
  X509* cert = NewCert(key, dnsName.toLatin1().constData(), ca, caKey, 2);
  if (FILE* f = fopen(QFile::encodeName(caFile()).constData(), "w")) {
    PEM_write_X509(f, ca);
    fclose(f);
  }
  ctx_ = SSL_CTX_new(TLS_server_method());
  SSL_CTX_use_certificate(ctx_, cert);
  SSL_CTX_use_PrivateKey(ctx_, key);
  // The context holds its own references, so these can go.
  X509_free(cert);
  X509_free(ca);
  EVP_PKEY_free(key);
  EVP_PKEY_free(caKey);
}

TestTlsIdentity::~TestTlsIdentity() { SSL_CTX_free(ctx_); }

QString TestTlsIdentity::caFile() const { return QDir(dir_.path()).filePath(QStringLiteral("ca.pem")); }
