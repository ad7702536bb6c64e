#pragma once
// The purchase kinds' windows (receipts, returns, orders) on the document window skeleton,
// and pieces the other purchase windows (scheduling, the query) share: the description every
// purchase kind starts from, its pending commands, the header a save takes, and the print of a
// list on display.
#include <QString>

#include "document/docwindow.h"
#include "purchasing/purchaseline.h"

class TDataGrid;
class TDateEdit;

// What the three purchase windows share; a window adds its fields, columns, statements and
// the commands of its own.
class TPurchaseDocWindow : public TDocWindow {
public:
  TPurchaseDocWindow(QWidget* owner, PurchaseKind kind);

  virtual void btnAddOldClick();  // the kind's goods picker
  void btnModiClick();            // "修改": the line editor on the current line

  // Pending tab.
  virtual void btn_ChaKanClick() = 0;  // "查看单据"
  virtual void btnRCheckClick();       // the selected document approved after the question
  void btn_CheckClick();               // "审核全部"
  virtual void btn_DeleClick() { deleteSelectedDoc(); }  // "删除单据"
  virtual void btnDeleClick() { deleteSelectedLine(); }  // "删除商品"
  void btnTab2ModiClick();             // "修改商品": the line editor on the selected pending line
  void btnAddClick();                  // "新增商品": the kind's picker for the selected document
  virtual void btn_DateClick();        // the header change of the selected document
  void btn_LxdyClick();                // "连续打印": every listed document without preview
  void btn_PrinClick();                // "打印": the pending list
  void btn_ExportClick();              // "导出": the pending list to a workbook

  QLabel* jsn = nullptr;
  TKeyedComboBox* tghs = nullptr;
  TDateEdit* dateCg = nullptr;
  TCurrencyEdit* tsfje = nullptr;
  QPushButton* btnSearchGhs = nullptr;
  TPartnerFilterPanel* RzPanel_Ghs2 = nullptr;
  QLabel* lblGhsName = nullptr;

protected:
  // The description a purchase kind starts from: the tab captions, the pending commands (the
  // approval and date captions of the kind; with lists, the two list prints; with ordered,
  // the date order and the selected document's supplier), the draft's statement.
  TDocWindowSpec describe(const QString& objectName, const QString& caption, const QString& pendingCaption,
                          const QString& approveCaption, const QString& dateCaption, bool lists, bool ordered);
  void buildWindow(const TDocWindowSpec& d);

  const TDocSpec& docSpec() const override;
  double dueOf(const QString& number) const override;
  bool paidFollowsDue() const override;
  bool keepsDate() const override;
  void fillLists() override;
  TScan scan(const QString& code) override;
  void modifyLine() override { btnModiClick(); }

  PurchaseKind kind_;
};

// The header change dialog of a pending receipt ("cgjh") or return ("cgth") on the number.
void RunPendingHeaderChange(QWidget* owner, const QString& kind, const QString& number);

// The header a purchase document's save takes, from the window's shared header.
template <class Input>
void TakePurchaseHeader(Input& in, const TDocHeaderValues& h) {
  TakeHeader(in, h, &Input::supplierText, &Input::supplierSn);
}

// "打印" of a list on display: the template with the company's variables, date1 and date2 (when
// given) and the list's shown rows as "frxDBDataset1", in the preview. Nothing for an empty
// list; a missing template is reported and nothing is shown.
void PrintShownList(const QString& templateName, const TDataGrid* grid, QWidget* owner, const QString& date1 = {},
                    const QString& date2 = {});

// The height of a pending tab's lines panel in a window of the given height.
inline int PendingLinesHeight(int windowHeight) { return TDocPendingTab::LinesHeight(windowHeight); }
