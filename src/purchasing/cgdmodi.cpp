// The dialogs beside the purchase order window.
#include "purchasing/cgdmodi.h"

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/session.h"
#include "base/sqlname.h"
#include "base/textutil.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "purchasing/purchaseorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Provides the header change of a pending purchase order and the import of approved orders into a
// receipt, along with the line columns and warehouse list that the order window uses too. Both
// dialogs collect input and leave the writing to the purchase order functions; a failure is shown
// and the dialog stays open for another try. The header dialog keeps the resulting number for its
// caller. The import dialog switches between an order list with its lines and one list of lines,
// and reports its result through onImported before it closes.
QDate OrderMonthStart() { return QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1); }
// The label is made without a parent; the layout it is added to gives it one, and with it an
// owner.
QLabel* Caption(const char* t) { return new QLabel(QString::fromUtf8(t)); }
}  // namespace

// The session and the flag decide the set: ten columns at least, one more with DiscountEnabled and
// two more with progress, thus thirteen with both.
QList<TColumnSpec> PurchaseOrderLineColumns(bool progress) {
  QList<TColumnSpec> c = {{"g_sn", "商品编号", 80}, {"g_name", "商品名称", 170}, {"dw_name", "单位", 45},
                          {"gg_name", "规格型号", 80}};
  c << TColumnSpec{"jh_dj", "单价", 75, ColumnKind::Money, false, false, ColumnView::CostPrice};
  if (IsTrueText(Session().DiscountEnabled))
    c << TColumnSpec{"jh_dzl", "折扣", 60, ColumnKind::Rate, false, false, ColumnView::CostPrice};
  c << TColumnSpec{"jh_sl", "订单数量", 70, ColumnKind::Qty, false, true};
  if (progress)
    c << TColumnSpec{"jh_rksl", "采购数量", 70, ColumnKind::Qty, false, true}
      << TColumnSpec{"dsl", "剩余数量", 70, ColumnKind::Qty, false, true};
  // The arrival date can be typed only where progress is off, which covers the draft and pending
  // lists whose edit handlers store it. In the approved lists it is read-only.
  c << TColumnSpec{"jh_zje", "总金额", 85, ColumnKind::Money, false, true, ColumnView::CostPrice}
    << TColumnSpec{"t_scrq", "到货日期", 85, ColumnKind::Text, !progress} << TColumnSpec{"jh_bz", "备注", 100} << TColumnSpec{"a_name", "操作员", 60};
  return c;
}

// A bound operator's list is limited by a condition that takes the operator's number as its
// parameter, and the function returns there. Such an operator is not offered "所有仓库" even when
// allItem is true.
void FillOrderWarehouses(QComboBox* box, bool allItem) {
  const TSessionState& s = Session();
  if (OperatorBoundToWarehouses()) {
    FillLookupComboWhere(box, QStringLiteral("tzb_ckxx"), QStringLiteral("ck_name"), QString(),
                         WarehouseOperatorCond(), QStringLiteral("id"), QStringLiteral("ck_sn"),
                         {s.CurOperatorSn});
    return;
  }
  FillComboBoxLookup(box, QStringLiteral("tzb_ckxx"), QStringLiteral("ck_name"), QStringLiteral("id"),
                     QStringLiteral("ck_sn"));
  // The entry carries "-1" as its key in place of a warehouse number, so code that reads the box's
  // key must expect it.
  if (allItem) box->insertItem(0, QStringLiteral("所有仓库"), QStringLiteral("-1"));
  // Inserting above the current item leaves that item selected, so the first entry has to be
  // chosen explicitly. An empty list gets -1, meaning no selection.
  box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

// Reads the stored header once, fills the lists and then selects the stored values in them. If the
// order is not found, the number is still shown but the note is empty and nothing is selected from
// the order.
TF_Cgd_Modi::TF_Cgd_Modi(const QString& number, QWidget* owner) : QDialog(owner), number_(number) {
  setObjectName(QStringLiteral("F_Cgd_Modi"));
  setWindowTitle(QStringLiteral("修改采购订单"));
  TQuery h;
  OpenQuery(h, QStringLiteral("select * from tzb_cgd where gl_djh=? order by id limit 1"), {number});
  // The date is kept as loaded and handed back on OK beside the new one. The editor receives only
  // its first ten characters, so a time part does not reach it.
  loadedDate_ = h.eof() ? QString() : h.text(QStringLiteral("j_jhrq"));
  auto* g = new QGridLayout(this);
  dateCg = new TDateEdit(QDate::currentDate());
  dateCg->setDateText(loadedDate_.left(10));
  comGhs = new QComboBox;
  comCk = new QComboBox;
  comUser = new QComboBox;
  tnote = new QLineEdit(h.eof() ? QString() : h.text(QStringLiteral("j_note")));
  // Setting the limit also cuts text already in the field, so a longer stored note shows its first
  // 200 characters.
  tnote->setMaxLength(200);
  FillComboBoxLookup(comGhs, QStringLiteral("tzb_ghsxx"), QStringLiteral("ghs_name"), QStringLiteral("id"),
                     QStringLiteral("ghs_sn"));
  FillOrderWarehouses(comCk, false);
  FillClerkCombo(comUser, QStringLiteral("u_cg"), QString());
  // Matches by key, so equal names cannot be confused, and has to run after the lists are filled.
  // Without a match the box keeps the selection that the filling left.
  auto select = [&h](QComboBox* box, const char* col) {
    for (int i = 0; i < box->count(); ++i)
      if (!h.eof() && ComboItemKey(box, i) == h.text(QString::fromLatin1(col))) box->setCurrentIndex(i);
  };
  select(comGhs, "ghs_sn");
  select(comCk, "ck_sn");
  select(comUser, "u_sn");
  g->addWidget(Caption("单据号："), 0, 0);
  g->addWidget(new QLabel(number), 0, 1);
  g->addWidget(Caption("订购日期："), 1, 0);
  g->addWidget(dateCg, 1, 1);
  g->addWidget(Caption("供货商："), 2, 0);
  g->addWidget(comGhs, 2, 1);
  g->addWidget(Caption("收货仓库："), 3, 0);
  g->addWidget(comCk, 3, 1);
  g->addWidget(Caption("经办人："), 4, 0);
  g->addWidget(comUser, 4, 1);
  g->addWidget(Caption("备注："), 5, 0);
  g->addWidget(tnote, 5, 1);
  auto* btns = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("确定(F5)"));
  auto* cancel = new QPushButton(QStringLiteral("退出(Esc)"));
  btns->addStretch();
  btns->addWidget(ok);
  btns->addWidget(cancel);
  g->addLayout(btns, 6, 0, 1, 2);
  connect(ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TF_Cgd_Modi::btnOKClick() {
  try {
    // The fields go by position: number, date as loaded, then the new date, supplier, warehouse,
    // handler and note. The returned number replaces the old one, and the order window reads it
    // through number() to find the row again. If the call throws, number_ keeps its former value.
    number_ = ChangePurchaseOrderHeader(
        {number_, loadedDate_, dateCg->dateText(), CurrentComboKey(comGhs), CurrentComboKey(comCk), CurrentComboKey(comUser), tnote->text()});
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
    return;
  }
  accept();
}

// The receipt's number and date are only stored here and used on OK. Grids, lists and handlers are
// set up before the first search, so the dialog opens with this month's orders up to today.
TF_Cgjh_ImportDD::TF_Cgjh_ImportDD(const QString& receiptNumber, const QString& receiptDate, QWidget* owner)
    : QDialog(owner), receipt_(receiptNumber), date_(receiptDate) {
  setObjectName(QStringLiteral("F_Cgjh_ImportDD"));
  setWindowTitle(QStringLiteral("导入采购订单"));
  resize(960, 600);
  auto* v = new QVBoxLayout(this);
  v->addWidget(new QLabel(QStringLiteral("明细表可以按住[CTRL]或[Shift]键,用鼠标点击列表中的商品实现多选，"
                                         "点击【确定】按钮或者右键添加     明细表可以查询商品信息")));
  auto* top = new QHBoxLayout;
  v->addLayout(top);
  rMxb = new QCheckBox(QStringLiteral("明细表"));
  chkYssl = new QCheckBox(QStringLiteral("导入单据的原始数量"));
  chkWc = new QCheckBox(QStringLiteral("显示已完成单据"));
  comCk3 = new QComboBox;
  tKey3 = new QLineEdit;
  tdate31 = new TDateEdit(OrderMonthStart());
  tdate32 = new TDateEdit(QDate::currentDate());
  auto* search = new QPushButton(QStringLiteral("查询(F2)"));
  auto* ok = new QPushButton(QStringLiteral("确定"));
  auto* exit = new QPushButton(QStringLiteral("退出"));
  top->addWidget(Caption("收货仓库："));
  top->addWidget(comCk3);
  top->addWidget(Caption("供货商/单据号："));
  top->addWidget(tKey3);
  top->addWidget(Caption("查询时间："));
  top->addWidget(tdate31);
  top->addWidget(Caption("至"));
  top->addWidget(tdate32);
  auto* opts = new QHBoxLayout;
  v->addLayout(opts);
  for (QWidget* w : std::initializer_list<QWidget*>{rMxb, chkYssl, chkWc}) opts->addWidget(w);
  opts->addStretch();
  for (QPushButton* b : {search, ok, exit}) opts->addWidget(b);
  gridOrders = new TDataGrid(this);
  LMsg = new QLabel;
  gridLines = new TDataGrid(this);
  // Several lines can be chosen at once, but the order list above keeps to its current row,
  // because an import takes one whole order or a set of lines.
  gridLines->setMultiSelect(true);
  v->addWidget(gridOrders, 1);
  v->addWidget(LMsg);
  v->addWidget(gridLines, 1);
  SetupGridColumns(gridOrders, {{"ghs_name", "供货商名称", 150},
                                {"gl_djh", "单据号", 120},
                                {"j_jhrq", "开单日期", 85},
                                {"ck_name", "入库仓库", 80},
                                {"j_yfje", "订单金额", 85, ColumnKind::Money, false, true, ColumnView::CostPrice},
                                {"j_checker", "审核人", 70},
                                {"j_chkrq", "审核时间", 85},
                                {"u_name", "经办人", 70},
                                {"a_name", "操作员", 70},
                                {"j_note", "备注", 120}});
  ShowRowCountFooter(gridOrders, QStringLiteral("ghs_name"));
  // The order number leads each row, since the line view mixes lines of different orders.
  QList<TColumnSpec> lines = {{"gl_djh", "单据号", 120}};
  lines << PurchaseOrderLineColumns(true);
  SetupGridColumns(gridLines, lines);
  ShowRowCountFooter(gridLines, QStringLiteral("gl_djh"));
  FillOrderWarehouses(comCk3, true);
  connect(search, &QPushButton::clicked, this, [this] { btnSearch3Click(); });
  // Each view needs its own query, so switching searches again at once. The other two boxes have
  // no handler: chkWc counts at the next search and chkYssl when the import runs.
  connect(rMxb, &QCheckBox::toggled, this, [this] { btnSearch3Click(); });
  connect(ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(exit, &QPushButton::clicked, this, [this] { reject(); });
  gridOrders->onCurrentRowChanged = [this](int) { setCgsp(); };
  // The add action exists only in the line view, because otherwise OK imports the whole order
  // whatever lines are selected.
  gridLines->onContextMenu = [this](QMenu& menu, int) {
    if (rMxb->isChecked()) menu.addAction(QStringLiteral("添加选中商品(&Z)"), this, [this] { btnOKClick(); });
  };
  btnSearch3Click();
}

void TF_Cgjh_ImportDD::btnSearch3Click() {
  TApprovedOrderQuery f;
  f.from = tdate31->dateText();
  f.to = tdate32->dateText();
  f.warehouseSn = CurrentComboKey(comCk3);
  f.key = tKey3->text();
  f.showCompleted = chkWc->isChecked();
  f.details = rMxb->isChecked();
  TQuery q;
  OpenApprovedOrders(q, f);
  gridOrders->setVisible(!f.details);
  LMsg->setVisible(!f.details);
  // Here the result consists of lines and goes straight into the lower grid. Returning at once
  // keeps setCgsp from replacing it with the lines of a single order.
  if (f.details) {
    FillGrid(gridLines, std::move(q));
    return;
  }
  FillGrid(gridOrders, std::move(q));
  // Called explicitly so that the lines and the label also follow when the new list is empty and
  // no row becomes current.
  setCgsp();
}

// Loads the lines of the current order. With no current row the label is cleared and the query
// runs with an empty number, so the grid is refilled in that case too.
void TF_Cgjh_ImportDD::setCgsp() {
  const int row = gridOrders->currentRow();
  const QString number = row < 0 ? QString() : gridOrders->value(row, QStringLiteral("gl_djh")).toString();
  LMsg->setText(row < 0 ? QString() : number + QLatin1Char(' ') + gridOrders->value(row, QStringLiteral("ck_name")).toString());
  TQuery q;
  OpenQuery(q, PurchaseOrderLinesSql(), {number});
  FillGrid(gridLines, std::move(q));
}

// Imports either the chosen lines or the current order into the receipt. With nothing chosen it
// returns and leaves the dialog open.
void TF_Cgjh_ImportDD::btnOKClick() {
  TPurchaseOrderImportResult r;
  try {
    if (rMxb->isChecked()) {
      QList<qint64> ids;
      for (int row : gridLines->selectedRows()) ids << gridLines->value(row, QStringLiteral("id")).toLongLong();
      if (ids.isEmpty()) return;
      // Line ids are enough here, even across several orders; the box decides whether the original
      // quantities are imported.
      r = ImportOrderLines(receipt_, date_, ids, chkYssl->isChecked());
    } else {
      const int row = gridOrders->currentRow();
      if (row < 0) return;
      r = ImportWholeOrder(receipt_, date_, gridOrders->value(row, QStringLiteral("gl_djh")).toString(),
                           chkYssl->isChecked());
    }
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
    return;
  }
  // Runs only after a successful import and before the dialog closes, so the receipt window has
  // taken over the new number and header by the time RunModal returns.
  if (onImported) onImported(r);
  accept();
}

