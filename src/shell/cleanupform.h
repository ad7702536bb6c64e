#pragma once
// The data cleanup dialog TF_Sjql ("软件数据清理(系统初始化)"); the work is in cleanup.h.
#include <QDialog>

class QRadioButton;
class QPushButton;
class QWidget;

class TF_Sjql : public QDialog {
public:
  explicit TF_Sjql(QWidget* owner = nullptr);

  void FormActivate();
  void btnOK1Click();  // "确定(F5)" of the first panel
  void btnOKClick();   // "确定(F6)": the cleanup
  void btnExitClick();
  bool FormKeyDown(int key);

  QWidget* Panel1;
  QWidget* Panel2;
  QRadioButton* rManual;
  QRadioButton* rGuide;
  QRadioButton* rKeep;
  QRadioButton* rAll;
  QPushButton* btnOK1;
  QPushButton* btnOK;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};
