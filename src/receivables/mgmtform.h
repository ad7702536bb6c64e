#pragma once
// The management windows TF_Yskgl "应收款管理" and TF_Yfkgl "应付款管理": the partner ledger as
// 单据表, 汇总表 and 明细表, the recalculation dialog, viewing and settling one document.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TDataGrid;
class TDateEdit;
class TPartnerPanel;

class TMgmtForm : public QDialog {
public:
  explicit TMgmtForm(const QString& side, QWidget* parent = nullptr);

  void FormActivate();
  void btnSearchClick();
  void btnChaKanClick();
  void btnCxjsClick();
  void btnFukuanClick();
  void btnPrinClick();
  void btnExportClick();
  TDataGrid* currentGrid() const;

  QPushButton *btnChaKan, *btnCxjs, *btnFukuan, *btnExport, *btnPrin, *btnExit;
  QComboBox* comUser;
  QCheckBox *chkZero, *chkAll;
  TDateEdit *tdate11, *tdate12;
  QLineEdit *tName, *tkey;
  QRadioButton *rDjb, *rHzb, *rMxb;
  TPartnerPanel* panel;
  QStackedWidget* views;
  TDataGrid *gridDjb, *gridHzb, *gridMxb;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  bool customer() const;
  QString& pickedSn() const;
  QString side_;
};

// The recalculation dialog: asks, recomputes and says so. True when it recalculated.
class TRecalcDialog : public QDialog {
public:
  TRecalcDialog(const QString& side, const QString& partnerText, bool partnerFiltered, const QString& partnerSn,
                const QDate& from, QWidget* parent = nullptr);
  void btnSaveClick();
  bool done() const { return done_; }

  QPushButton *btnSave, *btnExit;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  QString side_, partnerSn_;
  bool partnerFiltered_;
  QDate from_;
  bool done_ = false;
};

void RegisterManagementForms();
