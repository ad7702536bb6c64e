/*
 * Builds the shared controls of the statistics windows and turns their grids into prints and
 * exports. The grid setup functions store the names of the fields a right hides in a property on
 * the grid; StatFieldAllowed reads it back, and StatPrintRows uses that to blank those figures
 * before PrepareStatReport hands the rows to the report. A grid therefore has to be set up here
 * before it is printed. The class panel works apart from this: reload fills its tree, a choice
 * hides it and calls onChosen, and the window then asks for the selected code and name.
 */
#include "statistics/statwidgets.h"

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/session.h"
#include "document/docmenus.h"
#include "document/partnerpanel.h"
#include "document/pickerclasspage.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/gridbands.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "platform/xlsxexport.h"
#include "print/printdoc.h"
#include "statistics/statfilter.h"

#include <QLabel>
#include <QSplitter>
#include <QTreeWidget>

namespace {
// The fields a right hides, kept on the grid by SetupBandedGrid.
const char* const kStatHiddenProperty = "qw_stat_righthidden";
}  // namespace

// ------------------------------------------------------------------ period

TStatPeriodBar::TStatPeriodBar(QWidget* parent, std::function<void()> search, TDateMenuRange rangeOf)
    : QWidget(parent) {
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(4);
  tdate1 = new TDateEdit(this);
  tdate1->setObjectName(QStringLiteral("tdate1"));
  tdate2 = new TDateEdit(this);
  tdate2->setObjectName(QStringLiteral("tdate2"));
  // The menu button is given both date fields, so they have to exist by now. The two callbacks are
  // moved into it and must not be used below.
  btnMenu = MakeDateMenuButton(this, tdate1, tdate2, std::move(search), std::move(rangeOf));
  btnMenu->setObjectName(QStringLiteral("btnMenu"));
  caption = new QLabel(QStringLiteral("查询日期："), this);
  lay->addWidget(caption);
  lay->addWidget(tdate1);
  lay->addWidget(new QLabel(QStringLiteral("至"), this));
  lay->addWidget(tdate2);
  lay->addWidget(btnMenu);
}

QDate TStatPeriodBar::from() const { return tdate1->date(); }
QDate TStatPeriodBar::to() const { return tdate2->date(); }

void TStatPeriodBar::setRange(const QDate& from, const QDate& to) {
  tdate1->setDate(from);
  tdate2->setDate(to);
}

void TStatPeriodBar::setCaption(const QString& text) { caption->setText(text); }

void TStatPeriodBar::setCurrentMonth() {
  // Today is read once so both ends come from the same day: on 17 March the range is 1 to 17
  // March, on the 1st both dates are equal.
  const QDate today = QDate::currentDate();
  setRange(QDate(today.year(), today.month(), 1), today);
}

// ------------------------------------------------------------------ class panel

TStatClassPanel::TStatClassPanel(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("RzPanelClass"));
  setFrameShape(QFrame::Box);
  setAutoFillBackground(true);
  auto* lay = new QVBoxLayout(this);
  tree = new QTreeWidget(this);
  tree->setObjectName(QStringLiteral("DBTreeView"));
  tree->setHeaderHidden(true);
  lay->addWidget(tree, 1);
  auto* row = new QHBoxLayout;
  btnOk2 = new QPushButton(QStringLiteral("确定"), this);
  btnExit2 = new QPushButton(QStringLiteral("退出"), this);
  row->addStretch();
  row->addWidget(btnOk2);
  row->addWidget(btnExit2);
  lay->addLayout(row);
  // Shared by the button and the double click. The panel is hidden first, so onChosen runs with it
  // already closed; a window that sets no onChosen just gets the panel hidden.
  auto choose = [this] {
    hide();
    if (onChosen) onChosen();
  };
  QObject::connect(btnOk2, &QPushButton::clicked, this, choose);
  QObject::connect(tree, &QTreeWidget::itemDoubleClicked, this, choose);
  QObject::connect(btnExit2, &QPushButton::clicked, this, [this] { hide(); });
  QObject::connect(tree, &QTreeWidget::currentItemChanged, this,
                   [this](QTreeWidgetItem* now, QTreeWidgetItem* before) { markCurrent(now, before); });
  hide();
}

void TStatClassPanel::reload() {
  FillClassTree(tree);
  // Every class hangs below the root "所有类别", which means no class condition.
  QString rootName = QueryScalar(QStringLiteral("select gc_name from tzb_goodsclass where gc_pid=0 order by id limit 1"));
  // Used when the query yields no name, so the root is never shown blank.
  if (rootName.isEmpty()) rootName = QStringLiteral("所有类别");
  auto* root = new QTreeWidgetItem({rootName});
  root->setIcon(0, ClassTreeIcon(false));
  // The empty code is what makes classSn return "" for the root.
  root->setData(0, Qt::UserRole, QString());
  // Taken before the items are moved, because taking them out of the tree can change the current
  // item. The pointer stays good: takeChildren hands the items over without deleting them.
  QTreeWidgetItem* leaf = tree->currentItem();
  {
    // Keeps markCurrent from running on the half-built tree while the classes move below the new
    // root. The block ends with the braces, so the selection further down is signalled again.
    const QSignalBlocker block(tree);
    const QList<QTreeWidgetItem*> tops = tree->invisibleRootItem()->takeChildren();
    root->addChildren(tops);
    tree->addTopLevelItem(root);
    tree->collapseAll();
    root->setExpanded(true);
  }
  // The first class without sub-classes shows its branch; the root is chosen.
  for (QTreeWidgetItem* p = leaf ? leaf->parent() : nullptr; p; p = p->parent()) p->setExpanded(true);
  tree->setCurrentItem(root);
  // Called directly as well, since setCurrentItem emits no change signal if the root is already
  // current.
  markCurrent(root, nullptr);
}

// Both pointers are only compared with the items found in the tree, never followed, so either may
// be null. The item in before gets its normal font and default colour back.
void TStatClassPanel::markCurrent(QTreeWidgetItem* now, QTreeWidgetItem* before) {
  // The chosen class is drawn bold in red.
  for (QTreeWidgetItemIterator i(tree); *i; ++i) {
    if (*i != before && *i != now) continue;
    QFont f = (*i)->font(0);
    f.setBold(*i == now);
    (*i)->setFont(0, f);
    (*i)->setForeground(0, *i == now ? QBrush(Qt::red) : QBrush());
  }
}

QString TStatClassPanel::classSn() const {
  const QTreeWidgetItem* it = tree->currentItem();
  return it ? it->data(0, Qt::UserRole).toString() : QString();
}

QString TStatClassPanel::className() const {
  const QTreeWidgetItem* it = tree->currentItem();
  return it ? it->text(0) : QString();
}

// ------------------------------------------------------------------ lists and fields

QSplitter* MakeStatLinesSplit(QWidget* parent, TDataGrid* list, const QString& caption, QLabel*& current,
                              TDataGrid* lines) {
  auto* split = new QSplitter(Qt::Vertical, parent);
  list->setParent(split);
  split->addWidget(list);
  auto* lower = new QWidget(split);
  auto* v = new QVBoxLayout(lower);
  v->setContentsMargins(0, 2, 0, 0);
  auto* head = new QHBoxLayout;
  head->addWidget(new QLabel(caption, lower));
  current = new QLabel(lower);
  // Plain text shows a name containing something like <b> as it is written, not as markup.
  current->setTextFormat(Qt::PlainText);
  head->addWidget(current, 1);
  v->addLayout(head);
  lines->setParent(lower);
  v->addWidget(lines, 1);
  split->addWidget(lower);
  // The indexes follow the order of the addWidget calls: 0 is the list, 1 the part with the
  // caption and the lines.
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  return split;
}

void FillStatWarehouses(TKeyedComboBox* box) {
  // Refilling would otherwise fire the box's change handlers, so a caller wanting a new search has
  // to start it itself.
  const QSignalBlocker block(box);
  box->clear();
  for (const TStatWarehouse& w : StatWarehouseList()) box->addKeyedItem(w.name, w.key);
  box->setCurrentIndex(0);
}

QLineEdit* MakeStatSearchEdit(QWidget* parent) {
  auto* e = new QLineEdit(parent);
  DropUnsafeTyping(e);
  return e;
}

// One pass collects the flat column list, the field names of each band and the hidden fields. With
// bands A (a, b) and B (c), where a right hides c, the columns are a, b, c, the bands keep all
// their fields, and the hidden list is just c.
void SetupBandedGrid(TDataGrid* grid, const QList<TStatBand>& bands) {
  QList<TColumnSpec> columns;
  QList<TGridBand> gridBands;
  QStringList hidden;
  for (const TStatBand& b : bands) {
    TGridBand gb{b.caption, {}};
    for (const TColumnSpec& c : b.columns) {
      columns << c;
      gb.fields << QString::fromLatin1(c.field);
      if (!ColumnViewAllowed(c.view)) hidden << QString::fromLatin1(c.field);
    }
    gridBands << gb;
  }
  SetupGridColumns(grid, columns);
  // Banded grids show money and quantities in the banded formats (footer sums with the money
  // decimals).
  for (const TColumnSpec& c : columns) {
    // The lookup relies on SetupGridColumns having just made a column for each spec, so this loop
    // has to follow it.
    TGridColumn* col = grid->columnByField(QString::fromLatin1(c.field));
    if (c.kind == ColumnKind::Money) {
      FormatMoneyBandedColumn(*col);
      if (c.footerSum) FormatMoneyBandedSummary(col->summary());
    } else if (c.kind == ColumnKind::Qty) {
      FormatQtyBandedColumn(*col);
      if (c.footerSum) FormatQtyBandedSummary(col->summary());
    }
  }
  // Replaces the whole list, even with an empty one, so setting the grid up again after a change
  // of rights leaves no old entries.
  grid->setProperty(kStatHiddenProperty, hidden);
  SetGridBands(grid, gridBands);
}

void SetupStatGrid(TDataGrid* grid, const QList<TColumnSpec>& columns) {
  SetupGridColumns(grid, columns);
  QStringList hidden;
  for (const TColumnSpec& c : columns)
    if (!ColumnViewAllowed(c.view)) hidden << QString::fromLatin1(c.field);
  grid->setProperty(kStatHiddenProperty, hidden);
}

bool StatFieldAllowed(const TDataGrid* grid, const QString& field) {
  // A grid without the property gives an empty list, so every field counts as allowed. Case is
  // ignored when names are compared.
  return !grid->property(kStatHiddenProperty).toStringList().contains(field, Qt::CaseInsensitive);
}

// ------------------------------------------------------------------ print and export

void SetStatCompanyVariables(TReport& report) {
  const TSessionState& s = Session();
  report.setVariable(QStringLiteral("comName"), s.CompanyName);
  report.setVariable(QStringLiteral("comTele"), s.CompanyTele);
  report.setVariable(QStringLiteral("comLxr"), s.CompanyContact);
  report.setVariable(QStringLiteral("comNote"), s.CompanyNote);
  report.setVariable(QStringLiteral("comAddress"), s.CompanyAddress);
}

void PrepareStatReport(TReport& report, const QString& templateName, const TDataGrid* grid, const QDate& from,
                       const QDate& to, const QString& ckName, const QString& dataset) {
  // An exception from the template is not caught here; a caller outside PrintStatListWith has to
  // handle it.
  LoadReportTemplate(report, templateName);
  SetStatCompanyVariables(report);
  report.setVariable(QStringLiteral("date1"), from.toString(QStringLiteral("yyyy-MM-dd")));
  report.setVariable(QStringLiteral("date2"), to.toString(QStringLiteral("yyyy-MM-dd")));
  report.setVariable(QStringLiteral("ckName"), ckName);
  report.setDataset(dataset.isEmpty() ? kPrintDataset : dataset, grid->fields(), StatPrintRows(grid));
}

std::vector<QVariantList> StatPrintRows(const TDataGrid* grid) {
  const QStringList& fields = grid->fields();
  std::vector<bool> blank;
  // Rights are worked out once per field, not once per cell.
  for (const QString& f : fields) blank.push_back(!StatFieldAllowed(grid, f));
  std::vector<QVariantList> rows;
  rows.reserve(grid->shownRows().size());
  for (int r : grid->shownRows()) {
    QVariantList row;
    // A hidden figure becomes an empty value but keeps its place, so values stay aligned with the
    // field names passed to setDataset. With fields sn, je, lr and lr hidden, the row A1, 50, 8
    // becomes A1, 50, empty.
    for (int f = 0; f < int(fields.size()); ++f) row << (blank[f] ? QVariant() : grid->value(r, f));
    rows.push_back(std::move(row));
  }
  return rows;
}

void PrintStatList(const QString& templateName, const TDataGrid* grid, const QDate& from, const QDate& to,
                   const QString& ckName, QWidget* parent, const QString& dataset) {
  PrintStatListWith(templateName, grid, from, to, ckName, parent, dataset, {});
}

void PrintStatListWith(const QString& templateName, const TDataGrid* grid, const QDate& from, const QDate& to,
                       const QString& ckName, QWidget* parent, const QString& dataset,
                       const QList<QPair<QString, QString>>& variables) {
  if (!grid || grid->shownRows().empty()) return;
  TReport report;
  // Covers preparing the report and setting the further variables. After a failure the operator
  // sees the message and no preview opens; errors from ShowReport itself pass on to the caller.
  try {
    PrepareStatReport(report, templateName, grid, from, to, ckName, dataset);
    for (const auto& v : variables) report.setVariable(v.first, v.second);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
    return;
  }
  ShowReport(report, parent);
}

QString ExportStatList(const TDataGrid* grid, bool evenEmpty) {
  // Only an existing grid with no rows and evenEmpty set goes on to the direct export below;
  // everything else, a null grid included, is left to ExportShownList.
  if (!grid || !evenEmpty || grid->rowCount() > 0) return ExportShownList(grid);
  const QString path = ChooseXlsxFile();
  if (path.isEmpty()) return {};
  try {
    ExportGridToXlsx(*grid, path);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
    // A failed write returns an empty path just as a cancelled dialog does, so a path that is not
    // empty means the export finished.
    return {};
  }
  return path;
}
