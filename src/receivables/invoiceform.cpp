// The invoice windows TF_Fpcg "进货发票管理" and TF_Fpxs "销售发票管理".
#include "receivables/invoiceform.h"

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/gridquery.h"
#include "base/lookups.h"
#include "base/numbering.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/writecheck.h"
#include "forms/formhost.h"
#include "ledger/balances.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "receivables/invoicelogic.h"
#include "receivables/mgmtform.h"
#include "receivables/regsform.h"
#include "print/gridprint.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Returns a callback that paints only the named column. The tolerance on both sides of zero keeps
// rounding residue uncoloured: 0.1 + 0.2 - 0.3 leaves about 5.6e-17 and gets the invalid QColor(),
// while 12.5 and -12.5 both turn red.
std::function<QColor(int, const QString&, const QVariant&)> redWhenOwed(const QString& column) {
  return [column](int, const QString& field, const QVariant& v) {
    const double d = v.toDouble();
    return field == column && (d > 0.000000001 || d < -0.000000001) ? QColor(Qt::red) : QColor();
  };
}

// Builds the detail grid of either page. The ledger variant adds the opening and closing columns
// and relabels the due and invoiced ones. The click handlers read cells by these field names
// (gl_djh, fp_kpje), so renaming one here means changing them too.
TDataGrid* invoiceGrid(QWidget* parent, const QString& partnerWord, bool ledger) {
  auto* g = new TDataGrid(parent);
  TGridColumn& first = g->addColumn(QStringLiteral("fp_rq"), QStringLiteral("发生日期"), 90);
  first.summary().setKind(SummaryKind::Count);
  first.summary().setPrefix(QStringLiteral("记录数："));
  g->addColumn(QStringLiteral("fp_ghskh"), partnerWord + QStringLiteral("编号"), 80);
  g->addColumn(QStringLiteral("partner_name"), partnerWord + QStringLiteral("名称"), 150);
  g->addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"), 120);
  g->addColumn(QStringLiteral("fp_djtxt"), QStringLiteral("单据类型"), 90);
  if (ledger) AddMoneyColumn(g, QStringLiteral("fp_qcje"), QStringLiteral("期初应开"), true);
  AddMoneyColumn(g, QStringLiteral("fp_yfje"), ledger ? QStringLiteral("本期应开") : QStringLiteral("应开发票"), true);
  AddMoneyColumn(g, QStringLiteral("fp_kpje"), ledger ? QStringLiteral("本期已开") : QStringLiteral("已开发票"), true);
  // A running balance rather than an amount of the row itself: the dialog takes fp_ljje of the
  // partner's newest approved row as the current figure, so adding up several rows would count the
  // same debt repeatedly.
  if (ledger) AddMoneyColumn(g, QStringLiteral("fp_ljje"), QStringLiteral("期末应开"), false);
  g->addColumn(QStringLiteral("fp_no"), QStringLiteral("发票号"), 100);
  g->addColumn(QStringLiteral("fp_kprq"), QStringLiteral("开票日期"), 90);
  g->addColumn(QStringLiteral("u_name"), QStringLiteral("经办人"), 70);
  g->addColumn(QStringLiteral("fp_checker"), QStringLiteral("审核人"), 70);
  g->addColumn(QStringLiteral("fp_note"), QStringLiteral("备注"), 200);
  g->setFooterVisible(true);
  if (ledger) g->cellTextColor = redWhenOwed(QStringLiteral("fp_ljje"));
  return g;
}

// The summary per partner: what the pending rows add (page 1) or the ledger's opening,
// period and closing amounts (page 2).
TDataGrid* summaryGrid(QWidget* parent, const QString& partnerWord, bool ledger) {
  auto* g = new TDataGrid(parent);
  AddCountColumn(g, QStringLiteral("fp_ghskh"), partnerWord + QStringLiteral("编号"), 110);
  g->addColumn(QStringLiteral("partner_name"), partnerWord + QStringLiteral("名称"), 200);
  if (ledger) {
    AddMoneyColumn(g, QStringLiteral("qcje"), QStringLiteral("期初应开"), true, 110);
    AddMoneyColumn(g, QStringLiteral("yfje"), QStringLiteral("本期应开"), true, 110);
    AddMoneyColumn(g, QStringLiteral("kpje"), QStringLiteral("本期已开"), true, 110);
    AddMoneyColumn(g, QStringLiteral("wfje"), QStringLiteral("期末应开票金额"), true, 120);
    g->cellTextColor = redWhenOwed(QStringLiteral("wfje"));
  } else {
    AddMoneyColumn(g, QStringLiteral("yfje"), QStringLiteral("未开票金额"), true, 120);
  }
  g->setFooterVisible(true);
  return g;
}

// The page's detail and summary stacked under the filter row, and "明细表" / "汇总表" at the
// row's end switching between them and querying again.
QStackedWidget* addViews(QVBoxLayout* column, QHBoxLayout* row, QWidget* page, TDataGrid* detail, TDataGrid* summary,
                         QRadioButton** rDetail, QRadioButton** rSummary, const std::function<void()>& search) {
  // The order of insertion matters: detail is index 0 and summary index 1, which both the radio
  // handler below and FormActivate rely on.
  auto* views = new QStackedWidget(page);
  views->addWidget(detail);
  views->addWidget(summary);
  *rDetail = new QRadioButton(QStringLiteral("明细表"), page);
  *rSummary = new QRadioButton(QStringLiteral("汇总表"), page);
  row->addWidget(*rDetail);
  row->addWidget(*rSummary);
  row->addStretch();
  (*rDetail)->setChecked(true);
  // The handler keeps the button itself, not the address of the caller's variable that rDetail
  // points to.
  QRadioButton* d = *rDetail;
  // Both buttons run the same handler, which looks at the detail button alone, since the two
  // exclude each other. Qt emits clicked for a user's click but not for setChecked, so presetting
  // a button starts no query and does not move the stack either.
  for (QRadioButton* r : {*rDetail, *rSummary})
    QObject::connect(r, &QRadioButton::clicked, page, [d, views, search] {
      views->setCurrentIndex(d->isChecked() ? 0 : 1);
      search();
    });
  column->addWidget(views, 1);
  return views;
}

// Whether the partner restricts the query depends on the name text, not on the picked number. With
// a blank or all-space name the flag is false although sn may still hold an earlier pick. The key
// is passed on untrimmed.
TInvoiceFilter filterOfInvoiceform(const TDateEdit* from, const TDateEdit* to, const QLineEdit* name, const QLineEdit* key,
                        const QString& sn) {
  TInvoiceFilter f;
  f.from = from->date();
  f.to = to->date();
  f.partnerFiltered = !name->text().trimmed().isEmpty();
  f.partnerSn = sn;
  f.key = key->text();
  return f;
}

}  // namespace

// Builds both pages for one side and wires them; the side decides titles, words, document prefixes
// and what a double click does. The dates are not set here: FormActivate fills them and starts the
// first query.
TInvoiceForm::TInvoiceForm(const QString& side, QWidget* parent)
    : TSideForm(side, {"TF_Fpxs", "TF_Fpcg", "销售发票管理", "进货发票管理"}, true, parent) {
  const bool c = customer();
  const QString word = partnerWord();

  const auto [page1, v1, bar1] = addPage(c ? QStringLiteral("销售发票管理") : QStringLiteral("进货发票管理"));
  btnAdd = MakeButton(QStringLiteral("增加"), page1);
  btnModi = MakeButton(QStringLiteral("修改"), page1);
  btnDele = MakeButton(QStringLiteral("删除"), page1);
  btnCheck = MakeButton(QStringLiteral("审核全部"), page1);
  auto* export1 = MakeButton(QStringLiteral("导出"), page1);
  auto* print1 = MakeButton(QStringLiteral("打印"), page1);
  auto* exit1 = MakeButton(QStringLiteral("退出"), page1);
  for (QPushButton* b : {btnAdd, btnModi, btnDele, btnCheck, export1, print1, exit1}) bar1->addWidget(b);
  // The label shows the same InvoicePrefix that the modify and delete handlers test, so the hint
  // and the behaviour cannot drift apart.
  auto* note = new QLabel(QStringLiteral("注：修改、删除功能只对单据号以“") + InvoicePrefix(side) +
                              QStringLiteral("”开头的单据起作用。"),
                          page1);
  note->setStyleSheet(QStringLiteral("color: #b00000;"));
  bar1->addWidget(note);
  bar1->addStretch();
  // The row's widgets are kept in members because searchPage, printing and the recalculation read
  // them later. Page 1 uses the date fields ending in 21 and 22, page 2 those ending in 11 and 12.
  const TFilterRow row1 = addFilterRow(v1, [this] { searchPending(); });
  tdate21 = row1.from;
  tdate22 = row1.to;
  tkey21 = row1.name;
  tkey22 = row1.key;
  panel1 = row1.panel;
  gridShdj = invoiceGrid(page1, word, false);
  gridShdjHz = summaryGrid(page1, word, false);
  views1 = addViews(v1, row1.layout, page1, gridShdj, gridShdjHz, &rMxb2, &rHzb2, [this] { searchPending(); });

  const auto [page2, v2, bar2] = addPage(c ? QStringLiteral("销售发票统计") : QStringLiteral("进货发票统计"));
  btnUnChk = MakeButton(QStringLiteral("排除单据"), page2);
  btnCxjs = MakeButton(QStringLiteral("重新计算"), page2);
  btnChaKan = MakeButton(QStringLiteral("查看单据"), page2);
  btnXgjj = MakeButton(QStringLiteral("发票登记"), page2);
  auto* export2 = MakeButton(QStringLiteral("导出"), page2);
  auto* print2 = MakeButton(QStringLiteral("打印"), page2);
  auto* exit2 = MakeButton(QStringLiteral("退出"), page2);
  for (QPushButton* b : {btnUnChk, btnCxjs, export2, print2, btnChaKan, btnXgjj, exit2}) bar2->addWidget(b);
  bar2->addStretch();
  const TFilterRow row2 = addFilterRow(v2, [this] { searchLedger(); });
  tdate11 = row2.from;
  tdate12 = row2.to;
  tkey = row2.name;
  tkey2 = row2.key;
  panel2 = row2.panel;
  gridFp = invoiceGrid(page2, word, true);
  gridFpHz = summaryGrid(page2, word, true);
  views2 = addViews(v2, row2.layout, page2, gridFp, gridFpHz, &rMxb, &rHzb, [this] { searchLedger(); });

  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnModi, &QPushButton::clicked, this, [this] { btnModiClick(); });
  connect(btnDele, &QPushButton::clicked, this, [this] { btnDeleClick(); });
  connect(btnCheck, &QPushButton::clicked, this, [this] { btnCheckClick(); });
  connect(btnUnChk, &QPushButton::clicked, this, [this] { btnUnChkClick(); });
  connect(btnXgjj, &QPushButton::clicked, this, [this] { btnXgjjClick(); });
  connect(btnChaKan, &QPushButton::clicked, this, [this] { btnChaKanClick(); });
  connect(btnCxjs, &QPushButton::clicked, this, [this] { btnCxjsClick(); });
  for (QPushButton* b : {exit1, exit2}) connect(b, &QPushButton::clicked, this, [this] { close(); });
  connect(export1, &QPushButton::clicked, this, [this] { btnExportClick(0); });
  connect(export2, &QPushButton::clicked, this, [this] { btnExportClick(1); });
  connect(print1, &QPushButton::clicked, this, [this] { btnPrinClick(0); });
  connect(print2, &QPushButton::clicked, this, [this] { btnPrinClick(1); });
  // Changing the page queries the page that comes to the front, so it shows current data after
  // work on the other one. Connected only after both pages are built, because a handler running
  // earlier would touch widgets that do not exist yet.
  connect(tabs, &QTabWidget::currentChanged, this, [this](int i) { i == 0 ? searchPending() : searchLedger(); });
  // The menu state is worked out for the row under it at each opening; a negative row means none.
  // Modify and delete need a number with this side's invoice prefix, approval needs a row and the
  // right held in btnCheck. The handlers test these again, as buttons and double clicks reach them
  // without the menu.
  gridShdj->onContextMenu = [this](QMenu& menu, int row) {
    const bool own = row >= 0 && gridShdj->value(row, QStringLiteral("gl_djh")).toString().startsWith(InvoicePrefix(side_));
    menu.addAction(QStringLiteral("增加(&X)"), this, [this] { btnAddClick(); });
    menu.addAction(QStringLiteral("修改(&Y)"), this, [this] { btnModiClick(); })->setEnabled(own);
    menu.addAction(QStringLiteral("删除(&Z)"), this, [this] { btnDeleClick(); })->setEnabled(own);
    QAction* a = menu.addAction(QStringLiteral("单据审核(&W)"), this, [this] { approveFocused(); });
    a->setEnabled(btnCheck->isEnabled() && row >= 0);
  };
  gridFp->onContextMenu = [this](QMenu& menu, int) {
    menu.addAction(customer() ? QStringLiteral("单据排除(&Z)") : QStringLiteral("排除单据(&Z)"), this,
                   [this] { btnUnChkClick(); });
  };
  // The sides differ here: the sales window opens the document from the ledger page, the purchase
  // window edits the invoice on the pending page.
  if (c) gridFp->onDoubleClick = [this](int) { btnChaKanClick(); };
  else gridShdj->onDoubleClick = [this](int) { btnModiClick(); };
  resize(1200, 640);
  FitWindowToScreen(this);
}


// Puts the window back to its starting state on activation: no partner, first page, detail views,
// current month. The query comes last, so it sees all of these resets.
void TInvoiceForm::FormActivate() {
  ApplyFormFont(this);
  pickedSn().clear();
  // Held until the method returns. Without it, coming back from page 2 would fire currentChanged
  // and query with the old dates and names before they are reset below.
  QSignalBlocker block(tabs);
  tabs->setCurrentIndex(0);
  const QDate today = QDate::currentDate();
  // The period runs from the first of the month to today: activated on the 17th, it covers the 1st
  // to the 17th on both pages.
  for (TDateEdit* d : {tdate21, tdate11}) d->setDate(QDate(today.year(), today.month(), 1));
  for (TDateEdit* d : {tdate22, tdate12}) d->setDate(today);
  for (QLineEdit* e : {tkey21, tkey22, tkey, tkey2}) e->clear();
  rMxb2->setChecked(true);
  rMxb->setChecked(true);
  // The stacks must be moved by hand, since setChecked above does not emit the clicked signal that
  // normally switches them.
  views1->setCurrentIndex(0);
  views2->setCurrentIndex(0);
  panel1->reload();
  panel2->reload();
  panel1->hide();
  panel2->hide();
  // The button's enabled state also serves as the stored answer to the rights question:
  // approveFocused, btnCheckClick and the context menu read it instead of asking again. The right
  // differs by side, 15 for sales and 14 for purchases.
  btnCheck->setEnabled(HasRight(QStringLiteral("wlzk"), customer() ? 15 : 14));
  searchPending();
}

void TInvoiceForm::searchPending() { searchPage(0); }

void TInvoiceForm::searchLedger() { searchPage(1); }

// Runs the query for one page: 0 is the pending invoices, 1 the ledger. Both pages share the one
// picked partner, but each has its own dates, name and key.
void TInvoiceForm::searchPage(int page) {
  const bool pending = page == 0;
  (pending ? panel1 : panel2)->hide();
  TQuery q;
  const TInvoiceFilter f = pending ? filterOfInvoiceform(tdate21, tdate22, tkey21, tkey22, pickedSn())
                                   : filterOfInvoiceform(tdate11, tdate12, tkey, tkey2, pickedSn());
  const bool summary = (pending ? rHzb2 : rHzb)->isChecked();
  // The four query functions share one signature, so the page picks the function and the radio
  // button picks the pair.
  if (summary) (pending ? OpenPendingInvoiceSummary : OpenInvoiceLedgerSummary)(q, side_, f);
  else (pending ? OpenPendingInvoices : OpenInvoiceLedger)(q, side_, f);
  // shownGrid looks at the same radio button as the summary flag above, so the result lands in the
  // grid whose columns fit it.
  ShowQueryInGrid(shownGrid(page), q);
}

TDataGrid* TInvoiceForm::shownGrid(int page) const {
  if (page == 0) return rHzb2->isChecked() ? gridShdjHz : gridShdj;
  return rHzb->isChecked() ? gridFpHz : gridFp;
}

// Needs a picked partner and a name still standing in the field. Either alone is not enough: the
// name may have been cleared after the pick, or text typed without picking anyone.
void TInvoiceForm::btnAddClick() {
  if (pickedSn().isEmpty() || tkey21->text().trimmed().isEmpty()) {
    ShowInfo(customer() ? QStringLiteral("请选择客户！") : QStringLiteral("请选择供货商！"));
    return;
  }
  // Row id 0 is a filler, as the dialog does not read the id in Add mode.
  TInvoiceDialog dlg(side_, TInvoiceDialog::Add, 0, this);
  RunModal(&dlg);
  if (dlg.saved()) searchPending();
}

void TInvoiceForm::btnModiClick() {
  // The detail grid keeps its current row while the summary covers it, so without this test the
  // command would act on a row the user cannot see.
  if (rHzb2->isChecked()) return ShowInfo(QStringLiteral("修改操作只能在“明细表”进行。"));
  if (gridShdj->currentRow() < 0) return;
  // Returns without a message because a double click on some other document's row also lands here,
  // and there it simply does nothing.
  if (!gridShdj->currentValue(QStringLiteral("gl_djh")).toString().startsWith(InvoicePrefix(side_))) return;
  TInvoiceDialog dlg(side_, TInvoiceDialog::Modify, gridShdj->currentValue(QStringLiteral("id")).toLongLong(), this);
  RunModal(&dlg);
  if (dlg.saved()) searchPending();
}

void TInvoiceForm::btnDeleClick() {
  if (rHzb2->isChecked()) return ShowInfo(QStringLiteral("删除操作只能在“明细表”进行。"));
  if (gridShdj->currentRow() < 0) return;
  if (!gridShdj->currentValue(QStringLiteral("gl_djh")).toString().startsWith(InvoicePrefix(side_))) return;
  // Asked only after the view, row and prefix tests, so the user is never asked to confirm a
  // deletion that would then not be attempted.
  if (!AskYesNo(QStringLiteral("您确定要删除该发票信息吗！"))) return;
  DeleteInvoice(side_, gridShdj->currentValue(QStringLiteral("id")).toLongLong());
  searchPending();
}

void TInvoiceForm::approveFocused() {
  if (!btnCheck->isEnabled()) return;
  if (rHzb2->isChecked()) return ShowInfo(QStringLiteral("审核操作只能在“明细表”进行。"));
  if (gridShdj->currentRow() < 0) return;
  if (!AskYesNo(QStringLiteral("您确定要审核当前选中的单据吗！"))) return;
  // Approval goes by document number, whereas modifying and deleting go by row id.
  ApproveInvoice(gridShdj->currentValue(QStringLiteral("gl_djh")).toString());
  searchPending();
}

void TInvoiceForm::btnCheckClick() {
  // Acts on the detail as last queried, also while the summary is shown.
  if (!btnCheck->isEnabled() || gridShdj->rowCount() == 0) return;
  if (!AskYesNo(QStringLiteral("您的操作将审核当前列表中所有未审核的单据，确认吗？\r\n\r\n（如需审核某个单据，请按右键！）")))
    return;
  // The numbers are copied out before the first approval, so the loop does not depend on the grid.
  // They come from shownRows, the rows the grid currently shows.
  QStringList numbers;
  for (int r : gridShdj->shownRows()) numbers << gridShdj->value(r, QStringLiteral("gl_djh")).toString();
  // One approved or deleted meanwhile on another workstation stops none of the others.
  QStringList refused;
  for (const QString& no : numbers) {
    // A refusal is noted and the loop goes on: with five documents of which the second is refused,
    // the other four are still attempted and one message is shown at the end.
    try {
      ApproveInvoice(no);
    } catch (const WriteRefusal& e) {
      refused << e.message();
    }
  }
  // Queried before the message appears, so the list behind it already shows what is left to
  // approve.
  searchPending();
  refused.removeDuplicates();  // a right the account lost refuses each of them alike
  if (!refused.isEmpty()) ShowInfo(refused.join(QStringLiteral("\r\n")));
}

void TInvoiceForm::btnUnChkClick() {
  if (rHzb->isChecked()) return ShowInfo(QStringLiteral("排除发票只能在明细表进行！"));
  if (gridFp->currentRow() < 0) return;
  // Ledger rows can lack a document number, and those cannot be sent back to the pending page.
  if (gridFp->currentValue(QStringLiteral("gl_djh")).toString().trimmed().isEmpty()) {
    ShowInfo(QStringLiteral("单据号为空不能排除！"));
    return;
  }
  if (!AskYesNo(QStringLiteral("该单据不开发票或发票不正确，从列表中排除，\r\n\r\n转到发票管理中等待处理，继续吗？"))) return;
  // The result is a refusal text, empty on success. The ledger is queried again in both cases, so
  // after a refusal the user sees the current rows.
  const QString refusal = TakeOutInvoiceRow(gridFp->currentValue(QStringLiteral("id")).toLongLong());
  if (!refusal.isEmpty()) ShowInfo(refusal);
  searchLedger();
}

// Records an invoice for a ledger row. Only sales documents (XS, WX) or purchase documents (CJ)
// qualify, depending on the side; the number is upper-cased first, so "xs" passes as well.
void TInvoiceForm::btnXgjjClick() {
  if (rHzb->isChecked()) return ShowInfo(QStringLiteral("发票登记只能在“明细表”进行！"));
  if (gridFp->currentRow() < 0) return;
  const QString no = gridFp->currentValue(QStringLiteral("gl_djh")).toString().toUpper();
  const bool fits = customer() ? (no.startsWith(QLatin1String("XS")) || no.startsWith(QLatin1String("WX")))
                               : no.startsWith(QLatin1String("CJ"));
  if (!fits) {
    ShowInfo(customer() ? QStringLiteral("只能登记销售单的发票信息！") : QStringLiteral("只能登记采购单的发票信息！"));
    return;
  }
  const double invoiced = gridFp->currentValue(QStringLiteral("fp_kpje")).toDouble();
  // An amount already invoiced does not forbid another registration but has to be confirmed. With
  // fp_kpje 300 or -50 the question appears; with 0 the dialog opens at once.
  if ((invoiced > 0.000000001 || invoiced < -0.000000001) && !AskYesNo(QStringLiteral("该单据发票已开，需要继续开票吗？")))
    return;
  TInvoiceDialog dlg(side_, TInvoiceDialog::Register, gridFp->currentValue(QStringLiteral("id")).toLongLong(), this);
  RunModal(&dlg);
  if (dlg.saved()) searchLedger();
}

void TInvoiceForm::btnChaKanClick() {
  // The summary has rows per partner, not per document, so there is nothing to preview and the
  // click is ignored.
  if (rHzb->isChecked() || gridFp->currentRow() < 0) return;
  const QString no = gridFp->currentValue(QStringLiteral("gl_djh")).toString();
  PreviewPartnerDocument(side_, no, this);
}

// Describes the recalculation to TRecalcDialog: texts, partner lines and the work to run. Used by
// the button here and by the separately registered recalculation forms, so both behave alike. It
// takes partner and starting date from the ledger page; the end date plays no part.
TRecalcSpec TInvoiceForm::recalcSpec() const {
  const QString name = tkey->text().trimmed();
  TRecalcSpec spec;
  spec.objectName = customer() ? QStringLiteral("TF_Fpxs_Js") : QStringLiteral("TF_Fpcg_Js");
  spec.title = QStringLiteral("重新计算发票数据");
  spec.groupTitle = QStringLiteral("重新计算应付款说明");
  spec.explanation = QStringLiteral("说明：\n一般情况下不需要重新计算，\n只有当期末应开发票金额与应开发票金额、\n"
                                    "已开发票金额不一致时，\n才需要重新计算。");
  spec.question = QStringLiteral("重新计算可能会修改期末应开发票金额，\r\n\r\n并且不可恢复。现在是否重新计算？");
  SetRecalcPartnerLines(spec, side_, name, tdate11->date());
  // Copied so that run can be called later without reaching back into the window's fields: it
  // works with the partner and date that the dialog displayed.
  const QString side = side_, sn = pickedSn();
  const QDate from = tdate11->date();
  // typed says whether the name field was filled. With an empty name it is false, even if sn still
  // carries an earlier pick.
  spec.run = [side, sn, from, typed = !name.isEmpty()](QString* error) {
    return RecalcInvoicePartners(side, typed, sn, from, error);
  };
  return spec;
}

void TInvoiceForm::btnCxjsClick() {
  TRecalcDialog dlg(recalcSpec(), this);
  RunModal(&dlg);
  // The ledger is read again only if the recalculation was carried out, not when the dialog was
  // merely closed.
  if (dlg.done()) searchLedger();
}

// Prints the grid in view. The report name is made of side, page and view: sales, pending, detail
// gives "fpxsdshmxb"; purchases, ledger, summary gives "fpcghzb". Changing a part changes the name
// handed to PreviewGridReport. An empty grid prints nothing.
void TInvoiceForm::btnPrinClick(int page) {
  const TDataGrid* grid = shownGrid(page);
  if (grid->rowCount() == 0) return;
  const bool summary = page == 0 ? rHzb2->isChecked() : rHzb->isChecked();
  static const char* names[2][2] = {{"dshmxb", "dshhzb"}, {"mxb", "hzb"}};
  const QString name = (customer() ? QStringLiteral("fpxs") : QStringLiteral("fpcg")) +
                       QString::fromLatin1(names[page == 0 ? 0 : 1][summary ? 1 : 0]);
  const TDateEdit* from = page == 0 ? tdate21 : tdate11;
  const TDateEdit* to = page == 0 ? tdate22 : tdate12;
  PreviewGridReport(name, *grid, {{QStringLiteral("date1"), from->dateText()}, {QStringLiteral("date2"), to->dateText()}},
                    this);
}

void TInvoiceForm::btnExportClick(int page) { ExportShownGrid(*shownGrid(page)); }

TPartnerPanel* TInvoiceForm::shownPanel() const { return tabs->currentIndex() == 0 ? panel1 : panel2; }

void TInvoiceForm::searchShown() { tabs->currentIndex() == 0 ? searchPending() : searchLedger(); }

// ---------------------------------------------------------------- dialog

TInvoiceDialog::TInvoiceDialog(const QString& side, Mode mode, qint64 rowId, QWidget* parent)
    : QDialog(parent), side_(side), mode_(mode), rowId_(rowId) {
  // One form serves three modes. Add and Modify share an object name, Register has its own, and
  // the mode decides where the fields get their starting values.
  const bool c = side == QLatin1String("kh");
  setObjectName(mode == Register ? (c ? QStringLiteral("TF_Fpxs_Sele2") : QStringLiteral("TF_Fpcg_Sele2"))
                                 : (c ? QStringLiteral("TF_Fpxs_Sele") : QStringLiteral("TF_Fpcg_Sele")));
  const QString kind = c ? QStringLiteral("销售发票") : QStringLiteral("进货发票");
  setWindowTitle(mode == Add ? QStringLiteral("增加") + kind
                 : mode == Modify ? QStringLiteral("修改") + kind
                                  : (c ? QStringLiteral("销售发票设置") : QStringLiteral("采购发票设置")));
  ApplyFormFont(this);
  auto* form = new QFormLayout;
  partner = new QLabel(this);
  number = new QLabel(this);
  due = new QLabel(this);
  tdate = new TDateEdit(QDate::currentDate(), this);
  tfpno = new QLineEdit(this);
  tje = new TCurrencyEdit(this);
  FormatMoneyColumn(*tje);
  comUser = new QComboBox(this);
  tnote = new QLineEdit(this);
  form->addRow(c ? QStringLiteral("客户名称：") : QStringLiteral("供货商名称："), partner);
  form->addRow(QStringLiteral("单据号："), number);
  form->addRow(QStringLiteral("应开金额："), due);
  form->addRow(QStringLiteral("开票日期："), tdate);
  form->addRow(QStringLiteral("发票号："), tfpno);
  form->addRow(QStringLiteral("开票金额："), tje);
  form->addRow(QStringLiteral("经办人："), comUser);
  form->addRow(QStringLiteral("备注："), tnote);
  auto* v = new QVBoxLayout(this);
  v->addLayout(form);
  const TDialogButtons b =
      AddDialogButtons(this, v, QStringLiteral("确定(F5)"), QStringLiteral("退出(Esc)"), [this] { btnOKClick(); });
  btnOK = b.ok;
  btnExit = b.exit;

  FillLookupComboWhere(comUser, QStringLiteral("tzb_user"), QStringLiteral("u_name"), QString(), QStringLiteral("where u_jy=0"),
                       QStringLiteral("id"), QStringLiteral("u_sn"));
  const QString table = c ? QStringLiteral("tzb_khxx") : QStringLiteral("tzb_ghsxx");
  const QString key = c ? QStringLiteral("kh_sn") : QStringLiteral("ghs_sn");
  const QString name = c ? QStringLiteral("kh_name") : QStringLiteral("ghs_name");
  // A new invoice belongs to the partner picked in the session; an existing row names its own
  // partner, which may differ from the pick.
  const QString partnerSn = mode == Add ? (c ? Session().PickedCustomerSn : Session().PickSupplierSn)
                                        : QueryScalar(QStringLiteral("select fp_ghskh from tzb_fpdjb where id=?"), {rowId});
  partner->setText(QueryScalar(QStringLiteral("select %1 from %2 where %3=?").arg(name, table, key), {partnerSn}));
  if (mode == Add) {
    // The partner's balance on the newest approved row. The id breaks ties within a date: of rows
    // 7 and 9 on one day, 9 counts. A null fp_check is read as not approved, so pending rows stay
    // out.
    const QString last = QueryScalar(QStringLiteral("select fp_ljje from tzb_fpdjb where fp_type=? and fp_ghskh=? and "
                                                    "coalesce(fp_check,0)<>0 order by fp_rq desc, id desc limit 1"),
                                     {side, partnerSn});
    // No approved row gives an empty text, which is kept empty instead of being shown as a zero
    // amount.
    due->setText(last.isEmpty() ? last : MoneyFigureText(last.toDouble()));
    // For display only: btnOKClick does not hand this number to AddInvoice.
    number->setText(NextDocNoToday(QStringLiteral("tzb_fpdjb"), QStringLiteral("gl_djh"), InvoicePrefix(side)));
    comUser->setCurrentIndex(comUser->count() > 0 ? 0 : -1);
    tje->setValue(0);
  } else {
    TQuery q;
    // The left join keeps the invoice row even when its clerk is no longer found in tzb_user.
    OpenQuery(q, QStringLiteral("select r.*, u.u_name from tzb_fpdjb r left join tzb_user u on u.u_sn=r.u_sn where r.id=?"),
              {rowId});
    number->setText(q.text(QStringLiteral("gl_djh")));
    tdate->setDateText(mode == Register ? q.text(QStringLiteral("fp_rq")) : q.text(QStringLiteral("fp_kprq")));
    // findText gives -1 for a clerk who is not in the list, for example one left out by the u_jy
    // condition. The box then shows no selection, and confirming it that way sends an empty clerk
    // key.
    comUser->setCurrentIndex(comUser->findText(q.text(QStringLiteral("u_name"))));
    tnote->setText(q.text(QStringLiteral("fp_note")));
    tfpno->setText(q.text(QStringLiteral("fp_no")));
    // Register proposes the document's full due amount, so a document due 500 starts with 500 to
    // invoice. Modify starts from the amount already stored.
    tje->setValue(mode == Register ? q.num(QStringLiteral("fp_yfje")) : q.num(QStringLiteral("fp_kpje")));
    // Register shows what this document is due; Modify shows the partner's latest approved
    // balance, the same figure as in Add mode.
    const QString shownDue =
        mode == Register ? q.text(QStringLiteral("fp_yfje"))
                         : QueryScalar(QStringLiteral("select fp_ljje from tzb_fpdjb where fp_type=? and fp_ghskh=? "
                                                      "and coalesce(fp_check,0)<>0 order by fp_rq desc, id desc limit 1"),
                                       {side, partnerSn});
    due->setText(shownDue.isEmpty() ? shownDue : MoneyFigureText(shownDue.toDouble()));
  }
  tfpno->setFocus();
}

// Collects the fields and calls the write function for the mode. On failure the error is shown and
// the dialog stays open with the entries intact, so they can be corrected and sent again.
void TInvoiceDialog::btnOKClick() {
  TInvoiceInput in;
  in.partnerSn = side_ == QLatin1String("kh") ? Session().PickedCustomerSn : Session().PickSupplierSn;
  in.invoiceDate = tdate->date();
  in.invoiceNo = tfpno->text();
  in.amount = tje->value();
  in.note = tnote->text();
  in.clerkSn = comUser->currentIndex() >= 0 ? ComboItemKey(comUser, comUser->currentIndex()) : QString();
  QString error;
  bool ok = false;
  // AddInvoice reports success by a non-empty text, the other two by a bool; ok brings them to one
  // meaning.
  if (mode_ == Add) ok = !AddInvoice(side_, in, &error).isEmpty();
  else if (mode_ == Modify) ok = ModifyInvoice(side_, rowId_, in, &error);
  else ok = RegisterInvoice(side_, rowId_, in, &error);
  if (!ok) {
    ShowInfo(error);
    return;
  }
  // The opening window queries its list again only when saved() is true, so this is set on success
  // alone and before accept() closes the dialog.
  saved_ = true;
  accept();
}

// F5 confirms like the OK button. Other keys go to QDialog, where Esc rejects the dialog and
// leaves saved_ unset.
void TInvoiceDialog::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) return btnOKClick();
  QDialog::keyPressEvent(e);
}

// Registers one window class under two names; the side code, "ghs" for purchases and "kh" for
// sales, makes the difference.
void RegisterInvoiceForms() {
  RegisterForm(QStringLiteral("TF_Fpcg"), [](QWidget* o) -> QDialog* { return new TInvoiceForm(QStringLiteral("ghs"), o); });
  RegisterForm(QStringLiteral("TF_Fpxs"), [](QWidget* o) -> QDialog* { return new TInvoiceForm(QStringLiteral("kh"), o); });
  // The recalculation dialogs read their partner and date from the invoice window that opens them.
  for (const char* name : {"TF_Fpcg_Js", "TF_Fpxs_Js"})
    RegisterForm(QString::fromLatin1(name), [](QWidget* o) -> QDialog* {
      // The side comes from the owning window, so one factory serves both names. An owner that is
      // null or of another class yields no dialog, because there would be no fields to build the
      // specification from.
      auto* f = dynamic_cast<TInvoiceForm*>(o);
      return f ? new TRecalcDialog(f->recalcSpec(), o) : nullptr;
    });
}
