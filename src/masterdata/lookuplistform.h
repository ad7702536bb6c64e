#pragma once
// The list dialogs of units "单位管理", colours "颜色管理", specifications "规格型号" and shelves
// "库位信息", with their add dialogs. The caller's list control is refilled on "确定" when
// PickerCaller names the goods entry or editor. Logic in lookuplistlogic.h.
#include "masterdata/lookuplistlogic.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class TDataGrid;

class TF_LookupList : public QDialog {
public:
  TF_LookupList(LookupKind kind, QComboBox* callerList, QWidget* parent = nullptr);
  void FormShow();
  void btnAddClick();
  void btnDeleClick();
  void btnOKClick();
  QString currentKey() const;
  QString currentName() const;

  TDataGrid* grid = nullptr;
  QPushButton* btnAdd = nullptr;
  QPushButton* btnDele = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnExit = nullptr;

private:
  void refillCaller();
  LookupKind kind_;
  QComboBox* callerList_;
};

class TF_LookupAdd : public QDialog {
public:
  TF_LookupAdd(LookupKind kind, QWidget* parent = nullptr);
  void btnSaveClick();
  QLineEdit* tname = nullptr;
  QString addedKey;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  LookupKind kind_;
};

void RegisterLookupListForms();
