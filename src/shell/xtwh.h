#pragma once
// The maintenance panel "系统维护": the administration commands, each with its own test.
#include <QDialog>

class QToolButton;

class TF_Xtwh : public QDialog {
public:
  explicit TF_Xtwh(QWidget* owner = nullptr);

  void btnBackupClick();
  void btnClearClick();
  void btnModiClick();
  void btnRoleClick();
  void btnReportClick();
  void btnJzClick();
  void btnTmClick();
  void btnLogClick();
  void btnGhpfClick();
  void btnJsClick();
  bool FormKeyDown(int key);
  void dispMsg(const QString& name);
  void dispMsg2();

  QToolButton* btnBackup;
  QToolButton* btnClear;
  QToolButton* btnModi;
  QToolButton* btnRole;
  QToolButton* btnReport;
  QToolButton* btnJz;
  QToolButton* btnTm;
  QToolButton* btnLog;
  QToolButton* btnGhpf;
  QToolButton* btnJs;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  // Opens a window of the administration (freed after use), or says it is not in this build.
  void openFreed(const QString& formClass);
};
