// Bills of materials from a workbook: the checks with the message of the last failing one, the
// counts, only passing rows appended (nothing replaced), the kinds written, the many-product
// dialog forgetting what it read on "上一步", and its second step rendered.
#include <QCoreApplication>

#include "imports/bomimport.h"
#include "common/screens.h"
#include "imports/bomimportform.h"
#include "imports/importfixture.h"
#include "imports/importkit.h"
#include "ledger/postfixture.h"
#include "platform/apperror.h"
#include "platform/datagrid.h"
#include "platform/workkey.h"

namespace {

class BomImportTest : public ImportTest {
protected:
  BomImportTest() {
    for (const auto& [sn, name, type] : {std::tuple{"P1", "桌子", "成品"}, std::tuple{"R1", "原木", "原材料"},
                                         std::tuple{"M1", "木板", "原材料"}, std::tuple{"M2", "螺丝", "原材料"},
                                         std::tuple{"M3", "油漆", "原材料"}})
      ExecSql("insert into tzb_goods (g_sn, g_name, g_lx, g_jy) values (?,?,?,0)", {sn, name, type});
    // The one existing line of P1's bill, which the imports must leave untouched. As the first row
    // of tzb_plxx it has id 1, and the last test relies on that to skip it.
    ExecSql("insert into tzb_plxx (g_sn, pl_gsn, ck_sn, pl_sl, pl_flag) values ('P1','M3','100001',7,'1')");
  }
  // Gives each staged row as code and message, in sheet order; code 0 marks a row that will be
  // imported, 2 one that will not.
  static QStringList staged() {
    QStringList out;
    TQuery q;
    OpenQuery(q, "select pl_dzl, pl_msg from tzb_plxxtmp where a_name='admin' order by id");
    for (; !q.eof(); q.next()) out << q.text("pl_dzl") + ":" + q.text("pl_msg");
    return out;
  }
  // Sheets name the warehouse by its ck_name, while the tables hold its ck_sn.
  QString wh() const { return QueryScalar("select ck_name from tzb_ckxx where ck_sn='100001'"); }
};

TEST_F(BomImportTest, OneProductChecksAndAppendsOnlyPassingRows) {
  const QString longNote(201, QChar(u'注'));
  // Each data row after the first breaks a rule. The row with neither a quantity nor a known
  // warehouse reports the quantity, because the later failing check overwrites the message. A
  // quantity written as text counts as zero or negative, whereas 1e300 and 1e20 are refused as
  // invalid numbers.
  const ExcelSheet sheet = ReadImportSheet(book("pl.xlsx", {{"配料编号", "配料名称", "配料数量", "配料仓库", "备注", "位号"},
                                                            {"M1", "", 2.0, wh(), "底板", QString(300, 'A')},
                                                            {"M1", "", 3.0, wh(), "", ""},          // twice
                                                            {"M3", "", 1.0, wh(), "", ""},          // exists
                                                            {"XX", "", 1.0, wh(), "", ""},          // no goods
                                                            {"M2", "", "", "没有的仓库", "", ""},   // two faults
                                                            {"M2", "", "两个", wh(), "", ""},       // text quantity
                                                            {"M2", "", 1.0, wh(), longNote, ""},
                                                            {"M2", "", 1e300, wh(), "", ""},
                                                            {"M2", "", 1e20, wh(), "", ""},
                                                            {"P1", "", 1.0, wh(), "", ""}}));  // itself
  const TBomImportCount n = StageBomRows(sheet, "P1");
  EXPECT_EQ(n.read, 10);
  EXPECT_EQ(n.failed, 9);
  EXPECT_EQ(staged(), QStringList({"0:可顺利导入", "2:配料信息不能重复", "2:配料信息已存在", "2:配料编号不正确",
                                   "2:数量不能为空", "2:数量不能为零或负数", "2:备注不能超过200个字符",
                                   "2:数量不是有效的数值", "2:数量不是有效的数值", "2:配料不能是产品本身"}));
  // The seeded M3 line is unchanged afterwards, and the 300 characters of M1's 位号 arrive cut to
  // 255 without failing the row. In the query, coalesce turns the missing pl_wh of M3 into 0.
  EXPECT_EQ(ImportStagedBom("P1"), 1);
  EXPECT_EQ(Text("select group_concat(pl_gsn||':'||pl_sl||':'||pl_flag||':'||coalesce(length(pl_wh),0), ';') from "
                 "(select * from tzb_plxx order by id)"),
            "M3:7:1:0;M1:2:1:255");
  // An import empties the staging table, failed rows included.
  EXPECT_EQ(Num("select count(*) from tzb_plxxtmp"), 0);
  // A raw material's bill is a decomposition: kind "2".
  StageBomRows(ReadImportSheet(book("r.xlsx", {{"a", "b", "c", "d"}, {"M2", "", 4.0, wh()}})), "R1");
  ImportStagedBom("R1");
  EXPECT_EQ(Text("select pl_flag from tzb_plxx where g_sn='R1'"), "2");
}

// The reading found P1/M1 new; before the import another workstation added it. The import
// looks again inside its transaction: the material would otherwise be issued twice.
TEST_F(BomImportTest, APairAddedAfterTheReadingRefusesTheImportWhole) {
  // Both sheet layouts go through the same check. An empty product code selects the layout that
  // names the product in each row.
  for (const bool many : {false, true}) {
    SCOPED_TRACE(many);
    // Removes what the previous round inserted, so M1 is new again at the reading.
    ExecSql("delete from tzb_plxx where pl_gsn<>'M3'");
    const ExcelSheet sheet =
        many ? ReadImportSheet(book("m.xlsx", {{"产品编号", "产品名称", "配料编号", "配料名称", "配料数量", "配料仓库"},
                                               {"P1", "", "M2", "", 1.0, wh()},
                                               {"P1", "", "M1", "", 3.0, wh()}}))
             : ReadImportSheet(book("o.xlsx", {{"配料编号", "配料名称", "配料数量", "配料仓库"},
                                               {"M2", "", 1.0, wh()},
                                               {"M1", "", 3.0, wh()}}));
    EXPECT_EQ(StageBomRows(sheet, many ? QString() : QStringLiteral("P1")).failed, 0);
    // Written after the staging, so only a second look during the import can notice it.
    ExecSql("insert into tzb_plxx (g_sn, pl_gsn, ck_sn, pl_sl, pl_flag) values ('P1','M1','100001',2,'1')");
    try {
      ImportStagedBom(many ? QString() : QStringLiteral("P1"));
      ADD_FAILURE() << "a pair added meanwhile was written again";
    } catch (const AppError& e) {
      EXPECT_TRUE(e.message().startsWith("配料信息已存在：P1/M1")) << e.message().toStdString();
    }
    // M2 had no fault but is missing as well, because the refusal covers the whole import. M1
    // keeps the quantity 2 of the other workstation, not the sheet's 3.
    EXPECT_EQ(Text("select group_concat(pl_gsn||':'||pl_sl, ';') from (select * from tzb_plxx where g_sn='P1' order by id)"),
              "M3:7;M1:2");
  }
}

// Two import windows of one operator: each reads, shows and imports its own staged rows; reading
// in one does not clear the other's, and confirming one does not take the other's rows.
TEST_F(BomImportTest, TwoImportWindowsOfOneOperatorKeepTheirRowsApart) {
  const QString first = NewWorkKey(), second = NewWorkKey();
  {
    TWorkKeyScope key(first);
    // The headings are arbitrary here: columns are taken by position, not by title.
    EXPECT_EQ(StageBomRows(ReadImportSheet(book("a.xlsx", {{"a", "b", "c", "d"}, {"M1", "", 2.0, wh()}})), "P1").read, 1);
  }
  {
    TWorkKeyScope key(second);
    EXPECT_EQ(StageBomRows(ReadImportSheet(book("b.xlsx", {{"a", "b", "c", "d"}, {"M2", "", 4.0, wh()}})), "R1").read, 1);
    QString sql;
    QVariantList params;
    BomStagedSql(false, &sql, &params);
    TQuery q;
    OpenQuery(q, sql, params);
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.text("pl_gsn"), "M2");
  }
  {
    TWorkKeyScope key(first);
    // Run after the second window's reading, so a result of 1 shows that this reading neither
    // cleared nor added to the first window's rows.
    EXPECT_EQ(ImportStagedBom("P1"), 1);
  }
  EXPECT_EQ(Text("select group_concat(pl_gsn) from (select pl_gsn from tzb_plxx where g_sn='P1' order by id)"), "M3,M1");
  EXPECT_EQ(RowCount("tzb_plxx", "g_sn='R1'"), 0);
  {
    TWorkKeyScope key(second);
    EXPECT_EQ(ImportStagedBom("R1"), 1);
  }
  EXPECT_EQ(Text("select group_concat(pl_gsn||':'||pl_sl) from tzb_plxx where g_sn='R1'"), "M2:4");
  // Each import clears the rows of its own key, so the table is empty only after both have run.
  EXPECT_EQ(Num("select count(*) from tzb_plxxtmp"), 0);
}

TEST_F(BomImportTest, ManyProductsDialogKindsAndStepBack) {
  // Two rows pass. The second repeats P1/M1, and the third names a raw material as product, which
  // this layout does not allow although a one-product import accepts it for R1.
  const QString path = book("cppl.xlsx", {{"产品编号", "产品名称", "配料编号", "配料名称", "配料数量", "配料仓库", "备注", "位号"},
                                          {"P1", "", "M1", "", 2.0, wh(), "", "R1,R2"},
                                          {"P1", "", "M1", "", 2.0, wh(), "", ""},
                                          {"M1", "", "M2", "", 1.0, wh(), "", ""},
                                          {"P1", "", "M2", "", 5.0, wh(), "", ""}});
  TF_Cppl_Import2 dlg;
  EXPECT_EQ(dlg.windowTitle(), "产品配料导入");
  // The file choice is scripted before the click that asks for it.
  script.choose(path);
  dlg.btnOpenClick();
  ASSERT_TRUE(dlg.btnNext->isEnabled());
  dlg.btnNextClick();
  ASSERT_EQ(dlg.grid->rowCount(), 4);
  EXPECT_EQ(dlg.grid->value(2, QStringLiteral("pl_msg")).toString(), "产品不是成品或半成品");
  EXPECT_EQ(dlg.grid->value(0, QStringLiteral("g_name2")).toString(), "桌子");
  dlg.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(dlg.grab().save(ScreenFile("cppl_import2.png")));
  // Stepping back drops the rows read, so the import has nothing to work on until the file is
  // opened again.
  dlg.btnPrevClick();
  dlg.btnImportClick();
  EXPECT_EQ(script.lastText(), kImportNoData);
  EXPECT_EQ(Num("select count(*) from tzb_plxx"), 1);
  script.choose(path);
  dlg.btnOpenClick();
  // Import works straight from the first step, without passing through the preview.
  dlg.btnImportClick();
  EXPECT_EQ(script.lastText(), "导入完毕\r\n\r\n共4条记录\r\n\r\n成功导入2条\r\n\r\n失败2条");
  // The condition id>1 leaves out the seeded M3 line.
  EXPECT_EQ(Text("select group_concat(g_sn||'/'||pl_gsn||'/'||pl_flag, ';') from (select * from tzb_plxx where id>1 "
                 "order by id)"),
            "P1/M1/1;P1/M2/1");
}

}  // namespace
