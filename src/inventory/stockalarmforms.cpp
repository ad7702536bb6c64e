// The stock alarm window "库存报警查询".
#include "inventory/stockalarmforms.h"

#include "base/formats.h"
#include "base/lookups.h"
#include "base/session.h"
#include "base/sqlname.h"
#include "document/docmenus.h"
#include "document/docwidgets.h"
#include "document/partnerpanel.h"
#include "forms/formhost.h"
#include "inventory/stockalarmlogic.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "print/printvars.h"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace stockalarmforms_detail {

// A window up to 650 pixels high gives the history area a fixed 245; above that it gets half of
// what is left after 260, so 900 gives (900 - 260) / 2 = 320. Both callers take 36 off the result
// before setting the grid's height.
int historyHeight(int windowHeight) { return windowHeight <= 650 ? 245 : (windowHeight - 260) / 2; }

}  // namespace stockalarmforms_detail

using namespace stockalarmforms_detail;

// ============================================================ alarm window

TF_Kcbj::TF_Kcbj(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Kcbj"));
  setWindowTitle(QStringLiteral("库存报警查询"));
  auto* v = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  btnModi1 = MakeButton(QStringLiteral("修改数量"), this);
  auto* btn_Prin = MakeButton(QStringLiteral("打印"), this);
  auto* btn_Export = MakeButton(QStringLiteral("导出"), this);
  auto* btn_Exit = MakeButton(QStringLiteral("退出"), this);
  for (QPushButton* b : {btnModi1, btn_Prin, btn_Export, btn_Exit}) bar->addWidget(b);
  bar->addStretch(1);
  v->addLayout(bar);

  auto* f = new QHBoxLayout;
  f->addWidget(new QLabel(QStringLiteral("当前仓库："), this));
  comCk = new TKeyedComboBox(this);
  comCk->setMinimumWidth(140);
  f->addWidget(comCk);
  f->addWidget(new QLabel(QStringLiteral("输入商品相关信息进行查询："), this));
  tkey = new QLineEdit(this);
  tkey->setMaxLength(64);
  DropUnsafeTyping(tkey);
  f->addWidget(tkey, 1);
  auto* btnCx = MakeButton(QStringLiteral("查询(F2)"), this);
  f->addWidget(btnCx);
  v->addLayout(f);

  cxGrid1View = new TDataGrid(this);
  SetupGridColumns(cxGrid1View, {{"g_sn", "商品编号", 110},
                                 {"g_name", "商品名称", 180},
                                 {"dw_name", "单位", 50},
                                 {"gg_name", "商品规格", 100},
                                 {"color_name", "颜色", 60},
                                 {"kc", "当前库存", 90, ColumnKind::Qty},
                                 {"g_zdkc", "最低库存", 90, ColumnKind::Qty},
                                 {"g_scjj", "最近进价", 90, ColumnKind::Money},
                                 {"g_sccs", "生产厂商", 160}});
  // columnByField is dereferenced unchecked here and below, so each name used must be one of the
  // fields listed in SetupGridColumns.
  cxGrid1View->columnByField(QStringLiteral("color_name"))->setVisible(false);
  // The footer reads as one phrase across two columns: the caption stands under g_sn and the row
  // count beside it under g_name.
  TGridSummary& label = cxGrid1View->columnByField(QStringLiteral("g_sn"))->summary();
  label.setKind(SummaryKind::Label);
  label.setPrefix(QStringLiteral("商品合计："));
  cxGrid1View->columnByField(QStringLiteral("g_name"))->summary().setKind(SummaryKind::Count);
  cxGrid1View->setFooterVisible(true);
  v->addWidget(cxGrid1View, 1);

  auto* h = new QHBoxLayout;
  h->addWidget(new QLabel(QStringLiteral("进货销售明细："), this));
  khmsg = new QLabel(this);
  // The label shows goods names from the database. Left on automatic detection, Qt could take a
  // name containing markup for rich text and format it.
  khmsg->setTextFormat(Qt::PlainText);
  khmsg->setStyleSheet(QStringLiteral("color: red;"));
  h->addWidget(khmsg);
  h->addStretch(1);
  h->addWidget(new QLabel(QStringLiteral("查询日期："), this));
  tdate1 = new TDateEdit(this);
  tdate2 = new TDateEdit(this);
  h->addWidget(tdate1);
  // The callback reloads the history for the date menu. The date edits have no handler of their
  // own here, so a date typed by hand counts from the next history search or change of row.
  btnMenu = MakeDateMenuButton(this, tdate1, tdate2, [this] { btnSearch1Click(); });
  h->addWidget(btnMenu);
  h->addWidget(new QLabel(QStringLiteral("至"), this));
  h->addWidget(tdate2);
  auto* btnSearch1 = MakeButton(QStringLiteral("查询"), this);
  h->addWidget(btnSearch1);
  v->addLayout(h);

  cxGrid2View = new TDataGrid(this);
  SetupGridColumns(cxGrid2View, {{"rq", "日期", 140},
                                 {"djh", "单据号", 130},
                                 {"dnote", "说明", 80},
                                 {"ghskh", "供货商/客户", 160},
                                 {"rksl", "入库数", 80, ColumnKind::Qty, false, true},
                                 {"cksl", "出库数", 80, ColumnKind::Qty, false, true},
                                 {"ck_name", "仓库", 90},
                                 {"u_name", "经办人", 80},
                                 {"a_name", "操作员", 80},
                                 {"ck_sn", "ck_sn", 10},
                                 {"g_sn", "g_sn", 10},
                                 {"xh", "xh", 10}});
  // These three fields come with every history row but are hidden; xh is the document kind's sort
  // number from StockAlarmHistorySql.
  for (const char* hidden : {"ck_sn", "g_sn", "xh"}) cxGrid2View->columnByField(QString::fromLatin1(hidden))->setVisible(false);
  TGridSummary& docs = cxGrid2View->columnByField(QStringLiteral("rq"))->summary();
  docs.setKind(SummaryKind::Label);
  docs.setPrefix(QStringLiteral("单据合计："));
  cxGrid2View->setFooterVisible(true);
  // The starting height is 245 - 36 = 209, matching the 650 set below; resizeEvent then works it
  // out again from the real height.
  cxGrid2View->setFixedHeight(historyHeight(650) - 36);
  v->addWidget(cxGrid2View);

  connect(btnModi1, &QPushButton::clicked, this, [this] { btnModi1Click(); });
  connect(btn_Prin, &QPushButton::clicked, this, [this] { btn_PrinClick(); });
  connect(btn_Export, &QPushButton::clicked, this, [this] { btn_ExportClick(); });
  connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnCx, &QPushButton::clicked, this, [this] { btnCxClick(); });
  connect(btnSearch1, &QPushButton::clicked, this, [this] { btnSearch1Click(); });
  // Filling and selecting in FormActivate changes the index too. The flag holds those signals
  // back, so that no query runs before the search text and dates are set.
  connect(comCk, &QComboBox::currentIndexChanged, this, [this](int) {
    if (!activating_) btnCxClick();
  });
  // The history follows the selected goods. btnCxClick still calls btnSearch1Click itself, because
  // an empty list has no row to select and the old movements must go.
  cxGrid1View->onCurrentRowChanged = [this](int) { btnSearch1Click(); };
  resize(1000, 650);
  FitWindowToScreen(this);
}

void TF_Kcbj::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for instance when a minimised window is
  // restored. Skipping them keeps the user's filters and selection; a show made by the program
  // resets them.
  if (!e->spontaneous()) FormActivate();
}

// An entry without a key stands for all warehouses and becomes "-1", the value both statement
// builders compare against to leave out the warehouse condition.
QString TF_Kcbj::warehouseKey() const { return comCk->currentKey().isEmpty() ? QStringLiteral("-1") : comCk->currentKey(); }

// Puts the window in its starting state, then searches once. The order matters: btnCxClick reads
// the warehouse and search text, and the history it loads reads both dates, so all four are set
// first.
void TF_Kcbj::FormActivate() {
  ApplyFormFont(this);
  activating_ = true;
  FillOperatorWarehouses(comCk, QStringLiteral("所有仓库"));
  // With no warehouses the index stays below zero, which btnCxClick takes as nothing to list.
  if (comCk->count() > 0) comCk->setCurrentIndex(0);
  tkey->clear();
  const QDate today = QDate::currentDate();
  // The default period is the current month so far: on the 17th it runs from the 1st to the 17th.
  tdate1->setDate(QDate(today.year(), today.month(), 1));
  tdate2->setDate(today);
  // Called directly because the combo box handler is still held back by activating_, which gives
  // exactly one search from here.
  btnCxClick();
  activating_ = false;
  // Set at each activation, so the column follows the right the session holds at that moment. The
  // query selects g_scjj either way.
  cxGrid1View->columnByField(QStringLiteral("g_scjj"))->setVisible(Session().CanSeeCostPrice);
}

void TF_Kcbj::btnCxClick() {
  if (comCk->currentIndex() < 0) {
    // An operator without a warehouse has nothing to list.
    Q_Goods5.close();
    cxGrid1View->clearData();
  } else {
    // The text goes in as typed; StockAlarmSql trims and sanitises it and passes it as a bound
    // value.
    const TQueryStatement st = StockAlarmSql(warehouseKey(), tkey->text());
    OpenQuery(Q_Goods5, st.sql, st.params);
    FillGrid(cxGrid1View, Q_Goods5);
  }
  // A new search starts at the top of the list, so the history below belongs to its first goods,
  // the one with the lowest stock.
  if (cxGrid1View->rowCount() > 0) cxGrid1View->setCurrentRow(0);
  btnSearch1Click();
}

// Reads the current row of the alarm grid, shows that goods' name in red and loads its movements
// for the chosen warehouse and dates. Without a current row the code and name are empty, but the
// query still runs and the grid is refilled, so movements of the goods shown before do not stay
// behind.
void TF_Kcbj::btnSearch1Click() {
  const int r = cxGrid1View->currentRow();
  const bool any = cxGrid1View->rowCount() > 0 && r >= 0;
  const QString goods = any ? cxGrid1View->value(r, QStringLiteral("g_sn")).toString() : QString();
  khmsg->setText(any ? cxGrid1View->value(r, QStringLiteral("g_name")).toString() : QString());
  const TQueryStatement st = StockAlarmHistorySql(goods, warehouseKey(), tdate1->date(), tdate2->date());
  OpenQuery(Q_Jhxsmx, st.sql, st.params);
  FillGrid(cxGrid2View, Q_Jhxsmx);
}

void TF_Kcbj::btnModi1Click() {
  // The limit g_zdkc is one value per goods, not per warehouse, so it is edited only in the view
  // over all warehouses. The test compares the displayed text, which must stay identical to the
  // caption passed to FillOperatorWarehouses in FormActivate; otherwise the button silently does
  // nothing.
  if (comCk->currentText() != QStringLiteral("所有仓库") || cxGrid1View->rowCount() == 0) return;
  const int r = cxGrid1View->currentRow();
  if (r < 0) return;
  // The goods code reaches the editor through the session. It must be set before the dialog is
  // built, because the constructor reads it.
  Session().PickedGoodsSn = cxGrid1View->value(r, QStringLiteral("g_sn")).toString();
  {
    TF_Kcbj_Modi dlg(this);
    RunModal(&dlg);
  }
  // Goods now at or above their limit drop out.
  Q_Goods5.open();
  // The list is refilled however the editor was closed. The statement is not built again here, so
  // text typed into tkey since the last search has no effect yet.
  FillGrid(cxGrid1View, Q_Goods5);
  if (cxGrid1View->rowCount() > 0) cxGrid1View->setCurrentRow(0);
  btnSearch1Click();
}

// Prints the rows held by Q_Goods5, not the grid's contents, so the report covers the last search.
// Template, variables and dataset must all be in place before ShowReport.
void TF_Kcbj::btn_PrinClick() {
  TReport report;
  LoadReportTemplate(report, QStringLiteral("kcbj"));
  TPrintVars v;
  v.set(QStringLiteral("ckName"), comCk->currentText());
  SetCompanyPrintVars(v, true);
  ApplyPrintVars(report, v);
  report.setDataset(QStringLiteral("kcbj"), Q_Goods5.columns(), Q_Goods5.rows());
  ShowReport(report, this);
}

void TF_Kcbj::btn_ExportClick() { ExportShownList(cxGrid1View); }

// Only the history grid gets a fixed height; the alarm grid has the stretch and takes the rest. At
// a window height of 900 the history gets 320 - 36 = 284.
void TF_Kcbj::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  cxGrid2View->setFixedHeight(historyHeight(height()) - 36);
}

void TF_Kcbj::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F2) return btnCxClick();
  // Other keys go on to QDialog, which closes the window on Escape.
  QDialog::keyPressEvent(e);
}

// ============================================================ limit editor

TF_Kcbj_Modi::TF_Kcbj_Modi(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Kcbj_Modi"));
  setWindowTitle(QStringLiteral("修改商品库存下限"));
  auto* v = new QVBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("商品信息"), this);
  auto* g = new QGridLayout(box);
  int row = 0;
  // Adds one caption and value line and returns the value label. row is captured by reference and
  // moves on with each call, so the order of the calls is the order on screen.
  auto value = [&](const QString& caption, const char* name, bool red) {
    g->addWidget(new QLabel(caption, box), row, 0);
    auto* l = new QLabel(box);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    if (red) l->setStyleSheet(QStringLiteral("color: red;"));
    g->addWidget(l, row++, 1);
    return l;
  };
  gsn = value(QStringLiteral("商品编号："), "gsn", false);
  gname = value(QStringLiteral("商品名称："), "gname", true);
  ggname = value(QStringLiteral("规格型号："), "ggname", false);
  colorname = value(QStringLiteral("颜　　色："), "colorname", false);
  gkc = value(QStringLiteral("当前库存："), "gkc", true);
  dwname = value(QStringLiteral("单        位："), "dwname", false);
  gzdkc = value(QStringLiteral("库存下限："), "gzdkc", true);
  gbz = value(QStringLiteral("备        注："), "gbz", false);
  g->setColumnStretch(1, 1);
  v->addWidget(box);
  auto* in = new QHBoxLayout;
  in->addWidget(new QLabel(QStringLiteral("新库存下限："), this));
  tsl = new QLineEdit(this);
  tsl->setObjectName(QStringLiteral("tsl"));
  // Five characters are enough for both ends of the validator's range, -9999 and 99999.
  tsl->setMaxLength(5);
  // The validator restrains typing, but an unfinished entry such as a lone minus sign can still
  // stand in the field, so btnOKClick checks the conversion again.
  tsl->setValidator(new QIntValidator(-9999, 99999, tsl));
  QFont bold = tsl->font();
  bold.setBold(true);
  tsl->setFont(bold);
  tsl->setStyleSheet(QStringLiteral("color: red;"));
  in->addWidget(tsl, 1);
  v->addLayout(in);
  AddDialogButtons(this, v, QStringLiteral("确定(F5)"), QStringLiteral("退出(Esc)"), [this] { btnOKClick(); });

  // If several rows share the code, the one with the smallest id is shown.
  TQuery& q = OpenSelect(QStringLiteral("select * from tzb_goods where g_sn=? order by id limit 1"),
                         {Session().PickedGoodsSn});
  // gsn is also the key btnOKClick writes with, so it is filled even when the goods row is not
  // found; the other labels then stay blank.
  gsn->setText(q.eof() ? Session().PickedGoodsSn : q.text(QStringLiteral("g_sn")));
  if (!q.eof()) {
    gname->setText(q.text(QStringLiteral("g_name")));
    ggname->setText(q.text(QStringLiteral("gg_name")));
    colorname->setText(q.text(QStringLiteral("color_name")));
    gkc->setText(q.text(QStringLiteral("g_kc")));
    dwname->setText(q.text(QStringLiteral("dw_name")));
    gzdkc->setText(q.text(QStringLiteral("g_zdkc")));
    gbz->setText(q.text(QStringLiteral("g_bz")));
  }
  // The entry starts at 1, not at the present limit, which stands in gzdkc above. Confirming
  // without typing therefore sets the limit to 1.
  tsl->setText(QStringLiteral("1"));
  ApplyFormFont(this);
  setMinimumWidth(360);
  FitWindowToScreen(this);
}

// Writes the limit for the code shown in gsn. Text that is not a number is ignored and an AppError
// is shown; in both cases the dialog stays open, and accept is reached only after a successful
// write.
void TF_Kcbj_Modi::btnOKClick() {
  bool ok = false;
  const int limit = tsl->text().trimmed().toInt(&ok);
  if (!ok) return;  // the limit is never empty
  try {
    SetGoodsStockLimit(gsn->text(), limit);
  } catch (const AppError& e) {
    ShowInfo(e.message());
    return;
  }
  accept();
}

// F5 does the same as the confirm button, whose caption names the key.
void TF_Kcbj_Modi::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) return btnOKClick();
  QDialog::keyPressEvent(e);
}
