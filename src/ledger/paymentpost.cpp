/*
 * Turns a registered collection from a customer or payment to a supplier into ledger entries when
 * it is approved. Both directions run through the same two functions, and a constant record
 * supplies what differs: partner table, texts, number prefix, sign of the cash amount. Approval
 * checks the document first and then posts it: a partner row, an optional round-off with its own
 * number, the approval mark, a cash row and a log line. The partner's balances are recalculated
 * after the partner rows and the account's after the cash row. Everything happens inside one
 * transaction, so a refusal or failure before the commit leaves the document pending.
 */
#include "ledger/paymentpost.h"

#include "base/datamodule.h"
#include "base/lookups.h"
#include "base/numbering.h"
#include "base/rights.h"
#include "base/session.h"
#include "ledger/approval.h"
#include "ledger/balances.h"
#include "ledger/dockinds.h"
#include "ledger/moneyrows.h"
#include "ledger/postingutil.h"
#include "platform/apperror.h"

using namespace posting;

namespace {

// The texts are UTF-8 literals and go through u() before use. The table and column names are
// spliced into SQL unescaped, so they must stay constants and never come from input.
struct MoneyKind {
  const char* type;          // partner type of the ledgers
  const char* partnerTable;
  const char* partnerKey;
  const char* partnerName;
  // Used twice: as the prefix of the round-off's own number and as its document type in k_djlx.
  const char* roundOffPrefix;
  // Goes into k_fkfs, where the document itself names its cash account. The round-off moves no
  // cash and gets no cash row.
  const char* roundOffAccount;
  const char* roundOffText;
  const char* roundOffNote;
  const char* pseudoCode;    // movement code of the round-off's pseudo-goods row
  bool roundOffIsProfit;     // the round-off lowers the sales profit (collections)
  const char* cashText;
  // Amounts are entered positive in both directions; 300 becomes a cash row of 300 for a
  // collection and -300 for a payment.
  double cashSign;
  const char* logHead;
};

const MoneyKind kCollection{"kh", "tzb_khxx", "kh_sn", "kh_name", "YS", "应收款", "增加应收款(抹零)", "收款单抹零登记：",
                            "xs", true, "收款单", 1.0, "审核收款，客户："};
const MoneyKind kPayment{"ghs", "tzb_ghsxx", "ghs_sn", "ghs_name", "YF", "应付款", "增加应付款(抹零)",
                         "付款单抹零登记：", "cj", false, "付款单", -1.0, "审核付款，供货商："};

// The records hold Chinese text, which fromLatin1 would garble.
QString u(const char* s) { return QString::fromUtf8(s); }

// Expects a pending document: the only refusal here is a missing one, and k_check is not looked
// at, so a second call would post the amounts twice. approveMoneyDoc makes that check before
// calling.
void postMoneyDoc(const QString& docNo, const MoneyKind& k) {
  Transaction tx;
  TQuery d;
  // Names come from subqueries limited to one row instead of joins, so a duplicate partner or
  // clerk number does not multiply the document, and a missing one leaves the name null without
  // losing the document.
  OpenQuery(d,
            QStringLiteral("select d.*, (select u.u_name from tzb_user u where u.u_sn=d.u_sn order by u.id limit 1) "
                           "as clerk_name, (select p.") +
                u(k.partnerName) + QStringLiteral(" from ") + u(k.partnerTable) + QStringLiteral(" p where p.") +
                u(k.partnerKey) + QStringLiteral("=d.k_ghskh order by p.id limit 1) as partner_name "
                                                 "from tzb_ysyfk_dj d where d.gl_djh=? order by d.id limit 1"),
            {docNo});
  if (d.eof()) throw AppError(QStringLiteral("单据%1不存在！").arg(docNo));
  // Ledger, goods and cash rows carry the document's date R, which may lie in the past; the
  // approval day T appears only in the check-date columns.
  const QString R = d.text(QStringLiteral("k_rq"));
  const QString T = TodayText();
  const QString OP = Session().CurOperatorName;
  const QString partner = d.text(QStringLiteral("k_ghskh"));
  const QString type = u(k.type);
  const double amount = d.num(QStringLiteral("k_sfje"));
  const double roundOff = d.num(QStringLiteral("k_mlje"));

  // Read before the document's own row goes in, so that the amount is subtracted only once. It
  // lowers the balance for customers and suppliers alike: 1000 before and 300 paid give 700.
  const double before = GetPartnerBalance(partner, type, QStringLiteral("0"), R).toDouble();
  const double provisional = before - amount;
  PartnerRow row = RegistrationPartnerRow(d, docNo);
  row.running = provisional;
  InsertPartnerRow(row);
  Checkpoint("money.ledger");

  // Without a round-off no number is drawn and neither row is written. Otherwise the amount
  // written off comes on top of the amount paid, as a ledger row of its own.
  if (roundOff != 0) {
    const QString y = NextDocNo(QStringLiteral("tzb_ysyfk"), QStringLiteral("gl_djh"), u(k.roundOffPrefix), R);
    const QString note = u(k.roundOffNote) + docNo;
    // With a round-off of 5, paid is 0 and payable is -5. The running balance is still the
    // provisional 700, not 695, which is why the recalculation has to follow. The returned id
    // links the goods row below to this one through id2, and gl_djh2 ties both to the document.
    const qint64 rowId = InsertRow("tzb_ysyfk", {{"k_ghskh", partner},
                                                 {"a_name", d.field(QStringLiteral("a_name"))},
                                                 {"u_sn", d.field(QStringLiteral("u_sn"))},
                                                 {"k_fkfs", u(k.roundOffAccount)},
                                                 {"k_sfje", 0},
                                                 {"k_yhje", 0},
                                                 {"k_qcje", d.num(QStringLiteral("k_qcje"))},
                                                 {"k_ljje", provisional},
                                                 {"k_yfje", -roundOff},
                                                 {"k_type", type},
                                                 {"k_djlx", u(k.roundOffPrefix)},
                                                 {"k_djtxt", u(k.roundOffText)},
                                                 {"k_note", note},
                                                 {"k_flag", 1},
                                                 {"gl_djh2", docNo},
                                                 {"k_rq", R},
                                                 {"gl_djh", y}});
    // The round-off shows in the statistics as an amount of the pseudo goods; it moves no stock.
    InsertRow("tzb_goodslist", {{"gl_flag", u(k.pseudoCode)},
                                {"gl_djh", y},
                                {"gl_kdrq", R},
                                {"g_sn", kPseudoGoodsSn},
                                {"g_name", QStringLiteral("优惠商品")},
                                {"g_jm", QStringLiteral("YHSP")},
                                {"dw_name", QString()},
                                {"gl_dj", 0},
                                {"gl_sl", 0},
                                {"gl_zje", -roundOff},
                                {"gl_lr", k.roundOffIsProfit ? -roundOff : 0.0},
                                {"gl_dzl", 1},
                                {"u_name", d.text(QStringLiteral("clerk_name"))},
                                {"a_name", d.field(QStringLiteral("a_name"))},
                                {"ck_sn", DefaultWarehouseSn()},
                                {"ck_name", DefaultWarehouseName()},
                                {"ghs_sn", partner},
                                {"ghs_name", d.text(QStringLiteral("partner_name"))},
                                {"gg_name", QString()},
                                {"color_name", QString()},
                                {"gl_sysl", 0},
                                {"gl_fdmc", QString()},
                                {"gl_dqkc", 0},
                                {"gl_kc", 0},
                                {"gl_pjjj", 0},
                                {"gl_kczje", 0},
                                {"gl_checker", d.field(QStringLiteral("a_name"))},
                                {"gl_chkrq", T},
                                {"gl_sqsl", 0},
                                {"gl_sqje", 0},
                                {"gl_bz", QString()},
                                {"gl_note", note},
                                {"gl_tax", 0},
                                {"gl_taxdj", 0},
                                {"gl_taxje", 0},
                                {"gl_je", -roundOff},
                                {"gl_lsj", 0},
                                {"gl_cbj", 0},
                                {"gl_zcb", 0},
                                {"id2", rowId},
                                {"gl_djh2", docNo},
                                {"gl_qxsl", 0}});
  }
  // Must come after both inserts, because the running balances written so far are provisional.
  RecalcPartnerBalances(partner, type, R);

  // This mark is what makes a later approval refuse the document. It shares the transaction with
  // the rows, so neither is stored without the other.
  ExecSql(QStringLiteral("update tzb_ysyfk_dj set k_check=1, k_checker=?, k_chkrq=? where gl_djh=?"), {OP, T, docNo});
  const QString account = d.text(QStringLiteral("k_fkfs"));
  CashRow cash;
  cash.date = R;
  cash.docNo = docNo;
  cash.kindText = u(k.cashText);
  // Only the money that really moved; the round-off is left out.
  cash.amount = k.cashSign * amount;
  cash.clerkName = d.text(QStringLiteral("clerk_name"));
  cash.partnerName = d.text(QStringLiteral("partner_name"));
  cash.partnerSn = partner;
  cash.account = account;
  cash.note = d.field(QStringLiteral("k_note"));
  // The operator who entered the document, whereas k_checker above holds the one approving it.
  cash.op = d.field(QStringLiteral("a_name"));
  // The account's balances follow once the log line is written.
  InsertCashRow(cash);
  Checkpoint("money.cash");
  WriteLog(u(k.logHead) + d.text(QStringLiteral("partner_name")) + QStringLiteral("，金额：") +
           VariantText(QVariant(amount)));
  RecalcAccountBalances(account, R);
  tx.commit();
}

// Runs its checks before the first write, and inside the transaction that also covers the posting,
// so the state checked is the state posted.
void approveMoneyDoc(const QString& docNo, const MoneyKind& k) {
  Transaction tx;
  TQuery d;
  // An aggregate returns a row even for an unknown number, so a missing document shows as n = 0
  // instead of an empty result. The sum over no rows would be null, hence the coalesce.
  OpenQuery(d,
            QStringLiteral("select count(*) as n, coalesce(sum(case when coalesce(k_check,0)<>0 then 1 else 0 end),0) "
                           "as checked, max(k_type) as t from tzb_ysyfk_dj where gl_djh=?"),
            {docNo});
  if (d.integer(QStringLiteral("n")) == 0) throw AppError(QStringLiteral("单据不存在，可能已被删除！"));
  if (d.integer(QStringLiteral("checked")) > 0) throw AppError(QStringLiteral("该单据已经审核！"));
  // Collections and payments share this table. Posting takes the ledger type and cash sign from k,
  // so a supplier's document approved as a collection would land in the wrong ledger with the
  // wrong sign.
  if (d.text(QStringLiteral("t")) != u(k.type)) throw AppError(QStringLiteral("单据类型不符：%1").arg(docNo));
  RequireDocumentDate(docNo, QueryScalar(QStringLiteral("select k_rq from tzb_ysyfk_dj where gl_djh=? order by id limit 1"),
                                         {docNo}));
  // A value that is not finite would carry on through the balance arithmetic into the stored
  // running balances.
  RequireFiniteNumbers(QStringLiteral("tzb_ysyfk_dj"), QStringLiteral("gl_djh=?"), {docNo}, docNo);
  const QString partner =
      QueryScalar(QStringLiteral("select k_ghskh from tzb_ysyfk_dj where gl_djh=? order by id limit 1"), {docNo});
  // Posting itself would not notice a missing partner: its name lookup would just yield null.
  if (const QString r = MissingPartnerRefusal(u(k.type), partner, docNo); !r.isEmpty()) throw AppError(r);
  postMoneyDoc(docNo, k);
  tx.commit();
}

}  // namespace

// The two Post functions skip the approval checks, so their caller must have made them; the
// Approve functions below check and post in one call.
void PostCollection(const QString& docNo) { postMoneyDoc(docNo, kCollection); }
void PostPayment(const QString& docNo) { postMoneyDoc(docNo, kPayment); }
void ApproveCollection(const QString& docNo) { approveMoneyDoc(docNo, kCollection); }
void ApprovePayment(const QString& docNo) { approveMoneyDoc(docNo, kPayment); }
