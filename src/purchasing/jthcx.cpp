// TF_Jthcx "进退货查询".
#include "purchasing/jthcx.h"
#include "purchasing/cgjhadd.h"

#include "document/docquery.h"
#include "document/docmenus.h"
#include "purchasing/purchasewindow.h"

#include "base/datamodule.h"
#include "base/rights.h"
#include "base/session.h"
#include "document/docwidgets.h"
#include "forms/formhost.h"
#include "masterdata/partnerprint.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "platform/modal.h"
#include "purchasing/cgth.h"
#include "purchasing/jthcxsearch.h"
#include "purchasing/purchaseprint.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The window's filters outlive the window: an advanced search holds until the next one.
TPurchaseQueryFilter& KeptFilter() {
  // A function-local static is created on first use and lives as long as the program, so every
  // query window works on the same filter object.
  static TPurchaseQueryFilter f;
  return f;
}
}  // namespace

// Hands out a reference, so callers change the kept filter directly; a change takes effect on
// screen only after rebuildQuery().
TPurchaseQueryFilter& TF_Jthcx::filter() { return KeptFilter(); }

// The origin is recorded at construction, because EditMode is shared session state that other
// windows may change while this one is open. btn_SearchClick() picks the right to check from it.
TF_Jthcx::TF_Jthcx(QWidget* owner) : QDialog(owner), openedFromReturn_(Session().EditMode == QLatin1String("cgth")) {
  setObjectName(QStringLiteral("F_Jthcx"));
  setWindowTitle(QStringLiteral("进退货查询"));
  resize(1180, 720);
  auto* root = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  btn_GuoLv = new QToolButton(this);
  btn_GuoLv->setText(QStringLiteral("数据过滤"));
  btn_GuoLv->setPopupMode(QToolButton::InstantPopup);
  btn_GuoLv->setMinimumWidth(96);
  auto* kinds = new QMenu(btn_GuoLv);
  // An empty kind means every document. The code is copied into each action, since the loop
  // variable is gone by the time an entry is clicked.
  for (const auto& [caption, kind] : {std::pair{"所有单据(&W)", ""}, std::pair{"进货单(&X)", "cj"},
                                      std::pair{"退货单(&Y)", "ct"}, std::pair{"欠款单据查询(&Z)", "qk"}})
    kinds->addAction(QString::fromUtf8(caption), this, [this, k = QString::fromLatin1(kind)] { setKindFilter(k); });
  btn_GuoLv->setMenu(kinds);
  comRq = new QComboBox(this);
  comRq->addItems({QStringLiteral("开单日期"), QStringLiteral("审核日期")});
  comSort = new QComboBox(this);
  comSort->addItems({QStringLiteral("倒序"), QStringLiteral("顺序")});
  btn_ChaKan = MakeButton(QStringLiteral("查看单据"), this);
  btn_UnChk = MakeButton(QStringLiteral("取消审核"), this);
  btn_UnChkAll = MakeButton(QStringLiteral("全部取消"), this);
  btn_Export = MakeButton(QStringLiteral("导出"), this);
  btn_Prin = MakeButton(QStringLiteral("打印"), this);
  btn_Lxdy = MakeButton(QStringLiteral("连续打印"), this);
  btn_Fukuan = MakeButton(QStringLiteral("采购付款"), this);
  exportMenu = new QMenu(btn_Export);
  auto* exit = MakeButton(QStringLiteral("退出(Esc)"), this);
  auto* advanced = MakeButton(QStringLiteral("高级查询"), this);
  top->addWidget(advanced);
  connect(advanced, &QPushButton::clicked, this, [this] { btn_SearchClick(); });
  top->addWidget(btn_GuoLv);
  top->addWidget(comRq);
  top->addWidget(comSort);
  top->addStretch(1);
  for (QPushButton* b : {btn_ChaKan, btn_UnChk, btn_UnChkAll, btn_Fukuan, btn_Lxdy, btn_Prin, btn_Export, exit})
    top->addWidget(b);
  root->addLayout(top);
  // An empty place between the buttons and the line list. rebuildQuery() puts each new query tab
  // here, so it keeps its position however often it is replaced.
  body_ = new QVBoxLayout;
  root->addLayout(body_, 1);
  lDocLines_ = new QLabel(QStringLiteral("单据详细信息："), this);
  root->addWidget(lDocLines_);
  cxGrid3View = new TDataGrid(this);
  SetupGridColumns(cxGrid3View, {{"g_sn", "商品编号", 80},
                                 {"g_name", "商品名称", 160},
                                 {"dw_name", "单位", 45},
                                 {"gl_dj", "单价", 70, ColumnKind::Money, false, false, ColumnView::CostPrice},
                                 {"gl_sl", "数量", 65, ColumnKind::Qty, false, true},
                                 {"gl_zje", "总金额", 80, ColumnKind::Money, false, true, ColumnView::CostPrice},
                                 {"gg_name", "规格型号", 80},
                                 {"color_name", "颜色", 50},
                                 {"a_name", "操作员", 60},
                                 {"gl_bz", "备注", 100}});
  ShowRowCountFooter(cxGrid3View, QStringLiteral("g_sn"));
  cxGrid3View->setMaximumHeight(245);
  root->addWidget(cxGrid3View);
  // Connected after the items were added, as adding the first item changes the index and would
  // start a rebuild before the window is complete.
  connect(comRq, &QComboBox::currentIndexChanged, this, [this](int i) {
    filter().byApprovalDate = i == 1;
    rebuildQuery();
  });
  connect(comSort, &QComboBox::currentIndexChanged, this, [this](int i) {
    // Index 0 is newest first, which is the opposite way round from a plain true/false order.
    filter().descending = i == 0;
    rebuildQuery();
  });
  connect(btn_ChaKan, &QPushButton::clicked, this, [this] { btn_ChaKanClick(); });
  connect(btn_UnChk, &QPushButton::clicked, this, [this] { btn_UnChkClick(); });
  connect(btn_UnChkAll, &QPushButton::clicked, this, [this] { btn_UnChkAllClick(); });
  connect(btn_Export, &QPushButton::clicked, this, [this] { btn_ExportClick(); });
  connect(btn_Prin, &QPushButton::clicked, this, [this] { btn_PrinClick(); });
  connect(btn_Lxdy, &QPushButton::clicked, this, [this] { btn_LxdyClick(); });
  connect(btn_Fukuan, &QPushButton::clicked, this, [this] { btn_FukuanClick(); });
  connect(exit, &QPushButton::clicked, this, &QDialog::reject);
  // Has to come last: the rebuild fills body_ and touches the label and grid of the document
  // lines.
  rebuildQuery();
}

// Replaces the query tab with one built from the current filter, then restores the range, search
// text and view and loads the rows. Pointers to the old tab or its grids are invalid afterwards,
// so code that holds one must fetch it again from query.
void TF_Jthcx::rebuildQuery() {
  // The kit's query tab takes its statements once; a changed filter builds it anew over the
  // same range and search text.
  QDate from = QDate::currentDate().addDays(1 - QDate::currentDate().day()), to = QDate::currentDate();
  QString key;
  int view = 0;
  // On the first call there is no tab to take values from, and the range stays at the current
  // month up to today.
  if (query) {
    from = query->dateFrom->date();
    to = query->dateTo->date();
    key = query->tkey->text();
    view = query->views->currentIndex();
    // Deleting the tab destroys its grids with it and removes it from the layout.
    delete query;
    query = nullptr;
  }
  // Each view is read with the search text matched in the statement, as the view matches it.
  TDocQuerySpec spec = PurchaseQuerySpec(filter());
  // Works on a copy, so the search text never ends up in the kept filter. It reads query when
  // called, not when defined, and therefore sees the new tab although that is created further
  // down.
  const auto current = [this] {
    TPurchaseQueryFilter f = filter();
    f.key = query->tkey->text();
    return f;
  };
  spec.statementOf = [this, current](int v) {
    return PurchaseQueryStatement(current(), v, query->dateFrom->date(), query->dateTo->date());
  };
  // The rows under the summary belong to one item, found by the g_sn of the chosen summary row
  // within the same filter and date range.
  spec.goodsRowsOf = [this, current](const TDataGrid* summary, int row) {
    return PurchaseGoodsRowsStatement(current(), summary->value(row, QStringLiteral("g_sn")).toString(),
                                      query->dateFrom->date(), query->dateTo->date());
  };
  spec.goodsRowsCaption = [](const TDataGrid* summary, int row) {
    return summary->value(row, QStringLiteral("g_name")).toString();
  };
  query = new TDocQueryTab(spec, this);
  body_->addWidget(query);
  query->setRange(from, to);
  query->tkey->setText(key);
  // The view is restored before currentChanged is connected, which is why showDocLines() is called
  // by hand for the first time below.
  query->views->setCurrentIndex(view);
  if (query->topBar) {
    const int at = query->topBar->indexOf(query->dateTo);
    // The date menu goes directly after the end date: if that sits at position 3, the button is
    // inserted at 4.
    query->topBar->insertWidget(at + 1, MakeDateMenuButton(query, query->dateFrom, query->dateTo, [this] {
      btnSearch2Click();
    }));
  }
  query->gridDocuments->onCurrentRowChanged = [this](int) { setJhspList(); };
  // The lines of the selected document belong to the document table; the summary has its
  // own list of ledger rows.
  const auto showDocLines = [this](int v) {
    lDocLines_->setVisible(v == 0);
    cxGrid3View->setVisible(v == 0);
  };
  connect(query->views, &QTabWidget::currentChanged, this, showDocLines);
  showDocLines(view);
  query->gridDocuments->onDoubleClick = [this](int) { btn_ChaKanClick(); };
  query->gridDetails->onDoubleClick = [this](int) { btn_ChaKanClick(); };
  query->gridGoodsRows->onDoubleClick = [this](int) { btn_ChaKanClick(); };
  ShowRowCountFooter(query->gridGoodsRows, QStringLiteral("ghs_name"));
  // The payment column is shown only to those who may pay, by the same test as the payment button.
  if (TGridColumn* c = query->gridDocuments->columnByField(QStringLiteral("hkje"))) c->setVisible(paymentAllowed());
  // Amounts are compared with a tiny tolerance, because a sum such as 0.1 + 0.2 - 0.3 leaves about
  // 5.6e-17 and would otherwise be coloured as an open amount. An invalid QColor at the end means
  // no special colour.
  query->gridDocuments->cellTextColor = [this](int row, const QString& field, const QVariant& v) {
    if (field == QLatin1String("wfje") && std::abs(v.toDouble()) > 1e-9) return QColor(Qt::red);
    if (field == QLatin1String("hkje") && std::abs(v.toDouble()) > 1e-9) return QColor(Qt::blue);
    if (field == QLatin1String("gtype") && v.toString() == QStringLiteral("采购进货") &&
        query->gridDocuments->value(row, QStringLiteral("j_th")).toString() == QLatin1String("1"))
      return QColor(Qt::red);  // returned whole
    return QColor();
  };
  query->gridDocuments->setToolTip(QStringLiteral("已做过“整单退货”的采购单，“类型”字段显示为红色文字。"));
  query->gridDocuments->onContextMenu = [this](QMenu& m, int row) {
    // A click outside the rows adds no entries, as each command here needs a document. The rights
    // are asked each time the menu opens.
    if (row < 0) return;
    m.addAction(QStringLiteral("取消审核(&W)"), this, [this] { btn_UnChkClick(); })->setEnabled(btn_UnChk->isEnabled());
    m.addAction(QStringLiteral("整单退货(&X)"), this, [this] { btn_ZdthClick(); })
        ->setEnabled(HasRight(QStringLiteral("cggl"), 2));
    m.addAction(QStringLiteral("单据付款(&Y)"), this, [this] { btn_FukuanClick(); })->setEnabled(paymentAllowed());
    m.addAction(QStringLiteral("查看合同(&Z)"), this, [this] { btnRHtClick(); })
        ->setEnabled(IsTrueText(Session().ContractsEnabled));
  };
  connect(query->tkey, &QLineEdit::returnPressed, this, [this] { setJhspList(); });
  // Loads the rows once, after the range, text, view and callbacks are all in place.
  btnSearch2Click();
}

// Each showing of the window runs the full activation, not just the first.
void TF_Jthcx::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TF_Jthcx::FormActivate() {
  ApplyFontSize(this);
  TSessionState& s = Session();
  // No receipt counts as picked until startWholeReturn() succeeds.
  s.PickedSalesDocNo.clear();
  // Either right is enough to cancel a single approval, but cancelling all needs both. A user with
  // right 10 alone gets the first button enabled and the second disabled.
  btn_UnChk->setEnabled(HasRight(QStringLiteral("cggl"), 10) || HasRight(QStringLiteral("cggl"), 11));
  btn_UnChkAll->setEnabled(HasRight(QStringLiteral("cggl"), 10) && HasRight(QStringLiteral("cggl"), 11));
  btn_Prin->setEnabled(s.CanSeeCostPrice);
  btn_Fukuan->setVisible(paymentAllowed());
  // The kind filter starts at every document on each opening; the others stay.
  for (QComboBox* c : {comRq, comSort}) c->blockSignals(true);
  // The signals are blocked meanwhile, since each box's handler would rebuild the tab; the single
  // rebuild below covers both.
  comRq->setCurrentIndex(filter().byApprovalDate ? 1 : 0);
  comSort->setCurrentIndex(filter().descending ? 0 : 1);
  for (QComboBox* c : {comRq, comSort}) c->blockSignals(false);
  filter().kind.clear();
  rebuildQuery();
  // The rebuild carries over the old range, so it is set back to the current month here. On the
  // 17th, addDays(1 - 17) goes back 16 days to the 1st.
  query->setRange(QDate::currentDate().addDays(1 - QDate::currentDate().day()), QDate::currentDate());
  btnSearch2Click();
}

// The lines are read explicitly after the search, so the lower grid matches the new list whether
// or not the current row reported a change.
void TF_Jthcx::btnSearch2Click() {
  query->btnSearchClick();
  setJhspList();
}

// Finds the document number for whichever view is open. The summary view takes it from the ledger
// rows below, because a summary row stands for goods and not for a document. Without a current row
// the result is empty, which callers treat as nothing to do.
QString TF_Jthcx::currentNumber() const {
  const auto at = [](const TDataGrid* g, const char* field) {
    return g && g->currentRow() >= 0 ? g->currentValue(QString::fromLatin1(field)).toString() : QString();
  };
  switch (query->views->currentIndex()) {
    case 0: return at(query->gridDocuments, "djh");
    case 1: return at(query->gridGoodsRows, "gl_djh");
    case 2: return at(query->gridDetails, "gl_djh");
    default: return {};
  }
}

bool TF_Jthcx::paymentAllowed() const {
  return IsTrueText(Session().DocPaymentEnabled) && HasRight(QStringLiteral("wlzk"), 5);
}

void TF_Jthcx::btn_FukuanClick() {
  if (!paymentAllowed()) return;
  if (query->views->currentIndex() != 0) {
    ShowInfo(QStringLiteral("付款只能在“单据表”进行！"));
    return;
  }
  const TDataGrid* g = query->gridDocuments;
  const QString number = currentNumber();
  if (number.isEmpty()) return;
  const auto amount = [g](const char* field) { return g->currentValue(QString::fromLatin1(field)).toDouble(); };
  // Due, paid, discount-side and payment amounts are taken from the selected row as last loaded,
  // so the answer depends on the list being current.
  if (!PurchaseDocNeedsPayment(number, amount("yfje"), amount("sfje"), amount("yhje"), amount("hkje"))) {
    ShowInfo(QStringLiteral("该单据不需要付款！"));
    return;
  }
  TSessionState& s = Session();
  // The payment form gets the document number through PickedGoodsSn and reports back through
  // AuxDialogMode. That one is emptied first, so that any text found in it afterwards means the
  // payment was made.
  s.PickedGoodsSn = number;
  s.AuxDialogMode.clear();
  RunRegisteredForm(QStringLiteral("TF_Yfkgl_Fk"), this);
  const bool paid = !s.AuxDialogMode.isEmpty();
  // Both values are cleared so that the next form to read them does not find this document.
  s.PickedGoodsSn.clear();
  s.AuxDialogMode.clear();
  if (paid) btnSearch2Click();
}

// Reads the lines of the document table's current row, even while another view is showing. The
// left join keeps lines whose goods are no longer in the goods table; their name and specification
// stay empty.
void TF_Jthcx::setJhspList() {
  const QString number = query->gridDocuments->currentValue(QStringLiteral("djh")).toString();
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select l.*, g.g_name, g.gg_name, g.color_name from tzb_goodslist l left join tzb_goods g "
                           "on g.g_sn=l.g_sn where l.gl_djh=? order by l.id"),
            {number});
  FillGrid(cxGrid3View, std::move(q));
}

void TF_Jthcx::btn_UnChkClick() {
  // The context menu reaches this method too, so the state of the button is tested here and not
  // left to the click alone.
  if (!btn_UnChk->isEnabled()) return;
  if (query->views->currentIndex() != 0) {
    ShowInfo(QStringLiteral("取消审核操作只能在“单据表”进行。"));
    return;
  }
  const QString number = currentNumber();
  if (number.isEmpty()) return;
  // The list is reloaded only if the approval was really cancelled.
  if (CancelApprovalOf(number)) btnSearch2Click();
}

void TF_Jthcx::btn_UnChkAllClick() {
  // Both buttons have to be enabled, in keeping with the rights set in FormActivate().
  if (!btn_UnChkAll->isEnabled() || !btn_UnChk->isEnabled()) return;
  if (query->views->currentIndex() != 0) {
    ShowInfo(QStringLiteral("取消审核只能在单据表进行！"));
    return;
  }
  TDataGrid* g = query->gridDocuments;
  if (g->rowCount() == 0) return;
  if (!AskYesNo(QStringLiteral("您的操作将取消当前界面中所有已审核的单据，\r\n\r\n（如需取消审核某个单据，请按【否(N)】！），"
                               "\r\n\r\n如果在取消审核结束后仍有未取消审核的单据，\r\n\r\n请单独取消审核！")))
    return;
  QStringList numbers;
  // The numbers are collected up front from the rows shown, so the work that follows does not
  // depend on the grid, which is reloaded afterwards.
  for (int r : g->shownRows()) numbers << g->value(r, QStringLiteral("djh")).toString();
  const TCancelAllResult res = CancelApprovalOfAll(numbers);
  // Reloaded before the report appears, so the list behind the message already shows the new
  // state.
  btnSearch2Click();
  ShowInfo(CancelAllReport(res));
}

void TF_Jthcx::btn_ChaKanClick() {
  const QString number = currentNumber();
  if (number.isEmpty()) return;
  try {
    TReport report;
    // The prefix of the number decides the kind: "CJ" is a purchase receipt and the user chooses a
    // template, while any other number is printed as a return.
    if (number.startsWith(QLatin1String("CJ")))
      PrepareStoredPurchasePrint(report, number, ChoosePurchaseTemplate(this));
    else
      PrepareStoredPurchaseReturnPrint(report, number);
    ShowReport(report, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void TF_Jthcx::btn_LxdyClick() {
  if (query->views->currentIndex() != 0) {
    ShowInfo(QStringLiteral("连续打印只能在“单据表”进行。"));
    return;
  }
  const TDataGrid* g = query->gridDocuments;
  QStringList numbers;
  // Documents are passed on in the order in which the grid shows them, purchases and returns
  // mixed.
  for (int r : g->shownRows()) numbers << g->value(r, QStringLiteral("djh")).toString();
  try {
    PrintPurchaseAndReturnList(numbers);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void TF_Jthcx::setKindFilter(const QString& kind) {
  filter().kind = kind;
  rebuildQuery();
}

void TF_Jthcx::btn_ExportClick() {
  // The menu is filled anew on each click: its entries hold grid pointers, and those of the query
  // tab become invalid when rebuildQuery() replaces it.
  exportMenu->clear();
  const int view = query->views->currentIndex();
  // The detail view has just one list, so it is exported at once without a menu.
  if (view == 2) {
    ExportShownList(query->gridDetails);
    return;
  }
  // The documents and the summary each offer their list and the one under it.
  const std::pair<const char*, TDataGrid*> items[2][2] = {
      {{"采购单据表(&Y)", query->gridDocuments}, {"单据的详细信息(&Z)", cxGrid3View}},
      {{"汇总表(&Y)", query->gridSummary}, {"商品采购明细表(&Z)", query->gridGoodsRows}}};
  for (const auto& [caption, grid] : items[view == 1 ? 1 : 0])
    exportMenu->addAction(QString::fromUtf8(caption), this, [grid] { ExportShownList(grid); })
        ->setEnabled(grid && grid->rowCount() > 0);
  // Opens at the lower left corner of the button; the offset is the button's height.
  exportMenu->popup(btn_Export->mapToGlobal(QPoint(0, btn_Export->height())));
}

void TF_Jthcx::btn_PrinClick() {
  if (!Session().CanSeeCostPrice) return;
  static const char* templates[] = {"jthcxdjb", "jthcxhzb", "jthmxb"};
  TDataGrid* grids[] = {query->gridDocuments, query->gridSummary, query->gridDetails};
  // Templates and grids stand in the order of the views, and the index is kept within 0 to 2. An
  // index of -1, which Qt gives when no tab is current, becomes 0.
  const int view = qBound(0, query->views->currentIndex(), 2);
  PrintShownList(QString::fromLatin1(templates[view]), grids[view], this, query->dateFrom->dateText(),
                 query->dateTo->dateText());
}

void TF_Jthcx::btnRHtClick() {
  TSessionState& s = Session();
  const QString contract = query->gridDocuments->currentValue(QStringLiteral("ht_sn")).toString();
  if (contract.isEmpty()) return;
  // The contract number travels through CallerModule and is cleared once the form has closed, so
  // no other window mistakes it for its own context.
  s.CallerModule = contract;
  RunRegisteredForm(QStringLiteral("TF_Htgl_Chakan"), this);
  s.CallerModule.clear();
}

// Returns the selected receipt whole along one of two paths: into the return window that opened
// this query, or into a new one created here.
void TF_Jthcx::btn_ZdthClick() {
  if (!HasRight(QStringLiteral("cggl"), 2)) return;
  const QString receipt = currentNumber();
  if (receipt.isEmpty()) return;
  // On success the query closes and the user is back in the filled return. If the copy is refused,
  // it stays open so that another receipt can be chosen.
  if (Session().EditMode == QLatin1String("cgth")) {
    // Opened by the return window: the copy goes into it.
    if (auto* opener = dynamic_cast<TF_Cgth*>(parentWidget()); opener && opener->startWholeReturn(receipt)) accept();
    return;
  }
  TF_Cgth window(this);
  // The window is filled before it is shown; its wholeReturn_ flag keeps the first activation from
  // discarding the copied header. A refused copy shows no window at all.
  if (window.startWholeReturn(receipt)) RunModal(&window);
  // Read again because saving the return can change how the receipt is marked in the list.
  btnSearch2Click();
}

void TF_Jthcx::btn_SearchClick() {
  // The main window opens this query under cggl 4; the purchase return window opens it under
  // its own right to pick the receipt of a whole-document return.
  static const TMenuRight purchaseQuery{QStringLiteral("cggl"), 4, QStringLiteral("进退货查询！")};
  TF_Cgth_Zdth_Search dlg(this, openedFromReturn_ ? PurchaseWindowRight(PurchaseKind::Return) : purchaseQuery);
  if (RunModal(&dlg) != QDialog::Accepted) return;
  QString supplier;
  QDate from, to;
  // The conditions go straight into the kept filter, while the supplier and the dates come back
  // separately because they belong to fields of the tab.
  dlg.applyTo(&filter(), &supplier, &from, &to);
  // The order matters: the rebuild restores the previous range and search text, so the new ones
  // must be set after it. The final search then reads with the complete set.
  rebuildQuery();
  query->setRange(from, to);
  query->tkey->setText(supplier);
  btnSearch2Click();
}

// Returns whether the key was used; keyPressEvent() passes the rest to QDialog, which is what lets
// Esc close the window.
bool TF_Jthcx::FormKeyDown(int key) {
  if (key != Qt::Key_F2) return false;
  btnSearch2Click();
  return true;
}

void TF_Jthcx::keyPressEvent(QKeyEvent* e) {
  if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}

void RegisterPurchaseQueryForm() {
  RegisterForm(QStringLiteral("TF_Jthcx"), [](QWidget* o) -> QDialog* { return new TF_Jthcx(o); });
}
