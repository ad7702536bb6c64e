#pragma once
// A small IPP printer of the tests' own on 127.0.0.1: it answers the printer and job queries
// and keeps every document it is sent, and can be set to refuse jobs, to be paused or to let
// its jobs fail. No scheduler, avahi or dbus is needed.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TestIppPrinter {
public:
  struct Job {
    int id = 0;
    QString name;
    QString format;
    QByteArray data;
  };

  TestIppPrinter();
  ~TestIppPrinter();
  TestIppPrinter(const TestIppPrinter&) = delete;
  TestIppPrinter& operator=(const TestIppPrinter&) = delete;

  // "ipp://127.0.0.1:<port>/ipp/print"
  QString uri() const;
  // Refusing jobs, as after cupsreject; the message is the queue's reason.
  void setAccepting(bool accepting, const QString& message = {});
  // Paused, as after cupsdisable: jobs are taken and held.
  void setStopped(bool stopped, const QString& message = {});
  // Jobs end aborted with this message (the printer's failure) instead of completed.
  void setJobsFail(bool fail, const QString& message = {});
  std::vector<Job> jobs() const;

private:
  void serve();
  void handle(int fd);
  QByteArray answer(const QByteArray& body);

  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex m_;
  bool accepting_ = true, stopped_ = false, fail_ = false;
  QString stateMessage_, failMessage_;
  std::vector<Job> jobs_;
};
