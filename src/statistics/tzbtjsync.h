#pragma once
// "出库成本价同步" and "tzb差额核对": the two dialogs of "价格核对" in the summary window. Thin
// forms over tzbsync.h; each run is one transaction with a progress bar.
#include <QDialog>
#include <QStringList>
#include <functional>

#include "ledger/tzbsync.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class TDateEdit;
class TF_Tzbtj;
class TKeyedComboBox;

// What both dialogs are: a start date, the warehouse, whether the documents' own prices are
// rewritten, a note box, a progress bar and "确定(F5)" running the check (F5 too), the fields
// set afresh each time the dialog shows.
class TTzbtjSyncDialog : public QDialog {
public:
  virtual void FormActivate() = 0;
  virtual void btnSaveClick() = 0;

  TDateEdit* tdate1;
  TKeyedComboBox* comCk;
  QCheckBox* chkJg;
  QProgressBar* progress;
  QPushButton* btnSave;
  QPushButton* btnExit;

protected:
  TTzbtjSyncDialog(TF_Tzbtj* summary, const QString& name, const QString& caption, QWidget* owner);
  // The first row: the start date under dateCaption; a kind adds its own fields to it.
  QHBoxLayout* addStartRow(const QString& dateCaption);
  // The warehouse at the end of row, the rewrite box under it, between them the kind's own
  // widgets (afterRewrite), then the notes, the progress bar and the buttons.
  void addRest(QHBoxLayout* row, const std::function<void()>& afterRewrite, const QStringList& notes);
  // The pairs run with the progress bar; after a run that went through, refresh and the
  // dialog closes accepted.
  void runPairs(const QList<TCostSyncPair>& pairs, const QString& start, const std::function<void()>& refresh);
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

  TF_Tzbtj* summary_;
  QVBoxLayout* v_;
};

class TF_Tzbtj_Tb : public TTzbtjSyncDialog {
public:
  explicit TF_Tzbtj_Tb(TF_Tzbtj* summary, QWidget* owner = nullptr);

  void FormActivate() override;
  void btnSaveClick() override;
  // The rewrite of one goods item in one warehouse, inside the caller's run.
  int updateglist(const QString& goods, const QString& warehouse, const QString& flag, const QString& start);
};

class TF_Tzbtj_Cehd : public TTzbtjSyncDialog {
public:
  explicit TF_Tzbtj_Cehd(TF_Tzbtj* summary, QWidget* owner = nullptr);

  void FormActivate() override;
  void btnSaveClick() override;

  QComboBox* comFw;  // "当前选中的商品" / "所有商品"
  QLineEdit* tmsg;
};

// Runs the pairs as one transaction with the dialog's progress bar; a failure is reported as
// rolled back. True when the run went through.
bool RunCostSyncReported(const QList<TCostSyncPair>& pairs, bool rewriteLines, const QString& start,
                         QProgressBar* progress);
