// The purchase goods picker.
#include "purchasing/cgjhadd.h"
#include "platform/datatext.h"

#include "base/datamodule.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docwidgets.h"
#include "document/staging.h"
#include "forms/formhost.h"
#include "masterdata/goodsclasstree.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "purchasing/cgjhsele.h"
#include "purchasing/handover.h"
#include "purchasing/purchasedoc.h"
#include "purchasing/purchasepicker.h"
#include "purchasing/purchasestaging.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>


namespace {

// Both goods lists share this one set, built on the first call and kept for the whole run, so the
// returned reference stays valid. The g_sn and kc_sl fields are also read by name when rows are
// staged, so renaming one here means changing btnSeleClick, AutoSelect and stageReturnRows too.
const QList<TColumnSpec>& GoodsColumns() {
  static const QList<TColumnSpec> c = {{"g_sn", "商品编号", 90},
                                       {"g_name", "商品名称", 160},
                                       {"dw_name", "单位", 45},
                                       {"gg_name", "规格型号", 80},
                                       {"color_name", "颜色", 50},
                                       {"g_jj", "参考进价", 75, ColumnKind::Money, false, false, ColumnView::CostPrice},
                                       {"kc_sl", "库存数", 65, ColumnKind::Qty}};
  return c;
}

// The staged row's column as the staging edit names the change.
QString StagedField(const QString& column) {
  // Keys are lower case because the lookup lowers the column name first: "TS_SL" gives "sl". A
  // column not listed, such as g_sj, gives an empty string, which stagedCellEdited takes as
  // "nothing to store".
  static const QHash<QString, QString> m = {{"ts_dj", "dj"}, {"ts_sl", "sl"}, {"ts_tax", "tax"},
                                            {"ts_taxdj", "taxdj"}, {"ts_dzl", "dzl"}};
  return m.value(column.toLower());
}

// Only the text is escaped; the step goes into the markup as it is, so it must not contain markup
// characters of its own. Both are filled in by one arg call, so a "%1" inside the step would not
// be replaced again.
QLabel* StepLine(QWidget* parent, const char* step, const char* text) {
  auto* l = RichLabel(QStringLiteral("<span style='color:red'>%1</span>%2")
                           .arg(QString::fromUtf8(step), QString::fromUtf8(text).toHtmlEscaped()),
                       parent);
  return l;
}

}  // namespace

// The three rights are function statics, so callers may keep the reference. Receipt leaves the
// switch by break and shares the final return, which also covers a value outside the enum.
const TMenuRight& PurchaseWindowRight(PurchaseKind kind) {
  const QString m = QStringLiteral("cggl");
  static const TMenuRight receipt{m, 1, QStringLiteral("采购进货！"), {{m, 6}, {m, 10}}};
  static const TMenuRight ret{m, 2, QStringLiteral("采购退货！"), {{m, 7}, {m, 11}}};
  static const TMenuRight order{m, 13, QStringLiteral("采购订单！"), {{m, 14}, {m, 15}}};
  switch (kind) {
    case PurchaseKind::Return: return ret;
    case PurchaseKind::Order: return order;
    case PurchaseKind::Receipt: break;
  }
  return receipt;
}

// Builds and wires the widgets for the target's kind but loads no data: the session settings, the
// staged columns and the first queries wait for FormActivate, when the dialog is shown.
TF_Cgjh_Add::TF_Cgjh_Add(const TPurchasePickerTarget& target, QWidget* owner)
    : QDialog(owner), target_(target), shape_(PickerListShape::Goods) {
  const bool ret = isReturn(), order = target.kind == PurchaseKind::Order;
  setObjectName(ret ? QStringLiteral("F_Cgth_Add") : order ? QStringLiteral("F_Cgd_Add") : QStringLiteral("F_Cgjh_Add"));
  setWindowTitle(ret ? QStringLiteral("增加商品(采购退货)")
                     : order ? QStringLiteral("增加商品(采购订单)") : QStringLiteral("增加商品(采购进货)"));
  resize(1240, 700);
  auto* root = new QHBoxLayout(this);
  auto* split = new QSplitter(this);
  root->addWidget(split);

  auto* left = new QGroupBox(QStringLiteral("查询商品列表"), split);
  auto* lv = new QVBoxLayout(left);
  receiptOnly_ << StepLine(left, "步骤一：", "请输入商品编号或名称查询商品,双击列表或按回车键可以选择商品")
               << StepLine(left, "步骤二：", "可以按住[CTRL]或[Shift]键,用鼠标点击列表中的商品实现多选");
  returnOnly_ << new QLabel(QStringLiteral("请输入商品编号或名称查询商品,双击列表可以选择商品"), left)
              << new QLabel(QStringLiteral("可以按住[CTRL]或[Shift]键,用鼠标点击列表中的商品实现多选"), left);
  // At this point receiptOnly_ holds just the first two steps. Widgets appended to it further down
  // sit in rows of their own, so this loop must run before they are added or they would land in
  // this column as well.
  for (QWidget* w : receiptOnly_ + returnOnly_) lv->addWidget(w);
  auto* step3 = new QHBoxLayout;
  receiptOnly_ << StepLine(left, "步骤三：", "如果是新的商品项目,即商品名称不在列表中,请点");
  step3->addWidget(receiptOnly_.last());
  btnAdd = new QPushButton(QStringLiteral("添加新商品"), left);
  btnAdd->setFlat(true);
  btnAdd->setStyleSheet(QStringLiteral("color:red;font-weight:bold"));
  step3->addWidget(btnAdd);
  step3->addStretch(1);
  lv->addLayout(step3);
  auto* search = new QHBoxLayout;
  Label5 = new QLabel(left);
  tkey = new QLineEdit(left);
  tkey->setToolTip(QStringLiteral("可以输入商品编号、商品名称、名称简码进行查询"));
  btnSele = new QPushButton(QStringLiteral("加入所选商品"), left);
  btnSele->setToolTip(ret ? QStringLiteral("把左侧选中的的商品添加到当前的退货单据上!\n快捷键 F8")
                          : QStringLiteral("把左侧选中的的商品添加到当前的采购单据上!--快捷键 F8"));
  search->addWidget(Label5);
  search->addWidget(tkey, 1);
  search->addWidget(btnSele);
  lv->addLayout(search);
  auto* opts = new QHBoxLayout;
  chkCk = new QCheckBox(QStringLiteral("只显示所选仓库的商品信息"), left);
  chkGhs = new QCheckBox(QStringLiteral("只显示当前供货商的商品信息"), left);
  tsl = new QLineEdit(left);
  tsl->setMaxLength(9);
  tsl->setMaximumWidth(90);
  tsl->setStyleSheet(QStringLiteral("color:red;font-weight:bold"));
  opts->addWidget(chkCk);
  opts->addWidget(chkGhs);
  opts->addStretch(1);
  auto* lDefaultQty = new QLabel(QStringLiteral("默认添加数量："), left);
  // Membership in this list only controls hiding for a return; orders keep these widgets just as
  // receipts do.
  receiptOnly_ << lDefaultQty << tsl << chkCk << chkGhs << btnAdd;
  opts->addWidget(lDefaultQty);
  opts->addWidget(tsl);
  lv->addLayout(opts);
  cxPage = new QTabWidget(left);
  cxGridView = new TDataGrid(cxPage);
  auto* tab2 = new QSplitter(cxPage);
  DBTreeView = new TGoodsClassTree(TGoodsClassTree::Variant::Dialog, PurchaseWindowRight(target.kind), tab2);
  cxGridGoods2View = new TDataGrid(tab2);
  tab2->setStretchFactor(1, 1);
  tab2->setSizes({180, 520});
  cxPage->addTab(cxGridView, QStringLiteral("商品清单"));
  cxPage->addTab(tab2, QStringLiteral("商品列表"));
  lv->addWidget(cxPage, 1);
  for (TDataGrid* g : {cxGridView, cxGridGoods2View}) {
    SetupGridColumns(g, GoodsColumns());
    ShowRowCountFooter(g, QStringLiteral("g_sn"));
    g->setMultiSelect(true);
    // The setting is read at each double click, not when the handler is set: on, the goods are
    // staged at once through AutoSelect; off, they go the same way as F8.
    g->onDoubleClick = [this](int) { IsTrueText(Session().DoubleClickPicks) ? AutoSelect() : btnSeleClick(); };
    g->onEnterKey = [this](int) {
      if (isReturn()) return false;  // no Enter command in a return's lists
      btnSeleClick();
      return true;
    };
    g->onContextMenu = [this](QMenu& m, int) { m.addAction(QStringLiteral("加入选中商品(&Z)"), this, [this] { btnSeleClick(); }); };
  }

  auto* right = new QGroupBox(QStringLiteral("所选商品"), split);
  // Stays null for a return, and resizeEvent uses that to leave the width to the splitter.
  if (target.kind != PurchaseKind::Return) selectionBox = right;
  auto* rv = new QVBoxLayout(right);
  cxGrid1View = new TDataGrid(right);
  rv->addWidget(cxGrid1View, 1);
  auto* rb = new QHBoxLayout;
  btnModi = new QPushButton(QStringLiteral("修改(F9)"), right);
  btnDel = new QPushButton(QStringLiteral("删除(Del)"), right);
  btnOK = new QPushButton(QStringLiteral("确定(F5)"), right);
  btnCancel = new QPushButton(QStringLiteral("取消(Esc)"), right);
  for (QPushButton* b : {btnModi, btnDel, btnOK, btnCancel}) {
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press one
    // of these four, for example deleting a row or confirming the whole selection.
    b->setAutoDefault(false);
    rb->addWidget(b);
  }
  rv->addLayout(rb);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 1);
  split->setSizes({600, 640});
  if (target.kind != PurchaseKind::Receipt) {
    // Wide enough for every column of the goods list and of the staged rows.
    resize(1300, 700);
    split->setSizes({630, 670});
  }

  cxGrid1View->onDoubleClick = [this](int) { btnModiClick(); };
  cxGrid1View->onCellEdited = [this](int r, const QString& f, const QVariant& v) { stagedCellEdited(r, f, v); };
  cxGrid1View->onDeleteKey = [this](int) {
    btnDelClick();
    return true;
  };
  cxGrid1View->onContextMenu = [this](QMenu& m, int) {
    m.addAction(QStringLiteral("修改(&X)"), this, [this] { btnModiClick(); });
    m.addAction(QStringLiteral("删除(&Y)"), this, [this] { btnDelClick(); });
    m.addAction(QStringLiteral("删除全部(&Z)"), this, [this] { btnRDelAllClick(); });
  };
  connect(btnSele, &QPushButton::clicked, this, [this] { btnSeleClick(); });
  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
  connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  // Goes through reject, so the button asks about staged rows just as Esc does.
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
  // Fires on changes made by code too, which is why FormActivate blocks signals while it sets the
  // boxes and the tab.
  connect(chkCk, &QCheckBox::toggled, this, [this] { cxPageChange(); });
  connect(chkGhs, &QCheckBox::toggled, this, [this] { cxPageChange(); });
  connect(cxPage, &QTabWidget::currentChanged, this, [this] { cxPageChange(); });
  // While the flat list is showing, a class change needs no query: switching to the second tab
  // runs cxPageChange, which reads the class selected by then.
  DBTreeView->onSelected = [this] {
    if (cxPage->currentIndex() == 1) cxPageChange();
  };
  // textEdited reports typing only, so the tkey->clear() in FormActivate starts no query. With
  // EnterStartsSearch on, typing does nothing until Enter.
  connect(tkey, &QLineEdit::textEdited, this, [this] {
    if (!IsTrueText(Session().EnterStartsSearch)) cxPageChange();
  });
  connect(tkey, &QLineEdit::returnPressed, this, [this] {
    // A return's Enter always searches and leaves the focus in the search box.
    if (isReturn() || IsTrueText(Session().EnterStartsSearch)) cxPageChange();
    // With the focus in the list, a second Enter picks the current goods through onEnterKey, and
    // btnSeleClick then returns the focus to the search box for the next entry.
    if (!isReturn()) currentList()->setFocus();
  });
  // Both sets were created whatever the kind; the one that does not apply is hidden here.
  for (QWidget* w : isReturn() ? receiptOnly_ : returnOnly_) w->setVisible(false);
  if (ret)
    for (TDataGrid* g : {cxGridView, cxGridGoods2View})
      if (TGridColumn* c = g->columnByField(QStringLiteral("gg_name"))) c->setCaption(QStringLiteral("规格"));
}

void TF_Cgjh_Add::resizeEvent(QResizeEvent* e) {
  // Recomputed at each resize because a fixed width would otherwise ignore the dialog's new size.
  if (selectionBox) selectionBox->setFixedWidth(TGoodsPicker::SelectionWidth(width(), 509));
  QDialog::resizeEvent(e);
}

void TF_Cgjh_Add::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// Puts the dialog into its starting state whenever it is shown: empty search, first tab, fresh
// class tree, no staged rows, default quantity 1. The order matters, as the boxes, the tab and the
// class must be set before the single list query that reads them.
void TF_Cgjh_Add::FormActivate() {
  ApplyFontSize(this);
  const TSessionState& s = Session();
  tkey->clear();
  Label5->setText(IsTrueText(s.EnterStartsSearch) ? QStringLiteral("输入商品编号或名称,回车查询：")
                                                  : QStringLiteral("输入商品编号或名称查询商品："));
  shape_ = PickerListShape::Goods;
  // A return picked for a pending return works with that return's supplier from now on.
  if (isReturn() && target_.pending) Session().PickSupplierSn = target_.supplierSn;
  const bool bind = IsTrueText(s.BindOperatorToWarehouse);
  // Without the block, each box or tab that changes would run cxPageChange on half-set options;
  // the one call further down replaces them all.
  for (QWidget* w : std::initializer_list<QWidget*>{chkCk, chkGhs, cxPage}) w->blockSignals(true);
  cxPage->setCurrentIndex(0);
  // An operator bound to a warehouse gets the warehouse box ticked and locked; others start with
  // it off and may tick it.
  chkCk->setChecked(bind);
  chkCk->setEnabled(!bind);
  chkGhs->setChecked(false);
  for (QWidget* w : std::initializer_list<QWidget*>{chkCk, chkGhs, cxPage}) w->blockSignals(false);
  DBTreeView->reload();
  // The first class without sub-classes.
  for (QTreeWidgetItemIterator it(DBTreeView); *it; ++it)
    if ((*it)->childCount() == 0) {
      // The iterator walks parents before their children, so this is the first leaf from the top.
      // The first tab is current by now, so the selection itself runs no list query. An empty tree
      // leaves nothing selected.
      DBTreeView->setCurrentItem(*it);
      break;
    }
  cxPageChange();
  ClearStaging();
  reloadStaged();
  // The right is tested only here; btnAddClick relies on the button's hidden state, so any other
  // code that shows this button would also open the command.
  btnAdd->setVisible(!isReturn() && HasRight(QStringLiteral("qtcz"), 1));
  // A return's staged rows change only through the line editor.
  const bool typed = !isReturn();
  QList<TColumnSpec> staged = {{"g_name", "商品名称", 110},
                               {"dw_name", "单位", 40},
                               {"gg_name", "规格型号", 60},
                               {"color_name", "颜色", 40},
                               {"ts_dj", "进价", 55, ColumnKind::Money, typed, false, ColumnView::CostPrice},
                               {"ts_sl", "数量", 50, ColumnKind::Qty, typed, true},
                               {"ts_tax", "税率", 50, ColumnKind::Rate, typed, false, ColumnView::CostPrice},
                               {"ts_taxdj", "含税单价", 60, ColumnKind::Money, typed, false, ColumnView::CostPrice},
                               {"ts_dzl", "打折率", 50, ColumnKind::Rate, typed, false, ColumnView::CostPrice},
                               {"g_sj", "折后价", 55, ColumnKind::Money, false, false, ColumnView::CostPrice},
                               {"ts_zje", "总金额", 65, ColumnKind::Money, false, true, ColumnView::CostPrice}};
  // Position 9 is g_sj, counting g_name as 0. A column inserted or removed before it shifts the
  // index and the wrong one would be dropped.
  if (isReturn()) staged.removeAt(9);  // no discounted price
  SetupGridColumns(cxGrid1View, staged);
  ShowRowCountFooter(cxGrid1View, QStringLiteral("g_name"));
  // The two loops below only hide columns and never show one, so a column already hidden by its
  // setup stays hidden. A return has no g_sj by now, hence the null test on the column.
  const bool tax = PriceFlagVisible(s.TaxInclusiveEnabled, QStringLiteral("cj"));
  const bool discount = PriceFlagVisible(s.DiscountEnabled, QStringLiteral("cj"));
  for (const char* f : {"ts_tax", "ts_taxdj"})
    if (TGridColumn* c = cxGrid1View->columnByField(QString::fromLatin1(f)); c && !tax) c->setVisible(false);
  for (const char* f : {"ts_dzl", "g_sj"})
    if (TGridColumn* c = cxGrid1View->columnByField(QString::fromLatin1(f)); c && !discount) c->setVisible(false);
  // Filled again because the columns were set up after the first load.
  reloadStaged();
  tsl->setText(QStringLiteral("1"));
  tkey->setFocus();
}

TDataGrid* TF_Cgjh_Add::currentList() const { return cxPage->currentIndex() == 1 ? cxGridGoods2View : cxGridView; }

// The one place that queries a goods list. It gathers the boxes, search text, class and target
// into options, lets the kind choose the statement, and fills only the list of the current tab;
// the other list is refreshed when its tab is opened.
void TF_Cgjh_Add::cxPageChange() {
  const TSessionState& s = Session();
  TPickerListOptions o;
  o.warehouseOnly = chkCk->isChecked();
  o.supplierOnly = chkGhs->isChecked();
  o.bindOperator = IsTrueText(s.BindOperatorToWarehouse);
  o.warehouseSn = target_.warehouseSn;
  o.supplierSn = target_.supplierSn;
  o.search = SanitizeText(tkey->text());
  if (cxPage->currentIndex() == 1) {
    // The root stands for no class filter, so it passes an empty class.
    o.classSn = DBTreeView->isRootSelected() ? QString() : DBTreeView->currentSn();
  }
  o.fromOrders = target_.kind == PurchaseKind::Order;
  // Read as on unless switched off.
  o.returnOnlySupplier = s.ReturnOnlySupplierGoods != QLatin1String("0") && s.ReturnOnlySupplierGoods != QLatin1String("False");
  o.allowZeroStock = IsTrueText(s.AllowZeroStockOut);
  const TPickerListQuery q = isReturn() ? PurchaseReturnPickerList(o) : PurchasePickerList(o);
  // Kept for listShape(), since the query decides which shape the rows have.
  shape_ = q.shape;
  TQuery rows;
  OpenQuery(rows, q.sql, q.params);
  FillGrid(currentList(), std::move(rows));
}

// Reads the rows under the current operator's name. keepId goes on to FillGrid: callers pass the
// id of the row just edited, -1 after adding goods, and 0 otherwise.
void TF_Cgjh_Add::reloadStaged(qint64 keepId) {
  TQuery q;
  OpenQuery(q, PurchaseStagingSql(), {Session().CurOperatorName});
  FillGrid(cxGrid1View, std::move(q), keepId);
}

double TF_Cgjh_Add::defaultQty() const {
  bool ok = false;
  const double q = tsl->text().trimmed().toDouble(&ok);
  return ok ? q : 0;
}

// Hands the editor the document's number, date, warehouse and supplier along with the goods. rowId
// is 0 for a new line and the staged row's id for a correction.
void TF_Cgjh_Add::openEditor(PurchaseLineMode mode, const QString& goods, qint64 rowId) {
  RunPurchaseLineEditor(
      this, {mode, goods, rowId, target_.number, target_.date, target_.warehouseSn, target_.supplierSn, target_.kind});
}

void TF_Cgjh_Add::stageReturnRows(const std::vector<int>& rows) {
  TDataGrid* list = currentList();
  // One answer variable serves all rows of the call, so a reply to the low-stock question can
  // carry over from one row to the next; declared inside the loop it would start as NotAsked for
  // each.
  LowStockAnswer answer = LowStockAnswer::NotAsked;
  for (int r : rows) {
    list->setCurrentRow(r);
    StagePurchaseReturnGoods(list->value(r, QStringLiteral("g_sn")).toString(),
                             list->value(r, QStringLiteral("kc_sl")).toDouble(), &answer);
  }
  reloadStaged(-1);
}

// Chooses the path by kind and number of selected rows: several rows of a return are staged
// directly, several rows of a receipt or order go in as one batch with the default quantity, and a
// single row opens the line editor for any kind.
void TF_Cgjh_Add::btnSeleClick() {
  TDataGrid* list = currentList();
  if (list->rowCount() == 0) return;
  // A copy of the row numbers, so moving the current row in stageReturnRows does not disturb the
  // loop over them.
  const std::vector<int> rows = list->selectedRows();
  if (isReturn() && rows.size() >= 2) {
    stageReturnRows(rows);
    return;
  }
  // Too large a selection is refused whole, not cut down. Returns have left the method above, so
  // this limit does not reach them.
  if (int(rows.size()) > kMaxStagedGoods) {
    ShowInfo(kBatchTooLarge);
    return;
  }
  if (rows.size() >= 2) {
    QStringList goods;
    for (int r : rows) goods << list->value(r, QStringLiteral("g_sn")).toString();
    StagePurchaseBatch(goods, defaultQty(), target_.number, target_.kind);
    reloadStaged(-1);
    return;
  }
  // A single pick takes the current row, not the selection, so it also works when no row is
  // selected but one is current.
  const QString goods = list->currentValue(QStringLiteral("g_sn")).toString();
  if (goods.isEmpty()) return;
  // A return stages the same goods again without asking.
  if (!isReturn() && IsStagedOrOnReceipt(goods, target_.number, target_.kind) && !AskYesNo(kAskAddAgain)) return;
  openEditor(PurchaseLineMode::StageNew, goods, 0);
  reloadStaged(-1);
  tkey->setFocus();
}

// Stages the current goods without the line editor: a return through stageReturnRows with one row,
// the other kinds with the default quantity.
void TF_Cgjh_Add::AutoSelect() {
  if (isReturn()) {
    if (currentList()->rowCount() > 0 && currentList()->currentRow() >= 0)
      stageReturnRows({currentList()->currentRow()});
    return;
  }
  if (!(defaultQty() > 0)) {
    ShowInfo(kQtyNotPositive);
    return;
  }
  const QString goods = currentList()->currentValue(QStringLiteral("g_sn")).toString();
  if (goods.isEmpty()) return;
  // Local to the call, so a reply about duplicate goods does not carry over to the next double
  // click.
  DuplicateAnswer answer = DuplicateAnswer::NotAsked;
  StagePurchaseGoods(goods, defaultQty(), target_.number, &answer, target_.kind);
  reloadStaged(-1);
}

void TF_Cgjh_Add::btnModiClick() {
  const int row = cxGrid1View->currentRow();
  if (row < 0) return;
  // Taken before the editor opens, because the row number may no longer fit after the reload while
  // the id still finds the row.
  const qint64 id = cxGrid1View->value(row, QStringLiteral("id")).toLongLong();
  openEditor(PurchaseLineMode::StagedRow, cxGrid1View->value(row, QStringLiteral("g_sn")).toString(), id);
  reloadStaged(id);
  tkey->setFocus();
}

void TF_Cgjh_Add::btnDelClick() {
  // An id of 0 means there is no row to delete, and then no question is asked.
  const qint64 id = CurrentRowId(cxGrid1View);
  if (!id || !AskYesNo(QStringLiteral("您确定要删除当前选中的商品吗！"))) return;
  UnstageGoods(id);
  reloadStaged();
}

void TF_Cgjh_Add::btnRDelAllClick() {
  if (cxGrid1View->rowCount() == 0 || !AskYesNo(QStringLiteral("您确定要删除当前全部商品吗！"))) return;
  ClearStaging();
  reloadStaged();
}

void TF_Cgjh_Add::stagedCellEdited(int row, const QString& field, const QVariant& value) {
  if (isReturn()) return;
  const qint64 id = cxGrid1View->value(row, QStringLiteral("id")).toLongLong();
  const QString f = StagedField(field);
  if (id && !f.isEmpty()) EditStagedRow(id, f, value.toString());
  // Reloads even when nothing was stored, so the grid shows the staged values again instead of the
  // typed text, and amounts that depend on the edit, such as ts_zje, are read anew.
  reloadStaged(id);
}

// Turns the staged rows into document lines and closes the dialog only if that worked. An
// exception is shown as a message and leaves the dialog open with its number unchanged.
void TF_Cgjh_Add::btnOKClick() {
  try {
    const QString n = TransferPurchaseStaging({target_.number, target_.pending, target_.date, target_.kind});
    if (n.isEmpty()) return;  // a refused pending document: shown already, the picks stay
    // The transfer may return a different number from the one passed in; resultNumber() gives it
    // to the opener.
    target_.number = n;
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
    return;
  }
  // Both flags must be set before accept(): transferred_ tells a reject() that is still running
  // that the dialog has already finished, and closing_ keeps the staged-rows question from being
  // asked again.
  transferred_ = true;
  reloadStaged();
  closing_ = true;
  accept();
}

void TF_Cgjh_Add::btnAddClick() {
  if (isReturn() || btnAdd->isHidden()) return;
  TSessionState& s = Session();
  // The session field carries the new goods number back from the other form. It is emptied first
  // so that an older pick is not mistaken for a new one, and again afterwards so that none is left
  // for the next reader.
  s.PickedGoodsSn.clear();
  if (RunRegisteredForm(QStringLiteral("TF_Spxxgl_Add"), this) && !s.PickedGoodsSn.isEmpty()) {
    openEditor(PurchaseLineMode::StageNew, s.PickedGoodsSn, 0);
    reloadStaged(-1);
  }
  s.PickedGoodsSn.clear();
  // Runs even if the form was cancelled; after an addition it brings the new goods into the list
  // if they match the current filters.
  cxPageChange();
}

// Hands the closing question two ways out: one runs the same transfer as F5, the other discards
// the staged rows. The question's text comes from the purchase kind.
bool TF_Cgjh_Add::FormClose() {
  return ConfirmCloseWithDraft(
      PurchaseKindSpec(target_.kind).texts.closeUnsaved, StagedCount() > 0,
      [this] {
        btnOKClick();
        return true;
      },
      [] { ClearStaging(); });
}

// Esc, the cancel button and the close box all arrive here, as QDialog turns a close into a
// reject. If the question led to a transfer, accept() has already set the result, and going on to
// QDialog::reject() would overwrite it with Rejected.
void TF_Cgjh_Add::reject() {
  if (!closing_ && !FormClose()) return;
  if (transferred_) return;  // Yes ran OK, which closed the dialog
  closing_ = true;
  QDialog::reject();
}

// Returns whether the key was used. Modifiers are not looked at, so Ctrl+F5 acts like F5.
bool TF_Cgjh_Add::FormKeyDown(int key) {
  switch (key) {
    case Qt::Key_F8: btnSeleClick(); return true;
    case Qt::Key_F9: btnModiClick(); return true;
    case Qt::Key_F5: btnOKClick(); return true;
    default: return false;
  }
}

void TF_Cgjh_Add::keyPressEvent(QKeyEvent* e) {
  // Unused keys must go on to QDialog, which is what turns Esc into reject().
  if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}

namespace {
// The target the next registered picker is created with (set by its opener just before).
std::optional<TPurchasePickerTarget> g_nextTarget;
}  // namespace

// These names are registry keys and must differ, because all three kinds are registered with the
// same class and only the name tells them apart.
QString PurchasePickerClass(PurchaseKind kind) {
  switch (kind) {
    case PurchaseKind::Return: return QStringLiteral("TF_Cgth_Add");
    case PurchaseKind::Order: return QStringLiteral("TF_Cgd_Add");
    case PurchaseKind::Receipt: break;
  }
  return QStringLiteral("TF_Cgjh_Add");
}

void RegisterPurchasePickers() {
  for (PurchaseKind kind : {PurchaseKind::Receipt, PurchaseKind::Return, PurchaseKind::Order})
    RegisterHandedOver<TF_Cgjh_Add>(PurchasePickerClass(kind), kind, g_nextTarget);
  RegisterPurchaseLineEditors();
}

QString RunPurchasePicker(QWidget* owner, const TPurchasePickerTarget& target) {
  const QString name = PurchasePickerClass(target.kind);
  // One call registers all three kinds, so this happens at most on the first use and not once for
  // each kind.
  if (!IsFormRegistered(name)) RegisterPurchasePickers();
  const auto picker = CreateHandedOver<TF_Cgjh_Add>(name, g_nextTarget, target, owner);
  // If no picker could be created, the document keeps the number it had.
  if (!picker) return target.number;
  RunModal(picker.get());
  // Read while the picker still exists. After a cancel this is the number passed in, since only a
  // successful transfer changes it.
  return picker->resultNumber();
}
