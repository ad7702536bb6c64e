#pragma once
// TF_Xshh "商品换货": the goods exchange window on the document window skeleton. Tab
// "商品换货" enters one exchange (customer, warehouse, date, handler, the lines of goods
// issued and taken back, amounts); tab "待审核换货单" lists the pending exchanges with their
// lines and the commands on them. The work is done by salesext/exchangedoc.h.
// TF_Xshh_Add is the goods chooser and TF_Xshh_Sele the line dialog.
#include <QDialog>

#include "document/goodsfacts.h"
#include "document/docwindow.h"
#include "salesext/exchangedoc.h"

class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QCheckBox;
class QTabBar;
class QTreeWidget;
class TDataGrid;

class TF_Xshh : public TDocWindow {
public:
  explicit TF_Xshh(QWidget* owner = nullptr);
  ~TF_Xshh() override;

  void btnAddOldClick();   // "商品添加(F2)"
  void btnModiClick();     // "修改": the line dialog on the current draft line
  // Pending tab.
  void btnAddClick();      // "新增商品" to the selected exchange
  void btnTab2ModiClick(); // "修改商品"
  void btnRCheckClick();   // "单据审核(&W)"
  void btn_CheckClick();   // "审核全部"
  void btn_ChaKanClick();  // "查看单据"
  void btn_DateClick();    // "修改" / "更改日期(&Z)"
  void btn_PrinClick();    // "打印": the pending list
  // Query tab "商品销售查询" (approved exchanges).
  void btnSearch1Click();      // "查询(F2)": the view shown
  void btn_ChaKan3Click();     // "查看单据": the exchange of the row shown
  void btn_Prin3Click();       // "打印": the view shown
  void btn_Export3Click();     // "导出"
  void btn_UnChk3Click();      // "取消审核" (only on 单据表)
  void btn_UnChkAll3Click();   // "全部取消" (only on 单据表)
  TExchangeQueryFilter queryFilter() const;

  QLineEdit* tkh = nullptr;
  QDateTimeEdit* dateCg = nullptr;
  TCurrencyEdit* tssje = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* ghsname = nullptr;
  TDocQueryTab* query3 = nullptr;
  QLineEdit* tKhName1 = nullptr;
  QPushButton* btnGhsSele = nullptr;
  TPartnerFilterPanel* RzPanel_Kh2 = nullptr;
  QPushButton *btn_ChaKan3 = nullptr, *btn_Prin3 = nullptr, *btn_Export3 = nullptr, *btn_UnChk3 = nullptr,
              *btn_UnChkAll3 = nullptr;

protected:
  const TDocSpec& docSpec() const override { return ExchangeDocSpec(); }
  TSaveResult saveDocument() override;
  double dueOf(const QString& number) const override { return ExchangeDue(number); }
  bool paidFollowsDue() const override;
  void fillLists() override;
  void applyRights() override;
  void savedDocument(const TSaveResult& r) override;
  void prepareDraftPrint(TReport& report) override;
  void modifyLine() override { btnModiClick(); }

private:
  QWidget* buildQueryTab();
  bool onDocumentTable();
  TExchangeHeaderInput entryInput() const;
  QString printTemplate() const;
};

// The line dialog "商品信息(商品销售)" for a line or selection row; true when confirmed.
class TF_Xshh_Sele : public QDialog {
public:
  TF_Xshh_Sele(const TExchangeLineContext& ctx, QWidget* owner = nullptr);
  void btnOKClick();

  TGoodsFactLabels facts;
  QLineEdit *tsl, *tgsj, *tsl2, *tgsj2, *tbz;
  TDataGrid* gridXsLs;

protected:
  // F5 confirms, Enter moves to the next field.
  void keyPressEvent(QKeyEvent* e) override;

private:
  TExchangeLineContext ctx_;
  double stock_ = 0;
};
bool RunExchangeLineDialog(QWidget* owner, const TExchangeLineContext& ctx);

// The goods chooser "增加商品(商品销售)" for the draft (pending false) or a pending exchange.
class TF_Xshh_Add : public TGoodsPicker {
public:
  struct Target {
    QString number, warehouseSn, customerSn, date;
    bool pending = false;
  };
  TF_Xshh_Add(const Target& t, QWidget* owner = nullptr);
  void pickRows(const std::vector<int>& rows);
  const QString& number() const { return t_.number; }
  bool transferred() const { return transferred_; }

  QLabel* Label5;
  QCheckBox* chkKh;
  QPushButton *btnSele, *btnModi;
  QTabBar* cxPage;
  QTreeWidget* DBTreeView;

protected:
  void showEvent(QShowEvent* e) override;

private:
  Target t_;
  bool transferred_ = false;
};

// Registers TF_Xshh for the main window's goods exchange command.
void RegisterExchangeForms();
