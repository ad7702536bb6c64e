// Purchase receipts: lines, save, approval and what the approval books.
#include "purchasefixture.h"

#include "document/docflow.h"
#include "document/docpending.h"
#include "ledger/ledgercheck.h"
#include "purchasing/purchasereturn.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"

#include <gtest/gtest.h>

namespace {

// Drives purchase receipts from entry through save to approval against a database, and checks the
// rows and dialog texts each step leaves. A receipt's lines are entered first, by barcode or in
// bulk; saving then puts a pending header over them, and approval books stock, average cost,
// supplier balance and cash. Entry can hand back a different document number from the one passed
// in, so most tests assign the result to N before going on. DialogScript holds the answers queued
// for questions and the texts shown, while Session() carries the switches that steer entry and
// saving.
class Receipt : public ::testing::Test {
protected:
  // Declared ahead of N because members are built in declaration order: the database object exists
  // by the time firstNumber() runs.
  PurchaseDb db;
  QString N = PurchaseDb::firstNumber();

  // Takes the lowest id when the goods stand on several lines, so the oldest line is the one
  // meant. An empty number means the fixture's current N, which has to be up to date by then.
  qint64 lineOf(const QString& goods, const QString& number = {}) {
    return QueryValue("select id from tzb_jhsp where j_sn=? and g_sn=? order by id limit 1",
                      {number.isEmpty() ? N : number, goods})
        .toLongLong();
  }
  // Adds the role under a fixed number and switches the session to it at once. The insert changes
  // the database, so a snapshot meant to prove that nothing was written has to be taken after this
  // call.
  void limitRole(const char* cggl) {
    ExecSql("insert into tzb_role (r_sn, r_name, cggl) values ('100002', '采购员', ?)", {QString(cggl)});
    Session().CurRoleSn = "100002";
  }
};

TEST_F(Receipt, SavedAndApprovedReceiptBooksStockCostSupplierAndCash) {
  // 20 in stock at 5; 20 more at 8 make the moving average 6.5.
  N = AddPurchaseLines(N, PurchaseDb::date(), {{"G1", {}, 1, 20, 8}, {"G2", {}, 1, 4, 10}});
  // 20 × 8 for G1 plus 4 × 10 for G2.
  EXPECT_DOUBLE_EQ(PurchaseDueOfNumber(N), 200);
  TPurchaseHeaderInput in = PurchaseDb::input(N);
  in.paid = 150;  // the rest goes to the payables
  const TSaveResult r = PurchaseDb::save(in);
  ASSERT_TRUE(r.saved);
  EXPECT_FALSE(r.approved);
  EXPECT_EQ(Text("select j_status from tzb_jhd where j_sn=?", {N}), "0");
  EXPECT_EQ(Text("select j_dhdid from tzb_jhd where j_sn=?", {N}), "2025-02-09");
  EXPECT_EQ(Text("select log_note from tzb_log order by id desc limit 1"), "增加未审核进货单" + N + "，共2种商品");
  // A pending receipt has its header and lines but no stock ledger rows yet; these come with the
  // approval below.
  EXPECT_EQ(RowCount("tzb_goodslist", "gl_djh=?", {N}), 0);

  DialogScript d;
  ASSERT_EQ(ApprovePurchaseNumber(N), ApproveOutcome::Approved);
  EXPECT_EQ(Text("select j_status from tzb_jhd where j_sn=?", {N}), "1");
  EXPECT_EQ(Text("select j_checker from tzb_jhd where j_sn=?", {N}), "amy");
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"), 40);
  // The old stock is worth 20 × 5 = 100 and the receipt adds 20 × 8 = 160, so 260 over 40 pieces
  // gives 6.5. The same average must also reach the goods record, which the next line checks.
  EXPECT_DOUBLE_EQ(Num("select kc_cbj from tzb_kcsp where g_sn='G1' and ck_sn='100001'"), 6.5);
  EXPECT_DOUBLE_EQ(Num("select g_pjjj from tzb_goods where g_sn='G1'"), 6.5);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G2' and ck_sn='100001'"), 4);
  // Of the 200 due, 150 was paid, which leaves 50 owed to the supplier. The cash row carries the
  // paid part as a negative amount because the money goes out.
  EXPECT_DOUBLE_EQ(Num("select ghs_lwje from tzb_ghsxx where ghs_sn='S1'"), 50);
  EXPECT_DOUBLE_EQ(Num("select xj_je from tzb_xjyh where gl_djh=? and xj_dlx='采购进货'", {N}), -150);
  EXPECT_EQ(Text("select log_note from tzb_log order by id desc limit 1"), "审核采购进货单" + N + "，共2种商品");
  // Walking the stock ledger again changes nothing: the posting left the walk's figures.
  const StockWalkResult w = RecalcStockRun("G1", "100001", "2025-01-01");
  // The walk starts on 2025-01-01, before the receipt's stored date of 2025-02-09, so it passes
  // over what the approval booked. A posting that disagreed with the walk would show up here as
  // rewritten rows.
  EXPECT_EQ(w.rowsWritten, 0);
  EXPECT_DOUBLE_EQ(w.average, 6.5);
  EXPECT_DOUBLE_EQ(w.stock, 40);
  // A second approval finds it approved and books nothing twice.
  EXPECT_EQ(ApprovePurchaseNumber(N), ApproveOutcome::AlreadyApproved);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"), 40);
}

// The received quantity is set twice: the line edit fills it according to the switch, and the save
// settles it once the direct stock-in choice is known.
TEST_F(Receipt, ReceivedQuantityFollowsTheStockInSwitch) {
  struct Case {
    const char* stockIn;
    bool direct;
    double received;
    int crk;
  };
  // With the switch at "0" the 3 pieces count as received straight away. At "1" they stay at 0,
  // unless direct stock-in is chosen, which brings back 3 and the header flag 1.
  for (const Case& c : {Case{"0", false, 3, 1}, Case{"1", false, 0, 0}, Case{"1", true, 3, 1}}) {
    SCOPED_TRACE(std::string(c.stockIn) + (c.direct ? " direct" : ""));
    Session().GoodsReceiptEnabled = c.stockIn;
    // Each pass saves its receipt, so the next one asks for a number of its own and its lines
    // don't mix with the earlier ones.
    QString n = EntryDocNo(PurchaseDocSpec(), PurchaseDb::date());
    n = PurchaseDb::scan(n, "6901");
    {
      DialogScript d;
      ASSERT_TRUE(EditPurchaseLine(lineOf("G1", n), "sl", "3", false));
    }
    // Checked before the save, so the direct case still shows 0 here: its choice is passed in with
    // the header input and takes effect when the receipt is saved.
    EXPECT_DOUBLE_EQ(Num("select jh_rksl from tzb_jhsp where j_sn=?", {n}), c.stockIn[0] == '1' ? 0 : 3);
    TPurchaseHeaderInput in = PurchaseDb::input(n);
    in.directStockInShown = c.stockIn[0] == '1';
    in.directStockIn = c.direct;
    ASSERT_TRUE(PurchaseDb::save(in).saved);
    EXPECT_DOUBLE_EQ(Num("select jh_rksl from tzb_jhsp where j_sn=?", {n}), c.received);
    EXPECT_EQ(Num("select j_crk from tzb_jhd where j_sn=?", {n}), c.crk);
  }
}

// Walks through three refusals: a receipt without lines, a blank supplier, and a No to the
// confirmation. Whole-database snapshots are compared, so a stray write to a table the test
// doesn't name would be noticed too.
TEST_F(Receipt, RefusedSaveWritesNothing) {
  const QString before = DatabaseSnapshot();
  {
    DialogScript d;
    EXPECT_FALSE(SavePurchaseReceipt(PurchaseDb::input(N)).saved);
    EXPECT_EQ(d.lastText(), "单据中没有业务发生，不能保存！");
  }
  EXPECT_EQ(DatabaseSnapshot(), before);
  N = PurchaseDb::scan(N, "6901");
  // The scan has added a line on purpose, so the later refusals need a new baseline.
  const QString withLine = DatabaseSnapshot();
  {
    DialogScript d;
    TPurchaseHeaderInput in = PurchaseDb::input(N);
    // Spaces alone count as no supplier.
    in.supplierText = "  ";
    EXPECT_FALSE(SavePurchaseReceipt(in).saved);
    EXPECT_EQ(d.lastText(), "请选择供货商！");
    // The input is built afresh for this call, so the supplier is filled in again and the save
    // gets as far as its question.
    d.answer(MsgResult::No);
    EXPECT_FALSE(SavePurchaseReceipt(PurchaseDb::input(N)).saved);
    EXPECT_EQ(d.lastText(), PurchaseDocSpec().texts.confirmPending);
  }
  EXPECT_EQ(DatabaseSnapshot(), withLine);
}

// With the switch on, a single Yes both saves and approves. The question asked is the approval
// one, not the pending one.
TEST_F(Receipt, ApproveOnSaveNeverLeavesItPending) {
  Session().ApproveOnSave = "";  // empty counts as on for this switch
  N = PurchaseDb::scan(N, "6901");
  DialogScript d;
  d.answer(MsgResult::Yes);
  const TSaveResult r = SavePurchaseReceipt(PurchaseDb::input(N));
  EXPECT_TRUE(r.approved);
  // value(0) yields an empty string if no dialog came up, so the check fails cleanly instead of
  // reading past the end of the list.
  EXPECT_EQ(d.texts().value(0), PurchaseDocSpec().texts.confirmApprove);
  EXPECT_EQ(RowCount("tzb_jhd", "j_sn=? and j_status=0", {N}), 0);
  // The 20 in stock plus the one scanned piece.
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1' and ck_sn='100001'"), 21);
}

// The lines come to 10 × 10 = 100 but 80 is paid. In this mode the missing 20 is taken off the
// line amounts, so lines and due both become 80 and no difference remains to be recorded as a
// discount on approval.
TEST_F(Receipt, SettledByPaymentWithDifferenceSpreadRecordsNoDiscount) {
  Session().PayDifferenceMode = "0";
  N = AddPurchaseLines(N, PurchaseDb::date(), {{"G2", {}, 1, 10, 10}});
  TPurchaseHeaderInput in = PurchaseDb::input(N);
  in.settleMode = 0;
  in.paid = 80;
  ASSERT_TRUE(PurchaseDb::save(in).saved);
  EXPECT_DOUBLE_EQ(Num("select sum(jh_zje) from tzb_jhsp where j_sn=?", {N}), 80);
  EXPECT_DOUBLE_EQ(Num("select j_yfje from tzb_jhd where j_sn=?", {N}), 80);
  DialogScript d;
  ASSERT_EQ(ApprovePurchaseNumber(N), ApproveOutcome::Approved);
  EXPECT_DOUBLE_EQ(Num("select j_yhje from tzb_jhd where j_sn=?", {N}), 0);
}

TEST_F(Receipt, FreightPayerOnlyWithFreightOrPacking) {
  N = PurchaseDb::scan(N, "6901");
  TPurchaseHeaderInput in = PurchaseDb::input(N);
  // Sets the payer choice with no freight or packing amount beside it; the save then drops the
  // choice. The coalesce below lets a null and an empty column pass alike.
  in.ourFreight = true;
  ASSERT_TRUE(PurchaseDb::save(in).saved);
  EXPECT_EQ(Text("select coalesce(j_yffs,'') from tzb_jhd where j_sn=?", {N}), "");
}

TEST_F(Receipt, ApprovalRenumbersAnotherOperatorsClashingDraftWithAllItsLines) {
  N = PurchaseDb::scan(N, "6901");
  ASSERT_TRUE(PurchaseDb::save(PurchaseDb::input(N)).saved);
  // Bob saved a receipt of his own under the same number meanwhile.
  DocHead h;
  h.no = N;
  h.date = PurchaseDb::date();
  h.partner = "S1";
  h.due = h.paid = 10;
  h.op = "bob";
  // Two lines, 4 and 6, make up the 10 in the header. Having more than one shows that the
  // renumbering carries over the full set.
  db.saveReceipt(h, {{"G2", 1, 4}, {"G2", 1, 6}});
  DialogScript d;
  ASSERT_EQ(ApprovePurchaseNumber(N), ApproveOutcome::Approved);
  // Looked up by operator, since the number is the very thing the approval changes. Amy's receipt
  // keeps N and her single line, while Bob's stays pending under its new number.
  const QString bobs = Text("select j_sn from tzb_jhd where a_name='bob'");
  EXPECT_NE(bobs, N);
  EXPECT_EQ(RowCount("tzb_jhsp", "j_sn=? and a_name='bob'", {bobs}), 2);
  EXPECT_EQ(RowCount("tzb_jhsp", "j_sn=?", {N}), 1);
  EXPECT_EQ(Text("select j_status from tzb_jhd where a_name='bob'"), "0");
  // G2 stands on Bob's draft alone, so any G2 stock would mean his lines were booked along with
  // Amy's.
  EXPECT_DOUBLE_EQ(Num("select coalesce(sum(kc_sl),0) from tzb_kcsp where g_sn='G2'"), 0);
}

TEST_F(Receipt, LinesUnderANumberSomebodyElseUsesMoveToAFreshOne) {
  N = PurchaseDb::scan(N, "6901");
  posting::InsertRow("tzb_jhsp", {{"j_sn", N}, {"g_sn", "G2"}, {"a_name", "bob"}, {"jh_sl", 1}});
  // Amy's earlier G1 line has to move together with the new G2 line, hence two lines under the
  // returned number. Bob's line stays where it was, and a caller that kept using N would lose
  // sight of Amy's.
  const QString moved = PurchaseDb::scan(N, "6902");
  EXPECT_NE(moved, N);
  EXPECT_EQ(RowCount("tzb_jhsp", "j_sn=? and a_name='amy'", {moved}), 2);
  EXPECT_EQ(RowCount("tzb_jhsp", "j_sn=? and a_name='bob'", {N}), 1);
}

TEST_F(Receipt, BarcodeEntry) {
  DialogScript d;
  EXPECT_FALSE(ScanPurchaseBarcode("999", N, PurchaseDb::date(), false).added);
  EXPECT_EQ(d.lastText(), "没有找到与该条码匹配的商品，请检查！");
  // Goods with g_jy set to 1 are refused at entry even though the barcode matches; the flag is
  // cleared again below so that the same barcode can go through.
  ExecSql("update tzb_goods set g_jy=1 where g_sn='G2'");
  EXPECT_FALSE(ScanPurchaseBarcode("6902", N, PurchaseDb::date(), false).added);
  EXPECT_EQ(RowCount("tzb_jhsp"), 0);
  ExecSql("update tzb_goods set g_jy=0 where g_sn='G2'");
  // Goods without a stock row come in all the same.
  EXPECT_TRUE(ScanPurchaseBarcode(" 6902 ", N, PurchaseDb::date(), false).added);
  // Here the last argument is true, and goods already on the receipt are refused with a message
  // instead of being added. The result also tells the caller to clear the input field.
  const TPurchaseScan dup = ScanPurchaseBarcode("6902", N, PurchaseDb::date(), true);
  EXPECT_FALSE(dup.added);
  EXPECT_TRUE(dup.clearField);
  EXPECT_EQ(d.lastText(), "该商品已添加，不能重复添加，\r\n\r\n可以修改已添加商品的数量！");
  EXPECT_EQ(RowCount("tzb_jhsp"), 1);
  // Without accumulation a second scan is a second line; with it the line counts up.
  PurchaseDb::scan(N, "6901");
  PurchaseDb::scan(N, "6901");
  EXPECT_EQ(RowCount("tzb_jhsp", "g_sn='G1'"), 2);
  Session().ScanAccumulates = "1";
  PurchaseDb::scan(N, "6901");
  EXPECT_EQ(RowCount("tzb_jhsp", "g_sn='G1'"), 2);
  // G1 already had two lines when accumulation was turned on, and lineOf picks the older, so that
  // is the line that counts up: 1 + 1 = 2 pieces, 2 × 5 = 10, with the received quantity
  // following.
  EXPECT_DOUBLE_EQ(Num("select jh_sl from tzb_jhsp where id=?", {lineOf("G1")}), 2);
  EXPECT_DOUBLE_EQ(Num("select jh_zje from tzb_jhsp where id=?", {lineOf("G1")}), 10);
  EXPECT_DOUBLE_EQ(Num("select jh_rksl from tzb_jhsp where id=?", {lineOf("G1")}), 2);
}

TEST_F(Receipt, ScannedPriceFollowsThePurchasePriceDefault) {
  for (const auto& [mode, price] : {std::pair{"0", 5.0}, std::pair{"1", 6.0}, std::pair{"2", 7.0}}) {
    Session().PurchasePriceDefault = mode;
    // Empties the lines between passes, because the selects below have no filter and must find
    // just the one line. Its quantity is 1, so price and amount are equal.
    ExecSql("delete from tzb_jhsp");
    PurchaseDb::scan(N, "6901");
    EXPECT_DOUBLE_EQ(Num("select jh_dj from tzb_jhsp"), price) << mode;
    EXPECT_DOUBLE_EQ(Num("select jh_zje from tzb_jhsp"), price) << mode;
  }
}

TEST_F(Receipt, ExtraUnitBarcodeGivesItsOwnLine) {
  Session().ExtraUnitsEnabled = "1";
  // The unit has its own barcode, a factor of 10 and a price of 48. The line must take that 48 and
  // not ten times the price of a single piece, which would be 50.
  ExecSql("insert into tzb_goodsdw (g_sn, dw_name, g_zhxs, g_sptm, g_pjjj) values ('G1', '盒', 10, '6901-10', 48)");
  PurchaseDb::scan(N, "6901");
  PurchaseDb::scan(N, "6901-10");
  TQuery q;
  OpenQuery(q, "select * from tzb_jhsp order by id desc limit 1");
  EXPECT_EQ(q.text("dw_name"), "盒");
  EXPECT_DOUBLE_EQ(q.num("jh_zsl"), 10);
  EXPECT_DOUBLE_EQ(q.num("jh_dj"), 48);
  EXPECT_EQ(RowCount("tzb_jhsp"), 2);
}

TEST_F(Receipt, LineEditsCoerceAndRecompute) {
  N = AddPurchaseLines(N, PurchaseDb::date(), {{"G1", {}, 1, 2, 100}});
  const qint64 id = lineOf("G1");
  DialogScript d;
  // 13 is a percentage on the price of 100: the taxed price is 113, and two pieces make 226, of
  // which 26 is tax and 200 is net.
  ASSERT_TRUE(EditPurchaseLine(id, "tax", "13", false));
  TQuery l;
  OpenQuery(l, "select * from tzb_jhsp where id=?", {id});
  EXPECT_DOUBLE_EQ(l.num("jh_taxdj"), 113);
  EXPECT_DOUBLE_EQ(l.num("jh_zje"), 226);
  EXPECT_DOUBLE_EQ(l.num("jh_taxje"), 26);
  EXPECT_DOUBLE_EQ(l.num("jh_je"), 200);
  struct Case {
    const char* field;
    const char* text;
    const char* column;
    double stored;
  };
  // Unusable entries are replaced, not refused: the edit still returns true, with quantity 0
  // stored as 1, an empty discount as 1 and a negative price as 0.
  for (const Case& c : {Case{"sl", "0", "jh_sl", 1}, Case{"dzl", "", "jh_dzl", 1}, Case{"dj", "-5", "jh_dj", 0}}) {
    ASSERT_TRUE(EditPurchaseLine(id, c.field, c.text, false)) << c.field;
    // The column name is put into the text because an SQL placeholder can stand for a value but
    // not for a column.
    EXPECT_DOUBLE_EQ(Num(QString("select %1 from tzb_jhsp where id=?").arg(c.column), {id}), c.stored) << c.field;
  }
}

TEST_F(Receipt, PendingLineCommandsNeedTheirRights) {
  N = PurchaseDb::scan(N, "6901");
  ASSERT_TRUE(PurchaseDb::save(PurchaseDb::input(N)).saved);
  {
    DialogScript d;
    // Editing with true and the number addresses a saved, pending receipt, so the header's due has
    // to follow the line: one piece at 9 makes 9.
    ASSERT_TRUE(EditPurchaseLine(lineOf("G1"), "dj", "9", true, N));
    EXPECT_DOUBLE_EQ(Num("select j_yfje from tzb_jhd where j_sn=?", {N}), 9);
  }
  limitRole("111111111111111000");  // without 16 and 17
  // Taken after limitRole, whose new role row would otherwise count as a change.
  const QString limited = DatabaseSnapshot();
  {
    DialogScript d;
    EXPECT_FALSE(EditPurchaseLine(lineOf("G1"), "dj", "12", true, N));
    EXPECT_EQ(d.lastText(), PurchaseDocSpec().texts.noRightLineEdit);
    EXPECT_FALSE(DeletePendingLine(PurchaseDocSpec(), N, lineOf("G1")));
    EXPECT_FALSE(DeletePendingDoc(PurchaseDocSpec(), N));
    EXPECT_EQ(d.lastText(), PurchaseDocSpec().texts.noRightDelete);
  }
  EXPECT_EQ(DatabaseSnapshot(), limited);
}

// A quantity changed on the pending tab: the amount paid follows the new amount due, except
// where the rest is owed to the supplier and the paid amount is one the operator types.
TEST_F(Receipt, PendingLineChangeMovesThePaidAmountUnlessItIsTyped) {
  const struct {
    int settleMode;
    const char* paidDefault;
    double paid;
  } cases[] = {{1, "0", 19.5}, {1, "1", 13}, {0, "0", 19.5}, {0, "1", 19.5}};
  // Two pieces at 6.5 are saved as 13, then three make 19.5. The paid amount stays at 13 just for
  // settle mode 1 with the default "1"; in the other three cases it rises with the due.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.settleMode << "/" << c.paidDefault);
    Session().PurchasePaidDefault = c.paidDefault;
    const QString n = AddPurchaseLines(PurchaseDb::firstNumber(), PurchaseDb::date(), {{"G1", {}, 1, 2, 6.5}});
    TPurchaseHeaderInput in = PurchaseDb::input(n);
    in.settleMode = c.settleMode;
    const TSaveResult saved = PurchaseDb::save(in);
    ASSERT_TRUE(saved.saved);
    // The expected figures below mean something only if the paid amount started out at the full
    // 13.
    ASSERT_DOUBLE_EQ(Num("select j_sfje from tzb_jhd where j_sn=?", {saved.number}), 13);
    DialogScript d;
    ASSERT_TRUE(EditPurchaseLine(lineOf("G1", saved.number), "sl", "3", true, saved.number));
    EXPECT_DOUBLE_EQ(Num("select j_yfje from tzb_jhd where j_sn=?", {saved.number}), 19.5);
    EXPECT_DOUBLE_EQ(Num("select j_sfje from tzb_jhd where j_sn=?", {saved.number}), c.paid);
  }
}

// Lines added behind the window's back (the operator's second window): a receipt showing 5
// against lines of 10 and a return showing 5 against 10 are refused with nothing written;
// saved with what the lines make, the header holds it. A receipt's line, once saved, no longer
// takes the entry tab's edit.
TEST_F(Receipt, SavesStoreTheDueTheLinesMake) {
  N = AddPurchaseLines(N, PurchaseDb::date(), {{"G1", {}, 1, 1, 5}});
  // Captured before the second line is added, so its due goes stale at 5 while the lines grow to
  // 10.
  TPurchaseHeaderInput in = PurchaseDb::input(N);  // 5 shown
  N = AddPurchaseLines(N, PurchaseDb::date(), {{"G2", {}, 1, 1, 5}});
  {
    const QString before = DatabaseSnapshot();
    const TSaveResult r = PurchaseDb::save(in);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.message, DueChangedText());
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  // Due and paid are raised together, so the receipt counts as fully paid at the new total.
  in.due = in.paid = 10;
  ASSERT_TRUE(PurchaseDb::save(in).saved);
  EXPECT_DOUBLE_EQ(Num("select j_yfje from tzb_jhd where j_sn=?", {N}), 10);
  {
    DialogScript d;
    EXPECT_FALSE(EditPurchaseLine(lineOf("G1"), "sl", "7", false));
  }
  EXPECT_DOUBLE_EQ(Num("select jh_sl from tzb_jhsp where id=?", {lineOf("G1")}), 1);

  const QString t = EntryDocNo(PurchaseReturnDocSpec(), PurchaseDb::date());
  const QString rn = AddPurchaseReturnLines(t, PurchaseDb::date(), {{"G1", 1, 5}});
  // The same staleness for a return: the input is taken with one line of 5, then a second line of
  // 5 is added behind it.
  TPurchaseReturnInput ret = PurchaseDb::returnInput(rn);
  AddPurchaseReturnLines(rn, PurchaseDb::date(), {{"G2", 1, 5}});
  {
    const QString before = DatabaseSnapshot();
    DialogScript d;
    // Answers belong to the script they are queued on, so the retry further down, with a new
    // script, has to queue its two again.
    d.answer(MsgResult::Yes);
    d.answer(MsgResult::Yes);
    const TSaveResult r = SavePurchaseReturn(ret);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.message, DueChangedText());
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  ret.due = ret.paid = 10;
  DialogScript d;
  d.answer(MsgResult::Yes);
  d.answer(MsgResult::Yes);
  ASSERT_TRUE(SavePurchaseReturn(ret).saved) << d.lastText().toStdString();
  // The input gives the return's due as a positive 10, but the header stores it negative.
  EXPECT_DOUBLE_EQ(Num("select th_yfje from tzb_thd where gl_djh=?", {rn}), -10);
  // Joining the findings into one string makes a failure print them in full, where a bare count
  // would not say what is wrong.
  EXPECT_EQ(CheckLedgers().join('\n').toStdString(), "");
}

}  // namespace
