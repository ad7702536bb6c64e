// TF_Cgth_Zdth_Search "高级查询".
#include "purchasing/jthcxsearch.h"

#include "base/lookups.h"
#include "base/session.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/partnerwidgets.h"
#include "platform/widgets.h"
#include "purchasing/purchasedoc.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Both lists are filled and the class tree loaded before anything is selected, so the dialog opens
// with usable criteria even if the operator changes nothing.
TF_Cgth_Zdth_Search::TF_Cgth_Zdth_Search(QWidget* owner, const TMenuRight& openedUnder) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Cgth_Zdth_Search"));
  setWindowTitle(QStringLiteral("高级查询"));
  const QDate today = QDate::currentDate();
  tghs = new QLineEdit(this);
  FilterKeyEdit(tghs);
  // Starts on the first day of the previous month. On 15 March the inner date is 15 February and 1
  // - 15 = -14 days lead to 1 February; on 31 March addMonths stops at the end of February and the
  // result is the same.
  tdate1 = new TDateEdit(today.addMonths(-1).addDays(1 - today.addMonths(-1).day()), this);
  tdate2 = new TDateEdit(today, this);
  comCk = new QComboBox(this);
  comAdmin = new QComboBox(this);
  DBTreeView = new TGoodsClassTree(TGoodsClassTree::Variant::Dialog, openedUnder, this);
  const TSessionState& s = Session();
  // An operator bound to warehouses always searches one of them.
  if (OperatorBoundToWarehouses())
    FillPurchaseWarehouses(comCk);
  else
    FillLookupCombo(comCk, QStringLiteral("tzb_ckxx"), QStringLiteral("ck_name"), QStringLiteral("所有仓库"),
                    QStringLiteral("id"), QStringLiteral("ck_sn"));
  FillOperatorCombo(comAdmin, QStringLiteral("所有操作员"));
  // An empty list stays at -1, which applyTo turns into no warehouse filter.
  comCk->setCurrentIndex(comCk->count() > 0 ? 0 : -1);
  comAdmin->setCurrentIndex(comAdmin->count() > 0 ? 0 : -1);
  DBTreeView->reload();
  DBTreeView->expandAndSelectRoot();
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("供  货  商："), tghs);
  auto* dates = new QHBoxLayout;
  dates->addWidget(tdate1);
  dates->addWidget(new QLabel(QStringLiteral("至："), this));
  dates->addWidget(tdate2);
  form->addRow(QStringLiteral("开单日期："), dates);
  form->addRow(QStringLiteral("仓库名称："), comCk);
  form->addRow(QStringLiteral("操  作  员："), comAdmin);
  form->addRow(QStringLiteral("商品类别："), DBTreeView);
  auto* search = MakeButton(QStringLiteral("查询(F5)"), this);
  auto* exit = MakeButton(QStringLiteral("退出(Esc)"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(search);
  buttons->addWidget(exit);
  auto* root = new QVBoxLayout(this);
  root->addLayout(form);
  root->addLayout(buttons);
  connect(search, &QPushButton::clicked, this, [this] { btnSearchClick(); });
  connect(exit, &QPushButton::clicked, this, &QDialog::reject);
  tghs->setFocus();
}

// The criteria stay in the widgets, so the caller has to run applyTo while the dialog still
// exists.
void TF_Cgth_Zdth_Search::btnSearchClick() { accept(); }

// Of the filter only warehouse, operator and class are written. The other results go through the
// pointers, none of which may be null.
void TF_Cgth_Zdth_Search::applyTo(TPurchaseQueryFilter* f, QString* supplierText, QDate* from, QDate* to) const {
  *supplierText = tghs->text().trimmed();
  *from = tdate1->date();
  *to = tdate2->date();
  // The entry for all warehouses is known by its text alone, so this wording must stay equal to
  // the one the constructor passes.
  const bool allWarehouses = comCk->currentText() == QStringLiteral("所有仓库");
  f->warehouseSn = allWarehouses || comCk->currentIndex() < 0 ? QString() : ComboItemKey(comCk, comCk->currentIndex());
  // Operators are filtered by the name shown, not by a key as warehouses are.
  f->operatorName = comAdmin->currentText() == QStringLiteral("所有操作员") ? QString() : comAdmin->currentText();
  // The root is every class: no class filter, also after an earlier search chose one.
  f->classSn = DBTreeView->isRootSelected() ? QString() : DBTreeView->currentSn();
}

// F5 is taken here; other keys go on to QDialog, whose Esc rejects the dialog.
void TF_Cgth_Zdth_Search::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) {
    btnSearchClick();
    return;
  }
  QDialog::keyPressEvent(e);
}
