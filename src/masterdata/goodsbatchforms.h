#pragma once
// The batch dialogs of the goods list: "批量删除商品", "批量设置库存下限", "批量定义批发价" and
// "简码修改". Logic in goodsbatch.h. Each works on what the goods list hands it: the ids of the
// selected rows, the class of the current row, or the current row.
#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TCurrencyEdit;

class TF_Spxxgl_Dele : public QDialog {
public:
  TF_Spxxgl_Dele(QList<qint64> ids, QWidget* owner = nullptr);
  void btnOKClick();
  QLabel* lNum;
  QPlainTextEdit* tnote;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  QList<qint64> ids_;
};

class TF_Spxxgl_Zdkc : public QDialog {
public:
  TF_Spxxgl_Zdkc(QList<qint64> ids, QWidget* owner = nullptr);
  void btnOKClick();
  QLabel* lNum;
  TCurrencyEdit* tsl;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  QList<qint64> ids_;
};

class TF_Spxxgl_Pfj : public QDialog {
public:
  // classSn / className: the class of the list's current row.
  TF_Spxxgl_Pfj(const QString& classSn, const QString& className, QWidget* owner = nullptr);
  void btnSaveClick();
  QLabel* lbName;
  QComboBox* comFw;
  QComboBox* comJb;
  QComboBox* comJs;
  TCurrencyEdit* tjgbl;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  QString classSn_;
};

class TF_Spxxgl_JmModi : public QDialog {
public:
  explicit TF_Spxxgl_JmModi(qint64 id, QWidget* owner = nullptr);
  void btnSaveClick();
  QLabel* lName;
  QLineEdit* tjm;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  qint64 id_;
};

void RegisterGoodsBatchForms();
