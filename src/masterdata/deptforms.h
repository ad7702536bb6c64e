#pragma once
// The department window "部门管理" (also the department picker of the production, outsourcing
// and expense forms) and its name dialog "部门信息". Logic in deptlogic.h.
#include <QDialog>

class QLineEdit;
class TDataGrid;

class TF_Dept : public QDialog {
public:
  explicit TF_Dept(QWidget* owner = nullptr);
  void FormActivate();
  void reload();
  void btnAddClick();
  void btn_ModiClick();
  void btnDeleClick();
  void btnOKClick();
  void tBmmcPropertiesChange();
  QString currentSn() const;

  QLineEdit* tbmkey;
  TDataGrid* grid;

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;

private:
  void openEditor(const QString& mode);
};

// EditMode "add" or "modi" (on the department sn).
class TF_Dept_Sele : public QDialog {
public:
  TF_Dept_Sele(const QString& mode, const QString& sn, QWidget* owner = nullptr);
  void btnSaveClick();
  bool saved() const { return saved_; }
  QLineEdit* tname;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  QString mode_, sn_;
  bool saved_ = false;
};

// The opener's department list ("comDept") refilled after "确定", as PickerCaller asks.
void HandDeptBack(QWidget* opener, const QString& pickerCaller, const QString& currentSn);

void RegisterDeptForms();
