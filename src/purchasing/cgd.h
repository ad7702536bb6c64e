#pragma once
// TF_Cgd "采购订单": the purchase order window. Tab "采购订单" enters one order (header and
// draft lines from the goods picker); "待审核采购订单" lists the pending orders with their
// lines, approval and deletion; "采购订单查询" lists approved orders with their receiving
// progress, void and cancelling approval. purchasing/purchaseorder.h does the work.
#include "purchasing/cgdmodi.h"
#include "purchasing/purchasewindow.h"

struct TPurchaseOrderInput;

class TF_Cgd : public TPurchaseDocWindow {
public:
  explicit TF_Cgd(QWidget* owner = nullptr);

  void btnAddNewClick();  // "新商品添加(F9)": a new goods item, then its line in the line editor
  void btn_ChaKanClick() override;  // "查看单据" of the pending tab
  void btn_ChakanClick() { btn_ChaKanClick(); }
  void btn_DateClick() override;    // "修改": the header change of the current pending order
  void btnModiHeadClick() { btn_DateClick(); }

  QPushButton* btnAddNew;
  TDataGrid* cxGrid21View;  // the pending order's lines
  TDataGrid *cxGrid31View, *cxGrid32View, *cxGrid33View;  // the query tab's orders, their lines, all lines

protected:
  TSaveResult saveDocument() override;
  void savedDocument(const TSaveResult& r) override;
  void fillLists() override;
  void applyRights() override;
  void prepareDraftPrint(TReport& report) override;

private:
  TPurchaseOrderInput entryInput() const;
  void preview(const QString& number);
};

void RegisterPurchaseOrderForms();
