#pragma once
// "报表设计": the report template catalogue. Lists the templates by group and opens the
// chosen one in our template editor; can re-create the catalogue with its default rows.
#include <QDialog>

class QComboBox;
class QPushButton;
class TDataGrid;

class TF_Bbsj : public QDialog {
public:
  explicit TF_Bbsj(QWidget* owner = nullptr);

  void FormActivate();
  void FormClose();
  void comLxChange();
  void btnDesignClick();
  void gridDblClick(int row);
  void btnDefaultClick();
  void btnExitClick();

  QPushButton* btnDesign;
  QComboBox* comLx;
  QPushButton* btnDefault;
  QPushButton* btnExit;
  TDataGrid* grid;

protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void loadList();
  bool activated_ = false;
};
