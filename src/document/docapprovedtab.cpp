/*
 * Builds a query tab whose columns, SQL and actions all come from the spec, so one widget serves
 * several document kinds. search() packs the controls into a filter, lets the spec open the query
 * and fills the grid of the chosen view; in the documents view it then has showLines() load the
 * selected document's lines. Cancelling an approval or voiding asks first, hands the number to the
 * spec and searches again, so the grids show what is stored afterwards. The "明细表" radio button is
 * the shared switch that decides which grid is filled, viewed and exported.
 */
#include "document/docapprovedtab.h"

#include "base/datamodule.h"
#include "base/lookups.h"
#include "document/docmenus.h"
#include "document/docpendinglist.h"
#include "document/partnerpanel.h"
#include "forms/datemenu.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TApprovedDocsTab::TApprovedDocsTab(TApprovedTabSpec spec, QWidget* parent) : QWidget(parent), spec_(std::move(spec)) {
  auto* v = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  v->addLayout(top);
  dateFrom = new TDateEdit(this);
  dateTo = new TDateEdit(this);
  warehouse = new TKeyedComboBox(this);
  key = new QLineEdit(this);
  DropUnsafeTyping(key);
  top->addWidget(new QLabel(QStringLiteral("查询时间："), this));
  top->addWidget(dateFrom);
  top->addWidget(new QLabel(QStringLiteral("至"), this));
  top->addWidget(dateTo);
  top->addWidget(MakeDateMenuButton(this, dateFrom, dateTo, [this] { search(); }));
  top->addWidget(new QLabel(QStringLiteral("收货仓库："), this));
  top->addWidget(warehouse);
  top->addWidget(new QLabel(spec_.keyCaption, this));
  top->addWidget(key, 1);
  auto* second = new QHBoxLayout;
  v->addLayout(second);
  documentsView = new QRadioButton(QStringLiteral("单据表"), this);
  detailsView = new QRadioButton(QStringLiteral("明细表"), this);
  documentsView->setChecked(true);
  showVoid = new QCheckBox(QStringLiteral("显示作废单据"), this);
  for (QWidget* w : std::initializer_list<QWidget*>{documentsView, detailsView, showVoid}) second->addWidget(w);
  second->addStretch(1);
  const auto button = [&](const QString& caption, const std::function<void()>& run) {
    auto* b = MakeButton(caption, this);
    // Inside a dialog Qt makes push buttons auto-default, and Enter in the search text would then
    // click one of them.
    b->setAutoDefault(false);
    second->addWidget(b);
    connect(b, &QPushButton::clicked, this, run);
    return b;
  };
  button(QStringLiteral("查询(F2)"), [this] { search(); });
  btnView = button(QStringLiteral("查看单据"), [this] { view(); });
  btnCancel = button(QStringLiteral("取消审核"), [this] { cancelApproval(); });
  // Without voidButton the pointer stays null, which is why showLines() tests it before setting
  // the caption.
  if (spec_.voidButton) btnVoid = button(QStringLiteral("单据作废(&Z)"), [this] { toggleVoid(); });
  btnExport = button(QStringLiteral("导出"), [this] { exportList(); });
  if (spec_.exitButton)
    button(QStringLiteral("退出"), [this] {
      // Closes the window only when the tab sits in a dialog; in any other window the click does
      // nothing.
      if (auto* d = qobject_cast<QDialog*>(window())) d->reject();
    });

  documents = new TDataGrid(this);
  SetupGridColumns(documents, spec_.documentColumns);
  ShowRowCountFooter(documents, QStringLiteral("gl_djh"));
  v->addWidget(documents, 1);
  auto* caption = new QHBoxLayout;
  linesCaption = new QLabel(QStringLiteral("单据的详细信息："), this);
  linesPartner = new QLabel(this);
  caption->addWidget(linesCaption);
  caption->addWidget(linesPartner, 1);
  v->addLayout(caption);
  lines = new TDataGrid(this);
  SetupGridColumns(lines, spec_.lineColumns);
  ShowRowCountFooter(lines, QStringLiteral("gl_djh"));
  v->addWidget(lines, 1);
  details = new TDataGrid(this);
  SetupGridColumns(details, spec_.detailColumns);
  ShowRowCountFooter(details, spec_.detailCountField);
  v->addWidget(details, 2);
  details->hide();

  // Only one of the two radio buttons is connected: a switch in either direction toggles both, and
  // connecting both would search twice.
  connect(detailsView, &QRadioButton::toggled, this, [this] { search(); });
  documents->onCurrentRowChanged = [this](int) { showLines(); };
  for (TDataGrid* g : {documents, lines, details}) g->onDoubleClick = [this](int) { view(); };
  documents->onContextMenu = [this](QMenu& menu, int row) {
    if (row < 0) return;
    menu.addAction(isVoid(row) ? QStringLiteral("取消作废(&Z)") : QStringLiteral("单据作废(&Z)"), this,
                   [this] { toggleVoid(); });
  };
}

// On the 15th the range becomes the 1st to the 15th. The warehouse choice is left as it stands.
void TApprovedDocsTab::reset() {
  const QDate today = QDate::currentDate();
  dateFrom->setDate(QDate(today.year(), today.month(), 1));
  dateTo->setDate(today);
  key->clear();
  documentsView->setChecked(true);
  showVoid->setChecked(false);
}

// An empty value converts to 0 and so counts as not void.
bool TApprovedDocsTab::isVoid(int row) const { return documents->value(row, spec_.voidField).toInt() != 0; }

void TApprovedDocsTab::search() {
  TApprovedFilter f;
  f.from = dateFrom->dateText();
  f.to = dateTo->dateText();
  // With nothing selected the index is -1 and the key stays empty, which the filter takes as every
  // permitted warehouse.
  f.warehouseSn = warehouse->currentIndex() >= 0 ? ComboItemKey(warehouse, warehouse->currentIndex()) : QString();
  f.key = key->text();
  f.showVoid = showVoid->isChecked();
  f.details = detailsView->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{documents, linesCaption, linesPartner, lines}) w->setVisible(!f.details);
  details->setVisible(f.details);
  TQuery q;
  spec_.open(q, f);
  if (f.details) {
    FillGrid(details, std::move(q), CurrentRowId(details));
    return;
  }
  // Read before the refill replaces the rows. The selection is found again by number, since a
  // row's position can shift between searches; a document no longer listed matches nothing.
  const QString keep = SelectedDocNumber(documents, QStringLiteral("gl_djh"));
  FillGrid(documents, std::move(q));
  for (int r = 0; r < documents->rowCount(); ++r)
    if (documents->value(r, QStringLiteral("gl_djh")).toString() == keep) documents->setCurrentRow(r);
  // Called directly, so the lines, partner and void caption are right even if the refill left the
  // current row unchanged.
  showLines();
}

void TApprovedDocsTab::showLines() {
  const int row = documents->currentRow();
  const QString no = SelectedDocNumber(documents, QStringLiteral("gl_djh"));
  if (btnVoid)
    btnVoid->setText(row >= 0 && isVoid(row) ? QStringLiteral("取消作废(&Z)") : QStringLiteral("单据作废(&Z)"));
  linesPartner->setText(no.isEmpty() || spec_.partnerNameField.isEmpty()
                            ? QString()
                            : documents->currentValue(spec_.partnerNameField).toString());
  // With no document selected the old lines must go, or they would seem to belong to the next
  // selection.
  if (no.isEmpty()) {
    lines->clearData();
    return;
  }
  TQuery q;
  OpenQuery(q, spec_.linesSql, {no});
  FillGrid(lines, std::move(q));
}

void TApprovedDocsTab::view() {
  // A double click on the lower lines grid also lands here and opens the document selected above
  // it.
  const QString no = SelectedDocNumber(detailsView->isChecked() ? details : documents, QStringLiteral("gl_djh"));
  if (!no.isEmpty()) spec_.preview(no);
}

void TApprovedDocsTab::cancelApproval() {
  // The method is public, so a disabled button must also stop callers that don't go through a
  // click.
  if (!btnCancel->isEnabled()) return;
  if (detailsView->isChecked()) {
    ShowInfo(QStringLiteral("取消审核操作只能在“单据表”进行。"));
    return;
  }
  const QString no = SelectedDocNumber(documents, QStringLiteral("gl_djh"));
  if (no.isEmpty() || !AskYesNo(QStringLiteral("您的操作将取消审核当前的单据，确认吗？"))) return;
  spec_.cancelApproval(no);
  search();
}

void TApprovedDocsTab::toggleVoid() {
  const int row = documents->currentRow();
  if (row < 0 || detailsView->isChecked()) return;
  // The target state is the opposite of the row's present one, and it picks the question as well:
  // a void row gives false and asks unvoidQuestion.
  const bool makeVoid = !isVoid(row);
  if (!AskYesNo(makeVoid ? spec_.voidQuestion : spec_.unvoidQuestion)) return;
  spec_.setVoid(documents->value(row, QStringLiteral("gl_djh")).toString(), makeVoid);
  search();
}

void TApprovedDocsTab::exportList() { ExportShownList(detailsView->isChecked() ? details : documents); }
