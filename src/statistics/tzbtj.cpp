// "tzb统计": the stock movements of a period from the stock ledger, as the detail table.
#include "statistics/tzbtj.h"

#include "base/session.h"
#include "document/docwidgets.h"
#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/widgets.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "ledger/unpost.h"
#include "platform/modal.h"
#include "statistics/djcx.h"
#include "statistics/docpreview.h"
#include "statistics/tzbtjsync.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QShortcut>

// The registered name is the key a caller opens a window by. Each factory builds a new window and
// passes on the owner it is given; for TF_Tzbtj that owner becomes the Qt parent.
void RegisterStatisticsForms() {
  RegisterForm(QStringLiteral("TF_Tzbtj"), [](QWidget* owner) -> QDialog* { return new TF_Tzbtj(owner); });
  RegisterForm(QStringLiteral("TF_Djcx"), [](QWidget* owner) -> QDialog* { return new TF_Djcx(owner); });
}

namespace {

// The first string of each column is the field it reads, so it must match a column alias in both
// RunTzbDetail and RunTzbOpening: their results fill the same grid. An alias renamed there has to
// be renamed here too.
QList<TStatBand> TzbDetailBands() {
  using K = ColumnKind;
  using V = ColumnView;
  return {
      {QStringLiteral("商品信息"),
       {{"gl_djh", "单据号", 105}, {"gl_kdrq", "开单日期", 128}, {"ghs_name", "相关单位", 80}, {"g_sn", "商品编号", 70},
        {"g_name", "商品名称", 110}, {"gc_name", "商品类别", 62}, {"id", "id", 40}, {"gl_flag", "gl_flag", 40},
        {"dw_name", "单位", 36}, {"gg_name", "规格型号", 62}, {"color_name", "颜色", 50}, {"dnote", "单据类型", 76},
        {"ck_name", "仓库", 60}, {"hj_name", "库位", 60}}},
      {QStringLiteral("上期"), {{"gl_sqsl", "数量", 52, K::Qty}, {"gl_sqje", "金额", 68, K::Money, false, false, V::CostPrice}}},
      {QStringLiteral("入库"),
       {{"rksl", "数量", 52, K::Qty, false, true},
        {"rkdj", "单价", 56, K::Money, false, false, V::CostPrice},
        {"rkje", "金额", 68, K::Money, false, true, V::CostPrice}}},
      {QStringLiteral("出库"),
       {{"cksl", "数量", 52, K::Qty, false, true},
        {"ckdj", "单价", 56, K::Money, false, false, V::SalePrice},
        {"ckje", "金额", 68, K::Money, false, true, V::SalePrice}}},
      {QStringLiteral("结存"),
       {{"gl_kc", "数量", 52, K::Qty},
        {"gl_pjjj", "单价", 56, K::Money, false, false, V::CostPrice},
        {"gl_kczje", "金额", 68, K::Money, false, false, V::CostPrice}}},
      {QStringLiteral("其他信息"),
       {{"gl_chkrq", "审核日期", 80}, {"a_name", "操作员", 60}, {"gl_checker", "审核人", 60}, {"gl_note", "备注", 100}}},
  };
}

// Fields come from OpenTzbSummaryRows. Here gl_kc and gl_kczje are the opening balance, while in
// the detail bands the same names are the balance stored on the ledger row; the closing balance is
// glkc and glkczje.
QList<TStatBand> TzbSummaryBands() {
  using K = ColumnKind;
  using V = ColumnView;
  return {
      {QStringLiteral("商品信息"),
       {{"g_sn", "商品编号", 80}, {"g_name", "商品名称", 120}, {"dw_name", "单位", 45}, {"gg_name", "规格型号", 80},
        {"color_name", "颜色", 50}, {"gc_name", "类别名称", 80}, {"hj_name", "库位", 55}}},
      {QStringLiteral("上期结存"),
       {{"gl_kc", "数量", 58, K::Qty, false, true}, {"gl_kczje", "金额", 76, K::Money, false, true, V::CostPrice}}},
      {QStringLiteral("本期入库"),
       {{"rksl", "数量", 58, K::Qty, false, true}, {"rkzje", "金额", 76, K::Money, false, true, V::CostPrice}}},
      {QStringLiteral("本期出库"),
       {{"cksl", "数量", 58, K::Qty, false, true}, {"ckzje", "金额", 76, K::Money, false, true, V::CostPrice}}},
      {QStringLiteral("期末存量"),
       {{"glkc", "数量", 58, K::Qty, false, true}, {"glkczje", "金额", 76, K::Money, false, true, V::CostPrice}}},
      {QStringLiteral("差额"), {{"cesl", "数量", 58, K::Qty, false, true}, {"ceje", "金额", 76, K::Money, false, true}}},
  };
}

}  // namespace

// Builds and wires the controls but runs no search and sets no defaults. That is left to
// FormActivate, which runs on each showing, so a window that is shown again starts from the same
// state as a new one.
TF_Tzbtj::TF_Tzbtj(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Tzbtj"));
  setWindowTitle(QStringLiteral("tzb统计"));
  resize(1280, 700);
  auto* v = new QVBoxLayout(this);

  auto* tools = new QHBoxLayout;
  auto button = [&](const char* text, const char* name) {
    auto* b = new QPushButton(QString::fromUtf8(text), this);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in an edit field
    // would then press one of them.
    b->setAutoDefault(false);
    tools->addWidget(b);
    return b;
  };
  btnChakan2 = button("查看单据", "btnChakan2");
  btn_UnChk = button("取消审核", "btn_UnChk");
  btn_Jgtb = button("价格核对", "btn_Jgtb");
  btn_Prin = button("打印", "btn_Prin");
  btn_Export = button("导出", "btn_Export");
  btn_Exit = button("退出", "btn_Exit");
  tools->addSpacing(12);
  auto check = [&](const char* text, const char* name) {
    auto* c = new QCheckBox(QString::fromUtf8(text), this);
    c->setObjectName(QLatin1String(name));
    tools->addWidget(c);
    // clicked is emitted for the operator's clicks and not for setChecked, so resetting the boxes
    // from code starts no search.
    QObject::connect(c, &QCheckBox::clicked, this, [this] { chkBqClick(); });
    return c;
  };
  chkZero = check("数量为0不显示", "chkZero");
  chkQcjz = check("查看期初建账信息", "chkQcjz");
  chkBq = check("统计本期", "chkBq");
  chkJq = check("精确查询", "chkJq");
  chkCbj = check("按成本价统计", "chkCbj");
  tools->addStretch();
  v->addLayout(tools);

  auto* filters = new QHBoxLayout;
  // The period bar searches through this callback. While FormActivate sets the month it holds
  // quiet_, and a call made then returns at once from btnSearch1Click.
  period = new TStatPeriodBar(this, [this] { btnSearch1Click(); });
  filters->addWidget(period);
  filters->addWidget(new QLabel(QStringLiteral("商品类别："), this));
  tsplb = MakeStatSearchEdit(this);
  tsplb->setObjectName(QStringLiteral("tsplb"));
  // The box only displays the chosen class. The search takes the class code from classPanel, so
  // text typed here would have no effect.
  tsplb->setReadOnly(true);
  tsplb->setFixedWidth(100);
  // QLineEdit has no clicked signal, so the mouse press is caught in eventFilter.
  tsplb->installEventFilter(this);
  filters->addWidget(tsplb);
  filters->addWidget(new QLabel(QStringLiteral("仓库："), this));
  comCk = new TKeyedComboBox(this);
  comCk->setObjectName(QStringLiteral("comCk"));
  comCk->setMinimumWidth(100);
  filters->addWidget(comCk);
  filters->addWidget(new QLabel(QStringLiteral("商品相关信息："), this));
  tkey = MakeStatSearchEdit(this);
  tkey->setObjectName(QStringLiteral("tkey"));
  tkey->setFixedWidth(100);
  filters->addWidget(tkey);
  btnSearch1 = new QPushButton(QStringLiteral("查询(F2)"), this);
  btnSearch1->setObjectName(QStringLiteral("btnSearch1"));
  btnSearch1->setAutoDefault(false);
  filters->addWidget(btnSearch1);
  // The two views are one choice: they stay side by side when a narrow screen wraps the row.
  auto* views = new QWidget(this);
  views->setObjectName(QStringLiteral("viewSwitch"));
  auto* viewRow = new QHBoxLayout(views);
  viewRow->setContentsMargins(0, 0, 0, 0);
  // Radio buttons under one parent exclude each other, so checking either one from code also
  // clears the other.
  rMxb = new QRadioButton(QStringLiteral("明细表"), views);
  rMxb->setObjectName(QStringLiteral("rMxb"));
  rHzb = new QRadioButton(QStringLiteral("汇总表"), views);
  rHzb->setObjectName(QStringLiteral("rHzb"));
  viewRow->addWidget(rMxb);
  viewRow->addWidget(rHzb);
  filters->addWidget(views);
  filters->addStretch();
  v->addLayout(filters);

  cxGrid1 = new TDataGrid(this);
  cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
  cxGrid2 = new TDataGrid(this);
  cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
  setupGrids();
  // Both grids sit in the layout, but one is hidden at any time and a hidden widget takes no
  // space, so the shown grid gets the whole area.
  v->addWidget(cxGrid1, 1);
  v->addWidget(cxGrid2, 1);
  cxGrid2->hide();

  // The panel stays out of the layout and floats over the window; tsplbClick places it.
  classPanel = new TStatClassPanel(this);
  classPanel->resize(240, 320);
  classPanel->onChosen = [this] {
    tsplb->setText(classPanel->className());
    btnSearch1Click();
  };

  QObject::connect(btnSearch1, &QPushButton::clicked, this, [this] { btnSearch1Click(); });
  QObject::connect(rMxb, &QRadioButton::clicked, this, [this] { rMxbClick(); });
  QObject::connect(rHzb, &QRadioButton::clicked, this, [this] { rHzbClick(); });
  QObject::connect(btnChakan2, &QPushButton::clicked, this, [this] { btnChakan2Click(); });
  QObject::connect(btn_UnChk, &QPushButton::clicked, this, [this] { btn_UnChkClick(); });
  QObject::connect(btn_Jgtb, &QPushButton::clicked, this, [this] { btn_JgtbClick(); });
  // A double click does not pass through btnChakan2, so its disabled state would not stop it. The
  // two rights that enable the button are therefore tested again here.
  cxGrid1->onDoubleClick = [this](int) {
    const TSessionState& s = Session();
    if (s.CanSeeCostPrice && s.CanSeeSalePrice) btnChakan2Click();
  };
  QObject::connect(btn_Prin, &QPushButton::clicked, this, [this] { btn_PrinClick(); });
  QObject::connect(btn_Export, &QPushButton::clicked, this, [this] { btn_ExportClick(); });
  QObject::connect(btn_Exit, &QPushButton::clicked, this, [this] { close(); });
  auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
  f2->setContext(Qt::WindowShortcut);
  QObject::connect(f2, &QShortcut::activated, this, [this] { btnSearch1Click(); });
}

void TF_Tzbtj::setupGrids() {
  // Columns, formats and rights as they stand now: the operator or the decimals may have
  // changed since the window was last shown.
  SetupBandedGrid(cxGrid1, TzbDetailBands());
  // These columns can be hidden only after SetupBandedGrid has built them, and each name must be a
  // field of TzbDetailBands.
  for (const char* f : {"id", "gl_flag", "color_name"}) cxGrid1->columnByField(QLatin1String(f))->setVisible(false);
  ShowRowCountFooter(cxGrid1, QStringLiteral("gl_djh"));
  SetupBandedGrid(cxGrid2, TzbSummaryBands());
  // "记录数：" alone under the code, the count under the name.
  cxGrid2->columnByField(QStringLiteral("g_sn"))->summary().setKind(SummaryKind::Label);
  cxGrid2->columnByField(QStringLiteral("g_sn"))->summary().setPrefix(QStringLiteral("记录数："));
  cxGrid2->columnByField(QStringLiteral("g_name"))->summary().setKind(SummaryKind::Count);
  cxGrid2->columnByField(QStringLiteral("g_name"))->summary().setDisplayFormat(QStringLiteral("0"));
}

// Escape ends a dialog through reject() without a close event, so the queries are closed here as
// well as in closeEvent.
void TF_Tzbtj::reject() {
  Q_Tzbmx.close();
  Q_Tzbhz.close();
  QDialog::reject();
}

void TF_Tzbtj::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. Resetting on those would wipe the filter the operator is working with.
  if (!e->spontaneous()) FormActivate();
}

void TF_Tzbtj::closeEvent(QCloseEvent* e) {
  Q_Tzbmx.close();
  Q_Tzbhz.close();
  QDialog::closeEvent(e);
}

bool TF_Tzbtj::eventFilter(QObject* watched, QEvent* event) {
  // The press is not consumed: it goes on to the base class and the edit field still handles it.
  if (watched == tsplb && event->type() == QEvent::MouseButtonPress) tsplbClick();
  return QDialog::eventFilter(watched, event);
}

void TF_Tzbtj::FormActivate() {
  TSessionState& s = Session();
  {
    // The hold ends with this block, before the search at the end. Searches set off by the resets
    // are swallowed, and the one final search runs with every control in place.
    auto hush = quiet_.hold();
    ApplyFormFont(this);
    tsplb->clear();
    tkey->clear();
    chkZero->hide();
    chkQcjz->setChecked(false);
    chkJq->setChecked(false);
    if (!s.StockQueryGoodsSn.isEmpty()) {
      // Opened for one goods item: the caller's caption stays.
      tkey->setText(s.StockQueryGoodsSn);
      chkJq->setChecked(true);
      // The code is used once. Left in the session, it would turn the next ordinary showing into
      // an exact search for the same goods item.
      s.StockQueryGoodsSn.clear();
    } else {
      setWindowTitle(QStringLiteral("tzb统计"));
    }
    period->setCurrentMonth();
    setupGrids();
    // Must follow setupGrids, which builds the columns anew and with them the difference band.
    showDifference(false);
    FillStatWarehouses(comCk);
    classPanel->reload();
    rMxb->setChecked(true);
    // Ticked although hidden in the detail view: the first switch to the summary then lists just
    // the goods that moved in the period.
    chkBq->setChecked(true);
    chkBq->hide();
    chkQcjz->show();
    chkZero->setChecked(false);
    chkCbj->setChecked(false);
    chkCbj->setVisible(s.CanSeeCostPrice);
    const bool both = s.CanSeeCostPrice && s.CanSeeSalePrice;
    btnChakan2->setEnabled(both);
    // Rewriting costs is offered only to an operator who may see them.
    btn_Jgtb->setEnabled(s.CanSeeCostPrice);
    btn_Prin->setEnabled(both);
    cxGrid1->show();
    cxGrid2->hide();
  }
  btnSearch1Click();
}

TTzbFilter TF_Tzbtj::filter() const {
  TTzbFilter f;
  f.from = period->from();
  f.to = period->to();
  f.classSn = classPanel->classSn();
  f.warehouse = comCk->currentKey();
  f.key = tkey->text();
  f.exact = chkJq->isChecked();
  // The right is tested here as well as by hiding the box, so a tick alone never switches the
  // queries to cost mode.
  f.costMode = chkCbj->isChecked() && Session().CanSeeCostPrice;
  return f;
}

// Goes by the radio button, not by which grid is visible, so code that changes one must change the
// other, as rMxbClick and rHzbClick do.
TDataGrid* TF_Tzbtj::shownGrid() const { return rHzb->isChecked() ? cxGrid2 : cxGrid1; }

void TF_Tzbtj::showDifference(bool on) {
  cxGrid2->columnByField(QStringLiteral("cesl"))->setVisible(on);
  cxGrid2->columnByField(QStringLiteral("ceje"))->setVisible(on);
  cxGrid2->update();
}

// Runs one of three queries. The opening view is tested first and shares Q_Tzbmx and cxGrid1 with
// the detail table, so each replaces the other's rows.
void TF_Tzbtj::btnSearch1Click() {
  if (quiet_.active()) return;
  // Hidden before any query runs, so the band stays hidden in the detail views and when the query
  // throws.
  showDifference(false);
  const TTzbFilter f = filter();
  if (chkQcjz->isChecked()) {
    // This view takes neither the period nor cost mode from the filter: it lists opening entries
    // of any date.
    RunTzbOpening(Q_Tzbmx, f, chkZero->isChecked());
    FillGrid(cxGrid1, Q_Tzbmx);
  } else if (rMxb->isChecked()) {
    // A ledger row fills either the receipt or the issue columns. A db row with quantity -4
    // matches the "<0" kind and gives cksl 4 and rksl 0; a row that matches no kind is left out.
    RunTzbDetail(Q_Tzbmx, f);
    FillGrid(cxGrid1, Q_Tzbmx);
  } else {
    // Unticked, goods that did not move are listed too. An item last moved in March with a stock
    // of 8 shows 8 as opening and closing for April; ticked, it has no line.
    RunTzbSummary(Q_Tzbhz, f, chkBq->isChecked());
    FillGrid(cxGrid2, Q_Tzbhz);
    // The difference is opening + receipts − issues − closing. With 10, 5, 3 and 12 it is 0; with
    // a closing of 11 it is 1. Outside cost mode the query returns plain zeros, so the band stays
    // hidden.
    showDifference(TzbShowsDifference(f));
  }
}

void TF_Tzbtj::chkBqClick() {
  // Only the opening query takes chkZero, so the box is offered with that view alone. Hiding it
  // keeps its tick.
  chkZero->setVisible(chkQcjz->isChecked());
  btnSearch1Click();
}

void TF_Tzbtj::rMxbClick() {
  {
    auto hush = quiet_.hold();
    rMxb->setChecked(true);
    cxGrid1->show();
    cxGrid2->hide();
    chkBq->hide();
    chkQcjz->show();
    chkZero->setChecked(false);
    // Clicking 明细表 while the opening view is shown therefore leads back to the movements.
    chkQcjz->setChecked(false);
    chkZero->hide();
  }
  btnSearch1Click();
}

void TF_Tzbtj::rHzbClick() {
  {
    auto hush = quiet_.hold();
    rHzb->setChecked(true);
    cxGrid2->show();
    cxGrid1->hide();
    chkBq->show();
    chkQcjz->hide();
    // Needed because btnSearch1Click tests this box first: left ticked, it would load the opening
    // rows into the hidden detail grid and leave the summary unfilled.
    chkQcjz->setChecked(false);
    chkZero->hide();
    chkZero->setChecked(false);
  }
  btnSearch1Click();
}

void TF_Tzbtj::tsplbClick() {
  // The panel is a child of this window, so the lower left corner of the box is converted to
  // window coordinates.
  const QPoint at = tsplb->mapTo(this, QPoint(0, tsplb->height()));
  classPanel->move(at);
  classPanel->show();
  classPanel->raise();
}

void TF_Tzbtj::btn_PrinClick() {
  const bool summary = shownGrid() == cxGrid2;
  PrintStatList(summary ? QStringLiteral("tzbtjhzb") : QStringLiteral("tzbtjmxb"), shownGrid(), period->from(),
                period->to(), comCk->currentText(), this);
}

void TF_Tzbtj::btn_ExportClick() { ExportStatList(shownGrid()); }

void TF_Tzbtj::btnChakan2Click() {
  if (!rMxb->isChecked() || cxGrid1->isHidden()) return;
  if (cxGrid1->rowCount() == 0) return;
  // Without a current line the first one is taken; it exists because an empty grid has returned
  // above.
  const int r = cxGrid1->currentRow() >= 0 ? cxGrid1->currentRow() : 0;
  const QString number = cxGrid1->value(r, QStringLiteral("gl_djh")).toString();
  // An exception must not escape into Qt's event loop, so a failed preview ends in a message.
  try {
    PreviewDocument(number, false, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void TF_Tzbtj::reopenDetail() {
  // A closed query that still holds its statement is opened again. Controls changed since the last
  // search have no influence, and after the opening view it is the opening rows that are read.
  if (!Q_Tzbmx.active() && Q_Tzbmx.sql().isEmpty()) return;
  Q_Tzbmx.open();
  FillGrid(cxGrid1, Q_Tzbmx);
}

void TF_Tzbtj::btn_UnChkClick() {
  // Summary lines add up many documents and carry no document number to act on.
  if (rHzb->isChecked()) {
    ShowInfo(QStringLiteral("取消审核操作只能在“明细表”进行。"));
    return;
  }
  if (cxGrid1->rowCount() == 0) return;
  const int r = cxGrid1->currentRow() >= 0 ? cxGrid1->currentRow() : 0;
  const QString number = cxGrid1->value(r, QStringLiteral("gl_djh")).toString();
  TSessionState& s = Session();
  // The outcome comes back through the session, so an "ok" left by an earlier call has to be
  // cleared first.
  s.UnpostResult.clear();
  UnpostDocument(number);  // a kind without an un-posting (a points redemption) does nothing
  if (s.UnpostResult == QLatin1String("ok")) reopenDetail();
}

void TF_Tzbtj::btn_JgtbClick() {
  if (!Session().CanSeeCostPrice) return;
  if (rMxb->isChecked()) {
    if (cxGrid1->rowCount() == 0) return;
    TF_Tzbtj_Tb dlg(this, this);
    RunModal(&dlg);
    return;
  }
  // The difference dialog needs the same condition that shows the band, so it opens only where
  // differences have been worked out.
  if (chkCbj->isChecked() && TzbShowsDifference(filter())) {
    if (cxGrid2->rowCount() == 0) return;
    TF_Tzbtj_Cehd dlg(this, this);
    RunModal(&dlg);
    return;
  }
  ShowInfo(QStringLiteral("价格同步作只能在“明细表”进行。"));
}
