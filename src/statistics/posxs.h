#pragma once
// The back office's point-of-sale reports: the journal, goods totals with their detail, the
// rankings, the cashiers' takings and the cash movements. Thin windows over posxslogic.h, put
// together from the statistics kit. Every list is a TPosxsPage: a description (columns, count
// footer, print template, buttons) with the window's search as its hook; the page carries the
// conventions all of them share (F2, the date menu, print, export, the receipt view).
#include <QDialog>
#include <functional>

#include "base/datamodule.h"
#include "statistics/posxslogic.h"
#include "statistics/statwidgets.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTimeEdit;
class QVBoxLayout;
class TDataGrid;
class TChartView;

// Registers the point-of-sale report windows with the form registry.
void RegisterPosxsForms();

struct TPosxsPageSpec {
  QList<TColumnSpec> columns;
  const char* countField;                    // "记录数：" and the count under this field
  const char* countPrefix = "记录数：";
  const char* printTemplate = "";            // "" no "打印"
  const char* viewCaption = "查看单据";      // "" no view button
  bool period = true;                        // the page's own date pair
  const char* periodCaption = "查询时间：";
  TDateMenuRange rangeOf = {};               // the date menu's ranges when they differ
  const char* searchCaption = "查询(F2)";
};

class TPosxsPage : public QWidget {
public:
  TPosxsPage(QWidget* parent, const TPosxsPageSpec& spec);

  // The search hook: fills q for the page's filters.
  std::function<void(TQuery& q)> run;
  // What the view button does; the receipt of the current row's gl_djh when unset.
  std::function<void()> onView;

  void search();          // runs the hook into the grid
  void viewClick();       // nothing without rows
  void printClick();      // nothing without rows
  void exportClick();     // nothing without rows
  void setupGrid();       // columns with the rights as they are now
  // A labelled filter before "查询(F2)".
  void addFilter(const QString& label, QWidget* w);
  // A button at the front of the button row.
  QPushButton* addLeadingButton(const QString& caption, const char* name);
  TPosxsPeriod periodValue() const;

  TPosxsPageSpec spec;
  TStatPeriodBar* period = nullptr;
  QHBoxLayout* tools;
  QHBoxLayout* filters;
  QVBoxLayout* body;      // the grid sits here; windows may put a chart page around it
  TDataGrid* grid;
  QPushButton* btnView = nullptr;
  QPushButton* btnPrint = nullptr;
  QPushButton* btnExport;
  QPushButton* btnExit;
  QPushButton* btnSearch;
  TQuery q;
};

// Shows the till receipt of the number (nothing for "").
void PosxsViewReceipt(const QString& number, QWidget* parent);

// A report window: its pages in a page control (without tabs when there is one), F2 searching
// the visible page, the queries closed with the window. FormActivate runs on each showing.
class TPosxsWindow : public QDialog {
public:
  TPosxsWindow(QWidget* owner, const char* objectName, const QString& caption);
  TPosxsPage* addPage(const QString& caption, const TPosxsPageSpec& spec);
  TPosxsPage* page(int i) const;
  TPosxsPage* currentPage() const;
  virtual void FormActivate() = 0;
  // F2: the visible page's search.
  virtual void searchCurrent();

  QTabWidget* cxPage;

protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;
  void closeQueries();
  TStatQuiet quiet_;
};

// "POS销售流水账": receipts and their lines.
class TF_Posxs_Lsz : public TPosxsWindow {
public:
  explicit TF_Posxs_Lsz(QWidget* owner = nullptr);
  void FormActivate() override;
  void cxPageChange();
  TPosxsPage* tab1;
  TPosxsPage* tab2;
  QComboBox* comAdmin;
  QComboBox* comUser;
  QLineEdit* tkey;
};

// "POS 商品销售统计" and its detail dialog "商品销售明细".
class TF_Posxs_Tj : public TPosxsWindow {
public:
  explicit TF_Posxs_Tj(QWidget* owner = nullptr);
  void FormActivate() override;
  void btn_ChakanClick();
  TPosxsPage* tab;
  QLineEdit* tkey;
};

class TF_Posxs_Tjmx : public TPosxsWindow {
public:
  explicit TF_Posxs_Tjmx(QWidget* owner = nullptr);
  void FormActivate() override;
  TPosxsPage* tab;
  QLabel* g_name;
  QComboBox* comAdmin;
};

// "POS 销售排行": by goods, cashier and class, each as a table and a chart.
class TF_Posxs_Ph : public TPosxsWindow {
public:
  explicit TF_Posxs_Ph(QWidget* owner = nullptr);
  void FormActivate() override;
  void cxPageChange();
  void setChart(int tab);  // rebuilds that tab's chart

  struct TRankTab {
    TPosxsPage* page;
    QTabWidget* inner;   // "表格显示" / "图形显示"
    TChartView* chart;
    QComboBox* comXsnr;
    QRadioButton* rZzt;
    QRadioButton* rBzt;
    QString title;
    QString labelField;
  };
  TRankTab tabs[3];
  QLineEdit* tKey;
  QComboBox* comAdmin;
  QLineEdit* tsplb;
  TStatClassPanel* classPanel;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// "收银员收银统计": lines with cost and profit, or each cashier's takings with his receipts.
class TF_Posxs_Sytj : public TPosxsWindow {
public:
  explicit TF_Posxs_Sytj(QWidget* owner = nullptr);
  void FormActivate() override;
  void btnSearchClick();
  void setSyyDetail();  // the receipts of the current cashier row
  void switchPanel();
  TPosxsMoments moments() const;

  TPosxsPage* tab;
  TDateEdit* tdate1;
  TDateEdit* tdate2;
  QTimeEdit* ttime1;
  QTimeEdit* ttime2;
  QComboBox* comAdmin;
  QRadioButton* rMxb;
  QRadioButton* rHzb;
  QStackedWidget* panels;
  TDataGrid* cxGridSyy;    // one row per cashier
  TDataGrid* cxGridSyy1;   // his receipts
  QLabel* lMsg;
  TQuery Q_Possytj;
  TQuery Q_Possytj1;
};

// "POS 出入款管理" and the dialog recording a movement.
class TF_Posxs_Crk : public TPosxsWindow {
public:
  explicit TF_Posxs_Crk(QWidget* owner = nullptr);
  void FormActivate() override;
  void addMovement(bool cashIn);
  TPosxsPage* tab;
  QComboBox* comAdmin;
  QPushButton* btn_Rk;
  QPushButton* btn_Ck;
};

class TF_Posxs_Crk_Add : public QDialog {
public:
  explicit TF_Posxs_Crk_Add(QWidget* owner = nullptr);
  void FormActivate();
  void btnOKClick();
  bool cashIn() const;

  QLabel* gldjh;
  QLineEdit* tje;
  QComboBox* comAdmin;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QString saved;  // the number written ("" when none)

protected:
  void showEvent(QShowEvent* e) override;
};
