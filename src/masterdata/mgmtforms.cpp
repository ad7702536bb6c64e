// The management windows of one party at a time — "客户管理".
#include "masterdata/mgmtforms.h"

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/gridquery.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "masterdata/partnerwidgets.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "print/prinsele.h"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The minimum width keeps room for the value while the label is empty.
QLabel* ColouredLabel(const QString& colour, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setStyleSheet(QStringLiteral("color: ") + colour);
  l->setMinimumWidth(120);
  return l;
}

// Goes on one column of a grid; its footer cell then shows the number of rows behind the prefix.
void CountFooter(TGridColumn& c) {
  c.summary().setKind(SummaryKind::Count);
  c.summary().setPrefix(QStringLiteral("记录数："));
}

// Runs the statement a routine of mgmtlogic.h builds.
TQuery OpenBuilt(const std::function<void(QString*, QVariantList*)>& build) {
  QString sql;
  QVariantList params;
  // The builder fills the statement and its bound values together, so that the two stay in step.
  build(&sql, &params);
  TQuery q;
  OpenQuery(q, sql, params);
  return q;
}

// Unit prices pass footer = false, since a sum of prices has no meaning; amounts pass true.
// showAmounts reads the footer sums of "yfje" and "sfje", so those two columns need their footer.
void MoneyColumn(TDataGrid* g, const QString& field, const QString& caption, int width, bool footer) {
  TGridColumn& c = g->addColumn(field, caption, width);
  FormatMoneyColumn(c);
  if (footer) {
    c.summary().setKind(SummaryKind::Sum);
    FormatMoneySummary(c.summary());
  }
}

}  // namespace

// One window serves customers, suppliers and salesmen; c_ holds the captions, fields and form
// names that differ. The widgets are built from top to bottom, and FormActivate at the end fills
// them, so it has to stay behind the last widget and connection.
TF_PartyMgmt::TF_PartyMgmt(MgmtKind kind, QWidget* owner) : QDialog(owner), c_(MgmtConfig(kind)) {
  setWindowTitle(c_.caption);
  resize(1100, 680);
  auto* v = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(c_.keyCaption, this));
  tkey = new QLineEdit(this);
  FilterKeyEdit(tkey);
  top->addWidget(tkey, 1);
  AddBarButton(top, this, QStringLiteral("查询"), [this] { btnSearchClick(); });
  AddBarButton(top, this, c_.listButton, [this] { btnListClick(); });
  // For a salesman this button opens the statistics menu set below, so its own click does nothing.
  // For the other kinds it opens the account window.
  QPushButton* extra = AddBarButton(top, this, c_.extraButton, [this] {
    if (c_.kind != MgmtKind::Salesman) btnAccountClick();
  });
  if (c_.kind == MgmtKind::Salesman) {
    statsMenu = new QMenu(this);
    statsMenu->addAction(QStringLiteral("采购业绩 (&Y)"), this, [this] { btnStatsClick(true); });
    statsMenu->addAction(QStringLiteral("销售业绩(&Z)"), this, [this] { btnStatsClick(false); });
    extra->setMenu(statsMenu);
  }
  AddBarButton(top, this, QStringLiteral("退出"), [this] { reject(); });
  top->addStretch();
  v->addLayout(top);

  // The picker panel, hidden until the key line asks for it.
  pickerPanel = new QWidget(this);
  auto* pv = new QVBoxLayout(pickerPanel);
  pv->setContentsMargins(0, 0, 0, 0);
  pickerGrid = new TDataGrid(pickerPanel);
  // The last picker column gets the greater width, 260 against 120.
  for (int i = 0; i < c_.pickerFields.size(); ++i)
    pickerGrid->addColumn(c_.pickerFields[i], c_.pickerCaptions[i], i == c_.pickerFields.size() - 1 ? 260 : 120);
  pickerGrid->setFooterVisible(false);
  pickerGrid->setAutoColumnWidth(true);
  pickerGrid->onDoubleClick = [this](int) { btnPickOKClick(); };
  pv->addWidget(pickerGrid, 1);
  auto* pb = new QHBoxLayout;
  pb->addStretch();
  AddBarButton(pb, pickerPanel, QStringLiteral("确定(F5)"), [this] { btnPickOKClick(); });
  AddBarButton(pb, pickerPanel, QStringLiteral("退出(Esc)"), [this] { btnPickExitClick(); });
  pv->addLayout(pb);
  pickerPanel->setFixedHeight(240);
  pickerPanel->hide();
  v->addWidget(pickerPanel);

  // The party's data and amounts.
  auto* info = new QGroupBox(c_.infoBox, this);
  auto* ig = new QGridLayout(info);
  // Two caption and value pairs share a grid row: item 3 lands in row 1, with its caption in
  // column 2 and its value in column 3. The labels are kept in the order of infoCaptions, and
  // takeRow fills them by the same index from infoFields.
  for (int i = 0; i < c_.infoCaptions.size(); ++i) {
    ig->addWidget(new QLabel(c_.infoCaptions[i], info), i / 2, (i % 2) * 2);
    infoValues << ColouredLabel(QStringLiteral("blue"), info);
    ig->addWidget(infoValues.last(), i / 2, (i % 2) * 2 + 1);
  }
  // The amounts stand to the right of the data, one to a row in columns 4 and 5. showAmounts
  // addresses them by position, so their order in amountCaptions matters.
  for (int i = 0; i < c_.amountCaptions.size(); ++i) {
    ig->addWidget(new QLabel(c_.amountCaptions[i], info), i, 4);
    amounts << ColouredLabel(QStringLiteral("red"), info);
    ig->addWidget(amounts.last(), i, 5);
  }
  ig->setColumnStretch(1, 1);
  ig->setColumnStretch(3, 2);
  v->addWidget(info);

  cxPage = new QTabWidget(this);
  // Page 1: documents and the goods of the current one.
  auto* split = new QSplitter(Qt::Vertical, cxPage);
  auto* docBox = new QGroupBox(c_.docGroup, split);
  auto* dv = new QVBoxLayout(docBox);
  cxGrid11 = new TDataGrid(docBox);
  CountFooter(cxGrid11->addColumn(QStringLiteral("djh"), QStringLiteral("单据号"), 150));
  cxGrid11->addColumn(QStringLiteral("ck_name"), QStringLiteral("仓库名称"), 120);
  MoneyColumn(cxGrid11, QStringLiteral("yfje"), QStringLiteral("应付金额"), 110, true);
  MoneyColumn(cxGrid11, QStringLiteral("sfje"), QStringLiteral("实付金额"), 110, true);
  cxGrid11->addColumn(QStringLiteral("u_name"), QStringLiteral("经办人"), 90);
  cxGrid11->addColumn(c_.kindField, QStringLiteral("单据类型"), 90);
  cxGrid11->setAutoColumnWidth(true);
  // The lower grid follows the current document; setDetail reads its number from the "djh" column.
  cxGrid11->onCurrentRowChanged = [this](int) { setDetail(); };
  cxGrid11->onDoubleClick = [this](int) { btnChaKanClick(); };
  docMenu = new QMenu(this);
  docMenu->addAction(QStringLiteral("查看单据(&Z)"), this, [this] { btnChaKanClick(); });
  AttachGridMenu(cxGrid11, docMenu);
  dv->addWidget(cxGrid11);
  auto* lineBox = new QGroupBox(QStringLiteral("详细内容"), split);
  auto* lv = new QVBoxLayout(lineBox);
  cxGrid12 = new TDataGrid(lineBox);
  cxGrid12->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 100);
  cxGrid12->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 160);
  cxGrid12->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
  MoneyColumn(cxGrid12, QStringLiteral("dj"), QStringLiteral("单价"), 80, false);
  TGridColumn& sl = cxGrid12->addColumn(QStringLiteral("sl"), QStringLiteral("数量"), 70);
  FormatQtyColumn(sl);
  sl.summary().setKind(SummaryKind::Sum);
  FormatQtySummary(sl.summary());
  MoneyColumn(cxGrid12, QStringLiteral("je"), QStringLiteral("金额"), 90, true);
  cxGrid12->addColumn(QStringLiteral("tax"), QStringLiteral("税率"), 60).setDisplayFormat(QStringLiteral("0.0000;-0.0000"));
  MoneyColumn(cxGrid12, QStringLiteral("taxdj"), QStringLiteral("含税单价"), 80, false);
  MoneyColumn(cxGrid12, QStringLiteral("taxje"), QStringLiteral("税额"), 80, true);
  MoneyColumn(cxGrid12, QStringLiteral("zje"), QStringLiteral("总金额"), 90, true);
  lv->addWidget(cxGrid12);
  split->addWidget(docBox);
  split->addWidget(lineBox);
  cxPage->addTab(split, c_.page1);

  // Page 2: the remark and the dated records.
  auto* page2 = new QWidget(cxPage);
  auto* h2 = new QHBoxLayout(page2);
  auto* noteBox = new QGroupBox(QStringLiteral("备注"), page2);
  auto* nv = new QVBoxLayout(noteBox);
  tnote = new QPlainTextEdit(noteBox);
  nv->addWidget(tnote, 1);
  auto* nb = new QHBoxLayout;
  nb->addStretch();
  AddBarButton(nb, noteBox, QStringLiteral("保存"), [this] { btnSaveClick(); });
  nv->addLayout(nb);
  h2->addWidget(noteBox, 1);
  auto* recBox = new QGroupBox(c_.recordsCaption, page2);
  auto* rv = new QVBoxLayout(recBox);
  cxGrid21 = new TDataGrid(recBox);
  // Records with a handler are contacts and get the handler column; records without one are log
  // entries with a date and a text. The same flag chooses the wording of the delete question and
  // the fields of the edit dialog.
  const bool contacts = c_.records.hasHandler;
  TGridColumn& date = cxGrid21->addColumn(c_.records.dateCol, contacts ? QStringLiteral("联系日期") : QStringLiteral("日期"), 100);
  CountFooter(date);
  cxGrid21->addColumn(c_.records.noteCol, contacts ? QStringLiteral("联系内容") : QStringLiteral("内容"), 320);
  if (contacts) cxGrid21->addColumn(QStringLiteral("u_name"), QStringLiteral("经办人"), 80);
  cxGrid21->setAutoColumnWidth(true);
  rv->addWidget(cxGrid21, 1);
  auto* rb = new QHBoxLayout;
  rb->addStretch();
  AddBarButton(rb, recBox, QStringLiteral("增加"), [this] { btnAddClick(); });
  AddBarButton(rb, recBox, QStringLiteral("修改"), [this] { btnModiClick(); });
  AddBarButton(rb, recBox, QStringLiteral("删除"), [this] { btnDeleClick(); });
  rv->addLayout(rb);
  h2->addWidget(recBox, 2);
  cxPage->addTab(page2, c_.page2);
  v->addWidget(cxPage, 1);

  // textEdited is sent for the user's typing but not for clear() or setText(), so the reset in
  // FormActivate does not open the picker panel.
  connect(tkey, &QLineEdit::textEdited, this, [this] { tkeyKeyUp(); });
  connect(cxPage, &QTabWidget::currentChanged, this, [this](int p) { cxPageChange(p); });
  FormActivate();
}

// Prepares the window afresh when it is shown again. Spontaneous events come from the window
// system, such as a restore after minimising, and must not throw away the party on display. While
// activatedByCtor_ is set, the show just clears it, because the constructor has already run
// FormActivate.
void TF_PartyMgmt::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  if (activatedByCtor_) activatedByCtor_ = false;
  else FormActivate();
}

// Brings the window to its starting state: first page, empty key line, no amounts, and the first
// party of the picker taken. The key line is cleared before the picker is read, so that no old
// filter applies to the new rows.
void TF_PartyMgmt::FormActivate() {
  ApplyFormFont(this);
  cxPage->setCurrentIndex(0);
  tkey->clear();
  for (QLabel* l : infoValues) l->clear();
  for (QLabel* l : amounts) l->setText(MgmtAmountText(0));
  tnote->clear();
  // The unit price and the total follow one switch, the amount and the tax columns the other.
  // Without the tax columns, the remaining ones share the width of the grid.
  const TMgmtPriceColumns pc = MgmtPriceColumns(c_.kind);
  for (const char* f : {"dj", "zje"}) cxGrid12->columnByField(QString::fromLatin1(f))->setVisible(pc.prices);
  for (const char* f : {"je", "tax", "taxdj", "taxje"}) cxGrid12->columnByField(QString::fromLatin1(f))->setVisible(pc.tax);
  cxGrid12->setAutoColumnWidth(!pc.tax);
  reloadPicker();
  shownSn_.clear();
  // MgmtPickedKey gives a reference to a key kept per kind outside this window. It is emptied here
  // and set again by takeRow.
  MgmtPickedKey(c_.kind).clear();
  // Row -1 stands for no party and empties the window when the picker has no rows.
  takeRow(pickerGrid->rowCount() > 0 ? 0 : -1);
}

// New rows arrive without the filter of the key line, so tkeyKeyUp applies it again. If the key
// line holds text, this also shows the picker panel.
void TF_PartyMgmt::reloadPicker() {
  ShowRowsKeepingCurrent(pickerGrid, OpenBuilt([this](QString* s, QVariantList* p) { MgmtPickerSql(c_.kind, s, p); }));
  tkeyKeyUp();
}

void TF_PartyMgmt::btnSearchClick() { pickerPanel->show(); }

void TF_PartyMgmt::tkeyKeyUp() {
  if (!tkey->text().isEmpty()) pickerPanel->show();
  // The filter text is trimmed, so a key line of spaces opens the panel but filters by an empty
  // text.
  FilterAnyField(pickerGrid, c_.searchFields, tkey->text().trimmed());
}

void TF_PartyMgmt::btnPickOKClick() { takeRow(pickerGrid->currentRow()); }

void TF_PartyMgmt::btnPickExitClick() { pickerPanel->hide(); }

// The one place where the shown party changes. The key goes to shownSn_, which the queries, the
// note and the records use, and to the picked key of the kind. A negative row gives an empty key
// and empty labels, and the search still runs with that empty key.
void TF_PartyMgmt::takeRow(int row) {
  // Going back to the first page matters for the second one: cxPageChange reads the note and the
  // records on entry, so they are read for the new party when the user turns to that page.
  cxPage->setCurrentIndex(0);
  shownSn_ = row >= 0 ? pickerGrid->value(row, c_.partyKey).toString() : QString();
  MgmtPickedKey(c_.kind) = shownSn_;
  for (int i = 0; i < infoValues.size(); ++i)
    infoValues[i]->setText(row >= 0 ? pickerGrid->value(row, c_.infoFields[i]).toString() : QString());
  // Zeroed before the search, because searchParty returns before showAmounts when the party has no
  // documents; the amounts of the previous party would stay otherwise.
  for (QLabel* l : amounts) l->setText(MgmtAmountText(0));
  pickerPanel->hide();
  searchParty();
}

// The text of the first info label serves as the name, and the account and statistics windows
// receive it as their argument. The order of infoFields therefore matters beyond the layout.
QString TF_PartyMgmt::shownName() const { return infoValues.isEmpty() ? QString() : infoValues[0]->text(); }

// value(i) gives a null pointer for an index outside the list, so an amount the kind does not have
// reads as an empty text.
QString TF_PartyMgmt::amountText(int i) const { return amounts.value(i) ? amounts[i]->text() : QString(); }

void TF_PartyMgmt::searchParty() {
  ShowQueryInGrid(cxGrid11, OpenBuilt([this](QString* s, QVariantList* p) { MgmtDocsSql(c_.kind, shownSn_, s, p); }));
  // The lines still belong to the previous party's document, and without new documents nothing
  // else would clear them.
  cxGrid12->clearData();
  if (cxGrid11->rowCount() == 0) return;
  cxGrid11->setCurrentRow(0);
  // Called directly, so that the lines do not depend on whether setCurrentRow reports a change
  // when row 0 was current before.
  setDetail();
  cxGrid11->setFocus();
  showAmounts();
}

// A salesman has two totals, purchases and sales, read by a query of their own. The other kinds
// take the first two amounts from the footer of the document grid, so the grid must be filled
// first, and the third from the party's ledger.
void TF_PartyMgmt::showAmounts() {
  if (c_.kind == MgmtKind::Salesman) {
    double purchase = 0, sales = 0;
    SalesmanTotals(shownSn_, &purchase, &sales);
    amounts[0]->setText(MgmtAmountText(purchase));
    amounts[1]->setText(MgmtAmountText(sales));
    return;
  }
  amounts[0]->setText(MgmtAmountText(cxGrid11->summaryValue(QStringLiteral("yfje")).toDouble()));
  amounts[1]->setText(MgmtAmountText(cxGrid11->summaryValue(QStringLiteral("sfje")).toDouble()));
  double balance = 0;
  // Without a ledger balance the label shows zero.
  amounts[2]->setText(PartnerLedgerBalance(c_.kind, shownSn_, &balance) ? MgmtAmountText(balance) : MgmtAmountText(0));
}

void TF_PartyMgmt::setDetail() {
  const QString number = CurrentText(cxGrid11, QStringLiteral("djh"));
  QString sql;
  QVariantList params;
  // The number is tested first, so no statement is built when the grid has no current document.
  if (number.isEmpty() || !MgmtLinesSql(c_.kind, number, &sql, &params)) {
    cxGrid12->clearData();  // a kind without lines shows none
    return;
  }
  TQuery q;
  OpenQuery(q, sql, params);
  ShowQueryInGrid(cxGrid12, q);
}

void TF_PartyMgmt::btnChaKanClick() {
  // The document grid keeps its current row while the second page is open, so the page is checked
  // as well as the number.
  if (cxPage->currentIndex() != 0) return;
  const QString number = CurrentText(cxGrid11, QStringLiteral("djh"));
  const TDocView view = MgmtDocView(c_.kind, number);
  if (number.isEmpty() || view.kind.isEmpty()) return;
  SaveShowingErrors([&] {
    // With a choiceKind the user picks the template; otherwise the view names a fixed one. Both
    // run inside SaveShowingErrors, so a failure while choosing or previewing is handled there.
    const QString tpl = view.choiceKind.isEmpty() ? view.templateName : OfferPrintChoice(view.choiceKind, this);
    PreviewStoredDoc(tpl, number, view.kind, view.lineKind, this);
  });
}

// The note and the records are read when their page opens, not with each party taken. Each entry
// replaces the text in the editor by the stored note.
void TF_PartyMgmt::cxPageChange(int page) {
  if (page != 1) return;
  tnote->setPlainText(MgmtNote(c_.kind, shownSn_));
  reloadRecords();
}

void TF_PartyMgmt::reloadRecords() {
  ShowRowsKeepingCurrent(cxGrid21,
                         OpenBuilt([this](QString* s, QVariantList* p) { DatedNotesSql(c_.records, shownSn_, s, p); }));
}

void TF_PartyMgmt::btnSaveClick() {
  SaveShowingErrors([this] { SaveMgmtNote(c_.kind, shownSn_, tnote->toPlainText()); });
}

void TF_PartyMgmt::btnAddClick() {
  // Id 0 makes the dialog start a new record for the shown party.
  TF_DatedNoteEdit dlg(c_, 0, shownSn_, this);
  RunModal(&dlg);
  reloadRecords();
}

void TF_PartyMgmt::btnModiClick() {
  if (cxGrid21->currentRow() < 0) return;
  // The id is read from the grid's data by field name, although no column shows it, so the records
  // statement has to select it.
  TF_DatedNoteEdit dlg(c_, cxGrid21->currentValue(QStringLiteral("id")).toLongLong(), shownSn_, this);
  RunModal(&dlg);
  reloadRecords();
}

void TF_PartyMgmt::btnDeleClick() {
  if (cxGrid21->currentRow() < 0) return;
  const QString question = c_.records.hasHandler ? QStringLiteral("您确定要删除该联系信息吗！")
                                                 : QStringLiteral("您确定要删除该日志信息吗！");
  if (!AskYesNo(question)) return;
  const qint64 id = cxGrid21->currentValue(QStringLiteral("id")).toLongLong();
  SaveShowingErrors([&] { DeleteDatedNote(c_.records, id); });
  // The list is read again whether or not the delete succeeded, so the grid shows what is stored.
  reloadRecords();
}

void TF_PartyMgmt::btnListClick() {
  RunRegisteredForm(c_.listForm, this);
  // The list window may have changed or reopened the shared list: read it again as this window shows it.
  reloadPicker();
}

void TF_PartyMgmt::btnAccountClick() {
  // The opened window gets the party's name through the session. The argument is cleared
  // afterwards, so that the next window opened does not take it for its own.
  Session().DialogArgument = shownName();
  RunRegisteredForm(c_.accountForm, this);
  Session().DialogArgument.clear();
  reloadPicker();
}

void TF_PartyMgmt::btnStatsClick(bool purchase) {
  // The same hand-over as in btnAccountClick, with the menu entry choosing between the purchase
  // and the sales statistics.
  Session().DialogArgument = shownName();
  RunRegisteredForm(purchase ? QStringLiteral("TF_Ywycgtj") : QStringLiteral("TF_Ywyxstj"), this);
  reloadPicker();
  Session().DialogArgument.clear();
}

// Returns whether the key was used; keyPressEvent passes the others to QDialog. Escape closes the
// picker panel first and the window on the next press. F5 counts only while the panel is open.
bool TF_PartyMgmt::FormKeyDown(int key) {
  if (key == Qt::Key_Escape) {
    // isVisibleTo tells whether the panel is hidden within this window, even when the window
    // itself is not on screen.
    if (pickerPanel->isVisibleTo(this)) btnPickExitClick();
    else reject();
    return true;
  }
  if (key == Qt::Key_F5 && pickerPanel->isVisibleTo(this)) {
    btnPickOKClick();
    return true;
  }
  return false;
}

void TF_PartyMgmt::keyPressEvent(QKeyEvent* e) {
  if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}

// ============================================================ dated record dialog

TF_DatedNoteEdit::TF_DatedNoteEdit(const TMgmtConfig& config, qint64 id, const QString& ownerSn, QWidget* owner)
    : QDialog(owner), c_(config), id_(id), owner_(ownerSn) {
  setWindowTitle(c_.noteDialogCaption);
  ApplyFormFont(this);
  auto* v = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  g->addWidget(new QLabel(c_.noteDateCaption, this), 0, 0);
  tdate = new TDateEdit(QDate::currentDate(), this);
  g->addWidget(tdate, 0, 1);
  // The handler box is made only for records that have a handler, so every later use tests comUser
  // first.
  if (c_.records.hasHandler) {
    g->addWidget(new QLabel(QStringLiteral("联系人："), this), 1, 0);
    comUser = new TKeyedComboBox(this);
    FillComboItems(comUser, DatedNoteHandlers());
    g->addWidget(comUser, 1, 1);
  }
  g->setColumnStretch(1, 1);
  v->addLayout(g);
  auto* box = new QGroupBox(c_.noteTextCaption, this);
  auto* bv = new QVBoxLayout(box);
  tnote = new QPlainTextEdit(box);
  bv->addWidget(tnote);
  v->addWidget(box, 1);
  auto* b = new QHBoxLayout;
  b->addStretch();
  AddBarButton(b, this, QStringLiteral("确定(F5)"), [this] { btnOkClick(); });
  AddBarButton(b, this, QStringLiteral("退出(Esc)"), [this] { reject(); });
  v->addLayout(b);
  resize(420, 320);
  // A new record keeps today's date and an empty text, and proposes the first handler when there
  // is one.
  if (id_ == 0) {
    if (comUser) comUser->setCurrentIndex(comUser->count() > 0 ? 0 : -1);
  } else {
    TQuery q;
    // The aliases rq and note give the reading below the same names for every record table. With a
    // handler, the third and fifth places add u_name and the join; otherwise both are empty. The
    // left join keeps a record whose user row no longer exists.
    OpenQuery(q,
              QStringLiteral("select x.%1 as rq, x.%2 as note%3 from %4 x%5 where x.id = ?")
                  .arg(c_.records.dateCol, c_.records.noteCol,
                       c_.records.hasHandler ? QStringLiteral(", u.u_name") : QString(), c_.records.table,
                       c_.records.hasHandler ? QStringLiteral(" left join tzb_user u on u.u_sn = x.u_sn") : QString()),
              {id_});
    // If the record has been deleted in the meantime, the fields keep today's date and an empty
    // text.
    if (!q.eof()) {
      tdate->setDateText(q.text(QStringLiteral("rq")));
      tnote->setPlainText(q.text(QStringLiteral("note")));
      // A handler no longer offered leaves the list without a choice.
      if (comUser && !comUser->setCurrentName(q.text(QStringLiteral("u_name")))) comUser->setCurrentIndex(-1);
    }
  }
  if (comUser) comUser->setFocus();
  else tnote->setFocus();
}

void TF_DatedNoteEdit::btnOkClick() {
  // The dialog closes only after a successful save; on a failure it stays open with the entries.
  // Records without a handler pass an empty user key.
  saved_ = SaveShowingErrors([this] {
    SaveDatedNote(c_.records, id_, owner_, tdate->dateText(), tnote->toPlainText(), comUser ? comUser->currentKey() : QString());
  });
  if (saved_) accept();
}

void TF_DatedNoteEdit::keyPressEvent(QKeyEvent* e) {
  if (!DialogKey(this, e, [this] { btnOkClick(); })) QDialog::keyPressEvent(e);
}

// Each kind is registered under its own form name with the same class. The kind is captured by
// value, because the factory runs long after the loop has ended.
void RegisterMgmtForms() {
  for (MgmtKind k : {MgmtKind::Customer, MgmtKind::Supplier, MgmtKind::Salesman})
    RegisterForm(MgmtConfig(k).formClass, [k](QWidget* o) -> QDialog* { return new TF_PartyMgmt(k, o); });
}
