#pragma once
// The hotkey dialog "快捷键设置": one read-only field per function showing its key; after
// "单击该按钮开始设置快捷键" a key released in a field becomes that function's key at once
// (refused for F5, F1 and a key another function has). 确定 and 退出 only close: the keys
// written stay, and the cashier screen reloads them.
#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;

class TF_PosKey : public QDialog {
public:
  explicit TF_PosKey(QWidget* owner = nullptr);
  void FormActivate();
  void btnStartClick();
  // A key released in the field of a function (Qt key, keypad flag).
  void saveValue(QLineEdit* field, const QString& function, int key, bool keypad = false);

  QLineEdit* tfk;
  QLineEdit* txgzk;
  QLineEdit* txgsl;
  QLineEdit* tsc;
  QLineEdit* tqq;
  QLineEdit* tqx;
  QLineEdit* tgd;
  QLineEdit* tjg;
  QLineEdit* tlltp;
  QLineEdit* tsj;
  QLineEdit* tswzp;
  QLabel* note;
  QPushButton* btnStart;
  QPushButton* btnSave;
  QPushButton* btnExit;

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  struct TField {
    QLineEdit* edit;
    QString function;
  };
  QList<TField> fields_;
};
