// The window of a goods issue or a goods stock-in, configured by its side.
#include "document/stockmovewindow.h"
#include "base/writecheck.h"
#include "document/docpending.h"
#include "document/linegate.h"

#include "document/docmenus.h"
#include "document/docquery.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDate>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShowEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/numbering.h"
#include "base/rights.h"
#include "base/session.h"
#include "document/docwidgets.h"
#include "ledger/stockpost.h"
#include "ledger/stockshort.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/apperror.h"
#include "platform/xlsxexport.h"
#include <QMenu>
#include "platform/report.h"
#include "print/printdoc.h"
#include "document/stockmoveprint.h"
#include "document/partnerpanel.h"
#include "document/stockmovepicker.h"
#include <QResizeEvent>
#include "platform/widgets.h"
#include "base/sqlname.h"
#include "document/docnumber.h"
#include "document/docspec.h"

namespace {
bool On(const QString& v) { return IsTrueText(v); }

TQuery Run(const TSql& q) {
  TQuery r;
  OpenQuery(r, q.sql, q.params);
  return r;
}

// "label" from "至" to: a date range of a search row.
void AddDateRange(QHBoxLayout* row, const QString& label, TDateEdit*& from, TDateEdit*& to, QWidget* page) {
  row->addWidget(new QLabel(label, page));
  from = new TDateEdit(page);
  to = new TDateEdit(page);
  row->addWidget(from);
  row->addWidget(new QLabel(QStringLiteral("至"), page));
  row->addWidget(to);
}

// The stock test of a whole-document take: true when it may go on.
bool WholeStockAllowed(const TStockMoveSide& side, const QString& source) {
  // The test runs before a line is written, so a refusal leaves the draft or pending document as
  // it was. One short product is enough to stop the take or to raise the question, and it is named
  // in the message. With AllowZeroStockOut off the answer is a flat no; with it on the operator
  // decides.
  const QString shortGoods = WholeSourceShortGoods(side, source);
  if (shortGoods.isEmpty()) return true;
  const QString head = QStringLiteral("至少有一种商品库存小于出库数量，\r\n\r\n如：‘") + shortGoods;
  if (!IsTrueText(Session().AllowZeroStockOut)) {
    ShowInfo(head + QStringLiteral("’不能整单出库！"));
    return false;
  }
  return AskYesNo(head + QStringLiteral("’继续出库吗？"));
}

// Approval of one pending document as the approve commands run it; the refusal is shown.
void ApproveShown(const TStockMoveSide& side, const QString& number, const QString& date) {
  // Two conventions meet here: CanCheckDoc lets a document through with the text "ok", while
  // ApproveStockMove reports success with an empty text. So "ok" is replaced by the second answer,
  // and whatever text is left at the end is a refusal to show.
  QString res = CanCheckDoc(number, date);
  if (res == QLatin1String("ok")) res = ApproveStockMove(side, number, Session().CurOperatorName);
  if (!res.isEmpty()) ShowInfo(res);
}

// "导出": the list as shown, to the workbook the operator chooses; nothing for an empty list.
void ExportList(const TDataGrid* grid) {
  if (grid->rowCount() == 0) return;
  const QString path = ChooseXlsxFile();
  if (path.isEmpty()) return;
  // A failed export is shown here because this runs from a button click, and Qt does not support
  // exceptions thrown through its event loop.
  try {
    ExportGridToXlsx(*grid, path);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

// The date menu of a search: each item sets the range and runs the search.
QPushButton* DateMenuButton(QWidget* page, TDateEdit* from, TDateEdit* to, const std::function<void()>& search) {
  // from and to are passed on as plain pointers, so both date edits must exist by now. The callers
  // run AddDateRange first, which creates them.
  auto* b = MakeButton(QStringLiteral("..."), page);
  b->setMaximumWidth(30);
  b->setMenu(BuildDateRangeMenu(b, from, to, search));
  return b;
}

// "打印": the list as shown in its template, in the preview; nothing for an empty list.
void PrintList(QWidget* owner, const TStockMoveSide& side, const QString& list, const TDataGrid* grid,
               const QString& from = {}, const QString& to = {}) {
  if (grid->rowCount() == 0) return;
  TReport report;
  PrepareStockMoveListPrint(report, side, list, grid->fields(), ListRowsForPrint(grid), from, to);
  ShowReport(report, owner);
}

// A quantity above the warehouse's stock: refused, or asked when stock may go below zero.
bool StockAllowed(const TStockMoveLineCheck& c) {
  // Looks at stockShort alone; c.refusal is a separate answer that applyLine tests before it comes
  // here. A true result means there is enough stock or the operator accepted a negative one.
  if (!c.stockShort) return true;
  if (!IsTrueText(Session().AllowZeroStockOut)) {
    ShowInfo(QStringLiteral("出库数量不能大于库存数量！"));
    return false;
  }
  return AskYesNo(QStringLiteral("出库数量大于库存数量，出库后库存会出现负数，继续吗？"));
}

QString PartnerWord(const TStockMoveSide& s) { return s.direction < 0 ? QStringLiteral("客户") : QStringLiteral("供应商"); }

QList<TColumnSpec> LineColumns(const TStockMoveSide& s, bool editable) {
  // The field names must match the columns returned by StockMoveLinesSql. The quantity is the one
  // column that can be typed into, and just where editable is set. The handlers also read id and
  // id2 from these grids although no column shows them, so the query has to go on returning both.
  const bool issue = s.direction < 0;
  return {{"g_sn", "商品编号", 90},
          {"g_name", "商品名称", 160},
          {"dw_name", "单位", 50},
          {"gg_name", "规格型号", 90},
          {"color_name", "颜色", 60},
          {"qty", issue ? "出库数量" : "入库数量", 80, ColumnKind::Qty, editable, true},
          {"t_ph", "制造单号", 100},
          {"src_no", issue ? "销售单号" : "进货单号", 130},
          {"t_jhrq", "交货日期", 90}};
}
}  // namespace

TStockMoveWindow::TStockMoveWindow(const TStockMoveSide& s, const QString& objectName, QWidget* parent)
    : QDialog(parent), side(s) {
  setObjectName(objectName);
  // The entry tab's draft is this window's alone: no other entry window draws its number.
  ShowsDraftNumber(this, [this] { return jsn ? jsn->text() : QString(); });
  setWindowTitle(s.caption);
  resize(1180, 700);
  auto* lay = new QVBoxLayout(this);
  cxPage = new QTabWidget(this);
  lay->addWidget(cxPage);
  const bool issue = s.direction < 0;
  auto* p1 = new QWidget(cxPage);
  auto* p2 = new QWidget(cxPage);
  auto* p3 = new QWidget(cxPage);
  auto* p4 = new QWidget(cxPage);
  cxPage->addTab(p1, s.caption);
  cxPage->addTab(p2, issue ? QStringLiteral("待审核出库单") : QStringLiteral("待审核入库单"));
  cxPage->addTab(p3, issue ? QStringLiteral("出库查询") : QStringLiteral("入库查询"));
  cxPage->addTab(p4, issue ? QStringLiteral("待出库单据查询") : QStringLiteral("待入库单据查询"));
  // The build calls create the controls and must precede initTab, which fills boxes and dates on
  // the entry, query and awaiting tabs alike. buildMenus comes after them because it hangs its
  // handlers on the finished grids.
  buildEntry(p1);
  buildPending(p2);
  buildQuery(p3);
  buildAwaiting(p4);
  buildMenus();
  // Connected after the tabs are added, because QTabWidget reports a current change for the first
  // page it receives and the searches would then run on controls not yet built. Tabs 1 to 3 are
  // read afresh when entered; tab 0 is left as it stands, so the draft in progress stays
  // untouched.
  connect(cxPage, &QTabWidget::currentChanged, this, [this](int i) {
    if (i == 1) {
      tchkKey->clear();
      btnSearch2Click();
    } else if (i == 2) {
      rDjb->setChecked(true);
      // Checking rDjb starts a search by its toggled handler just when another view was chosen
      // before. This call covers the case where the documents view was checked already.
      btnSearch3Click();
    } else if (i == 3) {
      btnSearch4Click();
    }
  });
  initTab();
}

// ---------------------------------------------------------------- entry tab

void TStockMoveWindow::buildEntry(QWidget* page) {
  const bool issue = side.direction < 0;
  auto* lay = new QVBoxLayout(page);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(issue ? QStringLiteral("客户名称：") : QStringLiteral("供货商："), page));
  comPartner = new QComboBox(page);
  comPartner->setEditable(true);
  // What is typed into the box is a search text for the partner panel, so Enter must not add it to
  // the list as a new partner.
  comPartner->setInsertPolicy(QComboBox::NoInsert);
  comPartner->setMinimumWidth(200);
  comPartner->lineEdit()->setMaxLength(32);
  comPartner->setToolTip(QStringLiteral("输入编号,名称,拼音简码,联系电话,联系地址进行查询"));
  top->addWidget(comPartner);
  btnSeleGhs = MakeButton(QStringLiteral("…"), page);
  btnSeleGhs->setFixedWidth(28);
  // In a dialog a push button is auto-default, and Enter in the partner box could press this one.
  btnSeleGhs->setAutoDefault(false);
  top->addWidget(btnSeleGhs);
  top->addWidget(new QLabel(issue ? QStringLiteral("出货仓库：") : QStringLiteral("入库仓库："), page));
  comCk = new QComboBox(page);
  comCk->setMinimumWidth(120);
  top->addWidget(comCk);
  top->addWidget(new QLabel(issue ? QStringLiteral("收货日期：") : QStringLiteral("入库日期："), page));
  dateCg = new TDateEdit(QDate::currentDate(), page);
  top->addWidget(dateCg);
  top->addStretch(1);
  top->addWidget(new QLabel(QStringLiteral("单号"), page));
  jsn = new QLabel(page);
  jsn->setStyleSheet(QStringLiteral("color: red"));
  jsn->setMinimumWidth(130);
  top->addWidget(jsn);
  lay->addLayout(top);
  partnerPanel = new TPartnerSearchPanel(
      issue ? TPartnerSearchPanel::Kind::Customer : TPartnerSearchPanel::Kind::Supplier, page);
  partnerPanel->onPicked = [this](const QString& sn, const QString& name) { takePartner(sn, name); };
  lay->addWidget(partnerPanel);
  auto* bar = new QHBoxLayout;
  btnAddOld = MakeButton(QStringLiteral("商品添加(F2)"), page);
  btnDel = MakeButton(QStringLiteral("删除"), page);
  btnPrin = MakeButton(QStringLiteral("打印"), page);
  auto* prin = new QMenu(btnPrin);
  prin->addAction(QStringLiteral("打印单据(&W)"), this, [this] { printDraft(); });
  prin->addAction(QStringLiteral("预览单据(&X)"), this, [this] { previewDraft(); });
  btnPrin->setMenu(prin);
  btnModi = MakeButton(QStringLiteral("修改"), page);
  bar->addWidget(btnAddOld);
  bar->addWidget(btnModi);
  bar->addWidget(btnDel);
  bar->addWidget(btnPrin);
  bar->addStretch(1);
  lay->addLayout(bar);
  cxGridView = new TDataGrid(page);
  SetupGridColumns(cxGridView, LineColumns(side, true));
  lay->addWidget(cxGridView, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(new QLabel(issue ? QStringLiteral("出库数量：") : QStringLiteral("入库数量："), page));
  trksl = new QLabel(QStringLiteral("0"), page);
  trksl->setMinimumWidth(60);
  bottom->addWidget(trksl);
  bottom->addWidget(new QLabel(QStringLiteral("经  办  人："), page));
  comUser = new QComboBox(page);
  comUser->setMinimumWidth(100);
  bottom->addWidget(comUser);
  bottom->addWidget(new QLabel(QStringLiteral("备         注："), page));
  tnote = new QLineEdit(page);
  tnote->setMaxLength(200);
  bottom->addWidget(tnote, 1);
  btnOK = MakeButton(QStringLiteral("保存(F5)"), page);
  auto* btnCancel = MakeButton(QStringLiteral("退出(Esc)"), page);
  bottom->addWidget(btnOK);
  bottom->addWidget(btnCancel);
  lay->addLayout(bottom);

  // The barcode panel under the lines; scanning needs the entry right.
  RzPanel_Tm = new TBarcodePanel(page);
  lay->insertWidget(lay->indexOf(cxGridView) + 1, RzPanel_Tm);
  RzPanel_Tm->actNoDuplicates->setVisible(false);  // a source line is never added twice anyway
  RzPanel_Tm->actHide->setText(QStringLiteral("隐藏条码输入面板(&Y)"));
  tSptm = RzPanel_Tm->tSptm;
  RzPanel_Tm->onEnter = [this](const QString& code) { scanBarcode(code); };

  DropUnsafeTyping(comPartner->lineEdit());
  // textEdited reports typing alone, not setEditText. Were textChanged used instead, takePartner
  // and initTab would open the panel again each time they write the chosen name into the box.
  connect(comPartner->lineEdit(), &QLineEdit::textEdited, this,
          [this] { partnerPanel->showFiltered(comPartner->lineEdit()->text().trimmed()); });
  connect(btnSeleGhs, &QPushButton::clicked, this, [this] { partnerPanel->showAll(); });
  // Leaving the panel without a choice puts the name of the selected partner back, so that a
  // half-typed search text does not stand in the box as if it were the partner.
  connect(partnerPanel->btnExit, &QPushButton::clicked, this,
          [this] { comPartner->setEditText(comPartner->itemText(comPartner->currentIndex())); });
  connect(btnAddOld, &QPushButton::clicked, this, [this] { btnAddOldClick(); });
  connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
  connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(false); });
  cxGridView->onDoubleClick = [this](int) { btnModiClick(false); };
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  // Goes through the overridden reject, so an unsaved draft is asked about before the window
  // closes.
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(dateCg, &QDateEdit::dateChanged, this, [this] { changeDate(); });
  // A quantity typed into the grid takes the same road as the line editor: both end in applyLine,
  // with its checks and its write.
  cxGridView->onCellEdited = [this](int row, const QString&, const QVariant& v) { editLine(cxGridView, row, v, false); };
}

void TStockMoveWindow::takePartner(const QString& sn, const QString&) {
  // The partner is matched by key, not by name. With no match the former selection stays, and the
  // text written below is that of the old entry; with no entry selected, itemText(-1) gives an
  // empty text.
  for (int i = 0; i < comPartner->count(); ++i)
    if (ComboItemKey(comPartner, i) == sn) comPartner->setCurrentIndex(i);
  comPartner->setEditText(comPartner->itemText(comPartner->currentIndex()));
  if (side.direction < 0) {
    // The number goes into the session before the clerk box is filled, because the fill call is
    // not handed a customer.
    Session().PickedCustomerSn = sn;
    // Handlers bound to customers: the picked customer's clerks.
    if (Session().BindClerkToCustomer == QLatin1String("1"))
      FillCustomerClerkCombo(comUser, QStringLiteral("u_name"), QStringLiteral("u_sn"), QString());
  } else {
    Session().PickSupplierSn = sn;
  }
}

// The label itself is where the draft's number is kept. Methods that move the draft to another
// number write the new one into jsn, and the rest of the window reads it from here; a changed
// label without moved lines would lose sight of the draft.
QString TStockMoveWindow::shownNumber() const { return jsn->text(); }

void TStockMoveWindow::initTab() {
  const TSessionState& s = Session();
  // Runs at construction, when the window is shown by the program and after a save. The flag
  // silences changeDate while dateCg is set below; otherwise the reset itself could renumber the
  // draft or ask about a date. It must be cleared again before the method ends.
  resetting_ = true;
  btnOK->setEnabled(true);
  const bool issue = side.direction < 0;
  FillLookupComboWhere(comPartner, issue ? QStringLiteral("tzb_khxx") : QStringLiteral("tzb_ghsxx"),
                       issue ? QStringLiteral("kh_name") : QStringLiteral("ghs_name"), QString(),
                       issue ? QStringLiteral("where coalesce(kh_forbid,0)=0") : QStringLiteral("where coalesce(ghs_forbid,0)=0"),
                       QStringLiteral("id"), side.partner);
  const QString defPartner = issue ? DefaultCustomerName() : DefaultSupplierName();
  // findText gives -1 for a default partner that is missing or forbidden, and qMax turns that into
  // 0, the first entry. The warehouse box below is treated the same way.
  comPartner->setCurrentIndex(qMax(0, comPartner->findText(defPartner)));
  comPartner->setEditText(comPartner->itemText(comPartner->currentIndex()));
  partnerPanel->hide();
  FillClerkCombo(comUser, issue ? QStringLiteral("u_xs") : QStringLiteral("u_cg"), QString());
  if (comUser->count() > 0) comUser->setCurrentIndex(0);
  FillOperatorWarehouses(comCk);
  FillOperatorWarehouses(comCk3, QStringLiteral("所有仓库"));
  comCk->setCurrentIndex(qMax(0, comCk->findText(DefaultWarehouseName())));
  comCk3->setCurrentIndex(0);
  const QDate today = QDate::currentDate();
  // The search ranges run from the first of the month to today: on 17 May both show 1 May to 17
  // May.
  const QDate first(today.year(), today.month(), 1);
  tdate1->setDate(first);
  tdate2->setDate(today);
  tdate41->setDate(first);
  tdate42->setDate(today);
  tnote->clear();
  tKey->clear();
  tKey4->clear();
  dateCg->setDate(today);
  // The remembered date must match dateCg before the flag is cleared, since changeDate compares
  // with it and falls back to it.
  rememberedDate_ = dateCg->dateText();
  // The number shown so far is handed in along with the date, and the answer becomes the draft's
  // number. This has to come before openGridViewData, which reads the lines by the shown number.
  jsn->setText(EntryDocNo(StockMoveDocSpec(side), dateCg->dateText(), shownNumber()));
  // Going to tab 0 starts no search, as the currentChanged handler has no branch for it.
  cxPage->setCurrentIndex(0);
  resetting_ = false;
  openGridViewData();
  updateBottomJe();
  applyRights();
}

void TStockMoveWindow::applyRights() {
  // The manufacturing number is a column of the production plan only.
  for (TDataGrid* g : {cxGridView, cxGrid3View, cxGrid11View, cxGrid22View})
    if (TGridColumn* c = g->columnByField(QStringLiteral("t_ph"))) c->setVisible(On(Session().ProductionPlanEnabled));
  // Greyed buttons are not the whole guard. Adding, changing, deleting and scanning test the right
  // again in their own methods, because F2, a double click or the panel's Enter reach them without
  // the button.
  const bool enter = HasRight(side.rightModule, side.rightEnter);
  btnAddOld->setEnabled(enter);
  btnDel->setEnabled(enter);
  btnModi->setEnabled(enter);
  btnPrin->setEnabled(enter);
  tSptm->setEnabled(enter);
  // Without the right of entry the barcode panel stays hidden and cannot be shown.
  RzPanel_Tm->setVisible(enter);
  if (enter) tSptm->setFocus();
  btn_Check->setEnabled(HasRight(side.rightModule, side.rightApprove));
  btnRChk->setEnabled(HasRight(side.rightModule, side.rightApprove));
  btn_UnChk->setEnabled(HasRight(side.rightModule, side.rightUnapprove));
  btn_UnChkAll->setEnabled(HasRight(side.rightModule, side.rightUnapprove));
}

void TStockMoveWindow::openGridViewData() {
  // Only the draft: lines of a saved document under the shown number (saved from another
  // window of the operator) are that document's.
  TSql q = StockMoveLinesSql(side, shownNumber());
  // The draft condition is put right behind the number test, and its two values, number and
  // operator, are appended to the parameters in that order. The text sought must stay exactly as
  // StockMoveLinesSql writes it: without a match replace changes nothing, while the two extra
  // parameters would still be passed.
  q.sql.replace(QStringLiteral("where b.gl_djh=?"), QStringLiteral("where b.gl_djh=? and ") + StockMoveDraftCond(side, QStringLiteral("b")));
  q.params << shownNumber() << Session().CurOperatorName;
  FillGrid(cxGridView, Run(q), -1);
}

void TStockMoveWindow::updateBottomJe() {
  // Once the draft has lines, its warehouse and partner are locked. The lines were picked and
  // stock-tested for that pair, and the header saved later takes both from these boxes, so a
  // change in between would part the header from its lines. Deleting the last line unlocks them.
  const bool lines = cxGridView->rowCount() > 0;
  btnDel->setVisible(lines);
  btnModi->setVisible(lines);
  btnPrin->setVisible(lines && !On(Session().NoPrintBeforeSave));
  comCk->setEnabled(!lines);
  comPartner->setEnabled(!lines);
  btnSeleGhs->setEnabled(!lines);
  if (lines) partnerPanel->hide();
  // The total is read from the database by number, not added up from the grid. Twelve significant
  // digits without trailing zeros are shown: 12.50 appears as 12.5.
  trksl->setText(QString::number(StockMoveTotal(side, shownNumber()), 'g', 12));
}

void TStockMoveWindow::changeDate() {
  // initTab and the step back below set the date by program; both raise the flag so that they do
  // not arrive here as a choice of the operator.
  if (resetting_) return;
  const QString d = dateCg->dateText();
  if (dateCg->date() > QDate::currentDate() &&
      !AskYesNo(QStringLiteral("您选择的日期：") + d + QStringLiteral("，") + QStringLiteral("\r\n\r\n") +
                QStringLiteral("大于计算机的当前日期：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
                QStringLiteral("，") + QStringLiteral("\r\n\r\n") + QStringLiteral("确认继续吗？"))) {
    // The declined date is replaced by the last accepted one. Setting it fires dateChanged again,
    // and without the flag this method would call itself in the middle of its own question.
    resetting_ = true;
    dateCg->setDate(QDate::fromString(rememberedDate_, QStringLiteral("yyyy-MM-dd")));
    resetting_ = false;
    return;
  }
  // A date that did not change keeps its number. Otherwise the draft is renumbered for the new
  // day, and the grid is reloaded because its lines are found by number.
  if (d == rememberedDate_) return;
  rememberedDate_ = d;
  jsn->setText(RenumberForDate(StockMoveDocSpec(side), shownNumber(), d));
  openGridViewData();
}

// A number that a saved document or another operator's lines carry takes no draft lines: the
// draft moves to a free number first. Joins the caller's transaction.
static void EnsureOwnNumber(TStockMoveWindow* w) {
  // In the usual case the number is free and nothing changes. The test and the claim of a new
  // number share one transaction, and the label takes the claimed number at once, so a following
  // shownNumber() already gives the one the new lines belong under.
  const TDocSpec& spec = StockMoveDocSpec(w->side);
  Transaction tx;
  if (!LineNumberFree(spec, w->shownNumber()))
    w->jsn->setText(ClaimFreshNumber(spec, w->shownNumber(), w->dateCg->dateText()));
  tx.commit();
}

void TStockMoveWindow::scanBarcode(const QString& code) {
  if (code.trimmed().isEmpty() || !HasRight(side.rightModule, side.rightEnter)) return;
  QString refusal;
  // AddUnderNumber passes the callback the number to write under, which may differ from the shown
  // one, so the callback must use its argument and not shownNumber(). The returned number is put
  // into the label even when the scan was refused; the refusal comes out by the captured variable.
  jsn->setText(AddUnderNumber(StockMoveDocSpec(side), shownNumber(), dateCg->dateText(), [&](const QString& number) {
    refusal = ScanStockMoveBarcode(side, number, code, ComboItemKey(comCk, comCk->currentIndex()), Session().CurOperatorName);
  }));
  if (!refusal.isEmpty()) {
    ShowInfo(refusal);
    return;
  }
  // The code is cleared after a success; a refused one stays in the field to be corrected. The
  // grid is reloaded before the editor opens, because btnModiClick works on the grid's current
  // row.
  tSptm->clear();
  openGridViewData();
  updateBottomJe();
  if (RzPanel_Tm->actOpenEditor->isChecked()) btnModiClick(false);
}

bool TStockMoveWindow::applyLine(const TLineScope& scope, qint64 lineId, qint64 link, double qty, const QString& day,
                                 const QString& warehouse, const QString& op) {
  // The order counts: first the limits of the source line, then the stock with its possible
  // question, and last the write. True comes back just when the line was written; in the other
  // cases a message was shown or the operator said no.
  const TStockMoveLineCheck c = CheckStockMoveQty(side, link, qty, warehouse);
  if (!c.refusal.isEmpty()) {
    ShowInfo(c.refusal);
    return false;
  }
  if (!StockAllowed(c)) return false;
  QString refused;
  // The write can fail in two ways: false from the line gate gets the general text, a WriteRefusal
  // brings its own. Both end up in refused, so they are reported at one place.
  try {
    if (!ChangeStockMoveLine(side, scope, lineId, qty, day, op)) refused = LineGateRefusedText();
  } catch (const WriteRefusal& e) {
    // The source moved meanwhile: refused inside the write, shown once it has rolled back.
    refused = e.message();
  }
  if (refused.isEmpty()) return true;
  ShowInfo(refused);
  return false;
}

// A line of the entry tab or of the selected pending document: the warehouse of its
// document and the operator the line keeps (a pending document's lines stay its operator's).
void TStockMoveWindow::lineContext(bool pendingTab, QString& warehouse, QString& op, QString& number) const {
  // A pending line is judged by the warehouse and operator in its document's row, not by the boxes
  // of the entry tab, which may show something else. The caller therefore needs a selected
  // document in the upper grid.
  if (pendingTab) {
    const int r = cxGrid2View->currentRow();
    warehouse = cxGrid2View->value(r, QStringLiteral("ck_sn")).toString();
    op = cxGrid2View->value(r, QStringLiteral("a_name")).toString();
    number = cxGrid2View->value(r, QStringLiteral("gl_djh")).toString();
  } else {
    warehouse = ComboItemKey(comCk, comCk->currentIndex());
    op = Session().CurOperatorName;
    number = shownNumber();
  }
}

void TStockMoveWindow::editLine(TDataGrid* grid, int row, const QVariant& value, bool pendingTab) {
  QString warehouse, op, number;
  lineContext(pendingTab, warehouse, op, number);
  bool ok = false;
  const double qty = value.toString().toDouble(&ok);
  applyLine(TLineScope::Of(pendingTab, number), grid->value(row, QStringLiteral("id")).toLongLong(),
            grid->value(row, QStringLiteral("id2")).toLongLong(), ok ? qty : 0,
            grid->value(row, QStringLiteral("t_jhrq")).toString(), warehouse, op);
  // The lines are read again whether the write was taken or refused, so the grid goes back to what
  // is stored and does not keep a refused entry.
  if (pendingTab) setShspList();
  else openGridViewData();
  updateBottomJe();
}

void TStockMoveWindow::btnModiClick(bool pendingTab) {
  TDataGrid* grid = pendingTab ? cxGrid3View : cxGridView;
  const int row = grid->currentRow();
  if (row < 0 || !HasRight(side.rightModule, side.rightEnter)) return;
  QString warehouse, op, number;
  lineContext(pendingTab, warehouse, op, number);
  // Line id and source link are taken before the editor opens, so the write goes to the line it
  // was opened for. The link serves the quantity check, the id the change itself.
  const qint64 id = grid->value(row, QStringLiteral("id")).toLongLong();
  const qint64 link = grid->value(row, QStringLiteral("id2")).toLongLong();
  const QDate day = QDate::fromString(grid->value(row, QStringLiteral("t_jhrq")).toString(), QStringLiteral("yyyy-MM-dd"));
  // The lambda captures by reference, which holds because runLineEditor calls it before returning.
  // applyLine checks the quantity a second time at that moment and adds the stock test that the
  // editor does not make.
  runLineEditor(link, warehouse, grid->value(row, QStringLiteral("qty")).toDouble(), day,
                [&](double qty, const QString& d) {
                  applyLine(TLineScope::Of(pendingTab, number), id, link, qty, d, warehouse, op);
                });
  if (pendingTab) setShspList();
  else openGridViewData();
  updateBottomJe();
}

void TStockMoveWindow::runLineEditor(qint64 link, const QString& warehouse, double qty, const QDate& day,
                                     const std::function<void(double, const QString&)>& write) {
  TQuery info;
  // The values are bound by position, so the warehouse, which the stock figure is read for, must
  // come before the source line.
  OpenQuery(info, StockMoveLineInfoSql(side), {warehouse, link});
  const bool issue = side.direction < 0;
  QDialog dlg(this);
  dlg.setObjectName(issue ? QStringLiteral("TF_Spck_Sele") : QStringLiteral("TF_Cgrk_Sele"));
  dlg.setWindowTitle(QStringLiteral("商品信息(") + side.caption + QStringLiteral(")"));
  auto* form = new QFormLayout(&dlg);
  const auto label = [&](const QString& caption, const QString& field) {
    form->addRow(caption, new QLabel(info.text(field), &dlg));
  };
  label(QStringLiteral("商品编号："), QStringLiteral("g_sn"));
  label(QStringLiteral("商品名称："), QStringLiteral("g_name"));
  label(QStringLiteral("规格型号："), QStringLiteral("gg_name"));
  label(QStringLiteral("单        位："), QStringLiteral("dw_name"));
  label(QStringLiteral("颜        色："), QStringLiteral("color_name"));
  label(QStringLiteral("当前库存："), QStringLiteral("stock"));
  label(issue ? QStringLiteral("销售数量：") : QStringLiteral("进货数量："), QStringLiteral("src_qty"));
  label(issue ? QStringLiteral("已出库数：") : QStringLiteral("已入库数："), QStringLiteral("done_qty"));
  label(issue ? QStringLiteral("销售单号：") : QStringLiteral("进货单号："), QStringLiteral("src_no"));
  auto* tsl = new QLineEdit(QString::number(qty, 'g', 12), &dlg);
  // The validator limits typing to figures from 0 to 1e12 with at most eight decimals. Whether the
  // amount fits the source line is decided on OK, where an empty field reads as 0.
  tsl->setValidator(new QDoubleValidator(0, 1e12, 8, tsl));
  form->addRow(issue ? QStringLiteral("出库数量：") : QStringLiteral("入库数量："), tsl);
  // A line without a readable delivery day starts with today.
  auto* tjhrq = new TDateEdit(day.isValid() ? day : QDate::currentDate(), &dlg);
  form->addRow(QStringLiteral("交货日期："), tjhrq);
  auto* buttons = new QHBoxLayout;
  auto* ok = MakeButton(QStringLiteral("确定(F5)"), &dlg);
  auto* cancel = MakeButton(QStringLiteral("退出(Esc)"), &dlg);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  form->addRow(buttons);
  connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
  connect(ok, &QPushButton::clicked, &dlg, [&] {
    // A refused quantity keeps the editor open; a refused stock closes it with nothing written.
    const TStockMoveLineCheck c = CheckStockMoveQty(side, link, tsl->text().toDouble(), warehouse);
    // Just the refusal is looked at here, so a quantity that breaks the source line's limits can
    // be corrected in place. A shortage of stock is left to write, which asks about it when called
    // for an existing line.
    if (!c.refusal.isEmpty()) {
      ShowInfo(c.refusal);
      return;
    }
    // write runs while the editor is still open, so its messages appear above it. The editor then
    // closes whatever write did, and the caller reloads its list to show the outcome.
    write(tsl->text().toDouble(), tjhrq->dateText());
    dlg.accept();
  });
  RunModal(&dlg);
}

void TStockMoveWindow::btnAddOldClick() {
  if (!HasRight(side.rightModule, side.rightEnter)) return;
  // The empty number stands for the entry tab's draft. Taking a whole source document is offered
  // just while the draft has no lines. The lists are reloaded after the picker closes, even if
  // nothing was taken.
  pickSourceLines(QString(), ComboItemKey(comCk, comCk->currentIndex()),
                  ComboItemKey(comPartner, comPartner->currentIndex()), cxGridView->rowCount() == 0,
                  Session().CurOperatorName);
  openGridViewData();
  updateBottomJe();
}

void TStockMoveWindow::pickSourceLines(const QString& number, const QString& warehouse, const QString& partner,
                                       bool whole, const QString& owner) {
  TStockMovePicker::Context ctx;
  ctx.warehouse = warehouse;
  ctx.partner = partner;
  ctx.owner = owner;
  ctx.offerWhole = whole;
  // An empty number: the entry tab's draft, moved to a free number before lines are added.
  ctx.number = [this, number] {
    // This is asked when lines are written, not when the picker opens. A pending document keeps
    // its own number; the draft may first have to leave a number that was taken meanwhile, and the
    // lines then go under the new one.
    if (!number.isEmpty()) return number;
    EnsureOwnNumber(this);
    return shownNumber();
  };
  ctx.editLine = [this, warehouse](qint64 link, double qty, const QDate& day,
                                   const std::function<void(double, const QString&)>& write) {
    // The picker knows links and quantities; the warehouse is added here, so editor and stock test
    // look at the same one that the picker was opened for.
    runLineEditor(link, warehouse, qty, day, write);
  };
  ctx.stockAllowed = [this, warehouse](qint64 link, double qty) {
    return StockAllowed(CheckStockMoveQty(side, link, qty, warehouse));
  };
  ctx.pending = !number.isEmpty();
  ctx.takeWhole = [this, number](const QString& source) {
    // Stock comes first for both targets. For a pending document a negative answer means that it
    // is no longer pending, and this is told; the draft instead gets its number by AddUnderNumber,
    // and the label follows it.
    if (!WholeStockAllowed(side, source)) return;
    if (!number.isEmpty()) {
      if (AddWholeSourceDoc(side, TLineScope::Pending(number), source, Session().CurOperatorName) < 0)
        ShowInfo(PendingGoneText());
      return;
    }
    jsn->setText(AddUnderNumber(StockMoveDocSpec(side), shownNumber(), dateCg->dateText(), [&](const QString& n) {
      AddWholeSourceDoc(side, TLineScope::Draft(n), source, Session().CurOperatorName);
    }));
  };
  // The context is moved in, so ctx must not be used after this line. Its callbacks refer to this
  // window and copy number and warehouse, and the picker ends with this method.
  TStockMovePicker picker(side, std::move(ctx), this);
  RunModal(&picker);
}

void TStockMoveWindow::btnDelClick() {
  const int r = cxGridView->currentRow();
  if (r < 0 || !HasRight(side.rightModule, side.rightEnter)) return;
  if (!AskYesNo(QStringLiteral("您确定要删除当前选中的商品吗！"))) return;
  // The draft's number goes along with the line id, so the deletion is tied to the draft shown and
  // not to the id alone.
  DeleteDraftLine(StockMoveDocSpec(side), shownNumber(), cxGridView->value(r, QStringLiteral("id")).toLongLong());
  openGridViewData();
  updateBottomJe();
}

void TStockMoveWindow::btnOKClick() {
  const TSessionState& s = Session();
  // The three checks refuse in turn, before the question, and leave the draft as it is. The grid
  // stands for the draft here, so it must have been reloaded after the last change.
  if (cxGridView->rowCount() == 0) {
    ShowInfo(QStringLiteral("单据中没有业务发生，不能保存！"));
    return;
  }
  if (comUser->currentText().isEmpty()) {
    ShowInfo(QStringLiteral("请选择经办人！"));
    return;
  }
  if (comCk->currentText().isEmpty()) {
    ShowInfo(QStringLiteral("请选择仓库！"));
    return;
  }
  // Approval at once is the rule unless the setting is exactly "0" or "False"; an empty setting
  // therefore approves too. The question below differs accordingly, since an approved document can
  // be changed again just after its approval is cancelled.
  const bool approveNow = s.ApproveOnSave != QLatin1String("0") && s.ApproveOnSave != QLatin1String("False");
  const bool issue = side.direction < 0;
  const QString query = issue ? QStringLiteral("出库查询") : QStringLiteral("入库查询");
  const QString word = side.docWord;
  if (!AskYesNo(approveNow ? QStringLiteral("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“") + query +
                                 QStringLiteral("”功能中取消审核！")
                           : QStringLiteral("单据保存后处于“未审核”状态，是否确认保存？\r\n\r\n处于“未审核”状态的") + word +
                                 QStringLiteral("，可以在“待审核\r\n\r\n") + word + QStringLiteral("”面板中，进行修改及审核操作！")))
    return;
  // The button is off while the save runs, which stops a second click on it. A refusal turns it on
  // again here, a success does so by initTab.
  btnOK->setEnabled(false);
  // A copy, because the save is given its address and may put another number there. Approval and
  // log below use this variable; the label still shows the number from before the save.
  QString number = shownNumber();
  // Filled by position: number, warehouse, partner, clerk, date and note must keep the order of
  // the fields in TStockMoveHeader.
  TStockMoveHeader h{number,
                     ComboItemKey(comCk, comCk->currentIndex()),
                     ComboItemKey(comPartner, comPartner->currentIndex()),
                     ComboItemKey(comUser, comUser->currentIndex()),
                     dateCg->dateText(),
                     tnote->text()};
  const QString refused = SaveStockMoveHeader(side, h, s.CurOperatorName, &number);
  if (!refused.isEmpty()) {
    ShowInfo(refused);
    btnOK->setEnabled(true);
    return;
  }
  // The header is saved by now, so a refused approval does not undo the save: the message is shown
  // and the entry tab still starts a new draft. CanCheckDoc gets the document's own date, not
  // today's.
  if (approveNow) {
    QString r = CanCheckDoc(number, h.date);
    if (r == QLatin1String("ok")) r = ApproveStockMove(side, number, s.CurOperatorName);
    if (!r.isEmpty()) ShowInfo(r);
  } else {
    // The row count is taken from the draft's grid, so the log has to be written before initTab
    // loads the next draft into it.
    WriteLog(QStringLiteral("增加未审核") + word + number + QStringLiteral("，共") + QString::number(cxGridView->rowCount()) +
             QStringLiteral("种商品"));
  }
  initTab();
}

void TStockMoveWindow::previewDraft() {
  if (cxGridView->rowCount() == 0 || On(Session().NoPrintBeforeSave)) return;
  // Filled by position, in the order of TStockMoveEntryPrint. The draft has no header row yet, so
  // the values come from the controls; the partner's key goes along for looking up contact,
  // telephone and address.
  TStockMoveEntryPrint e{ComboItemKey(comPartner, comPartner->currentIndex()), comPartner->currentText(), comCk->currentText(),
                         dateCg->dateText(), tnote->text(), comUser->currentText()};
  TReport report;
  PrepareStockMovePrint(report, side, shownNumber(), &e);
  ShowReport(report, this);
  // PrepareStockMovePrint leaves the shared print query open for the report, so it is closed when
  // the preview has returned, not before.
  F_DataModule->Q_GoodsPrin.close();
}

void TStockMoveWindow::printDraft() {
  if (cxGridView->rowCount() == 0 || On(Session().NoPrintBeforeSave)) return;
  // The printer is chosen first, so giving up here leaves the shared query untouched.
  const TPrinterChoice printer = ChoosePrinter(QStringLiteral("打印"));
  if (printer.isEmpty()) return;
  try {
    TStockMoveEntryPrint e{ComboItemKey(comPartner, comPartner->currentIndex()), comPartner->currentText(),
                           comCk->currentText(), dateCg->dateText(), tnote->text(), comUser->currentText()};
    TReport report;
    PrepareStockMovePrint(report, side, shownNumber(), &e);
    PrintReportDirect(report, printer);
  } catch (const std::exception& ex) {
    ShowInfo(ExceptionText(ex));
  }
  // Placed after the catch, so the shared query is closed after a failed print as well.
  F_DataModule->Q_GoodsPrin.close();
  updateBottomJe();
}

void TStockMoveWindow::previewSaved(const QString& number) {
  if (number.isEmpty()) return;
  TReport report;
  // The null entry makes the header values come from the database. The pending and query tabs both
  // view their documents this way.
  PrepareStockMovePrint(report, side, number, nullptr);
  ShowReport(report, this);
  F_DataModule->Q_GoodsPrin.close();
}

bool TStockMoveWindow::FormClose() {
  // The draft's lines are in the database from the moment they are added, not from the moment of
  // saving. Leaving without a save therefore has to delete the rows under the shown number, which
  // is what the last callback does. An empty grid tells ConfirmCloseWithDraft that there is no
  // draft.
  return ConfirmCloseWithDraft(
      QStringLiteral("当前单据还未保存，是否保存？"), cxGridView->rowCount() > 0,
      [this] {
        btnOKClick();
        return true;
      },
      [this] { DeleteDraftRows(StockMoveDocSpec(side), shownNumber()); });
}

void TStockMoveWindow::reject() {
  // QDialog sends Escape and the title bar's close button here too, so the question about the
  // draft cannot be passed by on those ways.
  if (FormClose()) QDialog::reject();
}

void TStockMoveWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A spontaneous show event comes from the window system, for instance when a minimised window is
  // restored. Starting over then would wipe partner, note and dates in the middle of an entry, so
  // just a show by the program resets the window.
  if (!e->spontaneous()) initTab();
}

void TStockMoveWindow::keyPressEvent(QKeyEvent* e) {
  // While the partner panel is shown its keys come first: F5 picks, Esc hides, F2 searches.
  if (cxPage->currentIndex() == 0 && !partnerPanel->isHidden()) {
    switch (e->key()) {
      case Qt::Key_F5: partnerPanel->pick(); return;
      case Qt::Key_Escape:
        // The click, unlike a plain hide, also runs the handler that puts the selected partner's
        // name back into the box.
        partnerPanel->btnExit->click();
        return;
      case Qt::Key_F2: partnerPanel->tkey->setFocus(); return;
      default: return QDialog::keyPressEvent(e);
    }
  }
  switch (e->key()) {
    case Qt::Key_F2:
      // F2 follows the tab: it opens the picker on the entry tab and starts the search of the tab
      // shown on the others. Escape has no case here and goes on to QDialog, which ends in reject.
      switch (cxPage->currentIndex()) {
        case 0: btnAddOldClick(); break;
        case 1: btnSearch2Click(); break;
        case 2: btnSearch3Click(); break;
        default: btnSearch4Click(); break;
      }
      return;
    case Qt::Key_F5: btnOKClick(); return;
    default: QDialog::keyPressEvent(e);
  }
}

// ---------------------------------------------------------------- pending tab

void TStockMoveWindow::buildPending(QWidget* page) {
  auto* lay = new QVBoxLayout(page);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("请输入单据相关信息进行查询："), page));
  tchkKey = new QLineEdit(page);
  top->addWidget(tchkKey, 1);
  auto* btnSearch2 = MakeButton(QStringLiteral("查询(F2)"), page);
  // The right-click menu of the upper grid finds these buttons by their captions, so a caption
  // changed here has to be changed in buildMenus as well.
  btnRChk = MakeButton(QStringLiteral("单据审核"), page);
  btn_Check = MakeButton(QStringLiteral("审核全部"), page);
  auto* btn_Dele = MakeButton(QStringLiteral("删除单据"), page);
  auto* btnChaKan = MakeButton(QStringLiteral("查看单据"), page);
  auto* btn_Export = MakeButton(QStringLiteral("导出"), page);
  auto* btn_Prin = MakeButton(QStringLiteral("打印"), page);
  for (QPushButton* b : {btnSearch2, btnChaKan, btnRChk, btn_Check, btn_Dele, btn_Export, btn_Prin}) top->addWidget(b);
  connect(btn_Prin, &QPushButton::clicked, this, [this] { PrintList(this, side, QStringLiteral("dsh"), cxGrid2View); });
  connect(btn_Export, &QPushButton::clicked, this, [this] { ExportList(cxGrid2View); });
  const auto viewPending = [this] {
    const int r = cxGrid2View->currentRow();
    if (r >= 0) previewSaved(cxGrid2View->value(r, QStringLiteral("gl_djh")).toString());
  };
  connect(btnChaKan, &QPushButton::clicked, this, viewPending);
  lay->addLayout(top);
  cxGrid2View = new TDataGrid(page);
  // doc_date is also the column name that the approve commands are given. The warehouse and
  // partner keys, ck_sn and partner_sn, are read from the rows without being shown, so the query
  // must deliver them.
  SetupGridColumns(cxGrid2View, {{"gl_djh", "单据号", 130},
                                 {"doc_date", "开单日期", 90},
                                 {"ck_name", "仓库", 90},
                                 {"total", side.direction < 0 ? "出库数量" : "入库数量", 80, ColumnKind::Qty},
                                 {"partner_name", side.direction < 0 ? "客户名称" : "供应商名称", 150},
                                 {"u_name", "经办人", 70},
                                 {"a_name", "操作员", 70},
                                 {"note", "备注", 160}});
  ShowRowCountFooter(cxGrid2View, QStringLiteral("gl_djh"));
  lay->addWidget(cxGrid2View, 1);
  auto* note = new QLabel(QStringLiteral("说明：“待审核”的") + side.caption + QStringLiteral("单只有变成“已审核”状态后，商品库存才会发生变化。"
                                                                                  "“已审核”状态的单据不允许再修改，“待审核”的单据允许修改。"),
                          page);
  note->setWordWrap(true);
  lay->addWidget(note);
  auto* lineBar = new QHBoxLayout;
  btnAdd = MakeButton(QStringLiteral("新增商品"), page);
  btnDele = MakeButton(QStringLiteral("删除商品"), page);
  btnTab2Modi = MakeButton(QStringLiteral("修改商品"), page);
  lineBar->addStretch(1);
  lineBar->addWidget(btnAdd);
  lineBar->addWidget(btnTab2Modi);
  lineBar->addWidget(btnDele);
  lay->addLayout(lineBar);
  cxGrid3View = new TDataGrid(page);
  SetupGridColumns(cxGrid3View, LineColumns(side, true));
  lay->addWidget(cxGrid3View, 1);
  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnDele, &QPushButton::clicked, this, [this] { btnDeleClick(); });
  connect(btnTab2Modi, &QPushButton::clicked, this, [this] { btnModiClick(true); });
  cxGrid3View->onDoubleClick = [this](int) { btnModiClick(true); };
  connect(btnSearch2, &QPushButton::clicked, this, [this] { btnSearch2Click(); });
  connect(tchkKey, &QLineEdit::returnPressed, this, [this] { btnSearch2Click(); });
  connect(btnRChk, &QPushButton::clicked, this, [this] { btnRChkClick(); });
  connect(btn_Check, &QPushButton::clicked, this, [this] { btn_CheckClick(); });
  connect(btn_Dele, &QPushButton::clicked, this, [this] { btn_DeleClick(); });
  // Upper and lower grid are tied here: a move to another document loads its lines and sets the
  // line buttons anew.
  cxGrid2View->onCurrentRowChanged = [this](int) { setShspList(); };
  cxGrid2View->onDoubleClick = [viewPending](int) { viewPending(); };
  cxGrid3View->onCellEdited = [this](int row, const QString&, const QVariant& v) { editLine(cxGrid3View, row, v, true); };
}

void TStockMoveWindow::btnSearch2Click() {
  FillGrid(cxGrid2View, Run(PendingStockMovesSql(side, tchkKey->text())));
  // The lines are loaded outright and not left to the row change alone, so a search without
  // results also empties the lower grid and disables its buttons.
  setShspList();
}

void TStockMoveWindow::setShspList() {
  const int r = cxGrid2View->currentRow();
  // Pending lines change only with the right of entry.
  const bool enter = HasRight(side.rightModule, side.rightEnter);
  // Without the right of entry the grid is disabled as a whole, because quantities can be typed
  // straight into it. With the right, the buttons still need a selected document.
  cxGrid3View->setEnabled(enter);
  btnAdd->setEnabled(enter && r >= 0);
  btnDele->setEnabled(enter && r >= 0);
  btnTab2Modi->setEnabled(enter && r >= 0);
  if (r < 0) {
    cxGrid3View->clearData();
    return;
  }
  // The id of the line selected so far is taken while the grid still holds the old rows and is
  // handed to FillGrid, which is why this reload passes one argument more than the others.
  FillGrid(cxGrid3View, Run(StockMoveLinesSql(side, cxGrid2View->value(r, QStringLiteral("gl_djh")).toString())),
           CurrentRowId(cxGrid3View));
}

// Works on the grid it is given and the name of its date column, not on the window itself. True
// means that an approval was tried and the list should be read again; it does not mean success, as
// a refusal has been shown by then.
bool ApproveSelectedStockMove(const TStockMoveSide& side, const TDataGrid* pending, const QString& dateColumn) {
  const int r = pending->currentRow();
  if (r < 0 || !HasRight(side.rightModule, side.rightApprove)) return false;
  if (!AskYesNo(QStringLiteral("您确定要审核当前选中的单据吗！"))) return false;
  ApproveShown(side, pending->value(r, QStringLiteral("gl_djh")).toString(), pending->value(r, dateColumn).toString());
  return true;
}

bool ApproveListedStockMoves(const TStockMoveSide& side, const TDataGrid* pending, const QString& dateColumn) {
  if (pending->rowCount() == 0 || !HasRight(side.rightModule, side.rightApprove)) return false;
  if (!AskYesNo(QStringLiteral("您的操作将审核当前列表中所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）")))
    return false;
  // The list is not reloaded inside the loop, so the row numbers hold to the end. A refused
  // document shows its message and the loop goes on with the next one.
  for (int r = 0; r < pending->rowCount(); ++r)
    ApproveShown(side, pending->value(r, QStringLiteral("gl_djh")).toString(), pending->value(r, dateColumn).toString());
  return true;
}

bool UnapproveSelectedStockMove(const TStockMoveSide& side, const TDataGrid* approved, bool documentsView) {
  if (!documentsView) {
    ShowInfo(QStringLiteral("取消审核只能在单据表进行！"));
    return false;
  }
  const int r = approved->currentRow();
  if (r < 0 || !HasRight(side.rightModule, side.rightUnapprove)) return false;
  const QString no = approved->value(r, QStringLiteral("gl_djh")).toString();
  // The refusal is fetched before the question, so the operator is not asked to confirm something
  // that cannot be done. The shortage question follows after the confirmation, and a no there
  // leaves the document approved.
  const QString refusal = StockMoveUnapproveRefusal(side, no);
  if (!refusal.isEmpty()) {
    ShowInfo(refusal);
    return false;
  }
  if (!AskYesNo(QStringLiteral("您的操作将取消当前已审核的单据，确认吗？"))) return false;
  if (!AskStockShortage(StockMoveUnapproveShortage(side, no))) return false;
  // From here on the answer is true even if the cancel was refused, so that the caller reads the
  // list again.
  const QString res = UnapproveStockMove(side, no);
  if (!res.isEmpty()) ShowInfo(res);
  return true;
}

void TStockMoveWindow::btnRChkClick() {
  if (ApproveSelectedStockMove(side, cxGrid2View, QStringLiteral("doc_date"))) btnSearch2Click();
}

void TStockMoveWindow::btn_CheckClick() {
  if (ApproveListedStockMoves(side, cxGrid2View, QStringLiteral("doc_date"))) btnSearch2Click();
}

bool DeleteSelectedPendingStockMove(const TStockMoveSide& side, const TDataGrid* pending) {
  const int r = pending->currentRow();
  if (r < 0 || !HasRight(side.rightModule, side.rightEnter)) return false;
  if (!AskYesNo(QStringLiteral("您确定要删除“待审核”单据吗！"))) return false;
  // A document that changed since the list was read is refused by an exception, shown here so that
  // it does not leave the click handler.
  try {
    DeletePendingStockMove(side, pending->value(r, QStringLiteral("gl_djh")).toString());
  } catch (const WriteRefusal& e) {
    ShowInfo(e.message());
    return false;
  }
  return true;
}

void TStockMoveWindow::btn_DeleClick() {
  DeleteSelectedPendingStockMove(side, cxGrid2View);
  // Reloaded even after a refusal, since the refusal can mean that the list is out of date.
  btnSearch2Click();
}

void TStockMoveWindow::btnAddClick() {
  const int r = cxGrid2View->currentRow();
  if (r < 0 || !HasRight(side.rightModule, side.rightEnter)) return;
  const QString no = cxGrid2View->value(r, QStringLiteral("gl_djh")).toString();
  // Warehouse, partner and operator come from the document's row and not from the entry tab. The
  // added lines thus fit their header and keep the document's operator, whoever adds them. The
  // whole take is not offered here.
  pickSourceLines(no, cxGrid2View->value(r, QStringLiteral("ck_sn")).toString(),
                  cxGrid2View->value(r, QStringLiteral("partner_sn")).toString(), false,
                  cxGrid2View->value(r, QStringLiteral("a_name")).toString());
  // The total shown above comes with the document's row, so it is recomputed after the picker and
  // before the list is read again. The number was copied beforehand, as the reload replaces the
  // rows.
  RecomputeStockMoveTotal(side, no);
  btnSearch2Click();
}

void TStockMoveWindow::btnDeleClick() {
  const int r = cxGrid3View->currentRow();
  if (r < 0 || !HasRight(side.rightModule, side.rightEnter)) return;
  if (!AskYesNo(QStringLiteral("您确定要删除当前选中的商品吗！"))) return;
  // Two rows are needed, the document above and the line below. Without a document the delete call
  // is skipped by the short circuit, and the same message appears as for a line that the gate
  // refused.
  const int head = cxGrid2View->currentRow();
  try {
    if (head < 0 ||
        !DeleteStockMoveLine(side, cxGrid2View->value(head, QStringLiteral("gl_djh")).toString(),
                             cxGrid3View->value(r, QStringLiteral("id")).toLongLong()))
      ShowInfo(LineGateRefusedText());
  } catch (const WriteRefusal& e) {
    ShowInfo(e.message());
  }
  btnSearch2Click();
}

// ---------------------------------------------------------------- query tab

void TStockMoveWindow::buildQuery(QWidget* page) {
  const bool issue = side.direction < 0;
  auto* lay = new QVBoxLayout(page);
  auto* top = new QHBoxLayout;
  AddDateRange(top, QStringLiteral("查询时间："), tdate1, tdate2, page);
  top->addWidget(DateMenuButton(page, tdate1, tdate2, [this] { btnSearch3Click(); }));
  top->addWidget(new QLabel(issue ? QStringLiteral("出货仓库：") : QStringLiteral("入库仓库："), page));
  comCk3 = new QComboBox(page);
  top->addWidget(comCk3);
  top->addWidget(new QLabel(PartnerWord(side) + QStringLiteral("/单据号："), page));
  tKey = new QLineEdit(page);
  top->addWidget(tKey, 1);
  auto* btnSearch3 = MakeButton(QStringLiteral("查询(F2)"), page);
  top->addWidget(btnSearch3);
  lay->addLayout(top);
  auto* views = new QHBoxLayout;
  rDjb = new QRadioButton(QStringLiteral("单据表"), page);
  rHzb = new QRadioButton(QStringLiteral("汇总表"), page);
  rMxb = new QRadioButton(QStringLiteral("明细表"), page);
  rDjb->setChecked(true);
  views->addWidget(rDjb);
  views->addWidget(rHzb);
  views->addWidget(rMxb);
  views->addWidget(new QLabel(QStringLiteral("商品名称/编号/简码："), page));
  tKey3 = new QLineEdit(page);
  views->addWidget(tKey3);
  views->addStretch(1);
  btn_UnChk = MakeButton(QStringLiteral("取消审核"), page);
  btn_UnChkAll = MakeButton(QStringLiteral("全部取消"), page);
  auto* btnChakan3 = MakeButton(QStringLiteral("查看单据"), page);
  auto* btn_Export3 = MakeButton(QStringLiteral("导出"), page);
  auto* btn_Prin3 = MakeButton(QStringLiteral("打印"), page);
  views->addWidget(btnChakan3);
  views->addWidget(btn_Export3);
  views->addWidget(btn_Prin3);
  connect(btn_Prin3, &QPushButton::clicked, this, [this] {
    // List code and grid are chosen by the same two flags, so the template fits the rows it is
    // given. The date range goes along, read from the fields at the moment of printing.
    const bool d = rDjb->isChecked(), h = rHzb->isChecked();
    PrintList(this, side, d ? QStringLiteral("djb") : h ? QStringLiteral("hzb") : QStringLiteral("mxb"),
              d ? cxGrid1View : h ? cxGrid21View : cxGrid35View, tdate1->dateText(), tdate2->dateText());
  });
  connect(btn_Export3, &QPushButton::clicked, this, [this] {
    ExportList(rDjb->isChecked() ? cxGrid1View : rHzb->isChecked() ? cxGrid21View : cxGrid35View);
  });
  views->addWidget(btn_UnChk);
  views->addWidget(btn_UnChkAll);
  lay->addLayout(views);
  const char* qty = issue ? "出库数量" : "入库数量";
  const char* srcQty = issue ? "销售数量" : "进货数量";
  const char* partner = issue ? "客户名称" : "供应商名称";
  const char* src = issue ? "销售单号" : "进货单号";
  cxGrid1View = new TDataGrid(page);
  SetupGridColumns(cxGrid1View, {{"gl_djh", "单据号", 130},
                                 {"doc_date", "开单日期", 90},
                                 {"ck_name", issue ? "出库仓库" : "入库仓库", 90},
                                 {"total", qty, 80, ColumnKind::Qty},
                                 {"partner_name", partner, 150},
                                 {"checker", "审核人", 70},
                                 {"check_date", "审核时间", 90},
                                 {"u_name", "经办人", 70},
                                 {"a_name", "操作员", 70},
                                 {"note", "备注", 150}});
  cxGrid11View = new TDataGrid(page);
  SetupGridColumns(cxGrid11View, LineColumns(side, false));
  cxGrid21View = new TDataGrid(page);
  SetupGridColumns(cxGrid21View, {{"g_sn", "商品编号", 90},
                                  {"g_name", "商品名称", 160},
                                  {"dw_name", "单位", 50},
                                  {"gg_name", "规格型号", 90},
                                  {"color_name", "颜色", 60},
                                  {"g_kc", "总库存数", 80, ColumnKind::Qty},
                                  {"moved", qty, 80, ColumnKind::Qty, false, true},
                                  {"src_qty", srcQty, 80, ColumnKind::Qty, false, true},
                                  {"g_bz", "备注", 120}});
  lGoodsName = new QLabel(page);
  cxGrid22View = new TDataGrid(page);
  SetupGridColumns(cxGrid22View, {{"gl_djh", "单据号", 130},
                                  {"g_sn", "商品编号", 90},
                                  {"g_name", "商品名称", 150},
                                  {"dw_name", "单位名称", 60},
                                  {"gg_name", "规格名称", 80},
                                  {"color_name", "颜色", 60},
                                  {"qty", qty, 80, ColumnKind::Qty, false, true},
                                  {"src_qty", srcQty, 80, ColumnKind::Qty},
                                  {"a_name", "操作员", 70},
                                  {"t_ph", "制造单号", 100},
                                  {"src_no", src, 130},
                                  {"t_jhrq", "交货日期", 90}});
  cxGrid35View = new TDataGrid(page);
  SetupGridColumns(cxGrid35View, {{"gl_djh", "单据号", 130},
                                  {"doc_date", "开单日期", 90},
                                  {"g_sn", "商品编号", 90},
                                  {"g_name", "商品名称", 150},
                                  {"dw_name", "单位", 50},
                                  {"gg_name", "规格型号", 80},
                                  {"qty", qty, 80, ColumnKind::Qty, false, true},
                                  {"src_qty", srcQty, 80, ColumnKind::Qty},
                                  {"partner_name", partner, 130},
                                  {"checker", "审核人", 70},
                                  {"check_date", "审核日期", 90},
                                  {"src_no", src, 130},
                                  {"note", "备注", 120}});
  ShowRowCountFooter(cxGrid1View, QStringLiteral("gl_djh"));
  ShowRowCountFooter(cxGrid35View, QStringLiteral("gl_djh"));
  lay->addWidget(cxGrid1View, 1);
  lay->addWidget(cxGrid11View, 1);
  lay->addWidget(cxGrid21View, 1);
  auto* goodsHead = new QHBoxLayout;
  auto* lGoodsHead = new QLabel(QStringLiteral("单据详细信息："), page);
  goodsHead->addWidget(lGoodsHead);
  goodsHead->addWidget(lGoodsName, 1);
  lay->addLayout(goodsHead);
  lay->addWidget(cxGrid22View, 1);
  lay->addWidget(cxGrid35View, 1);
  // The three views lie in one layout, and just the controls of the checked one are visible:
  // documents with their lines, summary with the lines of one product, or details. The goods key
  // can be typed in the last two.
  const auto shown = [this, lGoodsHead] {
    cxGrid1View->setVisible(rDjb->isChecked());
    cxGrid11View->setVisible(rDjb->isChecked());
    cxGrid21View->setVisible(rHzb->isChecked());
    cxGrid22View->setVisible(rHzb->isChecked());
    lGoodsHead->setVisible(rHzb->isChecked());
    lGoodsName->setVisible(rHzb->isChecked());
    cxGrid35View->setVisible(rMxb->isChecked());
    tKey3->setEnabled(!rDjb->isChecked());
  };
  // rDjb was checked before its handler was connected, so the first arrangement has to be made by
  // hand.
  shown();
  for (QRadioButton* r : {rDjb, rHzb, rMxb})
    connect(r, &QRadioButton::toggled, this, [this, r, shown](bool on) {
      // A change of view toggles two buttons, the old one off and the new one on. Acting on the
      // second alone makes one search out of it and not two.
      if (!on) return;
      shown();
      btnSearch3Click();
    });
  connect(btnSearch3, &QPushButton::clicked, this, [this] { btnSearch3Click(); });
  connect(tKey, &QLineEdit::returnPressed, this, [this] { btnSearch3Click(); });
  connect(btn_UnChk, &QPushButton::clicked, this, [this] { btn_UnChkClick(); });
  connect(btn_UnChkAll, &QPushButton::clicked, this, [this] { btn_UnChkAllClick(); });
  cxGrid1View->onCurrentRowChanged = [this](int) { setRksp(); };
  cxGrid21View->onCurrentRowChanged = [this](int) { setRkspList(); };
  const auto viewQueried = [this] {
    // In the summary the lower grid is asked, because a summary row stands for a product and has
    // no document number; the other two views carry gl_djh in their own rows.
    TDataGrid* g = rDjb->isChecked() ? cxGrid1View : rMxb->isChecked() ? cxGrid35View : cxGrid22View;
    if (g && g->currentRow() >= 0) previewSaved(g->value(g->currentRow(), QStringLiteral("gl_djh")).toString());
  };
  connect(btnChakan3, &QPushButton::clicked, this, viewQueried);
  cxGrid1View->onDoubleClick = [viewQueried](int) { viewQueried(); };
  cxGrid35View->onDoubleClick = [viewQueried](int) { viewQueried(); };
  cxGrid22View->onDoubleClick = [viewQueried](int) { viewQueried(); };
}

TStockMoveFilter TStockMoveWindow::queryFilter() const {
  TStockMoveFilter f;
  f.from = tdate1->dateText();
  f.to = tdate2->dateText();
  f.key = tKey->text();
  f.goodsKey = tKey3->text();
  f.warehouse = ComboItemKey(comCk3, comCk3->currentIndex());
  // The filter does not leave here with an empty warehouse: a box without a key gives "-1".
  if (f.warehouse.isEmpty()) f.warehouse = QStringLiteral("-1");
  return f;
}

void TStockMoveWindow::btnSearch3Click() {
  const TStockMoveFilter f = queryFilter();
  // Just the visible view is queried. The other grids may hold older results until their button is
  // checked, which runs this method again.
  if (rDjb->isChecked()) {
    FillGrid(cxGrid1View, Run(StockMoveDocumentsSql(side, f)));
    setRksp();
  } else if (rHzb->isChecked()) {
    FillGrid(cxGrid21View, Run(StockMoveSummarySql(side, f)));
    setRkspList();
  } else {
    FillGrid(cxGrid35View, Run(StockMoveDetailsSql(side, f)));
  }
}

void TStockMoveWindow::setRksp() {
  const int r = cxGrid1View->currentRow();
  // A search without results must clear the lines too, or those of a document no longer listed
  // would stay below.
  if (r < 0) {
    cxGrid11View->clearData();
    return;
  }
  FillGrid(cxGrid11View, Run(StockMoveLinesSql(side, cxGrid1View->value(r, QStringLiteral("gl_djh")).toString())));
}

void TStockMoveWindow::setRkspList() {
  const int r = cxGrid21View->currentRow();
  if (r < 0) {
    lGoodsName->clear();
    cxGrid22View->clearData();
    return;
  }
  // The product's lines are searched with queryFilter, the same source as the summary's filter,
  // narrowed to the product number of the selected row.
  lGoodsName->setText(cxGrid21View->value(r, QStringLiteral("g_name")).toString());
  FillGrid(cxGrid22View,
           Run(StockMoveGoodsLinesSql(side, queryFilter(), cxGrid21View->value(r, QStringLiteral("g_sn")).toString())));
}

void TStockMoveWindow::btn_UnChkClick() {
  if (UnapproveSelectedStockMove(side, cxGrid1View, rDjb->isChecked())) btnSearch3Click();
}

void TStockMoveWindow::btn_UnChkAllClick() {
  if (!rDjb->isChecked()) {
    ShowInfo(QStringLiteral("取消审核只能在单据表进行！"));
    return;
  }
  if (cxGrid1View->rowCount() == 0 || !HasRight(side.rightModule, side.rightUnapprove)) return;
  if (!AskYesNo(QStringLiteral("您的操作将取消当前界面中所有已审核的单据，\r\n\r\n（如需取消审核某个单据，请按【否(N)】！），\r\n\r\n"
                               "如果在取消审核结束后仍有未取消审核的单据，\r\n\r\n请单独取消审核！")))
    return;
  // Both counts appear in the closing message, and listed counts rows. Five rows made up of A
  // twice, B refused, C short of stock and D end with 5 listed and 2 cancelled.
  const int listed = cxGrid1View->rowCount();
  int cancelled = 0;
  QStringList done;
  for (int r = 0; r < listed; ++r) {
    const QString no = cxGrid1View->value(r, QStringLiteral("gl_djh")).toString();
    // A document listed twice is cancelled once: done holds the numbers already dealt with. A
    // refused one is passed over without a message, since the closing text points to cancelling it
    // singly.
    if (done.contains(no) || !StockMoveUnapproveRefusal(side, no).isEmpty()) continue;
    done << no;
    // A shortage leaves the document for a cancel of its own, where it is asked.
    if (!StockMoveUnapproveShortage(side, no).isEmpty()) continue;
    // An empty answer is a success and is counted. The grid keeps its old rows during the loop and
    // is read again afterwards, so r stays valid.
    if (UnapproveStockMove(side, no).isEmpty()) ++cancelled;
  }
  btnSearch3Click();
  ShowInfo(QStringLiteral("取消审核完成，共 ") + QString::number(listed) + QStringLiteral(" 个单据，") + QStringLiteral("\r\n\r\n") +
           QStringLiteral("取消审核 ") + QString::number(cancelled) + QStringLiteral(" 个单据，") + QStringLiteral("\r\n\r\n") +
           QStringLiteral("如果有未取消审核的单据，") + QStringLiteral("\r\n\r\n") + QStringLiteral("请单独取消审核！"));
}

// ---------------------------------------------------------------- awaiting tab

void TStockMoveWindow::buildAwaiting(QWidget* page) {
  const bool issue = side.direction < 0;
  auto* lay = new QVBoxLayout(page);
  auto* top = new QHBoxLayout;
  AddDateRange(top, QStringLiteral("开单日期："), tdate41, tdate42, page);
  top->addWidget(DateMenuButton(page, tdate41, tdate42, [this] { btnSearch4Click(); }));
  top->addWidget(new QLabel(QStringLiteral("按") + PartnerWord(side) + QStringLiteral("/单据号/单据备注查询："), page));
  tKey4 = new QLineEdit(page);
  top->addWidget(tKey4, 1);
  auto* btnSearch4 = MakeButton(QStringLiteral("查询(F2)"), page);
  auto* btnZdrk4 = MakeButton(issue ? QStringLiteral("整单出库") : QStringLiteral("整单入库"), page);
  auto* btnQxck = MakeButton(issue ? QStringLiteral("取消出库") : QStringLiteral("取消入库"), page);
  auto* btn_Export4 = MakeButton(QStringLiteral("导出"), page);
  for (QPushButton* b : {btnSearch4, btnZdrk4, btnQxck, btn_Export4}) top->addWidget(b);
  connect(btn_Export4, &QPushButton::clicked, this, [this] { ExportList(cxGrid41View); });
  lay->addLayout(top);
  cxGrid41View = new TDataGrid(page);
  // The money columns are marked as sale figures for an issue and as cost figures for a stock-in,
  // in both grids of this tab.
  const ColumnView price = issue ? ColumnView::SalePrice : ColumnView::CostPrice;
  // btn_Zdrk4Click also reads partner_sn, ck_sn and u_sn from these rows. They have no column, but
  // the query must return them.
  SetupGridColumns(cxGrid41View, {{"src_no", "单据号", 130},
                                  {"doc_date", "开单日期", 90},
                                  {"due", issue ? "应收金额" : "应付金额", 90, ColumnKind::Money, false, false, price},
                                  {"paid", issue ? "实收金额" : "实付金额", 90, ColumnKind::Money, false, false, price},
                                  {"ck_name", "仓库名称", 90},
                                  {"partner_name", issue ? "客户商名称" : "供应商名称", 150},
                                  {"u_name", "经办人", 70},
                                  {"a_name", "操作员", 70},
                                  {"checker", "审核人", 70},
                                  {"check_date", "审核日期", 90},
                                  {"note", "备注", 150}});
  ShowRowCountFooter(cxGrid41View, QStringLiteral("src_no"));
  lay->addWidget(cxGrid41View, 1);
  lay->addWidget(new QLabel(QStringLiteral("单据的详细信息："), page));
  cxGrid42View = new TDataGrid(page);
  SetupGridColumns(cxGrid42View, {{"src_no", "单据号", 130},
                                  {"g_sn", "商品编号", 90},
                                  {"g_name", "商品名称", 150},
                                  {"dw_name", "单位", 50},
                                  {"gg_name", "规格型号", 80},
                                  {"color_name", "颜色", 60},
                                  {"done_qty", issue ? "出库数量" : "入库数量", 80, ColumnKind::Qty},
                                  {"src_qty", issue ? "销售数量" : "进货数量", 80, ColumnKind::Qty},
                                  {"dsl", issue ? "待出库数量" : "待入库数量", 80, ColumnKind::Qty},
                                  {"price", "单价", 80, ColumnKind::Money, false, false, price},
                                  {"amount", "总金额", 90, ColumnKind::Money, false, false, price}});
  lay->addWidget(cxGrid42View, 1);
  connect(btnSearch4, &QPushButton::clicked, this, [this] { btnSearch4Click(); });
  connect(tKey4, &QLineEdit::returnPressed, this, [this] { btnSearch4Click(); });
  connect(btnZdrk4, &QPushButton::clicked, this, [this] { btn_Zdrk4Click(); });
  connect(btnQxck, &QPushButton::clicked, this, [this] { btn_QxckClick(); });
  cxGrid41View->onCurrentRowChanged = [this](int) { setSourceLines(); };
}

void TStockMoveWindow::btnSearch4Click() {
  // Dates and key are set; warehouse and goods key keep their defaults, because this tab has no
  // fields for them.
  TStockMoveFilter f;
  f.from = tdate41->dateText();
  f.to = tdate42->dateText();
  f.key = tKey4->text();
  FillGrid(cxGrid41View, Run(AwaitingSourcesSql(side, f)));
  setSourceLines();
}

void TStockMoveWindow::setSourceLines() {
  const int r = cxGrid41View->currentRow();
  if (r < 0) {
    cxGrid42View->clearData();
    return;
  }
  TQuery q;
  // The same query of open source lines for one document, bound to the number in the selected row;
  // an empty list has cleared the lower grid before this point.
  OpenQuery(q, OpenSourceLinesSql(side), {cxGrid41View->value(r, QStringLiteral("src_no"))});
  FillGrid(cxGrid42View, std::move(q));
}

void TStockMoveWindow::btn_Zdrk4Click() {
  const int r = cxGrid41View->currentRow();
  if (r < 0 || !HasRight(side.rightModule, side.rightEnter)) return;
  const QString src = cxGrid41View->value(r, QStringLiteral("src_no")).toString();
  // A refusal for stock must come before the lines are written and before the entry tab's boxes
  // are changed, so that it leaves the draft as it was.
  if (!WholeStockAllowed(side, src)) return;
  jsn->setText(AddUnderNumber(StockMoveDocSpec(side), shownNumber(), dateCg->dateText(), [&](const QString& n) {
    AddWholeSourceDoc(side, TLineScope::Draft(n), src, Session().CurOperatorName);
  }));
  // A key that is not in the box leaves its selection alone. Partner, warehouse and clerk follow
  // the source document, so the header saved later agrees with the lines just taken. Setting them
  // by program also works while updateBottomJe keeps the boxes locked.
  const auto select = [](QComboBox* box, const QString& key) {
    for (int i = 0; i < box->count(); ++i)
      if (ComboItemKey(box, i) == key) box->setCurrentIndex(i);
  };
  select(comPartner, cxGrid41View->value(r, QStringLiteral("partner_sn")).toString());
  select(comCk, cxGrid41View->value(r, QStringLiteral("ck_sn")).toString());
  select(comUser, cxGrid41View->value(r, QStringLiteral("u_sn")).toString());
  tnote->setText(cxGrid41View->value(r, QStringLiteral("note")).toString());
  // Arriving on tab 0 loads nothing by itself, so the lines and the locked state are refreshed by
  // the two calls below.
  cxPage->setCurrentIndex(0);
  openGridViewData();
  updateBottomJe();
}

void TStockMoveWindow::btn_QxckClick() {
  const int r = cxGrid41View->currentRow();
  if (r < 0) return;
  // Asked first, so that a side which does not allow the cancel shows its reason and no
  // confirmation.
  const QString refusal = CancelStockMoveRestRefusal(side);
  if (!refusal.isEmpty()) {
    ShowInfo(refusal);
    return;
  }
  const bool issue = side.direction < 0;
  if (!AskYesNo(issue ? QStringLiteral("您的操作将取消当前未出库的单据，\r\n\r\n未出库的商品数量将不再出库，\r\n\r\n将会自动生成一个新的销售单据\r\n\r\n"
                                       "冲平未出库商品的数量，确认吗？")
                      : QStringLiteral("您的操作将取消当前单据所有未入库的商品，\r\n\r\n未入库的商品数量将不再入库，\r\n\r\n将会自动生成一个新的采购退货单据"
                                       "\r\n\r\n冲平本单据未入库商品的数量，确认吗？")))
    return;
  try {
    CancelStockMoveRest(side, cxGrid41View->value(r, QStringLiteral("src_no")).toString());
  } catch (const WriteRefusal& e) {
    ShowInfo(e.message());
  }
  // The list is read again after success and refusal alike: a document whose rest was cancelled
  // should drop out, and a refused one may have changed since the last search.
  btnSearch4Click();
}

// ---------------------------------------------------------------- right-click menus

void TStockMoveWindow::buildMenus() {
  // The handler runs at each right click, so rights, line count and the panel's state are those of
  // that moment. The entries call the same methods as the buttons, with the same checks.
  cxGridView->onContextMenu = [this](QMenu& m, int) {
    const bool enter = HasRight(side.rightModule, side.rightEnter);
    const bool lines = cxGridView->rowCount() > 0;
    m.addAction(QStringLiteral("新增商品(&V)"), this, [this] { btnAddOldClick(); })->setEnabled(enter);
    m.addAction(QStringLiteral("修改商品(&W)"), this, [this] { btnModiClick(false); })->setEnabled(enter && lines);
    m.addAction(QStringLiteral("删除商品(&X)"), this, [this] { btnDelClick(); })->setEnabled(enter && lines);
    QMenu* prin = m.addMenu(QStringLiteral("打印单据(&Y)"));
    prin->addAction(QStringLiteral("打印单据(&Y)"), this, [this] { printDraft(); });
    prin->addAction(QStringLiteral("预览单据(&Z)"), this, [this] { previewDraft(); });
    prin->menuAction()->setEnabled(lines && !On(Session().NoPrintBeforeSave));
    m.addSeparator();
    // isHidden tells whether the panel itself was hidden, whatever tab is in front. The value is
    // captured, so the action does what its caption said when the menu opened.
    const bool shown = !RzPanel_Tm->isHidden();
    m.addAction(shown ? QStringLiteral("隐藏条码输入面板(&Z)") : QStringLiteral("显示条码输入面板(&Z)"), this,
                [this, shown] { RzPanel_Tm->setVisible(!shown); })
        ->setEnabled(enter);
  };
  cxGrid2View->onContextMenu = [this](QMenu& m, int row) {
    if (row < 0) return;
    // Searches the pending tab, page 1, by caption. item uses the pointer at once, so the captions
    // passed below must be those of buttons on that page.
    const auto button = [this](const QString& text) {
      for (QPushButton* b : cxPage->widget(1)->findChildren<QPushButton*>())
        if (b->text() == text) return b;
      return static_cast<QPushButton*>(nullptr);
    };
    // The entry clicks the button itself, so handler and enabled state are the button's own and
    // the rights set by applyRights hold here too.
    const auto item = [&](const QString& caption, const QString& buttonText) {
      QPushButton* b = button(buttonText);
      m.addAction(caption, b, [b] { b->click(); })->setEnabled(b->isEnabled());
    };
    item(QStringLiteral("单据审核(&W)"), QStringLiteral("单据审核"));
    item(QStringLiteral("查看单据(&X)"), QStringLiteral("查看单据"));
    item(QStringLiteral("删除单据(&Y)"), QStringLiteral("删除单据"));
    item(QStringLiteral("导出Excel表(&E)"), QStringLiteral("导出"));
    item(QStringLiteral("打印(&Z)"), QStringLiteral("打印"));
  };
  cxGrid3View->onContextMenu = [this](QMenu& m, int row) {
    // btnAdd carries both conditions that setShspList worked out, the right of entry and a
    // selected document. Changing and deleting need a line under the pointer as well.
    const bool on = btnAdd->isEnabled();
    m.addAction(QStringLiteral("增加商品(&X)"), this, [this] { btnAddClick(); })->setEnabled(on);
    m.addAction(QStringLiteral("修改商品(&Y)"), this, [this] { btnModiClick(true); })->setEnabled(on && row >= 0);
    m.addAction(QStringLiteral("删除商品 (&Z)"), this, [this] { btnDeleClick(); })->setEnabled(on && row >= 0);
  };
}
