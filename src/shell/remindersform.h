#pragma once
// Today's reminders (TF_Sjtx) and the goods reminder dialogs (TF_Sjtxgl_Add,
// TF_Sjtxgl_Modi). The lists and the saving are in reminders.h.
#include <QDate>
#include <QDialog>

#include "shell/reminders.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTextEdit;
class QWidget;
class TDataGrid;
class TDateEdit;
class QFrame;

class TF_Sjtx : public QDialog {
public:
  explicit TF_Sjtx(QWidget* owner = nullptr);
  void FormActivate();
  void FormClose();
  void cxPageChange();
  void btnSearch1Click();
  void btnSearch2Click();
  void btnSearch3Click();
  void btnSearch4Click();
  void btnSearch5Click();
  // The period menu: 0 今天 … 7 所有时间.
  void periodClick(int item);
  void btn_AddClick();
  void btnModi2Click();
  void btn_DeleClick();
  void btn_Export1Click();
  void printClick();
  void btnOK2Click();  // takes the customer focused in the picker
  void tKhNameKeyUp();
  void searchShownPage();

  QTabWidget* cxPage;
  QWidget *cxTab1, *cxTab2, *cxTab3, *cxTab4, *cxTab5;
  TDataGrid *grid1, *grid2, *grid3, *grid4, *grid5, *gridKh;
  TDateEdit *tdate21, *tdate22;
  QLineEdit *tname2, *tkey, *tKey4, *tKey5, *tKhName;
  QComboBox *comCk, *comCk4, *comCk5;
  QLabel *qktx, *sptx, *kctx, *pltx, *cgtx;
  QCheckBox* chkTc;
  QFrame* RzPanel_Kh;
  QDate today = QDate::currentDate();

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

private:
  TDataGrid* shownGrid() const;
  QString warehouseKey(QComboBox* box) const;
  bool loading_ = false;
  bool closed_ = false;
};

// The add dialog (reminderId 0) and the modify dialog of a goods reminder.
class TF_Sjtxgl_Add : public QDialog {
public:
  explicit TF_Sjtxgl_Add(qint64 reminderId = 0, QWidget* owner = nullptr);
  void FormActivate();
  void comTxfsPropertiesChange();
  void btnOKClick();
  void btnGhsSeleClick();
  void tnameKeyUp();
  void btnSeleClick();

  QLineEdit* tname;
  QTextEdit* tnote;
  QComboBox *comTxfs, *comAdmin, *comYue;
  TDateEdit* tdate;
  QCheckBox* chk[7];
  QFrame *RzPanel_Fs1, *RzPanel_Fs3, *RzPanel_Fs4, *RzPanel_Goods;
  TDataGrid* gridGoods;
  QDate today = QDate::currentDate();

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  qint64 id_;
};

void RegisterReminderForms();
