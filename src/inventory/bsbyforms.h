#pragma once
// TF_Bsby "商品报损/报溢": the stock document window described for losses and overflows. The
// entry tab's type box chooses the kind (tables, prefix, title, date caption); the pending tab
// lists both kinds and works on each document by its own kind; the query tab shows one kind
// at a time. With its goods picker TF_Bsby_Add, line dialog TF_Bsby_Sele and advanced query
// TF_Bsby_Cx; their work is in lossoverflow.h.
#include <QDialog>
#include <memory>

#include "document/goodsfacts.h"
#include "document/docwidgets.h"
#include "inventory/stockgoodspicker.h"
#include "document/pickerclasspage.h"
#include "inventory/lossoverflow.h"
#include "inventory/stockdocwindow.h"
#include "inventory/stocklinedialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabBar;
class QTreeWidget;
class TCurrencyEdit;
class TKeyedComboBox;

// Opens the line dialog for the mode; true when it wrote the row.
bool RunLossLineDialog(QWidget* owner, LossLineMode mode, const TLossContext& c, const QString& goods, qint64 rowId);

// "增加商品(商品报损)" / "增加商品(商品报溢)": goods with a stock row in the context's warehouse.
class TF_Bsby_Add : public TStockGoodsPicker {
public:
  explicit TF_Bsby_Add(const TLossContext& c, QWidget* owner = nullptr);
  void quickAdd(int row) override;
  const QString& number() const { return ctx_.number; }

private:
  TLossContext ctx_;
  TPickerClassPage page_;
};

// "商品信息(商品报损)" / "商品信息(商品报溢)": quantity and note of one row, the stock line dialog
// described for losses and overflows.
using TF_Bsby_Sele = TStockLineDialog;

// "库存报损查询" / "库存报溢查询": warehouse, handler and the stocktaking box.
class TF_Bsby_Cx : public QDialog {
public:
  explicit TF_Bsby_Cx(QWidget* owner = nullptr);
  void setKind(bool overflow);
  void FormActivate();
  void btnOKClick();  // DialogResult "1", close
  void fillFilter(TLossFilter& f) const;

  QLabel* lCk;
  TKeyedComboBox* comCk;
  TKeyedComboBox* comUser;
  QCheckBox* chkPd;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};

class TF_Bsby : public TStockDocWindow {
public:
  explicit TF_Bsby(QWidget* owner = nullptr);
  // The entry tab's type: loss (false) or overflow.
  bool overflow() const;
  TLossContext entryContext() const;
  // The query tab's kind, dates, keyword and the advanced query's keys.
  TLossFilter queryFilter() const;
  QString queryKey() const;
  void comDjlxChange();
  void comTypeChange();

  QComboBox* comDjlx;      // "单据类型：" of the entry tab
  QLabel* LabelTitle;      // "商品报损" / "商品报溢"
  QLabel* LabelRq = nullptr;
  QComboBox* comType = nullptr;  // the query tab's kind

protected:
  const TDocSpec& docSpec() const override { return LossOverflowSpec(overflow()); }
  const TDocSpec& specOf(const QString& number) const override;
  void fillLists() override;
  void savedDocument(const TSaveResult& r) override;
  TSaveResult saveDocument() override;
  void addGoods(bool pending, const QString& number) override;
  void editLine(bool pending, const QString& number, qint64 lineId) override;
  TScan scanLine(const QString&) override { return {shownNumber(), false, false, 0}; }
  void prepareDraftPrint(TReport& report) override;
  void prepareSavedPrint(TReport& report, const QString& number) override;
  bool advancedQuery() override;
  bool clearQueryKeys() override;
  void applyPriceColumns() override;

private:
  void showKind();
  void setQueryColumns();
  TLossFilter keys_;
  int lastPage_ = 0;
  std::unique_ptr<TF_Bsby_Cx> cx_;  // kept for the next use unless a query was confirmed
};

void RegisterLossOverflowForms();
