// "业务员采购统计": what each handler bought in a period.
#include "statistics/ywycgtj.h"

#include "base/lookups.h"
#include "base/session.h"
#include "document/docwidgets.h"
#include "document/partnerpanel.h"
#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "statistics/docpreview.h"
#include "statistics/statdialogs.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using CK = ColumnKind;
using CV = ColumnView;

// Purchase figures are cost figures: every amount needs the cost-price right, the document
// amounts included.
QList<TColumnSpec> YwycgDocColumns() {
  // The field names are the aliases both selects of RunYwycgDocs give, so one column serves both
  // document kinds: rq is j_jhrq of a receipt and th_thrq of a return. Rename an alias there and
  // it must change here too; djh, u_name and ghs_name are also read by setYwyDetailList.
  return {{"rq", "开单日期", 90},
          {"u_name", "业务员", 60},
          {"zflx", "业务类型", 70},
          {"djh", "单据号", 110},
          {"yfje", "应付金额", 80, CK::Money, false, true, CV::CostPrice},
          {"sfje", "实付金额", 80, CK::Money, false, true, CV::CostPrice},
          {"ck_name", "仓库名称", 80},
          {"ghs_name", "供货商", 130},
          {"a_name", "操作员", 60},
          {"dnote", "备注", 120}};
}

// RunYwycgDocLines maps receipt and return lines to these same names, so the grid needs no second
// setup when the current document changes kind. Only the quantity and the descriptive fields carry
// no cost view.
QList<TColumnSpec> YwycgLineColumns() {
  return {{"g_sn", "商品编号", 80},
          {"g_name", "商品名称", 140},
          {"dw_name", "单位", 40},
          {"dj", "单价", 64, CK::Money, false, false, CV::CostPrice},
          {"sl", "数量", 60, CK::Qty, false, true},
          {"je", "金额", 70, CK::Money, false, true, CV::CostTax},
          {"tax", "税率", 56, CK::Rate, false, false, CV::CostTax},
          {"taxdj", "含税单价", 64, CK::Money, false, false, CV::CostTax},
          {"taxje", "税额", 64, CK::Money, false, true, CV::CostTax},
          {"zje", "总金额", 76, CK::Money, false, true, CV::CostPrice},
          {"gg_name", "规格型号", 80}};
}

// The gl_ names stay as they are because RunYwycgLedger selects the ledger columns without
// aliases. btn_ChaKanClick reads gl_djh from this grid.
QList<TColumnSpec> YwycgLedgerColumns() {
  return {{"gl_djh", "单号", 110},
          {"gl_kdrq", "开单日期", 84},
          {"ghs_name", "供货商名称", 120},
          {"g_sn", "商品编号", 80},
          {"g_name", "商品名称", 140},
          {"ck_name", "仓库名称", 70},
          {"dw_name", "单位", 40},
          {"gl_dj", "单价", 64, CK::Money, false, false, CV::CostPrice},
          {"gl_sl", "数量", 60, CK::Qty, false, true},
          {"gl_je", "金额", 70, CK::Money, false, true, CV::CostTax},
          {"gl_tax", "税率", 56, CK::Rate, false, false, CV::CostTax},
          {"gl_taxdj", "含税单价", 64, CK::Money, false, false, CV::CostTax},
          {"gl_taxje", "税额", 64, CK::Money, false, true, CV::CostTax},
          {"gl_zje", "总金额", 76, CK::Money, false, true, CV::CostPrice},
          {"gg_name", "规格型号", 80},
          {"color_name", "颜色", 44},
          {"u_name", "经办人", 60}};
}

// Each row is a total per goods item and handler, so there is no unit price and no document
// number. The name, unit, specification, colour and supplier are the max() of the group: an item
// bought from two suppliers shows just one of them.
QList<TColumnSpec> YwycgGoodsColumns() {
  return {{"g_sn", "商品编号", 80},
          {"gname", "商品名称", 140},
          {"dwname", "单位", 40},
          {"ggname", "规格型号", 80},
          {"colorname", "颜色", 44},
          {"sl", "数量", 60, CK::Qty, false, true},
          {"je", "金额", 70, CK::Money, false, true, CV::CostTax},
          {"taxje", "税额", 64, CK::Money, false, true, CV::CostTax},
          {"zje", "总金额", 76, CK::Money, false, true, CV::CostPrice},
          {"u_name", "业务员", 60},
          {"ghsname", "供货商名称", 120}};
}

// countField must be one of cols, since the column found for it is used without a null check. The
// prefix belongs to the same column that carries the row count.
void YwycgGridSetup(TDataGrid* g, const QList<TColumnSpec>& cols, const char* countField, const QString& prefix) {
  SetupStatGrid(g, cols);
  ShowRowCountFooter(g, QLatin1String(countField));
  g->columnByField(QLatin1String(countField))->summary().setPrefix(prefix);
}

}  // namespace

// ------------------------------------------------------------------ query dialog

TF_Ywycgtj_Cx::TF_Ywycgtj_Cx(QWidget* owner)
    : TStatQueryDialog(owner, "F_Ywycgtj_Cx", QStringLiteral("查找"),
                       {QStringLiteral("仓        库："), QStringLiteral("单      据："),
                        {QStringLiteral("所有单据"), QStringLiteral("进货单"), QStringLiteral("退货单")},
                        QStringLiteral("业 务 员："), QStringLiteral("供 货 商："), "tGhs"}) {
  // The base class has already made the supplier box; tGhs is a second pointer to it and must be
  // set before the panel below is given it.
  tGhs = partner_;
  // The panel works with the session's PickSupplierSn, the member TF_Ywycgtj::filter() reads, so
  // the dialog needs no supplier field of its own.
  RzPanel_Ghs = AddStatPartnerPanel(this, layout_, TPartnerSearchPanel::Kind::Supplier,
                                    {{"ghs_sn", "编号", 90}, {"ghs_name", "供货商名称", 180}}, tGhs, btnSearch,
                                    &TSessionState::PickSupplierSn);
  addButtons();
  resize(380, 200);
}

// A hidden panel gets no keys; false tells the caller that the key was not used here.
bool TF_Ywycgtj_Cx::partnerKey(int key) { return RzPanel_Ghs->isVisible() && RzPanel_Ghs->handleKey(key); }

void TF_Ywycgtj_Cx::FormActivate() {
  ApplyFormFont(this);
  // btn_Search1Click reads this after the dialog closes, so a true left from before would let a
  // cancelled dialog count as confirmed.
  confirmed = false;
  // Cleared together with the text of tGhs below; otherwise an empty box would still filter by the
  // supplier picked before.
  Session().PickSupplierSn.clear();
  FillStatWarehouses(comCk);
  FillClerkCombo(comUser, QStringLiteral("u_cg"), kYwycgAllStaff);
  comUser->setCurrentIndex(0);
  RzPanel_Ghs->hide();
  tGhs->clear();
  tGhs->setFocus();
}

// ------------------------------------------------------------------ the window

TF_Ywycgtj::TF_Ywycgtj(QWidget* owner) : TStatWindow(owner) {
  QVBoxLayout* v = StartStatWindow(this, "F_Ywycgtj", QStringLiteral("业务员采购统计"));
  // This call fills the button members, so the connects further down must come after it.
  AddStatToolRow(this, v,
                 {{btn_Search1, "查找", "btn_Search1"},
                  {btn_ChaKan, "查看单据", "btn_ChaKan"},
                  {btn_Export, "导出", "btn_Export"},
                  {btn_Prin, "打印", "btn_Prin"},
                  {btn_Exit, "退出", "btn_Exit"}});
  auto* filters = new QHBoxLayout;
  // The callback reads comUser and cxPage, which are created only further down, so nothing may
  // trigger it before they exist.
  period = new TStatPeriodBar(this, [this] { btnSearch1Click(); });
  period->setCaption(QStringLiteral("采购时间："));
  filters->addWidget(period);
  filters->addWidget(new QLabel(QStringLiteral("业务员名称："), this));
  comUser = new QComboBox(this);
  comUser->setObjectName(QStringLiteral("comUser"));
  comUser->setMinimumWidth(100);
  filters->addWidget(comUser);
  btnSearch1 = MakeStatButton(this, filters, "统计(F2)", "btnSearch1");
  filters->addStretch();
  v->addLayout(filters);

  cxPage = new QTabWidget(this);
  cxPage->setObjectName(QStringLiteral("cxPage"));
  cxGrid1 = MakeStatGrid(cxPage, "cxGrid1");
  cxGrid11 = MakeStatGrid(cxPage, "cxGrid11");
  // The order of the addTab calls is fixed: shownGrid, btnSearch1Click, btn_ChaKanClick and the
  // template names in btn_PrinClick all go by the page index 0, 1, 2.
  cxPage->addTab(MakeStatLinesSplit(cxPage, cxGrid1, QStringLiteral("单据的详细信息："), lblDoc, cxGrid11),
                 QStringLiteral("业务员采购单据表"));
  cxGrid2 = MakeStatGrid(cxPage, "cxGrid2");
  cxPage->addTab(cxGrid2, QStringLiteral("商品明细表"));
  cxGrid3 = MakeStatGrid(cxPage, "cxGrid3");
  cxPage->addTab(cxGrid3, QStringLiteral("商品汇总表"));
  v->addWidget(cxPage, 1);
  setupGrids();

  QObject::connect(btnSearch1, &QPushButton::clicked, this, [this] { btnSearch1Click(); });
  QObject::connect(btn_Search1, &QPushButton::clicked, this, [this] { btn_Search1Click(); });
  QObject::connect(btn_ChaKan, &QPushButton::clicked, this, [this] { btn_ChaKanClick(); });
  QObject::connect(btn_Export, &QPushButton::clicked, this, [this] { btn_ExportClick(); });
  QObject::connect(btn_Prin, &QPushButton::clicked, this, [this] { btn_PrinClick(); });
  QObject::connect(btn_Exit, &QPushButton::clicked, this, [this] { close(); });
  // Connected after the pages are in, because QTabWidget already reports a change when its first
  // page is added, and that would start a search in the constructor.
  QObject::connect(cxPage, &QTabWidget::currentChanged, this, [this] { cxPageChange(); });
  cxGrid1->onCurrentRowChanged = [this](int) { setYwyDetailList(); };
  // The goods totals are left out: a row there stands for many documents, so there is none to
  // open.
  for (TDataGrid* g : {cxGrid1, cxGrid2}) g->onDoubleClick = [this](int) { btn_ChaKanClick(); };
  AddStatExportMenu(this, {cxGrid1, cxGrid2, cxGrid3}, [this] { btn_ExportClick(); });
  AddStatShortcut(this, Qt::Key_F2, [this] { btnSearch1Click(); });
}

// Run by the constructor and again at each FormActivate, so that the cost columns follow the
// rights in force at that showing.
void TF_Ywycgtj::setupGrids() {
  YwycgGridSetup(cxGrid1, YwycgDocColumns(), "rq", QStringLiteral("记录数："));
  YwycgGridSetup(cxGrid11, YwycgLineColumns(), "g_sn", QStringLiteral("记录数："));
  YwycgGridSetup(cxGrid2, YwycgLedgerColumns(), "gl_djh", QStringLiteral("记录数:"));
  YwycgGridSetup(cxGrid3, YwycgGoodsColumns(), "g_sn", QStringLiteral("品种合计："));
}

// One query per grid; a query added to the window has to join this list.
void TF_Ywycgtj::closeQueries() {
  for (TQuery* q : {&Q_Ywytj, &Q_Ywytj1, &Q_Ywytj2, &Q_GHZ}) q->close();
}

void TF_Ywycgtj::FormActivate() {
  TSessionState& s = Session();
  {
    // Setting the period and the page below can call btnSearch1Click, which returns at once while
    // this is held. The block must end before the search at the bottom, or that one would be
    // skipped as well.
    auto hush = quiet_.hold();
    ApplyFormFont(this);
    period->setCurrentMonth();
    FillClerkCombo(comUser, QStringLiteral("u_cg"), kYwycgAllStaff);
    // An empty argument and a name not in the list both give -1, which the next line turns into
    // entry 0; a name found at entry 3 gives 3.
    comUser->setCurrentIndex(s.DialogArgument.isEmpty() ? -1 : comUser->findText(s.DialogArgument));
    if (comUser->currentIndex() < 0) comUser->setCurrentIndex(0);
    // Used once: the next showing must not start with this handler again.
    s.DialogArgument.clear();
    cxPage->setCurrentIndex(0);
    setupGrids();
    btn_Prin->setEnabled(s.CanSeeCostPrice);
  }
  btnSearch1Click();
}

// Joins three sources: period and handler from the window, the values kept from the last confirmed
// dialog, and the supplier from the session. The window's handler may be the "all" text itself,
// which the logic treats like an empty one.
TYwycgFilter TF_Ywycgtj::filter() const {
  const TYwycgKept& kept = YwycgKept();
  TYwycgFilter f;
  f.from = period->from();
  f.to = period->to();
  f.salesman = comUser->currentText();
  f.dlgSalesman = kept.salesman;
  f.docKind = kept.docKind;
  f.warehouse = kept.warehouse;
  f.supplierSn = Session().PickSupplierSn;
  return f;
}

TDataGrid* TF_Ywycgtj::shownGrid() const {
  switch (cxPage->currentIndex()) {
    case 0: return cxGrid1;
    case 1: return cxGrid2;
    default: return cxGrid3;
  }
}

// Searches the shown page only. The other pages keep their earlier rows until they are turned to,
// when cxPageChange searches them.
void TF_Ywycgtj::btnSearch1Click() {
  if (quiet_.active()) return;
  const TYwycgFilter f = filter();
  switch (cxPage->currentIndex()) {
    case 0:
      RunYwycgDocs(Q_Ywytj, f);
      FillGrid(cxGrid1, Q_Ywytj);
      // Called directly, so the lines match the new list even if filling the grid reports no
      // change of row.
      setYwyDetailList();
      if (isVisible()) cxGrid1->setFocus();
      break;
    case 1:
      RunYwycgLedger(Q_Ywytj2, f);
      FillGrid(cxGrid2, Q_Ywytj2);
      break;
    default:
      RunYwycgGoods(Q_GHZ, f);
      FillGrid(cxGrid3, Q_GHZ);
  }
}

void TF_Ywycgtj::setYwyDetailList() {
  if (cxGrid1->currentRow() < 0) {
    // Filling from the closed query empties the line grid, so no lines of an earlier document stay
    // under an empty list.
    Q_Ywytj1.close();
    FillGrid(cxGrid11, Q_Ywytj1);
    return;
  }
  lblDoc->setText(cxGrid1->currentValue(QStringLiteral("djh")).toString() + QStringLiteral("  ") +
                  cxGrid1->currentValue(QStringLiteral("u_name")).toString() + QStringLiteral("  ") +
                  cxGrid1->currentValue(QStringLiteral("ghs_name")).toString());
  RunYwycgDocLines(Q_Ywytj1, cxGrid1->currentValue(QStringLiteral("djh")).toString());
  FillGrid(cxGrid11, Q_Ywytj1);
}

void TF_Ywycgtj::cxPageChange() {
  // The picked supplier lasts until the page is turned, while the kept handler, kind and warehouse
  // go on. It is cleared before the search, so the new page already runs without it.
  Session().PickSupplierSn.clear();
  if (!quiet_.active()) btnSearch1Click();
}

void TF_Ywycgtj::btn_Search1Click() {
  TF_Ywycgtj_Cx dlg(this);
  RunModal(&dlg);
  if (!dlg.confirmed) return;
  TYwycgKept& kept = YwycgKept();
  // The "all" choices are kept as empty text, so an empty value means no condition in YwycgKept().
  kept.salesman = dlg.comUser->currentText() == kYwycgAllStaff ? QString() : dlg.comUser->currentText();
  kept.docKind = dlg.comDj->currentText() == QStringLiteral("所有单据") ? QString() : dlg.comDj->currentText();
  kept.warehouse = dlg.comCk->currentKey();
  {
    auto hush = quiet_.hold();
    // Carried over by index, as both boxes are filled by the same FillClerkCombo call. The check
    // covers a dialog list that has grown since: index 5 against a window box of 5 entries leaves
    // the box as it is.
    if (dlg.comUser->currentIndex() < comUser->count()) comUser->setCurrentIndex(dlg.comUser->currentIndex());
  }
  btnSearch1Click();
}

void TF_Ywycgtj::btn_ChaKanClick() {
  // Stays empty on the totals page or without a current row; its prefix is then empty too and
  // nothing opens.
  QString number;
  if (cxPage->currentIndex() == 0 && cxGrid1->currentRow() >= 0)
    number = cxGrid1->currentValue(QStringLiteral("djh")).toString();
  else if (cxPage->currentIndex() == 1 && cxGrid2->currentRow() >= 0)
    number = cxGrid2->currentValue(QStringLiteral("gl_djh")).toString();
  // Upper case because the prefix may be stored in either case: "cj" and "CJ" both open, any other
  // prefix does nothing.
  const QString p = number.left(2).toUpper();
  if (p == QLatin1String("CJ") || p == QLatin1String("CT")) PreviewDocument(number, false, this);
}

void TF_Ywycgtj::btn_ExportClick() { ExportStatList(shownGrid(), true); }

void TF_Ywycgtj::btn_PrinClick() {
  // One name per page, in page order; a fourth page without a name here would read past the end of
  // the array.
  static const char* const kTemplates[] = {"ywycgdjb", "ywycgmxb", "ywycghzb"};
  const QString name = QLatin1String(kTemplates[cxPage->currentIndex()]);
  PrintStatList(name, shownGrid(), period->from(), period->to(), QString(), this, name);
}
