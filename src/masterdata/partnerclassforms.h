#pragma once
// The classification windows: "客户类型" with its rename dialog, and the three windows of one
// design ("基本资料设置") over zones, supplier types and settlement modes. Logic in
// partnerclass.h.
#include <QDialog>

#include "masterdata/partnerclass.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;
class TDataGrid;
class TF_PartnerEdit;

class TF_Khgl_Type : public QDialog {
public:
  // editor: the customer dialog that opened the list (hand-back target), or nullptr.
  explicit TF_Khgl_Type(TF_PartnerEdit* editor = nullptr, QWidget* owner = nullptr);
  void FormActivate();
  void btnModiClick();
  void btnOKClick();
  TDataGrid* grid;

private:
  TF_PartnerEdit* editor_;
};

class TF_Khgl_Type_Sele : public QDialog {
public:
  TF_Khgl_Type_Sele(const QString& ktSn, const QString& name, QWidget* owner = nullptr);
  void btnSaveClick();
  QLineEdit* tname;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  QString sn_;
};

// TF_Zone, TF_Ghsgl_Type, TF_Ghsgl_Jsfs. openedFrom: the side of the partner dialog that opened
// the list, whose right its writes ask.
class TF_ClassList : public QDialog {
public:
  TF_ClassList(ClassList list, PartnerSide openedFrom, TF_PartnerEdit* editor = nullptr, QWidget* owner = nullptr);
  void FormActivate();
  void btnAddClick();
  void btnModiClick();
  void btnDeleClick();
  void btnOKClick();
  void btnExit2Click();
  void btnExitClick();
  void cxGridViewCellDblClick();
  void tKeyChange();
  void reload();

  TDataGrid* grid;
  QLineEdit* tKey = nullptr;
  QWidget* RzPanel_Operate;
  QLineEdit* tname;
  QCheckBox* chkDefault = nullptr;
  QPushButton* btnAdd;
  QPushButton* btnModi;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  void handBack();
  const TClassListConfig& c_;
  PartnerSide openedFrom_;
  TF_PartnerEdit* editor_;
  QString editingSn_;  // "" while adding
  bool editing_ = false;
};
