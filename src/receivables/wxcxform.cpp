// TF_Wxcx "微信支付宝业务查询".
#include "receivables/wxcxform.h"

#include "base/datamodule.h"
#include "document/docmenus.h"
#include "document/docwidgets.h"
#include "forms/formhost.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/report.h"
#include "platform/widgets.h"
#include "print/printdoc.h"
#include "print/printvars.h"
#include "receivables/wxcxlogic.h"

#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace wxcx_detail {
QDate monthStartWx() { return QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1); }
}  // namespace wxcx_detail

using namespace wxcx_detail;

TF_Wxcx::TF_Wxcx(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("F_Wxcx"));
  setWindowTitle(QStringLiteral("微信支付宝业务查询"));
  resize(1100, 600);
  auto* v = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  v->addLayout(top);
  tdate11 = new TDateEdit(monthStartWx());
  tdate12 = new TDateEdit(QDate::currentDate());
  tKey1 = new QLineEdit;
  tKey1->setMinimumWidth(130);
  comZffs = new QComboBox;
  // The order of these items must stay that of ScanPayKind (All, WeChat, Alipay), since
  // btnSearch1Click casts the index straight to the enum: index 2 becomes Alipay.
  comZffs->addItems({QStringLiteral("全部"), QStringLiteral("微信支付"), QStringLiteral("支付宝支付")});
  top->addWidget(new QLabel(QStringLiteral("查询日期：")));
  top->addWidget(tdate11);
  top->addWidget(new QLabel(QStringLiteral("至")));
  top->addWidget(tdate12);
  // The callback searches with whatever the two date editors hold when it runs. It may name the
  // grid, which is created further down, because it is only stored here.
  top->addWidget(MakeDateMenuButton(this, tdate11, tdate12, [this] { btnSearch1Click(); }, QueryDateMenuRange));
  top->addWidget(new QLabel(QStringLiteral("单号/操作员：")));
  top->addWidget(tKey1);
  top->addWidget(new QLabel(QStringLiteral("支付方式：")));
  top->addWidget(comZffs);
  top->addStretch();
  auto* search = new QPushButton(QStringLiteral("查询(F2)"));
  auto* dele = new QPushButton(QStringLiteral("删除"));
  auto* prin = new QPushButton(QStringLiteral("打印"));
  auto* exp = new QPushButton(QStringLiteral("导出"));
  auto* exit = new QPushButton(QStringLiteral("退出"));
  for (QPushButton* b : {search, dele, prin, exp, exit}) top->addWidget(b);
  grid = new TDataGrid(this);
  v->addWidget(grid, 1);
  // The names are fields of the query from ScanPayRecordsSql; xsje is computed there from
  // total_fee. The record's id has no column here but comes with the rows through "w.*", and
  // btn_DeleClick depends on it.
  SetupGridColumns(grid, {{"gl_djh", "单据号", 120},
                          {"xsje", "交易额", 80, ColumnKind::Money, false, true},
                          {"trade_type", "交易类型", 145},
                          {"wx_flag", "业务类型", 60},
                          {"wx_time", "时间", 140},
                          {"a_name", "操作员", 70},
                          {"mch_create_ip", "操作员IP", 100},
                          {"err_msg", "提示信息", 100},
                          {"auth_code", "授权码", 150},
                          {"transaction_id", "机器订单号", 170},
                          {"out_transaction_id", "第三方订单号", 170}});
  ShowRowCountFooter(grid, QStringLiteral("gl_djh"));
  connect(search, &QPushButton::clicked, this, [this] { btnSearch1Click(); });
  connect(dele, &QPushButton::clicked, this, [this] { btn_DeleClick(); });
  connect(prin, &QPushButton::clicked, this, [this] { btn_PrinClick(); });
  connect(exp, &QPushButton::clicked, this, [this] { ExportShownList(grid); });
  connect(exit, &QPushButton::clicked, this, [this] { reject(); });
}

// Each show event runs FormActivate after the base class has handled it, so the window comes up
// with a fresh list.
void TF_Wxcx::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// Puts the dates back to the current month up to today and the kind back to all, then searches.
// The key in tKey1 is not reset, so a text typed earlier still narrows the list.
void TF_Wxcx::FormActivate() {
  ApplyFormFont(this);
  tdate11->setDate(monthStartWx());
  tdate12->setDate(QDate::currentDate());
  comZffs->setCurrentIndex(0);
  btnSearch1Click();
}

// Turns the filter fields into one statement and refills the grid. A combo box without a selection
// reports -1, which qMax turns into 0, that is All. CurrentRowId is evaluated before FillGrid
// starts, so it still names the row selected in the old list.
void TF_Wxcx::btnSearch1Click() {
  TScanPayFilter f;
  f.from = tdate11->dateText();
  f.to = tdate12->dateText();
  f.key = tKey1->text();
  f.kind = static_cast<ScanPayKind>(qMax(0, comZffs->currentIndex()));
  const TScanPaySql s = ScanPayRecordsSql(f);
  TQuery q;
  OpenQuery(q, s.sql, s.params);
  FillGrid(grid, std::move(q), CurrentRowId(grid));
}

// The right is asked first so that an operator without it never sees the question.
// DeleteScanPayRecord asks again when writing and may still refuse; its message is then shown. The
// list is read again in both cases, so it shows what the table holds now.
void TF_Wxcx::btn_DeleClick() {
  const int row = grid->currentRow();
  if (row < 0) return;
  const QString refusal = ScanPayDeleteRefusal();
  if (!refusal.isEmpty()) return ShowInfo(refusal);
  if (!AskYesNo(QStringLiteral("您确定要删除该信息吗！"))) return;
  if (const QString r = DeleteScanPayRecord(grid->value(row, QStringLiteral("id")).toLongLong()); !r.isEmpty())
    ShowInfo(r);
  btnSearch1Click();
}

// An empty list prints nothing. The variables and the dataset are set before ShowReport, and the
// dataset name must match the one used in the template. A failure in any step, loading the
// template included, ends in a message instead of leaving the handler as an exception.
void TF_Wxcx::btn_PrinClick() {
  if (grid->rowCount() == 0) return;
  try {
    TReport report;
    LoadReportTemplate(report, QStringLiteral("wxzfbfkxx"));
    TPrintVars vars;
    SetCompanyPrintVars(vars, true);
    ApplyPrintVars(report, vars);
    report.setVariable(QStringLiteral("date1"), tdate11->dateText());
    report.setVariable(QStringLiteral("date2"), tdate12->dateText());
    report.setVariable(QStringLiteral("prnTime"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    report.setDataset(QStringLiteral("wxzfbfkxx"), grid->fields(), ListRowsForPrint(grid));
    ShowReport(report, this);
  } catch (const std::exception& e) {
    ShowInfo(ExceptionText(e));
  }
}

// F2 is taken here and goes no further; other keys keep the behaviour of QDialog, where Esc
// rejects the window.
void TF_Wxcx::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F2) return btnSearch1Click();
  QDialog::keyPressEvent(e);
}

void RegisterScanPayRecordForms() {
  RegisterForm(QStringLiteral("TF_Wxcx"), [](QWidget* o) -> QDialog* { return new TF_Wxcx(o); });
}
