#pragma once
// "顾客退货": customer returns entered on the first tab (goods coming back into a warehouse,
// money refunded or booked to the customer), saved returns approved on the second. A kit
// window: numbering, save, approval and the pending commands come from the document kit
// configured by the return kind.
#include "sales/salesentry.h"
#include "sales/returndoc.h"
#include "sales/xsthcheck.h"

class TF_Xsth : public TSalesDocWindow {
public:
  explicit TF_Xsth(QWidget* owner = nullptr);
  ~TF_Xsth() override;

  void btnAllClick();  // "整单退货(F7)"
  // A whole return of the approved sale: its lines copied into the draft (under a number of the
  // draft's own when the shown one is taken), its customer, warehouse, handler, note and
  // invoice in the header, and the sale kept as the one the save marks returned whole.
  bool startWholeReturn(const QString& sale);
  void runEntryPicker(SalesPickKind kind) override;
  void btnRCheckClick() override;  // "审核单据(&W)": the approval dialog
  void btnCheckClick() { btnRCheckClick(); }
  void btnCheckAllClick() { btn_CheckClick(); }  // "审核全部"

  TDateEdit* dateCg;

protected:
  TSaveResult saveDocument() override;
  void savedDocument(const TSaveResult& r) override;
  bool keepsDate() const override { return false; }
  void fillLists() override;
  void applyRights() override;
  void prepareDraftPrint(TReport& report) override;
  bool resumesPrepared() override;
  void startDocument() override;
  void done(int r) override;

private:
  TReturnHeaderInput entryInput() const;
  bool wholeReturn_ = false;  // filled from a sale before it was shown: the next activation keeps the header
};

// Registers the customer return window for the main window.
void RegisterSalesReturnForms();
