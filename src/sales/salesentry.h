#pragma once
// Header aids the entry tabs of the sales kinds share (sales, orders, returns): the customer
// panel with its search field and the partner buttons, the account panel that follows the
// amount fields, the handler picker button that follows the handler fields, the customer
// list of a pending tab's customer filter, and the routines of the entry and pending tabs
// that the sales, order and return windows run alike, configured by the kind.
#include "document/partnerpanel.h"
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QList>
#include <QString>
#include <functional>
#include <initializer_list>

class QCheckBox;
class QDateTimeEdit;
class QHBoxLayout;
class QLabel;
class TBarcodePanel;
class TCurrencyEdit;
class TReport;
struct TDocSpec;
struct TListedDoc;
struct TPrintVars;
struct TSalesEntryHeader;
struct TScanResult;
class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QToolButton;
class TDataGrid;

// The customer panel of an entry tab: the customer list under a search field (and, when
// asked for, an order combo "编号顺序"/"编号倒序"), with the add and modify buttons of the
// customer windows for those with the partner right (qtcz 3).
struct TEntryCustomerPanelOptions {
  QString searchCaption = QStringLiteral("查找客户(F2)：");
  QString addCaption = QStringLiteral("添加客户(F8)");  // empty: no add button
  bool withOrder = false;
  int minHeight = 200;
};

class TEntryCustomerPanel {
public:
  // field: the header's customer field, clerks: its handler combo (refilled on taking when
  // handlers are bound to customers). Typing in the field or in the search field filters.
  TEntryCustomerPanel(QWidget* parent, QLineEdit* field, QComboBox* clerks, const TEntryCustomerPanelOptions& options);

  // The field's list button: search cleared, every customer listed, the panel shown.
  void open();
  void filter(const QString& text);
  // "确定(F5)": the current customer into the field and as the document's customer.
  bool take();
  // "添加客户(F8)": the customer add window (CallerModule "xs"); a customer saved there is
  // taken at once. Nothing while the panel is hidden or the button is not offered.
  void addCustomer(QWidget* owner);
  // "修改(F9)": the customer edit window on the current customer; the list is reopened on it.
  void modifyCustomer(QWidget* owner);
  // Shows the partner buttons by the operator's right.
  void applyRights();
  // The panel's keys while it is shown (F2 search, F5 take, F8 add, F9 modify, Esc close);
  // false when the key is not the panel's.
  bool key(int key, QWidget* owner);
  // The list reopened in the panel's order.
  void reopen();

  TPartnerSearchPanel* frame;
  TDataGrid* grid;
  QLineEdit* search;
  QComboBox* order = nullptr;         // withOrder only
  QPushButton* add = nullptr;         // with an add caption only
  QPushButton* modify;

private:
  QLineEdit* field_;
  QComboBox* clerks_;
};

// The account panel "同时选择收款账户：" with its account combo and "X".
struct TAccountPanel {
  QFrame* frame;
  QComboBox* accounts;
  QPushButton* close;
};
TAccountPanel MakeAccountPanel(QWidget* parent);

// A picker button beside a field: no focus of its own (a click leaves the field focused),
// hidden until its field is entered.
QToolButton* MakePickerButton(QWidget* parent);

// The handler picker for the handler combo; caller is the PickerCaller it runs under.
void RunHandlerPicker(const QString& caller, QComboBox* clerks, QWidget* owner);

// Shows and hides the panels and picker buttons of an entry tab as its fields take the
// focus: entering an amount field shows the account panel (when CashBankEnabled is on),
// entering any other watched field hides it; a picker button shows while one of its fields
// has the focus.
class TEntryFocusAids : public QObject {
public:
  TEntryFocusAids(QWidget* accountPanel, QList<QWidget*> amountFields, QList<QWidget*> otherFields, QObject* parent);
  void addPicker(QWidget* button, QList<QWidget*> fields);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void watch(QWidget* w);
  QPointer<QWidget> panel_;
  QList<QWidget*> amounts_;
  QList<QPair<QPointer<QWidget>, QList<QWidget*>>> pickers_;
};

// The customer list of a pending tab's customer field: typing opens it filtered (and
// unchecks "查询全部客户"), the field's button opens it unfiltered, "确定(F5)" or a double
// click puts the customer's name into the field and searches, "查询全部客户" puts
// "全部客户" into the field and shows every document of the last search without searching.
class TPendingCustomerPanel {
public:
  TPendingCustomerPanel(QWidget* parent, QLineEdit* field, QPushButton* button, TDataGrid* documents,
                        std::function<void()> search);
  void open();
  void filter(const QString& text);
  void take();
  void listAll();
  // F5 and Esc while the panel is shown; false otherwise.
  bool key(int key);

  TPartnerSearchPanel* frame;
  TDataGrid* grid;
  QCheckBox* all;

private:
  QLineEdit* field_;
  TDataGrid* documents_;
  std::function<void()> search_;
};

// ----------------------------------------------------------------- shared entry routines
// What the entry tabs of sales documents and sales orders do alike, configured by the kind.

// The header lists filled for the operator: handlers (the customer's clerks first when
// handlers are bound to customers, else the sales clerks with the first chosen), settlement
// modes, the operator's warehouses and the accounts.
void FillSalesEntryLists(QComboBox* clerks, QComboBox* settle, QComboBox* warehouses, QComboBox* accounts);
// A new document's choices: settlement PaymentModeDefault, the warehouse named
// DefaultWarehouseName (else the first), the first account.
void SetSalesEntryDefaults(QComboBox* settle, QComboBox* warehouses, QComboBox* accounts);

// The draft's commands by its lines: modify and delete shown only with lines, print also not
// with NoPrintBeforeSave; the warehouse fixed while there are lines, the customer field and
// its button enabled when there are none.
struct TDraftControls {
  TDataGrid* lines;
  QWidget *modify, *remove, *print;
  QWidget* warehouses;
  QWidget *customer, *customerButton;
};
void SetDraftButtons(const TDraftControls& c);

// The document date of an entry tab changed: the future-date question (No puts the accepted
// date back into the picker and changes nothing), then for a new date a number of that date
// for the draft's lines. True when the number changed; a failed renumbering keeps the number
// and is shown when showFailure.
struct TEntryDate {
  QString accepted;        // the date last accepted, yyyy-MM-dd
  bool reverting = false;  // set while the picker is put back or reset by the window
};
bool ChangeEntryDate(const TDocSpec& spec, QDateTimeEdit* picker, TEntryDate& date, QString& number, bool showFailure);

// The pending list searched by its tab's fields: customer text ("全部客户" and "当前客户" count
// as none) and free text, the operator's warehouses only when bound (administrators see all);
// sql(restrict) gives the kind's statement. The chosen document stays chosen.
void SearchPendingSalesList(TDataGrid* list, const QString& customerText, const QString& keyText,
                            const std::function<QString(bool restrict)>& sql);
// The documents of a list as shown, for approving all of them in list order.
QList<TListedDoc> ListedDocs(const TDataGrid* list, const QString& dateField);

// A saved document printed at once on the default printer (AutoPrintSalesOnSave); a failure
// is shown, the document stays saved.
void PrintSavedDoc(const QString& templateName, const QString& number, const QString& kind, const QString& lineKind);

// "删除" of a draft line: after the kind's question, the operator's line with that id goes
// from the kind's line table. False when nothing was deleted.
bool DeleteDraftLine(const TDocSpec& spec, qint64 lineId);

// The draft being entered as a report: the lines of the number under the line kind, the
// template, and the variables the entry tab gives.
void LoadDraftReport(TReport& report, const QString& templateName, const QString& number, const QString& lineKind,
                     const TPrintVars& vars);
// "打印单据" (print = true: on the printer the operator chooses) or "预览单据" of the draft,
// with the report load fills. Nothing without lines or with NoPrintBeforeSave; a failure is
// shown; the print query is closed afterwards. True when it went to a printer.
bool PrintDraft(const TDataGrid* lines, const std::function<void(TReport&)>& load, bool print, QWidget* owner);

// A scan's outcome on the entry tab: the number the draft's lines carry now (shown in the
// label), the code field cleared when the scan was refused as a duplicate. True when a line
// was added or accumulated.
bool TakeScanResult(const TScanResult& r, TBarcodePanel* panel, QString& number, QLabel* numberLabel);

// The search row of a pending tab: the customer field with its list button, the free-text
// field, the date order "顺序"/"倒序" (optionally captioned) and "查询(F2)".
struct TPendingSearchRow {
  QHBoxLayout* layout;
  QLineEdit* customer;
  QPushButton* customerButton;
  QLineEdit* key;
  QComboBox* order;
  QPushButton* search;
};
TPendingSearchRow MakePendingSearchRow(QWidget* parent, const QString& customerCaption, const QString& keyCaption,
                                       const QString& orderCaption = {});

// The header fields every sales kind's entry tab shows, read as the save takes them: the
// customer taken last (PickedCustomerSn) beside the text shown, the chosen keys, the amounts.
struct TEntryHeaderControls {
  QLineEdit* customer;
  QComboBox *warehouses, *clerks;
  TCurrencyEdit *due, *paid;
  QLineEdit* note;
  QComboBox* accounts;
};
void ReadEntryHeader(TSalesEntryHeader& in, const TEntryHeaderControls& c, const QString& number, const QString& date);

// A new document's header: the default customer shown and taken, the customer field and its
// button enabled, the amounts zero, the note empty, the panels closed.
void ResetEntryHeader(QLineEdit* customer, QWidget* customerButton, std::initializer_list<TCurrencyEdit*> amounts,
                      QLineEdit* note, std::initializer_list<QWidget*> panels);
// A new document's date and number: the date back to today unless DocDateDefault keeps the
// last one, a fresh number of that date shown, the date accepted.
void StartEntryDocument(const TDocSpec& spec, QDateTimeEdit* picker, TEntryDate& date, QString& number,
                        QLabel* numberLabel);
// The draft's lines of the number (the operator's own) into the grid, positioned on keepId.
void ShowDraftLines(TDataGrid* grid, const QString& sql, const QString& number, qint64 keepId);

// The pop-up menu of the draft's lines: add, modify and delete (with the entry commands
// enabled, the last two on a line), the print sub-menu (on a line, not with
// NoPrintBeforeSave), and the barcode panel shown or hidden.
struct TDraftMenuCommands {
  std::function<void()> add, modify, remove, print, preview;
};
void SetDraftContextMenu(TDataGrid* lines, QWidget* entryCommands, TBarcodePanel* barcode, TDraftMenuCommands commands);

// "删除单据" and "删除商品" of a pending tab on the list's chosen document (and the chosen
// line of its lines grid), through the kit's pending commands of the kind. False when no
// document (or line) is chosen; otherwise the caller searches the list again.
bool DeleteListedDoc(const TDocSpec& spec, const TDataGrid* documents);
bool DeleteListedLine(const TDocSpec& spec, const TDataGrid* documents, const TDataGrid* lines);
