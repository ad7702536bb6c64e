// Customers and suppliers: entry with opening balances, editing with renames, the default
// flag, zones, deletes, the copy of customers to suppliers and the classification lists.
#include <gtest/gtest.h>

#include "common/onnextwrite.h"
#include "ledger/balances.h"
#include "ledger/ledgercheck.h"
#include "ledger/postfixture.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "masterdata/partnerclass.h"
#include "masterdata/partnerlogic.h"
#include "masterdata/partnerfixture.h"
#include "platform/apperror.h"

namespace {

// Builds the smallest input a save accepts on either side. The default amount "0" creates no
// opening rows. The type key has to exist among the customer types, because a customer save
// refuses one that is gone; a test that needs more fills in further fields on the returned copy.
TPartnerInput Named(const QString& name, const QString& amount = QStringLiteral("0")) {
  TPartnerInput in;
  in.name = name;
  in.amountText = amount;
  in.typeKey = QStringLiteral("1000");
  return in;
}

// Both sides run the same routines: each test that holds for both runs once per side.
class PartnerSides : public ::testing::TestWithParam<PartnerSide> {
protected:
  // gtest builds a new fixture object for each test and each side, so the database starts afresh
  // and the fixed codes expected below, such as 100002 for the first partner added, hold whatever
  // order the tests run in.
  PartnerDb db;
  // Table, key column, column prefix, ledger type and message texts all come from this
  // configuration, which lets one test body build its SQL for customers and for suppliers.
  const TPartnerConfig& c() const { return PartnerConfig(GetParam()); }
};

// The lambda gives the suffix of each test name. gtest accepts only letters, digits and
// underscores there, and the two suffixes must differ.
INSTANTIATE_TEST_SUITE_P(Both, PartnerSides, ::testing::Values(PartnerSide::Customer, PartnerSide::Supplier),
                         [](const auto& i) { return i.param == PartnerSide::Customer ? "Customer" : "Supplier"; });

TEST_P(PartnerSides, NegativeOpeningAmountIsAnApprovedRegistrationWithItsLedgerRow) {
  // The amount is signed, so a negative opening balance is valid input. Code 100001 belongs to the
  // built-in partner, which makes 100002 the next one.
  const QString sn = AddPartner(GetParam(), Named(QStringLiteral("东方商行"), QStringLiteral("-50")));
  EXPECT_EQ(sn, QStringLiteral("100002"));
  TQuery reg;
  // Both sides number their partners from the same start, so a code can exist as customer and as
  // supplier. Queries on the shared ledger tables need k_type beside the code.
  OpenQuery(reg, QStringLiteral("select * from tzb_ysyfk_dj where k_ghskh=? and k_type=?"), {sn, c().ledgerType});
  ASSERT_EQ(reg.recordCount(), 1);
  EXPECT_TRUE(reg.text(QStringLiteral("gl_djh")).startsWith(c().openPrefix));
  EXPECT_EQ(reg.text(QStringLiteral("k_djlx")), c().openPrefix);
  EXPECT_EQ(reg.text(QStringLiteral("k_djtxt")), c().openText);
  EXPECT_EQ(reg.num(QStringLiteral("k_yfje")), -50);
  // The opening amount belongs in k_yfje alone. If k_qcje held it as well, the same -50 would
  // stand in the row twice.
  EXPECT_EQ(reg.num(QStringLiteral("k_qcje")), 0);
  // The registration is approved in the same step that writes it, with the session's operator as
  // checker, so no separate approval is needed before the balance counts.
  EXPECT_TRUE(reg.flag(QStringLiteral("k_check")));
  EXPECT_EQ(reg.text(QStringLiteral("k_checker")), QStringLiteral("admin"));
  EXPECT_EQ(reg.text(QStringLiteral("u_sn")), QStringLiteral("100001"));

  TQuery led;
  OpenQuery(led, QStringLiteral("select * from tzb_ysyfk where k_ghskh=? and k_type=?"), {sn, c().ledgerType});
  ASSERT_EQ(led.recordCount(), 1);
  // The shared document number is what ties the registration to its ledger row.
  EXPECT_EQ(led.text(QStringLiteral("gl_djh")), reg.text(QStringLiteral("gl_djh")));
  EXPECT_EQ(led.num(QStringLiteral("k_yfje")), -50);
  // k_ljje is the running balance after the row. This is the partner's first row, so it equals the
  // amount itself: 0 + (-50) = -50.
  EXPECT_EQ(led.num(QStringLiteral("k_ljje")), -50);

  // The balance the posting core's walk computes over the partner's rows agrees.
  RecalcPartnerBalances(sn, c().ledgerType, QStringLiteral("2000-01-01"));
  EXPECT_EQ(GetPartnerBalanceNow(sn, c().ledgerType), QStringLiteral("-50"));
  // The balance is also kept on the partner's own row, in the lwje column. It has to match the
  // figure walked from the ledger, so both are compared with the same -50.
  EXPECT_EQ(Scalar(QStringLiteral("select ") + c().col("lwje") + QStringLiteral(" from ") + c().table +
                   QStringLiteral(" where ") + c().key + QStringLiteral("=?"),
                   {sn}),
            QStringLiteral("-50"));
  // The opening row is still the partner's only ledger row, which is the condition for correcting
  // the amount.
  EXPECT_TRUE(OpeningAmountEditable(GetParam(), sn));
}

TEST_P(PartnerSides, ZeroOpeningAmountWritesNoRowsAndCannotBeCorrectedLater) {
  const QString sn = AddPartner(GetParam(), Named(QStringLiteral("零余额")));
  // A partner entered with 0 has neither a ledger row nor a registration, and both tables are
  // checked because the two are written as a pair.
  EXPECT_EQ(RowCount(QStringLiteral("tzb_ysyfk"), QStringLiteral("k_ghskh=? and k_type=?"), {sn, c().ledgerType}), 0);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_ysyfk_dj"), QStringLiteral("k_ghskh=? and k_type=?"), {sn, c().ledgerType}), 0);
  // Editability depends on an opening row being there to change. Without one the answer is false,
  // even though the partner has no other business.
  EXPECT_FALSE(OpeningAmountEditable(GetParam(), sn));
}

TEST_P(PartnerSides, CorrectingTheOpeningAmountMovesOnlyTheOpeningRowsAndTheBalance) {
  const QString sn = AddPartner(GetParam(), Named(QStringLiteral("甲"), QStringLiteral("100")));
  // The last argument says whether the amount was open for editing when the dialog was filled.
  // With true, and no later ledger row, 100 becomes 80 in the registration and in the balance.
  ModifyPartner(GetParam(), sn, Named(QStringLiteral("甲"), QStringLiteral("80")), true);
  EXPECT_EQ(Scalar(QStringLiteral("select k_yfje from tzb_ysyfk_dj where k_ghskh=? and k_type=?"), {sn, c().ledgerType}),
            QStringLiteral("80"));
  EXPECT_EQ(GetPartnerBalanceNow(sn, c().ledgerType), QStringLiteral("80"));
  // Once another row follows the opening row the amount is no longer editable and a save keeps it.
  ExecSql(QStringLiteral("insert into tzb_ysyfk (k_ghskh, k_type, k_djtxt, k_rq, k_yfje, k_sfje, k_qcje, gl_djh) "
                         "values (?, ?, '收款', '2999-01-01', 0, 30, 0, 'SK1')"),
          {sn, c().ledgerType});
  // The row above was inserted directly, past the posting routines, so the running balances are
  // stale until this walk. It brings the partner to 80 - 30 = 50.
  RecalcPartnerBalances(sn, c().ledgerType, QStringLiteral("2000-01-01"));
  ASSERT_FALSE(OpeningAmountEditable(GetParam(), sn));
  // With false the 5 in the input is ignored and the save goes through. The registration keeps 80
  // and the balance stays 50; had the 5 been taken, the balance would have become 5 - 30 = -25.
  ModifyPartner(GetParam(), sn, Named(QStringLiteral("甲"), QStringLiteral("5")), false);
  EXPECT_EQ(Scalar(QStringLiteral("select k_yfje from tzb_ysyfk_dj where k_ghskh=? and k_type=?"), {sn, c().ledgerType}),
            QStringLiteral("80"));
  EXPECT_EQ(GetPartnerBalanceNow(sn, c().ledgerType), QStringLiteral("50"));
  // The copy of the balance on the partner row must survive the save too, since that save rewrites
  // other columns of the same row.
  EXPECT_EQ(Scalar(QStringLiteral("select ") + c().col("lwje") + QStringLiteral(" from ") + c().table +
                   QStringLiteral(" where ") + c().key + QStringLiteral("=?"),
                   {sn}),
            QStringLiteral("50"));
}

TEST_P(PartnerSides, AmountOpenedEditableIsNotWrittenOnceADocumentWasPostedMeanwhile) {
  const QString sn = AddPartner(GetParam(), Named(QStringLiteral("乙"), QStringLiteral("100")));
  ASSERT_TRUE(OpeningAmountEditable(GetParam(), sn));  // the dialog opens with the amount enabled
  // Another operator posts a collection or payment of 30 while the dialog is open.
  ExecSql(QStringLiteral("insert into tzb_ysyfk (k_ghskh, k_type, k_djtxt, k_rq, k_yfje, k_sfje, k_qcje, gl_djh) "
                         "values (?, ?, '收款', '2999-01-01', 0, 30, 0, 'SK1')"),
          {sn, c().ledgerType});
  RecalcPartnerBalances(sn, c().ledgerType, QStringLiteral("2000-01-01"));
  TPartnerInput in = Named(QStringLiteral("乙二"), QStringLiteral("100"));
  // The caller still passes true, from what it saw when the dialog opened. ModifyPartner has to
  // look at the ledger again at save time and must not rely on this argument alone.
  const QString notice = ModifyPartner(GetParam(), sn, in, true);
  // The skipped amount is reported through the return value and not by an exception, because the
  // rest of the save stands. The wording takes the first four characters of the side's amount
  // label.
  EXPECT_EQ(notice, QStringLiteral("该") + c().partnerWord + QStringLiteral("已发生过其他业务，") +
                        c().amountLabel.left(4) + QStringLiteral("不能再修改，所填金额未保存；其余信息已保存。"));
  const QString where = c().key + QStringLiteral("=?");
  // 100 opening less the 30 posted meanwhile leaves 70. Writing the dialog's 100 back as the
  // balance would have lost the collection.
  EXPECT_EQ(Scalar(QStringLiteral("select ") + c().col("lwje") + QStringLiteral(" from ") + c().table +
                       QStringLiteral(" where ") + where, {sn}),
            QStringLiteral("70"));
  // The new name is stored although the amount was not, so the two parts of the save are decided
  // separately.
  EXPECT_EQ(Scalar(QStringLiteral("select ") + c().col("name") + QStringLiteral(" from ") + c().table +
                       QStringLiteral(" where ") + where, {sn}),
            QStringLiteral("乙二"));
  // An empty list means the ledger check found no disagreement, which covers the rows that the
  // assertions above do not read.
  EXPECT_EQ(CheckLedgers(), QStringList());
}

TEST_P(PartnerSides, RenameReachesEveryLedgerRowOfTheKeyOnly) {
  const QString sn = AddPartner(GetParam(), Named(QStringLiteral("老名字")));
  // Each call adds one row to both tables checked below, so D1 and D2 make the expected count of 2
  // per table.
  PartnerDb::ledgerRows(QStringLiteral("D1"), sn, QStringLiteral("老名字"), {}, QStringLiteral("100001"), {});
  PartnerDb::ledgerRows(QStringLiteral("D2"), sn, QStringLiteral("老名字"), {}, QStringLiteral("100001"), {});
  // Another partner of the same name keeps it.
  PartnerDb::ledgerRows(QStringLiteral("D3"), QStringLiteral("199999"), QStringLiteral("老名字"), {},
                        QStringLiteral("100001"), {});
  ModifyPartner(GetParam(), sn, Named(QStringLiteral("新名字")), false);
  // These ledgers store the partner's name beside the key, and customers too stand under the ghs_
  // columns here. A rename therefore has to update the copies, and must match on the key, since
  // names can coincide.
  for (const QString t : {QStringLiteral("tzb_goodslist"), QStringLiteral("tzb_xjyh")}) {
    EXPECT_EQ(RowCount(t, QStringLiteral("ghs_sn=? and ghs_name='新名字'"), {sn}), 2) << t.toStdString();
    EXPECT_EQ(RowCount(t, QStringLiteral("ghs_sn='199999' and ghs_name='老名字'")), 1) << t.toStdString();
  }
}

TEST_P(PartnerSides, OnlyOneDefaultPartnerRemains) {
  TPartnerInput a = Named(QStringLiteral("甲"));
  a.isDefault = true;
  const QString sa = AddPartner(GetParam(), a);
  TPartnerInput b = Named(QStringLiteral("乙"));
  b.isDefault = true;
  const QString sb = AddPartner(GetParam(), b);
  // Saving the second default has to clear the flag on the first one. The query after this
  // confirms that the latest save wins.
  EXPECT_EQ(RowCount(c().table, c().col("default") + QStringLiteral("<>0")), 1);
  EXPECT_EQ(Scalar(QStringLiteral("select ") + c().key + QStringLiteral(" from ") + c().table + QStringLiteral(" where ") +
                   c().col("default") + QStringLiteral("<>0")),
            sb);
  // The input for the first partner still carries the default flag, so this edit claims it back.
  // The edit must clear the other holder just as an add does.
  ModifyPartner(GetParam(), sa, a, false);
  EXPECT_EQ(RowCount(c().table, c().col("default") + QStringLiteral("<>0")), 1);
}

TEST_P(PartnerSides, ANewZoneIsCreatedOnceAndAnEmptyOneNever) {
  // The database already comes with zones, so the test compares against this count and not against
  // a fixed number.
  const int before = RowCount(QStringLiteral("tzb_zone"));
  TPartnerInput in = Named(QStringLiteral("甲"));
  // The blanks around the name must be trimmed before the zone is looked up and stored. Otherwise
  // the padded text would miss the stored zone, and the queries below for the bare name would find
  // nothing.
  in.zone = QStringLiteral(" 华南区 ");
  const QString sn = AddPartner(GetParam(), in);
  in.name = QStringLiteral("乙");
  AddPartner(GetParam(), in);
  ModifyPartner(GetParam(), sn, in, false);
  // Two adds and one edit named the same zone, yet one row was created: the later saves found the
  // zone that the first add made.
  EXPECT_EQ(RowCount(QStringLiteral("tzb_zone")), before + 1);
  // A zone created on the fly gets its short code from the initials of its name, 华南区 giving HNQ,
  // and it does not become the default zone.
  EXPECT_EQ(Scalar(QStringLiteral("select z_jm from tzb_zone where z_name='华南区'")), QStringLiteral("HNQ"));
  EXPECT_EQ(Scalar(QStringLiteral("select z_default from tzb_zone where z_name='华南区'")), QStringLiteral("0"));
  // An empty zone is allowed on a partner and must not create a zone row with an empty name.
  in.zone.clear();
  in.name = QStringLiteral("丙");
  AddPartner(GetParam(), in);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_zone")), before + 1);
}

TEST_P(PartnerSides, BadInputIsRefusedWithAClearMessageAndNothingWritten) {
  struct Case {
    const char* what;
    TPartnerInput in;
    const char* message;
  };
  TPartnerInput letters = Named(QStringLiteral("甲"), QStringLiteral("12a"));
  // One character over the limit of 128. The limit counts characters and not bytes, as the message
  // says 个字.
  TPartnerInput longName = Named(QString(129, QChar(0x7532)));
  TPartnerInput phone = Named(QStringLiteral("甲"));
  // Carries a quote, a semicolon and letters. The accepted example near the end shows that digits,
  // dashes, blanks and 转 are allowed.
  phone.phone = QStringLiteral("138'; drop");
  TPartnerInput empty = Named(QStringLiteral("   "));
  // Short texts whose value has more than ten digits, or is no real figure at all.
  TPartnerInput exponent = Named(QStringLiteral("甲"), QStringLiteral("1e14"));
  TPartnerInput huge = Named(QStringLiteral("甲"), QStringLiteral("1e200"));
  // The messages are fragments, matched with contains, so the rest of each text may change. 1e14
  // is four characters long but stands for a figure of fifteen digits, so a check on the text's
  // length alone would let it through.
  const QList<Case> cases{{"letters in amount", letters, "必须是不超过10位的数字"},
                          {"fifteen digits as an exponent", exponent, "必须是不超过10位的数字"},
                          {"beyond the money range", huge, "必须是不超过10位的数字"},
                          {"name too long", longName, "不能超过128个字"},
                          {"odd phone", phone, "联系电话只能由数字"},
                          {"empty name", empty, "名称必须填写"}};
  const int rows = RowCount(c().table);
  for (const Case& k : cases) {
    double amount = 0;
    // The check reports by text and the add by exception. Both are exercised so that a caller who
    // skips the check is still refused.
    EXPECT_TRUE(CheckPartnerInput(GetParam(), k.in, &amount).contains(QString::fromUtf8(k.message))) << k.what;
    EXPECT_THROW(AddPartner(GetParam(), k.in), AppError) << k.what;
  }
  // Compared after all the cases, so a refused add that had already inserted its row would show
  // here.
  EXPECT_EQ(RowCount(c().table), rows);
  EXPECT_TRUE(PhoneTextValid(QStringLiteral("0731-8888 6666 转 8")));
  // The built-in partner's name with a blank in front still counts as taken, since the comparison
  // trims. Without that, two partners could differ by an invisible character.
  EXPECT_TRUE(PartnerNameTaken(GetParam(), QStringLiteral(" ") + Scalar(QStringLiteral("select ") + c().col("name") +
                                                                          QStringLiteral(" from ") + c().table)));
}

TEST_P(PartnerSides, AFailedSaveLeavesNothingHalfWritten) {
  TPartnerInput a = Named(QStringLiteral("甲"));
  // The first partner holds the default flag so that the failed save below has something to take
  // away and must give it back.
  a.isDefault = true;
  AddPartner(GetParam(), a);
  const int rows = RowCount(c().table);
  ExecSql(QStringLiteral("drop table tzb_ysyfk_dj"));  // the opening registration cannot be written
  // The amount must not be zero: a zero opening writes no registration, so the dropped table would
  // never be touched and the add would succeed.
  TPartnerInput b = Named(QStringLiteral("乙"), QStringLiteral("10"));
  b.isDefault = true;
  b.zone = QStringLiteral("新地区");
  // Any exception will do here, since what matters is the state left behind and not the kind of
  // error.
  EXPECT_ANY_THROW(AddPartner(GetParam(), b));
  EXPECT_EQ(RowCount(c().table), rows);
  // The failed add wanted the default for itself. If clearing the old flag were not part of the
  // same transaction, no partner would be the default now.
  EXPECT_EQ(RowCount(c().table, c().col("name") + QStringLiteral("='甲' and ") + c().col("default") + QStringLiteral("<>0")), 1);
  // Creating the zone belongs to the same transaction, so a partner that was not saved leaves no
  // new zone behind.
  EXPECT_EQ(RowCount(QStringLiteral("tzb_zone"), QStringLiteral("z_name='新地区'")), 0);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_ysyfk")), 0);
}

TEST_P(PartnerSides, AnEditWithoutAWarehouseItemKeepsTheStoredBinding) {
  TPartnerInput in = Named(QStringLiteral("甲"));
  in.warehouseSn = QStringLiteral("100002");
  in.warehouseName = QStringLiteral("配料仓库");
  const QString sn = AddPartner(GetParam(), in);
  // Empty warehouse fields in an edit mean that nothing was chosen, not that the binding should be
  // removed. An edit therefore cannot unbind a partner this way.
  in.warehouseSn.clear();
  in.warehouseName.clear();
  ModifyPartner(GetParam(), sn, in, false);
  // Joining both columns checks code and name in one value; keeping one and losing the other would
  // fail.
  EXPECT_EQ(Scalar(QStringLiteral("select ck_sn || ck_name from ") + c().table + QStringLiteral(" where ") + c().key +
                   QStringLiteral("=?"),
                   {sn}),
            QStringLiteral("100002配料仓库"));
}

// ---- Deletes

TEST_P(PartnerSides, DeleteWithOnlyTheOpeningBalanceRemovesItAndTheBuiltInIsRefused) {
  // The amount of 30 gives the partner an opening row and a registration, so the delete has rows
  // to remove in both tables.
  const QString sn = AddPartner(GetParam(), Named(QStringLiteral("甲"), QStringLiteral("30")));
  // An empty refusal means the delete may go ahead. The opening entry is the partner's own data
  // and does not count as business.
  EXPECT_EQ(PartnerDeleteRefusal(GetParam(), sn), QString());
  DeletePartner(GetParam(), sn);
  EXPECT_EQ(RowCount(c().table, c().key + QStringLiteral("=?"), {sn}), 0);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_ysyfk"), QStringLiteral("k_ghskh=? and k_type=?"), {sn, c().ledgerType}), 0);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_ysyfk_dj"), QStringLiteral("k_ghskh=? and k_type=?"), {sn, c().ledgerType}), 0);
  // The built-in partner has no business at this point, so the refusal rests on its key alone.
  EXPECT_EQ(PartnerDeleteRefusal(GetParam(), QStringLiteral("100001")), c().msgBuiltIn);
}

TEST_P(PartnerSides, DeleteIsRefusedWhileALedgerRowBesideTheOpeningExists) {
  const QString sn = AddPartner(GetParam(), Named(QStringLiteral("甲"), QStringLiteral("30")));
  // The collection of 30 cancels the opening 30, so the account nets to zero. The delete is still
  // refused, because it goes by the presence of rows and not by the balance.
  ExecSql(QStringLiteral("insert into tzb_ysyfk (k_ghskh, k_type, k_djtxt, k_rq, k_sfje, gl_djh) "
                         "values (?, ?, '收款', '2999-01-01', 30, 'SK1')"),
          {sn, c().ledgerType});
  const QString refusal = PartnerDeleteRefusal(GetParam(), sn);
  // The refusal is the side's general sentence followed by the kind of record found, so the user
  // can tell what holds the partner.
  EXPECT_TRUE(refusal.startsWith(c().msgHasBusiness));
  EXPECT_TRUE(refusal.contains(QStringLiteral("往来帐款")));
  EXPECT_THROW(DeletePartner(GetParam(), sn), AppError);
  // The opening row and the collection are both still there: the refused delete did not remove the
  // opening row first.
  EXPECT_EQ(RowCount(QStringLiteral("tzb_ysyfk"), QStringLiteral("k_ghskh=? and k_type=?"), {sn, c().ledgerType}), 2);
}

TEST(PartnerDelete, DocumentsThatHoldACustomerOrSupplierAreNamed) {
  PartnerDb db;
  // A pending document holds its partner as an approved one does: deleted, the partner would
  // leave the document naming no one.
  struct Kind {
    PartnerSide side;
    const char* table;
    // Name of the column that holds the document's state. It differs from table to table, and the
    // insert below sets it to 0 for a document not yet approved.
    const char* status;
    const char* name;
  } kinds[] = {
      {PartnerSide::Customer, "tzb_xsthd", "th_status", "顾客退货单"},
      {PartnerSide::Customer, "tzb_xsd", "ls_status", "销售订单"},
      {PartnerSide::Customer, "tzb_ckd", "ck_status", "出库单"},
      {PartnerSide::Customer, "tzb_xshhd", "ls_status", "换货单"},
      {PartnerSide::Customer, "tzb_khjh", "jh_status", "客户借货单"},
      {PartnerSide::Customer, "tzb_plan", "jg_status", "生产计划单"},
      {PartnerSide::Supplier, "tzb_thd", "th_status", "进货退货单"},
      {PartnerSide::Supplier, "tzb_cgd", "j_status", "采购订单"},
      {PartnerSide::Supplier, "tzb_rkd", "rk_status", "入库单"},
      {PartnerSide::Supplier, "tzb_wfjgd", "wf_status", "委外加工单"},
      {PartnerSide::Supplier, "tzb_wfshd", "ws_status", "委外收货单"},
      {PartnerSide::Supplier, "tzb_wftzd", "wt_status", "委外调整单"},
      {PartnerSide::Supplier, "tzb_scrkd", "sc_status", "生产入库单"},
      {PartnerSide::Supplier, "tzb_jgrkd", "sc_status", "加工入库单"},
  };
  int n = 0;
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.table);
    // Each table gets a partner of its own, so a refusal can come only from the one document
    // inserted for it. The counter keeps the names apart.
    const QString sn = AddPartner(k.side, Named(QStringLiteral("伙伴%1").arg(++n)));
    const QString col = k.side == PartnerSide::Customer ? QStringLiteral("kh_sn") : QStringLiteral("ghs_sn");
    // Table and column names cannot be bound as SQL parameters, so they are put into the text from
    // the fixed list above, while the partner's key is bound.
    ExecSql(QStringLiteral("insert into %1 (gl_djh, %2, %3) values ('P1', ?, 0)").arg(QLatin1String(k.table), col,
                                                                                    QLatin1String(k.status)),
            {sn});
    EXPECT_TRUE(PartnerDeleteRefusal(k.side, sn).contains(QString::fromUtf8(k.name))) << PartnerDeleteRefusal(k.side, sn).toStdString();
    EXPECT_THROW(DeletePartner(k.side, sn), AppError);
    // The refusal text and the exception do not show by themselves that the row survived, so this
    // checks the partner is still stored.
    EXPECT_EQ(RowCount(PartnerConfig(k.side).table, PartnerConfig(k.side).key + QStringLiteral("=?"), {sn}), 1);
  }
  // A collection or payment not approved yet names its partner too.
  const QString kh = AddPartner(PartnerSide::Customer, Named(QStringLiteral("客户甲")));
  // k_check is 0, so no ledger row exists for this payment and a look at the ledger alone would
  // miss it. The registrations have to be searched as well.
  ExecSql(QStringLiteral("insert into tzb_ysyfk_dj (gl_djh, k_type, k_ghskh, k_djtxt, k_check) values ('SK1', ?, ?, '收款', 0)"),
          {PartnerConfig(PartnerSide::Customer).ledgerType, kh});
  EXPECT_TRUE(PartnerDeleteRefusal(PartnerSide::Customer, kh).contains(QStringLiteral("应收款/收款单")));
  // A point-of-sale receipt and a purchase receipt hold whatever their state.
  const QString kh2 = AddPartner(PartnerSide::Customer, Named(QStringLiteral("客户乙")));
  ExecSql(QStringLiteral("insert into tzb_posxsd (gl_djh, kh_sn) values ('XS1', ?)"), {kh2});
  // Pins the whole text once: the general sentence, a blank line, then the kinds of document found
  // in full-width brackets.
  EXPECT_EQ(PartnerDeleteRefusal(PartnerSide::Customer, kh2),
            QStringLiteral("该客户已发生过业务，不能删除！\r\n\r\n（POS销售单）"));
  const QString ghs2 = AddPartner(PartnerSide::Supplier, Named(QStringLiteral("供货商乙")));
  ExecSql(QStringLiteral("insert into tzb_jhd (ghs_sn, j_status) values (?, 0)"), {ghs2});
  EXPECT_TRUE(PartnerDeleteRefusal(PartnerSide::Supplier, ghs2).contains(QStringLiteral("进货单")));
  // The built-in partner with business gets the business message first.
  ExecSql(QStringLiteral("insert into tzb_lsxsd (gl_djh, kh_sn, ls_status) values ('XS2', '100001', 0)"));
  EXPECT_TRUE(PartnerDeleteRefusal(PartnerSide::Customer, QStringLiteral("100001")).startsWith(QStringLiteral("该客户已发生过业务")));
}

// Every table whose rows are a document or a record of business with the partner holds it, also
// those written only by older data; a contract holds the side it was made with.
TEST(PartnerDelete, RecordsOfBusinessBeyondTheDocumentWindowsHoldTheirPartner) {
  PartnerDb db;
  const struct {
    PartnerSide side;
    const char* insert;  // ? is the partner
    const char* name;
  } kinds[] = {
      {PartnerSide::Customer, "insert into tzb_wxd (gl_djh, kh_sn) values ('WX1', ?)", "维修单"},
      {PartnerSide::Customer, "insert into tzb_fcwxd (kh_sn, g_sn, wx_sl) values (?, 'G1', 1)", "故障维修记录"},
      {PartnerSide::Customer, "insert into tzb_jhgl (kh_sn, gl_djh) values (?, 'JH1')", "借货记录"},
      {PartnerSide::Customer, "insert into tzb_khfk (kh_sn, kf_fkje) values (?, 5)", "付款记录"},
      {PartnerSide::Customer, "insert into tzb_khhtgl (kh_sn, ht_sn) values (?, 'HT1')", "合同"},
      {PartnerSide::Customer, "insert into tzb_htgl (ghs_sn, ht_sn, ht_type) values (?, 'HT2', 'kh')", "合同"},
      {PartnerSide::Supplier, "insert into tzb_htgl (ghs_sn, ht_sn, ht_type) values (?, 'HT3', 'ghs')", "合同"},
      {PartnerSide::Supplier, "insert into tzb_scrkdwsh (gl_djh, ghs_sn) values ('SC1', ?)", "生产入库单"},
      {PartnerSide::Supplier, "insert into tzb_shdj (gl_djh, ghs_sn) values ('SH1', ?)", "送货单"},
      {PartnerSide::Supplier, "insert into tzb_ghsfk (ghs_sn, gf_fkje) values (?, 5)", "付款记录"},
  };
  int n = 0;
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.insert);
    const QString sn = AddPartner(k.side, Named(QStringLiteral("伙伴%1").arg(++n)));
    ExecSql(QString::fromLatin1(k.insert), {sn});
    const QString refusal = PartnerDeleteRefusal(k.side, sn);
    // Equality and not contains: the one record inserted must be the only kind named, so a table
    // searched under the wrong side or reported twice would fail.
    EXPECT_EQ(refusal, PartnerConfig(k.side).msgHasBusiness + QStringLiteral("\r\n\r\n（") + QString::fromUtf8(k.name) +
                           QStringLiteral("）"));
    EXPECT_THROW(DeletePartner(k.side, sn), AppError);
    EXPECT_EQ(RowCount(PartnerConfig(k.side).table, PartnerConfig(k.side).key + QStringLiteral("=?"), {sn}), 1);
  }
  // A customer's contract does not hold a supplier of the same key, nor the other way round.
  const QString ghs = AddPartner(PartnerSide::Supplier, Named(QStringLiteral("供货商丙")));
  const QString kh = AddPartner(PartnerSide::Customer, Named(QStringLiteral("客户丙")));
  // Contracts keep the key in ghs_sn for both sides, and ht_type tells which one is meant. The
  // supplier's key goes into a customer contract and the customer's key into a supplier contract,
  // so a search by key alone would refuse both deletes.
  ExecSql(QStringLiteral("insert into tzb_htgl (ghs_sn, ht_sn, ht_type) values (?, 'HT4', 'kh'), (?, 'HT5', 'ghs')"), {ghs, kh});
  EXPECT_EQ(PartnerDeleteRefusal(PartnerSide::Supplier, ghs), QString());
  EXPECT_EQ(PartnerDeleteRefusal(PartnerSide::Customer, kh), QString());
}

// The delete looked while no document named the partner; another workstation saved one before
// the delete wrote. The look is repeated inside the delete's transaction.
TEST_P(PartnerSides, ADocumentSavedMeanwhileOnAnotherWorkstationKeepsItsPartner) {
  // A second connection to the same database file plays the other workstation. What it commits
  // stays, whatever happens to the first connection's transaction.
  TF_DataModule second{QStringLiteral("tzb.db"), QStringLiteral("second")};
  const QString sn = AddPartner(GetParam(), Named(QStringLiteral("西城商行")));
  const bool customer = GetParam() == PartnerSide::Customer;
  // Counted before the delete and compared afterwards, to show that the refused delete took no
  // ledger rows with it.
  const int journal = RowCount(QStringLiteral("tzb_ysyfk"), QStringLiteral("k_ghskh=? and k_type=?"), {sn, c().ledgerType});
  {
    // Set up only after the partner has been added, so that the next write on the main connection
    // is the delete itself. The document is then saved after the first look has passed, and only
    // the look inside the transaction can find it.
    OnNextWrite save(db.dm(), second, [&] {
      ExecSql(customer ? QStringLiteral("insert into tzb_xsd (gl_djh, kh_sn, ls_status) values ('XD1', ?, 0)")
                       : QStringLiteral("insert into tzb_cgd (gl_djh, ghs_sn, j_status) values ('CD1', ?, 0)"),
              {sn});
    });
    EXPECT_THROW(DeletePartner(GetParam(), sn), AppError);
    // Confirms that the other workstation's save really ran, so the refusal was tested under the
    // intended timing.
    EXPECT_TRUE(save.fired());
  }
  EXPECT_EQ(RowCount(c().table, c().key + QStringLiteral("=?"), {sn}), 1);
  EXPECT_EQ(RowCount(QStringLiteral("tzb_ysyfk"), QStringLiteral("k_ghskh=? and k_type=?"), {sn, c().ledgerType}), journal);
}

// The warehouse a partner is bound to is read inside the add and the change: another
// workstation deletes it as the write begins, and the partner is not bound to nothing.
TEST_P(PartnerSides, AWarehouseDeletedAsThePartnerIsWrittenIsRefused) {
  TF_DataModule second{QStringLiteral("tzb.db"), QStringLiteral("second")};
  ExecSql(QStringLiteral("insert into tzb_ckxx (ck_sn, ck_name) values ('100009', '临时仓')"));
  // Target of the change round. It is saved without the warehouse, so any binding to 100009 found
  // at the end could only come from a refused write.
  const QString sn = AddPartner(GetParam(), Named(QStringLiteral("西城商行")));
  const int partners = RowCount(c().table);
  TPartnerInput in = Named(QStringLiteral("北城商行"));
  in.warehouseSn = QStringLiteral("100009");
  in.warehouseName = QStringLiteral("临时仓");
  // Add and change write in different ways, so each needs its own look at the warehouse inside the
  // transaction.
  for (const bool add : {true, false}) {
    SCOPED_TRACE(add ? "add" : "change");
    // The round before ended with the warehouse deleted and committed on the second connection,
    // and the refused write did not bring it back. It is put back before the next hook is set,
    // because this insert is a write too.
    ExecSql(QStringLiteral("insert or ignore into tzb_ckxx (ck_sn, ck_name) select '100009', '临时仓' where not exists "
                           "(select 1 from tzb_ckxx where ck_sn='100009')"));
    OnNextWrite gone(db.dm(), second, [] { ExecSql(QStringLiteral("delete from tzb_ckxx where ck_sn='100009'")); });
    try {
      if (add) AddPartner(GetParam(), in);
      else ModifyPartner(GetParam(), sn, in, false);
      // Reached only when the save did not throw. ADD_FAILURE records the failure without
      // throwing, so the catch below does not swallow it.
      ADD_FAILURE() << "written";
    } catch (const AppError& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), "该仓库不存在，可能已被其他操作员删除！");
    }
    EXPECT_TRUE(gone.fired());
  }
  // Neither round may have added a partner, and the next check shows that the changed one did not
  // take the binding either.
  EXPECT_EQ(RowCount(c().table), partners);
  EXPECT_EQ(RowCount(c().table, QStringLiteral("ck_sn='100009'")), 0);
}

// A customer type deleted on another workstation as the customer is written is refused inside the
// write: the customer would stand under a type that no list shows.
TEST_P(PartnerSides, ACustomerTypeDeletedAsTheCustomerIsWrittenIsRefused) {
  // The key check concerns customers alone, so the supplier run is reported as skipped and not as
  // passed.
  if (GetParam() != PartnerSide::Customer) GTEST_SKIP() << "suppliers keep their type by name";
  TF_DataModule second{QStringLiteral("tzb.db"), QStringLiteral("second")};
  const QString sn = AddPartner(GetParam(), Named(QStringLiteral("西城商行")));
  const int partners = RowCount(c().table);
  TPartnerInput in = Named(QStringLiteral("北城商行"));
  in.typeKey = QStringLiteral("900009");
  for (const bool add : {true, false}) {
    SCOPED_TRACE(add ? "add" : "change");
    // Put back for each round, since the type was deleted by the second connection in the round
    // before and that delete is final.
    ExecSql(QStringLiteral("insert into tzb_khtype (kt_sn, kt_name) select '900009', '临时类别' where not exists "
                           "(select 1 from tzb_khtype where kt_sn='900009')"));
    OnNextWrite gone(db.dm(), second, [] { ExecSql(QStringLiteral("delete from tzb_khtype where kt_sn='900009'")); });
    try {
      if (add) AddPartner(GetParam(), in);
      else ModifyPartner(GetParam(), sn, in, false);
      ADD_FAILURE() << "written";
    } catch (const AppError& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), "客户类别不存在，请重新选择！");
    }
    EXPECT_TRUE(gone.fired());
  }
  EXPECT_EQ(RowCount(c().table), partners);
  // Covers the change round: the existing customer must not have been moved to the type that
  // vanished.
  EXPECT_EQ(RowCount(c().table, QStringLiteral("kt_sn='900009'")), 0);
}

// A document whose partner was removed under it (another workstation, an older program) is
// not approved: nothing is posted to an account no partner owns.
TEST(PartnerApproval, AnApprovalRefusesAPartnerThatDoesNotExist) {
  PostingDb db;
  db.addGoods(QStringLiteral("G1"), QStringLiteral("螺丝"));
  // The sale and the purchase return take goods out of the warehouse, so stock is laid in first.
  // The approvals should fail for the partner and for no other reason.
  db.openingStock(QStringLiteral("G1"), QStringLiteral("100001"), QStringLiteral("2020-01-01"), 100, 5);
  struct Kind {
    const char* prefix;
    bool customer;
    // A std::function because the lambdas capture the database. The approvals are free functions
    // with one common signature, so a plain pointer is enough for them.
    std::function<qint64(const DocHead&)> save;
    QString (*approve)(qint64, const QString&);
  } kinds[] = {
      {"XS", true, [&](const DocHead& h) { return db.saveSale(h, {{"G1", 1, 10, 1, 5}}); }, &ApproveSalesDoc},
      {"XT", true, [&](const DocHead& h) { return db.saveSalesReturn(h, {{"G1", 1, 10, 1, 5}}); }, &ApproveSalesReturn},
      {"CJ", false, [&](const DocHead& h) { return db.saveReceipt(h, {{"G1", 1, 5}}); }, &ApprovePurchaseReceipt},
      {"CT", false, [&](const DocHead& h) { return db.savePurchaseReturn(h, {{"G1", 1, 5}}); }, &ApprovePurchaseReturn},
  };
  const QDate today = QDate::currentDate();
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.prefix);
    DocHead h;
    // Prefix, six digits of today's date and a running number, for example XS, then yyMMdd, then
    // 10001. The differing prefixes keep the four documents apart.
    h.no = QString::fromLatin1(k.prefix) + today.toString(QStringLiteral("yyMMdd")) + QStringLiteral("10001");
    h.date = today.toString(QStringLiteral("yyyy-MM-dd"));
    // A key of its own for each kind, such as PXS, so that deleting one partner cannot affect
    // another round.
    h.partner = QStringLiteral("P") + QString::fromLatin1(k.prefix);
    if (k.customer)
      db.addCustomer(h.partner, h.partner);
    else
      db.addSupplier(h.partner, h.partner);
    // The document is saved while its partner still exists, and the partner is removed afterwards.
    // That is the order the situation needs.
    const qint64 id = k.save(h);
    const QString table = k.customer ? QStringLiteral("tzb_khxx") : QStringLiteral("tzb_ghsxx");
    const QString key = k.customer ? QStringLiteral("kh_sn") : QStringLiteral("ghs_sn");
    // Deleted by plain SQL because DeletePartner would refuse a partner that a pending document
    // names.
    ExecSql(QStringLiteral("delete from %1 where %2=?").arg(table, key), {h.partner});
    try {
      k.approve(id, QStringLiteral("admin"));
      ADD_FAILURE() << "approved";
    } catch (const AppError& e) {
      EXPECT_EQ(e.message(), QStringLiteral("单据%1的%2“%3”不存在，不能审核！")
                                 .arg(h.no, k.customer ? QStringLiteral("客户") : QStringLiteral("供货商"), h.partner));
    }
    // The refusal must come before anything is posted, or be rolled back with it: no goods row may
    // carry this document number.
    EXPECT_EQ(RowCount(QStringLiteral("tzb_goodslist"), QStringLiteral("gl_djh=?"), {h.no}), 0);
    // The partner back in place, the same document goes through.
    if (k.customer)
      db.addCustomer(h.partner, h.partner);
    else
      db.addSupplier(h.partner, h.partner);
    // This works only if the refused approval left the document pending and otherwise unchanged,
    // so it also tests that the refusal has no lasting effect.
    EXPECT_NO_THROW(k.approve(id, QStringLiteral("admin")));
    // Each document has one goods line, so exactly one goods row is expected, with nothing left
    // over from the first attempt.
    EXPECT_EQ(RowCount(QStringLiteral("tzb_goodslist"), QStringLiteral("gl_djh=?"), {h.no}), 1);
  }
}

// ---- Salesmen of a customer

TEST(CustomerClerks, TwoCheckedSalesmenAreStoredInTreeOrderAndPrecheckedAgain) {
  PartnerDb db;
  ExecSql(QStringLiteral("insert into tzb_user (u_sn, u_name) values ('100002', '张三'), ('100003', '李四')"));
  TPartnerInput in = Named(QStringLiteral("甲"));
  // Only names are given. The save looks up the matching keys in tzb_user and stores both lists in
  // the same order, so position links a name with its key.
  in.clerkNames = {QStringLiteral("张三"), QStringLiteral("李四")};
  const QString sn = AddPartner(PartnerSide::Customer, in);
  // Both lists end with a comma, after the last entry too. Code that splits them has to expect an
  // empty piece at the end.
  EXPECT_EQ(Scalar(QStringLiteral("select kh_uname || '|' || kh_usn from tzb_khxx where kh_sn=?"), {sn}),
            QStringLiteral("张三,李四,|100002,100003,"));
  const QStringList tree{QStringLiteral("默认员工"), QStringLiteral("张三"), QStringLiteral("李四")};
  // The results are positions in the tree, counted from 0. 默认员工 is at 0 and not stored, so the two
  // salesmen give 1 and 2.
  EXPECT_EQ(PrecheckedNames(tree, QStringLiteral("张三,李四,")), (QList<int>{1, 2}));
  // A stored name that is no longer in the tree stops the matching after it.
  EXPECT_EQ(PrecheckedNames(tree, QStringLiteral("王五,李四,")), (QList<int>{}));
  // A customer without salesmen has an empty list, which must check nothing.
  EXPECT_EQ(PrecheckedNames(tree, QString()), (QList<int>{}));
}

// ---- Copy of customers to suppliers

TEST(CustomerCopy, ACustomerBecomesASupplierOnceWithAFreshCodeAndNoBalance) {
  PartnerDb db;
  TPartnerInput in = Named(QStringLiteral("华强电子"), QStringLiteral("200"));
  in.contact = QStringLiteral("王工");
  in.zone = QStringLiteral("省会地区");
  in.warehouseSn = QStringLiteral("100002");
  in.warehouseName = QStringLiteral("配料仓库");
  const QString kh = AddPartner(PartnerSide::Customer, in);
  // The short code is set to a value the name could never give, so the test can tell a rebuilt
  // code from a copied one. The type name is set so that its copy can be seen below.
  ExecSql(QStringLiteral("update tzb_khxx set kh_jm='XX', kt_name='一级' where kh_sn=?"), {kh});
  QString ghs;
  EXPECT_EQ(CopyCustomerToSupplier(kh, &ghs), QString());
  // The code comes from the suppliers' own numbering, where 100001 is the built-in one; the
  // customer's key plays no part in it.
  EXPECT_EQ(ghs, QStringLiteral("100002"));
  TQuery s;
  OpenQuery(s, QStringLiteral("select * from tzb_ghsxx where ghs_sn=?"), {ghs});
  ASSERT_FALSE(s.eof());
  EXPECT_EQ(s.text(QStringLiteral("ghs_name")), QStringLiteral("华强电子"));
  // HQDZ is made from the initials of 华强电子. The customer's XX was not taken over.
  EXPECT_EQ(s.text(QStringLiteral("ghs_jm")), QStringLiteral("HQDZ"));
  EXPECT_EQ(s.text(QStringLiteral("ghs_lxr")), QStringLiteral("王工"));
  // The customer's type name goes across as text.
  EXPECT_EQ(s.text(QStringLiteral("gt_name")), QStringLiteral("一级"));
  EXPECT_EQ(s.text(QStringLiteral("z_name")), QStringLiteral("省会地区"));
  EXPECT_EQ(s.text(QStringLiteral("ck_sn")), QStringLiteral("100002"));
  // The customer's opening 200 is money owed on the customer account and must not turn up as a
  // supplier balance. The ledger check below confirms that no opening row was written either.
  EXPECT_EQ(s.num(QStringLiteral("ghs_lwje")), 0);
  EXPECT_EQ(s.text(QStringLiteral("gj_name")), QString());
  EXPECT_EQ(RowCount(QStringLiteral("tzb_ysyfk"), QStringLiteral("k_type='ghs'")), 0);
  // The same name again is refused.
  EXPECT_EQ(CopyCustomerToSupplier(kh), QStringLiteral("供货商已经存在！"));
  // The built-in supplier and the one copy; the refused second attempt added nothing.
  EXPECT_EQ(RowCount(QStringLiteral("tzb_ghsxx")), 2);
}

TEST(CustomerCopy, OnlyActiveCustomersOfTheOperatorsWarehousesAreOffered) {
  PartnerDb db;
  // The session is taken by reference and read by the code under test, so the assignments below
  // take effect at once, without being passed to any call.
  TSessionState& s = Session();
  s.BindPartiesToWarehouse = QStringLiteral("1");
  s.CurOperatorSn = QStringLiteral("100009");
  // ck_asn lists the operators allowed on the warehouse, each followed by a comma. Operator 100009
  // is entered for 100003 only.
  ExecSql(QStringLiteral("insert into tzb_ckxx (ck_sn, ck_name, ck_asn) values ('100003', '门店', '100009,')"));
  auto add = [](const char* name, const char* wh, bool forbid) {
    TPartnerInput in = Named(QString::fromUtf8(name));
    in.warehouseSn = QString::fromLatin1(wh);
    in.warehouseName = QStringLiteral("x");
    in.forbid = forbid;
    AddPartner(PartnerSide::Customer, in);
  };
  add("门店客户", "100003", false);
  // Bound to a warehouse whose list does not include the operator, so it must be missing from the
  // result.
  add("主仓客户", "100001", false);
  // Has the right warehouse but is disabled, so only the check on the forbid flag can keep it out.
  add("停用客户", "100003", true);
  // The customers are entered by the administrator; the list is the bound operator's.
  s.CurRoleSn = QStringLiteral("100002");
  QString sql;
  QVariantList p;
  // The statement is built from the session as it is at this moment, so the role and the operator
  // have to be set before this call.
  CopyableCustomersSql(&sql, &p);
  TQuery q;
  OpenQuery(q, sql, p);
  QStringList names;
  for (; !q.eof(); q.next()) names << q.text(QStringLiteral("kh_name"));
  // 普通客户 comes with the database and is offered too. Of the three added here only 门店客户 passes both
  // the warehouse and the forbid check.
  EXPECT_EQ(names, (QStringList{QStringLiteral("普通客户"), QStringLiteral("门店客户")}));
}

TEST(PartnerList, CustomersShowWithTheirTypeNameAndThoseWithoutTypeDropOut) {
  PartnerDb db;
  TPartnerInput in = Named(QStringLiteral("二级客户"));
  in.typeKey = QStringLiteral("1002");
  AddPartner(PartnerSide::Customer, in);
  in.name = QStringLiteral("无类型");
  AddPartner(PartnerSide::Customer, in);
  // A type that is gone, as an older program left it (the write itself refuses one).
  ExecSql(QStringLiteral("update tzb_khxx set kt_sn='9999' where kh_name='无类型'"));
  QString sql;
  QVariantList p;
  PartnerListSql(PartnerSide::Customer, &sql, &p);
  TQuery q;
  OpenQuery(q, sql, p);
  // The built-in customer and 二级客户. The one with the unknown type is dropped because the list
  // takes the type name from the type table.
  ASSERT_EQ(q.recordCount(), 2);
  // The row added last is at the end of the list, so this is 二级客户.
  q.last();
  EXPECT_EQ(q.text(QStringLiteral("ktname")), QStringLiteral("二级"));
  // the stored salesman list ends with a comma; the list shows the names alone
  ExecSql(QStringLiteral("update tzb_khxx set kh_uname='张三,李四,' where kh_name='二级客户'"));
  OpenQuery(q, sql, p);
  q.last();
  EXPECT_EQ(q.text(QStringLiteral("uname_list")), QStringLiteral("张三,李四"));
  PartnerListSql(PartnerSide::Supplier, &sql, &p);
  OpenQuery(q, sql, p);
  // Only the built-in supplier: the customers added above do not show on the supplier side.
  EXPECT_EQ(q.recordCount(), 1);
}

TEST(PartnerShortCode, TheTypedCodeIsStoredUpperCasedAndSanitised) {
  PartnerDb db;
  // The blanks at both ends go and letters become capitals, while the half-width brackets stay as
  // typed.
  SetPartnerShortCode(PartnerSide::Customer, QStringLiteral("100001"), QStringLiteral(" ab(1) "));
  EXPECT_EQ(Scalar(QStringLiteral("select kh_jm from tzb_khxx where kh_sn='100001'")), QStringLiteral("AB(1)"));
  SetPartnerForbid(PartnerSide::Supplier, QStringLiteral("100001"), true);
  EXPECT_EQ(Scalar(QStringLiteral("select ghs_forbid from tzb_ghsxx where ghs_sn='100001'")), QStringLiteral("1"));
  // The quote, percent sign, comma and equals sign are removed. Letters and Chinese characters
  // stay in their order.
  EXPECT_EQ(DropKeyChars(QStringLiteral("a'b%c,d=e张")), QStringLiteral("abcde张"));
}

// ---- Classification lists

TEST(ClassLists, ZonesInUseByACustomerAreRefusedWithTheSupplierText) {
  PartnerDb db;
  TPartnerInput in = Named(QStringLiteral("甲"));
  in.zone = QStringLiteral("其他区域");
  AddPartner(PartnerSide::Customer, in);
  // Zone 100003 is 其他区域, which the customer above uses. Partners hold the zone by name, so the
  // search has to compare the zone's current name with their text.
  EXPECT_EQ(ClassDeleteRefusal(ClassList::Zone, QStringLiteral("100003")), QStringLiteral("该地区供货商在使用，不能删除！"));
  EXPECT_EQ(ClassDeleteRefusal(ClassList::Zone, QStringLiteral("100001")), QString());
  // Has no where clause on purpose of the check: every supplier gets 月结, the mode stored under
  // 100001.
  ExecSql(QStringLiteral("update tzb_ghsxx set gj_name='月结'"));
  EXPECT_EQ(ClassDeleteRefusal(ClassList::SettleMode, QStringLiteral("100001")),
            QStringLiteral("该结算方式已有供货商在使用，不能删除！"));
  // A renamed zone no longer protects the old name; partners keep the old text.
  EXPECT_EQ(SaveClassRow(ClassList::Zone, PartnerSide::Customer, QStringLiteral("100003"), QStringLiteral("远郊"), false), QString());
  // The customer still reads 其他区域 while the zone is now 远郊, so no partner matches and the delete
  // is allowed.
  EXPECT_EQ(ClassDeleteRefusal(ClassList::Zone, QStringLiteral("100003")), QString());
  EXPECT_EQ(Scalar(QStringLiteral("select z_name from tzb_khxx where kh_name='甲'")), QStringLiteral("其他区域"));
  // Renaming also rebuilds the short code from the new name, 远郊 giving YJ.
  EXPECT_EQ(Scalar(QStringLiteral("select z_jm from tzb_zone where z_sn='100003'")), QStringLiteral("YJ"));
}

TEST(ClassLists, AddsKeepOneDefaultAndRefuseEmptyOrLongNames) {
  PartnerDb db;
  // An empty key means a new row, and an empty result means it was saved.
  EXPECT_EQ(SaveClassRow(ClassList::SupplierType, PartnerSide::Supplier, {}, QStringLiteral("D级供货商"), true), QString());
  EXPECT_EQ(SaveClassRow(ClassList::SupplierType, PartnerSide::Supplier, {}, QStringLiteral("E级供货商"), true), QString());
  // Both adds asked for the default. The second has to clear the flag the first one set, and the
  // key below shows that the later row holds it.
  EXPECT_EQ(RowCount(QStringLiteral("tzb_ghstype"), QStringLiteral("gt_default<>0")), 1);
  EXPECT_EQ(Scalar(QStringLiteral("select gt_sn from tzb_ghstype where gt_default<>0")), QStringLiteral("100005"));
  const int modes = RowCount(QStringLiteral("tzb_ghsjsfs"));
  // A name of blanks counts as empty, because it is trimmed before the check.
  EXPECT_EQ(SaveClassRow(ClassList::SettleMode, PartnerSide::Supplier, {}, QStringLiteral("  "), false), QStringLiteral("结算方式名称必须填写！"));
  EXPECT_FALSE(SaveClassRow(ClassList::SettleMode, PartnerSide::Supplier, {}, QString(17, QLatin1Char('x')), false).isEmpty());
  // Counted before the two refused saves, so a row inserted ahead of a failing check would show
  // here.
  EXPECT_EQ(RowCount(QStringLiteral("tzb_ghsjsfs")), modes);
}

TEST(ClassLists, RenamingACustomerTypeRewritesTheCopiesCustomersKeep) {
  PartnerDb db;
  // Gives the customers both the type's key and its name, the state in which a rename has copies
  // to rewrite.
  ExecSql(QStringLiteral("update tzb_khxx set kt_name='一级', kt_sn='1001'"));
  EXPECT_EQ(RenameCustomerType(QStringLiteral("1001"), QStringLiteral("批发(A)")), QString());
  // Half-width brackets are stored as full-width ones, so the saved name differs from the text
  // passed in.
  EXPECT_EQ(Scalar(QStringLiteral("select kt_name from tzb_khtype where kt_sn='1001'")), QStringLiteral("批发（A）"));
  // The customers must get the converted name, not the typed one. Otherwise their copies would no
  // longer equal the type's name and the next rename would miss them.
  EXPECT_EQ(Scalar(QStringLiteral("select kt_name from tzb_khxx")), QStringLiteral("批发（A）"));
  // The copy is the stored name: a second rename still finds it.
  EXPECT_EQ(RenameCustomerType(QStringLiteral("1001"), QStringLiteral("零售")), QString());
  // Distinct names joined together give a single 零售 only if no customer kept the earlier name.
  EXPECT_EQ(Scalar(QStringLiteral("select group_concat(distinct kt_name) from tzb_khxx")), QStringLiteral("零售"));
  EXPECT_EQ(RenameCustomerType(QStringLiteral("1001"), QStringLiteral(" ")), QStringLiteral("级别名称必须填写！"));
  // An unknown key (no dialog lists it) renames nothing, least of all customers without a type.
  ExecSql(QStringLiteral("update tzb_khxx set kt_name='' where id=(select min(id) from tzb_khxx)"));
  // One customer now has an empty type name. An unknown key has no old name either, so a rename
  // that went on with an empty old name would match exactly this customer.
  const QString before = Scalar(QStringLiteral("select group_concat(kt_name,'|') from tzb_khxx"));
  EXPECT_EQ(RenameCustomerType(QStringLiteral("9999"), QStringLiteral("批发")), QStringLiteral("该客户级别不存在，不能保存！"));
  EXPECT_EQ(Scalar(QStringLiteral("select group_concat(kt_name,'|') from tzb_khxx")), before);
  // The refused rename must not create a type under the new name either.
  EXPECT_EQ(RowCount(QStringLiteral("tzb_khtype"), QStringLiteral("kt_name='批发'")), 0);
}

}  // namespace
