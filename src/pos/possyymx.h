#pragma once
// The cashier detail window "打印当前收银员“…”明细": per goods item what the logged-in cashier
// rang up in a date range (F2 searches), its print preview (F3) and its export (F4). Esc
// leaves.
#include <QDialog>

class QPushButton;
class TDataGrid;
class TDateEdit;

class TF_Posxs_Syymx : public QDialog {
public:
  explicit TF_Posxs_Syymx(QWidget* owner = nullptr);
  void FormShow();
  void btnSearchClick();
  void btnPrinmxClick();
  void btnExportClick();
  bool FormKeyDown(int key);

  TDateEdit* sdate;
  TDateEdit* eDate;
  QPushButton* btnSearch;
  QPushButton* btnPrinmx;
  QPushButton* btn_Export;
  QPushButton* btnExit;
  TDataGrid* cxGrid1;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  bool shown_ = false;
};
