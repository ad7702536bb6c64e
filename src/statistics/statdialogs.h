#pragma once
// The dialog half of the statistics kit.
//
//   window   TStatWindow         activation on showing, its queries closed on closing
//   tabs     AddStatGridTab, AddStatChartTab  a list or a chart with "柱状显示" / "饼状显示"
//   keys     AddStatShortcut, AddStatExportMenu  F2 and the lists' "导出为Excel(&E)"
//   query    TStatQueryDialog    the "查找" / "查询" / "过滤" dialogs: warehouse, document kind,
//                                an optional clerk and the partner field with its "…" button,
//                                then "确定(F5)" / "退出(Esc)"
//   partner  AddStatPartnerPanel, TStatPartnerPicker  the partner list under the field (the
//                                document kit's panel, or a plain list filled by the dialog)
#include <functional>

#include <QDialog>
#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

#include "base/session.h"
#include "document/docwidgets.h"
#include "document/partnerpanel.h"

class QBoxLayout;
class QHBoxLayout;
class QRadioButton;
class QTabWidget;
class TChartView;
class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TDataGrid;
class TKeyedComboBox;

// A push button that is never the dialog's default, added to the layout.
QPushButton* MakeStatButton(QWidget* parent, QBoxLayout* lay, const char* text, const char* name);
// A data grid with its form name.
TDataGrid* MakeStatGrid(QWidget* parent, const char* name);

// A statistics window: every showing by the program (not by the window system) activates it;
// closing it by the frame, "退出" or Esc closes its queries.
class TStatWindow : public QDialog {
public:
  explicit TStatWindow(QWidget* owner) : QDialog(owner) {}
  virtual void FormActivate() = 0;

protected:
  virtual void closeQueries() = 0;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;
};

// The start of a statistics window: its object name, caption, the usual size and its layout.
QVBoxLayout* StartStatWindow(QDialog* window, const char* name, const QString& title);
// The command row: the buttons left to right, then a stretch, added to into.
struct TStatTool {
  QPushButton*& button;
  const char* text;
  const char* name;
};
QHBoxLayout* AddStatToolRow(QWidget* parent, QBoxLayout* into, std::initializer_list<TStatTool> tools);

// A list as a page of the tabs.
TDataGrid* AddStatGridTab(QTabWidget* tabs, const char* name, const char* caption);
// The chart page: "柱状显示" (rZxt, chosen) and "饼状显示" (rBzt) over the chart (DBChart_Tjh);
// a click on either calls redraw.
void AddStatChartTab(QTabWidget* tabs, const QString& caption, QRadioButton*& bars, QRadioButton*& pie,
                     TChartView*& chart, std::function<void()> redraw);
// A key of the whole window.
void AddStatShortcut(QWidget* window, Qt::Key key, std::function<void()> run);
// "导出为Excel(&E)" in the lists' context menus.
void AddStatExportMenu(QWidget* window, std::initializer_list<TDataGrid*> grids, std::function<void()> run);

struct TStatQueryRows {
  QString warehouseCaption;
  QString docCaption;
  QStringList docKinds;
  QString clerkCaption;  // empty: the dialog has no clerk row
  QString partnerCaption;
  const char* partnerName;  // object name of the partner field
};

// A statistics query dialog: the rows in a grid in the order warehouse, document kind, clerk,
// partner; the dialog's partner list; the "确定(F5)" (btnOk) / "退出(Esc)" (btnExit) row. "确定"
// or F5 confirms and closes; while the partner list is shown it has the first turn at a key.
// Every showing by the program (not by the window system) calls FormActivate.
class TStatQueryDialog : public QDialog {
public:
  TStatQueryDialog(QWidget* owner, const char* name, const QString& title, const TStatQueryRows& rows);
  virtual void FormActivate() = 0;
  void btnOkClick();

  TKeyedComboBox* comCk;
  QComboBox* comDj;
  QComboBox* comUser;  // null without a clerk row
  QPushButton* btnSearch;  // "…" beside the partner field
  QPushButton* btnOk = nullptr;
  QPushButton* btnExit = nullptr;
  bool confirmed = false;

protected:
  // The "确定" row, added by the dialog where it stands against its partner list.
  void addButtons();
  // The partner list's turn at a key: true when it took it.
  virtual bool partnerKey(int key) = 0;
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

  QVBoxLayout* layout_;
  QLineEdit* partner_;
};

// The kit's partner panel under the field, hidden until "…" or typing opens it: "…" shows every
// partner, typed text filters the list (only a picked partner filters the statistics), a pick
// writes the name into the field and the code into the session's pickedSn.
TPartnerSearchPanel* AddStatPartnerPanel(QDialog* dlg, QVBoxLayout* v, TPartnerSearchPanel::Kind kind,
                                         QList<TColumnSpec> columns, QLineEdit* field, QPushButton* more,
                                         QString TSessionState::*pickedSn);

// A partner list that drops under the dialog's partner field, filled by the dialog. Its columns
// are the code, the name and the hidden short name; typed text matches any of the three.
// "确定" (btnOk2) or a double click picks the current row: the name into the field, the code into
// the session's pickedSn.
class TStatPartnerPicker : public QFrame {
public:
  TStatPartnerPicker(QDialog* dlg, const char* name, const char* gridName, const QList<TColumnSpec>& columns,
                     QLineEdit* field, QString TSessionState::*pickedSn);
  // Drops the list under the field, growing the dialog where it would not fit.
  void showUnderField();
  // Shows the list narrowed to the field's text.
  void filterByField();
  void pick();
  // F5 picks, Esc hides; true when the key was taken (only while shown).
  bool handleKey(int key);

  TDataGrid* grid;
  QPushButton* btnOk2;
  QPushButton* btnExit2;

private:
  QDialog* dlg_;
  QLineEdit* field_;
  QString TSessionState::*pickedSn_;
  QList<TColumnSpec> columns_;
};
