// The dialog half of the statistics kit.
#include "statistics/statdialogs.h"

#include "platform/datagrid.h"
#include "platform/widgets.h"
#include "platform/chart.h"
#include "statistics/statwidgets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QMenu>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QDialog>
#include <QKeyEvent>
#include <QShowEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Push buttons inside a QDialog are auto-default unless told otherwise, and Enter in an input
// field would then click one of them.
QPushButton* MakeStatButton(QWidget* parent, QBoxLayout* lay, const char* text, const char* name) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setObjectName(QLatin1String(name));
  b->setAutoDefault(false);
  lay->addWidget(b);
  return b;
}

TDataGrid* MakeStatGrid(QWidget* parent, const char* name) {
  auto* g = new TDataGrid(parent);
  g->setObjectName(QLatin1String(name));
  return g;
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored; skipping them keeps FormActivate from running again then.
void TStatWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!e->spontaneous()) FormActivate();
}

// QDialog::closeEvent calls reject() on a visible dialog, so closing by the frame reaches
// closeQueries more than once. An implementation must tolerate being called when its queries are
// already closed.
void TStatWindow::closeEvent(QCloseEvent* e) {
  closeQueries();
  QDialog::closeEvent(e);
}

// Esc arrives here through QDialog's key handling without first passing closeEvent, so the queries
// have to be closed on this path too.
void TStatWindow::reject() {
  closeQueries();
  QDialog::reject();
}

QVBoxLayout* StartStatWindow(QDialog* window, const char* name, const QString& title) {
  window->setObjectName(QLatin1String(name));
  window->setWindowTitle(title);
  window->resize(1280, 680);
  return new QVBoxLayout(window);
}

QHBoxLayout* AddStatToolRow(QWidget* parent, QBoxLayout* into, std::initializer_list<TStatTool> tools) {
  auto* row = new QHBoxLayout;
  // The list's elements are const, but TStatTool::button is a reference, so the assignment writes
  // the new button into the caller's own pointer.
  for (const TStatTool& t : tools) t.button = MakeStatButton(parent, row, t.text, t.name);
  row->addStretch();
  into->addLayout(row);
  return row;
}

TDataGrid* AddStatGridTab(QTabWidget* tabs, const char* name, const char* caption) {
  auto* g = new TDataGrid(tabs);
  g->setObjectName(QLatin1String(name));
  tabs->addTab(g, QString::fromUtf8(caption));
  return g;
}

// The radio buttons exclude each other because they share the page as parent. bars, pie and chart
// are set before the function returns, and redraw is first called on a click, so the caller draws
// the first chart itself.
void AddStatChartTab(QTabWidget* tabs, const QString& caption, QRadioButton*& bars, QRadioButton*& pie,
                     TChartView*& chart, std::function<void()> redraw) {
  auto* page = new QWidget(tabs);
  auto* cv = new QVBoxLayout(page);
  auto* radios = new QHBoxLayout;
  bars = new QRadioButton(QStringLiteral("柱状显示"), page);
  bars->setObjectName(QStringLiteral("rZxt"));
  bars->setChecked(true);
  pie = new QRadioButton(QStringLiteral("饼状显示"), page);
  pie->setObjectName(QStringLiteral("rBzt"));
  radios->addWidget(bars);
  radios->addWidget(pie);
  radios->addStretch();
  cv->addLayout(radios);
  chart = new TChartView(page);
  chart->setObjectName(QStringLiteral("DBChart_Tjh"));
  cv->addWidget(chart, 1);
  tabs->addTab(page, caption);
  // clicked, unlike toggled, fires only for the button the user pressed, so a change of kind
  // redraws once rather than once for each button. Each connection holds its own copy of redraw.
  for (QRadioButton* r : {bars, pie}) QObject::connect(r, &QRadioButton::clicked, page, [redraw] { redraw(); });
}

void AddStatShortcut(QWidget* window, Qt::Key key, std::function<void()> run) {
  auto* s = new QShortcut(QKeySequence(key), window);
  // The key works wherever the focus is inside the window, but not while another window is active.
  s->setContext(Qt::WindowShortcut);
  QObject::connect(s, &QShortcut::activated, window, [run] { run(); });
}

void AddStatExportMenu(QWidget* window, std::initializer_list<TDataGrid*> grids, std::function<void()> run) {
  // Each grid's onContextMenu is assigned, which replaces a handler set earlier. The handler
  // ignores its int argument, so the entry does the same on whichever row the menu opens.
  for (TDataGrid* g : grids)
    g->onContextMenu = [window, run](QMenu& menu, int) {
      menu.addAction(QStringLiteral("导出为Excel(&E)"), window, [run] { run(); });
    };
}

// Builds the rows only. The derived dialog adds its partner list and calls addButtons() itself,
// before or after the list; until then btnOk and btnExit are null. comDj is filled here from
// rows.docKinds, while comCk and comUser are left empty for the dialog to fill.
TStatQueryDialog::TStatQueryDialog(QWidget* owner, const char* name, const QString& title, const TStatQueryRows& rows)
    : QDialog(owner) {
  setObjectName(QLatin1String(name));
  setWindowTitle(title);
  layout_ = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  int row = 0;
  // Puts a caption in column 0 and lets the box span columns 1 and 2, so that it ends level with
  // the "…" button of the partner row. row moves on only after both are placed.
  auto wide = [&](const QString& caption, QComboBox* box, const char* boxName) {
    box->setObjectName(QLatin1String(boxName));
    grid->addWidget(new QLabel(caption, this), row, 0);
    grid->addWidget(box, row++, 1, 1, 2);
  };
  comCk = new TKeyedComboBox(this);
  wide(rows.warehouseCaption, comCk, "comCk");
  comDj = new QComboBox(this);
  comDj->addItems(rows.docKinds);
  wide(rows.docCaption, comDj, "comDj");
  comUser = nullptr;
  if (!rows.clerkCaption.isEmpty()) {
    comUser = new QComboBox(this);
    wide(rows.clerkCaption, comUser, "comUser");
  }
  grid->addWidget(new QLabel(rows.partnerCaption, this), row, 0);
  partner_ = MakeStatSearchEdit(this);
  partner_->setObjectName(QLatin1String(rows.partnerName));
  grid->addWidget(partner_, row, 1);
  btnSearch = new QPushButton(QStringLiteral("…"), this);
  btnSearch->setObjectName(QStringLiteral("btnSearch"));
  btnSearch->setAutoDefault(false);
  btnSearch->setFixedWidth(28);
  grid->addWidget(btnSearch, row, 2);
  layout_->addLayout(grid);
}

void TStatQueryDialog::addButtons() {
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnOk = MakeStatButton(this, buttons, "确定(F5)", "btnOk");
  btnExit = MakeStatButton(this, buttons, "退出(Esc)", "btnExit");
  layout_->addLayout(buttons);
  QObject::connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  QObject::connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
}

void TStatQueryDialog::btnOkClick() {
  // Set before accept(), which closes the dialog and emits its signals, so whoever reacts to them
  // already sees the confirmation.
  confirmed = true;
  accept();
}

void TStatQueryDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!e->spontaneous()) FormActivate();
}

void TStatQueryDialog::keyPressEvent(QKeyEvent* e) {
  // The list comes first so that F5 picks a partner, and Esc hides the list, before either key
  // acts on the dialog. A key it declines goes on: F5 confirms, and Esc reaches QDialog, which
  // rejects.
  if (partnerKey(e->key())) return;
  if (e->key() == Qt::Key_F5) {
    btnOkClick();
    return;
  }
  QDialog::keyPressEvent(e);
}

TPartnerSearchPanel* AddStatPartnerPanel(QDialog* dlg, QVBoxLayout* v, TPartnerSearchPanel::Kind kind,
                                         QList<TColumnSpec> columns, QLineEdit* field, QPushButton* more,
                                         QString TSessionState::*pickedSn) {
  TPartnerPanelOptions o;
  o.searchField = false;
  o.columns = std::move(columns);
  auto* panel = new TPartnerSearchPanel(kind, dlg, o);
  panel->btnOK->setText(QStringLiteral("确定"));
  panel->btnExit->setText(QStringLiteral("退出"));
  panel->hide();
  v->addWidget(panel, 1);
  // setText emits textChanged but not textEdited, so writing the picked name does not trigger the
  // filter connected below and open the panel again.
  panel->onPicked = [field, pickedSn](const QString& sn, const QString& name) {
    field->setText(name);
    Session().*pickedSn = sn;
  };
  QObject::connect(more, &QPushButton::clicked, panel, [panel] { panel->showAll(); });
  QObject::connect(field, &QLineEdit::textEdited, panel, [panel](const QString& t) { panel->showFiltered(t); });
  return panel;
}

// columns needs at least three entries in fixed order: 0 the code, 1 the name, 2 the short name.
// The frame is in no layout; showUnderField places it over the dialog's other widgets.
TStatPartnerPicker::TStatPartnerPicker(QDialog* dlg, const char* name, const char* gridName,
                                       const QList<TColumnSpec>& columns, QLineEdit* field,
                                       QString TSessionState::*pickedSn)
    : QFrame(dlg), dlg_(dlg), field_(field), pickedSn_(pickedSn), columns_(columns) {
  setObjectName(QLatin1String(name));
  setFrameShape(QFrame::Box);
  setAutoFillBackground(true);
  auto* pv = new QVBoxLayout(this);
  grid = new TDataGrid(this);
  grid->setObjectName(QLatin1String(gridName));
  SetupGridColumns(grid, columns_);
  grid->columnByField(QLatin1String(columns_.at(2).field))->setVisible(false);
  pv->addWidget(grid);
  auto* pb = new QHBoxLayout;
  pb->addStretch();
  btnOk2 = MakeStatButton(this, pb, "确定", "btnOk2");
  btnExit2 = MakeStatButton(this, pb, "退出", "btnExit2");
  pv->addLayout(pb);
  // An explicit hide keeps the frame from appearing together with the dialog when that is shown.
  hide();
  QObject::connect(btnOk2, &QPushButton::clicked, this, [this] { pick(); });
  QObject::connect(btnExit2, &QPushButton::clicked, this, &QWidget::hide);
  grid->onDoubleClick = [this](int) { pick(); };
}

void TStatPartnerPicker::showUnderField() {
  // The field's geometry counts from its parent, so the field must be a direct child of the
  // dialog. With its bottom at 100 the list covers 104 to 323, and a dialog lower than 333 is made
  // that high.
  setGeometry(10, field_->geometry().bottom() + 4, dlg_->width() - 20, 220);
  if (dlg_->height() < geometry().bottom() + 10) dlg_->resize(dlg_->width(), geometry().bottom() + 10);
  show();
  raise();
}

void TStatPartnerPicker::filterByField() {
  showUnderField();
  const QString typed = field_->text().trimmed();
  // The filter holds the text as it was at this call, so it has to be set anew after each edit.
  // The hidden short name is searched too, so a row can match on text that is not visible.
  grid->setFilter([this, typed](int row) {
    if (typed.isEmpty()) return true;
    for (const TColumnSpec& c : columns_)
      if (grid->value(row, grid->fieldIndex(QLatin1String(c.field))).toString().contains(typed, Qt::CaseInsensitive))
        return true;
    return false;
  });
}

void TStatPartnerPicker::pick() {
  // Without a current row nothing is written and the list stays open.
  if (grid->currentRow() < 0) return;
  field_->setText(grid->currentValue(QLatin1String(columns_.at(1).field)).toString());
  Session().*pickedSn_ = grid->currentValue(QLatin1String(columns_.at(0).field)).toString();
  hide();
}

// While the list is hidden every key is declined and keeps its meaning for the dialog. While it is
// shown, F5 counts as taken even if no row could be picked, so it cannot confirm the dialog by
// accident.
bool TStatPartnerPicker::handleKey(int key) {
  if (!isVisible()) return false;
  if (key == Qt::Key_F5) {
    pick();
    return true;
  }
  if (key == Qt::Key_Escape) {
    hide();
    return true;
  }
  return false;
}
