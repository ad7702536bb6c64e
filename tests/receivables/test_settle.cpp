// Settling one sale, return, receipt or purchase return: the registration it writes, the
// settled amount and the note line of the document, and deleting that registration again.
#include "base/datamodule.h"
#include "base/session.h"
#include "common/onnextwrite.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "receivables/regsfixture.h"
#include "receivables/settlelogic.h"

#include <gtest/gtest.h>

namespace {

// Settles single documents and follows the effect in three places: the registration written, the
// settled amount in the document's header, and its note. The constructor sets up a sale, a return
// and a purchase, and in() builds the input that tests vary. SettleDocument raises the settled
// amount as soon as it saves, even if the registration stays pending, so changing or deleting that
// registration has to adjust the header again. Session().ApproveOnSave decides whether the posting
// follows at once. Snapshots of the whole database show that refused or failed settlements leave
// no trace.
class SettleTest : public RegsDb {
protected:
  SettleTest() {
    header("tzb_lsxsd", "gl_djh", "XS26030110001", "kh_sn", "C1", "ls_", 500, 100, QStringLiteral("老顾客"));
    // A return carries negative amounts throughout, so its outstanding amount is negative too.
    header("tzb_xsthd", "gl_djh", "XT26030110001", "kh_sn", "C1", "th_", -100, -40, {});
    header("tzb_jhd", "j_sn", "CJ26030110001", "ghs_sn", "S1", "j_", 800, 0, {});
    // A discount of 10 on the sale makes the proposal and the outstanding amount differ.
    ExecSql(QStringLiteral("update tzb_lsxsd set ls_yhje=10"));
    GiveStandInHeadersTheirLines();
  }
  // The document tables share their column names apart from a prefix, so one statement serves them
  // all: p = ls_ yields ls_yfje, ls_sfje and so on. Names cannot be bound as parameters and are
  // put in with arg; the values are bound. The settled amount starts at 0.
  void header(const char* table, const char* key, const char* no, const char* partnerKey, const char* partner,
              const char* p, double due, double paid, const QString& note) {
    const QString c = QString::fromLatin1(p);
    ExecSql(QStringLiteral("insert into %1 (%2, %3, u_sn, %4yfje, %4sfje, %4hkje, %4kmmc, %4note) "
                           "values (?, ?, '100001', ?, ?, 0, '现金', ?)")
                .arg(QString::fromLatin1(table), QString::fromLatin1(key), QString::fromLatin1(partnerKey), c),
            {QString::fromLatin1(no), QString::fromLatin1(partner), due, paid, note});
  }
  // Input that passes the checks for an ordinary amount; tests overwrite the field they are about.
  // With clearOnly the document is marked as settled without any registration.
  TSettleInput in(double amount, bool clearOnly = false) {
    TSettleInput i;
    i.date = QStringLiteral("2026-03-05");
    i.amount = amount;
    i.clerkSn = QStringLiteral("100001");
    i.account = QStringLiteral("现金");
    i.remark = QStringLiteral("尾款");
    i.clearOnly = clearOnly;
    return i;
  }
};

TEST_F(SettleTest, LoadsTheDocumentAndProposesWhatIsOutstanding) {
  const TSettleDoc s = LoadSettleDoc(QStringLiteral("kh"), QStringLiteral("XS26030110001"));
  ASSERT_TRUE(s.found);
  EXPECT_EQ(s.partnerName, QStringLiteral("张三商行"));
  EXPECT_EQ(s.clerkName, QStringLiteral("默认员工"));
  // 500 due - 100 paid - 0 settled = 400; the outstanding amount below also takes off the discount
  // of 10 and gives 390.
  EXPECT_DOUBLE_EQ(s.proposal(), 400);  // the discount is not taken off the proposal
  EXPECT_DOUBLE_EQ(OutstandingAmount(QStringLiteral("kh"), QStringLiteral("XS26030110001")), 390);
  const TSettleDoc r = LoadSettleDoc(QStringLiteral("kh"), QStringLiteral("XT26030110001"));
  EXPECT_TRUE(r.isReturn);
  // The same sum with negative figures: -100 - (-40) = -60.
  EXPECT_DOUBLE_EQ(r.proposal(), -60);
  EXPECT_FALSE(LoadSettleDoc(QStringLiteral("kh"), QStringLiteral("XS26030199999")).found);
  // The number's first letters decide which table is read, and XH is not among those that can be
  // settled.
  EXPECT_FALSE(LoadSettleDoc(QStringLiteral("kh"), QStringLiteral("XH26030110001")).found);
}

TEST_F(SettleTest, CollectingASaleRaisesItsSettledAmountAndAppendsTheNote) {
  Session().ApproveOnSave = QStringLiteral("1");
  QString error;
  const QString sk = SettleDocument(QStringLiteral("kh"), QStringLiteral("XS26030110001"), in(150), &error);
  // The number takes the settlement's date, 03-05, and not the sale's.
  ASSERT_TRUE(sk.startsWith(QStringLiteral("SK260305"))) << error.toStdString();
  EXPECT_DOUBLE_EQ(Num("select ls_hkje from tzb_lsxsd"), 150);
  // The line is added behind the existing note after two spaces and names the registration, so the
  // document shows how it was settled.
  EXPECT_EQ(Text("select ls_note from tzb_lsxsd"),
            QStringLiteral("老顾客  收款:") + sk + QStringLiteral("金额:150，收款日期：2026-03-05 尾款"));
  // gl_djh2 points back to the sale. That link is what lets a later change or deletion find the
  // header to correct.
  EXPECT_EQ(Text("select gl_djh2||'/'||k_djtxt||'/'||k_note||'/'||k_check from tzb_ysyfk_dj where gl_djh=?", {sk}),
            QStringLiteral("XS26030110001/单据收款/单据【XS26030110001】收款 尾款/1"));
  // The sale was inserted as a bare header and never posted to the ledger, so the collection takes
  // the balance from 0 to -150.
  EXPECT_DOUBLE_EQ(Num("select kh_lwje from tzb_khxx where kh_sn='C1'"), -150);
  EXPECT_DOUBLE_EQ(Num("select xj_je from tzb_xjyh where gl_djh=?", {sk}), 150);
  EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join('\n').toStdString();

  // A second settlement keeps the first line.
  SettleDocument(QStringLiteral("kh"), QStringLiteral("XS26030110001"), in(50, true), &error);
  // Clearing adds to what is already settled: 150 + 50 = 200.
  EXPECT_DOUBLE_EQ(Num("select ls_hkje from tzb_lsxsd"), 200);
  EXPECT_TRUE(Text("select ls_note from tzb_lsxsd").endsWith(QStringLiteral("  单据清款:50，清款日期：2026-03-05 尾款")));
  EXPECT_TRUE(Text("select ls_note from tzb_lsxsd").contains(sk));
}

TEST_F(SettleTest, ClearingOnlyWritesNothingButTheHeader) {
  const int log = RowCount("tzb_log");
  const int cash = RowCount("tzb_xjyh");
  QString error;
  // An empty number is the normal result here because no registration is made; the empty error is
  // what tells it from a refusal.
  EXPECT_TRUE(SettleDocument(QStringLiteral("ghs"), QStringLiteral("CJ26030110001"), in(800, true), &error).isEmpty());
  EXPECT_TRUE(error.isEmpty());
  EXPECT_DOUBLE_EQ(Num("select j_hkje from tzb_jhd"), 800);
  // Neither count can be negative, so a sum of 0 proves both tables empty.
  EXPECT_EQ(RowCount("tzb_ysyfk_dj") + RowCount("tzb_ysyfk"), 0);
  EXPECT_EQ(RowCount("tzb_xjyh"), cash);
  EXPECT_EQ(RowCount("tzb_log"), log);
}

TEST_F(SettleTest, PendingWithoutApproveOnSaveAndNoteCutAt200) {
  // Leaves room for ten more characters: two spaces, three for the label with its colon, and five
  // of the number, SK260.
  ExecSql(QStringLiteral("update tzb_xsthd set th_note=?"), {QString(190, QChar('x'))});
  QString error;
  const QString sk = SettleDocument(QStringLiteral("kh"), QStringLiteral("XT26030110001"), in(-60), &error);
  EXPECT_EQ(Text("select k_check from tzb_ysyfk_dj where gl_djh=?", {sk}), QStringLiteral("0"));
  // The header counts the settlement already although the registration is pending and the ledger
  // is empty.
  EXPECT_DOUBLE_EQ(Num("select th_hkje from tzb_xsthd"), -60);
  EXPECT_EQ(Text("select th_note from tzb_xsthd").toStdString(),
            (QString(190, QChar('x')) + QStringLiteral("  收款:SK260")).toStdString());
  EXPECT_EQ(RowCount("tzb_ysyfk"), 0);
}

TEST_F(SettleTest, Refusals) {
  struct Case {
    const char* side;
    const char* no;
    double amount;
    const char* clerk;
    const char* account;
    const char* message;
  } cases[] = {
      {"kh", "XS26030110001", 0, "100001", "现金", "收款不能为0！"},
      {"ghs", "CJ26030110001", 5, "", "现金", "经办人不能为空！"},
      {"kh", "XS26030110001", 5, "100001", "", "请选择收款账户！"},
      {"kh", "XS26030199999", 5, "100001", "现金", "单据不存在，可能已被删除！"},
      // An exchange keeps no settled amount.
      {"kh", "XH26030110001", 5, "100001", "现金", "只能对销售单或退货单进行收款！"},
      {"ghs", "XS26030110001", 5, "100001", "现金", "只能对采购单或采购退货单进行付款！"},
  };
  // One snapshot covers all cases, so none of the refusals may have written anything.
  const QString snapshot = DatabaseSnapshot();
  for (const Case& c : cases) {
    TSettleInput i = in(c.amount);
    i.clerkSn = QString::fromUtf8(c.clerk);
    i.account = QString::fromUtf8(c.account);
    QString error;
    EXPECT_TRUE(SettleDocument(QString::fromLatin1(c.side), QString::fromLatin1(c.no), i, &error).isEmpty());
    EXPECT_EQ(error, QString::fromUtf8(c.message)) << c.no;
  }
  EXPECT_EQ(DatabaseSnapshot(), snapshot);
}

// The document's partner is deleted at another workstation as the settlement begins (no
// approval on save): no pending registration that no approval could post, and the document's
// settled amount stays.
TEST_F(SettleTest, APartnerDeletedMeanwhileRefusesTheSettlement) {
  Session().ApproveOnSave = QStringLiteral("0");
  for (const char* side : {"kh", "ghs"}) {
    SCOPED_TRACE(side);
    const bool customer = QLatin1String(side) == QLatin1String("kh");
    const QString no = customer ? QStringLiteral("XS26030110001") : QStringLiteral("CJ26030110001");
    // A second connection under its own name plays the other workstation.
    TF_DataModule other{QStringLiteral("tzb.db"), QStringLiteral("other")};
    // Armed here, the deletion runs during SettleDocument, after the document was set up with an
    // existing partner. The check of fired() below makes sure that it really happened, as the
    // refusal would prove nothing otherwise.
    OnNextWrite meanwhile(*F_DataModule, other, [&] {
      ExecSql(customer ? QStringLiteral("delete from tzb_khxx where kh_sn='C1'") : QStringLiteral("delete from tzb_ghsxx where ghs_sn='S1'"));
    });
    QString error;
    EXPECT_TRUE(SettleDocument(QString::fromLatin1(side), no, in(200), &error).isEmpty());
    EXPECT_TRUE(meanwhile.fired());
    EXPECT_EQ(error, customer ? QStringLiteral("单据XS26030110001的客户“C1”不存在！") : QStringLiteral("单据CJ26030110001的供货商“S1”不存在！"));
    EXPECT_EQ(RowCount("tzb_ysyfk_dj"), 0);
    // The 200 must not reach the header when the registration is refused.
    EXPECT_DOUBLE_EQ(Num(customer ? "select ls_hkje from tzb_lsxsd" : "select j_hkje from tzb_jhd"), 0);
  }
}

TEST_F(SettleTest, AFailedPostingLeavesTheDocumentUnsettled) {
  Session().ApproveOnSave = QStringLiteral("1");
  const QString snapshot = DatabaseSnapshot();
  // Breaks the approval off at the cash step. Registration, settled amount and note belong to the
  // same transaction, so all of them must vanish with it.
  posting::SetCheckpointHook([](const char* step) {
    if (QByteArray(step) == "money.cash") throw std::runtime_error("disk full");
  });
  QString error;
  EXPECT_ANY_THROW(SettleDocument(QStringLiteral("kh"), QStringLiteral("XS26030110001"), in(150), &error));
  // Has to go before another test posts, or that one would fail at the same step.
  posting::SetCheckpointHook({});
  EXPECT_EQ(DatabaseSnapshot(), snapshot);
}

TEST_F(SettleTest, DeletingAPendingSettlementGivesTheAmountBack) {
  QString error;
  // ApproveOnSave is left alone here, so the three registrations stay pending and can be deleted.
  const QString sale = SettleDocument(QStringLiteral("kh"), QStringLiteral("XS26030110001"), in(150), &error);
  const QString ret = SettleDocument(QStringLiteral("kh"), QStringLiteral("XT26030110001"), in(-60), &error);
  const QString pay = SettleDocument(QStringLiteral("ghs"), QStringLiteral("CJ26030110001"), in(300), &error);
  // Somebody lowered the settled amounts meanwhile: the delete stops at 0.
  ExecSql(QStringLiteral("update tzb_lsxsd set ls_hkje=100"));
  // Taking 150 off 100 would give -50, and taking -60 off -20 would give 40. The limit therefore
  // works from both sides of zero, while the untouched purchase comes out even at 300 - 300.
  ExecSql(QStringLiteral("update tzb_xsthd set th_hkje=-20"));
  EXPECT_EQ(DeleteRegistration(RegKind("SK"), sale), RegOutcome::Done);
  EXPECT_EQ(DeleteRegistration(RegKind("SK"), ret), RegOutcome::Done);
  EXPECT_EQ(DeleteRegistration(RegKind("FK"), pay), RegOutcome::Done);
  EXPECT_DOUBLE_EQ(Num("select ls_hkje from tzb_lsxsd"), 0);
  EXPECT_DOUBLE_EQ(Num("select th_hkje from tzb_xsthd"), 0);
  EXPECT_DOUBLE_EQ(Num("select j_hkje from tzb_jhd"), 0);
}

TEST_F(SettleTest, ChangingAPendingSettlementMovesTheDocumentByTheDifference) {
  struct Case {
    const char* side;
    const char* kind;
    const char* no;
    const char* settled;  // the document's settled amount
    // The amount settled at first and the one it is changed to.
    double first, changed;
  } cases[] = {
      {"kh", "SK", "XS26030110001", "select ls_hkje from tzb_lsxsd", 100, 30},
      {"kh", "SK", "XT26030110001", "select th_hkje from tzb_xsthd", -60, -20},
      {"ghs", "FK", "CJ26030110001", "select j_hkje from tzb_jhd", 300, 450},
  };
  for (const Case& c : cases) {
    QString error;
    const QString no = SettleDocument(QString::fromLatin1(c.side), QString::fromLatin1(c.no), in(c.first), &error);
    ASSERT_FALSE(no.isEmpty()) << error.toStdString();
    TRegInput change = input(c.kind, "2026-03-05", c.changed);
    // The number makes this save a change of the pending registration instead of a new one.
    change.docNo = no;
    ASSERT_EQ(SaveRegistration(RegKind(QString::fromLatin1(c.kind)), change, &error), no) << error.toStdString();
    // The header moves by new minus old: 30 - 100 takes 70 off, -20 - (-60) adds 40, 450 - 300
    // adds 150.
    EXPECT_DOUBLE_EQ(Num(QString::fromLatin1(c.settled)), c.changed) << c.no;
    // The delete gives back what the collection or payment holds now: nothing is left behind.
    EXPECT_EQ(DeleteRegistration(RegKind(QString::fromLatin1(c.kind)), no), RegOutcome::Done);
    // The purchase shows the difference best: giving back the first 300 instead of the current 450
    // would leave 150 settled with no payment behind it.
    EXPECT_DOUBLE_EQ(Num(QString::fromLatin1(c.settled)), 0) << c.no;
  }
}

}  // namespace
