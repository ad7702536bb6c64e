#include "receivables/settlelogic.h"

#include "base/datamodule.h"
#include "ledger/approval.h"
#include "base/figures.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/textutil.h"
#include "ledger/paymentpost.h"
#include "ledger/postingutil.h"
#include "receivables/regslogic.h"

namespace {

// Settling a document is a collection (wlzk 2) or a payment (wlzk 5), asked of the account as it
// stands now, inside the write.
void RefuseSettleRight(bool customer) {
  RefuseWithoutRight(QStringLiteral("wlzk"), customer ? 2 : 5,
                     customer ? QStringLiteral("您没有权限进行收款登记！") : QStringLiteral("您没有权限进行付款登记！"));
}

// Where a document's header lives and how its columns are named.
struct HeaderTable {
  QString table, key, prefix;  // prefix of the amount and note columns: "ls_", "th_", "j_"
  QString partnerKey;
  bool isReturn = false;
  bool valid = false;
};

HeaderTable headerOf(const QString& side, const QString& docNo) {
  const QString p = docNo.left(2).toUpper();
  HeaderTable h;
  if (side == QLatin1String("kh")) {
    h.partnerKey = QStringLiteral("kh_sn");
    if (p == QLatin1String("XT")) h = {QStringLiteral("tzb_xsthd"), QStringLiteral("gl_djh"), QStringLiteral("th_"), h.partnerKey, true, true};
    else if (p == QLatin1String("XS")) h = {QStringLiteral("tzb_lsxsd"), QStringLiteral("gl_djh"), QStringLiteral("ls_"), h.partnerKey, false, true};
  } else {
    h.partnerKey = QStringLiteral("ghs_sn");
    if (p == QLatin1String("CT")) h = {QStringLiteral("tzb_thd"), QStringLiteral("gl_djh"), QStringLiteral("th_"), h.partnerKey, true, true};
    else if (p == QLatin1String("CJ")) h = {QStringLiteral("tzb_jhd"), QStringLiteral("j_sn"), QStringLiteral("j_"), h.partnerKey, false, true};
  }
  return h;
}

}  // namespace

TSettleDoc LoadSettleDoc(const QString& side, const QString& docNo) {
  TSettleDoc d;
  d.docNo = docNo;
  const HeaderTable h = headerOf(side, docNo);
  if (!h.valid) return d;
  const bool customer = side == QLatin1String("kh");
  const QString c = h.prefix;
  TQuery q;
  OpenQuery(q,
            QStringLiteral("select h.%1 as partner_sn, h.%2yfje as due, h.%2sfje as paid, h.%2hkje as settled, "
                           "%3 as discount, h.%2kmmc as account, "
                           "(select p.%4 from %5 p where p.%1=h.%1 order by p.id limit 1) as partner_name, "
                           "(select u.u_name from tzb_user u where u.u_sn=h.u_sn order by u.id limit 1) as clerk_name "
                           "from %6 h where h.%7=? order by h.id limit 1")
                .arg(h.partnerKey, c, h.isReturn ? QStringLiteral("0") : QStringLiteral("h.") + c + QStringLiteral("yhje"),
                     customer ? QStringLiteral("kh_name") : QStringLiteral("ghs_name"),
                     customer ? QStringLiteral("tzb_khxx") : QStringLiteral("tzb_ghsxx"), h.table, h.key),
            {docNo});
  if (q.eof()) return d;
  d.found = true;
  d.isReturn = h.isReturn;
  d.partnerSn = q.text(QStringLiteral("partner_sn"));
  d.partnerName = q.text(QStringLiteral("partner_name"));
  d.clerkName = q.text(QStringLiteral("clerk_name"));
  d.account = q.text(QStringLiteral("account"));
  d.due = q.num(QStringLiteral("due"));
  d.paid = q.num(QStringLiteral("paid"));
  d.settled = q.num(QStringLiteral("settled"));
  d.discount = q.num(QStringLiteral("discount"));
  return d;
}

void MoveSettledAmount(const QString& side, const QString& docNo, double delta, bool stopAtZero) {
  RequireRealFigure(delta, side == QLatin1String("kh") ? QStringLiteral("收款金额") : QStringLiteral("付款金额"));
  const HeaderTable h = headerOf(side, docNo);
  if (!h.valid) return;
  // A sale or receipt stays at 0 or above, a return (whose amounts are negative) at 0 or below.
  const QString moved = QStringLiteral("coalesce(%1hkje,0)+?").arg(h.prefix);
  const QString value = !stopAtZero ? moved : QStringLiteral("%1(0, %2)").arg(h.isReturn ? QStringLiteral("min") : QStringLiteral("max"), moved);
  ExecSql(QStringLiteral("update %1 set %2hkje=%3 where %4=?").arg(h.table, h.prefix, value, h.key), {delta, docNo});
}

double OutstandingAmount(const QString& side, const QString& docNo) {
  const TSettleDoc d = LoadSettleDoc(side, docNo);
  if (!d.found) return 0;
  return d.due - d.paid - d.discount - d.settled;
}

QString SettleDocument(const QString& side, const QString& docNo, const TSettleInput& typed, QString* error) {
  TSettleInput in = typed;
  in.amount = posting::TypedMoney(in.amount);
  const bool customer = side == QLatin1String("kh");
  const QString word = customer ? QStringLiteral("收款") : QStringLiteral("付款");
  const HeaderTable h = headerOf(side, docNo);
  if (!h.valid) {
    *error = customer ? QStringLiteral("只能对销售单或退货单进行收款！") : QStringLiteral("只能对采购单或采购退货单进行付款！");
    return {};
  }
  if (in.amount == 0) {
    *error = QStringLiteral("收款不能为0！");
    return {};
  }
  if (const QString r = RealFigureRefusal(in.amount, word + QStringLiteral("金额")); !r.isEmpty()) {
    *error = r;
    return {};
  }
  if (in.clerkSn.isEmpty()) {
    *error = QStringLiteral("经办人不能为空！");
    return {};
  }
  if (!in.clearOnly && in.account.trimmed().isEmpty()) {
    *error = QStringLiteral("请选择") + word + QStringLiteral("账户！");
    return {};
  }
  Transaction tx;
  RefuseSettleRight(customer);
  in.date = MoneyDateInWrite(in.date, posting::TodayText());
  const TSettleDoc d = LoadSettleDoc(side, docNo);
  if (!d.found) {
    *error = QStringLiteral("单据不存在，可能已被删除！");
    return {};
  }
  // The account the dialog listed may have been deleted by another workstation since: no
  // collection or payment is kept, let alone posted, under an account that is gone.
  if (!in.clearOnly &&
      QueryValue(QStringLiteral("select 1 from tzb_yhzh where yh_name=? limit 1"), {in.account}).isNull()) {
    *error = QStringLiteral("%1账户“%2”已不存在，请重新选择！").arg(word, in.account);
    return {};
  }
  // A registration names the document's partner: one deleted since (or never entered) would
  // give a collection or payment that no approval can post, while the document's settled
  // amount already counts it.
  if (!in.clearOnly)
    if (const QString r = MissingPartnerRefusal(side, d.partnerSn, docNo); !r.isEmpty()) {
      *error = r;
      return {};
    }
  const QString amount = PlainAmount(in.amount);
  const QString remark = SanitizeText(in.remark.trimmed());
  QString regNo, line;
  if (!in.clearOnly) {
    const TRegKind& k = RegKind(customer ? QStringLiteral("SK") : QStringLiteral("FK"));
    regNo = NextRegNo(k, in.date);
    posting::InsertRow("tzb_ysyfk_dj",
                       {{"gl_djh", regNo},
                        {"gl_djh2", docNo},
                        {"k_ghskh", d.partnerSn},
                        {"k_type", side},
                        {"k_djlx", k.kind},
                        {"k_djtxt", customer ? QStringLiteral("单据收款") : QStringLiteral("单据付款")},
                        {"k_rq", in.date},
                        {"k_sfje", in.amount},
                        {"k_yfje", 0},
                        {"k_yhje", 0},
                        {"k_qcje", 0},
                        {"k_ljje", 0},
                        {"k_mlje", 0},
                        {"k_fkfs", in.account},
                        {"u_sn", in.clerkSn},
                        {"a_name", Session().CurOperatorName},
                        {"k_note", posting::Cut(QStringLiteral("单据【") + docNo + QStringLiteral("】") + word +
                                                    QStringLiteral(" ") + remark, 200)},
                        {"k_flag", -1},
                        {"k_check", 0},
                        {"k_checker", QString()},
                        {"k_chkrq", QString()}});
    WriteLog((customer ? QStringLiteral("增加收款，客户：") : QStringLiteral("增加付款，供货商：")) + d.partnerName +
             QStringLiteral("，金额：") + amount);
    // Through the approval, which checks the registration again inside this transaction; only
    // when the account holds the approval's right now (else the registration waits for it).
    if (IsTrueText(Session().ApproveOnSave) && HoldsRightInWrite(QStringLiteral("wlzk"), customer ? 8 : 10)) {
      if (customer)
        ApproveCollection(regNo);
      else
        ApprovePayment(regNo);
    }
    line = QStringLiteral("  ") + word + QStringLiteral(":") + regNo + QStringLiteral("金额:") + amount + QStringLiteral("，") +
           word + QStringLiteral("日期：") + in.date + QStringLiteral(" ") + remark;
  } else {
    line = QStringLiteral("  单据清款:") + amount + QStringLiteral("，清款日期：") + in.date + QStringLiteral(" ") + remark;
  }
  // The line is appended in the statement itself, so two settlements at the same time both
  // keep theirs.
  const QString c = h.prefix;
  ExecSql(QStringLiteral("update %1 set %2hkje=coalesce(%2hkje,0)+?, %2note=substr(coalesce(%2note,'')||?, 1, 200) "
                         "where %3=?")
              .arg(h.table, c, h.key),
          {in.amount, line, docNo});
  tx.commit();
  return regNo;
}
