// Sales orders: saving, approval with its delivery link, cancel and void, barcode entry, the
// header change, and the import of open order lines into a sale whose posting counts them.
#include "common/statementtrace.h"
#include "ledger/tradefixture.h"
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "document/docflow.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "common/refusal.h"
#include "common/rightslogins.h"
#include "ledger/ledgercheck.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"
#include "document/linecalc.h"
#include "ledger/unpost.h"
#include "platform/apperror.h"
#include "sales/salesfixture.h"
#include "sales/xsdd.h"
#include "sales/xsddimport.h"

namespace {

const QString W = QStringLiteral("100001");
const QString kDate = QStringLiteral("2025-01-10");

class SalesOrderDb : public SalesDb {
public:
  SalesOrderDb() {
    Session().SalesOrdersEnabled = QStringLiteral("1");
    Session().TotalsDecimalsOn = QStringLiteral("0");
  }

  // Scans G1 twice and G2 once into an order draft and saves it; returns its number.
  QString saveOrder(bool approveOnSave) {
    Session().ApproveOnSave = approveOnSave ? QStringLiteral("1") : QStringLiteral("0");
    QString no = EntryDocNo(SalesOrderSpec(), kDate);
    for (const char* c : {"6901", "6901", "6902"})
      no = ScanSalesOrderBarcode(QString::fromLatin1(c), no, W, kDate, false).number;
    DialogScript d;
    d.answer(MsgResult::Yes);
    const TSaveResult r = SaveSalesOrder(orderInput(no));
    EXPECT_TRUE(r.saved) << d.lastText().toStdString();
    Session().ApproveOnSave = QStringLiteral("0");
    return r.number;
  }
  // The window's header of the draft, its due as its lines make it now.
  static TOrderHeaderInput orderInput(const QString& no) {
    TOrderHeaderInput in;
    in.number = no;
    in.customerText = QStringLiteral("甲公司");
    in.customerSn = QStringLiteral("K1");
    in.warehouseText = QStringLiteral("主仓库");
    in.warehouseSn = W;
    in.clerkText = QStringLiteral("张三");
    in.clerkSn = QStringLiteral("100001");
    in.date = kDate;
    in.deliveryDate = QStringLiteral("2025-02-09");
    in.due = in.paid = SalesOrderDue(no);
    in.account = QStringLiteral("现金");
    return in;
  }

  QString approvedOrder() {
    const QString no = saveOrder(false);
    EXPECT_EQ(ApproveSalesOrderNumber(no), ApproveOutcome::Approved);
    return no;
  }

  static double delivered(const QString& order, const QString& goods) {
    return Num("select sum(ls_cksl) from tzb_xssp where gl_djh=? and g_sn=?", {order, goods});
  }

  // Imports the whole order into a new sale and saves that sale approved; returns its number.
  QString sellOrder(const QString& order) {
    const QString sale = EntryDocNo(SalesDocSpec(), date());
    const TOrderImportResult r = ImportSalesOrder(order, sale, date(), false);
    EXPECT_TRUE(r.imported) << r.message.toStdString();
    Session().ApproveOnSave = QStringLiteral("1");
    const TSaveResult s = save(input(r.number));
    Session().ApproveOnSave = QStringLiteral("0");
    EXPECT_TRUE(s.approved) << s.message.toStdString();
    return s.number;
  }
};

TEST(SalesOrders, SavedPendingWithLogOrApprovedAtOnce) {
  SalesOrderDb db;
  const QString pending = db.saveOrder(false);
  EXPECT_EQ(Num("select ls_status from tzb_xsd where gl_djh=?", {pending}), 0);
  EXPECT_EQ(Text("select ls_ckrq from tzb_xsd where gl_djh=?", {pending}), "2025-02-09");
  EXPECT_DOUBLE_EQ(Num("select ls_yfje from tzb_xsd where gl_djh=?", {pending}), 23);  // 2 × 10 + 3
  EXPECT_EQ(Num("select count(*) from tzb_log where log_note like ?", {"增加未审核销售订单" + pending + "，共3种商品"}), 1);
  // Until approval every line counts as delivered in full and has no link.
  EXPECT_EQ(Num("select count(*) from tzb_xssp where gl_djh=? and ls_cksl=ls_sl and coalesce(id2,0)=0", {pending}), 3);

  const QString approved = db.saveOrder(true);
  EXPECT_NE(approved, pending);
  EXPECT_EQ(Num("select ls_status from tzb_xsd where gl_djh=?", {approved}), 1);
  EXPECT_EQ(Text("select ls_checker from tzb_xsd where gl_djh=?", {approved}), "amy");
  EXPECT_EQ(Num("select count(*) from tzb_log where log_note like ?", {"增加未审核销售订单" + approved + "%"}), 0);
}

// The operator's other window adds a line to the draft after this window showed its due: the
// save refuses the shown due and writes nothing; with the due shown again it stores what the
// lines make.
TEST(SalesOrders, TheSavedDueIsWhatTheLinesMake) {
  SalesOrderDb db;
  Session().ApproveOnSave = QStringLiteral("0");
  QString no = ScanSalesOrderBarcode(QStringLiteral("6901"), EntryDocNo(SalesOrderSpec(), kDate), W, kDate, false).number;
  TOrderHeaderInput in = SalesOrderDb::orderInput(no);  // 10 shown
  ASSERT_EQ(ScanSalesOrderBarcode(QStringLiteral("6902"), no, W, kDate, false).number, no);
  {
    const QString before = DatabaseSnapshot();
    DialogScript d;
    d.answer(MsgResult::Yes);
    const TSaveResult r = SaveSalesOrder(in);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.message, DueChangedText());
    EXPECT_EQ(DatabaseSnapshot(), before);
  }
  in.due = in.paid = 13;
  DialogScript d;
  d.answer(MsgResult::Yes);
  ASSERT_TRUE(SaveSalesOrder(in).saved) << d.lastText().toStdString();
  EXPECT_DOUBLE_EQ(Num("select ls_yfje from tzb_xsd where gl_djh=?", {no}), 13);
}

TEST(SalesOrders, ApprovalLinksEveryLineAndRemovesStrayPendingCopies) {
  SalesOrderDb db;
  const QString no = db.saveOrder(false);
  posting::InsertRow("tzb_xsd", {{"gl_djh", no}, {"ls_status", 0}, {"kh_sn", "K1"}});  // a stray pending copy
  ASSERT_EQ(ApproveSalesOrderNumber(no), ApproveOutcome::Approved);
  EXPECT_EQ(Num("select count(*) from tzb_xsd where gl_djh=?", {no}), 1);
  EXPECT_EQ(Num("select count(*) from tzb_xssp where gl_djh=? and id2=id and id3=0 and ls_cksl=0 and ls_qxsl=0 "
                "and ls_dhbz=0 and t_yjrq='2025-02-09'",
                {no}),
            3);
  EXPECT_EQ(Num("select count(*) from tzb_goodslist where gl_djh=?", {no}), 0);  // no ledger rows
  // Approving again changes nothing of the lines.
  EXPECT_EQ(ApproveSalesOrderNumber(no), ApproveOutcome::AlreadyApproved);
}

TEST(SalesOrders, SaleFromOpenLinesRaisesDeliveredAndItsCancelLowersIt) {
  SalesOrderDb db;
  const QString order = db.approvedOrder();
  const QString sale = db.sellOrder(order);
  EXPECT_EQ(Num("select count(*) from tzb_lsxssp l join tzb_xssp o on o.id2=l.id3 where l.gl_djh=? and l.gl_djh2=?",
                {sale, order}),
            3);
  EXPECT_DOUBLE_EQ(SalesOrderDb::delivered(order, "G1"), 2);
  EXPECT_DOUBLE_EQ(SalesOrderDb::delivered(order, "G2"), 1);
  EXPECT_EQ(Num("select count(*) from tzb_xssp where gl_djh=? and ls_dhbz=1", {order}), 3);

  DialogScript d;
  d.answer(MsgResult::Yes);
  ASSERT_TRUE(UnpostDocument(sale)) << d.lastText().toStdString();
  EXPECT_DOUBLE_EQ(SalesOrderDb::delivered(order, "G1"), 0);
  EXPECT_EQ(Num("select count(*) from tzb_xssp where gl_djh=? and ls_dhbz=1", {order}), 0);
}

// While a sales line takes from an order line, the order keeps its approval: pending, its
// lines could be changed or deleted under the sale, which counts back into them.
TEST(SalesOrders, CancelIsRefusedWhileASaleTakesFromTheOrder) {
  SalesOrderDb db;
  Session().ProductionPlanEnabled = QStringLiteral("0");
  const QString order = db.approvedOrder();
  const QString sale = db.sellOrder(order);
  const auto refused = [&](const char* why) {
    SCOPED_TRACE(why);
    DialogScript d;
    EXPECT_FALSE(CancelSalesOrderApproval(order));
    EXPECT_TRUE(d.lastText().contains(sale)) << d.lastText().toStdString();
    EXPECT_EQ(Num("select ls_status from tzb_xsd where gl_djh=?", {order}), 1);
  };
  refused("approved sale");
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(UnpostDocument(sale)) << d.lastText().toStdString();
  }
  refused("pending sale");
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    ASSERT_TRUE(DeletePendingDoc(SalesDocSpec(), sale)) << d.lastText().toStdString();
  }
  {
    DialogScript d;
    ASSERT_TRUE(CancelSalesOrderApproval(order)) << d.lastText().toStdString();
  }
  EXPECT_EQ(Text("select ls_checker || '|' || ls_chkrq from tzb_xsd where gl_djh=?", {order}), "|");
  ASSERT_EQ(ApproveSalesOrderNumber(order), ApproveOutcome::Approved);
  EXPECT_DOUBLE_EQ(SalesOrderDb::delivered(order, "G1"), 0);
  EXPECT_TRUE(ImportSalesOrder(order, EntryDocNo(SalesDocSpec(), db.date()), db.date(), false).imported);
}

// The imported lines take their goods' cost price in the order's warehouse at the sales date (G1
// re-weighed by a receipt of the 5th to 6.67, a receipt dated after the sale left out; G2 at its
// fixed cost), every line's read by one statement and written by one.
TEST(SalesOrders, ImportedLinesAreCostedByOneReadAndOneWrite) {
  SalesOrderDb db;
  db.addSupplier("S1", "乙工厂");
  const QString order = db.approvedOrder();
  ExecSql("update tzb_goods set g_gdcbj=1, g_jj=2.345 where g_sn='G2'");
  ApproveReceiptFromS1(db, "CJ1", "2025-01-05", {{"G1", 15, 10}});
  ApproveReceiptFromS1(db, "CJ2", "2025-01-20", {{"G1", 15, 100}});
  StatementTrace trace;
  const TOrderImportResult r = ImportSalesOrder(order, EntryDocNo(SalesDocSpec(), db.date()), db.date(), false);
  trace.stop();
  ASSERT_TRUE(r.imported) << r.message.toStdString();
  const int reads = trace.count("g_gdcbj"), writes = trace.count("update tzb_lsxssp set ls_cbj2");
  EXPECT_EQ(reads, 1) << "the goods' cost prices, read per goods";
  EXPECT_EQ(writes, 1) << "the lines' costs, written per goods";
  EXPECT_EQ(Text("select group_concat(g_sn||':'||ls_sl||':'||ls_cbj||':'||ls_zcb, ' ') from (select * from tzb_lsxssp "
                 "where gl_djh=? order by id)",
                 {r.number})
                .toStdString(),
            "G1:1:6.67:6.67 G1:1:6.67:6.67 G2:1:2.35:2.35");
}

// An order line stored without a unit factor (0, as older data has it) counts its quantity in
// pieces: its imported line costs its goods' cost price per piece, not nothing.
TEST(SalesOrders, AnOrderLineWithoutAFactorIsCostedPerPiece) {
  SalesOrderDb db;
  const QString order = db.approvedOrder();
  ExecSql("update tzb_goods set g_gdcbj=1, g_jj=2.345 where g_sn='G2'");
  ExecSql("update tzb_xssp set g_zhxs=0 where gl_djh=? and g_sn='G2'", {order});
  const TOrderImportResult r = ImportSalesOrder(order, EntryDocNo(SalesDocSpec(), db.date()), db.date(), false);
  ASSERT_TRUE(r.imported) << r.message.toStdString();
  EXPECT_EQ(Text("select ls_sl||':'||ls_cbj||':'||ls_cbj2||':'||ls_zcb from tzb_lsxssp where gl_djh=? and g_sn='G2'",
                 {r.number}),
            "1:2.35:2.35:2.35");
}

TEST(SalesOrders, CancelDeletesPlanRowsOnlyWithPlanning) {
  for (const bool planning : {true, false}) {
    SCOPED_TRACE(planning);
    SalesOrderDb db;
    Session().ProductionPlanEnabled = planning ? QStringLiteral("1") : QStringLiteral("0");
    const QString order = db.approvedOrder();
    for (const char* t : {"tzb_plan", "tzb_planlb", "tzb_planpl", "tzb_planpd"})
      ExecSql(QStringLiteral("insert into %1 (gl_djh) values (?)").arg(QString::fromLatin1(t)), {order});
    ASSERT_TRUE(CancelSalesOrderApproval(order));
    const double left = Num("select (select count(*) from tzb_plan)+(select count(*) from tzb_planlb)+"
                            "(select count(*) from tzb_planpl)+(select count(*) from tzb_planpd)");
    EXPECT_EQ(left, planning ? 0 : 4);
  }
}

TEST(SalesOrders, CancelAndVoidNeedTheirRights) {
  SalesOrderDb db;
  const QString order = db.approvedOrder();
  // Entry of orders only: neither approval (19) nor its cancelling (20).
  ExecSql("insert into tzb_role (r_sn, r_name, xsgl) values ('100002', '开单员', '00000000000000000100')");
  Session().CurRoleSn = QStringLiteral("100002");
  DialogScript d;
  EXPECT_FALSE(CancelSalesOrderApproval(order));
  EXPECT_FALSE(SetSalesOrderVoid(order, true));
  EXPECT_EQ(d.shown().size(), 2u);
  EXPECT_EQ(Num("select ls_status*10+coalesce(ls_qk,0) from tzb_xsd where gl_djh=?", {order}), 10);
}

// The order's cancel, void and header change ask their rights (xsgl 20; 19 or 20; 18) of the
// account as it stands when they write: a caller without the window, or a window open while the
// right was withdrawn, the account disabled or deleted, is refused and the order stays as it was.
TEST(SalesOrders, CancelVoidAndHeaderChangeAskTheirRightsInsideTheWrite) {
  namespace rl = rightslogins;
  SalesOrderDb db;
  rl::Create();
  const QString approved = db.approvedOrder();
  const QString pending = db.saveOrder(false);
  const auto orders = [] { return DatabaseSnapshot(); };
  rl::ExpectTheRightAskedInsideEachWrite(
      QStringLiteral("xsgl"), 20, QStringLiteral("您没有权限取消销售订单的审核！"),
      {{"CancelSalesOrderApproval", [&] { return RefusalOfWrite([&] { return CancelSalesOrderApproval(approved); }); }}}, orders);
  rl::ExpectTheRightAskedInsideEachWrite(
      QStringLiteral("xsgl"), 19, QStringLiteral("您没有权限作废销售订单！"),
      {{"SetSalesOrderVoid", [&] { return RefusalOfWrite([&] { return SetSalesOrderVoid(approved, true); }); }}}, orders);
  rl::ExpectTheRightAskedInsideEachWrite(
      QStringLiteral("xsgl"), 18, SalesOrderSpec().texts.noRightLineEdit,
      {{"ChangeSalesOrderHeader", [&] {
          return RefusalOf([&] {
            ChangeSalesOrderHeader({pending, kDate, kDate, "K1", W, "100001", "改了备注"});
            return QString();
          });
        }}},
      orders);
}

TEST(SalesOrders, VoidHidesTheOrderFromImportAndRefusesIt) {
  SalesOrderDb db;
  const QString order = db.approvedOrder();
  const TOrderImportFilter f{"2025-01-01", "2025-01-31", {}, true};
  TQuery q;
  OpenImportableOrders(q, f);
  EXPECT_FALSE(q.eof());

  ASSERT_TRUE(SetSalesOrderVoid(order, true));
  OpenImportableOrders(q, f);
  EXPECT_TRUE(q.eof());
  OpenImportableLines(q, f);
  EXPECT_TRUE(q.eof());
  const qint64 line = qint64(Num("select min(id) from tzb_xssp where gl_djh=?", {order}));
  const QString sale = EntryDocNo(SalesDocSpec(), db.date());
  for (const TOrderImportResult& r : {ImportSalesOrder(order, sale, db.date(), false),
                                      ImportSalesOrderLines({line}, sale, db.date(), false)}) {
    EXPECT_FALSE(r.imported);
    EXPECT_TRUE(r.message.contains("已作废")) << r.message.toStdString();
  }
  EXPECT_EQ(Num("select count(*) from tzb_lsxssp"), 0);

  ASSERT_TRUE(SetSalesOrderVoid(order, false));
  OpenImportableOrders(q, f);
  EXPECT_FALSE(q.eof());
}

TEST(SalesOrders, LineImportNeverGivesMoreThanTheOpenRest) {
  SalesOrderDb db;
  const QString order = db.approvedOrder();
  const qint64 g2 = qint64(Num("select id from tzb_xssp where gl_djh=? and g_sn='G2'", {order}));
  const QString sale = EntryDocNo(SalesDocSpec(), db.date());
  TOrderImportResult r = ImportSalesOrderLines({g2}, sale, db.date(), false);
  ASSERT_TRUE(r.imported) << r.message.toStdString();
  EXPECT_EQ(r.header.customerSn, "K1");
  EXPECT_EQ(r.header.warehouseName, "主仓库");
  EXPECT_EQ(Num("select id3 from tzb_lsxssp where gl_djh=?", {r.number}), g2);
  EXPECT_DOUBLE_EQ(Num("select ls_zje from tzb_lsxssp where gl_djh=?", {r.number}), 3);

  // The draft already holds the line's whole rest: importing it again gives nothing more,
  // as open rest or as the ordered quantity.
  for (const bool original : {false, true}) {
    const TOrderImportResult again = ImportSalesOrderLines({g2}, r.number, db.date(), original);
    EXPECT_FALSE(again.imported);
    EXPECT_FALSE(again.message.isEmpty());
  }
  EXPECT_EQ(Num("select count(*) from tzb_lsxssp"), 1);

  // A line deleted meanwhile is refused with nothing written.
  ExecSql("delete from tzb_xssp where gl_djh=?", {order});
  const TOrderImportResult gone = ImportSalesOrder(order, r.number, db.date(), false);
  EXPECT_FALSE(gone.imported);
  EXPECT_EQ(Num("select count(*) from tzb_lsxssp"), 1);
}

TEST(SalesOrders, BarcodeEntryGivesTheTaxedLine) {
  SalesOrderDb db;
  Session().DefaultTaxRate = QStringLiteral("13");
  Session().MoneyDecimals = 2;
  const QString no = EntryDocNo(SalesOrderSpec(), kDate);
  const TScanResult r = ScanSalesOrderBarcode(QStringLiteral("6901，多余的文字"), no, W, kDate, false);
  ASSERT_TRUE(r.added);
  TQuery l;
  OpenQuery(l, "select * from tzb_xssp where id=?", {r.lineId});
  EXPECT_DOUBLE_EQ(l.num("ls_dj"), 10);
  EXPECT_DOUBLE_EQ(l.num("ls_tax"), 13);
  EXPECT_DOUBLE_EQ(l.num("ls_taxdj"), 11.3);
  EXPECT_NEAR(l.num("ls_taxje"), 1.3, 1e-9);
  EXPECT_NEAR(l.num("ls_zje"), 11.3, 1e-9);
  EXPECT_DOUBLE_EQ(l.num("ls_sl"), 1);
  EXPECT_DOUBLE_EQ(l.num("ls_cksl"), 1);
  EXPECT_DOUBLE_EQ(l.num("ls_cbj2"), 5);
  EXPECT_EQ(l.text("g_sptm"), "6901");

  // The no-duplicates option refuses the goods again and clears the field; an unknown code
  // keeps it.
  DialogScript d;
  const TScanResult dup = ScanSalesOrderBarcode(QStringLiteral("6901"), r.number, W, kDate, true);
  EXPECT_FALSE(dup.added);
  EXPECT_TRUE(dup.clearField);
  const TScanResult unknown = ScanSalesOrderBarcode(QStringLiteral("999"), r.number, W, kDate, false);
  EXPECT_FALSE(unknown.added);
  EXPECT_FALSE(unknown.clearField);
  EXPECT_EQ(d.lastText(), "当前仓库中没有找到与该条码匹配的商品，请检查！");
}

// What the header change names is read inside its write: a customer, warehouse or clerk
// another workstation deleted after the dialog listed it (or never entered, a caller without
// the dialog) is refused, and the order stays as it was.
TEST(SalesOrders, HeaderChangeRefusesWhatIsGoneMeanwhile) {
  const struct {
    const char* what;
    const char* gone;  // the statement that takes it away
    const char* message;
  } cases[] = {
      {"customer", "delete from tzb_khxx where kh_sn='K1'", "客户“K1”不存在！"},
      {"warehouse", "delete from tzb_ckxx where ck_sn='100001'", "该仓库不存在，可能已被其他操作员删除！"},
      {"clerk", "delete from tzb_user where u_sn='100001'", "该经办人不存在，可能已被其他操作员删除！"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    SalesOrderDb db;
    const QString no = db.saveOrder(false);
    ASSERT_EQ(W, QStringLiteral("100001"));
    ExecSql(QString::fromLatin1(k.gone));
    TOrderHeaderChange c{no, kDate, "2025-01-12", "K1", W, "100001", "改"};
    try {
      ChangeSalesOrderHeader(c);
      ADD_FAILURE() << "written";
    } catch (const AppError& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(k.message));
    }
    EXPECT_EQ(Num("select count(*) from tzb_xsd where gl_djh=? and ls_xsrq=?", {no, kDate}), 1);
    EXPECT_EQ(Num("select count(*) from tzb_xssp where gl_djh=?", {no}), 3);
  }
}

TEST(SalesOrders, HeaderChangeMovesEveryLineToTheNewDaysNumber) {
  SalesOrderDb db;
  const QString no = db.saveOrder(false);
  ExecSql("update tzb_xssp set a_name='bob' where id=(select min(id) from tzb_xssp where gl_djh=?)", {no});
  TOrderHeaderChange c{no, kDate, "2025-01-12", "K1", W, "100001", QString(250, QChar('x'))};
  const QString moved = ChangeSalesOrderHeader(c);
  EXPECT_TRUE(moved.startsWith("XD250112"));
  EXPECT_EQ(Num("select count(*) from tzb_xssp where gl_djh=?", {moved}), 3);
  EXPECT_EQ(Num("select length(ls_note) from tzb_xsd where gl_djh=?", {moved}), 200);
  EXPECT_EQ(Text("select ls_xsrq from tzb_xsd where gl_djh=?", {moved}), "2025-01-12");

  // Same date: same number. A warehouse without a stock row of the goods: refused.
  c.number = moved;
  c.loadedDate = c.date;
  EXPECT_EQ(ChangeSalesOrderHeader(c), moved);
  db.addWarehouse("W2", "二仓");
  c.warehouseSn = "W2";
  try {
    ChangeSalesOrderHeader(c);
    FAIL() << "a warehouse without the goods was taken";
  } catch (const AppError& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), "当前仓库中不存在商品：“G1”，不能更换仓库！");
  }
  EXPECT_EQ(Text("select ck_sn from tzb_xsd where gl_djh=?", {moved}), W);

  // Without the right of order entry the header stays as it is, as for purchase orders.
  ExecSql("insert into tzb_role (r_sn, r_name, xsgl) values ('100002', '审核员', '00000000000000000011')");
  Session().CurRoleSn = QStringLiteral("100002");
  c.warehouseSn = W;
  c.date = "2025-01-15";
  EXPECT_THROW(ChangeSalesOrderHeader(c), AppError);
  EXPECT_EQ(Num("select count(*) from tzb_xsd where gl_djh=?", {moved}), 1);
  EXPECT_EQ(Text("select ls_xsrq from tzb_xsd where gl_djh=?", {moved}), "2025-01-12");
}

}  // namespace

namespace {

// Two workstations show one fresh sales number and import the same order into it, each the
// whole order: the second import must not count the first one's lines as its own draft, and
// the order is never delivered beyond what was ordered, however the sales are saved.
TEST(SalesOrders, TwoWorkstationsImportingOneOrderNeverDeliverMoreThanOrdered) {
  SalesOrderDb db;
  const QString order = db.approvedOrder();
  const QString shown = EntryDocNo(SalesDocSpec(), db.date());
  TF_DataModule second{"tzb.db", "second"};
  TF_DataModule* const first = F_DataModule;
  Session().CurOperatorName = "amy";
  const TOrderImportResult a = ImportSalesOrder(order, shown, db.date(), false);
  ASSERT_TRUE(a.imported) << a.message.toStdString();
  F_DataModule = &second;
  Session().CurOperatorName = "bob";
  const TOrderImportResult b = ImportSalesOrder(order, shown, db.date(), false);
  EXPECT_FALSE(b.imported);
  EXPECT_DOUBLE_EQ(Num("select coalesce(sum(ls_sl),0) from tzb_lsxssp where a_name='bob'"), 0);
  F_DataModule = first;
  // Whatever bob's draft holds, both saves approve at once: the order gives 2 G1 and 1 G2 in all.
  for (const char* op : {"amy", "bob"}) {
    Session().CurOperatorName = op;
    if (Num("select count(*) from tzb_lsxssp where a_name=?", {QString::fromLatin1(op)}) == 0) continue;
    Session().ApproveOnSave = "1";
    DialogScript d;
    d.answer(MsgResult::Yes);
    db.save(db.input(shown));
    Session().ApproveOnSave = "0";
  }
  EXPECT_DOUBLE_EQ(SalesOrderDb::delivered(order, "G1"), 2);
  EXPECT_DOUBLE_EQ(SalesOrderDb::delivered(order, "G2"), 1);
  EXPECT_DOUBLE_EQ(Num("select kc_sl from tzb_kcsp where g_sn='G1'"), 28);
  EXPECT_EQ(CheckLedgers().join('\n').toStdString(), "");
}

// A pending sale imported from an order whose lines were raised afterwards (pending-line edit
// or another workstation's import) is refused at approval where it would deliver more than is
// left to deliver of an order line.
TEST(SalesOrders, ApprovalNeverDeliversBeyondTheOrderLine) {
  SalesOrderDb db;
  const QString order = db.approvedOrder();
  const QString sale = EntryDocNo(SalesDocSpec(), db.date());
  const TOrderImportResult r = ImportSalesOrder(order, sale, db.date(), false);
  ASSERT_TRUE(r.imported) << r.message.toStdString();
  const TSaveResult s = db.save(db.input(r.number));
  ASSERT_TRUE(s.saved) << s.message.toStdString();
  const qint64 line = qint64(Num("select id from tzb_lsxssp where gl_djh=? and g_sn='G1'", {s.number}));
  ASSERT_TRUE(ChangePendingLine(SalesDocSpec(), s.number, line, LineField::Qty, 5));
  ASSERT_DOUBLE_EQ(Num("select ls_sl from tzb_lsxssp where id=?", {line}), 5);
  const QString before = DatabaseSnapshot();
  const qint64 id = qint64(Num("select id from tzb_lsxsd where gl_djh=?", {s.number}));
  try {
    ApproveSalesDoc(id, "admin");
    ADD_FAILURE() << "approved";
  } catch (const std::exception& e) {
    EXPECT_EQ(ExceptionText(e), "销售数量超过了销售订单“" + order + "”中商品“G1”的剩余数量，不能审核！");
  }
  EXPECT_EQ(DatabaseSnapshot(), before);
  EXPECT_DOUBLE_EQ(SalesOrderDb::delivered(order, "G1"), 0);
}

}  // namespace

// An order line in boxes whose rest is a fraction of a box (a sale in pieces took part of it):
// the import takes the rest whole, its base quantity the pieces left, and the sale of it closes
// the order line; the import was refused as beyond the rest (half a box kept as 1 at whole
// quantities) or left a sliver of a third of a box open.
TEST(SalesOrders, ARestThatIsAFractionOfABoxIsImportedWhole) {
  struct Case {
    double factor, boxes, piecesSold;
    int qtyDecimals;
  } cases[] = {{10, 2, 15, 0}, {3, 2, 5, 3}, {3, 3, 5, 2}, {3, 2, 5, 0}, {2000, 1, 1999, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor * 100 + c.piecesSold);
    SalesOrderDb db;
    Session().QtyDecimals = c.qtyDecimals;
    const QString order = db.approvedOrder();
    const qint64 line = qint64(Num("select min(id2) from tzb_xssp where gl_djh=? and g_sn='G1'", {order}));
    ExecSql("update tzb_xssp set ls_sl=?, ls_zsl=?, g_zhxs=? where id2=?", {c.boxes, c.boxes * c.factor, c.factor, line});
    // An approved sale of the pieces, naming the order line.
    posting::InsertRow("tzb_lsxsd", {{"gl_djh", "XS0000"}, {"kh_sn", "K1"}, {"ck_sn", W}, {"ls_status", 1}});
    posting::InsertRow("tzb_lsxssp", {{"gl_djh", "XS0000"}, {"g_sn", "G1"}, {"ls_sl", c.piecesSold}, {"ls_zsl", c.piecesSold},
                                      {"g_zhxs", 1}, {"id3", line}});
    ExecSql("update tzb_xssp set ls_cksl=? where id2=?", {c.piecesSold / c.factor, line});
    const QString sale = db.sellOrder(order);
    const double left = c.boxes * c.factor - c.piecesSold;
    EXPECT_NEAR(Num("select ls_zsl from tzb_lsxssp where gl_djh=? and id3=?", {sale, line}), left, 1e-9);
    // The quantity the line keeps is one the quantity decimals can say (a third of a box at
    // whole quantities goes in pieces), and its amount is what the pieces cost.
    const double sl = Num("select ls_sl from tzb_lsxssp where gl_djh=? and id3=?", {sale, line});
    EXPECT_NEAR(sl, std::round(sl * std::pow(10, c.qtyDecimals)) / std::pow(10, c.qtyDecimals), 1e-9);
    EXPECT_NEAR(Num("select ls_sl*ls_taxdj from tzb_lsxssp where gl_djh=? and id3=?", {sale, line}),
                left / c.factor * Num("select ls_taxdj from tzb_xssp where id2=?", {line}), 1e-6);
    EXPECT_NEAR(Num("select ls_sl-ls_cksl from tzb_xssp where id2=?", {line}), 0, 1e-6);
    EXPECT_EQ(Num("select coalesce(ls_dhbz,0) from tzb_xssp where id2=?", {line}), 1);
  }
}
