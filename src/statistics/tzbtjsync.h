#pragma once
// "出库成本价同步" and "tzb差额核对": the two dialogs of "价格核对" in the summary window. Thin
// forms over tzbsync.h; each run is one transaction with a progress bar.
#include <QDialog>

#include "statistics/tzbsync.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TDateEdit;
class TF_Tzbtj;
class TKeyedComboBox;

class TF_Tzbtj_Tb : public QDialog {
public:
  explicit TF_Tzbtj_Tb(TF_Tzbtj* summary, QWidget* owner = nullptr);

  void FormActivate();
  void btnSaveClick();
  // The rewrite of one goods item in one warehouse, inside the caller's run.
  int updateglist(const QString& goods, const QString& warehouse, const QString& flag, const QString& start);

  TDateEdit* tdate1;
  TKeyedComboBox* comCk;
  QCheckBox* chkJg;
  QProgressBar* progress;
  QPushButton* btnSave;
  QPushButton* btnExit;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  TF_Tzbtj* summary_;
};

class TF_Tzbtj_Cehd : public QDialog {
public:
  explicit TF_Tzbtj_Cehd(TF_Tzbtj* summary, QWidget* owner = nullptr);

  void FormActivate();
  void btnSaveClick();

  TDateEdit* tdate1;
  QComboBox* comFw;  // "当前选中的商品" / "所有商品"
  TKeyedComboBox* comCk;
  QCheckBox* chkJg;
  QLineEdit* tmsg;
  QProgressBar* progress;
  QPushButton* btnSave;
  QPushButton* btnExit;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  TF_Tzbtj* summary_;
};

// Runs the pairs as one transaction with the dialog's progress bar; a failure is reported as
// rolled back. True when the run went through.
bool RunCostSyncReported(const QList<TCostSyncPair>& pairs, bool rewriteLines, const QString& start,
                         QProgressBar* progress);
