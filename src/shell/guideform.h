/*
 * Declares a QDialog whose handlers and widgets are plain public members, so outside code can call
 * a handler or read a field without sending events. The class has no Q_OBJECT, and so no signals
 * or slots of its own. currentPage counts from 1, whereas a QStackedWidget counts its pages from
 * 0.
 */
#pragma once
// The first-use guide TF_Guide ("使用向导"): five pages, one shown at a time.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

class TF_Guide : public QDialog {
public:
  explicit TF_Guide(QWidget* owner = nullptr);

  void FormActivate();
  bool FormKeyDown(int key);
  void rDataClick();
  void rUseClick();
  void btnOK1Click();
  void setCompanyVaue();
  void btnNext2Click();
  void btnNext3Click();
  void btnNext4Click();
  void btnNext5Click();
  void btnPrev2Click();
  void btnPrev3Click();
  void btnPrev4Click();
  void btnPrev5Click();
  void btnExit1Click();
  void btnUrlClick();
  void btnSetClick(int n);  // btnSet1Click .. btnSet7Click
  int currentPage() const;  // 1..5

  // These pointers have no initialisers, so none may be read before the constructor has assigned
  // it.
  QStackedWidget* pages;
  QRadioButton* rData;
  QRadioButton* rUse;
  QPushButton* btnOK1;
  QLineEdit* tname;
  QLineEdit* tjc;
  QLineEdit* ttele;
  QLineEdit* taddress;
  QRadioButton* rClear1;
  QRadioButton* rClear2;
  QRadioButton* rClear3;
  QRadioButton* rClear4;
  QPushButton* btnUrl;
  QRadioButton* rSele51;
  QRadioButton* rSele52;
  QList<QLabel*> headers;
  QList<QLabel*> footers;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void showPage(int n);
  void openFreed(const QString& formClass);
};
