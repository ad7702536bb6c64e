// The settlement dialog TF_Nzjs ("数据结算").
#include "shell/settleform.h"

#include "base/gridquery.h"

#include "base/datamodule.h"
#include "base/formats.h"
#include "base/session.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/widgets.h"
#include "platform/xlsxexport.h"
#include "forms/formhost.h"
#include "shell/settle.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_Nzjs::TF_Nzjs(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("数据结算"));
  resize(820, 560);
  // A QPushButton inside a QDialog is auto-default unless told otherwise, so Enter in the date
  // field could press one of these, and the first starts the settlement. The loop below turns that
  // off for all four.
  btnOK = MakeButton(QStringLiteral("确定结算"), this);
  btnDel = MakeButton(QStringLiteral("删除"), this);
  btnExport = MakeButton(QStringLiteral("导出"), this);
  btnExit = MakeButton(QStringLiteral("退出"), this);
  for (QPushButton* b : {btnOK, btnDel, btnExport, btnExit}) b->setAutoDefault(false);
  dtp = new TDateEdit(this);
  dtp->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  chkBackup = new QCheckBox(QStringLiteral("结算时备份数据库"), this);
  chkBackup->setChecked(true);
  lWarn = new QLabel(this);
  lWarn->setStyleSheet(QStringLiteral("color:red;"));
  grid = new TDataGrid(this);
  // The count in this footer cell carries the prefix set on the next statement, so five loaded
  // rows read "记录数：5".
  grid->addColumn(QStringLiteral("nj_jsrq"), QStringLiteral("结算日期"), 90).summary().setKind(SummaryKind::Count);
  grid->columnByField(QStringLiteral("nj_jsrq"))->summary().setPrefix(QStringLiteral("记录数："));
  grid->addColumn(QStringLiteral("nj_year"), QStringLiteral("年份"), 90);
  grid->addColumn(QStringLiteral("nj_xm"), QStringLiteral("结算项目"), 160);
  grid->addColumn(QStringLiteral("nj_ds"), QStringLiteral("单据数"), 80).summary().setKind(SummaryKind::Sum);
  grid->addColumn(QStringLiteral("nj_sl"), QStringLiteral("数量"), 100).summary().setKind(SummaryKind::Sum);
  grid->addColumn(QStringLiteral("nj_je"), QStringLiteral("金额"), 110).summary().setKind(SummaryKind::Sum);
  grid->setFooterVisible(true);

  auto* bar = new QHBoxLayout;
  for (QPushButton* b : {btnOK, btnDel, btnExport, btnExit}) bar->addWidget(b);
  bar->addStretch();
  auto* notes = new QVBoxLayout;
  notes->addWidget(new QLabel(QStringLiteral("数据结算前一定要备份数据库。结算日期(含)及之前的数据将被删除。"), this));
  notes->addWidget(new QLabel(QStringLiteral("提示：结算时需要较长时间，请耐心等待。"), this));
  notes->addWidget(new QLabel(QStringLiteral("注：库存盘点项的数量为盘点数量，金额为库存数量。"), this));
  auto* dateRow = new QHBoxLayout;
  dateRow->addWidget(new QLabel(QStringLiteral("结算日期："), this));
  dateRow->addWidget(dtp);
  dateRow->addWidget(chkBackup);
  dateRow->addWidget(new QLabel(QStringLiteral("提示："), this));
  dateRow->addWidget(lWarn);
  dateRow->addStretch();
  auto* lay = new QVBoxLayout(this);
  lay->addLayout(bar);
  lay->addLayout(notes);
  lay->addLayout(dateRow);
  lay->addWidget(grid, 1);

  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
  connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
  connect(btnExit, &QPushButton::clicked, this, [this] { btnExitClick(); });
  connect(dtp, &QDateEdit::dateChanged, this, [this] { dtpChange(); });
  // FormShow runs last because it looks up grid columns by field name and writes to dtp and lWarn,
  // which must all exist by then. The dialog is therefore filled before it is first shown.
  FormShow();
  FitWindowToScreen(this);
}

void TF_Nzjs::FormShow() {
  ApplyFormFont(this);
  btnOK->setEnabled(true);
  // A run in May 2025 looks back to May 2024 and so proposes 2024-12-31. setDate emits dateChanged
  // only when the date really changes, hence the direct dtpChange() call that fills the red note
  // in either case.
  dtp->setDate(DefaultSettlementDate(QDate::currentDate()));
  dtpChange();
  const TSessionState& s = Session();
  DisplayDecimals d;
  d.MoneyDecimals = s.MoneyDecimals;
  d.QtyDecimals = s.QtyDecimals;
  // TotalsDecimals is text and may be empty; the totals then follow the money columns, so
  // MoneyDecimals 2 gives "2".
  d.TotalsDecimals = s.TotalsDecimals.isEmpty() ? QString::number(s.MoneyDecimals) : s.TotalsDecimals;
  d.CurrencySymbol = s.CurrencySymbol;
  FormatMoneyColumn(*grid->columnByField(QStringLiteral("nj_je")), d);
  FormatMoneySummary(grid->columnByField(QStringLiteral("nj_je"))->summary(), d);
  FormatQtyColumn(*grid->columnByField(QStringLiteral("nj_sl")), d);
  FormatQtySummary(grid->columnByField(QStringLiteral("nj_sl"))->summary(), d);
  LoadList();
}

// Rereads the whole of tzb_nj after each change. The newest year comes first and ids rise within a
// year: ids 5 (2023), 9 and 7 (both 2024) show as 7, 9, 5. The id has no column of its own but
// must stay in the select, because btnDelClick reads it from the grid row.
void TF_Nzjs::LoadList() {
  TQuery q;
  OpenQuery(q, QStringLiteral("select id,nj_jsrq,nj_year,nj_xm,nj_ds,nj_sl,nj_je from tzb_nj order by nj_year desc, id"));
  ShowQueryInGrid(grid, q);
}

void TF_Nzjs::dtpChange() { lWarn->setText(SettlementWarningText(dtp->date())); }

// The button stays disabled while the questions and the settlement run, so a second click cannot
// start another one.
void TF_Nzjs::btnOKClick() {
  btnOK->setEnabled(false);
  try {
    // The result is not needed: whether the run finished, was declined or threw, the list is
    // reloaded below and shows what tzb_nj now holds.
    SettleWithQuestions(dtp->date(), chkBackup->isChecked());
  } catch (const std::exception& e) {
    // The settlement is one transaction: after an error the books are as they were.
    ShowMessage(QStringLiteral("数据结算失败，数据未作任何改变。\r\n\r\n") + ExceptionText(e), kCaptionInfo,
                MsgButtons::Ok, MsgIcon::Warning);
  }
  LoadList();
  btnOK->setEnabled(true);
}

// Removes one summary row only; the documents deleted by that settlement do not come back.
// SettlementAlreadyDone looks in the same table, so a run whose rows are all gone no longer counts
// there.
void TF_Nzjs::btnDelClick() {
  const int row = grid->currentRow();
  // With an empty grid or no current row there is no id to delete, so the question is not even
  // asked.
  if (grid->rowCount() == 0 || row < 0) return;
  if (!AskDestructive(QStringLiteral("您确定要删除当前选中的数据吗？"))) return;
  ExecSql(QStringLiteral("delete from tzb_nj where id=?"), {grid->value(row, QStringLiteral("id"))});
  LoadList();
}

// Writes out the grid as last loaded, without a new query. An empty path means no file was chosen
// and ends the export silently; a failed export is reported and leaves the dialog open.
void TF_Nzjs::btnExportClick() {
  const QString path = ChooseXlsxFile();
  if (path.isEmpty()) return;
  try {
    ExportGridToXlsx(*grid, path);
  } catch (const std::exception& e) {
    ShowMessage(ExceptionText(e), kCaptionInfo, MsgButtons::Ok, MsgIcon::Warning);
  }
}

// Closing undoes nothing, since a finished settlement or a deleted row is already in the database.
void TF_Nzjs::btnExitClick() { reject(); }

// Returns true when the key has been dealt with; keyPressEvent hands every other key on to
// QDialog.
bool TF_Nzjs::FormKeyDown(int key) {
  if (key == Qt::Key_Escape) {
    reject();
    return true;
  }
  return false;
}

void TF_Nzjs::keyPressEvent(QKeyEvent* e) {
  if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}
