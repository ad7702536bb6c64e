#pragma once
// TF_Fcwxgl "返厂维修管理": the records at the factory and those taken back, with the add,
// change and take-back dialogs; the register's writes are outsourcing/fcwxlogic.h.
#include <QDialog>

class QLabel;
class QLineEdit;
class QTabWidget;
class TDataGrid;
class TDateEdit;
class TPartnerFilterPanel;

class TF_Fcwxgl : public QDialog {
public:
  explicit TF_Fcwxgl(QWidget* owner = nullptr);
  void FormActivate();
  void btnSearchClick(int tab);  // tab 0 at the factory, 1 taken back
  void btn_AddClick();
  void btn_ModiClick();
  void btn_DeleClick();
  void btn_QuhuiClick();
  void btn_UnChkClick();  // "撤回"
  void btn_ExportClick(int tab);
  void btn_PrinClick(int tab);

  QTabWidget* cxPage;
  TDateEdit* dateFrom[2];
  TDateEdit* dateTo[2];
  QLineEdit* tKhName[2];
  TDataGrid* grid[2];
  TPartnerFilterPanel* customerPanel;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};

// "增加返厂维修记录": the goods list, quantity, note and date for the chosen customer.
class TF_Fcwxgl_Add : public QDialog {
public:
  TF_Fcwxgl_Add(const QString& customerName, QWidget* owner = nullptr);
  void tKeyChange();
  bool btnOKClick();
  QLineEdit* tKey;
  QLineEdit* tsl;
  QLineEdit* tnote;
  TDateEdit* dateCg;
  TDataGrid* goods;
};

// "修改信息" (take = false) and "取回登记" (take = true) on one record.
class TF_Fcwxgl_Edit : public QDialog {
public:
  TF_Fcwxgl_Edit(qint64 id, bool take, QWidget* owner = nullptr);
  bool btnOKClick();
  QLineEdit* tsl;
  QLineEdit* tnote = nullptr;
  TDateEdit* date;

private:
  qint64 id_;
  bool take_;
  QString customer_;
};

void RegisterRepairRegisterForms();
