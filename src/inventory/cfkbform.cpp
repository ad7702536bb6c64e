// TF_Cfkb "商品拆分捆绑保存".
#include "inventory/cfkbform.h"

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "document/docmenus.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "document/docpendinglist.h"
#include "document/docpendingtab.h"
#include "document/docwidgets.h"
#include "document/partnerpanel.h"
#include "forms/datemenu.h"
#include "forms/formhost.h"
#include "forms/pickers.h"
#include "inventory/cfkbdialogs.h"
#include "inventory/stockquery.h"
#include "ledger/stockpost.h"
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
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QRegularExpression>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Lets an operator split one stocked goods into several or bundle several into one, then find,
// approve, redate and print the resulting documents. Both directions share one entry widget and
// one set of tab builders, told apart by a bundle flag. An entry collects its lines in a draft
// kept under its number and the operator; the next step checks the input and writes a preview, and
// the save runs only while that preview is shown. The window around the entries asks about drafts
// left behind before it restarts an entry tab or closes. Some session fields carry the current
// form kind and goods to the pickers, so they are set before a dialog and reset after it.
const char* const kCfkbNoRight = "您没有权限进行商品拆分、捆绑操作！";

// Spliced into captions so that one layout serves both directions: the word plus "日期：" reads 捆绑日期
// or 拆分日期.
QString CfkbWord(bool bundle) { return bundle ? QStringLiteral("捆绑") : QStringLiteral("拆分"); }

// Shows data from the goods table, so the format is plain text: with automatic detection a name
// containing a tag would be drawn as markup. The minimum width keeps an empty value from
// collapsing its cell.
QLabel* CfkbLabel(QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setTextFormat(Qt::PlainText);
  l->setMinimumWidth(60);
  return l;
}

// The warehouse column is the opposite side of the header's warehouse: bundle lines leave one
// while the header goods arrives, split lines arrive in one while the header goods leaves. Price
// and amount carry the cost view, the quantity does not.
QList<TColumnSpec> CfkbDraftColumns(bool bundle) {
  return {{"g_sn", "商品编号", 100},
          {"g_name", (bundle ? "被捆绑的商品名称" : "拆分成商品的名称"), 200},
          {"dw_name", "单位", 50},
          {"gg_name", "规格型号", 100},
          {"color_name", "颜色", 60},
          {"dj", (bundle ? "捆绑单价" : "拆分单价"), 80, ColumnKind::Money, false, false, ColumnView::CostPrice},
          {"sl", (bundle ? "捆绑数量" : "拆分数量"), 80, ColumnKind::Qty, false, true},
          {"zje", "总金额", 90, ColumnKind::Money, false, true, ColumnView::CostPrice},
          {"ck_name", (bundle ? "出库仓库" : "入库仓库"), 100}};
}

// Outgoing and incoming figures have columns of their own because the preview shows both sides of
// the operation in one grid, next to the stock before and after it.
QList<TColumnSpec> CfkbPreviewColumns(bool bundle) {
  return {{"g_sn", "商品编号", 100},
          {"g_name", "商品名称", 180},
          {"tmp_cksl", "出库数量", 80, ColumnKind::Qty, false, true},
          {"tmp_ckje", "出库金额", 90, ColumnKind::Money, false, true, ColumnView::CostPrice},
          {"tmp_rksl", "入库数量", 80, ColumnKind::Qty, false, true},
          {"tmp_rkje", "入库金额", 90, ColumnKind::Money, false, true, ColumnView::CostPrice},
          {"tmp_currkc", "当前库存数量", 100, ColumnKind::Qty},
          {"tmp_kc", (bundle ? "捆绑后库存数量" : "拆分后库存数量"), 110, ColumnKind::Qty}};
}

// Serves the pending and the query tabs alike. applyRights() hides costs by the field names dj and
// zje, so a cost column under another name would not be covered there.
QList<TColumnSpec> CfkbDocLineColumns(bool bundle) {
  return {{"g_sn", "商品编号", 100},
          {"g_name", "商品名称", 180},
          {"dj", "单价", 80, ColumnKind::Money, false, false, ColumnView::CostPrice},
          {"sl", "数量", 80, ColumnKind::Qty, false, true},
          {"zje", "总金额", 90, ColumnKind::Money, false, true, ColumnView::CostPrice},
          {"dw_name", "单位", 50},
          {"gg_name", "规格型号", 90},
          {"color_name", "颜色", 60},
          {"ck_name", (bundle ? "出库仓库" : "入库仓库"), 100}};
}

// The header warehouse is where the bundled goods arrives or the split goods leaves, the reverse
// of the line columns. The flag approved changes the number caption and, for a split, adds two
// columns.
QList<TColumnSpec> CfkbListColumns(bool bundle, bool approved) {
  const QString w = CfkbWord(bundle);
  QList<TColumnSpec> c = {{"gl_djh", (approved ? (bundle ? "捆绑单号" : "拆分单号") : "单据号"), 130},
                          {"rq", (bundle ? "捆绑日期" : "拆分日期"), 90},
                          {"ck_name", (bundle ? "入库仓库" : "出库仓库"), 100},
                          {"g_sn", "商品编号", 100},
                          {"g_name", "商品名称", 160},
                          {"cbj", "成本价", 80, ColumnKind::Money, false, false, ColumnView::CostPrice},
                          {"sl", "数量", 70, ColumnKind::Qty, false, true},
                          {"zje", "总金额", 90, ColumnKind::Money, false, true, ColumnView::CostPrice}};
  // Approver and approval date appear only in the list of approved splits; pending lists and the
  // bundle list go without them.
  if (approved && !bundle) c << TColumnSpec{"checker", "审核人", 70} << TColumnSpec{"chkrq", "审核日期", 90};
  c << TColumnSpec{"u_name", "经办人", 70} << TColumnSpec{"a_name", "操作员", 70} << TColumnSpec{"dnote", "备注", 120};
  return c;
}

}  // namespace

// ================================================================ entry tab

TCfkbEntry::TCfkbEntry(bool isBundle, QWidget* parent) : QWidget(parent), bundle(isBundle) {
  // The draft is this entry's alone: no other entry window draws its number.
  ShowsDraftNumber(this, [this] { return number_; });
  const QString w = CfkbWord(bundle);
  auto* lay = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  titleLabel = new QLabel(QStringLiteral("商品") + w, this);
  titleLabel->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold; color: #0000a0;"));
  top->addWidget(titleLabel);
  auto* explain = new QLabel(bundle ? QStringLiteral("商品捆绑是把库存中已有的几种商品捆绑成其他某种商品!")
                                    : QStringLiteral("商品拆分是把库存中已有的某种商品拆分成其他几种商品!"),
                             this);
  explain->setStyleSheet(QStringLiteral("color: #0000c0"));
  top->addWidget(explain, 1);
  top->addWidget(new QLabel(QStringLiteral("单号："), this));
  gldjh = CfkbLabel(this);
  gldjh->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  top->addWidget(gldjh);
  lay->addLayout(top);

  auto* head = new QGridLayout;
  comCk = new TKeyedComboBox(this);
  date = new TDateEdit(QDate::currentDate(), this);
  date->setMinimumWidth(110);
  tsp = new QLineEdit(this);
  tsp->setMaxLength(32);
  // Read-only because input() and context() hand on goods_, not this text: a typed code would
  // change the display and leave goods_ as it was.
  tsp->setReadOnly(true);
  btnGoodsSele = MakeButton(QStringLiteral("…"), this);
  btnGoodsSele->setFixedWidth(28);
  tsl = new TCurrencyEdit(this);
  FormatQtyEdit(*tsl);
  chkMb = new QCheckBox(QStringLiteral("该单据作为模板"), this);
  head->addWidget(new QLabel(bundle ? QStringLiteral("入库仓库：") : QStringLiteral("出库仓库："), this), 0, 0);
  head->addWidget(comCk, 0, 1);
  head->addWidget(new QLabel(w + QStringLiteral("日期："), this), 0, 2);
  head->addWidget(date, 0, 3);
  head->addWidget(new QLabel(bundle ? QStringLiteral("捆绑成的商品：") : QStringLiteral("被拆商品编号："), this), 0, 4);
  auto* goodsBox = new QHBoxLayout;
  goodsBox->setSpacing(0);
  goodsBox->addWidget(tsp, 1);
  goodsBox->addWidget(btnGoodsSele);
  head->addLayout(goodsBox, 0, 5);
  head->addWidget(new QLabel(w + QStringLiteral("数量："), this), 0, 6);
  head->addWidget(tsl, 0, 7);
  head->addWidget(chkMb, 0, 8);
  head->setColumnStretch(1, 1);
  head->setColumnStretch(5, 1);
  lay->addLayout(head);

  auto* info = new QGroupBox(bundle ? QStringLiteral("捆绑成的商品信息") : QStringLiteral("被拆分的商品信息"), this);
  auto* ig = new QGridLayout(info);
  g_name = CfkbLabel(info);
  gg_name = CfkbLabel(info);
  dw_name = CfkbLabel(info);
  color_name = CfkbLabel(info);
  kc_sl = CfkbLabel(info);
  kc_cbj = CfkbLabel(info);
  zje = CfkbLabel(info);
  // The two cost captions are kept as members, unlike the other captions, because init() hides
  // them together with their values.
  costCaption = new QLabel(QStringLiteral("成本价："), info);
  zjeCaption = new QLabel(w + QStringLiteral("总额："), info);
  const QList<QPair<QLabel*, QLabel*>> cells = {
      {new QLabel(bundle ? QStringLiteral("捆绑成的商品：") : QStringLiteral("被拆商品名称："), info), g_name},
      {new QLabel(QStringLiteral("规格型号："), info), gg_name},
      {new QLabel(QStringLiteral("单位："), info), dw_name},
      {new QLabel(QStringLiteral("颜色："), info), color_name},
      {new QLabel(QStringLiteral("当前库存："), info), kc_sl},
      {costCaption, kc_cbj},
      {zjeCaption, zje}};
  int col = 0;
  // Caption and value take turns along one row, so the seven pairs fill columns 0 to 13. Column 1,
  // the goods name, is the one that stretches.
  for (const auto& [caption, value] : cells) {
    ig->addWidget(caption, 0, col++);
    ig->addWidget(value, 0, col++);
  }
  ig->setColumnStretch(1, 2);
  lay->addWidget(info);

  // Step 2: the lines.
  step2 = new QWidget(this);
  auto* s2 = new QVBoxLayout(step2);
  s2->setContentsMargins(0, 0, 0, 0);
  auto* linesBox = new QGroupBox(bundle ? QStringLiteral("捆绑的商品") : QStringLiteral("拆分成的商品"), step2);
  auto* lb = new QVBoxLayout(linesBox);
  auto* cmds = new QHBoxLayout;
  btnAdd = MakeButton(QStringLiteral("新增商品(F2)"), linesBox);
  btnImport = MakeButton(QStringLiteral("从模板导入"), linesBox);
  btnModi = MakeButton(QStringLiteral("修改"), linesBox);
  btnDel = MakeButton(QStringLiteral("删除"), linesBox);
  btnPrin = MakeButton(QStringLiteral("打印"), linesBox);
  auto* printMenu = new QMenu(btnPrin);
  // Printing a draft straight to the printer is not offered: the preview prints.
  printMenu->addAction(QStringLiteral("预览单据(&Z)"), this, [this] { btnPrinClick(); });
  // With a menu set, a click opens the menu instead of printing, so the preview hangs on the menu
  // action and the button has no click handler.
  btnPrin->setMenu(printMenu);
  for (QPushButton* b : {btnAdd, btnImport, btnModi, btnDel, btnPrin}) cmds->addWidget(b);
  cmds->addStretch(1);
  lb->addLayout(cmds);
  lines = new TDataGrid(linesBox);
  SetupGridColumns(lines, CfkbDraftColumns(bundle));
  ShowRowCountFooter(lines, QStringLiteral("g_sn"));
  lb->addWidget(lines, 1);
  s2->addWidget(linesBox, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(new QLabel(QStringLiteral("经办人："), step2));
  comUser = new TKeyedComboBox(step2);
  bottom->addWidget(comUser);
  bottom->addWidget(new QLabel(QStringLiteral("备 注："), step2));
  tnote = new QLineEdit(step2);
  tnote->setMaxLength(100);
  DropUnsafeTyping(tnote);
  bottom->addWidget(tnote, 1);
  btnNext = MakeButton(QStringLiteral("下一步(&N)"), step2);
  btnExit2 = MakeButton(QStringLiteral("取消(Esc)"), step2);
  bottom->addWidget(btnNext);
  bottom->addWidget(btnExit2);
  s2->addLayout(bottom);
  lay->addWidget(step2, 1);

  // Step 3: the result preview.
  step3 = new QWidget(this);
  auto* s3 = new QVBoxLayout(step3);
  s3->setContentsMargins(0, 0, 0, 0);
  auto* resultBox = new QGroupBox(w + QStringLiteral("结果"), step3);
  auto* rb = new QVBoxLayout(resultBox);
  preview = new TDataGrid(resultBox);
  SetupGridColumns(preview, CfkbPreviewColumns(bundle));
  ShowRowCountFooter(preview, QStringLiteral("g_sn"));
  rb->addWidget(preview, 1);
  auto* hint1 = new QLabel(QStringLiteral("在确定拆分结果没有错误后，点击“确定”按钮完成") + w + QStringLiteral("。"), resultBox);
  auto* hint2 = new QLabel(QStringLiteral("仓库金额与入库金额不相符时，差价将写入营业费用--") + w +
                               QStringLiteral("差价中，可在营业情况表中查询。"),
                           resultBox);
  hint2->setStyleSheet(QStringLiteral("color: #c00000"));
  rb->addWidget(hint1);
  rb->addWidget(hint2);
  s3->addWidget(resultBox, 1);
  auto* b3 = new QHBoxLayout;
  b3->addStretch(1);
  btnPrev = MakeButton(QStringLiteral("上一步(&P)"), step3);
  btnOk3 = MakeButton(QStringLiteral("确定(F5)"), step3);
  btnExit3 = MakeButton(QStringLiteral("取消(Esc)"), step3);
  for (QPushButton* b : {btnPrev, btnOk3, btnExit3}) b3->addWidget(b);
  s3->addLayout(b3);
  lay->addWidget(step3, 1);
  step3->hide();

  // The goods panel floats over the tab.
  RzPanel_Goods = new QFrame(this);
  RzPanel_Goods->setFrameShape(QFrame::Box);
  // The panel lies over other widgets of the tab; without a filled background they would show
  // through it.
  RzPanel_Goods->setAutoFillBackground(true);
  auto* gp = new QVBoxLayout(RzPanel_Goods);
  auto* gt = new QHBoxLayout;
  gt->addWidget(new QLabel(QStringLiteral("查找商品："), RzPanel_Goods));
  tGoods = new QLineEdit(RzPanel_Goods);
  DropUnsafeTyping(tGoods);
  gt->addWidget(tGoods, 1);
  btnOk = MakeButton(QStringLiteral("确定(F5)"), RzPanel_Goods);
  btnExit = MakeButton(QStringLiteral("退出(Esc)"), RzPanel_Goods);
  gt->addWidget(btnOk);
  gt->addWidget(btnExit);
  gp->addLayout(gt);
  cxGridGoodsView = new TDataGrid(RzPanel_Goods);
  SetupGridColumns(cxGridGoodsView, {{"g_sn", "商品编号", 100},
                                     {"g_name", "商品名称", 200},
                                     {"dw_name", "单位", 50},
                                     {"gg_name", "规格型号", 100},
                                     {"color_name", "颜色", 60},
                                     {"kc_sl", "库存数量", 80, ColumnKind::Qty}});
  gp->addWidget(cxGridGoodsView, 1);
  // The panel belongs to no layout, so nothing sizes it by itself: placeGoodsPanel() must set its
  // geometry before it is shown.
  RzPanel_Goods->hide();

  connect(btnGoodsSele, &QPushButton::clicked, this, [this] { btnGoodsSeleClick(); });
  connect(tGoods, &QLineEdit::textChanged, this, [this] { goodsFilter(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnExit, &QPushButton::clicked, this, [this] { hideGoodsPanel(); });
  cxGridGoodsView->onDoubleClick = [this](int) { btnOkClick(); };
  // Sorting a column reads the list again in that order (the statement takes known columns only).
  connect(cxGridGoodsView->header(), &QHeaderView::sectionClicked, this, [this](int section) {
    if (section < 0 || section >= cxGridGoodsView->columnCount()) return;
    const QString field = cxGridGoodsView->column(section).fieldName();
    // The direction is worked out before sortField_ is overwritten, since it compares with the
    // previous column. A first click on a new column sorts ascending, a second on the same column
    // descending, a third ascending again.
    sortDesc_ = sortField_ == field && !sortDesc_;
    sortField_ = field;
    loadGoodsPanel();
  });
  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
  connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
  connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
  lines->onDoubleClick = [this](int) { btnModiClick(); };
  connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
  connect(btnPrev, &QPushButton::clicked, this, [this] { btnPrevClick(); });
  connect(btnOk3, &QPushButton::clicked, this, [this] { btnOkSaveClick(); });
  for (QPushButton* b : {btnExit2, btnExit3})
    connect(b, &QPushButton::clicked, this, [this] {
      // The owner window sets this callback to its reject(), so both cancel buttons pass through
      // the question about drafts. Without an owner that sets it, they do nothing.
      if (closeWindow) closeWindow();
    });
  // The combo and the quantity also signal when code sets them, not only when the operator does.
  // That is why their handlers return at once while initialising_ is set.
  connect(comCk, &QComboBox::currentIndexChanged, this, [this] { warehouseChanged(); });
  connect(tsl, &QLineEdit::textChanged, this, [this] { quantityChanged(); });
  // Waits for the end of editing rather than each change, so a half-typed date does not draw a
  // document number.
  connect(date, &QDateEdit::editingFinished, this, [this] { dateChanged(); });
}

// The same right that guards deleting a pending document and changing its lines in the pending
// tabs.
bool TCfkbEntry::entryAllowed() const { return HasRight(QStringLiteral("kcgl"), 5); }

// Built anew for every dialog, because the number, the date and the header goods can all change
// between two openings.
TSplitBundleContext TCfkbEntry::context() const {
  TSplitBundleContext c;
  c.bundle = bundle;
  c.number = number_;
  c.date = date->dateText();
  c.headerGoods = goods_;
  return c;
}

// Gathers the header as it stands on screen. It is called once for the check and preview and again
// for the save, so the fields must not change in between; lockHeader() sees to that for warehouse,
// quantity, date and goods.
TSplitBundleInput TCfkbEntry::input() const {
  TSplitBundleInput in;
  in.bundle = bundle;
  in.number = number_;
  in.date = date->dateText();
  in.warehouseSn = comCk->currentKey();
  in.warehouseText = comCk->currentText();
  in.goods = goods_;
  // The cost is read back from the label, so kc_cbj must hold a plain number as text. An empty
  // label gives 0, and so would a text with group separators such as 1,234.50. The total in zje is
  // not read back.
  in.cost = kc_cbj->text().toDouble();
  in.qty = tsl->value();
  in.clerkSn = comUser->currentKey();
  in.clerkText = comUser->currentText();
  in.note = tnote->text();
  in.asTemplate = chkMb->isChecked();
  return in;
}

// Returns the tab to an empty step 2: today's date, a number for it, the first clerk and
// warehouse, no goods and a quantity of 1. Draft lines already stored under the resulting number
// are shown, not deleted; discardDraft() is the one that removes them.
void TCfkbEntry::init() {
  // Holds back the change handlers while the fields are half reset. Otherwise refilling the
  // warehouse combo would look up stock for the previous goods, which tsp still holds at that
  // point.
  initialising_ = true;
  goods_.clear();
  hideGoodsPanel();
  tGoods->clear();
  step3->hide();
  step2->show();
  const QDate today = QDate::currentDate();
  date->setDate(today);
  // Set before the number is drawn, since the number is asked for this date. dateChanged() later
  // passes the same field on as the last accepted date.
  acceptedDate_ = date->dateText();
  number_ = EntryDocNo(SplitBundleSpec(bundle), acceptedDate_, number_);
  gldjh->setText(number_);
  FillClerkCombo(comUser, QStringLiteral("u_kc"), QString());
  comUser->setCurrentIndex(comUser->count() > 0 ? 0 : -1);
  tnote->clear();
  FillComboItems(comCk, StockWarehouseItems(false, true));
  // With no warehouse at all the selection is -1; picking goods and adding lines both test for an
  // empty key and stop with a message.
  comCk->setCurrentIndex(comCk->count() > 0 ? 0 : -1);
  tsp->clear();
  clearGoodsInfo();
  tsl->setValue(1);
  chkMb->setChecked(false);
  // Comes after the quantity is set: for a bundle the chain showLines(), setButtons(), setKbdZje()
  // computes the cost from that quantity and the lines.
  showLines();
  lockHeader(false);
  // The cost labels are hidden, not emptied: input() still needs the cost from kc_cbj when the
  // operator may not see it.
  const bool cost = Session().CanSeeCostPrice;
  for (QWidget* wdg : {static_cast<QWidget*>(costCaption), static_cast<QWidget*>(kc_cbj),
                       static_cast<QWidget*>(zjeCaption), static_cast<QWidget*>(zje)})
    wdg->setVisible(cost);
  SetupGridColumns(lines, CfkbDraftColumns(bundle));
  ShowRowCountFooter(lines, QStringLiteral("g_sn"));
  SetupGridColumns(preview, CfkbPreviewColumns(bundle));
  ShowRowCountFooter(preview, QStringLiteral("g_sn"));
  showLines();
  initialising_ = false;
}

// Only stored lines make a draft. A header filled in without any line is dropped on closing
// without a question.
bool TCfkbEntry::hasDraft() const { return DraftLineCount(SplitBundleSpec(bundle), number_) > 0; }

void TCfkbEntry::discardDraft() { DiscardSplitBundleDraft(bundle, number_); }

// Runs both steps in one go for the "save?" question. If the check or the preview fails, the save
// is not tried and the lines stay. It passes through the preview even when step 3 is already
// shown, so that is rewritten from the current fields.
bool TCfkbEntry::saveFromQuestion() {
  if (!entryAllowed()) {
    ShowInfo(QString::fromUtf8(kCfkbNoRight));
    return false;
  }
  return btnNextClick() && btnOkSaveClick();
}

// For a number changed from outside, as when redating a pending document has taken the one shown
// here. The grid is read again because the lines are looked up by number.
void TCfkbEntry::setNumber(const QString& number) {
  number_ = number;
  gldjh->setText(number);
  showLines();
}

// Reads the draft by number and operator, so number_ must be current before the call. The selected
// row's id is taken before the grid is refilled, which lets the selection survive a reload.
void TCfkbEntry::showLines() {
  TQuery q;
  OpenQuery(q, SplitBundleDraftLinesSql(bundle), {number_, Session().CurOperatorName});
  FillGrid(lines, std::move(q), CurrentRowId(lines));
  setButtons();
}

// Derives the buttons from the row count, the shown step and the entry right, so it must run after
// the grid is filled. showLines() calls it on each reload.
void TCfkbEntry::setButtons() {
  const bool has = lines->rowCount() > 0;
  btnModi->setVisible(has);
  btnDel->setVisible(has);
  btnPrin->setVisible(has && !IsTrueText(Session().NoPrintBeforeSave));
  btnNext->setEnabled(has && entryAllowed());
  btnGoodsSele->setEnabled(!step3Shown() && entryAllowed());
  // A bundle's cost depends on its lines, so every added, changed or deleted line arrives here to
  // refresh it. A split's cost comes from stock and is untouched by its lines.
  if (bundle) setKbdZje();
}

// Empties the labels only. goods_ and tsp are separate, and a caller that drops the goods must
// reset those itself.
void TCfkbEntry::clearGoodsInfo() {
  for (QLabel* l : {g_name, gg_name, dw_name, color_name, kc_sl, kc_cbj, zje}) l->clear();
}

// Fills the code and the descriptive fields but neither stock nor cost, because split and bundle
// find those in different ways. Callers set them right after.
void TCfkbEntry::showGoodsInfo(const QString& goods, const QString& name, const QString& gg, const QString& dw,
                               const QString& color) {
  goods_ = goods;
  tsp->setText(goods);
  g_name->setText(name);
  gg_name->setText(gg);
  dw_name->setText(dw);
  color_name->setText(color);
}

// These fields stay on screen during step 3. Locking them keeps the save on the warehouse,
// quantity, date and goods for which the preview was made.
void TCfkbEntry::lockHeader(bool locked) {
  for (QWidget* wdg : {static_cast<QWidget*>(comCk), static_cast<QWidget*>(tsl), static_cast<QWidget*>(date),
                       static_cast<QWidget*>(btnGoodsSele)})
    wdg->setEnabled(!locked);
  // Must follow the loop, which would otherwise enable the goods button for an operator without
  // the entry right.
  btnGoodsSele->setEnabled(!locked && entryAllowed());
}

// ---- goods panel

void TCfkbEntry::btnGoodsSeleClick() {
  // The split's goods list is read for one warehouse, and the bundle's stock figure is looked up
  // in one, so neither can go on without a key.
  if (comCk->currentKey().isEmpty()) {
    ShowInfo(QStringLiteral("请添加仓库信息！"));
    return;
  }
  tGoods->clear();
  loadGoodsPanel();
  placeGoodsPanel();
  RzPanel_Goods->show();
  RzPanel_Goods->raise();
  tGoods->setFocus();
}

// The parameters must match the statement's placeholders in order: a split takes the warehouse and
// then the number, a bundle only the number.
void TCfkbEntry::loadGoodsPanel() {
  QVariantList p;
  if (!bundle) p << comCk->currentKey();
  p << number_;
  TQuery q;
  OpenQuery(q, SplitBundleHeaderGoodsSql(bundle, sortField_, sortDesc_), p);
  FillGrid(cxGridGoodsView, std::move(q));
  // A click on a column header also ends up here, so the typed search is applied again to the rows
  // just read.
  goodsFilter();
}

// Matches the typed text anywhere in the name, g_jm or the code, ignoring case: "ab" becomes "AB"
// and finds the code "xab01". g_jm is searched although the panel has no column for it.
void TCfkbEntry::goodsFilter() {
  const QString t = tGoods->text().trimmed().toUpper();
  if (t.isEmpty()) {
    cxGridGoodsView->setFilter({});
    return;
  }
  // The text is captured by value because the grid keeps the filter after this function has
  // returned.
  cxGridGoodsView->setFilter([this, t](int row) {
    for (const char* f : {"g_name", "g_jm", "g_sn"})
      if (cxGridGoodsView->value(row, QString::fromLatin1(f)).toString().toUpper().contains(t)) return true;
    return false;
  });
}

// Takes the selected row as header goods. A split gets stock and cost from that row, which was
// read for the chosen warehouse; a bundle looks up its stock separately and gets its cost from the
// draft lines. Without a selected row the panel stays open.
void TCfkbEntry::btnOkClick() {
  const int row = cxGridGoodsView->currentRow();
  if (row < 0) return;
  const auto v = [&](const char* f) { return cxGridGoodsView->value(row, QString::fromLatin1(f)).toString(); };
  showGoodsInfo(v("g_sn"), v("g_name"), v("gg_name"), v("dw_name"), v("color_name"));
  if (!bundle) {
    const double cost = cxGridGoodsView->value(row, QStringLiteral("kc_cbj")).toDouble();
    kc_sl->setText(QtyText(cxGridGoodsView->value(row, QStringLiteral("kc_sl")).toDouble()));
    kc_cbj->setText(MoneyFieldText(cost));
    // Total is quantity times unit cost: 3 pieces at 12.5 give 37.5.
    zje->setText(MoneyText(tsl->value() * cost));
  } else {
    const TSbStockRow k = SplitBundleStockRow(comCk->currentKey(), goods_);
    // The goods to be bundled may have no stock row in this warehouse yet; that is allowed and
    // shows as 0.
    kc_sl->setText(QtyText(k.found ? k.qty : 0));
    setKbdZje();
  }
  hideGoodsPanel();
}

bool TCfkbEntry::goodsPanelShown() const { return RzPanel_Goods->isVisible(); }

void TCfkbEntry::hideGoodsPanel() { RzPanel_Goods->hide(); }

void TCfkbEntry::placeGoodsPanel() {
  // Leaves a margin but stays between 300 by 200 and 760 by 420. A tab of 1200 by 600 gives 760 by
  // 420; one of 320 by 250 would give 280 by 130 and is raised to 300 by 200, so the panel may
  // then reach past the edge.
  const int w = qMin(width() - 40, 760), h = qMin(height() - 120, 420);
  RzPanel_Goods->setGeometry(20, 90, qMax(w, 300), qMax(h, 200));
}

void TCfkbEntry::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // A hidden panel needs no move, as btnGoodsSeleClick() places it before showing it.
  if (RzPanel_Goods->isVisible()) placeGoodsPanel();
}

// ---- header changes

void TCfkbEntry::setKbdZje() {
  // Bundle only: total and unit cost are computed from the stored draft lines and the quantity,
  // not from the stock cost of the goods. With no lines in the grid both show 0, so the grid must
  // be filled before this is called.
  if (!bundle) return;
  const TSbBundleCost c = EntryBundleCost(number_, tsl->value());
  const bool has = lines->rowCount() > 0;
  zje->setText(MoneyText(has ? c.total : 0));
  kc_cbj->setText(MoneyFieldText(has ? c.unitCost : 0));
}

void TCfkbEntry::quantityChanged() {
  if (initialising_) return;
  if (bundle) return setKbdZje();
  // Without a chosen goods there is no cost to multiply, so a split's total is left as it is.
  if (!goods_.isEmpty()) zje->setText(MoneyText(kc_cbj->text().toDouble() * tsl->value()));
}

void TCfkbEntry::warehouseChanged() {
  if (initialising_ || tsp->text().trimmed().isEmpty()) return;
  // Looks the goods up again in the new warehouse, since both stock and cost belong to the pair of
  // warehouse and goods.
  const TSbStockRow k = SplitBundleStockRow(comCk->currentKey(), tsp->text().trimmed());
  if (!bundle) {
    if (k.found) {
      kc_sl->setText(QtyText(k.qty));
      kc_cbj->setText(MoneyFieldText(k.cost));
      zje->setText(MoneyText(tsl->value() * k.cost));
    } else {
      // The goods is not in this warehouse: nothing to split here.
      tsp->clear();
      clearGoodsInfo();
      tsl->setValue(1);
      goods_.clear();
    }
    return;
  }
  // A bundle keeps its goods when the new warehouse has none of it, with a stock of 0; a split
  // drops the goods in that case, having nothing to take apart.
  kc_sl->setText(QtyText(k.found ? k.qty : 0));
  setKbdZje();
}

void TCfkbEntry::dateChanged() {
  if (initialising_) return;
  // The change is tried on a copy, so a refused date leaves number_ as it was. When it is accepted
  // the lines are read again under the resulting number.
  QString n = number_;
  if (EntryDateChanged(SplitBundleSpec(bundle), date, &acceptedDate_, &n)) {
    number_ = n;
    gldjh->setText(n);
    showLines();
  }
}

// ---- lines

void TCfkbEntry::btnAddClick() {
  // F2 reaches this method without the button, so a disabled button alone would not stop an
  // operator who lacks the right.
  if (!entryAllowed()) return ShowInfo(QString::fromUtf8(kCfkbNoRight));
  if (step3->isVisible()) return;
  if (comCk->currentKey().isEmpty()) return ShowInfo(QStringLiteral("请添加仓库信息！"));
  TSessionState& s = Session();
  s.DocFormKind = QStringLiteral("cfkb");
  // The header goods is handed to the picker through the session and cleared after it closes, so
  // that a later picker does not find it.
  s.PickedGoodsSn = goods_;
  const TSplitBundleContext c = context();
  std::unique_ptr<TF_Cfkb_Add> picker(bundle ? new TF_Cfkb_Add2(c, this) : new TF_Cfkb_Add(c, comCk->currentKey(), this));
  RunModal(picker.get());
  // The lines are stored under the picker's number, so the entry takes that number over. This must
  // happen before showLines(), which looks them up by it.
  number_ = picker->number();
  gldjh->setText(number_);
  s.PickedGoodsSn.clear();
  showLines();
}

void TCfkbEntry::btnImportClick() {
  if (!entryAllowed()) return ShowInfo(QString::fromUtf8(kCfkbNoRight));
  TSessionState& s = Session();
  s.PickedSourceRef = bundle ? QStringLiteral("kb") : QStringLiteral("cf");
  TF_Cfkb_Import dlg(bundle, number_, date->dateText(), this);
  // The answer is kept in a variable so that the session field is cleared on both outcomes, before
  // the early return.
  const bool loaded = RunModal(&dlg) == QDialog::Accepted;
  s.PickedSourceRef.clear();
  if (!loaded) return;
  number_ = dlg.number();
  gldjh->setText(number_);
  // For a split this sets off quantityChanged(), which still multiplies by the previous goods'
  // cost. The total is overwritten or cleared further down, so the order matters.
  tsl->setValue(dlg.qty());
  // The template's goods becomes the header goods as if taken from the goods panel.
  TQuery g;
  OpenQuery(g, QStringLiteral("select * from tzb_goods where g_sn=? and coalesce(g_jy,0)=0 order by id limit 1"), {dlg.goods()});
  const TSbStockRow k = SplitBundleStockRow(comCk->currentKey(), dlg.goods());
  tsp->setText(dlg.goods());
  // The template's goods is accepted only if it is still active and, for a split, has a stock row
  // in the chosen warehouse. Otherwise goods_ ends up empty and no goods details are shown.
  if (!g.eof() && (bundle || k.found)) {
    showGoodsInfo(dlg.goods(), g.text(QStringLiteral("g_name")), g.text(QStringLiteral("gg_name")),
                  g.text(QStringLiteral("dw_name")), g.text(QStringLiteral("color_name")));
    kc_sl->setText(QtyText(k.found ? k.qty : 0));
    // A bundle's cost is left out here, because showLines() below computes it from the lines just
    // loaded.
    if (!bundle) {
      kc_cbj->setText(MoneyFieldText(k.cost));
      zje->setText(MoneyText(dlg.qty() * k.cost));
    }
  } else {
    goods_.clear();
    clearGoodsInfo();
  }
  showLines();
}

void TCfkbEntry::btnModiClick() {
  const qint64 id = CurrentRowId(lines);
  // A double click on the grid calls this whatever the button's state, so the row, the step and
  // the right are all tested here.
  if (!id || step3->isVisible()) return;
  if (!entryAllowed()) return ShowInfo(QString::fromUtf8(kCfkbNoRight));
  // Goods and warehouse stay empty because the row id already names the line; they are for a line
  // that does not exist yet.
  RunSplitBundleLineDialog(this, SplitBundleLineMode::Entry, context(), {}, id, {});
  showLines();
}

void TCfkbEntry::btnDelClick() {
  const qint64 id = CurrentRowId(lines);
  // Lines may not change while step 3 is shown, or the preview would no longer match what is
  // saved.
  if (!id || step3->isVisible()) return;
  if (!entryAllowed()) return ShowInfo(QString::fromUtf8(kCfkbNoRight));
  if (!AskYesNo(QStringLiteral("您确定要删除该商品信息吗！"))) return;
  DeleteSplitBundleDraftLine(bundle, number_, id);
  showLines();
}

void TCfkbEntry::btnPrinClick() {
  if (lines->rowCount() == 0) return;
  try {
    TReport report;
    const QString kind = bundle ? QStringLiteral("kbd") : QStringLiteral("cfd");
    // Operators who may not see costs get a layout of their own, named with a trailing 2: kbd2 in
    // place of kbd, cfd2 in place of cfd.
    LoadReportTemplate(report, Session().CanSeeCostPrice ? kind : kind + QStringLiteral("2"));
    TPrintVars v;
    SetCompanyPrintVars(v, true);
    v.set(QStringLiteral("jhDate"), date->dateText());
    v.set(QStringLiteral("aName"), Session().CurOperatorName);
    v.set(QStringLiteral("ckName"), comCk->currentText());
    v.set(QStringLiteral("uName"), comUser->currentText());
    v.set(QStringLiteral("gName"), g_name->text());
    v.set(QStringLiteral("gSn"), goods_);
    v.set(QStringLiteral("dwName"), dw_name->text());
    v.set(QStringLiteral("ggName"), gg_name->text());
    v.set(QStringLiteral("colorName"), color_name->text());
    v.set(QStringLiteral("cfCbj"), kc_cbj->text());
    v.set(QStringLiteral("cfSl"), tsl->editText());
    v.set(QStringLiteral("cfZje"), zje->text());
    v.set(QStringLiteral("cfNote"), tnote->text().trimmed());
    ApplyPrintVars(report, v);
    const TPrintSql sql = BuildPrintLinesSql(number_, bundle ? QStringLiteral("KB") : QStringLiteral("CF"));
    // Q_GoodsPrin is one shared query. It is opened before the report is bound to it, and closed
    // below the try block so that a failed print does not leave it open.
    OpenQuery(F_DataModule->Q_GoodsPrin, sql.sql, sql.params);
    BindPrintQuery(report);
    ShowReport(report, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
  F_DataModule->Q_GoodsPrin.close();
}

// ---- steps

bool TCfkbEntry::btnNextClick() {
  if (lines->rowCount() == 0) return false;
  // Moves the focus away first, so the quantity field's own focus-out handling has run by the time
  // input() reads the value.
  tsl->clearFocus();
  const TSplitBundleInput in = input();
  if (!CheckSplitBundleStep(in)) return false;
  try {
    WriteSplitBundlePreview(in);
  } catch (const std::exception& e) {
    // A failure ends here with step 2 still shown and the header unlocked; the step changes only
    // after the preview has been written.
    ShowInfo(RolledBackText(ExceptionText(e)));
    return false;
  }
  TQuery q;
  // Read by operator alone, not by number, so it has to follow the write just above for the rows
  // to be those of this document.
  OpenQuery(q, SplitBundlePreviewSql(), {Session().CurOperatorName});
  FillGrid(preview, std::move(q));
  step2->hide();
  step3->show();
  lockHeader(true);
  return true;
}

// Goes back without touching the draft, so the lines can be edited again. tabChanged() also uses
// it when the operator cancels the draft question.
void TCfkbEntry::btnPrevClick() {
  step3->hide();
  step2->show();
  lockHeader(false);
}

// Asks whether step 3 itself was hidden, not whether it can be seen. isVisible() would be false
// while another tab is in front, and saving this entry from the closing question would then be
// refused.
bool TCfkbEntry::step3Shown() const { return !step3->isHidden(); }

bool TCfkbEntry::btnOkSaveClick() {
  // Guards the save against being reached without a preview, for example from a key.
  if (!step3Shown()) return false;
  if (!entryAllowed()) {
    ShowInfo(QString::fromUtf8(kCfkbNoRight));
    return false;
  }
  const TSaveResult r = SaveSplitBundle(input());
  // A refused save leaves step 3 and the draft in place for another try. After a successful one
  // init() starts the next document.
  if (!r.saved) return false;
  init();
  return true;
}

// ================================================================ the window

TF_Cfkb::TF_Cfkb(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Cfkb"));
  setWindowTitle(QStringLiteral("商品拆分捆绑保存"));
  auto* lay = new QVBoxLayout(this);
  pages = new QTabWidget(this);
  lay->addWidget(pages);
  split = new TCfkbEntry(false, pages);
  bundleEntry = new TCfkbEntry(true, pages);
  // Leaving from an entry goes through the window's reject(), the one place that asks about both
  // drafts.
  for (TCfkbEntry* e : {split, bundleEntry}) e->closeWindow = [this] { reject(); };
  cxTab1 = split;
  cxTab2 = bundleEntry;
  pending3 = buildPending(false);
  pending4 = buildPending(true);
  cxTab3 = pending3;
  cxTab4 = pending4;
  query5 = buildQuery(false);
  query6 = buildQuery(true);
  cxTab5 = query5;
  cxTab6 = query6;
  // The order of the tabs is relied on: 0 and 1 are entries, 2 and 3 pending lists, 4 and 5
  // queries, with the bundle on the odd index. tabChanged() and FormKeyDown() work from these
  // positions.
  pages->addTab(cxTab1, QStringLiteral("商品拆分"));
  pages->addTab(cxTab2, QStringLiteral("商品捆绑"));
  pages->addTab(cxTab3, QStringLiteral("待审核拆分单"));
  pages->addTab(cxTab4, QStringLiteral("待审核捆绑单"));
  pages->addTab(cxTab5, QStringLiteral("拆分查询"));
  pages->addTab(cxTab6, QStringLiteral("捆绑查询"));
  // Connected after the tabs are added, because adding the first one already emits currentChanged
  // and would start an entry while the window is still being built.
  connect(pages, &QTabWidget::currentChanged, this, [this](int i) { tabChanged(i); });
  resize(1200, 700);
}

TDocPendingTab* TF_Cfkb::buildPending(bool b) {
  const QString w = CfkbWord(b);
  TPendingTabSpec p;
  p.keyCaption = QStringLiteral("请输入单据相关信息进行查询：");
  p.commandsOwnRow = true;
  p.note = QStringLiteral("说明：\n“待审核”的商品") + w + QStringLiteral("单只有变成“已审核”状态后，\n") +
           QStringLiteral("才能使库存量、账务等信息发生变化。“已审核”状态\n的单据不允许再修改，“待审核”的允许修改。");
  p.exitCaption = QStringLiteral("退出");
  // Returns a function instead of a result, so the right is looked up when the tab asks for it and
  // not once while building.
  const auto right = [](int n) { return [n] { return HasRight(QStringLiteral("kcgl"), n); }; };
  // The commands fetch the tab with pendingTab(b) when clicked. It cannot be captured here,
  // because the tab is constructed from this list and does not exist yet.
  p.documentCommands = {
      {"查看单据", [this, b] { btnChakanPending(b); }},
      {"删除单据", [this, b] { btnDelePending(b); }, "删除单据(&Z)", right(5), {}, true, false, false, 2},
      {"审核全部", [this, b] { btnCheckAll(b); }, "", right(11), [this, b](QPushButton* x) { (b ? btn_Check4 : btn_Check3) = x; }},
      {"更改日期", [this, b] { btnDatePending(b); }, "", [] { return Session().CanChangeDocDate; },
       [this, b](QPushButton* x) { (b ? btn_DateKb : btn_Date) = x; }},
      {"导出", [this, b] { ExportShownList(pendingTab(b)->list); }},
      {"打印", [this, b] { btnPrinPending(b); }, "", [] { return Session().CanSeeCostPrice; },
       [this, b](QPushButton* x) { (b ? btn_Prin4 : btn_Prin3) = x; }},
      {"", [this, b] { btnCheckOne(b); }, "审核单据(&Y)", right(11), {}, true, false, false, 1}};
  p.lineCommands = {{"新增商品", [this, b] { btnAddPending(b); }, "", right(5), {}, false, false, true},
                    {"修改商品", [this, b] { btnModiPending(b); }, "", right(5)},
                    {"删除商品", [this, b] { btnDelePendingLine(b); }, "", right(5)}};
  // The slot meant for a partner's name shows the document number instead, as these documents have
  // no partner.
  p.linesPartnerCaption = QStringLiteral("单据编号：");
  p.partnerNameField = QStringLiteral("gl_djh");
  p.listColumns = CfkbListColumns(b, false);
  p.lineColumns = CfkbDocLineColumns(b);
  p.dateField = QStringLiteral("rq");
  // Only the search key is used; the other two arguments of the callback play no part in this
  // list.
  p.listStatement = [b](const QString&, const QString& key, bool) { return PendingSplitBundleStatement(b, key); };
  p.linesSql = SplitBundleLinesSql(b);
  auto* tab = new TDocPendingTab(p, pages);
  DropUnsafeTyping(tab->key);
  if (tab->noteLabel) tab->noteLabel->setStyleSheet(QStringLiteral("color: #0000c0"));
  ShowRowCountFooter(tab->list, QStringLiteral("gl_djh"));
  ShowRowCountFooter(tab->lines, QStringLiteral("g_sn"));
  // A double click passes by the button and its right, so btnModiPending() tests the right itself.
  tab->lines->onDoubleClick = [this, b](int) { btnModiPending(b); };
  return tab;
}

TDocQueryTab* TF_Cfkb::buildQuery(bool b) {
  TDocQuerySpec q;
  q.summaryView = false;
  q.detailsView = false;
  q.dateCaption = QStringLiteral("查询日期：");
  q.keyCaption = QStringLiteral("商品编号：");
  q.documentColumns = CfkbListColumns(b, true);
  q.documentLineColumns = CfkbDocLineColumns(b);
  // Dates, key and filter_ are read at the moment of each search, so the latest advanced query
  // applies without rebuilding the tab.
  q.statementOf = [this, b](int) {
    const TDocQueryTab* t = queryTab(b);
    return SplitBundleQueryStatement(b, t->dateFrom->date(), t->dateTo->date(), t->tkey->text(), filter_);
  };
  q.documentLinesOf = [b](const TDataGrid* g, int row) {
    return TQueryStatement{SplitBundleLinesSql(b), {g->value(row, QStringLiteral("gl_djh"))}};
  };
  q.documentLinesCaption = [](const TDataGrid* g, int row) { return g->value(row, QStringLiteral("gl_djh")).toString(); };
  auto* t = new TDocQueryTab(q, pages);
  DropUnsafeTyping(t->tkey);
  t->tkey->setPlaceholderText(QStringLiteral("回车键开始查询"));
  QHBoxLayout* bar = t->topBar;
  // Position 4 counts the widgets the query tab has already placed in its bar; a change to that
  // bar's order moves this button.
  bar->insertWidget(4, MakeDateMenuButton(t, t->dateFrom, t->dateTo, [this, b] { searchQuery(b); }));
  auto* view = MakeButton(QStringLiteral("查看单据"), t);
  auto* cx = MakeButton(QStringLiteral("高级查询"), t);
  auto* unchk = MakeButton(QStringLiteral("取消审核"), t);
  auto* exp = MakeButton(QStringLiteral("导出"), t);
  auto* prin = MakeButton(QStringLiteral("打印"), t);
  auto* exit = MakeButton(QStringLiteral("退出"), t);
  for (QPushButton* x : {view, cx, unchk, exp, prin, exit}) bar->addWidget(x);
  (b ? btn_UnChk6 : btn_UnChk5) = unchk;
  (b ? btn_Prin6 : btn_Prin5) = prin;
  connect(view, &QPushButton::clicked, this, [this, b] { btnChakanQuery(b); });
  connect(cx, &QPushButton::clicked, this, [this, b] { btnCxClick(b); });
  connect(unchk, &QPushButton::clicked, this, [this, b] { btnUnChkClick(b); });
  connect(exp, &QPushButton::clicked, this, [t] { ExportShownList(t->gridDocuments); });
  connect(prin, &QPushButton::clicked, this, [this, b] { btnPrinQuery(b); });
  connect(exit, &QPushButton::clicked, this, [this] { reject(); });
  t->gridDocuments->onDoubleClick = [this, b](int) { btnChakanQuery(b); };
  ShowRowCountFooter(t->gridDocuments, QStringLiteral("gl_djh"));
  // The line grid can be null, which applyRights() allows for as well.
  if (t->gridDocLines) ShowRowCountFooter(t->gridDocLines, QStringLiteral("g_sn"));
  return t;
}

void TF_Cfkb::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous events come from the window system, as when a minimised window is restored.
  // Resetting on those would throw the operator back to the first tab in the middle of the work.
  if (!e->spontaneous()) FormActivate();
}

void TF_Cfkb::FormActivate() {
  ApplyFormFont(this);
  // Keeps tabChanged() quiet while the first tab is selected by code. Otherwise reopening from
  // another tab would start the entry twice, with the draft question asked twice.
  activating_ = true;
  pages->setCurrentIndex(0);
  lastTab_ = 0;
  activating_ = false;
  Session().DocFormKind = QStringLiteral("cfkb");
  startEntry(false);
  applyRights();
}

// Sets what depends on the operator's rights on all tabs. The entries' setButtons() runs after the
// plain enabling because it combines the right with the step and the number of lines.
void TF_Cfkb::applyRights() {
  const bool entryRight = HasRight(QStringLiteral("kcgl"), 5);
  for (TCfkbEntry* e : {split, bundleEntry})
    for (QWidget* w : {static_cast<QWidget*>(e->btnAdd), static_cast<QWidget*>(e->btnImport),
                       static_cast<QWidget*>(e->btnModi), static_cast<QWidget*>(e->btnDel),
                       static_cast<QWidget*>(e->btnOk3)})
      w->setEnabled(entryRight);
  // The goods button and "下一步(&N)" follow the right together with the step and the lines.
  for (TCfkbEntry* e : {split, bundleEntry}) e->setButtons();
  // Taking back an approval has its own right, 15, apart from 5 for entry and 11 for approving.
  for (QPushButton* b : {btn_UnChk5, btn_UnChk6}) b->setEnabled(HasRight(QStringLiteral("kcgl"), 15));
  for (QPushButton* b : {btn_Prin5, btn_Prin6}) b->setEnabled(Session().CanSeeCostPrice);
  pending3->applyRights();
  pending4->applyRights();
  for (TDataGrid* g : {pending3->list, pending3->lines, pending4->list, pending4->lines, query5->gridDocuments,
                       query5->gridDocLines, query6->gridDocuments, query6->gridDocLines}) {
    if (!g) continue;
    // Hides the cost columns by field name in the pending and query grids; a grid without one of
    // these fields is simply skipped. The entry grids are not in this list: init() sets up their
    // columns anew.
    for (const char* f : {"cbj", "dj", "zje"})
      if (TGridColumn* c = g->columnByField(QString::fromLatin1(f))) c->setVisible(Session().CanSeeCostPrice);
  }
}

bool TF_Cfkb::startEntry(bool b) {
  TCfkbEntry* e = entry(b);
  // A draft left under the number is asked about before the tab starts afresh.
  const bool go = ConfirmCloseWithDraft(
      QStringLiteral("当前商品") + CfkbWord(b) + QStringLiteral("单还未保存，是否保存？"), e->hasDraft(),
      [e] { return e->saveFromQuestion(); }, [e] { e->discardDraft(); });
  // Without a go-ahead init() is not reached, so the number and the lines stay and the caller
  // decides which step to show.
  if (!go) return false;
  e->init();
  return true;
}

void TF_Cfkb::tabChanged(int i) {
  // Set only while FormActivate() switches the tab itself.
  if (activating_) return;
  lastTab_ = i;
  switch (i) {
    case 0:
    case 1: {
      // Cancel keeps the draft as it was, on its lines.
      if (!startEntry(i == 1)) entry(i == 1)->btnPrevClick();
      applyRights();
      break;
    }
    case 2:
    case 3:
      // Drops the key of an earlier search, so the list opens with every pending document the
      // statement gives for an empty key.
      pendingTab(i == 3)->key->clear();
      searchPending(i == 3);
      break;
    case 4:
    case 5: {
      TDocQueryTab* t = queryTab(i == 5);
      const QDate today = QDate::currentDate();
      // From the first of the month to today: opened on 17 March, the range is 1 to 17 March.
      t->setRange(QDate(today.year(), today.month(), 1), today);
      t->tkey->clear();
      // Dates and key are back at their defaults, but filter_ is not reset: an advanced query
      // stays in force when the tab is left and opened again.
      searchQuery(i == 5);
      break;
    }
    default: break;
  }
}

// Esc, the exit buttons and the window's close button all end here, since QDialog turns a close
// into reject(). Returning without the base call keeps the window open.
void TF_Cfkb::reject() {
  for (TCfkbEntry* e : {split, bundleEntry}) e->hideGoodsPanel();
  // Both entries are asked about, whichever tab is in front. The drafts are counted when this list
  // is built, while saving or discarding runs only when the answer calls for it.
  const QList<TDraftQuestion> drafts = {
      {QStringLiteral("当前商品拆分单还未保存，是否保存？"), split->hasDraft(), [this] { return split->saveFromQuestion(); },
       [this] { split->discardDraft(); }},
      {QStringLiteral("当前商品捆绑单还未保存，是否保存？"), bundleEntry->hasDraft(),
       [this] { return bundleEntry->saveFromQuestion(); }, [this] { bundleEntry->discardDraft(); }}};
  if (!ConfirmCloseWithDrafts(drafts)) return;
  F_DataModule->Q_GoodsPrin.close();
  QDialog::reject();
}

void TF_Cfkb::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // Both pending tabs are adjusted, including one that is not in front, as the room for their
  // lines depends on the window's height.
  for (TDocPendingTab* p : {pending3, pending4}) p->placeLines(height());
}

// ---------------------------------------------------------------- pending tabs

void TF_Cfkb::searchPending(bool b) { pendingTab(b)->search(); }

void TF_Cfkb::btnChakanPending(bool b) { previewSaved(pendingTab(b)->selectedNumber()); }

void TF_Cfkb::btnDelePending(bool b) {
  const QString n = pendingTab(b)->selectedNumber();
  if (n.isEmpty()) return;
  DeletePendingDoc(SplitBundleSpec(b), n);
  searchPending(b);
}

void TF_Cfkb::btnCheckOne(bool b) {
  TDocPendingTab* t = pendingTab(b);
  const QString n = t->selectedNumber();
  // The right is tested again here and does not rest on the state of the button or menu entry.
  if (n.isEmpty() || !HasRight(QStringLiteral("kcgl"), 11)) return;
  if (!AskYesNo(SplitBundleSpec(b).texts.askApproveOne)) return;
  // Cuts a possible time off the date: "2024-03-05 00:00:00" becomes "2024-03-05". The answer is
  // either "ok" or the message to show.
  const QString can = CanCheckDoc(n, t->list->currentValue(QStringLiteral("rq")).toString().left(10));
  if (can != QLatin1String("ok")) {
    ShowInfo(can);
    return;
  }
  ApproveSplitBundleNumber(n);
  searchPending(b);
}

void TF_Cfkb::btnCheckAll(bool b) {
  TDocPendingTab* t = pendingTab(b);
  if (t->list->shownRows().empty() || !HasRight(QStringLiteral("kcgl"), 11)) return;
  if (!AskYesNo(QStringLiteral("您的操作将审核当前列表中所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）")))
    return;
  // Works on the documents the tab lists, so a search key that narrows the list also narrows what
  // gets approved.
  ApproveAllSplitBundle(t->listedDocs());
  searchPending(b);
}

void TF_Cfkb::btnDatePending(bool b) {
  TDocPendingTab* t = pendingTab(b);
  const QString n = t->selectedNumber();
  if (n.isEmpty() || !Session().CanChangeDocDate) return;
  TSessionState& s = Session();
  // The dialog reports through this session field, where "1" means confirmed. It is emptied before
  // and after, so an earlier answer cannot be taken for this one.
  s.ModiDateKind.clear();
  TF_ModiDate dlg(this);
  dlg.setDocument(n, t->list->currentValue(QStringLiteral("rq")).toString(),
                  t->list->currentValue(QStringLiteral("dnote")).toString());
  RunModal(&dlg);
  if (s.ModiDateKind == QLatin1String("1")) {
    try {
      const QString moved = RedatePendingSplitBundle(n, dlg.dateCg->dateText(), dlg.tnote->text());
      // The entry tab's number for that date may be taken now: its draft moves along.
      TCfkbEntry* e = entry(b);
      const QString shown = RedrawEntryNumber(SplitBundleSpec(b), e->number(), e->date->dateText());
      if (shown != e->number()) e->setNumber(shown);
      searchPending(b);
      // A new date can bring a new number, so after the reload the row is found by the returned
      // number, not the old one. Then the lines of that row are shown.
      for (int r = 0; r < t->list->rowCount(); ++r)
        if (t->list->value(r, QStringLiteral("gl_djh")).toString() == moved) t->list->setCurrentRow(r);
      t->showLines();
    } catch (const std::exception& ex) {
      ShowInfo(RolledBackText(ExceptionText(ex)));
    }
  }
  s.ModiDateKind.clear();
}

void TF_Cfkb::btnAddPending(bool b) {
  const QString n = pendingTab(b)->selectedNumber();
  const TDocSpec& spec = SplitBundleSpec(b);
  // The list may be out of date: someone else can have approved or deleted the document since it
  // was read, so its presence is checked before the picker opens.
  if (n.isEmpty() || !CheckPendingLineRight(spec) || !PendingDocStillThere(spec, n)) return;
  TSessionState& s = Session();
  // Marks the session as working on a pending document while the picker is open. It must be set
  // back afterwards, because the entry tabs run under "cfkb".
  s.DocFormKind = QStringLiteral("cfkb_sh");
  const TSplitBundleContext c = PendingSplitBundleContext(n);
  s.PickedGoodsSn = c.headerGoods;
  // A split's lines added here arrive in the document's own warehouse unless the editor says otherwise.
  const QString warehouse = pendingTab(b)->list->currentValue(QStringLiteral("ck_sn")).toString();
  std::unique_ptr<TF_Cfkb_Add> picker(b ? new TF_Cfkb_Add2(c, this) : new TF_Cfkb_Add(c, warehouse, this));
  RunModal(picker.get());
  s.DocFormKind = QStringLiteral("cfkb");
  s.PickedGoodsSn.clear();
  // Reads the whole list again, not only the lines, since the header row shows figures that can
  // change with them.
  searchPending(b);
}

void TF_Cfkb::btnModiPending(bool b) {
  TDocPendingTab* t = pendingTab(b);
  const QString n = t->selectedNumber();
  const qint64 id = t->selectedLineId();
  // Double clicks arrive here too, so an empty list or a missing line ends quietly before the
  // right is checked.
  if (n.isEmpty() || !id || !CheckPendingLineRight(SplitBundleSpec(b))) return;
  TSessionState& s = Session();
  s.DocFormKind = QStringLiteral("cfkb_sh");
  RunSplitBundleLineDialog(this, SplitBundleLineMode::Pending, PendingSplitBundleContext(n), {}, id, {});
  s.DocFormKind = QStringLiteral("cfkb");
  searchPending(b);
}

void TF_Cfkb::btnDelePendingLine(bool b) {
  TDocPendingTab* t = pendingTab(b);
  const QString n = t->selectedNumber();
  const qint64 id = t->selectedLineId();
  if (n.isEmpty() || !id) return;
  DeletePendingLine(SplitBundleSpec(b), n, id);
  searchPending(b);
}

void TF_Cfkb::btnPrinPending(bool b) {
  // Unlike the single documents, the lists have no layout without costs, so an operator who may
  // not see costs cannot print them at all.
  if (!Session().CanSeeCostPrice) return;
  printList(b ? QStringLiteral("kbddsh") : QStringLiteral("cfddsh"), pendingTab(b)->list, nullptr);
}

// ---------------------------------------------------------------- query tabs

void TF_Cfkb::searchQuery(bool b) { queryTab(b)->searchView(0); }

void TF_Cfkb::btnCxClick(bool b) {
  TF_Cfkb_Cx dlg(b, this);
  RunModal(&dlg);
  // The keys serve both query tabs until the next advanced query.
  filter_ = dlg.filter();
  searchQuery(b);
}

void TF_Cfkb::btnChakanQuery(bool b) { previewSaved(queryTab(b)->selectedNumber()); }

void TF_Cfkb::btnUnChkClick(bool b) {
  const QString n = queryTab(b)->selectedNumber();
  if (n.isEmpty()) return;
  // The document leaves the approved list only when the cancelling went through; otherwise the
  // list is kept as it is.
  if (CancelApprovalOf(n)) searchQuery(b);
}

void TF_Cfkb::btnPrinQuery(bool b) {
  if (!Session().CanSeeCostPrice) return;
  printList(b ? QStringLiteral("kbdcx") : QStringLiteral("cfdcx"), queryTab(b)->gridDocuments, queryTab(b));
}

// ---------------------------------------------------------------- prints

void TF_Cfkb::previewSaved(const QString& number) {
  if (number.isEmpty()) return;
  // The kind follows from the number and not from the tab: a prefix KB in either case means a
  // bundle, anything else is printed as a split.
  const bool b = number.startsWith(QLatin1String("KB"), Qt::CaseInsensitive);
  try {
    TReport report;
    const QString kind = b ? QStringLiteral("kbd") : QStringLiteral("cfd");
    LoadReportTemplate(report, Session().CanSeeCostPrice ? kind : kind + QStringLiteral("2"));
    PrepareStoredDocPrint(report, number, b ? QStringLiteral("spkb") : QStringLiteral("spcf"),
                          b ? QStringLiteral("KB") : QStringLiteral("CF"));
    ShowReport(report, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
  // Placed after the try block so that the shared print query is closed on the error path too.
  F_DataModule->Q_GoodsPrin.close();
}

void TF_Cfkb::printList(const QString& name, const TDataGrid* grid, const TDocQueryTab* range) {
  if (grid->rowCount() == 0) return;
  try {
    TReport report;
    LoadReportTemplate(report, name);
    TPrintVars v;
    SetCompanyPrintVars(v, true);
    // The pending list has no date range and passes null; its layout then gets no date1 and date2.
    if (range) {
      v.set(QStringLiteral("date1"), range->dateFrom->dateText());
      v.set(QStringLiteral("date2"), range->dateTo->dateText());
    }
    ApplyPrintVars(report, v);
    // Prints the rows of the grid instead of running the query again, so the paper matches the
    // list on screen. The dataset carries the same name as the layout.
    report.setDataset(name, grid->fields(), ListRowsForPrint(grid));
    ShowReport(report, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

// ---------------------------------------------------------------- keys

bool TF_Cfkb::FormKeyDown(int key) {
  // Returns true when the key was used up. An open goods panel comes first: F5 and Esc then act on
  // the panel, so Esc closes the panel and not the window, and other keys are passed on.
  const int i = pages->currentIndex();
  if (i <= 1) {
    TCfkbEntry* e = entry(i == 1);
    if (e->goodsPanelShown()) {
      if (key == Qt::Key_F5) e->btnOkClick();
      else if (key == Qt::Key_Escape) e->hideGoodsPanel();
      else return false;
      return true;
    }
    // F2 adds a line only in step 2 and F5 saves only in step 3. In the other step the key falls
    // through unused.
    if (key == Qt::Key_F2 && !e->step3Shown()) {
      e->btnAddClick();
      return true;
    }
    if (key == Qt::Key_F5 && e->step3Shown()) {
      e->btnOkSaveClick();
      return true;
    }
  } else if (key == Qt::Key_F2) {
    // Outside the entry tabs F2 means search: tabs 2 and 3 read the pending list again, tabs 4 and
    // 5 run the query.
    if (i <= 3) searchPending(i == 3);
    else searchQuery(i == 5);
    return true;
  }
  if (key == Qt::Key_Escape) {
    reject();
    return true;
  }
  return false;
}

void TF_Cfkb::keyPressEvent(QKeyEvent* e) {
  // Keys not used above keep the normal dialog behaviour. Esc never gets this far, as
  // FormKeyDown() handles it in each state.
  if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}

// Has to run before the window can be opened by its name. Each opening builds a new window under
// the given owner.
void RegisterSplitBundleForms() {
  RegisterForm(QStringLiteral("TF_Cfkb"), [](QWidget* owner) -> QDialog* { return new TF_Cfkb(owner); });
}
