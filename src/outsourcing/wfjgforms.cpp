// The outsourcing order window (TF_Wfjg).
#include "outsourcing/wfjgforms.h"
#include "outsourcing/wfprint.h"
#include "outsourcing/wfshforms.h"
#include "outsourcing/wftzforms.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/lookups.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/sqlname.h"
#include "base/textutil.h"
#include "document/docmenus.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "document/partnerpanel.h"
#include "forms/formhost.h"
#include "forms/pickers.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "production/bomforms.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "platform/xlsxexport.h"
#include "print/printdoc.h"
#include "print/printlines.h"
#include "print/printvars.h"
#include "production/linedialogs.h"

namespace {

// The last entry of the department list is a command, not a department. fillDepts appends it with
// an empty key, and both the activation handler and saveDocument recognise it by comparing this
// text, so the wording must come from this one constant.
const QString kWfjgNewDept = QStringLiteral("添加新部门...");

void WfjgExportGrid(const TDataGrid* grid, const QString& filter) { ExportListToChosenFile(grid, filter); }

// The operator's warehouses, the default one chosen.
void WfjgFillWarehouses(TKeyedComboBox* box) {
  FillOperatorWarehouses(box);
  // findText gives -1 when the default warehouse is not among those the operator may use. The
  // first entry then stands in, and an empty list leaves nothing selected rather than an index
  // that does not exist.
  const int at = box->findText(DefaultWarehouseName());
  box->setCurrentIndex(at >= 0 ? at : (box->count() > 0 ? 0 : -1));
}

// A draft line is a row whose wf_status is still null. The two placeholders take the order number
// and then the operator, so a draft under the same number by another operator stays out. The goods
// card is joined through its lowest id, because a product number stored twice in tzb_goods would
// otherwise double the line and its totals.
QString WfjgDraftSql() {
  return QStringLiteral(
      "select w.id, w.g_sn, g.g_name, g.dw_name, g.gg_name, g.color_name, w.wf_sl, w.wf_dj, w.wf_yfje, w.wf_cb, "
      "w.wf_zcb, w.wf_wcrq, w.wf_zzdh, w.wf_bz from tzb_wfjgd w left join tzb_goods g on g.id=(select min(g2.id) from "
      "tzb_goods g2 where g2.g_sn=w.g_sn) where w.gl_djh=? and w.a_name=? and w.wf_status is null order by w.id");
}

// Gives the columns of two grids: the draft lines of the entry page (withNumber false) and the
// pending list, where a row must also name its order, processor, department, date and people. A
// field added to the common part appears in both, so both statements have to deliver it.
QList<TColumnSpec> WfjgRowColumns(bool withNumber) {
  const TSessionState& s = Session();
  QList<TColumnSpec> c;
  if (withNumber) c << TColumnSpec{"gl_djh", "单据号", 110} << TColumnSpec{"ghs_name", "加工商", 110};
  c << TColumnSpec{"g_sn", "产品编号", 85} << TColumnSpec{"g_name", "产品名称", 150} << TColumnSpec{"gg_name", "规格型号", 80}
    << TColumnSpec{"dw_name", "单位", 45} << TColumnSpec{"wf_sl", "加工数量", 75, ColumnKind::Qty, false, true};
  // Without the right to see cost prices these columns are left out of the grid altogether rather
  // than blanked, so they do not reach an export or a print of the visible columns either.
  if (s.CanSeeCostPrice)
    c << TColumnSpec{"wf_dj", "加工单价", 75, ColumnKind::Money}
      << TColumnSpec{"wf_yfje", "加工费", 80, ColumnKind::Money, false, true}
      << TColumnSpec{"wf_cb", "单位成本", 75, ColumnKind::Money}
      << TColumnSpec{"wf_zcb", "总成本", 85, ColumnKind::Money, false, true};
  c << TColumnSpec{"wf_wcrq", "完工日期", 85};
  if (IsTrueText(s.ProductionPlanEnabled)) c << TColumnSpec{"wf_zzdh", "制造单号", 90};
  c << TColumnSpec{"wf_bz", "备注", 100};
  if (withNumber)
    c << TColumnSpec{"de_name", "外发部门", 75} << TColumnSpec{"wf_fdrq", "开单日期", 85}
      << TColumnSpec{"u_name", "经办人", 60} << TColumnSpec{"a_name", "操作员", 60};
  return c;
}

// Columns of the material rows under a pending order line. pl_sl is the quantity for one product
// and pl_zsl the total for the line; with 2 per product and 5 products they read 2 and 10.
QList<TColumnSpec> WfjgMaterialColumns() {
  QList<TColumnSpec> c = {{"pl_gsn", "配料编号", 85},      {"g_name", "配料名称", 150}, {"gg_name", "规格型号", 80},
                          {"dw_name", "单位", 45},          {"ck_name", "仓库", 80},
                          {"pl_sl", "单位配料", 75, ColumnKind::Qty},
                          {"pl_zsl", "配料总数", 80, ColumnKind::Qty, false, true}};
  if (Session().CanSeeCostPrice)
    c << TColumnSpec{"pl_dj", "单价", 70, ColumnKind::Money} << TColumnSpec{"pl_cb", "单位成本", 75, ColumnKind::Money}
      << TColumnSpec{"pl_zcb", "总成本", 80, ColumnKind::Money, false, true};
  c << TColumnSpec{"pl_note", "备注", 100};
  return c;
}

}  // namespace

// ---------------------------------------------------------------- the product line dialog

TF_Wfjg_Sele::TF_Wfjg_Sele(const TWfjgLineInput& in, QWidget* owner) : QDialog(owner), in_(in) {
  setObjectName(QStringLiteral("F_Wfjg_Sele"));
  // A line already there is changed, not added.
  setWindowTitle(in.mode == WfjgLineMode::StageAdd ? QStringLiteral("添加产品") : QStringLiteral("修改产品"));
  ApplyFormFont(this);
  const TSessionState& s = Session();
  // Whether the product has a bill of materials decides the shape of the dialog. With a bill the
  // components and their warehouses come from the bill lines; without one the operator picks a
  // single warehouse. The flag is read below for the initial warehouse and the visible fields, and
  // again on saving, so it has to be set first.
  bill_ = WfjgHasBom(in.product);
  auto* v = new QVBoxLayout(this);
  auto* info = new QGridLayout;
  TQuery g;
  OpenQuery(g, QStringLiteral("select * from tzb_goods where g_sn=? order by id limit 1"), {in.product});
  // Plain text keeps a goods name or remark that contains markup characters from being rendered as
  // rich text by QLabel.
  const auto label = [this](const QString& t) {
    auto* l = new QLabel(t, this);
    l->setTextFormat(Qt::PlainText);
    return l;
  };
  lgsn = label(g.text(QStringLiteral("g_sn")));
  lgname = label(g.text(QStringLiteral("g_name")));
  lggxh = label(g.text(QStringLiteral("gg_name")));
  ldw = label(g.text(QStringLiteral("dw_name")));
  lsccs = label(g.text(QStringLiteral("g_sccs")));
  lcolor = label(g.text(QStringLiteral("color_name")));
  lkc = label(QtyText(g.num(QStringLiteral("g_kc"))));
  lbz = label(g.text(QStringLiteral("g_bz")));
  const QList<QPair<QString, QLabel*>> shown = {{"产品编号：", lgsn}, {"产品名称：", lgname}, {"规格型号：", lggxh},
                                                {"单位：", ldw},       {"生产厂商：", lsccs},  {"颜色：", lcolor},
                                                {"库存数量：", lkc},   {"商品备注：", lbz}};
  // Lays the pairs out two to a row, caption and value side by side. Entry 5, the colour, goes to
  // row 5 / 2 = 2 with its caption in column 2 and its value in column 3.
  for (int i = 0; i < shown.size(); ++i) {
    info->addWidget(label(shown[i].first), i / 2, (i % 2) * 2);
    info->addWidget(shown[i].second, i / 2, (i % 2) * 2 + 1);
  }
  info->setColumnStretch(1, 1);
  info->setColumnStretch(3, 1);
  v->addLayout(info);

  auto* f = new QGridLayout;
  tsl = new TCurrencyEdit(this);
  FormatQtyEdit(*tsl);
  tdj = new TCurrencyEdit(this);
  FormatMoneyEdit(*tdj);
  // A new line proposes a finish date 30 days from today; for a line being changed, the stored
  // date replaces it below.
  twcrq = new TDateEdit(QDate::currentDate().addDays(30), this);
  tzzdh = new QLineEdit(this);
  tzzdh->setMaxLength(32);
  tbz = new QLineEdit(this);
  tbz->setMaxLength(64);
  comCk = new TKeyedComboBox(this);
  WfjgFillWarehouses(comCk);
  // A line being added starts at quantity 1 with the proposed processing price. Any other mode
  // shows the values the caller read from its grid row.
  if (in.mode == WfjgLineMode::StageAdd) {
    tsl->setValue(1);
    tdj->setValue(WfjgStartPrice(in.product));
    // Replaces the operator's default warehouse chosen by WfjgFillWarehouses with the one numbered
    // 100002, looked up by name because the box is searched by its text. If the operator's list
    // does not hold it, the first entry is taken.
    const QString main = QueryScalar(QStringLiteral("select ck_name from tzb_ckxx where ck_sn='100002' limit 1"));
    const int at = comCk->findText(main);
    comCk->setCurrentIndex(at >= 0 ? at : (comCk->count() > 0 ? 0 : -1));
  } else {
    tsl->setValue(in.qty);
    tdj->setValue(in.price);
    twcrq->setDateText(in.finishDate);
    tzzdh->setText(in.orderNo);
    tbz->setText(in.remark);
    // The caller's grid row does not carry the material warehouse, so it is looked up from the
    // mode, the order number and the product. With a bill the box is hidden and its key is not
    // saved, so no lookup is needed.
    if (!bill_) comCk->setCurrentKey(WfjgDirectWarehouse(in.mode, in.number, in.product));
  }
  auto* lsl = label(QStringLiteral("加工数量："));
  auto* ldj = label(QStringLiteral("加工单价："));
  auto* lzzdh = label(QStringLiteral("制造单号："));
  lck = label(QStringLiteral("配料所在仓库："));
  lckNote = label(QStringLiteral("无配料加工一个配料加工成一个成品"));
  f->addWidget(lsl, 0, 0);
  f->addWidget(tsl, 0, 1);
  f->addWidget(ldj, 0, 2);
  f->addWidget(tdj, 0, 3);
  f->addWidget(label(QStringLiteral("完工日期：")), 1, 0);
  f->addWidget(twcrq, 1, 1);
  f->addWidget(lzzdh, 1, 2);
  f->addWidget(tzzdh, 1, 3);
  f->addWidget(label(QStringLiteral("备注：")), 2, 0);
  f->addWidget(tbz, 2, 1, 1, 3);
  f->addWidget(lck, 3, 0);
  f->addWidget(comCk, 3, 1);
  f->addWidget(lckNote, 3, 2, 1, 2);
  v->addLayout(f);
  // Hiding the price does not take it out of the save: btnOKClick still reads tdj, so an operator
  // who may not see prices passes on the start price or the stored one unchanged.
  ldj->setVisible(s.CanSeeCostPrice);
  tdj->setVisible(s.CanSeeCostPrice);
  lzzdh->setVisible(IsTrueText(s.ProductionPlanEnabled));
  tzzdh->setVisible(IsTrueText(s.ProductionPlanEnabled));
  // The three widgets have different types, and the casts give the braced list one common element
  // type; without them the loop does not compile.
  for (QWidget* w : {static_cast<QWidget*>(lck), static_cast<QWidget*>(comCk), static_cast<QWidget*>(lckNote)})
    w->setVisible(!bill_);

  pages = new QTabWidget(this);
  // The grid is created whatever the operator's rights are, because setPlxx fills it in either
  // case. Without the right below it is merely hidden and the tab widget with it.
  cxGrid1 = new TDataGrid(this);
  QList<TColumnSpec> cols = {{"pl_gsn", "配料编号", 85},
                             {"g_name", "配料名称", 140},
                             {"gg_name", "规格型号", 80},
                             {"dw_name", "单位", 45},
                             {"ck_name", "仓库", 80},
                             {"pl_sl", "单位配料", 70, ColumnKind::Qty},
                             {"sl", "需要数量", 75, ColumnKind::Qty},
                             {"kc_sl", "库存数量", 75, ColumnKind::Qty}};
  if (s.CanSeeCostPrice)
    cols << TColumnSpec{"g_jj", "成本价", 70, ColumnKind::Money} << TColumnSpec{"zje", "总成本", 80, ColumnKind::Money};
  SetupGridColumns(cxGrid1, cols);
  cxGrid1->columnByField(QStringLiteral("pl_gsn"))->summary().setKind(SummaryKind::Label);
  cxGrid1->columnByField(QStringLiteral("pl_gsn"))->summary().setPrefix(QStringLiteral("数量："));
  cxGrid1->columnByField(QStringLiteral("g_name"))->summary().setKind(SummaryKind::Count);
  // This right decides whether the component page exists. cxPage stays null without it, which is
  // what the visibility of the tabs is taken from further down.
  if (HasRight(QStringLiteral("qtcz"), 16)) {
    cxPage = new QWidget(this);
    auto* pv = new QVBoxLayout(cxPage);
    pv->addWidget(cxGrid1, 1);
    auto* prow = new QHBoxLayout;
    prow->addStretch(1);
    auto* exp = MakeButton(QStringLiteral("导出配料"), this);
    prow->addWidget(exp);
    pv->addLayout(prow);
    pages->addTab(cxPage, QStringLiteral("产品配料"));
    connect(exp, &QPushButton::clicked, this, [this] { ExportListToChosenFile(cxGrid1, QStringLiteral("(*.xls)|*.xls")); });
    // A double click changes the bill line itself, as in the processing order's dialog.
    cxGrid1->onDoubleClick = [this](int r) {
      // A double click outside the rows arrives with a negative row and has no bill line to open.
      if (r < 0) return;
      // The id is that of the tzb_plxx row, so the change is made to the product's bill and not
      // just to this order line. The list is read again afterwards to show the new quantities and
      // needs.
      EditBillLineFromProcessing(cxGrid1->value(r, QStringLiteral("id")).toLongLong(), this);
      setPlxx();
    };
  } else {
    cxGrid1->hide();
  }
  v->addWidget(pages, 1);
  pages->setVisible(cxPage != nullptr);

  AddOkExitRow(this, v, [this] { btnOKClick(); });
  // The needed quantities follow the typing, so a shortage shows before the line is confirmed. The
  // direct call after it fills the list for the initial quantity, which was set in code before
  // this connection existed.
  connect(tsl, &TCurrencyEdit::textEdited, this, [this] { setPlxx(); });
  setPlxx();
  resize(880, 560);
}

// Rebuilds the component list for the quantity now in the box by multiplying each bill line in the
// statement. With 2 per product, 5 products and a stock cost of 3, the need is 10 and the cost 30.
// The quantity is bound twice, for need and cost, before the product number.
void TF_Wfjg_Sele::setPlxx() {
  const double q = tsl->value();
  if (q <= 0) {
    // The constructor calls this while the dialog is still hidden, and a message box then would
    // appear before the dialog itself. Once it is open, a quantity of zero or less is reported,
    // and the list keeps the rows of the last valid quantity.
    if (isVisible()) ShowInfo(kWfjgQtyRefusal);
    return;
  }
  TQuery p;
  // The goods, warehouse and stock rows are each joined by their lowest id, which keeps one grid
  // row per bill line even where a serial occurs twice. A component with no stock row in its
  // warehouse gets a null kc_sl, and its cost counts as 0.
  OpenQuery(p,
            QStringLiteral("select l.id, l.pl_gsn, g.g_name, g.gg_name, g.dw_name, g.color_name, c.ck_name, l.pl_sl, "
                           "k.kc_sl, k.kc_cbj as g_jj, l.pl_sl*? as sl, l.pl_sl*?*coalesce(k.kc_cbj,0) as zje from "
                           "tzb_plxx l left join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where "
                           "g2.g_sn=l.pl_gsn) left join tzb_ckxx c on c.id=(select min(c2.id) from tzb_ckxx c2 where "
                           "c2.ck_sn=l.ck_sn) left join tzb_kcsp k on k.id=(select min(k2.id) from tzb_kcsp k2 where "
                           "k2.g_sn=l.pl_gsn and k2.ck_sn=l.ck_sn) where l.g_sn=? order by l.id"),
            {q, q, in_.product});
  FillGrid(cxGrid1, std::move(p));
  // Components whose stock does not cover the need stand out in red.
  cxGrid1->cellTextColor = [this](int r, const QString&, const QVariant&) -> QColor {
    const QVariant kc = cxGrid1->value(r, QStringLiteral("kc_sl"));
    const double need = cxGrid1->value(r, QStringLiteral("sl")).toDouble();
    // Null stock means there is no stock row in that warehouse and counts as a shortage. A need of
    // 10 against a stock of 10 keeps the normal colour, while 9.5 in stock turns the row red. The
    // test is on the bill line's own warehouse, not on the stock of all warehouses.
    return kc.isNull() || need > kc.toDouble() ? QColor(Qt::red) : QColor();
  };
}

bool TF_Wfjg_Sele::btnOKClick() {
  // Works on a copy of the input, which keeps mode, row id, order number and product as the caller
  // set them and takes the rest from the boxes. in_ stays untouched, so a second attempt after a
  // refused write starts from the same identity.
  TWfjgLineInput in = in_;
  in.qty = tsl->value();
  in.price = tdj->value();
  in.finishDate = twcrq->dateText();
  in.orderNo = tzzdh->text();
  in.remark = tbz->text();
  // The warehouse goes along for a product without a bill; with a bill it is left empty, since the
  // bill lines name their own warehouses.
  in.warehouse = bill_ ? QString() : comCk->currentKey();
  return AcceptLineWrite(this, [&in] { return SetOutsourcingLine(in); });
}

void TF_Wfjg_Sele::keyPressEvent(QKeyEvent* e) {
  // The cast to void lets a function returning bool be called in a return statement of a void one.
  // Returning here also keeps the key from reaching QDialog after it has been handled.
  if (e->key() == Qt::Key_F5) return void(btnOKClick());
  QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- the product picker

TF_Wfjg_Add::TF_Wfjg_Add(const QString& number, const QString& date, QWidget* owner)
    : TGoodsPicker(QStringLiteral("添加加工产品"), QString(), nullptr, owner), number_(number), date_(date) {
  setObjectName(QStringLiteral("F_Wfjg_Add"));
  resize(1200, 680);
  DropUnsafeTyping(tkey);
  // These captions belong to widgets built by the base picker and are found by their present text.
  // If the base class words them differently, the loops match nothing and the base wording stays.
  for (QLabel* l : findChildren<QLabel*>())
    if (l->text().startsWith(QStringLiteral("已选择的商品"))) l->setText(QStringLiteral("所选商品"));
  for (QPushButton* b : findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("删除")) b->setText(QStringLiteral("删除(Del)"));
  rAll = new QRadioButton(QStringLiteral("成品和半成品"), this);
  rCp = new QRadioButton(QStringLiteral("成品"), this);
  rBcp = new QRadioButton(QStringLiteral("半成品"), this);
  rNone = new QRadioButton(QStringLiteral("无配料商品"), this);
  // Checked before the signals are connected, so this initial choice does not trigger a reload
  // while the grids and the class page are still to be set up.
  rAll->setChecked(true);
  for (QRadioButton* r : {rAll, rCp, rBcp, rNone}) {
    options->addWidget(r);
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      // Switching the choice toggles two buttons, the old one off and the new one on. Reacting to
      // the one switched on loads the goods once instead of twice.
      if (on) reloadGoods();
    });
  }
  addPickButtons(btnSele, btnModi);

  SetupProductGoodsList(gridGoods);
  QList<TColumnSpec> staged = {{"g_sn", "产品编号", 90}, {"g_name", "产品名称", 170}, {"dw_name", "单位", 50},
                               {"ts_sl", "数量", 70, ColumnKind::Qty, false, true}};
  if (Session().CanSeeCostPrice)
    staged << TColumnSpec{"ts_dj", "加工单价", 75, ColumnKind::Money}
           << TColumnSpec{"ts_zje", "加工费", 80, ColumnKind::Money, false, true};
  staged << TColumnSpec{"t_ph", "完工日期", 85};
  SetupGridColumns(gridStaged, staged);
  ShowGoodsCountFooter(gridStaged, QStringLiteral("g_sn"), QStringLiteral("产品数："));
  askDelete = QStringLiteral("您确定要删除当前选中的商品吗！");
  askTakeStaged = QStringLiteral("所选商品还未保存，是否保存？");

  // cxGrid2 is created with this right alone, and showBom returns at once when it is null, so the
  // picker works the same without the component list.
  if (HasRight(QStringLiteral("qtcz"), 16)) {
    cxGrid2 = AddBomList(this);
    ShowGoodsCountFooter(cxGrid2, QStringLiteral("pl_gsn"), QStringLiteral("数量："));
    gridGoods->onCurrentRowChanged = [this](int) { showBom(); };
  }

  // The class page is built before the loader is registered, because the loader reads the chosen
  // class from page_. It evaluates kind() and the class at the time of loading, so a reload always
  // uses the current choices.
  page_ = AddPickerClassPage(this, [this] { reloadGoods(); });
  listGoodsByClass(
      page_, [this](TQuery& q) { OutsourcingCandidates(q, kind(), page_.classPage(), page_.classSn()); },
      [this] { showBom(); });
  // Finds the text anywhere in the name, the g_jm field, the number or the specification, with
  // both sides put in upper case. Typing "ab" therefore matches "XAB-1". Blank input is trimmed to
  // an empty string, which matches every row.
  goodsMatch = [this](int row, const QString& text) {
    const QString t = text.trimmed().toUpper();
    for (const char* f : {"g_name", "g_jm", "g_sn", "gg_name"})
      if (gridGoods->value(row, QString::fromLatin1(f)).toString().toUpper().contains(t)) return true;
    return false;
  };
  onPickRows = [this](const std::vector<int>& rows) {
    // One product at a time goes into the dialog, so only the first of several picked rows is
    // taken.
    if (!rows.empty()) addGoods(gridGoods->value(rows.front(), QStringLiteral("g_sn")).toString());
  };
  loadStaged = [this] {
    TQuery q;
    OutsourcingStaged(q);
    // Passing the current row's id lets the grid come back to the same staged line after it is
    // refilled.
    FillGrid(gridStaged, std::move(q), CurrentRowId(gridStaged));
  };
  onEditStaged = [this](qint64 id) {
    const int r = gridStaged->currentRow();
    if (r < 0) return;
    // Rebuilds the line from the staged row. The staging fields carry outsourcing values under
    // general names: t_ph is the finish date, t_ddh the manufacturing order number and ts_note the
    // remark.
    TWfjgLineInput in;
    in.mode = WfjgLineMode::StageModify;
    in.rowId = id;
    in.number = number_;
    in.product = gridStaged->value(r, QStringLiteral("g_sn")).toString();
    in.qty = gridStaged->value(r, QStringLiteral("ts_sl")).toDouble();
    in.price = gridStaged->value(r, QStringLiteral("ts_dj")).toDouble();
    in.finishDate = gridStaged->value(r, QStringLiteral("t_ph")).toString();
    in.orderNo = gridStaged->value(r, QStringLiteral("t_ddh")).toString();
    in.remark = gridStaged->value(r, QStringLiteral("ts_note")).toString();
    // Mode and product are put in the session before the dialog is constructed and taken out once
    // it has closed, so they do not linger for the next window that reads them.
    Session().EditMode = QStringLiteral("cpjg_modi");
    Session().PickedGoodsSn = in.product;
    TF_Wfjg_Sele dlg(in, this);
    RunModal(&dlg);
    Session().EditMode.clear();
    Session().PickedGoodsSn.clear();
  };
  // Counts the operator's rows whose window key equals qw_wkey(), so staged rows of the same
  // operator under another key are not counted as this picker's. A null key is compared as an
  // empty one.
  ownStaging.count = [] {
    return int(QueryNumber(QStringLiteral("select count(*) from tzb_tempspxf where a_name=? and coalesce(w_key,'')=qw_wkey()"), {Session().CurOperatorName}));
  };
  ownStaging.remove = [](qint64 id) { RemoveStagedOutsourcing(id); };
  ownStaging.clear = [] { ClearOperatorTemp(); };
  // The staged lines become draft lines of the order through this callback. The order number may
  // be a different one afterwards, which is why the order window compares number() with its own
  // when the picker closes.
  TransferStagedOrRollBack(this, number_, [this] { return CommitStagedOutsourcing(number_, date_); });
  // Starts with an empty staging area, so lines left behind by an earlier picker are not
  // transferred into this order.
  ClearOperatorTemp();
}

// The numbers are the goods filter handed to OutsourcingCandidates: 0 finished and semi-finished,
// 1 finished, 2 semi-finished, 3 products without a bill. Changing one here means changing it
// there as well.
int TF_Wfjg_Add::kind() const {
  if (rCp->isChecked()) return 1;
  if (rBcp->isChecked()) return 2;
  if (rNone->isChecked()) return 3;
  return 0;
}

void TF_Wfjg_Add::addGoods(const QString& goods) {
  if (goods.isEmpty()) return;
  TWfjgLineInput in;
  in.mode = WfjgLineMode::StageAdd;
  in.number = number_;
  in.product = goods;
  // The callback holds a reference to the local input, so it is valid only while addGoods is
  // running and must not be kept for a later call.
  RunProductAddDialog(this, goods, [this, &in] {
    TF_Wfjg_Sele dlg(in, this);
    RunModal(&dlg);
  });
}

void TF_Wfjg_Add::showBom() {
  if (!cxGrid2) return;
  const int r = gridGoods->currentRow();
  // With no current product the list is emptied, so the components of the previously selected one
  // do not stay on show.
  if (r < 0) return cxGrid2->clearData();
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select l.id, l.pl_gsn, g.g_name, c.ck_name, g.dw_name, g.gg_name, g.color_name, l.pl_sl from "
                           "tzb_plxx l left join tzb_goods g on g.id=(select min(g2.id) from tzb_goods g2 where "
                           "g2.g_sn=l.pl_gsn) left join tzb_ckxx c on c.id=(select min(c2.id) from tzb_ckxx c2 where "
                           "c2.ck_sn=l.ck_sn) where l.g_sn=? order by l.id"),
            {gridGoods->value(r, QStringLiteral("g_sn"))});
  FillGrid(cxGrid2, std::move(q));
}

// ---------------------------------------------------------------- material by hand

TF_Wfjg_Add2::TF_Wfjg_Add2(const QString& number, const QString& product, QWidget* owner)
    : QDialog(owner), number_(number), product_(product) {
  setObjectName(QStringLiteral("F_Wfjg_Add2"));
  setWindowTitle(QStringLiteral("添加配料信息"));
  ApplyFormFont(this);
  auto* v = new QVBoxLayout(this);
  TQuery g;
  OpenQuery(g, QStringLiteral("select g_sn, g_name, dw_name, gg_name from tzb_goods where g_sn=? order by id limit 1"),
            {product});
  auto* head = new QLabel(QStringLiteral("产品：") + g.text(QStringLiteral("g_sn")) + QStringLiteral("  ") +
                              g.text(QStringLiteral("g_name")) + QStringLiteral("  ") + g.text(QStringLiteral("gg_name")) +
                              QStringLiteral("  ") + g.text(QStringLiteral("dw_name")),
                          this);
  head->setTextFormat(Qt::PlainText);
  v->addWidget(head);
  auto* bar = new QHBoxLayout;
  tkey = new QLineEdit(this);
  DropUnsafeTyping(tkey);
  bar->addWidget(new QLabel(QStringLiteral("查找："), this));
  bar->addWidget(tkey, 1);
  v->addLayout(bar);
  grid = new TDataGrid(this);
  SetupGridColumns(grid, {{"g_sn", "配料编号", 90},
                          {"g_name", "配料名称", 180},
                          {"gg_name", "规格型号", 90},
                          {"dw_name", "单位", 50},
                          {"color_name", "颜色", 60},
                          {"g_kc", "库存数", 80, ColumnKind::Qty}});
  grid->columnByField(QStringLiteral("g_sn"))->summary().setKind(SummaryKind::Label);
  grid->columnByField(QStringLiteral("g_sn"))->summary().setPrefix(QStringLiteral("记录数："));
  grid->columnByField(QStringLiteral("g_name"))->summary().setKind(SummaryKind::Count);
  v->addWidget(grid, 1);
  auto* f = new QGridLayout;
  lchosen = new QLabel(this);
  lchosen->setTextFormat(Qt::PlainText);
  comCk = new TKeyedComboBox(this);
  WfjgFillWarehouses(comCk);
  const QString main = QueryScalar(QStringLiteral("select ck_name from tzb_ckxx where ck_sn='100002' limit 1"));
  // Prefers the warehouse numbered 100002 but otherwise leaves the operator's default that
  // WfjgFillWarehouses selected. The product line dialog differs here: it falls back to the first
  // entry.
  if (comCk->findText(main) >= 0) comCk->setCurrentIndex(comCk->findText(main));
  tsl = new TCurrencyEdit(this);
  FormatQtyEdit(*tsl);
  tsl->setValue(1);
  tnote = new QLineEdit(this);
  tnote->setMaxLength(200);
  f->addWidget(new QLabel(QStringLiteral("所选配料："), this), 0, 0);
  f->addWidget(lchosen, 0, 1, 1, 3);
  f->addWidget(new QLabel(QStringLiteral("配料仓库："), this), 1, 0);
  f->addWidget(comCk, 1, 1);
  f->addWidget(new QLabel(QStringLiteral("数量："), this), 1, 2);
  f->addWidget(tsl, 1, 3);
  f->addWidget(new QLabel(QStringLiteral("备注："), this), 2, 0);
  f->addWidget(tnote, 2, 1, 1, 3);
  v->addLayout(f);
  v->addWidget(new QLabel(QStringLiteral("注：配料所在仓库选择后，生产产品时配料数量将从选择的仓库中减去"), this));
  AddDialogButtons(this, v, QStringLiteral("加入所选配料(F8)"), QStringLiteral("退出(Esc)"), [this] { btnAddClick(); });
  connect(tkey, &QLineEdit::textChanged, this, [this] { search(); });
  // Connected before the first search, so the label of the chosen material can follow the row that
  // the initial fill makes current. A negative row clears it.
  grid->onCurrentRowChanged = [this](int r) {
    lchosen->setText(r < 0 ? QString()
                           : grid->value(r, QStringLiteral("g_sn")).toString() + QStringLiteral("  ") +
                                 grid->value(r, QStringLiteral("g_name")).toString());
  };
  search();
  resize(760, 560);
}

// Runs on each change of the search text and asks the database again. The order number and product
// go along, so the candidates can depend on the line that is to receive the material.
void TF_Wfjg_Add2::search() {
  TQuery q;
  OutsourcingMaterialCandidates(q, number_, product_, tkey->text());
  FillGrid(grid, std::move(q));
}

bool TF_Wfjg_Add2::btnAddClick() {
  const int r = grid->currentRow();
  if (r < 0) return false;
  // The material is written at once to the order line given by number and product. The function
  // answers with a refusal text, which is handed on to the helper that closes the dialog or keeps
  // it open.
  const QString refusal = AddOutsourcingMaterial(number_, product_, grid->value(r, QStringLiteral("g_sn")).toString(),
                                                 comCk->currentKey(), tsl->value(), tnote->text());
  return AcceptUnlessRefused(this, refusal);
}

void TF_Wfjg_Add2::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F8) return void(btnAddClick());
  QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- material quantity

TF_Wfjg_Modi::TF_Wfjg_Modi(const QString& number, qint64 lineId, QWidget* owner)
    : QDialog(owner), number_(number), lineId_(lineId) {
  setObjectName(QStringLiteral("F_Wfjg_Modi"));
  setWindowTitle(QStringLiteral("材料信息"));
  ApplyFormFont(this);
  auto* v = new QVBoxLayout(this);
  auto* f = new QGridLayout;
  TQuery g;
  // The material row leads and the goods card is joined to it, so the quantity is still found when
  // the card is gone; the card's fields are then empty.
  OpenQuery(g,
            QStringLiteral("select g.*, l.pl_zsl from tzb_wfjgdpl l left join tzb_goods g on g.id=(select min(g2.id) from "
                           "tzb_goods g2 where g2.g_sn=l.pl_gsn) where l.id=?"),
            {lineId});
  tsl = AddMaterialQtyRows(this, f, g, QStringLiteral("配料"), QStringLiteral("配料数量："));
  // What is edited is the total for the order line, pl_zsl, and not the quantity per product. For
  // 5 products at 2 each the box starts at 10.
  tsl->setValue(g.num(QStringLiteral("pl_zsl")));
  v->addLayout(f);
  AddOkExitRow(this, v, [this] { btnOKClick(); });
  resize(420, 360);
}

bool TF_Wfjg_Modi::btnOKClick() {
  const QString refusal = ModifyOutsourcingMaterial(number_, lineId_, tsl->value());
  return AcceptUnlessRefused(this, refusal);
}

void TF_Wfjg_Modi::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) return void(btnOKClick());
  QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- the window

TF_Wfjg::TF_Wfjg(QWidget* owner) : TOutsourcingDocWindow(owner) {
  TDocWindowSpec d = TDocWindowSpec::Named(QStringLiteral("F_Wfjg"), QStringLiteral("外发加工"),
                                           QStringLiteral("外发加工单"), QStringLiteral("待审核外发加工单"));
  TDocEntrySpec& e = d.entry;
  e.title = QStringLiteral("外发加工单");
  // The box has to exist before the field list below, which stores its pointer for the layout.
  comDept = new TKeyedComboBox(this);
  e.fields = {{.kind = DocField::Text, .caption = "加工商：", .row = 0, .col = 0, .bind = Into(tghs)},
              {.kind = DocField::Button, .caption = "...", .col = -1, .run = [this] { btnSeleGhsClick(); }},
              {DocField::Date, "开单日期：", 0, 2, {}},
              {.kind = DocField::Widget, .caption = "外发部门：", .row = 1, .col = 0, .widget = comDept},
              {DocField::Handler, "经办人：", 1, 2, Into(comUser)},
              {DocField::Note, "备注：", 2, 0, Into(tnote), LinesLock::None, 200, 3}};
  e.stretch = {1, 3};
  e.commands = {{"加工产品添加(F2)", [this] { btnAddOldClick(); }, Qt::Key_F2, Into(btnAddOld)},
                {"修改", [this] { modifyLine(); }, 0, Into(btnModi), {}, true},
                {"删除", [this] { btnDelClick(); }, 0, Into(btnDel), {}, true}};
  e.printCaption = QStringLiteral("打印");
  e.printBind = Into(btnPrin);
  e.prints = {{"预览单据(&X)", "预览单据(&Z)", false}};
  // The column function is run when the grid is set up, and the draft statement is the one whose
  // two placeholders are order number and operator, in that order.
  e.lineColumns = [] { return WfjgRowColumns(false); };
  e.draftLinesSql = WfjgDraftSql();
  e.formKind = QStringLiteral("cpjg");
  TPendingTabSpec& p = d.pending;
  p.keyCaption = QStringLiteral("请输入商品信息进行查询：");
  p.exitCaption = QStringLiteral("退出");
  // Two separate rights of the same group: 7 for changing pending orders and 16 for approving
  // them. Viewing, exporting and printing below carry no such condition.
  const auto entryRight = [] { return HasRight(QStringLiteral("scjg"), 7); };
  const auto approveRight = [] { return HasRight(QStringLiteral("scjg"), 16); };
  p.documentCommands = {
      {.caption = "查看单据", .run = [this] { btnChaKanClick(); }, .menuCaption = "查看单据(&V)"},
      {.caption = "审核单据", .run = [this, approveRight] { approveSelected(approveRight, true); },
       .menuCaption = "审核单据(&Y)", .allowed = approveRight},
      {.caption = "审核全部", .run = [this, approveRight] { approveListed(approveRight, true); }, .allowed = approveRight},
      {.caption = "更改日期", .run = [this] { btn_DateClick(); }, .allowed = entryRight},
      {.caption = "删除单据", .run = [this] { deleteSelectedDoc(); }, .menuCaption = "删除单据(&Z)", .allowed = entryRight},
      {.caption = "修改商品", .run = [this] { btnModiProductClick(); }, .menuCaption = "修改商品(&W)", .allowed = entryRight},
      {.caption = "删除商品", .run = [this] { btnDeleProductClick(); }, .menuCaption = "删除商品(&X)", .allowed = entryRight},
      {.caption = "导出", .run = [this] { WfjgExportGrid(pending->list, QStringLiteral("(*.xlsx)|*.xlsx|(*.xls)|*.xls")); }},
      {.caption = "打印", .run = [this] { btn_PrinClick(); }}};
  p.lineCommands = {
      {.caption = "新增配料", .run = [this] { btnAddPlClick(); }, .allowed = entryRight, .addsLine = true},
      {.caption = "修改配料", .run = [this] { btnModiPlClick(); }, .allowed = entryRight},
      {.caption = "删除配料", .run = [this] { btnDelePlClick(); }, .allowed = entryRight}};
  p.listColumns = WfjgRowColumns(true);
  p.lineColumns = WfjgMaterialColumns();
  p.lineCountField = QStringLiteral("pl_gsn");
  p.dateField = QStringLiteral("wf_fdrq");
  // Of the three arguments only the search key is used; the other two make no difference to this
  // list.
  p.listStatement = [](const QString&, const QString& key, bool) {
    return TQueryStatement{OutsourcingPendingSql(), OutsourcingPendingParams(key)};
  };
  p.linesSql = OutsourcingMaterialsSql();
  // Materials are stored per order and product, so both are needed. An order with two products has
  // two rows in the list, and each shows its own materials below.
  p.linesParams = [](const TDataGrid* list, int row) -> QVariantList {
    return {list->value(row, QStringLiteral("gl_djh")), list->value(row, QStringLiteral("g_sn"))};
  };
  // The pending page is created by this call. The command lambdas above capture the window and not
  // the page, so they look it up when they run; the lines below use it directly and must stay
  // after it.
  build(d);
  sizedPendingLines_ = true;
  DropUnsafeTyping(pending->key);
  buildProcessorPanel();
  // activated is sent for a choice made by the user and not for one set in code, so refilling the
  // list in fillDepts cannot open the department window again.
  connect(comDept, &QComboBox::activated, this, [this](int i) {
    if (comDept->itemText(i) != kWfjgNewDept) return;
    Session().PickerCaller = QStringLiteral("wfjg");
    // Remembers the highest department id before the window opens. If it was 12 and the operator
    // adds 13 and 14, the query for ids above 12 returns 14, the newest. With nothing added it
    // returns an empty text, and fillDepts falls back to the first department.
    const int before = int(QueryNumber(QStringLiteral("select coalesce(max(id),0) from tzb_dept")));
    RunRegisteredForm(QStringLiteral("TF_Dept"), this);
    Session().PickerCaller.clear();
    // A department added there is chosen; otherwise the first one.
    fillDepts(QueryScalar(QStringLiteral("select de_sn from tzb_dept where id>? order by id desc limit 1"), {before}));
  });
  pending->lines->onDoubleClick = [this](int) { btnModiPlClick(); };
  resize(1200, 680);
}

const TDocSpec& TF_Wfjg::docSpec() const { return OutsourcingOrderSpec(); }

void TF_Wfjg::fillDepts(const QString& select) {
  comDept->clear();
  TQuery q;
  OpenQuery(q, QStringLiteral("select de_sn, de_name from tzb_dept order by id"));
  for (; !q.eof(); q.next()) comDept->addKeyedItem(q.text(QStringLiteral("de_name")), q.text(QStringLiteral("de_sn")));
  comDept->addKeyedItem(kWfjgNewDept, QString());
  // The command entry is always in the list, so a count above 1 means there is at least one real
  // department to preselect. With the command alone nothing is selected, which keeps it from being
  // shown as the order's department. A key that is not found is treated like no key.
  if (select.isEmpty() || !comDept->setCurrentKey(select)) comDept->setCurrentIndex(comDept->count() > 1 ? 0 : -1);
}

void TF_Wfjg::fillLists() {
  fillHandlers();
  fillDepts();
}

TSaveResult TF_Wfjg::saveDocument() {
  TWfjgInput in;
  in.number = shownNumber();
  in.date = date10();
  // The processor is taken as the serial held in the session and not from the text shown in the
  // field, so the two have to be kept in step by whatever sets the processor.
  in.supplier = Session().PickSupplierSn;
  // Neither an empty selection nor the command entry is a department; both save an empty serial
  // and an empty name.
  const bool dept = comDept->currentIndex() >= 0 && comDept->currentText() != kWfjgNewDept;
  in.deptSn = dept ? comDept->currentKey() : QString();
  in.deptText = dept ? comDept->currentText() : QString();
  // The handler's serial needs a selected entry, while the text is passed on as it stands, so a
  // name without a matching entry arrives with an empty serial.
  in.handlerSn = comUser->currentIndex() >= 0 ? comUser->currentKey() : QString();
  in.handlerText = comUser->currentText();
  in.note = tnote->text();
  return SaveOutsourcingOrder(in);
}

void TF_Wfjg::btnAddOldClick() {
  if (!entryAllowed()) return;
  Session().DocFormKind = QStringLiteral("cpjg");
  TF_Wfjg_Add picker(shownNumber(), date10(), this);
  RunModal(&picker);
  // Storing the staged lines can change the order number. The window must take it over before the
  // refresh, which reads the draft lines by the number shown.
  if (picker.number() != shownNumber()) setShownNumber(picker.number());
  refreshDraft();
}

void TF_Wfjg::modifyLine() {
  const int r = cxGridView->currentRow();
  if (r < 0 || !entryAllowed()) return;
  TWfjgLineInput in;
  // The mode tells SetOutsourcingLine which kind of row rowId refers to: here a draft line, in
  // btnModiProductClick a line of a pending order, and in the picker a staged one. A wrong mode
  // would apply the id to the wrong kind of row.
  in.mode = WfjgLineMode::Draft;
  in.rowId = CurrentRowId(cxGridView);
  in.number = shownNumber();
  in.product = cxGridView->value(r, QStringLiteral("g_sn")).toString();
  in.qty = cxGridView->value(r, QStringLiteral("wf_sl")).toDouble();
  in.price = cxGridView->value(r, QStringLiteral("wf_dj")).toDouble();
  in.finishDate = cxGridView->value(r, QStringLiteral("wf_wcrq")).toString();
  in.orderNo = cxGridView->value(r, QStringLiteral("wf_zzdh")).toString();
  in.remark = cxGridView->value(r, QStringLiteral("wf_bz")).toString();
  Session().EditMode = QStringLiteral("cpjg");
  Session().PickedGoodsSn = in.product;
  TF_Wfjg_Sele dlg(in, this);
  RunModal(&dlg);
  Session().EditMode.clear();
  refreshDraft();
}

QString TF_Wfjg::selectedProduct() const { return pending->list->currentValue(QStringLiteral("g_sn")).toString(); }

void TF_Wfjg::btnModiProductClick() {
  const int r = pending->list->currentRow();
  const QString no = pending->selectedNumber();
  // The right is checked when the command runs, before the dialog opens, in addition to the
  // condition attached to the button.
  if (r < 0 || no.isEmpty() || !CheckPendingLineRight(OutsourcingOrderSpec())) return;
  TWfjgLineInput in;
  in.mode = WfjgLineMode::Pending;
  in.rowId = CurrentRowId(pending->list);
  in.number = no;
  in.product = selectedProduct();
  in.qty = pending->list->value(r, QStringLiteral("wf_sl")).toDouble();
  in.price = pending->list->value(r, QStringLiteral("wf_dj")).toDouble();
  in.finishDate = pending->list->value(r, QStringLiteral("wf_wcrq")).toString();
  in.orderNo = pending->list->value(r, QStringLiteral("wf_zzdh")).toString();
  in.remark = pending->list->value(r, QStringLiteral("wf_bz")).toString();
  Session().EditMode = QStringLiteral("cpjg_modi2");
  Session().PickedGoodsSn = in.product;
  TF_Wfjg_Sele dlg(in, this);
  RunModal(&dlg);
  Session().EditMode.clear();
  // The list is read again whether the dialog was confirmed or left, so it shows the stored
  // quantities and costs and not what was typed.
  btnSearch2Click();
}

void TF_Wfjg::btnDeleProductClick() {
  const QString no = pending->selectedNumber();
  if (no.isEmpty() || !AskYesNo(QStringLiteral("您确定要删除选中的“外发商品”信息吗！"))) return;
  // The product is removed by order number and product number, not by row id. Both come from the
  // current row, so they must be read before the list is refreshed.
  const QString r = DeleteOutsourcingProduct(no, selectedProduct());
  // An empty answer means it was deleted; otherwise the text says why not. The list is refreshed
  // in both cases.
  if (!r.isEmpty()) ShowInfo(r);
  btnSearch2Click();
}

void TF_Wfjg::btnAddPlClick() {
  const QString no = pending->selectedNumber();
  // Material can be added by hand to a product that already shows at least one material row; with
  // an empty lower list the command does nothing.
  if (no.isEmpty() || pending->lines->rowCount() == 0) return;
  TF_Wfjg_Add2 dlg(no, selectedProduct(), this);
  RunModal(&dlg);
  pending->showLines();
  btnSearch2Click();
}

void TF_Wfjg::btnModiPlClick() {
  const qint64 id = pending->selectedLineId();
  // An id of 0 means that no material row is selected. This also covers a double click on an empty
  // list, which calls the same method.
  if (!id) return;
  TF_Wfjg_Modi dlg(pending->selectedNumber(), id, this);
  RunModal(&dlg);
  btnSearch2Click();
}

void TF_Wfjg::btnDelePlClick() {
  const qint64 id = pending->selectedLineId();
  if (!id || !AskYesNo(QStringLiteral("您确定要删除当前选中的配料吗！"))) return;
  const QString r = DeleteOutsourcingMaterial(pending->selectedNumber(), id);
  if (!r.isEmpty()) ShowInfo(r);
  btnSearch2Click();
}

void TF_Wfjg::btn_DateClick() {
  const QString no = pending->selectedNumber();
  if (no.isEmpty()) return;
  if (!HasRight(QStringLiteral("scjg"), 7)) return ShowInfo(kWfjgNoRight);
  // Passes the date and note columns together with the function that writes the new date, so the
  // shared window code carries out the dialog while the order's own rules stay in
  // RedateOutsourcingOrder.
  redateSelected(QStringLiteral("wf_fdrq"), QStringLiteral("wf_note"), RedateOutsourcingOrder);
}

void TF_Wfjg::prepareDraftPrint(TReport& report) {
  // Prints the order as it stands on the screen: handler, date, department and note come from the
  // fields, saved or not, while the line totals come from the database.
  const QString no = shownNumber();
  PrepareOutsourcingDraftPrint(report, QStringLiteral("wfjgd"), QStringLiteral("WF"),
                               {no, comUser->currentText(), date10(), QStringLiteral("de_name"), comDept->currentText(),
                                tnote->text()},
                               [&no](TPrintVars& v) {
                                 TQuery s;
                                 // Sums the same rows that the draft grid shows: this number, this
                                 // operator, wf_status still null. Lines of 10 and 5 products give
                                 // zsl 15, and a draft without lines gives 0 rather than an empty
                                 // value.
                                 OpenQuery(s,
                                           QStringLiteral("select coalesce(sum(wf_sl),0) as zsl, coalesce(sum(wf_yfje),0) "
                                                          "as zfy from tzb_wfjgd where gl_djh=? and a_name=? and "
                                                          "wf_status is null"),
                                           {no, Session().CurOperatorName});
                                 v.set(QStringLiteral("zsl"), s.text(QStringLiteral("zsl")));
                                 v.set(QStringLiteral("zfy"), s.text(QStringLiteral("zfy")));
                               });
}

void TF_Wfjg::btnChaKanClick() {
  ShowStoredOutsourcingDoc(this, pending->selectedNumber(), QStringLiteral("wfjgd"), QStringLiteral("WF"));
}

void TF_Wfjg::btn_PrinClick() {
  PrintOutsourcingPendingList(this, pending->list, QStringLiteral("wfjgdsh"));
}

// One call registers the order window by name and then the receipt and adjustment windows, so
// start-up code needs no separate calls for those. The factory creates a new window on each
// request, with the caller's widget as its owner.
void RegisterOutsourcingForms() {
  RegisterForm(QStringLiteral("TF_Wfjg"), [](QWidget* o) -> QDialog* { return new TF_Wfjg(o); });
  RegisterOutsourcingReceiptForms();
  RegisterOutsourcingAdjustmentForms();
}
