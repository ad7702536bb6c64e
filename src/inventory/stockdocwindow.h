#pragma once
// The window of the stock documents (transfer, stocktaking, loss and overflow, split and
// bundle), built once: an entry tab (number, date, one or two warehouses, handler, note, the
// command group, the barcode panel and the draft lines), a tab of pending documents (list,
// lines of the selected one, approval, deletion, redating, line changes, export and list
// print) and a query tab of approved documents (the kit's TDocQueryTab with the date menu,
// the advanced query, viewing, printing, export and cancelling an approval). A kind gives a
// TStockDocDesc and the hooks below; the flows are the kit's (RunSaveFlow through the kind's
// save, ApproveOne / ApproveAll, the docpending commands, RedatePendingDoc, UnpostDocument).
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "document/docquery.h"
#include "document/docspec.h"
#include "document/docwidgets.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QWidget;
class TBarcodePanel;
class TDataGrid;
class TDateEdit;
class TKeyedComboBox;
class TReport;

struct TStockDocDesc {
  const TDocSpec* spec = nullptr;            // the kind
  QString objectName, caption;               // "F_Kcdb", "库存调拨"
  QString entryTab, pendingTab, queryTab;    // the tab captions
  QStringList pendingNote;                   // the blue note of the pending tab, one label each
  QString dateCaption;                       // "调拨日期："
  QString warehouseCaption, targetCaption;   // "调出仓库：", "调入仓库：" (target empty: one warehouse)
  QString formKind, pendingFormKind;         // DocFormKind of the entry tab and of the pending tab
  // Columns, read at each activation (decimals and price rights).
  std::function<QList<TColumnSpec>()> lineColumns, pendingColumns;
  QString draftLinesSql;                     // values: number, operator
  QString pendingLinesSql;                   // value: number
  QString pendingDateField;                  // the pending list's date column
  QString pendingNoteField;                  // and its note column
  // "更改日期": the pending document of the number takes the date and the note; returns the
  // number it carries afterwards (AppError when it is gone).
  std::function<QString(const QString& number, const QString& date, const QString& note)> redate;
  std::function<TQueryStatement(const QString& key)> pendingList;
  TDocQuerySpec query;                       // views built from filter() by the kind (statementOf)
  QString listTemplate;                      // "kcdb": kcdbdsh, kcdbdjb, kcdbhzb, kcdbmxb
};

class TStockDocWindow : public TDocWindow {
public:
  // Entry tab.
  void FormActivate();
  void initEntry();
  void reloadLines(qint64 keepId = 0);
  void btnAddOldClick();
  void btnModiClick();
  void btnDelClick();
  void btnOKClick();
  void btnUserClick();
  void printDraft(bool toPrinter);
  void scan(const QString& text);
  // Pending tab.
  void btnSearchClick();
  void showPendingLines();
  void approveSelected();
  void btn_CheckClick();
  void btn_Dele2Click();
  void btn_DateClick();
  void btnAddClick();
  void btnTab2ModiClick();
  void btnDeleClick();
  void btn_Chakan2Click();
  void btn_PrinClick();
  // Query tab.
  void searchQuery();
  void btn_CxClick();
  void btn_ChaKanClick();
  void btn_Prin3Click();
  void btn_UnChkClick();

  QString shownNumber() const override;
  QString pendingNumber() const;

  QTabWidget* cxPage = nullptr;
  // entry
  QLabel* gldjh = nullptr;
  TDateEdit* dateCg = nullptr;
  TKeyedComboBox* comCk = nullptr;
  TKeyedComboBox* comCk2 = nullptr;  // the target of a two-warehouse kind
  TKeyedComboBox* comUser = nullptr;
  QPushButton* btnUser = nullptr;
  QLineEdit* tnote = nullptr;
  QWidget* RzGroupBox_Btns = nullptr;
  QPushButton *btnAddOld = nullptr, *btnModi = nullptr, *btnDel = nullptr, *btnPrin = nullptr, *btnOK = nullptr,
              *btnCancel = nullptr;
  TBarcodePanel* RzPanel_Tm = nullptr;
  TDataGrid* cxGridView = nullptr;
  // pending
  QLineEdit* tchkKey = nullptr;
  TDataGrid* cxGrid21View = nullptr;
  TDataGrid* cxGrid22View = nullptr;
  QLabel* LabelDjh = nullptr;
  QPushButton *btn_Check = nullptr, *btn_Date = nullptr, *btn_Prin = nullptr, *btnAdd = nullptr, *btnTab2Modi = nullptr,
              *btnDele = nullptr;
  // query
  TDocQueryTab* query = nullptr;
  QPushButton *btn_Prin3 = nullptr, *btn_UnChk = nullptr;

protected:
  explicit TStockDocWindow(QWidget* owner);
  void build(const TStockDocDesc& desc);

  // The kind's part.
  virtual TSaveResult saveDocument() = 0;
  // Lines added to the entry tab's draft or to the pending document of the number.
  virtual void addGoods(bool pending, const QString& number) = 0;
  virtual void editLine(bool pending, const QString& number, qint64 lineId) = 0;
  virtual void scanCode(const QString& code) = 0;
  // The draft as entered, or a saved document; false when refused (shown).
  virtual bool prepareDraftPrint(TReport& report) = 0;
  virtual void prepareSavedPrint(TReport& report, const QString& number) = 0;
  // The advanced query dialog; true when it set new keys (then the query runs).
  virtual bool advancedQuery() { return false; }
  // Forgets the advanced query's keys; true when there were any.
  virtual bool clearQueryKeys() { return false; }
  // Visibility of the price columns of every grid.
  virtual void applyPriceColumns() {}

  const TDocSpec& docSpec() const override { return *spec_; }
  void saveDraft() override { btnOKClick(); }
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

  // For the kind: the entry number after lines were written under it.
  void setShownNumber(const QString& number);
  const TStockDocDesc& desc() const { return desc_; }
  bool entryAllowed() const;

private:
  void buildEntry(QWidget* page);
  void buildPending(QWidget* page);
  void buildQuery(QWidget* page);
  void applyRights();
  void linesChanged();
  void placeBarcodePanel();
  void resizeEvent(QResizeEvent* e) override;
  void previewSaved(const QString& number);
  void printList(const QString& list, const TDataGrid* grid, bool withRange);

  TStockDocDesc desc_;
  const TDocSpec* spec_ = nullptr;
  QString acceptedDate_;
  QAction* actAddMenu_ = nullptr;
  QAction* actApproveOne_ = nullptr;
};
