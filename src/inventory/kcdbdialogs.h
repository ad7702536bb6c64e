#pragma once
// The dialogs of the stock transfer: the goods picker TF_Kcdb_Add (the kit's picker with the
// class page), the line dialog TF_Kcdb_Sele and the advanced query TF_Kcdb_Cx. Their work is
// in transferlines.h and transfer.h.
#include <QDialog>

#include "document/goodsfacts.h"
#include "document/docwidgets.h"
#include "inventory/stockgoodspicker.h"
#include "inventory/transfer.h"
#include "inventory/stocklinedialog.h"
#include "inventory/transferlines.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTreeWidget;
class TCurrencyEdit;
class TKeyedComboBox;

// Opens the line dialog for the mode; true when it wrote the row.
bool RunTransferLineDialog(QWidget* owner, TransferLineMode mode, const TTransferContext& c, const QString& goods,
                           qint64 rowId);

// "增加商品(库存调拨)": goods of the source warehouse, several at once with the default quantity,
// one through the line dialog; OK hands the staged rows to the context's document.
class TF_Kcdb_Add : public TStockGoodsPicker {
public:
  explicit TF_Kcdb_Add(const TTransferContext& c, QWidget* owner = nullptr);
  void pickRows(const std::vector<int>& rows);  // "加入所选商品"
  void quickAdd(int row) override;
  double defaultQty() const;
  // The number the lines carry after OK.
  const QString& number() const { return ctx_.number; }

  QLineEdit* tsl;

protected:
  void showing() override;

private:
  TTransferContext ctx_;
};

// "商品信息(库存调拨)": quantity, unit and price of one row, the stock line dialog described for
// the transfer.
using TF_Kcdb_Sele = TStockLineDialog;

// "库存调拨高级查询": source, target and handler for the query tab.
class TF_Kcdb_Cx : public QDialog {
public:
  explicit TF_Kcdb_Cx(QWidget* owner = nullptr);
  void FormActivate();
  void btnOKClick();  // DialogResult "1", close
  // The keys chosen ("-1": any) in a filter.
  void fillFilter(TTransferFilter& f) const;

  TKeyedComboBox* comCk;
  TKeyedComboBox* comCk2;
  TKeyedComboBox* comUser;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};
