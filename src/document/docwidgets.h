#pragma once
// The widget half of the document kit: line grids from column descriptions, the barcode
// panel, the close question, and the goods picker with its staging rows. Document windows
// put these together; their logic stays in the widget-free files.
#include <QDialog>
#include <QFrame>
#include <QPoint>
#include <QList>
#include <QStringList>
#include <QVariantList>
#include <functional>

#include "document/docquery.h"
#include "document/pickerclasspage.h"
#include "document/staging.h"

class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QToolButton;
class QAction;
class QLabel;
class TDataGrid;
class TDateEdit;
class QTabWidget;
class QHBoxLayout;
class QPushButton;
class QDate;
class TQuery;

// Rate: four decimals (tax, discount); Percent: a ratio shown as a plain number with two
// decimals, never as money (margin rates).
enum class ColumnKind { Text, Money, Qty, Rate, Percent };

struct TColumnSpec {
  const char* field;
  const char* caption;
  int width = 80;
  ColumnKind kind = ColumnKind::Text;
  bool editable = false;
  bool footerSum = false;
  ColumnView view = ColumnView::Always;
};

// Replaces the grid's columns: captions, widths, number formats from the session's
// decimals, editable cells, footer sums, and price columns hidden from operators who may
// not see those prices.
void SetupGridColumns(TDataGrid* grid, const QList<TColumnSpec>& columns);
// Puts "记录数：" + count under the first column.
void ShowRowCountFooter(TDataGrid* grid, const QString& field);
// The goods count under a picker's list: prefix in labelField, the count in the name column (g_name).
void ShowGoodsCountFooter(TDataGrid* grid, const QString& labelField, const QString& prefix);
// Fills the grid with the query's rows and puts the current row back on the row whose id
// is keepId (or the last row with keepId = -1). A query passed as an rvalue is handed over
// to the grid without copying its rows.
void FillGrid(TDataGrid* grid, const TQuery& query, qint64 keepId = 0);
void FillGrid(TDataGrid* grid, TQuery&& query, qint64 keepId = 0);
qint64 CurrentRowId(const TDataGrid* grid);

// The barcode panel "条码：" with its option menu; its window gives it a place under the lines.
class TBarcodePanel : public QFrame {
public:
  explicit TBarcodePanel(QWidget* parent = nullptr);
  QLineEdit* tSptm;
  QToolButton* btnMenu;
  QAction* actHide;          // hides the panel
  QAction* actNoDuplicates;  // "同一条码不能重复添加商品(&Y)"
  QAction* actOpenEditor;    // "添加完商品后打开修改窗口(&Z)"
  std::function<void(const QString& code)> onEnter;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// The question when a window with an unsaved draft closes (Yes/No/Cancel). Yes runs save and
// closes only when it saved (a refused save keeps the window and the draft); No runs discard and
// closes; Cancel keeps the window. Returns whether the window may close.
bool ConfirmCloseWithDraft(const QString& question, bool hasDraft, const std::function<bool()>& save,
                           const std::function<void()>& discard);

// A window that holds several drafts (one per entry tab) asks about each that has lines, in
// turn, as ConfirmCloseWithDraft does; Cancel or a refused save stops there. Returns whether
// the window may close.
struct TDraftQuestion {
  QString question;
  bool hasDraft = false;
  std::function<bool()> save;
  std::function<void()> discard;
};
bool ConfirmCloseWithDrafts(const QList<TDraftQuestion>& drafts);

// The goods picker: searches the goods (code, name, short code, barcode), stages the chosen
// ones in the operator's staging rows, lets the operator correct quantity and price there,
// and on OK hands the staged rows over in the order chosen. The staging rows are cleared at
// opening, after the transfer, on "删除全部" and on cancel.
class TGoodsPicker : public QDialog {
public:
  // priceOf gives the price a goods item is staged with; stockSql (optional) gives a
  // statement with one bound value (the search text) listing the goods.
  TGoodsPicker(const QString& caption, const QString& warehouseSn, std::function<double(const QString&)> priceOf,
               QWidget* owner = nullptr);

  void btnSearchClick();
  void pickCurrent();       // "选择": stages the current goods item
  void btnDeleAllClick();   // "删除全部"
  void btnOKClick();
  void btnCancelClick();
  void stagedCellEdited(int row, const QString& field, const QVariant& value);

  QLineEdit* tkey;
  TDataGrid* gridGoods;
  TDataGrid* gridStaged;
  QLabel* lCount;
  // Called on OK with the staged goods; it writes the document lines.
  std::function<void(const QList<TStagedGoods>&)> onTransfer;
  // A kind that stages its own way: called for the chosen goods in place of the plain
  // staging, and for an edited cell of a staged row in place of the quantity and price
  // update. Unset: the plain staging.
  std::function<void(const QString& goods)> onPick;
  std::function<void(qint64 id, const QString& field, const QVariant& value)> onStagedEdit;

  // A kind that lists its own goods fills gridGoods in loadGoods (on activation and by
  // reloadGoods); the search box then filters the loaded rows through goodsMatch.
  std::function<void()> loadGoods;
  std::function<bool(int row, const QString& text)> goodsMatch;
  bool filterWhileTyping = true;  // off: only Enter filters the loaded rows
  // A kind that picks several goods at once: called with the selected rows of gridGoods
  // (the current row when none is selected) in place of onPick.
  std::function<void(const std::vector<int>& rows)> onPickRows;
  // A kind that shows its staged rows its own way fills gridStaged in loadStaged.
  std::function<void()> loadStaged;
  // Edits the current staged row ("修改(F9)", F9, a double-click in the staged list).
  std::function<void(qint64 id)> onEditStaged;
  // Questions of a kind, each asked only when set: before deleting one staged row, before
  // deleting all, and when the picker closes with staged rows (Yes takes them, No drops
  // them, Cancel stays).
  QString askDelete, askDeleteAll, askTakeStaged;
  QHBoxLayout* options;  // a row above the goods list for a kind's own controls
  // A kind that keeps its staged rows in a table of its own: how many there are, how one is
  // removed and how all are cleared (unset: the kit's staging rows). onTransfer then gets an
  // empty list and reads the rows itself.
  struct TOwnStaging {
    std::function<int()> count;
    std::function<void(qint64 id)> remove;
    std::function<void()> clear;
  };
  TOwnStaging ownStaging;
  // OK with nothing staged runs onTransfer all the same (a kind whose own checks come first
  // and for which an empty list is no refusal). Off: "请先选择商品！".
  bool acceptEmpty = false;

  // The search box matches a goods row when one of these columns holds the typed text.
  void matchGoodsOn(const QStringList& fields);
  // loadGoods for a picker with the class page: open lists the goods of the page shown
  // (page.classSn() tells the class on the second page); on the class page with no class
  // chosen the list stays empty. listed (optional) runs after the list is filled.
  void listGoodsByClass(const TPickerClassPage& page, std::function<void(TQuery& q)> open,
                        std::function<void()> listed = {});
  // loadStaged from one statement whose only bound value is the operator's name.
  void listStagedBy(const QString& sql);

  void reloadGoods();
  void reloadStaged();
  void btnDelClick();
  void editStaged();
  // The staging grid's usual pop-up menu: 修改(&X), 删除(&Y), 删除全部(&Z).
  void useStagingMenu();
  // Called last by a kind whose goods list and selection stand side by side: the list in the
  // group "查询商品列表", the selection with OK and Cancel in the group "所选商品" at the right,
  // narrowWidth wide up to a 1300-pixel picker, half the picker's width less 100 beyond.
  void placeSelectionBeside(int narrowWidth);
  static int SelectionWidth(int pickerWidth, int narrowWidth);
  QGroupBox* selectionBox = nullptr;  // with placeSelectionBeside
  // "加入所选商品" and "修改(F9)" at the end of the options row: they pick the current goods item
  // and edit the current staged row; Delete in the staged list deletes its current row.
  void addPickButtons(QPushButton*& sele, QPushButton*& modi);
  void reject() override;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  QHBoxLayout* stagedRow_ = nullptr;   // the caption over the selection and its delete commands
  QHBoxLayout* closeRow_ = nullptr;    // OK and Cancel
  int narrowSelection_ = 0;
  QString warehouse_;
  std::function<double(const QString&)> priceOf_;
  bool cleared_ = false;
  int stagedCount() const;
  void clearStaged();
};

// The line editor of a document line: quantity, price, price with tax, tax rate and
// discount. On OK each changed field goes to apply(field name "sl", "dj", "taxdj", "tax",
// "dzl", typed text) in that order, so the line arithmetic runs once per change; apply
// shows its own refusals and returns false to keep the editor open.
class TLineEditor : public QDialog {
public:
  struct Values {
    double qty = 1, price = 0, taxPrice = 0, taxRate = 0, discount = 1;
  };
  TLineEditor(const QString& caption, const QString& goodsText, const Values& v,
              std::function<bool(const QString& field, const QString& text)> apply, QWidget* owner = nullptr);
  void btnOKClick();
  QLineEdit* tsl;
  QLineEdit* tdj;
  QLineEdit* ttaxdj;
  QLineEdit* ttax;
  QLineEdit* tdzl;

private:
  Values start_;
  std::function<bool(const QString&, const QString&)> apply_;
};

// The query tab of a document kind: a date range, a search text, and three views of the
// documents in the range: the documents, a summary per goods, and the lines in detail. The
// kind gives one statement per view; each takes two bound values, the first day and the
// last moment of the range (end date + " 23:59:59").
struct TDocQuerySpec {
  QString documentsSql, summarySql, detailsSql;
  QList<TColumnSpec> documentColumns, summaryColumns, detailColumns;
  QStringList searchFields;  // fields the search text is looked for in (any view)

  // A kind with filters of its own builds each view's statement (0 documents, 1 summary,
  // 2 details) from them. Then only the view shown is read, again whenever another view
  // comes to the front; the fixed statements above and the search text filter are unused.
  std::function<TQueryStatement(int view)> statementOf;
  // Pages the kind adds after the three views (a chart): searched by this hook.
  std::function<void(int view)> searchOther;
  // Optional lists under the documents and under the summary: the lines of the selected
  // document and the rows of the selected goods, read again whenever the selection moves,
  // with the caption over each list for the selected row.
  QList<TColumnSpec> documentLineColumns, goodsRowColumns;
  std::function<TQueryStatement(const TDataGrid* documents, int row)> documentLinesOf;
  std::function<TQueryStatement(const TDataGrid* summary, int row)> goodsRowsOf;
  std::function<QString(const TDataGrid* grid, int row)> documentLinesCaption, goodsRowsCaption;
  // The same under the details view: the rows behind the selected detail row.
  QList<TColumnSpec> detailLineColumns;
  std::function<TQueryStatement(const TDataGrid* details, int row)> detailLinesOf;
  std::function<QString(const TDataGrid* grid, int row)> detailLinesCaption;
  // The titles before the captions of the three lower lists.
  QString documentLinesTitle = QStringLiteral("单据详细信息："), goodsRowsTitle = QStringLiteral("单据详细信息："),
          detailLinesTitle = QStringLiteral("单据详细信息：");
  QVariantList extraParams;  // bound after the range in every fixed statement (the kind's own filters)
  // A kind without a summary per goods: its page is left out of the tabs (the views keep
  // their numbers, 0 documents and 2 details).
  bool summaryView = true;
  // A kind whose query is one document list (with the selected document's lines under it):
  // without summary and details the view tabs are not shown at all.
  bool detailsView = true;
  QString dateCaption = QStringLiteral("开单日期："), keyCaption = QStringLiteral("关键字：");
};

class TDocQueryTab : public QWidget {
public:
  explicit TDocQueryTab(TDocQuerySpec spec, QWidget* parent = nullptr);
  // Fills all three views for the range and applies the search text.
  void btnSearchClick();
  void setRange(const QDate& from, const QDate& to);

  TDateEdit* dateFrom;
  TDateEdit* dateTo;
  QLineEdit* tkey;
  QTabWidget* views;
  TDataGrid* gridDocuments;
  TDataGrid* gridSummary;
  TDataGrid* gridDetails;
  // Grown for kinds with filters of their own (see TDocQuerySpec::statementOf).
  QHBoxLayout* topBar = nullptr;    // the row of the dates and the search text; kinds add controls
  QPushButton* btnSearch = nullptr;
  TDataGrid* gridDocLines = nullptr;   // under the documents (with documentLineColumns)
  QLabel* lDocLines = nullptr;
  TDataGrid* gridGoodsRows = nullptr;  // under the summary (with goodsRowColumns)
  QLabel* lGoodsRows = nullptr;
  TDataGrid* gridDetailLines = nullptr;  // under the details (with detailLineColumns)
  QLabel* lDetailLines = nullptr;
  int currentView() const;
  // Reads one view (statementOf), then the list under it.
  void searchView(int view);
  void loadDocumentLines();
  void loadGoodsRows();
  void loadDetailLines();
  // The document number (gl_djh) of the row chosen in the view shown: the document row, the
  // row under the summary, or the detail row; empty when that grid has no row or another
  // page is shown.
  QString selectedNumber() const;

private:
  void applySearch(TDataGrid* grid);
  QWidget* withLowerList(TDataGrid* upper, TDataGrid*& lower, QLabel*& caption, const QList<TColumnSpec>& columns,
                         const QString& title);
  TDocQuerySpec spec_;
};

struct TLineColumns;
// Opens the line editor on the grid's row, its values read from the kind's line columns.
// Returns whether the operator confirmed.
bool RunLineEditorOnRow(QWidget* owner, const TDataGrid* grid, int row, const TLineColumns& columns,
                        std::function<bool(const QString& field, const QString& text)> apply);
