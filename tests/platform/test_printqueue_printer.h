#pragma once
// A small IPP printer of the tests' own on 127.0.0.1: it answers the printer and job queries
// and keeps every document it is sent, and can be set to refuse jobs, to be paused, to hold
// its jobs, to let them fail or to answer "busy" while it prints. No scheduler, avahi or dbus
// is needed.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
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
    bool cancelled = false;  // by Cancel-Job
    // The paper the job asked for; what the printer uses when it asks for none (a Letter
    // printer's default, upright).
    QString media = QStringLiteral("na_letter_8.5x11in");
    int orientation = 3;  // IPP orientation-requested: 3 portrait, 4 landscape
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
  // Jobs are held (job-state held) until cancelled, the queue itself idle and accepting.
  void setHoldJobs(bool hold);
  // For `ms` after each job it takes, a further Print-Job is answered server-error-busy, as a
  // printer does that is still printing (a receipt printer addressed directly).
  void setBusyAfterJob(int ms);
  int busyAnswers() const;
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
  bool accepting_ = true, stopped_ = false, fail_ = false, hold_ = false;
  int busyMs_ = 0, busyAnswers_ = 0;
  std::chrono::steady_clock::time_point lastJob_;
  QString stateMessage_, failMessage_;
  std::vector<Job> jobs_;
};
