// "营业分析": the period's business on one panel whose section titles open the detailed windows.
#include "statistics/yyfx.h"

#include "base/lookups.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "shell/commands.h"
#include "platform/chart.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

// Registers a factory under the window's class name. No TF_Yyfx is built here; each request for
// that name runs the lambda, which passes the requester's widget on as the owner.
void RegisterYyfxForms() {
  RegisterForm(QStringLiteral("TF_Yyfx"), [](QWidget* o) -> QDialog* { return new TF_Yyfx(o); });
}

namespace {

using YK = ColumnKind;
using YV = ColumnView;

// The panel's sections: the title (a link) and its figures with their captions.
struct TYyfxSection {
  // Shown as the clickable heading of the group box. The text is UTF-8 and is decoded with
  // fromUtf8 in the constructor.
  const char* title;
  // The second string of each pair is both the value label's object name and its key in figures,
  // so it has to match a key YyfxPanelTexts delivers and must not occur twice in the whole table.
  std::vector<std::pair<const char*, const char*>> rows;  // caption, label
};

// The order of the sections matters: the constructor hands each section's position to openLink,
// which takes the entry at the same position from YyfxLinks(). Inserting or moving a section here
// needs the same change there, or a title opens another section's window.
const std::vector<TYyfxSection>& YyfxSections() {
  static const std::vector<TYyfxSection> sections{
      {"采购情况",
       {{"采购单数：", "cgds"}, {"采购数量：", "cgsl"}, {"采购金额：", "cgje"}, {"退货单数：", "cgthds"},
        {"退货数量：", "cgthsl"}, {"退货金额：", "cgthje"}, {"合计 总数量：", "cgzsl"}, {"总金额：", "cgzje"}}},
      {"销售情况",
       {{"销售单数：", "xsds"}, {"销售数量：", "xssl"}, {"销售金额：", "xsje"}, {"退货单数：", "xsthds"},
        {"退货数量：", "xsthsl"}, {"退货金额：", "xsthje"}, {"合计 总数量：", "xszsl"}, {"总金额：", "xszje"}}},
      {"库存调拨情况", {{"单据总数：", "djzs"}, {"调出总量：", "dczl"}, {"调入总量：", "drzl"}}},
      {"报损报溢情况",
       {{"报损单数：", "bsds"}, {"报损数量：", "bssl"}, {"报损金额：", "bsje"}, {"报溢单数：", "byds"},
        {"报溢数量：", "bysl"}, {"报溢金额：", "byje"}}},
      {"库存状况", {{"库存总量：", "kczl"}, {"库存总价：", "kczj"}}},
      {"付款收款情况",
       {{"向供货商付款单数：", "ghsds"}, {"应付供货商：", "yfghs"}, {"实付供货商：", "sfghs"},
        {"向客户收款单数：", "khds"}, {"应收客户：", "yskh"}, {"实收客户：", "sskh"}}},
      {"财务分析", {{"销售成本：", "xscb"}, {"销售毛利：", "xslr"}, {"销售毛利率：", "xsmll"}}},
  };
  return sections;
}

// The position of an item selects the column to draw: setChart uses the combo box index in
// dayFields and monthFields. All three lists must keep the same order and length.
const char* const kYyfxChartItems[] = {"销售金额", "销售数量", "销售毛利"};

// Creates an empty label that btnTjClick fills later. Plain text format keeps Qt from reading a
// value as markup, and the minimum width keeps the columns from collapsing while the labels are
// empty.
QLabel* YyfxValueLabel(QWidget* parent, const QString& name) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setTextFormat(Qt::PlainText);
  l->setMinimumWidth(90);
  return l;
}

// Table view and chart view of a tab, chosen by two radio buttons.
QStackedWidget* YyfxViews(TPosxsPage* page, TChartView*& chart, QComboBox*& content, const QString& contentCaption,
                          QRadioButton*& table, QRadioButton*& graph) {
  // Moves the page's grid into a stack that takes the grid's place in the page layout. Index 0 is
  // the table and index 1 the chart, the numbers the radio button handlers and cxPageChange rely
  // on. The widgets created here are returned through the reference parameters, so the caller's
  // members are set only once this has run.
  auto* views = new QStackedWidget(page);
  // The grid has to leave the body layout before the stack adopts it, since a widget should be
  // managed by one layout at a time.
  page->body->removeWidget(page->grid);
  views->addWidget(page->grid);
  auto* chartPage = new QWidget(views);
  auto* cv = new QVBoxLayout(chartPage);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(contentCaption, chartPage));
  content = new QComboBox(chartPage);
  for (const char* item : kYyfxChartItems) content->addItem(QString::fromUtf8(item));
  row->addWidget(content);
  row->addStretch();
  cv->addLayout(row);
  chart = new TChartView(chartPage);
  cv->addWidget(chart, 1);
  views->addWidget(chartPage);
  page->body->addWidget(views, 1);
  table = new QRadioButton(QStringLiteral("表格显示"), page);
  graph = new QRadioButton(QStringLiteral("图表显示"), page);
  table->setChecked(true);
  page->addFilter(QString(), table);
  page->addFilter(QString(), graph);
  return views;
}

// Setting the range also moves the spin box's initial 0 up to the lower bound, so the year boxes
// hold 1900 and the month boxes 1 until cxPageChange gives them real values.
QSpinBox* YyfxSpin(QWidget* parent, const char* name, int lo, int hi) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QLatin1String(name));
  s->setRange(lo, hi);
  return s;
}

}  // namespace

// Builds the panel tab by hand and the day and month tabs through addPage, then adapts those two
// with a chart view and their own search handlers. Nothing is computed here; the first figures
// come from FormActivate.
TF_Yyfx::TF_Yyfx(QWidget* owner) : TPosxsWindow(owner, "F_Yyfx", QStringLiteral("营业分析")) {
  // ---- tab 1: the panel
  cxTab1 = new QWidget(cxPage);
  cxTab1->setObjectName(QStringLiteral("cxTab1"));
  auto* v1 = new QVBoxLayout(cxTab1);
  auto* tools = new QHBoxLayout;
  btnExit1 = new QPushButton(QStringLiteral("退出"), cxTab1);
  btnPrint1 = new QPushButton(QStringLiteral("打印"), cxTab1);
  for (QPushButton* b : {btnExit1, btnPrint1}) {
    b->setAutoDefault(false);
    tools->addWidget(b);
  }
  tools->addStretch();
  v1->addLayout(tools);
  auto* bar = new QHBoxLayout;
  period1 = new TStatPeriodBar(cxTab1, [this] { btnTjClick(); });
  period1->setCaption(QStringLiteral("统计时间："));
  // The day tab has a period bar of its own, so each bar's date fields get names that tell them
  // apart: tdate11 and tdate12 here, tdate21 and tdate22 there.
  period1->tdate1->setObjectName(QStringLiteral("tdate11"));
  period1->tdate2->setObjectName(QStringLiteral("tdate12"));
  bar->addWidget(period1);
  bar->addWidget(new QLabel(QStringLiteral("仓库："), cxTab1));
  comCk = new TKeyedComboBox(cxTab1);
  comCk->setObjectName(QStringLiteral("comCk"));
  comCk->setMinimumWidth(110);
  bar->addWidget(comCk);
  btnTj = new QPushButton(QStringLiteral("统计(F2)"), cxTab1);
  btnJrtj = new QPushButton(QStringLiteral("今日统计(F3)"), cxTab1);
  for (QPushButton* b : {btnTj, btnJrtj}) {
    b->setAutoDefault(false);
    bar->addWidget(b);
  }
  bar->addStretch();
  v1->addLayout(bar);

  auto* panel = new QFrame(cxTab1);
  panel->setObjectName(QStringLiteral("RzPanel_Fx"));
  panel->setFrameShape(QFrame::StyledPanel);
  auto* pv = new QVBoxLayout(panel);
  auto* title = new QLabel(QStringLiteral("营业分析"), panel);
  QFont tf = title->font();
  tf.setPointSize(tf.pointSize() + 6);
  tf.setBold(true);
  title->setFont(tf);
  title->setAlignment(Qt::AlignCenter);
  pv->addWidget(title);
  auto* head = new QHBoxLayout;
  head->addStretch();
  head->addWidget(new QLabel(QStringLiteral("统计时间："), panel));
  // The head labels go into the same figures map as the values of the sections, so btnTjClick and
  // printPanel reach all of them by name. The word between the two dates is added just before
  // date2.
  for (const char* n : {"date1", "date2"}) {
    if (QLatin1String(n) == QLatin1String("date2")) head->addWidget(new QLabel(QStringLiteral("至"), panel));
    figures.insert(QLatin1String(n), YyfxValueLabel(panel, QLatin1String(n)));
    head->addWidget(figures.value(QLatin1String(n)));
  }
  head->addSpacing(24);
  head->addWidget(new QLabel(QStringLiteral("当前时间："), panel));
  for (const char* n : {"date3", "week"}) {
    figures.insert(QLatin1String(n), YyfxValueLabel(panel, QLatin1String(n)));
    head->addWidget(figures.value(QLatin1String(n)));
  }
  head->addStretch();
  pv->addLayout(head);
  auto* sections = new QGridLayout;
  int i = 0;
  for (const TYyfxSection& sec : YyfxSections()) {
    auto* box = new QGroupBox(panel);
    auto* g = new QGridLayout(box);
    auto* link = new QLabel(QString::fromUtf8(sec.title), box);
    link->setObjectName(QStringLiteral("link%1").arg(i));
    link->setStyleSheet(QStringLiteral("QLabel{color:#1040a0;font-weight:bold;text-decoration:underline}"
                                       "QLabel:hover{color:red}"));
    link->setCursor(Qt::PointingHandCursor);
    // The index is captured by value; a reference to i would have moved on, and out of scope, by
    // the time the title is clicked.
    OnLabelClicked(link, [this, i] { openLink(i); });
    links << link;
    g->addWidget(link, 0, 0, 1, 4);
    int r = 0;
    for (const auto& [caption, name] : sec.rows) {
      // Row 0 holds the title across all four columns, and below it each row takes two caption and
      // value pairs. The fourth figure, r = 3, gets row 1 + 3 / 2 = 2 and column (3 % 2) * 2 = 2,
      // with its value in column 3.
      const int row = 1 + r / 2, col = (r % 2) * 2;
      g->addWidget(new QLabel(QString::fromUtf8(caption), box), row, col, Qt::AlignRight);
      QLabel* value = YyfxValueLabel(box, QLatin1String(name));
      figures.insert(QLatin1String(name), value);
      g->addWidget(value, row, col + 1);
      ++r;
    }
    // Two boxes per row: the section at i = 5 stands in row 2, column 1, and the last one, i = 6,
    // alone in row 3.
    sections->addWidget(box, i / 2, i % 2);
    ++i;
  }
  pv->addLayout(sections);
  pv->addStretch();
  v1->addWidget(panel, 1);
  cxPage->addTab(cxTab1, QStringLiteral("综合分析"));

  QObject::connect(btnExit1, &QPushButton::clicked, this, [this] { close(); });
  QObject::connect(btnPrint1, &QPushButton::clicked, this, [this] { printPanel(); });
  QObject::connect(btnTj, &QPushButton::clicked, this, [this] { btnTjClick(); });
  QObject::connect(btnJrtj, &QPushButton::clicked, this, [this] { btnJrtjClick(); });
  // A change of warehouse recomputes the panel at once. The quiet check suppresses this while
  // FormActivate refills the list, which can change the index several times.
  QObject::connect(comCk, &QComboBox::currentIndexChanged, this, [this] {
    if (!quiet_.active()) btnTjClick();
  });
  // The shortcut applies to the whole window, so the handler checks the tab; on the day and month
  // tabs F3 does nothing.
  auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
  f3->setContext(Qt::WindowShortcut);
  QObject::connect(f3, &QShortcut::activated, this, [this] {
    if (cxPage->currentWidget() == cxTab1) btnJrtjClick();
  });

  // ---- tab 2: per day
  TPosxsPageSpec s2;
  // setChart reads gl_kdrq, xszje, xssl and xslr from the query of this page by name, so renaming
  // one of them means changing dayFields or the label field there too.
  s2.columns = {{"gl_kdrq", "日期", 90},
                {"cgsl", "采购数量", 72, YK::Qty, false, true},
                {"cgje", "采购金额", 80, YK::Money, false, true, YV::CostTax},
                {"cgtaxje", "采购税额", 72, YK::Money, false, true, YV::CostTax},
                {"cgzje", "采购总金额", 84, YK::Money, false, true, YV::CostPrice},
                {"xssl", "销售数量", 72, YK::Qty, false, true},
                {"xsje", "销售金额", 80, YK::Money, false, true, YV::SaleTax},
                {"xstaxje", "销售税额", 72, YK::Money, false, true, YV::CostTax},
                {"xszje", "销售总金额", 84, YK::Money, false, true},
                {"xscb", "销售成本", 80, YK::Money, false, true, YV::CostPrice},
                {"xslr", "销售毛利", 80, YK::Money, false, true, YV::CostPrice},
                {"lrl", "毛利率(%)", 70, YK::Money, false, false, YV::CostPrice}};
  s2.countField = "gl_kdrq";
  s2.printTemplate = "yyfxrb";
  s2.viewCaption = "";
  s2.searchCaption = "统计(F2)";
  s2.periodCaption = "查询日期：";
  tab2 = addPage(QStringLiteral("按日分析"), s2);
  tab2->setObjectName(QStringLiteral("cxTab2"));
  tab2->period->tdate1->setObjectName(QStringLiteral("tdate21"));
  tab2->period->tdate2->setObjectName(QStringLiteral("tdate22"));
  views2 = YyfxViews(tab2, DBChart_Tjh, comNr, QStringLiteral("显示内容："), rBg2, rTb2);
  // The dates are read when the query runs, not when the lambda is made, so each search uses what
  // the period bar shows then.
  tab2->run = [this](TQuery& q) { RunYyfxDays(q, tab2->period->from(), tab2->period->to()); };
  // The button's connections to the page are dropped and searchDays put in their place; it runs
  // the page's search and then also redraws a visible chart. Left connected, the page's own
  // handler would run beside it.
  QObject::disconnect(tab2->btnSearch, nullptr, tab2, nullptr);
  QObject::connect(tab2->btnSearch, &QPushButton::clicked, this, [this] { searchDays(); });
  tab2->grid->onContextMenu = [this](QMenu& menu, int) {
    menu.addAction(QStringLiteral("导出为Excel(&E)"), this, [this] { tab2->exportClick(); });
  };

  // ---- tab 3: per month
  TPosxsPageSpec s3;
  // The names do not match those of the day tab: here xsje is the total sales amount and xsje3 the
  // plain sales amount, while on the day tab these are xszje and xsje. The purchase columns differ
  // in the same way, so fields cannot be copied from one tab to the other.
  s3.columns = {{"js_rq", "统计月份", 80},
                {"sl", "库存数量", 80, YK::Qty},
                {"zje", "库存总金额", 90, YK::Money, false, false, YV::CostPrice},
                {"cgsl", "采购数量", 72, YK::Qty, false, true},
                {"cgje3", "采购金额", 80, YK::Money, false, true, YV::CostTax},
                {"cgtaxje3", "采购税额", 72, YK::Money, false, true, YV::CostTax},
                {"cgje", "采购总金额", 84, YK::Money, false, true, YV::CostPrice},
                {"xssl", "销售数量", 72, YK::Qty, false, true},
                {"xsje3", "销售金额", 80, YK::Money, false, true, YV::SaleTax},
                {"xstaxje3", "销售税额", 72, YK::Money, false, true, YV::SaleTax},
                {"xsje", "销售总金额", 84, YK::Money, false, true},
                {"xscb", "销售成本", 80, YK::Money, false, true, YV::CostPrice},
                {"xslr", "销售毛利", 80, YK::Money, false, true, YV::CostPrice},
                {"lrl", "毛利率(%)", 70, YK::Money, false, false, YV::CostPrice}};
  s3.countField = "js_rq";
  s3.printTemplate = "yyfxyb";
  s3.viewCaption = "";
  // Without the period bar, the range comes from the four year and month spin boxes added below.
  s3.period = false;
  s3.searchCaption = "统计(F2)";
  tab3 = addPage(QStringLiteral("按月分析"), s3);
  tab3->setObjectName(QStringLiteral("cxTab3"));
  btnKctj = new QPushButton(QStringLiteral("库存统计"), tab3);
  btnKctj->setObjectName(QStringLiteral("btnKctj"));
  btnKctj->setAutoDefault(false);
  tab3->tools->insertWidget(tab3->tools->indexOf(tab3->btnExit) + 1, btnKctj);
  nian1 = YyfxSpin(tab3, "nian1", 1900, 2100);
  yue1 = YyfxSpin(tab3, "yue1", 1, 12);
  nian2 = YyfxSpin(tab3, "nian2", 1900, 2100);
  yue2 = YyfxSpin(tab3, "yue2", 1, 12);
  tab3->addFilter(QStringLiteral("统计月份："), nian1);
  tab3->addFilter(QStringLiteral("年"), yue1);
  tab3->addFilter(QStringLiteral("月 至"), nian2);
  tab3->addFilter(QStringLiteral("年"), yue2);
  // A filter is a caption with a widget after it. The closing caption has no field to go with it,
  // so it gets an empty widget.
  tab3->addFilter(QStringLiteral("月"), new QWidget(tab3));
  views3 = YyfxViews(tab3, DBChart3, comNr3, QStringLiteral("统计内容："), rBg3, rTb3);
  tab3->run = [this](TQuery& q) { RunYyfxMonths(q, fromMonth(), toMonth()); };
  QObject::disconnect(tab3->btnSearch, nullptr, tab3, nullptr);
  QObject::connect(tab3->btnSearch, &QPushButton::clicked, this, [this] { searchMonths(); });
  // Printing goes to printMonths instead, because the report needs its two dates from the month
  // spin boxes.
  QObject::disconnect(tab3->btnPrint, nullptr, tab3, nullptr);
  QObject::connect(tab3->btnPrint, &QPushButton::clicked, this, [this] { printMonths(); });
  QObject::connect(btnKctj, &QPushButton::clicked, this, [this] { btnKctjClick(); });

  // The numbers 2 and 3 are the tab numbers setChart expects. The handlers use clicked, which
  // setChecked does not emit, so resetting the buttons in code neither switches the view nor draws
  // a chart.
  for (int t : {2, 3}) {
    QRadioButton* table = t == 2 ? rBg2 : rBg3;
    QRadioButton* graph = t == 2 ? rTb2 : rTb3;
    QStackedWidget* views = t == 2 ? views2 : views3;
    QObject::connect(table, &QRadioButton::clicked, this, [views] { views->setCurrentIndex(0); });
    QObject::connect(graph, &QRadioButton::clicked, this, [this, views, t] {
      views->setCurrentIndex(1);
      setChart(t);
    });
    // Connected after YyfxViews has filled the combo box, so adding the items does not call
    // setChart before there is any data.
    QObject::connect(t == 2 ? comNr : comNr3, &QComboBox::currentIndexChanged, this, [this, t] {
      if (!quiet_.active()) setChart(t);
    });
  }
  // Connected last, because adding the first tab already emits currentChanged and would otherwise
  // start cxPageChange on a half-built window.
  QObject::connect(cxPage, &QTabWidget::currentChanged, this, [this] { cxPageChange(); });
  resize(1240, 700);
}

// The month query and the stock dialog opened by btnKctjClick both take their range from fromMonth
// and toMonth, so the months rebuilt are the months listed.
QString TF_Yyfx::fromMonth() const { return YyfxMonth(nian1->value(), yue1->value()); }
QString TF_Yyfx::toMonth() const { return YyfxMonth(nian2->value(), yue2->value()); }

// Puts the window back to today on the panel tab and computes once. The block matters: the quiet
// hold ends with it, before btnTjClick runs.
void TF_Yyfx::FormActivate() {
  {
    // While this is held, refilling the warehouses and switching to the first tab start no
    // computation through their change signals.
    auto hush = quiet_.hold();
    ApplyFormFont(this);
    const QDate today = QDate::currentDate();
    period1->setRange(today, today);
    FillStatWarehouses(comCk);
    cxPage->setCurrentWidget(cxTab1);
    tab2->setupGrid();
    tab3->setupGrid();
    // The row count stands under the month and under the stock quantity.
    ShowRowCountFooter(tab3->grid, QStringLiteral("sl"));
    ShowRowCountFooter(tab3->grid, QStringLiteral("js_rq"));
    // Printing the day and month tables depends on the right to see cost prices. It is read again
    // at each activation, and printMonths relies on the button state set here.
    const bool cost = Session().CanSeeCostPrice;
    tab2->btnPrint->setEnabled(cost);
    tab3->btnPrint->setEnabled(cost);
  }
  btnTjClick();
}

// The panel is not a page made by addPage, so its search is handled here; the other tabs go to the
// base class.
void TF_Yyfx::searchCurrent() {
  if (cxPage->currentWidget() == cxTab1)
    btnTjClick();
  else
    TPosxsWindow::searchCurrent();
}

// Writes the period and the time into the head of the panel, then the figures for that period and
// the chosen warehouse. The head keeps the dates of the last computation even if the period bar is
// changed afterwards, so dates and figures stay together. The "current time" is likewise the
// moment of the computation, not a running clock.
void TF_Yyfx::btnTjClick() {
  const QDate from = period1->from(), to = period1->to();
  figures.value(QStringLiteral("date1"))->setText(from.toString(QStringLiteral("yyyy-MM-dd")));
  figures.value(QStringLiteral("date2"))->setText(to.toString(QStringLiteral("yyyy-MM-dd")));
  figures.value(QStringLiteral("date3"))->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  figures.value(QStringLiteral("week"))->setText(WeekdayName());
  // The cost price right goes into the making of the texts, so the labels, and the printout taken
  // from them, hold only what that function returns for this operator.
  const QMap<QString, QString> texts =
      YyfxPanelTexts(ComputeYyfxPanel(from, to, comCk->currentKey()), Session().CanSeeCostPrice);
  // Texts are matched to labels by name. A text without a label is skipped, since figures.value
  // then gives a null pointer, and a label without a text keeps its old content.
  for (auto it = texts.begin(); it != texts.end(); ++it)
    if (QLabel* l = figures.value(it.key())) l->setText(it.value());
}

// Only the period is reset; the chosen warehouse stays in force.
void TF_Yyfx::btnJrtjClick() {
  const QDate today = QDate::currentDate();
  period1->setRange(today, today);
  btnTjClick();
}

// Prints the texts now on the panel without computing again, so paper and screen agree even if
// documents were entered in the meantime.
void TF_Yyfx::printPanel() {
  TReport report;
  try {
    LoadReportTemplate(report, QStringLiteral("yyfx"));
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
    return;
  }
  SetStatCompanyVariables(report);
  // Each name used here needs a label in the section table, because its text is read without a
  // null check. The figure drzl is the one not handed to the template.
  for (const QString& name : YyfxFigureNames())
    if (name != QLatin1String("drzl")) report.setVariable(name, figures.value(name)->text());
  for (const char* n : {"date1", "date2", "date3", "week"})
    report.setVariable(QLatin1String(n), figures.value(QLatin1String(n))->text());
  report.setVariable(QStringLiteral("aName"), Session().CurOperatorName);
  ShowReport(report, this);
}

// Opens the detailed window for section i. The operator's right is checked first, so a refusal
// leaves the session untouched and creates no window.
void TF_Yyfx::openLink(int i) {
  const TYyfxLink& link = YyfxLinks().at(i);
  if (!YyfxLinkAllowed(link)) {
    ShowMessage(RefusalText(QString::fromUtf8(link.refusalName)), kCaptionInfo, MsgButtons::Ok, MsgIcon::Information);
    return;
  }
  TSessionState& s = Session();
  // Set before the window is created, so that its constructor can already see the caller, and
  // cleared at the end on every path that set it, including the one where no window could be
  // created.
  if (link.pickerCaller) s.PickerCaller = QStringLiteral("yyfx");
  // The link's own caption decides the way: with one, the window is created here so that its title
  // can be replaced before it is shown; with an empty one, RunRegisteredForm does the whole job.
  const QString form = QLatin1String(link.form);
  // A fresh window each time, freed afterwards: the one the main window keeps stays its own.
  if (*link.windowCaption) {
    if (QDialog* d = CreateRegisteredForm(form, this)) {
      d->setWindowTitle(QString::fromUtf8(link.windowCaption));
      RunModal(d);
      delete d;
    } else {
      ShowInfo(NotInBuildText());
    }
  } else {
    RunRegisteredForm(form, this);
  }
  if (link.pickerCaller) s.PickerCaller.clear();
}

// Entering the day or month tab resets its range and shows the table, then searches once, so a
// range chosen earlier is not kept. Going back to the panel does nothing and leaves its last
// figures standing.
void TF_Yyfx::cxPageChange() {
  if (quiet_.active()) return;
  const QDate today = QDate::currentDate();
  if (cxPage->currentWidget() == tab2) {
    {
      auto hush = quiet_.hold();
      tab2->period->setCurrentMonth();
      // Checking the button in code does not emit clicked, so the stack has to be switched
      // separately on the next line.
      rBg2->setChecked(true);
      views2->setCurrentIndex(0);
    }
    searchDays();
  } else if (cxPage->currentWidget() == tab3) {
    {
      auto hush = quiet_.hold();
      nian1->setValue(today.year());
      nian2->setValue(today.year());
      // The range covers the whole current year, months 1 to 12, including those still to come.
      yue1->setValue(1);
      yue2->setValue(12);
      rBg3->setChecked(true);
      views3->setCurrentIndex(0);
    }
    searchMonths();
  }
}

// The search comes first because setChart draws from the rows the page's query holds. With the
// table showing, the chart is left alone; clicking the chart button draws it anew.
void TF_Yyfx::searchDays() {
  tab2->search();
  if (rTb2->isChecked()) setChart(2);
}

void TF_Yyfx::searchMonths() {
  tab3->search();
  if (rTb3->isChecked()) setChart(3);
}

// Draws the chosen figure of tab t from the rows already fetched, without a query of its own. For
// the first item the day tab draws xszje and the month tab xsje, both the total sales amount.
void TF_Yyfx::setChart(int t) {
  TPosxsPage* page = t == 2 ? tab2 : tab3;
  QComboBox* content = t == 2 ? comNr : comNr3;
  TChartView* chart = t == 2 ? DBChart_Tjh : DBChart3;
  static const char* const dayFields[] = {"xszje", "xssl", "xslr"};
  static const char* const monthFields[] = {"xsje", "xssl", "xslr"};
  // An empty selection has index -1; it falls back to the first item so that the arrays are not
  // read out of bounds.
  const int item = std::max(0, content->currentIndex());
  const QString field = QLatin1String(t == 2 ? dayFields[item] : monthFields[item]);
  const QString label = t == 2 ? QStringLiteral("gl_kdrq") : QStringLiteral("js_rq");
  TChartOptions o;
  o.kind = ChartKind::Bar;
  o.marks = ChartMarks::Value;
  o.title = t == 2 ? QStringLiteral("按日分析") : QStringLiteral("按月分析");
  o.axisTitle = content->currentText();
  QList<TChartPoint> points;
  // A column StatFieldAllowed refuses leaves the points empty, and setPoints still runs, so the
  // bars of the item shown before do not stay under the new title.
  if (StatFieldAllowed(page->grid, field)) {
    const TQuery& q = page->q;
    const int l = q.columnIndex(label), v = q.columnIndex(field);
    // A null amount converts to 0, so its day or month keeps its place on the axis.
    for (const QVariantList& r : q.rows()) points << TChartPoint{r.value(l).toString(), r.value(v).toDouble()};
  }
  chart->setPoints(points, o);
}

// Runs the stock dialog for the months chosen on this tab and then searches again, so that the
// rebuilt stock quantities and amounts appear in the table.
void TF_Yyfx::btnKctjClick() {
  TSessionState& s = Session();
  QDialog* d = CreateRegisteredForm(QStringLiteral("TF_Kccb_Tj"), this);
  if (!d) {
    ShowInfo(NotInBuildText());
    return;
  }
  // Set only once the dialog exists, so the early return above leaves EditMode as it was. It is
  // cleared after the dialog closes so that windows opened later do not find this value.
  s.EditMode = QStringLiteral("yyfx");
  // The dialog rebuilds the monthly stock rows of the months its labels name.
  if (auto* l = d->findChild<QLabel*>(QStringLiteral("lrq1"))) l->setText(fromMonth());
  if (auto* l = d->findChild<QLabel*>(QStringLiteral("lrq2"))) l->setText(toMonth());
  RunModal(d);
  delete d;
  s.EditMode.clear();
  searchMonths();
}

// Prints the month table with the range written out in words. With no rows shown, or without the
// cost price right behind the button state, it does nothing.
void TF_Yyfx::printMonths() {
  if (tab3->grid->shownRows().empty() || !tab3->btnPrint->isEnabled()) return;
  TReport report;
  try {
    PrepareStatReport(report, QStringLiteral("yyfxyb"), tab3->grid, {}, {}, QString(), QStringLiteral("yyfxyb"));
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
    return;
  }
  // The month is padded to two digits: year 2024 and month 3 give "2024年 03月". The values come
  // from the spin boxes at the time of printing, not from the last search.
  report.setVariable(QStringLiteral("date1"), QStringLiteral("%1年 %2月").arg(nian1->value()).arg(yue1->value(), 2, 10, QLatin1Char('0')));
  report.setVariable(QStringLiteral("date2"), QStringLiteral("%1年 %2月").arg(nian2->value()).arg(yue2->value(), 2, 10, QLatin1Char('0')));
  ShowReport(report, this);
}
