#pragma once
// The invoice windows TF_Fpcg "进货发票管理" and TF_Fpxs "销售发票管理": the pending rows
// (add, modify, delete, approve) and the ledger with its running balance (take out, register,
// view the document), and the add/modify/registration dialog.
#include "receivables/sideform.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class TCurrencyEdit;
class TDataGrid;
class TDateEdit;
class TPartnerPanel;
struct TInvoiceFilter;
struct TRecalcSpec;

class TInvoiceForm : public TSideForm {
public:
  explicit TInvoiceForm(const QString& side, QWidget* parent = nullptr);

  void FormActivate() override;
  void searchPending();
  void searchLedger();
  void searchPage(int page);  // the view shown on page 0 (pending) or 1 (ledger)
  void btnAddClick();
  void btnModiClick();
  void btnDeleClick();
  void btnCheckClick();  // approve every pending row shown
  void btnUnChkClick();
  void btnXgjjClick();
  void btnChaKanClick();
  void btnCxjsClick();           // recalculation dialog TF_Fpcg_Js / TF_Fpxs_Js
  TRecalcSpec recalcSpec() const;  // what it shows and runs: the ledger page's partner and from-date
  void btnPrinClick(int page);   // the view shown on page 0 (pending) or 1 (ledger)
  void btnExportClick(int page);
  void approveFocused();         // "单据审核(&W)"
  TDataGrid* shownGrid(int page) const;

  QPushButton *btnAdd, *btnModi, *btnDele, *btnCheck, *btnUnChk, *btnCxjs, *btnXgjj, *btnChaKan;
  TDateEdit *tdate21, *tdate22, *tdate11, *tdate12;
  QLineEdit *tkey21, *tkey22, *tkey, *tkey2;
  QRadioButton *rMxb2, *rHzb2, *rMxb, *rHzb;  // detail / summary of page 1 and page 2
  QStackedWidget *views1, *views2;
  TPartnerPanel *panel1, *panel2;
  TDataGrid *gridShdj, *gridFp;         // the details
  TDataGrid *gridShdjHz, *gridFpHz;     // the summaries

protected:
  TPartnerPanel* shownPanel() const override;
  void searchShown() override;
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
