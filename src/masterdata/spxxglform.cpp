// The goods window "商品信息管理".
#include "masterdata/spxxglform.h"

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/progdir.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "masterdata/goodsclass.h"
#include "masterdata/goodsclasstree.h"
#include "masterdata/goodslistsource.h"
#include "masterdata/pictureform.h"
#include "masterdata/pictures.h"
#include "masterdata/spxxgl_addform.h"
#include "masterdata/spxxgl_modiform.h"
#include "masterdata/spxxgllogic.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/gridlayout.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "platform/xlsxexport.h"
#include "print/printdoc.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One grid column. Captions are UTF-8 and field names plain Latin text, which is why the
// constructor converts the two differently.
struct ColumnDef {
  const char* field;
  const char* caption;
  int width;
};

// The order here is the order in which the columns are added to the grid. The constructor and
// configureColumns look columns up by these field names and use the result directly, so an entry
// can be removed or renamed only together with its lookups.
const ColumnDef kColumns[] = {
    {"g_sn", "商品编码", 90},     {"g_name", "商品名称", 150},   {"gc_name", "商品类别", 90},
    {"g_jy", "禁用", 40},         {"g_iszp", "赠品", 40},        {"dw_name", "单位", 50},
    {"g_lx", "商品类型", 70},     {"gg_name", "规格型号", 80},   {"color_name", "颜色", 60},
    {"hj_name", "所在库位", 80},  {"g_zdkc", "最低库存", 70},    {"g_kc", "当前库存", 80},
    {"dw_name2", "单位2", 50},    {"fzkc", "单位2库存", 80},     {"g_zhxs", "转换系数", 70},
    {"g_jj", "预设进价", 80},     {"g_sj", "预设售价", 80},      {"g_lsj", "零售价", 80},
    {"g_sj1", "一级价格", 80},    {"g_sj2", "二级价格", 80},     {"g_sj3", "三级价格", 80},
    {"g_sj4", "四级价格", 80},    {"g_sj5", "五级价格", 80},     {"g_gdcbj", "销售成本价", 80},
    {"g_tc", "提成", 60},         {"g_rgf", "人工费", 70},       {"g_sptm", "商品条码", 110},
    {"g_jm", "名称简码", 80},     {"g_sccs", "生产厂商", 100},   {"g_bz", "备注", 120},
};

// Shown whenever a dialog class has no registered form, not just for the imports.
const QString kImportMissing = QStringLiteral("该功能尚未包含在本版本中。");

QString LayoutFolder() { return ProgramPath(QStringLiteral("Layout")); }

}  // namespace

TF_Spxxgl::TF_Spxxgl(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("商品信息管理"));
  auto* split = new QSplitter(this);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 4);
  outer->addWidget(split);

  // Class pane.
  auto* left = new QWidget(split);
  auto* lv = new QVBoxLayout(left);
  lv->setContentsMargins(0, 0, 0, 0);
  auto* cap = new QLabel(QStringLiteral("商品类别"), left);
  cap->setStyleSheet(QStringLiteral("font-weight: bold;"));
  lv->addWidget(cap);
  auto* sh = new QHBoxLayout;
  sh->addWidget(new QLabel(QStringLiteral("类别名称："), left));
  tname = new QLineEdit(left);
  sh->addWidget(tname, 1);
  btnSearch = MakeButton(QStringLiteral("查找"), left);
  sh->addWidget(btnSearch);
  lv->addLayout(sh);
  tree = new TGoodsClassTree(TGoodsClassTree::Variant::List, GoodsListRight(), left);
  lv->addWidget(tree, 1);
  for (const char* hint : {"单击右键,在弹出菜单中选择不同", "菜单项进行类别的添加,删除,修改", "等操作"}) {
    auto* l = new QLabel(QString::fromUtf8(hint), left);
    l->setStyleSheet(QStringLiteral("color: #0050a0;"));
    lv->addWidget(l);
  }

  // Goods pane.
  auto* right = new QWidget(split);
  auto* rv = new QVBoxLayout(right);
  rv->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QHBoxLayout;
  QPushButton* btnAdd2 = MakeButton(QStringLiteral("增加"), right);
  QPushButton* btnModi2 = MakeButton(QStringLiteral("修改"), right);
  QPushButton* btnDele2 = MakeButton(QStringLiteral("删除"), right);
  QPushButton* btnExport2 = MakeButton(QStringLiteral("导出"), right);
  QPushButton* btnImport2 = MakeButton(QStringLiteral("导入"), right);
  auto* btn_Fzdw = new QToolButton(right);
  btn_Fzdw->setText(QStringLiteral("其他导入操作"));
  btn_Fzdw->setPopupMode(QToolButton::InstantPopup);
  importMenu = new QMenu(btn_Fzdw);
  // This action and the shelf import are kept in members because FormActivate shows or hides them
  // according to the session's settings.
  actImportUnits = importMenu->addAction(QStringLiteral("导入辅助单位(&X)"), this,
                                         [this] { openRegistered(QStringLiteral("TF_Spxxgl_ImportFzdw")); });
  importMenu->addAction(QStringLiteral("导入商品单价(&Y)"), this, [this] { openRegistered(QStringLiteral("TF_Spxxgl_ImportDj")); });
  actImportShelves = importMenu->addAction(QStringLiteral("导入商品库位(&Z)"), this,
                                           [this] { openRegistered(QStringLiteral("TF_Spxxgl_ImportKw")); });
  btn_Fzdw->setMenu(importMenu);
  QPushButton* btnExit2 = MakeButton(QStringLiteral("退出"), right);
  for (QWidget* w : std::initializer_list<QWidget*>{btnAdd2, btnModi2, btnDele2, btnExport2, btnImport2, btn_Fzdw, btnExit2})
    bar->addWidget(w);
  bar->addStretch();
  rv->addLayout(bar);
  auto* sb = new QHBoxLayout;
  Label1 = new QLabel(right);
  tkey = new QLineEdit(right);
  tkey->setToolTip(QStringLiteral("可以输入商品编号、商品名称、名称简码进行查询"));
  btnSearch2 = MakeButton(QStringLiteral("查询"), right);
  chkDisp = new QCheckBox(QStringLiteral("显示禁用商品"), right);
  chkPic = new QCheckBox(QStringLiteral("单击显示图片"), right);
  sb->addWidget(Label1);
  sb->addWidget(tkey, 1);
  sb->addWidget(btnSearch2);
  sb->addWidget(chkDisp);
  sb->addWidget(chkPic);
  rv->addLayout(sb);
  grid = new TDataGrid(right);
  for (const ColumnDef& c : kColumns)
    grid->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.caption), c.width);
  grid->columnByField(QStringLiteral("g_sn"))->summary().setKind(SummaryKind::Count);
  grid->columnByField(QStringLiteral("g_sn"))->summary().setPrefix(QStringLiteral("商品合计:"));
  grid->columnByField(QStringLiteral("g_kc"))->summary().setKind(SummaryKind::Sum);
  grid->setFooterVisible(true);
  grid->setToolTip(QStringLiteral("在右键菜单中禁用商品信息，打印商品信息"));
  grid->setMultiSelect(true);
  // Names the layout that FormActivate later restores with loadLayout.
  grid->setLayoutName(QStringLiteral("spxxgl"), LayoutFolder());
  rv->addWidget(grid, 1);
  // The preview is a child of the dialog and belongs to no layout, so it can float above the grid;
  // placePreview positions it by hand. The event filter lets a click on it close it.
  Image_Pic = new QLabel(this);
  Image_Pic->setFixedSize(240, 200);
  Image_Pic->setFrameShape(QFrame::Box);
  Image_Pic->setAlignment(Qt::AlignCenter);
  Image_Pic->setAutoFillBackground(true);
  Image_Pic->hide();
  Image_Pic->installEventFilter(this);
  split->addWidget(left);
  split->addWidget(right);
  split->setStretchFactor(1, 1);
  split->setSizes({220, 1000});

  // Grid menu.
  barPopupMenu2 = new QMenu(this);
  QMenu* m = barPopupMenu2;
  m->addAction(QStringLiteral("增加(&I)"), this, [this] { btnAddClick(); });
  m->addAction(QStringLiteral("修改(&J)"), this, [this] { btnModiClick(); });
  m->addAction(QStringLiteral("删除(&L)"), this, [this] { btnDeleClick(); });
  m->addSeparator();
  m->addAction(QStringLiteral("复制(&M)"), this, [this] { copyClick(); });
  actPaste = m->addAction(QStringLiteral("粘贴(&N)"), this, [this] { pasteClick(); });
  m->addSeparator();
  m->addAction(QStringLiteral("修改类别(&P)"), this, [this] { classChangeClick(); });
  m->addAction(QStringLiteral("批量删除(&Q)"), this, [this] { openRegistered(QStringLiteral("TF_Spxxgl_Dele")); });
  m->addAction(QStringLiteral("修改最低库存(&R)"), this, [this] { openRegistered(QStringLiteral("TF_Spxxgl_Zdkc")); });
  m->addAction(QStringLiteral("商品数据匹配(F)"), this, [this] { matchClick(); });
  m->addSeparator();
  // A checkable action flips its own state before triggered is emitted, so forbidClick reads the
  // wanted state and not the old one.
  actForbid = m->addAction(QStringLiteral("禁用(&S)"));
  actForbid->setCheckable(true);
  connect(actForbid, &QAction::triggered, this, [this] { forbidClick(); });
  m->addAction(QStringLiteral("批量禁用(&T)"), this, [this] { batchForbidClick(); });
  m->addAction(QStringLiteral("修改简码(&U)"), this, [this] { openRegistered(QStringLiteral("TF_Spxxgl_JmModi")); });
  m->addAction(QStringLiteral("批量定义批发价(&W)"), this, [this] { openRegistered(QStringLiteral("TF_Spxxgl_Pfj")); });
  m->addSeparator();
  m->addAction(QStringLiteral("预设进价作为销售成本价(&G)"), this, [this] { saleCostClick(true); });
  m->addAction(QStringLiteral("取消预设进价作为销售成本价(&H)"), this, [this] { saleCostClick(false); });
  m->addSeparator();
  m->addAction(QStringLiteral("打印被选择商品的标价签(&X)"), this, [this] { priceTagsClick(true); });
  m->addAction(QStringLiteral("打印所有商品的标价签(&Y)"), this, [this] { priceTagsClick(false); });
  m->addAction(QStringLiteral("打印商品信息(&Z)"), this, [this] { printListClick(); });
  m->addAction(QStringLiteral("查看图片(&D)"), this, [this] { viewPictureClick(); });
  connect(m, &QMenu::aboutToShow, this, [this] { prepareMenu(); });
  // The grid's right-click menu: these items, then the grid's own layout item.
  grid->onContextMenu = [this](QMenu& menu, int) {
    // The grid shows a menu of its own, so aboutToShow of barPopupMenu2 does not fire here and the
    // states have to be set by hand. The actions are shared, not copied, so both menus show the
    // same state.
    prepareMenu();
    menu.addActions(barPopupMenu2->actions());
  };

  connect(btnAdd2, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnModi2, &QPushButton::clicked, this, [this] { btnModiClick(); });
  connect(btnDele2, &QPushButton::clicked, this, [this] { btnDeleClick(); });
  connect(btnExport2, &QPushButton::clicked, this, [this] { exportClick(); });
  connect(btnImport2, &QPushButton::clicked, this, [this] { openRegistered(QStringLiteral("TF_Spxxgl_Import")); });
  connect(btnExit2, &QPushButton::clicked, this, [this] { reject(); });
  connect(btnSearch2, &QPushButton::clicked, this, [this] {
    if (!enterMode()) tkeyChange();
  });
  // textEdited fires for typing only, so putting the cleaned text back with setText does not call
  // this handler again. tkeyChange then reads the cleaned text from the field.
  connect(tkey, &QLineEdit::textEdited, this, [this](const QString& t) {
    const QString s = StripSearchChars(t);
    if (s != t) tkey->setText(s);
    if (!enterMode()) tkeyChange();
  });
  connect(tkey, &QLineEdit::returnPressed, this, [this] {
    if (enterMode()) tkeyEnter();
  });
  connect(tname, &QLineEdit::textEdited, this, [this](const QString& t) {
    const QString s = StripSearchChars(t);
    if (s != t) tname->setText(s);
    tnameKeyPress(s);
  });
  connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
  connect(chkDisp, &QCheckBox::clicked, this, [this] { loadGoods(); });
  // Ticking the box does not show a picture at once; that happens at the next change of the
  // current row, through rowClick.
  connect(chkPic, &QCheckBox::clicked, this, [this] { Image_Pic->hide(); });
  tree->onSelected = [this] { classClick(); };
  tree->onRenamed = [this] { loadGoods(); };
  grid->onDoubleClick = [this](int) { btnModiClick(); };
  grid->onCurrentRowChanged = [this](int r) { rowClick(r); };
  connect(grid->header(), &QHeaderView::sectionClicked, this, [this](int) { sortChanged(); });
  resize(1240, 680);
}

// Decides between two ways of working. When on, the search text and class go into the statement
// and typing alone does nothing until Enter or the search button. When off, all goods are loaded
// and each keystroke or class click filters them in memory. Handlers ask again each time, so a
// changed setting takes effect without rebuilding the window.
bool TF_Spxxgl::enterMode() const { return IsTrueText(Session().EnterStartsSearch); }

// Each show resets the window completely, so a search text, class or copied goods item from an
// earlier showing does not carry over.
void TF_Spxxgl::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TF_Spxxgl::FormActivate() {
  ApplyFormFont(this);
  typedText.clear();
  copiedId = 0;
  pasteAllowed = false;
  tkey->clear();
  Image_Pic->hide();
  chkPic->setChecked(false);
  grid->loadLayout();
  Label1->setText(enterMode() ? QStringLiteral("输入商品相关信息,回车查询(F6)：")
                              : QStringLiteral("输入商品相关信息查询商品(F6)："));
  actImportUnits->setVisible(IsTrueText(Session().ExtraUnitsEnabled));
  actImportShelves->setVisible(IsTrueText(Session().ShelfInfoEnabled));
  grid->setFilter({});
  // Runs after loadLayout, so the session's rights and switches decide last on the columns they
  // govern, and before loadGoods, which requests the fields of the visible columns.
  configureColumns();
  // The tree's selection during activation is not a click: the goods load once, below.
  activating_ = true;
  tree->reload();
  tree->expandAndSelectRoot();
  activating_ = false;
  classSn.clear();
  loadGoods();
}

void TF_Spxxgl::configureColumns() {
  const TSessionState& s = Session();
  for (const char* f : {"g_jj", "g_sj", "g_lsj", "g_sj1", "g_sj2", "g_sj3", "g_sj4", "g_sj5", "g_rgf", "g_tc"})
    FormatMoneyColumn(*grid->columnByField(QString::fromLatin1(f)));
  for (const char* f : {"g_zdkc", "g_kc", "fzkc"}) FormatQtyColumn(*grid->columnByField(QString::fromLatin1(f)));
  FormatQtySummary(grid->columnByField(QStringLiteral("g_kc"))->summary());
  // The columns for extra units, prices, shelf and labour cost are set both ways, on as well as
  // off, so that one hidden under an earlier setting comes back when the setting changes.
  auto show = [this](const char* f, bool on) { grid->columnByField(QString::fromLatin1(f))->setVisible(on); };
  show("g_kc", true);
  const bool second = IsTrueText(s.ShowFirstExtraUnitQty);
  show("dw_name2", second);
  show("fzkc", second);
  show("g_zhxs", second);
  show("g_jj", s.CanSeeCostPrice);
  show("g_sj", s.CanSeeSalePrice);
  // Needs both rights, since this flag ties the purchase price to the cost of a sale.
  show("g_gdcbj", s.CanSeeCostPrice && s.CanSeeSalePrice);
  show("g_lsj", IsTrueText(s.RetailPriceEnabled));
  for (const char* f : {"g_sj1", "g_sj2", "g_sj3", "g_sj4", "g_sj5"}) show(f, IsTrueText(s.GradePricesEnabled));
  show("hj_name", IsTrueText(s.ShelfInfoEnabled));
  show("g_rgf", IsTrueText(s.LabourCostEnabled));
}

// Reads the list afresh and hands it to the grid. The current row is not kept; callers that want
// it back remember the code first and call locate afterwards.
void TF_Spxxgl::loadGoods() {
  GoodsListFilter f;
  f.showForbidden = chkDisp->isChecked();
  // Search text and class reach the statement only in Enter mode. Otherwise the filter has to be
  // able to widen again without a new read, so the load must not be narrowed.
  if (enterMode()) {
    f.search = tkey->text();
    f.classSn = classSn;
  }
  for (const TGridColumn* c : grid->visibleColumns()) f.fields << c->fieldName();
  // A column missing from GoodsListSortFields is left out of the statement's order, so only field
  // names known to the list reach it. The comparison ignores case and the name is passed on in
  // lower case.
  if (!grid->sortField().isEmpty() && GoodsListSortFields().contains(grid->sortField(), Qt::CaseInsensitive)) {
    f.sortField = grid->sortField().toLower();
    f.descending = grid->sortOrder() == Qt::DescendingOrder;
  }
  // Only the shown columns are read, into a compact store the grid reads in place: a cell
  // is made into a value when it is painted, summed or filtered, not for every row on Enter.
  const std::shared_ptr<TCompactRowsSource> source = LoadGoodsListSource(f);
  // Typing filters the loaded rows by these fields on every keystroke.
  if (!enterMode())
    for (const char* field : {"g_jm", "g_name", "g_sn", "gg_name", "g_sptm", "color_name", "gc_sn"})
      source->makeTexts(QString::fromLatin1(field));
  grid->setSource(source);
  // Records whether the loaded rows cover every class and search text. classClick relies on it to
  // choose between filtering and reading again. Outside Enter mode it is always true, as neither
  // value was set above.
  holdsAll = f.search.trimmed().isEmpty() && f.classSn.isEmpty();
  // In Enter mode the statement has already applied search and class, so a filter left from before
  // is removed. Otherwise the new rows must be filtered again by what is typed and selected.
  if (enterMode()) grid->setFilter({});
  else applyFilter();
}

void TF_Spxxgl::applyFilter() {
  if (typedText.trimmed().isEmpty() && classSn.isEmpty()) {
    grid->setFilter({});
    return;
  }
  const QString t = typedText.trimmed();
  const QString cls = classSn;
  // The column positions are looked up once here, not for each row on each keystroke. They belong
  // to the rows now in the grid, which is why loadGoods calls applyFilter again after setSource.
  const int cJm = grid->fieldIndex(QStringLiteral("g_jm")), cName = grid->fieldIndex(QStringLiteral("g_name")),
            cSn = grid->fieldIndex(QStringLiteral("g_sn")), cGg = grid->fieldIndex(QStringLiteral("gg_name")),
            cTm = grid->fieldIndex(QStringLiteral("g_sptm")), cColor = grid->fieldIndex(QStringLiteral("color_name")),
            cClass = grid->fieldIndex(QStringLiteral("gc_sn"));
  grid->setFilter([this, t, cls, cJm, cName, cSn, cGg, cTm, cColor, cClass](int r) {
    // Comparing the start of the code includes subclasses: with class "01" selected, goods in "01"
    // and in "0102" pass, while goods in "02" do not.
    if (!cls.isEmpty() && !grid->value(r, cClass).toString().startsWith(cls)) return false;
    return GoodsRowMatches(t, grid->value(r, cJm).toString(), grid->value(r, cName).toString(),
                           grid->value(r, cSn).toString(), grid->value(r, cGg).toString(),
                           grid->value(r, cTm).toString(), grid->value(r, cColor).toString());
  });
}

// Picking a class drops the search text, so the two do not combine here. In Enter mode the first
// class picked from a full list is only a filter. Once a load has been narrowed to a search or
// class, holdsAll is false and the next class has to be read from the database.
void TF_Spxxgl::classClick() {
  if (activating_) return;
  tkey->clear();
  typedText.clear();
  classSn = tree->currentSn();
  if (enterMode() && !holdsAll) {
    grid->setFilter({});
    loadGoods();
  } else {
    // Every goods item is loaded already: the class only narrows what is shown.
    applyFilter();
    }
}

void TF_Spxxgl::tkeyChange() {
  typedText = tkey->text();
  applyFilter();
}

// A search with Enter covers all classes, so the class is cleared even though the tree may still
// have one selected. With an empty search text this loads the complete list again.
void TF_Spxxgl::tkeyEnter() {
  grid->setFilter({});
  classSn.clear();
  loadGoods();
}

void TF_Spxxgl::tnameKeyPress(const QString& typed) {
  // A key of 0 means no class was found. While typing, the tree then stays where it is; the search
  // button goes back to the root instead.
  const int key = FindGoodsClass(typed, true);
  if (key) tree->selectKey(key);
}

void TF_Spxxgl::btnSearchClick() {
  const int key = FindGoodsClass(tname->text(), false);
  if (key) tree->selectKey(key);
  else tree->expandAndSelectRoot();
}

void TF_Spxxgl::sortChanged() {
  // The grid has sorted what it holds; the statement runs again in that order.
  const QString sn = currentSn();
  loadGoods();
  locate(sn);
}

QString TF_Spxxgl::currentSn() const {
  const int r = grid->currentRow();
  return r < 0 ? QString() : grid->value(r, QStringLiteral("g_sn")).toString();
}

QList<qint64> TF_Spxxgl::selectedIds() const {
  QList<qint64> ids;
  for (int r : grid->selectedRows()) ids << grid->value(r, QStringLiteral("id")).toLongLong();
  // With nothing selected, the current row stands in, so the batch commands also work on a single
  // goods item. The result is empty only when there is no current row either.
  if (ids.isEmpty() && grid->currentRow() >= 0) ids << grid->value(grid->currentRow(), QStringLiteral("id")).toLongLong();
  return ids;
}

// Searches the rows the filter lets through, not everything loaded. If the code is not among them,
// the current row is left as it is.
void TF_Spxxgl::locate(const QString& sn) {
  if (sn.isEmpty()) return;
  const int col = grid->fieldIndex(QStringLiteral("g_sn"));
  for (int r : grid->shownRows())
    if (grid->value(r, col).toString() == sn) {
      grid->setCurrentRow(r);
      return;
    }
}

void TF_Spxxgl::btnAddClick() {
  // Without any row in tzb_ckxx the entry does not open, and the operator is told to set up a
  // warehouse first.
  if (QueryScalar(QStringLiteral("select 1 from tzb_ckxx limit 1")).isEmpty())
    return ShowInfo(QStringLiteral("请先添加仓库信息！"));
  Session().DocFormKind = QStringLiteral("spxxgl");
  RunGoodsEntry(this);
  Session().DocFormKind.clear();
  tree->reload();
  loadGoods();
}

void TF_Spxxgl::btnModiClick() {
  const QString sn = currentSn();
  if (sn.isEmpty()) return;
  Session().DocFormKind = QStringLiteral("spxxgl");
  // The editor reads EditMode in its constructor, so it must be set before dlg is created.
  Session().EditMode = sn;
  {
    TF_Spxxgl_Modi dlg(this);
    RunModal(&dlg);
  }
  tree->reload();
  loadGoods();
  // Looks for the code as it was before the edit. If the edit changed the code, no row matches and
  // nothing is selected here.
  locate(sn);
  Session().EditMode.clear();
  Session().DocFormKind.clear();
}

void TF_Spxxgl::btnDeleClick() {
  const QString sn = currentSn();
  if (sn.isEmpty()) return;
  // Asked before the question, so the operator is not made to confirm a deletion that would be
  // refused anyway.
  const QString refusal = GoodsDeleteRefusal(sn);
  if (!refusal.isEmpty()) return ShowInfo(refusal);
  if (!AskYesNo(QStringLiteral("您确定要删除该商品信息吗！"))) return;
  try {
    DeleteGoods(sn);
  } catch (const AppError& e) {
    ShowInfo(e.message());
  }
  // Reloads after a failure too, so the grid shows what the database really holds.
  loadGoods();
}

void TF_Spxxgl::copyClick() {
  if (grid->currentRow() < 0) return;
  // Only the id is remembered. The fields are not copied at this point, so nothing typed or
  // changed in the grid is frozen with it.
  copiedId = grid->value(grid->currentRow(), QStringLiteral("id")).toLongLong();
  pasteAllowed = true;
}

void TF_Spxxgl::pasteClick() {
  if (!pasteAllowed) return;
  // The id travels to the entry dialog as text in CallerModule and is cleared right afterwards, so
  // that a later plain add does not start as a copy. One copy allows one paste, even when the
  // entry is cancelled.
  Session().CallerModule = QString::number(copiedId);
  btnAddClick();
  Session().CallerModule.clear();
  pasteAllowed = false;
}

void TF_Spxxgl::prepareMenu() {
  actPaste->setEnabled(pasteAllowed);
  // A filled g_jy means the goods item is forbidden, so the tick shows the present state and a
  // click asks for the opposite. For example, an empty g_jy gives no tick, and clicking then
  // forbids the item.
  if (grid->currentRow() >= 0) actForbid->setChecked(!grid->value(grid->currentRow(), QStringLiteral("g_jy")).toString().isEmpty());
}

void TF_Spxxgl::forbidClick() {
  const QString sn = currentSn();
  if (sn.isEmpty()) return;
  SetGoodsForbidden(sn, actForbid->isChecked());
  if (chkDisp->isChecked()) loadGoods();
  else {
    // Forbidden goods are shown so that the row just changed stays in the list for locate to find.
    // setChecked does not emit clicked, so the load has to be called here.
    chkDisp->setChecked(true);
    loadGoods();
  }
  locate(sn);
}

void TF_Spxxgl::batchForbidClick() {
  if (grid->rowCount() == 0) return;
  if (!AskYesNo(QStringLiteral("您的操作将禁用选中的所有商品，\r\n\r\n已禁用的商品将会解除禁用。\r\n\r\n确认吗？"))) return;
  // Each goods item is flipped on its own: a selection with one forbidden and one active item ends
  // with the two swapped.
  FlipGoodsForbidden(selectedIds());
  if (!chkDisp->isChecked()) chkDisp->setChecked(true);
  loadGoods();
}

void TF_Spxxgl::classChangeClick() {
  const QList<qint64> ids = selectedIds();
  if (ids.isEmpty()) return;
  // PickedGoodsSn is used in both directions. While the dialog is being created it holds the
  // number of goods; it is then emptied, and after the dialog has run it holds the chosen class
  // code. Emptying it in between matters, because a cancelled dialog would otherwise leave the
  // count to be taken as a class code.
  Session().PickedGoodsSn = QString::number(ids.size());
  QDialog* dlg = CreateRegisteredForm(QStringLiteral("TF_Spxxgl_Class"), this);
  if (!dlg) {
    Session().PickedGoodsSn.clear();
    return ShowInfo(kImportMissing);
  }
  Session().PickedGoodsSn.clear();
  RunModal(dlg);
  delete dlg;
  const QString code = Session().PickedGoodsSn;
  if (!code.isEmpty()) ChangeGoodsClass(ids, code);
  Session().PickedGoodsSn.clear();
  loadGoods();
}

void TF_Spxxgl::matchClick() {
  if (!AskYesNo(QStringLiteral("您的操作将同步商品类别与商品信息不匹配的问题，确定同步吗？"))) return;
  MatchGoodsClasses();
  loadGoods();
  ShowInfo(QStringLiteral("同步完成！"));
}

void TF_Spxxgl::saleCostClick(bool on) {
  if (!AskYesNo(on ? QStringLiteral("您的操作将选中的商品预设进价作为销售成本价，确定修改吗？")
                   : QStringLiteral("您的操作将取消选中的商品预设进价作为销售成本价，确定修改吗？")))
    return;
  // The function returns a count, and that count is what the closing message reports.
  const int n = SetSaleCostFlag(selectedIds(), on);
  loadGoods();
  ShowInfo((on ? QStringLiteral("成功设置：") : QStringLiteral("成功取消：")) + QString::number(n) +
           QStringLiteral("  个商品预设进价作为销售成本价。"));
}

void TF_Spxxgl::priceTagsClick(bool selectedOnly) {
  if (grid->rowCount() == 0) return;
  // Selected tags go by id. The other choice queries by search text, tree class and the forbidden
  // box, so it does not depend on which rows the grid has loaded.
  GoodsListRows rows = selectedOnly ? PriceTagRowsSelected(selectedIds())
                                    : PriceTagRowsAll(tkey->text(), tree->currentSn(), chkDisp->isChecked());
  try {
    TReport report;
    LoadReportTemplate(report, QStringLiteral("goodsprice"));
    report.setDataset(kPrintDataset, rows.fields, std::move(rows.rows));
    ShowReport(report, this);
  } catch (const AppError& e) {
    ShowInfo(e.message());
  }
}

void TF_Spxxgl::printListClick() {
  if (grid->rowCount() == 0) return;
  std::vector<QVariantList> rows;
  // Prints the rows that pass the current filter, in the order shown. Values are added in the
  // order of grid->fields(), because the same list names the dataset's fields below.
  for (int r : grid->shownRows()) {
    QVariantList row;
    for (int c = 0; c < grid->fields().size(); ++c) row << grid->value(r, c);
    rows.push_back(std::move(row));
  }
  try {
    TReport report;
    LoadReportTemplate(report, QStringLiteral("spxxgl"));
    for (const auto& [name, value] : GoodsListReportVariables(tree->currentName())) report.setVariable(name, value);
    report.setDataset(QStringLiteral("frxDB_Goods"), grid->fields(), std::move(rows));
    ShowReport(report, this);
  } catch (const AppError& e) {
    ShowInfo(e.message());
  }
}

void TF_Spxxgl::rowClick(int row) {
  if (!chkPic->isChecked() || row < 0) return;
  const QString path = GoodsPictureFile(grid->value(row, QStringLiteral("g_sn")).toString());
  QImageReader reader(path);
  // A missing or unreadable file gives a null image, just like a code without a picture name. Both
  // hide the preview, so the picture of the previous row does not stay beside the new one.
  const QImage img = path.isEmpty() ? QImage() : reader.read();
  if (img.isNull()) {
    Image_Pic->hide();
    return;
  }
  Image_Pic->setPixmap(QPixmap::fromImage(img.scaled(Image_Pic->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  placePreview();
  Image_Pic->raise();
  Image_Pic->show();
}

void TF_Spxxgl::placePreview() {
  // At the initial size of 1240 by 680 the preview goes to 637, 390 and, being 240 by 200, ends at
  // 877, 590. At a height of 650 or less it takes a fixed place instead.
  if (height() > 650) Image_Pic->move(width() - 603, height() - 290);
  else Image_Pic->move(382, 309);
}

void TF_Spxxgl::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  placePreview();
}

void TF_Spxxgl::viewPictureClick() {
  const QString sn = currentSn();
  if (sn.isEmpty()) return;
  // The picture dialog gets its file name through the session, so the name is set before the
  // dialog is created and cleared once it has closed.
  Session().DialogArgument = sn + QStringLiteral(".jpg");
  TF_Spxxgl_Pic2 dlg(this);
  dlg.FormActivate();
  RunModal(&dlg);
  Session().DialogArgument.clear();
}

void TF_Spxxgl::exportClick() {
  if (grid->rowCount() == 0) return;
  const QString path = ChooseXlsxFile();
  // An empty path means no file was chosen, and the export ends without a message.
  if (path.isEmpty()) return;
  try {
    ExportGridToXlsx(*grid, path);
  } catch (const AppError& e) {
    ShowInfo(e.message());
  }
}

void TF_Spxxgl::openRegistered(const QString& formClass) {
  QDialog* dlg = CreateRegisteredForm(formClass, this);
  if (!dlg) return ShowInfo(kImportMissing);
  // Remembered before the dialog runs, since the reload afterwards replaces the rows.
  const QString sn = currentSn();
  RunModal(dlg);
  delete dlg;
  loadGoods();
  locate(sn);  // back on the goods the dialog worked on, when it is still there
}

void TF_Spxxgl::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F6) return tkey->setFocus();
  if (e->key() == Qt::Key_Escape) return reject();
  QDialog::keyPressEvent(e);
}

bool TF_Spxxgl::eventFilter(QObject* o, QEvent* e) {
  // The click is still passed on to the base class; the filter only hides the preview.
  if (o == Image_Pic && e->type() == QEvent::MouseButtonPress) Image_Pic->hide();
  return QDialog::eventFilter(o, e);
}

void TF_Spxxgl::done(int r) {
  // Accepting, rejecting and closing the window all end here, so the loaded rows are released each
  // time. The next show reads them again through FormActivate.
  grid->clearData();
  QDialog::done(r);
}

void RegisterGoodsListForm() {
  // The registry creates the window by this name, with the caller's widget as its parent.
  RegisterForm(QStringLiteral("TF_Spxxgl"), [](QWidget* o) -> QDialog* { return new TF_Spxxgl(o); });
}
