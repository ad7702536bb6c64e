// "商品采购统计": what was bought in a period.
#include "statistics/spcgtj.h"

#include "base/lookups.h"
#include "base/session.h"
#include "document/docwidgets.h"
#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "statistics/docpreview.h"
#include "platform/chart.h"
#include "statistics/statdialogs.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

// The registry builds the window by this name, which has to stay the one that callers ask for. The
// factory returns a new window on each call and passes the owner on as its parent.
void RegisterSpcgtjForms() {
  RegisterForm(QStringLiteral("TF_Spcgtj"), [](QWidget* owner) -> QDialog* { return new TF_Spcgtj(owner); });
}

namespace spcgtjui {

// The fields are ledger column names, because RunSpcgDetail() selects l.* and FillGrid() matches
// rows to these columns. The view in the last place ties a price or tax column to the operator's
// rights; a column without one carries no such tie.
QList<TColumnSpec> DetailColumns() {
  using K = ColumnKind;
  using V = ColumnView;
  return {{"gl_djh", "单号", 110},
          {"gl_kdrq", "日期", 128},
          {"ghs_name", "供货商", 110},
          {"g_sn", "商品编号", 70},
          {"g_name", "商品名称", 130},
          {"ck_name", "仓库", 70},
          {"dw_name", "单位", 36},
          {"gl_dj", "单价", 60, K::Money, false, false, V::CostPrice},
          {"gl_sl", "数量", 60, K::Qty, false, true},
          {"gl_je", "金额", 70, K::Money, false, true, V::CostTax},
          {"gl_tax", "税率", 50, K::Rate, false, false, V::CostTax},
          {"gl_taxdj", "含税单价", 60, K::Money, false, false, V::CostTax},
          {"gl_taxje", "税额", 60, K::Money, false, true, V::CostTax},
          {"gl_zje", "总金额", 70, K::Money, false, true, V::CostPrice},
          {"gg_name", "规格型号", 70},
          {"color_name", "颜色", 44},
          {"u_name", "经办人", 56},
          {"gl_bz", "备注", 90},
          {"g_jm", "g_jm", 40},
          {"a_name", "a_name", 40}};
}

// A caption alone under one column and the row count under the next.
void CountUnder(TDataGrid* grid, const QString& captionField, const QString& caption, const QString& countField) {
  // The prefix is blanked after ShowRowCountFooter(), so the count stands as a bare number: with
  // 12 rows the footer reads "合计数：" under gl_djh and 12 under gl_kdrq. Both fields must already be
  // columns of the grid, as the lookups are used without a check.
  ShowRowCountFooter(grid, countField);
  grid->columnByField(countField)->summary().setPrefix(QString());
  grid->columnByField(captionField)->summary().setKind(SummaryKind::Label);
  grid->columnByField(captionField)->summary().setPrefix(caption);
}

}  // namespace spcgtjui


// ------------------------------------------------------------------ search dialog

TF_Spcgtj_Cx::TF_Spcgtj_Cx(QWidget* owner)
    : TStatQueryDialog(owner, "F_Spcgtj_Cx", QStringLiteral("查找"),
                       {QStringLiteral("仓        库："), QStringLiteral("单      据："),
                        {QStringLiteral("所有单据"), QStringLiteral("进货单"), QStringLiteral("退货单")},
                        QStringLiteral("经 办 人："), QStringLiteral("供 货 商："), "tGhs"}) {
  // The base class owns the partner field. It gets its local name first because the picker and the
  // signal connections below use tGhs.
  tGhs = partner_;
  addButtons();
  // The member pointer names the session slot that belongs to this picker. TF_Spcgtj::filter()
  // later reads the supplier code from the same slot, so the two must not drift apart.
  RzPanel_Ghs = new TStatPartnerPicker(this, "RzPanel_Ghs", "cxGridGhsView",
                                       {{"ghs_sn", "编号", 80}, {"ghs_name", "供货商名称", 160}, {"ghs_jm", "ghs_jm", 40}},
                                       tGhs, &TSessionState::PickSupplierSn);
  // These are second names for widgets of the picker, not separate objects, so nothing here may
  // delete them.
  cxGridGhsView = RzPanel_Ghs->grid;
  btnOk2 = RzPanel_Ghs->btnOk2;
  btnExit2 = RzPanel_Ghs->btnExit2;
  resize(360, 200);

  QObject::connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
  // textEdited reports typing but not text set by code, so filling or clearing the field does not
  // start the filter.
  QObject::connect(tGhs, &QLineEdit::textEdited, this, [this] { tGhsChanged(); });
}

bool TF_Spcgtj_Cx::partnerKey(int key) { return RzPanel_Ghs->handleKey(key); }

// The dialog object is reused after a cancelled search, so this puts back what an earlier showing
// left: the picked code, the typed text, the combo boxes and the supplier filter. The picked code
// matters most, since AddSearchConds() prefers it to the typed text and a stale one would override
// what is typed now.
void TF_Spcgtj_Cx::FormActivate() {
  ApplyFormFont(this);
  confirmed = false;
  Session().PickSupplierSn.clear();
  tGhs->clear();
  tGhs->setFocus();
  FillStatWarehouses(comCk);
  // The caption of the first entry doubles as a value: AddSearchConds() compares the handler with
  // exactly this text to mean no restriction.
  FillClerkCombo(comUser, QStringLiteral("u_cg"), QStringLiteral("所有业务员"));
  comUser->setCurrentIndex(0);
  OpenSupplierList(QStringLiteral("0"));
  FillGrid(cxGridGhsView, Q_Ghsxx());
  // An empty filter lifts the narrowing that earlier typing may have left, so the panel starts
  // with the full supplier list.
  cxGridGhsView->setFilter({});
}

void TF_Spcgtj_Cx::btnSearchClick() { RzPanel_Ghs->showUnderField(); }

void TF_Spcgtj_Cx::tGhsChanged() { RzPanel_Ghs->filterByField(); }

void TF_Spcgtj_Cx::btnOk2Click() { RzPanel_Ghs->pick(); }

// ------------------------------------------------------------------ the window

TF_Spcgtj::TF_Spcgtj(QWidget* owner) : TStatWindow(owner) {
  // The window is stacked from the tool row, the filter row and the tabs. Signals are connected
  // after the widgets exist, and no query runs here; the first one comes from FormActivate().
  QVBoxLayout* v = StartStatWindow(this, "F_Spcgtj", QStringLiteral("商品采购统计"));
  AddStatToolRow(this, v,
                 {{btn_Search1, "高级查找", "btn_Search1"},
                  {btn_ChaKan, "查看单据", "btn_ChaKan"},
                  {btn_Prin, "打印", "btn_Prin"},
                  {btn_Export, "导出", "btn_Export"},
                  {btn_Exit, "退出", "btn_Exit"}});

  auto* filters = new QHBoxLayout;
  period = new TStatPeriodBar(this, [this] { btnSearch1Click(); });
  // "采购时间：" in place of the bar's own caption.
  if (auto* caption = period->findChild<QLabel*>()) caption->setText(QStringLiteral("采购时间："));
  filters->addWidget(period);
  filters->addWidget(new QLabel(QStringLiteral("商品类别："), this));
  tsplb = new QLineEdit(this);
  tsplb->setObjectName(QStringLiteral("tsplb"));
  tsplb->setReadOnly(true);
  tsplb->setFixedWidth(110);
  // A line edit has no clicked signal, so eventFilter() watches this read-only field and opens the
  // class panel. The text is a display; the class code itself stays in the panel.
  tsplb->installEventFilter(this);
  filters->addWidget(tsplb);
  filters->addWidget(new QLabel(QStringLiteral("商品名称或编号："), this));
  tName = MakeStatSearchEdit(this);
  tName->setObjectName(QStringLiteral("tName"));
  tName->setPlaceholderText(QStringLiteral("回车键开始查询"));
  tName->setFixedWidth(130);
  filters->addWidget(tName);
  btnSearch1 = MakeStatButton(this, filters, "统计(F2)", "btnSearch1");
  filters->addStretch();
  v->addLayout(filters);

  // The order of the tabs is fixed: 0 detail, 1 goods, 2 classes, 3 chart, 4 prices. The query
  // switch, shownGrid(), the print templates and the guards of the search and preview buttons
  // compare these numbers, so a moved tab means changing them too.
  cxPage = new QTabWidget(this);
  cxPage->setObjectName(QStringLiteral("cxPage"));
  cxGrid1 = AddStatGridTab(cxPage, "cxGrid1", "商品采购明细表");
  cxGrid2 = AddStatGridTab(cxPage, "cxGrid2", "商品采购汇总表");
  cxGrid3 = AddStatGridTab(cxPage, "cxGrid3", "商品采购分类统计表");
  AddStatChartTab(cxPage, QStringLiteral("商品采购额分类图表显示"), rZxt, rBzt, DBChart_Tjh, [this] { setChartValue(); });
  cxGrid5 = AddStatGridTab(cxPage, "cxGrid5", "商品进货比价");
  v->addWidget(cxPage, 1);
  setupGrids();

  // The panel belongs to the window but sits in no layout, which lets eventFilter() float it over
  // the tabs.
  classPanel = new TStatClassPanel(this);
  classPanel->resize(240, 320);
  classPanel->onChosen = [this] {
    // The text is set before the query because filter() looks at it to decide whether the panel's
    // class applies.
    tsplb->setText(classPanel->className());
    btnSearch1Click();
  };

  QObject::connect(btnSearch1, &QPushButton::clicked, this, [this] { btnSearch1Click(); });
  QObject::connect(tName, &QLineEdit::returnPressed, this, [this] { btnSearch1Click(); });
  QObject::connect(btn_Search1, &QPushButton::clicked, this, [this] { btn_Search1Click(); });
  QObject::connect(btn_ChaKan, &QPushButton::clicked, this, [this] { btn_ChaKanClick(); });
  QObject::connect(btn_Prin, &QPushButton::clicked, this, [this] { btn_PrinClick(); });
  QObject::connect(btn_Export, &QPushButton::clicked, this, [this] { btn_ExportClick(); });
  QObject::connect(btn_Exit, &QPushButton::clicked, this, [this] { close(); });
  // Each tab has its data loaded on arrival, so a change of period or goods text shows up there
  // without pressing the button again.
  QObject::connect(cxPage, &QTabWidget::currentChanged, this, [this] { btnSearch1Click(); });
  cxGrid1->onDoubleClick = [this](int) { btn_ChaKanClick(); };
  AddStatExportMenu(this, {cxGrid1, cxGrid2, cxGrid3}, [this] { btn_ExportClick(); });
  AddStatShortcut(this, Qt::Key_F2, [this] { btnSearch1Click(); });
}

void TF_Spcgtj::setupGrids() {
  using K = ColumnKind;
  using V = ColumnView;
  // The columns are set up first, since the hiding and the footers below look them up by field.
  // This runs again at each showing, which lets a change in the operator's rights take effect.
  SetupStatGrid(cxGrid1, spcgtjui::DetailColumns());
  for (const char* f : {"g_jm", "a_name"}) cxGrid1->columnByField(QLatin1String(f))->setVisible(false);
  spcgtjui::CountUnder(cxGrid1, QStringLiteral("gl_djh"), QStringLiteral("合计数："), QStringLiteral("gl_kdrq"));
  SetupStatGrid(cxGrid2, {{"g_sn", "商品编号", 80},
                          {"gname", "商品名称", 160},
                          {"dwname", "单位", 40},
                          {"ggname", "规格型号", 80},
                          {"colorname", "颜色", 50},
                          {"sl", "数量", 70, K::Qty, false, true},
                          {"je", "金额", 80, K::Money, false, true, V::CostTax},
                          {"taxje", "税额", 70, K::Money, false, true, V::CostTax},
                          {"zje", "总金额", 80, K::Money, false, true, V::CostPrice},
                          {"ghsname", "供货商名称", 150}});
  spcgtjui::CountUnder(cxGrid2, QStringLiteral("g_sn"), QStringLiteral("品种合计："), QStringLiteral("gname"));
  SetupStatGrid(cxGrid3, {{"gcname", "类别名称", 160},
                          {"sl", "采购数量", 80, K::Qty},
                          {"je", "金额", 90, K::Money, false, true, V::CostTax},
                          {"taxje", "税额", 80, K::Money, false, true, V::CostTax},
                          {"zje", "总采购额", 90, K::Money, false, true, V::CostPrice}});
  SetupStatGrid(cxGrid5, {{"g_sn", "商品编号", 80},
                          {"gname", "商品名称", 160},
                          {"ghsname", "供货商名称", 150},
                          {"dwname", "单位", 40},
                          {"ggname", "规格型号", 80},
                          {"colorname", "颜色", 50},
                          {"dj", "单价", 70, K::Money, false, false, V::CostPrice},
                          {"sl", "数量", 70, K::Qty},
                          {"taxje", "税额", 70, K::Money, false, false, V::CostTax},
                          {"zje", "总金额", 80, K::Money, false, false, V::CostPrice}});
  // RunSpcgPrices() delivers these sums, but the comparison shows the unit price per supplier and
  // leaves them out of sight.
  for (const char* f : {"sl", "taxje", "zje"}) cxGrid5->columnByField(QLatin1String(f))->setVisible(false);
  ShowRowCountFooter(cxGrid5, QStringLiteral("g_sn"));
  // The three lists that can be printed contain cost amounts, so the button follows the cost right
  // as a whole.
  btn_Prin->setEnabled(Session().CanSeeCostPrice);
}

void TF_Spcgtj::closeQueries() {
  for (TQuery* q : {&Q_GList10, &Q_GHZ, &Q_GHZ2, &Q_Cwbb5}) q->close();
}

bool TF_Spcgtj::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tsplb && event->type() == QEvent::MouseButtonPress) {
    // The position is that of the field's lower left corner in window coordinates: a field at
    // (300, 60) that is 24 high puts the panel at (300, 84). The event is not consumed, so the
    // field still gets its click.
    classPanel->move(tsplb->mapTo(this, QPoint(0, tsplb->height())));
    classPanel->show();
    classPanel->raise();
  }
  return QDialog::eventFilter(watched, event);
}

void TF_Spcgtj::FormActivate() {
  {
    // The resets below fire signals, such as the tab change, that would each start a query. While
    // the hold lives, btnSearch1Click() returns at once; the inner block ends it before the one
    // real query.
    auto hush = quiet_.hold();
    ApplyFormFont(this);
    Session().PickSupplierSn.clear();
    search = {};
    classPanel->hide();
    cxPage->setCurrentIndex(0);
    period->setCurrentMonth();
    tName->clear();
    // This text is the mark for no class restriction that filter() compares with, so both places
    // need the same wording.
    tsplb->setText(QStringLiteral("所有类别"));
    rZxt->setChecked(true);
    classPanel->reload();
    setupGrids();
  }
  btnSearch1Click();
}

TSpcgFilter TF_Spcgtj::filter() const {
  // The copy brings the dialog's text, handler, kind and warehouse; the fields below are then
  // overwritten from the controls and the session. The panel may still have a class selected from
  // before, which is why the displayed text decides whether its code is used.
  TSpcgFilter f = search;
  f.from = period->from();
  f.to = period->to();
  f.classSn = tsplb->text() == QStringLiteral("所有类别") ? QString() : classPanel->classSn();
  f.key = tName->text();
  f.supplierSn = Session().PickSupplierSn;
  return f;
}

TDataGrid* TF_Spcgtj::shownGrid() const {
  switch (cxPage->currentIndex()) {
    case 0: return cxGrid1;
    case 1: return cxGrid2;
    case 2: return cxGrid3;
    case 4: return cxGrid5;
    default: return nullptr;
  }
}

void TF_Spcgtj::btnSearch1Click() {
  if (quiet_.active()) return;
  // The conditions are taken before they are cleared. After a search for one supplier on the
  // detail tab, a switch to the goods tab runs with them gone and lists the goods of all
  // suppliers.
  const TSpcgFilter f = filter();
  // The search conditions serve this query only.
  Session().PickSupplierSn.clear();
  search = {};
  switch (cxPage->currentIndex()) {
    case 0:
      RunSpcgDetail(Q_GList10, f);
      FillGrid(cxGrid1, Q_GList10);
      break;
    case 1:
      RunSpcgGoods(Q_GHZ, f);
      FillGrid(cxGrid2, Q_GHZ);
      break;
    // The chart has no query of its own: both tabs load the class sums, and the chart is then
    // drawn from those rows.
    case 2:
    case 3:
      RunSpcgClasses(Q_GHZ2, f);
      FillGrid(cxGrid3, Q_GHZ2);
      if (cxPage->currentIndex() == 3) setChartValue();
      break;
    default:
      RunSpcgPrices(Q_Cwbb5, f);
      FillGrid(cxGrid5, Q_Cwbb5);
  }
}

// Draws from the rows Q_GHZ2 already holds, so switching between bars and pie needs no new query.
void TF_Spcgtj::setChartValue() {
  TChartOptions o;
  o.kind = rBzt->isChecked() ? ChartKind::Pie : ChartKind::Bar;
  o.marks = rBzt->isChecked() ? ChartMarks::Percent : ChartMarks::Value;
  o.title = QStringLiteral("分类采购额(") + period->from().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("至") +
            period->to().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(")");
  o.axisTitle = QStringLiteral("采购额(元)");
  QList<TChartPoint> points;
  // Purchase totals are cost figures: without the right the chart stays empty, as the grid
  // hides the column.
  if (StatFieldAllowed(cxGrid3, QStringLiteral("zje"))) {
    const int label = Q_GHZ2.columnIndex(QStringLiteral("gcname"));
    const int value = Q_GHZ2.columnIndex(QStringLiteral("zje"));
    for (const QVariantList& r : Q_GHZ2.rows()) points << TChartPoint{r.value(label).toString(), r.value(value).toDouble()};
  }
  // The points are handed over even when there are none, which replaces a chart drawn earlier.
  DBChart_Tjh->setPoints(points, o);
}

void TF_Spcgtj::btn_Search1Click() {
  // The detail and goods tabs take the full set of search conditions; the dialog is not offered
  // elsewhere.
  if (cxPage->currentIndex() > 1) return;
  if (!searchDlg_) searchDlg_ = new TF_Spcgtj_Cx(this);
  searchDlg_->confirmed = false;
  RunModal(searchDlg_);
  if (!searchDlg_->confirmed) return;  // kept for the next use
  // The picked supplier code is not copied here. It travels in Session().PickSupplierSn, where
  // filter() fetches it.
  search = {};
  search.supplierText = searchDlg_->tGhs->text();
  search.handler = searchDlg_->comUser->currentText();
  search.docKind = searchDlg_->comDj->currentText();
  search.warehouse = searchDlg_->comCk->currentKey();
  // The values have been copied out by now. The pointer is reset so that the next search builds a
  // new dialog instead of using the deleted one.
  delete searchDlg_;
  searchDlg_ = nullptr;
  btnSearch1Click();
}

void TF_Spcgtj::btn_ChaKanClick() {
  if (cxPage->currentIndex() != 0 || cxGrid1->currentRow() < 0) return;
  const QString number = cxGrid1->currentValue(QStringLiteral("gl_djh")).toString();
  // The first two characters of the number tell the document kind, in either case: a number
  // starting with "cj" becomes "CJ" and opens as a receipt. Other prefixes open nothing.
  const QString kind = number.left(2).toUpper();
  // Receipts after the print-format choice; returns on the form the cost right allows.
  if (kind == QStringLiteral("CJ") || kind == QStringLiteral("CT")) PreviewDocument(number, false, this);
}

void TF_Spcgtj::btn_PrinClick() {
  static const char* const kTemplates[] = {"spcgtjmxb", "spcgtjhzb", "spcgtjflb"};
  // The page number is the index into the templates, so the check has to come before the lookup.
  // It also guarantees that shownGrid() returns a grid.
  const int page = cxPage->currentIndex();
  if (page > 2) return;  // the chart and the price comparison print nothing
  const QString name = QLatin1String(kTemplates[page]);
  PrintStatList(name, shownGrid(), period->from(), period->to(), QString(), this, name);
}

void TF_Spcgtj::btn_ExportClick() {
  if (TDataGrid* g = shownGrid()) ExportStatList(g);
}
