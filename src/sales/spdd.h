#pragma once
// TF_Spdd "销售订单": the sales order window. Tab "销售订单" enters one order (header,
// customer panel, draft lines with barcode entry and the goods picker); tab "待审核销售订单"
// lists the pending orders with their lines, approval and deletion; tab "销售订单查询" lists
// approved orders with their delivered and open quantities, cancels approvals and voids
// orders. The work is done by sales/xsdd.h on the document kit.
#include "sales/salesentry.h"

class QDateEdit;
struct TOrderHeaderInput;

class TF_Spdd : public TSalesDocWindow {
public:
  explicit TF_Spdd(QWidget* owner = nullptr);
  ~TF_Spdd() override;

  void btn_DateClick() override;  // "修改": the header change

  QDateEdit *dateCg, *dateJh;
  QPushButton* btnSearchGhs;
  TDataGrid* cxGrid4;  // the pending tab's customer list
  QCheckBox* chkKhAll;
  TDataGrid *cxGrid31, *cxGrid32, *cxGrid33;  // the query tab's orders, their lines, all lines

protected:
  TSaveResult saveDocument() override;
  void fillLists() override;
  void applyRights() override;
  void startDocument() override;
  void prepareDraftPrint(TReport& report) override;

private:
  TOrderHeaderInput entryInput() const;
};

// Registers the sales order window and the import of order lines into a sale.
void RegisterSalesOrderForms();
