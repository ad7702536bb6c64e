// The resume dialog "解挂".
#include "pos/posjg.h"

#include "base/datamodule.h"
#include "base/gridquery.h"
#include "base/session.h"
#include "document/docmenus.h"
#include "document/docquery.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "platform/application.h"
#include "platform/datagrid.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "pos/posentry.h"
#include "pos/posgrids.h"
#include "pos/possuspend.h"

#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The text form in which the date boxes hold their dates; dateMenuClick writes the same form.
QString PosjgToday() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
}  // namespace

// Builds the headers grid above the lines grid and wires buttons, menus and keys to the same
// public methods. The lines grid has no search of its own: it follows the current row of the upper
// one.
TF_Posxs_Jg::TF_Posxs_Jg(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Posxs_Jg"));
  setWindowTitle(QStringLiteral("解挂"));
  resize(900, 600);
  btnSave = new QPushButton(QStringLiteral("解挂F5"), this);
  btnDel = new QPushButton(QStringLiteral("删除F3"), this);
  btnExit = new QPushButton(QStringLiteral("退出Esc"), this);
  btnPrint = new QToolButton(this);
  btnPrint->setText(QStringLiteral("打印"));
  // The button has no action of its own; pressing it opens the menu at once.
  btnPrint->setPopupMode(QToolButton::InstantPopup);
  btnPrint->setToolButtonStyle(Qt::ToolButtonTextOnly);
  printMenu = new QMenu(btnPrint);
  connect(printMenu->addAction(QStringLiteral("汇总表(&Y)")), &QAction::triggered, this,
          [this] { TApplication::guarded([this] { btnPrinHzClick(); }); });
  connect(printMenu->addAction(QStringLiteral("明细表(&Z)")), &QAction::triggered, this,
          [this] { TApplication::guarded([this] { btnPrinMxClick(); }); });
  btnPrint->setMenu(printMenu);
  auto* bar = new QHBoxLayout;
  for (QPushButton* b : {btnSave, btnDel}) {
    // With auto-default off, Enter on a focused button does not click it. Enter is meant to move
    // the focus in this dialog, not to resume or delete a sale.
    b->setAutoDefault(false);
    bar->addWidget(b);
  }
  bar->addWidget(btnPrint);
  btnExit->setAutoDefault(false);
  bar->addWidget(btnExit);
  bar->addStretch(1);
  tdate1 = new QLineEdit(this);
  tdate2 = new QLineEdit(this);
  tkey = new QLineEdit(this);
  btnSearch2 = new QPushButton(QStringLiteral("查询(F2)"), this);
  btnSearch2->setAutoDefault(false);
  auto* strip = new QHBoxLayout;
  strip->addWidget(new QLabel(QStringLiteral("查询时间："), this));
  strip->addWidget(tdate1);
  strip->addWidget(new QLabel(QStringLiteral("至"), this));
  strip->addWidget(tdate2);
  btnMenu = new QPushButton(QStringLiteral("▼"), this);
  btnMenu->setAutoDefault(false);
  btnMenu->setFixedWidth(28);
  btnMenu->setToolTip(QStringLiteral("选择查询时间"));
  dateMenu = BuildDateMenu(this, [this](int i) { TApplication::guarded([this, i] { dateMenuClick(i); }); });
  // The menu opens 26 pixels below the button's top edge, at its left side.
  connect(btnMenu, &QPushButton::clicked, this, [this] { dateMenu->popup(btnMenu->mapToGlobal(QPoint(0, 26))); });
  strip->addWidget(btnMenu);
  strip->addWidget(new QLabel(QStringLiteral("按客户编号或名称查询："), this));
  strip->addWidget(tkey, 1);
  strip->addWidget(btnSearch2);
  cxGrid1 = new TDataGrid(this);
  for (auto [f, c, w] : {std::tuple{"gl_djh", "单据编号", 150}, {"pos_xsrq", "挂单日期", 110}, {"kh_sn", "客户编号", 90},
                         {"kh_name", "客户名称", 180}, {"pos_yfje", "应付金额", 100}, {"a_name", "操作员", 90}})
    cxGrid1->addColumn(QString::fromUtf8(f), QString::fromUtf8(c), w);
  // The footers address columns by position: 0 is gl_djh and 4 is pos_yfje. Reordering the list
  // above means changing these indexes too.
  cxGrid1->column(0).summary().setKind(SummaryKind::Count);
  cxGrid1->column(0).summary().setPrefix(QStringLiteral("记录数："));
  cxGrid1->column(4).summary().setKind(SummaryKind::Sum);
  cxGrid1->setFooterVisible(true);
  Label1 = new QLabel(this);
  cxGrid2 = new TDataGrid(this);
  AddPosLineColumns(cxGrid2);
  auto* v = new QVBoxLayout(this);
  v->addLayout(bar);
  v->addLayout(strip);
  v->addWidget(cxGrid1, 3);
  v->addWidget(Label1);
  v->addWidget(cxGrid2, 2);
  QObject::connect(btnSave, &QPushButton::clicked, this, [this] { TApplication::guarded([this] { btnSaveClick(); }); });
  QObject::connect(btnDel, &QPushButton::clicked, this, [this] { TApplication::guarded([this] { btnDelClick(); }); });
  QObject::connect(btnSearch2, &QPushButton::clicked, this, [this] { TApplication::guarded([this] { btnSearch2Click(); }); });
  QObject::connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
  // textEdited fires for the user's typing but not for setText, so writing the filtered text back
  // does not call this again. The text is set only when it differs, because setText moves the
  // cursor to the end.
  QObject::connect(tkey, &QLineEdit::textEdited, this, [this] {
    const QString kept = PosFilterTyped(tkey->text());
    if (kept != tkey->text()) tkey->setText(kept);
  });
  cxGrid1->onCurrentRowChanged = [this](int) { setDjList(); };
  // The filter sits on the grid's inner view, not on the grid, because the view is what holds the
  // focus and receives the key presses.
  for (QWidget* w : {static_cast<QWidget*>(tdate1), static_cast<QWidget*>(tdate2), static_cast<QWidget*>(tkey),
                     static_cast<QWidget*>(cxGrid1->view())})
    w->installEventFilter(this);
}

// Each show event starts over with today's dates and a fresh search, so a reused dialog does not
// present an old list.
void TF_Posxs_Jg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// The dates must be set before the search reads them. The filter in tkey is not cleared and still
// applies. Focus goes to the list so that a sale can be picked with the arrows and resumed with F5
// straight away.
void TF_Posxs_Jg::FormActivate() {
  tdate1->setText(PosjgToday());
  tdate2->setText(PosjgToday());
  btnSearch2Click();
  cxGrid1->view()->setFocus();
}

void TF_Posxs_Jg::btnSearch2Click() {
  TQuery q;
  OpenQuery(q, PosSuspendedSql(), PosSuspendedParams(tkey->text(), tdate1->text().trimmed(), tdate2->text().trimmed()));
  ShowQueryInGrid(cxGrid1, std::move(q));
  if (cxGrid1->rowCount() > 0) cxGrid1->setCurrentRow(0);
  // With no rows found, setCurrentRow is skipped, so this call is what brings the lines grid and
  // its label in line with the empty list.
  setDjList();
}

void TF_Posxs_Jg::setDjList() { ShowSelectedPosLines(cxGrid1, cxGrid2, Label1, PosSuspendedLinesSql(), QString()); }

// Does nothing without a selected number. PosResume comes first, and the session and the members
// are written only once it has succeeded, so a failed attempt leaves resumedNumber as it was.
QString TF_Posxs_Jg::btnSaveClick() {
  const QString n = SelectedPosNumber(cxGrid1);
  if (n.isEmpty()) return {};
  TPosResumed got;
  // Only AppError is handled here, and the dialog then stays open for another choice. Other
  // exceptions pass on to the caller, which for the button and F5 is TApplication::guarded.
  try {
    got = PosResume(n);
  } catch (const AppError& e) {
    // The list was stale: say so and show what is still suspended.
    ShowMessage(e.message());
    btnSearch2Click();
    return {};
  }
  // All results are stored before accept, since accept ends the dialog and the opener may then
  // read the number and the customer's name.
  Session().PickedCustomerSn = got.customer;
  customerName_ = got.customerName;
  resumed_ = n;
  accept();
  return n;
}

// The number is read before the question, so the answer applies to the sale that was selected when
// it was asked. The search afterwards drops the deleted row and selects the first one again.
void TF_Posxs_Jg::btnDelClick() {
  const QString n = SelectedPosNumber(cxGrid1);
  if (n.isEmpty()) return;
  if (!AskYesNo(QStringLiteral("您确定要删除单据信息吗！"), QStringLiteral("信息提醒"))) return;
  PosDeleteSuspended(n);
  btnSearch2Click();
}

// The range is worked out from the current date at the moment of the click. An invalid QDate would
// turn into an empty date box. The search follows at once, so the list matches the new dates.
void TF_Posxs_Jg::dateMenuClick(int item) {
  const QPair<QDate, QDate> r = QueryDateMenuRange(item, QDate::currentDate());
  tdate1->setText(r.first.toString(QStringLiteral("yyyy-MM-dd")));
  tdate2->setText(r.second.toString(QStringLiteral("yyyy-MM-dd")));
  btnSearch2Click();
}

namespace {
// Fields and rows are taken from the grid, not queried again, so the report holds what the grid
// has loaded. The detail flag must fit the grid passed: false with the headers, true with the
// lines.
void PrintGrid(QWidget* owner, const TDataGrid* grid, bool detail, const QString& date1, const QString& date2) {
  TReport report;
  PreparePosSuspendedList(report, detail, grid->fields(), ListRowsForPrint(grid), date1, date2);
  ShowReport(report, owner);
}
}  // namespace

void TF_Posxs_Jg::btnPrinHzClick() { PrintGrid(this, cxGrid1, false, tdate1->text().trimmed(), tdate2->text().trimmed()); }

// Covers the lines of the one selected sale, because cxGrid2 holds no others.
void TF_Posxs_Jg::btnPrinMxClick() { PrintGrid(this, cxGrid2, true, tdate1->text().trimmed(), tdate2->text().trimmed()); }

// True means the key is used up. Enter on the main keyboard (Key_Return) and on the keypad
// (Key_Enter) both step to the next field. The other actions run through guarded because they are
// called from inside event handling.
bool TF_Posxs_Jg::FormKeyDown(int key) {
  switch (key) {
    case Qt::Key_Escape: reject(); return true;
    case Qt::Key_F5: TApplication::guarded([this] { btnSaveClick(); }); return true;
    case Qt::Key_F3: TApplication::guarded([this] { btnDelClick(); }); return true;
    case Qt::Key_F2: TApplication::guarded([this] { btnSearch2Click(); }); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: focusNextChild(); return true;
    default: return false;
  }
}

// Sees the keys of the four widgets that installed it, before they do. Returning false lets
// ordinary typing and arrow keys through; returning true keeps a handled key, such as Esc, from
// also reaching the dialog's own key handling.
bool TF_Posxs_Jg::eventFilter(QObject*, QEvent* e) {
  if (e->type() != QEvent::KeyPress) return false;
  return FormKeyDown(static_cast<QKeyEvent*>(e)->key());
}
