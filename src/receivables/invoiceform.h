#pragma once
// The invoice windows TF_Fpcg "进货发票管理" and TF_Fpxs "销售发票管理": the pending rows
// (add, modify, delete, approve) and the ledger with its running balance (take out, register,
// view the document), and the add/modify/registration dialog.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TCurrencyEdit;
class TDataGrid;
class TDateEdit;
class TPartnerPanel;
struct TInvoiceFilter;

class TInvoiceForm : public QDialog {
public:
  explicit TInvoiceForm(const QString& side, QWidget* parent = nullptr);

  void FormActivate();
  void searchPending();
  void searchLedger();
  void btnAddClick();
  void btnModiClick();
  void btnDeleClick();
  void btnCheckClick();  // approve every pending row shown
  void btnUnChkClick();
  void btnXgjjClick();
  void btnChaKanClick();
  void btnPrinClick(int page);  // the detail of page 0 (pending) or 1 (ledger)

  QTabWidget* tabs;
  QPushButton *btnAdd, *btnModi, *btnDele, *btnCheck, *btnUnChk, *btnXgjj, *btnChaKan;
  TDateEdit *tdate21, *tdate22, *tdate11, *tdate12;
  QLineEdit *tkey21, *tkey22, *tkey, *tkey2;
  TPartnerPanel *panel1, *panel2;
  TDataGrid *gridShdj, *gridFp;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  bool customer() const;
  QString& pickedSn() const;
  QString side_;
};

// Adding or modifying a registration (row 0: adding for the picked partner) or registering an
// invoice on a document row of the ledger.
class TInvoiceDialog : public QDialog {
public:
  enum Mode { Add, Modify, Register };
  TInvoiceDialog(const QString& side, Mode mode, qint64 rowId, QWidget* parent = nullptr);
  void btnOKClick();
  bool saved() const { return saved_; }

  QLabel *partner, *number, *due;
  TDateEdit* tdate;
  QLineEdit *tfpno, *tnote;
  TCurrencyEdit* tje;
  QComboBox* comUser;
  QPushButton *btnOK, *btnExit;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  QString side_;
  Mode mode_;
  qint64 rowId_;
  bool saved_ = false;
};

void RegisterInvoiceForms();
