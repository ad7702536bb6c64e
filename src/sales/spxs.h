#pragma once
// TF_Spxs "商品销售": the sales document window. Tab "商品销售" enters one document (header,
// customer panel, draft lines with barcode entry and the goods picker); tab "待审核销售单"
// lists the pending documents with their lines and the commands on them. The window only
// gathers input and shows results: the work is done by sales/salesdoc.h on the document kit.
#include "sales/salesentry.h"

class QDateEdit;
class QDateTimeEdit;
struct TSalesHeaderInput;

class TF_Spxs : public TSalesDocWindow {
public:
  explicit TF_Spxs(QWidget* owner = nullptr);
  ~TF_Spxs() override;

  void gridCellEdited(int row, const QString& field, const QVariant& value);
  void btnDjbzClick();        // remark picker
  void btnAddNewClick();      // "新商品添加"
  void btnZpAddClick() { runEntryPicker(SalesPickKind::Gift); }  // "添加赠品"
  void btnImportClick() { runOnDraft(QStringLiteral("TF_Spxs_Import")); }  // "从Excel导入商品销售单(&E)"
  void btnExportClick();      // "导出商品销售单到Excel(&X)"
  void btnCgdImportClick();   // "导入订单"
  void btnHtClick() { pickContract(LHtMsg, QStringLiteral("1"), QStringLiteral("spddadd")); }  // "添加合同"
  void btnWxskClick();        // "微信收款(F6)"

  // Pending tab.
  void btn_PrinClick();       // "打印": the pending list in the preview
  void pendingCellEdited(int row, const QString& field, const QVariant& value);
  void btnZpAdd2Click() { runPendingPicker(SalesPickKind::Gift); }  // "添加赠品" to the selected document
  void btnCkHtClick();        // "查看合同"
  void btnSeleGhs2Click() { pending->panel->open(tGhsName, QString()); }  // the pending tab's customer panel
  void filterCustomers2(const QString& text) { pending->panel->filter(text); }
  void takeCustomer2() { pending->panel->pick(); }
  void chkAllKhClick() { pending->panel->pickAll(); }  // "查询全部客户"

  // Controls (names as the window's design has them).
  QLabel* lTitle;
  QDateTimeEdit* dateCg;
  QToolButton* btnDjbz;
  QLabel *lddh, *Ljhrq, *LHtMsg, *LSN2, *lFp, *lFpje, *lYf, *lBzf;
  QLineEdit* tfdmc;
  QDateEdit* dateJh;
  QPushButton *btnHt, *btnWxsk;
  QCheckBox* chkZj;
  QComboBox* comSx;
  QPushButton *btnAddNew, *btnZpAdd, *btnInOut, *btnCgdImport;
  QPushButton* btnSeleGhs2;
  TDataGrid* gridKh2;
  QCheckBox* chkAllKh;
  QPushButton* btnCkHt;
  QWidget* pendingLines = nullptr;  // the lines area of the pending tab

protected:
  TSaveResult saveDocument() override;
  bool paidFollowsDue() const override;
  void applyRights() override;
  void startDocument() override;
  void prepareDraftPrint(TReport& report) override;
  bool kindKey(int key) override;

private:
  TSalesHeaderInput entryInput() const;
};

// Registers TF_Spxs with the form registry so that the main window's sales command opens it.
void RegisterSalesForms();
