/*
 * Fits the shared goods picker to a sales kind by filling in the hooks of its base class and
 * adding quantity, filter and command controls. Goods picked in the goods grid become staged rows,
 * either directly or through the line editor, and onTransfer moves the staged rows into the
 * document and records the number they got. The constructor builds controls and hooks once, while
 * showEvent resets what depends on the session before the base handles the event. The line editor
 * gets a context, plus EditMode and PickedGoodsSn in the session, which are set before it opens
 * and cleared after it.
 */
#include "sales/spxsadd.h"
#include "ledger/postingutil.h"

#include "base/datamodule.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/pickerclasspage.h"
#include "forms/formhost.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"
#include "sales/spxssele.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTabBar>
#include <QTreeWidget>

namespace {
// Return leaves the switch and shares the final statement, so a value outside the listed kinds
// also gets the returns caption instead of running off the end of the function.
QString PickerCaption(SalesPickKind k) {
  switch (k) {
    case SalesPickKind::Sale: return QStringLiteral("增加商品(商品销售)");
    case SalesPickKind::Order: return QStringLiteral("增加商品(销售订单)");
    case SalesPickKind::Gift: return QStringLiteral("增加商品(商品赠送)");
    case SalesPickKind::Return: break;
  }
  return QStringLiteral("增加商品(销售退货)");
}
}  // namespace

// The context is copied because onTransfer later replaces its number; the caller reads the result
// through number() and transferred().
TSalesGoodsPicker::TSalesGoodsPicker(const TSalesPickContext& ctx, QWidget* owner)
    : TGoodsPicker(PickerCaption(ctx.kind), ctx.warehouseSn, nullptr, owner), ctx_(ctx) {
  setObjectName(ctx.kind == SalesPickKind::Sale    ? QStringLiteral("F_Spxs_Add")
                : ctx.kind == SalesPickKind::Order ? QStringLiteral("F_Spdd_Add")
                : ctx.kind == SalesPickKind::Gift  ? QStringLiteral("F_Spxs_Add2")
                                                   : QStringLiteral("F_Xsth_Add"));
  const bool gift = ctx.kind == SalesPickKind::Gift;
  resize(1200, 680);
  const TSessionState& s = Session();
  const bool sale = ctx.kind == SalesPickKind::Sale;
  // The hooks below look this member up when they run, so a kind that assigns its own editor after
  // construction is served by the same picking code.
  runLineEditor = [](QWidget* o, const TSalesLineContext& c) { return RunSalesLineEditor(o, c); };

  tkey->setPlaceholderText(QStringLiteral("可以输入商品编号、商品名称、名称简码进行查询"));
  // Characters that would only confuse a search of names and codes.
  tkey->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^!\"%&',=?\\[\\\\\\]^@]*")), tkey));
  // With the setting on, typing alone does not filter. The caption in showEvent reads the same
  // setting, so the two must stay in step.
  filterWhileTyping = !IsTrueText(s.EnterStartsSearch);
  Label5 = new QLabel(this);
  // The field has no validator, so it can hold text that is not a number; defaultQty() turns such
  // text into 0.
  tsl = new QLineEdit(QStringLiteral("1"), this);
  tsl->setMaximumWidth(80);
  chkCk = new QCheckBox(QStringLiteral("显示当前仓库的商品"), this);
  chkKh = new QCheckBox(QStringLiteral("显示当前客户的商品"), this);
  btnSele = MakeButton(QStringLiteral("加入所选商品"), this);
  btnAdd = MakeButton(QStringLiteral("添加新商品"), this);
  btnModi = MakeButton(QStringLiteral("修改(F9)"), this);
  auto* hints = new QLabel(gift ? QStringLiteral("请输入商品编号或名称查询赠品,双击列表或按回车键可以直接选择赠品")
                                : QStringLiteral("请输入商品编号或名称查询商品,双击列表或按回车键可以直接选择商品    "
                                                 "可以按住[CTRL]或[Shift]键,用鼠标点击列表中的商品实现多选"),
                           this);
  hints->setStyleSheet(QStringLiteral("color: #0000a0"));
  // The cast is unchecked and relies on the base having installed a QVBoxLayout as its top layout.
  // Index 0 puts the hint above everything the base has already added.
  static_cast<QVBoxLayout*>(layout())->insertWidget(0, hints);
  options->addWidget(Label5);
  options->addWidget(new QLabel(QStringLiteral("默认添加数量："), this));
  options->addWidget(tsl);
  options->addWidget(chkCk);
  options->addWidget(chkKh);
  options->addStretch(1);
  options->addWidget(btnSele);
  options->addWidget(btnAdd);
  options->addWidget(btnModi);
  // A first setting by kind; showEvent narrows it further by the operator's right.
  btnAdd->setVisible(sale);

  SetupGridColumns(gridGoods, {{"g_sn", "商品编号", 100},
                               {"g_name", "商品名称", 200},
                               {"dw_name", "单位", 50},
                               {"gg_name", "规格型号", 100},
                               {"color_name", "颜色", 60},
                               {"g_sj", "预设售价", 80, ColumnKind::Money, false, false, ColumnView::SalePrice},
                               {"kc_sl", "库存数", 80, ColumnKind::Qty}});
  gridGoods->setMultiSelect(!gift);  // a gift is quantified one at a time
  ShowRowCountFooter(gridGoods, QStringLiteral("g_sn"));
  gridGoods->columnByField(QStringLiteral("g_sn"))->summary().setPrefix(QStringLiteral("商品数："));
  // The row passed in is ignored: the command goes through pickCurrent(), as the button, F8 and
  // Enter do.
  gridGoods->onContextMenu = [this](QMenu& m, int) {
    m.addAction(QStringLiteral("加入选中商品(&Z)"), this, [this] { pickCurrent(); });
  };
  // Orders show their staged rows read-only; sales and returns take corrections in place.
  const bool editable = ctx.kind != SalesPickKind::Order && !gift;
  // A return can be repriced without the session setting, a sale needs AllowSalePriceEdit, and for
  // orders and gifts editable is already false, so their prices stay closed.
  const bool priceEdit = editable && (!sale || IsTrueText(s.AllowSalePriceEdit));
  SetupGridColumns(gridStaged, {{"g_name", "商品名称", 180},
                                {"dw_name", "单位", 50},
                                {"gg_name", "规格型号", 90},
                                {"color_name", "颜色", 60},
                                {"ts_dj", "单价", 80, ColumnKind::Money, priceEdit, false, ColumnView::SalePrice},
                                {"ts_sl", "数量", 70, ColumnKind::Qty, editable, true},
                                {"ts_taxdj", "含税单价", 80, ColumnKind::Money, priceEdit, false, ColumnView::SalePrice},
                                {"ts_dzl", "打折率", 60, ColumnKind::Rate, editable, false, ColumnView::SalePrice},
                                {"zhj", "折后价", 80, ColumnKind::Money, false, false, ColumnView::SalePrice},
                                {"ts_zje", "总金额", 90, ColumnKind::Money, false, true, ColumnView::SalePrice}});
  // The descriptive columns hold positions 0 to 3, so the money columns are renumbered from 4:
  // price 4, discount 5, discounted price 6, tax-inclusive price 7, quantity 8, total 9. Filling
  // from left to right keeps a later move from disturbing a column already placed.
  if (!sale) {
    int pos = 4;
    for (const char* f : {"ts_dj", "ts_dzl", "zhj", "ts_taxdj", "ts_sl", "ts_zje"})
      gridStaged->columnByField(QString::fromLatin1(f))->setVisualIndex(pos++);
  }
  ShowRowCountFooter(gridStaged, QStringLiteral("g_name"));
  useStagingMenu();
  askDelete = kPickAskDelete;
  askDeleteAll = kPickAskDeleteAll;
  askTakeStaged = ctx.kind == SalesPickKind::Return ? QStringLiteral("当前单据还未保存，是否保存？") : kPickAskSaveStaged;

  // The goods list becomes the page "商品清单", or "商品列表" with the class tree beside it.
  {
    // Both pages share gridGoods; loadGoods looks at the tab index to decide whether the class
    // tree narrows the list.
    const TPickerClassPage page = AddPickerClassPage(this, [this] { reloadGoods(); });
    cxPage = page.tabs;
    DBTreeView = page.tree;
  }

  // The filter is built from the controls at each load, so changing a control needs nothing more
  // than reloadGoods().
  loadGoods = [this] {
    TPickListFilter f;
    f.customerOnly = chkKh->isChecked();
    // The visibility test matters because showEvent hides this box for some kinds and settings but
    // does not clear its tick. The customer box needs no such test, since showEvent unticks it.
    f.warehouseOnly = chkCk->isVisible() && chkCk->isChecked();
    if (cxPage->currentIndex() == 1) {
      const QTreeWidgetItem* it = DBTreeView->currentItem();
      if (!it) {  // no class chosen: no goods
        gridGoods->clearData();
        return;
      }
      f.classSn = it->data(0, Qt::UserRole).toString();
    }
    QVariantList p;
    // One call builds the statement and fills p with the values to bind, so the two must be passed
    // on together.
    const QString sql = SalesPickListSql(ctx_, f, &p);
    TQuery q;
    OpenQuery(q, sql, p);
    FillGrid(gridGoods, std::move(q));
  };
  matchGoodsOn({QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("g_sn"), QStringLiteral("g_sptm"), QStringLiteral("gg_name"), QStringLiteral("color_name")});
  onPickRows = [this](const std::vector<int>& rows) { pickRows(rows); };
  // Staged rows are looked up by operator name, not by document or window. The current row id is
  // taken before the refill, so the grid can find its place again.
  loadStaged = [this] {
    TQuery q;
    OpenQuery(q, SalesStagingSql(), {Session().CurOperatorName});
    FillGrid(gridStaged, std::move(q), CurrentRowId(gridStaged));
  };
  onStagedEdit = [](qint64 id, const QString& field, const QVariant& value) {
    EditStagedSalesRow(id, field, value.toString());
  };
  onEditStaged = [this](qint64 id) {
    // The goods number is read from the staged row itself, so the editor opens on what that row
    // holds whatever is current in the goods grid.
    const QString goods = QueryScalar(QStringLiteral("select g_sn from tzb_tempspxf2 where ") + posting::OwnWorkRowById(), {id});
    TSessionState& ss = Session();
    ss.EditMode = ctx_.kind == SalesPickKind::Return ? QStringLiteral("xsth_modi") : QStringLiteral("spxs_modi");
    ss.PickedGoodsSn = goods;
    runLineEditor(this, lineContext(SalesLineMode::StagedModi, goods, id));
    ss.EditMode.clear();
    ss.PickedGoodsSn.clear();
  };
  onTransfer = [this](const QList<TStagedGoods>&) {
    const QString n = TransferSalesStaging(ctx_);
    // The empty AppError stops the transfer without a second message. It is thrown before the
    // assignments below, so the old number stays and transferred() remains false.
    if (n.isEmpty()) throw AppError(QString());  // a refused pending document: shown already
    ctx_.number = n;
    transferred_ = true;
  };

  // Enter in the search box moves to the list, where a second Enter picks the current goods.
  connect(tkey, &QLineEdit::returnPressed, this, [this] { gridGoods->setFocus(); });
  gridGoods->onEnterKey = [this](int) {
    pickCurrent();
    return true;
  };
  // With the setting off, a double-click takes the same way as Enter, which can open the line
  // editor; with it on, the editor is skipped.
  gridGoods->onDoubleClick = [this](int row) {
    if (!IsTrueText(Session().DoubleClickPicks)) {
      pickCurrent();
      return;
    }
    // A double-click stages the goods at once with the default quantity.
    if (row < 0) return;
    // Written as a negation so that NaN is refused along with zero and negative numbers;
    // unreadable text such as "abc" arrives here as 0.
    if (!(defaultQty() > 0)) {
      ShowInfo(kPickQtyNotPositive);
      return;
    }
    // The answers start empty on each double-click, so nothing answered for one goods item carries
    // over to the next.
    TPickAnswers a;
    StageSalesGoods(ctx_, gridGoods->value(row, QStringLiteral("g_sn")).toString(),
                    gridGoods->value(row, QStringLiteral("kc_sl")).toDouble(), defaultQty(), &a);
    // This way bypasses pickCurrent(), so the staged grid has to be refreshed here.
    reloadStaged();
  };
  gridStaged->onDeleteKey = [this](int) {
    btnDelClick();
    return true;
  };
  connect(btnSele, &QPushButton::clicked, this, [this] { pickCurrent(); });
  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnModi, &QPushButton::clicked, this, [this] { editStaged(); });
  // The clicked signal reacts to the user alone; the setChecked(false) in showEvent therefore
  // starts no extra load.
  connect(chkCk, &QCheckBox::clicked, this, [this] { reloadGoods(); });
  connect(chkKh, &QCheckBox::clicked, this, [this] { reloadGoods(); });
  placeSelectionBeside(ctx.kind == SalesPickKind::Return ? 488 : 503);
}

// The reset is skipped for spontaneous events, such as restoring a minimized window, so the
// operator's filters and page survive. It runs before the base handler, which then finds the
// controls in their starting state.
void TSalesGoodsPicker::showEvent(QShowEvent* e) {
  if (!e->spontaneous()) {
    const TSessionState& s = Session();
    ApplyFontSize(this);
    Label5->setText(IsTrueText(s.EnterStartsSearch) ? QStringLiteral("输入商品编号或名称,回车查询：")
                                                    : QStringLiteral("输入商品编号或名称查询商品："));
    // Returns have no stock or customer filters and take one of each goods item.
    const bool ret = ctx_.kind == SalesPickKind::Return;
    const bool gift = ctx_.kind == SalesPickKind::Gift;  // no filters, one unit per direct pick
    chkCk->setVisible(!ret && !gift && IsTrueText(s.AllowZeroStockOut));
    chkKh->setVisible(!ret && !gift);
    // For returns and gifts the field is locked and then set to 1 below, which makes the default
    // quantity 1.
    tsl->setEnabled(!ret && !gift);
    // Hidden first for every kind; the conditional line below can show it again for kinds other
    // than gifts, and needs both the price right and the tax setting.
    gridStaged->columnByField(QStringLiteral("ts_taxdj"))->setVisible(false);
    chkKh->setChecked(false);
    btnAdd->setVisible(ctx_.kind == SalesPickKind::Sale && HasRight(QStringLiteral("qtcz"), 1));
    const bool see = s.CanSeeSalePrice;
    if (!gift) gridStaged->columnByField(QStringLiteral("ts_taxdj"))->setVisible(see && IsTrueText(s.TaxInclusiveEnabled));
    const bool discount = see && IsTrueText(s.DiscountEnabled);
    gridStaged->columnByField(QStringLiteral("ts_dzl"))->setVisible(discount);
    gridStaged->columnByField(QStringLiteral("zhj"))->setVisible(discount);
    tsl->setText(QStringLiteral("1"));
    // Signals are blocked so that going back to the first page does not set off the page change
    // handling. The tree is hidden by hand afterwards for the same reason.
    cxPage->blockSignals(true);
    cxPage->setCurrentIndex(0);
    cxPage->blockSignals(false);
    DBTreeView->hide();
    FillClassTree(DBTreeView);
  }
  TGoodsPicker::showEvent(e);
  tkey->setFocus();
}

void TSalesGoodsPicker::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_F8:
      pickCurrent();
      return;
    default:
      break;
  }
  TGoodsPicker::keyPressEvent(e);
}

// Text " 2.5 " gives 2.5, while an empty or unreadable field gives 0. A negative number comes back
// unchanged, so its sign is for the caller to judge.
double TSalesGoodsPicker::defaultQty() const {
  bool ok = false;
  const double q = tsl->text().trimmed().toDouble(&ok);
  return ok ? q : 0;
}

// An order is mapped to the Sale line kind here, as only returns and gifts have their own branch.
// The id is 0 for goods being added and the staged row's id for a correction.
TSalesLineContext TSalesGoodsPicker::lineContext(SalesLineMode mode, const QString& goods, qint64 id) const {
  TSalesLineContext c;
  c.mode = mode;
  c.kind = ctx_.kind == SalesPickKind::Return ? SalesLineKind::Return
           : ctx_.kind == SalesPickKind::Gift ? SalesLineKind::Gift
                                               : SalesLineKind::Sale;
  c.goodsSn = goods;
  c.warehouseSn = ctx_.warehouseSn;
  c.customerSn = ctx_.customerSn;
  c.date = ctx_.date;
  c.lineId = id;
  return c;
}

void TSalesGoodsPicker::pickRows(const std::vector<int>& rows) {
  if (rows.empty()) return;
  // Several goods skip the line editor and the repeat question below: each goes into the batch
  // with its listed stock and the same default quantity.
  if (rows.size() > 1) {
    QList<TPickRow> picks;
    for (int r : rows)
      picks << TPickRow{gridGoods->value(r, QStringLiteral("g_sn")).toString(),
                        gridGoods->value(r, QStringLiteral("kc_sl")).toDouble()};
    StageSalesBatch(ctx_, picks, defaultQty());
    return;
  }
  // One goods item is quantified and priced in the line editor first.
  const QString goods = gridGoods->value(rows.front(), QStringLiteral("g_sn")).toString();
  // The order of the tests matters: a gift skips the lookup, and the question appears only when
  // the goods are already picked. Answering no leaves before the session is touched.
  if (ctx_.kind != SalesPickKind::Gift && GoodsAlreadyPicked(ctx_, goods, false) && !AskYesNo(kPickAskRepeat)) return;
  TSessionState& s = Session();
  s.EditMode = ctx_.kind == SalesPickKind::Return ? QStringLiteral("xsth_add") : QStringLiteral("spxs_add");
  s.PickedGoodsSn = goods;
  runLineEditor(this, lineContext(SalesLineMode::StagedAdd, goods, 0));
  s.EditMode.clear();
  s.PickedGoodsSn.clear();
  tkey->setFocus();
}

// The method is public, so it repeats the button's conditions. isHidden() reports an explicit
// hide, whereas isVisible() would also depend on the window being up.
void TSalesGoodsPicker::btnAddClick() {
  if (ctx_.kind != SalesPickKind::Sale || btnAdd->isHidden()) return;
  TSessionState& s = Session();
  // Cleared first, so that a number found after the form closes can only have been set while it
  // was open.
  s.PickedGoodsSn.clear();
  if (RunRegisteredForm(QStringLiteral("TF_Spxxgl_Add"), this) && !s.PickedGoodsSn.isEmpty()) {
    const QString goods = s.PickedGoodsSn;
    s.EditMode = QStringLiteral("spxs_add");
    runLineEditor(this, lineContext(SalesLineMode::StagedAdd, goods, 0));
  }
  // Reached on cancel as well, so neither the mode nor the goods number is left behind for the
  // next form.
  s.EditMode.clear();
  s.PickedGoodsSn.clear();
  reloadStaged();
}
