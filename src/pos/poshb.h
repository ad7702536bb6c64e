#pragma once
// The shift handover window "交班小票": the cashier's figures since the shift's start, the
// amount to hand over and the amount handed over; F3 counts again, F5 saves the handover
// (the session's CallerModule then says "1") and prints its receipt when F4 ticked the box,
// Esc leaves. A second page lists earlier handovers (F2) and prints their receipts again.
#include <QDialog>

#include "ledger/poshandover.h"

class QCheckBox;
class QLabel;
class QTabWidget;
class TPosHandoverHistory;
class QLineEdit;
class QPushButton;

class TF_Posxs_Hb : public QDialog {
public:
  explicit TF_Posxs_Hb(QWidget* owner = nullptr);
  // The shift's start as the cashier screen knows it (yyyy-MM-dd HH:mm:ss).
  void setStart(const QString& start);
  void FormActivate();
  void btnJbtjClick();
  // Saves after the question; true when saved.
  bool btnOKClick();
  bool FormKeyDown(int key);
  // The end of the handover saved here ("" when none was): the next shift starts after it.
  QString savedEnd() const { return savedEnd_; }

  QLabel* aname;
  QLineEdit* tsdate;
  QLineEdit* tstime;
  QLineEdit* tedate;
  QLineEdit* tetime;
  QLabel *xj, *yhk, *wx, *zfb, *xsje, *thje, *rkje, *ckje, *mlje, *zlje, *yjje;
  QLineEdit* tsjje;
  QLineEdit* tnote;
  QPushButton* btnJbtj;
  QCheckBox* chkPrin;
  QPushButton* btnOK;
  QPushButton* btnExit;
  QTabWidget* cxPageControl;
  TPosHandoverHistory* history;

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  QString start() const;
  QString end() const;
  TPosShiftFigures figures_;
  QString savedEnd_;
};
