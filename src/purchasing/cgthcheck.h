#pragma once
// TF_Cgth_Check "单据审核确认": one pending purchase return shown and approved, with the amount
// received, the note and the receiving account corrected on the way.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TCurrencyEdit;

class TF_Cgth_Check : public QDialog {
public:
  TF_Cgth_Check(const QString& number, QWidget* owner = nullptr);
  void saveCheckedValueTab2();  // "审核通过(F5)"

  QLabel *gl_djh, *sh_rq, *u_name, *sh_yfje, *ghs_name, *ck_name, *a_name;
  QLineEdit* tnote;
  TCurrencyEdit* tsfje;
  QComboBox* comYhzh;
  QPushButton *btnOK, *btnCancel;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  QString number_, date_;
};
