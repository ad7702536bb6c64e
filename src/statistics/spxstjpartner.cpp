// The supplier tab "按供货商统计" and the customer tab "按客户统计" of the goods sales statistics window.
#include "statistics/spxstjpartner.h"

#include "base/lookups.h"
#include "base/session.h"
#include "document/docwidgets.h"
#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "statistics/spxstj.h"
#include "platform/chart.h"
#include "statistics/statdialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace spxspartnerui {

// This text is also a marker: enter() writes it into the class box and filter() compares the box
// with it to leave the class condition out. Whatever resets the class box has to write exactly
// this text.
const QString kAllClasses = QStringLiteral("所有类别");

// The row count under a column, after its caption.
void CountFooter(TDataGrid* grid, const QString& field, const QString& prefix) {
  // The column must already exist in the grid, because columnByField() is dereferenced unchecked;
  // callers therefore set up the columns first and add the footer afterwards.
  ShowRowCountFooter(grid, field);
  grid->columnByField(field)->summary().setPrefix(prefix);
}

// The ledger lines of a supplier's goods or of a customer.
QList<TColumnSpec> LineColumns() {
  using K = ColumnKind;
  using V = ColumnView;
  // One column list serves both tabs, so the supplier and the customer line queries must both
  // deliver these field names. The last flag before the view right is set for quantities and
  // amounts but not for unit prices, the tax rate or the margin, because those do not add up over
  // rows.
  return {{"gl_djh", "单据号", 110},
          {"gl_kdrq", "销售日期", 128},
          {"g_sn", "商品编号", 70},
          {"g_name", "商品名称", 120},
          {"gl_cbj", "成本价", 60, K::Money, false, false, V::CostPrice},
          {"gl_dj", "单价", 60, K::Money, false, false, V::SalePrice},
          {"gl_sl", "数量", 60, K::Qty, false, true},
          {"gl_zcb", "总成本", 70, K::Money, false, true, V::CostPrice},
          {"gl_je", "金额", 70, K::Money, false, true, V::SaleTax},
          {"gl_tax", "税率", 50, K::Rate, false, false, V::SaleTax},
          {"gl_taxdj", "含税单价", 60, K::Money, false, false, V::SaleTax},
          {"gl_taxje", "税额", 60, K::Money, false, true, V::SaleTax},
          {"gl_zje", "总金额", 70, K::Money, false, true, V::SalePrice},
          {"gl_lr", "毛利", 64, K::Money, false, true, V::BothPrices},
          {"lrl", "毛利率(%)", 64, K::Text, false, false, V::BothPrices},
          {"dw_name", "单位", 36},
          {"gg_name", "规格型号", 70},
          {"color_name", "颜色", 44},
          {"ck_name", "仓库", 70},
          {"u_name", "经办人", 56},
          {"ghs_name", "客户名称", 100}};
}

// Columns come before the footer, since CountFooter() looks up gl_djh among them.
void SetupLineGrid(TDataGrid* grid) {
  SetupStatGrid(grid, LineColumns());
  CountFooter(grid, QStringLiteral("gl_djh"), QStringLiteral("记录数："));
}

// Empties a list whose owner row is gone, keeping its columns.
void ClearList(TQuery& q, TDataGrid* grid) {
  // The query is emptied as well as the grid, because the customer tab's chart draws from the
  // query's rows and would otherwise go on showing the previous customer.
  q.setRows(q.columns(), {});
  FillGrid(grid, q);
}

}  // namespace spxspartnerui


// ------------------------------------------------------------------ picker

TSpxsPartnerPicker::TSpxsPartnerPicker(QWidget* parent, bool suppliers)
    : QFrame(parent),
      allText(suppliers ? QStringLiteral("全部供货商") : QStringLiteral("全部客户")),
      suppliers_(suppliers) {
  // The picker is an ordinary child frame of the tab, not a window of its own. Its owner learns of
  // a choice through onPicked and onAll; the chosen row itself stays in the grid and is read back
  // with currentSn() and currentName().
  setObjectName(suppliers ? QStringLiteral("RzPanel_Ghs") : QStringLiteral("RzPanel_Kh"));
  setFrameShape(QFrame::Box);
  setAutoFillBackground(true);
  auto* v = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  chkAll = new QCheckBox(suppliers ? QStringLiteral("查询全部供货商") : QStringLiteral("查询全部客户"), this);
  chkAll->setObjectName(suppliers ? QStringLiteral("chkGhsAll") : QStringLiteral("chkKhAll"));
  bar->addWidget(chkAll);
  bar->addStretch();
  btnOk = MakeStatButton(this, bar, "确定(F5)", suppliers ? "btnGhs2OK" : "btnKhOk");
  btnExit = MakeStatButton(this, bar, "退出(Esc)", suppliers ? "btnGhs2Exit" : "btnKhExit");
  v->addLayout(bar);
  grid = MakeStatGrid(this, suppliers ? "cxGridGhsView" : "cxGridKhView");
  // The field names are the prefix "ghs" or "kh" plus a suffix, the same rule that field()
  // applies. A column renamed here without keeping to that rule is no longer found by the filter
  // or by currentSn() and currentName().
  SetupGridColumns(grid, {{suppliers ? "ghs_sn" : "kh_sn", "编号", 70},
                          {suppliers ? "ghs_name" : "kh_name", suppliers ? "供货商名称" : "客户名称", 160},
                          {suppliers ? "ghs_lxr" : "kh_lxr", "联系人", 70},
                          {suppliers ? "ghs_tele" : "kh_tele", "联系电话", 100},
                          {suppliers ? "ghs_address" : "kh_address", "联系地址", 180},
                          {suppliers ? "ghs_jm" : "kh_jm", "jm", 40}});
  // The column is hidden but must stay in the grid, because filterBy() matches the typed text
  // against it too.
  grid->columnByField(field("_jm"))->setVisible(false);
  v->addWidget(grid, 1);
  // An explicitly hidden child stays hidden when its parent is shown, so the list does not appear
  // together with the tab but waits for popUp().
  hide();
  resize(620, 260);

  QObject::connect(btnOk, &QPushButton::clicked, this, [this] { pick(); });
  QObject::connect(btnExit, &QPushButton::clicked, this, &QWidget::hide);
  grid->onDoubleClick = [this](int) { pick(); };
  // clicked is emitted for the user's click and not for setChecked(), so the resets in reload(),
  // searchClick() and partnerKeyUp() do not run this handler. The box works like a button: ticking
  // it closes the list and reports "all", unticking it does nothing.
  QObject::connect(chkAll, &QCheckBox::clicked, this, [this](bool on) {
    if (!on) return;
    hide();
    if (onAll) onAll();
  });
}

// For example, field("_sn") gives "ghs_sn" in the supplier picker and "kh_sn" in the customer
// picker.
QString TSpxsPartnerPicker::field(const char* suffix) const {
  return (suppliers_ ? QStringLiteral("ghs") : QStringLiteral("kh")) + QLatin1String(suffix);
}

// Reads the partner list afresh and drops what an earlier visit left behind: the typed filter and
// the tick. enter() calls it, so the list is as current as the last entry to the tab.
void TSpxsPartnerPicker::reload() {
  if (suppliers_) {
    OpenSupplierList(QStringLiteral("0"));
    FillGrid(grid, Q_Ghsxx());
  } else {
    OpenCustomerList(QStringLiteral("0"));
    FillGrid(grid, Q_Khxx());
  }
  grid->setFilter({});
  chkAll->setChecked(false);
}

// Keeps the rows whose name or jm column contains the trimmed text, ignoring case; an empty text
// shows every row again. Typing " ab " therefore looks for "ab" anywhere in either column.
void TSpxsPartnerPicker::filterBy(const QString& typed) {
  const QString text = typed.trimmed();
  // The column numbers are looked up once here and copied into the filter, which the grid calls
  // per row and keeps after this method has returned.
  const int name = grid->fieldIndex(field("_name"));
  const int jm = grid->fieldIndex(field("_jm"));
  if (text.isEmpty())
    grid->setFilter({});
  else
    grid->setFilter([this, text, name, jm](int row) {
      return grid->value(row, name).toString().contains(text, Qt::CaseInsensitive) ||
             grid->value(row, jm).toString().contains(text, Qt::CaseInsensitive);
    });
  // The first match is current, so that a query taken from the typed text takes it.
  const auto& shown = grid->shownRows();
  // shownRows() holds row numbers in the same numbering as currentRow(), so a plain search tells
  // whether the current row survived the filter. A current row that is still shown is kept rather
  // than moved to the top.
  if (!shown.empty() && std::find(shown.begin(), shown.end(), grid->currentRow()) == shown.end())
    grid->setCurrentRow(shown.front());
}

// Places the list just below the given widget, in the coordinates of the tab, so the widget must
// lie inside the tab.
void TSpxsPartnerPicker::popUp(QWidget* under) {
  QWidget* host = parentWidget();
  QPoint at = under->mapTo(host, QPoint(0, under->height() + 2));
  // Shifts the list left so that its right edge stays inside the tab. With a tab 800 wide and a
  // list 620 wide, x is at most 180. In a tab only 500 wide the limit would be -120, and the outer
  // max() turns it into 0, so the left edge stays visible.
  at.setX(std::max(0, std::min(at.x(), host->width() - width())));
  move(at);
  show();
  // The picker is created before the tab's other widgets, which would otherwise be stacked above
  // it and cover it.
  raise();
}

// Without a current row the code is empty instead of being read from a row that does not exist.
QString TSpxsPartnerPicker::currentSn() const {
  return grid->currentRow() < 0 ? QString() : grid->currentValue(field("_sn")).toString();
}

QString TSpxsPartnerPicker::currentName() const {
  return grid->currentRow() < 0 ? QString() : grid->currentValue(field("_name")).toString();
}

// Ends the choice by button or double click. The list is hidden before the callback, because the
// callback runs a whole search and the list should not stand over the grid meanwhile.
void TSpxsPartnerPicker::pick() {
  if (grid->currentRow() < 0) return;
  hide();
  if (onPicked) onPicked();
}

// ------------------------------------------------------------------ "高级查询"

TSpxsGjcxDialog::TSpxsGjcxDialog(QWidget* owner, bool suppliers) : QDialog(owner), suppliers_(suppliers) {
  // Only the widgets are built here; the two boxes get their entries in FormActivate(), when the
  // dialog is shown.
  setObjectName(suppliers ? QStringLiteral("F_Spxstj_Ghs") : QStringLiteral("F_Spxstj_Kh"));
  setWindowTitle(QStringLiteral("高级查询"));
  auto* v = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("选择查询条件"), this);
  auto* g = new QGridLayout(group);
  g->addWidget(new QLabel(QStringLiteral("所属地区："), group), 0, 0);
  comDq = new TKeyedComboBox(group);
  comDq->setObjectName(QStringLiteral("comDq"));
  g->addWidget(comDq, 0, 1);
  g->addWidget(new QLabel(suppliers ? QStringLiteral("供货商类型：") : QStringLiteral("客户类型："), group), 1, 0);
  comLx = new TKeyedComboBox(group);
  comLx->setObjectName(QStringLiteral("comLx"));
  g->addWidget(comLx, 1, 1);
  g->setColumnStretch(1, 1);
  v->addWidget(group);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnOk = MakeStatButton(this, buttons, "确定(F5)", "btnOk");
  btnExit = MakeStatButton(this, buttons, "退出(Esc)", "btnExit");
  v->addLayout(buttons);
  resize(320, 150);
  QObject::connect(btnOk, &QPushButton::clicked, this, [this] { accept(); });
  QObject::connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
}

void TSpxsGjcxDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for instance when a minimised window is
  // restored. Refilling the boxes then would throw away what the user has already chosen.
  if (!e->spontaneous()) FormActivate();
}

// Fills both boxes from their tables and puts them on the first entry, the "all" one. The dialog
// thus starts without conditions each time and does not display those chosen earlier.
void TSpxsGjcxDialog::FormActivate() {
  ApplyFormFont(this);
  if (suppliers_)
    FillLookupCombo(comLx, QStringLiteral("tzb_ghstype"), QStringLiteral("gt_name"), QStringLiteral("所有类型"),
                    QStringLiteral("id"), QStringLiteral("gt_sn"));
  else
    FillLookupCombo(comLx, QStringLiteral("tzb_khtype"), QStringLiteral("kt_name"), QStringLiteral("所有类型"),
                    QStringLiteral("id"), QStringLiteral("kt_sn"));
  FillLookupCombo(comDq, QStringLiteral("tzb_zone"), QStringLiteral("z_name"), QStringLiteral("所有地区"),
                  QStringLiteral("id"), QStringLiteral("z_sn"));
  // Index 0 is the "all" entry, which zone() and type() turn into an empty condition.
  comDq->setCurrentIndex(0);
  comLx->setCurrentIndex(0);
}

// The zone is handed on as its displayed name, not as its key. Index 0 means all zones and -1 an
// empty box; both give an empty text.
QString TSpxsGjcxDialog::zone() const {
  return comDq->currentIndex() <= 0 ? QString() : comDq->currentText();
}

QString TSpxsGjcxDialog::type() const {
  if (comLx->currentIndex() <= 0) return {};
  // The two sides express the type differently: suppliers by the displayed type name, customers by
  // the key stored with the entry. Code that uses the condition has to keep to the same
  // distinction.
  return suppliers_ ? comLx->currentText() : ComboItemKey(comLx, comLx->currentIndex());
}

// F5 confirms like the button that carries it in its caption. Other keys go on to QDialog, which
// rejects the dialog on Esc.
void TSpxsGjcxDialog::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) {
    accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

// ------------------------------------------------------------------ the tabs' common part

TSpxsPartnerTab::TSpxsPartnerTab(QWidget* parent, const TSpxsTabHost& host, bool suppliers)
    : QWidget(parent), host_(host), suppliers_(suppliers) {
  // The callbacks use tpartner, which does not exist yet at this point; buildSelectionBar()
  // creates it. That works because they run only once the user chooses something in the list.
  picker_ = new TSpxsPartnerPicker(this, suppliers);
  picker_->onPicked = [this] {
    tpartner->setText(picker_->currentName());
    search();
  };
  // Writing exactly allText matters: takePartner() recognises the choice of all partners by this
  // text alone.
  picker_->onAll = [this] {
    tpartner->setText(picker_->allText);
    search();
  };
}

// Creates the period, partner and class boxes that takePartner(), filter() and enter() read, so
// each tab's constructor must call it before any of those can run.
void TSpxsPartnerTab::buildSelectionBar(QBoxLayout* into, const char* partnerCaption) {
  const char* n = suppliers_ ? "2" : "3";
  period = new TStatPeriodBar(this, [this] { search(); });
  period->tdate1->setObjectName(QStringLiteral("tdate%11").arg(QLatin1String(n)));
  period->tdate2->setObjectName(QStringLiteral("tdate%12").arg(QLatin1String(n)));
  period->btnMenu->setObjectName(QStringLiteral("btnMenu") + QLatin1String(n));
  into->addWidget(period);
  into->addWidget(new QLabel(QString::fromUtf8(partnerCaption), this));
  tpartner = MakeStatSearchEdit(this);
  tpartner->setObjectName(suppliers_ ? QStringLiteral("tghs") : QStringLiteral("tkh"));
  tpartner->setPlaceholderText(QStringLiteral("回车键开始查询"));
  tpartner->setFixedWidth(130);
  into->addWidget(tpartner);
  btnPartner = new QPushButton(QStringLiteral("…"), this);
  btnPartner->setObjectName(suppliers_ ? QStringLiteral("btnSearch") : QStringLiteral("btnSearch_3"));
  btnPartner->setAutoDefault(false);
  btnPartner->setFixedWidth(26);
  into->addWidget(btnPartner);
  into->addWidget(new QLabel(QStringLiteral("商品类别："), this));
  tsplb = new QLineEdit(this);
  tsplb->setObjectName(QStringLiteral("tsplb") + QLatin1String(n));
  // The class cannot be typed. A mouse press on the box, caught by eventFilter(), asks the host to
  // show its class list instead.
  tsplb->setReadOnly(true);
  tsplb->setFixedWidth(110);
  tsplb->installEventFilter(this);
  into->addWidget(tsplb);
  btnSearch = MakeStatButton(this, into, "查询(F2)", suppliers_ ? "btnSearch2" : "btnSearch3");
  btnGjcx = MakeStatButton(this, into, "高级查询", suppliers_ ? "btnGjcx" : "btnGjcx3");
  into->addStretch();

  QObject::connect(btnSearch, &QPushButton::clicked, this, [this] { search(); });
  QObject::connect(btnGjcx, &QPushButton::clicked, this, [this] { gjcxClick(); });
  QObject::connect(btnPartner, &QPushButton::clicked, this, [this] { searchClick(); });
  // textEdited reports typing only, so the setText() calls in enter() and in the picker's
  // callbacks do not make the list pop up again.
  QObject::connect(tpartner, &QLineEdit::textEdited, this, [this] { partnerKeyUp(); });
  QObject::connect(tpartner, &QLineEdit::returnPressed, this, [this] { partnerKeyUp(); });
}

// The press is only observed and then passed on, so the box still handles it as usual. Without a
// showClasses callback from the host nothing opens.
bool TSpxsPartnerTab::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tsplb && event->type() == QEvent::MouseButtonPress && host_.showClasses) host_.showClasses(tsplb);
  return QWidget::eventFilter(watched, event);
}

// Starts the tab from its defaults: no partner, no zone or type, the current month and all
// classes. The shared session and host values are cleared along with the boxes, because filter()
// reads both.
void TSpxsPartnerTab::enter() {
  {
    // While this is held, search() returns at once, so the resets below cannot start queries on
    // half-reset conditions. It ends with the block, before the one real search.
    auto hush = quiet_.hold();
    (suppliers_ ? Session().PickSupplierSn : Session().PickedCustomerSn).clear();
    *host_.conds = {};
    clearOwnState();
    period->setCurrentMonth();
    tsplb->setText(spxspartnerui::kAllClasses);
    tpartner->setText(picker_->allText);
    picker_->hide();
    picker_->reload();
  }
  search();
}

// Lays out the grids again for a caller that knows only the base class. This also reads the
// operator's price rights anew for the print button.
void TSpxsPartnerTab::setupGrids() { setupOwnGrids(); }

// The button offers the full list, whereas typing narrows it; the filter left by earlier typing
// must therefore be removed first.
void TSpxsPartnerTab::searchClick() {
  picker_->chkAll->setChecked(false);
  picker_->grid->setFilter({});
  picker_->popUp(tpartner);
}

void TSpxsPartnerTab::partnerKeyUp() {
  picker_->chkAll->setChecked(false);
  picker_->popUp(tpartner);
  picker_->filterBy(tpartner->text());
}

// Turns the partner box into a code and stores it in the session, where filter() reads it; each
// search must call this before filter(). The text itself is only compared with allText. For any
// other text the picker's current row decides, which is why filterBy() keeps that row on a match.
void TSpxsPartnerTab::takePartner() {
  QString& sn = suppliers_ ? Session().PickSupplierSn : Session().PickedCustomerSn;
  sn = tpartner->text() == picker_->allText ? QString() : picker_->currentSn();
}

// Period and class are read from the bar at the moment of the call, while the partner is the one
// stored by the last takePartner(). The host must supply conds; its other members are tested
// before use.
TSpxsPartnerFilter TSpxsPartnerTab::filter() const {
  TSpxsPartnerFilter f;
  f.from = period->from();
  f.to = period->to();
  f.classSn = tsplb->text() == spxspartnerui::kAllClasses || !host_.classes ? QString() : host_.classes->classSn();
  f.partnerSn = suppliers_ ? Session().PickSupplierSn : Session().PickedCustomerSn;
  f.zone = host_.conds->zone;
  f.type = host_.conds->type;
  return f;
}

// The dialog object has to outlive RunModal(), since its boxes are read after it closes. As
// FormActivate() starts both boxes at "all", every use replaces the earlier zone and type, and
// leaving without a choice clears them.
void TSpxsPartnerTab::gjcxClick() {
  std::unique_ptr<TSpxsGjcxDialog> dlg;
  if (suppliers_)
    dlg = std::make_unique<TF_Spxstj_Ghs>(this);
  else
    dlg = std::make_unique<TF_Spxstj_Kh>(this);
  RunModal(dlg.get());
  // Confirmed or left, the boxes as shown are taken.
  host_.conds->zone = dlg->zone();
  host_.conds->type = dlg->type();
  dlg.reset();
  search();
}

// ------------------------------------------------------------------ supplier tab

TSpxsSupplierTab::TSpxsSupplierTab(QWidget* parent, const TSpxsTabHost& host)
    : TSpxsPartnerTab(parent, host, true) {
  // The upper grid lists suppliers and the lower one the ledger lines of the current supplier.
  // Both grids and the print button must exist before setupOwnGrids(), which works on all three.
  setObjectName(QStringLiteral("cxTab2"));
  auto* v = new QVBoxLayout(this);
  auto* tools = new QHBoxLayout;
  auto* note = new QLabel(
      QStringLiteral("说明：若某商品从多个供货商处进货，统计时，最后一次采购的供货商，将作为该商品的供货商。"), this);
  note->setStyleSheet(QStringLiteral("color: blue"));
  tools->addWidget(note);
  tools->addStretch();
  btn_ChaKan2 = MakeStatButton(this, tools, "查看单据", "btn_ChaKan2");
  btnPrin = MakeStatButton(this, tools, "打印", "btn_Prin2");
  btnExport = MakeStatButton(this, tools, "导出", "btn_Export2");
  btnExit = MakeStatButton(this, tools, "退出", "btn_Exit2");
  v->addLayout(tools);
  auto* sel = new QHBoxLayout;
  buildSelectionBar(sel, "供货商名称：");
  v->addLayout(sel);
  cxGrid21 = MakeStatGrid(this, "cxGrid21");
  v->addWidget(cxGrid21, 1);

  lowerPanel = new QWidget(this);
  auto* lv = new QVBoxLayout(lowerPanel);
  lv->setContentsMargins(0, 0, 0, 0);
  auto* head = new QHBoxLayout;
  head->addWidget(new QLabel(QStringLiteral("供货商商品销售明细："), lowerPanel));
  ghsname = new QLabel(lowerPanel);
  ghsname->setObjectName(QStringLiteral("ghsname"));
  ghsname->setStyleSheet(QStringLiteral("color: red"));
  ghsname->setMinimumWidth(240);
  head->addWidget(ghsname);
  head->addStretch();
  btnExport22 = MakeStatButton(lowerPanel, head, "导出Excel", "btnExport22");
  lv->addLayout(head);
  cxGrid22 = MakeStatGrid(lowerPanel, "cxGrid22");
  lv->addWidget(cxGrid22, 1);
  v->addWidget(lowerPanel);
  setupOwnGrids();

  QObject::connect(btn_ChaKan2, &QPushButton::clicked, this, [this] { btn_ChaKan2Click(); });
  QObject::connect(btnPrin, &QPushButton::clicked, this, [this] { btn_Prin2Click(); });
  QObject::connect(btnExport, &QPushButton::clicked, this, [this] { ExportStatList(cxGrid21); });
  QObject::connect(btnExport22, &QPushButton::clicked, this, [this] { btnExport22Click(); });
  // Filling the grid can change its current row. During search() the quiet guard suppresses this
  // handler, and search() then loads the lower list once itself.
  cxGrid21->onCurrentRowChanged = [this](int) {
    if (!quiet_.active()) setDjList();
  };
  cxGrid21->onContextMenu = [this](QMenu& menu, int) {
    menu.addAction(QStringLiteral("导出Excel(&E)"), this, [this] { ExportStatList(cxGrid21); });
  };
  cxGrid22->onDoubleClick = [this](int) {
    SpxsAnalyseItem(this, cxGrid22->currentValue(QStringLiteral("g_sn")).toString(),
                    cxGrid22->currentValue(QStringLiteral("g_name")).toString());
  };
}

void TSpxsSupplierTab::setupOwnGrids() {
  using K = ColumnKind;
  using V = ColumnView;
  SetupStatGrid(cxGrid21, {{"ghs_sn", "ghs_sn", 40},
                           {"ghs_name", "供货商名称", 180},
                           {"jhsl", "进货数量", 80, K::Qty, false, true},
                           {"jhje", "进货金额", 90, K::Money, false, true, V::CostPrice},
                           {"xssl", "销售数量", 80, K::Qty, false, true},
                           {"xsje", "销售金额", 90, K::Money, false, true, V::SalePrice},
                           {"xswcl", "销售完成率(%)", 100},
                           {"xslr", "销售毛利", 90, K::Money, false, true, V::BothPrices},
                           {"lrl", "毛利率(%)", 80, K::Text, false, false, V::BothPrices}});
  // Hidden from the user but needed in the grid: setDjList() takes the supplier code for the lower
  // list from this column.
  cxGrid21->columnByField(QStringLiteral("ghs_sn"))->setVisible(false);
  spxspartnerui::CountFooter(cxGrid21, QStringLiteral("ghs_name"), QStringLiteral("供货商数："));
  spxspartnerui::SetupLineGrid(cxGrid22);
  // The printed list holds purchase amounts as well as sales amounts, so printing needs the right
  // to see both prices.
  btnPrin->setEnabled(Session().CanSeeCostPrice && Session().CanSeeSalePrice);
}

// Reads the supplier list and then the lines of its current row. takePartner() has to precede
// filter(), or the query would use the partner of the previous search.
void TSpxsSupplierTab::search() {
  if (quiet_.active()) return;
  takePartner();
  {
    auto hush = quiet_.hold();
    RunSpxsSuppliers(Q_Sptj5, filter());
    FillGrid(cxGrid21, Q_Sptj5);
  }
  setDjList();
  // isVisible() is false while another tab is in front, and such a background search must not ask
  // for the focus.
  if (isVisible()) cxGrid21->setFocus();
}

// Makes the lower list follow the current supplier. Without a current row, as after a search that
// finds nothing, the name and the lines are cleared so that those of an earlier supplier do not
// remain.
void TSpxsSupplierTab::setDjList() {
  if (cxGrid21->currentRow() < 0) {
    ghsname->clear();
    spxspartnerui::ClearList(Q_Sptj6, cxGrid22);
    return;
  }
  ghsname->setText(cxGrid21->currentValue(QStringLiteral("ghs_name")).toString());
  RunSpxsSupplierLines(Q_Sptj6, filter(), cxGrid21->currentValue(QStringLiteral("ghs_sn")).toString());
  FillGrid(cxGrid22, Q_Sptj6);
}

void TSpxsSupplierTab::btn_ChaKan2Click() {
  // Purchase rows open nothing: the document view knows the sales kinds only.
  if (cxGrid22->currentRow() < 0 || !host_.viewDoc) return;
  host_.viewDoc(cxGrid22->currentValue(QStringLiteral("gl_djh")).toString());
}

void TSpxsSupplierTab::btn_Prin2Click() {
  PrintStatList(QStringLiteral("spxstjghs"), cxGrid21, period->from(), period->to(), QString(), this,
                QStringLiteral("spxstjghs"));
}

// Exports the lines of the current supplier only; with no rows shown it does nothing.
void TSpxsSupplierTab::btnExport22Click() {
  if (cxGrid22->shownRows().empty()) return;
  ExportStatList(cxGrid22);
}

// ------------------------------------------------------------------ customer tab

TSpxsCustomerTab::TSpxsCustomerTab(QWidget* parent, const TSpxsTabHost& host)
    : TSpxsPartnerTab(parent, host, false) {
  setObjectName(QStringLiteral("cxTab3"));
  auto* v = new QVBoxLayout(this);
  auto* tools = new QHBoxLayout;
  btn_ChaKan3 = MakeStatButton(this, tools, "查看单据", "btn_ChaKan3");
  btn_Fx3 = MakeStatButton(this, tools, "单品分析", "btn_Fx3");
  btnExport = MakeStatButton(this, tools, "导出", "btn_Export3");
  btnPrin = MakeStatButton(this, tools, "打印", "btn_Prin3");
  btnExit = MakeStatButton(this, tools, "退出", "btn_Exit3");
  // Radio buttons exclude each other within one parent. This pair sits in its own box and the
  // three page buttons in lowerPanel, so choosing a page does not disturb the choice of view.
  auto* viewBox = new QGroupBox(this);
  auto* vb = new QHBoxLayout(viewBox);
  vb->setContentsMargins(6, 0, 6, 0);
  rHzb3 = new QRadioButton(QStringLiteral("按商品分类统计"), viewBox);
  rHzb3->setObjectName(QStringLiteral("rHzb3"));
  rDjb3 = new QRadioButton(QStringLiteral("按客户统计"), viewBox);
  rDjb3->setObjectName(QStringLiteral("rDjb3"));
  rDjb3->setChecked(true);
  vb->addWidget(rHzb3);
  vb->addWidget(rDjb3);
  tools->addWidget(viewBox);
  tools->addStretch();
  v->addLayout(tools);
  auto* sel = new QHBoxLayout;
  buildSelectionBar(sel, "客户名称：");
  v->addLayout(sel);

  views = new QStackedWidget(this);
  auto* djb = new QWidget(views);
  djb->setObjectName(QStringLiteral("RzPanel_Djb3"));
  auto* dv = new QVBoxLayout(djb);
  dv->setContentsMargins(0, 0, 0, 0);
  cxGrid31 = MakeStatGrid(djb, "cxGrid31");
  dv->addWidget(cxGrid31, 1);
  lowerPanel = new QWidget(djb);
  lowerPanel->setObjectName(QStringLiteral("RzPanel_Detail"));
  auto* lv = new QVBoxLayout(lowerPanel);
  lv->setContentsMargins(0, 0, 0, 0);
  auto* head = new QHBoxLayout;
  head->addWidget(new QLabel(QStringLiteral("客户销售商品："), lowerPanel));
  khxssp = new QLabel(lowerPanel);
  khxssp->setObjectName(QStringLiteral("khxssp"));
  khxssp->setStyleSheet(QStringLiteral("color: red"));
  khxssp->setMinimumWidth(240);
  head->addWidget(khxssp);
  head->addStretch();
  rMxb = new QRadioButton(QStringLiteral("明细表"), lowerPanel);
  rMxb->setObjectName(QStringLiteral("rMxb"));
  rMxb->setChecked(true);
  rHzb = new QRadioButton(QStringLiteral("汇总表"), lowerPanel);
  rHzb->setObjectName(QStringLiteral("rHzb"));
  rTjt = new QRadioButton(QStringLiteral("图表"), lowerPanel);
  rTjt->setObjectName(QStringLiteral("rTjt"));
  head->addWidget(rMxb);
  head->addWidget(rHzb);
  head->addWidget(rTjt);
  lv->addLayout(head);
  subViews = new QStackedWidget(lowerPanel);
  cxGrid32 = MakeStatGrid(subViews, "cxGrid32");
  cxGrid33 = MakeStatGrid(subViews, "cxGrid33");
  auto* chartPage = new QWidget(subViews);
  auto* cv = new QVBoxLayout(chartPage);
  cv->setContentsMargins(0, 0, 0, 0);
  auto* nr = new QHBoxLayout;
  nr->addWidget(new QLabel(QStringLiteral("显示内容："), chartPage));
  comNr = new QComboBox(chartPage);
  comNr->setObjectName(QStringLiteral("comNr"));
  // The order must match kFields in setKhChartValue(), which picks the figure by this index.
  comNr->addItems({QStringLiteral("销售金额"), QStringLiteral("销售数量"), QStringLiteral("销售毛利")});
  nr->addWidget(comNr);
  nr->addStretch();
  cv->addLayout(nr);
  DBChart61 = new TChartView(chartPage);
  DBChart61->setObjectName(QStringLiteral("DBChart61"));
  cv->addWidget(DBChart61, 1);
  // The order of adding gives the page numbers that showSub() uses: 0 the lines, 1 the summary, 2
  // the chart.
  subViews->addWidget(cxGrid32);
  subViews->addWidget(cxGrid33);
  subViews->addWidget(chartPage);
  lv->addWidget(subViews, 1);
  dv->addWidget(lowerPanel);
  // This becomes page 0, the view by customer, and the class view added below page 1; setView()
  // relies on these numbers.
  views->addWidget(djb);
  auto* hzb = new QWidget(views);
  hzb->setObjectName(QStringLiteral("RzPanel_Hzb3"));
  auto* hv = new QVBoxLayout(hzb);
  hv->setContentsMargins(0, 0, 0, 0);
  cxGrid41 = MakeStatGrid(hzb, "cxGrid41");
  hv->addWidget(cxGrid41);
  views->addWidget(hzb);
  v->addWidget(views, 1);
  setupOwnGrids();

  QObject::connect(btn_ChaKan3, &QPushButton::clicked, this, [this] { btn_ChaKan3Click(); });
  QObject::connect(btn_Fx3, &QPushButton::clicked, this, [this] { btn_Fx3Click(); });
  QObject::connect(btnPrin, &QPushButton::clicked, this, [this] { btn_Prin3Click(); });
  QObject::connect(btnExport, &QPushButton::clicked, this, [this] { ExportStatList(shownGrid()); });
  QObject::connect(rDjb3, &QRadioButton::clicked, this, [this] { setView(false); });
  QObject::connect(rHzb3, &QRadioButton::clicked, this, [this] { setView(true); });
  QObject::connect(rMxb, &QRadioButton::clicked, this, [this] { showSub(0); });
  QObject::connect(rHzb, &QRadioButton::clicked, this, [this] { showSub(1); });
  QObject::connect(rTjt, &QRadioButton::clicked, this, [this] { showSub(2); });
  // Connected only after the entries were added: the first entry changes the index from -1 to 0,
  // and the handler would then have run before the chart and the grids were ready.
  QObject::connect(comNr, &QComboBox::currentIndexChanged, this, [this] { setKhChartValue(); });
  cxGrid31->onCurrentRowChanged = [this](int) {
    if (!quiet_.active()) setSubList();
  };
  cxGrid31->onContextMenu = [this](QMenu& menu, int) {
    menu.addAction(QStringLiteral("导出Excel(&E)"), this, [this] { ExportStatList(cxGrid31); });
  };
  cxGrid32->onDoubleClick = [this](int) { btn_Fx3Click(); };
}

void TSpxsCustomerTab::setupOwnGrids() {
  using K = ColumnKind;
  using V = ColumnView;
  // The customer list and the list by customer and class share these figures, so both queries must
  // deliver the same field names. The margin is plain text without a total, since percentages of
  // rows cannot be added.
  const QList<TColumnSpec> figures{{"xssl", "销售数量", 80, K::Qty, false, true},
                                   {"je", "金额", 90, K::Money, false, true, V::SaleTax},
                                   {"taxje", "税额", 80, K::Money, false, true, V::SaleTax},
                                   {"zcb", "总成本", 90, K::Money, false, true, V::CostPrice},
                                   {"xsje", "销售总额", 90, K::Money, false, true, V::SalePrice},
                                   {"xslr", "销售毛利", 90, K::Money, false, true, V::BothPrices},
                                   {"lrl", "毛利率(%)", 80, K::Text, false, false, V::BothPrices}};
  SetupStatGrid(cxGrid31, QList<TColumnSpec>{{"ghs_sn", "ghs_sn", 40}, {"khname", "客户名称", 180}} + figures);
  cxGrid31->columnByField(QStringLiteral("ghs_sn"))->setVisible(false);
  spxspartnerui::CountFooter(cxGrid31, QStringLiteral("khname"), QStringLiteral("客户数："));
  SetupStatGrid(cxGrid41, QList<TColumnSpec>{{"ghs_sn", "ghs_sn", 40},
                                             {"khname", "客户名称", 180},
                                             {"gcname", "商品类别", 120}} +
                              figures);
  cxGrid41->columnByField(QStringLiteral("ghs_sn"))->setVisible(false);
  spxspartnerui::CountFooter(cxGrid41, QStringLiteral("khname"), QStringLiteral("记录数："));
  spxspartnerui::SetupLineGrid(cxGrid32);
  // The chart draws on the same query and asks by this grid whether a figure may be seen, so xsje,
  // xssl and xslr must remain columns here.
  SetupStatGrid(cxGrid33, {{"g_sn", "商品编号", 80},
                           {"gname", "商品名称", 160},
                           {"ghsname", "供货商名称", 140},
                           {"xssl", "销售数量", 80, K::Qty, false, true},
                           {"je", "金额", 90, K::Money, false, true, V::SaleTax},
                           {"taxje", "税额", 80, K::Money, false, true, V::SaleTax},
                           {"xsje", "销售总额", 90, K::Money, false, true, V::SalePrice},
                           {"xslr", "销售毛利", 90, K::Money, false, true, V::BothPrices},
                           {"lrl", "毛利率(%)", 80, K::Text, false, false, V::BothPrices}});
  spxspartnerui::CountFooter(cxGrid33, QStringLiteral("g_sn"), QStringLiteral("品种合计："));
  btnPrin->setEnabled(Session().CanSeeCostPrice && Session().CanSeeSalePrice);
}

// Only the lower page goes back to the lines; the choice between customer and class view is kept.
// setChecked() emits no clicked, so the page has to be switched explicitly.
void TSpxsCustomerTab::clearOwnState() {
  rMxb->setChecked(true);
  subViews->setCurrentIndex(0);
}

bool TSpxsCustomerTab::byClass() const { return rHzb3->isChecked(); }

// Export and print both go through this method, so they take the list of the view in front.
TDataGrid* TSpxsCustomerTab::shownGrid() const { return byClass() ? cxGrid41 : cxGrid31; }

// Switches the button and the page without a query: setView() ends in search(), which returns at
// once while the guard is held. The lists keep their old content until the next search().
void TSpxsCustomerTab::setViewQuietly(bool byClass) {
  auto hush = quiet_.hold();
  setView(byClass);
}

void TSpxsCustomerTab::setView(bool byClass) {
  (byClass ? rHzb3 : rDjb3)->setChecked(true);
  views->setCurrentIndex(byClass ? 1 : 0);
  search();
}

// The class view is one list without a lower part, so it is filled and left at once. The customer
// view fills its list under the guard and then loads the lower page once for the current customer.
void TSpxsCustomerTab::search() {
  if (quiet_.active()) return;
  takePartner();
  const TSpxsPartnerFilter f = filter();
  if (byClass()) {
    RunSpxsCustomerClasses(Q_GoodsPrice, f);
    FillGrid(cxGrid41, Q_GoodsPrice);
    return;
  }
  {
    auto hush = quiet_.hold();
    RunSpxsCustomers(Q_Sptj4, f);
    FillGrid(cxGrid31, Q_Sptj4);
  }
  setSubList();
  if (isVisible()) cxGrid31->setFocus();
}

void TSpxsCustomerTab::showSub(int page) {
  (page == 0 ? rMxb : page == 1 ? rHzb : rTjt)->setChecked(true);
  subViews->setCurrentIndex(page);
  // Only the page in front has its data read, so after a change of page the new one may still hold
  // an earlier customer and must be loaded.
  setSubList();
}

// Loads the lower page for the current customer. The lines have their own query, while the summary
// and the chart share Q_Sptj8; the summary grid is therefore filled even when the chart is in
// front. Without a current customer the list is emptied instead.
void TSpxsCustomerTab::setSubList() {
  const bool none = cxGrid31->currentRow() < 0;
  khxssp->setText(none ? QString() : cxGrid31->currentValue(QStringLiteral("khname")).toString());
  const QString kh = none ? QString() : cxGrid31->currentValue(QStringLiteral("ghs_sn")).toString();
  if (rMxb->isChecked()) {
    if (none)
      spxspartnerui::ClearList(Q_Sptj7, cxGrid32);
    else {
      RunSpxsCustomerLines(Q_Sptj7, filter(), kh);
      FillGrid(cxGrid32, Q_Sptj7);
    }
    return;
  }
  if (none)
    spxspartnerui::ClearList(Q_Sptj8, cxGrid33);
  else {
    RunSpxsCustomerGoods(Q_Sptj8, filter(), kh);
    FillGrid(cxGrid33, Q_Sptj8);
  }
  // Must come after the query above, because the chart copies its points from the rows of Q_Sptj8.
  // For an emptied list this yields an empty chart.
  if (rTjt->isChecked()) setKhChartValue();
}

void TSpxsCustomerTab::setKhChartValue() {
  static const char* const kFields[] = {"xsje", "xssl", "xslr"};
  // A box without a selection reports -1, which max() turns into 0 and so into the sales amount;
  // index 2 gives "xslr", the profit.
  const QString field = QLatin1String(kFields[std::max(0, comNr->currentIndex())]);
  TChartOptions o;
  o.kind = ChartKind::Pie;
  o.marks = ChartMarks::Percent;
  o.axisTitle = comNr->currentText();
  o.legend = true;
  QList<TChartPoint> points;
  // A figure the operator may not see leaves the chart empty.
  if (StatFieldAllowed(cxGrid33, field)) {
    // The columns are found by name in the query rather than in the grid. If either is missing, as
    // before the query has run, no points are made.
    const int label = Q_Sptj8.columnIndex(QStringLiteral("gname"));
    const int value = Q_Sptj8.columnIndex(field);
    if (label >= 0 && value >= 0)
      for (const QVariantList& r : Q_Sptj8.rows()) points << TChartPoint{r.value(label).toString(), r.value(value).toDouble()};
  }
  // Called even without points, so that a figure the operator may not see, or an empty list,
  // replaces the previous drawing.
  DBChart61->setPoints(points, o);
}

void TSpxsCustomerTab::btn_ChaKan3Click() {
  // The view by class has no document lines, so there is nothing to open from it.
  if (byClass() || !host_.viewDoc || cxGrid32->currentRow() < 0) return;
  host_.viewDoc(cxGrid32->currentValue(QStringLiteral("gl_djh")).toString());
}

// Takes the item from the lower page in front: the lines or the summary. The chart page and the
// class view have no current item and do nothing. The name field differs, g_name on the lines and
// gname in the summary.
void TSpxsCustomerTab::btn_Fx3Click() {
  if (byClass()) return;
  if (rMxb->isChecked() && cxGrid32->currentRow() >= 0)
    SpxsAnalyseItem(this, cxGrid32->currentValue(QStringLiteral("g_sn")).toString(),
                    cxGrid32->currentValue(QStringLiteral("g_name")).toString());
  else if (rHzb->isChecked() && cxGrid33->currentRow() >= 0)
    SpxsAnalyseItem(this, cxGrid33->currentValue(QStringLiteral("g_sn")).toString(),
                    cxGrid33->currentValue(QStringLiteral("gname")).toString());
}

void TSpxsCustomerTab::btn_Prin3Click() {
  // The two views have different columns, so each prints under a report name of its own.
  const QString name = byClass() ? QStringLiteral("spxstjsplb") : QStringLiteral("spxstjkh");
  PrintStatList(name, shownGrid(), period->from(), period->to(), QString(), this, name);
}
