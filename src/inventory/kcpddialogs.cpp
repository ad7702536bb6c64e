// The dialogs of the stocktaking.
#include "inventory/kcpddialogs.h"

#include "document/goodsfacts.h"
#include "base/datamodule.h"
#include "base/formats.h"
#include "base/session.h"
#include "document/pickerclasspage.h"
#include "document/staging.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/widgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QShowEvent>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

// Opens the small dialog that asks for one counted quantity, and serves both the picker's staged
// rows and the lines of entry and pending documents. It fills a TStockLineKind with two callbacks:
// build reads the starting values and lays out the facts and the quantity box, write passes the
// typed count to SaveCount. New rows come with a goods number and row id 0, existing rows with an
// id and no goods number.
bool RunCountDialog(QWidget* owner, CountMode mode, const TCountContext& c, const QString& goods, qint64 rowId) {
  // Indexed by the numeric value of CountMode, so the order here must follow the enum, and a new
  // mode needs its entry or the lookup runs past the end.
  static const char* const kModes[] = {"kcpd", "kcpd_modi2", "kcpd_add", "kcpd_modi"};
  // Both callbacks hold this pointer, so write sees what build loaded. A plain struct captured by
  // value would leave write with its own empty copy.
  auto start = std::make_shared<TCountStart>();
  TStockLineKind k;
  k.objectName = QStringLiteral("F_Kcpd_Sele");
  k.title = QStringLiteral("盘点商品设置");
  k.editMode = QString::fromLatin1(kModes[int(mode)]);
  k.goods = goods;
  k.width = 420;
  k.build = [mode, c, goods, rowId, start](TStockLineDialog& d, QVBoxLayout* lay) {
    *start = CountDialogStart(mode, c, goods, rowId);
    auto* form = new QGridLayout;
    d.facts = AddGoodsFacts(&d, form, kGoodsFactsPadded);
    // The values are matched by position, so their order has to stay that of the facts created
    // above. The stock is written with up to 15 significant digits and no trailing zeros: 12.50
    // shows as "12.5".
    ShowGoodsFacts(d.facts, {start->goods, start->name, start->model, start->unit, start->colour, start->maker,
                             QString::number(start->stock, 'g', 15), start->remark});
    d.tsl = new TCurrencyEdit(&d);
    FormatQtyEdit(*d.tsl);
    d.tsl->setValue(start->count);
    const int row = 8;  // below the facts
    form->addWidget(new QLabel(QStringLiteral("盘点数量："), &d), row, 0);
    form->addWidget(d.tsl, row, 1);
    form->setColumnStretch(1, 1);
    lay->addLayout(form);
  };
  // Hands over the starting values together with the typed count, read from the box at the time of
  // writing.
  k.write = [mode, c, rowId, start](TStockLineDialog& d) { return SaveCount(mode, c, *start, rowId, d.tsl->value()); };
  return RunStockLineDialog(owner, k);
}

// ---------------------------------------------------------------- the picker

TF_Kcpd_Add::TF_Kcpd_Add(const TCountContext& c, QWidget* owner)
    : TStockGoodsPicker(QStringLiteral("盘点商品添加"), c.warehouse, owner), ctx_(c) {
  setObjectName(QStringLiteral("F_Kcpd_Add"));
  resize(1200, 680);
  tkey->setPlaceholderText(QStringLiteral("可以输入商品编号、商品名称、名称简码进行查询"));
  // The setting is turned round: when Enter starts the search, typing alone does not filter.
  filterWhileTyping = !IsTrueText(Session().EnterStartsSearch);
  for (QLabel* l : findChildren<QLabel*>()) {
    // Counts are changed through the count dialog, not typed in the list.
    if (l->text().startsWith(QStringLiteral("已选择的商品"))) l->setText(QStringLiteral("所选商品："));
  }
  auto* hint = new QLabel(QStringLiteral("可以按住[CTRL]或[Shift]键,用鼠标点击列表中的商品实现多选"), this);
  hint->setStyleSheet(QStringLiteral("color: #0000a0"));
  options->addWidget(hint);
  addPickButtons(btnSele, btnModi);

  SetupGridColumns(gridGoods, {{"g_sn", "商品编号", 100},
                               {"g_name", "商品名称", 200},
                               {"dw_name", "单位", 50},
                               {"gg_name", "规格型号", 100},
                               {"color_name", "颜色", 60},
                               {"kc_sl", "库存数", 80, ColumnKind::Qty}});
  gridGoods->setMultiSelect(true);
  ShowRowCountFooter(gridGoods, QStringLiteral("g_sn"));
  gridGoods->columnByField(QStringLiteral("g_name"))->summary().setKind(SummaryKind::Count);
  gridGoods->onContextMenu = [this](QMenu& m, int) {
    m.addAction(QStringLiteral("加入选中商品(&Z)"), this, [this] { pickCurrent(); });
  };
  // In staged counting rows ts_dj carries the book quantity, not a price, which is why it is shown
  // as a quantity next to the count in ts_sl.
  SetupGridColumns(gridStaged, {{"g_sn", "商品编号", 90},
                                {"g_name", "商品名称", 160},
                                {"dw_name", "单位", 50},
                                {"gg_name", "规格型号", 90},
                                {"color_name", "颜色", 60},
                                {"ts_dj", "库存数量", 80, ColumnKind::Qty, false, true},
                                {"ts_sl", "盘点数量", 80, ColumnKind::Qty, false, true}});
  ShowRowCountFooter(gridStaged, QStringLiteral("g_sn"));
  gridStaged->onContextMenu = [this](QMenu& m, int) {
    m.addAction(QStringLiteral("修改(&X)"), this, [this] { editStaged(); });
    m.addAction(QStringLiteral("删除全部(&Z)"), this, [this] { btnDeleAllClick(); });
    m.addAction(QStringLiteral("删除(&Y)"), this, [this] { btnDelClick(); });
  };
  askDelete = QStringLiteral("您确定要删除当前选中的商品吗！");
  askDeleteAll = QStringLiteral("您确定要删除当前全部商品吗！");
  askTakeStaged = QStringLiteral("当前单据还未保存，是否保存？");

  const TPickerClassPage page = AddPickerClassPage(this, [this] { reloadGoods(); });
  cxPage = page.tabs;
  DBTreeView = page.tree;
  // The parameters must match the placeholders of CountPickerGoodsSql: the warehouse first, then
  // on the class page the class number twice. Class "5" in warehouse "2" gives 2, 5, 5; without
  // the class page just 2.
  listGoodsByClass(page, [this, page](TQuery& q) {
    QVariantList p{ctx_.warehouse};
    if (page.classPage()) p << page.classSn() << page.classSn();
    OpenQuery(q, CountPickerGoodsSql(page.classPage()), p);
  });
  matchGoodsOn({QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("g_sn"), QStringLiteral("g_sptm"), QStringLiteral("gg_name")});
  onPickRows = [this](const std::vector<int>& rows) { pickRows(rows); };
  listStagedBy(CountStagingSql());
  onEditStaged = [this](qint64 id) { RunCountDialog(this, CountMode::StagedModi, ctx_, {}, id); };
  // The callback reads ctx_ when it runs, not when it is set up here, so it works with the context
  // as it stands then.
  transferBy([this] { return TakeCountStaging(ctx_); }, ctx_.number);
  placeSelectionBeside(457);
}

// Several rows are staged at once without a dialog. A single row is first checked against the
// goods already taken and then gets the count dialog, so its quantity can be typed straight away.
// An empty selection does nothing.
void TF_Kcpd_Add::pickRows(const std::vector<int>& rows) {
  if (rows.empty()) return;
  if (rows.size() > 1) {
    QStringList goods;
    for (int r : rows) goods << gridGoods->value(r, QStringLiteral("g_sn")).toString();
    StageCountRows(ctx_, goods);
    return;
  }
  const QString goods = gridGoods->value(rows.front(), QStringLiteral("g_sn")).toString();
  if (CountGoodsTaken(ctx_, goods)) return ShowInfo(kCountAlreadyAdded);
  RunCountDialog(this, CountMode::StagedAdd, ctx_, goods, 0);
  tkey->setFocus();
}

// Stages one row without asking for a quantity; a negative row means that none was hit. The staged
// list is reloaded even when the goods were already there.
void TF_Kcpd_Add::quickAdd(int row) {
  if (row < 0) return;
  bool taken = false;
  QuickStageCount(ctx_, gridGoods->value(row, QStringLiteral("g_sn")).toString(), &taken);
  if (taken) ShowInfo(kCountAlreadyAdded);
  reloadStaged();
}

// F8 and F9 end here and do not reach the base picker; other keys are passed on.
void TF_Kcpd_Add::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F8: return pickCurrent();
    case Qt::Key_F9: return editStaged();
    default: TStockGoodsPicker::keyPressEvent(e);
  }
}

// ---------------------------------------------------------------- the import

TF_Kcpd_Import::TF_Kcpd_Import(const TCountContext& c, const QString& warehouseName, QWidget* owner)
    : TLineImportDialog(LineImportKind::Stocktaking, owner), ctx_(c) {
  setObjectName(QStringLiteral("F_Kcpd_Import"));
  targetOf = [this] { return CountImportTarget(ctx_); };
  // Keeps the number the import returns, so number() gives the window the one the lines were
  // stored under, and a repeated import continues with it.
  importLines = [this] {
    ctx_.number = ImportCountLines(ctx_);
    return ctx_.number;
  };
  // Only goods of the counted warehouse can be imported: the warehouse is named on step 1.
  auto* box = new QWidget(this);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  auto* text = new QLabel(QStringLiteral("只能导入当前盘点仓库中存在的商品信息，在导入之前请准确选择盘点仓库。当前的盘点仓库是："), box);
  LabelCK = new QLabel(warehouseName, box);
  // QLabel otherwise guesses the format from the content, and a warehouse name containing markup
  // would be rendered instead of shown as written.
  LabelCK->setTextFormat(Qt::PlainText);
  LabelCK->setStyleSheet(QStringLiteral("color: red"));
  auto* exact = new QLabel(QStringLiteral("注：只能导入商品编号准确的信息"), box);
  exact->setStyleSheet(QStringLiteral("color: red"));
  row->addWidget(text);
  row->addWidget(LabelCK);
  row->addStretch(1);
  if (auto* step1 = panels->widget(0); step1 && step1->layout()) {
    // The notes are placed only if the first page uses a box layout; the cast gives null for
    // another kind. Inserting at 2 and then at 3 puts the red note directly below the warehouse
    // line.
    auto* v = qobject_cast<QBoxLayout*>(step1->layout());
    if (v) {
      v->insertWidget(2, box);
      v->insertWidget(3, exact);
    }
  }
}
