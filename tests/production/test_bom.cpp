// Bills of materials: lists, paste, the one-line write and the adds at once.
#include "common/rightslogins.h"
#include "production/bomlogic.h"
#include "prodfixture.h"

#include <gtest/gtest.h>

namespace {

// Writes each line as component×quantity, with @position only where one is set. The wh column read
// here is the position number; the warehouse sits in ck_sn and does not show. Ordering by id gives
// the order in which the lines were added.
QStringList BomOf(const QString& product) {
  TQuery q;
  OpenQuery(q, "select pl_gsn, pl_sl, coalesce(pl_wh,'') as wh from tzb_plxx where g_sn=? order by id", {product});
  QStringList out;
  for (; !q.eof(); q.next()) out << q.text("pl_gsn") + "×" + q.text("pl_sl") + (q.text("wh").isEmpty() ? "" : "@" + q.text("wh"));
  return out;
}

// Rewinds first, so it can be called on a query that was already read. It leaves the query at its
// end, and a caller that goes on reading must call first() again.
QStringList Column(TQuery& q, const QString& field) {
  QStringList out;
  for (q.first(); !q.eof(); q.next()) out << q.text(field);
  return out;
}

// Google Test builds a new fixture for each test, so bills and log rows written by one test do not
// reach the next.
class BomTest : public ::testing::Test {
protected:
  ProductionDb db;
};

TEST_F(BomTest, ProductListOffersFinishedAndSemiFinishedInUse) {
  // P2 is a finished product like P1, but this flag takes it out of use, so it is missing even
  // from the unfiltered list.
  ExecSql("update tzb_goods set g_jy=1 where g_sn='P2'");
  // The text is matched against the name. A percent sign has to be taken literally: as a wildcard
  // it would bring back both products instead of none.
  struct Case {
    BomProductType type;
    QString text;
    QStringList want;
  } cases[] = {{BomProductType::All, "", {"P1", "S1"}},
               {BomProductType::Finished, "", {"P1"}},
               {BomProductType::SemiFinished, "", {"S1"}},
               {BomProductType::All, "桌腿", {"S1"}},
               {BomProductType::All, "%", {}}};
  for (const Case& c : cases) {
    TQuery q;
    BomProductList(q, c.text, c.type);
    EXPECT_EQ(Column(q, "g_sn"), c.want) << c.text.toStdString();
  }
}

TEST_F(BomTest, LinesShowStockOfTheLinesWarehouseAndDropOrphans) {
  ProductionDb::bom("P1", "M1", 2);
  ProductionDb::bom("P1", "M2", 8, "100001");
  ProductionDb::bom("P1", "M3", 1, "999999");  // warehouse gone
  // M1 has stock in two warehouses, so 30 and not 99 shows that the line's own warehouse is the
  // one read.
  ExecSql("insert into tzb_kcsp (g_sn, ck_sn, kc_sl) values ('M1','100002',30), ('M1','100001',99)");
  TQuery q;
  BomLines(q, "P1");
  EXPECT_EQ(Column(q, "pl_gsn"), QStringList({"M1", "M2"}));
  q.first();
  EXPECT_DOUBLE_EQ(q.num("kc_sl"), 30);
  q.next();
  // M2 has no stock row in its warehouse: the line stays in the list and its quantity is null, not
  // zero.
  EXPECT_TRUE(q.field("kc_sl").isNull());
}

TEST_F(BomTest, PasteAddsOnlyMissingComponentsWithoutPositions) {
  // The copied lines are entered as M3, M1, M2 on purpose, so the pasted order M2, M3 can only
  // come from sorting by component.
  ProductionDb::bom("P1", "M3", 1, "100002", "R1");
  ProductionDb::bom("P1", "M1", 2, "100002", "R2");
  ProductionDb::bom("P1", "M2", 8, "100001", "R3");
  ProductionDb::bom("P2", "M1", 5);
  EXPECT_EQ(PasteBom("P1", "P2"), "");
  // M1 keeps its own quantity; the others arrive in component order, without position numbers.
  EXPECT_EQ(BomOf("P2"), QStringList({"M1×5", "M2×8", "M3×1"}));
  EXPECT_EQ(BomOf("P1"), QStringList({"M3×1@R1", "M1×2@R2", "M2×8@R3"}));
  // The warehouse of a line travels with the paste, unlike its position number.
  EXPECT_EQ(Text("select ck_sn from tzb_plxx where g_sn='P2' and pl_gsn='M2'"), "100001");
  // A second paste of the same copy adds nothing more.
  EXPECT_EQ(PasteBom("P1", "P2"), "");
  EXPECT_EQ(BomOf("P2").size(), 3);
}

TEST_F(BomTest, PasteOntoTheCopiedProductIsRefused) {
  ProductionDb::bom("P1", "M1", 2);
  // A refusal comes back as text, and an empty string means the write went through. Without this
  // refusal the caller could not tell a pointless paste from one that worked.
  EXPECT_EQ(PasteBom("P1", "P1"), kPasteSameProduct);
  EXPECT_EQ(BomOf("P1"), QStringList({"M1×2"}));
}

TEST_F(BomTest, EmptyComponentLinesGoAndClearTakesTheProductsLines) {
  ProductionDb::bom("P1", "M1", 2);
  ProductionDb::bom("P2", "M1", 2);
  // An empty component may be stored as an empty string or as NULL, and the clean-up has to catch
  // both.
  ExecSql("insert into tzb_plxx (g_sn, pl_gsn, pl_sl) values ('P1', '', 1), ('P1', NULL, 1)");
  DeleteEmptyBomLines();
  EXPECT_EQ(RowCount("tzb_plxx"), 2);
  // The result is the number of lines deleted. It is 1 because the two empty lines are gone
  // already, and a second call on the empty bill gives 0.
  EXPECT_EQ(ClearBom("P1"), 1);
  EXPECT_EQ(ClearBom("P1"), 0);
  EXPECT_EQ(BomOf("P2"), QStringList({"M1×2"}));
}

TEST_F(BomTest, CandidatesLeaveOutExistingComponentsButKeepTheProductItself) {
  ProductionDb::bom("S1", "M1", 2);
  ExecSql("update tzb_goods set gc_sn='01' where g_sn in ('M2','M3')");
  TQuery q;
  BomCandidates(q, "S1");
  // M1 is left out as it is in the bill already, while S1 is offered for its own bill.
  EXPECT_EQ(Column(q, "g_sn"), QStringList({"M2", "M3", "S1"}));
  // The class filter drops S1, and the last argument turns the order round, M3 before M2.
  BomCandidates(q, "S1", "01", true);
  EXPECT_EQ(Column(q, "g_sn"), QStringList({"M3", "M2"}));
}

TEST_F(BomTest, AddAtOncePrefersTheMaterialsWarehouseAndTakesTheKind) {
  // The id of the new line is returned, or 0 when nothing was added, which is why the repeated
  // call below must give 0.
  const qint64 id = AddBomLineAtOnce("P1", "M1");
  ASSERT_GT(id, 0);
  // Read as warehouse, quantity and kind: the materials warehouse, one piece, and kind 1 for the
  // finished product.
  EXPECT_EQ(Text("select ck_sn || '/' || pl_sl || '/' || pl_flag from tzb_plxx where id=?", {id}), "100002/1/1");
  EXPECT_EQ(AddBomLineAtOnce("P1", "M1"), 0);  // already a component
  // With the materials warehouse gone the next add has to fall back to 100001.
  ExecSql("delete from tzb_ckxx where ck_sn='100002'");
  // A raw material as the product gives its line kind 2, where P1 gave 1.
  db.goods("R1", "原木", "原材料", 1);
  const qint64 out = AddBomLineAtOnce("R1", "S1");
  EXPECT_EQ(Text("select ck_sn || '/' || pl_flag from tzb_plxx where id=?", {out}), "100001/2");
}

TEST_F(BomTest, OneLineDialogWritesByMode) {
  const qint64 line = ProductionDb::bom("P1", "M1", 2);
  TBomLineInput in;
  in.mode = BomLineMode::Window;
  in.lineId = line;
  in.warehouse = "100001";
  in.note = " 备注 ";
  in.positions = "R9";
  // Refusals first: nothing written.
  in.qty = 0;
  EXPECT_EQ(SaveBomLine(in), kBomQtyRefusal);
  in.qty = 3;
  in.warehouse.clear();
  EXPECT_EQ(SaveBomLine(in), kBomNoWarehouse);
  EXPECT_EQ(BomOf("P1"), QStringList({"M1×2"}));
  // Counted after the refusals, so the one row more expected below belongs to the accepted change
  // alone.
  const int logs = RowCount("tzb_log");
  in.warehouse = "100001";
  EXPECT_EQ(SaveBomLine(in), "");
  EXPECT_EQ(BomOf("P1"), QStringList({"M1×3@R9"}));
  // The spaces around the note are trimmed before it is stored.
  EXPECT_EQ(Text("select pl_note from tzb_plxx where id=?", {line}), "备注");
  ASSERT_EQ(RowCount("tzb_log"), logs + 1);
  EXPECT_EQ(Text("select log_note from tzb_log order by id desc limit 1"),
            "配料编号：M1，配料名称：木板，原数量：2，原仓库：配料仓库，调整为新数量：3，新仓库：主仓库");
  // The processing dialogs change quantity and warehouse only, without a log row.
  in.mode = BomLineMode::ProcessingDialog;
  in.qty = 4;
  in.warehouse = "100002";
  in.positions = "ignored";
  EXPECT_EQ(SaveBomLine(in), "");
  // Position R9 survives, although the input carried another text: this mode does not write that
  // field.
  EXPECT_EQ(BomOf("P1"), QStringList({"M1×4@R9"}));
  EXPECT_EQ(RowCount("tzb_log"), logs + 1);
  // An editor add takes the product's kind.
  in = {};
  in.mode = BomLineMode::EditorAdd;
  in.product = "P1";
  in.component = "M2";
  in.qty = 6;
  in.warehouse = "100002";
  qint64 added = 0;
  EXPECT_EQ(SaveBomLine(in, &added), "");
  EXPECT_EQ(Text("select pl_flag from tzb_plxx where id=?", {added}), "1");
  EXPECT_EQ(RowCount("tzb_log"), logs + 1);
  // A component the bill holds already (added meanwhile from another warehouse, say) is refused.
  in.warehouse = "100001";
  // The other warehouse makes no difference: a component may stand in a bill once, whatever
  // warehouse its line names.
  EXPECT_EQ(SaveBomLine(in), kBomLineExists);
  EXPECT_EQ(BomOf("P1"), QStringList({"M1×4@R9", "M2×6"}));
}

// The warehouse and the goods a bill's line names are read inside its write: gone meanwhile
// (another workstation), the line is refused and the bill stays as it was.
TEST_F(BomTest, ALineNamingAWarehouseOrGoodsGoneMeanwhileIsRefused) {
  ExecSql("insert into tzb_ckxx (ck_sn, ck_name) values ('100009', '临时仓')");
  const QStringList before = BomOf("P1");
  TBomLineInput in;
  in.mode = BomLineMode::EditorAdd;
  in.product = "P1";
  in.component = "M2";
  in.qty = 1;
  in.warehouse = "100009";
  // The warehouse is deleted after the input was filled in, as if another workstation had done it
  // between opening the dialog and saving.
  ExecSql("delete from tzb_ckxx where ck_sn='100009'");
  EXPECT_EQ(SaveBomLine(in), "该仓库不存在，可能已被其他操作员删除！");
  // An existing warehouse is named again, so that the refusal can only come from the missing
  // goods.
  in.warehouse = "100001";
  ExecSql("delete from tzb_goods where g_sn='M2'");
  EXPECT_EQ(SaveBomLine(in), "该商品已被删除！");
  EXPECT_EQ(BomOf("P1"), before);
}

}  // namespace

// The bill's writes ask the right of the window they were called from inside the write: the
// bill window's (scjg 1 and qtcz 16, both), or the processing picker's that shares the line
// dialog (scjg 2 and qtcz 16). A refused write leaves the bills as they were.
TEST_F(BomTest, EachWriteAsksTheRightOfTheWindowItWasCalledFrom) {
  namespace rl = rightslogins;
  ProductionDb::bom("P1", "M1", 2);
  const qint64 line = QueryNumber("select id from tzb_plxx where g_sn='P1'");
  // Builds a write that runs later, so the inner lambda copies the mode, the right and the line id
  // instead of referring to them. The input carries a line id as well as a product and a
  // component, which lets one builder serve the modes that change a line and the one that adds.
  const auto lineWrite = [line](BomLineMode mode, TMenuRight right) {
    return [=] {
      TBomLineInput in;
      in.mode = mode;
      in.lineId = line;
      in.product = "P2";
      in.component = "M2";
      in.warehouse = "100001";
      in.qty = 5;
      in.right = right;
      return SaveBomLine(in);
    };
  };
  // Writes that return no text are wrapped to give an empty string. Their refusal arrives as an
  // exception, and the loop below treats it like a returned text.
  const std::vector<rl::RightsWrite> windowWrites = {
      {"PasteBom", [] { return PasteBom("P1", "P2"); }},
      {"DeleteBomLine", [line] { DeleteBomLine(line); return QString(); }},
      {"ClearBom", [] { ClearBom("P1"); return QString(); }},
      {"AddBomLineAtOnce", [] { AddBomLineAtOnce("P2", "M1"); return QString(); }},
      {"SaveBomLine (the window)", lineWrite(BomLineMode::Window, BomWindowRight())},
      {"SaveBomLine (the editor's add)", lineWrite(BomLineMode::EditorAdd, BomWindowRight())},
      {"SaveBomLine (the editor's change)", lineWrite(BomLineMode::EditorModify, BomWindowRight())},
  };
  const std::vector<rl::RightsWrite> pickerWrites = {
      {"SaveBomLine (the processing picker)", lineWrite(BomLineMode::ProcessingDialog, ProcessingBomRight())}};
  rl::Create();
  rl::ExpectTheRightAskedInsideEachWrite("scjg", 1, MenuRefusalText("产品配料！"), windowWrites,
                                         [] { return DatabaseSnapshot(); });
  rl::ExpectTheRightAskedInsideEachWrite("scjg", 2, MenuRefusalText("产品加工！"), pickerWrites,
                                         [] { return DatabaseSnapshot(); });

  // One of two rights is not enough; the processing window's rights open no bill window write.
  const struct {
    const char* rights;  // the role's rights, "module n" each
    const std::vector<rl::RightsWrite>* writes;
    const char* refusal;  // nullptr: written
  } cases[] = {{"scjg 1", &windowWrites, "产品配料！"},
               {"qtcz 16", &windowWrites, "产品配料！"},
               {"scjg 2,qtcz 16", &windowWrites, "产品配料！"},
               {"scjg 1,qtcz 16", &windowWrites, nullptr},
               {"scjg 2", &pickerWrites, "产品加工！"},
               {"scjg 1,qtcz 16", &pickerWrites, "产品加工！"},
               {"scjg 2,qtcz 16", &pickerWrites, nullptr}};
  for (const auto& c : cases) {
    for (const auto& [name, run] : *c.writes) {
      SCOPED_TRACE(std::string(c.rights) + " " + name);
      // Each write runs on the same starting data. Without the rollback, deleting the line or
      // clearing the bill would leave the writes after it nothing to change.
      TestUndo undo;
      // Rights are strings of 0 and 1, one place per number counted from 1: "qtcz 16" sets index
      // 15. Everything not named in the case stays 0.
      QString scjg(64, u'0'), qtcz(64, u'0');
      for (const QString& r : QString::fromLatin1(c.rights).split(',')) {
        const QStringList mn = r.split(' ');
        (mn[0] == "scjg" ? scjg : qtcz)[mn[1].toInt() - 1] = u'1';
      }
      ExecSql("update tzb_role set scjg=?, qtcz=? where r_sn='900003'", {scjg, qtcz});
      rl::Login("nobody");
      // Taken after the role update and the login, so neither of them counts as a change made by
      // the write.
      const QString before = DatabaseSnapshot();
      QString said;
      try {
        said = run();
      } catch (const AppError& e) {
        said = e.message();
      }
      if (c.refusal) {
        EXPECT_EQ(said, MenuRefusalText(QString::fromUtf8(c.refusal)));
        EXPECT_EQ(DatabaseSnapshot(), before);
      } else {
        // With both rights the write must pass the check and also change the data. A write that
        // failed for another reason would leave the snapshot equal and be caught by the last
        // comparison.
        EXPECT_NE(said, MenuRefusalText("产品配料！"));
        EXPECT_NE(said, MenuRefusalText("产品加工！"));
        EXPECT_NE(DatabaseSnapshot(), before);
      }
    }
  }
  rl::Logout();
}
