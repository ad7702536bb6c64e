// Customers and suppliers from a workbook bound by header, with their opening balances.
#include "common/testdb.h"
#include "imports/importfixture.h"
#include "imports/partnerimport.h"
#include "ledger/ledgercheck.h"

namespace {

// Runs customers and suppliers through one import that is told which side it works for. A sheet is
// read, its columns are bound by caption, its rows are listed with a selection, and ImportPartners
// then works through the listed rows and leaves a status on each. An opening amount creates ledger
// entries along with the partner, so the tests also ask CheckLedgers whether the books still
// agree. Names are compared in the form in which they are stored, against the database and within
// the same sheet.
class PartnerImportTest : public ImportTest {
protected:
  // The old binding is cleared before the new one is stored, since a test may prepare twice and
  // columns of the first sheet must not count for the second. The sheet is returned because
  // ImportPartners needs it again for the cell values.
  ExcelSheet prepare(PartnerSide side, const std::vector<QVariantList>& rows) {
    const ExcelSheet sheet = ReadImportSheet(book("p.xlsx", rows));
    ClearImportBinding();
    BindImportColumns(PartnerImportTexts(side).table, sheet.columns);
    ListPartnerRows(side, sheet, true);
    return sheet;
  }
};

}  // namespace

TEST_F(PartnerImportTest, CustomersWithOpeningReceivables) {
  // Longer than a stored name may be, so it is cut on the way in.
  const QString longName = QString(140, QChar(0x7532));
  const ExcelSheet sheet = prepare(PartnerSide::Customer,
                                   {{"客户名称", "联系人", "联系电话", "期初应收", "客户类型", "所属地区"},
                                    {"张记", "张三", "0571-1234", 150.5, "一级", "杭州"},
                                    {"", "无名", "", "", "", ""},              // not listed
                                    {"李记", "", "", "0", "没有的类型", ""},   // no opening row
                                    {"张记", "", "", 10.0, "", ""},            // same name as row 1
                                    {"  ", "", "", "", "", ""},                // a name of blanks
                                    {"王记", "", "", "一百", "", ""},          // amount is no number
                                    {longName, "", "", "", "", ""},
                                    {longName, "", "", "", "", ""}});         // same name once cut
  // Eight rows are given and seven listed. The row with an empty name is dropped, while the one
  // made of blanks is listed and fails later with a reason.
  ASSERT_EQ(ImportRowIds().size(), 7u);
  // Index 1 is 李记, since the nameless row before it was not listed. Deselected, it counts as
  // cancelled and keeps an empty status.
  SetImportRowSelected(ImportRowIds()[1], false);
  const TImportCount n = ImportPartners(PartnerSide::Customer, sheet);
  // Each listed row ends in one of the three counts: 7 = 2 imported + 1 cancelled + 4 failed.
  EXPECT_EQ(n.seen, 7);
  EXPECT_EQ(n.imported, 2);
  EXPECT_EQ(n.cancelled, 1);
  EXPECT_EQ(n.failed, 4);
  EXPECT_EQ(ImportStatuses(), QStringList({"导入成功", "", "导入失败,客户已经存在!", "导入失败,客户名称不能为空!",
                                     "导入失败,期初应收必须为数字!", "导入成功", "导入失败,客户已经存在!"}));
  TQuery k;
  OpenQuery(k, "select * from tzb_khxx where kh_name='张记'");
  ASSERT_EQ(k.recordCount(), 1);
  EXPECT_EQ(k.text("kh_lxr"), "张三");
  // The type caption 一级 is stored as its code, not as text.
  EXPECT_EQ(k.text("kt_sn"), "1001");
  EXPECT_EQ(k.text("ck_sn"), "-1");
  EXPECT_EQ(RowCount("tzb_zone", "z_name='杭州'"), 1);
  const QString sn = k.text("kh_sn");
  // The opening amount is kept twice, as a document here and as a ledger entry below. Both must
  // carry the same customer, kind and 150.5.
  EXPECT_EQ(RowCount("tzb_ysyfk_dj", "k_ghskh=? and k_type='kh' and k_djlx='YS' and k_yfje=150.5 and "
                                     "k_note='导入时应收款' and gl_djh like 'YS%'",
                     {sn}),
            1);
  EXPECT_EQ(RowCount("tzb_ysyfk", "k_ghskh=? and k_type='kh' and k_yfje=150.5", {sn}), 1);
  // The customer with the long name was imported too, but its blank opening amount must not
  // produce an entry.
  EXPECT_EQ(RowCount("tzb_ysyfk"), 1);
  // Lists the disagreements between the ledgers; an empty list means that the opening entries add
  // up.
  EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join("\n").toStdString();
}

TEST_F(PartnerImportTest, ANameStoredSanitisedIsRecognisedAgain) {
  // The stored name has its comma made full-width; the typed one is compared like with like.
  const ExcelSheet sheet = prepare(PartnerSide::Supplier, {{"供货商名称"}, {"甲,乙商行"}, {"甲,乙商行"}});
  const TImportCount n = ImportPartners(PartnerSide::Supplier, sheet);
  EXPECT_EQ(n.imported, 1);
  EXPECT_EQ(ImportStatuses(), QStringList({"导入成功", "导入失败,供货商已经存在!"}));
  // And in a later import of the same workbook.
  const ExcelSheet again = prepare(PartnerSide::Supplier, {{"供货商名称"}, {"甲,乙商行"}});
  // This time the first supplier is already in the database, so the match has to work against the
  // stored form of the name, not just within one sheet.
  EXPECT_EQ(ImportPartners(PartnerSide::Supplier, again).imported, 0);
  // The pattern stops before the comma, so it finds the supplier whichever comma was stored.
  EXPECT_EQ(RowCount("tzb_ghsxx", "ghs_name like '甲%'"), 1);
}

TEST_F(PartnerImportTest, SuppliersWithPayablesAndNewTypes) {
  const ExcelSheet sheet = prepare(PartnerSide::Supplier, {{"供货商名称", "期初应付", "供货商类型"},
                                                           {"大华", 80.0, "新类型"},
                                                           {"小华", "", ""}});
  const TImportCount n = ImportPartners(PartnerSide::Supplier, sheet);
  EXPECT_EQ(n.imported, 2);
  const QString sn = QueryScalar("select ghs_sn from tzb_ghsxx where ghs_name='大华'");
  // For a supplier the opening amount is a payable: type ghs and document kind YF, where a
  // customer has kh and YS.
  EXPECT_EQ(RowCount("tzb_ysyfk", "k_ghskh=? and k_type='ghs' and k_djlx='YF' and k_yfje=80 and "
                                  "k_note='导入时应付款'",
                     {sn}),
            1);
  // A type that does not exist yet is created once, and the supplier refers to it by name.
  EXPECT_EQ(RowCount("tzb_ghstype", "gt_name='新类型'"), 1);
  EXPECT_EQ(QueryScalar("select gt_name from tzb_ghsxx where ghs_sn=?", {sn}), "新类型");
  EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join("\n").toStdString();
}

// An opening amount is refused by the import exactly where the customer dialog refuses it as
// typed: sixteen digits stay sixteen digits, never the five characters of "1e+15".
TEST_F(PartnerImportTest, OpeningAmountsFollowTheDialogsLengthRule) {
  struct Case {
    // Held as a QVariant so that a case can be a numeric cell or a text cell; 1000000000000000
    // appears as both and must be refused both times.
    QVariant cell;
    const char* typed;  // what an operator types into the dialog for the same amount
    // The one expectation for both ways in. Ten characters are the limit: 1234567.89 just fits,
    // 123456789.5 has eleven. 1e14 is refused although it is short as typed.
    bool accepted;
  } cases[] = {
      {1e15, "1000000000000000", false},
      {QStringLiteral("1000000000000000"), "1000000000000000", false},
      {1e200, "1e200", false},
      {1e14, "1e14", false},
      {123456789.5, "123456789.5", false},
      {1234567.89, "1234567.89", true},
      {9999999999.0, "9999999999", true},
      {-250.0, "-250", true},
  };
  std::vector<QVariantList> rows = {{"客户名称", "期初应收"}};
  int n = 0;
  // Numbered names keep the rows from being refused as duplicates and let each case find its
  // customer again.
  for (const Case& c : cases) rows.push_back({QStringLiteral("客户%1").arg(++n), c.cell});
  const ExcelSheet sheet = prepare(PartnerSide::Customer, rows);
  ImportPartners(PartnerSide::Customer, sheet);
  const QStringList statuses = ImportStatuses();
  ASSERT_EQ(statuses.size(), int(std::size(cases)));
  n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const QString name = QStringLiteral("客户%1").arg(++n);
    TPartnerInput typed;
    // The import has already stored some of these names. The suffix keeps the dialog check from
    // failing on a duplicate, so that the amount alone decides.
    typed.name = name + QStringLiteral("（手工）");
    typed.amountText = QString::fromLatin1(c.typed);
    EXPECT_EQ(CheckPartnerInput(PartnerSide::Customer, typed, nullptr).isEmpty(), c.accepted);
    // Statuses come in the order of the rows, and n has already been raised for the name, hence n
    // - 1.
    EXPECT_EQ(statuses[n - 1], c.accepted ? QStringLiteral("导入成功")
                                          : QStringLiteral("导入失败,期初应收必须是不超过10位的数字！"));
    EXPECT_EQ(RowCount("tzb_khxx", "kh_name=?", {name}), c.accepted ? 1 : 0);
  }
  // None of the refused large amounts may have reached the ledger, whatever the status says.
  EXPECT_EQ(RowCount("tzb_ysyfk", "abs(k_yfje) >= 1e10"), 0);
  EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join("\n").toStdString();
}
