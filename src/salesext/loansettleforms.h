#pragma once
// The settlement dialogs of the loan window: TF_Khjhgl_Hh "新增还货" takes lent goods back
// (the whole loan-out's open lines or one line), TF_Khjhgl_Hh_Sele changes one return line,
// TF_Khjhgl_Xs "新增借货转销售" sells one loan line's outstanding quantity. The work is done
// by salesext/loansettle.h.
#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TCurrencyEdit;
class TDataGrid;
class TDateEdit;
class TKeyedComboBox;

class TF_Khjhgl_Hh : public QDialog {
public:
  // The loan lines to return (their open ones are staged), with the loan's customer and
  // warehouse names shown.
  TF_Khjhgl_Hh(const QList<qint64>& loanLines, const QString& customerName, const QString& warehouseName,
               QWidget* owner = nullptr);
  void btnModiClick();
  void btnDelClick();
  void btnPrinClick();  // the staged return in the "khjh" template
  void btnOKClick();
  void tdateChange();
  void reloadLines();
  QString savedNumber() const { return saved_; }

  QLabel *gldjh, *kh_name, *ck_name;
  TDateEdit* tdate;
  TDataGrid* cxGrid1View;
  QPushButton *btnModi, *btnDel, *btnPrin, *btnOK, *btnCancel;
  TKeyedComboBox* comUser;
  QLineEdit* tnote;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  QString shownDate_, saved_;
  bool reverting_ = false;
};

class TF_Khjhgl_Hh_Sele : public QDialog {
public:
  explicit TF_Khjhgl_Hh_Sele(qint64 stagedId, QWidget* owner = nullptr);
  void tslChange();  // rent total and deposit back follow the quantity
  void btnOKClick();

  QLabel *gsn, *gname, *gkc;
  TCurrencyEdit *tsl, *tzj, *tts, *tzzj, *tyj, *tthyj, *tqcyj, *tyyyj;
  TKeyedComboBox* comYhzh;
  QPushButton *btnOK, *btnCancel;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  qint64 id_;
};

class TF_Khjhgl_Xs : public QDialog {
public:
  explicit TF_Khjhgl_Xs(qint64 loanLine, QWidget* owner = nullptr);
  void tdjChange();   // amount due and paid follow the price
  void chkZjClick();  // rent waived or charged for the days lent
  void btnOKClick();
  QString savedNumber() const { return saved_; }

  QLabel *gldjh, *kh_name, *ck_name, *g_sn, *g_name, *jh_rq, *jh_sl, *gl_djh, *jh_xssl;
  TDateEdit* tdate;
  TKeyedComboBox *comUser, *comYhzh;
  QComboBox* comJsfs;
  QLineEdit* tnote;
  TCurrencyEdit *tdj, *tyfje, *tsfje, *tlsj, *tyj, *ts, *tzj, *tyj2;
  QCheckBox* chkZj;
  QPushButton *btnOK, *btnCancel;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  qint64 line_;
  double qty_ = 0;
  int days_ = 1;
  QString saved_;
};
