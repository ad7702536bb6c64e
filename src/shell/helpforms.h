#pragma once
// The daily tip (TF_Mryt), the help window (TF_Rjbz), the About box (TF_About) and the
// shared memo pad (TF_Bqjl). Their work is in helplogic.h.
#include <QDate>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTextBrowser;
class QTextEdit;

class TF_Mryt : public QDialog {
public:
  explicit TF_Mryt(QWidget* owner = nullptr);
  void FormActivate();
  void btnNextClick();
  void btnPrevClick();
  void btnExitClick();
  qint64 currentTip() const { return current_; }
  // The day the window takes for today (tests move it).
  QDate today = QDate::currentDate();

  QLabel* lMsg;
  QCheckBox* chkDisp;
  QPushButton *btnPrev, *btnNext, *btnExit;

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;

private:
  void showTip(qint64 id);
  qint64 current_ = 0;
};

class TF_Rjbz : public QDialog {
public:
  explicit TF_Rjbz(QWidget* owner = nullptr);
  void FormActivate();
  void btn_JszcClick();
  void btn_MrytClick();
  void btn_SjtxClick();
  void btn_AboutClick();

  QTextBrowser* Web1;

protected:
  void keyPressEvent(QKeyEvent* e) override;
};

// A help page of the program folder shown inside the program, for a desktop without a browser.
class TF_HelpPage : public QDialog {
public:
  explicit TF_HelpPage(const QString& path, QWidget* owner = nullptr);
  QTextBrowser* Web1;

protected:
  void keyPressEvent(QKeyEvent* e) override;
};

// Opens a help page of the program folder ("readme.htm", "readme2.htm", "readme3.htm") with
// the desktop's browser, or inside the program when no browser takes it; a page that is not
// there is reported. True when it was shown.
bool OpenHelpDocument(const QString& fileName);

class TF_About : public QDialog {
public:
  explicit TF_About(QWidget* owner = nullptr);
  void FormActivate();
  QLabel* homeUrl;

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
};

class TF_Bqjl : public QDialog {
public:
  explicit TF_Bqjl(QWidget* owner = nullptr);
  void FormActivate();
  void FormClose();
  void btnSearchClick();
  void btnClockClick();
  void btnJcClick();
  void btnXtClick();
  void btnXhxClick();
  void fontNameChange();
  void fontSizeChange();
  void fontColorChange();

  QLineEdit* tword;
  QFontComboBox* fontName;
  QSpinBox* fontSize;
  QComboBox* fontColor;
  QTextEdit* bqNote;

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void showEvent(QShowEvent* e) override;
};

// Registers the windows of the help area, the reminders and the couriers by class name.
void RegisterPeripheryForms();
