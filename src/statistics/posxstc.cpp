// "POS销售提成": each salesman's commission over the period's approved sales and returns of the back office.
#include "statistics/posxstc.h"

#include "base/lookups.h"
#include "base/session.h"
#include "document/docwidgets.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"
#include "statistics/ywytclogic.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// Builds a dialog that works out salesmen's commission for a chosen period, salesman and category
// and lists the result in a grid. The search button, F2, the period bar's callback and each
// showing of the window all end in btnSearch2Click, which passes the filters to ComputeYwyTc and
// then reads the stored summary through Q_Xstj5. While quiet_ is held that method returns at once,
// so FormActivate can reset the filters without starting a computation.
QPushButton* PosTcButton(QWidget* parent, QBoxLayout* lay, const char* text, const char* name) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(QLatin1String(name));
  // Push buttons in a QDialog are auto-default, so Enter in a filter could otherwise press one of
  // them.
  b->setAutoDefault(false);
  lay->addWidget(b);
  return b;
}

// The summary columns; the profit figures are kept in the rows but not shown at the till.
bool PosTcHidden(const QString& field) {
  return field == QLatin1String("hz_rksl") || field == QLatin1String("hz_rkzje") || field == QLatin1String("hz_glkc");
}

}  // namespace

TF_Posxs_Tc::TF_Posxs_Tc(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Posxs_Tc"));
  setWindowTitle(QStringLiteral("POS销售提成"));
  resize(1100, 600);
  auto* v = new QVBoxLayout(this);
  auto* tools = new QHBoxLayout;
  btn_Export2 = PosTcButton(this, tools, "导出", "btn_Export2");
  btn_Exit2 = PosTcButton(this, tools, "退出", "btn_Exit2");
  tools->addStretch();
  v->addLayout(tools);
  auto* filters = new QHBoxLayout;
  period = new TStatPeriodBar(this, [this] { btnSearch2Click(); });
  period->tdate1->setObjectName(QStringLiteral("tdate3"));
  period->tdate2->setObjectName(QStringLiteral("tdate4"));
  period->btnMenu->setObjectName(QStringLiteral("btnMenu1"));
  filters->addWidget(period);
  filters->addWidget(new QLabel(QStringLiteral("业务员名称："), this));
  comUser1 = new QComboBox(this);
  comUser1->setObjectName(QStringLiteral("comUser1"));
  comUser1->setMinimumWidth(100);
  filters->addWidget(comUser1);
  comTcfs = new QComboBox(this);
  comTcfs->setObjectName(QStringLiteral("comTcfs"));
  comTcfs->addItems(YwyTcCategoryNames());
  filters->addWidget(comTcfs);
  btnSearch2 = PosTcButton(this, filters, "统计(F2)", "btnSearch2");
  filters->addStretch();
  v->addLayout(filters);
  cxGrid = new TDataGrid(this);
  cxGrid->setObjectName(QStringLiteral("cxGrid4"));
  v->addWidget(cxGrid, 1);

  // The grid's order: the shown figures first, the hidden profit figures after them.
  QList<TColumnSpec> shown, hidden;
  for (const TYwyTcColumn& c : YwyTcSummaryColumns()) {
    const QString f = QLatin1String(c.field);
    // A summed column starts as Money, any other as Text; the tests below change only kind or
    // width, so the sum flag stays as YwyTcSummaryColumns gives it.
    TColumnSpec s{c.field, c.caption, 90, c.sum ? ColumnKind::Money : ColumnKind::Text, false, c.sum};
    if (f == QLatin1String("hz_cksl")) s.kind = ColumnKind::Qty;
    if (f == QLatin1String("hz_glkczje")) s.kind = ColumnKind::Rate;
    if (f == QLatin1String("hz_txt2")) s.width = 160;
    (PosTcHidden(f) ? hidden : shown) << s;
  }
  SetupStatGrid(cxGrid, shown + hidden);
  // Columns are looked up by field, so this has to follow SetupStatGrid.
  for (const TColumnSpec& s : hidden) cxGrid->columnByField(QLatin1String(s.field))->setVisible(false);
  ShowRowCountFooter(cxGrid, QStringLiteral("g_sn"));
  cxGrid->columnByField(QStringLiteral("g_sn"))->summary().setPrefix(QStringLiteral("记录数:"));

  QObject::connect(btnSearch2, &QPushButton::clicked, this, [this] { btnSearch2Click(); });
  QObject::connect(btn_Export2, &QPushButton::clicked, this, [this] { btn_Export2Click(); });
  QObject::connect(btn_Exit2, &QPushButton::clicked, this, [this] { close(); });
  auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
  f2->setContext(Qt::WindowShortcut);
  QObject::connect(f2, &QShortcut::activated, this, [this] { btnSearch2Click(); });
}

void TF_Posxs_Tc::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, such as restoring a minimised window;
  // acting on them would reset the filters and compute again.
  if (!e->spontaneous()) FormActivate();
}

void TF_Posxs_Tc::closeEvent(QCloseEvent* e) {
  Q_Xstj5.close();
  QDialog::closeEvent(e);
}

// Escape arrives here without passing through close(). Closing a visible window also gets here,
// from QDialog::closeEvent, so the query is then closed twice.
void TF_Posxs_Tc::reject() {
  Q_Xstj5.close();
  QDialog::reject();
}

void TF_Posxs_Tc::FormActivate() {
  TSessionState& s = Session();
  {
    // The hold must end with this block, before the search below, or that search would return
    // without doing anything.
    auto hush = quiet_.hold();
    ApplyFormFont(this);
    s.PickedCustomerSn.clear();
    s.DialogArgument.clear();
    period->setCurrentMonth();
    FillClerkCombo(comUser1, QStringLiteral("u_xs"), QStringLiteral("所有员工"));
    // Period and salesman start afresh on each showing; comTcfs is left alone and keeps its last
    // choice.
    comUser1->setCurrentIndex(0);
  }
  btnSearch2Click();
}

void TF_Posxs_Tc::btnSearch2Click() {
  if (quiet_.active()) return;
  TYwyTcInput in;
  in.rules = YwyTcRules::Till;
  in.from = period->from();
  in.to = period->to();
  in.salesmanSn = comUser1->currentIndex() < 0 ? QStringLiteral("-1") : ComboItemKey(comUser1, comUser1->currentIndex());
  // With nothing selected the index is -1, which max turns into 0, the first category.
  in.category = YwyTcCategory(std::max(0, comTcfs->currentIndex()));
  in.restrict = OperatorBoundToWarehouses();
  try {
    ComputeYwyTc(in);
  } catch (const std::exception& e) {
    // The operator's rows of the last computation stand; nothing half-computed is shown.
    ShowInfo(QStringLiteral("提成统计失败，本次计算已全部撤销：") + ExceptionText(e));
  }
  // The computation hands nothing back directly, so the summary has to be opened after it.
  OpenYwyTcSummary(Q_Xstj5);
  FillGrid(cxGrid, Q_Xstj5);
}

// Works from the grid as last filled: a salesman or category picked since then counts only after
// another search.
void TF_Posxs_Tc::btn_Export2Click() { ExportStatList(cxGrid, true); }
