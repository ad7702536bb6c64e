#pragma once
// TF_Xshh "商品换货": the goods exchange window on the document window skeleton. Tab
// "商品换货" enters one exchange (customer, warehouse, date, handler, the lines of goods
// issued and taken back, amounts); tab "待审核换货单" lists the pending exchanges with their
// lines and the commands on them. The work is done by salesext/exchangedoc.h.
// TF_Xshh_Add is the goods chooser and TF_Xshh_Sele the line dialog.
#include <QDialog>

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

  QLineEdit* tkh = nullptr;
  QDateTimeEdit* dateCg = nullptr;
  TCurrencyEdit* tssje = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* ghsname = nullptr;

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
  TExchangeHeaderInput entryInput() const;
  QString printTemplate() const;
};

// The line dialog "商品信息(商品销售)" for a line or selection row; true when confirmed.
class TF_Xshh_Sele : public QDialog {
public:
  TF_Xshh_Sele(const TExchangeLineContext& ctx, QWidget* owner = nullptr);
  void btnOKClick();

  QLabel *gsn, *gname, *ggname, *dwname, *gsccs, *colorname, *gkc, *gbz;
  QLineEdit *tsl, *tgsj, *tsl2, *tgsj2, *tbz;
  TDataGrid* gridXsLs;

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
