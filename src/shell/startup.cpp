// Start-up of both programs.
#include "shell/startup.h"

#include "shell/backup.h"
#include "shell/helpforms.h"
#include "shell/settingsform.h"
#include "print/bbsj.h"
#include "print/tmdy.h"

#include "base/datamodule.h"
#include "base/filesystem.h"
#include "base/progdir.h"
#include "base/session.h"
#include "ledger/postingutil.h"
#include "ledger/schema.h"
#include "platform/application.h"
#include "platform/widgets.h"
#include "platform/workkey.h"
#include "forms/formhost.h"
#include "shell/mainform.h"
#include "shell/passwords.h"

#include <QDateTime>
#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QLabel>
#include <QLocale>
#include <QLockFile>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QString g_lockDir;
}

int SplashStep = 0;

TSingleInstance::TSingleInstance(const QString& name) : name_(name) {}
TSingleInstance::~TSingleInstance() = default;

void TSingleInstance::setLockDir(const QString& dir) { g_lockDir = dir; }

QString TSingleInstance::lockDir() {
  if (!g_lockDir.isEmpty()) return g_lockDir;
  // The user's own runtime folder (owner-only, which Qt checks, or a private folder Qt makes
  // when the session has none): no other user can leave a lock there or block ours.
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (!runtime.isEmpty()) return runtime;
  // No usable runtime folder (Qt refuses one that another user owns): beside the database,
  // in the owner-only data folder.
  const QString data = ProgramPath(QStringLiteral("data"));
  MakeOwnerOnlyFolder(data);
  return data;
}

QString TSingleInstance::lockPath() const { return QDir(lockDir()).filePath(name_ + QStringLiteral(".lock")); }

bool TSingleInstance::acquire() {
  if (lock_ && lock_->isLocked()) return true;
  lock_ = std::make_unique<QLockFile>(lockPath());
  // Never waited on: a second copy gives up at once. A lock whose process is gone is stale
  // and taken over by tryLock.
  lock_->setStaleLockTime(0);
  if (lock_->tryLock(0)) return true;
  // Only a lock that another running copy holds stops the start; a folder where no lock can
  // be made (no runtime folder, no permission) must not keep the program from running.
  return lock_->error() != QLockFile::LockFailedError;
}

bool TSingleInstance::holds() const { return lock_ && lock_->isLocked(); }

int BeginWorkstationRun(const QString& stationText) {
  const QString station = QString::fromLatin1(
      QCryptographicHash::hash((QSysInfo::machineHostName() + QLatin1Char('\n') + stationText).toUtf8(),
                               QCryptographicHash::Sha1)
          .toHex()
          .left(8));
  const QString run = QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, QLatin1Char('0'));
  SetWorkstationRun(station, run);
  return posting::ClearEarlierRunsWorkRows();
}

void FixDateFormats() {
  // Every date and time this system writes is formatted explicitly as yyyy-MM-dd and
  // HH:mm:ss; the default locale is fixed too, so no conversion follows the desktop's
  // regional settings.
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

QString NowText() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// ---------------------------------------------------------------- splash

TF_Loading::TF_Loading(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Loading"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setFixedSize(700, 323);
  Image1 = new QLabel(this);
  Image1->setGeometry(0, 0, 700, 323);
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setStyleSheet(QStringLiteral(
      "background: qlineargradient(x1:0,y1:0,x2:1,y2:1, stop:0 #2a64c5, stop:1 #0f2f6b);"
      "color: white; font-size: 40px; font-weight: bold;"));
  lMsg = new QLabel(this);
  lMsg->setStyleSheet(QStringLiteral("color: black; font-family: '微软雅黑'; font-size: 19px; font-weight: bold;"
                                     "background: rgba(255,255,255,170); padding: 2px 6px;"));
  lMsg->setGeometry(360, 270, 320, 34);
  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  Timer1->start();
}

void TF_Loading::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!activated_) FormActivate();
}

void TF_Loading::FormActivate() {
  activated_ = true;
  FixDateFormats();
  SetProductInfo();
  setWindowTitle(Session().ProductBrand + QStringLiteral("Quarrow管理系统"));
  Image1->setText(Session().ProductBrand + QStringLiteral("Quarrow管理系统"));
  Timer1->start(1000);
  lMsg->setText(QStringLiteral("正在装载系统......"));
  setRegDEP();
  SplashStep = 1;
}

void TF_Loading::Timer1Timer() {
  // One tick advances exactly one step; ticks before the activation do nothing.
  if (SplashStep == 3) {
    Timer1->stop();
    done(QDialog::Accepted);
  } else if (SplashStep == 2) {
    lMsg->setText(QStringLiteral("系统即将启动......"));
    SplashStep = 3;
  } else if (SplashStep == 1) {
    lMsg->setText(QStringLiteral("正在设置环境参数......"));
    SplashStep = 2;
  }
}

// ---------------------------------------------------------------- entries

void OpenProgramDatabase() {
  auto* dm = new TF_DataModule();
  if (dm->createdNew()) {
    CreateAllTables();
    return;
  }
  try {
    HashClearTextPasswords();
  } catch (const std::exception&) {
    // The database is busy or older than the operator table: the next start tries again, and
    // a login against a password still in the clear hashes it then.
  }
}

namespace {
void ShowSplash() {
  SplashStep = 0;
  TF_Loading splash;
  RunModal(&splash);
  splash.repaint();
  splash.hide();
}

int RunLoop(QWidget* mainWindow) {
  if (ApplicationTerminated()) return 0;
  SetQuitOnTerminate(true);
  // The first showing runs the login from inside the message loop.
  QTimer::singleShot(0, mainWindow, [mainWindow] { ShowFittingScreen(mainWindow); });
  const int rc = QApplication::exec();
  SetQuitOnTerminate(false);
  return rc;
}
}  // namespace

// The label printing and template catalogue windows of the printing library.
void RegisterPrintForms() {
  RegisterForm(QStringLiteral("TF_Tmdy"), [](QWidget* o) -> QDialog* { return new TF_Tmdy(o); });
  RegisterForm(QStringLiteral("TF_Bbsj"), [](QWidget* o) -> QDialog* { return new TF_Bbsj(o); });
}

int RunQuarrow() {
  TSingleInstance instance(QStringLiteral("Quarrowmx"));
  if (!instance.acquire()) return 0;
  ShowSplash();
  RegisterAdministrationForms();
  RegisterSettingsForms();
  RegisterPrintForms();
  RegisterPeripheryForms();
  auto* main = new TF_MainForm();
  if (!TApplication::guarded([] { OpenProgramDatabase(); })) return 1;
  if (instance.holds()) TApplication::guarded([&] { BeginWorkstationRun(instance.lockPath()); });
  const int rc = RunLoop(main);
  delete main;
  return rc;
}

int RunTillory(const std::function<QWidget*()>& makeScreen) {
  TSingleInstance instance(QStringLiteral("Tillorymx"));
  if (!instance.acquire()) return 0;
  ShowSplash();
  QWidget* screen = makeScreen();
  if (!TApplication::guarded([] { OpenProgramDatabase(); })) return 1;
  if (instance.holds()) TApplication::guarded([&] { BeginWorkstationRun(instance.lockPath()); });
  const int rc = RunLoop(screen);
  delete screen;
  return rc;
}
