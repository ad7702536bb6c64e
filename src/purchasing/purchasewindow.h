#pragma once
// Pieces the purchase windows (receipts, returns, orders, scheduling, the query) share:
// the supplier panel of a list's supplier filter, the header change of a pending document
// with the entry number drawn again, and the print of a list on display.
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QString>
#include <functional>

#include "base/lookups.h"
#include "document/partnerpanel.h"
#include "platform/widgets.h"
#include "purchasing/purchaseline.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QAbstractButton;
class TBarcodePanel;
class TDataGrid;
struct TDocSpec;

// The supplier text a list filters by: trimmed and sanitised; "全部供货商" and "当前供货商"
// filter nothing.
QString SupplierFilterText(const QString& fieldText);

// The supplier panel under a list's "供货商名称：" field: the kit's partner panel with
// "查询全部供货商" and no search field of its own. Typing in an attached field unticks
// "查询全部供货商", shows the panel and filters it by the typed text; the field's button shows it
// unfiltered. A choice puts the supplier's name into the field that opened the panel, closes the
// panel and runs that field's search; "查询全部供货商" puts "全部供货商" there instead.
class TSupplierFilterPanel : public TPartnerSearchPanel {
public:
  explicit TSupplierFilterPanel(QWidget* parent);
  // search runs after a choice; picked (optional) receives the chosen supplier's code
  // (empty for all suppliers).
  void attach(QLineEdit* field, QAbstractButton* button, std::function<void()> search,
              std::function<void(const QString& supplierSn)> picked = {});
  void open(QLineEdit* field, const QString& filterText);
  void btnOKClick() { pick(); }      // "确定(F5)" and a double click
  void chkAllClicked() { pickAll(); }  // "查询全部供货商"

private:
  struct Binding {
    QLineEdit* field;
    std::function<void()> search;
    std::function<void(const QString&)> picked;
  };
  void choose(const QString& name, const QString& sn);
  QList<Binding> bindings_;
  int active_ = -1;
};

// Runs the header change dialog of a pending receipt ("cgjh") or return ("cgth") on the
// number, then returns the entry tab's number drawn again for its date (the draft lines
// follow it).
QString RunPendingHeaderChange(QWidget* owner, const QString& kind, const QString& number, const TDocSpec& spec,
                               const QString& entryNumber, const QString& entryDate);

// "打印" of a list on display: the template with the company's variables, date1 and date2 (when
// given) and the list's shown rows as "frxDBDataset1", in the preview. Nothing for an empty
// list; a missing template is reported and nothing is shown.
void PrintShownList(const QString& templateName, const TDataGrid* grid, QWidget* owner, const QString& date1 = {},
                    const QString& date2 = {});

// The popup of an entry tab's lines: "新增商品(&V)", "修改商品(&W)", "删除商品(&X)", the print
// submenu "打印单据(&Y)" with "预览单据(&Z)" (with lines, when printing before saving is
// allowed), and the item that hides or shows the barcode panel. The commands need the
// window's entry right (allowed).
struct TEntryLinesMenu {
  std::function<bool()> allowed;
  std::function<void()> add, modi, del, preview;
  TBarcodePanel* barcode = nullptr;
};
void AttachEntryLinesMenu(TDataGrid* grid, QObject* context, TEntryLinesMenu menu);


// The pending tab of a purchase document window: "供货商名称：" with its supplier panel,
// "查找：", the document commands, the list of pending documents, the line commands and the
// lines of the selected document. A command left unset gets no button. A double click views
// the document or changes the line.
//
// The popup of the list (with rows): approve (with mayApprove, under approveMenuCaption),
// "查看单据(&X)", "删除单据(&Y)" (with mayDelete when set), "更改日期(&Z)" (with
// CanChangeDocDate), "导出Excel表(&E)". The popup of the lines: "增加商品(&X)" (when addLine is
// set), "修改商品(&Y)", "删除商品 (&Z)", enabled while linesEnabled says so (and mayDeleteLine,
// when set, for the delete).
struct TPendingCommands {
  QString caption;         // the tab's caption
  QString approveCaption;  // the button approving the selected document
  QString approveMenuCaption;
  QString dateCaption;     // the button changing its header
  std::function<void()> search, view, approveOne, approveAll, deleteDoc, changeDate, printAll, print, exportList;
  std::function<void()> addLine, modiLine, delLine;
  std::function<bool()> mayApprove, mayDelete, linesEnabled, mayDeleteLine;
  bool dateOrder = false;      // "日期排列：" ("顺序", "倒序") beside the search; a change runs it
  bool supplierLabel = false;  // "供货商：" with the selected document's supplier above its lines
};
struct TPendingTab {
  QWidget* page = nullptr;
  QLineEdit* key = nullptr;
  QLineEdit* supplier = nullptr;
  QPushButton* supplierButton = nullptr;
  TSupplierFilterPanel* panel = nullptr;
  QPushButton *search = nullptr, *view = nullptr, *approveOne = nullptr, *approveAll = nullptr, *deleteDoc = nullptr,
              *changeDate = nullptr, *printAll = nullptr, *print = nullptr, *exportList = nullptr;
  QPushButton *addLine = nullptr, *modiLine = nullptr, *delLine = nullptr;
  QComboBox* order = nullptr;      // dateOrder only; index 1 is "倒序"
  QLabel* lineSupplier = nullptr;  // supplierLabel only: the supplier's name
  QWidget* linesPanel = nullptr;   // the line commands with the lines
  TDataGrid* list = nullptr;
  TDataGrid* lines = nullptr;
};
TPendingTab BuildPendingTab(QTabWidget* pages, QObject* context, const TPendingCommands& commands);

// "新增商品" of a pending tab: with the operator's line right, the kind's picker adds goods to
// the list's selected document (its date, warehouse and supplier read from dateField, ck_sn and
// ghs_sn), with DocFormKind pickingKind while it runs and afterKind afterwards.
void RunPendingPicker(QWidget* owner, PurchaseKind kind, const TDataGrid* list, const QString& number, const QString& dateField,
                      const QString& pickingKind, const QString& afterKind);

// The height of a pending tab's lines panel in a window of the given height: 245 up to 650,
// otherwise half of what is left after the 260 the rest of the window takes. The lines grid
// is 36 lower than its panel.
int PendingLinesHeight(int windowHeight);
void PlacePendingLines(const TPendingTab& tab, int windowHeight);

// The header fields the entry tabs of receipts, returns and orders share.
struct TPurchaseHeaderWidgets {
  QComboBox* supplier;
  QComboBox* warehouse;
  QComboBox* clerk;
  TDateEdit* date;
  TCurrencyEdit* due;
  TCurrencyEdit* paid;
  QLineEdit* note;
  QComboBox* account;
};

// Reads those fields into a document's save input (number, supplier, warehouse and handler
// with their keys, date, amounts, note and account).
template <class Input>
void ReadPurchaseHeader(Input& in, const QString& number, const TPurchaseHeaderWidgets& w) {
  const auto key = [](const QComboBox* b) { return b->currentIndex() >= 0 ? ComboItemKey(b, b->currentIndex()) : QString(); };
  in.number = number;
  in.supplierText = w.supplier->currentText();
  in.supplierSn = key(w.supplier);
  in.warehouseText = w.warehouse->currentText();
  in.warehouseSn = key(w.warehouse);
  in.clerkText = w.clerk->currentText();
  in.clerkSn = key(w.clerk);
  in.date = w.date->dateText();
  in.due = w.due->value();
  in.paid = w.paid->value();
  in.note = w.note->text();
  in.account = w.account->currentText();
}

// The entry tab's amount due after its lines changed; the amount paid follows it unless the
// purchase setting keeps what was typed.
void ShowPurchaseDue(TCurrencyEdit* due, TCurrencyEdit* paid, double value);

// A new document on the entry tab: the default supplier (also as PickSupplierSn), the
// default warehouse, the first account, an empty note and paid amount, and today's date
// unless keepDate. Returns the date the entry tab starts with ("yyyy-MM-dd").
QString ResetPurchaseHeader(const TPurchaseHeaderWidgets& w, bool keepDate);
