#pragma once
// The role list "角色管理", the role dialog with the rights tree, the operator list
// "操作员设置" and its add and modify dialogs. Logic in roleslogic.h.
#include "shell/roleslogic.h"

#include <QDialog>

class QTreeWidget;
class QTreeWidgetItem;
class QLineEdit;
class QCheckBox;
class QPushButton;
class QMenu;
class TDataGrid;
class TKeyedComboBox;
class TCurrencyEdit;
class TF_Admin_Add;

class TF_Role : public QDialog {
public:
  explicit TF_Role(QWidget* parent = nullptr);
  void FormActivate();
  void btn_AddClick();
  void btn_ModiClick();
  void btn_DeleClick();
  void btn_ExitClick();
  void FormClose();
  TDataGrid* grid = nullptr;
  // The operator dialog that opened the list (PickerCaller "admin_add"/"admin_modi").
  TF_Admin_Add* callerDialog = nullptr;

protected:
  void keyPressEvent(QKeyEvent* e) override;
};

class TF_Role_Add : public QDialog {
public:
  // roleId 0 = add mode.
  TF_Role_Add(int roleId, QWidget* parent = nullptr);
  void FormActivate();
  void setChkTree();
  void chkSeleClick();
  void btnOKClick();
  void btnCancelClick();
  RightsTicks ticks() const;
  QLineEdit* tname = nullptr;
  QTreeWidget* chkTree = nullptr;
  QCheckBox* chkSele = nullptr;
  bool saved = false;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  int roleId_;
  std::vector<int> moduleOfRoot_;  // module index of each root item
  bool syncing_ = false;
  // Roots and "全选" follow the rights below them: ticked when all are, else unticked
  // (a root with some rights ticked shows partly ticked).
  void syncFromRights();
};

class TF_Admin : public QDialog {
public:
  explicit TF_Admin(QWidget* parent = nullptr);
  void FormActivate();
  void btnSearch2Click();
  void btn_AddClick();
  void btn_ModiClick();
  void btn_DeleClick();
  void btnRCopyClick();
  void btnRPasteClick();
  void reopen();
  TDataGrid* grid = nullptr;
  QLineEdit* tkey = nullptr;
  OperatorCopy copy;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  QMenu* menu_ = nullptr;
  QAction* paste_ = nullptr;
};

// The add dialog; the modify dialog adds the disabled box and edits a given row.
class TF_Admin_Add : public QDialog {
public:
  explicit TF_Admin_Add(QWidget* parent = nullptr, int operatorId = 0);
  virtual void FormActivate();
  void fillRoles(const QString& selectName = {});
  void comRolePropertiesChange();
  bool saveValue();
  void btnCancelClick();
  QLineEdit* tname = nullptr;
  TKeyedComboBox* comRole = nullptr;
  QLineEdit* tpwd = nullptr;
  QLineEdit* tpwd1 = nullptr;
  TCurrencyEdit* tzreoje = nullptr;
  QCheckBox* chkPos = nullptr;
  QCheckBox* chkJy = nullptr;  // modify dialog only

protected:
  void keyPressEvent(QKeyEvent* e) override;
  int operatorId_;
  bool filling_ = false;
};

class TF_Admin_Modi : public TF_Admin_Add {
public:
  TF_Admin_Modi(int operatorId, QWidget* parent = nullptr);
  void FormActivate() override;
};

void RegisterRoleForms();
