// The department requisition window.
#include "production/bmlyforms.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/lookups.h"
#include "base/progdir.h"
#include "base/prices.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/sqlname.h"
#include "base/textutil.h"
#include "document/barcode.h"
#include "document/docmenus.h"
#include "document/goodsfacts.h"
#include "document/docpending.h"
#include "document/linedialogkeys.h"
#include "document/partnerpanel.h"
#include "forms/datemenu.h"
#include "forms/formhost.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/gridlayout.h"
#include "platform/modal.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "platform/xlsxexport.h"
#include "print/printdoc.h"
#include "print/printvars.h"
#include "production/linedialogs.h"
#include "production/prodprint.h"
#include "production/scrkforms.h"

namespace bmlyforms {

// Labels and patterns alternate between the bars, and the .xlsx pair stands first. exportGrid
// passes this to every list export of both windows.
const QString kXlsFilter = QStringLiteral("(*.xlsx)|*.xlsx|(*.xls)|*.xls");

// The format is fixed to plain text because a QLabel otherwise guesses: a value holding something
// like "<b>" would be rendered as markup instead of being shown as stored.
QLabel* InfoLabel(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  return l;
}

// The goods' facts at the top of a line dialog, with the stock of the context warehouse.
void AddGoodsInfo(QGridLayout* f, QWidget* owner, const QString& goods, double stock, int& row) {
  // The facts are read by goods code alone, then the stock text is replaced with the figure the
  // caller worked out for its warehouse. The replacement has to come before ShowGoodsFacts puts
  // the texts into the labels.
  TGoodsFactTexts t = ReadGoodsFacts(goods);
  t.stock = QtyText(stock);
  ShowGoodsFacts(AddGoodsFacts(owner, f, kGoodsFactsPadded, 1, row), t);
  // row is the caller's own counter. It moves on by one grid row per fact, so the inputs added
  // next start below the block: with n facts and a start at 0, the caller goes on at row n.
  row += int(kGoodsFactsPadded.size());
}

// Line columns of the two windows' grids (draft and pending lines).
QList<TColumnSpec> DraftColumns(bool returns) {
  // Field names here must match the columns of kDraftSql, which fills this grid. The kind of
  // document changes only the caption of ly_sl. The price and total carry the CostPrice view, as
  // the cost columns of the other grids in these windows do.
  return {{"g_sn", "商品编号", 90},
          {"g_name", "商品名称", 170},
          {"dw_name", "单位", 45},
          {"gg_name", "规格型号", 90},
          {"ly_dj", "单价", 75, ColumnKind::Money, false, false, ColumnView::CostPrice},
          {"ly_sl", returns ? "数量" : "领用数量", 80, ColumnKind::Qty, false, true},
          {"ly_zje", "总成本", 85, ColumnKind::Money, false, true, ColumnView::CostPrice},
          {"t_ph", "备注", 120}};
}

// The goods row is joined through the smallest id having the line's code, so a code stored twice
// cannot double a line: with goods rows 5 and 9 under one code only 5 is joined. The left join
// keeps lines whose goods no longer exists. The parameters are the document number, then the
// operator. id2 is not shown, but TF_Bmth::modifyLine reads it as the source line of a return.
const char* const kDraftSql =
    "select l.id, l.g_sn, g.g_name, l.dw_name, g.gg_name, l.ly_dj, l.ly_sl, l.ly_zje, l.t_ph, l.id2, l.gl_djh2 from "
    "tzb_bmlysp l left join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where g2.g_sn=l.g_sn) where "
    "l.gl_djh=? and l.a_name=? order by l.id";

}  // namespace bmlyforms

using namespace bmlyforms;

// ---------------------------------------------------------------- TF_Bmly_Sele

TF_Bmly_Sele::TF_Bmly_Sele(const TBmlyLineInput& in, QWidget* owner) : QDialog(owner), in_(in) {
  // One dialog serves a new staged line, a staged line being changed, a draft line and a line of a
  // pending document. The opener decides which through in.mode and in.rowId; the dialog only
  // presets its inputs from in and keeps the rest of it for btnOKClick.
  setObjectName(QStringLiteral("F_Bmly_Sele"));
  setWindowTitle(QStringLiteral("领用商品设置"));
  ApplyFormFont(this);
  const TSessionState& s = Session();
  auto* v = new QVBoxLayout(this);
  auto* f = new QGridLayout;
  int row = 0;
  AddGoodsInfo(f, this, in.goods, BmlyStock(in.goods, in.warehouse), row);
  tsl = new TCurrencyEdit(this);
  FormatQtyEdit(*tsl);
  tsl->setMaxLength(9);
  // A quantity of zero or less is taken as "none given" and starts at 1, so 0 shows 1 while 2.5
  // stays 2.5.
  tsl->setValue(in.qty > 0 ? in.qty : 1);
  tcbj = new TCurrencyEdit(this);
  FormatMoneyEdit(*tcbj);
  tcbj->setMaxLength(9);
  tcbj->setValue(in.cost);
  comDw = new QComboBox(this);
  FillUnitCombo(comDw, in.goods);
  // An empty unit selects the first entry. A unit no longer offered for the goods makes findText
  // return -1, which also falls back to the first entry.
  const int u = in.unit.isEmpty() ? 0 : comDw->findText(in.unit);
  comDw->setCurrentIndex(u >= 0 ? u : 0);
  tph = new QLineEdit(in.remark, this);
  tph->setMaxLength(32);
  const bool units = IsTrueText(s.ExtraUnitsEnabled);
  const QList<std::tuple<QString, QWidget*, bool>> inputs = {{QStringLiteral("数量："), tsl, true},
                                                             {QStringLiteral("成本价："), tcbj, s.CanSeeCostPrice},
                                                             {QStringLiteral("单位："), comDw, units},
                                                             {QStringLiteral("备　注："), tph, true}};
  // An input that is not shown takes no grid row but still exists and keeps its preset. btnOKClick
  // reads it like the others, so an operator who may not see cost prices sends back the cost the
  // dialog was opened with. Without hide() the widget, being a child outside the layout, would
  // appear in the corner of the dialog.
  for (const auto& [caption, w, shown] : inputs) {
    if (!shown) {
      w->hide();
      continue;
    }
    f->addWidget(new QLabel(caption, this), row, 0);
    f->addWidget(w, row++, 1);
  }
  v->addLayout(f);
  auto* buttons = new QHBoxLayout;
  auto* pic = MakeButton(QStringLiteral("查看图片(F4)"), this);
  auto* ok = MakeButton(QStringLiteral("确定(F5)"), this);
  auto* exit = MakeButton(QStringLiteral("退出(Esc)"), this);
  buttons->addWidget(pic);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(exit);
  v->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(exit, &QPushButton::clicked, this, &QDialog::reject);
  connect(pic, &QPushButton::clicked, this, [this] {
    // The picture form gets its file name through the session, so DialogArgument must be set
    // before the form is run. keyPressEvent does the same for F4.
    Session().DialogArgument = in_.goods + QStringLiteral(".jpg");
    RunRegisteredForm(QStringLiteral("TF_Spxxgl_Pic2"), this);
  });
  // Another unit: its cost is the base cost times its factor.
  connect(comDw, &QComboBox::currentIndexChanged, this, [this] {
    // With a base cost of 2.50 and a factor of 12 the field becomes 30.00, replacing any cost
    // typed before. The connection is made after the combo was filled and its unit selected; made
    // earlier, those steps would overwrite the cost passed in by the opener.
    const double base = GetCurrentCostPrice(in_.goods, in_.warehouse);
    tcbj->setValue(base * BmlyUnitFactor(in_.goods, comDw->currentText()));
  });
  // The preset is selected as a whole, so the first digit typed replaces it instead of being added
  // to it.
  tsl->setFocus();
  tsl->selectAll();
}

bool TF_Bmly_Sele::btnOKClick() {
  // The copy of in_ carries over what the dialog does not edit: mode, row id, document number,
  // goods and warehouse. The lambda holds the local copy by reference, so it has to run before
  // this method returns.
  TBmlyLineInput in = in_;
  in.qty = tsl->value();
  in.cost = tcbj->value();
  in.unit = comDw->currentText();
  in.remark = tph->text();
  return AcceptLineWrite(this, [&in] { return SetRequisitionLine(in); });
}

void TF_Bmly_Sele::keyPressEvent(QKeyEvent* e) {
  // The keys common to the line dialogs are tried first, with btnOKClick as their confirm action.
  // Only F4 is special to this dialog; the remaining keys go to QDialog.
  if (HandleLineDialogKeys(this, e, [this] { btnOKClick(); })) return;
  if (e->key() == Qt::Key_F4) {
    Session().DialogArgument = in_.goods + QStringLiteral(".jpg");
    RunRegisteredForm(QStringLiteral("TF_Spxxgl_Pic2"), this);
    return;
  }
  QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- the pickers

namespace bmlyforms {

// The pickers' own buttons: rows are added with "加入所选商品", all staged rows go through
// the staged list's pop-up menu.
void AdjustPickerCaptions(TGoodsPicker* p) {
  // Buttons are recognised by their exact caption, so a caption changed in TGoodsPicker would
  // simply stop matching here, without an error. The tests run one after another on the current
  // text, and none of the new captions equals one tested later, so a button is renamed at most
  // once.
  for (QPushButton* b : p->findChildren<QPushButton*>()) {
    if (b->text() == QStringLiteral("选择") || b->text() == QStringLiteral("删除全部")) b->hide();
    if (b->text() == QStringLiteral("删除")) b->setText(QStringLiteral("删除(Del)"));
    if (b->text() == QStringLiteral("退出(Esc)")) b->setText(QStringLiteral("取消(Esc)"));
  }
  // Labels are matched by their beginning only, so one with more text after these words is
  // replaced too.
  for (QLabel* l : p->findChildren<QLabel*>())
    if (l->text().startsWith(QStringLiteral("已选择的商品"))) l->setText(QStringLiteral("所选商品"));
}

// Shared by the requisition and the return picker. It gives the lower grid its columns and points
// the picker's listing, counting, deleting and clearing of staged rows at the operator's temporary
// table. The lambdas hold the picker by plain pointer, which works because they are stored in the
// picker or its own grid.
void SetUpStagedGrid(TGoodsPicker* p) {
  AdjustPickerCaptions(p);
  SetupGridColumns(p->gridStaged, {{"g_name", "商品名称", 160},
                                   {"dw_name", "单位", 45},
                                   {"ts_dj", "成本价", 75, ColumnKind::Money, false, false, ColumnView::CostPrice},
                                   {"ts_sl", "数量", 70, ColumnKind::Qty, false, true},
                                   {"ts_zje", "总金额", 85, ColumnKind::Money, false, true, ColumnView::CostPrice},
                                   {"t_ph", "备注", 100}});
  p->listStagedBy(BmlyStagedSql());
  p->ownStaging.count = [] {
    // Staged rows belong to an operator together with a w_key, and a null key is compared as an
    // empty text. This condition and the one in remove must agree, or the count would include rows
    // that cannot be deleted from here.
    return int(QueryNumber(QStringLiteral("select count(*) from tzb_tempspxf2 where a_name=? and coalesce(w_key,'')=qw_wkey()"),
                           {Session().CurOperatorName}));
  };
  p->ownStaging.remove = [p](qint64 id) {
    // The id alone would identify the row; the operator and key are added so that an id from
    // someone else's staging deletes nothing. The goods list is read again after the delete.
    ExecSql(QStringLiteral("delete from tzb_tempspxf2 where id=? and a_name=? and coalesce(w_key,'')=qw_wkey()"), {id, Session().CurOperatorName});
    p->reloadGoods();
  };
  p->ownStaging.clear = [] { ClearOperatorTemp(); };
  p->askDelete = QStringLiteral("您确定要删除当前选中的商品吗！");
  p->askDeleteAll = QStringLiteral("您确定要删除当前全部商品吗！");
  p->askTakeStaged = QStringLiteral("当前单据还未保存，是否保存？");
  p->useStagingMenu();
  p->gridStaged->onDoubleClick = [p](int) { p->editStaged(); };
  // The key goes through the same button handler as a click, so both take one path. The current
  // row is used, not the row number passed in.
  p->gridStaged->onDeleteKey = [p](int) {
    p->btnDelClick();
    return true;
  };
}

// Both pickers and the kit dialog search on these fields. g_jm and g_sptm are not columns of any
// of those grids; values are fetched by field name, so the query behind a list has to deliver them
// for a search to find anything by them.
const QStringList kBmlyMatchFields = {QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("g_sn"),
                                      QStringLiteral("gg_name"), QStringLiteral("g_sptm")};

}  // namespace bmlyforms

TF_Bmly_Add::TF_Bmly_Add(const QString& number, const QString& date, const QString& warehouse, bool pendingDoc,
                         QWidget* owner)
    : TGoodsPicker(QStringLiteral("领用商品添加"), warehouse, nullptr, owner),
      number_(number),
      date_(date),
      warehouse_(warehouse),
      pendingDoc_(pendingDoc) {
  // The picker works for the draft and for a document awaiting approval. pendingDoc_ makes no
  // difference while goods are being picked; it matters only when the staged rows are committed.
  // Number, date and warehouse are given by the opener and are not asked for here.
  setObjectName(QStringLiteral("F_Bmly_Add"));
  resize(1200, 680);
  // The hint and filterWhileTyping depend on the same setting and must change together: either
  // Enter starts the search and the hint says so, or the list narrows with each change of the
  // text.
  tkey->setPlaceholderText(IsTrueText(Session().EnterStartsSearch) ? QStringLiteral("输入商品编号或名称,回车查询：")
                                                                   : QStringLiteral("输入商品编号或名称查询商品："));
  filterWhileTyping = !IsTrueText(Session().EnterStartsSearch);
  DropUnsafeTyping(tkey);
  QPushButton *btnSele, *btnModi;
  addPickButtons(btnSele, btnModi);
  SetupGridColumns(gridGoods, {{"g_sn", "商品编号", 100},
                               {"g_name", "商品名称", 200},
                               {"dw_name", "单位", 50},
                               {"gg_name", "规格型号", 100},
                               {"color_name", "颜色", 60},
                               {"g_pjjj", "成本价", 75, ColumnKind::Money, false, false, ColumnView::CostPrice},
                               {"kc_sl", "库存数", 80, ColumnKind::Qty}});
  gridGoods->setMultiSelect(true);
  SetUpStagedGrid(this);
  page_ = AddPickerClassPage(this, [this] { reloadGoods(); });
  // The lambda asks page_ for the class when the list is queried, not when the picker is built, so
  // a reload after a change of class uses the new one. page_ must therefore be assigned before
  // this call.
  listGoodsByClass(page_, [this](TQuery& q) {
    RequisitionCandidates(q, warehouse_, page_.classPage(), page_.classSn());
  });
  matchGoodsOn(kBmlyMatchFields);
  onPickRows = [this](const std::vector<int>& rows) {
    if (rows.empty()) return;
    // A single row goes through the line dialog, where quantity, cost, unit and remark can be set.
    // Several rows are staged at once without questions.
    if (rows.size() == 1) {
      TBmlyLineInput in;
      in.mode = BmlyLineMode::StageAdd;
      in.number = number_;
      in.goods = gridGoods->value(rows.front(), QStringLiteral("g_sn")).toString();
      in.qty = 1;
      // The proposed cost is the one for the document's date and warehouse. The unit is left
      // empty, so the dialog starts with the first unit of the goods.
      in.cost = GetCostPrice(in.goods, warehouse_, date_);
      in.warehouse = warehouse_;
      // EditMode and PickedGoodsSn are session-wide, so they are set before the dialog is built,
      // and EditMode is cleared as soon as it closes so that it does not reach the next form.
      Session().EditMode = QStringLiteral("bmly_add");
      Session().PickedGoodsSn = in.goods;
      TF_Bmly_Sele dlg(in, this);
      RunModal(&dlg);
      Session().EditMode.clear();
    } else {
      QStringList goods;
      for (int r : rows) goods << gridGoods->value(r, QStringLiteral("g_sn")).toString();
      // The call answers with a text: an empty one means there is nothing to report, any other is
      // shown to the operator as it stands.
      const QString refusal = StageRequisitionGoods(goods, warehouse_, date_);
      if (!refusal.isEmpty()) ShowInfo(refusal);
    }
    // This runs after either way of picking and also after a cancelled dialog, so the lower list
    // always reflects the table.
    reloadStaged();
  };
  // The id says which staged row will be written, while the presets are taken from the grid's
  // current row. The two must be the same row; with no current row nothing is opened.
  onEditStaged = [this](qint64 id) {
    const int r = gridStaged->currentRow();
    if (r < 0) return;
    TBmlyLineInput in;
    in.mode = BmlyLineMode::StageModify;
    in.rowId = id;
    in.goods = gridStaged->value(r, QStringLiteral("g_sn")).toString();
    in.qty = gridStaged->value(r, QStringLiteral("ts_sl")).toDouble();
    in.cost = gridStaged->value(r, QStringLiteral("ts_dj")).toDouble();
    in.unit = gridStaged->value(r, QStringLiteral("dw_name")).toString();
    in.remark = gridStaged->value(r, QStringLiteral("t_ph")).toString();
    in.warehouse = warehouse_;
    Session().EditMode = QStringLiteral("bmly_modi");
    TF_Bmly_Sele dlg(in, this);
    RunModal(&dlg);
    Session().EditMode.clear();
  };
  // The commit is handed over as a function and not run here. It uses number_, date_ and
  // pendingDoc_ as they are when it is called. The opening window compares number() with its own
  // afterwards, because the document's number can change on the way.
  TransferStagedOrRollBack(this, number_, [this] { return CommitStagedRequisition(number_, date_, pendingDoc_); });
}

TF_Bmth_Add::TF_Bmth_Add(const QString& number, const QString& date, const QString& warehouse, const QString& dept,
                         bool pendingDoc, QWidget* owner)
    : TGoodsPicker(number.startsWith(QLatin1String("LF")) ? QStringLiteral("报废商品添加")
                                                          : QStringLiteral("退回商品添加"),
                   warehouse, nullptr, owner),
      number_(number),
      date_(date),
      warehouse_(warehouse),
      dept_(dept),
      pendingDoc_(pendingDoc) {
  // Works like TF_Bmly_Add, but the rows offered are lines of earlier requisitions instead of
  // goods. A number beginning with "LF" turns the captions here and in the line dialog from return
  // to scrap; the picking itself is the same for both.
  setObjectName(QStringLiteral("F_Bmth_Add"));
  resize(1200, 680);
  tkey->setPlaceholderText(QStringLiteral("输入商品编号或名称查询商品："));
  filterWhileTyping = !IsTrueText(Session().EnterStartsSearch);
  DropUnsafeTyping(tkey);
  auto* btnSele = MakeButton(QStringLiteral("加入所选商品"), this);
  auto* btnWhole = MakeButton(QStringLiteral("整单退回"), this);
  auto* btnModi = MakeButton(QStringLiteral("修改(F9)"), this);
  options->addStretch(1);
  options->addWidget(btnSele);
  options->addWidget(btnWhole);
  options->addWidget(btnModi);
  // Besides these columns the picker reads id, g_zhxs and gl_djh from the chosen row, so
  // ReturnCandidates must keep delivering the first two although they are not shown.
  SetupGridColumns(gridGoods, {{"g_sn", "商品编号", 90},
                               {"g_name", "商品名称", 170},
                               {"u_name", "经办人", 60},
                               {"dw_name", "单位", 45},
                               {"gg_name", "规格型号", 90},
                               {"ly_sl", "领用数", 70, ColumnKind::Qty},
                               {"ly_hhsl", "退回数", 70, ColumnKind::Qty},
                               {"gl_djh", "单据号", 110},
                               {"color_name", "颜色", 50}});
  gridGoods->setMultiSelect(true);
  SetUpStagedGrid(this);
  page_ = AddPickerClassPage(this, [this] { reloadGoods(); });
  // Department and document number narrow the candidates in addition to warehouse and class. All
  // are read from the picker when the query runs, so a number_ changed meanwhile is used by the
  // next reload.
  listGoodsByClass(page_, [this](TQuery& q) {
    ReturnCandidates(q, warehouse_, dept_, number_, page_.classPage(), page_.classSn());
  });
  matchGoodsOn(kBmlyMatchFields);
  onPickRows = [this](const std::vector<int>& rows) {
    if (rows.empty()) return;
    if (rows.size() == 1) {
      TBmthLineInput in;
      in.mode = BmlyLineMode::StageAdd;
      const int r = rows.front();
      in.sourceLine = gridGoods->value(r, QStringLiteral("id")).toLongLong();
      // The starting quantity is asked for by the id of the requisition line, not worked out from
      // the two quantity columns of the grid, which may be older than the database.
      in.qty = ReturnOutstanding(in.sourceLine);
      // GetCostPrice is brought to the unit of the requisition line: a cost of 2.00 with a factor
      // of 6 proposes 12.00. No unit can be chosen in the return dialog, so this is the one place
      // where the new line's cost is converted.
      in.cost = GetCostPrice(gridGoods->value(r, QStringLiteral("g_sn")).toString(), warehouse_, date_) *
                posting::UnitFactor(gridGoods->value(r, QStringLiteral("g_zhxs")).toDouble());
      Session().EditMode = QStringLiteral("bmly_add");
      TF_Bmth_Sele dlg(in, warehouse_, date_, number_.startsWith(QLatin1String("LF")), this);
      RunModal(&dlg);
      Session().EditMode.clear();
    } else {
      QList<qint64> ids;
      for (int r : rows) ids << gridGoods->value(r, QStringLiteral("id")).toLongLong();
      // Lines are staged by their ids, since the same goods can stand on several requisitions and
      // a goods code would not tell which one is being returned.
      const QString refusal = StageReturnLines(ids, warehouse_, date_);
      if (!refusal.isEmpty()) ShowInfo(refusal);
    }
    // Unlike in TF_Bmly_Add, the upper list is read again as well, before the staged one.
    reloadGoods();
    reloadStaged();
  };
  onEditStaged = [this](qint64 id) {
    const int r = gridStaged->currentRow();
    if (r < 0) return;
    TBmthLineInput in;
    in.mode = BmlyLineMode::StageModify;
    in.rowId = id;
    // In a staged return ghs_sn holds the id of the requisition line it came from; TF_Bmth_Sele
    // looks that id up in tzb_bmlysp.
    in.sourceLine = gridStaged->value(r, QStringLiteral("ghs_sn")).toLongLong();
    in.qty = gridStaged->value(r, QStringLiteral("ts_sl")).toDouble();
    in.cost = gridStaged->value(r, QStringLiteral("ts_dj")).toDouble();
    in.remark = gridStaged->value(r, QStringLiteral("t_ph")).toString();
    Session().EditMode = QStringLiteral("bmly_modi");
    TF_Bmth_Sele dlg(in, warehouse_, date_, number_.startsWith(QLatin1String("LF")), this);
    RunModal(&dlg);
    Session().EditMode.clear();
  };
  // The commit mirrors the one in TF_Bmly_Add, with CommitStagedReturn doing the writing.
  // btnWholeClick is the other way out of this picker and does not need staged rows.
  TransferStagedOrRollBack(this, number_, [this] { return CommitStagedReturn(number_, date_, pendingDoc_); });
  gridGoods->onDoubleClick = [this](int) { pickCurrent(); };
  connect(btnSele, &QPushButton::clicked, this, [this] { pickCurrent(); });
  connect(btnWhole, &QPushButton::clicked, this, [this] { btnWholeClick(); });
  connect(btnModi, &QPushButton::clicked, this, [this] { editStaged(); });
}

void TF_Bmth_Add::btnWholeClick() {
  // Returns the whole requisition to which the current row belongs, not just that line. The
  // requisition's number comes from the row's gl_djh, while number_ is the return document that
  // receives the lines.
  const int r = gridGoods->currentRow();
  if (r < 0) return;
  try {
    // number_ is assigned only when the call succeeds. If it throws, the old number stays, the
    // message is shown and the picker remains open with its staged rows untouched.
    number_ = ReturnWholeRequisition(number_, date_, warehouse_, gridGoods->value(r, QStringLiteral("gl_djh")).toString(),
                                     pendingDoc_, false);
  } catch (const std::exception& e) {
    ShowInfo(RolledBackText(ExceptionText(e)));
    return;
  }
  // Rows staged one by one before are discarded here. This has to happen before accept(), so that
  // none are left in the temporary table when the picker closes.
  ClearOperatorTemp();
  accept();
}

// ---------------------------------------------------------------- TF_Bmth_Sele

TF_Bmth_Sele::TF_Bmth_Sele(const TBmthLineInput& in, const QString& warehouse, const QString& date, bool scrap,
                           QWidget* owner)
    : QDialog(owner), in_(in) {
  // Everything about the origin is read from the requisition line named by in.sourceLine, so the
  // caller passes only that id and the values to edit. scrap changes nothing but the window title.
  Q_UNUSED(date);
  setObjectName(QStringLiteral("F_Bmth_Sele"));
  setWindowTitle(scrap ? QStringLiteral("报废商品设置") : QStringLiteral("退回商品设置"));
  ApplyFormFont(this);
  TQuery src;
  // ly_hhsl can be null on a line from which nothing was returned yet; coalesce shows that as 0.
  OpenQuery(src, QStringLiteral("select gl_djh, g_sn, ly_sl, coalesce(ly_hhsl,0) as ly_hhsl, dw_name from tzb_bmlysp "
                                "where id=?"),
            {in.sourceLine});
  const QString goods = src.text(QStringLiteral("g_sn"));
  auto* v = new QVBoxLayout(this);
  auto* f = new QGridLayout;
  int row = 0;
  AddGoodsInfo(f, this, goods, BmlyStock(goods, warehouse), row);
  const QList<QPair<QString, QString>> info = {
      {QStringLiteral("领用单号："), src.text(QStringLiteral("gl_djh"))},
      {QStringLiteral("领用数量："), QtyText(src.num(QStringLiteral("ly_sl")))},
      {QStringLiteral("已退回数："), QtyText(src.num(QStringLiteral("ly_hhsl")))}};
  for (const auto& [caption, value] : info) {
    f->addWidget(new QLabel(caption, this), row, 0);
    f->addWidget(InfoLabel(value, this), row++, 1);
  }
  tsl = new TCurrencyEdit(this);
  FormatQtyEdit(*tsl);
  tsl->setMaxLength(9);
  // The quantity is shown exactly as passed. There is no fallback to 1 as in TF_Bmly_Sele, so a 0
  // from the caller appears as 0.
  tsl->setValue(in.qty);
  tcbj = new TCurrencyEdit(this);
  FormatMoneyEdit(*tcbj);
  tcbj->setMaxLength(9);
  tcbj->setValue(in.cost);
  tph = new QLineEdit(in.remark, this);
  tph->setMaxLength(60);
  f->addWidget(new QLabel(QStringLiteral("退回数量："), this), row, 0);
  f->addWidget(tsl, row++, 1);
  // Without the right to see costs the field is hidden but keeps in.cost, and btnOKClick sends it
  // on unchanged.
  if (Session().CanSeeCostPrice) {
    f->addWidget(new QLabel(QStringLiteral("成本价："), this), row, 0);
    f->addWidget(tcbj, row++, 1);
  } else {
    tcbj->hide();
  }
  // The unit is a label and not a choice: a return is counted in the unit in which the requisition
  // line was issued.
  if (IsTrueText(Session().ExtraUnitsEnabled)) {
    f->addWidget(new QLabel(QStringLiteral("单位："), this), row, 0);
    f->addWidget(InfoLabel(src.text(QStringLiteral("dw_name")), this), row++, 1);
  }
  f->addWidget(new QLabel(QStringLiteral("备注："), this), row, 0);
  f->addWidget(tph, row++, 1);
  v->addLayout(f);
  AddDialogButtons(this, v, QStringLiteral("确定(F5)"), QStringLiteral("退出(Esc)"), [this] { btnOKClick(); });
  tsl->setFocus();
  tsl->selectAll();
}

bool TF_Bmth_Sele::btnOKClick() {
  // Mode, row id, number and source line come from in_; only quantity, cost and remark are taken
  // from the inputs. As in TF_Bmly_Sele the lambda refers to the local copy, so the write has to
  // happen within this call.
  TBmthLineInput in = in_;
  in.qty = tsl->value();
  in.cost = tcbj->value();
  in.remark = tph->text();
  return AcceptLineWrite(this, [&in] { return SetReturnLine(in); });
}

void TF_Bmth_Sele::keyPressEvent(QKeyEvent* e) {
  if (HandleLineDialogKeys(this, e, [this] { btnOKClick(); })) return;
  QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- TF_Spxs_Clsele

TF_Spxs_Clsele::TF_Spxs_Clsele(QWidget* owner) : QDialog(owner) {
  // The dialog writes nothing. It lists the products that have a material list above and the
  // materials of the current one below; the opener reads product() and sets() after it was
  // accepted, while the object still exists.
  setObjectName(QStringLiteral("F_Spxs_Clsele"));
  setWindowTitle(QStringLiteral("商品套料选择"));
  ApplyFormFont(this);
  auto* v = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("查找商品："), this));
  tkey = new QLineEdit(this);
  DropUnsafeTyping(tkey);
  top->addWidget(tkey, 1);
  v->addLayout(top);
  gridGoods = new TDataGrid(this);
  SetupGridColumns(gridGoods, {{"g_sn", "商品编号", 100},
                               {"g_name", "商品名称", 200},
                               {"gg_name", "规格型号", 100},
                               {"dw_name", "单位", 50},
                               {"color_name", "颜色", 60}});
  v->addWidget(gridGoods, 1);
  v->addWidget(new QLabel(QStringLiteral("配料明细："), this));
  gridBom = new TDataGrid(this);
  SetupGridColumns(gridBom, {{"pl_gsn", "配料编号", 100},
                             {"g_name", "配料名称", 200},
                             {"dw_name", "单位", 50},
                             {"gg_name", "规格型号", 100},
                             {"pl_sl", "数量", 70, ColumnKind::Qty},
                             {"g_kc", "当前库存(总)", 100, ColumnKind::Qty}});
  v->addWidget(gridBom, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(new QLabel(QStringLiteral("出库套数："), this));
  tts = new TCurrencyEdit(this);
  FormatQtyEdit(*tts);
  tts->setMaxLength(9);
  tts->setValue(1);
  bottom->addWidget(tts);
  bottom->addStretch(1);
  auto* ok = MakeButton(QStringLiteral("确定(F5)"), this);
  auto* cancel = MakeButton(QStringLiteral("取消(Esc)"), this);
  bottom->addWidget(ok);
  bottom->addWidget(cancel);
  v->addLayout(bottom);
  TQuery q;
  KitProducts(q);
  FillGrid(gridGoods, std::move(q));
  // The first row is selected before onCurrentRowChanged is assigned, so this does not trigger
  // showBom. The call at the end of the constructor fills the lower grid for the opening state
  // instead.
  if (gridGoods->rowCount() > 0) gridGoods->setCurrentRow(0);
  gridGoods->onCurrentRowChanged = [this](int) { showBom(); };
  gridGoods->onDoubleClick = [this](int) { accept(); };
  // The filter keeps its own copy of the text and is asked row by row. Text made up of blanks
  // alone counts as empty and brings back the full list.
  connect(tkey, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (text.trimmed().isEmpty())
      gridGoods->setFilter({});
    else
      gridGoods->setFilter([this, text](int row) {
        QStringList values;
        for (const QString& f : kBmlyMatchFields) values << gridGoods->value(row, f).toString();
        return PickRowMatches(values, text);
      });
    // Filtering can take the current product out of view, so the materials are shown anew after
    // each change of the text.
    showBom();
  });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  showBom();
  resize(760, 560);
}

// An empty result means that no row is current, for instance after a search without hits.
// TF_Bmly::btnKitClick treats it like a cancelled dialog.
QString TF_Spxs_Clsele::product() const {
  const int r = gridGoods->currentRow();
  return r < 0 ? QString() : gridGoods->value(r, QStringLiteral("g_sn")).toString();
}

// The number is handed over as typed; no check for zero is made in this dialog.
double TF_Spxs_Clsele::sets() const { return tts->value(); }

// With no current product the query runs with an empty code instead of being skipped, so the grid
// is refilled in that case too.
void TF_Spxs_Clsele::showBom() {
  TQuery q;
  KitMaterials(q, product());
  FillGrid(gridBom, std::move(q));
}

void TF_Spxs_Clsele::keyPressEvent(QKeyEvent* e) {
  // F5 matches the caption of the confirm button. Esc needs no code here, because QDialog itself
  // rejects on it.
  if (e->key() == Qt::Key_F5) {
    accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- the windows' shared part

TBmlyWindowBase::TBmlyWindowBase(QWidget* owner, bool returns) : TDocWindow(owner), returns_(returns) {}

double TBmlyWindowBase::dueOf(const QString& number) const {
  // The inner coalesce counts a line without a total as 0, the outer one covers a document without
  // lines, for which sum gives null. Lines of 12.50, null and 7.50 give 20.00. Only lines entered
  // by the current operator are added, as in the draft grid.
  return QueryNumber(QStringLiteral("select coalesce(sum(coalesce(ly_zje,0)),0) from tzb_bmlysp where gl_djh=? and a_name=?"),
                     {number, Session().CurOperatorName});
}

// Refills both combos. The clerk chosen before is found again by name and kept; if the name is
// gone the first clerk is taken, and an empty list leaves -1, which input() turns into an empty
// handler. The warehouse is not kept but goes back to the default one, or to the first entry if
// the default is not in the list.
void TBmlyWindowBase::fillLists() {
  const QString keep = comUser->currentText();
  FillClerkCombo(comUser, QStringLiteral("u_xs"), QString());
  const int h = comUser->findText(keep);
  comUser->setCurrentIndex(h >= 0 ? h : (comUser->count() > 0 ? 0 : -1));
  FillOperatorWarehouses(comCk);
  comCk->setCurrentIndex(qMax(0, comCk->findText(DefaultWarehouseName())));
}

// Puts the window into its starting state. The session is told which kind of document is open, and
// the department with the lowest id becomes the preset. Its code is held in deptSn_ and in the
// session, its name in the field, and the three have to be changed together.
void TBmlyWindowBase::startDocument() {
  Session().DocFormKind = returns_ ? QStringLiteral("bmth") : QStringLiteral("bmly");
  TQuery dept;
  OpenQuery(dept, QStringLiteral("select de_sn, de_name from tzb_dept order by id limit 1"));
  deptSn_ = dept.text(QStringLiteral("de_sn"));
  Session().PickedDeptSn = deptSn_;
  tBmmc->setText(dept.text(QStringLiteral("de_name")));
  // Both constructors create the panel only after build(), so it may not exist yet when this runs.
  if (deptPanel) deptPanel->hide();
}

void TBmlyWindowBase::linesShown() { ShowRowCountFooter(cxGridView, QStringLiteral("g_sn")); }

// The department panel sees a key first, but only while it is open. False leaves the key to the
// window's own handling.
bool TBmlyWindowBase::kindKey(int key) { return deptPanel && deptPanel->isVisible() && deptPanel->key(key); }

// Opens the panel for the document's department. The target is set first because the panel is
// shared with the search fields. Its width is at most 520 with 40 kept free: a window 1180 wide
// puts a 520 wide panel at x 330, one of 500 puts a 460 wide panel at x 20. raise() brings it in
// front of the other child widgets.
void TBmlyWindowBase::btnDeptClick() {
  deptTarget_ = tBmmc;
  deptPanel->resize(qMin(width() - 40, 520), 320);
  deptPanel->move((width() - deptPanel->width()) / 2, 90);
  deptPanel->btnAdd->setVisible(true);
  deptPanel->showAll();
  deptPanel->raise();
}

// Collects the entry fields for saving. The department code counts only while its name is shown,
// so a blank field gives an empty code even though deptSn_ still holds one. A handler is passed by
// key, or as an empty text when none is selected.
TBmlyInput TBmlyWindowBase::input() const {
  TBmlyInput in;
  in.number = shownNumber();
  in.date = date10();
  in.warehouse = warehouseKey();
  in.dept = tBmmc->text().trimmed().isEmpty() ? QString() : deptSn_;
  in.handler = comUser->currentIndex() >= 0 ? comUser->currentKey() : QString();
  in.note = tnote->text();
  return in;
}

void TBmlyWindowBase::exportGrid(const TDataGrid* grid) { ExportListToChosenFile(grid, kXlsFilter); }

// The heading values are taken from the screen and passed along, since a draft is printed with
// what is entered at the moment. Stored documents are printed through the same routine without an
// entry, as in btnChaKanClick. entry is a local, so its address is good only during this call.
void TBmlyWindowBase::prepareDraftPrint(TReport& report) {
  const TRequisitionEntryPrint entry{comCk->currentText(), comUser->currentText(), date10(), tBmmc->text(),
                                     tnote->text()};
  PrepareRequisitionPrint(report, shownNumber(), &entry);
}

void TBmlyWindowBase::btn_DateClick() {
  const QString no = pending->selectedNumber();
  // Besides a selected document this needs the right to change dates; the menu entry has the same
  // condition, but the method can also be reached without it.
  if (no.isEmpty() || !Session().CanChangeDocDate) return;
  // The date dialog learns through the session what kind of document it changes, so the value is
  // set before it is built and cleared before anything else runs. Both windows use the same kind
  // here.
  Session().ModiDateKind = QStringLiteral("bmly");
  TF_ModiDateLy dlg(no, this);
  const bool changed = RunModal(&dlg) == QDialog::Accepted;
  Session().ModiDateKind.clear();
  if (changed) redrawEntryNumber();
}

void TBmlyWindowBase::btnChaKanClick() {
  const QString no = pending->selectedNumber();
  if (no.isEmpty()) return;
  try {
    TReport report;
    PrepareRequisitionPrint(report, no);
    ShowReport(report, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

namespace bmlyforms {

// The department panel over a window, filling the field that opened it.
TDeptSearchPanel* MakeDeptPanel(TBmlyWindowBase* w, QString* sn, QLineEdit** target) {
  // Both pointers lead to members of the window and are followed when a department is picked, not
  // when the panel is made. That is how one panel can serve several fields: whichever button
  // opened it has set the target just before.
  auto* panel = new TDeptSearchPanel(w);
  panel->onPicked = [w, sn, target](const QString& code, const QString& name) {
    QLineEdit* field = *target ? *target : w->tBmmc;
    // Only the document's own field carries a code. A pick for a search field changes that field's
    // text and leaves the document's department as it was.
    if (field == w->tBmmc) {
      *sn = code;
      Session().PickedDeptSn = code;
    }
    field->setText(name);
  };
  return panel;
}

// Prints a list as it stands in the grid, so the operator's search decides what is on paper. templ
// names both the report template and the data set inside it, and the two must stay the same.
// Without a range the date variables are not set at all.
void ListPrint(QWidget* owner, const QString& templ, const TDataGrid* grid, const QString& from = {},
               const QString& to = {}) {
  // The lists contain costs, so without the right to see them nothing is printed; an empty list is
  // passed over in the same silent way.
  if (!Session().CanSeeCostPrice || grid->rowCount() == 0) return;
  try {
    TReport report;
    LoadReportTemplate(report, templ);
    TPrintVars v;
    SetCompanyPrintVars(v, true);
    if (!from.isEmpty()) {
      v.set(QStringLiteral("date1"), from);
      v.set(QStringLiteral("date2"), to);
    }
    ApplyPrintVars(report, v);
    report.setDataset(templ, grid->fields(), ListRowsForPrint(grid));
    ShowReport(report, owner);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

// Describes the pending tab for both windows. returns selects captions, the note, the two rights
// and the sign that tells the documents apart. The three functions come from the window, because
// the routines behind them differ between requisitions and returns.
TPendingTabSpec PendingSpec(TBmlyWindowBase* w, bool returns, const std::function<void()>& add,
                            const std::function<void()>& modify, const std::function<void()>& print) {
  TPendingTabSpec p;
  p.caption = returns ? QStringLiteral("待审核退回单") : QStringLiteral("待审核领用单");
  p.keyCaption = QStringLiteral("请输入单据相关信息进行查询：");
  p.exitCaption = QStringLiteral("退出");
  if (returns)
    p.note = QStringLiteral("“待审核”的部门退回单只有变成“已审核”状态后，\n才能使库存量、账务等信息发生变化。“已审核”状态\n"
                            "的单据不允许再修改，“待审核”的允许修改。");
  // Approving and entering are separate rights: 20 and 12 for requisitions, 22 and 14 for returns.
  // The constructors pass the approval number again in their approve calls, so a change here has
  // to be made there too.
  const int approveRight = returns ? 22 : 20;
  const int entryRight = returns ? 14 : 12;
  // The right is looked up each time the command asks, not once when the window is built. The
  // number is captured by value, as the function outlives this call.
  const auto approveAllowed = [approveRight] { return HasRight(QStringLiteral("scjg"), approveRight); };
  const auto entryAllowed = [entryRight] { return HasRight(QStringLiteral("scjg"), entryRight); };
  // The order is relied upon: BindPendingCommands fills in positions 1, 2 and 3, which are
  // deleting, approving all and approving one. A command inserted before them would receive the
  // wrong action.
  p.documentCommands = {
      {.caption = "查看单据", .run = [w] { w->btnChaKanClick(); }},
      {.caption = "删除单据", .run = {}, .allowed = entryAllowed},
      {.caption = "审核全部", .run = {}, .allowed = approveAllowed},
      {.caption = "", .run = {}, .menuCaption = "审核单据(&Y)", .allowed = approveAllowed},
      {.caption = "更改", .run = [w] { w->btn_DateClick(); },
       .allowed = [] { return Session().CanChangeDocDate; }},
      {.caption = "导出", .run = [w] { w->exportGrid(w->pending->list); }},
      {.caption = "打印", .run = print, .allowed = [] { return Session().CanSeeCostPrice; }}};
  // Position 2, deleting a line, is likewise given its action by BindPendingCommands.
  p.lineCommands = {{.caption = "新增商品", .run = add, .allowed = entryAllowed, .addsLine = true},
                    {.caption = "修改商品", .run = modify, .allowed = entryAllowed},
                    {.caption = "删除商品", .run = {}, .allowed = entryAllowed}};
  p.listColumns = {{"gl_djh", "单据号", 110},
                   {"ly_rq", "开单日期", 85},
                   {"zsl", "数量", 75, ColumnKind::Qty, false, true},
                   {"ly_zje", "总成本", 85, ColumnKind::Money, false, true, ColumnView::CostPrice},
                   {"ck_name", "仓库", 90},
                   {"de_name", "部门名称", 90},
                   {"u_name", "经办人", 60},
                   {"a_name", "操作员", 60},
                   {"ly_note", "备注", 140}};
  p.lineColumns = {{"g_sn", "商品编号", 90},
                   {"g_name", "商品名称", 160},
                   {"ly_dj", "单价", 75, ColumnKind::Money, false, false, ColumnView::CostPrice},
                   {"ly_sl", "数量", 70, ColumnKind::Qty, false, true},
                   {"ly_zje", "总金额", 85, ColumnKind::Money, false, true, ColumnView::CostPrice},
                   {"dw_name", "单位", 45},
                   {"gg_name", "规格型号", 90},
                   {"color_name", "颜色", 50},
                   {"t_ph", "备注", 120}};
  p.dateField = QStringLiteral("ly_rq");
  // The sign selects the documents for the list: 1 for requisitions, -1 for returns.
  const int flag = returns ? -1 : 1;
  p.listStatement = [flag](const QString&, const QString& key, bool) { return BmlyPendingStatement(flag, key); };
  p.linesSql = BmlyLinesSql();
  return p;
}

// Binds the pending tab's commands that need the window's protected routines.
void BindPendingCommands(TBmlyWindowBase* w, TPendingTabSpec& p, const std::function<void()>& del,
                         const std::function<void()>& approveAll, const std::function<void()>& approveOne,
                         const std::function<void()>& delLine) {
  // The window passes its protected routines as functions, since a free function cannot name them.
  // This must follow PendingSpec, whose list positions it uses, and precede build(), which
  // receives the finished description.
  p.documentCommands[1].run = del;
  p.documentCommands[1].menuCaption = QStringLiteral("删除单据(&Z)");
  p.documentCommands[2].run = approveAll;
  p.documentCommands[3].run = approveOne;
  p.lineCommands[2].run = delLine;
  (void)w;
}

TDocEntrySpec EntrySpec(TBmlyWindowBase* w, bool returns) {
  // Describes the entry tab for both windows; the constructors add the commands, and the
  // requisition window also the barcode field. The Into() bindings name members of the window,
  // which have no widgets until build() has run.
  TDocEntrySpec e;
  e.caption = returns ? QStringLiteral("部门退回单") : QStringLiteral("部门领用单");
  e.fields = {{DocField::Number, "单号：", 0, 0, {}},
              {.kind = DocField::Text, .caption = returns ? "退回部门：" : "领用部门：", .row = 0, .col = 2,
               .bind = Into(w->tBmmc)},
              {.kind = DocField::Button, .caption = "...", .col = -1, .run = [w] { w->btnDeptClick(); }},
              {DocField::Warehouse, returns ? "退回仓库：" : "领用仓库：", 1, 0, Into(w->comCk), LinesLock::Locked},
              {DocField::Date, "开单日期：", 1, 2, {}},
              {.kind = DocField::Due, .caption = "总金额：", .row = 0, .col = 0,
               .shown = [] { return Session().CanSeeCostPrice; }, .bottom = true},
              {.kind = DocField::Handler, .caption = "经办人：", .row = 0, .col = 2, .bind = Into(w->comUser),
               .bottom = true},
              {.kind = DocField::Note, .caption = "备注：", .row = 0, .col = 4, .bind = Into(w->tnote),
               .maxLength = 100, .bottom = true}};
  e.stretch = {1, 3};
  e.bottomStretch = {5};
  e.printCaption = QStringLiteral("打印");
  e.printBind = Into(w->btnPrin);
  e.prints = {{"打印单据(&W)", "打印单据(&W)", true}, {"预览单据(&X)", "预览单据(&X)", false}};
  // A function is handed over instead of a finished list, so that the columns can be made again.
  // returns is captured by value because the call comes after this function has ended.
  e.lineColumns = [returns] { return DraftColumns(returns); };
  e.columnsFollowSettings = true;
  e.draftLinesSql = QString::fromLatin1(kDraftSql);
  e.formKind = returns ? QStringLiteral("bmth") : QStringLiteral("bmly");
  e.save = SaveAt::BottomRow;
  return e;
}

}  // namespace bmlyforms

// ---------------------------------------------------------------- TF_Bmly

TF_Bmly::TF_Bmly(QWidget* owner) : TBmlyWindowBase(owner, false) {
  // The constructor fills in a description and lets build() create the window from it. Whatever
  // touches a created widget therefore stands after build(); the functions stored before it only
  // use such members when they are called.
  TDocWindowSpec d = TDocWindowSpec::Named(QStringLiteral("F_Bmly"), QStringLiteral("部门领用"),
                                           QStringLiteral("部门领用单"), QStringLiteral("待审核领用单"));
  d.entry = EntrySpec(this, false);
  d.entry.commands = {{"领用商品添加(F2)", [this] { btnAddOldClick(); }, Qt::Key_F2, Into(btnAddOld)},
                      {"材料套料领用(F3)", [this] { btnKitClick(); }, Qt::Key_F3},
                      {.caption = "导入商品", .run = [this] { runOnDraft(QStringLiteral("TF_Bmly_Import")); },
                       .bind = Into(btnImport)},
                      {"修改", [this] { modifyLine(); }, 0, Into(btnModi), {}, true},
                      {"删除", [this] { btnDelClick(); }, 0, Into(btnDel), {}, true}};
  d.entry.lineMenu = {QStringLiteral("添加商品(&W)"), QStringLiteral("修改商品(&X)"), QStringLiteral("删除商品(&Y)")};
  d.entry.barcode = BarcodeAt::BelowLines;
  d.pending = PendingSpec(this, false, [this] { btnAddClick(); }, [this] { btnTab2ModiClick(); },
                          [this] { btn_PrinClick(); });
  BindPendingCommands(this, d.pending, [this] { deleteSelectedDoc(); },
                      [this] { approveListed([] { return HasRight(QStringLiteral("scjg"), 20); }, true); },
                      [this] { approveSelected([] { return HasRight(QStringLiteral("scjg"), 20); }, true); },
                      [this] { deleteSelectedLine(); });
  d.extraCaption = QStringLiteral("综合查询");
  // Builds the query tab and sets query and tDept3, which startDocument and the search use. The
  // common query tab is adapted: its tab bar is hidden, one label is reworded, and a department
  // field and further buttons are added.
  d.extraTab = [this]() -> QWidget* {
    TDocQuerySpec q;
    q.summaryView = false;
    q.documentColumns = {{"gl_djh", "单据号", 110},
                         {"ly_rq", "领用日期", 85},
                         {"g_sn", "商品编号", 90},
                         {"g_name", "商品名称", 150},
                         {"dw_name", "单位", 45},
                         {"gg_name", "规格型号", 90},
                         {"ly_dj", "单价", 75, ColumnKind::Money, false, false, ColumnView::CostPrice},
                         {"ly_sl", "领用数量", 75, ColumnKind::Qty, false, true},
                         {"ly_hhsl", "退回数量", 75, ColumnKind::Qty, false, true},
                         {"ly_qxsl", "消耗数量", 75, ColumnKind::Qty, false, true},
                         {"ly_zje", "总金额", 85, ColumnKind::Money, false, true, ColumnView::CostPrice},
                         {"u_name", "经办人", 60},
                         {"de_name", "领用部门", 80},
                         {"ck_name", "仓库名称", 80},
                         {"color_name", "颜色", 50},
                         {"t_ph", "说明", 100},
                         {"gl_djh2", "领用单号", 100},
                         {"a_name", "操作员", 60},
                         {"ly_checker", "审核人", 60},
                         {"ly_chkrq", "审核日期", 85},
                         {"ly_note", "单据备注", 120}};
    q.detailColumns = q.documentColumns;
    // The search reads its inputs each time it runs. tDept3 is tested because it is created only
    // after the TDocQueryTab that already holds this function.
    q.statementOf = [this](int) {
      return RequisitionQueryStatement(query->dateFrom->date(), query->dateTo->date(), query->tkey->text(),
                                       tDept3 ? tDept3->text() : QString());
    };
    query = new TDocQueryTab(q, this);
    query->views->tabBar()->hide();
    for (QLabel* l : query->findChildren<QLabel*>())
      if (l->text() == QStringLiteral("关键字：")) l->setText(QStringLiteral("单据号/商品信息/备注："));
    query->tkey->setMinimumWidth(160);
    ShowRowCountFooter(query->gridDocuments, QStringLiteral("gl_djh"));
    tDept3 = new QLineEdit(query);
    tDept3->setMaxLength(16);
    DropUnsafeTyping(tDept3);
    auto* deptButton = MakeButton(QStringLiteral("..."), query);
    deptButton->setFixedWidth(28);
    auto* view = MakeButton(QStringLiteral("查看单据"), query);
    auto* print = MakeButton(QStringLiteral("打印"), query);
    auto* exportButton = MakeButton(QStringLiteral("导出"), query);
    auto* exit = MakeButton(QStringLiteral("退出"), query);
    // Inserting at 0, 1 and 2 puts the department in front of what the bar already holds, in this
    // order.
    query->topBar->insertWidget(0, new QLabel(QStringLiteral("领用部门："), query));
    query->topBar->insertWidget(1, tDept3);
    query->topBar->insertWidget(2, deptButton);
    // The position is looked up only now because the three insertions have moved everything along:
    // a date field that was at 3 is at 6, and the menu button goes to 7. If the field is not
    // directly in this bar, indexOf gives -1 and the button is left out.
    const int to = query->topBar->indexOf(query->dateTo);
    if (to >= 0)
      query->topBar->insertWidget(to + 1, MakeDateMenuButton(query, query->dateFrom, query->dateTo,
                                                             [this] { query->searchView(0); }));
    for (QPushButton* b : {view, print, exportButton, exit}) query->topBar->addWidget(b);
    // The panel does not exist while this tab is built, so it is fetched through the window at the
    // click. Compared with btnDeptClick the target is the search field, and the panel's add button
    // is hidden.
    connect(deptButton, &QPushButton::clicked, this, [this] {
      deptTarget_ = tDept3;
      deptPanel->btnAdd->setVisible(false);
      deptPanel->resize(qMin(width() - 40, 520), 320);
      deptPanel->move((width() - deptPanel->width()) / 2, 90);
      deptPanel->showAll();
      deptPanel->raise();
    });
    connect(view, &QPushButton::clicked, this, [this] {
      const QString no = query->selectedNumber();
      if (no.isEmpty()) return;
      TReport report;
      PrepareRequisitionPrint(report, no);
      ShowReport(report, this);
    });
    // A double click presses the view button, so both ways share its check for a selected
    // document.
    query->gridDocuments->onDoubleClick = [view](int) { view->click(); };
    // The operator arranges the query's columns and keeps the arrangement.
    query->gridDocuments->onContextMenu = [this](QMenu& m, int) {
      m.addAction(GridLayoutMenuCaption(), this, [this] {
        try {
          // The layout is stored under the name that startDocument uses to load it; the two must
          // be the same or the arrangement is not found again.
          GridLayoutMenuChosen(QStringLiteral("bmlyzhcx"), *query->gridDocuments, ProgramPath(QStringLiteral("Layout")));
        } catch (const std::exception& e) {
          ShowInfo(ExceptionText(e));
        }
      });
    };
    connect(print, &QPushButton::clicked, this, [this] { btn_Prin3Click(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { exportGrid(query->gridDocuments); });
    connect(exit, &QPushButton::clicked, this, [this] { reject(); });
    return query;
  };
  d.extraSearch = [this] { query->searchView(0); };
  build(d);
  sizedPendingLines_ = true;
  // The name can only come from the department panel, which changes deptSn_ with it. If it could
  // be typed, name and code could drift apart.
  tBmmc->setReadOnly(true);
  tnote->setMinimumWidth(360);
  ShowRowCountFooter(pending->list, QStringLiteral("gl_djh"));
  // Made after build(), because a pick without a target falls back to tBmmc, which build()
  // creates.
  deptPanel = MakeDeptPanel(this, &deptSn_, &deptTarget_);
  resize(1180, 660);
}

void TF_Bmly::startDocument() {
  // The shared part comes first. After it the query tab is put back to its starting state,
  // provided the tab has been built.
  TBmlyWindowBase::startDocument();
  // The line import comes with its own dialog; without it the button has nothing to open.
  if (btnImport) btnImport->setVisible(IsFormRegistered(QStringLiteral("TF_Bmly_Import")));
  const QDate today = QDate::currentDate();
  if (query) {
    // The range runs from the first of the current month to today; on the 17th it covers 17 days.
    query->setRange(QDate(today.year(), today.month(), 1), today);
    query->tkey->clear();
  }
  if (tDept3) tDept3->clear();
  if (query) {
    // A layout that cannot be loaded costs only the arrangement of the columns: the message is
    // shown and the window opens all the same.
    try {
      LoadGridLayout(QStringLiteral("bmlyzhcx"), *query->gridDocuments, ProgramPath(QStringLiteral("Layout")));
    } catch (const std::exception& e) {
      ShowInfo(ExceptionText(e));
    }
  }
}

void TF_Bmly::btnAddOldClick() {
  // The right is checked before the warehouse, and nothing opens if either fails. The picker needs
  // the warehouse for the goods it offers, their stock and their cost.
  if (!entryAllowed() || !warehouseChosen()) return;
  TF_Bmly_Add picker(shownNumber(), date10(), warehouseKey(), false, this);
  RunModal(&picker);
  // The document can receive another number while goods are picked. The window takes it over
  // before refreshDraft, which would otherwise look for the lines under the old one. The refresh
  // also runs when the picker was cancelled.
  if (picker.number() != shownNumber()) setShownNumber(picker.number());
  refreshDraft();
}

void TF_Bmly::btnKitClick() {
  if (!entryAllowed() || !warehouseChosen()) return;
  // The mode is set only while the dialog is open and cleared before its result is looked at, so
  // every way out leaves it empty.
  Session().EditMode = QStringLiteral("bmly");
  TF_Spxs_Clsele dlg(this);
  const bool ok = RunModal(&dlg) == QDialog::Accepted;
  Session().EditMode.clear();
  if (!ok || dlg.product().isEmpty()) return;
  try {
    const TKitIssue k = IssueKit(shownNumber(), date10(), warehouseKey(), dlg.product(), dlg.sets());
    // An issue that was not carried out leaves number, note and lines as they were. If it was, the
    // note field is replaced by the text that came with it, and anything typed there is lost.
    if (!k.done) return;
    tnote->setText(k.note);
    if (k.number != shownNumber()) setShownNumber(k.number);
  } catch (const std::exception& e) {
    ShowInfo(RolledBackText(ExceptionText(e)));
  }
  refreshDraft();
}

// Changes the current draft line. The row id names the line to write, and Draft keeps it apart
// from staged and pending ones. The cost is the one stored on the line, not a newly calculated
// one; the dialog recalculates it only if another unit is chosen.
void TF_Bmly::modifyLine() {
  const int r = cxGridView->currentRow();
  if (r < 0 || !entryAllowed()) return;
  TBmlyLineInput in;
  in.mode = BmlyLineMode::Draft;
  in.rowId = CurrentRowId(cxGridView);
  in.number = shownNumber();
  in.goods = cxGridView->value(r, QStringLiteral("g_sn")).toString();
  in.qty = cxGridView->value(r, QStringLiteral("ly_sl")).toDouble();
  in.cost = cxGridView->value(r, QStringLiteral("ly_dj")).toDouble();
  in.unit = cxGridView->value(r, QStringLiteral("dw_name")).toString();
  in.remark = cxGridView->value(r, QStringLiteral("t_ph")).toString();
  in.warehouse = warehouseKey();
  Session().EditMode = QStringLiteral("bmly");
  Session().PickedGoodsSn = in.goods;
  TF_Bmly_Sele dlg(in, this);
  RunModal(&dlg);
  Session().EditMode.clear();
  refreshDraft();
}

// The answer starts as "nothing added" under the current number, and each early return leaves it
// so. Only a line that was really written changes number, line id and the added mark.
TDocWindow::TScan TF_Bmly::scan(const QString& text) {
  TScan r{shownNumber(), false, false, 0};
  // What follows the first full-width comma is ignored, so "6901，2" is looked up as "6901".
  const QString code = text.section(QStringLiteral("，"), 0, 0).trimmed();
  if (code.isEmpty()) return r;
  // Without the barcode panel the option against duplicates counts as off.
  const TScanStart start = CheckScannedCode(docSpec(), code, shownNumber(), warehouseKey(),
                                            RzPanel_Tm && RzPanel_Tm->actNoDuplicates->isChecked(),
                                            QStringLiteral("您没有权限进行此操作！"));
  r.clearField = start.clearField;
  if (!start.go) return r;
  try {
    const TBmlyScan s = AddScannedRequisitionLine(shownNumber(), date10(), warehouseKey(), start.match, code);
    r.number = s.number;
    r.lineId = s.lineId;
    // A line id of 0 means that no line was written. The field is then not cleared either, so the
    // operator can still see and correct the code.
    r.added = s.lineId != 0;
    r.clearField = r.added;
  } catch (const std::exception& e) {
    ShowInfo(RolledBackText(ExceptionText(e)));
  }
  return r;
}

// Adds goods to the selected pending document. Date and warehouse come from that document's row,
// not from the entry tab, which may show something else. The first ten characters keep only the
// date: "2024-03-05 10:20:00" becomes "2024-03-05".
void TF_Bmly::btnAddClick() {
  const QString no = pending->selectedNumber();
  if (no.isEmpty() || !CheckPendingLineRight(RequisitionSpec())) return;
  // The session shows the pending kind while the picker is open and gets the window's own kind
  // back before the lists are searched again.
  Session().DocFormKind = QStringLiteral("bmlysh");
  TF_Bmly_Add picker(no, pending->list->currentValue(QStringLiteral("ly_rq")).toString().left(10),
                     pending->list->currentValue(QStringLiteral("ck_sn")).toString(), true, this);
  RunModal(&picker);
  Session().DocFormKind = QStringLiteral("bmly");
  btnSearch2Click();
}

// The counterpart of modifyLine for a pending document. It needs a current line as well as a
// selected document, and the warehouse is read from the document's row because the line grid is
// not asked for it.
void TF_Bmly::btnTab2ModiClick() {
  const int r = pending->lines->currentRow();
  const QString no = pending->selectedNumber();
  if (r < 0 || no.isEmpty() || !CheckPendingLineRight(RequisitionSpec())) return;
  TBmlyLineInput in;
  in.mode = BmlyLineMode::Pending;
  in.rowId = CurrentRowId(pending->lines);
  in.number = no;
  in.goods = pending->lines->value(r, QStringLiteral("g_sn")).toString();
  in.qty = pending->lines->value(r, QStringLiteral("ly_sl")).toDouble();
  in.cost = pending->lines->value(r, QStringLiteral("ly_dj")).toDouble();
  in.unit = pending->lines->value(r, QStringLiteral("dw_name")).toString();
  in.remark = pending->lines->value(r, QStringLiteral("t_ph")).toString();
  in.warehouse = pending->list->currentValue(QStringLiteral("ck_sn")).toString();
  Session().EditMode = QStringLiteral("modish");
  Session().DocFormKind = QStringLiteral("bmlysh");
  TF_Bmly_Sele dlg(in, this);
  RunModal(&dlg);
  Session().EditMode.clear();
  Session().DocFormKind = QStringLiteral("bmly");
  btnSearch2Click();
}

// No dates are passed, since this list is not narrowed by a range handed to the report.
void TF_Bmly::btn_PrinClick() { ListPrint(this, QStringLiteral("bmlydsh"), pending->list); }

void TF_Bmly::btn_Prin3Click() {
  // The range goes along as ISO text, such as 2024-03-01, and is taken from the fields at the
  // moment of printing.
  ListPrint(this, QStringLiteral("bmlycx"), query->gridDocuments, query->dateFrom->date().toString(Qt::ISODate),
            query->dateTo->date().toString(Qt::ISODate));
}

// ---------------------------------------------------------------- TF_Bmth

TF_Bmth::TF_Bmth(QWidget* owner) : TBmlyWindowBase(owner, true) {
  TDocWindowSpec d = TDocWindowSpec::Named(QStringLiteral("F_Bmth"), QStringLiteral("部门退回"),
                                           QStringLiteral("部门退回单"), QStringLiteral("待审核退回单"));
  // In contrast to the requisition window there is no barcode field, no kit and no import. The
  // third tab lists requisitions with goods still to be returned instead of a general query.
  d.entry = EntrySpec(this, true);
  d.entry.commands = {{"商品添加(F2)", [this] { btnAddOldClick(); }, Qt::Key_F2, Into(btnAddOld)},
                      {"修改", [this] { modifyLine(); }, 0, Into(btnModi), {}, true},
                      {"删除", [this] { btnDelClick(); }, 0, Into(btnDel), {}, true}};
  d.pending = PendingSpec(this, true, [this] { btnAddClick(); }, [this] { btnTab2ModiClick(); },
                          [this] { btn_PrinClick(); });
  BindPendingCommands(this, d.pending, [this] { deleteSelectedDoc(); },
                      [this] { approveListed([] { return HasRight(QStringLiteral("scjg"), 22); }, true); },
                      [this] { approveSelected([] { return HasRight(QStringLiteral("scjg"), 22); }, true); },
                      [this] { deleteSelectedLine(); });
  d.extraCaption = QStringLiteral("待退回单据查询");
  d.extraTab = [this] { return buildOpenTab(); };
  d.extraSearch = [this] { searchOpen(); };
  // buildOpenTab has to run inside build(), since the footers set below already need gridOpen and
  // gridOpenLines.
  build(d);
  sizedPendingLines_ = true;
  tBmmc->setReadOnly(true);
  tnote->setMinimumWidth(360);
  ShowRowCountFooter(pending->list, QStringLiteral("gl_djh"));
  ShowRowCountFooter(gridOpen, QStringLiteral("gl_djh"));
  ShowRowCountFooter(gridOpenLines, QStringLiteral("gl_djh"));
  deptPanel = MakeDeptPanel(this, &deptSn_, &deptTarget_);
  resize(1180, 660);
}

QWidget* TF_Bmth::buildOpenTab() {
  // Builds the list of open requisitions with the lines of the current one below it. It is called
  // during build(), so its handlers reach the department panel through the window, which creates
  // it later.
  auto* page = new QWidget(this);
  auto* v = new QVBoxLayout(page);
  auto* top = new QHBoxLayout;
  tdate1 = new TDateEdit(page);
  tdate2 = new TDateEdit(page);
  const QDate today = QDate::currentDate();
  tdate1->setDate(QDate(today.year(), today.month(), 1));
  tdate2->setDate(today);
  tDept3 = new QLineEdit(page);
  tDept3->setMaxLength(16);
  DropUnsafeTyping(tDept3);
  tKey = new QLineEdit(page);
  DropUnsafeTyping(tKey);
  auto* deptButton = MakeButton(QStringLiteral("..."), page);
  deptButton->setFixedWidth(28);
  auto* search = MakeButton(QStringLiteral("查询(F2)"), page);
  top->addWidget(new QLabel(QStringLiteral("开单日期："), page));
  top->addWidget(tdate1);
  top->addWidget(new QLabel(QStringLiteral("至"), page));
  top->addWidget(tdate2);
  top->addWidget(MakeDateMenuButton(page, tdate1, tdate2, [this] { searchOpen(); }));
  top->addWidget(new QLabel(QStringLiteral("领用部门："), page));
  top->addWidget(tDept3);
  top->addWidget(deptButton);
  top->addWidget(new QLabel(QStringLiteral("单据号/单据备注查询："), page));
  top->addWidget(tKey, 1);
  top->addWidget(search);
  v->addLayout(top);
  auto* commands = new QHBoxLayout;
  auto* whole = MakeButton(QStringLiteral("整单退回"), page);
  auto* writeOff = MakeButton(QStringLiteral("取消退回"), page);
  auto* exportButton = MakeButton(QStringLiteral("导出"), page);
  auto* exit = MakeButton(QStringLiteral("退出"), page);
  for (QPushButton* b : {whole, writeOff, exportButton, exit}) commands->addWidget(b);
  commands->addStretch(1);
  v->addLayout(commands);
  gridOpen = new TDataGrid(page);
  SetupGridColumns(gridOpen, {{"gl_djh", "单据号", 110},
                              {"ly_rq", "领用日期", 85},
                              {"zsl", "领用数量", 75, ColumnKind::Qty, false, true},
                              {"hhsl", "已退回数量", 80, ColumnKind::Qty, false, true},
                              {"dtsl", "剩余数量", 75, ColumnKind::Qty, false, true},
                              {"ck_name", "仓库名称", 80},
                              {"de_name", "部门名称", 80},
                              {"u_name", "经办人", 60},
                              {"a_name", "操作员", 60},
                              {"ly_checker", "审核人", 60},
                              {"ly_chkrq", "审核日期", 85},
                              {"ly_note", "备注", 120}});
  v->addWidget(gridOpen, 3);
  v->addWidget(new QLabel(QStringLiteral("单据的详细信息："), page));
  gridOpenLines = new TDataGrid(page);
  SetupGridColumns(gridOpenLines, {{"gl_djh", "单据号", 110},
                                   {"g_sn", "商品编号", 90},
                                   {"g_name", "商品名称", 150},
                                   {"dw_name", "单位", 45},
                                   {"gg_name", "规格型号", 90},
                                   {"color_name", "颜色", 50},
                                   {"ly_sl", "领用数量", 75, ColumnKind::Qty},
                                   {"ly_hhsl", "退回数量", 75, ColumnKind::Qty},
                                   {"ly_dj", "单价", 75, ColumnKind::Money, false, false, ColumnView::CostPrice},
                                   {"ly_zje", "总金额", 85, ColumnKind::Money, false, false, ColumnView::CostPrice},
                                   {"t_ph", "备注", 120}});
  v->addWidget(gridOpenLines, 2);
  // Moving through the upper list refreshes the lower one, so the two show the same requisition.
  gridOpen->onCurrentRowChanged = [this](int) { showOpenLines(); };
  connect(search, &QPushButton::clicked, this, [this] { searchOpen(); });
  connect(deptButton, &QPushButton::clicked, this, [this] {
    deptTarget_ = tDept3;
    deptPanel->btnAdd->setVisible(false);
    deptPanel->resize(qMin(width() - 40, 520), 320);
    deptPanel->move((width() - deptPanel->width()) / 2, 90);
    deptPanel->showAll();
    deptPanel->raise();
  });
  connect(whole, &QPushButton::clicked, this, [this] { btnWholeClick(); });
  connect(writeOff, &QPushButton::clicked, this, [this] { btnWriteOffClick(); });
  connect(exportButton, &QPushButton::clicked, this, [this] { exportGrid(gridOpen); });
  connect(exit, &QPushButton::clicked, this, [this] { reject(); });
  return page;
}

void TF_Bmth::searchOpen() {
  // Department and keyword are passed as text into a prepared statement with parameters, so the
  // words typed do not become part of the SQL here.
  const TQueryStatement st = OpenRequisitionsStatement(tdate1->date(), tdate2->date(), tKey->text(), tDept3->text());
  TQuery q;
  OpenQuery(q, st.sql, st.params);
  // The id of the row that is current before the refill is passed along, so that the same
  // requisition can be selected again.
  FillGrid(gridOpen, std::move(q), CurrentRowId(gridOpen));
  // The lines are refreshed by a direct call and do not depend on the row having changed. That
  // also empties the lower grid when the search finds nothing.
  showOpenLines();
}

void TF_Bmth::showOpenLines() {
  const int r = gridOpen->currentRow();
  if (r < 0) {
    gridOpenLines->clearData();
    return;
  }
  TQuery q;
  OpenQuery(q, OpenRequisitionLinesSql(), {gridOpen->value(r, QStringLiteral("gl_djh"))});
  FillGrid(gridOpenLines, std::move(q));
}

// Puts the whole current requisition on the draft return and moves to the entry tab. Its heading
// is read before the return is made; the warehouse for the return comes from there, not from the
// entry tab.
void TF_Bmth::btnWholeClick() {
  const int r = gridOpen->currentRow();
  if (r < 0 || !entryAllowed()) return;
  const QString req = gridOpen->value(r, QStringLiteral("gl_djh")).toString();
  const TRequisitionHeader h = RequisitionHeaderOf(req);
  try {
    // An exception leaves this method before any entry field is touched, so after a failure the
    // draft looks as it did before.
    const QString no = ReturnWholeRequisition(shownNumber(), date10(), h.warehouse, req, false, true);
    if (no != shownNumber()) setShownNumber(no);
  } catch (const std::exception& e) {
    ShowInfo(RolledBackText(ExceptionText(e)));
    return;
  }
  // The entry tab takes over the requisition's department, with its code, session value and name
  // together. The warehouse is found by key, the handler by name, and if either is not in its list
  // the present choice stays.
  deptSn_ = h.dept;
  Session().PickedDeptSn = h.dept;
  tBmmc->setText(h.deptName);
  const int w = comCk->findKey(h.warehouse);
  if (w >= 0) comCk->setCurrentIndex(w);
  const int u = comUser->findText(h.handlerName);
  if (u >= 0) comUser->setCurrentIndex(u);
  refreshDraft();
  pages->setCurrentIndex(0);
}

void TF_Bmth::btnWriteOffClick() {
  const int r = gridOpen->currentRow();
  if (r < 0) return;
  // The operator has to confirm, as the step covers everything still outstanding on the
  // requisition and not just one line. The text says that these goods are then treated as
  // consumed.
  if (!AskYesNo(QStringLiteral("您的操作将取消当前单据所有未退回的商品，\r\n\r\n将当前单据未退回的商品作为消耗品处理，\r\n\r\n"
                               "无需退回，确认吗？")))
    return;
  try {
    WriteOffOutstanding(gridOpen->value(r, QStringLiteral("gl_djh")).toString());
  } catch (const std::exception& e) {
    ShowInfo(RolledBackText(ExceptionText(e)));
  }
  // The list is searched again after a failure too, so it shows what the database holds in either
  // case.
  searchOpen();
}

void TF_Bmth::btnAddOldClick() {
  if (!entryAllowed() || !warehouseChosen()) return;
  // The department of the entry tab is passed in addition, because it decides which requisition
  // lines are offered. A number changed by the picker is taken over as in the requisition window.
  TF_Bmth_Add picker(shownNumber(), date10(), warehouseKey(), deptSn_, false, this);
  RunModal(&picker);
  if (picker.number() != shownNumber()) setShownNumber(picker.number());
  refreshDraft();
}

void TF_Bmth::modifyLine() {
  const int r = cxGridView->currentRow();
  if (r < 0 || !entryAllowed()) return;
  TBmthLineInput in;
  in.mode = BmlyLineMode::Draft;
  in.rowId = CurrentRowId(cxGridView);
  in.number = shownNumber();
  // id2 links a return line to the requisition line it gives back; the dialog needs it to show
  // what was issued and what has been returned.
  in.sourceLine = cxGridView->value(r, QStringLiteral("id2")).toLongLong();
  in.qty = cxGridView->value(r, QStringLiteral("ly_sl")).toDouble();
  in.cost = cxGridView->value(r, QStringLiteral("ly_dj")).toDouble();
  in.remark = cxGridView->value(r, QStringLiteral("t_ph")).toString();
  Session().EditMode = QStringLiteral("bmly");
  TF_Bmth_Sele dlg(in, warehouseKey(), date10(), false, this);
  RunModal(&dlg);
  Session().EditMode.clear();
  refreshDraft();
}

void TF_Bmth::btnAddClick() {
  const QString no = pending->selectedNumber();
  // The specification is looked up by number and not fixed, as in TF_Bmly: a number here may also
  // begin with "LF", which the dialogs treat as scrap.
  if (no.isEmpty() || !CheckPendingLineRight(BmlySpecOf(no))) return;
  Session().DocFormKind = QStringLiteral("bmthsh");
  // Date, warehouse and department all come from the selected document, so lines are offered for
  // its department even if the entry tab shows another.
  TF_Bmth_Add picker(no, pending->list->currentValue(QStringLiteral("ly_rq")).toString().left(10),
                     pending->list->currentValue(QStringLiteral("ck_sn")).toString(),
                     pending->list->currentValue(QStringLiteral("de_sn")).toString(), true, this);
  RunModal(&picker);
  Session().DocFormKind = QStringLiteral("bmth");
  btnSearch2Click();
}

// Changes a line of a pending return. Unlike the requisition window it leaves DocFormKind alone
// and sets only EditMode. The prefix of the number decides whether the dialog is titled as scrap
// or as a return.
void TF_Bmth::btnTab2ModiClick() {
  const int r = pending->lines->currentRow();
  const QString no = pending->selectedNumber();
  if (r < 0 || no.isEmpty() || !CheckPendingLineRight(BmlySpecOf(no))) return;
  TBmthLineInput in;
  in.mode = BmlyLineMode::Pending;
  in.rowId = CurrentRowId(pending->lines);
  in.number = no;
  in.sourceLine = pending->lines->value(r, QStringLiteral("id2")).toLongLong();
  in.qty = pending->lines->value(r, QStringLiteral("ly_sl")).toDouble();
  in.cost = pending->lines->value(r, QStringLiteral("ly_dj")).toDouble();
  in.remark = pending->lines->value(r, QStringLiteral("t_ph")).toString();
  Session().EditMode = QStringLiteral("modish");
  TF_Bmth_Sele dlg(in, pending->list->currentValue(QStringLiteral("ck_sn")).toString(),
                   pending->list->currentValue(QStringLiteral("ly_rq")).toString(), no.startsWith(QLatin1String("LF")),
                   this);
  RunModal(&dlg);
  Session().EditMode.clear();
  btnSearch2Click();
}

void TF_Bmth::btn_PrinClick() { ListPrint(this, QStringLiteral("bmthdsh"), pending->list); }

// Makes both windows available by name, so other code can open them without including their
// classes. Each request creates a new window under the given owner. This has to run before the
// first request for either name.
void RegisterBmlyForms() {
  RegisterForm(QStringLiteral("TF_Bmly"), [](QWidget* o) -> QDialog* { return new TF_Bmly(o); });
  RegisterForm(QStringLiteral("TF_Bmth"), [](QWidget* o) -> QDialog* { return new TF_Bmth(o); });
}
