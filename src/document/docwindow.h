#pragma once
// The document window skeleton. A kind's window is a description plus a few hooks: the
// skeleton builds the entry tab (header fields, command row with its menus, barcode panel,
// draft lines from column descriptions, print and preview entries), the pending tab (the
// shared TDocPendingTab) and an optional third tab, and runs what every kind does alike: the
// draft's lines and amounts, the new document with its number, the date change that renumbers
// the draft, the save with the close question, the scan's outcome and the keys (F2, F5, Esc,
// the commands' own keys, the panels' keys), each handled once.
//
// How a kind describes its window (in its constructor):
//
//   TF_Kind::TF_Kind(QWidget* owner) : TDocWindow(owner) {
//     TDocWindowSpec d;
//     d.objectName = "F_Kind";  d.caption = "商品调拨";
//     d.entry.caption = "商品调拨";
//     d.entry.fields = {{DocField::Number, "单号：", 0, 0, Into(jsn)},
//                       {DocField::Warehouse, "调出仓库：", 0, 2, Into(comCk), LinesLock::Locked},
//                       {DocField::Warehouse, "调入仓库：", 0, 4, Into(comCk2)},  // a second one is the kind's own
//                       {DocField::Date, "开单日期：", 1, 0, Into(dateCg)},
//                       {DocField::Note, "备注：", 1, 2, Into(tnote), LinesLock::None, 200, 3}};
//     d.entry.commands = {{"添加商品(F2)", [this] { btnAddOldClick(); }, Qt::Key_F2, Into(btnAddOld)},
//                         {"修改", [this] { btnModiClick(); }, 0, Into(btnModi), {}, true, true},
//                         {"删除", [this] { btnDelClick(); }, 0, Into(btnDel), {}, true, true}};
//     d.entry.lineColumns = [] { return QList<TColumnSpec>{{"g_sn", "商品编号", 80}, ...}; };
//     d.entry.draftLinesSql = "select ... where l.gl_djh=? and l.a_name=?";
//     d.pending.caption = "待审核调拨单";  ...               // TPendingTabSpec; no partner here
//     build(d);                                             // then the kind binds its pending names
//   }
//
// and overrides docSpec(), dueOf() (no amounts: return 0), saveDocument() and, where it has
// them, fillLists(), applyRights(), startDocument(), savedDocument(), prepareDraftPrint().
//
// A new document window: describe it as above in a TF_ class derived from TDocWindow, put its
// save, approval and queries in a widget-free logic file of its kind (a TDocSpec and
// RunSaveFlow), write only the hooks that differ, and register it with RegisterForm. A kind
// without partner leaves the Customer/Supplier field out (and the pending tab's partner at
// None); one without query tab leaves extraTab unset; a second warehouse or other header
// values are plain fields the kind reads itself in saveDocument().
#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

#include "document/docapprovedtab.h"
#include "document/docflow.h"
#include "document/docpendingtab.h"
#include "document/docwidgets.h"
#include "document/lineimport.h"
#include "document/partnerpanel.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TDateEdit;
class TBarcodePanel;
class TKeyedComboBox;
class TCurrencyEdit;
class TDataGrid;
class TReport;

// A member of the window that receives the widget the skeleton made for it.
template <class W>
std::function<void(QWidget*)> Into(W*& member) {
  return [&member](QWidget* w) { member = dynamic_cast<W*>(w); };
}

// The header every kind's save takes: the partner (the customer taken last, or the chosen
// supplier), warehouse, handler, date, amounts, note, account and settlement mode.
struct TDocHeaderValues {
  QString number, partnerText, partnerSn, warehouseText, warehouseSn, clerkText, clerkSn;
  QString date;  // "yyyy-MM-dd" (with the time of a DateTime field)
  double due = 0, paid = 0;
  QString note, account;
  int settleMode = 0;
  // The trade extras, where the kind has their fields (tsn2, tfpno, tfpje, tyf, tbzf, chkYf).
  QString originalNo, invoiceNo;
  double invoiceAmount = 0, freight = 0, packing = 0;
  bool ourFreight = false;
};

// Copies the shared header into a kind's save input, whose partner fields are named by text
// and sn (customerText/customerSn, supplierText/supplierSn); the extras go where the input has
// them.
template <class Input, class Partner>
void TakeHeader(Input& in, const TDocHeaderValues& h, QString Partner::*text, QString Partner::*sn) {
  in.*text = h.partnerText;
  in.*sn = h.partnerSn;
  in.number = h.number;
  in.warehouseText = h.warehouseText;
  in.warehouseSn = h.warehouseSn;
  in.clerkText = h.clerkText;
  in.clerkSn = h.clerkSn;
  in.date = h.date;
  in.due = h.due;
  in.paid = h.paid;
  in.note = h.note;
  in.account = h.account;
  if constexpr (requires { in.settleMode; }) in.settleMode = h.settleMode;
  if constexpr (requires { in.originalNo; }) in.originalNo = h.originalNo;
  if constexpr (requires { in.invoiceNo; }) {
    in.invoiceNo = h.invoiceNo;
    in.invoiceAmount = h.invoiceAmount;
  }
  if constexpr (requires { in.freight; }) {
    in.freight = h.freight;
    in.packing = h.packing;
    in.ourFreight = h.ourFreight;
  }
}

enum class DocField {
  Number,        // the number label
  Customer,      // text field with its list button ("…"); typing or the button opens the customer panel
  Supplier,      // supplier combo (its choice is PickSupplierSn)
  Warehouse,     // the operator's warehouses
  Date,          // the document date (a change renumbers the draft)
  DateTime,      // the same with the time of day
  Handler,       // handler combo
  Due,           // amount due, read-only, follows the lines
  Paid,          // amount paid
  Amount,        // another amount
  Settle,        // settlement mode combo
  Account,       // account combo
  AccountPanel,  // the account combo in the panel "同时选择收款账户：" shown while an amount has the focus
  Note,          // the document's note
  Text,          // another text field
  Check,         // a check box (caption: its text)
  Label,         // a text label (caption: its text; cleared for a new document unless keep)
  Button,        // a push button (caption: its text) running run
  Picker,        // a "…" button beside a field, shown while the field has the focus
  Widget         // the kind's own widget (widget)
};

// Whether a field follows the draft's lines.
enum class LinesLock {
  None,
  Locked,   // disabled while the draft has lines
  Unlocks   // enabled again when the draft has none
};

struct TDocField {
  DocField kind;
  QString caption;      // the caption before the field; a check box's, label's or button's own text
  int row = 0, col = 0;  // the caption's cell (the field follows it); col -1: beside the field before, in its cell
  std::function<void(QWidget*)> bind;
  LinesLock lock = LinesLock::None;
  int maxLength = 0;    // text fields
  int span = 1;         // the field's columns
  std::function<bool()> shown;  // read at each activation, for the field and its caption
  std::function<void()> run;    // Button, Picker
  bool keep = false;    // not cleared for a new document
  bool bottom = false;  // in the grid under the lines
  QWidget* widget = nullptr;                 // Widget
  std::function<void(QLabel*)> bindCaption;  // the caption label
  bool safeTyping = false;                   // Text: characters unsafe in codes dropped as typed
  QList<DocField> alsoFor;                   // Picker: the kinds of other fields it also serves
};

// A command of the entry tab's row.
struct TDocCommand {
  QString caption;
  std::function<void()> run;
  int key = 0;  // the key that runs it on the entry tab
  std::function<void(QWidget*)> bind;
  QList<QPair<QString, std::function<void()>>> menu;  // a button with a menu of these
  bool withLines = false;   // shown only while the draft has lines
  bool entryRight = true;   // enabled with the kind's entry right
  QString tip;
};

// A print entry of the draft: to the printer the operator chooses, or to the preview.
struct TDocPrint {
  QString caption;      // its button, or its item of the print button's menu
  QString menuCaption;  // its item in the lines' popup
  bool toPrinter = false;
  std::function<void(QWidget*)> bind;
};

enum class BarcodeAt { None, BelowLines };
enum class SaveAt { CommandRow, BottomRow, OwnRow };

struct TDocEntrySpec {
  QString caption;
  QString title;               // a title row with "单号：" and the number ("" none)
  bool rightCaptions = false;  // captions aligned to their fields
  QList<TDocField> fields;
  QList<int> stretch, bottomStretch;  // stretching columns of the header and the bottom grid
  QList<TDocCommand> commands;
  QString printCaption;        // one button with the print entries as its menu ("" a button each)
  std::function<void(QWidget*)> printBind;  // that button
  QList<TDocPrint> prints;
  int printAt = -1;            // the command before which the print buttons stand (-1 last)
  QStringList lineMenu;        // the lines' popup: add, modify, delete ("" none)
  QString printMenuCaption;    // the print entries under one popup item ("" after a separator)
  BarcodeAt barcode = BarcodeAt::None;
  SaveAt save = SaveAt::CommandRow;
  QString saveCaption = QStringLiteral("保存(F5)"), exitCaption = QStringLiteral("退出(Esc)");
  std::function<QList<TColumnSpec>()> lineColumns;
  bool columnsFollowSettings = false;  // the line columns set up again at each activation
  QString draftLinesSql;       // bound: the number and the operator
  // In place of draftLinesSql for a window whose kind follows a type box: the statement of the
  // kind chosen now (same bound values).
  std::function<QString()> draftLinesOf;
  QString formKind;            // DocFormKind while the entry tab is in use
  QString entryRefusal;        // shown when a command lacks the entry right ("" silent)
  // The partner panel of a Customer or Supplier field.
  bool partnerPanel = false;
  TEntryPartnerOptions partnerOptions;
};

struct TDocWindowSpec {
  // A description with its names: the window's object name and caption, the tab captions.
  static TDocWindowSpec Named(const QString& objectName, const QString& caption, const QString& entryCaption,
                              const QString& pendingCaption) {
    TDocWindowSpec d;
    d.objectName = objectName;
    d.caption = caption;
    d.entry.caption = entryCaption;
    d.pending.caption = pendingCaption;
    return d;
  }
  QString objectName, caption;
  TDocEntrySpec entry;
  TPendingTabSpec pending;
  // A third tab: the query of approved documents (queryCaption), or the kind's own (extraTab).
  QString queryCaption;
  TApprovedTabSpec query;
  QString extraCaption;
  std::function<QWidget*()> extraTab;      // builds it
  std::function<void()> extraSearch;       // F2 on it, and each time it comes to the front
  std::function<void()> extraShown;        // when set, runs in place of extraSearch as it comes to the front
  // Further tabs of the kind after the third (the plan window's second query), each with its
  // search: run by F2 on it and each time it comes to the front.
  struct TMoreTab {
    QString caption;
    std::function<QWidget*()> build;
    std::function<void()> search;
  };
  QList<TMoreTab> moreTabs;
};

// Every document window hosts the line imports it opens through the form registry: the
// import takes the window's draft and hands back the number its lines went in under.
class TDocWindow : public QDialog, public TLineImportHost {
public:
  explicit TDocWindow(QWidget* owner = nullptr);
  ~TDocWindow() override;

  TLineImportTarget lineImportTarget() const override;
  void linesImported(const QString& number) override;

  // Whether the window may close now: with a draft under the shown number the question is
  // asked; Yes closes only when the save succeeded, No discards the draft, Cancel stays.
  bool FormClose();
  void reject() override;

  // Activation (each showing) and a new document.
  void FormActivate();
  void initTab();
  // The draft's lines of the number (the current line kept), the commands that follow them.
  void openGridViewData(const QString& number);
  void setButtons();
  // The lines' commands and the amount due (the amount paid follows unless the kind's switch keeps it).
  void updateBottomJe();
  void dateCgChange();
  // "保存(F5)": true when the document was saved.
  bool btnOKClick();
  void btnDelClick();       // "删除": the draft line after the kind's question
  void tSptmEnter(const QString& code);
  void btnPrin_WClick() { printDraft(true); }   // "打印单据"
  void btnPrin_XClick() { printDraft(false); }  // "预览单据"
  void btnSearch2Click();   // the pending list searched again
  void setShspList();       // the selected pending document's lines
  // The query tab of approved documents.
  void btnSearch3Click() { queryTab->search(); }
  void setCgsp() { queryTab->showLines(); }
  void btn_Chakan3Click() { queryTab->view(); }
  void btn_UnChkClick() { queryTab->cancelApproval(); }
  void btnRZfClick() { queryTab->toggleVoid(); }
  void btn_Export3Click() { queryTab->exportList(); }
  // The window's keys (entry, pending and third tab); true when used.
  bool FormKeyDown(int key);

  QString shownNumber() const { return number_; }
  // Shows the number the draft's lines carry now (an import or a picker took a fresh one).
  void setShownNumber(const QString& number);
  // The entry tab's date as "yyyy-MM-dd", and the key of the chosen warehouse ("" none).
  QString date10() const;
  QString warehouseKey() const;

  // The widgets every kind has, under the names the windows' design gives them (the kinds bind
  // their fields and commands to them; the pending tab's are bound by the skeleton).
  QTabWidget* pages = nullptr;
  QWidget *cxTab1 = nullptr, *cxTab2 = nullptr;
  QLabel *titleLabel = nullptr, *numberLabel = nullptr;
  QPushButton* partnerButton = nullptr;  // the partner field's list button
  QWidget* RzGroupBox_Btns = nullptr;    // the command row
  QPushButton *btnOK = nullptr, *btnExit = nullptr;
  QPushButton *btnAddOld = nullptr, *btnModi = nullptr, *btnDel = nullptr, *btnPrin = nullptr;
  TKeyedComboBox *comCk = nullptr, *comUser = nullptr, *comJsfs = nullptr, *comYhzh = nullptr;
  QLineEdit *tnote = nullptr, *tsn2 = nullptr, *tfpno = nullptr;
  TCurrencyEdit *tyfje = nullptr, *tfpje = nullptr, *tyf = nullptr, *tbzf = nullptr;
  QCheckBox* chkYf = nullptr;
  TDataGrid* cxGridView = nullptr;
  TBarcodePanel* RzPanel_Tm = nullptr;
  TEntryPartnerPanel* partnerPanel = nullptr;
  TDocPendingTab* pending = nullptr;
  QLineEdit *tchkKey = nullptr, *tGhsName = nullptr;
  QComboBox* comSort = nullptr;
  TDataGrid *cxGrid2View = nullptr, *cxGrid3View = nullptr;
  QPushButton *btnRCheck = nullptr, *btn_Check = nullptr, *btn_Dele = nullptr, *btn_ChaKan = nullptr,
              *btn_Date = nullptr, *btn_Export = nullptr, *btn_Lxdy = nullptr, *btn_Prin = nullptr, *btnAdd = nullptr,
              *btnTab2Modi = nullptr, *btnDele = nullptr;
  TApprovedDocsTab* queryTab = nullptr;
  TDateEdit *tdate31 = nullptr, *tdate32 = nullptr;
  QComboBox* comCk3 = nullptr;
  QLineEdit* tKey3 = nullptr;
  QCheckBox* chkZf = nullptr;
  QRadioButton *rDjb = nullptr, *rMxb = nullptr;
  QPushButton *btn_UnChk = nullptr, *btnRZf = nullptr;

protected:
  // The kind.
  virtual const TDocSpec& docSpec() const = 0;
  // The kind of a saved document of the pending tab, for a window that lists several kinds
  // together (by the number's prefix); the entry tab's kind otherwise.
  virtual const TDocSpec& specOf(const QString& number) const {
    (void)number;
    return docSpec();
  }
  // What the entry tab holds, saved (the kind's checks, header write and questions).
  virtual TSaveResult saveDocument() = 0;
  virtual double dueOf(const QString& number) const = 0;
  // Whether the amount paid follows the amount due (the kind's switch off).
  virtual bool paidFollowsDue() const { return true; }
  // Whether a new document keeps the date of the last one.
  virtual bool keepsDate() const { return false; }
  // Activation: the header's lists, and the rights and switches of the kind.
  virtual void fillLists() {}
  virtual void applyRights() {}
  // A new document: what the kind resets besides the fields.
  virtual void startDocument() {}
  // After a save, before the new document: e.g. printing it.
  virtual void savedDocument(const TSaveResult&) {}
  // The draft as a report for its print entries; mayPrintDraft refuses (with its message)
  // before the printer is chosen.
  virtual void prepareDraftPrint(TReport&) {}
  virtual bool mayPrintDraft() { return true; }
  // A scan of the barcode panel: the number the lines carry afterwards, the field cleared,
  // whether a line was added and which.
  struct TScan {
    QString number;
    bool clearField = false, added = false;
    qint64 lineId = 0;
  };
  virtual TScan scan(const QString&) { return {number_, false, false, 0}; }
  // The line editor on the current draft line (double click, "修改", the scan's editor option).
  virtual void modifyLine() {}
  // Activation keeps a document the kind prepared before showing (a whole return): true when it did.
  virtual bool resumesPrepared() { return false; }
  // The kind's own keys, before the skeleton's; true when used.
  virtual bool kindKey(int) { return false; }
  virtual bool saveDraft() { return btnOKClick(); }
  // The draft's lines were shown again (after every change): figures of the kind's own that
  // follow them (a stocktaking's totals).
  virtual void linesShown() {}

  // Builds the window from its description.
  void build(const TDocWindowSpec& d);
  // The draft's lines again (keeping the current one) and the amounts.
  void refreshDraft();
  // The entry right of the kind; with refuse, its refusal is shown without it.
  bool entryAllowed(bool refuse = true) const;
  // Whether there is a warehouse to choose (else the kind's noWarehouse text is shown).
  bool warehouseChosen() const;
  // The header every kind shares, as the save takes it.
  TDocHeaderValues header() const;
  // Approves the selected pending document after the kind's question (when allowed), and every
  // listed one (dated: each passing the date check first, a refusal shown); the list is
  // searched again.
  void approveSelected(const std::function<bool()>& allowed, bool dated = false);
  void approveListed(const std::function<bool()>& allowed, bool dated);
  // The pending tab's delete commands of the kind.
  void deleteSelectedDoc();
  void deleteSelectedLine();
  // After a pending document's header changed: the entry number drawn again for its date
  // (another document may now carry it) and the pending list searched again.
  void redrawEntryNumber();
  void printDraft(bool toPrinter);
  // Runs a registered form on the draft (an import, a whole return) with EditMode set while it
  // runs (when given), then shows the draft again; nothing without the entry right.
  void runOnDraft(const QString& form, const QString& editMode = {});
  // "添加合同": the contract picker for the document being entered (callerModule "1" customers,
  // "0" suppliers); a new contract's number is shown in message, an attached one is opened again.
  void pickContract(QLabel* message, const QString& callerModule, const QString& addMode);

  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

  QString number_;
  QString acceptedDate_;
  bool printing_ = false;
  bool sizedPendingLines_ = false;  // the pending lines take their height from the window

  // Fields by role (the first of each kind), for the shared routines.
  QLineEdit* customer_ = nullptr;
  QPushButton* customerButton_ = nullptr;
  QComboBox* supplier_ = nullptr;
  QComboBox* warehouse_ = nullptr;
  QDateTimeEdit* date_ = nullptr;
  QComboBox* handler_ = nullptr;
  TCurrencyEdit* due_ = nullptr;
  TCurrencyEdit* paid_ = nullptr;
  QComboBox* settle_ = nullptr;
  QComboBox* account_ = nullptr;
  QWidget* accountPanel_ = nullptr;
  QPushButton* accountClose_ = nullptr;
  QLineEdit* note_ = nullptr;

private:
  struct TMade {
    TDocField field;
    QWidget* widget;
    QLabel* caption;
  };
  QWidget* makeField(const TDocField& f, QWidget* parent);
  void fillLines(const QString& number, qint64 keepId);
  void applyCommonRights();
  QList<TMade> made_;
  QList<QPair<TDocCommand, QWidget*>> commands_;
  QList<QWidget*> prints_;
  TDocEntrySpec entry_;
  std::function<void()> extraSearch_, extraShown_;
  QList<std::function<void()>> moreSearches_;
  QString caption_;
  bool closing_ = false;
  bool reverting_ = false;
};

// The handler picker for a handler combo; caller is the PickerCaller it runs under.
void RunHandlerPicker(const QString& caller, QComboBox* clerks, QWidget* owner);
