#pragma once
// A certificate authority and a server certificate for one DNS name and the address
// 127.0.0.1, made when the object is built, for the tests' own TLS servers: clients check a
// real chain and host name against the authority's PEM file.
#include <QString>
#include <QTemporaryDir>

typedef struct ssl_ctx_st SSL_CTX;

class TestTlsIdentity {
public:
  explicit TestTlsIdentity(const QString& dnsName = QStringLiteral("localhost"));
  ~TestTlsIdentity();
  TestTlsIdentity(const TestTlsIdentity&) = delete;
  TestTlsIdentity& operator=(const TestTlsIdentity&) = delete;

  SSL_CTX* serverContext() const { return ctx_; }  // certificate and key of the server
  QString caFile() const;                          // PEM of the authority

private:
  QTemporaryDir dir_;
  SSL_CTX* ctx_ = nullptr;
};
