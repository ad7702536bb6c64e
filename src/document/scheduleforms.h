#pragma once
// The widgets every scheduling window shares: the note dialog "设置排单-备注" and the commands
// on the open list and the history (moves, the note, taking a document off, closing a line,
// reopening), each checking the edit right when it runs. The work is document/schedule.h's.
#include <QDate>
#include <QDialog>
#include <QPair>
#include <functional>
#include <memory>

#include "document/schedule.h"

class QLineEdit;
class QMenu;
class TDataGrid;
class TDateEdit;

// The date presets of the scheduling pages: as everywhere, except that "本月(&Y)" runs to the
// month's last day.
QPair<QDate, QDate> ScheduleDateRange(int item, const QDate& today);

// What the note dialog shows of the current row.
struct TScheduleNoteShown {
  QString number;
  qint64 lineId = 0;
  QString orderNo, orderCode;  // only for kinds with a manufacturing number
  QString note;
  QString due;                 // the line's due date; empty: today is proposed
};

class TScheduleNoteDialog : public QDialog {
public:
  TScheduleNoteDialog(const TScheduleKind& kind, const TScheduleNoteShown& shown, QWidget* owner = nullptr);
  void btnOKClick();
  QLineEdit* tfdmc = nullptr;  // "制造单号", with the kind's manufacturing number
  QLineEdit* tddbh = nullptr;  // "订单编号", with it too
  QLineEdit* tnote;
  TDateEdit* tdate1;

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  const TScheduleKind& kind_;
  TScheduleNoteShown shown_;
};

class TScheduleCommands {
public:
  // The grids' rows carry plan_id (the scheduling row), id (the line), gl_djh and the due date.
  TScheduleCommands(const TScheduleKind& kind, QWidget* owner, TDataGrid* open, TDataGrid* history);
  std::function<void()> reloadOpen, reloadHistory;
  std::function<bool()> historyShowsLines;
  // The window's own note dialog on the current open row.
  std::function<TScheduleNoteDialog*(const TScheduleNoteShown&)> makeNoteDialog;

  bool mayEdit(bool say) const;
  void move(bool up);
  void cellClicked(int row, const QString& field);  // the "上移" and "下移" columns move
  void note();
  void takeOff();    // "取消排序"
  void closeLine();  // "取消商品"
  void reopen();     // "恢复排单"
  void fillPopup(QMenu& menu);  // the open list's right-click menu

private:
  void seek(const QString& number);
  const TScheduleKind& kind_;
  QWidget* owner_;
  TDataGrid *open_, *history_;
};
