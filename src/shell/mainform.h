#pragma once
// The back office's main window: nine menu pages of command buttons, the top bar, the
// status bar, the login at its first showing, the reload at every activation, the start
// timer, the timed backup and mail, and the exit question.
#include <QHash>
#include <QMainWindow>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class QDialog;
class TF_Login;
struct TCommand;

class TF_MainForm : public QMainWindow {
public:
  explicit TF_MainForm(QWidget* parent = nullptr);
  ~TF_MainForm() override;

  void FormShow();
  void FormActivate();
  // True when the window may close (the operator answered Yes).
  bool FormClose();
  bool FormKeyDown(int key);
  void Timer1Timer();
  void TimerBackUpTimer();
  void TimeremailTimer();
  void backupDatabase();
  void setBtnPosition() {}  // the layout scales with the screen on its own
  void dispMsg(const QString& name);
  void RzStatusPane_HelpClick();

  void menu1_btnClick() { showPage(1); }
  void menu2_btnClick() { showPage(2); }
  void menu3_btnClick() { showPage(3); }
  void menu4_btnClick() { showPage(4); }
  void menu5_btnClick() { showPage(5); }
  void menu6_btnClick() { showPage(6); }
  void menu7_btnClick() { showPage(7); }
  void menu8_btnClick() { showPage(8); }
  void menu9_btnClick() { showPage(9); }
  void showPage(int page);
  int currentPage() const { return page_; }

  // The click of any command button (top bar, pages, right columns, point-of-sale menu).
  void ButtonClick(const QString& button);
  void btn_HbglClick();
  // The login after a restore: no way back to the old session.
  void forcedLogin();

  QToolButton* button(const QString& name) const { return buttons_.value(name); }
  QToolButton* pageButton(int page) const { return pageButtons_.value(page); }
  QWidget* pagePanel(int page) const { return panels_.value(page); }
  QString centrePicture(int page) const;
  // The kept instance of a form, nullptr when none.
  QDialog* keptForm(const QString& formClass) const { return kept_.value(formClass); }

  QLabel* RzStatusPane_Rj;
  QLabel* RzStatusPane_Admin;
  QLabel* RzClockStatus1;
  QPushButton* RzStatusPane_Help;
  QLabel* RzStatusPane_Btns;
  QLabel* homeUrl;
  QLabel* homeUrl_Left;
  QTimer* Timer1;
  QTimer* TimerBackUp;
  QTimer* Timeremail;
  QTimer* ClockTimer;

protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

private:
  QWidget* buildTopBar();
  QWidget* buildLeftColumn();
  QWidget* buildPage(int page);
  QToolButton* makeButton(const TCommand& c, QWidget* parent, QSize size);
  void openCommand(const TCommand& c);
  void popupPosMenu();
  void refreshStatusPanes();
  // Frees the kept instances once a restore or cleanup asked for it.
  void rebuildKeptWindows();

  QHash<QString, QToolButton*> buttons_;
  QHash<int, QToolButton*> pageButtons_;
  QHash<int, QWidget*> panels_;
  QHash<int, QLabel*> centres_;
  QHash<QString, QDialog*> kept_;
  QStackedWidget* stack_ = nullptr;
  TF_Login* reLogin_ = nullptr;
  int page_ = 0;
  bool shown_ = false;
  bool closing_ = false;
};

extern TF_MainForm* F_MainForm;
