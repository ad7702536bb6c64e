// The production receipt window (TF_Scrk) and the production return window (TF_Sctk).
#include "production/scrkforms.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/sqlname.h"
#include "document/docmenus.h"
#include "document/docnumber.h"
#include "document/goodsfacts.h"
#include "document/docpending.h"
#include "document/linedialogkeys.h"
#include "document/partnerpanel.h"
#include "forms/formhost.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "platform/xlsxexport.h"
#include "print/printdoc.h"
#include "print/printvars.h"
#include "production/linedialogs.h"
#include "production/modidatelogic.h"
#include "production/prodprint.h"

namespace scrkforms {

// Plain text format keeps a value containing markup characters from being drawn as rich text. The
// parent owns the label.
QLabel* ScrkInfo(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  return l;
}

void ScrkExport(const TDataGrid* grid) {
  ExportListToChosenFile(grid, QStringLiteral("(*.xlsx)|*.xlsx|(*.xls)|*.xls"));
}

// The parameters are the document number and the operator's name, in that order, so another
// operator's lines under the same number stay out. The join takes the lowest id among goods rows
// with one code; joining on the code directly would repeat a draft line for each duplicate.
const char* const kScrkDraftSql =
    "select l.id, l.g_sn, g.g_name, g.dw_name, g.gg_name, g.color_name, l.sc_dj, l.sc_sl, l.sc_zje, l.sc_bz from "
    "tzb_scrksp l left join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=l.g_sn) where "
    "l.gl_djh=? and l.a_name=? order by l.id";

}  // namespace scrkforms

using namespace scrkforms;

// ---------------------------------------------------------------- TF_Scrk_Sele

TF_Scrk_Sele::TF_Scrk_Sele(const TScrkLineInput& in, const QString& warehouse, QWidget* owner)
    : QDialog(owner), in_(in), number_(in.number) {
  setObjectName(QStringLiteral("F_Scrk_Sele"));
  setWindowTitle(in.side == ScrkSide::Return ? QStringLiteral("生产退库商品设置") : QStringLiteral("生产入库商品设置"));
  ApplyFormFont(this);
  auto* v = new QVBoxLayout(this);
  auto* f = new QGridLayout;
  // The goods' facts with its stock in the document's warehouse.
  TGoodsFactTexts facts = ReadGoodsFacts(in.goods);
  // A goods without a stock row in this warehouse makes the inner select null, which coalesce
  // shows as 0. This figure replaces the stock that ReadGoodsFacts delivered.
  facts.stock = QtyText(QueryNumber(
      QStringLiteral("select coalesce((select kc_sl from tzb_kcsp where g_sn=? and ck_sn=? order by id limit 1),0)"),
      {in.goods, warehouse}));
  ShowGoodsFacts(AddGoodsFacts(this, f, kGoodsFactsPadded), facts);
  // The entry rows start below the fact rows. row advances only when a row is really placed, so
  // without the cost right the quantity moves up and leaves no gap.
  int row = int(kGoodsFactsPadded.size());
  tcbj = new TCurrencyEdit(this);
  FormatMoneyEdit(*tcbj);
  tcbj->setValue(in.cost);
  tsl = new TCurrencyEdit(this);
  FormatQtyEdit(*tsl);
  // A quantity of zero or less opens as 1; a stored 2.5 opens as 2.5.
  tsl->setValue(in.qty > 0 ? in.qty : 1);
  tbz = new QLineEdit(in.remark, this);
  // QLineEdit also cuts text that is already present, so the dialog neither shows nor returns more
  // than 60 characters of remark.
  tbz->setMaxLength(60);
  if (Session().CanSeeCostPrice) {
    f->addWidget(new QLabel(QStringLiteral("成本价："), this), row, 0);
    f->addWidget(tcbj, row++, 1);
  } else {
    // The hidden field keeps the cost it was given, because btnOKClick reads the cost from it
    // whether or not the operator can see it.
    tcbj->hide();
  }
  f->addWidget(new QLabel(QStringLiteral("数量："), this), row, 0);
  f->addWidget(tsl, row++, 1);
  f->addWidget(new QLabel(QStringLiteral("备注："), this), row, 0);
  f->addWidget(tbz, row++, 1);
  v->addLayout(f);
  AddDialogButtons(this, v, QStringLiteral("确定(F5)"), QStringLiteral("退出(Esc)"), [this] { btnOKClick(); });
  tsl->setFocus();
  tsl->selectAll();
}

// Works on a copy, so in_ stays as the dialog was opened and a further attempt starts from the
// same data. SetProductionLine gets the address of number_; btnAddNewClick compares dlg.number()
// with its own number afterwards to follow a change.
bool TF_Scrk_Sele::btnOKClick() {
  TScrkLineInput in = in_;
  in.qty = tsl->value();
  in.cost = tcbj->value();
  in.remark = tbz->text();
  return AcceptLineWrite(this, [this, &in] { return SetProductionLine(in, &number_); });
}

void TF_Scrk_Sele::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Minus) return;  // quantities are entered positive
  // The order matters: QDialog reacts to Enter and Escape by itself, so the line dialog's shared
  // keys must have their turn first.
  if (HandleLineDialogKeys(this, e, [this] { btnOKClick(); })) return;
  QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- TF_Scrk_Add

TF_Scrk_Add::TF_Scrk_Add(ScrkSide side, const QString& number, const QString& date, const QString& warehouse,
                         bool pendingDoc, QWidget* owner)
    : TGoodsPicker(QStringLiteral("添加商品"), warehouse, nullptr, owner),
      side_(side),
      number_(number),
      date_(date),
      warehouse_(warehouse),
      pendingDoc_(pendingDoc) {
  setObjectName(QStringLiteral("F_Scrk_Add"));
  resize(1200, 680);
  tkey->setPlaceholderText(IsTrueText(Session().EnterStartsSearch) ? QStringLiteral("输入商品编号或名称,回车查询：")
                                                                   : QStringLiteral("输入商品编号或名称查询商品："));
  // Uses the same setting as the placeholder above, so the hint and the behaviour agree: either
  // typing filters the list or Enter starts the search.
  filterWhileTyping = !IsTrueText(Session().EnterStartsSearch);
  DropUnsafeTyping(tkey);
  // The inherited buttons are found by caption. The texts must equal those the base picker gives
  // them; a caption changed there would leave its button visible or unrenamed here.
  for (QPushButton* b : findChildren<QPushButton*>()) {
    if (b->text() == QStringLiteral("选择") || b->text() == QStringLiteral("删除全部")) b->hide();
    if (b->text() == QStringLiteral("删除")) b->setText(QStringLiteral("删除(Del)"));
    if (b->text() == QStringLiteral("退出(Esc)")) b->setText(QStringLiteral("取消(Esc)"));
  }
  for (QLabel* l : findChildren<QLabel*>())
    if (l->text().startsWith(QStringLiteral("已选择的商品"))) l->setText(QStringLiteral("所选商品"));
  auto* btnSele = MakeButton(QStringLiteral("加入所选商品"), this);
  auto* btnModi = MakeButton(QStringLiteral("修改(F9)"), this);
  options->addStretch(1);
  options->addWidget(btnSele);
  // Only a receipt can bring in goods that are not registered yet; the return picker gets no such
  // button.
  if (side == ScrkSide::Receipt) {
    btnAddNew = MakeButton(QStringLiteral("添加新商品"), this);
    btnAddNew->setVisible(HasRight(QStringLiteral("qtcz"), 1));
    options->addWidget(btnAddNew);
    connect(btnAddNew, &QPushButton::clicked, this, [this] {
      // The goods form reports its result through this session field. Clearing it first makes an
      // empty value afterwards mean that nothing was chosen, not that an earlier choice is still
      // there.
      Session().PickedGoodsSn.clear();
      RunRegisteredForm(QStringLiteral("TF_Spxxgl_Add"), this);
      const QString goods = Session().PickedGoodsSn;
      if (goods.isEmpty()) return;
      // The values are positional: 0 because no row exists yet, 1 as the opening quantity, then
      // g_pjjj as the cost and an empty remark. Reordering the structure's fields would shift
      // their meaning.
      TScrkLineInput in{side_, ScrkLineMode::StageAdd, number_, date_, 0, goods, 1,
                        QueryNumber(QStringLiteral("select coalesce(g_pjjj,0) from tzb_goods where g_sn=?"), {goods}), {}};
      TF_Scrk_Sele dlg(in, warehouse_, this);
      RunModal(&dlg);
      // Both grids are read again: the goods form can have added a candidate, and the line dialog
      // can have staged it.
      reloadGoods();
      reloadStaged();
    });
  }
  options->addWidget(btnModi);
  SetupGridColumns(gridGoods, {{"g_sn", "商品编号", 100},
                               {"g_name", "商品名称", 200},
                               {"dw_name", "单位", 50},
                               {"gg_name", "规格型号", 100},
                               {"color_name", "颜色", 60},
                               {"cbj", "成本价", 75, ColumnKind::Money, false, false, ColumnView::CostPrice},
                               {"kc", "库存数", 80, ColumnKind::Qty}});
  gridGoods->setMultiSelect(true);
  SetupGridColumns(gridStaged, {{"g_name", "商品名称", 160},
                                {"dw_name", "单位", 45},
                                {"ts_dj", "成本价", 75, ColumnKind::Money, false, false, ColumnView::CostPrice},
                                {"ts_sl", "数量", 70, ColumnKind::Qty, false, true},
                                {"ts_zje", "总金额", 85, ColumnKind::Money, false, true, ColumnView::CostPrice}});
  ShowRowCountFooter(gridStaged, QStringLiteral("g_name"));
  page_ = AddPickerClassPage(this, [this] { reloadGoods(); });
  // The class page and class are read when the list is loaded, not when the window is built, so
  // the same function serves each later change of class.
  listGoodsByClass(page_, [this](TQuery& q) {
    ProductionCandidates(q, side_, warehouse_, page_.classPage(), page_.classSn());
  });
  matchGoodsOn({QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("g_sn"), QStringLiteral("gg_name"),
                QStringLiteral("g_sptm")});
  // One row opens the line dialog, where quantity, cost and remark can be set. Several rows are
  // staged together without a dialog, and a refusal text is shown if StageProductionGoods returns
  // one. The staged list is reloaded in both cases, even after a cancelled dialog.
  onPickRows = [this](const std::vector<int>& rows) {
    if (rows.empty()) return;
    if (rows.size() == 1) {
      const QString goods = gridGoods->value(rows.front(), QStringLiteral("g_sn")).toString();
      TScrkLineInput in{side_, ScrkLineMode::StageAdd, number_, date_, 0, goods, 1,
                        QueryNumber(QStringLiteral("select coalesce(g_pjjj,0) from tzb_goods where g_sn=?"), {goods}), {}};
      // EditMode belongs to the whole session, so it is set just while the modal dialog runs. A
      // value left behind would still be there for the next window that reads it.
      Session().EditMode = QStringLiteral("scrk_add");
      TF_Scrk_Sele dlg(in, warehouse_, this);
      RunModal(&dlg);
      Session().EditMode.clear();
    } else {
      QStringList goods;
      for (int r : rows) goods << gridGoods->value(r, QStringLiteral("g_sn")).toString();
      const QString refusal = StageProductionGoods(goods);
      if (!refusal.isEmpty()) ShowInfo(refusal);
    }
    reloadStaged();
  };
  listStagedBy(ProductionStagedSql());
  // The id is handed in, while the other values come from the current row of gridStaged, so both
  // must name the same row. g_sn and ts_note have no column in this grid, but ProductionStagedSql
  // must still select them.
  onEditStaged = [this](qint64 id) {
    const int r = gridStaged->currentRow();
    if (r < 0) return;
    TScrkLineInput in{side_,
                      ScrkLineMode::StageModify,
                      number_,
                      date_,
                      id,
                      gridStaged->value(r, QStringLiteral("g_sn")).toString(),
                      gridStaged->value(r, QStringLiteral("ts_sl")).toDouble(),
                      gridStaged->value(r, QStringLiteral("ts_dj")).toDouble(),
                      gridStaged->value(r, QStringLiteral("ts_note")).toString()};
    Session().EditMode = QStringLiteral("scrk_modi");
    TF_Scrk_Sele dlg(in, warehouse_, this);
    RunModal(&dlg);
    Session().EditMode.clear();
  };
  // Counts the rows of the current operator whose w_key equals qw_wkey(). A null w_key is compared
  // as an empty text, since null itself would equal nothing.
  ownStaging.count = [] {
    return int(QueryNumber(QStringLiteral("select count(*) from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey()"),
                           {Session().CurOperatorName}));
  };
  // Repeats the operator and key conditions of the count beside the id, so a delete cannot reach a
  // row outside the operator's own staging.
  ownStaging.remove = [](qint64 id) {
    ExecSql(QStringLiteral("delete from tzb_tempspxf where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"), {id, Session().CurOperatorName});
  };
  ownStaging.clear = [] { ClearOperatorTemp(); };
  askDelete = QStringLiteral("您确定要删除当前选中的商品吗！");
  askDeleteAll = QStringLiteral("您确定要删除当前全部商品吗！");
  askTakeStaged = QStringLiteral("当前单据还未保存，是否保存？");
  useStagingMenu();
  // The function reads number_ when it runs, not when the window is built. btnAddOldClick compares
  // picker.number() with the shown number after the dialog, which carries a changed number over to
  // the entry tab.
  TransferStagedOrRollBack(this, number_, [this] { return CommitStagedProduction(side_, number_, date_, pendingDoc_); });
  gridGoods->onDoubleClick = [this](int) { pickCurrent(); };
  gridStaged->onDoubleClick = [this](int) { editStaged(); };
  gridStaged->onDeleteKey = [this](int) {
    btnDelClick();
    return true;
  };
  connect(btnSele, &QPushButton::clicked, this, [this] { pickCurrent(); });
  connect(btnModi, &QPushButton::clicked, this, [this] { editStaged(); });
  placeSelectionBeside(457);
}

// ---------------------------------------------------------------- TF_Scrk / TF_Sctk

TF_Scrk::TF_Scrk(QWidget* owner, ScrkSide side) : TDocWindow(owner), side_(side) {
  // ret switches captions, commands and rights while the window is built; side_ does the same for
  // the methods that run later.
  const bool ret = side == ScrkSide::Return;
  TDocWindowSpec d = TDocWindowSpec::Named(ret ? QStringLiteral("F_Sctk") : QStringLiteral("F_Scrk"),
                                           ret ? QStringLiteral("生产退库") : QStringLiteral("生产入库"),
                                           ret ? QStringLiteral("生产退库单") : QStringLiteral("生产入库单"),
                                           ret ? QStringLiteral("待审核退库单") : QStringLiteral("待审核入库单"));
  TDocEntrySpec& e = d.entry;
  e.fields = {{DocField::Number, "单号：", 0, 0, {}},
              {.kind = DocField::Text, .caption = "生产部门：", .row = 0, .col = 2, .bind = Into(tBmmc)},
              {.kind = DocField::Button, .caption = "...", .col = -1, .run = [this] { btnBmClick(); }},
              {DocField::Warehouse, ret ? "退货仓库：" : "收货仓库：", 1, 0, Into(comCk),
               ret ? LinesLock::Locked : LinesLock::None},
              {DocField::Date, "开单日期：", 1, 2, {}},
              {.kind = DocField::Due, .caption = "总金额：", .row = 0, .col = 0,
               .shown = [] { return Session().CanSeeCostPrice; }, .bottom = true},
              {.kind = DocField::Handler, .caption = "经办人：", .row = 0, .col = 2, .bind = Into(comUser),
               .bottom = true},
              {.kind = DocField::Note, .caption = "备       注：", .row = 0, .col = 4, .bind = Into(tnote),
               .maxLength = 100, .bottom = true}};
  e.stretch = {1, 3};
  e.bottomStretch = {5};
  e.commands = {{"产品添加(F2)", [this] { btnAddOldClick(); }, Qt::Key_F2, Into(btnAddOld)}};
  // The import and the new goods command are given to receipts only. A return therefore has no
  // btnInOut or btnAddNew, which is why applyRights tests both pointers.
  if (!ret)
    e.commands << TDocCommand{.caption = "单据导入", .run = [this] { runOnDraft(QStringLiteral("TF_Scrk_Import")); },
                              .bind = Into(btnInOut)}
               << TDocCommand{.caption = "新商品添加", .run = [this] { btnAddNewClick(); }, .bind = Into(btnAddNew)};
  e.commands << TDocCommand{"修改", [this] { modifyLine(); }, 0, Into(btnModi), {}, true}
             << TDocCommand{"删除", [this] { btnDelClick(); }, 0, Into(btnDel), {}, true};
  // Only a receipt asks for the barcode field here, so scan tests RzPanel_Tm before it reads the
  // check box on it.
  if (!ret) {
    e.lineMenu = {QStringLiteral("添加产品(&W)"), QStringLiteral("修改商品(&X)"), QStringLiteral("删除商品(&Y)")};
    e.barcode = BarcodeAt::BelowLines;
  }
  e.printCaption = QStringLiteral("打印");
  e.printBind = Into(btnPrin);
  e.prints = {{"打印单据(&W)", "打印单据(&W)", true}, {"预览单据(&X)", "预览单据(&X)", false}};
  e.lineColumns = [] {
    return QList<TColumnSpec>{{"g_sn", "商品编号", 90},
                              {"g_name", "商品名称", 170},
                              {"dw_name", "单位", 45},
                              {"gg_name", "规格型号", 90},
                              {"color_name", "颜色", 50},
                              {"sc_dj", "单价", 75, ColumnKind::Money, false, false, ColumnView::CostPrice},
                              {"sc_sl", "数量", 75, ColumnKind::Qty, false, true},
                              {"sc_zje", "总成本", 85, ColumnKind::Money, false, true, ColumnView::CostPrice},
                              {"sc_bz", "备注", 120}};
  };
  e.columnsFollowSettings = true;
  e.draftLinesSql = QString::fromLatin1(kScrkDraftSql);
  e.formKind = ret ? QStringLiteral("sctk") : QStringLiteral("scrk");
  e.save = SaveAt::BottomRow;

  TPendingTabSpec& p = d.pending;
  p.keyCaption = QStringLiteral("请输入单据相关信息进行查询：");
  p.exitCaption = QStringLiteral("退出");
  const int entryRight = ret ? 13 : 11;
  const int approveRight = ret ? 21 : 19;
  // The positions within "scjg" are 11 for entry and 19 for approval of receipts, 13 and 21 for
  // returns. They are captured by value because the commands run long after the constructor's
  // locals are gone.
  const auto entryOk = [entryRight] { return HasRight(QStringLiteral("scjg"), entryRight); };
  const auto approveOk = [approveRight] { return HasRight(QStringLiteral("scjg"), approveRight); };
  // The approval commands take approveOk twice: as the condition of the command and as an argument
  // of the approval itself, so the right can be asked for again when the approval runs.
  p.documentCommands = {
      {.caption = "查看单据", .run = [this] { btnChaKanClick(); }},
      {.caption = "删除单据", .run = [this] { deleteSelectedDoc(); }, .menuCaption = "删除单据(&Z)", .allowed = entryOk},
      {.caption = "审核全部", .run = [this, approveOk] { approveListed(approveOk, true); }, .allowed = approveOk},
      {.caption = "", .run = [this, approveOk] { approveSelected(approveOk, true); }, .menuCaption = "审核单据(&Y)",
       .allowed = approveOk},
      {.caption = "更改", .run = [this] { btn_DateClick(); }, .allowed = [] { return Session().CanChangeDocDate; }},
      {.caption = "导出", .run = [this] { ScrkExport(pending->list); }},
      {.caption = "打印", .run = [this] { btn_PrinClick(); }, .allowed = [] { return Session().CanSeeCostPrice; }}};
  p.lineCommands = {{.caption = "新增商品", .run = [this] { btnAddClick(); }, .allowed = entryOk, .addsLine = true},
                    {.caption = "修改商品", .run = [this] { btnTab2ModiClick(); }, .allowed = entryOk},
                    {.caption = "删除商品", .run = [this] { deleteSelectedLine(); }, .allowed = entryOk}};
  // ck_sn has no column here, yet btnAddClick and btnTab2ModiClick read it from the selected row,
  // so the list statement must keep selecting it.
  p.listColumns = {{"gl_djh", "单据号", 110},
                   {"sc_rq", ret ? "退库日期" : "生产日期", 85},
                   {"sc_yfje", ret ? "退库成本" : "生产成本", 85, ColumnKind::Money, false, true, ColumnView::CostPrice},
                   {"zsl", "数量", 70, ColumnKind::Qty, false, true},
                   {"ck_name", "仓库", 90},
                   {"de_name", "生产部门", 90},
                   {"u_name", "经办人", 60},
                   {"a_name", "操作员", 60},
                   {"sc_note", "备注", 140}};
  p.lineColumns = {{"g_sn", "商品编号", 90},
                   {"g_name", "商品名称", 160},
                   {"dw_name", "单位", 45},
                   {"gg_name", "规格型号", 90},
                   {"color_name", "颜色", 50},
                   {"sc_dj", "单价", 75, ColumnKind::Money, false, false, ColumnView::CostPrice},
                   {"sc_sl", "数量", 70, ColumnKind::Qty, false, true},
                   {"sc_zje", "总成本", 85, ColumnKind::Money, false, true, ColumnView::CostPrice},
                   {"sc_bz", "备注", 120}};
  p.dateField = QStringLiteral("sc_rq");
  // Two of the arguments are left unnamed and unused: the pending list depends on the side and the
  // search text alone.
  p.listStatement = [side](const QString&, const QString& key, bool) { return ScrkPendingStatement(side, key); };
  p.linesSql = ScrkLinesSql();
  // The widgets named through Into and the pending tab come from this call. The lines below work
  // on them and cannot move above it.
  build(d);
  sizedPendingLines_ = true;
  // The name is shown but the code in deptSn_ is saved. Typing is barred so that the two cannot
  // drift apart; AddDeptPanel receives both.
  tBmmc->setReadOnly(true);
  tnote->setMinimumWidth(360);
  ShowRowCountFooter(pending->list, QStringLiteral("gl_djh"));
  deptPanel = AddDeptPanel(this, deptSn_, tBmmc);
  resize(1180, 660);
}

// Adds up the stored line totals under the number. A line without a total counts as 0, a number
// without lines gives 0, and lines with goods code 00000000 are left out. Totals of 12.50, null
// and 7.50 give 20.
double TF_Scrk::dueOf(const QString& number) const {
  return QueryNumber(QStringLiteral("select coalesce(sum(coalesce(sc_zje,0)),0) from tzb_scrksp where gl_djh=? and "
                                    "g_sn<>'00000000'"),
                     {number});
}

void TF_Scrk::fillLists() {
  // Refilling the list would lose the chosen clerk, so the name is remembered and looked up again.
  // If it is gone, the first entry is taken, or -1 when the list is empty.
  const QString keep = comUser->currentText();
  FillClerkCombo(comUser, QStringLiteral("u_cg"), QString());
  const int h = comUser->findText(keep);
  comUser->setCurrentIndex(h >= 0 ? h : (comUser->count() > 0 ? 0 : -1));
  FillOperatorWarehouses(comCk);
  // Unlike the clerk, the warehouse goes back to the default on each refill. findText returns -1
  // for an unknown name, which qMax turns into the first entry.
  comCk->setCurrentIndex(qMax(0, comCk->findText(DefaultWarehouseName())));
}

void TF_Scrk::applyRights() {
  if (btnAddNew) btnAddNew->setVisible(HasRight(QStringLiteral("qtcz"), 1));
  // The line import comes with its own dialog; without it the button has nothing to open.
  if (btnInOut) btnInOut->setVisible(IsFormRegistered(QStringLiteral("TF_Scrk_Import")));
}

void TF_Scrk::startDocument() {
  // The department with the lowest id is the default only while none is set; one chosen earlier
  // stays for the next document.
  if (deptSn_.isEmpty()) {
    TQuery dept;
    OpenQuery(dept, QStringLiteral("select de_sn, de_name from tzb_dept order by id limit 1"));
    deptSn_ = dept.text(QStringLiteral("de_sn"));
    tBmmc->setText(dept.text(QStringLiteral("de_name")));
  }
  // Done for a kept department as well as for the default, so the session and the window agree
  // before the panel is used.
  Session().PickedDeptSn = deptSn_;
  if (deptPanel) deptPanel->hide();
  // Lines the operator left under a number of an earlier day (a refused save on closing) come back
  // with their own day, while today's draft is empty; saving or discarding them ends it.
  if (DraftLineCount(docSpec(), shownNumber()) == 0) {
    const TEarlierDraft earlier = EarlierDayDraft(side_, date10());
    if (!earlier.number.isEmpty() && date_) {
      // The blocker holds back the date field's change signal. Without it, connected slots would
      // run between the two assignments, while the date already belongs to the earlier draft and
      // the number does not.
      const QSignalBlocker block(date_);
      date_->setDate(QDate::fromString(earlier.date, QStringLiteral("yyyy-MM-dd")));
      setShownNumber(earlier.number);
    }
  }
}

void TF_Scrk::linesShown() { ShowRowCountFooter(cxGridView, QStringLiteral("g_sn")); }

// The tests run from left to right: the pointer before its use, then visibility, so a hidden panel
// takes no keys from the window.
bool TF_Scrk::kindKey(int key) { return deptPanel && deptPanel->isVisible() && deptPanel->key(key); }

TSaveResult TF_Scrk::saveDocument() {
  TScrkInput in;
  in.side = side_;
  in.number = shownNumber();
  in.date = date10();
  in.warehouse = warehouseKey();
  // An empty department field sends an empty code, even though deptSn_ may still hold the last one
  // chosen.
  in.dept = tBmmc->text().trimmed().isEmpty() ? QString() : deptSn_;
  // Index -1 means that no clerk is chosen and is passed on as an empty key.
  in.handler = comUser->currentIndex() >= 0 ? comUser->currentKey() : QString();
  in.note = tnote->text();
  return SaveProduction(in);
}

void TF_Scrk::btnBmClick() {
  // The panel is at most 520 wide and keeps 20 on either side of a narrow window. A width of 1180
  // gives 520 placed at 330; a width of 500 gives 460 placed at 20.
  deptPanel->resize(qMin(width() - 40, 520), 320);
  deptPanel->move((width() - deptPanel->width()) / 2, 90);
  deptPanel->showAll();
  // The panel lies over other child widgets of the window, so it has to be brought to the front.
  deptPanel->raise();
}

void TF_Scrk::btnAddOldClick() {
  // The warehouse must be chosen first, because the picker lists its candidates for that warehouse
  // and shows the stock there.
  if (!entryAllowed() || !warehouseChosen()) return;
  TF_Scrk_Add picker(side_, shownNumber(), date10(), warehouseKey(), false, this);
  RunModal(&picker);
  // The number is taken over before the refresh, since the draft's lines are looked up by number
  // and would otherwise be sought under the old one.
  if (picker.number() != shownNumber()) setShownNumber(picker.number());
  refreshDraft();
}

// Registers a new goods and writes it straight to the draft in the mode NewDraft, whereas the
// similar button in TF_Scrk_Add puts it into the staging. As there, PickedGoodsSn is cleared first
// and an empty value ends the method.
void TF_Scrk::btnAddNewClick() {
  if (!entryAllowed()) return;
  Session().PickedGoodsSn.clear();
  RunRegisteredForm(QStringLiteral("TF_Spxxgl_Add"), this);
  const QString goods = Session().PickedGoodsSn;
  if (goods.isEmpty()) return;
  TScrkLineInput in{side_, ScrkLineMode::NewDraft, shownNumber(), date10(), 0, goods, 1,
                    QueryNumber(QStringLiteral("select coalesce(g_pjjj,0) from tzb_goods where g_sn=?"), {goods}), {}};
  Session().EditMode = QStringLiteral("scrk_new");
  TF_Scrk_Sele dlg(in, warehouseKey(), this);
  RunModal(&dlg);
  Session().EditMode.clear();
  // Writing the line can change the number, so it is followed here as after the picker.
  if (dlg.number() != shownNumber()) setShownNumber(dlg.number());
  refreshDraft();
}

void TF_Scrk::modifyLine() {
  const int r = cxGridView->currentRow();
  if (r < 0 || !entryAllowed()) return;
  // The values are copied from the grid before the dialog opens, and the row id tells
  // SetProductionLine which draft line to write.
  TScrkLineInput in{side_,
                    ScrkLineMode::Draft,
                    shownNumber(),
                    date10(),
                    CurrentRowId(cxGridView),
                    cxGridView->value(r, QStringLiteral("g_sn")).toString(),
                    cxGridView->value(r, QStringLiteral("sc_sl")).toDouble(),
                    cxGridView->value(r, QStringLiteral("sc_dj")).toDouble(),
                    cxGridView->value(r, QStringLiteral("sc_bz")).toString()};
  Session().EditMode = QStringLiteral("scrk");
  TF_Scrk_Sele dlg(in, warehouseKey(), this);
  RunModal(&dlg);
  Session().EditMode.clear();
  refreshDraft();
}

TDocWindow::TScan TF_Scrk::scan(const QString& text) {
  TScan r{shownNumber(), false, false, 0};
  // Only the text before the first full-width comma is the code: "6901，2" gives "6901". Without
  // such a comma the whole text is used.
  const QString code = text.section(QStringLiteral("，"), 0, 0).trimmed();
  // For a blank code or a refused entry the result still holds the shown number and no line.
  if (code.isEmpty() || !entryAllowed()) return r;
  try {
    const TScrkScan s = AddScannedProductionLine(shownNumber(), date10(), code,
                                                 RzPanel_Tm && RzPanel_Tm->actNoDuplicates->isChecked());
    r.number = s.number;
    r.lineId = s.lineId;
    // A line id of 0 means that no line was added.
    r.added = s.lineId != 0;
    r.clearField = s.clearField;
  } catch (const std::exception& e) {
    // r is filled only after the call has succeeded, so after an exception it still carries the
    // shown number and no line.
    ShowInfo(RolledBackText(ExceptionText(e)));
  }
  return r;
}

void TF_Scrk::prepareDraftPrint(TReport& report) {
  // The five members are all QString, so a wrong order would compile unnoticed: warehouse,
  // handler, date, department, note. Passing them makes the print take its header from the window,
  // while the lines are still read by the shown number.
  const TProductionEntryPrint entry{comCk->currentText(), comUser->currentText(), date10(), tBmmc->text(),
                                    tnote->text()};
  PrepareProductionReceiptPrint(report, shownNumber(), &entry);
}

void TF_Scrk::btnChaKanClick() {
  const QString no = pending->selectedNumber();
  if (no.isEmpty()) return;
  // An exception must not escape into Qt's event loop, so a failure while preparing or showing the
  // report ends as a message. With no entry passed, the header is the stored one.
  try {
    TReport report;
    PrepareProductionReceiptPrint(report, no);
    ShowReport(report, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void TF_Scrk::btn_PrinClick() {
  // The cost right is tested here as well as in the command's condition, so the method refuses by
  // itself however it is called.
  if (!Session().CanSeeCostPrice || pending->list->rowCount() == 0) return;
  const QString templ = side_ == ScrkSide::Return ? QStringLiteral("sctkdsh") : QStringLiteral("scrkdsh");
  try {
    TReport report;
    LoadReportTemplate(report, templ);
    TPrintVars v;
    SetCompanyPrintVars(v, true);
    ApplyPrintVars(report, v);
    // This prints the list of pending documents, not one document. The rows come from the list on
    // display, and the data set carries the template's name.
    report.setDataset(templ, pending->list->fields(), ListRowsForPrint(pending->list));
    ShowReport(report, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void TF_Scrk::btnAddClick() {
  const QString no = pending->selectedNumber();
  if (no.isEmpty() || !CheckPendingLineRight(docSpec())) return;
  // The picker runs under the pending tab's form kind. The entry tab's kind, the same text as
  // e.formKind, has to be put back afterwards.
  Session().DocFormKind = side_ == ScrkSide::Return ? QStringLiteral("sctk_wsh") : QStringLiteral("scrk_wsh");
  // Date and warehouse come from the selected document, not from the entry tab, and true tells the
  // picker that the document is pending.
  TF_Scrk_Add picker(side_, no, pending->list->currentValue(QStringLiteral("sc_rq")).toString().left(10),
                     pending->list->currentValue(QStringLiteral("ck_sn")).toString(), true, this);
  RunModal(&picker);
  Session().DocFormKind = side_ == ScrkSide::Return ? QStringLiteral("sctk") : QStringLiteral("scrk");
  btnSearch2Click();
}

void TF_Scrk::btnTab2ModiClick() {
  const int r = pending->lines->currentRow();
  const QString no = pending->selectedNumber();
  if (r < 0 || no.isEmpty() || !CheckPendingLineRight(docSpec())) return;
  // The document's data comes from the upper list and the line's data from the line grid, so both
  // must still show the same document when this is read.
  TScrkLineInput in{side_,
                    ScrkLineMode::Pending,
                    no,
                    pending->list->currentValue(QStringLiteral("sc_rq")).toString(),
                    CurrentRowId(pending->lines),
                    pending->lines->value(r, QStringLiteral("g_sn")).toString(),
                    pending->lines->value(r, QStringLiteral("sc_sl")).toDouble(),
                    pending->lines->value(r, QStringLiteral("sc_dj")).toDouble(),
                    pending->lines->value(r, QStringLiteral("sc_bz")).toString()};
  Session().EditMode = QStringLiteral("scrk_modi2");
  // The document's own warehouse decides which stock the dialog shows.
  TF_Scrk_Sele dlg(in, pending->list->currentValue(QStringLiteral("ck_sn")).toString(), this);
  RunModal(&dlg);
  Session().EditMode.clear();
  btnSearch2Click();
}

void TF_Scrk::btn_DateClick() {
  const QString no = pending->selectedNumber();
  if (no.isEmpty() || !Session().CanChangeDocDate) return;
  // Set before the dialog is constructed and cleared as soon as it closes, like EditMode. Both
  // sides use the same text.
  Session().ModiDateKind = QStringLiteral("scrk");
  TF_ModiDateLy dlg(no, this);
  const bool changed = RunModal(&dlg) == QDialog::Accepted;
  Session().ModiDateKind.clear();
  // A changed date can give the document a number of another day, so the entry tab's number is
  // worked out again, but only after an accepted change.
  if (changed) redrawEntryNumber();
}

// ---------------------------------------------------------------- TF_ModiDateLy

TF_ModiDateLy::TF_ModiDateLy(const QString& number, QWidget* owner) : QDialog(owner), opening_(number), number_(number) {
  setObjectName(QStringLiteral("F_ModiDateLy"));
  setWindowTitle(QStringLiteral("修改开单日期"));
  ApplyFormFont(this);
  const TProductionHeader h = PendingProductionHeader(number);
  // The opening date and number are kept unchanged: dateChanged compares with them and returns to
  // them, and saving finds the document by the opening number.
  openingDate_ = h.date;
  auto* v = new QVBoxLayout(this);
  auto* f = new QGridLayout;
  lNumber = ScrkInfo(number, this);
  comCk = new TKeyedComboBox(this);
  FillOperatorWarehouses(comCk);
  comCk->setCurrentKey(h.warehouse);
  comUser = new TKeyedComboBox(this);
  const QString prefix = number.left(2).toUpper();
  // Numbers beginning with L, such as LY0001, list the clerks by u_xs; the others use u_cg. The
  // dialog is thus not limited to receipts and returns.
  FillClerkCombo(comUser, prefix.startsWith(QLatin1Char('L')) ? QStringLiteral("u_xs") : QStringLiteral("u_cg"), QString());
  // A handler missing from the list leaves the field empty. Staying on the first entry would give
  // the document another handler on saving without anyone having chosen it.
  if (!comUser->setCurrentKey(h.handler)) comUser->setCurrentIndex(-1);
  comDept = new TKeyedComboBox(this);
  FillLookupCombo(comDept, QStringLiteral("tzb_dept"), QStringLiteral("de_name"), QString(), QStringLiteral("id"),
                  QStringLiteral("de_sn"));
  if (!comDept->setCurrentKey(h.dept)) comDept->setCurrentIndex(-1);
  tnote = new QLineEdit(h.note, this);
  tnote->setMaxLength(100);
  tdate = new TDateEdit(QDate::fromString(h.date, QStringLiteral("yyyy-MM-dd")), this);
  const QList<QPair<QString, QWidget*>> rows = {{QStringLiteral("单号："), lNumber},
                                                {QStringLiteral("开单日期："), tdate},
                                                {QStringLiteral("仓库名称："), comCk},
                                                {QStringLiteral("经办人："), comUser},
                                                {QStringLiteral("部门名称："), comDept},
                                                {QStringLiteral("备         注："), tnote}};
  for (int i = 0; i < rows.size(); ++i) {
    f->addWidget(new QLabel(rows[i].first, this), i, 0);
    f->addWidget(rows[i].second, i, 1);
  }
  v->addLayout(f);
  v->addStretch(1);
  AddDialogButtons(this, v, QStringLiteral("保存(F5)"), QStringLiteral("退出(Esc)"), [this] { btnOKClick(); });
  // Connected after the field has received its date, so opening the dialog neither asks a question
  // nor works out a number.
  connect(tdate, &QDateEdit::dateChanged, this, [this] { dateChanged(); });
  resize(420, 250);
}

void TF_ModiDateLy::dateChanged() {
  // Setting the date back below emits the signal again; the flag ends that nested call before it
  // can ask or renumber.
  if (reverting_) return;
  const QString d = tdate->date().toString(QStringLiteral("yyyy-MM-dd"));
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  // Both texts are yyyy-MM-dd, so comparing them as text gives the order of the dates:
  // "2024-10-02" is greater than "2024-09-30". The question comes only for a future date that
  // differs from the opening one.
  if (d != openingDate_ && d > today &&
      !AskYesNo(QStringLiteral("您选择的日期：") + d + QStringLiteral("，\r\n\r\n大于计算机的当前日期：") + today +
                QStringLiteral("，\r\n\r\n确认继续吗？"))) {
    reverting_ = true;
    tdate->setDate(QDate::fromString(openingDate_, QStringLiteral("yyyy-MM-dd")));
    reverting_ = false;
    number_ = opening_;
  } else {
    // Always derived from the opening number and date, never from the number shown last, so trying
    // several dates in a row does not build on earlier tries.
    number_ = ProductionHeaderNumberFor(opening_, openingDate_, d);
  }
  lNumber->setText(number_);
}

bool TF_ModiDateLy::btnOKClick() {
  TProductionHeader to;
  to.date = tdate->date().toString(QStringLiteral("yyyy-MM-dd"));
  to.warehouse = comCk->currentKey();
  to.dept = comDept->currentKey();
  to.handler = comUser->currentKey();
  to.note = tnote->text();
  // The document is still stored under the opening number, so that one is passed; number_ was only
  // a preview. The number returned is the one that counts and replaces it.
  const QString n = ChangePendingProductionHeader(opening_, to);
  // An empty result means that nothing was changed. The dialog stays open with the operator's
  // values.
  if (n.isEmpty()) return false;
  number_ = n;
  lNumber->setText(n);
  accept();
  return true;
}

void TF_ModiDateLy::keyPressEvent(QKeyEvent* e) {
  // F5 does the same as the save button; other keys, Escape among them, are left to QDialog.
  if (e->key() == Qt::Key_F5) {
    btnOKClick();
    return;
  }
  QDialog::keyPressEvent(e);
}

// Has to run before these names are looked up in the form registry. The functions create a window
// only when called, with the given widget as owner, and the stated return type makes both yield a
// QDialog pointer.
void RegisterScrkForms() {
  RegisterForm(QStringLiteral("TF_Scrk"), [](QWidget* o) -> QDialog* { return new TF_Scrk(o); });
  RegisterForm(QStringLiteral("TF_Sctk"), [](QWidget* o) -> QDialog* { return new TF_Sctk(o); });
}
