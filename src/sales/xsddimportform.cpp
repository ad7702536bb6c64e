// TF_Spxs_ImportDD "导入销售订单".
#include "sales/xsddimportform.h"

#include "document/partnerpanel.h"
#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"
#include "sales/saleswidgets.h"
#include "sales/spxs.h"
#include "sales/xsddimport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Lets the user find approved sales orders and import their open lines into the sales window held
// in sales_. One search bar serves two views: a document list with the current order's lines below
// it, and a flat multi-select list of lines. btnSearch1Click turns the bar into a
// TOrderImportFilter and fills the grid of the view shown. Confirming passes an order number or
// line ids to the import functions, and takeResult copies the returned number and header into the
// sales window before closing. Each showing resets the bar and searches at once.
const QList<TColumnSpec>& OrderColumns() {
  static const QList<TColumnSpec> c = {{"gl_djh", "单据号", 135},
                                       {"ls_xsrq", "开单日期", 85},
                                       {"kh_name", "客户名称", 130},
                                       {"ck_name", "仓库名称", 80},
                                       {"ls_yfje", "应收金额", 80, ColumnKind::Money, false, true, ColumnView::SalePrice},
                                       {"ls_qk", "已导入", 50},
                                       {"u_name", "经办人", 60},
                                       {"a_name", "操作员", 60},
                                       {"gl_djh2", "原始单号", 80},
                                       {"ls_note", "备注", 140}};
  return c;
}

const QList<TColumnSpec>& OrderLineColumns() {
  // FormActivate looks ls_dzl up by name here and in LineViewColumns to hide the discount, so the
  // field has to keep the same name in both lists.
  static const QList<TColumnSpec> c = {{"g_sn", "商品编号", 80},
                                       {"g_name", "商品名称", 160},
                                       {"gg_name", "规格型号", 80},
                                       {"dw_name", "单位", 45},
                                       {"ls_dj", "单价", 70, ColumnKind::Money, false, false, ColumnView::SalePrice},
                                       {"ls_dzl", "打折率", 55, ColumnKind::Rate, false, false, ColumnView::SalePrice},
                                       {"ls_cksl", "销售数量", 70, ColumnKind::Qty, false, true},
                                       {"ls_sl", "订单数量", 70, ColumnKind::Qty, false, true},
                                       {"dsl", "剩余数量", 70, ColumnKind::Qty, false, true},
                                       {"ls_zje", "总金额", 85, ColumnKind::Money, false, true, ColumnView::SalePrice}};
  return c;
}

const QList<TColumnSpec>& LineViewColumns() {
  // The order line's id is not a column here, yet btnRAddClick reads it from the grid by name, so
  // the query behind this list has to deliver a field called id.
  static const QList<TColumnSpec> c = {{"gl_djh", "单据号", 135},
                                       {"ls_xsrq", "日期", 85},
                                       {"g_sn", "商品编号", 80},
                                       {"g_name", "商品名称", 150},
                                       {"dw_name", "单位", 45},
                                       {"gg_name", "产品规格", 80},
                                       {"ls_cksl", "销售数量", 70, ColumnKind::Qty, false, true},
                                       {"ls_sl", "订单数量", 70, ColumnKind::Qty, false, true},
                                       {"dsl", "剩余数量", 70, ColumnKind::Qty, false, true},
                                       {"ls_dj", "单价", 70, ColumnKind::Money, false, false, ColumnView::SalePrice},
                                       {"ls_dzl", "折扣", 55, ColumnKind::Rate, false, false, ColumnView::SalePrice},
                                       {"ls_zje", "总金额", 85, ColumnKind::Money, false, true, ColumnView::SalePrice},
                                       {"kh_name", "客户名称", 120},
                                       {"ck_name", "仓库", 80}};
  return c;
}

// findText gives -1 for a text that is not in the list, and index -1 deselects. A warehouse or
// clerk missing from the combo therefore leaves it empty instead of keeping the earlier choice.
void SelectText(QComboBox* box, const QString& text) { box->setCurrentIndex(box->findText(text)); }

}  // namespace

// Builds both views in one layout with the line view hidden. The sales window is only pointed to,
// not owned, so it has to outlive the dialog; the registered factory passes the same window as
// owner.
TF_Spxs_ImportDD::TF_Spxs_ImportDD(TF_Spxs* sales, QWidget* owner) : QDialog(owner), sales_(sales) {
  setObjectName(QStringLiteral("F_Spxs_ImportDD"));
  setWindowTitle(QStringLiteral("导入销售订单"));
  resize(1100, 650);
  auto* v = new QVBoxLayout(this);
  auto* s = new QHBoxLayout;
  rDjb = new QRadioButton(QStringLiteral("单据表"), this);
  rMxb = new QRadioButton(QStringLiteral("明细表"), this);
  // Checked before the toggled handlers are connected, so it starts no search while the grids do
  // not exist yet.
  rDjb->setChecked(true);
  s->addWidget(rDjb);
  s->addWidget(rMxb);
  s->addWidget(new QLabel(QStringLiteral("查询时间："), this));
  tdate11 = new TDateEdit(this);
  tdate12 = new TDateEdit(this);
  s->addWidget(tdate11);
  s->addWidget(new QLabel(QStringLiteral("至"), this));
  s->addWidget(tdate12);
  btnMenu1 = new QToolButton(this);
  btnMenu1->setText(QStringLiteral("▼"));
  auto* menu = new QMenu(btnMenu1);
  const QStringList items = PresetPeriodItems();
  // The position in PresetPeriodItems is the only thing passed on; PresetPeriod must understand
  // the same numbering.
  for (int i = 0; i < items.size(); ++i) menu->addAction(items[i], this, [this, i] { setPeriod(i); });
  btnMenu1->setMenu(menu);
  btnMenu1->setPopupMode(QToolButton::InstantPopup);
  s->addWidget(btnMenu1);
  s->addWidget(new QLabel(QStringLiteral("客户/单据号："), this));
  tchkKey = new QLineEdit(this);
  DropUnsafeTyping(tchkKey);
  s->addWidget(tchkKey, 1);
  auto* btnSearch1 = MakeButton(QStringLiteral("查询(F2)"), this);
  s->addWidget(btnSearch1);
  v->addLayout(s);
  auto* o = new QHBoxLayout;
  chkDr = new QCheckBox(QStringLiteral("显示已完成单据"), this);
  chkYs = new QCheckBox(QStringLiteral("导入单据的原始数量"), this);
  o->addWidget(chkDr);
  o->addWidget(chkYs);
  o->addWidget(new QLabel(QStringLiteral("明细表可以按住[CTRL]或[Shift]键,用鼠标点击列表中的商品实现多选，\n"
                                         "点击【确定】按钮或者右键添加     明细表可以查询商品信息"),
                          this),
               1);
  auto* btn_OK3 = MakeButton(QStringLiteral("确定"), this);
  auto* btn_Export = MakeButton(QStringLiteral("导出"), this);
  auto* btn_Exit = MakeButton(QStringLiteral("退出"), this);
  for (QPushButton* p : {btn_OK3, btn_Export, btn_Exit}) o->addWidget(p);
  v->addLayout(o);

  RzPanel_Djb = new QWidget(this);
  auto* d = new QVBoxLayout(RzPanel_Djb);
  d->setContentsMargins(0, 0, 0, 0);
  cxGrid1 = new TDataGrid(RzPanel_Djb);
  SetupGridColumns(cxGrid1, OrderColumns());
  ShowRowCountFooter(cxGrid1, QStringLiteral("gl_djh"));
  d->addWidget(cxGrid1, 1);
  auto* lb = new QHBoxLayout;
  lb->addWidget(new QLabel(QStringLiteral("单据明细："), RzPanel_Djb));
  ghsname = new QLabel(RzPanel_Djb);
  lb->addWidget(ghsname, 1);
  d->addLayout(lb);
  cxGrid11 = new TDataGrid(RzPanel_Djb);
  SetupGridColumns(cxGrid11, OrderLineColumns());
  ShowRowCountFooter(cxGrid11, QStringLiteral("g_sn"));
  d->addWidget(cxGrid11, 1);
  v->addWidget(RzPanel_Djb, 1);
  RzPanel_Mxb = new QWidget(this);
  auto* m = new QVBoxLayout(RzPanel_Mxb);
  m->setContentsMargins(0, 0, 0, 0);
  cxGrid21 = new TDataGrid(RzPanel_Mxb);
  SetupGridColumns(cxGrid21, LineViewColumns());
  ShowRowCountFooter(cxGrid21, QStringLiteral("gl_djh"));
  cxGrid21->setMultiSelect(true);
  m->addWidget(cxGrid21);
  v->addWidget(RzPanel_Mxb, 1);
  RzPanel_Mxb->hide();

  connect(btnSearch1, &QPushButton::clicked, this, [this] { btnSearch1Click(); });
  for (QRadioButton* r : {rDjb, rMxb})
    connect(r, &QRadioButton::toggled, this, [this, r](bool on) {
      // A switch makes both buttons emit toggled, one off and one on. Skipping the off signal
      // gives one panel change and one search per switch.
      if (!on) return;
      RzPanel_Djb->setVisible(r == rDjb);
      RzPanel_Mxb->setVisible(r == rMxb);
      btnSearch1Click();
    });
  connect(btn_OK3, &QPushButton::clicked, this, [this] { btn_OK3Click(); });
  connect(btn_Export, &QPushButton::clicked, this, [this] {
    // In the document view the order list is exported, not the lines below it.
    TDataGrid* g = rMxb->isChecked() ? cxGrid21 : cxGrid1;
    if (g->rowCount() > 0) ExportGrid(g);
  });
  connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
  cxGrid1->onCurrentRowChanged = [this](int) { setCgsp(); };
  // The clicked row is ignored: the command works on the selection, falling back to the current
  // row.
  cxGrid21->onContextMenu = [this](QMenu& menu, int) {
    menu.addAction(QStringLiteral("添加选中商品(&Z)"), this, [this] { btnRAddClick(); });
  };
}

void TF_Spxs_ImportDD::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TF_Spxs_ImportDD::FormActivate() {
  ApplyFormFont(this);
  const QDate today = QDate::currentDate();
  // The period starts as the current month to date: opened on the 17th, it runs from the 1st to
  // the 17th.
  tdate11->setDate(QDate(today.year(), today.month(), 1));
  tdate12->setDate(today);
  tchkKey->clear();
  // Neither box starts a search of its own. chkDr counts at the next search, chkYs only when lines
  // are imported.
  chkDr->setChecked(false);
  chkYs->setChecked(false);
  const TSessionState& s = Session();
  // The discount needs both the program setting and the right to see sale prices.
  const bool discount = IsTrueText(s.DiscountEnabled) && s.CanSeeSalePrice;
  for (TDataGrid* g : {cxGrid11, cxGrid21})
    if (TGridColumn* c = g->columnByField(QStringLiteral("ls_dzl"))) c->setVisible(discount);
  if (TGridColumn* c = cxGrid1->columnByField(QStringLiteral("gl_djh2"))) c->setVisible(IsTrueText(s.UseOriginalDocNo));
  // Checking a button that is already checked emits nothing, so the search is called directly.
  // Coming from the line view, checking rDjb fires the toggled handler, which also swaps the
  // panels. The dates and boxes above must be reset first, as either way searches at once.
  if (rDjb->isChecked())
    btnSearch1Click();
  else
    rDjb->setChecked(true);  // searches
}

void TF_Spxs_ImportDD::setPeriod(int item) {
  QDate from, to;
  PresetPeriod(item, QDate::currentDate(), QDate(2010, 1, 1), &from, &to);
  tdate11->setDate(from);
  tdate12->setDate(to);
  btnSearch1Click();
}

void TF_Spxs_ImportDD::btnSearch1Click() {
  // Filled by position, so the order here must follow the struct: from, to, key, showDone.
  // Swapping two of its QString fields would still compile.
  const TOrderImportFilter f{tdate11->dateText(), tdate12->dateText(), tchkKey->text(), chkDr->isChecked()};
  TQuery q;
  if (rMxb->isChecked()) {
    OpenImportableLines(q, f);
    FillGrid(cxGrid21, std::move(q));
    return;
  }
  OpenImportableOrders(q, f);
  FillGrid(cxGrid1, std::move(q));
  // Called outright so that the lower list matches the new result without relying on FillGrid to
  // report a row change.
  setCgsp();
}

void TF_Spxs_ImportDD::setCgsp() {
  const QString no = cxGrid1->currentValue(QStringLiteral("gl_djh")).toString();
  // With no order current, the lines and the caption are emptied; otherwise those of an earlier
  // order would stay under a list that no longer shows it.
  if (no.isEmpty()) {
    cxGrid11->clearData();
    ghsname->clear();
    return;
  }
  ghsname->setText(no + QStringLiteral(" ") + cxGrid1->currentValue(QStringLiteral("kh_name")).toString());
  TQuery q;
  OpenOrderLinesForImport(q, no);
  FillGrid(cxGrid11, std::move(q));
}

// Collects order line ids: rows 2 and 5 selected give two ids, while no selection with row 3
// current gives that one. Without any row nothing happens. The lines may belong to different
// orders, which is why takeResult is told this is no whole order.
void TF_Spxs_ImportDD::btnRAddClick() {
  QList<qint64> ids;
  for (int r : cxGrid21->selectedRows()) ids << cxGrid21->value(r, QStringLiteral("id")).toLongLong();
  if (ids.isEmpty() && cxGrid21->currentRow() >= 0)
    ids << cxGrid21->value(cxGrid21->currentRow(), QStringLiteral("id")).toLongLong();
  if (ids.isEmpty()) return;
  takeResult(ImportSalesOrderLines(ids, sales_->shownNumber(), sales_->dateCg->date().toString(QStringLiteral("yyyy-MM-dd")),
                                   chkYs->isChecked()),
             false);
}

// In the document view the current order goes in whole; rows picked in the lower grid make no
// difference.
void TF_Spxs_ImportDD::btn_OK3Click() {
  if (rMxb->isChecked()) {
    btnRAddClick();
    return;
  }
  const QString no = cxGrid1->currentValue(QStringLiteral("gl_djh")).toString();
  if (no.isEmpty()) return;
  takeResult(ImportSalesOrder(no, sales_->shownNumber(), sales_->dateCg->date().toString(QStringLiteral("yyyy-MM-dd")),
                              chkYs->isChecked()),
             true);
}

void TF_Spxs_ImportDD::takeResult(const TOrderImportResult& r, bool wholeOrder) {
  // A refusal leaves the sales window untouched and this dialog open, so another order or line can
  // be tried.
  if (!r.imported) {
    if (!r.message.isEmpty()) ShowInfo(r.message);
    return;
  }
  TF_Spxs* f = sales_;
  // The returned number can differ from the one passed in, when that was already taken. The window
  // must take it over, as the imported lines are stored under it and are loaded by it below.
  f->setShownNumber(r.number);
  const TOrderImportHeader& h = r.header;
  f->tnote->setText(h.note);
  f->tkh->setText(h.customerName);
  // A settlement mode beyond the list selects nothing: with four entries, 3 picks the last and 4
  // clears the combo.
  f->comJsfs->setCurrentIndex(h.settleMode < f->comJsfs->count() ? h.settleMode : -1);
  // The edit shows only the customer's name; the customer's number travels through the shared
  // session.
  Session().PickedCustomerSn = h.customerSn;
  SelectText(f->comCk, h.warehouseName);
  SelectText(f->comUser, h.clerkName);
  SelectText(f->comYhzh, h.account);
  // Only a whole order gives the sale one source document. Chosen lines can come from several
  // orders, so the reference already in the window stays.
  if (wholeOrder) {
    Session().PickedSourceRef = h.orderNo;
    f->tsn2->setText(h.orderNo);
  }
  // The import has already written the lines, so they are loaded by number and not passed over
  // from here. The totals follow once the lines are in.
  f->openGridViewData(r.number);
  f->updateBottomJe();
  accept();
}

void RegisterSalesOrderImportForm() {
  // Opened by the sales window's "导入订单", which it fills.
  RegisterForm(QStringLiteral("TF_Spxs_ImportDD"), [](QWidget* o) -> QDialog* {
    // The dialog cannot work without a sales window to fill, so any other owner gets no form.
    auto* sales = dynamic_cast<TF_Spxs*>(o);
    return sales ? new TF_Spxs_ImportDD(sales, o) : nullptr;
  });
}
