// The management windows TF_Yskgl "应收款管理" and TF_Yfkgl "应付款管理".
#include "receivables/mgmtform.h"

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/gridquery.h"
#include "base/lookups.h"
#include "base/progdir.h"
#include "base/rights.h"
#include "base/session.h"
#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "receivables/mgmtlogic.h"
#include "receivables/regsform.h"
#include "print/gridprint.h"
#include "shell/viewloglogic.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Colours an amount that differs from zero, plus or minus. The tolerance keeps the tiny remainders
// of double arithmetic from turning a settled balance red. An invalid QColor stands for no special
// colour.
QColor redWhenNotZero(const QVariant& v) {
  const double d = v.toDouble();
  return d > 0.000000001 || d < -0.000000001 ? QColor(Qt::red) : QColor();
}

}  // namespace

// Builds the window once for either side; the side changes words, field names and the layout name,
// not the structure. No data is loaded here: FormActivate sets the starting values and runs the
// first search.
TMgmtForm::TMgmtForm(const QString& side, QWidget* parent)
    : TSideForm(side, {"TF_Yskgl", "TF_Yfkgl", "应收款管理", "应付款管理"}, false, parent) {
  const bool c = customer();
  // The one character that differs in the labels: "期末应" with "收" gives "期末应收" for customers, with
  // "付" gives "期末应付" for suppliers.
  const QString w = c ? QStringLiteral("收") : QStringLiteral("付");
  const QString partnerWord = TSideForm::partnerWord();
  const QString pName = c ? QStringLiteral("kh_name") : QStringLiteral("ghs_name");
  auto* v = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  btnChaKan = MakeButton(QStringLiteral("查看单据"), this);
  btnCxjs = MakeButton(QStringLiteral("重新计算"), this);
  btnFukuan = MakeButton(c ? QStringLiteral("销售收款") : QStringLiteral("采购付款"), this);
  btnExport = MakeButton(QStringLiteral("导出"), this);
  btnPrin = MakeButton(QStringLiteral("打印"), this);
  btnExit = MakeButton(QStringLiteral("退出"), this);
  // The order of this list is the order of the buttons on the bar.
  for (QPushButton* b : {btnChaKan, btnCxjs, btnFukuan, btnExport, btnPrin, btnExit}) bar->addWidget(b);
  bar->addWidget(new QLabel(QStringLiteral("经办人："), this));
  comUser = new QComboBox(this);
  comUser->setMinimumWidth(110);
  bar->addWidget(comUser);
  chkZero = new QCheckBox(QStringLiteral("期末应") + w + QStringLiteral("为零的") + partnerWord + QStringLiteral("不显示"), this);
  chkAll = new QCheckBox(QStringLiteral("所有") + partnerWord, this);
  bar->addWidget(chkZero);
  bar->addWidget(chkAll);
  bar->addStretch();
  v->addLayout(bar);
  // Tells the user how to read a negative closing balance: for a customer it is money paid in
  // advance to us, for a supplier money we have deposited there.
  auto* note = new QLabel(c ? QStringLiteral("说明：期末应收为负数表示该客户在我方存有货品的预付款。")
                            : QStringLiteral("说明：期末应付为负数表示我方在该供货商那里有预存款。"),
                          this);
  note->setStyleSheet(QStringLiteral("color: #b00000;"));
  v->addWidget(note);

  // The base class builds the period, name and key fields and is given the search to run. The
  // widgets it returns are kept because btnSearchClick reads its filter from them.
  const TFilterRow row = addFilterRow(v, [this] { btnSearchClick(); });
  tdate11 = row.from;
  tdate12 = row.to;
  tName = row.name;
  tkey = row.key;
  panel = row.panel;
  rDjb = new QRadioButton(QStringLiteral("单据表"), this);
  rHzb = new QRadioButton(QStringLiteral("汇总表"), this);
  rMxb = new QRadioButton(QStringLiteral("明细表"), this);
  for (QRadioButton* r : {rDjb, rHzb, rMxb}) row.layout->addWidget(r);
  row.layout->addStretch();

  // Headings shared by the document and summary grids, so that both name the same four amounts
  // alike.
  const QString open = QStringLiteral("期初应") + w, due = QStringLiteral("本期应") + w,
                paid = QStringLiteral("本期已") + w, closing = QStringLiteral("期末应") + w;
  // The document grid, one row per document. btnChaKanClick, btnFukuanClick and the context menu
  // read gl_djh, k_yfje and k_sfje from it by field name, so a renamed field must be changed there
  // too.
  gridDjb = new TDataGrid(this);
  AddCountColumn(gridDjb, QStringLiteral("k_ghskh"), partnerWord + QStringLiteral("编号"));
  gridDjb->addColumn(pName, partnerWord + QStringLiteral("名称"), 150);
  gridDjb->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 120);
  gridDjb->addColumn(QStringLiteral("k_rq"), QStringLiteral("开单日期"), 90);
  gridDjb->addColumn(QStringLiteral("k_fkfs"), w + QStringLiteral("款方式"), 80);
  gridDjb->addColumn(QStringLiteral("k_djtxt"), QStringLiteral("单据类型"), 100);
  AddMoneyColumn(gridDjb, QStringLiteral("k_qcje"), open, true);
  AddMoneyColumn(gridDjb, QStringLiteral("k_yfje"), due, true);
  AddMoneyColumn(gridDjb, QStringLiteral("k_sfje"), paid, true);
  AddMoneyColumn(gridDjb, QStringLiteral("k_ljje"), closing, false);
  gridDjb->addColumn(QStringLiteral("u_name"), QStringLiteral("经办人"), 70);
  gridDjb->addColumn(QStringLiteral("k_note"), QStringLiteral("备注"), 220);
  // Only the closing balance is coloured; the other cells return an invalid colour.
  gridDjb->cellTextColor = [](int, const QString& field, const QVariant& value) {
    return field == QLatin1String("k_ljje") ? redWhenNotZero(value) : QColor();
  };
  // Each side has its own layout name, so column changes made in the receivables window do not
  // affect the payables one. FormActivate loads the layout.
  gridDjb->setLayoutName(c ? QStringLiteral("yskgl") : QStringLiteral("yfkgl"), ProgramPath(QStringLiteral("Layout")));

  // The summary grid, one row per partner. Its closing balance has another field name than in the
  // document grid, hence a colour rule of its own.
  gridHzb = new TDataGrid(this);
  AddCountColumn(gridHzb, QStringLiteral("k_ghskh"), partnerWord + QStringLiteral("编号"));
  gridHzb->addColumn(pName, partnerWord + QStringLiteral("名称"), 200);
  AddMoneyColumn(gridHzb, QStringLiteral("qcje"), open, true);
  AddMoneyColumn(gridHzb, QStringLiteral("yfje"), due, true);
  AddMoneyColumn(gridHzb, QStringLiteral("sfje"), paid, true);
  AddMoneyColumn(gridHzb, QStringLiteral("wfje"), closing, true);
  gridHzb->cellTextColor = [](int, const QString& field, const QVariant& value) {
    return field == QLatin1String("wfje") ? redWhenNotZero(value) : QColor();
  };

  // The detail grid, with the goods lines. The tax and discount columns are always created here;
  // FormActivate decides whether they are shown, looking them up by field name.
  gridMxb = new TDataGrid(this);
  AddCountColumn(gridMxb, QStringLiteral("k_ghskh"), partnerWord + QStringLiteral("编号"));
  gridMxb->addColumn(pName, partnerWord + QStringLiteral("名称"), 140);
  // Dates may carry a time: the closing row's "… 23:59:59", a sale stamped to the second.
  gridMxb->addColumn(QStringLiteral("k_rq"), QStringLiteral("开单日期"), 140);
  gridMxb->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 120);
  gridMxb->addColumn(QStringLiteral("djlx"), QStringLiteral("单据类型"), 80);
  gridMxb->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 80);
  gridMxb->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 140);
  gridMxb->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 80);
  gridMxb->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 60);
  gridMxb->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
  AddMoneyColumn(gridMxb, QStringLiteral("gl_dj"), QStringLiteral("单价"), false);
  gridMxb->addColumn(QStringLiteral("gl_dzl"), QStringLiteral("打折率"), 60);
  // The reference is used up before the next column is added, so it need not stay valid beyond
  // that.
  TGridColumn& qty = gridMxb->addColumn(QStringLiteral("gl_sl"), QStringLiteral("数量"), 70);
  FormatQtyColumn(qty);
  qty.summary().setKind(SummaryKind::Sum);
  FormatQtySummary(qty.summary());
  AddMoneyColumn(gridMxb, QStringLiteral("gl_je"), QStringLiteral("金额"), true);
  gridMxb->addColumn(QStringLiteral("gl_tax"), QStringLiteral("税率"), 60);
  AddMoneyColumn(gridMxb, QStringLiteral("gl_taxdj"), QStringLiteral("含税单价"), false);
  AddMoneyColumn(gridMxb, QStringLiteral("gl_taxje"), QStringLiteral("税额"), true);
  AddMoneyColumn(gridMxb, QStringLiteral("gl_zje"), QStringLiteral("应") + w + QStringLiteral("金额"), false);
  gridMxb->addColumn(QStringLiteral("u_name"), QStringLiteral("经办人"), 70);
  gridMxb->addColumn(QStringLiteral("a_name"), QStringLiteral("操作员"), 70);
  gridMxb->addColumn(QStringLiteral("gl_bz"), QStringLiteral("备注"), 160);

  // The three grids share one place and only one is visible; btnSearchClick chooses which.
  views = new QStackedWidget(this);
  // Nothing but these grids is put into the stack, and the cast in currentGrid() relies on that.
  for (TDataGrid* g : {gridDjb, gridHzb, gridMxb}) {
    g->setFooterVisible(true);
    views->addWidget(g);
  }
  v->addWidget(views, 1);

  connect(btnChaKan, &QPushButton::clicked, this, [this] { btnChaKanClick(); });
  connect(btnCxjs, &QPushButton::clicked, this, [this] { btnCxjsClick(); });
  connect(btnFukuan, &QPushButton::clicked, this, [this] { btnFukuanClick(); });
  connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
  connect(btnPrin, &QPushButton::clicked, this, [this] { btnPrinClick(); });
  connect(btnExit, &QPushButton::clicked, this, [this] { close(); });
  // The clicked signal comes from the user and not from setChecked(), so the resets in
  // FormActivate do not each start a search.
  for (QCheckBox* b : {chkZero, chkAll}) connect(b, &QCheckBox::clicked, this, [this] { btnSearchClick(); });
  // Switching the view runs the search at once, so the chosen button and the grid shown stay in
  // step; printing relies on this.
  for (QRadioButton* r : {rDjb, rHzb, rMxb})
    connect(r, &QRadioButton::clicked, this, [this] { btnSearchClick(); });
  gridDjb->onDoubleClick = [this](int) { btnChaKanClick(); };
  // The first two letters of the document number decide whether it can be settled: XS or XT for
  // customers, CJ or CT for suppliers. A click outside the rows gives an empty prefix, so the
  // entry is shown but greyed.
  gridDjb->onContextMenu = [this](QMenu& menu, int row) {
    const QString no = row >= 0 ? gridDjb->value(row, QStringLiteral("gl_djh")).toString().left(2).toUpper() : QString();
    const bool settleable = customer() ? (no == QLatin1String("XS") || no == QLatin1String("XT"))
                                       : (no == QLatin1String("CJ") || no == QLatin1String("CT"));
    QAction* a = menu.addAction(customer() ? QStringLiteral("单据收款(&Z)") : QStringLiteral("单据付款(&Z)"), this,
                                [this] { btnFukuanClick(); });
    // isHidden() tells whether the button itself was hidden by the setting in FormActivate,
    // whereas isVisible() would also depend on the window being shown.
    a->setEnabled(!btnFukuan->isHidden() && settleable);
  };
  resize(1200, 640);
  FitWindowToScreen(this);
}


// Puts the window back to its starting state: no partner, all handlers, the current month, the
// document view. The search comes last so that it runs once, with all fields set.
void TMgmtForm::FormActivate() {
  ApplyFormFont(this);
  const TSessionState& s = Session();
  // The picked key is kept apart from the name field, so both have to be cleared; otherwise an old
  // key could remain behind an empty name.
  pickedSn().clear();
  panel->hide();
  FillClerkCombo(comUser, QString(), QStringLiteral("所有经办人"));
  if (comUser->count() > 0) comUser->setCurrentIndex(0);
  const QDate today = QDate::currentDate();
  // From the first of the current month to today: opened on 2024-03-12, the period is 2024-03-01
  // to 2024-03-12.
  tdate11->setDate(QDate(today.year(), today.month(), 1));
  tdate12->setDate(today);
  tName->clear();
  tkey->clear();
  panel->reload();
  gridDjb->loadLayout();
  // Settling from this window is a setting of its own for each side. Hiding the button also
  // switches off the menu entry and btnFukuanClick, which both test it.
  btnFukuan->setVisible(IsTrueText(customer() ? s.DocCollectionEnabled : s.DocPaymentEnabled));
  // Checking one radio button releases the others of the same parent, so this alone returns to the
  // document view.
  rDjb->setChecked(true);
  chkZero->setChecked(false);
  chkAll->setChecked(false);
  // The supplier side's tax columns show purchase prices: they need the cost-price right too.
  const bool tax = customer() ? IsTrueText(s.TaxInclusiveEnabled)
                              : PriceFlagVisible(s.TaxInclusiveEnabled, QStringLiteral("cj"));
  // The result of the lookup is used directly, so each field named here must exist as a column of
  // the detail grid.
  for (const char* f : {"gl_taxdj", "gl_je", "gl_taxje", "gl_tax"})
    gridMxb->columnByField(QString::fromLatin1(f))->setVisible(tax);
  gridMxb->columnByField(QStringLiteral("gl_dzl"))->setVisible(IsTrueText(s.DiscountEnabled));
  btnSearchClick();
}

// The cast is valid because the constructor adds only TDataGrid widgets to the stack.
TDataGrid* TMgmtForm::currentGrid() const { return static_cast<TDataGrid*>(views->currentWidget()); }

// Collects the filter from the fields, opens the query of the chosen view and fills its grid.
void TMgmtForm::btnSearchClick() {
  TMgmtFilter f;
  f.from = tdate11->date();
  f.to = tdate12->date();
  // Without a selected entry in the list the key "-1" is passed on instead of an empty one.
  f.clerkSn = comUser->currentIndex() >= 0 ? ComboItemKey(comUser, comUser->currentIndex()) : QStringLiteral("-1");
  f.clerkName = comUser->currentText();
  // The typed name and the picked key are passed separately, so a name typed but not picked can be
  // told from no name at all.
  f.partnerFiltered = !tName->text().trimmed().isEmpty();
  f.partnerSn = pickedSn();
  f.text = tkey->text();
  f.hideZero = chkZero->isChecked();
  f.allPartners = chkAll->isChecked();
  // The box for all partners is offered only in the summary view. Its state still goes into the
  // filter in the other views.
  chkAll->setVisible(rHzb->isChecked());
  TQuery q;
  if (rHzb->isChecked()) {
    views->setCurrentWidget(gridHzb);
    OpenSummaryView(q, side_, f);
  } else if (rMxb->isChecked()) {
    views->setCurrentWidget(gridMxb);
    OpenDetailView(q, side_, f);
  } else {
    // The document view is the fallback when neither of the other two buttons is checked.
    views->setCurrentWidget(gridDjb);
    OpenLedgerView(q, side_, f);
  }
  // Fills whichever grid is current, so the view has to be switched before this line, as the
  // branches above do.
  ShowQueryInGrid(currentGrid(), q);
}

// Works only in the document view and with a row selected; otherwise the click is ignored without
// a message.
void TMgmtForm::btnChaKanClick() {
  if (!rDjb->isChecked() || gridDjb->currentRow() < 0) return;
  const QString no = gridDjb->currentValue(QStringLiteral("gl_djh")).toString();
  PreviewPartnerDocument(side_, no, this);
}

void TMgmtForm::btnCxjsClick() {
  // The dialog gets the values of the filter fields as they stand now, including the picked key
  // and whether a name is typed at all.
  TRecalcDialog dlg(side_, tName->text().trimmed(), !tName->text().trimmed().isEmpty(), pickedSn(), tdate11->date(), this);
  RunModal(&dlg);
  // done() is true only after a completed recomputation, so closing or declining causes no new
  // search. The detail view is not reloaded.
  if (dlg.done() && !rMxb->isChecked()) btnSearchClick();
}

// Settles the selected document through a separate dialog. The button, the context menu and any
// direct call all pass the same checks here.
void TMgmtForm::btnFukuanClick() {
  if (btnFukuan->isHidden()) return;
  if (!rDjb->isChecked()) {
    ShowInfo(customer() ? QStringLiteral("收款只能在“单据表”进行！") : QStringLiteral("付款只能在“单据表”进行！"));
    return;
  }
  if (gridDjb->currentRow() < 0) return;
  const QString no = gridDjb->currentValue(QStringLiteral("gl_djh")).toString();
  // The amounts due and paid are those of the row as it is shown. An empty text means the document
  // may be settled; otherwise it is the reason to display.
  const QString refusal = SettleRefusal(side_, no, gridDjb->currentValue(QStringLiteral("k_yfje")).toDouble(),
                                        gridDjb->currentValue(QStringLiteral("k_sfje")).toDouble());
  if (!refusal.isEmpty()) {
    ShowInfo(refusal);
    return;
  }
  TSessionState& s = Session();
  // The dialog is opened by name and takes no arguments, so the session carries the document
  // number to it, in the field PickedGoodsSn.
  s.PickedGoodsSn = no;
  // Must be emptied before the dialog opens: a value found afterwards then comes from this run and
  // not from an earlier one, and only that leads to a new search.
  s.AuxDialogMode.clear();
  RunRegisteredForm(customer() ? QStringLiteral("TF_Yskgl_Sk") : QStringLiteral("TF_Yfkgl_Fk"), this);
  if (!Session().AuxDialogMode.isEmpty()) btnSearchClick();
}

void TMgmtForm::btnPrinClick() {
  // First index the side (0 customers, 1 suppliers), second the view (0 documents, 1 summary, 2
  // details). The supplier summary, for instance, is [1][1], "yfkglhzb". A new view needs an entry
  // in both rows.
  static const char* templates[2][3] = {{"yskmxb", "yskglhzb", "yskglmxb"}, {"yfkmxb", "yfkglhzb", "yfkglmxb"}};
  const int view = rHzb->isChecked() ? 1 : rMxb->isChecked() ? 2 : 0;
  TReportVars vars{{QStringLiteral("date1"), tdate11->dateText()}, {QStringLiteral("date2"), tdate12->dateText()}};
  // Only the detail report is given the partner variable; with no name typed it says that all
  // partners are included.
  if (view == 2) {
    const QString name = tName->text().trimmed();
    vars.append({QStringLiteral("kh"), name.isEmpty() ? (customer() ? QStringLiteral("所有客户") : QStringLiteral("所有供货商")) : name});
  }
  PreviewGridReport(QString::fromLatin1(templates[customer() ? 0 : 1][view]), *currentGrid(), vars, this);
}

void TMgmtForm::btnExportClick() { ExportShownGrid(*currentGrid()); }


// ---------------------------------------------------------------- recalculation

void SetRecalcPartnerLines(TRecalcSpec& spec, const QString& side, const QString& partnerText, const QDate& from) {
  // Both lines are built here so that other recalculation dialogs can show them in the same form.
  // With no name typed, a customer dialog reads "客户名称：所有客户".
  const QString word = side == QLatin1String("kh") ? QStringLiteral("客户") : QStringLiteral("供货商");
  spec.partnerLine = word + QStringLiteral("名称：") + (partnerText.isEmpty() ? QStringLiteral("所有") + word : partnerText);
  spec.fromLine = QStringLiteral("开始计算日期：") + from.toString(QStringLiteral("yyyy-MM-dd"));
}

namespace {

// Fills the general dialog description for the receivable and payable ledgers; the dialog itself
// knows nothing of partners or balances.
TRecalcSpec ledgerRecalc(const QString& side, const QString& partnerText, bool partnerFiltered, const QString& partnerSn,
                         const QDate& from) {
  const bool c = side == QLatin1String("kh");
  TRecalcSpec spec;
  spec.objectName = c ? QStringLiteral("TF_Yskgl_Js") : QStringLiteral("TF_Yfkgl_Js");
  spec.title = c ? QStringLiteral("重新计算应收款") : QStringLiteral("重新计算应付款");
  spec.groupTitle = c ? QStringLiteral("重新计算应收款说明") : QStringLiteral("重新计算应付款说明");
  spec.explanation = QStringLiteral("说明：一般情况下不需要重新计算。只有当期末金额与期初、本期发生及已结算金额不一致时，"
                                    "才需要从开始计算日期起重新计算余额。");
  spec.question = QStringLiteral("重新计算可能会修改期末应付金额，\r\n\r\n并且不可恢复。现在是否重新计算？");
  SetRecalcPartnerLines(spec, side, partnerText, from);
  // Captured by value: the function runs only when the user confirms, after this one has returned,
  // so references to its parameters would no longer be valid.
  spec.run = [=](QString* error) { return RecalcPartners(side, partnerFiltered, partnerSn, from, error); };
  return spec;
}

}  // namespace

// Only translates its arguments into a description and leaves the building of the window to the
// constructor below.
TRecalcDialog::TRecalcDialog(const QString& side, const QString& partnerText, bool partnerFiltered,
                             const QString& partnerSn, const QDate& from, QWidget* parent)
    : TRecalcDialog(ledgerRecalc(side, partnerText, partnerFiltered, partnerSn, from), parent) {}

// The description is copied into spec_ because btnSaveClick still needs its question and its run
// function later.
TRecalcDialog::TRecalcDialog(const TRecalcSpec& spec, QWidget* parent) : QDialog(parent), spec_(spec) {
  setObjectName(spec.objectName);
  setWindowTitle(spec.title);
  ApplyFormFont(this);
  auto* v = new QVBoxLayout(this);
  v->addWidget(new QLabel(spec.partnerLine, this));
  v->addWidget(new QLabel(spec.fromLine, this));
  auto* box = new QGroupBox(spec.groupTitle, this);
  auto* bv = new QVBoxLayout(box);
  auto* text = new QLabel(spec.explanation, box);
  text->setWordWrap(true);
  bv->addWidget(text);
  v->addWidget(box);
  const TDialogButtons b =
      AddDialogButtons(this, v, QStringLiteral("确定(F5)"), QStringLiteral("退出(Esc)"), [this] { btnSaveClick(); });
  btnSave = b.ok;
  btnExit = b.exit;
}

// A failed run shows the reason and keeps the dialog open with done_ unset. A successful one sets
// done_ and closes. Answering no closes the dialog too, but done_ stays false, so the caller must
// ask done() and not rely on the dialog's result.
void TRecalcDialog::btnSaveClick() {
  if (AskYesNo(spec_.question)) {
    QString error;
    if (!spec_.run(&error)) {
      ShowInfo(error);
      return;
    }
    done_ = true;
    ShowInfo(QStringLiteral("重新计算完成！"));
  }
  accept();
}

// F5 does the same as the confirm button and is not passed on; other keys go to QDialog, which
// closes the window on Esc.
void TRecalcDialog::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) return btnSaveClick();
  QDialog::keyPressEvent(e);
}

// Registers one class under two names, and the side given here makes the difference. It has to run
// before either window is opened by its name.
void RegisterManagementForms() {
  RegisterForm(QStringLiteral("TF_Yskgl"), [](QWidget* o) -> QDialog* { return new TMgmtForm(QStringLiteral("kh"), o); });
  RegisterForm(QStringLiteral("TF_Yfkgl"), [](QWidget* o) -> QDialog* { return new TMgmtForm(QStringLiteral("ghs"), o); });
}
