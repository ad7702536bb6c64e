// The registration list window shared by the receivable, payable, collection and payment registrations.
#include "receivables/regsform.h"

#include "base/writecheck.h"
#include "base/datamodule.h"
#include "base/formats.h"
#include "base/gridquery.h"
#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docquery.h"
#include "forms/formhost.h"
#include "ledger/balances.h"
#include "ledger/postingutil.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "platform/xlsxexport.h"
#include "print/printdoc.h"
#include "print/prinsele.h"
#include "print/gridprint.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

// ---------------------------------------------------------------- partner panel

TPartnerPanel::TPartnerPanel(const QString& side, QLineEdit* nameBox, std::function<void(const QString&)> picked,
                             QWidget* parent)
    : QFrame(parent), side_(side), nameBox_(nameBox), picked_(std::move(picked)) {
  // The name box and the picked callback come from the caller: pick() writes the name into the one
  // and hands the key to the other. The box must live as long as the panel is in use.
  setFrameShape(QFrame::StyledPanel);
  auto* v = new QVBoxLayout(this);
  grid = new TDataGrid(this);
  const bool customer = side == QLatin1String("kh");
  // The field names are this prefix plus a suffix. focusedName and pick build them the same way,
  // so a column renamed here must be renamed there.
  const QString p = customer ? QStringLiteral("kh_") : QStringLiteral("ghs_");
  grid->addColumn(p + QStringLiteral("sn"), QStringLiteral("编号"), 70);
  grid->addColumn(p + QStringLiteral("name"), customer ? QStringLiteral("客户名称") : QStringLiteral("供货商名称"), 180);
  grid->addColumn(p + QStringLiteral("lxr"), QStringLiteral("联系人"), 80);
  grid->addColumn(p + QStringLiteral("tele"), QStringLiteral("联系电话"), 110);
  grid->addColumn(p + QStringLiteral("address"), QStringLiteral("联系地址"), 200);
  v->addWidget(grid);
  auto* bar = new QHBoxLayout;
  bar->addStretch();
  btnOK = MakeButton(QStringLiteral("确定(F5)"), this);
  btnExit = MakeButton(QStringLiteral("退出(Esc)"), this);
  bar->addWidget(btnOK);
  bar->addWidget(btnExit);
  v->addLayout(bar);
  grid->onDoubleClick = [this](int) { pick(); };
  connect(btnOK, &QPushButton::clicked, this, [this] { pick(); });
  connect(btnExit, &QPushButton::clicked, this, [this] { hide(); });
  // Starts hidden; showFiltered and showAll bring it up.
  hide();
}

// Opens the partner list first, as the grid is then filled from that shared query. The panel isn't
// shown by this, and new partners appear in it after the next reload.
void TPartnerPanel::reload() {
  const bool customer = side_ == QLatin1String("kh");
  if (customer) {
    OpenCustomerList(QStringLiteral("0"));
    ShowQueryInGrid(grid, Q_Khxx());
  } else {
    OpenSupplierList(QStringLiteral("0"));
    ShowQueryInGrid(grid, Q_Ghsxx());
  }
}

// Filters the rows already loaded, without a new query. Suppliers can also be found by their
// number, customers by kh_name and kh_jm.
void TPartnerPanel::showFiltered() {
  const bool customer = side_ == QLatin1String("kh");
  const QStringList fields = customer ? QStringList{QStringLiteral("kh_name"), QStringLiteral("kh_jm")}
                                      : QStringList{QStringLiteral("ghs_name"), QStringLiteral("ghs_jm"),
                                                    QStringLiteral("ghs_sn")};
  FilterGridByText(grid, fields, nameBox_->text().trimmed());
  show();
  raise();
}

// Drops the filter left by earlier typing, so the whole list shows whatever the name box contains.
void TPartnerPanel::showAll() {
  grid->setFilter({});
  show();
  raise();
}

QString TPartnerPanel::focusedName() const {
  const QString p = side_ == QLatin1String("kh") ? QStringLiteral("kh_") : QStringLiteral("ghs_");
  return grid->currentValue(p + QStringLiteral("name")).toString();
}

// The order matters: the callback may search at once and read the name box, so the name is set and
// the panel hidden before it runs. setText doesn't emit textEdited, so writing the name doesn't
// open the panel again. Without a current row nothing happens and the panel stays open.
void TPartnerPanel::pick() {
  const int row = grid->currentRow();
  if (row < 0) return;
  const QString p = side_ == QLatin1String("kh") ? QStringLiteral("kh_") : QStringLiteral("ghs_");
  nameBox_->setText(grid->value(row, p + QStringLiteral("name")).toString());
  hide();
  picked_(grid->value(row, p + QStringLiteral("sn")).toString());
}

// ---------------------------------------------------------------- filter row

void AddMoneyColumn(TDataGrid* g, const QString& field, const QString& caption, bool sum, int width) {
  // With sum false the column gets the money format but no total in the footer.
  TGridColumn& c = g->addColumn(field, caption, width);
  FormatMoneyColumn(c);
  if (sum) {
    c.summary().setKind(SummaryKind::Sum);
    FormatMoneySummary(c.summary());
  }
}

void AddCountColumn(TDataGrid* g, const QString& field, const QString& caption, int width) {
  TGridColumn& c = g->addColumn(field, caption, width);
  c.summary().setKind(SummaryKind::Count);
  c.summary().setPrefix(QStringLiteral("记录数："));
}

// Puts the caption under one column and the number under another, where AddCountColumn keeps both
// in one cell. Both columns must have been added before. The prefix of the count is emptied so
// that an earlier caption doesn't show twice.
void SplitCountFooter(TDataGrid* g, const QString& labelField, const QString& countField) {
  TGridColumn* label = g->columnByField(labelField);
  TGridColumn* count = g->columnByField(countField);
  label->summary().setKind(SummaryKind::Label);
  label->summary().setPrefix(QStringLiteral("记录数："));
  count->summary().setKind(SummaryKind::Count);
  count->summary().setPrefix(QString());
}

// The first two letters of the number, in either case, pick the template and the document type. A
// prefix the side doesn't know opens nothing and gives no message.
void PreviewPartnerDocument(const QString& side, const QString& no, QWidget* parent, bool offerPurchaseChoice) {
  const QString p = no.left(2).toUpper();
  const TSessionState& s = Session();
  if (side == QLatin1String("kh")) {
    // The print-format choice may change the sales template before it is read.
    if (p == QLatin1String("XS")) PreviewStoredDoc(OfferPrintChoice(QStringLiteral("spxs"), parent), no, QStringLiteral("spxs"), p, parent);
    else if (p == QLatin1String("XT")) PreviewStoredDoc(s.SalesReturnTemplate, no, QStringLiteral("xsth"), p, parent);
    else if (p == QLatin1String("XH")) PreviewStoredDoc(QStringLiteral("xshh"), no, QStringLiteral("xshh"), p, parent);
  } else {
    // Purchases ask for a print format just when the caller wants the choice offered; otherwise
    // the template set in the session is used.
    if (p == QLatin1String("CJ"))
      PreviewStoredDoc(offerPurchaseChoice ? OfferPrintChoice(QStringLiteral("cgjh"), parent) : s.PurchaseTemplate, no,
                       QStringLiteral("cgjh"), p, parent);
    else if (p == QLatin1String("CT")) PreviewStoredDoc(s.PurchaseReturnTemplate, no, QStringLiteral("cgth"), p, parent);
  }
}

// Lays out the filter row with the partner panel below it and wires both. Widgets belong to owner;
// the returned struct merely points to them, so a caller can copy what it needs and let the struct
// go.
TFilterRow MakeFilterRow(QDialog* owner, QBoxLayout* column, const QString& side, const QString& partnerWord,
                         std::function<void(const QString&)> picked, std::function<void()> search,
                         bool monthPresets) {
  TFilterRow r;
  auto* filter = new QHBoxLayout;
  filter->addWidget(new QLabel(QStringLiteral("查询日期："), owner));
  r.from = new TDateEdit(owner);
  r.to = new TDateEdit(owner);
  filter->addWidget(r.from);
  filter->addWidget(new QLabel(QStringLiteral("至"), owner));
  filter->addWidget(r.to);
  auto* menuBtn = new QToolButton(owner);
  menuBtn->setText(QStringLiteral("▼"));
  filter->addWidget(menuBtn);
  filter->addWidget(new QLabel(partnerWord + QStringLiteral("名称："), owner));
  r.name = new QLineEdit(owner);
  r.name->setPlaceholderText(QStringLiteral("回车键开始查询"));
  filter->addWidget(r.name);
  auto* btnPick = MakeButton(QStringLiteral("..."), owner);
  btnPick->setMaximumWidth(30);
  filter->addWidget(btnPick);
  r.keyLabel = new QLabel(QStringLiteral("单据号/备注："), owner);
  filter->addWidget(r.keyLabel);
  r.key = new QLineEdit(owner);
  r.key->setPlaceholderText(QStringLiteral("回车键开始查询"));
  filter->addWidget(r.key);
  r.search = MakeButton(QStringLiteral("查询(F2)"), owner);
  filter->addWidget(r.search);
  r.layout = filter;
  column->addLayout(filter);
  // Built after the name box, which it keeps. It sits in the column layout, so when shown it takes
  // space between the filter row and whatever the caller adds next.
  r.panel = new TPartnerPanel(side, r.name, std::move(picked), owner);
  column->addWidget(r.panel);

  // The two menus differ in their range function and items; both get the date boxes and the search
  // callback.
  QMenu* dateMenu = monthPresets ? BuildDateRangeMenu(owner, r.from, r.to, search, QueryDateMenuRangeWithMonths,
                                                      QueryDateMenuItemsWithMonths())
                                   : BuildDateRangeMenu(owner, r.from, r.to, search);
  r.dateMenu = dateMenu;
  QObject::connect(menuBtn, &QToolButton::clicked, owner,
                   [dateMenu, menuBtn] { dateMenu->popup(menuBtn->mapToGlobal(QPoint(0, menuBtn->height()))); });
  QObject::connect(r.search, &QPushButton::clicked, owner, search);
  QObject::connect(r.key, &QLineEdit::returnPressed, owner, search);
  QObject::connect(r.name, &QLineEdit::returnPressed, owner, search);
  // Copied because r is a local: the lambdas below outlive this call and have to hold the panel
  // pointer by value.
  TPartnerPanel* panel = r.panel;
  // textEdited fires for typing and not for setText, so clearing the box or writing a picked name
  // from code doesn't open the panel.
  QObject::connect(r.name, &QLineEdit::textEdited, owner, [panel] { panel->showFiltered(); });
  QObject::connect(btnPick, &QPushButton::clicked, owner, [panel] { panel->showAll(); });
  DropOddCharacters(r.key);
  return r;
}

// ---------------------------------------------------------------- list window

TRegListForm::TRegListForm(const QString& kindCode, QWidget* parent) : QDialog(parent), kind(RegKind(kindCode)) {
  // The same pairs stand in RegisterRegistrationForms; a new kind needs an entry in both, or the
  // window gets an empty object name.
  static const QHash<QString, QString> names{{QStringLiteral("YS"), QStringLiteral("TF_Yskdj")},
                                             {QStringLiteral("YF"), QStringLiteral("TF_Yfkdj")},
                                             {QStringLiteral("SK"), QStringLiteral("TF_Ysksk")},
                                             {QStringLiteral("FK"), QStringLiteral("TF_Yfkfk")}};
  setObjectName(names.value(kind.kind));
  setWindowTitle(kind.title);
  auto* v = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  btnAdd = MakeButton(QStringLiteral("增加"), this);
  btnModi = MakeButton(QStringLiteral("修改"), this);
  btnDele = MakeButton(QStringLiteral("删除"), this);
  btnCheck = MakeButton(QStringLiteral("审核全部"), this);
  btnChaKan = MakeButton(QStringLiteral("查看单据"), this);
  btnExport = MakeButton(QStringLiteral("导出"), this);
  btnPrin = MakeButton(QStringLiteral("打印"), this);
  btnExit = MakeButton(QStringLiteral("退出"), this);
  for (QPushButton* b : {btnAdd, btnModi, btnDele, btnCheck, btnChaKan, btnExport, btnPrin, btnExit}) bar->addWidget(b);
  bar->addStretch();
  hint = new QLabel(QStringLiteral("已审核的单据选中后，点击鼠标右键可以取消审核，\n然后可以进行修改或删除。"), this);
  hint->setStyleSheet(QStringLiteral("color: #b00000;"));
  v->addLayout(bar);
  v->addWidget(hint);

  // A pick is stored in the session before the search, because btnSearchClick reads the key from
  // there.
  const TFilterRow row = MakeFilterRow(this, v, kind.side, kind.partnerWord, [this](const QString& sn) {
    pickedSn() = sn;
    btnSearchClick();
  }, [this] { btnSearchClick(); });
  tdate11 = row.from;
  tdate12 = row.to;
  tName = row.name;
  tkey = row.key;
  btnSearch = row.search;
  panel = row.panel;
  row.layout->addStretch();

  grid = new TDataGrid(this);
  TGridColumn& first = grid->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据编号"), 120);
  first.summary().setKind(SummaryKind::Count);
  first.summary().setPrefix(QStringLiteral("记录数："));
  grid->addColumn(QStringLiteral("k_rq"), QStringLiteral("开单日期"), 90);
  grid->addColumn(QStringLiteral("partner_name"), kind.partnerWord + QStringLiteral("名称"), 160);
  // Money kinds keep their amount in k_sfje and have a round-off and a payment method; the others
  // use k_yfje. prinDj and TRegEntryDialog make the same choice, so the three must agree.
  if (kind.money) {
    AddMoneyColumn(grid, QStringLiteral("k_sfje"), kind.noun + QStringLiteral("金额"), true, 90);
    AddMoneyColumn(grid, QStringLiteral("k_mlje"), QStringLiteral("抹零金额"), true, 80);
    grid->addColumn(QStringLiteral("k_fkfs"), kind.noun + QStringLiteral("方式"), 90);
  } else {
    AddMoneyColumn(grid, QStringLiteral("k_yfje"), kind.noun.left(2) + QStringLiteral("金额"), true, 90);
  }
  grid->addColumn(QStringLiteral("check_text"), QStringLiteral("审核"), 60);
  grid->addColumn(QStringLiteral("u_name"), QStringLiteral("经办人"), 80);
  grid->addColumn(QStringLiteral("a_name"), QStringLiteral("操作员"), 80);
  grid->addColumn(QStringLiteral("k_note"), QStringLiteral("备注"), 220);
  grid->setFooterVisible(true);
  v->addWidget(grid, 1);

  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
  connect(btnDele, &QPushButton::clicked, this, [this] { btnDeleClick(); });
  connect(btnCheck, &QPushButton::clicked, this, [this] { btnCheckAllClick(); });
  connect(btnChaKan, &QPushButton::clicked, this, [this] {
    // With no row focused the number is empty and nothing is printed.
    if (!focusedNo().isEmpty()) prinDj(focusedNo());
  });
  connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
  connect(btnPrin, &QPushButton::clicked, this, [this] { btnPrinClick(); });
  connect(btnExit, &QPushButton::clicked, this, [this] { close(); });
  // Approved documents need no test here, as btnModiClick refuses them.
  grid->onDoubleClick = [this](int) { btnModiClick(); };
  grid->onContextMenu = [this](QMenu& menu, int row) { fillPopup(menu, row); };
  resize(1100, 620);
  FitWindowToScreen(this);
}

// The key lives in the session and not in the window, so it is shared with any other code that
// uses the same field. The reference is writable although the method is const, since no member
// changes.
QString& TRegListForm::pickedSn() const {
  TSessionState& s = Session();
  return kind.side == QLatin1String("kh") ? s.PickedCustomerSn : s.PickSupplierSn;
}

void TRegListForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for instance after minimising. Skipping
  // them keeps the operator's filters from being reset when the window is restored.
  if (!e->spontaneous()) FormActivate();
}

// Brings the window to its starting state and searches. The picked key has to be cleared before
// that search, since a partner picked earlier may still be in the session.
void TRegListForm::FormActivate() {
  ApplyFormFont(this);
  pickedSn().clear();
  panel->hide();
  const QDate today = QDate::currentDate();
  // From the first of the current month to today: on 17 May that is 1 May to 17 May.
  tdate11->setDate(QDate(today.year(), today.month(), 1));
  tdate12->setDate(today);
  tName->clear();
  // A collection keeps the text filter it had; every other kind starts afresh.
  if (kind.kind != QLatin1String("SK")) tkey->clear();
  panel->reload();
  // fillPopup reads this button's state for its approval entry, so the right is looked up here for
  // both.
  btnCheck->setEnabled(HasRight(QStringLiteral("wlzk"), kind.approveRight));
  btnSearchClick();
}

// Reads the filters, refills the grid and returns to the document that was focused. Most actions
// of the window end here, so the list shows what the database holds after them.
void TRegListForm::btnSearchClick() {
  TRegFilter f;
  f.from = tdate11->date();
  f.to = tdate12->date();
  // The filter counts as set by the text in the box, even when no partner was picked; the key
  // passed along is then empty.
  f.partnerFiltered = !tName->text().trimmed().isEmpty();
  f.partnerSn = pickedSn();
  f.text = tkey->text();
  TQuery q;
  OpenRegList(q, kind, f);
  // Read before the grid is refilled. The row is found again by document number, since row numbers
  // shift; if the document is no longer listed, the grid's own choice stands.
  const QString keep = focusedNo();
  ShowQueryInGrid(grid, q);
  for (int r : grid->shownRows())
    if (grid->value(r, QStringLiteral("gl_djh")).toString() == keep) grid->setCurrentRow(r);
}

QString TRegListForm::focusedNo() const { return grid->currentValue(QStringLiteral("gl_djh")).toString(); }

// Tells the state as last listed, which another workstation may have changed since. The operations
// that write report that case through their outcome.
bool TRegListForm::focusedApproved() const { return IsTrueText(grid->currentValue(QStringLiteral("k_check")).toString()); }

// The partner comes from the picked key, not from the focused row, so one has to be picked before
// adding.
void TRegListForm::btnAddClick() {
  if (pickedSn().isEmpty()) {
    ShowInfo(QStringLiteral("请选择") + kind.partnerWord + QStringLiteral("！"));
    return;
  }
  TRegEntryDialog dlg(kind, pickedSn(), QString(), this);
  RunModal(&dlg);
  // Empty when the dialog was left without saving; then there is nothing to approve or print.
  const QString no = dlg.savedNo();
  if (no.isEmpty()) return;
  // Has to come before checkDJ, which approves listed documents alone. A new document outside the
  // date range or filters is saved but not approved on this path.
  btnSearchClick();
  // Approval on save needs no approval right; it looks for the document in the list.
  if (IsTrueText(Session().ApproveOnSave)) checkDJ(no);
  if (dlg.chkDy->isChecked()) prinDj(no);
}

void TRegListForm::btnModiClick() {
  if (grid->currentRow() < 0) return;
  if (focusedApproved()) {
    ShowInfo(QStringLiteral("该单据已审核，不能修改！"));
    return;
  }
  const QString no = focusedNo();
  // Here the partner is that of the row, whatever partner was picked for the filter.
  TRegEntryDialog dlg(kind, grid->currentValue(QStringLiteral("k_ghskh")).toString(), no, this);
  RunModal(&dlg);
  if (!dlg.savedNo().isEmpty()) btnSearchClick();
  if (dlg.chkDy->isChecked()) prinDj(no);
}

void TRegListForm::btnDeleClick() {
  if (grid->currentRow() < 0) return;
  if (focusedApproved()) {
    ShowInfo(QStringLiteral("该单据已审核，不能删除！"));
    return;
  }
  if (!AskYesNo(QStringLiteral("您确定要删除该") + kind.deleteNoun + QStringLiteral("信息吗！"))) return;
  // Second test behind the one above: the row may have been approved on another workstation after
  // it was listed, and Unchanged tells that it was not deleted.
  if (DeleteRegistration(kind, focusedNo()) == RegOutcome::Unchanged)
    ShowInfo(QStringLiteral("该单据已审核，不能删除！"));
  btnSearchClick();
}

// Focuses the document and approves it; one that isn't listed is silently left alone. The approval
// right isn't tested here, so a caller acting for the operator must ask mayApprove first.
void TRegListForm::checkDJ(const QString& docNo) {
  bool listed = false;
  for (int r : grid->shownRows())
    if (grid->value(r, QStringLiteral("gl_djh")).toString() == docNo) {
      grid->setCurrentRow(r);
      listed = true;
    }
  if (!listed) return;
  const RegOutcome outcome = ApproveRegistration(kind, docNo);
  // Refreshed before any message, so the list behind it already shows the new state.
  btnSearchClick();
  tellChangedMeanwhile(outcome, docNo, true);
}

void TRegListForm::tellChangedMeanwhile(RegOutcome outcome, const QString& docNo, bool approving) {
  // The list showed the document as it was: another workstation changed it since.
  if (outcome == RegOutcome::Missing) ShowInfo(kDocGoneMeanwhile);
  // Unchanged means the document was already in the wanted state: approved when approving, no
  // longer approved when cancelling. Done brings no message.
  if (outcome == RegOutcome::Unchanged)
    ShowInfo(approving ? DocApprovedMeanwhileText(docNo) : DocCancelledMeanwhileText(docNo));
}

// Shows the refusal itself, so it suits a test at the start of an action and not one that merely
// enables a control.
bool TRegListForm::mayApprove() const {
  if (HasRight(QStringLiteral("wlzk"), kind.approveRight)) return true;
  ShowInfo(QStringLiteral("您没有权限进行") + kind.title + QStringLiteral("审核！"));
  return false;
}

void TRegListForm::btnCheckAllClick() {
  // The list is tested first: with no rows the method ends without a word about rights.
  if (grid->shownRows().empty() || !mayApprove()) return;
  if (!AskYesNo(QStringLiteral("您的操作将审核当前列表中所有未审核的单据，确认吗？\r\n\r\n如需审核某个单据，请按右键！"))) return;
  QStringList pending;
  // Counts all rows shown, approved ones included: with 10 listed, 4 of them approved before and
  // the rest succeeding, the message says 10 documents and 6 approved.
  const int n = int(grid->shownRows().size());
  for (int r : grid->shownRows())
    if (!IsTrueText(grid->value(r, QStringLiteral("k_check")).toString()))
      pending << grid->value(r, QStringLiteral("gl_djh")).toString();
  int m = 0;
  QStringList refused;
  for (const QString& no : pending) {
    // One refused document (an account deleted meanwhile, say) leaves the others to approve.
    try {
      // Missing and Unchanged are neither counted as success nor listed as refusals; just the
      // messages of thrown errors are collected.
      if (ApproveRegistration(kind, no) == RegOutcome::Done) ++m;
    } catch (const AppError& e) {
      refused << e.message();
    }
  }
  btnSearchClick();
  QString text = QStringLiteral("审核完成，共 %1 个单据，\r\n\r\n审核成功 %2 个单据。").arg(n).arg(m);
  if (!refused.isEmpty()) text += QStringLiteral("\r\n\r\n") + refused.join(QStringLiteral("\r\n"));
  ShowInfo(text);
}

// One menu entry serves both directions, chosen by the listed state of the row. unCheck tests the
// right again, which costs no second message because it has just been granted.
void TRegListForm::popupCheckClick() {
  if (grid->currentRow() < 0 || !mayApprove()) return;
  if (focusedApproved()) return unCheck();
  if (AskYesNo(QStringLiteral("您确定要审核该") + kind.askNoun + QStringLiteral("信息吗！"))) checkDJ(focusedNo());
}

void TRegListForm::unCheck() {
  if (grid->currentRow() < 0 || !mayApprove()) return;
  // Taken before the question and the refresh, so the messages keep naming the same document even
  // if the focus moves.
  const QString no = focusedNo();
  // Collections ask first and find out afterwards; receivables and payables look first.
  if (!kind.money && !IsRegApproved(no)) return btnSearchClick();
  if (!AskYesNo(QStringLiteral("您确定要取消审核该") + kind.askNoun + QStringLiteral("信息吗！"))) return;
  // Should the cancellation fail inside WriteOrTell before assigning, the outcome stays Done and
  // tellChangedMeanwhile adds no message of its own.
  RegOutcome outcome = RegOutcome::Done;
  WriteOrTell([&] { outcome = CancelRegistration(kind, no); });
  btnSearchClick();
  tellChangedMeanwhile(outcome, no, false);
}

// row merely tells whether a row was hit; the state and the actions are those of the grid's
// current row. Off the rows the menu gets no entries.
void TRegListForm::fillPopup(QMenu& menu, int row) {
  if (row < 0) return;
  const bool approved = focusedApproved();
  menu.addAction(QStringLiteral("增加(&W)"), this, [this] { btnAddClick(); });
  menu.addAction(QStringLiteral("修改(&X)"), this, [this] { btnModiClick(); })->setEnabled(!approved);
  menu.addAction(QStringLiteral("删除(&Y)"), this, [this] { btnDeleClick(); })->setEnabled(!approved);
  menu.addAction(approved ? QStringLiteral("取消审核(&Z)") : QStringLiteral("审核(&Z)"), this, [this] {
        popupCheckClick();
      })->setEnabled(btnCheck->isEnabled());
}

// Reads the document afresh instead of printing the list row. Handler and partner name come from
// subqueries limited to one row, so a missing or doubled entry can't drop or repeat the document.
void TRegListForm::prinDj(const QString& docNo) {
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select d.*, (select u.u_name from tzb_user u where u.u_sn=d.u_sn order by u.id limit 1) as u_name, "
                           "(select p.%1 from %2 p where p.%3=d.k_ghskh order by p.id limit 1) as %4 "
                           "from tzb_ysyfk_dj d where d.gl_djh=? and d.k_djlx=?")
                .arg(kind.partnerName, kind.partnerTable, kind.partnerKey, kind.partnerName),
            {docNo, kind.kind});
  // The document may have been deleted since it was listed; then nothing is printed.
  if (q.eof()) return;
  TReport report;
  LoadReportTemplate(report, kind.docTemplate);
  const double amount = q.num(kind.money ? QStringLiteral("k_sfje") : QStringLiteral("k_yfje"));
  report.setVariable(QStringLiteral("comName"), Session().CompanyName);
  report.setVariable(QStringLiteral("ysyfje"), RegPrintBalance(kind, docNo));
  // Hands the template the amount in capitals beside the figures of the dataset.
  report.setVariable(QStringLiteral("yf"), AmountInCapitals(amount));
  report.setDataset(kPrintDataset, q.columns(), q.rows());
  ShowReport(report, this);
}

void TRegListForm::btnPrinClick() {
  PreviewGridReport(kind.listTemplate, *grid,
                    {{QStringLiteral("date1"), tdate11->dateText()}, {QStringLiteral("date2"), tdate12->dateText()}}, this);
}

void TRegListForm::btnExportClick() {
  // An empty path means that no file was chosen.
  const QString path = ChooseXlsxFile();
  if (!path.isEmpty()) ExportGridToXlsx(*grid, path);
}

// While the partner panel is open it has the keys first: Esc hides it and F5 picks, so leaving the
// window from there takes a second Esc.
void TRegListForm::keyPressEvent(QKeyEvent* e) {
  if (panel->isVisible()) {
    if (e->key() == Qt::Key_Escape) return panel->hide();
    if (e->key() == Qt::Key_F5) return panel->pick();
  }
  if (e->key() == Qt::Key_F2) return btnSearchClick();
  if (e->key() == Qt::Key_Escape) return (void)close();
  QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- entry dialog

TRegEntryDialog::TRegEntryDialog(const TRegKind& k, const QString& partnerSn, const QString& docNo, QWidget* parent)
    : QDialog(parent), kind_(k), partnerSn_(partnerSn), docNo_(docNo) {
  // An empty number means a new document; the same test decides about renumbering in dateChanged.
  const bool add = docNo.isEmpty();
  setWindowTitle((add ? QStringLiteral("增加") : QStringLiteral("修改")) + k.noun);
  ApplyFormFont(this);
  auto* v = new QVBoxLayout(this);
  auto* box = new QGroupBox(k.partnerWord + QStringLiteral("信息"), this);
  auto* g = new QGridLayout(box);
  gldjh = new QLabel(box);
  gldjh->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  dateCg = new TDateEdit(box);
  partnerName = new QLabel(box);
  balance = new QLabel(box);
  g->addWidget(new QLabel(QStringLiteral("单据编号："), box), 0, 0);
  g->addWidget(gldjh, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("开单日期："), box), 0, 2);
  g->addWidget(dateCg, 0, 3);
  g->addWidget(new QLabel(k.partnerWord + QStringLiteral("名称："), box), 1, 0);
  g->addWidget(partnerName, 1, 1);
  g->addWidget(new QLabel(k.side == QLatin1String("kh") ? QStringLiteral("应收金额：") : QStringLiteral("应付金额："), box), 1, 2);
  g->addWidget(balance, 1, 3);
  v->addWidget(box);

  auto* f = new QGridLayout;
  tgsj = new TCurrencyEdit(this);
  FormatMoneyEdit(*tgsj);
  f->addWidget(new QLabel(k.noun.left(2) + QStringLiteral("金额："), this), 0, 0);
  f->addWidget(tgsj, 0, 1);
  f->addWidget(new QLabel(QStringLiteral("元"), this), 0, 2);
  // Round-off and account are created for each kind because the code below fills and sets them
  // without asking. Kinds without money hide them, and btnOKClick ignores what they hold.
  tmlje = new TCurrencyEdit(this);
  FormatMoneyEdit(*tmlje);
  comYhzh = new QComboBox(this);
  // Next free grid row. Money kinds get round-off in row 1, handler 2, account 3 and note 4; the
  // others get the handler in 1 and the note in 2.
  int row = 1;
  if (k.money) {
    f->addWidget(new QLabel(QStringLiteral("抹零金额："), this), row, 0);
    f->addWidget(tmlje, row, 1);
    f->addWidget(new QLabel(QStringLiteral("元"), this), row++, 2);
  } else {
    tmlje->hide();
    comYhzh->hide();
  }
  comUser = new QComboBox(this);
  f->addWidget(new QLabel(QStringLiteral("经办人："), this), row, 0);
  f->addWidget(comUser, row++, 1);
  if (k.money) {
    f->addWidget(new QLabel(k.noun + QStringLiteral("账户："), this), row, 0);
    f->addWidget(comYhzh, row++, 1);
  }
  tnote = new QLineEdit(this);
  tnote->setMaxLength(64);
  DropOddCharacters(tnote);
  f->addWidget(new QLabel(QStringLiteral("备注："), this), row, 0);
  f->addWidget(tnote, row++, 1, 1, 2);
  v->addLayout(f);
  auto* bar = new QHBoxLayout;
  chkDy = new QCheckBox(QStringLiteral("保存后打印"), this);
  btnOK = MakeButton(QStringLiteral("确定(F5)"), this);
  btnCancel = MakeButton(QStringLiteral("退出(Esc)"), this);
  bar->addWidget(chkDy);
  bar->addStretch();
  bar->addWidget(btnOK);
  bar->addWidget(btnCancel);
  v->addLayout(bar);

  // Users with another u_jy are not offered, not even when they are the handler of the document
  // being changed.
  FillLookupComboWhere(comUser, QStringLiteral("tzb_user"), QStringLiteral("u_name"), QString(),
                       QStringLiteral("where u_jy=0"), QStringLiteral("id"), QStringLiteral("u_sn"));
  FillLookupCombo(comYhzh, QStringLiteral("tzb_yhzh"), QStringLiteral("yh_name"), QString(), QStringLiteral("id"),
                  QStringLiteral("yh_sn"));
  partnerName->setText(QueryScalar(QStringLiteral("select %1 from %2 where %3=? order by id limit 1")
                                       .arg(k.partnerName, k.partnerTable, k.partnerKey),
                                   {partnerSn}));
  // The balance at this moment, for display; it isn't passed on when saving.
  balance->setText(MoneyText(GetPartnerBalanceNow(partnerSn, k.side).toDouble()));
  if (add) {
    dateCg->setDate(QDate::currentDate());
    // The number depends on the date, so the date is set first.
    gldjh->setText(NextRegNo(k, dateCg->dateText()));
    comUser->setCurrentIndex(comUser->count() > 0 ? 0 : -1);
    comYhzh->setCurrentIndex(comYhzh->count() > 0 ? 0 : -1);
  } else {
    TQuery q;
    OpenQuery(q,
              QStringLiteral("select d.*, (select u.u_name from tzb_user u where u.u_sn=d.u_sn order by u.id limit 1) as u_name "
                             "from tzb_ysyfk_dj d where d.gl_djh=? and d.k_djlx=? order by d.id limit 1"),
              {docNo, k.kind});
    gldjh->setText(docNo);
    dateCg->setDateText(q.text(QStringLiteral("k_rq")));
    // findText gives -1 for a name not in the box, which leaves it unselected; btnOKClick then
    // sends an empty handler key.
    comUser->setCurrentIndex(comUser->findText(q.text(QStringLiteral("u_name"))));
    // The account is looked up by its name, and btnOKClick sends the name back, not the key.
    comYhzh->setCurrentIndex(comYhzh->findText(q.text(QStringLiteral("k_fkfs"))));
    tnote->setText(q.text(QStringLiteral("k_note")));
    tgsj->setValue(q.num(k.money ? QStringLiteral("k_sfje") : QStringLiteral("k_yfje")));
    tmlje->setValue(q.num(QStringLiteral("k_mlje")));
  }
  // Money may be dated back only with the right to change the date of collections and payments.
  if (k.money) dateCg->setEnabled(HasRight(QStringLiteral("wlzk"), 11));
  // Connected after the date has been filled in, so that setting it doesn't ask for another
  // number.
  connect(dateCg, &QDateEdit::dateChanged, this, [this] { dateChanged(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
  tgsj->setFocus();
}

// Numbers a new document again for its new date; an existing one keeps its number.
void TRegEntryDialog::dateChanged() {
  if (docNo_.isEmpty()) gldjh->setText(NextRegNo(kind_, dateCg->dateText()));
}

void TRegEntryDialog::btnOKClick() {
  // The number on the label is a preview: docNo_ is still empty for a new document, and
  // SaveRegistration returns the number it was saved under.
  TRegInput in;
  in.docNo = docNo_;
  in.partnerSn = partnerSn_;
  in.partnerName = partnerName->text();
  in.date = dateCg->dateText();
  in.amount = tgsj->value();
  // Kinds without money send 0 and an empty account, whatever the hidden fields hold.
  in.roundOff = kind_.money ? tmlje->value() : 0;
  in.clerkSn = comUser->currentIndex() >= 0 ? ComboItemKey(comUser, comUser->currentIndex()) : QString();
  in.account = kind_.money && comYhzh->currentIndex() >= 0 ? comYhzh->currentText() : QString();
  in.note = tnote->text();
  QString error;
  saved_ = SaveRegistration(kind_, in, &error);
  // An empty result means refused: the reason is shown and the dialog stays open with the input
  // intact.
  if (saved_.isEmpty()) {
    ShowInfo(error);
    return;
  }
  accept();
}

void TRegEntryDialog::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) return btnOKClick();
  // Enter moves to the next field. Left to QDialog it could press the default button; saving is on
  // F5.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return (void)focusNextChild();
  QDialog::keyPressEvent(e);
}

void RegisterRegistrationForms() {
  // Window names paired with kind codes; the names must equal the object names set in
  // TRegListForm.
  const char* forms[][2] = {{"TF_Yskdj", "YS"}, {"TF_Yfkdj", "YF"}, {"TF_Ysksk", "SK"}, {"TF_Yfkfk", "FK"}};
  for (const auto& f : forms) {
    const QString kind = QString::fromLatin1(f[1]);
    // kind is captured by value because the function is called long after the loop has ended. The
    // new window is given o as its parent.
    RegisterForm(QString::fromLatin1(f[0]), [kind](QWidget* o) -> QDialog* { return new TRegListForm(kind, o); });
  }
}
