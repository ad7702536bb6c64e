#pragma once
// The settings window "系统设置": company data, system parameters, point-of-sale and e-mail
// settings. Values pass between the controls and a SettingsPage; the logic is in
// settingslogic.h.
#include "shell/settingslogic.h"

#include <QDialog>
#include <QHash>

class QTabWidget;
class QPushButton;
class QGroupBox;
class QLabel;
class QComboBox;
class QLineEdit;
class QMenu;

class TF_Xtcs : public QDialog {
public:
  explicit TF_Xtcs(QWidget* parent = nullptr);

  void FormActivate();
  void btnOKClick();
  void btnCancelClick();
  bool saveValue();
  void btnDefaultClick();
  void btnEmailClick();
  void chkCgyhClick();
  void chkShtcClick();
  void comLxPropertiesChange();
  void btnMenuClick();
  void btnT1Click();
  void btnU1Click();
  void btnV1Click();
  void lyxsqmmClick();

  // Controls by name (tests and the page exchange).
  QWidget* control(const QString& name) const { return ctl_.value(name); }
  SettingsPage page() const;  // the values now in the controls
  void setPage(const SettingsPage& p);

  QString SettingsLoading = QStringLiteral("0");
  QTabWidget* cxPage = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnDefault = nullptr;
  QPushButton* btnEmail = nullptr;
  QPushButton* btnMenu = nullptr;
  QGroupBox* RzGroupBox_Wx = nullptr;
  QGroupBox* RzGroupBox_EMail = nullptr;
  QMenu* PopupMenu_EMail = nullptr;

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;

private:
  void FormKeyDown(QKeyEvent* e);
  QWidget* addControl(const ParamControl& c, QWidget* parent);
  QHash<QString, QWidget*> ctl_;
  SettingsPage loaded_;  // the state FormActivate read (schema version, switch states)
};

// Registers the settings window, the role and operator windows and the log viewer
// (TF_Xtcs, TF_Role, TF_Role_Add, TF_Admin, TF_Admin_Add, TF_ViewLog); called once at start.
void RegisterSettingsForms();
