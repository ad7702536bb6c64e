// The opening-stock window "库存商品期初建帐" with its entry, batch and delete dialogs.
#include "inventory/openingstockforms.h"
#include "base/writecheck.h"

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/lookups.h"
#include "base/session.h"
#include "document/docwidgets.h"
#include "document/pickerclasspage.h"
#include "forms/formhost.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

// Files the window under the text key "TF_Qcjz", the same registry through which FormActivate
// opens "TF_Ckgl". The factory makes a new window on each call and hands it back as a raw pointer,
// with the owner as its Qt parent.
void RegisterOpeningStockForms() {
  RegisterForm(QStringLiteral("TF_Qcjz"), [](QWidget* owner) -> QDialog* { return new TF_Qcjz(owner); });
}

namespace {

// Runs a write and says so when it fails; the write's transaction has rolled everything back.
bool runOpeningJob(const std::function<void()>& job) {
  // Turns the outcome of a write into a yes or no for the dialogs: true means the job ran to its
  // end, false means the operator has already been told why it did not. A refusal that the job
  // hands back as text instead of throwing still counts as true, so callers have to look at that
  // text themselves.
  try {
    job();
    return true;
  } catch (const WriteRefusal& e) {
    // This handler has to stay ahead of the std::exception one. Handlers are tried in order, and
    // if the refusal type derives from std::exception, the general one would catch it first and
    // report a failure.
    ShowInfo(e.message());  // a refusal, not a failure: nothing was written
    return false;
  } catch (const std::exception& e) {
    ShowInfo(QStringLiteral("操作失败，所有修改已撤销：") + ExceptionText(e));
    return false;
  }
}

// Typed search text drops the characters that searches and stored texts must not carry.
void keepSearchCharacters(QLineEdit* e) {
  // The pattern lists the refused characters and has to match the whole text, so a keystroke that
  // brings one in is not taken: typing "50%" leaves "50". The line edit is the validator's parent
  // and frees it.
  e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^!\"%&',=?\\[\\\\\\]^@]*")), e));
}

// A filter over the rows whose named fields contain the text (letter case ignored).
std::function<bool(int)> containsFilter(const TDataGrid* grid, const QStringList& fields, const QString& typed) {
  // Blank or all-space text gives an empty function, not a test that accepts everything;
  // showAllClick depends on this. Otherwise a row passes as soon as one of the fields contains the
  // key. The returned function keeps the bare grid pointer, so it is meant to be set on the same
  // grid it reads, as both search methods do.
  const QString key = typed.trimmed().toUpper();
  if (key.isEmpty()) return {};
  return [grid, fields, key](int row) {
    for (const QString& f : fields)
      if (grid->value(row, f).toString().contains(key, Qt::CaseInsensitive)) return true;
    return false;
  };
}

void selectBySn(TDataGrid* grid, const QString& sn) {
  // Searches only the rows the current filter shows, so it has to run after the filter is set.
  // When the goods number is filtered out or gone, the current row stays as the grid left it.
  for (int r : grid->shownRows())
    if (grid->value(r, QStringLiteral("g_sn")).toString() == sn) {
      grid->setCurrentRow(r);
      return;
    }
}

TDataGrid* makeGoodsGrid(QWidget* parent) {
  // Builds the same grid for both goods pages, so loadGoods and btnAddClick can work on either one
  // without knowing which. The parent owns it.
  auto* g = new TDataGrid(parent);
  SetupGridColumns(g, {{"g_sn", "商品编号", 90}, {"g_name", "商品名称", 140}, {"dw_name", "单位", 45},
                       {"gg_name", "规格", 70}, {"color_name", "颜色", 50}});
  TGridColumn* sn = g->columnByField(QStringLiteral("g_sn"));
  sn->summary().setKind(SummaryKind::Count);
  sn->summary().setPrefix(QStringLiteral("商品合计："));
  sn->summary().setDisplayFormat(QStringLiteral("0"));
  g->setFooterVisible(true);
  // Goods that already have stock in the warehouse are drawn in red.
  g->cellTextColor = [g](int row, const QString&, const QVariant&) {
    // The field "entered" comes with the list's rows and has no column of its own. The test looks
    // at the row alone, so all cells of a row take the same colour.
    return g->value(row, QStringLiteral("entered")).toInt() != 0 ? QColor(Qt::red) : QColor();
  };
  return g;
}

// Sorting a column reads the list again in that order.
void reloadOnSort(TDataGrid* grid, QWidget* owner, const std::function<void()>& reload) {
  // The reload callbacks pass the grid's sortField and sortOrder to the list query. With the owner
  // as context object the connection ends when the window does, so the callback cannot run on a
  // destroyed window.
  QObject::connect(grid->header(), &QHeaderView::sectionClicked, owner, [reload](int) { reload(); });
}

}  // namespace

// ============================================================ the window

TF_Qcjz::TF_Qcjz(QWidget* owner) : QDialog(owner) {
  // The constructor only builds and connects widgets. The combo, the class tree and both lists
  // stay empty until showEvent calls FormActivate.
  setObjectName(QStringLiteral("F_Qcjz"));
  setWindowTitle(QStringLiteral("库存商品期初建帐"));
  auto* h = new QHBoxLayout(this);

  // Left: the goods to choose from.
  auto* left = new QGroupBox(QStringLiteral("未建账商品信息"), this);
  auto* lv = new QVBoxLayout(left);
  auto* keyRow = new QHBoxLayout;
  keyRow->addWidget(new QLabel(QStringLiteral("商品编号或名称："), left));
  tKey = new QLineEdit(left);
  tKey->setMaxLength(64);
  keepSearchCharacters(tKey);
  keyRow->addWidget(tKey, 1);
  lv->addLayout(keyRow);
  pages = new QTabWidget(left);
  gridGoods1 = makeGoodsGrid(pages);
  pages->addTab(gridGoods1, QStringLiteral("商品信息清单"));
  auto* classPage = new QWidget(pages);
  auto* cp = new QHBoxLayout(classPage);
  cp->setContentsMargins(0, 0, 0, 0);
  DBTreeView = new QTreeWidget(classPage);
  DBTreeView->setObjectName(QStringLiteral("DBTreeView"));
  DBTreeView->setHeaderHidden(true);
  DBTreeView->setMaximumWidth(170);
  DBTreeView->setStyleSheet(QStringLiteral("QTreeView::item:selected { color: red; font-weight: bold; }"));
  cp->addWidget(DBTreeView);
  gridGoods2 = makeGoodsGrid(classPage);
  cp->addWidget(gridGoods2, 1);
  pages->addTab(classPage, QStringLiteral("商品分类表"));
  lv->addWidget(pages, 1);
  auto* addRow = new QHBoxLayout;
  auto* btnAdd = MakeButton(QStringLiteral("增加到仓库(F2)"), left);
  auto* btnPlAdd = MakeButton(QStringLiteral("批量建账"), left);
  addRow->addStretch();
  addRow->addWidget(btnAdd);
  addRow->addWidget(btnPlAdd);
  lv->addLayout(addRow);
  h->addWidget(left, 1);

  // Right: the warehouse's stock.
  stockBox = new QGroupBox(QStringLiteral("库存商品"), this);
  auto* rv = new QVBoxLayout(stockBox);
  auto* whRow = new QHBoxLayout;
  whRow->addWidget(new QLabel(QStringLiteral("选择仓库："), stockBox));
  comCkxx = new TKeyedComboBox(stockBox);
  whRow->addWidget(comCkxx, 1);
  rv->addLayout(whRow);
  auto* findRow = new QHBoxLayout;
  findRow->addWidget(new QLabel(QStringLiteral("商品相关信息："), stockBox));
  tkey2 = new QLineEdit(stockBox);
  tkey2->setMaxLength(64);
  keepSearchCharacters(tkey2);
  findRow->addWidget(tkey2, 1);
  auto* btnSearch = MakeButton(QStringLiteral("商品查询(F4)"), stockBox);
  findRow->addWidget(btnSearch);
  rv->addLayout(findRow);
  cxGridView = new TDataGrid(stockBox);
  SetupGridColumns(cxGridView, {{"g_sn", "商品编号", 75},
                                {"g_name", "商品名称", 110},
                                {"gc_name", "类别", 60},
                                {"dw_name", "单位", 40},
                                {"gg_name", "规格型号", 60},
                                {"color_name", "颜色", 40},
                                {"kc_sl", "库存数量", 65, ColumnKind::Qty},
                                {"kc_cbj", "成本价", 65, ColumnKind::Money}});
  // The footer total is spread over two columns: the label stands under the goods number and the
  // row count next to it under the name.
  TGridColumn* sum = cxGridView->columnByField(QStringLiteral("g_sn"));
  sum->summary().setKind(SummaryKind::Label);
  sum->summary().setPrefix(QStringLiteral("合计："));
  TGridColumn* count = cxGridView->columnByField(QStringLiteral("g_name"));
  count->summary().setKind(SummaryKind::Count);
  count->summary().setDisplayFormat(QStringLiteral("0"));
  cxGridView->setFooterVisible(true);
  // Multiple selection serves the delete dialog, which takes its goods from selectedStock.
  // Correction works on the current row only.
  cxGridView->setMultiSelect(true);
  // Goods with business in the warehouse are drawn in green.
  cxGridView->cellTextColor = [this](int row, const QString&, const QVariant&) {
    return cxGridView->value(row, QStringLiteral("busy")).toString().isEmpty() ? QColor() : QColor(0, 128, 0);
  };
  rv->addWidget(cxGridView, 1);
  lHint = new QLabel(QStringLiteral("文字为绿色的商品，表示已经发生过业务。"), stockBox);
  lHint->setStyleSheet(QStringLiteral("color: green;"));
  rv->addWidget(lHint);
  auto* modiRow = new QHBoxLayout;
  auto* btnModi = MakeButton(QStringLiteral("修改数量或成本价(F3)"), stockBox);
  auto* btnExit = MakeButton(QStringLiteral("退出(Esc)"), stockBox);
  modiRow->addStretch();
  modiRow->addWidget(btnModi);
  modiRow->addWidget(btnExit);
  rv->addLayout(modiRow);
  stockBox->setFixedWidth(569);
  h->addWidget(stockBox);

  // The menu is never popped up itself. It owns the four actions, and the grid's own context menu
  // borrows them each time it opens.
  stockMenu = new QMenu(this);
  stockMenu->addAction(QStringLiteral("修改数量或成本价(&W)"), this, [this] { btnModiClick(); });
  stockMenu->addAction(QStringLiteral("显示该类别商品(&X)"), this, [this] { showClassClick(); });
  stockMenu->addAction(QStringLiteral("删除所选商品(&Y)"), this, [this] { btnDeleClick(); });
  stockMenu->addAction(QStringLiteral("显示所有商品(&Z)"), this, [this] { showAllClick(); });
  cxGridView->onContextMenu = [this](QMenu& menu, int) {
    for (QAction* a : stockMenu->actions()) menu.addAction(a);
  };

  // Signals are connected only after the pages and the combo are built. Adding the first tab
  // already changes the current page, and with the connection in place that would start a load in
  // a half-built window.
  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnPlAdd, &QPushButton::clicked, this, [this] { btnPlAddClick(); });
  connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
  connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
  connect(tkey2, &QLineEdit::returnPressed, this, [this] { btnSearchClick(); });
  connect(tKey, &QLineEdit::textChanged, this, [this] { filterGoods(); });
  connect(comCkxx, &QComboBox::currentIndexChanged, this, [this](int) { comCkxxChange(); });
  // Each page has its own grid, and loadGoods fills just the visible one, so a page is read when
  // it is switched to. This also brings it up to date with the warehouse and search text changed
  // in the meantime.
  connect(pages, &QTabWidget::currentChanged, this, [this](int) {
    if (!loading_) loadGoods();
  });
  // A class matters only on the class page. On the first page a change in the tree would merely
  // read the full list again.
  connect(DBTreeView, &QTreeWidget::currentItemChanged, this, [this] {
    if (!loading_ && pages->currentIndex() == 1) loadGoods();
  });
  gridGoods1->onDoubleClick = [this](int) { btnAddClick(); };
  gridGoods2->onDoubleClick = [this](int) { btnAddClick(); };
  cxGridView->onDoubleClick = [this](int) { btnModiClick(); };
  reloadOnSort(gridGoods1, this, [this] { loadGoods(); });
  reloadOnSort(gridGoods2, this, [this] { loadGoods(); });
  reloadOnSort(cxGridView, this, [this] { loadStock(); });
  resize(1180, 640);
  FitWindowToScreen(this);
}

void TF_Qcjz::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. Leaving them out keeps the operator's warehouse, page and current row, which
  // FormActivate would reset.
  if (!e->spontaneous()) FormActivate();
}

void TF_Qcjz::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // Up to a width of 1300 the stock side keeps 569 pixels; above that it takes half the width plus
  // 100, so 1600 gives 900. The goods side has the stretch and gets the rest.
  stockBox->setFixedWidth(width() <= 1300 ? 569 : width() / 2 + 100);
}

void TF_Qcjz::FormActivate() {
  ApplyFormFont(this);
  // Filling the combo and the tree and switching the page all emit change signals. While loading_
  // is set their handlers return at once, so nothing is read with only part of the choices made;
  // both lists are then read once below. Every way out of this method has to clear the flag, or
  // later changes of warehouse, page or class would load nothing.
  loading_ = true;
  FillLookupCombo(comCkxx, QStringLiteral("tzb_ckxx"), QStringLiteral("ck_name"), QString(), QStringLiteral("id"),
                  QStringLiteral("ck_sn"));
  if (comCkxx->count() == 0) {
    loading_ = false;
    closedForWarehouses = true;
    // The window leaves once it is shown; then the warehouse list opens in its place.
    QWidget* owner = parentWidget();
    // This runs inside showEvent, so the call is queued until the event loop is reached again. The
    // owner is captured beforehand and becomes the parent of the warehouse window, instead of this
    // window, which is closing.
    QMetaObject::invokeMethod(
        this,
        [this, owner] {
          ShowInfo(QStringLiteral("没有仓库信息，需要先添加仓库信息！"));
          reject();
          RunRegisteredForm(QStringLiteral("TF_Ckgl"), owner);
        },
        Qt::QueuedConnection);
    return;
  }
  comCkxx->setCurrentIndex(0);
  FillClassTree(DBTreeView);  // the first class without sub-classes is chosen
  pages->setCurrentIndex(0);
  loadGoods();
  loadStock();
  loading_ = false;
}

QString TF_Qcjz::warehouseSn() const { return comCkxx->currentKey(); }

TDataGrid* TF_Qcjz::activeGoodsGrid() const { return pages->currentIndex() == 1 ? gridGoods2 : gridGoods1; }

// Both lists depend on the warehouse: the right one shows its stock, and the left one marks the
// goods already entered in it.
void TF_Qcjz::comCkxxChange() {
  if (loading_) return;
  loadGoods();
  loadStock();
}

void TF_Qcjz::loadGoods() {
  TDataGrid* grid = activeGoodsGrid();
  // The goods number is remembered, not the row number, because the refill may put the same goods
  // in another row or drop it.
  const QString keep = grid->currentValue(QStringLiteral("g_sn")).toString();
  TQuery q;
  if (grid == gridGoods2) {
    QTreeWidgetItem* cls = DBTreeView->currentItem();
    // Without a chosen class there is nothing to list. The grid is emptied so that rows of an
    // earlier class do not stay on view.
    if (!cls) {
      grid->clearData();
      return;
    }
    OpeningGoodsList(q, warehouseSn(), true, cls->data(0, Qt::UserRole).toString(), grid->sortField(),
                     grid->sortOrder() == Qt::DescendingOrder);
  } else {
    OpeningGoodsList(q, warehouseSn(), false, QString(), grid->sortField(), grid->sortOrder() == Qt::DescendingOrder);
  }
  FillGrid(grid, std::move(q));
  // The order matters: fill, then filter, then select. selectBySn sees only shown rows, so
  // selecting first could pick a row that the search text then hides.
  filterGoods();
  if (!keep.isEmpty()) selectBySn(grid, keep);
}

void TF_Qcjz::loadStock() {
  const QString keep = cxGridView->currentValue(QStringLiteral("g_sn")).toString();
  TQuery q;
  OpeningStockList(q, warehouseSn(), cxGridView->sortField(), cxGridView->sortOrder() == Qt::DescendingOrder);
  FillGrid(cxGridView, std::move(q));
  // Puts the search text's filter back on the new rows. It replaces whatever filter was set, so a
  // class filter from showClassClick ends with each reload of the stock.
  btnSearchClick();
  if (!keep.isEmpty()) selectBySn(cxGridView, keep);
}

// Runs on each change of the search text and filters only the visible page's grid. The other grid
// gets the text when its page is opened, because loadGoods ends by calling this method. No query
// is run.
void TF_Qcjz::filterGoods() {
  TDataGrid* grid = activeGoodsGrid();
  grid->setFilter(containsFilter(grid,
                                 {QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("g_sn"),
                                  QStringLiteral("g_sptm"), QStringLiteral("gg_name")},
                                 tKey->text()));
}

void TF_Qcjz::btnSearchClick() {
  cxGridView->setFilter(containsFilter(cxGridView,
                                       {QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("g_sn"),
                                        QStringLiteral("g_sptm"), QStringLiteral("gg_name")},
                                       tkey2->text()));
}

void TF_Qcjz::showClassClick() {
  const QString cls = cxGridView->currentValue(QStringLiteral("gc_sn")).toString();
  if (cxGridView->currentRow() < 0) return;
  const TDataGrid* grid = cxGridView;
  // Tests for containment, not equality: with class "01" chosen, rows of class "0102" stay in view
  // too. The filter takes the place of the search text's filter, while the text itself stays in
  // its field.
  cxGridView->setFilter([grid, cls](int row) {
    return grid->value(row, QStringLiteral("gc_sn")).toString().contains(cls, Qt::CaseInsensitive);
  });
}

void TF_Qcjz::showAllClick() {
  // Clearing the field alone changes nothing in the grid, since tkey2 reacts only to Enter and the
  // search button. The search call with blank text is what removes the filter, including one set
  // by showClassClick.
  tkey2->clear();
  btnSearchClick();
}

void TF_Qcjz::btnAddClick() {
  TDataGrid* grid = activeGoodsGrid();
  if (grid->currentRow() < 0) return;
  const QString goods = grid->currentValue(QStringLiteral("g_sn")).toString();
  // Asked before the dialog opens, so that no figures are typed for an entry that is refused
  // anyway. AddOpeningEntry can still refuse at saving, and btnOKClick handles that answer.
  const QString refusal = OpeningEntryRefusal(goods, warehouseSn());
  if (!refusal.isEmpty()) {
    ShowInfo(refusal);
    return;
  }
  TF_Qcjz_Add dlg(goods, warehouseSn(), this);
  // The dialog treats "2" as a correction and any other value as a new entry.
  dlg.btnFlag = QStringLiteral("1");
  dlg.gsn->setText(goods);
  dlg.gname->setText(grid->currentValue(QStringLiteral("g_name")).toString());
  dlg.dwname->setText(grid->currentValue(QStringLiteral("dw_name")).toString());
  dlg.ckname->setText(comCkxx->currentText());
  dlg.tsl->setValue(0);
  // The goods' g_jj is only a starting value for the cost price; what is saved is whatever the
  // field holds on confirmation.
  dlg.tcbj->setValue(grid->currentValue(QStringLiteral("g_jj")).toDouble());
  // The dialog accepts only after the entry is written. A cancelled or refused entry leaves both
  // lists as they are and needs no new read.
  if (RunModal(&dlg) == QDialog::Accepted) {
    loadGoods();
    loadStock();
  }
  selectBySn(grid, goods);
}

void TF_Qcjz::btnModiClick() {
  if (cxGridView->currentRow() < 0) return;
  // The same "busy" field that colours the row green blocks the correction. It is as old as the
  // last loadStock, so CorrectOpeningEntry may still refuse when the figures are saved.
  if (!cxGridView->currentValue(QStringLiteral("busy")).toString().isEmpty()) {
    ShowInfo(QStringLiteral("该商品发生过业务，不能修改建账信息！"));
    return;
  }
  const QString goods = cxGridView->currentValue(QStringLiteral("g_sn")).toString();
  TF_Qcjz_Add dlg(goods, warehouseSn(), this);
  dlg.btnFlag = QStringLiteral("2");
  dlg.gsn->setText(goods);
  dlg.gname->setText(cxGridView->currentValue(QStringLiteral("g_name")).toString());
  dlg.dwname->setText(cxGridView->currentValue(QStringLiteral("dw_name")).toString());
  dlg.ckname->setText(comCkxx->currentText());
  const double q = cxGridView->currentValue(QStringLiteral("kc_sl")).toDouble();
  const double c = cxGridView->currentValue(QStringLiteral("kc_cbj")).toDouble();
  dlg.tsl->setValue(q);
  dlg.tcbj->setValue(c);
  dlg.oldSl = VariantText(q);
  dlg.OldCbj = VariantText(c);
  // Only the stock list shows quantity and cost price, so the goods list is not read again after a
  // correction.
  if (RunModal(&dlg) == QDialog::Accepted) loadStock();
  selectBySn(cxGridView, goods);
}

void TF_Qcjz::btnPlAddClick() {
  TDataGrid* grid = activeGoodsGrid();
  if (grid->currentRow() < 0) return;
  TSessionState& s = Session();
  // The picked goods number is handed over through the session for as long as the batch dialog
  // runs. It has to be cleared afterwards, or it would stay in the shared state after the window
  // is done with it.
  s.PickedGoodsSn = grid->currentValue(QStringLiteral("g_sn")).toString();
  const QString classSn = grid->currentValue(QStringLiteral("gc_sn")).toString();
  TF_Qcjz_Pl dlg(classSn, OpeningClassName(classSn), warehouseSn(), comCkxx->currentText(), this);
  RunModal(&dlg);
  s.PickedGoodsSn.clear();
  // Decided by the number of entries made, not by how the dialog was closed. A run that enters
  // nothing leaves both lists alone.
  if (dlg.entered() > 0) {
    loadGoods();
    loadStock();
  }
}

std::vector<TOpeningDeleteItem> TF_Qcjz::selectedStock() const {
  // Selected rows come first; with none selected the current row stands in, and with neither the
  // result is empty. Numbers and names are copied out, so the items stay usable after a reload has
  // changed the rows.
  std::vector<int> rows = cxGridView->selectedRows();
  if (rows.empty() && cxGridView->currentRow() >= 0) rows.push_back(cxGridView->currentRow());
  std::vector<TOpeningDeleteItem> items;
  for (int r : rows)
    items.push_back({cxGridView->value(r, QStringLiteral("g_sn")).toString(),
                     cxGridView->value(r, QStringLiteral("g_name")).toString()});
  return items;
}

void TF_Qcjz::btnDeleClick() {
  if (cxGridView->shownRows().empty()) return;
  // The dialog gets two callbacks instead of a fixed list, because it stays open after a deletion
  // and has to see the selection as it is then. Both capture this window, which outlives the local
  // dialog.
  TF_Qcjz_Dele dlg(warehouseSn(), [this] { return selectedStock(); }, [this] { loadStock(); }, this);
  RunModal(&dlg);
}

void TF_Qcjz::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F2: return btnAddClick();
    case Qt::Key_F3: return btnModiClick();
    case Qt::Key_F4: return btnSearchClick();
    // Keys not handled here have to reach QDialog, which closes the window on Escape as the exit
    // button's caption promises.
    default: QDialog::keyPressEvent(e);
  }
}

// ============================================================ single entry and correction

TF_Qcjz_Add::TF_Qcjz_Add(const QString& goodsSn, const QString& warehouseSn, QWidget* owner)
    : QDialog(owner), goods_(goodsSn), warehouse_(warehouseSn) {
  // The goods number and warehouse given here are what gets written. The labels below are for
  // display only and stay empty until the caller fills them.
  setWindowTitle(QStringLiteral("库存商品期初建帐"));
  auto* v = new QVBoxLayout(this);
  auto* note = new QLabel(QStringLiteral("说明：成本价格在计算毛利时会用到，建议您正确填写！"), this);
  note->setStyleSheet(QStringLiteral("color: blue;"));
  v->addWidget(note);
  auto* box = new QGroupBox(QStringLiteral("商品情况"), this);
  auto* g = new QGridLayout(box);
  auto value = [&](int r, const QString& caption) {
    g->addWidget(new QLabel(caption, box), r, 0);
    auto* l = new QLabel(box);
    // Plain text keeps a goods name that contains markup such as "<b>" readable as it was entered,
    // instead of letting the label render it.
    l->setTextFormat(Qt::PlainText);
    g->addWidget(l, r, 1);
    return l;
  };
  gsn = value(0, QStringLiteral("商品编号："));
  gname = value(1, QStringLiteral("商品名称："));
  dwname = value(2, QStringLiteral("单        位："));
  ckname = value(3, QStringLiteral("存入仓库："));
  g->setColumnStretch(1, 1);
  v->addWidget(box);
  auto* e = new QGridLayout;
  e->addWidget(new QLabel(QStringLiteral("期初数量："), this), 0, 0);
  tsl = new TCurrencyEdit(this);
  FormatQtyEdit(*tsl);
  e->addWidget(tsl, 0, 1);
  e->addWidget(new QLabel(QStringLiteral("成本价："), this), 1, 0);
  tcbj = new TCurrencyEdit(this);
  FormatMoneyEdit(*tcbj);
  e->addWidget(tcbj, 1, 1);
  e->addWidget(new QLabel(QStringLiteral("(元)"), this), 1, 2);
  v->addLayout(e);
  AddDialogButtons(this, v, QStringLiteral("确定(F5)"), QStringLiteral("取消(Esc)"), [this] { btnOKClick(); });
  ApplyFormFont(this);
  FitWindowToScreen(this);
}

void TF_Qcjz_Add::btnOKClick() {
  const double q = tsl->value(), c = tcbj->value();
  // Figures the operator can correct keep the dialog open; an entry refused as such closes it.
  const QString wrong = OpeningFiguresRefusal(q, c);
  if (!wrong.isEmpty()) return ShowInfo(wrong);
  QString refusal;
  // There are three outcomes. A thrown error was already shown by runOpeningJob, and the dialog
  // stays open with its figures for another try. A returned refusal is shown and closes the dialog
  // as rejected, so the window does not reload. An empty refusal means the entry was written, and
  // the dialog is accepted.
  const bool ok = runOpeningJob([&] {
    refusal = btnFlag == QLatin1String("2") ? CorrectOpeningEntry(goods_, warehouse_, q, c)
                                            : AddOpeningEntry(goods_, warehouse_, q, c);
  });
  if (!ok) return;
  if (!refusal.isEmpty()) {
    ShowInfo(refusal);
    reject();
    return;
  }
  accept();
}

void TF_Qcjz_Add::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) return btnOKClick();
  QDialog::keyPressEvent(e);
}

// ============================================================ batch entry

TF_Qcjz_Pl::TF_Qcjz_Pl(const QString& classSn, const QString& className, const QString& warehouseSn,
                       const QString& warehouseName, QWidget* owner)
    : QDialog(owner), classSn_(classSn), warehouse_(warehouseSn) {
  setWindowTitle(QStringLiteral("批量建账"));
  auto* v = new QVBoxLayout(this);
  auto* note = new QLabel(QStringLiteral("说明：成本价格在计算毛利时会用到，建议您正确填写！"), this);
  note->setStyleSheet(QStringLiteral("color: blue;"));
  v->addWidget(note);
  auto* g = new QGridLayout;
  g->addWidget(new QLabel(QStringLiteral("当前类别："), this), 0, 0);
  lbName = new QLabel(className, this);
  lbName->setTextFormat(Qt::PlainText);
  g->addWidget(lbName, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("建账范围："), this), 1, 0);
  comFw = new QComboBox(this);
  // The order of the items carries meaning: btnOKClick takes index 0 as the current class and
  // anything else as all goods.
  comFw->addItems({QStringLiteral("当前类别"), QStringLiteral("全部商品")});
  g->addWidget(comFw, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("存入仓库："), this), 2, 0);
  ckname = new QLabel(warehouseName, this);
  ckname->setTextFormat(Qt::PlainText);
  g->addWidget(ckname, 2, 1);
  g->addWidget(new QLabel(QStringLiteral("期初数量："), this), 3, 0);
  tsl = new TCurrencyEdit(this);
  FormatQtyEdit(*tsl);
  // Every goods item of the batch gets this one quantity; the cost price is not asked for, as the
  // label below it says.
  tsl->setValue(1);
  g->addWidget(tsl, 3, 1);
  g->addWidget(new QLabel(QStringLiteral("成本价=预设进价"), this), 4, 1);
  g->setColumnStretch(1, 1);
  v->addLayout(g);
  auto* wait = new QLabel(QStringLiteral("批量建账时间较长，请耐心等待！"), this);
  wait->setStyleSheet(QStringLiteral("color: red;"));
  v->addWidget(wait);
  progress = new QProgressBar(this);
  progress->setRange(0, 100);
  progress->setValue(0);
  v->addWidget(progress);
  AddDialogButtons(this, v, QStringLiteral("确定(F5)"), QStringLiteral("取消(Esc)"), [this] { btnOKClick(); });
  ApplyFormFont(this);
  FitWindowToScreen(this);
}

void TF_Qcjz_Pl::btnOKClick() {
  const bool currentClass = comFw->currentIndex() == 0;
  const double q = tsl->value();
  const bool ok = runOpeningJob([&] {
    // entered_ is set only when the batch returns. If it throws, the assignment does not happen
    // and the count keeps its earlier value, so the window does not take an undone batch for new
    // entries.
    entered_ = BatchOpeningEntry(warehouse_, currentClass, classSn_, q, [this](int done, int total) {
      // Whole percent, rounded down: 3 of 7 gives 42. A total of 0 shows a full bar and avoids
      // dividing by zero.
      progress->setValue(total > 0 ? done * 100 / total : 100);
      // The batch runs inside this click handler, so the event loop gets no turn to paint. repaint
      // draws the bar at once, where a mere update request would wait until the batch is over.
      progress->repaint();
    });
  });
  // After an error the dialog stays open, so the operator can change the range or quantity and
  // start again.
  if (ok) accept();
}

void TF_Qcjz_Pl::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) return btnOKClick();
  QDialog::keyPressEvent(e);
}

// ============================================================ delete

TF_Qcjz_Dele::TF_Qcjz_Dele(const QString& warehouseSn, std::function<std::vector<TOpeningDeleteItem>()> selected,
                           std::function<void()> reload, QWidget* owner)
    : QDialog(owner), warehouse_(warehouseSn), selected_(std::move(selected)), reload_(std::move(reload)) {
  setWindowTitle(QStringLiteral("批量删除期初建账商品"));
  auto* v = new QVBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("确认信息"), this);
  auto* bv = new QVBoxLayout(box);
  auto* numRow = new QHBoxLayout;
  numRow->addWidget(new QLabel(QStringLiteral("选择商品个数："), box));
  lNum = new QLabel(box);
  lNum->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  numRow->addWidget(lNum);
  numRow->addStretch();
  bv->addLayout(numRow);
  bv->addWidget(new QLabel(QStringLiteral("已经发生业务的商品不会删除，"), box));
  bv->addWidget(new QLabel(QStringLiteral("请确认无误后点击“确认删除”按钮。"), box));
  v->addWidget(box);
  v->addWidget(new QLabel(QStringLiteral("删除结果提示"), this));
  tnote = new QPlainTextEdit(this);
  tnote->setReadOnly(true);
  tnote->setMinimumHeight(120);
  v->addWidget(tnote, 1);
  AddDialogButtons(this, v, QStringLiteral("确认删除(F5)"), QStringLiteral("退出(Esc)"), [this] { btnDeleClick(); });
  // The selection callback is already called during construction, so it has to be usable before
  // the dialog is shown.
  lNum->setText(QString::number(selected_().size()));
  tnote->clear();
  ApplyFormFont(this);
  resize(460, 360);
  FitWindowToScreen(this);
}

void TF_Qcjz_Dele::btnDeleClick() {
  if (!AskDestructive(QStringLiteral("您确定要删除选中期初建账商品信息吗！"))) return;
  tnote->clear();
  // The selection is read at the moment of confirmation and copied, so the reload further down
  // cannot change the list being worked on.
  const std::vector<TOpeningDeleteItem> items = selected_();
  TOpeningDeleteResult r;
  // The result is used only when the job succeeded. After an error the method ends here: the stock
  // is not read again, and the notes stay empty because they were cleared above.
  if (!runOpeningJob([&] { r = DeleteOpeningEntries(warehouse_, items); })) return;
  // Goods that were not deleted do not stop the others; each refusal becomes a line in the notes,
  // while the closing message counts only the deleted ones.
  for (const QString& line : r.refusals) tnote->appendPlainText(line);
  reload_();
  // Has to follow the reload: the rows have changed, and the count shown is that of the selection
  // now in the grid, which the next press of the button would work on.
  lNum->setText(QString::number(selected_().size()));
  ShowInfo(QStringLiteral("成功删除：") + QString::number(r.deleted) + QStringLiteral("  个商品信息。"));
}

void TF_Qcjz_Dele::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) return btnDeleClick();
  QDialog::keyPressEvent(e);
}
