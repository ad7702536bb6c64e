// The dialogs of the split and bundle window.
#include "inventory/cfkbdialogs.h"

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/lookups.h"
#include "base/prices.h"
#include "base/session.h"
#include "document/docflow.h"
#include "document/docmenus.h"
#include "document/goodsfacts.h"
#include "document/partnerpanel.h"
#include "forms/formhost.h"
#include "inventory/stockquery.h"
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
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

QString CfkbTitle(bool bundle) { return bundle ? QStringLiteral("商品捆绑") : QStringLiteral("商品拆分"); }

// Plain text is forced because QLabel otherwise guesses the format, and a goods name containing
// something like a tag would be rendered as markup instead of being shown as stored.
QLabel* CfkbPlain(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  return l;
}

// The warehouse marked as default among the items of the box, else the first.
void CfkbSelectDefaultWarehouse(TKeyedComboBox* box) {
  // The coalesce counts a null flag as not marked. If several warehouses are marked, the lowest id
  // wins; if none is, the key is empty and the next line falls through to the first item.
  const QString def = QueryScalar(QStringLiteral("select ck_sn from tzb_ckxx where coalesce(ck_default,0)<>0 order by id limit 1"));
  // The default can be missing from this box's list, in which case setCurrentKey fails and the
  // first item is taken. An empty box gets index -1, so nothing is selected.
  if (def.isEmpty() || !box->setCurrentKey(def)) box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

}  // namespace

// ---------------------------------------------------------------- line editor

bool RunSplitBundleLineDialog(QWidget* owner, SplitBundleLineMode mode, const TSplitBundleContext& c,
                              const QString& goods, qint64 rowId, const QString& warehouse) {
  // Indexed by the numeric value of the mode, so the strings must stay in the order in which
  // SplitBundleLineMode declares its values. A new mode needs its string at the same position.
  static const char* const kModes[] = {"cfkb", "cfkb_sh", "cfkb_add", "cfkb_modi"};
  // The line being edited is shared by the build and write steps and by the warehouse box's
  // handler. Each lambda holds its own reference, so the line lives as long as the last of them.
  auto v = std::make_shared<TSplitBundleLine>();
  TStockLineKind k;
  k.objectName = c.bundle ? QStringLiteral("F_Cfkb_Sele2") : QStringLiteral("F_Cfkb_Sele");
  k.title = QStringLiteral("商品信息(") + CfkbTitle(c.bundle) + QStringLiteral(")");
  k.editMode = QString::fromLatin1(kModes[int(mode)]);
  k.goods = goods;
  // Runs first: it loads the starting line for the mode into v and builds the inputs from it. The
  // write step later puts the inputs back into v and saves that same object, so whatever has no
  // input keeps its starting value.
  k.build = [mode, c, goods, rowId, warehouse, v](TStockLineDialog& d, QVBoxLayout* lay) {
    *v = SplitBundleLineStart(mode, c, goods, rowId, warehouse);
    auto* box = new QGroupBox(QStringLiteral("商品信息"), &d);
    auto* form = new QGridLayout(box);
    d.facts = AddGoodsFacts(box, form, kGoodsFactsPadded, 2);
    TGoodsFactTexts t = ReadGoodsFacts(v->goods);
    t.stock = GetStockQty(v->warehouse, v->goods);  // of the line's warehouse
    ShowGoodsFacts(d.facts, t);
    lay->addWidget(box);

    auto* input = new QGridLayout;
    // Without the right to see cost prices the cost edit is still created and filled, only hidden.
    // The write step reads it unconditionally, so leaving it out would break saving, while hiding
    // it lets the loaded cost go back with the line.
    const bool cost = Session().CanSeeCostPrice;
    d.tgpjjj = new TCurrencyEdit(&d);
    FormatMoneyEdit(*d.tgpjjj);
    d.tgpjjj->setValue(v->cost);
    d.tsl = new TCurrencyEdit(&d);
    FormatQtyEdit(*d.tsl);
    d.tsl->setValue(v->qty);
    d.tsl->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    auto* costCaption = new QLabel(c.bundle ? QStringLiteral("捆绑成本：") : QStringLiteral("拆分成本："), &d);
    input->addWidget(costCaption, 0, 0);
    input->addWidget(d.tgpjjj, 0, 1);
    input->addWidget(new QLabel(c.bundle ? QStringLiteral("捆绑数量：") : QStringLiteral("拆分数量："), &d), 1, 0);
    input->addWidget(d.tsl, 1, 1);
    costCaption->setVisible(cost);
    d.tgpjjj->setVisible(cost);
    // Only a split lets the user choose the warehouse per line here. A bundle line gets no box and
    // keeps the warehouse it started with, which is why the write step tests comCk before reading
    // it.
    if (!c.bundle) {
      TKeyedComboBox* comCk = d.comCk = new TKeyedComboBox(&d);
      FillLookupCombo(comCk, QStringLiteral("tzb_ckxx"), QStringLiteral("ck_name"), QString(), QStringLiteral("id"),
                      QStringLiteral("ck_sn"));
      // When the line's warehouse is not in the list the first entry is selected instead, and
      // since the write step takes the box's key, that entry is what gets saved unless the user
      // picks another.
      if (!comCk->setCurrentKey(v->warehouse)) comCk->setCurrentIndex(comCk->count() > 0 ? 0 : -1);
      input->addWidget(new QLabel(QStringLiteral("入库仓库："), &d), 2, 0);
      input->addWidget(comCk, 2, 1);
      auto* scjjCaption = new QLabel(QStringLiteral("预设进价："), &d);
      d.gscjj = CfkbPlain(MoneyText(QueryNumber(QStringLiteral("select coalesce(g_scjj,0) from tzb_goods where g_sn=? order by id limit 1"),
                                                {v->goods})) +
                              QStringLiteral("元"),
                          &d);
      input->addWidget(scjjCaption, 0, 2);
      input->addWidget(d.gscjj, 0, 3);
      scjjCaption->setVisible(cost);
      d.gscjj->setVisible(cost);
      auto* remark = new QLabel(QStringLiteral("拆分成本是拆分商品的成本价"), &d);
      remark->setStyleSheet(QStringLiteral("color: #0000a0"));
      input->addWidget(remark, 3, 0, 1, 4);
      // The label pointer is copied out so that the handler captures just what it needs. The
      // dialog is the connection's context object, so the handler goes away with it. Connecting
      // after the first selection keeps the filling of the box from running stock queries.
      QLabel* stock = d.facts.stock;
      QObject::connect(comCk, &QComboBox::currentIndexChanged, &d,
                       [comCk, stock, v] { stock->setText(GetStockQty(comCk->currentKey(), v->goods)); });
    }
    lay->addLayout(input);
  };
  k.write = [mode, c, v](TStockLineDialog& d) {
    // Moves the focus off the cost edit, so that whatever it does on losing focus has happened
    // before the values are read.
    d.tgpjjj->clearFocus();
    v->qty = d.tsl->value();
    v->cost = d.tgpjjj->value();
    // The null test separates the kinds: for a bundle v->warehouse still holds what the caller
    // passed in or the starting line supplied.
    if (d.comCk) v->warehouse = d.comCk->currentKey();
    return SaveSplitBundleLine(mode, c, *v);
  };
  return RunStockLineDialog(owner, k);
}

// ---------------------------------------------------------------- pickers

TF_Cfkb_Add::TF_Cfkb_Add(const TSplitBundleContext& c, const QString& splitWarehouse, QWidget* owner)
    : TF_Cfkb_Add(c, splitWarehouse, false, owner) {}

// Builds both pickers; the shorter constructor delegates here with bundle false. The base class
// receives the title and the split warehouse, and the body then sets up columns, queries and
// callbacks according to the kind.
TF_Cfkb_Add::TF_Cfkb_Add(const TSplitBundleContext& c, const QString& splitWarehouse, bool bundle, QWidget* owner)
    : TStockGoodsPicker(bundle ? QStringLiteral("增加商品(捆绑商品)") : QStringLiteral("增加商品(拆分商品)"),
                        splitWarehouse, owner),
      ctx_(c), splitWarehouse_(splitWarehouse) {
  // The copied context takes its kind from the parameter, whatever c carried. The goods query, the
  // line dialog, the direct add and the transfer all read ctx_.bundle, so this has to come before
  // them.
  ctx_.bundle = bundle;
  setObjectName(bundle ? QStringLiteral("F_Cfkb_Add2") : QStringLiteral("F_Cfkb_Add"));
  resize(1200, 680);
  // The split's search box drops the characters unsafe in codes; the bundle's keeps them.
  if (!bundle) DropUnsafeTyping(tkey);
  // With the session setting that Enter starts the search, typing alone does not filter the goods.
  filterWhileTyping = !IsTrueText(Session().EnterStartsSearch);
  // The base class has already created its caption, so it is found by the beginning of its text
  // and reworded. If the base wording changes, this loop matches nothing and the old caption
  // stays.
  for (QLabel* l : findChildren<QLabel*>())
    if (l->text().startsWith(QStringLiteral("已选择的商品"))) l->setText(QStringLiteral("所选商品"));
  // The buttons come before the warehouse box in the tab order; the box and the hint go left of them.
  addPickButtons(btnSele, btnModi);
  // Insert position at the left end of the options row. For a bundle the caption goes to 0, the
  // box to 1 and the hint to 2; for a split the hint goes straight to 0.
  int at = 0;
  if (bundle) {
    comCk = new TKeyedComboBox(this);
    FillComboItems(comCk, StockWarehouseItems(false, true));
    CfkbSelectDefaultWarehouse(comCk);
    options->insertWidget(at++, new QLabel(QStringLiteral("出库仓库："), this));
    options->insertWidget(at++, comCk);
    // Connected only after the default is selected, because a reload at this point would run
    // before the grid columns and the goods query are set up.
    connect(comCk, &QComboBox::currentIndexChanged, this, [this] { reloadGoods(); });
  }
  auto* hint = new QLabel(QStringLiteral("双击列表可以直接选择商品"), this);
  hint->setStyleSheet(QStringLiteral("color: #0000a0"));
  options->insertWidget(at, hint);

  QList<TColumnSpec> goodsCols = {{"g_sn", "商品编号", 100}, {"g_name", "商品名称", 200}, {"dw_name", "单位", 50},
                                  {"gg_name", "规格型号", 100}, {"color_name", "颜色", 60}};
  if (bundle) goodsCols << TColumnSpec{"kc_cbj", "成本价", 80, ColumnKind::Money, false, false, ColumnView::CostPrice};
  goodsCols << TColumnSpec{"kc_sl", "库存数", 80, ColumnKind::Qty};
  SetupGridColumns(gridGoods, goodsCols);
  ShowGoodsCountFooter(gridGoods, QStringLiteral("g_sn"), QStringLiteral("商品数："));
  SetupGridColumns(gridStaged, {{"g_name", "商品名称", 180},
                                {"dw_name", "单位", 50},
                                {"gg_name", "规格型号", 90},
                                {"color_name", "颜色", 60},
                                {"ts_dj", "单价", 80, ColumnKind::Money, false, false, ColumnView::CostPrice},
                                {"ts_sl", "数量", 70, ColumnKind::Qty, false, true},
                                {"ts_zje", "总金额", 90, ColumnKind::Money, false, true, ColumnView::CostPrice},
                                {"ck_name", (bundle ? "出库仓库" : "入库仓库"), 90}});
  askDelete = QStringLiteral("您确定要删除当前选中的商品吗！");
  askTakeStaged = QStringLiteral("当前单据还未保存，是否保存？");

  page_ = AddPickerClassPage(this, [this] { reloadGoods(); });
  cxPage = page_.tabs;
  DBTreeView = page_.tree;
  listGoodsByClass(page_, [this](TQuery& q) {
    // The values are bound by position, so their order must match the placeholders of the SQL
    // built for the same two flags. A bundle on the class page binds warehouse, class and header
    // goods; a split off the class page binds the header goods alone.
    QVariantList p;
    if (ctx_.bundle) p << lineWarehouse();
    if (page_.classPage()) p << page_.classSn();
    p << ctx_.headerGoods;  // never offered as its own line
    OpenQuery(q, SplitBundlePickerGoodsSql(ctx_.bundle, page_.classPage()), p);
  });
  matchGoodsOn({QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("g_sn"), QStringLiteral("gg_name")});
  // Only the first of the selected rows is used, since the line dialog handles one goods at a
  // time. Row id 0 goes with a line that is not staged yet. The dialog's result is ignored, so the
  // focus returns to the search box after a cancel too.
  onPickRows = [this](const std::vector<int>& rows) {
    if (rows.empty()) return;
    RunSplitBundleLineDialog(this, SplitBundleLineMode::StagedAdd, ctx_,
                             gridGoods->value(rows.front(), QStringLiteral("g_sn")).toString(), 0, lineWarehouse());
    tkey->setFocus();
  };
  listStagedBy(SplitBundleStagingSql());
  // A staged line is identified by its id alone; goods and warehouse are passed empty, so the
  // starting line has to be found from the row.
  onEditStaged = [this](qint64 id) {
    RunSplitBundleLineDialog(this, SplitBundleLineMode::StagedModi, ctx_, {}, id, {});
    tkey->setFocus();
  };
  transferBy([this] { return TakeSplitBundleStaging(ctx_); }, ctx_.number);
  placeSelectionBeside(488);
}

// The box exists only in the bundle picker; the split picker uses the warehouse given at
// construction. As the box is read at each pick, changing it between picks lets the lines of one
// bundle come from different warehouses.
QString TF_Cfkb_Add::lineWarehouse() const { return comCk ? comCk->currentKey() : splitWarehouse_; }

// Stages the goods without the line dialog. The stock quantity handed over is the one shown in the
// grid, as of its last load. The staged list is reloaded only when a line was really added.
void TF_Cfkb_Add::quickAdd(int row) {
  if (row < 0) return;
  if (DirectAddSplitBundle(ctx_, gridGoods->value(row, QStringLiteral("g_sn")).toString(), lineWarehouse(),
                           gridGoods->value(row, QStringLiteral("kc_sl")).toDouble()))
    reloadStaged();
}

void TF_Cfkb_Add::keyPressEvent(QKeyEvent* e) {
  // Handled before the base class and returned at once, so the base never sees F8.
  if (e->key() == Qt::Key_F8) return pickCurrent();
  TStockGoodsPicker::keyPressEvent(e);
}

// ---------------------------------------------------------------- templates

TF_Cfkb_Import::TF_Cfkb_Import(bool bundle, const QString& number, const QString& date, QWidget* owner)
    : QDialog(owner), bundle_(bundle), number_(number), date_(date) {
  setObjectName(QStringLiteral("F_Cfkb_Import"));
  setWindowTitle(bundle ? QStringLiteral("导入捆绑商品信息") : QStringLiteral("导入拆分商品信息"));
  auto* lay = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(bundle ? QStringLiteral("捆绑商品名称编号：") : QStringLiteral("被拆商品名称编号："), this));
  tKey3 = new QLineEdit(this);
  DropUnsafeTyping(tKey3);
  top->addWidget(tKey3, 1);
  btnSearch3 = MakeButton(QStringLiteral("查询(F2)"), this);
  top->addWidget(btnSearch3);
  top->addWidget(new QLabel(bundle ? QStringLiteral("捆绑成数量：") : QStringLiteral("被拆分数量："), this));
  tsl = new TCurrencyEdit(this);
  FormatQtyEdit(*tsl);
  tsl->setValue(1);
  top->addWidget(tsl);
  btn_OK3 = MakeButton(QStringLiteral("确定"), this);
  btn_Export3 = MakeButton(QStringLiteral("导出"), this);
  btn_Exit3 = MakeButton(QStringLiteral("退出"), this);
  for (QPushButton* b : {btn_OK3, btn_Export3, btn_Exit3}) top->addWidget(b);
  lay->addLayout(top);
  cxGridView = new TDataGrid(this);
  SetupGridColumns(cxGridView, {{"g_sn", "商品编号", 110}, {"g_name", "商品名称", 220}, {"dw_name", "单位", 60},
                                {"gg_name", "规格型号", 110}, {"color_name", "颜色", 70}});
  ShowRowCountFooter(cxGridView, QStringLiteral("g_sn"));
  lay->addWidget(cxGridView, 1);
  LMsg = CfkbPlain(QString(), this);
  lay->addWidget(LMsg);
  cxGrid1View = new TDataGrid(this);
  SetupGridColumns(cxGrid1View, {{"pl_gsn", "商品编号", 110},
                                 {"g_name", "商品名称", 200},
                                 {"dw_name", "单位", 60},
                                 {"gg_name", "规格型号", 100},
                                 {"color_name", "颜色", 70},
                                 {"pl_sl", "数量", 80, ColumnKind::Qty},
                                 {"ck_name", "仓库名称", 100}});
  ShowRowCountFooter(cxGrid1View, QStringLiteral("pl_gsn"));
  lay->addWidget(cxGrid1View, 1);
  resize(860, 600);
  connect(btnSearch3, &QPushButton::clicked, this, [this] { btnSearch3Click(); });
  connect(btn_OK3, &QPushButton::clicked, this, [this] { btn_OK3Click(); });
  connect(btn_Export3, &QPushButton::clicked, this, [this] {
    if (cxGridView->rowCount() > 0) ExportShownList(cxGridView);
  });
  connect(btn_Exit3, &QPushButton::clicked, this, &QDialog::reject);
  // Assigned after both grids and the message label exist, since setCgsp uses all three.
  cxGridView->onCurrentRowChanged = [this](int) { setCgsp(); };
}

void TF_Cfkb_Import::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. Without this return they would wipe the typed text and quantity and reload the list.
  if (e->spontaneous()) return;
  ApplyFormFont(this);
  tKey3->clear();
  tsl->setValue(1);
  btnSearch3Click();
}

void TF_Cfkb_Import::btnSearch3Click() {
  // Every goods with a template of the kind is listed; the text narrows nothing.
  TQuery q;
  OpenQuery(q, TemplateGoodsSql(bundle_));
  FillGrid(cxGridView, std::move(q));
  if (cxGridView->rowCount() > 0) cxGridView->setCurrentRow(0);
  // Called directly so that an empty result also clears the lines and caption of the goods shown
  // before; in that case no row gets selected above.
  setCgsp();
}

// Brings the lower grid and the message in line with the current goods row. With no row both are
// emptied, so lines of an earlier goods never stay on display.
void TF_Cfkb_Import::setCgsp() {
  const int row = cxGridView->currentRow();
  if (row < 0) {
    cxGrid1View->clearData();
    LMsg->clear();
    return;
  }
  const QString g = cxGridView->value(row, QStringLiteral("g_sn")).toString();
  LMsg->setText(QStringLiteral("商品编号：") + g + QStringLiteral("，商品名称：") +
                cxGridView->value(row, QStringLiteral("g_name")).toString());
  TQuery q;
  OpenQuery(q, TemplateLinesSql(bundle_), {g});
  FillGrid(cxGrid1View, std::move(q));
}

// Loads the chosen template for the entered quantity. The document number is replaced by the one
// the load returns. If the load throws, the assignment does not happen, so number_, goods_ and
// qty_ keep their values and the dialog stays open for another try.
void TF_Cfkb_Import::btn_OK3Click() {
  const int row = cxGridView->currentRow();
  if (row < 0) return;
  tsl->clearFocus();
  const QString g = cxGridView->value(row, QStringLiteral("g_sn")).toString();
  try {
    number_ = LoadSplitBundleTemplate(bundle_, number_, date_, g, tsl->value());
  } catch (const std::exception& ex) {
    ShowInfo(RolledBackText(ExceptionText(ex)));
    return;
  }
  // Set only after a successful load, so goods and quantity describe the template that was
  // actually taken over when the dialog is accepted.
  goods_ = g;
  qty_ = tsl->value();
  accept();
}

void TF_Cfkb_Import::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F2) return btnSearch3Click();
  QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- advanced query

TF_Cfkb_Cx::TF_Cfkb_Cx(bool bundle, QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Cfkb_Cx"));
  setWindowTitle(QStringLiteral("拆分/捆绑查询"));
  ApplyFormFont(this);
  auto* lay = new QVBoxLayout(this);
  auto* form = new QGridLayout;
  lCk = new QLabel(bundle ? QStringLiteral("捆绑仓库：") : QStringLiteral("拆分仓库："), this);
  comCk = new TKeyedComboBox(this);
  comUser = new TKeyedComboBox(this);
  form->addWidget(lCk, 0, 0);
  form->addWidget(comCk, 0, 1);
  form->addWidget(new QLabel(QStringLiteral("经 办 人："), this), 1, 0);
  form->addWidget(comUser, 1, 1);
  lay->addLayout(form);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  auto* ok = MakeButton(QStringLiteral("确定(F5)"), this);
  auto* exit = MakeButton(QStringLiteral("退出(Esc)"), this);
  bottom->addWidget(ok);
  bottom->addWidget(exit);
  lay->addLayout(bottom);
  // Both only close: the window takes the keys as they stand.
  connect(ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(exit, &QPushButton::clicked, this, [this] { btnOKClick(); });
  FillComboItems(comCk, StockWarehouseItems(true, true));
  // The first entry is the starting choice for both boxes, and -1 covers an empty list.
  comCk->setCurrentIndex(comCk->count() > 0 ? 0 : -1);
  FillClerkCombo(comUser, QStringLiteral("u_kc"), QStringLiteral("所有经办人"));
  comUser->setCurrentIndex(comUser->count() > 0 ? 0 : -1);
  resize(340, 150);
}

void TF_Cfkb_Cx::btnOKClick() { accept(); }

// Filled by position, warehouse key first and handler key second, so the order must follow the
// fields of TSplitBundleFilter. The boxes are read at the time of the call, which must therefore
// come while the dialog still exists.
TSplitBundleFilter TF_Cfkb_Cx::filter() const { return {comCk->currentKey(), comUser->currentKey()}; }

void TF_Cfkb_Cx::keyPressEvent(QKeyEvent* e) {
  // Escape is caught here because QDialog would otherwise reject on it; this way it accepts, just
  // as F5 and both buttons do.
  if (e->key() == Qt::Key_F5 || e->key() == Qt::Key_Escape) return btnOKClick();
  QDialog::keyPressEvent(e);
}
