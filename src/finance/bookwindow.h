#pragma once
// The two-tab book window the cash journal and the expense book share: entries awaiting
// approval on the first tab, approved entries on the second with a detail and a summary
// view. F2 searches the tab in front, Esc closes, the window opens on the second tab.
#include <QDialog>

class QHBoxLayout;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TDataGrid;
class TDateEdit;

class TFinanceBookWindow : public QDialog {
public:
  explicit TFinanceBookWindow(const QString& caption, QWidget* owner);
  virtual void FormActivate() = 0;
  virtual void btnSearch1Click() = 0;
  virtual void btnSearch2Click() = 0;
  void setDatePreset(int item);
  TDataGrid* visibleStatGrid() const;

  QTabWidget* cxPage;
  TDateEdit* tdate11 = nullptr;
  TDateEdit* tdate12 = nullptr;
  TDateEdit* tdate21 = nullptr;
  TDateEdit* tdate22 = nullptr;
  QRadioButton* rMxb = nullptr;
  QRadioButton* rHzb = nullptr;
  QPushButton* btn_Check = nullptr;
  QPushButton* btn_UnChk = nullptr;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  // The two radio buttons appended to row; they switch between the detail and summary grid.
  void addViewSwitch(QHBoxLayout* row, QWidget* tab);
  // Called once both statistics grids exist (after the first tab is added): the switch shows
  // one of them and searches, and turning to a tab searches it.
  void setStatGrids(TDataGrid* detail, TDataGrid* summary);
  // The common part of FormActivate: this month, the detail view, the approval buttons by
  // right; ends with the statistics tab searched and in front.
  void resetView(bool mayApprove);
  void showStatisticsTab();
  // List printing of the pending tab and of the statistics view in front.
  void printPending(const QString& templateName);
  void printStatistics(const QString& detailTemplate, const QString& summaryTemplate);
  // Excel export of the statistics view in front.
  void exportStatistics();

  TDataGrid* cxPendingGrid_ = nullptr;

private:
  TDataGrid* detail_ = nullptr;
  TDataGrid* summary_ = nullptr;
};
