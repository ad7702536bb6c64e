// TF_Bjgl "报价管理": the quotes to customers.
#include "salesext/bjglforms.h"

#include <QCheckBox>
#include <QColor>
#include <QDate>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "document/partnerpanel.h"
#include "forms/formhost.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "statistics/statwidgets.h"

namespace bjglforms_detail {

// The window and the entry dialogs both pass this text to the price dialogs, so the label beside
// the price field names the same side wherever the price is asked.
QString PriceCaption(QuoteSide side) {
  return side == QuoteSide::Customer ? QStringLiteral("我方报价：") : QStringLiteral("供货商报价：");
}

// The field names have to match the columns that QuoteListStatement returns. Some are repeated
// elsewhere: buildPage names kb_bj and gb_bj for the red price text, and the count footers name
// kh_name and ghs_name. Renaming a field here means changing those places too.
QList<TColumnSpec> QuoteColumns(QuoteSide side) {
  if (side == QuoteSide::Customer)
    return {{"kh_name", "客户名称", 150},
            {"g_sn", "商品编号", 90},
            {"g_name", "商品名称", 150},
            {"dw_name", "单位", 45},
            {"gg_name", "规格型号", 80},
            {"color_name", "颜色", 50},
            {"kb_bjrq", "报价日期", 85},
            {"kb_bj", "我方报价", 80, ColumnKind::Money},
            {"g_jj", "预设进价", 80, ColumnKind::Money, false, false, ColumnView::CostPrice},
            {"g_sj", "预设售价", 80, ColumnKind::Money},
            {"u_name", "报价人", 70},
            {"kb_note", "备注", 150}};
  // The supplier list has no u_name column, just as the entry dialog builds no staff box for that
  // side.
  return {{"ghs_name", "供货商名称", 150},
          {"g_sn", "商品编号", 90},
          {"g_name", "商品名称", 150},
          {"gb_bjrq", "报价日期", 85},
          {"gb_bj", "供货商报价", 85, ColumnKind::Money},
          {"g_jj", "预设进价", 80, ColumnKind::Money, false, false, ColumnView::CostPrice},
          {"g_sj", "预设售价", 80, ColumnKind::Money},
          {"dw_name", "单位", 45},
          {"gg_name", "规格型号", 80},
          {"color_name", "颜色", 50},
          {"gb_note", "备注", 150}};
}

// A field that is not among the grid's columns is skipped without a message, so a misspelt name
// shows up only as a missing footer. FormActivate calls this again after each SetupStatGrid,
// because the summary belongs to the column object.
void CountFooter(TDataGrid* grid, const QString& field, const QString& prefix) {
  if (TGridColumn* c = grid->columnByField(field)) {
    c->summary().setKind(SummaryKind::Count);
    c->summary().setPrefix(prefix);
    c->summary().setDisplayFormat(QStringLiteral("0"));
  }
}

// QLabel guesses the text format by default and would render a goods name containing something
// like <b> as markup. Plain text shows the stored characters as they are.
QLabel* PlainLabel(QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setTextFormat(Qt::PlainText);
  return l;
}

// Lists staff whose u_jy is 0 or null and whose name is not empty; coalesce keeps rows with a null
// u_jy in the list. With allFirst the entry for all staff comes first, which suits a search.
// Without it the box offers real staff members only, which suits saving a quote.
void FillStaff(TKeyedComboBox* box, bool allFirst) {
  const QString where = QStringLiteral("where coalesce(u_jy,0)=0 and coalesce(u_name,'')<>''");
  if (allFirst)
    FillLookupComboWhereAllFirst(box, QStringLiteral("tzb_user"), QStringLiteral("u_name"), QStringLiteral("所有报价人"),
                                 where, QStringLiteral("id"), QStringLiteral("u_sn"));
  else
    FillLookupComboWhere(box, QStringLiteral("tzb_user"), QStringLiteral("u_name"), QString(), where,
                         QStringLiteral("id"), QStringLiteral("u_sn"));
  // The first entry is preselected: the one for all staff in the search dialog, the first staff
  // member in the entry dialog. An empty list gets index -1, meaning no selection.
  box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

// A partner panel over an entry dialog: typing in the field filters it, the button lists every
// partner, a choice puts the name into the field and keeps the partner's code.
TPartnerSearchPanel* AttachPartnerPanel(TPartnerSearchPanel::Kind kind, QWidget* parent, QLineEdit* field,
                                        QPushButton* button, QList<TColumnSpec> columns, QString* pickedSn) {
  TPartnerPanelOptions o;
  // The panel needs no search box of its own, since the dialog's field does the filtering.
  o.searchField = false;
  o.columns = std::move(columns);
  auto* panel = new TPartnerSearchPanel(kind, parent, o);
  // textEdited fires for typing but not for setText. So when onPicked writes the chosen name into
  // the field, the code it stores stays; typing one more letter afterwards empties the code, and
  // the text alone then describes the partner.
  QObject::connect(field, &QLineEdit::textEdited, panel, [panel, pickedSn](const QString& t) {
    pickedSn->clear();  // a typed name is no pick
    panel->showFiltered(t.trimmed());
    panel->raise();
  });
  QObject::connect(button, &QPushButton::clicked, panel, [panel] {
    panel->showAll();
    panel->raise();
  });
  // The lambda keeps the raw pointers, so the field and the string behind pickedSn must outlive
  // the panel. The callers pass a member of the session and a field that has the same parent
  // dialog as the panel.
  panel->onPicked = [field, pickedSn](const QString& sn, const QString& name) {
    field->setText(name);
    *pickedSn = sn;
  };
  return panel;
}

}  // namespace bjglforms_detail

using namespace bjglforms_detail;

// ================================================================================ the window

TF_Bjgl::TF_Bjgl(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("TF_Bjgl"));
  setWindowTitle(QStringLiteral("报价管理"));
  resize(1180, 660);
  auto* lay = new QVBoxLayout(this);
  pages = new QTabWidget(this);
  // The sides must be set before buildPage, which reads p.side to choose captions, columns,
  // partner kind and the extra button.
  cust.side = QuoteSide::Customer;
  supp.side = QuoteSide::Supplier;
  buildPage(cust);
  buildPage(supp);
  pages->addTab(cust.page, QStringLiteral("我方报价"));
  pages->addTab(supp.page, QStringLiteral("供货商报价"));
  lay->addWidget(pages);
  // Connected last, so the index change that QTabWidget signals when its first tab is added does
  // not reach pageChanged.
  connect(pages, &QTabWidget::currentChanged, this, [this](int i) { pageChanged(i); });
}

// Nothing is deleted by hand: the page widgets and a search dialog still held in cx_ are children
// of the window, and Qt deletes them with it.
TF_Bjgl::~TF_Bjgl() = default;

// Builds one page from p.side. The lambdas hold p by reference, which works because cust and supp
// are members and live as long as the window; a temporary TQuotePage must not be passed. Search
// handlers are bound to their own page, while add, edit, delete, print and export ask shown() at
// the moment of the click.
void TF_Bjgl::buildPage(TQuotePage& p) {
  const bool customer = p.side == QuoteSide::Customer;
  p.page = new QWidget(this);
  auto* v = new QVBoxLayout(p.page);
  auto* tools = new QHBoxLayout;
  p.btnAdd = MakeButton(QStringLiteral("增加报价"), p.page);
  p.btnModi = MakeButton(QStringLiteral("修改"), p.page);
  p.btnDel = MakeButton(QStringLiteral("删除单据"), p.page);
  p.btnPrint = MakeButton(QStringLiteral("打印"), p.page);
  p.btnExport = MakeButton(QStringLiteral("导出"), p.page);
  p.btnExit = MakeButton(QStringLiteral("退出"), p.page);
  for (QPushButton* b : {p.btnAdd, p.btnModi, p.btnDel}) tools->addWidget(b);
  // The advanced search exists for customer quotes only. btnCxClick checks the tab index as well,
  // so a call from elsewhere does nothing on the supplier page.
  if (customer) {
    btnCx = MakeButton(QStringLiteral("高级查询"), p.page);
    tools->addWidget(btnCx);
    connect(btnCx, &QPushButton::clicked, this, [this] { btnCxClick(); });
  }
  for (QPushButton* b : {p.btnPrint, p.btnExport, p.btnExit}) tools->addWidget(b);
  tools->addStretch(1);
  v->addLayout(tools);

  auto* filter = new QHBoxLayout;
  p.period = new TStatPeriodBar(p.page, [this, &p] { search(p); });
  filter->addWidget(p.period);
  filter->addWidget(new QLabel(customer ? QStringLiteral("按客户名称：") : QStringLiteral("按供货商名称："), p.page));
  p.tPartner = new QLineEdit(p.page);
  p.tPartner->setPlaceholderText(QStringLiteral("回车键开始查询"));
  DropUnsafeTyping(p.tPartner);
  filter->addWidget(p.tPartner, 1);
  p.btnPartner = MakeButton(QStringLiteral("…"), p.page);
  p.btnPartner->setMaximumWidth(28);
  filter->addWidget(p.btnPartner);
  filter->addWidget(new QLabel(QStringLiteral("按商品信息："), p.page));
  p.tGoods = MakeStatSearchEdit(p.page);
  p.tGoods->setPlaceholderText(QStringLiteral("回车键开始查询"));
  filter->addWidget(p.tGoods, 1);
  p.btnSearch = MakeButton(QStringLiteral("查询(F2)"), p.page);
  filter->addWidget(p.btnSearch);
  v->addLayout(filter);

  p.panel = new TPartnerFilterPanel(customer ? TPartnerSearchPanel::Kind::Customer : TPartnerSearchPanel::Kind::Supplier,
                                    p.page);
  v->addWidget(p.panel);
  p.panel->hide();
  // The list matches the partner field's text, so a pick needs no code of its own here; the
  // session keeps the partner for the entry dialogs' defaults.
  p.panel->attach(p.tPartner, p.btnPartner, [this, &p] { search(p); }, [customer](const QString& sn) {
    (customer ? Session().PickedCustomerSn : Session().PickSupplierSn) = sn;
  });

  p.grid = new TDataGrid(p.page);
  SetupStatGrid(p.grid, QuoteColumns(p.side));
  CountFooter(p.grid, customer ? QStringLiteral("kh_name") : QStringLiteral("ghs_name"), QStringLiteral("品种合计："));
  const QString priceField = customer ? QStringLiteral("kb_bj") : QStringLiteral("gb_bj");
  // The price field is copied into the lambda, as the local variable is gone when the grid paints.
  // Other columns get an invalid QColor, so no colour is named for them.
  p.grid->cellTextColor = [priceField](int, const QString& f, const QVariant&) {
    return f.compare(priceField, Qt::CaseInsensitive) == 0 ? QColor(Qt::red) : QColor();
  };
  p.grid->onContextMenu = [this](QMenu& m, int) {
    m.addAction(QStringLiteral("增加报价(&X)"), this, [this] { btnAddClick(); });
    m.addAction(QStringLiteral("修改报价(&Y)"), this, [this] { btnModiClick(); });
    m.addAction(QStringLiteral("删除报价(&Z)"), this, [this] { btnDelClick(); });
  };
  v->addWidget(p.grid, 1);

  connect(p.btnSearch, &QPushButton::clicked, this, [this, &p] { search(p); });
  connect(p.tPartner, &QLineEdit::returnPressed, this, [this, &p] { search(p); });
  connect(p.tGoods, &QLineEdit::returnPressed, this, [this, &p] { search(p); });
  connect(p.btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(p.btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
  connect(p.btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
  connect(p.btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
  connect(p.btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
  connect(p.btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

// Index 1 is the supplier page. Any other index, also -1 when there is no current tab, gives the
// customer page, so the result is always a valid reference.
TQuotePage& TF_Bjgl::shown() { return pages->currentIndex() == 1 ? supp : cust; }

// Each show event resets the window and queries again, not only the first one. Filters typed
// before the window was hidden do not survive.
void TF_Bjgl::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TF_Bjgl::FormActivate() {
  ApplyFormFont(this);
  // While the flag is set pageChanged returns at once, so moving to the first tab and showing or
  // hiding the second one start no supplier query.
  activating_ = true;
  pages->setCurrentIndex(0);
  // The tab is hidden for an operator who may not see cost prices, also when the window was
  // last left on it.
  pages->setTabVisible(1, Session().CanSeeCostPrice);
  activating_ = false;
  // Only the customer page's filters are reset here. The supplier page resets its own in
  // pageChanged when the operator switches to it.
  cust.period->setCurrentMonth();
  cust.tPartner->clear();
  cust.tGoods->clear();
  cust.panel->hide();
  Session().PickedCustomerSn.clear();
  pendingStaff_.clear();
  pendingGoods_.clear();
  // Decimals and rights may have changed since the last opening.
  SetupStatGrid(cust.grid, QuoteColumns(QuoteSide::Customer));
  // The supplier grid gets its columns now although its rows are read later, in pageChanged.
  // Columns must be in place before CountFooter looks for them.
  SetupStatGrid(supp.grid, QuoteColumns(QuoteSide::Supplier));
  CountFooter(cust.grid, QStringLiteral("kh_name"), QStringLiteral("品种合计："));
  CountFooter(supp.grid, QStringLiteral("ghs_name"), QStringLiteral("品种合计："));
  search(cust);
}

// Each switch to the supplier page starts afresh with the current month, empty fields and a new
// query. Going back to the customer page changes nothing there: its fields and its list stay as
// they were.
void TF_Bjgl::pageChanged(int index) {
  if (activating_ || index != 1) return;
  supp.period->setCurrentMonth();
  supp.tPartner->clear();
  supp.tGoods->clear();
  supp.panel->hide();
  Session().PickSupplierSn.clear();
  search(supp);
}

// Reads the page's filter row into a TQuoteFilter, lets QuoteListStatement turn it into SQL with
// parameters, and fills the grid. Example: the goods field holds "B" and the advanced search left
// "A1". This query looks for "A1" and empties pendingGoods_, so the next F2 looks for "B".
void TF_Bjgl::search(TQuotePage& p) {
  TQuoteFilter f;
  f.side = p.side;
  f.from = p.period->from().toString(QStringLiteral("yyyy-MM-dd"));
  f.to = p.period->to().toString(QStringLiteral("yyyy-MM-dd"));
  f.partnerText = p.tPartner->text();
  f.goodsText = p.tGoods->text();
  if (p.side == QuoteSide::Customer) {
    // The advanced search's criteria serve this one query.
    if (!pendingGoods_.isEmpty()) f.goodsText = pendingGoods_;
    // The page has no staff field, so the staff comes from the advanced search alone. In an
    // ordinary query it is empty.
    f.staffSn = pendingStaff_;
    pendingGoods_.clear();
    pendingStaff_.clear();
  }
  // A filter set on the previous rows is dropped before the new result is loaded, so that it
  // cannot hide rows of the new list.
  p.grid->setFilter({});
  const TQueryStatement st = QuoteListStatement(f);
  TQuery q;
  OpenQuery(q, st.sql, st.params);
  FillGrid(p.grid, std::move(q));
}

// The list is read again however the dialog was closed, since the result of RunModal is not looked
// at. The statement is built here instead of through search() so that the current row's id can be
// handed to FillGrid.
void TF_Bjgl::btnAddClick() {
  TQuotePage& p = shown();
  if (p.side == QuoteSide::Customer) {
    TF_Bjgl_Add dlg(this);
    RunModal(&dlg);
  } else {
    TF_Bjgl_Add2 dlg(this);
    RunModal(&dlg);
  }
  // Taken before FillGrid replaces the rows; afterwards the old current row could no longer be
  // asked for its id.
  const qint64 keep = CurrentRowId(p.grid);
  TQuery q;
  const TQueryStatement st = [&] {
    // The page's current statement: its fields as they stand (pending criteria were used).
    TQuoteFilter f;
    f.side = p.side;
    f.from = p.period->from().toString(QStringLiteral("yyyy-MM-dd"));
    f.to = p.period->to().toString(QStringLiteral("yyyy-MM-dd"));
    f.partnerText = p.tPartner->text();
    f.goodsText = p.tGoods->text();
    return QuoteListStatement(f);
  }();
  OpenQuery(q, st.sql, st.params);
  FillGrid(p.grid, std::move(q), keep);
}

// EditMode and PickedGoodsSn are the dialog's input next to the id. Its constructors read both, so
// they must be set before dlg is created. An id of 0 means there is no current row, and nothing
// happens.
void TF_Bjgl::btnModiClick() {
  TQuotePage& p = shown();
  const qint64 id = CurrentRowId(p.grid);
  if (!id) return;
  TSessionState& s = Session();
  s.EditMode = p.side == QuoteSide::Customer ? QStringLiteral("bjgl") : QStringLiteral("bjgl2");
  s.PickedGoodsSn = p.grid->currentValue(QStringLiteral("g_sn")).toString();
  TF_Bjgl_Modi dlg(PriceCaption(p.side), id, this);
  if (RunModal(&dlg) == QDialog::Accepted) {
    // The row shows the stored price; the rest of the list stays as shown.
    p.grid->setValue(p.grid->currentRow(), QuoteTable(p.side).price, QuotePrice(p.side, id));
  }
}

// Without a current row there is nothing to ask or delete. After the delete the page is queried
// again with its fields as they stand, which also brings the count in the footer up to date.
void TF_Bjgl::btnDelClick() {
  TQuotePage& p = shown();
  const qint64 id = CurrentRowId(p.grid);
  if (!id) return;
  if (!AskYesNo(p.side == QuoteSide::Customer ? QStringLiteral("您确定要删除该客户报价信息吗！")
                                              : QStringLiteral("您确定要删除该供货商报价信息吗！")))
    return;
  DeleteQuote(p.side, id);
  search(p);
}

// Whether the operator confirmed is told by Session().DialogResult, not by the result of RunModal.
// It is emptied first so that a "1" left by another dialog is not taken for a confirmation. After
// a cancel the dialog object stays in cx_ with its entries.
void TF_Bjgl::btnCxClick() {
  if (pages->currentIndex() != 0) return;
  TSessionState& s = Session();
  s.DialogResult.clear();
  if (!cx_) cx_ = new TF_Bjgl_Cx(this);
  RunModal(cx_);
  if (s.DialogResult != QLatin1String("1")) return;  // kept for the next use
  s.DialogResult.clear();
  // The customer text goes into the page's own field and so stays in force for later queries,
  // unlike the staff and goods criteria, which search() uses up.
  cust.tPartner->setText(cx_->tPartner->text());
  const QString staff = cx_->staffKey();
  // The key "-1" becomes an empty string, the same value an ordinary search passes. Example: "-1"
  // gives "", while a key of "07" stays "07".
  pendingStaff_ = staff == QLatin1String("-1") ? QString() : staff;
  pendingGoods_ = cx_->tGoods->text().trimmed();
  // All entries have been read by now. Clearing cx_ makes the next advanced search build a new,
  // empty dialog, while deleteLater leaves the destruction of this one to the event loop.
  cx_->deleteLater();
  cx_ = nullptr;
  search(cust);
}

// The report takes its rows from the grid, but its period and the partner in the title from the
// filter row as it stands at the click. If preparing it throws, the message is shown and no report
// window opens.
void TF_Bjgl::btnPrintClick() {
  TQuotePage& p = shown();
  const bool customer = p.side == QuoteSide::Customer;
  TReport report;
  try {
    PrepareStatReport(report, customer ? QStringLiteral("bjglkh") : QStringLiteral("bjglghs"), p.grid, p.period->from(),
                      p.period->to(), QString());
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
    return;
  }
  report.setVariable(QStringLiteral("title"), QuotePrintTitle(p.side, p.tPartner->text()));
  ShowReport(report, this);
}

void TF_Bjgl::btnExportClick() { ExportStatList(shown().grid); }

// F2 queries the page being shown. F5 confirms the choice in an open customer panel. Escape closes
// that panel first, and a further press closes the window. Other keys go to QDialog.
void TF_Bjgl::keyPressEvent(QKeyEvent* e) {
  TQuotePage& p = shown();
  switch (e->key()) {
    case Qt::Key_F2: search(p); return;
    case Qt::Key_F5:
      if (cust.panel->isVisible()) cust.panel->btnOKClick();
      return;
    case Qt::Key_Escape:
      if (cust.panel->isVisible()) {
        cust.panel->hide();
        return;
      }
      reject();
      return;
    default: QDialog::keyPressEvent(e);
  }
}

// ====================================================================== the entry dialogs

TF_Bjgl_Add::TF_Bjgl_Add(QuoteSide side, QWidget* owner)
    : TGoodsPicker(QStringLiteral("添加报价商品"), QString(), nullptr, owner), side_(side) {
  // Turns the general goods picker into the quote entry: captions are changed, a row for partner,
  // staff and note is added, and the picker's hooks are set to load, stage, edit and save quote
  // lines. For suppliers comUser stays null, so code using it must test it first.
  const bool customer = side == QuoteSide::Customer;
  setObjectName(customer ? QStringLiteral("TF_Bjgl_Add") : QStringLiteral("TF_Bjgl_Add2"));
  ApplyFormFont(this);
  resize(1040, 680);
  tkey->setPlaceholderText(QStringLiteral("可以输入商品编号、商品名称、名称简码进行查询"));
  tkey->setToolTip(QStringLiteral("请输入商品编号或名称查询商品,查询到商品后添加到右边所选商品"));
  DropUnsafeTyping(tkey);
  // The picker's buttons are found by their captions. If a caption changes in TGoodsPicker, the
  // match fails silently and the old text stays, or the button for deleting all stays visible. The
  // comparison is exact, so the caption of the single delete does not match the one for deleting
  // all.
  for (QPushButton* b : findChildren<QPushButton*>()) {
    if (b->text() == QStringLiteral("选择")) b->setText(QStringLiteral("加入所选商品"));
    if (b->text() == QStringLiteral("删除")) b->setText(QStringLiteral("删除(Del)"));
    if (b->text() == QStringLiteral("退出(Esc)")) b->setText(QStringLiteral("取消(Esc)"));
    if (b->text() == QStringLiteral("删除全部")) b->hide();
  }
  for (QLabel* l : findChildren<QLabel*>())
    if (l->text().startsWith(QStringLiteral("已选择的商品"))) l->setText(QStringLiteral("所选商品："));
  // The partner, staff and note of the quotes, above the lists.
  tPartner = new QLineEdit(this);
  DropUnsafeTyping(tPartner);
  btnPartner = MakeButton(QStringLiteral("…"), this);
  btnPartner->setMaximumWidth(28);
  tnote = new QLineEdit(this);
  tnote->setMaxLength(64);
  DropUnsafeTyping(tnote);
  options->addWidget(new QLabel(customer ? QStringLiteral("客户名称：") : QStringLiteral("供货商名称："), this));
  options->addWidget(tPartner, 2);
  options->addWidget(btnPartner);
  if (customer) {
    comUser = new TKeyedComboBox(this);
    comUser->setMinimumWidth(100);
    options->addWidget(new QLabel(QStringLiteral("报  价  人："), this));
    options->addWidget(comUser, 1);
  }
  options->addWidget(new QLabel(QStringLiteral("备        注："), this));
  options->addWidget(tnote, 3);
  // One pointer chooses the session field for the side. The panel writes the picked code through
  // it, and onTransfer reads and clears it, so both must use the same field.
  QString* picked = customer ? &Session().PickedCustomerSn : &Session().PickSupplierSn;
  panel = AttachPartnerPanel(
      customer ? TPartnerSearchPanel::Kind::Customer : TPartnerSearchPanel::Kind::Supplier, this, tPartner, btnPartner,
      customer ? QList<TColumnSpec>{{"kh_sn", "编号", 70},
                                    {"kh_name", "客户名称", 180},
                                    {"kh_lxr", "联系人", 70},
                                    {"kh_tele", "联系电话", 100},
                                    {"kh_address", "联系地址", 180}}
               : QList<TColumnSpec>{{"ghs_sn", "编号", 70},
                                    {"ghs_name", "供货商名称", 180},
                                    {"ghs_lxr", "联系人", 70},
                                    {"ghs_tele", "联系电话", 100},
                                    {"ghs_address", "联系地址", 180}},
      picked);
  // The panel goes between the picker's own widgets at position 2, which depends on how
  // TGoodsPicker orders its layout. If that layout is not a box layout, the panel remains a child
  // of the dialog without a place in it.
  if (auto* box = qobject_cast<QBoxLayout*>(layout())) box->insertWidget(2, panel);

  SetupGridColumns(gridGoods, {{"g_sn", "商品编号", 90},
                               {"g_name", "商品名称", 180},
                               {"g_jj", "预设进价", 80, ColumnKind::Money, false, false, ColumnView::CostPrice},
                               {"g_sj", "预设售价", 80, ColumnKind::Money},
                               {"dw_name", "单位", 50},
                               {"gg_name", "规格", 90},
                               {"color_name", "颜色", 60}});
  CountFooter(gridGoods, QStringLiteral("g_sn"), QStringLiteral("品种合计："));
  SetupGridColumns(gridStaged, {{"g_sn", "商品编号", 90},
                                {"g_name", "商品名称", 180},
                                {"dw_name", "单位", 50},
                                {"gg_name", "规格型号", 90},
                                {"color_name", "颜色", 60},
                                {"ts_dj", "报价", 80, ColumnKind::Money}});
  ShowRowCountFooter(gridStaged, QStringLiteral("g_sn"));
  classes = AddPickerClassPage(this, [this] { reloadGoods(); });
  // On the class page the goods list stays empty until a class is chosen, instead of querying with
  // no class.
  loadGoods = [this] {
    if (classes.classPage() && !classes.classChosen()) {
      gridGoods->clearData();
      return;
    }
    const TQueryStatement st = QuoteGoodsStatement(classes.classPage(), classes.classSn());
    TQuery q;
    OpenQuery(q, st.sql, st.params);
    FillGrid(gridGoods, std::move(q));
  };
  // A row matches if one of the four fields contains the text, in either case. Example: "ab"
  // becomes "AB" and finds g_sn "xab12", compared as "XAB12". g_jm is not a column of the grid, so
  // a row can match on something the operator does not see. An empty text matches every row.
  goodsMatch = [this](int row, const QString& text) {
    const QString t = text.trimmed().toUpper();
    for (const char* f : {"g_name", "g_jm", "g_sn", "gg_name"})
      if (gridGoods->value(row, QString::fromLatin1(f)).toString().toUpper().contains(t)) return true;
    return false;
  };
  loadStaged = [this] {
    TQuery q;
    OpenQuery(q, StagedQuoteLinesSql(), {Session().CurOperatorName});
    FillGrid(gridStaged, std::move(q), -1);
  };
  // These hooks make the picker count, remove and clear quote lines through the quote functions
  // rather than a list of its own. Loading, counting and removing must all refer to the same
  // staged lines.
  ownStaging.count = [] { return StagedQuoteCount(); };
  ownStaging.remove = [](qint64 id) { UnstageQuoteLine(id); };
  ownStaging.clear = [] { ClearOperatorTemp(); };
  // The price dialog looks the goods up by PickedGoodsSn in its constructor, so the session is set
  // before the dialog is created.
  onPick = [this](const QString& goods) {
    Session().PickedGoodsSn = goods;
    TF_Bjgl_Sele dlg(priceCaption(), this);
    RunModal(&dlg);
  };
  // "bjgl_add" tells TF_Bjgl_Modi that the id is a staged line; with another mode the same number
  // would be taken for a saved quote. The goods code comes from the current row, so id must belong
  // to that row.
  onEditStaged = [this](qint64 id) {
    TSessionState& s = Session();
    s.EditMode = QStringLiteral("bjgl_add");
    s.PickedGoodsSn = gridStaged->currentValue(QStringLiteral("g_sn")).toString();
    TF_Bjgl_Modi dlg(priceCaption(), id, this);
    RunModal(&dlg);
  };
  // A refused save keeps the dialog and its staged lines, also when it came from the close
  // question: the operator corrects the partner and saves again.
  acceptEmpty = true;
  // The list handed in is not used: SaveStagedQuotes is given only the partner, staff and note. A
  // typed name has an empty partnerSn, which is why the text is passed too. A refusal is thrown
  // before picked is cleared, so the chosen code is still there for the next attempt.
  onTransfer = [this, picked](const QList<TStagedGoods>&) {
    TQuoteSaveInput in;
    in.side = side_;
    in.partnerText = tPartner->text();
    in.partnerSn = *picked;
    in.staffSn = comUser ? comUser->currentKey() : QString();
    in.note = tnote->text();
    const QString refusal = SaveStagedQuotes(in);
    if (!refusal.isEmpty()) throw AppError(refusal);
    picked->clear();
  };
  askDelete = QStringLiteral("您确定要删除当前选中的商品吗！");
  askTakeStaged = QStringLiteral("所选商品还未保存，是否保存？");
  gridStaged->onDeleteKey = [this](int) {
    btnDelClick();
    return true;
  };

  // Opening: the partner and note empty, the partner list and the staff filled.
  picked->clear();
  // The box is filled without an entry for all staff, because a quote is saved under one staff
  // member; the first in the list is the default.
  if (customer) FillStaff(comUser, false);
}

QString TF_Bjgl_Add::priceCaption() const { return PriceCaption(side_); }

// F3 is caught before the picker sees it and opens the same edit as the button for changing a
// staged line. Other keys keep the picker's handling.
void TF_Bjgl_Add::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F3) {
    editStaged();
    return;
  }
  TGoodsPicker::keyPressEvent(e);
}

// ======================================================================= the price dialogs

TQuotePriceDialog::TQuotePriceDialog(const QString& priceCaption, QWidget* owner) : QDialog(owner) {
  // Builds the form and loads the goods item named by Session().PickedGoodsSn, so the caller must
  // set that first. What the confirmed price is used for is left to the derived classes, which set
  // onOk in their constructors.
  setWindowTitle(QStringLiteral("报价商品信息"));
  ApplyFormFont(this);
  auto* lay = new QVBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("商品信息"), this);
  auto* info = new QFormLayout(box);
  gsn = PlainLabel(box), gname = PlainLabel(box), gjj = PlainLabel(box), gsj = PlainLabel(box);
  info->addRow(QStringLiteral("商品编号："), gsn);
  info->addRow(QStringLiteral("商品名称："), gname);
  info->addRow(QStringLiteral("预设进价："), gjj);
  info->addRow(QStringLiteral("预设售价："), gsj);
  lay->addWidget(box);
  auto* row = new QHBoxLayout;
  lPrice = new QLabel(priceCaption, this);
  tprice = new TCurrencyEdit(this);
  FormatMoneyEdit(*tprice);
  row->addWidget(lPrice);
  row->addWidget(tprice, 1);
  row->addWidget(new QLabel(QStringLiteral("元"), this));
  lay->addLayout(row);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* btnOK = MakeButton(QStringLiteral("确定(F5)"), this);
  auto* btnCancel = MakeButton(QStringLiteral("退出(Esc)"), this);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  lay->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  TQuery q;
  OpenQuery(q, QStringLiteral("select g_sn, g_name, g_jj, g_sj from tzb_goods where g_sn=?"), {Session().PickedGoodsSn});
  // If no goods item has this code, the labels stay empty. TF_Bjgl_Sele relies on that: an empty
  // gsn stages nothing.
  if (!q.eof()) {
    gsn->setText(q.text(QStringLiteral("g_sn")));
    gname->setText(q.text(QStringLiteral("g_name")));
    // A cost price is shown only to those who may see it.
    gjj->setText(Session().CanSeeCostPrice ? VariantText(q.field(QStringLiteral("g_jj"))) : QString());
    gsj->setText(VariantText(q.field(QStringLiteral("g_sj"))));
    // The preset selling price is the starting value, on the supplier side as well. TF_Bjgl_Modi
    // replaces it with the price already stored.
    tprice->setValue(q.num(QStringLiteral("g_sj")));
  }
}

// The price is stored before the dialog closes. If onOk throws, accept() is not reached and the
// dialog does not report success. The test is needed because calling an empty std::function
// throws.
void TQuotePriceDialog::btnOKClick() {
  if (onOk) onOk(tprice->value());
  accept();
}

void TQuotePriceDialog::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) {
    btnOKClick();
    return;
  }
  QDialog::keyPressEvent(e);
}

TF_Bjgl_Sele::TF_Bjgl_Sele(const QString& priceCaption, QWidget* owner) : TQuotePriceDialog(priceCaption, owner) {
  setObjectName(QStringLiteral("TF_Bjgl_Sele"));
  // A zero or negative price is taken, and a goods item may be staged more than once.
  onOk = [goods = gsn->text()](double price) {
    // The goods code was copied when the dialog was built, so a later change of the session does
    // not redirect the line. With an empty code nothing is staged, though the dialog still closes
    // as accepted.
    if (!goods.isEmpty()) StageQuoteLine(goods, price);
  };
}

TF_Bjgl_Modi::TF_Bjgl_Modi(const QString& priceCaption, qint64 id, QWidget* owner)
    : TQuotePriceDialog(priceCaption, owner) {
  setObjectName(QStringLiteral("TF_Bjgl_Modi"));
  // The mode is read once, here, and decides both where the old price comes from and where the new
  // one goes. Later changes to EditMode do not affect an open dialog.
  const QString mode = Session().EditMode;
  if (mode == QLatin1String("bjgl_add")) {
    // The line is looked up by id together with the operator and the value of qw_wkey(), so an id
    // belonging to another operator's line gives no price. A null w_key counts as an empty one.
    tprice->setValue(QueryNumber(QStringLiteral("select ts_dj from tzb_tempspxf where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"),
                                 {id, Session().CurOperatorName}));
    onOk = [id](double price) { SetStagedQuotePrice(id, price); };
  } else {
    // Only "bjgl2" means a supplier quote; any other mode that gets here is treated as a customer
    // quote.
    const QuoteSide side = mode == QLatin1String("bjgl2") ? QuoteSide::Supplier : QuoteSide::Customer;
    tprice->setValue(QuotePrice(side, id));
    // The quote is written by its id, never by a position in a list.
    onOk = [side, id](double price) { SetQuotePrice(side, id, price); };
  }
}

// ======================================================================= the search dialog

TF_Bjgl_Cx::TF_Bjgl_Cx(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("TF_Bjgl_Cx"));
  setWindowTitle(QStringLiteral("我方报价高级查询"));
  resize(560, 360);
  auto* lay = new QVBoxLayout(this);
  auto* form = new QGridLayout;
  tPartner = new QLineEdit(this);
  DropUnsafeTyping(tPartner);
  btnPartner = MakeButton(QStringLiteral("…"), this);
  btnPartner->setMaximumWidth(28);
  comUser = new TKeyedComboBox(this);
  tGoods = new QLineEdit(this);
  DropUnsafeTyping(tGoods);
  form->addWidget(new QLabel(QStringLiteral("客户名称："), this), 0, 0);
  form->addWidget(tPartner, 0, 1);
  form->addWidget(btnPartner, 0, 2);
  form->addWidget(new QLabel(QStringLiteral("操 作员："), this), 1, 0);
  form->addWidget(comUser, 1, 1, 1, 2);
  form->addWidget(new QLabel(QStringLiteral("商品信息："), this), 2, 0);
  form->addWidget(tGoods, 2, 1, 1, 2);
  lay->addLayout(form);
  // Picking a customer also stores the code in the session, but the search takes only the name:
  // btnCxClick reads the text of tPartner.
  panel = AttachPartnerPanel(TPartnerSearchPanel::Kind::Customer, this, tPartner, btnPartner,
                             {{"kh_sn", "客户编号", 80}, {"kh_name", "客户名称", 220}}, &Session().PickedCustomerSn);
  panel->btnOK->setText(QStringLiteral("确定"));
  panel->btnExit->setText(QStringLiteral("退出"));
  lay->addWidget(panel, 1);
  lay->addStretch(0);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* btnOK = MakeButton(QStringLiteral("确定(F5)"), this);
  auto* btnCancel = MakeButton(QStringLiteral("退出(Esc)"), this);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  lay->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The entry for all staff is preselected, so a dialog confirmed without touching this box does
  // not narrow the query by staff.
  FillStaff(comUser, true);
}

// Only the picked code is emptied on showing. The texts and the staff choice are left alone, so a
// dialog reopened after a cancel still has what was entered.
void TF_Bjgl_Cx::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  ApplyFormFont(this);
  Session().PickedCustomerSn.clear();
  tPartner->setFocus();
}

QString TF_Bjgl_Cx::staffKey() const { return comUser->currentKey(); }

// The "1" is what btnCxClick tests after RunModal. Leaving through the exit button or Escape does
// not set it, and the caller then keeps the dialog and runs no query.
void TF_Bjgl_Cx::btnOKClick() {
  Session().DialogResult = QStringLiteral("1");
  accept();
}

void TF_Bjgl_Cx::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) {
    btnOKClick();
    return;
  }
  QDialog::keyPressEvent(e);
}

// Makes the window available under its name. Each call of the factory creates a new TF_Bjgl with
// the given owner as its Qt parent.
void RegisterQuoteForms() {
  RegisterForm(QStringLiteral("TF_Bjgl"), [](QWidget* o) -> QDialog* { return new TF_Bjgl(o); });
}
