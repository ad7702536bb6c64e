#pragma once
// The query tab of approved documents that later documents draw on (orders): a date range with
// its menu, a warehouse, a search text, the void box and two views, "单据表" (the documents,
// with the lines of the selected one under them) and "明细表" (the lines of every listed
// document); the selected document viewed, the view shown exported, the approval cancelled,
// and the document voided or voided no more.
#include <QString>
#include <QWidget>
#include <functional>

#include "document/docwidgets.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TDataGrid;
class TDateEdit;
class TQuery;

struct TApprovedFilter {
  QString from, to;     // yyyy-MM-dd
  QString warehouseSn;  // "-1" or empty: every warehouse the operator may see
  QString key;
  bool showVoid = false;
  bool details = false;  // the lines of the listed documents
};

struct TApprovedTabSpec {
  QString keyCaption;  // "单据号/备注/客户信息："
  QList<TColumnSpec> documentColumns, lineColumns, detailColumns;
  QString detailCountField;  // "记录数：" under the details
  QString partnerNameField;  // shown beside "单据的详细信息：" for the selected document ("" none)
  QString voidField;         // not 0: the document is void
  QString voidQuestion, unvoidQuestion;
  bool voidButton = false;   // voiding also as a button (its caption follows the selection)
  bool exitButton = false;   // "退出"
  // Opens the documents (details: their lines) of the filter.
  std::function<void(TQuery& q, const TApprovedFilter& f)> open;
  QString linesSql;  // the selected document's lines; bound: its number
  std::function<void(const QString& number)> preview, cancelApproval;
  std::function<void(const QString& number, bool makeVoid)> setVoid;
};

class TApprovedDocsTab : public QWidget {
public:
  explicit TApprovedDocsTab(TApprovedTabSpec spec, QWidget* parent = nullptr);

  void search();          // "查询(F2)"
  void showLines();       // the selected document's lines
  void view();            // "查看单据": the selected document (or line's document) in the preview
  void cancelApproval();  // "取消审核" (only on "单据表", after the question)
  void toggleVoid();      // "单据作废(&Z)" / "取消作废(&Z)" (only on "单据表", after the question)
  void exportList();      // "导出": the view shown
  // A new activation: this month up to today, no search text, "单据表", void documents hidden.
  void reset();

  TDateEdit *dateFrom, *dateTo;
  QComboBox* warehouse;
  QLineEdit* key;
  QCheckBox* showVoid;
  QRadioButton *documentsView, *detailsView;
  TDataGrid *documents, *lines, *details;
  QLabel *linesCaption, *linesPartner;
  QPushButton *btnView, *btnCancel, *btnExport, *btnVoid = nullptr;

private:
  bool isVoid(int row) const;
  TApprovedTabSpec spec_;
};
