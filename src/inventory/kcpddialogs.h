#pragma once
// The dialogs of the stocktaking: the goods picker TF_Kcpd_Add (the kit's picker with the
// class page, staging book quantity, count, cost and book stock), the counted-quantity
// dialog TF_Kcpd_Sele and the workbook import TF_Kcpd_Import (the kit's line import). Their
// work is in stocktaking.h.
#include <QDialog>

#include "document/goodsfacts.h"
#include "document/docwidgets.h"
#include "inventory/stockgoodspicker.h"
#include "imports/lineimportform.h"
#include "inventory/stocklinedialog.h"
#include "inventory/stocktaking.h"

class QLabel;
class QPushButton;
class QTabBar;
class QTreeWidget;
class TCurrencyEdit;

// Opens the counted-quantity dialog for the mode (EditMode and PickedGoodsSn set while it
// runs); true when it wrote the row.
bool RunCountDialog(QWidget* owner, CountMode mode, const TCountContext& c, const QString& goods, qint64 rowId);

// "盘点商品添加".
class TF_Kcpd_Add : public TStockGoodsPicker {
public:
  explicit TF_Kcpd_Add(const TCountContext& c, QWidget* owner = nullptr);
  void pickRows(const std::vector<int>& rows);  // "加入所选商品" (F8)
  void quickAdd(int row) override;
  const QString& number() const { return ctx_.number; }

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  TCountContext ctx_;
};

// "盘点商品设置": the counted quantity of one row, the stock line dialog described for the
// stocktaking.
using TF_Kcpd_Sele = TStockLineDialog;

// "盘点数据导入": the kit's line import of counts into the entry tab's draft.
class TF_Kcpd_Import : public TLineImportDialog {
public:
  // warehouseName: the window's warehouse box, shown in red; number: the entry number, which
  // the import may replace (see number()).
  TF_Kcpd_Import(const TCountContext& c, const QString& warehouseName, QWidget* owner = nullptr);
  const QString& number() const { return ctx_.number; }
  QLabel* LabelCK;

private:
  TCountContext ctx_;
};
