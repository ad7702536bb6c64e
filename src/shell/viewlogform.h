/*
 * Declares the log window. The date menu, the key field and F2 all end in btnSearchClick, which
 * refills the grid; btnClearClick calls it only after the log was cleared.
 */
#pragma once
// The log viewer "查看日志". Logic in viewloglogic.h.
#include <QDialog>

class QLineEdit;
class QPushButton;
class QMenu;
class TDataGrid;
class TDateEdit;

class TF_ViewLog : public QDialog {
public:
  explicit TF_ViewLog(QWidget* parent = nullptr);
  void FormShow();
  void btnSearchClick();
  void btnClearClick();
  void menuItemClick(int item);
  TDataGrid* grid = nullptr;
  TDateEdit* dateFrom = nullptr;
  TDateEdit* dateTo = nullptr;
  QLineEdit* tkey = nullptr;
  QPushButton* btnClear = nullptr;
  QMenu* dateMenu = nullptr;

protected:
  void keyPressEvent(QKeyEvent* e) override;
};

void RegisterViewLogForm();
