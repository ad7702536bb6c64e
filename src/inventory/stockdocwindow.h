#pragma once
// The window of the stock documents (transfer, stocktaking, loss and overflow, split and
// bundle) on the document window skeleton (TDocWindow): the entry tab (number, date, one or
// two warehouses, handler with its picker, note, commands, floating barcode panel, draft
// lines), the kit's pending tab (view, delete, approve one or all, redate, export, list
// print, line changes) and a query tab over the kit's TDocQueryTab (date menu, three views,
// advanced query, view, list print, export, cancelling an approval).
//
// A stock kind is a TStockDocDesc plus the hooks below:
//
//   class TF_Kind : public TStockDocWindow {
//   public:
//     explicit TF_Kind(QWidget* owner = nullptr) : TStockDocWindow(owner) { build(Describe(this)); }
//   protected:
//     TSaveResult saveDocument() override;                        // the kind's save (RunSaveFlow)
//     void addGoods(bool pending, const QString& number) override; // its picker
//     void editLine(bool pending, const QString& number, qint64 lineId) override;
//     TScan scanLine(const QString& code) override;               // its barcode entry
//     void prepareDraftPrint(TReport& r) override;                // the draft as entered
//     void prepareSavedPrint(TReport& r, const QString& number) override;
//   };
//
// A kind whose TDocSpec follows a header choice (loss or overflow) overrides docSpec() too.
// The skeleton checks the rights before each hook (entry kcgl n: the commands, barcode and
// pending line changes; approve n + 7; cancel n + 11 on the query tab) and refreshes the
// lists afterwards. Keys: F2 adds goods / searches the tab shown, F5 saves the entry tab's
// draft from every tab, Esc closes (asking about a draft). A refused save on closing still
// closes; the draft stays for the next opening.
#include <QList>
#include <QString>
#include <functional>

#include "document/docquery.h"
#include "document/docwindow.h"

class QLabel;
class QPushButton;
class TDocQueryTab;
struct TPrintVars;

struct TStockDocDesc {
  const TDocSpec* spec = nullptr;            // the kind (rights, texts, tables)
  QString objectName, caption;               // "F_Kcdb", "库存调拨"
  QString entryTab, pendingTab, queryTab;    // the tab captions
  QString pendingNote;                       // the blue note of the pending tab (its lines by "\n")
  QString dateCaption;                       // "调拨日期："
  QString warehouseCaption, targetCaption;   // "调出仓库：", "调入仓库：" (target empty: one warehouse)
  QString formKind, pendingFormKind;         // DocFormKind of the entry tab and of pending line changes
  // The kind's own header fields (from row 3 on; the kind reads them in saveDocument) and
  // entry commands (after "删除"; entry right and draft lines as TDocCommand says).
  QList<TDocField> extraFields;
  QList<TDocCommand> extraCommands;
  // Columns of the draft lines, the pending list and the pending document's lines; set up
  // again at each activation (decimals).
  std::function<QList<TColumnSpec>()> lineColumns, pendingColumns, pendingLineColumns;
  QString draftLinesSql;                     // bound: number, operator
  QString pendingLinesSql;                   // bound: number
  QString pendingDateField, pendingNoteField;  // the pending list's date and note columns
  std::function<TQueryStatement(const QString& key)> pendingList;  // the key trimmed and sanitised
  // "更改日期": the pending document of the number takes the date and the note; returns the
  // number it carries afterwards (AppError when it is gone). Runs in one transaction.
  std::function<QString(const QString& number, const QString& date, const QString& note)> redate;
  // A window of two kinds (loss and overflow): the draft lines of the kind chosen now and the
  // lines of a pending document by its number, in place of the two statements above.
  std::function<QString()> draftLinesSqlOf;
  std::function<QString(const QString& number)> pendingLinesSqlOf;
  // Variables of the kind's own for a list print ("dsh", "djb", "hzb", "mxb"), after the company's.
  std::function<void(TPrintVars& vars, const QString& list)> listPrintVars;
  TDocQuerySpec query;                       // the views (statementOf) built by the kind from its filter
  QString listTemplate;                      // "kcdb": the lists kcdbdsh, kcdbdjb, kcdbhzb, kcdbmxb
  // What a kind has otherwise (the defaults are the transfer's): its own entry commands in
  // place of add / modify / delete, no barcode panel, one plain "打印" preview of the draft in
  // place of the print menu, its own "审核全部", and no advanced query.
  QList<TDocCommand> commands;
  bool barcode = true;
  // The pending list's 打印 asks for the cost-price right (the transfer's list shows values);
  // kinds whose list prints are open to every operator turn it off.
  bool pendingPrintNeedsCostRight = true;
  // Coming to the pending or the query tab clears its search text, and the query keeps its dates
  // as they stand (the stocktaking); otherwise the query opens on this month.
  bool tabsClearSearch = false;
  bool draftPrintMenu = true;
  // The pending list's popup in its order; of "查看单据", "删除单据" and "审核单据" only those named.
  QStringList pendingMenu = {QStringLiteral("审核单据(&Y)"), QStringLiteral("删除单据(&Z)")};
  std::function<void()> approveAll;
  bool advancedQueryButton = true;
};

class TStockDocWindow : public TDocWindow {
public:
  // Entry tab.
  void btnAddOldClick();  // "添加商品(F2)"
  void btnModiClick();    // "修改" (and a double click on a draft line)
  // Pending tab.
  void btn_Chakan2Click();  // "查看单据"
  void btnRCheckClick();    // the popup's "审核单据(&Y)"
  void btn_CheckClick();    // "审核全部"
  void btn_DateClick();     // "更改日期"
  void btnAddClick();       // "新增商品"
  void btnTab2ModiClick();  // "修改商品"
  void btn_PrinClick();     // "打印": the pending list
  // Query tab.
  void searchQuery();     // "查询(F2)": the view shown
  void btn_CxClick();     // "高级查询"
  void btn_ChaKanClick(); // "查看单据"
  void btn_Prin3Click();  // "打印": the view's list
  void btn_UnChkClick();  // "取消审核" (document view only)

  // The kit's widgets (pages, numberLabel, comCk, comUser, tnote, cxGridView, RzPanel_Tm, the
  // pending tab's cxGrid2View / cxGrid3View and buttons) under the window's names, and these:
  QLabel* gldjh = nullptr;          // the number
  TDateEdit* dateCg = nullptr;
  TKeyedComboBox* comCk2 = nullptr; // the target of a two-warehouse kind (null otherwise)
  QPushButton *btn_Chakan2 = nullptr, *btn_Dele2 = nullptr, *btn_Prin3 = nullptr;
  TDocQueryTab* query = nullptr;

protected:
  explicit TStockDocWindow(QWidget* owner);
  void build(const TStockDocDesc& desc);

  // ---- The kind's hooks.
  // Lines added to the entry tab's draft (pending false, number: the shown one; the picker may
  // draw a new number: call setShownNumber) or to the pending document of the number.
  virtual void addGoods(bool pending, const QString& number) = 0;
  virtual void editLine(bool pending, const QString& number, qint64 lineId) = 0;
  // A barcode entered on the entry tab (only with the entry right).
  virtual TScan scanLine(const QString& code) = 0;
  // A saved document in the report (pending or approved).
  virtual void prepareSavedPrint(TReport& report, const QString& number) = 0;
  // The advanced query dialog; true when it set new keys (then the query runs).
  virtual bool advancedQuery() { return false; }
  // Forgets the advanced query's keys; true when there were any.
  virtual bool clearQueryKeys() { return false; }
  // Visibility of the price columns of every grid (after each activation).
  virtual void applyPriceColumns() {}

  const TStockDocDesc& desc() const { return desc_; }

  // The skeleton's hooks, answered once for the four kinds.
  const TDocSpec& docSpec() const override { return *desc_.spec; }
  double dueOf(const QString&) const override { return 0; }
  void fillLists() override;
  void applyRights() override;
  void startDocument() override;
  TScan scan(const QString& code) override;
  void modifyLine() override { btnModiClick(); }
  bool kindKey(int key) override;
  bool saveDraft() override;

private:
  QWidget* buildQuery();
  void setUpPendingGrids();
  void previewSaved(const QString& number);
  void printList(const QString& list, const TDataGrid* grid, bool withRange);
  void deletePendingDoc();

  TStockDocDesc desc_;
};
