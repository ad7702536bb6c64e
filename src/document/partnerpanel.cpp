/*
 * Drop-down panels that find a customer, supplier or department by typed text and hand the chosen
 * row back through callbacks. Typed text goes to filter(), which hides non-matching rows or passes
 * the text to options_.fill; pick() then hides the panel and reports number and name through
 * onPicked. One TPartnerFilterPanel can serve several fields, remembering in active_ which one
 * opened it, while TEntryPartnerPanel wraps a panel for a document window and leaves the choice in
 * Session(). Customer rows are copied from the shared query Q_Khxx, so that query has to be opened
 * before a customer grid is filled.
 */
#include "document/partnerpanel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docwidgets.h"
#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/widgets.h"

// Strips the listed characters as the user types: "a%b'" becomes "ab". textEdited is not emitted
// by setText(), so the correction does not trigger itself.
void DropUnsafeTyping(QLineEdit* e) {
  QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
    static const QString bad = QStringLiteral("!\"%&',=?@[\\]^");
    QString c = t;
    for (const QChar ch : bad) c.remove(ch);
    if (c != t) e->setText(c);
  });
}

// Builds the controls from the options, falling back to captions and columns of the kind. Without
// a search field or an "all" caption the matching control is not created, hence the null tests on
// tkey and chkAll elsewhere.
TPartnerSearchPanel::TPartnerSearchPanel(Kind kind, QWidget* parent, TPartnerPanelOptions options)
    : QFrame(parent), kind_(kind), options_(std::move(options)) {
  const bool customer = kind == Kind::Customer;
  const bool dept = kind == Kind::Department;
  setObjectName(!options_.objectName.isEmpty() ? options_.objectName
                : customer                     ? QStringLiteral("RzPanelKh")
                : dept                         ? QStringLiteral("RzPanelDept")
                                               : QStringLiteral("RzPanelGhs"));
  setFrameShape(QFrame::StyledPanel);
  // The panel drops over the form: between its controls the form must not show through.
  setAutoFillBackground(true);
  setMinimumHeight(options_.minHeight);
  auto* v = new QVBoxLayout(this);
  auto* top = top_ = new QHBoxLayout;
  if (!options_.allCaption.isEmpty()) {
    chkAll = new QCheckBox(options_.allCaption, this);
    top->addWidget(chkAll);
    // clicked comes only from the user, so the setChecked(true) inside pickAll() does not lead
    // back here. Unticking the box does nothing.
    connect(chkAll, &QCheckBox::clicked, this, [this](bool on) {
      if (on) pickAll();
    });
  }
  if (options_.searchField) {
    const QString caption = !options_.searchCaption.isEmpty() ? options_.searchCaption
                            : customer                        ? QStringLiteral("查找客户(F2)：")
                            : dept                            ? QStringLiteral("查找部门(F2)：")
                                                              : QStringLiteral("查找供货商(F2)：");
    top->addWidget(new QLabel(caption, this));
    tkey = new QLineEdit(this);
    DropUnsafeTyping(tkey);
    top->addWidget(tkey, 1);
    connect(tkey, &QLineEdit::textEdited, this, [this](const QString& t) { filter(t.trimmed()); });
  } else {
    top->addStretch(1);
  }
  btnOK = MakeButton(QStringLiteral("确定(F5)"), this);
  btnExit = MakeButton(QStringLiteral("退出(Esc)"), this);
  for (QPushButton* b : {btnOK, btnExit}) {
    // In a dialog, an auto-default button would react to Enter pressed in another control.
    b->setAutoDefault(false);
    top->addWidget(b);
  }
  v->addLayout(top);
  grid = new TDataGrid(this);
  if (!options_.columns.isEmpty())
    SetupGridColumns(grid, options_.columns);
  else if (dept)
    SetupGridColumns(grid, {{"de_sn", "编号", 80}, {"de_name", "部门名称", 200}});
  else if (customer)
    SetupGridColumns(grid, {{"kh_sn", "编号", 70},
                            {"kh_name", "客户名称", 180},
                            {"kh_lxr", "联系人", 70},
                            {"kh_tele", "联系电话", 100},
                            {"kh_address", "联系地址", 180},
                            {"ktname", "客户类型", 80},
                            {"z_name", "所属地区", 80}});
  else
    SetupGridColumns(grid, {{"ghs_sn", "编号", 70},
                            {"ghs_name", "供货商名称", 180},
                            {"ghs_lxr", "联系人", 70},
                            {"ghs_tele", "联系电话", 100},
                            {"ghs_address", "联系地址", 180},
                            {"gt_name", "供货商类型", 90}});
  if (options_.rowCountFooter) ShowRowCountFooter(grid, field("sn"));
  v->addWidget(grid, 1);
  connect(btnOK, &QPushButton::clicked, this, [this] { pick(); });
  connect(btnExit, &QPushButton::clicked, this, &QWidget::hide);
  grid->onDoubleClick = [this](int) { pick(); };
  // The result is true after a pick; enterAlwaysUsed makes it true even when there was no row to
  // take.
  grid->onEnterKey = [this](int) { return pick() || options_.enterAlwaysUsed; };
  hide();
}

// Reads the list from the database again and copies it into the grid. The "0" asks for ascending
// numbers, the same value as the first entry of the order box in TEntryPartnerPanel.
void TPartnerSearchPanel::reload() {
  if (options_.fill) return;  // each filter refills the list
  if (kind_ == Kind::Department) {
    TQuery q;
    OpenQuery(q, QStringLiteral("select de_sn, de_name from tzb_dept order by id"));
    FillGrid(grid, q);
  } else if (kind_ == Kind::Customer) {
    OpenCustomerList(QStringLiteral("0"));
    FillGrid(grid, Q_Khxx());
  } else {
    OpenSupplierList(QStringLiteral("0"));
    FillGrid(grid, Q_Ghsxx());
  }
}

// Puts the column prefix of the kind before a common name: "sn" gives "kh_sn", "de_sn" or
// "ghs_sn".
QString TPartnerSearchPanel::field(const char* name) const {
  return (kind_ == Kind::Customer     ? QStringLiteral("kh_")
          : kind_ == Kind::Department ? QStringLiteral("de_")
                                      : QStringLiteral("ghs_")) +
         QLatin1String(name);
}

// Opens the panel with the full list. Clearing tkey from code emits no textEdited, so the filter
// has to be reset explicitly; for a panel with fill that call is also what loads the rows.
void TPartnerSearchPanel::showAll() {
  reload();
  if (tkey) tkey->clear();
  filter({});
  show();
  if (tkey) tkey->setFocus();
}

// Follows typing in a field outside the panel. The list is reloaded only when the panel was
// closed, so further keystrokes just filter the rows already there.
void TPartnerSearchPanel::showFiltered(const QString& text) {
  if (isHidden()) reload();
  show();
  filter(text);
}

// With options_.fill the text is passed on as it came and the callback does everything. Otherwise
// a row stays when one of its fields contains the trimmed text, ignoring case: "01" finds number
// "0012" as well as a telephone number with 01 in it. Departments are searched by name and number
// only.
void TPartnerSearchPanel::filter(const QString& text) {
  if (options_.fill) {
    options_.fill(grid, text);
    return;
  }
  const QString t = text.trimmed();
  if (t.isEmpty()) {
    grid->setFilter({});
    return;
  }
  QStringList fields;
  if (kind_ == Kind::Department)
    fields = {field("name"), field("sn")};
  else
    for (const char* f : {"name", "jm", "sn", "tele", "lxr", "address"}) fields << field(f);
  grid->setFilter([this, fields, t](int r) {
    for (const QString& f : fields)
      if (grid->value(r, f).toString().contains(t, Qt::CaseInsensitive)) return true;
    return false;
  });
  // Moves to the first match so that a following pick() takes a visible row. With no match the
  // current row is left alone, and pick() refuses because shownRows() is empty.
  const std::vector<int>& shown = grid->shownRows();
  if (!shown.empty()) grid->setCurrentRow(shown.front());
}

// Returns false and leaves the panel open when there is no row to take. Number and name are copied
// out before the callback runs, so the callback may refill the grid.
bool TPartnerSearchPanel::pick() {
  const int r = grid->currentRow();
  if (r < 0 || grid->shownRows().empty()) return false;
  const QString sn = grid->value(r, field("sn")).toString();
  const QString name = grid->value(r, field("name")).toString();
  hide();
  if (onPicked) onPicked(sn, name);
  return true;
}

// Inserts directly before the OK button, so commands appear in the order they were added: first
// the order box, then the add button, then OK.
void TPartnerSearchPanel::addCommand(QWidget* w, int stretch) {
  w->setParent(this);
  top_->insertWidget(top_->indexOf(btnOK), w, stretch);
}

void TPartnerSearchPanel::pickAll() {
  if (chkAll) chkAll->setChecked(true);
  hide();
  if (onAll) onAll();
}

// Returns false while the panel is closed, leaving the key to the caller. F5 counts as handled
// even if pick() found nothing to take.
bool TPartnerSearchPanel::handleKey(int key) {
  if (!isVisibleTo(window())) return false;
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

// Filters the rows already in the grid and copies Q_Khxx again only when the grid or the text is
// empty. After Q_Khxx is reopened, a caller with text in the search box must therefore call
// FillGrid itself to see new data. The two captions count as empty text.
void FilterCustomerGrid(TDataGrid* grid, QString text) {
  if (text == QStringLiteral("全部客户") || text == QStringLiteral("当前客户")) text.clear();
  if (grid->rowCount() == 0 || text.isEmpty()) FillGrid(grid, Q_Khxx());
  if (text.isEmpty()) {
    grid->setFilter({});
    return;
  }
  grid->setFilter([grid, text](int r) {
    for (const char* f : {"kh_name", "kh_jm", "kh_sn", "kh_tele", "kh_lxr", "kh_address"})
      if (grid->value(r, QString::fromLatin1(f)).toString().contains(text, Qt::CaseInsensitive)) return true;
    return false;
  });
}

// Turns field text into a search text; the captions for "all" and "current" partners are no names
// to look for and give an empty string.
QString PartnerFilterText(const QString& fieldText) {
  const QString t = SanitizeText(fieldText.trimmed());
  for (const char* all : {"全部客户", "当前客户", "全部供货商", "当前供货商"})
    if (t == QString::fromUtf8(all)) return {};
  return t;
}

namespace {
// Queries the database on every call, so a supplier just added or changed appears with the next
// filter, without a separate reload.
void FillSuppliers(TDataGrid* grid, const QString& text) {
  TQuery q;
  OpenQuery(q, SupplierSearchSql(), {PartnerFilterText(text)});
  FillGrid(grid, std::move(q));
}

// The attached field takes the place of the search box here. The "all" caption must stay
// non-empty, because TPartnerFilterPanel::open() uses chkAll without a null test.
TPartnerPanelOptions FilterPanelOptions(TPartnerSearchPanel::Kind kind) {
  const bool customer = kind == TPartnerSearchPanel::Kind::Customer;
  TPartnerPanelOptions o;
  o.objectName = customer ? QStringLiteral("RzPanel_Kh2") : QStringLiteral("RzPanel_Ghs2");
  o.searchField = false;
  o.allCaption = customer ? QStringLiteral("查询全部客户") : QStringLiteral("查询全部供货商");
  if (customer)
    o.columns = {{"kh_sn", "编号", 70},
                 {"kh_name", "客户名称", 160},
                 {"kh_lxr", "联系人", 70},
                 {"kh_tele", "联系电话", 100},
                 {"kh_address", "联系地址", 180}};
  else
    o.columns = {{"ghs_sn", "编号", 70},
                 {"ghs_name", "供货商名称", 180},
                 {"ghs_lxr", "联系人", 70},
                 {"ghs_tele", "联系电话", 100},
                 {"ghs_address", "联系地址", 220}};
  o.rowCountFooter = false;
  if (customer)
    o.fill = FilterCustomerGrid;
  else
    o.fill = FillSuppliers;
  o.enterAlwaysUsed = !customer;
  return o;
}
}  // namespace

// onPicked delivers number then name, while choose() takes name then number.
TPartnerFilterPanel::TPartnerFilterPanel(Kind kind, QWidget* parent)
    : TPartnerSearchPanel(kind, parent, FilterPanelOptions(kind)) {
  onPicked = [this](const QString& sn, const QString& name) { choose(name, sn, false); };
  onAll = [this, kind] {
    choose(kind == Kind::Customer ? QStringLiteral("全部客户") : QStringLiteral("全部供货商"), QString(), true);
  };
}

// Ties one more field to this panel; it must outlive the panel's use of it, as choose() writes to
// it. Typing opens the list filtered by the text, the optional button opens it unfiltered.
void TPartnerFilterPanel::attach(QLineEdit* field, QAbstractButton* button, std::function<void()> search,
                                 std::function<void(const QString&)> picked, std::function<void()> all) {
  bindings_ << Binding{field, std::move(search), std::move(picked), std::move(all)};
  connect(field, &QLineEdit::textEdited, this, [this, field](const QString& t) { open(field, t.trimmed()); });
  if (button) connect(button, &QAbstractButton::clicked, this, [this, field] { open(field, QString()); });
}

// Records which binding the next choice belongs to; -1 means none, and choose() then only hides
// the panel. The tick left by an earlier "all" choice is removed.
void TPartnerFilterPanel::open(QLineEdit* field, const QString& filterText) {
  active_ = -1;
  for (int i = 0; i < bindings_.size(); ++i)
    if (bindings_.at(i).field == field) active_ = i;
  chkAll->setChecked(false);
  showFiltered(filterText);
  raise();
}

// The field and the partner number are set before the search runs, so the search sees the new
// choice. For "all", picked gets an empty number, which replaces an earlier one; then b.all runs
// if given, otherwise the normal search.
void TPartnerFilterPanel::choose(const QString& name, const QString& sn, bool all) {
  hide();
  if (active_ < 0) return;
  const Binding& b = bindings_.at(active_);
  b.field->setText(name);
  if (b.picked) b.picked(sn);
  if (all && b.all)
    b.all();
  else if (b.search)
    b.search();
}

// The kind selects columns and list, but customers() looks at whether field is set. A customer
// panel must therefore be given a field, and a supplier panel a null field and a combo.
TEntryPartnerPanel::TEntryPartnerPanel(TPartnerSearchPanel::Kind kind, QWidget* parent, QLineEdit* field,
                                       QComboBox* combo, QComboBox* clerks, const TEntryPartnerOptions& options)
    : field_(field), combo_(combo), clerks_(clerks) {
  const bool customer = kind == TPartnerSearchPanel::Kind::Customer;
  TPartnerPanelOptions o;
  o.searchCaption = options.searchCaption;
  o.minHeight = options.minHeight;
  if (customer) {
    o.columns = {{"kh_sn", "编号", 70},          {"kh_name", "客户名称", 160}, {"kh_lxr", "联系人", 70},
                 {"kh_tele", "联系电话", 100},   {"kh_address", "联系地址", 180}, {"ktname", "客户类型", 80},
                 {"kh_zone", "所属地区", 80}};
    o.fill = FilterCustomerGrid;
  } else {
    o.fill = FillSuppliers;
  }
  frame = new TPartnerSearchPanel(kind, parent, std::move(o));
  grid = frame->grid;
  search = frame->tkey;
  // For a supplier the number is stored even when the combo has no entry of that name. For a
  // customer the number is stored before the clerk list is refilled, since that call is not passed
  // the customer.
  frame->onPicked = [this](const QString& sn, const QString& name) {
    TSessionState& s = Session();
    if (!customers()) {
      const int i = combo_->findText(name);
      if (i >= 0) combo_->setCurrentIndex(i);
      s.PickSupplierSn = sn;
      return;
    }
    field_->setText(name);
    s.PickedCustomerSn = sn;
    if (s.BindClerkToCustomer == QLatin1String("1"))
      FillCustomerClerkCombo(clerks_, QStringLiteral("u_name"), QStringLiteral("u_sn"), QString());
  };
  if (options.withOrder) {
    order = new QComboBox;
    order->addItems({QStringLiteral("编号顺序"), QStringLiteral("编号倒序")});
    frame->addCommand(order);
    QObject::connect(order, &QComboBox::activated, frame, [this] {
      reopen();
      filter(search->text().trimmed());
    });
  }
  if (!options.addCaption.isEmpty()) {
    add = MakeButton(options.addCaption, frame);
    frame->addCommand(add);
    QObject::connect(add, &QPushButton::clicked, frame, [this] { addPartner(frame->window()); });
  }
  modify = MakeButton(QStringLiteral("修改(F9)"), frame);
  frame->addCommand(modify);
  QObject::connect(modify, &QPushButton::clicked, frame, [this] { modifyPartner(frame->window()); });
  if (field_)
    QObject::connect(field_, &QLineEdit::textEdited, frame, [this](const QString& t) { frame->showFiltered(t.trimmed()); });
}

bool TEntryPartnerPanel::customers() const { return field_ != nullptr; }

// Customer rows come from Q_Khxx as it stands: showAll() does not reopen the query for a panel
// with fill, reopen() does.
void TEntryPartnerPanel::open() { frame->showAll(); }

void TEntryPartnerPanel::filter(const QString& text) { frame->filter(text); }

bool TEntryPartnerPanel::take() { return frame->pick(); }

// The index of the order box is the sort argument: 0 ascending, 1 descending by number. Suppliers
// need nothing here, as FillSuppliers queries each time.
void TEntryPartnerPanel::reopen() {
  if (customers()) OpenCustomerList(order ? QString::number(order->currentIndex()) : QStringLiteral("0"));
}

// Runs the add dialog and brings the new partner into the list. A button hidden by applyRights()
// blocks this too, so F8 obeys the same right as the click.
void TEntryPartnerPanel::addPartner(QWidget* owner) {
  if (!add || add->isHidden() || !frame->isVisibleTo(owner)) return;
  TSessionState& s = Session();
  if (!customers()) {
    RunRegisteredForm(QStringLiteral("TF_Ghsgl_Add"), owner);
    // The combo is refilled so that picking the new supplier can find its name there.
    FillComboBoxLookup(combo_, QStringLiteral("tzb_ghsxx"), QStringLiteral("ghs_name"), QStringLiteral("id"),
                       QStringLiteral("ghs_sn"));
    filter(search->text());
    return;
  }
  s.CallerModule = QStringLiteral("xs");
  RunRegisteredForm(QStringLiteral("TF_Khgl_Add"), owner);
  // The newest customers first, so that the one just saved heads the list.
  if (order) order->setCurrentIndex(1);
  // Setting the order box from code emits no activated signal, so the query is reopened here. The
  // explicit FillGrid is needed because filter() keeps the old rows while a search text is
  // present.
  reopen();
  FillGrid(grid, Q_Khxx());
  // CallerModule goes into the dialog as "xs"; finding "xs9" afterwards signals that a customer
  // was saved.
  if (s.CallerModule == QLatin1String("xs9")) {
    // The customer just saved is the newest; it is taken whatever was typed.
    search->clear();
    grid->setFilter({});
    int newest = -1;
    qint64 top = -1;
    // The highest id marks the newest customer whatever the sort order: ids 12, 40, 7 select the
    // second row.
    for (int r = 0; r < grid->rowCount(); ++r) {
      const qint64 id = grid->value(r, QStringLiteral("id")).toLongLong();
      if (id > top) {
        top = id;
        newest = r;
      }
    }
    if (newest >= 0) {
      grid->setCurrentRow(newest);
      take();
    }
  } else {
    filter(search->text().trimmed());
  }
  s.CallerModule.clear();
}

// Edits the partner of the current row, then refreshes the list under the same search text. Like
// adding, it is blocked while its button is hidden.
void TEntryPartnerPanel::modifyPartner(QWidget* owner) {
  if (modify->isHidden() || !frame->isVisibleTo(owner)) return;
  const int r = grid->currentRow();
  if (r < 0) return;
  TSessionState& s = Session();
  if (!customers()) {
    s.PickSupplierSn = grid->value(r, QStringLiteral("ghs_sn")).toString();
    RunRegisteredForm(QStringLiteral("TF_Ghsgl_Modi"), owner);
    filter(search->text());
    return;
  }
  // The row id is taken before the dialog, because the refill at the end replaces the rows and is
  // given this id.
  const qint64 keep = CurrentRowId(grid);
  // The customer goes to the dialog in DialogArgument; what waits there (an attached
  // contract) is put back afterwards.
  const QString waiting = s.DialogArgument;
  s.DialogArgument = grid->value(r, QStringLiteral("kh_sn")).toString();
  RunRegisteredForm(QStringLiteral("TF_Khgl_Modi"), owner);
  Session().DialogArgument = waiting;
  reopen();
  filter(search->text().trimmed());
  FillGrid(grid, Q_Khxx(), keep);
}

// The right differs by kind: position 3 of "qtcz" for customers, 2 for suppliers. Hiding the
// buttons also disables F8 and F9.
void TEntryPartnerPanel::applyRights() {
  const bool partners = HasRight(QStringLiteral("qtcz"), customers() ? 3 : 2);
  if (add) add->setVisible(partners);
  modify->setVisible(partners);
}

// For the owner window to call with its key presses. F8 and F9 count as handled while the panel is
// open, even when the right is missing; F5 and Esc go on to handleKey().
bool TEntryPartnerPanel::key(int key, QWidget* owner) {
  if (!frame->isVisibleTo(owner)) return false;
  switch (key) {
    case Qt::Key_F9: modifyPartner(owner); return true;
    case Qt::Key_F8: addPartner(owner); return true;
    case Qt::Key_F2: search->setFocus(); return true;
    default: return frame->handleKey(key);
  }
}

// ============================================================ departments

TDeptSearchPanel::TDeptSearchPanel(QWidget* parent) : TPartnerSearchPanel(Kind::Department, parent) {
  btnAdd = MakeButton(QStringLiteral("添加(F8)"), this);
  btnAdd->setAutoDefault(false);
  addCommand(btnAdd);
  QObject::connect(btnAdd, &QPushButton::clicked, this, [this] { addDept(); });
}

// PickerCaller is shared session state, so the previous value is put back after the dialog.
void TDeptSearchPanel::addDept() {
  if (isHidden()) return;
  TSessionState& s = Session();
  const QString caller = s.PickerCaller;
  s.PickerCaller = QStringLiteral("cpjg");
  RunRegisteredForm(QStringLiteral("TF_Dept"), window());
  s.PickerCaller = caller;
  refill();
}

// Reading the table again does not apply the typed text, so the filter is set anew; a new
// department shows up only if it matches that text.
void TDeptSearchPanel::refill() {
  reload();
  filter(tkey ? tkey->text() : QString());
}

// Handles the keys special to this panel and leaves F5 and Esc to the base class. While the panel
// is closed every key is left to the caller.
bool TDeptSearchPanel::key(int key) {
  if (!isVisibleTo(window())) return false;
  if (key == Qt::Key_F2) {
    if (tkey) tkey->setFocus();
    return true;
  }
  if (key == Qt::Key_F8) {
    addDept();
    return true;
  }
  return handleKey(key);
}
