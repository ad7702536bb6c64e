// The widgets every scheduling window shares.
#include "document/scheduleforms.h"

#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "forms/datemenu.h"
#include "forms/formhost.h"
#include "platform/datagrid.h"
#include "platform/dialogs.h"
#include "platform/modal.h"
#include "platform/widgets.h"

// For item 5 the range is stretched to the last day of the current month: on the 10th of a 30-day
// month it ends on the 30th. The start stays as QueryDateMenuRange gave it.
QPair<QDate, QDate> ScheduleDateRange(int item, const QDate& today) {
  QPair<QDate, QDate> r = QueryDateMenuRange(item, today);
  if (item == 5) r.second = QDate(today.year(), today.month(), today.daysInMonth());
  return r;
}

// ---------------------------------------------------------------- note dialog

TScheduleNoteDialog::TScheduleNoteDialog(const TScheduleKind& kind, const TScheduleNoteShown& shown, QWidget* owner)
    : QDialog(owner), kind_(kind), shown_(shown) {
  setWindowTitle(QStringLiteral("设置排单-备注"));
  ApplyFormFont(this);
  auto* v = new QVBoxLayout(this);
  auto* number = new QLabel(QStringLiteral("单据号：") + shown.number);
  // Shows the number literally, where a label would otherwise try to detect markup in it.
  number->setTextFormat(Qt::PlainText);
  v->addWidget(number);
  QList<QPair<QString, QWidget*>> rows;
  // Both fields exist only for kinds with a manufacturing number and otherwise stay null, which
  // the length loop below and btnOKClick check for.
  if (!kind.orderNoCol.isEmpty()) {
    tfdmc = new QLineEdit(shown.orderNo);
    tddbh = new QLineEdit(shown.orderCode);
    rows << qMakePair(QStringLiteral("制造单号"), static_cast<QWidget*>(tfdmc))
         << qMakePair(QStringLiteral("订单编号"), static_cast<QWidget*>(tddbh));
  }
  tnote = new QLineEdit(shown.note);
  for (QLineEdit* e : {tfdmc, tddbh, tnote})
    if (e) e->setMaxLength(32);
  // A missing or unreadable due date starts as today, and OK stores that date even if the user
  // never touched it.
  const QDate d = QDate::fromString(shown.due.left(10), QStringLiteral("yyyy-MM-dd"));
  tdate1 = new TDateEdit(d.isValid() ? d : QDate::currentDate());
  rows << qMakePair(QStringLiteral("备注："), static_cast<QWidget*>(tnote))
       << qMakePair(kind.dueCaption, static_cast<QWidget*>(tdate1));
  for (const auto& [caption, w] : rows) {
    auto* h = new QHBoxLayout;
    auto* l = new QLabel(caption);
    l->setMinimumWidth(70);
    h->addWidget(l);
    h->addWidget(w, 1);
    v->addLayout(h);
  }
  v->addWidget(new QLabel(kind.dueHint));
  auto* btns = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("确定(F5)"));
  auto* cancel = new QPushButton(QStringLiteral("退出(Esc)"));
  btns->addStretch();
  btns->addWidget(ok);
  btns->addWidget(cancel);
  v->addLayout(btns);
  connect(ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TScheduleNoteDialog::btnOKClick() {
  TScheduleNote n;
  n.number = shown_.number;
  n.lineId = shown_.lineId;
  // The old number comes from what was shown at opening, not from the edit field, since
  // SetScheduleNote looks up the followers by it.
  n.oldOrderNo = shown_.orderNo;
  n.orderNo = tfdmc ? tfdmc->text() : QString();
  n.orderCode = tddbh ? tddbh->text() : QString();
  n.note = tnote->text();
  n.dueDate = tdate1->dateText();
  // Comes before accept, so an exception from the write leaves the dialog unaccepted and the
  // caller doesn't reload.
  SetScheduleNote(kind_, n);
  accept();
}

// Other keys go on to QDialog, which is what makes Esc close the dialog.
void TScheduleNoteDialog::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F5) {
    btnOKClick();
    return;
  }
  QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- commands

namespace schedule_forms_detail {
const QString kAskTakeOff =
    QStringLiteral("您的操作将取消该单据的排单，可以在历史排单\r\n\r\n中恢复被误取消的排单！确定取消吗？");
const QString kAskCloseLine =
    QStringLiteral("您的操作将取消该商品的排单，即该商品的\r\n\r\n销售业务已结束！确定取消吗？");
}  // namespace schedule_forms_detail

TScheduleCommands::TScheduleCommands(const TScheduleKind& kind, QWidget* owner, TDataGrid* open, TDataGrid* history)
    : kind_(kind), owner_(owner), open_(open), history_(history) {}

// Commands pass true so that a refusal is explained; fillPopup passes false so that merely opening
// the menu raises no message. This only spares the user a failed attempt, as the write asks for
// the right again.
bool TScheduleCommands::mayEdit(bool say) const {
  if (ScheduleMayEdit(kind_)) return true;
  if (say && !kind_.noRightText.isEmpty()) ShowInfo(kind_.noRightText);
  return false;
}

// Looks by document number because row positions change with a reload. It stops at the document's
// first line, and if the document is no longer listed the current row stays as it is.
void TScheduleCommands::seek(const QString& number) {
  for (int r = 0; r < open_->rowCount(); ++r)
    if (open_->value(r, QStringLiteral("gl_djh")).toString() == number) {
      open_->setCurrentRow(r);
      return;
    }
}

void TScheduleCommands::move(bool up) {
  const int row = open_->currentRow();
  if (row < 0 || !mayEdit(true)) return;
  // Read before the reload, after which the row index may point to another document.
  const QString number = open_->value(row, QStringLiteral("gl_djh")).toString();
  if (!MoveSchedule(kind_, open_->value(row, QStringLiteral("plan_id")).toLongLong(), up)) return;
  if (reloadOpen) reloadOpen();
  seek(number);
}

// The plan_up and plan_down cells act as buttons; clicks in other columns are ignored. The clicked
// row is made current first because move works on the current row.
void TScheduleCommands::cellClicked(int row, const QString& field) {
  const bool up = field.compare(QLatin1String("plan_up"), Qt::CaseInsensitive) == 0;
  if (!up && field.compare(QLatin1String("plan_down"), Qt::CaseInsensitive) != 0) return;
  open_->setCurrentRow(row);
  move(up);
}

void TScheduleCommands::note() {
  const int row = open_->currentRow();
  if (row < 0 || !mayEdit(true) || !makeNoteDialog) return;
  TScheduleNoteShown shown;
  shown.number = open_->value(row, QStringLiteral("gl_djh")).toString();
  shown.lineId = open_->value(row, QStringLiteral("id")).toLongLong();
  // The values are read from the grid, so a kind that names these columns must also select them in
  // its own list columns.
  if (!kind_.orderNoCol.isEmpty()) shown.orderNo = open_->value(row, kind_.orderNoCol).toString();
  if (!kind_.orderCodeCol.isEmpty()) shown.orderCode = open_->value(row, kind_.orderCodeCol).toString();
  shown.note = open_->value(row, QStringLiteral("plan_note")).toString();
  shown.due = open_->value(row, kind_.dueDate).toString();
  // Takes ownership of the dialog the hook made, so it is deleted on every way out, cancelling
  // included.
  std::unique_ptr<TScheduleNoteDialog> dlg(makeNoteDialog(shown));
  if (RunModal(dlg.get()) != QDialog::Accepted) return;
  if (reloadOpen) reloadOpen();
  seek(shown.number);
}

void TScheduleCommands::takeOff() {
  const int row = open_->currentRow();
  // The right is checked before the question, so nobody confirms something that is then refused.
  if (row < 0 || !mayEdit(true) || !AskYesNo(schedule_forms_detail::kAskTakeOff)) return;
  TakeScheduleOff(kind_, open_->value(row, QStringLiteral("plan_id")).toLongLong());
  if (reloadOpen) reloadOpen();
}

void TScheduleCommands::closeLine() {
  const int row = open_->currentRow();
  if (row < 0 || kind_.closedFlag.isEmpty() || !mayEdit(true) || !AskYesNo(schedule_forms_detail::kAskCloseLine))
    return;
  // Passes the line's id, while takeOff passes plan_id: here the document's other lines stay on
  // the list.
  CloseScheduleLine(kind_, open_->value(row, QStringLiteral("id")).toLongLong());
  if (reloadOpen) reloadOpen();
}

void TScheduleCommands::reopen() {
  const int row = history_->currentRow();
  if (row < 0) return;
  // Summary rows are grouped over documents and carry no plan_id, so there is nothing to reopen
  // from them. An unset hook counts as showing lines.
  if (historyShowsLines && !historyShowsLines()) {
    if (!kind_.reopenOnlyLines.isEmpty()) ShowInfo(kind_.reopenOnlyLines);
    return;
  }
  // A kind that doesn't ask here is still checked for the right inside the write.
  if (kind_.reopenNeedsRight && !mayEdit(true)) return;
  if (!AskYesNo(kind_.askReopen)) return;
  ReopenSchedule(kind_, history_->value(row, QStringLiteral("plan_id")).toLongLong());
  if (reloadHistory) reloadHistory();
}

// The menu stays empty when there is no row to act on or no edit right. The actions capture this
// object, so it must still exist when one of them is triggered.
void TScheduleCommands::fillPopup(QMenu& menu) {
  if (open_->rowCount() == 0 || !mayEdit(false)) return;
  menu.addAction(QStringLiteral("单据上移(&W)"), owner_, [this] { move(true); });
  menu.addAction(QStringLiteral("单据下移(&X)"), owner_, [this] { move(false); });
  menu.addAction(QStringLiteral("修改备注(&Y)"), owner_, [this] { note(); });
  menu.addAction(QStringLiteral("取消排单(&Z)"), owner_, [this] { takeOff(); });
}
