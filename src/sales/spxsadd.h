#pragma once
// "增加商品(商品销售)" / "增加商品(销售订单)": the kit's goods picker configured for a sales
// kind. The goods list follows the kind's stock rules, several goods are staged at once
// with the default quantity, one goods item goes through the line editor first, staged rows
// are corrected in place, and OK writes them all into the document's lines at once.
#include "document/docwidgets.h"
#include "sales/salespicking.h"
#include "sales/spxsselelogic.h"

class QCheckBox;
class QTabBar;
class QTreeWidget;
class QLabel;
class QPushButton;

class TSalesGoodsPicker : public TGoodsPicker {
public:
  explicit TSalesGoodsPicker(const TSalesPickContext& ctx, QWidget* owner = nullptr);

  // The line editor of the kind for a goods item (StagedAdd) or a staged row (StagedModi);
  // the sales line editor unless a kind sets its own.
  std::function<bool(QWidget* owner, const TSalesLineContext& ctx)> runLineEditor;

  // The number the document's lines carry after OK (a fresh one when the shown number
  // was taken by somebody else meanwhile).
  const QString& number() const { return ctx_.number; }
  // Whether OK wrote lines.
  bool transferred() const { return transferred_; }

  void btnAddClick();  // "添加新商品"
  void pickRows(const std::vector<int>& rows);

  QLabel* Label5;
  QLineEdit* tsl;  // "默认添加数量："
  QCheckBox *chkCk, *chkKh;
  QPushButton *btnSele, *btnAdd, *btnModi;
  QTabBar* cxPage;            // "商品清单" (every goods item) / "商品列表" (the goods of a class)
  QTreeWidget* DBTreeView;    // the goods classes

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  TSalesLineContext lineContext(SalesLineMode mode, const QString& goods, qint64 id) const;
  double defaultQty() const;

  TSalesPickContext ctx_;
  bool transferred_ = false;
};
