#pragma once
// The widget half of the statistics window kit: what every statistics and list window puts
// together. Its logic (conditions, warehouse lists, ratios) is in statfilter.h.
//
//   period   TStatPeriodBar    "查询日期：" from "至" to, with the shared date menu
//   class    TStatClassPanel   the class tree under "所有类别", "确定" / "退出"
//   store    FillStatWarehouses  "所有仓库" or only the operator's warehouses
//   search   MakeStatSearchEdit  a search field that drops unsafe characters as typed
//   grid     SetupBandedGrid   columns from TColumnSpec in bands, rights applied, bands drawn
//   print    PrintStatList     template, date1/date2/ckName, company variables, shown rows
//   export   ExportStatList    the list as shown (band row included) as .xlsx
//   lines    MakeStatLinesSplit  a list above the lines of its current row
//   quiet    TStatQuiet        no query while the window sets its own controls
//
//   chart    TChartView (platform/chart.h)  bars, pie or line over label/value rows
//
// A figure that a right hides (TColumnSpec::view) is hidden in the grid, blanked in prints and
// left out of charts (StatFieldAllowed).
//
// A window put together from the kit (tzbtj.cpp is the first):
//   - logic in a widget-free file: a filter struct, Run...(TQuery&, filter) functions building
//     their statements with statfilter.h;
//   - the window: a TStatPeriodBar, a TStatClassPanel opened from a read-only class field, a
//     TKeyedComboBox filled by FillStatWarehouses, MakeStatSearchEdit fields, grids set up with
//     SetupBandedGrid in its activation (rights and decimals may have changed), and a TStatQuiet
//     around every stretch where it sets its own controls; the activation searches once at its
//     end;
//   - "打印" through PrintStatList with the window's template name, "导出" through ExportStatList.
#include <QDate>
#include <QFrame>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantList>
#include <QWidget>
#include <vector>
#include <functional>

#include "document/docwidgets.h"
#include "forms/datemenu.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDataGrid;
class TDateEdit;
class TKeyedComboBox;
class TReport;

// While a window sets its own controls (activation, switching views) its change handlers must
// not query. The window holds a TStatQuiet; setting code takes a Scope, handlers test active().
//
//   { auto hush = quiet.hold(); rMxb->setChecked(true); chkBq->setChecked(true); }  // no query
//   void chkBqClick() { if (quiet.active()) return; search(); }
class TStatQuiet {
public:
  class Scope {
  public:
    explicit Scope(TStatQuiet& q) : q_(q) { ++q_.depth_; }
    ~Scope() { --q_.depth_; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    TStatQuiet& q_;
  };
  Scope hold() { return Scope(*this); }
  bool active() const { return depth_ > 0; }

private:
  int depth_ = 0;
};

// "查询日期：" tdate1 "至" tdate2 and the date menu button (btnMenu); each menu item sets both
// dates and calls search. A window whose menu sets other ranges gives its own rangeOf; one
// whose bar reads otherwise sets the caption label's text.
class TStatPeriodBar : public QWidget {
public:
  TStatPeriodBar(QWidget* parent, std::function<void()> search, TDateMenuRange rangeOf = {});
  QDate from() const;
  QDate to() const;
  void setRange(const QDate& from, const QDate& to);
  // The first day of the current month up to today (what windows show when activated).
  void setCurrentMonth();
  // The caption before the dates, where a window names its period otherwise ("采购时间：").
  void setCaption(const QString& text);

  QLabel* caption;
  TDateEdit* tdate1;
  TDateEdit* tdate2;
  QToolButton* btnMenu;
};

// The goods-class panel: the class tree with the root "所有类别" (empty code: no class
// condition) over every class, "确定" (btnOk2) and "退出" (btnExit2). Hidden until the window
// shows it; choosing ("确定" or a double click) hides it and calls onChosen.
class TStatClassPanel : public QFrame {
public:
  explicit TStatClassPanel(QWidget* parent);
  // Fills the tree again, opens the branch of the first class without sub-classes and
  // selects the root.
  void reload();
  QString classSn() const;    // code of the selected class ("" for the root or none)
  QString className() const;  // its name
  std::function<void()> onChosen;

  QTreeWidget* tree;
  QPushButton* btnOk2;
  QPushButton* btnExit2;

private:
  void markCurrent(QTreeWidgetItem* now, QTreeWidgetItem* before);
};

// A list over the lines of its current row: the list above, a caption ("单据的详细信息：") with
// a label naming the current row, and the lines grid below, split by a movable bar. Returns the
// splitter holding the three; current is created here.
QSplitter* MakeStatLinesSplit(QWidget* parent, TDataGrid* list, const QString& caption, QLabel*& current,
                              TDataGrid* lines);

// Fills the box with StatWarehouseList() and chooses the first item.
void FillStatWarehouses(TKeyedComboBox* box);

// A search field: trims nothing itself (StatSearchText does), drops ! " % & ' , = ? @ [ \ ] ^
// as they are typed.
QLineEdit* MakeStatSearchEdit(QWidget* parent);

// One band of a banded grid: its caption over its columns.
struct TStatBand {
  QString caption;
  QList<TColumnSpec> columns;
};
// Replaces the grid's columns with the bands' columns in order (formats, footer sums and
// rights as SetupGridColumns does) and draws the bands over them.
void SetupBandedGrid(TDataGrid* grid, const QList<TStatBand>& bands);
// A grid without bands: the columns as SetupGridColumns sets them, with the fields a right
// hides remembered for StatFieldAllowed.
void SetupStatGrid(TDataGrid* grid, const QList<TColumnSpec>& columns);
// Whether a field of a grid set up by the kit may be shown to the operator: false for a
// column a right hides. Charts and prints ask this before they show a figure.
bool StatFieldAllowed(const TDataGrid* grid, const QString& field);

// The company variables comName, comTele, comLxr, comNote and comAddress, as every statistics
// print carries them.
void SetStatCompanyVariables(TReport& report);
// The report of a list: the template (AppError when missing), the company variables, date1,
// date2 and ckName as given, and the grid's shown rows (every field; those a right hides
// blanked) as the named data set ("frxDBDataset1" when none is named).
void PrepareStatReport(TReport& report, const QString& templateName, const TDataGrid* grid, const QDate& from,
                       const QDate& to, const QString& ckName, const QString& dataset = {});
// The grid's shown rows with every field in the grid's field order, those a right hides blanked.
std::vector<QVariantList> StatPrintRows(const TDataGrid* grid);
// "打印": nothing for an empty list; otherwise the report in the preview. A missing or
// broken template is reported to the operator.
void PrintStatList(const QString& templateName, const TDataGrid* grid, const QDate& from, const QDate& to,
                   const QString& ckName, QWidget* parent, const QString& dataset = {});
// "打印" with further report variables, set after the common ones (a title, a goods item's labels).
void PrintStatListWith(const QString& templateName, const TDataGrid* grid, const QDate& from, const QDate& to,
                       const QString& ckName, QWidget* parent, const QString& dataset,
                       const QList<QPair<QString, QString>>& variables);
// "导出": the save dialog, then the list as shown; returns the file written ("" when none).
// An empty list asks nothing unless evenEmpty: then its captions are written all the same.
QString ExportStatList(const TDataGrid* grid, bool evenEmpty = false);
