/*
 * Lets the user pick a date range and an operator, lists the matching handovers in a grid with
 * totals, and reprints or exports from that grid. FormActivate only fills in the choices; the list
 * is loaded by btnSearch1Click, and printing and exporting work on the rows that search left in
 * the grid. The selected row's id is what links the grid to the receipt code.
 */
#include "pos/poshbpage.h"

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/gridquery.h"
#include "base/session.h"
#include "platform/application.h"
#include "platform/datagrid.h"
#include "platform/widgets.h"
#include "pos/poshbhistory.h"
#include "sales/saleswidgets.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <tuple>

TPosHandoverHistory::TPosHandoverHistory(QWidget* parent) : QWidget(parent) {
  tdate1 = new TDateEdit(this);
  tdate2 = new TDateEdit(this);
  comAdmin = new QComboBox(this);
  comAdmin->setMinimumWidth(120);
  btnSearch1 = new QPushButton(QStringLiteral("查询(F2)"), this);
  btn_ChaKan = new QPushButton(QStringLiteral("查看单据"), this);
  btn_Export = new QPushButton(QStringLiteral("导出"), this);
  btn_Exit = new QPushButton(QStringLiteral("退出"), this);
  auto* strip = new QHBoxLayout;
  strip->addWidget(new QLabel(QStringLiteral("交班时间："), this));
  strip->addWidget(tdate1);
  strip->addWidget(new QLabel(QStringLiteral("至"), this));
  strip->addWidget(tdate2);
  strip->addWidget(new QLabel(QStringLiteral("操作员："), this));
  strip->addWidget(comAdmin);
  for (QPushButton* b : {btnSearch1, btn_ChaKan, btn_Export, btn_Exit}) {
    // A push button inside a QDialog is auto-default unless told otherwise, and Enter could then
    // press it.
    b->setAutoDefault(false);
    strip->addWidget(b);
  }
  strip->addStretch(1);
  cxGrid1 = new TDataGrid(this);
  cxGrid1->addColumn(QStringLiteral("a_name"), QStringLiteral("操作员"), 110);
  cxGrid1->addColumn(QStringLiteral("jb_begintime"), QStringLiteral("开始时间"), 195);
  cxGrid1->addColumn(QStringLiteral("jb_endtime"), QStringLiteral("结束时间"), 195);
  // The amounts, shown first; the stored-value card, voucher, top-up and second-set columns
  // after them stay hidden.
  for (auto [f, c, shown] : {std::tuple{"jb_xjje", "现金", true}, {"jb_yhkje", "银行卡", true}, {"jb_thje", "退货金额", true},
                             {"jb_rkje", "入款金额", true}, {"jb_ckje", "出款金额", true}, {"jb_mlje", "抹零金额", true},
                             {"jb_wxje", "微信金额", true}, {"jb_zfbje", "支付宝金额", true}, {"jb_zlje", "找零金额", true},
                             {"jb_xsje", "销售金额", true}, {"jb_yjje", "应交金额", true}, {"jb_sjje", "实交金额", true},
                             {"jb_czkje", "储值卡", false}, {"jb_djqje", "代金券", false}, {"jb_xfje", "充值金额", false},
                             {"jb_xjje2", "现金2", false}, {"jb_yhkje2", "银行卡2", false}, {"jb_wxje2", "微信2", false},
                             {"jb_zfbje2", "支付宝2", false}, {"jb_zlje2", "找零2", false}}) {
    TGridColumn& col = cxGrid1->addColumn(QString::fromUtf8(f), QString::fromUtf8(c), 90);
    // Hidden columns get the same format and sum as the shown ones, so making one visible needs no
    // other change.
    col.setVisible(shown);
    FormatMoneyColumn(col);
    col.summary().setKind(SummaryKind::Sum);
    FormatMoneySummary(col.summary());
  }
  cxGrid1->addColumn(QStringLiteral("jb_note"), QStringLiteral("备注"), 160);
  // Column 0 is the operator name, which cannot be summed, so its footer cell carries the record
  // count.
  cxGrid1->column(0).summary().setKind(SummaryKind::Count);
  cxGrid1->column(0).summary().setPrefix(QStringLiteral("记录数："));
  cxGrid1->setFooterVisible(true);
  auto* v = new QVBoxLayout(this);
  v->addLayout(strip);
  v->addWidget(cxGrid1, 1);
  QObject::connect(btnSearch1, &QPushButton::clicked, this, [this] { TApplication::guarded([this] { btnSearch1Click(); }); });
  QObject::connect(btn_ChaKan, &QPushButton::clicked, this, [this] { TApplication::guarded([this] { btnChaKanClick(); }); });
  QObject::connect(btn_Export, &QPushButton::clicked, this, [this] { TApplication::guarded([this] { btnExportClick(); }); });
}

void TPosHandoverHistory::FormActivate() {
  const QDate today = QDate::currentDate();
  // From the first of the month to today: opened on 17 May, the range is 1 May to 17 May.
  tdate1->setDate(QDate(today.year(), today.month(), 1));
  tdate2->setDate(today);
  // The names are appended, so without clearing first a second activation would list every
  // operator twice.
  comAdmin->clear();
  comAdmin->addItems(PosHandoverOperators());
  // findText gives -1 when the name is not in the list; index 0 is then taken, which for an
  // administrator is the entry for all operators.
  const int own = comAdmin->findText(Session().CurOperatorName);
  comAdmin->setCurrentIndex(own >= 0 ? own : 0);
}

void TPosHandoverHistory::btnSearch1Click() {
  TQuery q;
  OpenPosHandovers(q, tdate1->dateText(), tdate2->dateText(), comAdmin->currentText());
  // The query is moved into the call and must not be used afterwards; the row count is therefore
  // asked of the grid.
  ShowQueryInGrid(cxGrid1, std::move(q));
  // Rows come in ascending id order, so the last row is the handover with the highest id.
  if (cxGrid1->rowCount() > 0) cxGrid1->setCurrentRow(cxGrid1->rowCount() - 1);
}

// The id has no grid column of its own; it is read by field name and is there because the query
// selects every column. An empty grid or no current row gives 0 before anything is printed.
qint64 TPosHandoverHistory::btnChaKanClick() {
  const int r = cxGrid1->currentRow();
  if (cxGrid1->rowCount() == 0 || r < 0) return 0;
  const qint64 id = cxGrid1->value(r, QStringLiteral("id")).toLongLong();
  PrintPosHandoverReceipt(id);
  return id;
}

void TPosHandoverHistory::btnExportClick() {
  if (cxGrid1->rowCount() > 0) ExportGrid(cxGrid1);
}
