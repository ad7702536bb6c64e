/*
 * Declares a dialog whose controls mirror the fields of TPosPrintSettings: FormActivate fills them
 * from the stored row at each show, and btnSaveClick writes them back.
 */
#pragma once
// The receipt print settings "打印设置" (the one row of tzb_posprint).
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class TF_PosPrinSet : public QDialog {
public:
  explicit TF_PosPrinSet(QWidget* owner = nullptr);

  void FormActivate();
  void btnSaveClick();
  // True when the key was used up here, as F5 and Esc are.
  bool FormKeyDown(int key);

  QCheckBox* pp_zjdy;
  QCheckBox* pp_bzxx;
  QComboBox* comKd;
  QLineEdit* pp_bt1;
  QLineEdit* pp_bt2;
  QLineEdit* pp_jz1;
  QLineEdit* pp_jz2;
  QLineEdit* pp_fs;
  QLineEdit* pp_khs;
  QCheckBox* pp_zdqz;
  QCheckBox* pp_dkqx;
  QCheckBox* pp_xfjf;
  QCheckBox* pp_fkfs;
  QCheckBox* pp_jedx;
  QComboBox* comDyfs;
  QComboBox* comDyj;
  QPushButton* btnSave;
  QPushButton* btnExit;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};
