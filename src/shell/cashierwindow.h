#pragma once
// The till's main window. Until the cashier screen is built it shows a plain screen, but
// it already runs the till's start: the login in point-of-sale mode and the cashier right.
#include <QMainWindow>

class QLabel;

class TF_PosMainForm : public QMainWindow {
public:
  explicit TF_PosMainForm(QWidget* parent = nullptr);

  void FormShow();
  // False (and the program ending) when the cashier lacks the right to use the till.
  bool FormActivate();

  QLabel* RzStatusPane_Soft;
  QLabel* RzStatusPane_Admin;

protected:
  void showEvent(QShowEvent* e) override;

private:
  bool shown_ = false;
};
