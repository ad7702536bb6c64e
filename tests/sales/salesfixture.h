#pragma once
// A database with two goods in stock, a customer, a warehouse and a clerk, and an operator
// whose role holds every right; helpers that enter a sale the way the sales window does.
#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/postfixture.h"
#include "platform/dialogs.h"
#include "sales/salesdoc.h"
#include "sales/spxs.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

class SalesDb : public PostingDb {
public:
  SalesDb() {
    TSessionState& s = Session();
    s.CurOperatorName = QStringLiteral("amy");
    s.CurRoleSn = QStringLiteral("100001");
    s.AllowZeroStockOut = QStringLiteral("0");
    s.ApproveOnSave = QStringLiteral("0");
    s.GoodsIssueEnabled = QStringLiteral("0");
    s.DefaultTaxRate = QStringLiteral("0");
    s.PickedCustomerSn = QStringLiteral("K1");
    // Warehouse 100001 "主仓库" and staff 100001 come with the schema.
    addCustomer(QStringLiteral("K1"), QStringLiteral("甲公司"));
    ExecSql(QStringLiteral("update tzb_user set u_name='张三', u_xs=1, u_jy=0 where u_sn='100001'"));
    addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"), 5);
    addGoods(QStringLiteral("G2"), QStringLiteral("螺母"), 2);
    ExecSql(QStringLiteral("update tzb_goods set g_sj=10, g_lsj=12, g_sptm='6901', g_jy=0 where g_sn='G1'"));
    ExecSql(QStringLiteral("update tzb_goods set g_sj=3, g_lsj=4, g_sptm='6902', g_jy=0 where g_sn='G2'"));
    openingStock(QStringLiteral("G1"), QStringLiteral("100001"), QStringLiteral("2025-01-01"), 30, 5);
    openingStock(QStringLiteral("G2"), QStringLiteral("100001"), QStringLiteral("2025-01-01"), 5, 2);
  }

  // What the sales window needs besides: prices to be seen, a fresh date and the amount
  // received following the amount due, K1 as the default customer with a customer type,
  // and a cash account.
  void prepareWindow() {
    TSessionState& s = Session();
    s.CanSeeSalePrice = true;
    s.CanSeeCostPrice = true;
    s.DocDateDefault = QStringLiteral("0");
    s.SalesPaidDefault = QStringLiteral("0");
    ExecSql(QStringLiteral("update tzb_khxx set kh_default=0"));
    ExecSql(QStringLiteral("update tzb_khxx set kt_sn='1000', kh_default=1, kh_lxr='王经理', "
                           "kh_tele='0571-88886666' where kh_sn='K1'"));
  }

  static QString date() { return QStringLiteral("2025-01-10 09:30:00"); }

  // Scans a code as the operator would; returns the number the lines carry.
  QString scan(const QString& number, const QString& code, bool noDuplicates = false) {
    return ScanSalesBarcode(code, number, QStringLiteral("100001"), date(), noDuplicates).number;
  }

  // The entry tab as filled for the number with the due amount of its lines.
  static TSalesHeaderInput input(const QString& number) {
    TSalesHeaderInput in;
    in.number = number;
    in.customerText = QStringLiteral("甲公司");
    in.customerSn = QStringLiteral("K1");
    in.warehouseText = QStringLiteral("主仓库");
    in.warehouseSn = QStringLiteral("100001");
    in.clerkText = QStringLiteral("张三");
    in.clerkSn = QStringLiteral("100001");
    in.date = date();
    in.due = SalesDueOfNumber(number);
    in.paid = in.due;
    in.settleMode = 0;
    in.account = QStringLiteral("现金");
    return in;
  }

  // A pending sale of one G1 and one G2 scanned and saved under the number; false when
  // the save was refused.
  bool saveTwoLineSale(const QString& number) {
    scan(number, QStringLiteral("6901"));
    scan(number, QStringLiteral("6902"));
    return save(input(number)).saved;
  }

  // Saves with the confirmation answered Yes.
  static TSaveResult save(const TSalesHeaderInput& in) {
    DialogScript d;
    d.answer(MsgResult::Yes);
    return SaveSalesDoc(in);
  }
};

// Scans the codes into the window's draft and saves it (the confirmation answered Yes);
// returns the number it was saved under.
inline QString SaveScanned(TF_Spxs& f, std::initializer_list<const char*> codes) {
  const QString no = f.shownNumber();
  for (const char* c : codes) f.tSptmEnter(QString::fromUtf8(c));
  DialogScript d;
  d.answer(MsgResult::Yes);
  f.btnOKClick();
  return no;
}

// The account panel and the handler picker button of an entry tab follow the focus: entering
// an amount shows the panel exactly when cash and bank accounts are kept, entering another
// field hides it, its "X" closes it; the handler button shows while the handler or the
// settlement combo has the focus.
template <class Window>
void ExpectEntryFocusAids() {
  auto focus = [](QWidget* w, QEvent::Type type) {
    QFocusEvent e(type, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &e);
  };
  const struct {
    const char* cashBank;
    bool shown;
  } cases[] = {{"", true}, {"1", true}, {"0", false}, {"False", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cashBank);
    Session().CashBankEnabled = c.cashBank;
    Window f;
    f.FormActivate();
    EXPECT_TRUE(f.RzPanel_Yhzh->isHidden());
    focus(f.tssje, QEvent::FocusIn);
    EXPECT_EQ(!f.RzPanel_Yhzh->isHidden(), c.shown);
    focus(f.tkh, QEvent::FocusIn);
    EXPECT_TRUE(f.RzPanel_Yhzh->isHidden());
  }
  Window f;
  f.FormActivate();
  focus(f.tyfje, QEvent::FocusIn);
  f.btnYhzhClose->click();
  EXPECT_TRUE(f.RzPanel_Yhzh->isHidden());
  for (QWidget* w : std::initializer_list<QWidget*>{f.comUser, f.comJsfs}) {
    focus(w, QEvent::FocusIn);
    EXPECT_FALSE(f.btnUser->isHidden());
    focus(w, QEvent::FocusOut);
    EXPECT_TRUE(f.btnUser->isHidden());
  }
}
