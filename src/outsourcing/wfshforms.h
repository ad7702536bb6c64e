#pragma once
// The outsourced goods receipt window (TF_Wfsh): the kit's document window with the receipt's
// description (entry tab with supplier, warehouse, handler, totals and account; pending tab
// listing the receipt rows with the materials of their order line below), the picker of open
// order lines (TF_Wfsh_Add) and the row dialog (TF_Wfsh_Sele). Their writes are wfshlogic's.
#include <QDialog>
#include <QString>

#include "document/docwidgets.h"
#include "document/docwindow.h"
#include "outsourcing/wfwindow.h"
#include "document/pickerclasspage.h"
#include "outsourcing/wfshlogic.h"
#include "outsourcing/wftzlogic.h"

#include <functional>

class QLabel;
class QLineEdit;
class TCurrencyEdit;
class TDataGrid;
class TPartnerSearchPanel;

// What the row dialog shows and how its OK writes: one order line received (single receipt) or
// one product received from a processor (bulk receipt, no remark).
struct TReceiptRowDialog {
  QString product;
  double sent = 0, received = 0;  // quantity sent and received so far
  double qty = 0, price = 0, paid = 0;
  QString remark;
  bool withRemark = true;
  std::function<QString(double qty, double price, double paid, const QString& remark)> write;
};

// "添加产品": the row dialog of both receipt windows.
class TF_Wfsh_Sele : public QDialog {
public:
  TF_Wfsh_Sele(const TWfshLineInput& in, QWidget* owner = nullptr);
  TF_Wfsh_Sele(const TBulkLineInput& in, QWidget* owner = nullptr);
  bool btnOKClick();
  TCurrencyEdit *tsl, *twfsl, *tshsl, *tdj, *tyfje;
  QLineEdit* tbz;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  void build(const TReceiptRowDialog& d);
  TReceiptRowDialog d_;
};

// "添加收货产品": the supplier's open order lines (or, for a bulk receipt, its products with
// open lines, summed), staged through TF_Wfsh_Sele; OK writes them into the receipt.
class TF_Wfsh_Add : public TGoodsPicker {
public:
  TF_Wfsh_Add(const QString& number, const QString& date, const QString& supplier, bool bulk = false,
              QWidget* owner = nullptr);
  const QString& number() const { return number_; }
  QPushButton *btnSele, *btnModi;

private:
  void pickLine(int row);
  QString number_, date_, supplier_;
  bool bulk_;
  TPickerClassPage page_;
};

// The single receipt window, and with bulk the bulk receipt window TF_Wfshjz ("集中收货"): the
// same window over the bulk receipts' description, rows per product without order lines.
class TF_Wfsh : public TOutsourcingDocWindow {
public:
  explicit TF_Wfsh(QWidget* owner = nullptr, bool bulk = false);
  void btnAddOldClick();       // "选择外发加工单(F2)"
  void btnChaKanClick();       // "查看单据"
  void btn_PrinClick();        // "打印": the pending list
  void btnRModiClick();        // "修改商品(&W)"
  void btnRDele2Click();       // "删除商品(&X)"
  void btn_DateClick();        // "更改日期"
  TCurrencyEdit* tsfje = nullptr;

protected:
  const TDocSpec& docSpec() const override;
  TSaveResult saveDocument() override;
  double dueOf(const QString& number) const override;
  bool paidFollowsDue() const override { return false; }
  void fillLists() override;
  void modifyLine() override;
  void linesShown() override;
  void prepareDraftPrint(TReport& report) override;

private:
  bool bulk_;
};

class TF_Wfshjz : public TF_Wfsh {
public:
  explicit TF_Wfshjz(QWidget* owner = nullptr) : TF_Wfsh(owner, true) {}
};

void RegisterOutsourcingReceiptForms();
