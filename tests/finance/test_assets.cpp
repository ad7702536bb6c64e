// Fixed assets: card quantities through lending, return and disposal, cards and their lists,
// depreciation, and the workbook import.
#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/sessionfixture.h"
#include "finance/assetcards.h"
#include "finance/assetlogic.h"
#include "ledger/ledgercheck.h"
#include "platform/apperror.h"
#include "platform/excelread.h"

namespace {

// Fixture for the asset tests. Its helpers build cards and read quantities back, and a temporary
// directory per test serves as the program directory. A fresh fixture is built for each test, so
// ids, serials and files don't carry over through it.
class AssetTest : public SessionDbTest {
protected:
  // Redirecting the program directory makes attachments and the template workbook land in the
  // temporary directory. EXPECT is used because the ASSERT macros return from the function and so
  // can't be used in a constructor.
  AssetTest() {
    EXPECT_TRUE(dir.isValid());
    SetProgramDir(dir.path());
  }
  // Unless a test edits the card, a unit costs 100 and salvage is 5%: 3 units are stored as value
  // 300 and salvage 15.
  static TAssetCard Card(const QString& number, double qty = 10) { return TestAssetCard(number, qty); }
  static QString Q(const QString& number) { return AssetQuantitiesText(number); }
  // Gives the row just inserted, provided ids grow and it is called before the next insert. The
  // table name goes in as text because SQL can't bind identifiers.
  static qint64 LastId(const char* table) {
    return QueryValue(QStringLiteral("select max(id) from %1").arg(QLatin1String(table))).toLongLong();
  }
  // Deleted with its contents when the fixture is destroyed.
  QTemporaryDir dir;
};

}  // namespace

// total/available/lent/disposed after each step; available is always total - lent - disposed.
TEST_F(AssetTest, QuantitiesFollowLendingReturnAndDisposal) {
  AddAssetCard(Card("A1"), {});
  TAssetLending lend;
  lend.quantity = 3;
  TAssetDisposal dispose;
  dispose.quantity = 2;
  // Filled by the lambdas below, which capture them by reference, so later steps can name records
  // that earlier steps created.
  qint64 lending = 0, disposal = 0, second = 0;
  struct Step {
    const char* what;
    std::function<void()> run;
    const char* expected;  // "" when refused
  };
  // The steps form one sequence: each starts from the quantities the previous one left, so moving
  // or dropping a step changes the expectations after it. When a record is modified, its own units
  // count as free again. With 1 available and 2 in the first lending, up to 3 can be lent, so 4 is
  // refused. In the same way a disposal of 2 with 8 available may grow to 10. Deleting a returned
  // lending changes nothing, since the return already gave its units back.
  const std::vector<Step> steps = {
      {"lend 3", [&] { AddAssetLending("A1", lend); lending = LastId("tzb_gdzcjy"); }, "10/7/3/0"},
      {"dispose 2 while 3 are lent", [&] { AddAssetDisposal("A1", dispose); disposal = LastId("tzb_gdzcbf"); }, "10/5/3/2"},
      {"lend more than available", [&] { TAssetLending l; l.quantity = 6; AddAssetLending("A1", l); }, ""},
      {"lend nothing", [&] { TAssetLending l; l.quantity = 0; AddAssetLending("A1", l); }, ""},
      {"lend the rest", [&] { TAssetLending l; l.quantity = 5; AddAssetLending("A1", l); second = LastId("tzb_gdzcjy"); },
       "10/0/8/2"},
      {"modify first lending 3 -> 2", [&] { TAssetLending l; l.quantity = 2; ModifyAssetLending(lending, l); }, "10/1/7/2"},
      {"modify it beyond what is lendable", [&] { TAssetLending l; l.quantity = 4; ModifyAssetLending(lending, l); }, ""},
      {"return it", [&] { ReturnAssetLending(lending, "好", QDate(2024, 5, 1)); }, "10/3/5/2"},
      {"return it again", [&] { ReturnAssetLending(lending, "", QDate(2024, 5, 2)); }, ""},
      {"delete the returned record", [&] { DeleteAssetLending(lending); }, "10/3/5/2"},
      {"delete the open record", [&] { DeleteAssetLending(second); }, "10/8/0/2"},
      {"dispose more than available", [&] { TAssetDisposal d; d.quantity = 9; AddAssetDisposal("A1", d); }, ""},
      {"modify disposal 2 -> 10", [&] { TAssetDisposal d; d.quantity = 10; ModifyAssetDisposal(disposal, d); }, "10/0/0/10"},
      {"delete the disposal", [&] { DeleteAssetDisposal(disposal); }, "10/10/0/0"},
  };
  for (const Step& s : steps) {
    const QString before = Q("A1");
    bool refused = false;
    // Only AppError counts as a refusal; another exception type leaves the test body and fails it.
    try {
      s.run();
    } catch (const AppError&) {
      refused = true;
    }
    if (QLatin1String(s.expected).isEmpty()) {
      EXPECT_TRUE(refused) << s.what;
      // A refusal must leave the quantities exactly as they were.
      EXPECT_EQ(Q("A1"), before) << s.what;
    } else {
      EXPECT_FALSE(refused) << s.what;
      EXPECT_EQ(Q("A1"), QLatin1String(s.expected)) << s.what;
    }
  }
  // Both accepted lendings were deleted above, so a row left here would come from a refused step.
  EXPECT_EQ(QueryValue("select count(*) from tzb_gdzcjy").toInt(), 0);
}

// The card's editable quantity is the available part. With 10 units, 3 lent and 1 disposed of, it
// reads 6; saving 4 gives a total of 4 + 3 + 1 = 8.
TEST_F(AssetTest, ModifyKeepsLentAndDisposedUnitsAndCopyStartsWhole) {
  const qint64 id = AddAssetCard(Card("A1"), {});
  TAssetLending l;
  l.quantity = 3;
  AddAssetLending("A1", l);
  TAssetDisposal d;
  d.quantity = 1;
  AddAssetDisposal("A1", d);
  TAssetCard c = StoredAssetCard(id);
  EXPECT_EQ(c.quantity, 6);
  c.quantity = 4;  // the available quantity as the dialog shows it
  ModifyAssetCard(id, c, false, {});
  EXPECT_EQ(Q("A1"), "8/4/3/1");

  // The copy takes just the 4 available units as its own total, with nothing lent or disposed of.
  CopyAssetCard(id, "A2");
  EXPECT_EQ(Q("A2"), "4/4/0/0");
  // The value is 4 x 100 = 400. In SQL a null operand makes the whole concatenation null, so this
  // also requires zc_fj to be an empty string and not null.
  EXPECT_EQ(QueryScalar("select zc_mc||'/'||zc_je||'/'||zc_fj from tzb_gdzc where zc_bh='A2'"), "机床/400/");
  // A number already in use and a blank one are both refused.
  EXPECT_THROW(CopyAssetCard(id, "A2"), AppError);
  EXPECT_THROW(CopyAssetCard(id, "  "), AppError);
}

// Value and salvage cover all units, including those lent or disposed of, although the loaded card
// carries only the available quantity. Here 5 units at 1000 give 5000 and, at 5%, a salvage of
// 250.
TEST_F(AssetTest, TheCardKeepsTheValueOfAllItsUnits) {
  TAssetCard five = Card("B1", 5);
  five.price = 1000;
  const qint64 id = AddAssetCard(five, {});
  TAssetLending l;
  l.quantity = 2;
  AddAssetLending("B1", l);
  const auto figures = [](const char* number) {
    return QueryScalar("select zc_je||'/'||zc_czje from tzb_gdzc where zc_bh=?", {QString::fromLatin1(number)});
  };
  // The edits build on each other. With 2 units lent, setting the available quantity to 4 makes 6
  // units worth 6000, and setting it to 3 goes back to 5 units worth 5000. The price of 1200 then
  // applies to all 5 units, giving 6000 and 300.
  struct Step {
    const char* what;
    std::function<void(TAssetCard&)> edit;
    const char* quantities;
    const char* value;  // value/salvage
  } steps[] = {
      {"saved unchanged", [](TAssetCard&) {}, "5/3/2/0", "5000/250"},
      {"one more unit", [](TAssetCard& c) { c.quantity = 4; }, "6/4/2/0", "6000/300"},
      {"one unit less", [](TAssetCard& c) { c.quantity = 3; }, "5/3/2/0", "5000/250"},
      {"a new price for every unit", [](TAssetCard& c) { c.price = 1200; }, "5/3/2/0", "6000/300"},
  };
  for (const Step& st : steps) {
    // Loaded anew each time, so the edit starts from the quantities and price the previous save
    // stored.
    TAssetCard c = StoredAssetCard(id);
    // cost() has to agree with the stored value even while 2 units are lent; multiplying the price
    // by the available quantity alone would give 3000 instead of 5000.
    EXPECT_DOUBLE_EQ(c.cost(), QueryNumber("select zc_je from tzb_gdzc where id=?", {id})) << st.what;  // as the card shows it
    st.edit(c);
    ModifyAssetCard(id, c, false, {});
    EXPECT_EQ(Q("B1"), st.quantities) << st.what;
    EXPECT_EQ(figures("B1"), st.value) << st.what;
  }
  // A disposed unit stays in the value too.
  TAssetDisposal d;
  d.quantity = 1;
  AddAssetDisposal("B1", d);
  // Saving the card without edits must not shrink its value to the 2 units still available, which
  // would be 2400.
  ModifyAssetCard(id, StoredAssetCard(id), false, {});
  EXPECT_EQ(Q("B1"), "5/2/2/1");
  EXPECT_EQ(figures("B1"), "6000/300");
  // The copy holds the two available units and their value.
  CopyAssetCard(id, "B2");
  EXPECT_EQ(Q("B2"), "2/2/0/0");
  // 2 units x 1200 = 2400, with 5% salvage = 120. The source card's figures are checked next to
  // show that copying leaves them alone.
  EXPECT_EQ(figures("B2"), "2400/120");
  EXPECT_EQ(figures("B1"), "6000/300");
}

// The check returns a refusal text, or an empty string when the card may be saved. Saving then
// derives value, salvage and method name, and registers a new keeper or unit in the parameter
// lists.
TEST_F(AssetTest, CardSaveRefusalsParametersAndAttachments) {
  TAssetCard c = Card("A1", 3);
  c.keeper = QStringLiteral("李四");
  c.unit = QStringLiteral("台");
  // Each case spoils one field, so the text returned can only come from that field. The last case
  // changes nothing and must pass.
  const struct {
    std::function<void(TAssetCard&)> edit;
    const char* refusal;
  } cases[] = {
      {[](TAssetCard& x) { x.category.clear(); }, "资产类别不能为空！"},
      {[](TAssetCard& x) { x.number = "  "; }, "资产编号必须填写！"},
      {[](TAssetCard& x) { x.name.clear(); }, "资产名称必须填写！"},
      {[](TAssetCard& x) { x.quantity = -5; }, "资产数量不能为负数！"},
      {[](TAssetCard& x) { x.price = -100; }, "单价不能为负数！"},
      {[](TAssetCard&) {}, ""},
  };
  for (const auto& k : cases) {
    // A fresh copy, so the damage done by one case doesn't reach the next.
    TAssetCard x = c;
    k.edit(x);
    // Id 0 stands for a card that isn't stored yet.
    EXPECT_EQ(CheckAssetCard(x, 0), QString::fromUtf8(k.refusal));
  }
  const qint64 id = AddAssetCard(c, {});
  EXPECT_EQ(Q("A1"), "3/3/0/0");
  // 3 x 100 = 300 and 5% of it is 15. The method code 0 is followed directly by its name, and
  // accumulated depreciation starts at 0.
  EXPECT_EQ(QueryScalar("select zc_je||'/'||zc_czje||'/'||zc_zjys||zc_zjtxt||'/'||zc_ljzj from tzb_gdzc where id=?", {id}),
            "300/15/0年限平均法/0");
  EXPECT_EQ(CheckAssetCard(c, 0), kAssetNumberTaken);
  // Passing the card's own id leaves it out of the duplicate search; otherwise no stored card
  // could be saved again under its number.
  EXPECT_EQ(CheckAssetCard(c, id), QString());
  // The second card has the same keeper and unit, so the lists below would show a value that was
  // registered twice.
  c.number = "A2";
  AddAssetCard(c, {});
  // The new keeper is added once; the built-in unit is not added again.
  EXPECT_EQ(AssetParamValues(kAssetKeeper), QStringList({"默认保管人", "李四"}));
  EXPECT_EQ(AssetParamValues(kAssetUnit), QStringList({"台"}));

  // Attachments: stored under a name of their own in the folder; a failed copy says so.
  const QString src = dir.filePath("发票.pdf");
  QFile f(src);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("pdf");
  f.close();
  QString error;
  // A fixed time, because the stored name is built from it: 2024-03-01 10:20:30.400 becomes
  // 20240301102030400, followed by the source's extension.
  const QDateTime at(QDate(2024, 3, 1), QTime(10, 20, 30, 400));
  const QString stored = StoreAssetAttachment(src, at, &error);
  EXPECT_EQ(stored, "20240301102030400.pdf");
  EXPECT_TRUE(QFile::exists(AssetAttachmentPath(stored)));
  // A source that can't be copied gives an empty name and fills the error text; it doesn't throw.
  EXPECT_EQ(StoreAssetAttachment(dir.filePath("missing.doc"), at, &error), QString());
  EXPECT_FALSE(error.isEmpty());
  // An attachment is named by a bare file name: these names with a slash or backslash, and the
  // empty one, get an empty path.
  for (const char* bad : {"../data/x.db", "..\\x", "/etc/passwd", "a/b.pdf", ""}) EXPECT_EQ(AssetAttachmentPath(bad), QString()) << bad;
  // With the flag set, the save stores the attachment pair: the generated file name and the
  // original name to show.
  ModifyAssetCard(id, StoredAssetCard(id), true, {stored, "发票.pdf"});
  EXPECT_EQ(QueryScalar("select zc_fj||'|'||zc_fjname from tzb_gdzc where id=?", {id}), stored + "|发票.pdf");
}

TEST_F(AssetTest, CategoriesAndParametersKeepTheirBuiltInRows) {
  // The category with serial 100001 is there from the start, and its refusal comes back as text
  // without a deletion being tried.
  EXPECT_EQ(AssetCategoryDeleteRefusal(QueryValue("select id from tzb_gdzclb where lb_sn='100001'").toLongLong()),
            "该类别是系统内置类别，不能删除！");
  // A category is added first and named in a second call. It gets the serial after the built-in
  // one, 100002.
  const qint64 cat = AddAssetCategory();
  RenameAssetCategory(cat, "车辆");
  EXPECT_EQ(AssetCategoryNames(), QStringList({"默认类别", "车辆"}));
  EXPECT_EQ(QueryScalar("select lb_sn from tzb_gdzclb where id=?", {cat}), "100002");
  DeleteAssetCategory(cat);
  EXPECT_EQ(AssetCategoryNames(), QStringList({"默认类别"}));
  // Each of the five parameter kinds has a built-in row, and deleting it must throw.
  for (int kind = 1; kind <= 5; ++kind) {
    const qint64 builtIn = QueryValue("select id from tzb_gdzccs where gs_flag=?", {QString::number(kind)}).toLongLong();
    EXPECT_THROW(DeleteAssetParam(builtIn), AppError) << kind;
  }
  const qint64 p = AddAssetParam(kAssetApprover);
  // An empty refusal means the row may go; this one was added by the test and isn't built in.
  EXPECT_EQ(AssetParamDeleteRefusal(p), QString());
  DeleteAssetParam(p);
}

TEST_F(AssetTest, RecordListsJoinTheCardAndFilter) {
  const qint64 id = AddAssetCard(Card("A1"), {});
  AddAssetCard(Card("B-7"), {});
  TAssetChange ch;
  ch.date = QDate(2024, 2, 3);
  ch.keeper = QStringLiteral("王五");
  const QString djh = AddAssetChange("A1", ch);
  // The record number is ZB, the change date as yyMMdd, and a counter starting at 10001. A second
  // change on the same date gets 10002.
  EXPECT_EQ(djh, "ZB24020310001");
  EXPECT_EQ(AddAssetChange("A1", ch), "ZB24020310002");
  // A change record documents; the card keeps its keeper.
  EXPECT_EQ(QueryScalar("select bg_qsl||'/'||bg_hbgr||'/'||coalesce(bg_qbgr,'') from tzb_gdzcbg where gl_djh=?", {djh}), "10/王五/");
  EXPECT_EQ(QueryScalar("select coalesce(zc_bgr,'') from tzb_gdzc where id=?", {id}), "");

  QString sql;
  QVariantList params;
  // Kind 2 lists the change records. Both are dated 3 February, the last day of the range, so the
  // end date is inclusive.
  AssetRecordsSql(2, QDate(2024, 2, 1), QDate(2024, 2, 3), "", &sql, &params);
  TQuery q;
  OpenQuery(q, sql, params);
  EXPECT_EQ(q.recordCount(), 2);
  // The name is held by the card, so finding it here shows that the list joins the card table.
  EXPECT_EQ(q.text("zc_mc"), "机床");
  DeleteAssetCard(id);
  // The same statement and parameters run again, so only the deletion can have changed the result.
  OpenQuery(q, sql, params);
  EXPECT_EQ(q.recordCount(), 0);  // records of a deleted card are no longer listed

  // The typed minus is searched as it is stored.
  TAssetFilter f;
  f.key = "B-7";
  AssetRegisterSql(f, &sql, &params);
  OpenQuery(q, sql, params);
  ASSERT_EQ(q.recordCount(), 1);
  // Filter conditions are combined: the key still matches B-7, but the card isn't in this
  // category, so nothing is found.
  f.category = "车辆";
  AssetRegisterSql(f, &sql, &params);
  OpenQuery(q, sql, params);
  EXPECT_EQ(q.recordCount(), 0);
}

// ---------------------------------------------------------------- depreciation

TEST_F(AssetTest, DepreciationFigures) {
  // All rows use cost 12000 and salvage 600, so 11400 can be written off. Straight line over 5
  // years is 11400 / 60 = 190 a month. Double declining takes 2/5 a year, leaving 7200, 4320 and
  // 2592 after three years; the last two years share 2592 - 600 = 1992 evenly, which is 83 a
  // month. Sum of the years' digits takes 5/15 of 11400 = 3800 in the first year and 1/15 = 760 in
  // the last.
  const struct {
    const char* method;
    int life, months;
    double monthly, accumulated, net;
  } cases[] = {
      {"0", 5, 30, 190, 5700, 6300},
      {"0", 5, 0, 0, 0, 12000},
      {"0", 5, 60, 190, 11400, 600},
      {"0", 5, 61, 0, 11400, 600},       // past its life: capped, nothing more
      {"0", 5, 200, 0, 11400, 600},
      {"0", 0, 12, 950, 11400, 600},     // a life below 1 is one year
      {"1", 5, 12, 400, 4800, 7200},     // 40% of 12,000 in the first year
      {"1", 5, 60, 83, 11400, 600},      // the last month of the life still takes its share
      {"1", 1, 12, 950, 11400, 600},     // one year takes everything above salvage
      {"2", 5, 12, 316.666666666667, 3800, 8200},
      {"2", 5, 60, 63.3333333333333, 11400, 600},
      {"", 5, 30, 0, 0, 0},              // no method: no figures
  };
  for (const auto& c : cases) {
    const TDepreciation d = ComputeDepreciation(12000, 600, c.life, c.method, c.months);
    const std::string label = std::string(c.method) + "/" + std::to_string(c.life) + "/" + std::to_string(c.months);
    // Thirds such as 3800 / 12 have no exact binary form, hence the tolerance.
    EXPECT_NEAR(d.monthly, c.monthly, 1e-6) << label;
    EXPECT_NEAR(d.accumulated, c.accumulated, 1e-6) << label;
    EXPECT_NEAR(d.net, c.net, 1e-6) << label;
  }
  // Every method writes off exactly cost - salvage over the life, never more, month by month.
  for (const char* m : {"0", "1", "2"}) {
    for (int life : {1, 2, 3, 5, 10}) {
      double sum = 0, last = 0;
      // Runs 24 months past the life, where each monthly figure has to be 0 or the sum would
      // exceed 11400.
      for (int month = 1; month <= life * 12 + 24; ++month) {
        const TDepreciation d = ComputeDepreciation(12000, 600, life, m, month);
        sum += d.monthly;
        // The accumulated amount may never fall from one month to the next; the small slack
        // absorbs floating-point rounding.
        EXPECT_GE(d.accumulated, last - 1e-9);
        last = d.accumulated;
      }
      // The summed monthly figures and the last accumulated figure are checked separately, so the
      // two results of the calculation have to agree with each other.
      EXPECT_NEAR(sum, 11400, 1e-6) << m << "/" << life;
      EXPECT_NEAR(last, 11400, 1e-6) << m << "/" << life;
    }
  }
  // A salvage above what the double-declining first years take still ends at cost - salvage.
  EXPECT_NEAR(ComputeDepreciation(100, 50, 3, "1", 36).accumulated, 50, 1e-9);
  EXPECT_NEAR(ComputeDepreciation(100, 50, 3, "1", 12).accumulated, 50, 1e-9);
}

TEST_F(AssetTest, DepreciationRunStoresFiguresAndSkipsBadDates) {
  // The time is passed in rather than read from the clock, which keeps the expected ages fixed.
  const QDateTime now(QDate(2024, 7, 15), QTime(12, 0));
  int years = 0, months = 0;
  AssetUsage(QDate(2022, 1, 1), now, &years, &months);
  EXPECT_EQ(years, 2);
  // Months count the whole age and not the remainder after the years: January 2022 to July 2024 is
  // 2 years and 30 months.
  EXPECT_EQ(months, 30);
  AssetUsage(QDate(2026, 1, 1), now, &years, &months);
  EXPECT_EQ(years + months, 0);  // bought in the future: not used yet

  TAssetCard c = Card("A1", 1);
  c.price = 12000;
  c.life = 5;
  c.purchased = QDate(2022, 1, 1);
  AddAssetCard(c, {});
  AddAssetCard(Card("BAD", 1), {});
  // Written by SQL because a QDate can't hold month 13. The 7 is a marker that shows whether the
  // run touched the row.
  ExecSql("update tzb_gdzc set zc_rq='2024/13/01', zc_ljzj=7 where zc_bh='BAD'");
  c.number = "FUT";
  c.purchased = QDate(2030, 1, 1);
  AddAssetCard(c, {});
  const TDepreciationRun run = RunDepreciation(now);
  // A1 and FUT are counted; BAD is reported by its number and the run carries on with the other
  // cards.
  EXPECT_EQ(run.cards, 2);
  EXPECT_EQ(run.skipped, QStringList({"BAD"}));
  // The same figures as the straight-line row for 5 years and 30 months above, since 5% of 12000
  // is the salvage of 600.
  EXPECT_EQ(QueryScalar("select zc_ns||'/'||zc_ys||'/'||zc_byzj||'/'||zc_ljzj||'/'||zc_byjz from tzb_gdzc where zc_bh='A1'"),
            "2/30/190/5700/6300");
  EXPECT_EQ(QueryScalar("select zc_ljzj from tzb_gdzc where zc_bh='BAD'"), "7");
  // A card bought after the run date is still processed: no months, no depreciation, and the full
  // 12000 as net value.
  EXPECT_EQ(QueryScalar("select zc_ys||'/'||zc_ljzj||'/'||zc_byjz from tzb_gdzc where zc_bh='FUT'"), "0/0/12000");
}

// ---------------------------------------------------------------- import

namespace {

// Ten rows: the 4th repeats the 1st's number and the 7th has none.
bool WriteAssetWorkbook(const QString& path) {
  // Besides the two bad numbers, single rows differ on purpose: row 2 has no unit, row 3 a
  // quantity in words, row 5 another depreciation method, row 6 an unknown one and row 8 no life.
  // The import test checks how each is stored, so changes here must be matched there.
  lxw_workbook* wb = workbook_new(path.toUtf8().constData());
  if (!wb) return false;
  lxw_worksheet* ws = workbook_add_worksheet(wb, "资产");
  const char* head[19] = {"资产编号", "资产类别", "资产名称", "型号", "单位", "数量", "单价", "残值率", "折旧方式", "使用年限",
                          "购置日期", "部门", "存放地点", "使用人", "保管人", "条码", "生产厂家", "描述", "备注"};
  // Row 0 holds the headings, so data row r is also worksheet row r.
  for (int c = 0; c < 19; ++c) worksheet_write_string(ws, 0, lxw_col_t(c), head[c], nullptr);
  for (int r = 1; r <= 10; ++r) {
    const std::string number = r == 4 ? "ZC001" : r == 7 ? "" : "ZC00" + std::to_string(r);
    if (!number.empty()) worksheet_write_string(ws, lxw_row_t(r), 0, number.c_str(), nullptr);
    // Row 7 is rejected for its missing number, and its category appears in no other row. That
    // lets the import test see what happens to a category named only by a rejected row.
    worksheet_write_string(ws, lxw_row_t(r), 1, r == 7 ? "仅被拒绝行使用" : "电子设备", nullptr);
    worksheet_write_string(ws, lxw_row_t(r), 2, ("电脑" + std::to_string(r)).c_str(), nullptr);
    if (r != 2) worksheet_write_string(ws, lxw_row_t(r), 4, "台", nullptr);
    if (r == 3)
      worksheet_write_string(ws, lxw_row_t(r), 5, "三台", nullptr);
    else
      worksheet_write_number(ws, lxw_row_t(r), 5, 2, nullptr);
    worksheet_write_number(ws, lxw_row_t(r), 6, 4500, nullptr);
    worksheet_write_number(ws, lxw_row_t(r), 7, 5, nullptr);
    worksheet_write_string(ws, lxw_row_t(r), 8, r == 5 ? "年数总和法" : r == 6 ? "随便" : "双倍余额递减法", nullptr);
    if (r != 8) worksheet_write_number(ws, lxw_row_t(r), 9, 3, nullptr);
    worksheet_write_string(ws, lxw_row_t(r), 10, "2024-01-05", nullptr);
    worksheet_write_string(ws, lxw_row_t(r), 11, "研发部", nullptr);
    worksheet_write_string(ws, lxw_row_t(r), 14, "赵六", nullptr);
  }
  // libxlsxwriter writes the file on closing, so a bad path or a full disk shows up only here.
  return workbook_close(wb) == LXW_NO_ERROR;
}

}  // namespace

// Import works in two stages: reading puts every row into tzb_gdzctmp with a flag, 0 for accepted
// and 2 for rejected, and the import then turns the accepted rows into cards.
TEST_F(AssetTest, WorkbookImportsEightOfTenRows) {
  const QString path = dir.filePath("assets.xlsx");
  ASSERT_TRUE(WriteAssetWorkbook(path));
  const TAssetImportCount count = StageAssetWorkbook(path);
  EXPECT_EQ(count.read, 10);
  EXPECT_EQ(count.rejected, 2);
  // Serials are given out by the import, not by the reading.
  EXPECT_EQ(QueryScalar("select group_concat(zc_flag||zc_sn, ',') from (select * from tzb_gdzctmp order by id)").toStdString(),
            "0,0,0,2,0,0,2,0,0,0");
  // For a rejected row, the staging table's zc_fj column carries the reason.
  EXPECT_EQ(QueryScalar("select zc_fj from tzb_gdzctmp where zc_flag='2' limit 1"), kImportRowTaken);
  ImportStagedAssets();
  EXPECT_EQ(AssetImportSummary(count),
            "导入完毕\r\n\r\n共10条记录\r\n\r\n成功导入8条\r\n\r\n失败2条\r\n\r\n重复的资产编号不能导入！");
  EXPECT_EQ(QueryValue("select count(*) from tzb_gdzc").toInt(), 8);
  // The serials run without gaps, so rejected rows use none up.
  EXPECT_EQ(QueryScalar("select group_concat(zc_sn, ',') from (select zc_sn from tzb_gdzc order by id)").toStdString(),
            "100001,100002,100003,100004,100005,100006,100007,100008");
  // A completed import empties the staging table, rejected rows included.
  EXPECT_EQ(QueryValue("select count(*) from tzb_gdzctmp").toInt(), 0);
  // Column expressions can't be bound as parameters, so they are inserted into the text, while the
  // card number is bound.
  auto card = [](const char* number, const char* columns) {
    return QueryScalar(QStringLiteral("select %1 from tzb_gdzc where zc_bh=?").arg(QLatin1String(columns)), {QLatin1String(number)});
  };
  // 2 x 4500 = 9000 with 5% salvage = 450; the method name in the workbook becomes code 1, double
  // declining.
  EXPECT_EQ(card("ZC001", "zc_mc||'/'||zc_zsl||'/'||zc_sl||'/'||zc_je||'/'||zc_czje||'/'||zc_zjys||'/'||zc_zt||'/'||zc_rq"),
            "电脑1/2/2/9000/450/1/在用/2024-01-05");
  EXPECT_EQ(card("ZC002", "coalesce(zc_dw,'')"), "");
  // A quantity that isn't a number is read as 0 and the row is still imported, so its value is 0
  // as well.
  EXPECT_EQ(card("ZC003", "zc_sl||'/'||zc_je"), "0/0");
  EXPECT_EQ(card("ZC005", "zc_zjys||zc_zjtxt"), "2年数总和法");
  // An unknown method name falls back to straight line, and a missing life, checked next, to 5
  // years.
  EXPECT_EQ(card("ZC006", "zc_zjys||zc_zjtxt"), "0年限平均法");
  EXPECT_EQ(card("ZC008", "zc_synx"), "5");
  // The category named only by the rejected row is created too, and the check after this requires
  // a serial for each category.
  EXPECT_EQ(AssetCategoryNames(), QStringList({"默认类别", "电子设备", "仅被拒绝行使用"}));
  EXPECT_EQ(QueryValue("select count(*) from tzb_gdzclb where coalesce(lb_sn,'')=''").toInt(), 0);
  EXPECT_EQ(AssetParamValues(kAssetDept), QStringList({"默认部门", "研发部"}));
  EXPECT_EQ(AssetParamValues(kAssetKeeper), QStringList({"默认保管人", "赵六"}));

  // The same workbook again: every number exists now.
  const TAssetImportCount again = StageAssetWorkbook(path);
  // Eight numbers now belong to cards, and the repeated and the missing number are rejected as
  // before, which makes 10. Importing then adds nothing.
  EXPECT_EQ(again.rejected, 10);
  ImportStagedAssets();
  EXPECT_EQ(QueryValue("select count(*) from tzb_gdzc").toInt(), 8);

  QFile junk(dir.filePath("not.xlsx"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("plain text");
  // Closing flushes the text to disk before the reader opens the file.
  junk.close();
  EXPECT_THROW(StageAssetWorkbook(junk.fileName()), AppError);
}

// Between the reading and the import a card is added by hand: it takes the next serial, and the
// imported cards take theirs after it; a number it takes refuses the import whole.
TEST_F(AssetTest, TheImportGivesSerialsAndRechecksNumbersInsideItsTransaction) {
  const QString path = dir.filePath("assets.xlsx");
  ASSERT_TRUE(WriteAssetWorkbook(path));
  StageAssetWorkbook(path);
  // Added after staging, so a serial fixed during the reading would clash with this card's.
  AddAssetCard(Card("H1"), {});
  ImportStagedAssets();
  EXPECT_EQ(QueryScalar("select zc_sn from tzb_gdzc where zc_bh='H1'"), "100001");
  EXPECT_EQ(QueryValue("select count(*) from tzb_gdzc").toInt(), 9);
  EXPECT_EQ(QueryValue("select count(distinct zc_sn) from tzb_gdzc").toInt(), 9);

  // Frees the workbook's numbers again while H1 stays, so the second staging accepts its eight
  // rows.
  ExecSql("delete from tzb_gdzc where zc_bh<>'H1'");
  StageAssetWorkbook(path);
  AddAssetCard(Card("ZC005"), {});
  try {
    ImportStagedAssets();
    // Reached only if the import didn't throw. ADD_FAILURE records that without ending the test,
    // so the counts below are still checked.
    ADD_FAILURE() << "imported over a number taken meanwhile";
  } catch (const AppError& e) {
    EXPECT_TRUE(e.message().startsWith("资产编号已存在：ZC005")) << e.message().toStdString();
  }
  // Only H1 and the hand-made ZC005 remain: the rows staged before ZC005 must not survive the
  // refusal. The staged rows stay as well, all 10 of them.
  EXPECT_EQ(QueryValue("select count(*) from tzb_gdzc").toInt(), 2);
  EXPECT_EQ(QueryValue("select count(*) from tzb_gdzctmp").toInt(), 10);
}

TEST_F(AssetTest, TemplateWorkbookHoldsTheImportColumnsAndImportsNothing) {
  const QString path = EnsureAssetTemplate();
  EXPECT_TRUE(path.endsWith(QStringLiteral("模板文件/固定资产模板.xlsx")));
  // value(0) gives an empty name instead of reading out of range when the workbook lists no
  // sheets.
  const ExcelSheet sheet = ReadExcelSheet(path, ExcelSheetNames(path).value(0));
  // ASSERT, because the lookups below would index past the end of a shorter list.
  ASSERT_EQ(sheet.columns.size(), 19);
  EXPECT_EQ(sheet.columns[0], "资产编号");
  // This heading differs from the one WriteAssetWorkbook puts in the same column, and the methods
  // in that workbook are imported as well.
  EXPECT_EQ(sheet.columns[8], "折旧方法");
  EXPECT_EQ(sheet.columns[18], "备注");
  EXPECT_EQ(StageAssetWorkbook(path).read, 0);
  // An existing template (edited by the user) is left as it is.
  QFile f(path);
  // One extra byte makes the file differ in size from a newly made template, so rewriting it would
  // show in the comparison below.
  ASSERT_TRUE(f.open(QIODevice::Append));
  f.write("x");
  f.close();
  const qint64 size = QFileInfo(path).size();
  EnsureAssetTemplate();
  EXPECT_EQ(QFileInfo(path).size(), size);
}

namespace {
// A deleted card's records stay under its number: card ZC005 of 10 units, 4 lent, 1 disposed
// of, then deleted.
void DeletedCardWithRecords(const QString& number) {
  // Calls TestAssetCard directly, since a free function can't reach the fixture's protected Card
  // helper.
  AddAssetCard(TestAssetCard(number), {});
  TAssetLending l;
  l.quantity = 4;
  AddAssetLending(number, l);
  TAssetDisposal d;
  d.quantity = 1;
  AddAssetDisposal(number, d);
  // Deletion goes through even with 4 units still lent, and it leaves the lending and disposal
  // rows in place.
  DeleteAssetCard(QueryValue("select id from tzb_gdzc where zc_bh=?", {number}).toLongLong());
}
}  // namespace

// No path gives a new card a number that a deleted card's records still name (adding, copying,
// renumbering, the import), so those records never count as the new card's; the card keeps
// its own number with its own records.
TEST_F(AssetTest, ANumberADeletedCardsRecordsStillNameIsGivenToNoCard) {
  DeletedCardWithRecords("ZC005");
  const qint64 other = AddAssetCard(Card("B1", 5), {});
  const QString path = dir.filePath("assets.xlsx");
  ASSERT_TRUE(WriteAssetWorkbook(path));
  // Each path tries to give a card the deleted card's number and has to fail with the same
  // message.
  const struct {
    const char* path;
    std::function<void()> give;
  } paths[] = {
      {"add", [&] { AddAssetCard(Card("ZC005", 5), {}); }},
      {"copy", [&] { CopyAssetCard(other, "ZC005"); }},
      {"change", [&] { TAssetCard c = StoredAssetCard(other); c.number = "ZC005"; ModifyAssetCard(other, c, false, {}); }},
  };
  for (const auto& p : paths) {
    SCOPED_TRACE(p.path);
    try {
      p.give();
      ADD_FAILURE() << "given";
    } catch (const AppError& e) {
      EXPECT_EQ(e.message(), kAssetNumberHasRecords);
    }
    // The refusal must also leave no card stored under the number.
    EXPECT_EQ(QueryValue("select count(*) from tzb_gdzc where zc_bh='ZC005'").toInt(), 0);
  }
  EXPECT_EQ(CheckAssetCard(Card("ZC005"), 0), kAssetNumberHasRecords);
  // The workbook's row ZC005 is refused at the reading, and again at the import when the
  // records came after the reading.
  StageAssetWorkbook(path);
  EXPECT_EQ(QueryScalar("select zc_flag from tzb_gdzctmp where zc_bh='ZC005'"), "2");
  ImportStagedAssets();
  EXPECT_EQ(QueryValue("select count(*) from tzb_gdzc where zc_bh='ZC005'").toInt(), 0);
  // Removes the imported cards directly, so that their numbers are free for the second staging; B1
  // is kept for the last part.
  ExecSql("delete from tzb_gdzc where zc_bh<>'B1'");
  StageAssetWorkbook(path);
  // The card is added and deleted after the reading, so ZC006 was staged as acceptable and only
  // the check during the import can catch it.
  DeletedCardWithRecords("ZC006");
  EXPECT_THROW(ImportStagedAssets(), AppError);
  EXPECT_EQ(QueryValue("select count(*) from tzb_gdzc where zc_bh='ZC006'").toInt(), 0);
  // A card keeps its own number and its records.
  TAssetLending l;
  l.quantity = 2;
  AddAssetLending("B1", l);
  TAssetCard b = StoredAssetCard(other);
  b.remark = "改";
  // B1 now has a lending under its own number. The rule must look only at numbers a card doesn't
  // already hold, or a card with records could never be saved again.
  EXPECT_NO_THROW(ModifyAssetCard(other, b, false, {}));
  EXPECT_EQ(Q("B1"), "5/3/2/0");
  // The ledger check must report nothing, even though the lending and disposal rows of the deleted
  // ZC005 and ZC006 are still there.
  EXPECT_TRUE(CheckLedgers().isEmpty()) << CheckLedgers().join("\n").toStdString();
}
