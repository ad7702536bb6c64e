#pragma once
// The backup dialogs: TF_Backup (backup, its settings and restore) and TF_Backup2 (backup
// only, from the first-use guide). The work is in backup.h.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;

class TF_Backup : public QDialog {
public:
  explicit TF_Backup(QWidget* owner = nullptr, bool backupOnly = false);

  void FormShow();
  void btnOKClick();
  void btnExitClick();
  void btnPathClick();
  void btnPath1Click();
  void chkAutoClick();
  void PageChange();
  void imgHelpClick();
  void btnCloseHelpClick();
  bool FormKeyDown(int key);

  QTabWidget* pages;
  QLineEdit* tPath;
  QPushButton* btnPath;
  QProgressBar* ProgressBar1;
  QCheckBox* chkAuto;
  QCheckBox* chkExit;
  QSpinBox* tsj;
  QComboBox* comDays;
  QLineEdit* tPath1;
  QPushButton* btnPath1;
  QProgressBar* ProgressBar2;
  QPushButton* btnOK;
  QPushButton* btnExit;
  QPushButton* imgHelp;
  QFrame* pnlHelp;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void backup();
  void backupOnly();
  void restore();
  bool only_;
};

// TF_Backup2 is the same dialog with its backup page alone.
class TF_Backup2 : public TF_Backup {
public:
  explicit TF_Backup2(QWidget* owner = nullptr) : TF_Backup(owner, true) {}
};
