#include "sales/fakegateway.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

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
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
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
    AddExt(cert, signer, NID_subject_key_identifier, "hash");
  } else {
    AddExt(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
    AddExt(cert, signer, NID_ext_key_usage, "serverAuth");
    AddExt(cert, signer, NID_subject_alt_name, (QByteArray("DNS:") + cn).constData());
    AddExt(cert, signer, NID_authority_key_identifier, "keyid:always");
  }
  X509_sign(cert, issuerKey ? issuerKey : key, EVP_sha256());
  return cert;
}

}  // namespace

struct FakeGateway::Impl {
  QTemporaryDir dir;
  SSL_CTX* ctx = nullptr;
  int listenFd = -1;
  int port = 0;
  std::atomic<bool> stop{false};
  mutable std::mutex mutex;
  std::function<FakeReply(const QByteArray&)> handler;
  QList<QByteArray> bodies, headerBlocks;
};

FakeGateway::FakeGateway(const QString& certName) : d(std::make_unique<Impl>()) {
  // A client that gave up must not end the test process when the answer is written.
  signal(SIGPIPE, SIG_IGN);
  EVP_PKEY* caKey = NewKey();
  X509* ca = NewCert(caKey, "Test Gateway CA", nullptr, nullptr, 1);
  EVP_PKEY* key = NewKey();
  X509* cert = NewCert(key, certName.toLatin1().constData(), ca, caKey, 2);
  {
    FILE* f = fopen(QDir(d->dir.path()).filePath(QStringLiteral("ca.pem")).toLocal8Bit().constData(), "w");
    PEM_write_X509(f, ca);
    fclose(f);
  }
  d->ctx = SSL_CTX_new(TLS_server_method());
  SSL_CTX_use_certificate(d->ctx, cert);
  SSL_CTX_use_PrivateKey(d->ctx, key);
  X509_free(cert);
  X509_free(ca);
  EVP_PKEY_free(key);
  EVP_PKEY_free(caKey);

  d->listenFd = socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(d->listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(d->listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  listen(d->listenFd, 8);
  socklen_t len = sizeof addr;
  getsockname(d->listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
  d->port = ntohs(addr.sin_port);
  thread_ = std::thread([this] { serve(); });
}

FakeGateway::~FakeGateway() {
  d->stop = true;
  shutdown(d->listenFd, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
  close(d->listenFd);
  SSL_CTX_free(d->ctx);
}

void FakeGateway::setHandler(std::function<FakeReply(const QByteArray&)> handler) {
  std::lock_guard<std::mutex> lock(d->mutex);
  d->handler = std::move(handler);
}

QString FakeGateway::host() const { return QStringLiteral("localhost:%1").arg(d->port); }
QString FakeGateway::caFile() const { return QDir(d->dir.path()).filePath(QStringLiteral("ca.pem")); }

QList<QByteArray> FakeGateway::requests() const {
  std::lock_guard<std::mutex> lock(d->mutex);
  return d->bodies;
}

QList<QByteArray> FakeGateway::headers() const {
  std::lock_guard<std::mutex> lock(d->mutex);
  return d->headerBlocks;
}

void FakeGateway::serve() {
  while (!d->stop) {
    pollfd p{d->listenFd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    const int fd = accept(d->listenFd, nullptr, nullptr);
    if (fd < 0) continue;
    SSL* ssl = SSL_new(d->ctx);
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) == 1) {
      QByteArray in;
      char buf[4096];
      qsizetype headerEnd = -1;
      qsizetype need = -1;
      while (true) {
        const int n = SSL_read(ssl, buf, sizeof buf);
        if (n <= 0) break;
        in.append(buf, n);
        if (headerEnd < 0 && (headerEnd = in.indexOf("\r\n\r\n")) >= 0) {
          const QByteArray head = in.left(headerEnd).toLower();
          const qsizetype at = head.indexOf("content-length:");
          need = at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
        }
        if (headerEnd >= 0 && in.size() - headerEnd - 4 >= need) break;
      }
      // A client that gave up during the handshake sent no request.
      if (headerEnd < 0) {
        SSL_free(ssl);
        close(fd);
        continue;
      }
      const QByteArray body = in.mid(headerEnd + 4);
      std::function<FakeReply(const QByteArray&)> handler;
      {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->bodies << body;
        d->headerBlocks << in.left(headerEnd);
        handler = d->handler;
      }
      const FakeReply r = handler ? handler(body) : FakeReply{};
      if (r.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(r.delayMs));
      const QByteArray out = QByteArray("HTTP/1.1 ") + QByteArray::number(r.status) +
                             (r.status == 200 ? " OK" : " Error") + "\r\nContent-Type: text/xml\r\nContent-Length: " +
                             QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n\r\n" + r.body;
      SSL_write(ssl, out.constData(), int(out.size()));
      SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    close(fd);
  }
}
