/*
 * Lists approved loan-outs or their settlements, as documents with their lines below or as one
 * flat table of lines, and starts returns, conversions to sale and cancellations from the current
 * row. The controls are gathered by filter(), turned into SQL by LoanQueryStatement and shown by
 * search(); changes of kind or table pass through switched(), which adapts the buttons and
 * searches again. Two members steer this: resetting_ holds searches back while several controls
 * change, and customerSn_ keeps the key of the customer picked. The refusal functions take plain
 * values, so the click handlers read the grid and only show the answer.
 */
#include "salesext/loanquery.h"
#include "base/rights.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QToolButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "base/datamodule.h"
#include "base/session.h"
#include "base/sqlname.h"
#include "base/textutil.h"
#include "document/docmenus.h"
#include "document/docwidgets.h"
#include "document/partnerpanel.h"
#include "forms/datemenu.h"
#include "ledger/postingutil.h"
#include "ledger/unpost.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "salesext/loansettle.h"
#include "salesext/loansettleforms.h"
#include "print/gridprint.h"

namespace loanquery_detail {

// A line is finished when returned and sold together reach the quantity lent: 10 lent, 6 returned
// and 4 sold is settled, with 3 sold it is still open. The comparison is left to QtyExceeds, so
// that quantities are judged as in the ledger code and not by a raw compare of doubles.
bool Settled(double lent, double returned, double sold) { return !posting::QtyExceeds(lent, returned + sold); }

QList<TColumnSpec> DocumentColumns() {
  return {{"gl_djh", "单据号", 130}, {"jh_rq", "日期", 90},       {"kh_name", "客户名称", 140},
          {"ck_name", "仓库名称", 90}, {"u_name", "经办人", 70},   {"a_name", "操作员", 70},
          {"jh_checker", "审核人", 70}, {"jh_chkrq", "审核日期", 90}, {"jh_note", "备注", 160}};
}

// One list serves two grids. The columns added for details, such as date, customer and checker,
// come from the joined header, which LoanQueryLinesSql does not select; in the grid below a
// document they would stay blank and only repeat the row above.
QList<TColumnSpec> LineColumns(bool details) {
  QList<TColumnSpec> c = {{"gl_djh", "单据号", 130}};
  if (details) c << TColumnSpec{"jh_rq", "日期", 90};
  c << TColumnSpec{"g_sn", "商品编号", 80} << TColumnSpec{"g_name", "商品名称", 140};
  if (details) c << TColumnSpec{"dw_name", "单位", 45} << TColumnSpec{"gg_name", "规格型号", 80};
  c << TColumnSpec{"jh_flag", "单据类型", 60} << TColumnSpec{"jh_sl", "数量", 65, ColumnKind::Qty, false, true}
    << TColumnSpec{"jh_hhsl", "还货数量", 70, ColumnKind::Qty, false, true}
    << TColumnSpec{"jh_xssl", "销售数量", 70, ColumnKind::Qty, false, true}
    << TColumnSpec{"jh_zj", "租金", 60, ColumnKind::Money} << TColumnSpec{"jh_yj", "押金", 70, ColumnKind::Money, false, true}
    << TColumnSpec{"jh_ts", "天数", 50, ColumnKind::Qty}
    << TColumnSpec{"jh_zzj", "租金合计", 75, ColumnKind::Money, false, true}
    << TColumnSpec{"jh_thyj", "退回押金", 75, ColumnKind::Money, false, true}
    << TColumnSpec{"jh_kmmc", "收款账户", 80};
  if (details)
    c << TColumnSpec{"kh_name", "客户名称", 120} << TColumnSpec{"ck_name", "仓库名称", 80}
      << TColumnSpec{"jh_checker", "审核人", 70} << TColumnSpec{"jh_chkrq", "审核日期", 90}
      << TColumnSpec{"u_name", "经办人", 70};
  c << TColumnSpec{"a_name", "操作员", 70};
  if (details) c << TColumnSpec{"jh_note", "备注", 120};
  return c;
}

}  // namespace loanquery_detail

using namespace loanquery_detail;

TQueryStatement LoanQueryStatement(const TLoanQueryFilter& f) {
  const TSessionState& s = Session();
  const bool restrict = s.BindOperatorToWarehouse == QLatin1String("1") && !IsAdministratorRole();
  const QString key = SanitizeText(f.key.trimmed());
  // Values follow the order of the marks: kind, from, to, then operator and customer if those
  // conditions are added, and the search key last. A new condition must add its mark and its value
  // at the same place.
  QVariantList p{f.settlements ? QStringLiteral("hh") : QStringLiteral("jh"), f.from, f.to};
  // Dates are compared as text, which works because year, month and day stand in that order. The
  // upper bound looks at the first ten characters only, so a stored time on the last day does not
  // push the document out of the range. Status 1 leaves pending documents out.
  QString where = QStringLiteral(" where h.jh_status=1 and h.jh_flag=? and h.jh_rq>=? and substr(h.jh_rq,1,10)<=?");
  if (restrict) {
    where += QStringLiteral(" and ") + WarehouseOperatorCond(QStringLiteral("c.ck_asn"));
    p << s.CurOperatorSn;
  }
  if (!f.customerSn.isEmpty()) {
    where += QStringLiteral(" and h.kh_sn=?");
    p << f.customerSn;
  }
  const QString joins = QStringLiteral(
      " left join tzb_khxx k on k.kh_sn=h.kh_sn left join tzb_ckxx c on c.ck_sn=h.ck_sn left join tzb_user u on "
      "u.u_sn=h.u_sn");
  // In the document table the key is looked for in the number and the note. It is bound three
  // times: once for the test whether it is empty and once for each column.
  if (!f.details) {
    p << key << key << key;
    return {QStringLiteral("select h.*, k.kh_name, c.ck_name, u.u_name from tzb_khjh h") + joins + where +
                QStringLiteral(" and (coalesce(?,'')='' or instr(h.gl_djh,?)>0 or instr(coalesce(h.jh_note,''),?)>0) "
                               "order by h.gl_djh desc"),
            p};
  }
  // In the detail table the key means goods, by code, name or short code, hence four values
  // instead of three.
  p << key << key << key << key;
  // The inner join to the header drops draft lines, which have no header yet; the left join to the
  // goods keeps lines whose goods record was deleted. Lines stay together by document, in the
  // order they were entered.
  return {QStringLiteral("select l.*, h.jh_rq, h.jh_note, h.jh_checker, h.jh_chkrq, k.kh_name, c.ck_name, u.u_name, "
                         "g.g_name, g.dw_name, g.gg_name, g.g_sj, g.g_lsj from tzb_khjhsp l join tzb_khjh h on "
                         "h.gl_djh=l.gl_djh left join tzb_goods g on g.g_sn=l.g_sn") +
              joins + where +
              QStringLiteral(" and (coalesce(?,'')='' or instr(l.g_sn,?)>0 or instr(coalesce(g.g_name,''),?)>0 or "
                             "instr(coalesce(g.g_jm,''),?)>0) order by l.gl_djh desc, l.id"),
          p};
}

QString LoanQueryLinesSql() {
  return QStringLiteral(
      "select l.*, g.g_name, g.gg_name, g.dw_name from tzb_khjhsp l left join tzb_goods g on g.g_sn=l.g_sn "
      "where l.gl_djh=? order by l.id");
}

QString LoanReturnRefusal(bool details, double lent, double returned, double sold) {
  // Only a single line can be refused here. For a whole document the handler asks OpenLoanLines
  // which lines are still open, so the amounts passed without details play no part.
  if (details && Settled(lent, returned, sold)) return QStringLiteral("该商品已经还货结束，无需还货！");
  return {};
}

QString LoanConversionRefusal(bool details, double lent, double returned, double sold) {
  // Comes before the amounts, because from the document table the handler has no chosen line to
  // judge: the figures it passes then come from the hidden detail grid.
  if (!details) return QStringLiteral("商品还货操作只能在“明细表”进行。");
  if (Settled(lent, returned, sold)) return QStringLiteral("该商品已经还货结束，不能销售！");
  return {};
}

QString LoanCancelRefusal(bool details) {
  // Approval covers a whole document, so it is cancelled from the document row and not from one of
  // its lines.
  return details ? QStringLiteral("取消审核操作只能在“单据表”进行。") : QString();
}

// ================================================================================ the tab

TLoanQueryTab::TLoanQueryTab(QWidget* parent) : QWidget(parent) {
  auto* lay = new QVBoxLayout(this);
  auto* row1 = new QHBoxLayout;
  comDjlx = new QComboBox(this);
  comDjlx->addItems({QStringLiteral("借货查询"), QStringLiteral("还货查询")});
  tdate31 = new TDateEdit(QDate::currentDate(), this);
  tdate32 = new TDateEdit(QDate::currentDate(), this);
  lMsg = new QLabel(QStringLiteral("单据编号或备注："), this);
  tKhName3 = new QLineEdit(this);
  tKhName1 = new QLineEdit(this);
  tKhName1->setPlaceholderText(QStringLiteral("回车键开始查询"));
  DropUnsafeTyping(tKhName3);
  DropUnsafeTyping(tKhName1);
  btnSearch3 = MakeButton(QStringLiteral("查询(F2)"), this);
  row1->addWidget(new QLabel(QStringLiteral("查询类型："), this));
  row1->addWidget(comDjlx);
  row1->addWidget(new QLabel(QStringLiteral("查询时间："), this));
  row1->addWidget(tdate31);
  row1->addWidget(new QLabel(QStringLiteral("至"), this));
  row1->addWidget(tdate32);
  btnDateMenu = MakeDateMenuButton(this, tdate31, tdate32, [this] { search(); });
  row1->addWidget(btnDateMenu);
  row1->addWidget(new QLabel(QStringLiteral("客户名称："), this));
  row1->addWidget(tKhName1, 1);
  btnKhSele = MakeButton(QStringLiteral("…"), this);
  btnKhSele->setMaximumWidth(28);
  row1->addWidget(btnKhSele);
  row1->addWidget(lMsg);
  row1->addWidget(tKhName3, 1);
  row1->addWidget(btnSearch3);
  lay->addLayout(row1);
  auto* row2 = new QHBoxLayout;
  rDjb = new QRadioButton(QStringLiteral("单据表"), this);
  rMxb = new QRadioButton(QStringLiteral("明细表"), this);
  // Set before the signals are connected further down, so building the tab starts no search.
  rDjb->setChecked(true);
  row2->addWidget(rDjb);
  row2->addWidget(rMxb);
  row2->addStretch(1);
  btnChakan2 = MakeButton(QStringLiteral("查看单据"), this);
  btn_Khhh = MakeButton(QStringLiteral("整单还货"), this);
  btn_Jzxs = MakeButton(QStringLiteral("借转销售"), this);
  btn_unCheck = MakeButton(QStringLiteral("取消审核"), this);
  btn_Prin3 = MakeButton(QStringLiteral("打印"), this);
  btn_Export3 = MakeButton(QStringLiteral("导出"), this);
  for (QPushButton* b : {btnChakan2, btn_Khhh, btn_Jzxs, btn_unCheck, btn_Prin3, btn_Export3}) row2->addWidget(b);
  lay->addLayout(row2);
  RzPanel_Kh = new TPartnerFilterPanel(TPartnerSearchPanel::Kind::Customer, this);
  lay->addWidget(RzPanel_Kh);
  // The panel hands over the key of the picked customer, which is what the query uses. The
  // connection below listens to textEdited, which Qt sends for typing but not for text set by the
  // program, so a name filled in by the panel does not wipe the key again.
  RzPanel_Kh->attach(tKhName1, btnKhSele, [this] { search(); }, [this](const QString& sn) { customerSn_ = sn; });
  RzPanel_Kh->hide();
  // A name typed but not chosen filters nothing until a customer is picked from the panel.
  connect(tKhName1, &QLineEdit::textEdited, this, [this] { customerSn_.clear(); });
  auto* stack = new QStackedWidget(this);
  documentPanel = new QWidget(this);
  auto* dl = new QVBoxLayout(documentPanel);
  dl->setContentsMargins(0, 0, 0, 0);
  documents = new TDataGrid(documentPanel);
  SetupGridColumns(documents, DocumentColumns());
  ShowRowCountFooter(documents, QStringLiteral("gl_djh"));
  lines = new TDataGrid(documentPanel);
  SetupGridColumns(lines, LineColumns(false));
  ShowRowCountFooter(lines, QStringLiteral("gl_djh"));
  documentSplit = new QSplitter(Qt::Vertical, documentPanel);
  documentSplit->setChildrenCollapsible(false);
  documentSplit->addWidget(documents);
  auto* linesBox = new QWidget(documentSplit);
  auto* ll = new QVBoxLayout(linesBox);
  ll->setContentsMargins(0, 0, 0, 0);
  ll->addWidget(new QLabel(QStringLiteral("单据明细："), linesBox));
  ll->addWidget(lines, 1);
  documentSplit->addWidget(linesBox);
  documentSplit->setStretchFactor(0, 3);
  documentSplit->setStretchFactor(1, 2);
  dl->addWidget(documentSplit, 1);
  details = new TDataGrid(this);
  SetupGridColumns(details, LineColumns(true));
  ShowRowCountFooter(details, QStringLiteral("gl_djh"));
  // The order counts: the handler of rMxb shows page 0 for documents and page 1 for details.
  stack->addWidget(documentPanel);
  stack->addWidget(details);
  lay->addWidget(stack, 1);

  connect(btnSearch3, &QPushButton::clicked, this, [this] { search(); });
  connect(tKhName1, &QLineEdit::returnPressed, this, [this] { search(); });
  connect(tKhName3, &QLineEdit::returnPressed, this, [this] { search(); });
  connect(comDjlx, &QComboBox::currentIndexChanged, this, [this] {
    // Either kind starts on its document table.
    const bool was = resetting_;
    // Checking rDjb can toggle rMxb, whose handler would search at once, and switched() below
    // would search a second time. The flag holds the first one back. Its old value is put back
    // instead of false, because reset() also changes this combo box and needs the flag to stay on.
    resetting_ = true;
    rDjb->setChecked(true);
    resetting_ = was;
    switched();
  });
  // Connected to one of the two radio buttons only. They exclude each other, so rMxb toggles on
  // each change in either direction, and a second connection on rDjb would search twice.
  connect(rMxb, &QRadioButton::toggled, this, [this, stack](bool on) {
    stack->setCurrentIndex(on ? 1 : 0);
    switched();
  });
  connect(btn_Khhh, &QPushButton::clicked, this, [this] { btn_KhhhClick(); });
  connect(btn_Jzxs, &QPushButton::clicked, this, [this] { btn_JzxsClick(); });
  connect(btn_unCheck, &QPushButton::clicked, this, [this] { btn_unCheckClick(); });
  connect(btnChakan2, &QPushButton::clicked, this, [this] { btnChakan2Click(); });
  connect(btn_Export3, &QPushButton::clicked, this, [this] { btn_Export3Click(); });
  connect(btn_Prin3, &QPushButton::clicked, this, [this] { btn_Prin3Click(); });
  // Keeps the lower grid on the document selected above when the operator moves through the list.
  documents->onCurrentRowChanged = [this](int) { showLines(); };
  documents->onDoubleClick = [this](int) { btnChakan2Click(); };
  details->onDoubleClick = [this](int) { btnChakan2Click(); };
}

// Depends on the order of the entries in the combo box: 0 is the loan query, 1 the return query.
bool TLoanQueryTab::settlements() const { return comDjlx->currentIndex() == 1; }

TLoanQueryFilter TLoanQueryTab::filter() const {
  TLoanQueryFilter f;
  f.settlements = settlements();
  f.details = rMxb->isChecked();
  f.from = tdate31->dateText();
  f.to = tdate32->dateText();
  f.key = tKhName3->text();
  const QString customer = tKhName1->text().trimmed();
  // The key is used only while the box names a customer. An empty box or "全部客户" means no customer
  // filter even if an older key is still stored, and a typed name without a pick passes an empty
  // key, which also filters nothing.
  if (!customer.isEmpty() && customer != QStringLiteral("全部客户")) f.customerSn = customerSn_;
  return f;
}

void TLoanQueryTab::reset() {
  // Each change below could start its own search with half of the fields set. With the flag on,
  // the handlers only adapt labels and buttons, and the single search comes from switched() at the
  // end.
  resetting_ = true;
  comDjlx->setCurrentIndex(0);
  rDjb->setChecked(true);
  const QDate today = QDate::currentDate();
  // The range runs from the first day of the current month to today.
  tdate31->setDate(QDate(today.year(), today.month(), 1));
  tdate32->setDate(today);
  tKhName1->clear();
  tKhName3->clear();
  // Cleared by hand, since clear() on the name box does not count as typing and so does not
  // trigger the connection that empties the key.
  customerSn_.clear();
  RzPanel_Kh->hide();
  // Must be switched off before switched() is called, otherwise the tab would open without a
  // result.
  resetting_ = false;
  switched();
}

void TLoanQueryTab::switched() {
  const bool loans = !settlements();
  const bool det = rMxb->isChecked();
  lMsg->setText(det ? QStringLiteral("商品名称或编号：") : QStringLiteral("单据编号或备注："));
  btn_Khhh->setText(det ? QStringLiteral("客户还货") : QStringLiteral("整单还货"));
  // Returns and conversions start from a loan-out, so both buttons are off while settlements are
  // listed. The handlers test the kind again themselves.
  btn_Khhh->setEnabled(loans);
  btn_Jzxs->setEnabled(loans);
  // Everything above also runs during a reset, so labels and buttons match the controls even when
  // no search follows.
  if (resetting_) return;
  // The key changes its meaning with the table, from number or note to goods. An old one carried
  // over would usually find nothing.
  tKhName3->clear();
  search();
}

void TLoanQueryTab::search() {
  const TQueryStatement st = LoanQueryStatement(filter());
  TQuery q;
  OpenQuery(q, st.sql, st.params);
  FillGrid(rMxb->isChecked() ? details : documents, std::move(q), -1);
  // Called outright and not left to the row signal, so that an empty result also clears the lines
  // of the document shown before.
  showLines();
}

void TLoanQueryTab::showLines() {
  const QString no = documents->currentValue(QStringLiteral("gl_djh")).toString();
  // Both tests lead to clearing: without them the lower grid would keep the lines of a document
  // that is no longer in the list.
  if (no.isEmpty() || documents->shownRows().empty()) {
    lines->clearData();
    return;
  }
  TQuery q;
  OpenQuery(q, LoanQueryLinesSql(), {no});
  FillGrid(lines, std::move(q), -1);
}

void TLoanQueryTab::btn_KhhhClick() {
  if (settlements()) return;
  const bool det = rMxb->isChecked();
  TDataGrid* g = det ? details : documents;
  if (g->shownRows().empty()) return;
  QList<qint64> ids;
  // The dialog works on a list of line ids. From the detail table that is the one current line,
  // checked for being settled first; from the document table it is whatever OpenLoanLines gives
  // for the number.
  if (det) {
    const QString why = LoanReturnRefusal(true, g->currentValue(QStringLiteral("jh_sl")).toDouble(),
                                          g->currentValue(QStringLiteral("jh_hhsl")).toDouble(),
                                          g->currentValue(QStringLiteral("jh_xssl")).toDouble());
    if (!why.isEmpty()) {
      ShowInfo(why);
      return;
    }
    ids << g->currentValue(QStringLiteral("id")).toLongLong();
  } else {
    ids = OpenLoanLines(g->currentValue(QStringLiteral("gl_djh")).toString());
  }
  // Tells other code through the session which table the return was started from. It must be set
  // before the dialog is built and is cleared after it closes, so that a later caller does not
  // find an old value.
  Session().CallerModule = det ? QStringLiteral("mxb") : QStringLiteral("djb");
  TF_Khjhgl_Hh dlg(ids, g->currentValue(QStringLiteral("kh_name")).toString(),
                   g->currentValue(QStringLiteral("ck_name")).toString(), this);
  RunModal(&dlg);
  Session().CallerModule.clear();
  // Runs however the dialog was closed, so the returned quantities on screen are those now stored.
  search();
}

void TLoanQueryTab::btn_JzxsClick() {
  if (settlements()) return;
  const bool det = rMxb->isChecked();
  // Only the detail table stops silently when empty. From the document table the code goes on, so
  // that the operator is told to switch to the details.
  if (det && details->shownRows().empty()) return;
  const QString why =
      LoanConversionRefusal(det, details->currentValue(QStringLiteral("jh_sl")).toDouble(),
                            details->currentValue(QStringLiteral("jh_hhsl")).toDouble(),
                            details->currentValue(QStringLiteral("jh_xssl")).toDouble());
  if (!why.isEmpty()) {
    ShowInfo(why);
    return;
  }
  // Only lines of a loan-out can be turned into a sale, and the number's prefix tells them from
  // settlement lines.
  if (!details->currentValue(QStringLiteral("gl_djh")).toString().startsWith(QLatin1String("JH"))) return;
  TF_Khjhgl_Xs dlg(details->currentValue(QStringLiteral("id")).toLongLong(), this);
  RunModal(&dlg);
  search();
}

void TLoanQueryTab::btn_unCheckClick() {
  const QString why = LoanCancelRefusal(rMxb->isChecked());
  if (!why.isEmpty()) {
    ShowInfo(why);
    return;
  }
  if (documents->shownRows().empty()) return;
  const QString no = documents->currentValue(QStringLiteral("gl_djh")).toString();
  TSessionState& s = Session();
  // Emptied first, because the outcome comes back through the session: an "ok" left from an
  // earlier cancellation would otherwise count for this one.
  s.UnpostResult.clear();
  // The kind chosen and the prefix of the number must agree before anything is cancelled. If they
  // do not, neither call is made, the result stays empty and the list is not searched again.
  if (!settlements() && no.startsWith(QLatin1String("JH")))
    UnpostCustomerLoan(no);
  else if (settlements() && no.startsWith(QLatin1String("HH")))
    UnpostCustomerLoanReturn(no);
  if (s.UnpostResult == QLatin1String("ok")) search();
}

void TLoanQueryTab::btnChakan2Click() {
  TDataGrid* g = rMxb->isChecked() ? details : documents;
  const QString no = g->currentValue(QStringLiteral("gl_djh")).toString();
  if (no.isEmpty() || g->shownRows().empty()) return;
  // A failure in the preview is shown as a message here, since an exception must not travel out of
  // a slot into Qt's event loop. Printing below does the same.
  try {
    PreviewStoredDoc(QStringLiteral("khjh"), no, QStringLiteral("khjh"), QStringLiteral("khjh"), this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

void TLoanQueryTab::btn_Export3Click() {
  // Exports the table the operator is looking at, as last filled; nothing is queried again.
  TDataGrid* g = rMxb->isChecked() ? details : documents;
  if (g->shownRows().empty()) return;
  ExportShownList(g);
}

void TLoanQueryTab::btn_Prin3Click() {
  const bool det = rMxb->isChecked();
  const TDataGrid* g = det ? details : documents;
  if (g->shownRows().empty()) return;
  // The report heading gets the kind and the date range from the controls, while the rows come
  // from the grid. Each table has its own report name, because their columns differ.
  const TReportVars vars{{QStringLiteral("bbName"), settlements() ? QStringLiteral("还货") : QStringLiteral("借货")},
                         {QStringLiteral("date1"), tdate31->dateText()},
                         {QStringLiteral("date2"), tdate32->dateText()}};
  try {
    PreviewGridReport(det ? QStringLiteral("khjhmxb") : QStringLiteral("khjhdjb"), *g, vars, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}
