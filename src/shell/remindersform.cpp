// Today's reminders (TF_Sjtx) and the goods reminder dialogs (TF_Sjtxgl_Add, TF_Sjtxgl_Modi).
#include "forms/datemenu.h"
#include "shell/remindersform.h"

#include <cmath>

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/gridquery.h"
#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"
#include "print/gridprint.h"
#include "shell/viewloglogic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds and runs the reminders window and the dialog that adds or edits one goods reminder. The
// window's constructor lays out five pages without data; showing the window runs FormActivate,
// which fills the boxes, runs the searches, writes the counts at the foot and picks the opening
// page. A search fills a TQuery and moves it into the page's grid. loading_ mutes the box and tab
// signals while code, not the user, changes them. The customer or goods picked in a drop-down
// panel travels through Session(), so it must be stored there before the search or save that reads
// it.
struct TCol {
  const char* field;
  const char* caption;
  int width;
};

// Captions are converted as UTF-8 because they are Chinese literals; field names are plain
// Latin-1. countField, when given, must be one of the fields in cols, since its column is looked
// up and used directly. Without it the grid gets no row count and its footer is not switched on
// here.
TDataGrid* MakeGrid(QWidget* parent, std::initializer_list<TCol> cols, const char* countField = nullptr) {
  auto* g = new TDataGrid(parent);
  for (const TCol& c : cols) g->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.caption), c.width);
  if (countField) {
    TGridColumn* c = g->columnByField(QString::fromLatin1(countField));
    c->summary().setKind(SummaryKind::Count);
    c->summary().setPrefix(QStringLiteral("记录数："));
    g->setFooterVisible(true);
  }
  return g;
}

// Shared by the three warehouse pages, whose search functions have the same signature. The query
// is a local that is moved into the grid, so it must not be used after that call.
void Show(TDataGrid* grid, void (*search)(TQuery&, const QString&, const QString&), const QString& ck, const QString& key) {
  TQuery q;
  search(q, ck, key);
  ShowQueryInGrid(grid, std::move(q));
}

QString Count(const TDataGrid* g) { return QString::number(g->rowCount()) + QStringLiteral(" 条"); }

}  // namespace

// Creates widgets and connections but loads no rows; FormActivate does that on show. Many widgets
// start with the dialog as parent and are moved to their page when they are added to a layout that
// belongs to it.
TF_Sjtx::TF_Sjtx(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("今日事件提醒"));
  resize(974, 568);
  auto* v = new QVBoxLayout(this);
  cxPage = new QTabWidget(this);
  v->addWidget(cxPage, 1);

  // Adds a tab with the button bar on top and the filter line below it, and hands both back
  // through the reference parameters. The caller adds the grid to the returned layout, which
  // places it under the two bars.
  auto page = [this](const QString& caption, QWidget*& tab, QHBoxLayout*& filter, QHBoxLayout*& buttons) {
    tab = new QWidget(cxPage);
    auto* l = new QVBoxLayout(tab);
    filter = new QHBoxLayout;
    buttons = new QHBoxLayout;
    l->addLayout(buttons);
    l->addLayout(filter);
    cxPage->addTab(tab, caption);
    return l;
  };
  auto button = [this](QHBoxLayout* bar, const QString& text, auto handler) {
    QPushButton* b = MakeButton(text, this);
    bar->addWidget(b);
    connect(b, &QPushButton::clicked, this, handler);
    return b;
  };
  auto standardButtons = [&](QHBoxLayout* bar) {
    button(bar, QStringLiteral("导出"), [this] { btn_Export1Click(); });
    button(bar, QStringLiteral("打印"), [this] { printClick(); });
    button(bar, QStringLiteral("退出"), [this] { close(); });
    bar->addStretch();
  };
  // These two are reused for the pages: a page() call points them at the new tab's bars. Controls
  // for a page must therefore be added before the next page() or warehousePage() call, or they
  // land on the wrong tab.
  QHBoxLayout *f, *b;

  // 商品事件提醒
  QVBoxLayout* l2 = page(QStringLiteral("商品事件提醒"), cxTab2, f, b);
  button(b, QStringLiteral("增加"), [this] { btn_AddClick(); });
  button(b, QStringLiteral("修改"), [this] { btnModi2Click(); });
  button(b, QStringLiteral("删除"), [this] { btn_DeleClick(); });
  standardButtons(b);
  f->addWidget(new QLabel(QStringLiteral("提醒时间："), this));
  tdate21 = new TDateEdit(this);
  tdate22 = new TDateEdit(this);
  f->addWidget(tdate21);
  f->addWidget(new QLabel(QStringLiteral("至"), this));
  f->addWidget(tdate22);
  auto* btnMenu1 = new QToolButton(this);
  btnMenu1->setText(QStringLiteral("▼"));
  // The menu passes the index of the chosen item to periodClick, which turns it into a date range
  // and searches.
  btnMenu1->setMenu(BuildDateMenu(this, [this](int i) { periodClick(i); }));
  btnMenu1->setPopupMode(QToolButton::InstantPopup);
  f->addWidget(btnMenu1);
  f->addWidget(new QLabel(QStringLiteral("输入商品或事件信息进行查询："), this));
  tname2 = new QLineEdit(this);
  DropOddCharacters(tname2);
  f->addWidget(tname2);
  button(f, QStringLiteral("查询(F2)"), [this] { btnSearch2Click(); });
  grid2 = MakeGrid(this, {{"g_sn", "商品编号", 90}, {"g_name", "商品名称", 150}, {"dw_name", "单位", 50},
                          {"gg_name", "规格型号", 80}, {"color_name", "颜色", 60}, {"tx_sj", "提醒时间", 100},
                          {"dx_name", "提醒对象", 80}, {"tx_note", "提醒内容", 250}},
                   "g_sn");
  // The grid's double click and context menu call the same handlers as the buttons, so a change to
  // a handler reaches all three ways in.
  grid2->onDoubleClick = [this](int) { btnModi2Click(); };
  grid2->onContextMenu = [this](QMenu& m, int) {
    m.addAction(QStringLiteral("增加(&W)"), this, [this] { btn_AddClick(); });
    m.addAction(QStringLiteral("修改(&X)"), this, [this] { btnModi2Click(); });
    m.addAction(QStringLiteral("删除(&Y)"), this, [this] { btn_DeleClick(); });
    m.addAction(QStringLiteral("导出到Excel(&E)"), this, [this] { btn_Export1Click(); });
    m.addAction(QStringLiteral("打印(&Z)"), this, [this] { printClick(); });
  };
  l2->addWidget(grid2, 1);

  auto exportPrintMenu = [this](TDataGrid* g) {
    g->onContextMenu = [this](QMenu& m, int) {
      m.addAction(QStringLiteral("导出到Excel(&E)"), this, [this] { btn_Export1Click(); });
      m.addAction(QStringLiteral("打印(&Z)"), this, [this] { printClick(); });
    };
  };
  // Builds the common part of the stock, material and purchase pages. The search is passed as a
  // member pointer and runs from the button, from Enter in the key box and from a change of
  // warehouse.
  auto warehousePage = [&](const QString& caption, QWidget*& tab, QComboBox*& box, const QString& boxLabel,
                           QLineEdit*& keyBox, const QString& keyLabel, void (TF_Sjtx::*search)()) {
    QVBoxLayout* l = page(caption, tab, f, b);
    standardButtons(b);
    f->addWidget(new QLabel(boxLabel, this));
    box = new QComboBox(this);
    f->addWidget(box);
    f->addWidget(new QLabel(keyLabel, this));
    keyBox = new QLineEdit(this);
    DropOddCharacters(keyBox);
    f->addWidget(keyBox);
    button(f, QStringLiteral("查询(F2)"), [this, search] { (this->*search)(); });
    connect(keyBox, &QLineEdit::returnPressed, this, [this, search] { (this->*search)(); });
    // FormActivate refills the box, which fires this signal too; without the loading_ test the
    // page would be searched in the middle of loading and then again by FormActivate itself.
    connect(box, &QComboBox::currentIndexChanged, this, [this, search] {
      if (!loading_) (this->*search)();
    });
    f->addStretch();
    return l;
  };
  warehousePage(QStringLiteral("商品库存量报警"), cxTab3, comCk, QStringLiteral("当前仓库："), tkey,
                QStringLiteral("输入商品相关信息进行查询："), &TF_Sjtx::btnSearch3Click)
      ->addWidget(grid3 = MakeGrid(this, {{"g_sn", "商品编号", 90}, {"g_name", "商品名称", 150}, {"dw_name", "单位", 50},
                                          {"gg_name", "规格型号", 80}, {"color_name", "颜色", 60},
                                          {"kcsl", "当前库存", 80}, {"g_zdkc", "最低库存", 80}},
                                   "g_sn"),
                  1);
  // Replaces the general prefix that MakeGrid gave this column; the summary still counts rows.
  grid3->columnByField(QStringLiteral("g_sn"))->summary().setPrefix(QStringLiteral("商品合计："));
  exportPrintMenu(grid3);
  warehousePage(QStringLiteral("配料存量提醒"), cxTab4, comCk4, QStringLiteral("仓库："), tKey4,
                QStringLiteral("商品名称/编号："), &TF_Sjtx::btnSearch4Click)
      ->addWidget(grid4 = MakeGrid(this, {{"g_sn", "商品编号", 90}, {"g_name", "商品名称", 150}, {"dw_name", "单位", 50},
                                          {"gg_name", "规格型号", 80}, {"color_name", "颜色", 60},
                                          {"ck_name", "所在仓库", 90}, {"kc_sl", "库存数量", 80},
                                          {"plsl", "需求数量", 80}, {"bcsl", "需补充数量", 80}},
                                   "g_sn"),
                  1);
  tKey4->setPlaceholderText(QStringLiteral("回车键开始查询"));
  grid4->setToolTip(QStringLiteral("红色代表当前库存小于最低库存"));
  warehousePage(QStringLiteral("采购计划提醒"), cxTab5, comCk5, QStringLiteral("仓库："), tKey5,
                QStringLiteral("商品名称/编号："), &TF_Sjtx::btnSearch5Click)
      ->addWidget(grid5 = MakeGrid(this, {{"g_sn", "商品编号", 90}, {"g_name", "商品名称", 150}, {"dw_name", "单位", 50},
                                          {"gg_name", "规格型号", 80}, {"color_name", "颜色", 60},
                                          {"jh_sl", "进货数量", 70}, {"jh_rksl", "到货数量", 70}, {"wdsl", "未到货", 70},
                                          {"ck_name", "入库仓库", 90}, {"t_scrq", "到货日期", 90},
                                          {"j_jhrq", "开单日期", 90}, {"j_sn", "单据号", 110}},
                                   "g_sn"),
                  1);
  grid5->setToolTip(QStringLiteral("红色代表当前库存小于最低库存"));
  // The field list is the union of both grids' quantity columns, so the lookup finds nothing for
  // some pairs, such as jh_sl in grid4, and the test skips them.
  for (TDataGrid* g : {grid4, grid5})
    for (const char* c : {"kc_sl", "plsl", "bcsl", "jh_sl", "jh_rksl", "wdsl"})
      if (TGridColumn* col = g->columnByField(QString::fromLatin1(c))) {
        FormatQtyColumn(*col);
        col->summary().setKind(SummaryKind::Sum);
        FormatQtySummary(col->summary());
      }
  exportPrintMenu(grid4);
  exportPrintMenu(grid5);
  // What is needed stands out in red, what is to be supplied or has arrived in blue.
  const auto nonZero = [](const QVariant& v) { return std::abs(v.toDouble()) > 1e-9; };
  // A row with plsl 12 and bcsl 4 shows 12 in red and 4 in blue; with bcsl 0 the second cell gets
  // no colour. An invalid QColor stands for no special colour.
  grid4->cellTextColor = [nonZero](int, const QString& field, const QVariant& v) -> QColor {
    if (!nonZero(v)) return {};
    if (field == QLatin1String("plsl")) return Qt::red;
    if (field == QLatin1String("bcsl")) return Qt::blue;
    return {};
  };
  grid5->cellTextColor = [nonZero](int, const QString& field, const QVariant& v) -> QColor {
    if (!nonZero(v)) return {};
    if (field == QLatin1String("jh_rksl")) return Qt::blue;
    if (field == QLatin1String("wdsl")) return Qt::red;
    return {};
  };

  // 我方收款提醒
  QVBoxLayout* l1 = page(QStringLiteral("我方收款提醒"), cxTab1, f, b);
  // This page gets its own buttons instead of standardButtons because it has no print button;
  // printClick has no branch for it either.
  button(b, QStringLiteral("导出"), [this] { btn_Export1Click(); });
  button(b, QStringLiteral("退出"), [this] { close(); });
  b->addStretch();
  f->addWidget(new QLabel(QStringLiteral("客户名称："), this));
  tKhName = new QLineEdit(this);
  tKhName->setPlaceholderText(QStringLiteral("回车键开始查询"));
  f->addWidget(tKhName);
  auto* btnGhsSele = new QToolButton(this);
  btnGhsSele->setText(QStringLiteral("…"));
  f->addWidget(btnGhsSele);
  button(f, QStringLiteral("查询(F2)"), [this] { btnSearch1Click(); });
  f->addStretch();
  grid1 = MakeGrid(this, {{"kh_name", "客户名称", 150}, {"gl_djh", "单据号", 110}, {"k_rq", "开单日期", 90},
                          {"k_ljje", "欠款金额", 90}, {"k_fkfs", "收款方式", 80}, {"u_name", "经办人", 70},
                          {"k_djtxt", "单据类型", 80}, {"k_note", "备注", 150}},
                   "kh_name");
  grid1->columnByField(QStringLiteral("k_ljje"))->summary().setKind(SummaryKind::Sum);
  l1->addWidget(grid1, 1);
  // The customer picker is a panel inside the page rather than a window of its own. It stays
  // hidden until the user types a name or presses the "…" button.
  RzPanel_Kh = new QFrame(this);
  RzPanel_Kh->setFrameShape(QFrame::Panel);
  auto* kl = new QVBoxLayout(RzPanel_Kh);
  kl->addWidget(new QCheckBox(QStringLiteral("查询全部客户"), RzPanel_Kh));
  gridKh = MakeGrid(RzPanel_Kh, {{"kh_sn", "编号", 70}, {"kh_name", "客户名称", 150}, {"kh_lxr", "联系人", 70},
                                 {"kh_tele", "联系电话", 90}, {"kh_address", "联系地址", 150}});
  kl->addWidget(gridKh);
  auto* kb = new QHBoxLayout;
  kl->addLayout(kb);
  button(kb, QStringLiteral("确定(F5)"), [this] { btnOK2Click(); });
  button(kb, QStringLiteral("退出(Esc)"), [this] { RzPanel_Kh->hide(); });
  gridKh->onDoubleClick = [this](int) { btnOK2Click(); };
  l1->addWidget(RzPanel_Kh);
  RzPanel_Kh->hide();
  // The filter is dropped first, so the button offers the full customer list even after earlier
  // typing had narrowed it.
  connect(btnGhsSele, &QToolButton::clicked, this, [this] {
    gridKh->setFilter({});
    RzPanel_Kh->show();
  });
  // textEdited fires for typing but not for setText, so btnOK2Click can write the picked name into
  // the box without opening the panel again.
  connect(tKhName, &QLineEdit::textEdited, this, [this] { tKhNameKeyUp(); });
  connect(tKhName, &QLineEdit::returnPressed, this, [this] { btnSearch1Click(); });

  auto* foot = new QHBoxLayout;
  // Pairs a caption with the address of the label member it belongs to, so the loop can create the
  // label and store it in that member for later use by FormActivate.
  for (auto [caption, label] : {std::pair{"欠款提醒：", &qktx}, std::pair{"商品提醒：", &sptx}, std::pair{"库存提醒：", &kctx},
                                std::pair{"配料提醒：", &pltx}, std::pair{"采购提醒：", &cgtx}}) {
    foot->addWidget(new QLabel(QString::fromUtf8(caption), this));
    *label = new QLabel(this);
    foot->addWidget(*label);
  }
  foot->addStretch();
  chkTc = new QCheckBox(QStringLiteral("程序启动时不再弹出本窗口"), this);
  foot->addWidget(chkTc);
  v->addLayout(foot);
  // Connected after the tabs are in place, because adding the first tab already changes the
  // current page and cxPageChange would then touch widgets that do not exist yet.
  connect(cxPage, &QTabWidget::currentChanged, this, [this] {
    if (!loading_) cxPageChange();
  });
}

// Loading happens before the base class handles the event. Since it is tied to showing, a window
// that is hidden and shown again starts with fresh lists and cleared search boxes.
void TF_Sjtx::showEvent(QShowEvent* e) {
  FormActivate();
  QDialog::showEvent(e);
}

void TF_Sjtx::closeEvent(QCloseEvent* e) {
  FormClose();
  QDialog::closeEvent(e);
}

// Gives an empty key for an empty box instead of asking for an item at index -1. The three
// warehouse searches test the count themselves and do not run in that case.
QString TF_Sjtx::warehouseKey(QComboBox* box) const {
  return box->count() == 0 ? QString() : ComboItemKey(box, box->currentIndex());
}

// Order matters here: boxes, keys and dates are set before the searches read them, the searches
// run before the rows are counted, and the counts decide the opening page.
void TF_Sjtx::FormActivate() {
  ApplyFormFont(this);
  closed_ = false;
  // Held until the last line, because filling the boxes, hiding tabs and choosing the page below
  // all emit change signals that would start further searches.
  loading_ = true;
  chkTc->setChecked(RemindersStartBoxTicked());
  const TLookupItems ck = ReminderWarehouseItems();
  for (QComboBox* box : {comCk, comCk4, comCk5}) {
    FillComboItems(box, ck);
    if (box->count()) box->setCurrentIndex(0);
  }
  for (QLineEdit* e : {tname2, tkey, tKey4, tKey5, tKhName}) e->clear();
  TQuery kh;
  // kh_jm is not a column of the picker grid but must stay in the query, because tKhNameKeyUp
  // filters by it.
  OpenQuery(kh, QStringLiteral("select kh_sn, kh_name, kh_lxr, kh_tele, kh_address, kh_jm from tzb_khxx "
                               "where ifnull(kh_forbid,0)=0 order by id"));
  ShowQueryInGrid(gridKh, std::move(kh));
  tdate21->setDate(today);
  tdate22->setDate(today);
  btnSearch2Click();
  btnSearch3Click();
  const bool production = IsTrueText(Session().ProductionPlanEnabled);
  cxPage->setTabVisible(cxPage->indexOf(cxTab4), production);
  cxPage->setTabVisible(cxPage->indexOf(cxTab5), production);
  if (production) {
    btnSearch4Click();
    btnSearch5Click();
  }
  // Without this right the debt page is hidden, its search is not run and its count label stays
  // blank rather than showing zero.
  const bool debts = HasRight(QStringLiteral("wlzk"), 3);
  cxPage->setTabVisible(cxPage->indexOf(cxTab1), debts);
  if (debts) btnSearch1Click();
  for (QLabel* l : {kctx, sptx, pltx, cgtx}) l->setText(QStringLiteral("0 条"));
  qktx->clear();
  TReminderHits hits;
  hits.goods = grid2->rowCount();
  hits.stock = grid3->rowCount();
  hits.production = production;
  // With production planning off the two grids were not searched this time and may hold rows from
  // an earlier show, so their counts are forced to zero instead of being read.
  hits.material = production ? grid4->rowCount() : 0;
  hits.purchase = production ? grid5->rowCount() : 0;
  if (hits.stock) kctx->setText(Count(grid3));
  if (hits.goods) sptx->setText(Count(grid2));
  if (hits.purchase) cgtx->setText(Count(grid5));
  if (hits.material) pltx->setText(Count(grid4));
  if (debts) qktx->setText(Count(grid1));
  // Indexed by ReminderPage, so the order must follow that enum and not the tab numbers: Goods is
  // cxTab2 at 0, Material is cxTab4 at 2, Debt is cxTab1 at 4. A new enum value needs an entry
  // here.
  QWidget* const pages[] = {cxTab2, cxTab3, cxTab4, cxTab5, cxTab1};
  cxPage->setCurrentWidget(pages[int(OpeningPage(hits))]);
  loading_ = false;
}

// closed_ lets the switch be stored once per showing, even if more than one close event arrives;
// FormActivate resets it.
void TF_Sjtx::FormClose() {
  if (closed_) return;
  closed_ = true;
  StoreRemindersStartBox(chkTc->isChecked());
}

// Runs when the user changes tabs. The branches clear the page's search key and search again, so
// returning to such a page shows current rows; the goods page also goes back to today. The
// purchase page has no branch and keeps its key and rows.
void TF_Sjtx::cxPageChange() {
  QWidget* w = cxPage->currentWidget();
  if (w == cxTab1) {
    tKhName->clear();
    btnSearch1Click();
  } else if (w == cxTab2) {
    tdate21->setDate(today);
    tdate22->setDate(today);
    tname2->clear();
    btnSearch2Click();
  } else if (w == cxTab3) {
    loading_ = true;
    tkey->clear();
    btnSearch3Click();
    loading_ = false;
  } else if (w == cxTab4) {
    tKey4->clear();
    btnSearch4Click();
  }
}

// The text in the box decides between all customers and one: blank or "全部客户" passes an empty code.
// Otherwise the code comes from the session, where btnOK2Click stored it, and not from the typed
// name.
void TF_Sjtx::btnSearch1Click() {
  const QString name = tKhName->text().trimmed();
  const bool all = name.isEmpty() || name == QStringLiteral("全部客户");
  TQuery q;
  SearchDebtors(q, all ? QString() : Session().PickedCustomerSn);
  ShowQueryInGrid(grid1, std::move(q));
  // This label follows each debt search, whereas the other four counts at the foot are written in
  // FormActivate and stay as they were when the window was shown.
  qktx->setText(Count(grid1));
}

void TF_Sjtx::btnSearch2Click() {
  TQuery q;
  SearchDueReminders(q, tdate21->date(), tdate22->date(), tname2->text(), today);
  ShowQueryInGrid(grid2, std::move(q));
}

void TF_Sjtx::btnSearch3Click() {
  if (comCk->count()) Show(grid3, &SearchStockAlarms, warehouseKey(comCk), tkey->text());
}
void TF_Sjtx::btnSearch4Click() {
  if (comCk4->count()) Show(grid4, &SearchMaterialShortfalls, warehouseKey(comCk4), tKey4->text());
}
void TF_Sjtx::btnSearch5Click() {
  if (comCk5->count()) Show(grid5, &SearchOpenReceipts, warehouseKey(comCk5), tKey5->text());
}

// Both dates are set before the one search, so the list is not queried for a half-changed period.
void TF_Sjtx::periodClick(int item) {
  if (cxPage->currentWidget() != cxTab2) return;
  const auto [from, to] = QueryDateMenuRange(item, today);
  tdate21->setDate(from);
  tdate22->setDate(to);
  btnSearch2Click();
}

// Id 0 makes the dialog start a new reminder. The list is searched again whether the user saved or
// cancelled, with the dates and key still in the boxes.
void TF_Sjtx::btn_AddClick() {
  TF_Sjtxgl_Add dlg(0, this);
  RunModal(&dlg);
  btnSearch2Click();
}

void TF_Sjtx::btnModi2Click() {
  const int row = grid2->currentRow();
  if (grid2->rowCount() == 0 || row < 0) return;
  // id is not a visible column of grid2; it is read from the query's row, so SearchDueReminders
  // has to keep returning it.
  TF_Sjtxgl_Add dlg(grid2->value(row, QStringLiteral("id")).toLongLong(), this);
  RunModal(&dlg);
  btnSearch2Click();
}

void TF_Sjtx::btn_DeleClick() {
  const int row = grid2->currentRow();
  // Covers an empty list as well as a list with no current row, so the question is not asked when
  // there is nothing to delete.
  if (grid2->rowCount() == 0 || row < 0) return;
  if (!AskYesNo(QStringLiteral("您确定要删除该提醒信息吗！"))) return;
  DeleteReminder(grid2->value(row, QStringLiteral("id")).toLongLong());
  btnSearch2Click();
}

// The last alternative stands for the purchase page, so a further tab would export grid5 until it
// gets its own test here.
TDataGrid* TF_Sjtx::shownGrid() const {
  QWidget* w = cxPage->currentWidget();
  return w == cxTab1 ? grid1 : w == cxTab2 ? grid2 : w == cxTab3 ? grid3 : w == cxTab4 ? grid4 : grid5;
}

void TF_Sjtx::btn_Export1Click() { ExportShownGrid(*shownGrid()); }

// The goods report receives the two dates as parameters, the warehouse reports the name shown in
// their box. These come from the controls, not from the last search, so a date changed without
// searching appears in the heading above the old rows.
void TF_Sjtx::printClick() {
  QWidget* w = cxPage->currentWidget();
  if (w == cxTab2)
    PreviewGridReport(QStringLiteral("sjtxsp"), *grid2,
                      {{QStringLiteral("date1"), tdate21->dateText()}, {QStringLiteral("date2"), tdate22->dateText()}}, this);
  else if (w == cxTab3)
    PreviewGridReport(QStringLiteral("sjtxkc"), *grid3, {{QStringLiteral("ckName"), comCk->currentText()}}, this);
  else if (w == cxTab4)
    PreviewGridReport(QStringLiteral("sjtxpj"), *grid4, {{QStringLiteral("ckName"), comCk4->currentText()}}, this);
  else if (w == cxTab5)
    PreviewGridReport(QStringLiteral("sjtxcgjh"), *grid5, {{QStringLiteral("ckName"), comCk5->currentText()}}, this);
}

// Narrows the picker by name, kh_jm or code while the user types. The debt list itself is left
// alone until a customer is confirmed or a search is started.
void TF_Sjtx::tKhNameKeyUp() {
  const QString text = tKhName->text().trimmed();
  FilterGridByText(gridKh, {QStringLiteral("kh_name"), QStringLiteral("kh_jm"), QStringLiteral("kh_sn")}, text);
  RzPanel_Kh->show();
}

// Name and code are stored before the search, which needs both: the name to see that one customer
// is meant, the code to find him. Without a current row the panel still closes and the search runs
// with the earlier values.
void TF_Sjtx::btnOK2Click() {
  const int row = gridKh->currentRow();
  if (row >= 0) {
    tKhName->setText(gridKh->value(row, QStringLiteral("kh_name")).toString());
    Session().PickedCustomerSn = gridKh->value(row, QStringLiteral("kh_sn")).toString();
  }
  RzPanel_Kh->hide();
  btnSearch1Click();
}

void TF_Sjtx::searchShownPage() {
  QWidget* w = cxPage->currentWidget();
  if (w == cxTab1) btnSearch1Click();
  else if (w == cxTab2) btnSearch2Click();
  else if (w == cxTab3) btnSearch3Click();
  else if (w == cxTab4) btnSearch4Click();
  else btnSearch5Click();
}

// The panel is tested first, so Escape closes an open picker and a second Escape closes the
// window. isVisible is false while another tab is in front, so a picker left open on the debt page
// does not catch keys there.
void TF_Sjtx::keyPressEvent(QKeyEvent* e) {
  if (RzPanel_Kh->isVisible() && e->key() == Qt::Key_Escape) return RzPanel_Kh->hide();
  if (RzPanel_Kh->isVisible() && e->key() == Qt::Key_F5) return btnOK2Click();
  if (e->key() == Qt::Key_F2) return searchShownPage();
  // QDialog's own Escape handling rejects the dialog without delivering a closeEvent to it, and
  // FormClose would then not store the start switch. close() goes through closeEvent.
  if (e->key() == Qt::Key_Escape) return void(close());
  QDialog::keyPressEvent(e);
}

// ---- the reminder dialogs ----

TF_Sjtxgl_Add::TF_Sjtxgl_Add(qint64 reminderId, QWidget* owner) : QDialog(owner), id_(reminderId) {
  setWindowTitle(reminderId ? QStringLiteral("修改商品提醒") : QStringLiteral("添加商品提醒"));
  auto* g = new QGridLayout(this);
  g->addWidget(new QLabel(QStringLiteral("提醒商品："), this), 0, 0);
  tname = new QLineEdit(this);
  g->addWidget(tname, 0, 1);
  auto* btnGhsSele = new QToolButton(this);
  btnGhsSele->setText(QStringLiteral("…"));
  g->addWidget(btnGhsSele, 0, 2);
  // The reminder itself: group "提醒设置".
  auto* grpSet = new QGroupBox(QStringLiteral("提醒设置"), this);
  auto* gs = new QGridLayout(grpSet);
  gs->addWidget(new QLabel(QStringLiteral("提醒内容："), grpSet), 0, 0);
  tnote = new QTextEdit(grpSet);
  // The note is read back with toPlainText, so pasted formatting would be lost on saving; it is
  // refused at input instead.
  tnote->setAcceptRichText(false);
  gs->addWidget(tnote, 0, 1, 1, 2);
  gs->addWidget(new QLabel(QStringLiteral("提醒方式："), grpSet), 1, 0);
  comTxfs = new QComboBox(grpSet);
  // The position in this list carries the rule number: index 0 is rule 1, index 3 is rule 4.
  // FormActivate, comTxfsPropertiesChange and btnOKClick all convert by one, so the names must
  // keep that order.
  comTxfs->addItems(ReminderRuleNames());
  gs->addWidget(comTxfs, 1, 1);
  gs->addWidget(new QLabel(QStringLiteral("提醒对象："), grpSet), 2, 0);
  comAdmin = new QComboBox(grpSet);
  gs->addWidget(comAdmin, 2, 1);
  RzPanel_Fs1 = new QFrame(grpSet);
  auto* p1 = new QHBoxLayout(RzPanel_Fs1);
  p1->addWidget(new QLabel(QStringLiteral("提醒时间："), RzPanel_Fs1));
  tdate = new TDateEdit(RzPanel_Fs1);
  p1->addWidget(tdate);
  RzPanel_Fs3 = new QFrame(grpSet);
  auto* p3 = new QHBoxLayout(RzPanel_Fs3);
  const char* days[] = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};
  for (int i = 0; i < 7; ++i) p3->addWidget(chk[i] = new QCheckBox(QString::fromUtf8(days[i]), RzPanel_Fs3));
  RzPanel_Fs4 = new QFrame(grpSet);
  auto* p4 = new QHBoxLayout(RzPanel_Fs4);
  p4->addWidget(new QLabel(QStringLiteral("提醒时间："), RzPanel_Fs4));
  comYue = new QComboBox(RzPanel_Fs4);
  // Two-digit items "01" to "31", with day d at index d - 1.
  for (int d = 1; d <= 31; ++d) comYue->addItem(QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0')));
  p4->addWidget(comYue);
  p4->addWidget(new QLabel(QStringLiteral("日"), RzPanel_Fs4));
  for (QHBoxLayout* l : {p1, p3, p4}) l->setContentsMargins(0, 0, 0, 0);
  gs->addWidget(RzPanel_Fs1, 3, 0, 1, 3);
  gs->addWidget(RzPanel_Fs3, 4, 0, 1, 3);
  gs->addWidget(RzPanel_Fs4, 5, 0, 1, 3);
  g->addWidget(grpSet, 1, 0, 1, 3);
  RzPanel_Goods = new QFrame(this);
  auto* pg = new QVBoxLayout(RzPanel_Goods);
  gridGoods = MakeGrid(RzPanel_Goods, {{"g_sn", "商品编号", 90}, {"g_name", "商品名称", 150}, {"dw_name", "单位", 50},
                                       {"gg_name", "规格型号", 80}, {"color_name", "颜色", 60}, {"g_sccs", "生产厂商", 100}});
  pg->addWidget(gridGoods);
  auto* gb = new QHBoxLayout;
  auto* btnSele = MakeButton(QStringLiteral("确定(F5)"), RzPanel_Goods);
  auto* btnExitG = MakeButton(QStringLiteral("退出(Esc)"), RzPanel_Goods);
  gb->addWidget(btnSele);
  gb->addWidget(btnExitG);
  pg->addLayout(gb);
  g->addWidget(RzPanel_Goods, 2, 0, 1, 3);
  RzPanel_Goods->hide();
  auto* bar = new QHBoxLayout;
  auto* btnOK = MakeButton(QStringLiteral("确定(F5)"), this);
  auto* btnCancel = MakeButton(QStringLiteral("退出(Esc)"), this);
  bar->addStretch();
  bar->addWidget(btnOK);
  bar->addWidget(btnCancel);
  g->addLayout(bar, 3, 0, 1, 3);
  connect(comTxfs, &QComboBox::currentIndexChanged, this, [this] { comTxfsPropertiesChange(); });
  connect(btnGhsSele, &QToolButton::clicked, this, [this] { btnGhsSeleClick(); });
  // As with the customer box, textEdited leaves out setText, so loading a reminder or picking
  // goods does not open the panel.
  connect(tname, &QLineEdit::textEdited, this, [this] { tnameKeyUp(); });
  connect(btnSele, &QPushButton::clicked, this, [this] { btnSeleClick(); });
  connect(btnExitG, &QPushButton::clicked, this, [this] { RzPanel_Goods->hide(); });
  gridGoods->onDoubleClick = [this](int) { btnSeleClick(); };
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { close(); });
  // Called from the constructor, after the widgets and connections exist, so this dialog loads
  // once per object and not on each show as TF_Sjtx does.
  FormActivate();
}

// Fills the lists first and then puts the reminder's values into them, because an index can be
// selected only once its item exists.
void TF_Sjtxgl_Add::FormActivate() {
  ApplyFormFont(this);
  Session().PickerCaller.clear();
  FillLookupCombo(comAdmin, QStringLiteral("tzb_admin"), QStringLiteral("a_name"), QStringLiteral("全体人员"),
                  QStringLiteral("id"), QStringLiteral("a_sn"));
  comAdmin->setCurrentIndex(0);
  tdate->setDate(today);
  TQuery goods;
  // g_jm is fetched for the filter in tnameKeyUp although the grid does not show it.
  OpenQuery(goods, QStringLiteral("select g_sn,g_name,dw_name,gg_name,color_name,g_sccs,g_jm from tzb_goods "
                                  "where g_jy=0 and g_sn<>'00000000' order by g_sn"));
  ShowQueryInGrid(gridGoods, std::move(goods));
  // A new reminder takes the defaults of TReminder: rule 1, day 1 of the month and target "-1".
  const TReminder r = id_ ? LoadReminder(id_) : TReminder();
  // btnOKClick saves the goods code from the session, so it is overwritten here. For a new
  // reminder it becomes empty, and a code left from an earlier dialog cannot be saved by accident.
  Session().PickedGoodsSn = r.goodsSn;
  tname->setText(r.goodsName);
  tnote->setPlainText(r.note);
  comTxfs->setCurrentIndex(r.rule - 1);
  // For the other rules, or without a valid date, the box keeps the date of today set above.
  if (r.rule == 1 && r.date.isValid()) tdate->setDate(r.date);
  // Weekdays count from 1 for Monday and the boxes from 0, so the days 1, 3, 5 tick chk[0], chk[2]
  // and chk[4].
  for (int i = 0; i < 7; ++i) chk[i]->setChecked(r.weekdays.contains(i + 1));
  comYue->setCurrentIndex(r.monthDay - 1);
  // If the stored target is not in the list, the first item set above stays selected.
  for (int i = 0; i < comAdmin->count(); ++i)
    if (ComboItemKey(comAdmin, i) == r.target) comAdmin->setCurrentIndex(i);
  // Needed although the combo is connected: setting index 0 when it is already 0 emits no signal,
  // and the panels for weekdays and month day would stay visible for a one-time reminder.
  comTxfsPropertiesChange();
}

// Shows the input that belongs to the chosen rule. Rule 2 needs none, so all three panels are
// hidden.
void TF_Sjtxgl_Add::comTxfsPropertiesChange() {
  const int rule = comTxfs->currentIndex() + 1;
  RzPanel_Fs1->setVisible(rule == 1);
  RzPanel_Fs3->setVisible(rule == 3);
  RzPanel_Fs4->setVisible(rule == 4);
}

void TF_Sjtxgl_Add::btnGhsSeleClick() {
  gridGoods->setFilter({});
  RzPanel_Goods->show();
}

// Typing filters the goods list but does not change the goods to be saved; that happens when a row
// is confirmed in btnSeleClick.
void TF_Sjtxgl_Add::tnameKeyUp() {
  const QString text = tname->text().trimmed();
  FilterGridByText(gridGoods, {QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("g_sn")}, text);
  RzPanel_Goods->show();
}

// Stores the code for btnOKClick and shows the name. Without a current row the earlier choice
// stays and the panel just closes.
void TF_Sjtxgl_Add::btnSeleClick() {
  const int row = gridGoods->currentRow();
  if (row >= 0) {
    Session().PickedGoodsSn = gridGoods->value(row, QStringLiteral("g_sn")).toString();
    tname->setText(gridGoods->value(row, QStringLiteral("g_name")).toString());
  }
  RzPanel_Goods->hide();
}

// Collects the fields of all rules, including those whose panel is hidden, and leaves the checking
// to SaveReminder. On an error the message is shown and the dialog stays open with the user's
// input.
void TF_Sjtxgl_Add::btnOKClick() {
  TReminder r;
  r.id = id_;
  r.goodsSn = Session().PickedGoodsSn;
  r.note = tnote->toPlainText();
  r.rule = comTxfs->currentIndex() + 1;
  r.date = tdate->date();
  // Reverse of the mapping in FormActivate: ticks in chk[0] and chk[4] give the days 1 and 5, in
  // rising order.
  for (int i = 0; i < 7; ++i)
    if (chk[i]->isChecked()) r.weekdays << i + 1;
  r.monthDay = comYue->currentIndex() + 1;
  // An empty operator list has no current item to ask for a key, so the reminder then goes to all
  // operators.
  r.target = comAdmin->count() ? ComboItemKey(comAdmin, comAdmin->currentIndex()) : QStringLiteral("-1");
  const QString error = SaveReminder(r, today);
  if (!error.isEmpty()) return ShowInfo(error);
  id_ = r.id;
  close();
}

// F5 and Escape each have two meanings. While the goods panel is open they confirm or close it;
// otherwise they save or close the dialog. The panel tests must stay first, or F5 would save
// before the goods are taken over.
void TF_Sjtxgl_Add::keyPressEvent(QKeyEvent* e) {
  if (RzPanel_Goods->isVisible() && e->key() == Qt::Key_F5) return btnSeleClick();
  if (RzPanel_Goods->isVisible() && e->key() == Qt::Key_Escape) return RzPanel_Goods->hide();
  if (e->key() == Qt::Key_F5) return btnOKClick();
  if (e->key() == Qt::Key_Escape) return void(close());
  QDialog::keyPressEvent(e);
}

// Makes both forms available by name. The dialog made this way has id 0 and so adds a reminder;
// editing goes through btnModi2Click, which passes the id to the constructor itself.
void RegisterReminderForms() {
  RegisterForm(QStringLiteral("TF_Sjtx"), [](QWidget* o) -> QDialog* { return new TF_Sjtx(o); });
  RegisterForm(QStringLiteral("TF_Sjtxgl_Add"), [](QWidget* o) -> QDialog* { return new TF_Sjtxgl_Add(0, o); });
}
