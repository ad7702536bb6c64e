#pragma once
// A payment gateway on 127.0.0.1 speaking HTTPS, with a certificate authority and a server
// certificate made at start-up, so the client's chain and host-name checks are exercised.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

struct FakeReply {
  int status = 200;
  QByteArray body;
  int delayMs = 0;  // before the answer is written
};

class FakeGateway {
public:
  // certName: the DNS name the server certificate is issued for.
  explicit FakeGateway(const QString& certName = QStringLiteral("localhost"));
  ~FakeGateway();

  // The handler answers each request body (in arrival order).
  void setHandler(std::function<FakeReply(const QByteArray& body)> handler);
  QString host() const;    // "localhost:<port>"
  QString caFile() const;  // PEM of the authority
  QList<QByteArray> requests() const;  // bodies received
  QList<QByteArray> headers() const;   // header blocks received

private:
  void serve();
  struct Impl;
  std::unique_ptr<Impl> d;
  std::thread thread_;
};
