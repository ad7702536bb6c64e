// The dialogs of the stock transfer.
#include "inventory/kcdbdialogs.h"

#include "document/goodsfacts.h"
#include "base/datamodule.h"
#include "base/formats.h"
#include "base/lookups.h"
#include "base/session.h"
#include "document/pickerclasspage.h"
#include "document/staging.h"
#include "forms/formhost.h"
#include "document/partnerpanel.h"
#include "inventory/stockquery.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Which price a transfer list shows, by the price basis, and to whom.
bool CostBasisShown(TransferBasis want) {
  // Both conditions must hold, so under the selling basis neither cost column passes, whatever the
  // user's rights. The session and the basis are read at each call, never kept.
  return CurrentTransferBasis() == want && Session().CanSeeCostPrice;
}

}  // namespace

// One set of line values is shared by two callbacks: build loads it and fills the editors, write
// takes the editors back and saves. The result is whatever RunStockLineDialog returns.
bool RunTransferLineDialog(QWidget* owner, TransferLineMode mode, const TTransferContext& c, const QString& goods,
                           qint64 rowId) {
  // Indexed by the numeric value of the mode, so the order here must follow TransferLineMode; a
  // mode added there without a text here would read past the end of the array.
  static const char* const kModes[] = {"kcdb", "modish", "kcdb_add", "kcdb_modi"};
  // Held by shared_ptr because the callbacks capture by value: the copies all point at one object,
  // so write sees the unit and selling price that a unit change stored.
  auto v = std::make_shared<TTransferLineValues>();
  TStockLineKind k;
  k.objectName = QStringLiteral("F_Kcdb_Sele");
  k.title = QStringLiteral("商品信息(库存调拨)");
  k.editMode = QString::fromLatin1(kModes[int(mode)]);
  k.goods = goods;
  k.build = [mode, c, goods, rowId, v](TStockLineDialog& d, QVBoxLayout* lay) {
    *v = TransferLineStart(mode, c, goods, rowId);
    auto* form = new QGridLayout;
    // The goods code comes from the loaded line and not from the parameter, because editing a
    // staged row passes an empty code and only the row id.
    TGoodsFactTexts t = ReadGoodsFacts(v->goods);
    // The line may be in another unit than the goods record; the line's unit wins unless it is
    // empty.
    if (!v->unit.isEmpty()) t.unit = v->unit;
    // Fifteen significant digits keep large stocks readable: 1234567.5 stays as it is, where the
    // default of six would give 1.23457e+06. Binary noise such as 0.30000000000000004 is shown as
    // 0.3.
    t.stock = QString::number(v->stock, 'g', 15);
    d.facts = AddGoodsFacts(&d, form, kGoodsFactsPlain, 2);
    ShowGoodsFacts(d.facts, t);
    d.tsl = new TCurrencyEdit(&d);
    FormatQtyEdit(*d.tsl);
    d.tsl->setValue(v->qty);
    d.tgpjjj = new TCurrencyEdit(&d);
    FormatMoneyEdit(*d.tgpjjj);
    d.tgpjjj->setValue(v->price);
    d.tgsj = new TCurrencyEdit(&d);
    FormatMoneyEdit(*d.tgsj);
    d.tgsj->setValue(v->selling);
    d.tgsj->setReadOnly(true);
    d.comDw = new QComboBox(&d);
    FillUnitCombo(d.comDw, v->goods);
    // Set before the signal is connected below, so selecting the line's own unit does not start a
    // price conversion.
    d.comDw->setCurrentText(v->unit);
    // The facts and the editors share one grid; rows 0 to 3 belong to the facts, and more fact
    // rows would run into the editors.
    const int r0 = 4;  // below the facts, two to a row
    auto* lQty = new QLabel(QStringLiteral("数量："), &d);
    auto* lPrice = new QLabel(QStringLiteral("单价："), &d);
    auto* lSelling = new QLabel(QStringLiteral("售价："), &d);
    auto* lUnit = new QLabel(QStringLiteral("单位："), &d);
    form->addWidget(lQty, r0, 0);
    form->addWidget(d.tsl, r0, 1);
    form->addWidget(lUnit, r0, 2);
    form->addWidget(d.comDw, r0, 3);
    form->addWidget(lPrice, r0 + 1, 0);
    form->addWidget(d.tgpjjj, r0 + 1, 1);
    form->addWidget(lSelling, r0 + 1, 2);
    form->addWidget(d.tgsj, r0 + 1, 3);
    lay->addLayout(form);
    const TSessionState& s = Session();
    const bool units = IsTrueText(s.ExtraUnitsEnabled);
    lUnit->setVisible(units);
    d.comDw->setVisible(units);
    const bool selling = CurrentTransferBasis() == TransferBasis::Selling;
    lPrice->setVisible(!selling && s.CanSeeCostPrice);
    // Hiding the editor does not clear it: write still reads the price from it, so a user without
    // the cost right saves the loaded or converted price.
    d.tgpjjj->setVisible(!selling && s.CanSeeCostPrice);
    lSelling->setVisible(selling);
    d.tgsj->setVisible(selling);
    // Another unit converts the price, the selling price and the unit shown.
    QObject::connect(d.comDw, &QComboBox::currentTextChanged, &d, [&d, c, v] {
      *v = TransferUnitChanged(*v, c, d.comDw->currentText());
      // Only the prices and the unit are refreshed. The quantity editor keeps its number, which
      // now counts in the new unit.
      d.tgpjjj->setValue(v->price);
      d.tgsj->setValue(v->selling);
      d.facts.unit->setText(v->unit);
    });
  };
  k.write = [mode, c, v](TStockLineDialog& d) {
    // Quantity and price are the two values taken from the editors; unit and selling price are
    // already in the shared values.
    v->qty = d.tsl->value();
    v->price = d.tgpjjj->value();
    return SaveTransferLine(mode, c, *v);
  };
  return RunStockLineDialog(owner, k);
}

// ---------------------------------------------------------------- the picker

TF_Kcdb_Add::TF_Kcdb_Add(const TTransferContext& c, QWidget* owner)
    : TStockGoodsPicker(QStringLiteral("增加商品(库存调拨)"), c.warehouse, owner), ctx_(c) {
  setObjectName(QStringLiteral("F_Kcdb_Add"));
  resize(1200, 680);
  tkey->setPlaceholderText(QStringLiteral("可以输入商品编号、商品名称、名称简码进行查询"));
  DropUnsafeTyping(tkey);
  // Typing filters at once unless the session setting makes Enter start the search.
  filterWhileTyping = !IsTrueText(Session().EnterStartsSearch);
  tsl = new QLineEdit(QStringLiteral("1"), this);
  tsl->setMaximumWidth(80);
  // Accepts an optional minus, up to 12 digits and up to 8 decimals, such as -2.5. Empty text and
  // a lone minus also match, so defaultQty has to cope with them.
  tsl->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,12}(\\.\\d{0,8})?")), tsl));
  auto* hint = new QLabel(QStringLiteral("可以按住[CTRL]或[Shift]键,用鼠标点击列表中的商品实现多选"), this);
  hint->setStyleSheet(QStringLiteral("color: #0000a0"));
  options->addWidget(new QLabel(QStringLiteral("默认添加数量："), this));
  options->addWidget(tsl);
  options->addWidget(hint);
  addPickButtons(btnSele, btnModi);

  // Three price fields are set up, two under the same caption; showing() leaves at most one of
  // them visible.
  const QList<TColumnSpec> goodsColumns = {{"g_sn", "商品编号", 100},
                                           {"g_name", "商品名称", 200},
                                           {"dw_name", "单位", 50},
                                           {"gg_name", "规格型号", 100},
                                           {"color_name", "颜色", 60},
                                           {"g_jj", "单价", 80, ColumnKind::Money},
                                           {"kc_cbj", "单价", 80, ColumnKind::Money},
                                           {"g_sj", "售价", 80, ColumnKind::Money},
                                           {"kc_sl", "库存量", 80, ColumnKind::Qty}};
  SetupGridColumns(gridGoods, goodsColumns);
  gridGoods->setMultiSelect(true);
  ShowRowCountFooter(gridGoods, QStringLiteral("g_sn"));
  ShowGoodsCountFooter(gridGoods, QStringLiteral("g_sn"), QStringLiteral("商品数"));
  gridGoods->onContextMenu = [this](QMenu& m, int) {
    m.addAction(QStringLiteral("加入选中商品(&Z)"), this, [this] { pickCurrent(); });
  };
  SetupGridColumns(gridStaged, {{"g_name", "商品名称", 200},
                                {"dw_name", "单位", 50},
                                {"gg_name", "规格型号", 100},
                                {"color_name", "颜色", 60},
                                {"ts_dj", "单价", 80, ColumnKind::Money},
                                {"ts_dzl", "售价", 80, ColumnKind::Money},
                                {"ts_sl", "数量", 80, ColumnKind::Qty, false, true}});
  gridStaged->columnByField(QStringLiteral("g_name"))->summary().setKind(SummaryKind::Count);
  gridStaged->columnByField(QStringLiteral("g_name"))->summary().setPrefix(QStringLiteral("商品数:"));
  useStagingMenu();
  askDelete = QStringLiteral("您确定要删除当前选中的商品吗！");
  askDeleteAll = QStringLiteral("您确定要删除当前全部商品吗！");
  askTakeStaged = QStringLiteral("所选商品还未保存，是否保存？");

  const TPickerClassPage page = AddPickerClassPage(this, [this] { reloadGoods(); });
  cxPage = page.tabs;
  DBTreeView = page.tree;
  listGoodsByClass(page, [this, page](TQuery& q) {
    // The values must match the placeholders of the statement in number and order: the warehouse
    // alone, or on the class page the warehouse and then the class code twice, three in all.
    QVariantList p{ctx_.warehouse};
    if (page.classPage()) p << page.classSn() << page.classSn();
    OpenQuery(q, TransferPickerGoodsSql(page.classPage()), p);
  });
  matchGoodsOn({QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("g_sn"), QStringLiteral("g_sptm"), QStringLiteral("gg_name")});
  onPickRows = [this](const std::vector<int>& rows) { pickRows(rows); };
  listStagedBy(TransferStagingSql());
  onEditStaged = [this](qint64 id) {
    // The staged row is found by its id, so the goods code stays empty.
    RunTransferLineDialog(this, TransferLineMode::StagedModi, ctx_, {}, id);
  };
  transferBy([this] { return TakeTransferStaging(ctx_); }, ctx_.number);
  gridGoods->onEnterKey = [this](int) {
    pickCurrent();
    return true;
  };
}

// Text that is no number counts as 0: "2.5" gives 2.5, while an empty box or "-" gives 0.
double TF_Kcdb_Add::defaultQty() const {
  bool ok = false;
  const double q = tsl->text().trimmed().toDouble(&ok);
  return ok ? q : 0;
}

// Several rows are staged in one call with the default quantity and without the line dialog; a
// single row opens the dialog, where quantity and price can be set.
void TF_Kcdb_Add::pickRows(const std::vector<int>& rows) {
  if (rows.empty()) return;
  if (rows.size() > 1) {
    QList<TTransferPickRow> picks;
    for (int r : rows)
      picks << TTransferPickRow{gridGoods->value(r, QStringLiteral("g_sn")).toString(),
                                gridGoods->value(r, QStringLiteral("kc_sl")).toDouble()};
    StageTransferRows(ctx_, picks, defaultQty());
    return;
  }
  RunTransferLineDialog(this, TransferLineMode::StagedAdd, ctx_, gridGoods->value(rows.front(), QStringLiteral("g_sn")).toString(), 0);
  // The search box gets the focus back whether the line was saved or cancelled, ready for the next
  // goods.
  tkey->setFocus();
}

void TF_Kcdb_Add::quickAdd(int row) {
  if (row < 0 || !CheckDefaultQty(defaultQty())) return;
  // Starts afresh for each call, so an answer given for one row does not carry over to the next.
  StockAnswer a = StockAnswer::NotAsked;
  QuickStageTransfer(ctx_, gridGoods->value(row, QStringLiteral("g_sn")).toString(),
                     gridGoods->value(row, QStringLiteral("kc_sl")).toDouble(), defaultQty(), &a);
  reloadStaged();
}

// Column visibility is set here and not in the constructor, since it depends on the current basis
// and the user's rights.
void TF_Kcdb_Add::showing() {
  const TSessionState& s = Session();
  // One price column by the basis, for those who may see it.
  gridGoods->columnByField(QStringLiteral("kc_cbj"))->setVisible(CostBasisShown(TransferBasis::Cost));
  gridGoods->columnByField(QStringLiteral("g_jj"))->setVisible(CostBasisShown(TransferBasis::Purchase));
  // The selling price has its own right, separate from the cost price right.
  const bool selling = CurrentTransferBasis() == TransferBasis::Selling && s.CanSeeSalePrice;
  gridGoods->columnByField(QStringLiteral("g_sj"))->setVisible(selling);
  gridStaged->columnByField(QStringLiteral("ts_dzl"))->setVisible(selling);
  // The staged list has one cost column for both the cost and the purchase basis, so it is tested
  // against selling only.
  gridStaged->columnByField(QStringLiteral("ts_dj"))
      ->setVisible(CurrentTransferBasis() != TransferBasis::Selling && s.CanSeeCostPrice);
  tsl->setText(QStringLiteral("1"));
}

// ---------------------------------------------------------------- advanced query

TF_Kcdb_Cx::TF_Kcdb_Cx(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Kcdb_Cx"));
  setWindowTitle(QStringLiteral("库存调拨高级查询"));
  auto* lay = new QVBoxLayout(this);
  auto* form = new QGridLayout;
  comCk = new TKeyedComboBox(this);
  comCk2 = new TKeyedComboBox(this);
  comUser = new TKeyedComboBox(this);
  form->addWidget(new QLabel(QStringLiteral("调出仓库："), this), 0, 0);
  form->addWidget(comCk, 0, 1);
  form->addWidget(new QLabel(QStringLiteral("调入仓库："), this), 1, 0);
  form->addWidget(comCk2, 1, 1);
  form->addWidget(new QLabel(QStringLiteral("经 办 人："), this), 2, 0);
  form->addWidget(comUser, 2, 1);
  lay->addLayout(form);
  AddDialogButtons(this, lay, QStringLiteral("确定(F5)"), QStringLiteral("退出(Esc)"), [this] { btnOKClick(); });
  resize(320, 160);
}

// Refills the boxes and returns each to its first entry, so earlier choices are dropped.
void TF_Kcdb_Cx::FormActivate() {
  ApplyFormFont(this);
  for (TKeyedComboBox* box : {comCk, comCk2}) {
    FillComboItems(box, StockWarehouseItems(true, true));
    box->setCurrentIndex(0);
  }
  FillClerkCombo(comUser, QStringLiteral("u_kc"), QStringLiteral("所有经办人"));
  comUser->setCurrentIndex(0);
}

// Runs no query itself: the session's result text marks the confirmation, and the choices are
// fetched through fillFilter.
void TF_Kcdb_Cx::btnOKClick() {
  Session().DialogResult = QStringLiteral("1");
  accept();
}

void TF_Kcdb_Cx::fillFilter(TTransferFilter& f) const {
  f.out = comCk->currentKey();
  f.in = comCk2->currentKey();
  f.clerk = comUser->currentKey();
}

void TF_Kcdb_Cx::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for example on restoring a minimised
  // window; reacting to them would reset the user's choices.
  if (!e->spontaneous()) FormActivate();
}

void TF_Kcdb_Cx::keyPressEvent(QKeyEvent* e) {
  // F5 is taken here before QDialog sees it; other keys go on, so Esc still rejects the dialog.
  if (e->key() == Qt::Key_F5) return btnOKClick();
  QDialog::keyPressEvent(e);
}
