#pragma once
// The reprint window "补打当天小票": the till receipts of a date range (sales, returns and
// suspended sales of every cashier), the lines of the selected one, and its receipt printed
// again (F5). Esc leaves.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TDataGrid;

// The receipts between two dates (yyyy-MM-dd), newest first: values date1, date2 + " 23:59:59".
QString PosReceiptListSql();
// The lines of one receipt: value number.
QString PosReceiptLinesSql();

class TF_Posxs_Dyxp : public QDialog {
public:
  explicit TF_Posxs_Dyxp(QWidget* owner = nullptr);
  void FormActivate();
  void btnSearch2Click();
  void showLines();
  // Prints the selected receipt again; its number ("" without receipts).
  QString btnPrinClick();
  bool FormKeyDown(int key);

  QLineEdit* tdate1;
  QLineEdit* tdate2;
  QPushButton* btnSearch2;
  QPushButton* btn_Prin;
  QPushButton* btnExit;
  TDataGrid* cxGrid1;
  QLabel* Label1;
  TDataGrid* cxGrid2;

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
};
