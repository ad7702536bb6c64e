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

private:
  TReturnHeaderInput entryInput() const;
};

// Registers the customer return window for the main window.
void RegisterSalesReturnForms();
