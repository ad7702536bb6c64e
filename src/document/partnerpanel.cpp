#include "document/partnerpanel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/lookups.h"
#include "document/docwidgets.h"
#include "platform/datagrid.h"
#include "platform/widgets.h"

void DropUnsafeTyping(QLineEdit* e) {
  QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
    static const QString bad = QStringLiteral("!\"%&',=?@[\\]^");
    QString c = t;
    for (const QChar ch : bad) c.remove(ch);
    if (c != t) e->setText(c);
  });
}

TPartnerSearchPanel::TPartnerSearchPanel(Kind kind, QWidget* parent, TPartnerPanelOptions options)
    : QFrame(parent), kind_(kind), options_(std::move(options)) {
  const bool customer = kind == Kind::Customer;
  setObjectName(!options_.objectName.isEmpty() ? options_.objectName
                : customer                     ? QStringLiteral("RzPanelKh")
                                               : QStringLiteral("RzPanelGhs"));
  setFrameShape(QFrame::StyledPanel);
  setMinimumHeight(options_.minHeight);
  auto* v = new QVBoxLayout(this);
  auto* top = top_ = new QHBoxLayout;
  if (!options_.allCaption.isEmpty()) {
    chkAll = new QCheckBox(options_.allCaption, this);
    top->addWidget(chkAll);
    connect(chkAll, &QCheckBox::clicked, this, [this](bool on) {
      if (on) pickAll();
    });
  }
  if (options_.searchField) {
    const QString caption = !options_.searchCaption.isEmpty() ? options_.searchCaption
                            : customer                        ? QStringLiteral("查找客户(F2)：")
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
    b->setAutoDefault(false);
    top->addWidget(b);
  }
  v->addLayout(top);
  grid = new TDataGrid(this);
  if (!options_.columns.isEmpty())
    SetupGridColumns(grid, options_.columns);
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
  grid->onEnterKey = [this](int) { return pick() || options_.enterAlwaysUsed; };
  hide();
}

void TPartnerSearchPanel::reload() {
  if (options_.fill) return;  // each filter refills the list
  if (kind_ == Kind::Customer) {
    OpenCustomerList(QStringLiteral("0"));
    FillGrid(grid, Q_Khxx());
  } else {
    OpenSupplierList(QStringLiteral("0"));
    FillGrid(grid, Q_Ghsxx());
  }
}

QString TPartnerSearchPanel::field(const char* name) const {
  return (kind_ == Kind::Customer ? QStringLiteral("kh_") : QStringLiteral("ghs_")) + QLatin1String(name);
}

void TPartnerSearchPanel::showAll() {
  reload();
  if (tkey) tkey->clear();
  filter({});
  show();
  if (tkey) tkey->setFocus();
}

void TPartnerSearchPanel::showFiltered(const QString& text) {
  if (isHidden()) reload();
  show();
  filter(text);
}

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
  for (const char* f : {"name", "jm", "sn", "tele", "lxr", "address"}) fields << field(f);
  grid->setFilter([this, fields, t](int r) {
    for (const QString& f : fields)
      if (grid->value(r, f).toString().contains(t, Qt::CaseInsensitive)) return true;
    return false;
  });
  const std::vector<int>& shown = grid->shownRows();
  if (!shown.empty()) grid->setCurrentRow(shown.front());
}

bool TPartnerSearchPanel::pick() {
  const int r = grid->currentRow();
  if (r < 0 || grid->shownRows().empty()) return false;
  const QString sn = grid->value(r, field("sn")).toString();
  const QString name = grid->value(r, field("name")).toString();
  hide();
  if (onPicked) onPicked(sn, name);
  return true;
}

void TPartnerSearchPanel::addCommand(QWidget* w, int stretch) {
  w->setParent(this);
  top_->insertWidget(top_->indexOf(btnOK), w, stretch);
}

void TPartnerSearchPanel::pickAll() {
  if (chkAll) chkAll->setChecked(true);
  hide();
  if (onAll) onAll();
}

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
