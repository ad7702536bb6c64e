#pragma once
// Start-up of both programs: the single-instance lock, the splash, the date formats, the
// data module (a program folder without a database gets a new one) and the message loop.
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class QLabel;
class QLockFile;
class QTimer;

// One running copy per user and program: a lock file named after the program's mutex
// ("Quarrowmx", "Tillorymx") in the user's runtime folder. A lock left by a copy that died is
// taken over; a second copy ends silently.
class TSingleInstance {
public:
  explicit TSingleInstance(const QString& name);
  ~TSingleInstance();
  bool acquire();  // false when another copy holds it
  // Whether this copy holds the lock (acquire may let a copy run where no lock can be made).
  bool holds() const;
  QString lockPath() const;
  // The folder of the locks: the user's runtime folder, or the one tests set.
  static QString lockDir();
  // Tests point the locks into their own folder.
  static void setLockDir(const QString& dir);

private:
  QString name_;
  std::unique_ptr<QLockFile> lock_;
};

// Names this copy's station (the program of this user on this computer, told by the lock it
// holds: stationText) and a new run for the work-row keys (platform/workkey.h), then clears the
// work rows an earlier copy of the station left when it ended without clearing them. Only a
// copy that holds its single-instance lock may do so: two copies of one station would take
// each other's live rows for a gone run's. Returns the number of rows cleared.
int BeginWorkstationRun(const QString& stationText);

// Fixes the process's date and time texts to yyyy-MM-dd and HH:mm:ss.
void FixDateFormats();
// The current time as the system writes it ("yyyy-MM-dd HH:mm:ss").
QString NowText();

// The splash "正在装载系统......" of both programs: three one-second steps, then it closes.
extern int SplashStep;

class TF_Loading : public QDialog {
public:
  explicit TF_Loading(QWidget* owner = nullptr);
  void FormActivate();
  void Timer1Timer();
  void setRegDEP() {}  // no machine-wide compatibility setting exists on this platform

  QLabel* Image1;
  QLabel* lMsg;
  QTimer* Timer1;

protected:
  void showEvent(QShowEvent* e) override;

private:
  bool activated_ = false;
};

// Opens the data module on data/tzb.db; a new database gets every table.
void OpenProgramDatabase();

// The program entries. Each returns the process's exit code; a second copy returns 0 at
// once without showing anything.
// Registers the printing windows the maintenance panel opens.
void RegisterPrintForms();
int RunQuarrow();
// The till gets its cashier screen from the caller (the screen lives in the till's library).
int RunTillory(const std::function<QWidget*()>& makeScreen);
