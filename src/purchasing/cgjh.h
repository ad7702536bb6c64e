#pragma once
// TF_Cgjh "采购进货": the purchase receipt window. Tab "采购进货" enters one receipt (header,
// draft lines with barcode entry, the goods picker and the line editor); tab "待审核采购单"
// lists the pending receipts with their lines and the commands on them. The window gathers
// input and shows results; purchasing/purchasedoc.h does the work on the document kit.
#include "purchasing/purchasewindow.h"

struct TPurchaseHeaderInput;

class TF_Cgjh : public TPurchaseDocWindow {
public:
  explicit TF_Cgjh(QWidget* owner = nullptr);

  void btnAddOldClick() override;  // "老商品添加(F2)": the goods picker
  void btnAddNewClick();    // "新商品添加(F9)": a new goods item, then its line in the line editor
  void btnUserClick();      // the handler picker beside "经办人："
  void btnHtClick() { pickContract(LHtMsg, QStringLiteral("0"), QStringLiteral("cgddadd")); }  // "添加合同"
  void btnImportClick() { runOnDraft(QStringLiteral("TF_Cgjh_Import")); }  // "从Excel导入采购进货单(&E)"
  void btnExportClick();    // "导出采购进货单到Excel(&X)"
  void btnGhsClick() { partnerPanel->open(); }  // the supplier panel
  void filterSuppliers(const QString& text) { partnerPanel->filter(text); }
  void btnGhsOKClick() { partnerPanel->take(); }  // "确定(F5)" of the supplier panel
  void gridCellEdited(int row, const QString& field, const QVariant& value);
  void btnImportDDClick();  // "导入订单": open lines of approved purchase orders
  void btn_ChaKanClick() override;
  void pendingCellEdited(int row, const QString& field, const QVariant& value);

  QLabel* LHtMsg;
  TDateEdit* dateJh;
  QCheckBox* chkZj;
  QPushButton *btnUser, *btnHt, *btnAddNew, *btnSeleGhs, *btnImportDD;

protected:
  TSaveResult saveDocument() override;
  void savedDocument(const TSaveResult& r) override;
  void fillLists() override;
  void applyRights() override;
  void startDocument() override;
  void prepareDraftPrint(TReport& report) override;
  void done(int r) override;

private:
  TPurchaseHeaderInput entryInput() const;
};

// Registers TF_Cgjh with the form registry so that the main window's purchase command opens it.
void RegisterPurchaseForms();
