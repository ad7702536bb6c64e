// The backup dialogs.
#include "shell/backupform.h"

#include "platform/widgets.h"

#include "base/session.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "shell/backup.h"
#include "shell/cleanupform.h"
#include "forms/formhost.h"
#include "shell/guideform.h"
#include "shell/mainform.h"
#include "shell/mainlogic.h"
#include "shell/settleform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Returns void, so a void method can show its message and leave in one statement, as the checks
// for an empty path do.
void Info(const QString& text, MsgIcon icon = MsgIcon::Information) {
  ShowMessage(text, kCaptionInfo, MsgButtons::Ok, icon);
}
}  // namespace

// Builds the widgets of both pages in either mode, because the handlers and FormShow use them
// without null checks; backupOnly merely keeps the timer, the days and the restore page out of
// sight. FormShow has to come after all the widgets exist.
TF_Backup::TF_Backup(QWidget* owner, bool backupOnly) : QDialog(owner), only_(backupOnly) {
  setWindowTitle(backupOnly ? QStringLiteral("备份当前数据库") : QStringLiteral("备份/恢复数据库"));
  pages = new QTabWidget(this);

  auto* p1 = new QWidget;
  tPath = new QLineEdit(p1);
  btnPath = MakeButton(QStringLiteral("..."), p1);
  ProgressBar1 = new QProgressBar(p1);
  // The bar is set by hand to 0, 20 and 100 around the work; it does not follow the copy itself.
  ProgressBar1->setRange(0, 100);
  chkAuto = new QCheckBox(QStringLiteral("自动备份"), p1);
  chkExit = new QCheckBox(QStringLiteral("系统退出时自动备份"), p1);
  tsj = new QSpinBox(p1);
  // The spin box clamps to this range, so a stored interval of 48 hours would show as 24 and be
  // saved as 24 by the next backup.
  tsj->setRange(1, 24);
  comDays = new QComboBox(p1);
  comDays->addItems({QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("10"), QStringLiteral("15")});
  comDays->setCurrentText(QStringLiteral("7"));
  imgHelp = MakeButton(QStringLiteral("?"), p1);
  imgHelp->setFixedWidth(24);
  auto* g = new QGridLayout(p1);
  g->addWidget(new QLabel(QStringLiteral("备份目录："), p1), 0, 0);
  g->addWidget(tPath, 0, 1, 1, 3);
  g->addWidget(btnPath, 0, 4);
  g->addWidget(ProgressBar1, 1, 0, 1, 5);
  if (!backupOnly) {
    auto* row = new QHBoxLayout;
    row->addWidget(chkAuto);
    row->addWidget(new QLabel(QStringLiteral("每隔"), p1));
    row->addWidget(tsj);
    row->addWidget(new QLabel(QStringLiteral("小时备份一次"), p1));
    row->addWidget(imgHelp);
    row->addStretch();
    g->addLayout(row, 2, 0, 1, 5);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(new QLabel(QStringLiteral("保留最近："), p1));
    row2->addWidget(comDays);
    row2->addWidget(new QLabel(QStringLiteral("天的备份"), p1));
    row2->addStretch();
    g->addLayout(row2, 3, 0, 1, 5);
  } else {
    chkAuto->hide();
    tsj->hide();
    comDays->hide();
    g->addWidget(imgHelp, 2, 4);
  }
  g->addWidget(chkExit, 4, 0, 1, 5);
  pages->addTab(p1, QStringLiteral("备份数据"));

  auto* p2 = new QWidget;
  tPath1 = new QLineEdit(p2);
  btnPath1 = MakeButton(QStringLiteral("..."), p2);
  ProgressBar2 = new QProgressBar(p2);
  ProgressBar2->setRange(0, 100);
  auto* g2 = new QGridLayout(p2);
  g2->addWidget(new QLabel(QStringLiteral("恢复文件："), p2), 0, 0);
  g2->addWidget(tPath1, 0, 1);
  g2->addWidget(btnPath1, 0, 2);
  g2->addWidget(ProgressBar2, 1, 0, 1, 3);
  if (!backupOnly) pages->addTab(p2, QStringLiteral("恢复数据"));
  else p2->hide();

  pnlHelp = new QFrame(this);
  pnlHelp->setFrameShape(QFrame::Box);
  auto* hl = new QVBoxLayout(pnlHelp);
  hl->addWidget(new QLabel(QStringLiteral("说明："), pnlHelp));
  hl->addWidget(new QLabel(QStringLiteral("自动备份的间隔按本程序每次启动后的运行时间计算，程序重新启动后重新从零开始计时。"),
                           pnlHelp));
  auto* btnCloseHelp = MakeButton(QStringLiteral("关闭(Esc)"), pnlHelp);
  hl->addWidget(btnCloseHelp);
  pnlHelp->hide();

  btnOK = MakeButton(QStringLiteral("确定(F5)"), this);
  btnExit = MakeButton(QStringLiteral("退出(Esc)"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnExit);
  auto* lay = new QVBoxLayout(this);
  lay->addWidget(pages);
  lay->addWidget(pnlHelp);
  lay->addLayout(buttons);

  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnExit, &QPushButton::clicked, this, [this] { btnExitClick(); });
  connect(btnPath, &QPushButton::clicked, this, [this] { btnPathClick(); });
  connect(btnPath1, &QPushButton::clicked, this, [this] { btnPath1Click(); });
  connect(chkAuto, &QCheckBox::toggled, this, [this] { chkAutoClick(); });
  connect(pages, &QTabWidget::currentChanged, this, [this] { PageChange(); });
  connect(imgHelp, &QPushButton::clicked, this, [this] { imgHelpClick(); });
  connect(btnCloseHelp, &QPushButton::clicked, this, [this] { btnCloseHelpClick(); });
  FormShow();
  FitWindowToScreen(this);
}

// The settings are loaded by the constructor, not here, so hiding and showing the same dialog
// again keeps what was typed.
void TF_Backup::showEvent(QShowEvent* e) { QDialog::showEvent(e); }

// Clears the fields first, then fills them from the stored row, so that without a row the dialog
// stays at its blank state. The backup-only mode takes just the folder and the exit switch.
void TF_Backup::FormShow() {
  pages->setCurrentIndex(0);
  tPath->clear();
  chkAuto->setChecked(false);
  chkExit->setChecked(false);
  tsj->setEnabled(false);
  ProgressBar1->setValue(0);
  ProgressBar2->setValue(0);
  const TBackupSettings s = LoadBackupSettings();
  if (!s.exists) return;
  tPath->setText(s.path);
  chkExit->setChecked(s.onExit);
  if (only_) return;
  chkAuto->setChecked(s.autoOn);
  // An empty or zero interval is skipped and leaves the spin box at its present value.
  if (s.hours >= 1) tsj->setValue(s.hours);
  const int i = comDays->findText(QString::number(s.days));
  // Only the listed day counts can be shown: a stored 15 is found and selected, while 0 or 30
  // gives -1 from findText and falls back to 7.
  comDays->setCurrentIndex(i >= 0 ? i : comDays->findText(QStringLiteral("7")));
  tsj->setEnabled(chkAuto->isChecked());
}

void TF_Backup::chkAutoClick() { tsj->setEnabled(chkAuto->isChecked()); }

// Switching tabs in either direction drops the chosen restore file, so it must be picked again
// before a restore.
void TF_Backup::PageChange() {
  tPath1->clear();
  ProgressBar2->setValue(0);
}

void TF_Backup::imgHelpClick() { pnlHelp->show(); }
void TF_Backup::btnCloseHelpClick() { pnlHelp->hide(); }
void TF_Backup::btnExitClick() { reject(); }

void TF_Backup::btnPathClick() {
  const QString d = ChooseDirectory(QStringLiteral("选择备份目录"), tPath->text());
  if (!d.isEmpty()) tPath->setText(d);
}

void TF_Backup::btnPath1Click() {
  // The chooser starts where the backups are: the folder of the settings.
  QString dir = tPath->text().trimmed();
  if (dir.isEmpty() || !QDir(dir).exists()) dir = LoadBackupSettings().path;
  const QString f = ChooseOpenFile(QStringLiteral("打开"), QStringLiteral("(*.dat)|*.dat|(*.*)|*.*"), dir);
  if (!f.isEmpty()) tPath1->setText(f);
}

// The button and F5 both end here. Refused rights and failed copies or restores arrive as
// exceptions and become one warning with the dialog still open; they must not escape into Qt's
// event loop.
void TF_Backup::btnOKClick() {
  try {
    if (only_)
      backupOnly();
    else if (pages->currentIndex() == 0)
      backup();
    else
      restore();
  } catch (const std::exception& e) {
    Info(ExceptionText(e), MsgIcon::Warning);
  }
}

// Saves the settings, brings the session and the timer in line with them, makes the copy and then
// deletes old backups. The settings stay saved when the copy fails afterwards.
void TF_Backup::backup() {
  const QString folder = tPath->text().trimmed();
  if (folder.isEmpty()) return Info(QStringLiteral("备份路径必须填写！"));
  ProgressBar1->setValue(20);
  TBackupSettings s;
  s.autoOn = chkAuto->isChecked();
  s.onExit = chkExit->isChecked();
  s.hours = tsj->value();
  s.days = comDays->currentText().toInt();
  // A folder of more than 128 characters still receives this copy but is stored as empty, and
  // RunScheduledBackup skips an empty folder.
  s.path = folder.size() <= 128 ? folder : QString();
  // Comes before the session and timer changes: a refusal throws here and leaves both as they
  // were.
  SaveBackupSettingsFromWindow(s, AdminCommand::BackupRestore);
  TSessionState& ss = Session();
  // RunScheduledBackup reads these two texts, and when neither is true it resets the stored
  // settings to their defaults before copying.
  ss.TimedBackupOn = s.autoOn ? QStringLiteral("1") : QStringLiteral("0");
  ss.BackupOnExit = s.onExit ? QStringLiteral("1") : QStringLiteral("0");
  if (s.autoOn) {
    ss.BackupIntervalHours = s.hours;
    // Starting a running timer begins its countdown anew, so the next timed backup is a full
    // interval from now.
    if (F_MainForm && F_MainForm->TimerBackUp && BackupTimerMs(s.hours) > 0)
      F_MainForm->TimerBackUp->start(BackupTimerMs(s.hours));
  } else if (F_MainForm && F_MainForm->TimerBackUp) {
    F_MainForm->TimerBackUp->stop();
  }
  // A failed copy throws: the message below is shown only for a checked copy.
  BackupFromWindow(folder, AdminCommand::BackupRestore);
  ProgressBar1->setValue(100);
  Info(QStringLiteral("备份完成！"));
  // Runs only after a good copy and uses the days just saved. With 7 days, on the 10th, the limit
  // is midnight at the start of the 3rd: a backup written on the 2nd at 23:00 goes, one from the
  // 3rd at 08:00 stays.
  DeleteOldBackups(BackupFolderPath(folder));
}

// Replaces the whole settings row, so an earlier timer switch, interval and day count are
// overwritten as well. No old backups are deleted here.
void TF_Backup::backupOnly() {
  const QString folder = tPath->text().trimmed();
  if (folder.isEmpty()) return Info(QStringLiteral("备份路径必须填写！"));
  TBackupSettings s;
  s.autoOn = false;
  // Zero days makes DeleteOldBackups return at once, and the negative hours below are stored as a
  // null interval.
  s.days = 0;
  s.hours = -1;
  s.onExit = chkExit->isChecked();
  s.path = folder.left(200);
  // The backup-only page is the first-use guide's, which the cleanup opens.
  SaveBackupSettingsFromWindow(s, AdminCommand::Cleanup);
  BackupFromWindow(folder, AdminCommand::Cleanup);
  Info(QStringLiteral("备份完成！"));
}

void TF_Backup::restore() {
  const QString file = tPath1->text().trimmed();
  if (file.isEmpty()) return Info(QStringLiteral("恢复路径必须填写！"));
  if (!AskDestructive(QStringLiteral("恢复数据将用所选备份替换当前数据库中的全部数据，是否继续？"))) return;
  ProgressBar2->setValue(20);
  // Throws on failure, so the reload and the new login below happen only once the restored
  // database is open and upgraded.
  RestoreDatabaseFrom(file);
  ProgressBar2->setValue(100);
  LoadSystemParams();
  // The restored file may lack the current operator or role: a new login follows at once.
  Info(QStringLiteral("恢复完成！\r\n\r\n请重新登录。"));
  RequestRelogin();
  reject();
}

// Returns true when the key was used. Esc closes an open help panel first and the dialog on the
// next press; in backup-only mode it closes the dialog at once.
bool TF_Backup::FormKeyDown(int key) {
  if (key == Qt::Key_F5) {
    btnOKClick();
    return true;
  }
  if (key == Qt::Key_Escape) {
    if (!only_ && pnlHelp->isVisible())
      pnlHelp->hide();
    else
      reject();
    return true;
  }
  return false;
}

void TF_Backup::keyPressEvent(QKeyEvent* e) {
  // QDialog rejects on Esc by itself, so a key already handled must not be passed on, or closing
  // the help would close the dialog too.
  if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}

// Each entry pairs a form name with a function that creates a new dialog for the given owner; no
// dialog is created by the registration code itself.
void RegisterAdministrationForms() {
  RegisterForm(QStringLiteral("TF_Backup"), [](QWidget* o) -> QDialog* { return new TF_Backup(o); });
  RegisterForm(QStringLiteral("TF_Backup2"), [](QWidget* o) -> QDialog* { return new TF_Backup2(o); });
  RegisterForm(QStringLiteral("TF_Nzjs"), [](QWidget* o) -> QDialog* { return new TF_Nzjs(o); });
  RegisterForm(QStringLiteral("TF_Sjql"), [](QWidget* o) -> QDialog* { return new TF_Sjql(o); });
  RegisterForm(QStringLiteral("TF_Guide"), [](QWidget* o) -> QDialog* { return new TF_Guide(o); });
  InstallBackupRoutine();
}

