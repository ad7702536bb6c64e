#pragma once
// The management windows of one party at a time — "客户管理" (TF_Khzhgl), "供货商管理"
// (TF_GhsZhgl) and "业务员管理" (TF_Ywygl) — one window configured per kind, with the dated
// record dialogs (contact records "客户联系记录"/"供货商联系记录", journal "业务员日志").
// Logic in mgmtlogic.h.
#include <QDialog>
#include <QList>

#include "masterdata/mgmtlogic.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TDataGrid;
class TDateEdit;
class TKeyedComboBox;

class TF_PartyMgmt : public QDialog {
public:
  explicit TF_PartyMgmt(MgmtKind kind, QWidget* owner = nullptr);

  void FormActivate();
  // The picker: "查询" shows it, typing in the key filters it, "确定(F5)" takes its current row.
  void btnSearchClick();
  void tkeyKeyUp();
  void btnPickOKClick();
  void btnPickExitClick();
  void reloadPicker();
  // The shown party's documents, and the goods of the current one.
  void searchParty();
  void setDetail();
  void btnChaKanClick();
  void cxPageChange(int page);
  void btnSaveClick();
  void btnAddClick();
  void btnModiClick();
  void btnDeleClick();
  void btnListClick();
  void btnAccountClick();               // customers and suppliers
  void btnStatsClick(bool purchase);    // the salesman's "采购业绩"/"销售业绩"
  bool FormKeyDown(int key);

  QString shownSn() const { return shownSn_; }
  QString shownName() const;
  QString amountText(int i) const;
  const TMgmtConfig& config() const { return c_; }

  QLineEdit* tkey;
  QList<QLabel*> infoValues;
  QList<QLabel*> amounts;
  QTabWidget* cxPage;
  TDataGrid* cxGrid11;  // documents
  TDataGrid* cxGrid12;  // goods lines
  QPlainTextEdit* tnote;
  TDataGrid* cxGrid21;  // dated records
  QWidget* pickerPanel;
  TDataGrid* pickerGrid;
  QMenu* docMenu;
  QMenu* statsMenu = nullptr;

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;

private:
  void showAmounts();
  void reloadRecords();
  void takeRow(int row);
  const TMgmtConfig& c_;
  QString shownSn_;
  bool activatedByCtor_ = true;
};

// A dated record: add (id 0, for the owner) or change.
class TF_DatedNoteEdit : public QDialog {
public:
  TF_DatedNoteEdit(const TMgmtConfig& config, qint64 id, const QString& ownerSn, QWidget* owner = nullptr);
  void btnOkClick();
  bool saved() const { return saved_; }

  TDateEdit* tdate;
  TKeyedComboBox* comUser = nullptr;
  QPlainTextEdit* tnote;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  const TMgmtConfig& c_;
  qint64 id_;
  QString owner_;
  bool saved_ = false;
};

void RegisterMgmtForms();
