#pragma once
// "微信支付宝付款": collects a customer's WeChat or Alipay payment code for the sales
// document the opener handed over (PassedDocNo, the amount in AuxDialogMode, the opener's
// kind in ModiDateKind) and sends it to the payment gateway. The confirmed amount goes back
// through AuxDialogMode when the operator leaves with "退出(Esc)" and no payment is waiting.
#include <QDialog>
#include <functional>

#include "sales/paygw.h"

class QLineEdit;
class QPushButton;
class QTextEdit;
class TCurrencyEdit;

// A payment waits for a query from a reply that asked for one until the next pay request or
// a query that reports SUCCESS. The flag outlives the dialog.
bool PayWaitingForQuery();
void SetPayWaitingForQuery(bool on);

class TF_Wxfk : public QDialog {
public:
  // context builds the gateway context when a request is sent (the session's by default).
  explicit TF_Wxfk(QWidget* owner = nullptr, std::function<TPayContext()> context = {});

  void FormActivate();
  void btnFkClick();
  void btnFkcxClick();
  void btnCancelClick();
  // F5 pay, F6 query (while its button shows), Esc leave, Enter to the next field.
  bool handleKey(int key);

  QLineEdit* tsqm;
  QLineEdit* tddh;
  TCurrencyEdit* tzje;
  QPushButton* btnFk;
  QPushButton* btnCancel;
  QPushButton* btnFkcx;
  QTextEdit* rfk;

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  void send(bool pay);
  std::function<TPayContext()> context_;
};

void RegisterWxfk();
