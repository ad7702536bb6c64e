// TF_Khjhgl "客户借货管理": goods lent to customers.
#include "salesext/loanforms.h"
#include "salesext/loanquery.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/prices.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docmenus.h"
#include "document/docpending.h"
#include "document/docpendingtab.h"
#include "document/partnerpanel.h"
#include "forms/formhost.h"
#include "forms/pickers.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "print/printvars.h"
#include "sales/salesentry.h"
#include "sales/saleswidgets.h"

namespace loanforms_detail {

// The first text of each entry is the field name the draft lines query has to deliver. g_sn is
// also read back by btnModiClick to learn which goods the line holds.
QList<TColumnSpec> EntryColumns() {
  return {{"g_sn", "商品编号", 90},
          {"g_name", "商品名称", 180},
          {"dw_name", "单位", 50},
          {"gg_name", "规格型号", 90},
          {"color_name", "颜色", 60},
          {"jh_sl", "数量", 70, ColumnKind::Qty, false, true},
          {"jh_zj", "租金", 70, ColumnKind::Money},
          {"jh_yj", "押金", 80, ColumnKind::Money, false, true},
          {"jh_kmmc", "收款账户", 90}};
}

// Unlike the draft columns these carry the document number and the operator, and leave out the
// colour. btnTab2ModiClick reads g_sn from the current line.
QList<TColumnSpec> PendingLineColumns() {
  return {{"gl_djh", "单据号", 130},
          {"g_sn", "商品编号", 90},
          {"g_name", "商品名称", 170},
          {"dw_name", "单位", 50},
          {"gg_name", "规格型号", 90},
          {"jh_sl", "数量", 70, ColumnKind::Qty, false, true},
          {"jh_zj", "租金", 70, ColumnKind::Money},
          {"jh_yj", "押金", 80, ColumnKind::Money, false, true},
          {"jh_kmmc", "收款账户", 90},
          {"a_name", "操作员", 70}};
}

// jh_rq and jh_note are read back by btn_DateClick to prefill its dialog, so renaming a field here
// or in the query affects that command too.
QList<TColumnSpec> PendingColumns() {
  return {{"gl_djh", "单据号", 130},   {"jh_rq", "借货日期", 90}, {"kh_name", "客户名称", 150},
          {"ck_name", "仓库", 90},     {"u_name", "经办人", 70},  {"a_name", "操作员", 70},
          {"jh_note", "备注", 200}};
}

const QString kAskDeleteLine = QStringLiteral("您确定要删除当前选中的商品吗！");

}  // namespace loanforms_detail

using namespace loanforms_detail;

// =========================================================================== the window

TF_Khjhgl::TF_Khjhgl(QWidget* owner) : TDocWindow(owner) {
  // The constructor only describes the window in d; build(d) further down turns the description
  // into widgets. The command lambdas capture this and run later, when the bound members have been
  // set.
  TDocWindowSpec d = TDocWindowSpec::Named(QStringLiteral("F_Khjhgl"), QStringLiteral("客户借货管理"),
                                           QStringLiteral("客户借货"), QStringLiteral("待审核借货单"));
  TDocEntrySpec& e = d.entry;
  e.title = QStringLiteral("客户借货");
  e.rightCaptions = true;
  e.stretch = {1, 3, 5};
  e.bottomStretch = {3};
  // Row and column numbers start again at 0 for the fields marked bottom, which are laid out apart
  // from the upper ones.
  e.fields = {{.kind = DocField::Customer, .caption = "客户名称：", .row = 0, .col = 0, .bind = Into(tkh), .maxLength = 32},
              {DocField::Warehouse, "出货仓库：", 0, 2, Into(comCk), LinesLock::Locked},
              {DocField::Date, "借货日期：", 0, 4, Into(dateCg)},
              {.kind = DocField::Handler, .caption = "经办人：", .row = 0, .col = 0, .bind = Into(comUser), .bottom = true},
              {.kind = DocField::Note, .caption = "备         注：", .row = 0, .col = 2, .bind = Into(tnote), .maxLength = 100,
               .span = 3, .bottom = true}};
  e.commands = {{"添加商品(F2)", [this] { btnAddOldClick(); }, Qt::Key_F2, Into(btnAddOld)},
                {"修改", [this] { btnModiClick(); }, 0, Into(btnModi), {}, true},
                {"删除", [this] { btnDelClick(); }, 0, Into(btnDel), {}, true}};
  e.prints = {{"打印", "", false, Into(btnPrin)}};
  e.lineColumns = [] { return EntryColumns(); };
  // Draft lines come from the loan query module, and the form kind khjh set next is the same text
  // that the print and preview calls below use.
  e.draftLinesSql = LoanDraftLinesSql();
  e.formKind = QStringLiteral("khjh");
  e.partnerPanel = true;
  e.partnerOptions.searchCaption = QStringLiteral("查询：");

  TPendingTabSpec& p = d.pending;
  p.keyCaption = QStringLiteral("请输入客户/单据号/备注/仓库信息进行查询：");
  p.exitCaption = QStringLiteral("退出");
  p.commandsOwnRow = true;
  p.listColumns = PendingColumns();
  p.lineColumns = PendingLineColumns();
  p.dateField = QStringLiteral("jh_rq");
  p.partnerNameField = QStringLiteral("kh_name");
  p.linesPartnerCaption = QStringLiteral("客户借货明细：");
  // Only the search key narrows the list; the other two arguments are ignored, so the pending
  // loans are not limited by them.
  p.listStatement = [](const QString&, const QString& key, bool) { return PendingLoansStatement(key); };
  p.linesSql = PendingLoanLinesSql();
  p.documentCommands = {
      {"查看单据", [this] { btnChaKan1Click(); }, "查看单据(&Y)", {}, Into(btnChaKan1), true, false, false, 2},
      {"", [this] { btnRCheckClick(); }, "审核单据(&X)", {}, Into(btnRCheck), true, false, false, 1},
      {"删除单据", [this] { deleteSelectedDoc(); }, "删除单据(&Z)", {}, Into(btn_Dele), true, false, false, 3},
      {"审核全部", [this] { btn_CheckClick(); }, "", {}, Into(btn_Check)},
      {"更改日期", [this] { btn_DateClick(); }, "", {}, Into(btn_Date)},
      {"导出", [this] { btn_ExportClick(); }, "", {}, Into(btn_Export)}};
  p.lineCommands = {{"新增商品", [this] { btnAddClick(); }, "", {}, Into(btnAdd), false, false, true},
                    {"修改商品", [this] { btnTab2ModiClick(); }, "", {}, Into(btnTab2Modi)},
                    {"删除商品", [this] { deleteSelectedLine(); }, "", {}, Into(btnDele)}};
  d.extraCaption = QStringLiteral("借货查询");
  // The query page is created when this is called, not in the constructor's own flow, which is why
  // fillLists tests cxTab3 before using it.
  d.extraTab = [this] {
    cxTab3 = new TLoanQueryTab(this);
    // The tab caption follows the document type chosen on the page: index 1 shows returned goods,
    // other choices show loans. The 2 is the zero-based position of this third tab and must change
    // if a page is put before it.
    QObject::connect(cxTab3->comDjlx, &QComboBox::currentIndexChanged, this, [this](int i) {
      pages->setTabText(2, i == 1 ? QStringLiteral("还货查询") : QStringLiteral("借货查询"));
    });
    return cxTab3;
  };
  // Relies on extraTab having created the page first.
  d.extraSearch = [this] { cxTab3->search(); };
  build(d);
  // These members are further names for widgets of the base window, so they are taken after
  // build(d) has run.
  gldjh = numberLabel;
  btnSeleGhs = partnerButton;
  ShowRowCountFooter(cxGridView, QStringLiteral("g_sn"));
  sizedPendingLines_ = true;
  resize(1100, 680);
}

// Refills the choices of the window. How the clerk list is filled depends on the
// BindClerkToCustomer setting.
void TF_Khjhgl::fillLists() {
  const TSessionState& s = Session();
  if (cxTab3) cxTab3->reset();
  if (s.BindClerkToCustomer != QLatin1String("1")) {
    // The shown name is remembered before the refill, so a clerk already chosen survives it. If
    // that name is no longer listed, the first entry is taken, provided there is one.
    const QString shown = comUser->currentText();
    FillClerkCombo(comUser, QStringLiteral("u_xs"), QString());
    if (!comUser->setCurrentName(shown) && comUser->count() > 0) comUser->setCurrentIndex(0);
  } else {
    FillCustomerClerkCombo(comUser, QStringLiteral("u_name"), QStringLiteral("u_sn"), QString());
  }
  FillOperatorWarehouses(comCk);
}

// Passes on the header only. The lines are not part of the input; the number is what ties them to
// the document. Warehouse and clerk travel as both shown text and key.
TSaveResult TF_Khjhgl::saveDocument() {
  const TDocHeaderValues h = header();
  TLoanSaveInput in;
  in.number = h.number;
  in.customerSn = h.partnerSn;
  in.warehouseText = h.warehouseText;
  in.warehouseSn = h.warehouseSn;
  in.clerkText = h.clerkText;
  in.clerkSn = h.clerkSn;
  in.date = h.date;
  in.note = h.note;
  return SaveLoan(in);
}

void TF_Khjhgl::checkDj(const QString& number) { ApproveLoan(number); }

// Target of work on the unsaved draft: the flag false, then number, warehouse and date as they
// stand in the entry tab.
TLoanTarget TF_Khjhgl::entryTarget() const { return {false, shownNumber(), warehouseKey(), date10()}; }

// Target of work on the selected pending document. Its number is empty when nothing is selected,
// which the callers test. ck_sn is not among the shown columns, so the list query has to keep
// delivering it.
TLoanTarget TF_Khjhgl::pendingTarget() const {
  return {true, pending->selectedNumber(), cxGrid2View->currentValue(QStringLiteral("ck_sn")).toString(),
          cxGrid2View->currentValue(QStringLiteral("jh_rq")).toString().left(10)};
}

void TF_Khjhgl::btnAddOldClick() {
  // The picker lists goods and stock of one warehouse, so it cannot open without one.
  if (!warehouseChosen()) return;
  TSessionState& s = Session();
  // DocFormKind is shared session state. It is set for as long as the modal picker runs and
  // cleared afterwards, so later work does not find it still set.
  s.DocFormKind = QStringLiteral("khjh");
  TF_Khjhgl_Add picker(entryTarget(), this);
  RunModal(&picker);
  // Taking over the staged goods can give the draft another number. It has to be shown before the
  // draft lines are refreshed.
  if (picker.number() != shownNumber()) setShownNumber(picker.number());
  s.DocFormKind.clear();
  refreshDraft();
  comUser->setFocus();
}

void TF_Khjhgl::btnModiClick() {
  const qint64 id = CurrentRowId(cxGridView);
  // An id of 0 means that no line is selected.
  if (!id) return;
  TSessionState& s = Session();
  // The edit mode and the picked goods are session values for the time of the dialog; they are
  // cleared once it closes. The dialog itself gets goods, id and target through its constructor.
  s.EditMode = QStringLiteral("khjh");
  s.DocFormKind = QStringLiteral("khjh");
  s.PickedGoodsSn = cxGridView->currentValue(QStringLiteral("g_sn")).toString();
  TF_Khjhgl_Sele dlg(LoanLineMode::ModifyEntry, s.PickedGoodsSn, id, entryTarget(), this);
  RunModal(&dlg);
  s.EditMode.clear();
  s.PickedGoodsSn.clear();
  refreshDraft();
}

void TF_Khjhgl::btnAddClick() {
  const TLoanTarget t = pendingTarget();
  // The list may be older than the table, so the document is looked up again before goods are
  // added to it.
  if (t.number.isEmpty() || !PendingDocStillThere(docSpec(), t.number)) return;
  Session().DocFormKind = QStringLiteral("khjhsh");
  TF_Khjhgl_Add picker(t, this);
  RunModal(&picker);
  // The kind goes back from khjhsh, used for pending documents, to the khjh of the entry tab; then
  // the search runs again so the lists show the added lines.
  Session().DocFormKind = QStringLiteral("khjh");
  btnSearch2Click();
}

// Needs both a selected document and a selected line. Unlike btnModiClick it works on a pending
// document, so it uses the mode ModifyPending and afterwards repeats the search instead of
// refreshing the draft.
void TF_Khjhgl::btnTab2ModiClick() {
  const TLoanTarget t = pendingTarget();
  const qint64 id = pending->selectedLineId();
  if (t.number.isEmpty() || !id) return;
  TSessionState& s = Session();
  s.EditMode = QStringLiteral("khjh_modish");
  s.DocFormKind = QStringLiteral("khjhsh");
  s.PickedGoodsSn = cxGrid3View->currentValue(QStringLiteral("g_sn")).toString();
  TF_Khjhgl_Sele dlg(LoanLineMode::ModifyPending, s.PickedGoodsSn, id, t, this);
  RunModal(&dlg);
  s.DocFormKind = QStringLiteral("khjh");
  s.EditMode.clear();
  s.PickedGoodsSn.clear();
  btnSearch2Click();
}

void TF_Khjhgl::btn_DateClick() {
  const QString no = pending->selectedNumber();
  if (no.isEmpty()) return;
  TSessionState& s = Session();
  // ModiDateKind carries the dialog's answer. It is emptied first so that an old value cannot pass
  // for a confirmation; if it is still empty after the dialog, nothing is changed.
  s.ModiDateKind.clear();
  TF_ModiDate dlg(this);
  dlg.setDocument(no, cxGrid2View->currentValue(QStringLiteral("jh_rq")).toString().left(10),
                  cxGrid2View->currentValue(QStringLiteral("jh_note")).toString());
  RunModal(&dlg);
  if (!s.ModiDateKind.isEmpty()) {
    try {
      RedateLoan(no, dlg.dateCg->dateText(), dlg.tnote->text());
    } catch (const std::exception& e) {
      // Reported, never ignored: the document keeps its date and number.
      ShowInfo(ExceptionText(e));
    }
    // Runs after a failed change of date as well, because the exception has been caught by then.
    redrawEntryNumber();
  }
  s.ModiDateKind.clear();
}

void TF_Khjhgl::btnChaKan1Click() {
  const QString no = pending->selectedNumber();
  if (no.isEmpty()) return;
  // Errors from the preview are shown as a message here, so they do not leave the click handler.
  try {
    PreviewStoredDoc(QStringLiteral("khjh"), no, QStringLiteral("khjh"), QStringLiteral("khjh"), this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void TF_Khjhgl::btn_ExportClick() {
  // With no rows shown there is nothing to export, and the command ends without a message.
  if (pending->list->shownRows().empty()) return;
  ExportShownList(cxGrid2View);
}

// Prints the draft from the values now in the entry tab rather than from a saved document. The
// lines are found through the shown number.
void TF_Khjhgl::prepareDraftPrint(TReport& report) {
  const TDocHeaderValues h = header();
  TPrintVars v;
  v.set(QStringLiteral("djName"), QStringLiteral("'借货'"));
  SetCompanyPrintVars(v);
  // Text values are handed to the report as quoted literals: the date 2024-03-05 goes in as
  // '2024-03-05'.
  const auto quoted = [](const QString& t) { return QLatin1Char('\'') + t + QLatin1Char('\''); };
  v.set(QStringLiteral("ckName"), quoted(h.warehouseText));
  v.set(QStringLiteral("jhDate"), quoted(h.date));
  v.set(QStringLiteral("Note"), quoted(h.note.trimmed()));
  v.set(QStringLiteral("uName"), quoted(h.clerkText));
  v.set(QStringLiteral("khName"), quoted(h.partnerText.trimmed()));
  TQuery k;
  // The header holds just the customer's number and name, so contact, telephone and address are
  // read from the customer table.
  OpenQuery(k, QStringLiteral("select kh_lxr, kh_tele, kh_address from tzb_khxx where kh_sn=?"), {h.partnerSn});
  v.set(QStringLiteral("khLxr"), quoted(k.text(QStringLiteral("kh_lxr"))));
  v.set(QStringLiteral("khTele"), quoted(k.text(QStringLiteral("kh_tele"))));
  v.set(QStringLiteral("khAddress"), quoted(k.text(QStringLiteral("kh_address"))));
  LoadDraftReport(report, QStringLiteral("khjh"), shownNumber(), QStringLiteral("khjh"), v);
}

// ============================================================================ the picker

TF_Khjhgl_Add::TF_Khjhgl_Add(const TLoanTarget& target, QWidget* owner)
    : TGoodsPicker(QStringLiteral("增加借货商品"), target.warehouseSn, nullptr, owner), target_(target) {
  setObjectName(QStringLiteral("TF_Khjhgl_Add"));
  resize(1000, 640);
  tkey->setPlaceholderText(QStringLiteral("可以输入商品编号、商品名称、名称简码进行查询"));
  DropUnsafeTyping(tkey);
  // textEdited fires for typing only, so text set by the program does not start a search.
  connect(tkey, &QLineEdit::textEdited, this, [this] { btnSearchClick(); });
  // The button belongs to the base picker and is recognised by its caption. If that caption
  // changes there, this loop finds nothing and the button keeps the base text.
  for (QPushButton* b : findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("选择")) b->setText(QStringLiteral("加入所选商品"));
  SetupGridColumns(gridGoods, {{"g_sn", "商品编号", 90},
                               {"g_name", "商品名称", 180},
                               {"dw_name", "单位", 50},
                               {"gg_name", "规格", 90},
                               {"color_name", "颜色", 60},
                               {"kc_sl", "库存", 80, ColumnKind::Qty}});
  // The staging table's fields are reused for loans: ts_tax holds the rent, ts_taxdj the deposit
  // and t_zp the account. The field names therefore say little about the content here.
  SetupGridColumns(gridStaged, {{"g_name", "商品名称", 180},
                                {"dw_name", "单位", 50},
                                {"gg_name", "规格型号", 90},
                                {"color_name", "颜色", 60},
                                {"ts_sl", "数量", 70, ColumnKind::Qty, false, true},
                                {"ts_tax", "租金", 70, ColumnKind::Money, false, true},
                                {"ts_taxdj", "押金", 80, ColumnKind::Money, false, true},
                                {"t_zp", "账户", 90}});
  ShowRowCountFooter(gridStaged, QStringLiteral("g_name"));
  classes = AddPickerClassPage(this, [this] { reloadGoods(); });
  // The query is built anew on each call, so it follows the class chosen at that moment. The
  // warehouse stays the one of the target.
  listGoodsByClass(classes, [this](TQuery& q) {
    const TQueryStatement st =
        LoanPickableGoods(target_.warehouseSn, classes.classPage(), classes.classSn(), QStringLiteral("g_sn"), false);
    OpenQuery(q, st.sql, st.params);
  });
  matchGoodsOn({QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("g_sn"), QStringLiteral("gg_name")});
  loadStaged = [this] {
    TQuery q;
    OpenQuery(q, StagedLoanLinesSql(), {Session().CurOperatorName});
    FillGrid(gridStaged, std::move(q), -1);
  };
  // Counting and removing use the same limits, operator name and w_key, so one operator's staged
  // lines in another session are not touched. coalesce lets a row without a key compare as an
  // empty text. Keep both conditions alike.
  ownStaging.count = [] {
    return int(QueryNumber(QStringLiteral("select count(*) from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey()"), {Session().CurOperatorName}));
  };
  ownStaging.remove = [](qint64 id) {
    ExecSql(QStringLiteral("delete from tzb_tempspxf where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"), {id, Session().CurOperatorName});
  };
  ownStaging.clear = [] { ClearOperatorTemp(); };
  // A new line has no row yet, so the dialog gets id 0. The staged list is reloaded afterwards,
  // whether or not a line was added.
  onPick = [this](const QString& goods) {
    TSessionState& s = Session();
    s.EditMode = QStringLiteral("khjh_add");
    s.PickedGoodsSn = goods;
    TF_Khjhgl_Sele dlg(LoanLineMode::Add, goods, 0, target_, this);
    RunModal(&dlg);
    s.EditMode.clear();
    s.PickedGoodsSn.clear();
    reloadStaged();
  };
  onEditStaged = [this](qint64 id) {
    TSessionState& s = Session();
    s.EditMode = QStringLiteral("khjh_modi");
    // g_sn is not a visible column of the staged grid, yet it is read here, so the staged lines
    // query has to keep it.
    s.PickedGoodsSn = gridStaged->currentValue(QStringLiteral("g_sn")).toString();
    TF_Khjhgl_Sele dlg(LoanLineMode::ModifyStaged, s.PickedGoodsSn, id, target_, this);
    RunModal(&dlg);
    s.EditMode.clear();
    s.PickedGoodsSn.clear();
  };
  // The list passed in is ignored; the staged rows are taken over by the called functions. A
  // pending document keeps its number. For a draft the returned number goes into target_, and
  // btnAddOldClick later compares the picker's number with the shown one.
  onTransfer = [this](const QList<TStagedGoods>&) {
    if (target_.pending)
      TakeStagedLoanLinesPending(target_.number);
    else
      target_.number = TakeStagedLoanLines(target_.number, target_.date);
  };
  askDelete = kAskDeleteLine;
  askTakeStaged = QStringLiteral("所选商品还未保存，是否保存？");
  gridStaged->onDeleteKey = [this](int) {
    btnDelClick();
    return true;
  };
  placeSelectionBeside(488);
}

// ======================================================================= the line dialog

TF_Khjhgl_Sele::TF_Khjhgl_Sele(LoanLineMode mode, const QString& goods, qint64 id, const TLoanTarget& target,
                               QWidget* owner)
    : QDialog(owner), mode_(mode), goods_(goods), id_(id), target_(target) {
  // One dialog serves four cases: adding a staged line and changing a staged, a draft or a pending
  // one. The mode decides the start values here and the write in btnOKClick.
  setObjectName(QStringLiteral("TF_Khjhgl_Sele"));
  setWindowTitle(QStringLiteral("商品信息(商品借货)"));
  ApplyFormFont(this);
  auto* lay = new QVBoxLayout(this);
  auto* info = new QGridLayout;
  facts = AddGoodsFacts(this, info,
                        {{QStringLiteral("商品编号："), GoodsFact::Sn},     {QStringLiteral("商品名称："), GoodsFact::Name},
                         {QStringLiteral("规格型号："), GoodsFact::Model},  {QStringLiteral("单位："), GoodsFact::Unit},
                         {QStringLiteral("颜色："), GoodsFact::Colour},     {QStringLiteral("生产厂商："), GoodsFact::Maker},
                         {QStringLiteral("备注："), GoodsFact::Remark},     {QStringLiteral("当前库存："), GoodsFact::Stock}},
                        2);
  lay->addWidget(new QLabel(QStringLiteral("商品信息"), this));
  lay->addLayout(info);
  auto* form = new QFormLayout;
  tsl = new TCurrencyEdit(this);
  tzj = new TCurrencyEdit(this);
  tyj = new TCurrencyEdit(this);
  comYhzh = new TKeyedComboBox(this);
  form->addRow(QStringLiteral("数量："), tsl);
  auto* rent = new QHBoxLayout;
  rent->addWidget(tzj, 1);
  rent->addWidget(new QLabel(QStringLiteral("单位数量的租金"), this));
  form->addRow(QStringLiteral("每天租金："), rent);
  form->addRow(QStringLiteral("借货押金："), tyj);
  form->addRow(QStringLiteral("收款账户："), comYhzh);
  lay->addLayout(form);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnOK = MakeButton(QStringLiteral("确定(F5)"), this);
  btnCancel = MakeButton(QStringLiteral("退出(Esc)"), this);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  lay->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });

  // The accounts must be loaded before the start values are read, because the first account in the
  // list is passed to LoanLineStart as the default.
  FillLookupCombo(comYhzh, QStringLiteral("tzb_yhzh"), QStringLiteral("yh_name"), QString(), QStringLiteral("id"),
                  QStringLiteral("yh_sn"));
  TGoodsFactTexts t = ReadGoodsFacts(goods_);
  // The stock shown is that of the target's warehouse, set separately from the other facts about
  // the goods.
  t.stock = GetStockQty(target_.warehouseSn, goods_);
  ShowGoodsFacts(facts, t);
  const TLoanLineValues v = LoanLineStart(mode_, id_, comYhzh->count() > 0 ? comYhzh->itemText(0) : QString());
  tsl->setValue(v.qty);
  tzj->setValue(v.rent);
  tyj->setValue(v.deposit);
  // If the line's account is no longer in the list, the first one is selected. Pressing OK would
  // then store that account.
  if (!comYhzh->setCurrentName(v.account) && comYhzh->count() > 0) comYhzh->setCurrentIndex(0);
  tsl->setFocus();
}

// Gathers the inputs into one write request. A refusal or an exception is shown and leaves the
// dialog open with its values, so the dialog is accepted only after the write has gone through.
void TF_Khjhgl_Sele::btnOKClick() {
  TLoanLineWrite w;
  w.mode = mode_;
  w.id = id_;
  w.goods = goods_;
  w.warehouseSn = target_.warehouseSn;
  w.date = target_.date;
  w.pendingNumber = target_.number;
  // Filled by position: quantity, rent, deposit, account. The order has to match TLoanLineValues,
  // which the constructor reads by name.
  w.v = {tsl->value(), tzj->value(), tyj->value(), comYhzh->currentText()};
  try {
    const QString refusal = WriteLoanLine(w);
    if (!refusal.isEmpty()) {
      ShowInfo(refusal);
      tsl->setFocus();
      return;
    }
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
    return;
  }
  accept();
}

// Enter moves to the next field and is kept from QDialog, which would otherwise press the default
// button and could save a half-filled line. Other keys go on to QDialog, so Esc still closes the
// dialog.
void TF_Khjhgl_Sele::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) {
    btnOKClick();
    return;
  }
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    focusNextChild();
    return;
  }
  QDialog::keyPressEvent(e);
}

void RegisterLoanForms() {
  // Registers a factory under the form's name; the window is created when the factory is called,
  // with the given widget as its owner.
  RegisterForm(QStringLiteral("TF_Khjhgl"), [](QWidget* o) -> QDialog* { return new TF_Khjhgl(o); });
}
