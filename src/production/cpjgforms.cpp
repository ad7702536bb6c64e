// The processing order window (TF_Cpjg).
#include "production/cpjgforms.h"

#include "production/bomforms.h"
#include "production/linedialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/sqlname.h"
#include "document/docpending.h"
#include "document/goodsfacts.h"
#include "document/linedialogkeys.h"
#include "document/partnerpanel.h"
#include "forms/formhost.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "platform/xlsxexport.h"
#include "production/planlogic.h"
#include "production/prodprint.h"
#include "production/scrkforms.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "print/printvars.h"
#include "document/docmenus.h"
#include <QComboBox>

namespace {

// The columns depend on the session: cost columns need CanSeeCostPrice, labour columns
// LabourCostEnabled and the order number ProductionPlanEnabled. The field names must match the
// aliases of kCpjgDraftSql, which selects all of them whatever the session allows, so a switch
// changes only what the grid shows.
QList<TColumnSpec> CpjgDraftColumns() {
  const TSessionState& s = Session();
  QList<TColumnSpec> c = {{"g_sn", "产品编号", 90},
                          {"g_name", "产品名称", 180},
                          {"dw_name", "单位", 45},
                          {"gg_name", "规格型号", 90},
                          {"jg_sl", "生产数量", 80, ColumnKind::Qty, false, true}};
  if (s.CanSeeCostPrice)
    c << TColumnSpec{"jg_cb", "生产成本", 80, ColumnKind::Money}
      << TColumnSpec{"jg_zcb", "产品总成本", 90, ColumnKind::Money, false, true};
  if (IsTrueText(s.LabourCostEnabled))
    c << TColumnSpec{"jg_rgf", "人工费", 70, ColumnKind::Money}
      << TColumnSpec{"jg_zrgf", "总人工费", 80, ColumnKind::Money, false, true};
  if (IsTrueText(s.ProductionPlanEnabled)) c << TColumnSpec{"jg_zzdh", "制造单号", 100};
  return c;
}

void CpjgExportGrid(const TDataGrid* grid, const QString& filter) { ExportListToChosenFile(grid, filter); }

// The parameters are the document number and then the operator's name, so two operators drafting
// under the same number do not see each other's lines. The left join keeps a line whose goods
// record is missing, with its name, unit and specification empty. Ordering by id keeps the order
// in which the lines were inserted.
const char* const kCpjgDraftSql =
    "select l.id, l.g_sn, g.g_name, g.dw_name, g.gg_name, l.jg_sl, l.jg_cb, l.jg_zcb, l.jg_rgf, l.jg_zrgf, l.jg_zzdh "
    "from tzb_scjgdlb l left join tzb_goods g on g.g_sn=l.g_sn where l.gl_djh=? and l.a_name=? order by l.id";

}  // namespace

// ---------------------------------------------------------------- the product picker

TF_Cpjg_Add::TF_Cpjg_Add(const QString& number, const QString& date, const QString& warehouse, bool pendingDoc,
                         QWidget* owner)
    : TGoodsPicker(QStringLiteral("添加加工产品"), warehouse, nullptr, owner),
      number_(number),
      date_(date),
      warehouse_(warehouse),
      pendingDoc_(pendingDoc) {
  // The picker works through staging: addGoods stages one product at a time through TF_Cpjg_Sele,
  // loadStaged shows the staged rows, and CommitStagedProcessing moves them into the document. The
  // constructor mostly installs the callbacks that the TGoodsPicker base runs later, so they read
  // number_, pendingDoc_ and page_ as they stand at that time.
  setObjectName(QStringLiteral("F_Cpjg_Add"));
  resize(1200, 680);
  tkey->setPlaceholderText(QStringLiteral("请输入商品编号或名称查询商品,查询到商品后添加到右边所选商品"));
  DropUnsafeTyping(tkey);
  // The base picker's labels and buttons are found by their caption text. If a caption changes in
  // the base, the match here silently fails and the widget keeps its general wording or stays
  // visible.
  for (QLabel* l : findChildren<QLabel*>())
    if (l->text().startsWith(QStringLiteral("已选择的商品"))) l->setText(QStringLiteral("所选商品"));
  for (QPushButton* b : findChildren<QPushButton*>()) {
    if (b->text() == QStringLiteral("删除")) b->setText(QStringLiteral("删除(Del)"));
    if (b->text() == QStringLiteral("退出(Esc)")) b->setText(QStringLiteral("取消(Esc)"));
    // Products are added with "加入所选商品"; all staged products go through the staged list's menu.
    if (b->text() == QStringLiteral("选择") || b->text() == QStringLiteral("删除全部")) b->hide();
  }
  comType = new QComboBox(this);
  // The item index is cast straight to BomProductType in the listing callback below, so the order
  // of these texts has to follow the order of that enum.
  comType->addItems({QStringLiteral("成品和半成品"), QStringLiteral("成品"), QStringLiteral("半成品")});
  options->addWidget(new QLabel(QStringLiteral("查询商品列表"), this));
  options->addWidget(comType);
  addPickButtons(btnSele, btnModi);

  SetupProductGoodsList(gridGoods);
  QList<TColumnSpec> staged = {{"g_sn", "产品编号", 90},
                               {"g_name", "产品名称", 180},
                               {"dw_name", "单位", 50},
                               {"gg_name", "规格型号", 90}};
  // Unit cost and total cost each depend on CanSeeCostPrice and are tested separately, so that the
  // quantity column always sits between or after them in the same place.
  if (Session().CanSeeCostPrice) staged << TColumnSpec{"ts_dj", "生产成本", 80, ColumnKind::Money};
  staged << TColumnSpec{"ts_sl", "数量", 70, ColumnKind::Qty, false, true};
  if (Session().CanSeeCostPrice) staged << TColumnSpec{"ts_zje", "生产总成本", 90, ColumnKind::Money, false, true};
  SetupGridColumns(gridStaged, staged);
  ShowGoodsCountFooter(gridStaged, QStringLiteral("g_sn"), QStringLiteral("产品数："));
  askDelete = QStringLiteral("您确定要删除当前选中的商品吗！");
  askTakeStaged = QStringLiteral("所选商品还未保存，是否保存？");

  // Without this right gridBom stays null, and showBom relies on that to return before running a
  // query.
  if (HasRight(QStringLiteral("qtcz"), 16)) {
    gridBom = AddBomList(this);
    gridGoods->onCurrentRowChanged = [this](int) { showBom(); };
  }

  // page_ has to be assigned before the listing is used, since the query callback below asks it
  // for the chosen class page and class code.
  page_ = AddPickerClassPage(this, [this] { reloadGoods(); });
  listGoodsByClass(
      page_,
      [this](TQuery& q) {
        // A combo box without a selection has index -1; qMax turns that into the first product
        // type rather than casting a negative number to the enum.
        ProcessingCandidates(q, static_cast<BomProductType>(qMax(0, comType->currentIndex())), number_, pendingDoc_,
                             page_.classPage(), page_.classSn());
      },
      [this] { showBom(); });
  matchGoodsOn({QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("g_sn"), QStringLiteral("gg_name")});
  // Only the first of the picked rows is taken, because each product needs its own dialog for
  // quantity, order number and labour price.
  onPickRows = [this](const std::vector<int>& rows) {
    if (!rows.empty()) addGoods(gridGoods->value(rows.front(), QStringLiteral("g_sn")).toString());
  };
  loadStaged = [this] {
    TQuery q;
    ProcessingStaged(q);
    FillGrid(gridStaged, std::move(q), CurrentRowId(gridStaged));
  };
  // The id comes from the caller but the values come from the current row of gridStaged, so both
  // must mean the same row. The dialog receives the staged quantity, order number (t_ddh) and
  // labour price (ts_tax), which lets an unchanged OK write back what was there.
  onEditStaged = [this](qint64 id) {
    const int r = gridStaged->currentRow();
    if (r < 0) return;
    TProcessingLineInput in;
    in.mode = ProcessingLineMode::StageModify;
    in.rowId = id;
    in.number = number_;
    in.product = gridStaged->value(r, QStringLiteral("g_sn")).toString();
    in.qty = gridStaged->value(r, QStringLiteral("ts_sl")).toDouble();
    in.orderNo = gridStaged->value(r, QStringLiteral("t_ddh")).toString();
    in.labourPrice = gridStaged->value(r, QStringLiteral("ts_tax")).toDouble();
    in.receivingWarehouse = warehouse_;
    in.date = date_;
    // These two session fields are set only for the run of the modal dialog and are cleared
    // straight afterwards, so that a later dialog does not take itself for an edit of this
    // product.
    Session().EditMode = QStringLiteral("cpjg_modi");
    Session().PickedGoodsSn = in.product;
    TF_Cpjg_Sele dlg(in, this);
    RunModal(&dlg);
    Session().EditMode.clear();
    Session().PickedGoodsSn.clear();
  };
  // Counts only the rows of this operator whose w_key equals qw_wkey(); a null w_key is compared
  // as an empty string. Rows staged under another key are therefore not reported as unsaved work
  // here.
  ownStaging.count = [] {
    return int(QueryNumber(QStringLiteral("select count(*) from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey()"),
                           {Session().CurOperatorName}));
  };
  ownStaging.remove = [this](qint64 id) {
    RemoveStagedProcessing(id);
    reloadGoods();  // the product may be picked again
  };
  ownStaging.clear = [] { ClearOperatorTemp(); };
  // The commit runs later, so the lambda captures this and reads number_ at that moment. The
  // window compares picker.number() with its own number after the dialog closes and takes over a
  // different one.
  TransferStagedOrRollBack(this, number_, [this] { return CommitStagedProcessing(number_, date_, pendingDoc_); });
  connect(comType, &QComboBox::currentIndexChanged, this, [this] { reloadGoods(); });
  // Staging is emptied before the user picks anything; otherwise rows left from an earlier picker
  // would be committed into this document.
  ClearOperatorTemp();
}

// Stages one product. No quantity is set in the input, and TF_Cpjg_Sele opens with 1 whenever the
// quantity it gets is not above zero.
void TF_Cpjg_Add::addGoods(const QString& goods) {
  if (goods.isEmpty()) return;
  TProcessingLineInput in;
  in.mode = ProcessingLineMode::StageAdd;
  in.number = number_;
  in.product = goods;
  in.receivingWarehouse = warehouse_;
  in.date = date_;
  // The callback holds a reference to the local input, so it has to run before RunProductAddDialog
  // returns and must not be stored for later.
  RunProductAddDialog(this, goods, [this, &in] {
    TF_Cpjg_Sele dlg(in, this);
    RunModal(&dlg);
  });
}

// Follows the current row of the goods list. With no current row the grid is emptied, so the bill
// of the previously selected product does not stay on screen.
void TF_Cpjg_Add::showBom() {
  if (!gridBom) return;
  const int r = gridGoods->currentRow();
  if (r < 0) {
    gridBom->clearData();
    return;
  }
  TQuery q;
  PlanCandidateBom(q, gridGoods->value(r, QStringLiteral("g_sn")).toString());
  FillGrid(gridBom, std::move(q));
}

// ---------------------------------------------------------------- the product line dialog

TF_Cpjg_Sele::TF_Cpjg_Sele(const TProcessingLineInput& in, QWidget* owner) : QDialog(owner), in_(in) {
  // The same dialog serves four uses, told apart by in.mode: staging a new product, changing a
  // staged one, changing a draft line and changing a line of a pending document. It keeps a copy
  // of the input in in_; btnOKClick overwrites only the fields the user can edit and passes mode,
  // row id, number, date and receiving warehouse through untouched.
  setObjectName(QStringLiteral("F_Cpjg_Sele"));
  // A line already there is changed, not added.
  setWindowTitle(in.mode == ProcessingLineMode::StageAdd ? QStringLiteral("添加产品") : QStringLiteral("修改产品"));
  ApplyFormFont(this);
  const TSessionState& ss = Session();
  auto* v = new QVBoxLayout(this);
  auto* f = new QGridLayout;
  tgsn = new QLineEdit(in.product, this);
  // A product that is already known cannot be swapped for another here. The code can be typed only
  // when the dialog is opened without one, and leaving the field then loads its bill.
  tgsn->setReadOnly(!in.product.isEmpty());
  int row = 0;
  f->addWidget(new QLabel(QStringLiteral("商品编号："), this), row, 0);
  f->addWidget(tgsn, row++, 1);
  // The product's facts under its code; the stock is its total stock.
  QList<QPair<QString, GoodsFact>> facts = kGoodsFactsPlain;
  // The first fact is dropped because the code has its own input in the row above. The rest take
  // one grid row each, which is why row advances by facts.size() after the drop; advancing by
  // another amount would overlap or gap the inputs below.
  facts.removeFirst();
  ShowGoodsFacts(AddGoodsFacts(this, f, facts, 1, row), ReadGoodsFacts(in.product));
  row += int(facts.size());
  tsl = new TCurrencyEdit(this);
  FormatQtyEdit(*tsl);
  tsl->setMaxLength(9);
  // A quantity of zero or less opens as 1, so the material need below starts out as the need for
  // one product.
  tsl->setValue(in.qty > 0 ? in.qty : 1);
  tzzdh = new QLineEdit(in.orderNo, this);
  // QLineEdit also cuts text it already holds, so an order number longer than 32 characters is
  // shortened on opening and returned that way on OK.
  tzzdh->setMaxLength(32);
  trgf = new TCurrencyEdit(this);
  FormatMoneyEdit(*trgf);
  trgf->setValue(in.labourPrice);
  comCk = new TKeyedComboBox(this);
  FillOperatorWarehouses(comCk);
  // The warehouse of the line is looked up first, or key 100002 when the line names none. If the
  // operator's list lacks that key the first warehouse is chosen, and with an empty list nothing
  // is selected.
  const int material = comCk->findKey(in.materialWarehouse.isEmpty() ? QStringLiteral("100002") : in.materialWarehouse);
  comCk->setCurrentIndex(material >= 0 ? material : (comCk->count() > 0 ? 0 : -1));
  // The inputs the switches allow; the material warehouse only for a product processed without a bill.
  const bool ownMaterial = !in.product.isEmpty() && ProcessingLineFlag(in.product) == QLatin1String("2");
  // The third value decides whether an input is shown. A hidden input still exists and still holds
  // its starting value, and btnOKClick reads all four, so a labour price stored earlier goes back
  // with the line even while labour cost is switched off.
  const QList<std::tuple<QString, QWidget*, bool>> inputs = {
      {QStringLiteral("生产数量："), tsl, true},
      {QStringLiteral("制造单号："), tzzdh, IsTrueText(ss.ProductionPlanEnabled)},
      {QStringLiteral("加工单价："), trgf, IsTrueText(ss.LabourCostEnabled)},
      {QStringLiteral("配料所在仓库："), comCk, ownMaterial}};
  // The row counter moves only for inputs that are shown, so hidden ones leave no empty rows in
  // the form.
  for (const auto& [caption, w, shown] : inputs) {
    if (!shown) {
      w->hide();
      continue;
    }
    f->addWidget(new QLabel(caption, this), row, 0);
    f->addWidget(w, row++, 1);
  }
  if (ownMaterial) f->addWidget(new QLabel(QStringLiteral("无配料加工一个配料加工成一个成品"), this), row++, 1);
  v->addLayout(f);
  gridBom = new TDataGrid(this);
  QList<TColumnSpec> bom = {{"pl_gsn", "配料编号", 90}, {"g_name", "配料名称", 150}};
  // The cost columns are left out without the cost right, though the query in showBom selects them
  // in either case.
  if (ss.CanSeeCostPrice) bom << TColumnSpec{"kc_cbj", "成本", 70, ColumnKind::Money};
  bom << TColumnSpec{"pl_sl", "配料数量", 75, ColumnKind::Qty} << TColumnSpec{"xql", "需求量", 75, ColumnKind::Qty};
  if (ss.CanSeeCostPrice) bom << TColumnSpec{"xqcb", "需求成本", 80, ColumnKind::Money};
  bom << TColumnSpec{"kc_sl", "库存量", 75, ColumnKind::Qty} << TColumnSpec{"ck_name", "仓库", 80}
      << TColumnSpec{"gg_name", "规格型号", 80};
  SetupGridColumns(gridBom, bom);
  // A material whose need for the quantity entered exceeds its stock stands out in red.
  gridBom->cellTextColor = [this](int r, const QString&, const QVariant&) -> QColor {
    const double need = gridBom->value(r, QStringLiteral("xql")).toDouble();
    // A material with no stock record has a null kc_sl, which reads as 0 here, so a positive need
    // for it is shown in red.
    const double stock = gridBom->value(r, QStringLiteral("kc_sl")).toDouble();
    // The small margin absorbs floating point error: 0.1 per unit for 3 products gives
    // 0.30000000000000004, which must not count as more than a stock of 0.3.
    return need > stock + 0.000000001 ? QColor(Qt::red) : QColor();
  };
  auto* exportBom = MakeButton(QStringLiteral("导出配料"), this);
  // The grid and its export button are created even without this right and only hidden, because
  // showBom and the connections below use them unconditionally.
  if (HasRight(QStringLiteral("qtcz"), 16)) {
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("该产品包含的配料信息(双击修改配料数量)"), this));
    head->addStretch(1);
    head->addWidget(exportBom);
    v->addLayout(head);
    v->addWidget(gridBom, 1);
  } else {
    gridBom->hide();
    exportBom->hide();
  }
  AddDialogButtons(this, v, QStringLiteral("确定(F5)"), QStringLiteral("退出(Esc)"), [this] { btnOKClick(); });
  connect(tgsn, &QLineEdit::editingFinished, this, [this] { showBom(); });
  // The query runs again on every change of the quantity text, so need, need cost and the red
  // marking follow the typing. The connection is made after the starting value is set, hence the
  // explicit showBom at the end of the constructor.
  connect(tsl, &QLineEdit::textChanged, this, [this] { showBom(); });
  connect(exportBom, &QPushButton::clicked, this, [this] { ExportListToChosenFile(gridBom, QStringLiteral("(*.xls)|*.xls")); });
  // A double click changes the bill line itself (quantity per unit, warehouse): later explosions use it.
  gridBom->onDoubleClick = [this](int r) {
    if (r < 0) return;
    EditBillLineFromProcessing(gridBom->value(r, QStringLiteral("id")).toLongLong(), this);
    // The bill is read again after the edit because the changed quantity per unit or warehouse
    // alters need, cost and stock alike.
    showBom();
  };
  showBom();
  resize(640, 560);
}

void TF_Cpjg_Sele::showBom() {
  // The bill for the quantity entered: the need and its cost at the line warehouse's stock cost.
  const double qty = tsl ? tsl->value() : 0;
  TQuery q;
  // The quantity is bound twice, once for the need and once for its cost. With 2 per unit, 5
  // products and a stock cost of 3, xql is 10 and xqcb is 30. Without a stock record the cost is 0
  // and kc_sl stays null. The min(id) subqueries pick one goods row and one stock row per bill
  // line, so duplicate codes in either table cannot repeat a material.
  OpenQuery(q,
            QStringLiteral("select l.id, l.pl_gsn, g.g_name, k.kc_cbj, l.pl_sl, coalesce(l.pl_sl,0)*? as xql, case when "
                           "k.id is null then 0 else coalesce(l.pl_sl,0)*?*coalesce(k.kc_cbj,0) end as xqcb, k.kc_sl, "
                           "c.ck_name, g.gg_name from tzb_plxx l left join tzb_goods g on g.id=(select min(g2.id) from "
                           "tzb_goods g2 where g2.g_sn=l.pl_gsn) left join tzb_ckxx c on c.ck_sn=l.ck_sn left join tzb_kcsp k "
                           "on k.id=(select min(k2.id) from tzb_kcsp k2 where k2.g_sn=l.pl_gsn and k2.ck_sn=l.ck_sn) where "
                           "l.g_sn=? order by l.id"),
            {qty, qty, tgsn->text().trimmed()});
  FillGrid(gridBom, std::move(q));
}

// Returns true only when the line was written and the dialog accepted. Every refusal leaves the
// dialog open with the user's entries intact.
bool TF_Cpjg_Sele::btnOKClick() {
  TProcessingLineInput in = in_;
  in.product = tgsn->text().trimmed();
  // An empty or unknown product code is refused without a message; the check matters when the code
  // was typed rather than passed in.
  if (in.product.isEmpty() ||
      QueryValue(QStringLiteral("select 1 from tzb_goods where g_sn=? limit 1"), {in.product}).isNull())
    return false;
  in.qty = tsl->value();
  in.orderNo = tzzdh->text();
  in.labourPrice = trgf->value();
  in.materialWarehouse = comCk->currentKey();
  try {
    // The result has three meanings: "-" is a refusal that shows no message here, other text is a
    // message for the user, and an empty string means success. Testing "-" after the general case
    // would show it as a message.
    const QString r = SetProcessingLine(in);
    if (r == QLatin1String("-")) return false;
    if (!r.isEmpty()) {
      ShowInfo(r);
      return false;
    }
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
    return false;
  }
  accept();
  return true;
}

// The shared line dialog keys come first and can trigger OK; only keys they leave unhandled reach
// QDialog, which has its own handling of Enter and Escape.
void TF_Cpjg_Sele::keyPressEvent(QKeyEvent* e) {
  if (HandleLineDialogKeys(this, e, [this] { btnOKClick(); })) return;
  QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- the plan import

TF_Cpjg_Import::TF_Cpjg_Import(const QString& number, const QString& date, QWidget* owner)
    : QDialog(owner), number_(number), date_(date) {
  // The upper list holds plan lines found by search, the lower grid the materials of the current
  // line. On success the dialog leaves its result in imported, which the order window reads after
  // the dialog closes.
  setObjectName(QStringLiteral("F_Cpjg_Import"));
  setWindowTitle(QStringLiteral("生产计划单导入"));
  ApplyFormFont(this);
  auto* v = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  // The period starts as the whole current month: on 10 February 2024 it runs from 1 to 29
  // February. daysInMonth supplies the last day, so leap years need no special case.
  const QDate today = QDate::currentDate();
  from = new TDateEdit(QDate(today.year(), today.month(), 1), this);
  to = new TDateEdit(QDate(today.year(), today.month(), today.daysInMonth()), this);
  tkey = new QLineEdit(this);
  auto* find = MakeButton(QStringLiteral("查询(F2)"), this);
  bar->addWidget(new QLabel(QStringLiteral("开单日期："), this));
  bar->addWidget(from);
  bar->addWidget(new QLabel(QStringLiteral("至"), this));
  bar->addWidget(to);
  bar->addWidget(new QLabel(QStringLiteral("单号或产品信息："), this));
  bar->addWidget(tkey, 1);
  bar->addWidget(find);
  v->addLayout(bar);
  list = new TDataGrid(this);
  SetupGridColumns(list, {{"gl_djh", "计划单号", 110},
                          {"jg_ddh", "订单号", 90},
                          {"g_sn", "产品编号", 80},
                          {"g_name", "产品名称", 130},
                          {"dw_name", "单位", 45},
                          {"jg_sl", "计划数", 70, ColumnKind::Qty},
                          {"jg_scsl", "已加工数", 70, ColumnKind::Qty},
                          {"jg_jhrq", "交货日期", 85},
                          {"jg_rq", "开单日期", 85},
                          {"de_name", "部门名称", 80},
                          {"u_name", "经办人", 60},
                          {"a_name", "操作员", 60},
                          {"jg_note", "备注", 100}});
  v->addWidget(list, 3);
  v->addWidget(new QLabel(QStringLiteral("产品配料信息："), this));
  materials = new TDataGrid(this);
  SetupGridColumns(materials, {{"pl_gsn", "配料编号", 90},
                               {"g_name", "配料名称", 150},
                               {"pl_sl", "单位配料", 75, ColumnKind::Qty},
                               {"pl_zsl", "配料总数量", 85, ColumnKind::Qty},
                               {"pl_jgzsl", "已加工数", 75, ColumnKind::Qty},
                               {"kc_sl", "当前库存", 75, ColumnKind::Qty},
                               {"dw_name", "单位", 45},
                               {"gg_name", "规格型号", 90},
                               {"pl_note", "备注", 100}});
  v->addWidget(materials, 2);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* imp = MakeButton(QStringLiteral("单据导出"), this);
  auto* exp = MakeButton(QStringLiteral("导出"), this);
  auto* exit = MakeButton(QStringLiteral("退出"), this);
  row->addWidget(imp);
  row->addWidget(exp);
  row->addWidget(exit);
  v->addLayout(row);
  connect(find, &QPushButton::clicked, this, [this] { search(); });
  // This button copies the selected plan into the processing order; the one connected next only
  // writes the list to a file, and does nothing while the list is empty.
  connect(imp, &QPushButton::clicked, this, [this] { btnImportClick(); });
  connect(exp, &QPushButton::clicked, this, [this] {
    if (list->rowCount() > 0) ExportListToChosenFile(list, QStringLiteral("(*.xls)|*.xls"));
  });
  connect(exit, &QPushButton::clicked, this, &QDialog::reject);
  list->onCurrentRowChanged = [this](int r) {
    if (r < 0) return materials->clearData();
    TQuery q;
    // Materials are selected by plan number and product, so two products of one plan show their
    // own materials. The inner join to tzb_kcsp means a material is listed only if it has a stock
    // row in the warehouse its plan line names; the goods join is a left join and does not drop
    // rows.
    OpenQuery(q,
              QStringLiteral("select m.id, m.pl_gsn, g.g_name, m.pl_sl, m.pl_zsl, m.pl_jgzsl, k.kc_sl, g.dw_name, "
                             "g.gg_name, m.pl_note from tzb_planpl m join tzb_kcsp k on k.g_sn=m.pl_gsn and "
                             "k.ck_sn=m.ck_sn left join tzb_goods g on g.g_sn=m.pl_gsn where m.gl_djh=? and m.g_sn=? "
                             "order by m.id"),
              {list->value(r, QStringLiteral("gl_djh")), list->value(r, QStringLiteral("g_sn"))});
    FillGrid(materials, std::move(q));
  };
  // The first search runs after the row callback is installed, so that selecting a row while the
  // list fills can already load its materials.
  search();
  resize(1100, 620);
}

void TF_Cpjg_Import::search() {
  TQuery q;
  PlanImportCandidates(q, from->dateText(), to->dateText(), tkey->text());
  FillGrid(list, std::move(q));
}

// The current row only identifies the plan: the import gets the plan number and no product, so the
// choice is for the document and not for the single line selected.
bool TF_Cpjg_Import::btnImportClick() {
  const int r = list->currentRow();
  if (r < 0) return false;
  const QString plan = list->value(r, QStringLiteral("gl_djh")).toString();
  if (!AskYesNo(QStringLiteral("您的操作将单据“") + plan + QStringLiteral("”导入到产品加工单中，") +
                QStringLiteral("\r\n\r\n") + QStringLiteral("确认吗？")))
    return false;
  try {
    // The result must be stored before accept, as the caller reads imported once RunModal has
    // returned. An exception skips accept, shows the rollback text and keeps the dialog open for
    // another choice.
    imported = ImportPlanIntoProcessing(plan, number_, date_);
  } catch (const std::exception& e) {
    ShowInfo(RolledBackText(ExceptionText(e)));
    return false;
  }
  accept();
  return true;
}

// ---------------------------------------------------------------- the window

TF_Cpjg::TF_Cpjg(QWidget* owner) : TDocWindow(owner) {
  // The window is described rather than laid out by hand: d.entry defines the entry tab and
  // d.pending the tab of documents awaiting approval, and build turns both into widgets. Into ties
  // a created widget to a member pointer, so those members are not usable before build has run.
  TDocWindowSpec d = TDocWindowSpec::Named(QStringLiteral("F_Cpjg"), QStringLiteral("产品加工"),
                                           QStringLiteral("产品生产单"), QStringLiteral("待审核生产单"));
  TDocEntrySpec& e = d.entry;
  e.title = QStringLiteral("生产加工");
  // The title row shows the number.
  e.fields = {{DocField::Date, "开单日期：", 0, 0, {}},
              {DocField::Warehouse, "仓库：", 0, 2, Into(comCk)},
              {.kind = DocField::Text, .caption = "生产部门：", .row = 1, .col = 0, .bind = Into(tBmmc)},
              {.kind = DocField::Button, .caption = "...", .col = -1, .run = [this] { btnDeptClick(); }},
              {DocField::Handler, "经办人：", 1, 2, Into(comUser)},
              {DocField::Note, "备注：", 1, 4, Into(tnote), LinesLock::None, 100, 1}};
  e.stretch = {1, 3, 5};
  e.commands = {{"加工产品添加(F2)", [this] { btnAddOldClick(); }, Qt::Key_F2, Into(btnAddOld)},
                {"导入生产计划单", [this] { btnImportPlanClick(); }, 0, Into(btnImportPlan)},
                {"修改", [this] { modifyLine(); }, 0, Into(btnModi), {}, true},
                {"删除", [this] { btnDelClick(); }, 0, Into(btnDel), {}, true}};
  e.printCaption = QStringLiteral("打印");
  e.printBind = Into(btnPrin);
  e.prints = {{"打印单据(&W)", "打印单据(&X)", true}, {"预览单据(&X)", "预览单据(&Z)", false}};
  e.lineMenu = {QStringLiteral("加工产品添加(&W)"), QStringLiteral("修改商品(&X)"), QStringLiteral("删除商品(&Y)")};
  e.printMenuCaption = QStringLiteral("打印单据(&Z)");
  // A function is passed instead of a finished list, because CpjgDraftColumns reads the session's
  // rights and switches each time it is called.
  e.lineColumns = [] { return CpjgDraftColumns(); };
  e.draftLinesSql = QString::fromLatin1(kCpjgDraftSql);
  e.formKind = QStringLiteral("cpjg");

  TPendingTabSpec& p = d.pending;
  p.keyCaption = QStringLiteral("请输入单据相关信息进行查询：");
  p.exitCaption = QStringLiteral("退出");
  // One test serves both the approval commands' availability and the approval calls themselves, so
  // the two cannot drift apart. The commands capture it by value because they outlive this
  // constructor.
  const auto approveRight = [] { return HasRight(QStringLiteral("scjg"), 15); };
  // The menu order is given by menuOrder and is independent of the position here: approving the
  // selected document is fourth in this list but first in the menu. It has an empty caption and
  // only a menu caption, while approving all listed documents has no menu caption.
  p.documentCommands = {
      {.caption = "查看单据", .run = [this] { btnChaKanClick(); }, .menuCaption = "查看单据(&X)",
       .allowed = [] { return HasRight(QStringLiteral("qtcz"), 16); }, .menuOrder = 2},
      {.caption = "删除单据", .run = [this] { deleteSelectedDoc(); }, .menuCaption = "删除单据(&Y)",
       .allowed = [] { return HasRight(QStringLiteral("scjg"), 2); }, .menuOrder = 3},
      {.caption = "审核全部", .run = [this, approveRight] { approveListed(approveRight, true); }, .allowed = approveRight},
      {.caption = "", .run = [this, approveRight] { approveSelected(approveRight); }, .menuCaption = "单据审核(&W)",
       .allowed = approveRight, .menuOrder = 1},
      {.caption = "更改", .run = [this] { btn_DateClick(); }, .allowed = [] { return Session().CanChangeDocDate; }},
      {.caption = "导出", .run = [this] {
         CpjgExportGrid(pending->list, QStringLiteral("(*.xlsx)|*.xlsx|(*.xls)|*.xls"));
       }, .menuCaption = "导出Excel表(&E)", .menuOrder = 4},
      {.caption = "打印", .run = [this] { btn_PrinClick(); }, .menuCaption = "打印(&Z)",
       .allowed = [] { return Session().CanSeeCostPrice; }, .menuOrder = 5}};
  // Adding sets needsRow to false because btnAddProductClick works from the selected document,
  // which may have no line selected. Changing and deleting act on an existing line.
  p.lineCommands = {
      {.caption = "新增商品", .run = [this] { btnAddProductClick(); }, .menuCaption = "增加商品(&X)",
       .allowed = [] { return HasRight(QStringLiteral("scjg"), 2); }, .needsRow = false, .addsLine = true},
      {.caption = "修改商品", .run = [this] { btnModiProductClick(); }, .menuCaption = "修改商品(&Y)",
       .allowed = [] { return HasRight(QStringLiteral("scjg"), 2); }, .addsLine = true},
      {.caption = "删除商品", .run = [this] { deleteSelectedLine(); }, .menuCaption = "删除商品(&Z)",
       .allowed = [] { return HasRight(QStringLiteral("scjg"), 2); }, .addsLine = true}};
  p.listColumns = {{"gl_djh", "单据号", 110},
                   {"jg_scrq", "开单日期", 85},
                   {"ck_name", "仓库名称", 90},
                   {"de_name", "生产部门", 80},
                   {"zsl", "总数量", 75, ColumnKind::Qty, false, true},
                   {"zcb", "总成本", 85, ColumnKind::Money, false, true},
                   {"u_name", "经办人", 60},
                   {"a_name", "操作员", 60},
                   {"jg_note", "备注", 120}};
  p.lineColumns = {{"gl_djh", "单据号", 110},
                   {"g_sn", "商品编号", 80},
                   {"g_name", "商品名称", 150},
                   {"gg_name", "规格型号", 80},
                   {"color_name", "颜色", 50},
                   {"dw_name", "单位", 45},
                   {"jg_cb", "单价", 75, ColumnKind::Money},
                   {"jg_sl", "数量", 70, ColumnKind::Qty, false, true},
                   {"jg_zcb", "总成本", 85, ColumnKind::Money, false, true},
                   {"jg_rgf", "人工费", 70, ColumnKind::Money},
                   {"jg_zrgf", "总人工费", 80, ColumnKind::Money, false, true},
                   {"jg_zzdh", "制造单号", 100}};
  p.dateField = QStringLiteral("jg_scrq");
  // Lists documents whose jg_status is 0 or null. The totals come from subqueries per document
  // rather than a join to the lines, which would repeat the header once per line: lines of 3 and 4
  // give one row with zsl 7, and a document without lines still appears with 0.
  p.listStatement = [](const QString&, const QString& key, bool) {
    const QString like = LikeContains(SanitizeText(key.trimmed()));
    QString sql = QStringLiteral(
        "select h.id, h.gl_djh, h.jg_scrq, h.ck_sn, c.ck_name, d.de_name, (select coalesce(sum(l.jg_sl),0) from tzb_scjgdlb l "
        "where l.gl_djh=h.gl_djh) as zsl, (select coalesce(sum(l.jg_zcb),0) from tzb_scjgdlb l where "
        "l.gl_djh=h.gl_djh) as zcb, u.u_name, h.a_name, h.jg_note from tzb_scjgd h left join tzb_ckxx c on "
        "c.ck_sn=h.ck_sn left join tzb_dept d on d.de_sn=h.de_sn left join tzb_user u on u.u_sn=h.u_sn where "
        "coalesce(h.jg_status,0)=0 and ") +
                  LikeAnyCond({QStringLiteral("h.gl_djh"), QStringLiteral("c.ck_name"), QStringLiteral("h.ck_sn"),
                               QStringLiteral("h.jg_note")});
    // One value for each of the four searched fields; adding a field to LikeAnyCond needs another
    // entry here, or the later parameters shift.
    QVariantList params{like, like, like, like};
    const TSessionState& s = Session();
    // When operators are bound to warehouses, anyone but an administrator sees only documents
    // whose warehouse matches the operator. The operator code is appended last because its
    // condition stands last in the SQL.
    if (s.BindOperatorToWarehouse == QLatin1String("1") && !IsAdministratorRole()) {
      sql += QStringLiteral(" and ") + WarehouseOperatorCond(QStringLiteral("c.ck_asn"));
      params << s.CurOperatorSn;
    }
    return TQueryStatement{sql + QStringLiteral(" order by h.gl_djh"), params};
  };
  p.linesSql = QStringLiteral(
      "select l.id, l.gl_djh, l.g_sn, g.g_name, g.gg_name, g.color_name, g.dw_name, l.jg_cb, l.jg_sl, l.jg_zcb, "
      "l.jg_rgf, l.jg_zrgf, l.jg_zzdh from tzb_scjgdlb l left join tzb_goods g on g.g_sn=l.g_sn where l.gl_djh=? "
      "order by l.id");
  // Everything below uses widgets such as tBmmc and pending, so it has to stay after this call.
  build(d);
  sizedPendingLines_ = true;
  // The text only displays the department; what gets saved is deptSn_. Typing here would change
  // the name without the code, so the choice goes through the department panel.
  tBmmc->setReadOnly(true);
  ShowRowCountFooter(pending->list, QStringLiteral("gl_djh"));
  deptPanel = AddDeptPanel(this, deptSn_, tBmmc);
  resize(1180, 660);
}

const TDocSpec& TF_Cpjg::docSpec() const { return ProcessingSpec(); }

// Offers only users with u_jy at 0 or null, a nonzero u_cg and a name that is not empty. The combo
// shows the name and keeps u_sn as the key that saveDocument stores.
void TF_Cpjg::fillLists() {
  FillLookupComboWhere(comUser, QStringLiteral("tzb_user"), QStringLiteral("u_name"), QString(),
                       QStringLiteral("where coalesce(u_jy,0)=0 and coalesce(u_cg,0)<>0 and coalesce(u_name,'')<>''"),
                       QStringLiteral("id"), QStringLiteral("u_sn"));
  comUser->setCurrentIndex(comUser->count() > 0 ? 0 : -1);
  FillOperatorWarehouses(comCk);
  // If the default warehouse is not among those the operator may use, findText gives -1 and the
  // first warehouse is taken instead.
  comCk->setCurrentIndex(qMax(0, comCk->findText(DefaultWarehouseName())));
  if (btnImportPlan) btnImportPlan->setVisible(IsTrueText(Session().ProductionPlanEnabled));
}

// A new document starts with the department of the lowest id. The code in deptSn_, its copy in the
// session and the name in tBmmc describe one choice and are changed together, as
// btnImportPlanClick does too.
void TF_Cpjg::startDocument() {
  TQuery dept;
  OpenQuery(dept, QStringLiteral("select de_sn, de_name from tzb_dept order by id limit 1"));
  deptSn_ = dept.text(QStringLiteral("de_sn"));
  Session().PickedDeptSn = deptSn_;
  tBmmc->setText(dept.text(QStringLiteral("de_name")));
  if (deptPanel) deptPanel->hide();
}

// Hands over the header only. The lines are already stored as draft rows under the document number
// by the picker, the line dialog or the plan import, so the number passed here must be the one
// they were stored under.
TSaveResult TF_Cpjg::saveDocument() {
  TProcessingInput in;
  in.number = shownNumber();
  in.date = date10();
  in.warehouse = warehouseKey();
  in.dept = deptSn_;
  // Without a selected user the handler goes out as an empty string; this happens after importing
  // a plan whose handler is not in the list.
  in.handler = comUser->currentIndex() >= 0 ? comUser->currentKey() : QString();
  in.note = tnote->text();
  return SaveProcessing(in);
}

void TF_Cpjg::btnAddOldClick() {
  if (!entryAllowed()) return;
  Session().DocFormKind = QStringLiteral("cpjg");
  TF_Cpjg_Add picker(shownNumber(), date10(), warehouseKey(), false, this);
  RunModal(&picker);
  // The number may have changed while the picker was open. It is taken over before refreshDraft,
  // since the draft lines are looked up by number.
  if (picker.number() != shownNumber()) setShownNumber(picker.number());
  refreshDraft();
}

void TF_Cpjg::btnImportPlanClick() {
  if (!entryAllowed() || !IsTrueText(Session().ProductionPlanEnabled)) return;
  TF_Cpjg_Import dlg(shownNumber(), date10(), this);
  // A cancelled import leaves the header fields as they were; they are replaced only by the result
  // of a completed one.
  if (RunModal(&dlg) != QDialog::Accepted) return;
  const TPlanImportResult& r = dlg.imported;
  deptSn_ = r.deptSn;
  Session().PickedDeptSn = r.deptSn;
  tBmmc->setText(r.deptName);
  // findText gives -1 for a handler who is not in the list, which clears the selection instead of
  // keeping the previous user beside the imported plan.
  const int h = comUser->findText(r.handlerName);
  comUser->setCurrentIndex(h);
  tnote->setText(r.note);
  if (r.number != shownNumber()) setShownNumber(r.number);
  refreshDraft();
}

// Edits a draft line in place. The values are read from the grid by field name, and the row id
// tells the dialog's save which row to change.
void TF_Cpjg::modifyLine() {
  const int r = cxGridView->currentRow();
  if (r < 0 || !entryAllowed()) return;
  TProcessingLineInput in;
  in.mode = ProcessingLineMode::Draft;
  in.rowId = CurrentRowId(cxGridView);
  in.number = shownNumber();
  in.product = cxGridView->value(r, QStringLiteral("g_sn")).toString();
  in.qty = cxGridView->value(r, QStringLiteral("jg_sl")).toDouble();
  in.orderNo = cxGridView->value(r, QStringLiteral("jg_zzdh")).toString();
  in.labourPrice = cxGridView->value(r, QStringLiteral("jg_rgf")).toDouble();
  in.receivingWarehouse = warehouseKey();
  in.date = date10();
  Session().EditMode = QStringLiteral("cpjg");
  TF_Cpjg_Sele dlg(in, this);
  RunModal(&dlg);
  Session().EditMode.clear();
  refreshDraft();
}

void TF_Cpjg::linesShown() { ShowRowCountFooter(cxGridView, QStringLiteral("g_sn")); }

// Adds products to a stored document that is not yet approved. Number, date and warehouse come
// from the selected document instead of the entry tab, and the picker is opened with pendingDoc
// true so that its listing and commit treat the number as a pending document.
void TF_Cpjg::btnAddProductClick() {
  const QString no = pending->selectedNumber();
  if (no.isEmpty() || !CheckPendingLineRight(ProcessingSpec())) return;
  Session().DocFormKind = QStringLiteral("cpjg_wsh");
  // The date is cut to its first 10 characters, so a value such as 2024-03-05 00:00:00 is passed
  // as 2024-03-05.
  TF_Cpjg_Add picker(no, pending->list->currentValue(QStringLiteral("jg_scrq")).toString().left(10),
                     pending->list->currentValue(QStringLiteral("ck_sn")).toString(), true, this);
  RunModal(&picker);
  // The form kind goes back to that of the entry tab, so that later steps do not run under the
  // pending kind.
  Session().DocFormKind = QStringLiteral("cpjg");
  btnSearch2Click();
}

// The line's values come from the lines grid, while its warehouse and date come from the document
// list, so both grids must show the same document. The search runs again even after a cancel.
void TF_Cpjg::btnModiProductClick() {
  const int r = pending->lines->currentRow();
  const QString no = pending->selectedNumber();
  if (r < 0 || no.isEmpty() || !CheckPendingLineRight(ProcessingSpec())) return;
  TProcessingLineInput in;
  in.mode = ProcessingLineMode::Pending;
  in.rowId = CurrentRowId(pending->lines);
  in.number = no;
  in.product = pending->lines->value(r, QStringLiteral("g_sn")).toString();
  in.qty = pending->lines->value(r, QStringLiteral("jg_sl")).toDouble();
  in.orderNo = pending->lines->value(r, QStringLiteral("jg_zzdh")).toString();
  in.labourPrice = pending->lines->value(r, QStringLiteral("jg_rgf")).toDouble();
  in.receivingWarehouse = pending->list->currentValue(QStringLiteral("ck_sn")).toString();
  in.date = pending->list->currentValue(QStringLiteral("jg_scrq")).toString();
  TF_Cpjg_Sele dlg(in, this);
  RunModal(&dlg);
  btnSearch2Click();
}

// The header is taken from the widgets because a draft's header may not be saved yet. The address
// of the local entry is passed, so it must not be kept beyond the call. btnChaKanClick prints a
// stored document and passes no entry.
void TF_Cpjg::prepareDraftPrint(TReport& report) {
  const TProcessingEntryPrint entry{comCk->currentText(), comUser->currentText(), date10(), tBmmc->text(),
                                    tnote->text()};
  PrepareProcessingPrint(report, shownNumber(), &entry);
}

void TF_Cpjg::btnChaKanClick() {
  const QString no = pending->selectedNumber();
  if (no.isEmpty()) return;
  try {
    TReport report;
    PrepareProcessingPrint(report, no);
    ShowReport(report, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

// Prints the document list itself, not a single document: the dataset takes the fields and rows
// the grid currently holds, so the printout follows the last search. The cost right is checked
// again because the list carries total costs.
void TF_Cpjg::btn_PrinClick() {
  if (!Session().CanSeeCostPrice || pending->list->rowCount() == 0) return;
  try {
    TReport report;
    LoadReportTemplate(report, QStringLiteral("cpjgdsh"));
    TPrintVars v;
    SetCompanyPrintVars(v, true);
    ApplyPrintVars(report, v);
    report.setDataset(QStringLiteral("cpjgdsh"), pending->list->fields(), ListRowsForPrint(pending->list));
    ShowReport(report, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

// The panel is at most 520 wide and leaves 40 free in a narrow window, and is then centred: at a
// window width of 1180 it is 520 wide and starts at 330. It is raised last so that it lies above
// the other widgets.
void TF_Cpjg::btnDeptClick() {
  deptPanel->resize(qMin(width() - 40, 520), 320);
  deptPanel->move((width() - deptPanel->width()) / 2, 90);
  deptPanel->showAll();
  deptPanel->raise();
}

void TF_Cpjg::btn_DateClick() {
  const QString no = pending->selectedNumber();
  if (no.isEmpty() || !Session().CanChangeDocDate) return;
  // The kind is set in the session before the shared date dialog is constructed and cleared as
  // soon as it closes, whether or not the date was changed.
  Session().ModiDateKind = QStringLiteral("cpjg");
  TF_ModiDateLy dlg(no, this);
  const bool changed = RunModal(&dlg) == QDialog::Accepted;
  Session().ModiDateKind.clear();
  if (changed) redrawEntryNumber();
}

// Offers the key to the department panel and reports whether the panel used it. The null test
// covers keys that arrive before the constructor has created the panel.
bool TF_Cpjg::kindKey(int key) { return deptPanel && deptPanel->key(key); }

// Registers a factory under the window's name, so it can be opened by name; the new window gets
// the given widget as its Qt parent.
void RegisterCpjgForms() {
  RegisterForm(QStringLiteral("TF_Cpjg"), [](QWidget* o) -> QDialog* { return new TF_Cpjg(o); });
}
