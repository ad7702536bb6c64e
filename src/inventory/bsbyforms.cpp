// TF_Bsby "商品报损/报溢": the stock document window described for losses and overflows.
#include "inventory/bsbyforms.h"

#include "document/goodsfacts.h"
#include "base/datamodule.h"
#include "base/formats.h"
#include "base/lookups.h"
#include "base/prices.h"
#include "document/docnumber.h"
#include "base/session.h"
#include "document/docquery.h"
#include "document/partnerpanel.h"
#include "document/staging.h"
#include "forms/formhost.h"
#include "inventory/stockquery.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "print/printlines.h"
#include "print/printvars.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {


QString KindWord(bool overflow) { return overflow ? QStringLiteral("报溢") : QStringLiteral("报损"); }
QString KindTitle(bool overflow) { return overflow ? QStringLiteral("商品报溢") : QStringLiteral("商品报损"); }

// The lines of a document (draft or saved): price, quantity, amount and the line note.
QList<TColumnSpec> BsbyLineColumns(bool entry) {
  // The same fields serve drafts and saved documents in a different order: entry shows unit,
  // specification and colour before the price, the saved view puts the goods class there and moves
  // those three behind the amount.
  QList<TColumnSpec> c = {{"g_sn", "商品编号", 90}, {"g_name", "商品名称", 180}};
  if (entry)
    c << TColumnSpec{"dw_name", "单位", 50} << TColumnSpec{"gg_name", "规格型号", 90} << TColumnSpec{"color_name", "颜色", 60};
  else
    c << TColumnSpec{"gc_name", "商品类别", 90};
  c << TColumnSpec{"dj", "单价", 80, ColumnKind::Money} << TColumnSpec{"sl", "数量", 80, ColumnKind::Qty, false, true}
    << TColumnSpec{"zje", "总金额", 90, ColumnKind::Money, false, true};
  if (!entry)
    c << TColumnSpec{"dw_name", "单位", 50} << TColumnSpec{"gg_name", "规格型号", 90} << TColumnSpec{"color_name", "颜色", 60};
  c << TColumnSpec{"dnote", "备注", 160};
  return c;
}

// Only the captions depend on the kind; the field names are the same for losses and overflows, so
// code that looks up a column by field works for both.
QList<TColumnSpec> BsbyDocumentColumns(bool overflow) {
  return {{"gl_djh", (overflow ? "报溢单号" : "报损单号"), 130}, {"rq", (overflow ? "报溢日期" : "报损日期"), 90},   {"ck_name", "仓库名称", 100}, {"checker", "审核人", 70},
          {"chkrq", "审核日期", 90},   {"u_name", "经办人", 70}, {"a_name", "操作员", 70},     {"dnote", "备注", 180}};
}

QList<TColumnSpec> BsbySummaryColumns(bool overflow) {
  return {{"g_sn", "商品编号", 100},
          {"g_name", "商品名称", 200},
          {"sl", (overflow ? "报溢数量" : "报损数量"), 90, ColumnKind::Qty, false, true},
          {"dw_name", "单位", 50},
          {"gg_name", "规格型号", 90},
          {"color_name", "颜色", 60},
          {"g_bz", "备注", 160}};
}

QList<TColumnSpec> BsbyGoodsRowColumns(bool overflow) {
  // There is no goods name column, because this grid lists the rows of one goods item, whose name
  // is given by goodsRowsCaption.
  return {{"gl_djh", (overflow ? "报溢单号" : "报损单号"), 130},
          {"rq", (overflow ? "报溢日期" : "报损日期"), 90},
          {"g_sn", "商品编号", 90},
          {"dj", "单价", 70, ColumnKind::Money},
          {"sl", (overflow ? "报溢数量" : "报损数量"), 70, ColumnKind::Qty, false, true},
          {"zje", "总金额", 80, ColumnKind::Money, false, true},
          {"ck_name", "仓库名称", 90},
          {"checker", "审核人", 60},
          {"chkrq", "审核日期", 80},
          {"u_name", "经办人", 60},
          {"a_name", "操作员", 60},
          {"dnote", "备注", 120}};
}

QList<TColumnSpec> BsbyDetailColumns(bool overflow) {
  return {{"rq", (overflow ? "报溢日期" : "报损日期"), 90},
          {"gl_djh", (overflow ? "报溢单号" : "报损单号"), 130},
          {"a_name", "操作员", 60},
          {"g_sn", "商品编号", 90},
          {"g_name", "商品名称", 150},
          {"gg_name", "规格型号", 80},
          {"sl", (overflow ? "报溢数量" : "报损数量"), 70, ColumnKind::Qty, false, true},
          {"dj", "单价", 70, ColumnKind::Money},
          {"zje", "总金额", 80, ColumnKind::Money, false, true},
          {"ck_name", "仓库名称", 90},
          {"u_name", "经办人", 60},
          {"checker", "审核人", 60},
          {"chkrq", "审核日期", 80},
          {"dnote", "备注", 120}};
}

// Builds the description that the base window is made from, and as a side effect creates comDjlx
// and LabelTitle on w. It is made once, so whatever depends on the chosen kind is a lambda that
// asks w when it is called instead of a value fixed now.
TStockDocDesc DescribeBsby(TF_Bsby* w) {
  TStockDocDesc d;
  d.spec = &LossDocSpec();
  d.objectName = QStringLiteral("F_Bsby");
  d.caption = QStringLiteral("商品报损/报溢");
  d.entryTab = QStringLiteral("报损/报溢");
  d.pendingTab = QStringLiteral("报损/报溢审核");
  d.queryTab = QStringLiteral("报损/报溢查询");
  d.pendingNote = QStringLiteral(
      "说明：\n“待审核”的报损报溢单只有变成“已审核”状态后，\n才能使库存量、账务等信息发生变化。“已审核”状态\n"
      "的单据不允许再修改，“待审核”的允许修改。");
  // The constructor finds this label by its exact text to fill LabelRq. If the caption is changed
  // here alone, the label no longer switches to the overflow wording.
  d.dateCaption = QStringLiteral("报损日期：");
  d.warehouseCaption = QStringLiteral("仓库名称：");
  d.formKind = QStringLiteral("bsby");
  d.pendingFormKind = QStringLiteral("bsby_sh");
  d.lineColumns = [] { return BsbyLineColumns(true); };
  d.pendingColumns = [] {
    return QList<TColumnSpec>{{"gl_djh", "单据号", 130},   {"rq", "开单日期", 90},   {"djlx", "单据类型", 80},
                              {"ck_name", "仓库名称", 100}, {"u_name", "经办人", 80}, {"a_name", "操作员", 80},
                              {"dnote", "备注", 200}};
  };
  d.pendingLineColumns = [] { return BsbyLineColumns(false); };
  d.draftLinesSqlOf = [w] { return LossDraftLinesSql(w->overflow()); };
  // The kind comes from the document number, not from the entry tab's selection, since a pending
  // document may be of the other kind.
  d.pendingLinesSqlOf = [](const QString& n) { return LossLinesSql(IsOverflowNumber(n)); };
  d.pendingDateField = QStringLiteral("rq");
  d.pendingNoteField = QStringLiteral("dnote");
  d.pendingList = [](const QString& key) { return PendingLossOverflowStatement(key); };
  // The change-date dialog's note is not taken: the document keeps its own.
  d.redate = [](const QString& n, const QString& date, const QString&) { return RedatePendingLossOverflow(n, date); };
  w->comDjlx = new QComboBox(w);
  w->comDjlx->addItems({QStringLiteral("商品报损"), QStringLiteral("商品报溢")});
  w->LabelTitle = new QLabel(QStringLiteral("商品报损"), w);
  w->LabelTitle->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold; color: #0000a0;"));
  TDocField type{DocField::Widget, QStringLiteral("单据类型："), 0, 4, {}, LinesLock::Locked};
  type.widget = w->comDjlx;
  TDocField title{DocField::Widget, QString(), 0, 6};
  title.widget = w->LabelTitle;
  d.extraFields = {type, title};
  d.barcode = false;
  d.pendingPrintNeedsCostRight = false;
  d.listPrintVars = [w](TPrintVars& v, const QString& list) {
    static const QStringList lists = {QStringLiteral("djb"), QStringLiteral("hzb"), QStringLiteral("mxb")};
    static const QStringList names = {QStringLiteral("单据表"), QStringLiteral("汇总表"), QStringLiteral("明细表")};
    const int i = int(lists.indexOf(list));
    // An unknown list name gives index -1 and leaves bTitle alone. With overflow queried, "hzb"
    // gives "商品报溢汇总表".
    if (i >= 0) v.set(QStringLiteral("bTitle"), KindTitle(w->queryFilter().overflow) + names[i]);
  };
  TDocQuerySpec& q = d.query;
  // The grids start with the loss captions, the first entry of comType; setQueryColumns replaces
  // them when the kind changes.
  q.documentColumns = BsbyDocumentColumns(false);
  q.summaryColumns = BsbySummaryColumns(false);
  q.detailColumns = BsbyDetailColumns(false);
  q.documentLineColumns = BsbyLineColumns(false);
  q.goodsRowColumns = BsbyGoodsRowColumns(false);
  // Filter and keyword are read when the statement is asked for, so each search uses the current
  // state of the controls.
  q.statementOf = [w](int view) { return LossQueryStatement(view, w->queryFilter(), w->queryKey()); };
  q.documentLinesOf = [w](const TDataGrid* g, int row) {
    // The lines are looked up by the kind being queried, so the grid row must belong to the
    // current comType; comTypeChange searches again at once to keep the two in step.
    return TQueryStatement{LossLinesSql(w->queryFilter().overflow), {g->value(row, QStringLiteral("gl_djh"))}};
  };
  q.documentLinesCaption = [](const TDataGrid* g, int row) { return g->value(row, QStringLiteral("gl_djh")).toString(); };
  q.goodsRowsOf = [w](const TDataGrid* g, int row) {
    return LossGoodsRowsStatement(w->queryFilter(), w->queryKey(), g->value(row, QStringLiteral("g_sn")).toString());
  };
  q.goodsRowsCaption = [](const TDataGrid* g, int row) { return g->value(row, QStringLiteral("g_name")).toString(); };
  d.listTemplate = QStringLiteral("bsby");
  return d;
}

}  // namespace

// ---------------------------------------------------------------- the window

TF_Bsby::TF_Bsby(QWidget* owner) : TStockDocWindow(owner) {
  // Must come first: it creates the entry controls, pages and the query tab that the rest of the
  // constructor uses.
  build(DescribeBsby(this));
  for (QLabel* l : findChildren<QLabel*>())
    if (l->text() == QStringLiteral("报损日期：")) LabelRq = l;
  // Connected after build(), so changes of the box during building do not reset the date or reload
  // the draft.
  connect(comDjlx, &QComboBox::currentIndexChanged, this, [this] { comDjlxChange(); });

  // The query tab: the kind queried and the keyword beside the dates.
  comType = new QComboBox(query);
  comType->addItems({QStringLiteral("商品报损"), QStringLiteral("商品报溢")});
  query->topBar->insertWidget(0, comType);
  // Also inserted at position 0, which pushes the box to position 1, so the label ends up to its
  // left.
  query->topBar->insertWidget(0, new QLabel(QStringLiteral("单据类型："), query));
  query->tkey->show();
  query->tkey->setMinimumWidth(100);
  DropUnsafeTyping(query->tkey);
  for (QLabel* l : query->findChildren<QLabel*>())
    if (l->text() == QStringLiteral("关键字：")) {
      l->setText(QStringLiteral("单号或单据备注："));
      l->show();
      // The label is the context object, so the connection ends with it. View 0 lists documents
      // and its keyword is described as the document note; the other views speak of the goods
      // note.
      connect(query->views, &QTabWidget::currentChanged, l, [l](int view) {
        l->setText(view == 0 ? QStringLiteral("单号或单据备注：") : QStringLiteral("单号或商品备注："));
      });
    }
  connect(query->tkey, &QLineEdit::returnPressed, this, [this] { searchQuery(); });
  connect(comType, &QComboBox::currentIndexChanged, this, [this] { comTypeChange(); });
  // The advanced query's keys last until the query tab is entered again.
  connect(pages, &QTabWidget::currentChanged, this, [this](int i) { lastPage_ = i; });
}

// Item 1 is the overflow, after the order of addItems in DescribeBsby. The null test answers
// "loss" while the box does not exist yet.
bool TF_Bsby::overflow() const { return comDjlx && comDjlx->currentIndex() == 1; }

// Chooses the specification by the number itself; a number that LossOverflowSpecOf does not
// recognise falls back to that of the window.
const TDocSpec& TF_Bsby::specOf(const QString& number) const {
  const TDocSpec* s = LossOverflowSpecOf(number);
  return s ? *s : docSpec();
}

// A snapshot of the entry header. The picker and line dialog work on this copy, so later changes
// in the header do not reach them.
TLossContext TF_Bsby::entryContext() const {
  TLossContext c;
  c.overflow = overflow();
  c.number = shownNumber();
  c.warehouse = comCk->currentKey();
  c.date = dateCg->dateText();
  return c;
}

TLossFilter TF_Bsby::queryFilter() const {
  // Starts from the keys of the advanced query and then overwrites kind and dates from the visible
  // controls, which therefore take precedence.
  TLossFilter f = keys_;
  // comType is created only after build(), hence the null test; until then the filter stands for
  // losses.
  f.overflow = comType && comType->currentIndex() == 1;
  f.from = query->dateFrom->date();
  f.to = query->dateTo->date();
  return f;
}

QString TF_Bsby::queryKey() const { return query->tkey->text(); }

void TF_Bsby::showKind() {
  const bool o = overflow();
  LabelTitle->setText(KindTitle(o));
  // LabelRq is found only after build() has returned, so a call made before that must do without
  // it.
  if (LabelRq) LabelRq->setText(o ? QStringLiteral("报溢日期：") : QStringLiteral("报损日期："));
}

void TF_Bsby::fillLists() {
  TStockDocWindow::fillLists();
  // Every new document starts as a loss.
  const QSignalBlocker block(comDjlx);
  // With signals blocked comDjlxChange does not run, which would also set the date to today, ask
  // for a number and reload the draft. The title and date caption are therefore updated by hand.
  comDjlx->setCurrentIndex(0);
  showKind();
}

// Puts the entry back to a loss after a save. Only the selection and its captions change here;
// date, number and lines are not touched.
void TF_Bsby::savedDocument(const TSaveResult&) {
  const QSignalBlocker block(comDjlx);
  comDjlx->setCurrentIndex(0);
  showKind();
}

void TF_Bsby::comDjlxChange() {
  // Drafts of the other type stay in their table and show again when it is chosen.
  showKind();
  const QDate today = QDate::currentDate();
  // acceptedDate_ is set before the number is asked for, because EntryDocNo takes the date as an
  // argument.
  acceptedDate_ = today.toString(QStringLiteral("yyyy-MM-dd"));
  dateCg->setDate(today);
  setShownNumber(EntryDocNo(docSpec(), acceptedDate_, shownNumber()));
  // Comes last: the draft lines are selected by overflow(), and the number and date shown must
  // already belong to the new kind.
  refreshDraft();
}

TSaveResult TF_Bsby::saveDocument() {
  TLossOverflowInput in;
  in.overflow = overflow();
  in.number = shownNumber();
  in.date = dateCg->dateText();
  in.warehouseSn = comCk->currentKey();
  in.warehouseText = comCk->currentText();
  in.clerkSn = comUser->currentKey();
  in.clerkText = comUser->currentText();
  in.note = tnote->text();
  return SaveLossOverflow(in);
}

void TF_Bsby::addGoods(bool pending, const QString& number) {
  // A pending document supplies its own stored context; the entry header may show another kind,
  // warehouse or date.
  const TLossContext c = pending ? PendingLossContext(number) : entryContext();
  TF_Bsby_Add picker(c, this);
  RunModal(&picker);
  // The picker may hand back another number than it was given, and the entry must go on under that
  // one. A pending document keeps its number.
  if (!pending) setShownNumber(picker.number());
}

void TF_Bsby::editLine(bool pending, const QString& number, qint64 lineId) {
  // The goods argument stays empty, because an existing line is identified by lineId.
  RunLossLineDialog(this, pending ? LossLineMode::Pending : LossLineMode::Entry,
                    pending ? PendingLossContext(number) : entryContext(), {}, lineId);
}

void TF_Bsby::prepareDraftPrint(TReport& report) {
  const bool o = overflow();
  // Operators without the right to see cost prices get the separate template "bsby2".
  LoadReportTemplate(report, Session().CanSeeCostPrice ? QStringLiteral("bsby") : QStringLiteral("bsby2"));
  const TPrintSql lines = BuildPrintLinesSql(shownNumber(), o ? QStringLiteral("BY") : QStringLiteral("BS"));
  // The lines go into the data module's shared print query, so whatever an earlier print left in
  // it is replaced before the report is bound.
  OpenQuery(F_DataModule->Q_GoodsPrin, lines.sql, lines.params);
  TPrintVars v;
  SetCompanyPrintVars(v, false);
  // The title is the kind's title plus "单", so an overflow prints as "商品报溢单".
  v.set(QStringLiteral("title"), KindTitle(o) + QStringLiteral("单"));
  v.set(QStringLiteral("jhDate"), dateCg->dateText());
  v.set(QStringLiteral("aName"), Session().CurOperatorName);
  v.set(QStringLiteral("ckName"), comCk->currentText());
  v.set(QStringLiteral("uName"), comUser->currentText());
  v.set(QStringLiteral("dNote"), tnote->text().trimmed());
  ApplyPrintVars(report, v);
  BindPrintQuery(report);
}

void TF_Bsby::prepareSavedPrint(TReport& report, const QString& number) {
  // Taken from the number, since the document printed need not be of the kind selected on the
  // entry tab.
  const bool o = IsOverflowNumber(number);
  LoadReportTemplate(report, Session().CanSeeCostPrice ? QStringLiteral("bsby") : QStringLiteral("bsby2"));
  PrepareStoredDocPrint(report, number, o ? QStringLiteral("spby") : QStringLiteral("spbs"),
                        o ? QStringLiteral("BY") : QStringLiteral("BS"));
}

// The columns are switched before the search, so the new rows appear under captions of their own
// kind.
void TF_Bsby::comTypeChange() {
  setQueryColumns();
  searchQuery();
}

// Sets up the query grids for the current kind. Footers and price visibility belong to the
// columns, so both are applied again after the columns have been set up.
void TF_Bsby::setQueryColumns() {
  const bool o = queryFilter().overflow;
  SetupGridColumns(query->gridDocuments, BsbyDocumentColumns(o));
  SetupGridColumns(query->gridSummary, BsbySummaryColumns(o));
  SetupGridColumns(query->gridDetails, BsbyDetailColumns(o));
  // The goods row grid may be missing, so it is tested before each use.
  if (query->gridGoodsRows) SetupGridColumns(query->gridGoodsRows, BsbyGoodsRowColumns(o));
  ShowRowCountFooter(query->gridDocuments, QStringLiteral("gl_djh"));
  ShowRowCountFooter(query->gridSummary, QStringLiteral("g_sn"));
  ShowRowCountFooter(query->gridDetails, QStringLiteral("gl_djh"));
  if (query->gridGoodsRows) ShowRowCountFooter(query->gridGoodsRows, QStringLiteral("gl_djh"));
  applyPriceColumns();
}

// Asks for warehouse, clerk and stocktaking keys and returns true only when the operator
// confirmed. After a cancel keys_ stays unchanged and the dialog object is kept for the next call;
// after a confirmation it is destroyed.
bool TF_Bsby::advancedQuery() {
  TSessionState& s = Session();
  if (!cx_) cx_ = std::make_unique<TF_Bsby_Cx>(this);
  cx_->setKind(queryFilter().overflow);
  // Cleared beforehand, so that a "1" left by another dialog is not taken for a confirmation.
  s.DialogResult.clear();
  RunModal(cx_.get());
  if (s.DialogResult != QLatin1String("1")) return false;
  s.DialogResult.clear();
  // The choices are read from the dialog's controls, so this must happen before cx_.reset().
  cx_->fillFilter(keys_);
  cx_.reset();
  return true;
}

// Resets the advanced keys once per visit to the query tab, index 2. On entry lastPage_ still
// holds the page left, say 0, so the keys are reset and 2 is stored; further calls return at once.
// This needs the call to come before the constructor's currentChanged slot has stored 2. Both
// paths return false.
bool TF_Bsby::clearQueryKeys() {
  // Only entering the query tab forgets the keys; a new view or document keeps them.
  if (pages->currentIndex() != 2 || lastPage_ == 2) return false;
  lastPage_ = 2;
  keys_.warehouse = keys_.clerk = QStringLiteral("-1");
  keys_.stocktaking = QStringLiteral("0");
  return false;
}

// Shows or hides unit price and amount by the operator's cost price right. The document and
// summary grids are left out because their column sets contain neither field. Setting up columns
// anew loses this state, so it must be called again afterwards.
void TF_Bsby::applyPriceColumns() {
  const bool cost = Session().CanSeeCostPrice;
  for (TDataGrid* g : {cxGridView, cxGrid3View, query->gridDocLines, query->gridGoodsRows, query->gridDetails}) {
    if (!g) continue;
    for (const char* f : {"dj", "zje"})
      if (TGridColumn* c = g->columnByField(QString::fromLatin1(f))) c->setVisible(cost);
  }
}

// ---------------------------------------------------------------- the line dialog

bool RunLossLineDialog(QWidget* owner, LossLineMode mode, const TLossContext& c, const QString& goods, qint64 rowId) {
  // Indexed by the numeric value of LossLineMode, so the order must follow the enumerators; a mode
  // added there needs an entry here.
  static const char* const kModes[] = {"bsby", "bsby_sh", "bsby_add", "bsby_modi"};
  // Shared by the two callbacks below: build loads the line into it and write saves it. Each
  // lambda holds its own pointer to the one object, which thus lives as long as either of them.
  auto v = std::make_shared<TLossLineValues>();
  TStockLineKind k;
  k.objectName = QStringLiteral("F_Bsby_Sele");
  k.title = QStringLiteral("商品信息(") + KindTitle(c.overflow) + QStringLiteral(")");
  k.editMode = QString::fromLatin1(kModes[int(mode)]);
  k.goods = goods;
  k.build = [mode, c, goods, rowId, v](TStockLineDialog& d, QVBoxLayout* lay) {
    *v = LossLineStart(mode, c, goods, rowId);
    auto* form = new QGridLayout;
    d.facts = AddGoodsFacts(&d, form, kGoodsFactsPadded, 2);
    // Uses v->goods rather than the goods argument, which callers leave empty when they edit an
    // existing line.
    TGoodsFactTexts t = ReadGoodsFacts(v->goods);
    // The stock shown is that of the context's warehouse, so it fits the document and not a total
    // over several warehouses.
    t.stock = GetStockQty(c.warehouse, v->goods);
    ShowGoodsFacts(d.facts, t);
    d.tsl = new TCurrencyEdit(&d);
    FormatQtyEdit(*d.tsl);
    d.tsl->setValue(v->qty);
    d.tsl->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    d.tnote = new QLineEdit(v->note, &d);
    d.tnote->setMaxLength(64);
    DropUnsafeTyping(d.tnote);
    const int r0 = 4;  // below the facts, two to a row
    form->addWidget(new QLabel(QStringLiteral("数量："), &d), r0, 0);
    form->addWidget(d.tsl, r0, 1);
    form->addWidget(new QLabel(QStringLiteral("备注："), &d), r0 + 1, 0);
    form->addWidget(d.tnote, r0 + 1, 1, 1, 3);
    lay->addLayout(form);
  };
  // Only quantity and note are taken from the dialog; the other values go back as LossLineStart
  // loaded them.
  k.write = [mode, c, v](TStockLineDialog& d) {
    v->qty = d.tsl->value();
    v->note = d.tnote->text();
    return SaveLossLine(mode, c, *v);
  };
  return RunStockLineDialog(owner, k);
}

// ---------------------------------------------------------------- the picker

TF_Bsby_Add::TF_Bsby_Add(const TLossContext& c, QWidget* owner)
    : TStockGoodsPicker(QStringLiteral("增加商品(") + KindTitle(c.overflow) + QStringLiteral(")"), c.warehouse, owner),
      ctx_(c) {
  setObjectName(QStringLiteral("F_Bsby_Add"));
  resize(1200, 680);
  tkey->setPlaceholderText(QStringLiteral("可以输入商品编号、商品名称、名称简码进行查询"));
  DropUnsafeTyping(tkey);
  // When the operator's setting makes Enter start the search, filtering on each keystroke is
  // switched off.
  filterWhileTyping = !IsTrueText(Session().EnterStartsSearch);
  // The label belongs to the base picker and is found by the start of its text; if that wording
  // changes, the caption simply stays as it is.
  for (QLabel* l : findChildren<QLabel*>())
    if (l->text().startsWith(QStringLiteral("已选择的商品"))) l->setText(QStringLiteral("所选商品"));
  auto* hint = new QLabel(QStringLiteral("请输入商品编号或名称查询商品,双击列表可以直接选择商品"), this);
  hint->setStyleSheet(QStringLiteral("color: #0000a0"));
  options->addWidget(hint);
  addPickButtons(btnSele, btnModi);

  SetupGridColumns(gridGoods, {{"g_sn", "商品编号", 100},
                               {"g_name", "商品名称", 200},
                               {"dw_name", "单位", 50},
                               {"gg_name", "规格型号", 100},
                               {"color_name", "颜色", 60},
                               {"kc_sl", "库存", 80, ColumnKind::Qty}});
  ShowGoodsCountFooter(gridGoods, QStringLiteral("g_sn"), QStringLiteral("商品数："));
  SetupGridColumns(gridStaged, {{"g_name", "商品名称", 200},
                                {"dw_name", "单位", 50},
                                {"gg_name", "规格型号", 100},
                                {"color_name", "颜色", 60},
                                {"ts_sl", "数量", 80, ColumnKind::Qty, false, true},
                                {"ts_note", "备注", 120}});
  // Counts staged rows in the footer, so three lines read "商品数：3" whatever their quantities.
  gridStaged->columnByField(QStringLiteral("g_name"))->summary().setKind(SummaryKind::Count);
  gridStaged->columnByField(QStringLiteral("g_name"))->summary().setPrefix(QStringLiteral("商品数："));
  askDelete = QStringLiteral("您确定要删除当前选中的商品吗！");
  askTakeStaged = QStringLiteral("所选商品还未保存，是否保存？");

  page_ = AddPickerClassPage(this, [this] { reloadGoods(); });
  cxPage = page_.tabs;
  DBTreeView = page_.tree;
  listGoodsByClass(page_, [this](TQuery& q) {
    // The parameters follow the placeholders of the statement: warehouse first, then the class,
    // and that only on the class page. The same classPage() answer must choose both the SQL and
    // the list.
    QVariantList p{ctx_.warehouse};
    if (page_.classPage()) p << page_.classSn();
    OpenQuery(q, LossPickerGoodsSql(page_.classPage()), p);
  });
  matchGoodsOn({QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("g_sn"), QStringLiteral("gg_name"), QStringLiteral("g_sptm")});
  onPickRows = [this](const std::vector<int>& rows) {
    if (rows.empty()) return;
    // Only the first picked row is used, since the dialog asks quantity and note for one item.
    // Focus then returns to the search box for the next one.
    RunLossLineDialog(this, LossLineMode::StagedAdd, ctx_, gridGoods->value(rows.front(), QStringLiteral("g_sn")).toString(), 0);
    tkey->setFocus();
  };
  listStagedBy(LossStagingSql());
  onEditStaged = [this](qint64 id) {
    RunLossLineDialog(this, LossLineMode::StagedModi, ctx_, {}, id);
    tkey->setFocus();
  };
  // Taking over the staged lines uses ctx_, the context the picker was opened with, so they go to
  // that document and warehouse.
  transferBy([this] { return TakeLossStaging(ctx_); }, ctx_.number);
  placeSelectionBeside(488);
}

// Stages one piece with an empty note, without the line dialog. A negative row means that no row
// was hit. The staged grid does not see the direct write, so it is reloaded by hand.
void TF_Bsby_Add::quickAdd(int row) {
  if (row < 0) return;
  StageLossGoods(gridGoods->value(row, QStringLiteral("g_sn")).toString(), 1, QString());
  reloadStaged();
}

// ---------------------------------------------------------------- advanced query

TF_Bsby_Cx::TF_Bsby_Cx(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Bsby_Cx"));
  auto* lay = new QVBoxLayout(this);
  auto* form = new QGridLayout;
  lCk = new QLabel(this);
  comCk = new TKeyedComboBox(this);
  comUser = new TKeyedComboBox(this);
  chkPd = new QCheckBox(this);
  form->addWidget(lCk, 0, 0);
  form->addWidget(comCk, 0, 1);
  form->addWidget(new QLabel(QStringLiteral("经 办 人："), this), 1, 0);
  form->addWidget(comUser, 1, 1);
  form->addWidget(chkPd, 2, 1);
  lay->addLayout(form);
  AddDialogButtons(this, lay, QStringLiteral("确定(F5)"), QStringLiteral("退出(Esc)"), [this] { btnOKClick(); });
  // Sets texts on lCk and chkPd, so it must follow their creation.
  setKind(false);
  resize(340, 170);
}

// Called before each showing, because one dialog object can serve both kinds. For overflows the
// title becomes "库存报溢查询" and the label "报溢仓库：".
void TF_Bsby_Cx::setKind(bool overflow) {
  const QString w = KindWord(overflow);
  setWindowTitle(QStringLiteral("库存") + w + QStringLiteral("查询"));
  lCk->setText(w + QStringLiteral("仓库："));
  chkPd->setText(QStringLiteral("只查询盘点") + w + QStringLiteral("商品"));
}

// Refills both lists and selects their first entries, so a warehouse or clerk chosen in an earlier
// showing does not carry over.
void TF_Bsby_Cx::FormActivate() {
  ApplyFormFont(this);
  FillComboItems(comCk, StockWarehouseItems(true, true));
  comCk->setCurrentIndex(0);
  FillClerkCombo(comUser, QStringLiteral("u_kc"), QStringLiteral("所有经办人"));
  comUser->setCurrentIndex(0);
}

void TF_Bsby_Cx::btnOKClick() {
  // The "1" is what advancedQuery tests after the dialog has closed. Leaving with Esc does not
  // come through here, so the result stays cleared.
  Session().DialogResult = QStringLiteral("1");
  accept();
}

void TF_Bsby_Cx::fillFilter(TLossFilter& f) const {
  f.warehouse = comCk->currentKey();
  f.clerk = comUser->currentKey();
  // "0" is also the value clearQueryKeys sets, so an unticked box equals a filter that was reset.
  f.stocktaking = chkPd->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

void TF_Bsby_Cx::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for instance when a minimised window is
  // restored; they must not reset the choices being made.
  if (!e->spontaneous()) FormActivate();
}

void TF_Bsby_Cx::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) return btnOKClick();
  QDialog::keyPressEvent(e);
}

void RegisterLossOverflowForms() {
  // Only the main window is registered; it creates the picker and the advanced query dialog
  // itself.
  RegisterForm(QStringLiteral("TF_Bsby"), [](QWidget* owner) -> QDialog* { return new TF_Bsby(owner); });
}
