/*
 * Builds a window's pending tab from a spec and keeps its two grids and their buttons in step.
 * search() fills the upper grid and ends in showLines(), which reads the selected document's lines
 * and then switches the line buttons by the result; a change of the current row enters at
 * showLines() directly. The document commands are held in two orders: commands_ matches
 * documentButtons by index, while spec_.documentCommands is sorted for the popup once the buttons
 * are built.
 */
#include "document/docpendingtab.h"

#include "base/datamodule.h"
#include "base/textutil.h"
#include "document/partnerpanel.h"
#include "platform/datagrid.h"
#include "platform/widgets.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QList<QPushButton*> AddButtons(QHBoxLayout* row, QWidget* parent, const QList<TPendingCommand>& commands) {
  QList<QPushButton*> out;
  for (const TPendingCommand& c : commands) {
    QPushButton* b = nullptr;
    if (!c.caption.isEmpty()) {
      b = MakeButton(c.caption, parent);
      // In a dialog an auto-default button would be clicked by Enter, which in the key field has
      // to run the search.
      b->setAutoDefault(false);
      row->addWidget(b);
      QObject::connect(b, &QPushButton::clicked, parent, c.run);
      if (c.bind) c.bind(b);
    }
    // A command without a caption adds a null, so positions stay aligned: captions "A", "", "B"
    // give A, null, B, and index 2 is still B's command.
    out << b;
  }
  return out;
}

// A popup item without a button that approves the document under the pointer.
bool ApprovesOneFromMenuOnly(const TPendingCommand& c) {
  // "取消审核" contains "审核" as well, so the second test is needed to leave the cancelling commands
  // out.
  return c.caption.isEmpty() && c.menuCaption.contains(QStringLiteral("审核")) &&
         !c.menuCaption.contains(QStringLiteral("取消"));
}
}  // namespace

TDocPendingTab::TDocPendingTab(TPendingTabSpec spec, QWidget* parent) : QWidget(parent), spec_(std::move(spec)) {
  auto* v = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  v->addLayout(top);
  if (spec_.partner != PendingPartner::None) {
    top->addWidget(new QLabel(spec_.partnerCaption, this));
    partner = new QLineEdit(this);
    DropUnsafeTyping(partner);
    top->addWidget(partner, 1);
    partnerButton = MakeButton(QStringLiteral("…"), this);
    partnerButton->setFixedWidth(28);
    partnerButton->setAutoDefault(false);
    top->addWidget(partnerButton);
  }
  top->addWidget(new QLabel(spec_.keyCaption, this));
  key = new QLineEdit(this);
  DropUnsafeTyping(key);
  // Room for a document number or a goods name, however many commands share the row.
  key->setMinimumWidth(key->fontMetrics().horizontalAdvance(QStringLiteral("00000000000000")));
  top->addWidget(key, 1);
  connect(key, &QLineEdit::returnPressed, this, [this] { search(); });
  if (spec_.dateOrder) {
    if (!spec_.orderCaption.isEmpty()) top->addWidget(new QLabel(spec_.orderCaption, this));
    order = new QComboBox(this);
    order->addItems({QStringLiteral("顺序"), QStringLiteral("倒序")});
    top->addWidget(order);
    // Connected after the items are in: adding the first one moves the index from -1 to 0, which
    // would call search() before the list exists.
    connect(order, &QComboBox::currentIndexChanged, this, [this] { search(); });
  }
  searchButton = MakeButton(QStringLiteral("查询(F2)"), this);
  searchButton->setAutoDefault(false);
  top->addWidget(searchButton);
  connect(searchButton, &QPushButton::clicked, this, [this] { search(); });

  QHBoxLayout* commands = top;
  if (spec_.commandsOwnRow) {
    commands = new QHBoxLayout;
    v->addLayout(commands);
  }
  documentButtons = AddButtons(commands, this, spec_.documentCommands);
  commands_ = spec_.documentCommands;  // in button order; the popup sorts its own copy
  if (spec_.commandsOwnRow || !spec_.exitCaption.isEmpty()) commands->addStretch(1);
  if (!spec_.note.isEmpty()) {
    noteLabel = new QLabel(spec_.note, this);
    noteLabel->setWordWrap(false);  // the explanation keeps its own line breaks
    commands->addWidget(noteLabel, 2);
  }
  if (!spec_.exitCaption.isEmpty()) {
    auto* exit = MakeButton(spec_.exitCaption, this);
    exit->setAutoDefault(false);
    commands->addWidget(exit);
    // The window is looked up at the click, when the tab already sits in it; outside a QDialog the
    // button does nothing.
    connect(exit, &QPushButton::clicked, this, [this] {
      if (auto* d = qobject_cast<QDialog*>(window())) d->reject();
    });
  }

  list = new TDataGrid(this);
  SetupGridColumns(list, spec_.listColumns);
  ShowRowCountFooter(list, spec_.numberField);
  v->addWidget(list, 1);
  for (const TPendingCommand& c : spec_.documentCommands)
    if (ApprovesOneFromMenuOnly(c)) {
      // Only "审核全部" has a button: the list's popup, which approves one, is easily missed.
      approveOneHint = new QLabel(QStringLiteral("如需审核某个单据，请按右键！"), this);
      approveOneHint->setObjectName(QStringLiteral("lblApproveOne"));
      approveOneHint->setStyleSheet(QStringLiteral("color: #0000c0"));
      v->addWidget(approveOneHint);
      // Kept so that applyRights() can ask again later; a command without a right leaves the hint
      // showing.
      approveOneAllowed_ = c.allowed;
      approveOneHint->setVisible(!c.allowed || c.allowed());
      break;
    }
  // Called between adding the list and the lines panel, which puts the partner panel between them
  // in the layout. It needs partner and partnerButton from the search row.
  setUpPanel();

  linesPanel = new QWidget(this);
  auto* lv = new QVBoxLayout(linesPanel);
  lv->setContentsMargins(0, 0, 0, 0);
  auto* lineRow = new QHBoxLayout;
  lv->addLayout(lineRow);
  if (!spec_.linesPartnerCaption.isEmpty() && spec_.commandsOwnRow) {
    // Sales kinds name the customer first, then the line commands.
    lineRow->addWidget(new QLabel(spec_.linesPartnerCaption, linesPanel));
    linesPartner = new QLabel(linesPanel);
    lineRow->addWidget(linesPartner, 1);
  }
  lineButtons = AddButtons(lineRow, linesPanel, spec_.lineCommands);
  // Still null here unless the branch above made it; in the other layout the partner's name
  // follows the line buttons.
  if (!spec_.linesPartnerCaption.isEmpty() && !linesPartner) {
    lineRow->addSpacing(16);
    lineRow->addWidget(new QLabel(spec_.linesPartnerCaption, linesPanel));
    linesPartner = new QLabel(linesPanel);
    linesPartner->setObjectName(QStringLiteral("lblGhsName"));
    lineRow->addWidget(linesPartner);
  }
  // In the layout with a separate command row the partner label already takes the spare width;
  // otherwise a spacer keeps the row's items to the left.
  if (!linesPartner || !spec_.commandsOwnRow) lineRow->addStretch(1);
  lines = new TDataGrid(linesPanel);
  SetupGridColumns(lines, spec_.lineColumns);
  if (!spec_.lineCountField.isEmpty()) ShowRowCountFooter(lines, spec_.lineCountField);
  lv->addWidget(lines, 1);
  v->addWidget(linesPanel, 1);

  list->onCurrentRowChanged = [this](int) { showLines(); };
  // Read before the sort below, so the double click runs the first command as the spec lists it,
  // whatever comes first in the popup.
  if (spec_.viewOnDoubleClick && !spec_.documentCommands.isEmpty())
    list->onDoubleClick = [run = spec_.documentCommands.first().run](int) { run(); };
  for (int i = 0; i < spec_.lineCommands.size(); ++i)
    if (!spec_.lineCommands.at(i).addsLine) {
      // The first command on a line (its change) is the double click's.
      lines->onDoubleClick = [run = spec_.lineCommands.at(i).run](int) { run(); };
      break;
    }
  // Equal orders keep the spec's sequence: A, B, C with menuOrder 2, 0, 0 appear as B, C, A.
  std::stable_sort(spec_.documentCommands.begin(), spec_.documentCommands.end(),
                   [](const TPendingCommand& a, const TPendingCommand& b) { return a.menuOrder < b.menuOrder; });
  list->onContextMenu = [this](QMenu& menu, int row) {
    if (row < 0 && !spec_.documentMenuWithoutRow) return;
    for (const TPendingCommand& c : spec_.documentCommands) {
      if (c.menuCaption.isEmpty()) continue;
      // Asked each time the popup opens, so it follows the rights of that moment and not those at
      // construction.
      const bool right = !c.allowed || c.allowed();
      if (c.hiddenWithoutRight && !right) continue;
      menu.addAction(c.menuCaption, this, c.run)->setEnabled(right && (row >= 0 || !c.needsRow));
    }
  };
  lines->onContextMenu = [this](QMenu& menu, int row) {
    for (int i = 0; i < spec_.lineCommands.size(); ++i) {
      const TPendingCommand& c = spec_.lineCommands.at(i);
      if (c.menuCaption.isEmpty()) continue;
      const QPushButton* b = lineButtons.value(i);
      // The button's state already joins the right with what showLines() found selected; a command
      // without a button asks only its right here.
      const bool on = b ? b->isEnabled() : (!c.allowed || c.allowed());
      menu.addAction(c.menuCaption, this, c.run)->setEnabled(on && (row >= 0 || !c.needsRow));
    }
  };
  // The Delete key runs the line command captioned for deleting, with its right checked there.
  for (const TPendingCommand& c : spec_.lineCommands)
    if (c.caption == QStringLiteral("删除商品")) {
      // Tied to the exact caption: a kind that words its delete button differently gets no Delete
      // key through this loop.
      lines->onDeleteKey = [run = c.run](int row) {
        if (row >= 0) run();
        return true;
      };
    }
}

void TDocPendingTab::setUpPanel() {
  if (spec_.partner == PendingPartner::None) return;
  // Beyond this point a partner field exists. Without one, panel stays null, which handleKey()
  // tests for.
  const bool customer = spec_.partner == PendingPartner::Customer;
  panel = new TPartnerFilterPanel(customer ? TPartnerSearchPanel::Kind::Customer : TPartnerSearchPanel::Kind::Supplier,
                                  this);
  // The cast relies on the constructor having given the tab a QVBoxLayout.
  static_cast<QVBoxLayout*>(layout())->addWidget(panel);
  std::function<void()> all;
  if (customer)
    all = [this] {
      // Every document of the last search shows again; the list is not searched anew.
      TDataGrid* docs = list;
      docs->setFilter([docs](int r) {
        for (const char* f : {"kh_name", "ck_name", "gl_djh"})
          if (!docs->value(r, QString::fromLatin1(f)).toString().isEmpty()) return true;
        return false;
      });
    };
  // For suppliers the last argument is an empty function; only the customer panel gets the
  // show-all action.
  panel->attach(partner, partnerButton, [this] { search(); }, {}, all);
}

void TDocPendingTab::search() {
  const TQueryStatement st = spec_.listStatement(partner ? PartnerFilterText(partner->text()) : QString(),
                                                 SanitizeText(key->text().trimmed()),
                                                 order && order->currentIndex() == 1);
  // Read before the refill, while the old rows still hold the number to find again.
  const QString keep = selectedNumber();
  TQuery q;
  OpenQuery(q, st.sql, st.params);
  list->setFilter({});  // a search lists what it found
  FillGrid(list, std::move(q));
  for (int r = 0; r < list->rowCount(); ++r)
    if (list->value(r, spec_.numberField).toString() == keep) list->setCurrentRow(r);
  // Called outright so that the lines and buttons are brought up to date even if the refill leaves
  // the same row current or no row at all.
  showLines();
}

void TDocPendingTab::showLines() {
  const QString no = selectedNumber();
  if (linesPartner) linesPartner->setText(no.isEmpty() ? QString() : list->currentValue(spec_.partnerNameField).toString());
  if (no.isEmpty()) {
    lines->clearData();
  } else {
    TQuery q;
    // linesSqlOf takes precedence over linesSql, and linesParams replaces the number as the bound
    // value; each is chosen on its own, so the statement and its values must be set to match.
    OpenQuery(q, spec_.linesSqlOf ? spec_.linesSqlOf(no) : spec_.linesSql,
              spec_.linesParams ? spec_.linesParams(list, list->currentRow()) : QVariantList{no});
    FillGrid(lines, std::move(q), CurrentRowId(lines));
  }
  // Counted after the refill. For a document without lines, a command with addsLine can stay
  // enabled while the others go off.
  const bool hasLines = lines->rowCount() > 0;
  for (int i = 0; i < spec_.lineCommands.size(); ++i) {
    const TPendingCommand& c = spec_.lineCommands.at(i);
    if (QPushButton* b = lineButtons.value(i))
      b->setEnabled(!no.isEmpty() && (c.addsLine || hasLines) && (!c.allowed || c.allowed()));
  }
}

QString TDocPendingTab::selectedNumber() const {
  const int row = list->currentRow();
  return row < 0 ? QString() : list->value(row, spec_.numberField).toString();
}

qint64 TDocPendingTab::selectedLineId() const { return CurrentRowId(lines); }

QList<TListedDoc> TDocPendingTab::listedDocs() const {
  QList<TListedDoc> docs;
  // Rows hidden by the grid's filter are left out, so a run over the result covers what the
  // operator sees.
  for (int r : list->shownRows())
    docs << TListedDoc{list->value(r, spec_.numberField).toString(), list->value(r, spec_.dateField).toString()};
  return docs;
}

void TDocPendingTab::applyRights() {
  if (approveOneHint && approveOneAllowed_) approveOneHint->setVisible(approveOneAllowed_());
  for (int i = 0; i < documentButtons.size(); ++i) {
    QPushButton* b = documentButtons.at(i);
    // Taken from commands_, because spec_.documentCommands has been sorted and its index i may be
    // another button's command.
    const TPendingCommand& c = commands_.at(i);
    if (!b || !c.allowed) continue;
    if (c.hiddenWithoutRight)
      b->setVisible(c.allowed());
    else
      b->setEnabled(c.allowed());
  }
}

bool TDocPendingTab::handleKey(int k) {
  // The panel gets the key first; F2 searches only when the panel has not used it.
  if (panel && panel->handleKey(k)) return true;
  if (k != Qt::Key_F2) return false;
  search();
  return true;
}

// Integer division drops the half: 768 gives 254, and so does 769.
int TDocPendingTab::LinesHeight(int windowHeight) { return windowHeight <= 650 ? 245 : (windowHeight - 260) / 2; }

void TDocPendingTab::placeLines(int windowHeight) {
  const int h = LinesHeight(windowHeight);
  // With this height fixed, the list's stretch gives it the height left over. A window of 768
  // makes the panel 254 and the lines grid 218.
  linesPanel->setFixedHeight(h);
  lines->setFixedHeight(h - 36);
}
