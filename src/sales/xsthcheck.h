#pragma once
// The approval dialog of a pending customer return.
#include <QDialog>
#include <QVariantMap>

class QLabel;
class QLineEdit;
class QPushButton;
class TCurrencyEdit;
class TKeyedComboBox;

// "单据审核确认": the pending return shown for approval, with its refund, note and account
// still to be corrected; "审核通过(F5)" approves it with them.
class TF_Xsth_Check : public QDialog {
public:
  // header: the listed pending return (gl_djh, kh_name, th_xsrq, ck_name, u_name, a_name,
  // th_yfje, th_sfje, th_note, th_kmmc).
  TF_Xsth_Check(const QVariantMap& header, QWidget* owner = nullptr);
  void btnOKClick();

  QLabel *lDjh, *lKh, *lRq, *lCk, *lUser, *lOp, *lYfje, *lYhzh;
  TCurrencyEdit* tssje;
  QLineEdit* tnote;
  TKeyedComboBox* comYhzh;
  QPushButton *btnOK, *btnCancel;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  QString number_, date_;
};
