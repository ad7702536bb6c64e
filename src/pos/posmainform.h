#pragma once
// The cashier screen of Tillory: the login in point-of-sale mode and the cashier right, the
// sale on screen (number, customer, warehouse, clerk, note, the line list and its total),
// the entry field for scans and searches, the goods choice, the key routing and the
// "系统功能" menu, the devices, and the closing with its questions. The sale lives in the
// database (posentry.h); the screen rereads it after each change.
#include <QMainWindow>
#include <QMap>

#include "pos/posentry.h"
#include "pos/poshotkeys.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QPushButton;
class TDataGrid;

class TF_PosMainForm : public QMainWindow {
public:
  explicit TF_PosMainForm(QWidget* parent = nullptr);
  ~TF_PosMainForm() override;

  void FormShow();
  // False (and the program ending) when the cashier lacks the right to use the till.
  bool FormActivate();
  // Every key of the screen passes here first; true when a function took it.
  bool FormKeyDown(int key);
  // The closing questions; true when the program may end.
  bool FormClose();

  void setInitValue(const QString& number = {});
  void openGridViewData(const QString& number);
  void updateBottomHjje();
  // The entry field's Enter: a scale code, a lookup, a line or the goods choice.
  void setFilterGoods(const QString& text);
  // The current row of the goods choice becomes a line.
  void selectGoods();
  // The checks before payment and the payment dialog.
  void posFk();
  void openQX();
  // The "系统功能" menu, under its button (a click or Alt+M).
  void showSystemMenu();
  void setMoneyValue(const QString& text);
  void showCustomerPanel();
  void chooseCustomer();
  // Line functions: the quantity (1) or price (2) panel on the current line, the price panel
  // behind a supervisor's consent unless the till may change prices, a gift line.
  void posYxsp(int mode);
  void editDiscount();
  void setZp();
  // Suspends the sale on screen; resumes one through the "解挂" dialog.
  void posGD();
  void posJG();
  // Cash in (true) or out, behind a supervisor's consent.
  void cashMovement(bool cashIn);
  // The return window, behind a supervisor's consent.
  void customerReturn();
  // The handover window; the screen closes (asking) after a saved handover.
  void shiftHandover();
  // The goods picture of the current line: shown, or hidden when it shows.
  void dispPic();
  // The member key: the bottom area back to the hotkey legend, the list and total reread.
  void posHy();
  // The legend's hide and show buttons, and the member panel's close button.
  void btnHelp1Click();
  void btnHelp2Click();
  void btnCloseClick();

  QString number() const;
  QString warehouseSn() const;
  const TPosSettings& settings() const { return settings_; }
  QString shiftStart() const { return shiftStart_; }

  QToolButton* btnMenuSZ;
  QMenu* PopupMenu_Set;
  QLineEdit* tkh;
  QPushButton* btnSeleGhs;
  QComboBox* comCk;
  QComboBox* comUser;
  QLabel* gldjh;
  QLabel* pos_Name;
  QComboBox* comYhzh;
  QLineEdit* tnote;
  TDataGrid* cxGrid2;
  QFrame* RzPanel_Goods;
  TDataGrid* cxGrid1;
  QLineEdit* tbh;
  QLabel* hjje;
  QFrame* RzPanel_Bottom;
  QFrame* RzPanel_Bottom2;
  QFrame* RzPanel_Bottom1;
  QToolButton* btnHelp1;
  QToolButton* btnHelp2;
  QPushButton* btnClose;
  QLabel* Image_Pic;
  QFrame* RzPanelKh;
  TDataGrid* khGrid;
  QLineEdit* tkey;
  QLabel* RzStatusPane_Soft;
  QLabel* pos_Status;
  QLabel* clock;

protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  void buildMenu();
  void loadKeys();
  void computeShiftStart();
  void filterCustomers();
  void runLaterForm(const QString& formClass);
  bool hotkey(const QString& function, int key) const;
  int currentLineId() const;
  void reselectLine(int id);
  void showLegend();
  void clearMember();
  // The line list's columns to the list's width (its designed widths in lineWidths_).
  void fitLineColumns();

  bool shown_ = false;
  bool paying_ = false;
  bool closing_ = false;
  bool ended_ = false;
  QString shiftStart_;
  TPosSettings settings_;
  QString displayRefusal_;  // the display path refusal already shown (once per program run)
  QMap<QString, int> keys_;  // function → Qt key
  QList<TPosGoodsRow> choice_;
  QMap<QString, QLabel*> legend_;
  QList<QLabel*> member_;
  QList<int> lineWidths_;
};
