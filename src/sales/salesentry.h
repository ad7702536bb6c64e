#pragma once
// The sales kinds' windows (sales, orders, returns) on the document window skeleton: the
// description every sales kind starts from (customer field and panel, the pending list of a
// customer), its commands on draft and pending lines, the header lists, the header a save
// takes, and the draft as a report.
#include <QString>
#include <functional>

#include "document/docwindow.h"
#include "sales/salespicking.h"

class QComboBox;
class QToolButton;
class TReport;
struct TPrintVars;
struct TSalesEntryHeader;

class TSalesDocWindow : public TDocWindow {
public:
  // kind: Sale, Order or Return.
  TSalesDocWindow(QWidget* owner, SalesPickKind kind);

  void btnAddOldClick() { runEntryPicker(kind_); }  // the kind's goods picker
  void btnModiClick();                                // "修改": the line editor on the current line
  void btnSeleGhsClick() { partnerPanel->open(); }    // the customer panel
  void takeCustomer() { partnerPanel->take(); }       // "确定(F5)" of the customer panel
  void filterCustomers(const QString& text) { partnerPanel->filter(text); }
  void btnKhAddClick() { partnerPanel->addPartner(this); }     // "添加…(F8)" of the customer panel
  void btnKhModiClick() { partnerPanel->modifyPartner(this); }  // "修改(F9)" of the customer panel
  void btnUserClick();                                // the handler picker

  // Pending tab.
  virtual void btnRCheckClick();                   // the selected document approved after the question
  void btn_CheckClick();                           // "审核全部"
  void btnAddClick() { runPendingPicker(kind_); }  // "新增商品" to the selected document
  void btnTab2ModiClick();                         // "修改商品": the line editor on the selected line
  void btn_ChaKanClick();                          // "查看单据": the selected document in the preview
  void btn_LxdyClick();                            // every listed document printed without preview
  virtual void btn_DateClick();                    // the header change of the selected document
  void btn_ExportClick();                          // "导出" of the pending list
  void btn_DeleClick() { deleteSelectedDoc(); }    // "删除单据"
  void btnDeleClick() { deleteSelectedLine(); }    // "删除商品"
  virtual void runEntryPicker(SalesPickKind kind);  // the goods (or gift) picker of the entry tab
  void runPendingPicker(SalesPickKind kind);        // the same for the selected pending document

  QLabel* gldjh = nullptr;
  QLineEdit* tkh = nullptr;
  QPushButton* btnSeleGhs = nullptr;
  TCurrencyEdit* tssje = nullptr;
  QFrame *RzPanelKh = nullptr, *RzPanel_Yhzh = nullptr, *RzPanel_Kh2 = nullptr;
  TDataGrid* gridKh = nullptr;
  QLineEdit* tkey = nullptr;
  QPushButton *btnKhAdd = nullptr, *btnKhModi = nullptr, *btnYhzhClose = nullptr;
  QToolButton* btnUser = nullptr;
  QLabel* ghsname = nullptr;

protected:
  // The description a sales kind starts from; with lists, the customer filter, date order and
  // the commands on a row of their own (sales and orders).
  TDocWindowSpec describe(const QString& objectName, const QString& caption, const QString& entryCaption,
                          const QString& pendingCaption, const QString& entryRefusal);
  void buildWindow(const TDocWindowSpec& d);
  // The print template of the kind, and a saved document of the kind in the preview.
  QString printTemplate() const;
  void previewNumber(const QString& number);

  const TDocSpec& docSpec() const override;
  double dueOf(const QString& number) const override;
  bool paidFollowsDue() const override;
  bool keepsDate() const override;
  void fillLists() override;
  void savedDocument(const TSaveResult& r) override;
  TScan scan(const QString& code) override;
  void modifyLine() override { btnModiClick(); }

  SalesPickKind kind_;
  QString printKind_;       // "spxs", "spdd", "xsth"
  QString approveRefusal_;  // shown when approving without the right ("" silent)
};

// The header lists filled for the operator: handlers (the customer's clerks first when
// handlers are bound to customers, else the sales clerks with the first chosen), settlement
// modes (when the kind has them), the operator's warehouses and the accounts.
void FillSalesEntryLists(QComboBox* clerks, QComboBox* settle, QComboBox* warehouses, QComboBox* accounts);

// The header a sales kind's save takes, from the window's shared header.
template <class Input>
void TakeSalesHeader(Input& in, const TDocHeaderValues& h) {
  TakeHeader(in, h, &Input::customerText, &Input::customerSn);
}

// The pending list's statement of a sales kind: customer and free text (each bound four and
// five times), the operator's warehouses only when bound (administrators see all); sql(restrict)
// gives the kind's statement.
TQueryStatement PendingSalesStatement(const QString& customer, const QString& key,
                                      const std::function<QString(bool restrict)>& sql);

// A saved document printed at once on the default printer (AutoPrintSalesOnSave); a failure
// is shown, the document stays saved.
void PrintSavedDoc(const QString& templateName, const QString& number, const QString& kind, const QString& lineKind);

// The draft being entered as a report: the lines of the number under the line kind, the
// template, and the variables the entry tab gives.
void LoadDraftReport(TReport& report, const QString& templateName, const QString& number, const QString& lineKind,
                     const TPrintVars& vars);
