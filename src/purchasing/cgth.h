#pragma once
// TF_Cgth "采购退货": the purchase return window. Tab "采购退货" enters one return (header,
// draft lines through the goods picker and the line editor); tab "待审核退货单" lists the
// pending returns with their lines and the commands on them. purchasing/purchasereturn.h
// does the work on the document kit.
#include "purchasing/purchasewindow.h"

struct TPurchaseReturnInput;

class TF_Cgth : public TPurchaseDocWindow {
public:
  explicit TF_Cgth(QWidget* owner = nullptr);

  void btnAddOldClick() override;  // "添加商品(F2)"
  void btnZdthClick();             // "整单退货": picks the receipt in the purchase query
  // Fills the entry tab with the lines and header of an approved receipt returned whole.
  bool startWholeReturn(const QString& receipt);
  void btnPrinClick() { printDraft(true); }      // "打印单据(&W)"
  void btnPreviewClick() { printDraft(false); }  // "预览单据(&X)"

  // Pending tab.
  void btnRCheckClick() override;  // "审核单据(&W)": the approval dialog
  void btn_DeleClick() override;
  void btnDeleClick() override;
  void btn_ChaKanClick() override;
  void btn_Chakan2Click() { btn_ChaKanClick(); }

  QPushButton* btnCancel;
  TDataGrid *cxGrid6View, *cxGrid7View;  // pending returns, their lines

protected:
  TSaveResult saveDocument() override;
  bool keepsDate() const override { return false; }  // a return's date always starts at today
  void fillLists() override;
  void startDocument() override;
  void prepareDraftPrint(TReport& report) override;
  bool resumesPrepared() override;
  void done(int r) override;

private:
  TPurchaseReturnInput entryInput() const;
  bool wholeReturn_ = false;  // filled from a receipt: the next activation keeps the header
};

void RegisterPurchaseReturnForm();
