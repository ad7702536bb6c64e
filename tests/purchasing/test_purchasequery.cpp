// The purchase query: receipts and returns together under each filter, and cancelling the
// approvals of every listed document.
#include "purchasefixture.h"

#include "platform/datagrid.h"
#include "platform/widgets.h"
#include "platform/modal.h"
#include "purchasing/jthcx.h"
#include "purchasing/jthcxsearch.h"
#include "purchasing/purchasequery.h"
#include "purchasing/purchasereturn.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

class PurchaseQuery : public ::testing::Test {
protected:
  PurchaseDb db;
  QString paidReceipt, owingReceipt, ret;
  void SetUp() override {
    Session().CanSeeCostPrice = true;
    Session().AllowZeroStockOut = "0";
    Session().PurchasePaidDefault = "0";
    paidReceipt = receipt(20, 20);
    owingReceipt = receipt(30, 10);
    QString n = AddPurchaseReturnLines(EntryDocNo(PurchaseReturnDocSpec(), PurchaseDb::date()), PurchaseDb::date(),
                                       {{"G1", 1, 5}});
    const TPurchaseReturnInput in = PurchaseDb::returnInput(n);
    DialogScript d;
    d.answer(MsgResult::Yes);
    ret = SavePurchaseReturn(in).number;
    EXPECT_EQ(ApprovePurchaseReturnNumber(ret), ApproveOutcome::Approved);
  }
  static QString receipt(double due, double paid) {
    QString n = AddPurchaseLines(EntryDocNo(PurchaseDocSpec(), PurchaseDb::date()), PurchaseDb::date(),
                                 {{"G1", {}, 1, 2, due / 2}});
    TPurchaseHeaderInput in = PurchaseDb::input(n);
    in.paid = paid;
    n = PurchaseDb::save(in).number;
    DialogScript d;
    EXPECT_EQ(ApprovePurchaseNumber(n), ApproveOutcome::Approved);
    return n;
  }
  static QStringList numbers(const QString& sql, const QVariantList& extra, const QString& field) {
    TQuery q;
    QVariantList p{QStringLiteral("2025-01-01"), QDate::currentDate().toString("yyyy-MM-dd") + " 23:59:59"};
    OpenQuery(q, sql, p << extra);
    QStringList out;
    for (; !q.eof(); q.next()) out << q.text(field);
    out.sort();
    return out;
  }
};

TEST_F(PurchaseQuery, UnionListsBothKindsUnderEachFilter) {
  const struct {
    const char* kind;
    QStringList docs;
  } cases[] = {{"", {paidReceipt, owingReceipt, ret}},
               {"cj", {paidReceipt, owingReceipt}},
               {"ct", {ret}},
               {"qk", {owingReceipt}}};  // returns (negative) never owe
  for (const auto& c : cases) {
    TPurchaseQueryFilter f;
    f.kind = c.kind;
    const TDocQuerySpec spec = PurchaseQuerySpec(f);
    QStringList want = c.docs;
    want.sort();
    EXPECT_EQ(numbers(spec.documentsSql, spec.extraParams, "djh"), want) << c.kind;
    // The ledger views follow the kind; an unpaid-rest filter matches no ledger row.
    const int ledgerRows = numbers(spec.detailsSql, spec.extraParams, "gl_djh").size();
    EXPECT_EQ(ledgerRows, QString(c.kind) == "qk" ? 0 : int(c.docs.size())) << c.kind;
  }
  TPurchaseQueryFilter other;
  other.warehouseSn = "100009";
  const TDocQuerySpec spec = PurchaseQuerySpec(other);
  EXPECT_TRUE(numbers(spec.documentsSql, spec.extraParams, "djh").isEmpty());
  EXPECT_TRUE(numbers(spec.summarySql, spec.extraParams, "g_sn").isEmpty());
  // Returns are listed with their negative amounts as stored.
  TPurchaseQueryFilter returns;
  returns.kind = "ct";
  const TDocQuerySpec r = PurchaseQuerySpec(returns);
  TQuery q;
  OpenQuery(q, r.documentsSql,
            QVariantList{"2025-01-01", QDate::currentDate().toString("yyyy-MM-dd") + " 23:59:59"} << r.extraParams);
  ASSERT_FALSE(q.eof());
  EXPECT_DOUBLE_EQ(q.num("yfje"), -5);
  EXPECT_EQ(q.text("gtype"), "采购退货");
}

TEST_F(PurchaseQuery, CancelAllCountsAndKeepsAReceiptWithStockIn) {
  ExecSql("insert into tzb_rksp (j_sn, g_sn) values (?, 'G1')", {owingReceipt});
  TF_Jthcx f;
  f.filter() = {};
  f.show();
  f.query->setRange(QDate(2025, 1, 1), QDate::currentDate());
  f.btnSearch2Click();
  ASSERT_EQ(f.query->gridDocuments->rowCount(), 3);
  EXPECT_GT(f.cxGrid3View->rowCount(), 0);  // the lines of the first document
  const QString dir = QCoreApplication::applicationDirPath() + "/../screens";
  QDir().mkpath(dir);
  QCoreApplication::processEvents();
  ASSERT_TRUE(f.grab().save(dir + "/jthcx.png"));
  DialogScript d;
  d.answer(MsgResult::Yes);  // the question of the batch
  d.answer(MsgResult::Yes);
  d.answer(MsgResult::Yes);
  d.answer(MsgResult::Yes);
  f.btn_UnChkAllClick();
  EXPECT_EQ(d.lastText(), CancelAllReport({3, 2}));
  EXPECT_EQ(Text("select j_status from tzb_jhd where j_sn=?", {owingReceipt}), "1");
  EXPECT_EQ(Text("select j_status from tzb_jhd where j_sn=?", {paidReceipt}), "0");
  EXPECT_EQ(Text("select th_status from tzb_thd where gl_djh=?", {ret}), "0");
  EXPECT_EQ(f.query->gridDocuments->rowCount(), 1);
  f.hide();
}

TEST_F(PurchaseQuery, AdvancedWarehouseHoldsAfterReopeningAndEscKeepsTheFilters) {
  db.addWarehouse("100002", "二号仓");
  {
    TF_Jthcx f;
    f.filter() = {};
    f.show();
    ScopedModalRunner run([](QDialog* d) {
      auto* s = dynamic_cast<TF_Cgth_Zdth_Search*>(d);
      if (!s) return 0;
      s->tdate1->setDate(QDate(2025, 1, 1));
      s->comCk->setCurrentIndex(s->comCk->findText("二号仓"));
      s->btnSearchClick();
      return int(s->result());
    });
    f.btn_SearchClick();
    EXPECT_EQ(f.query->gridDocuments->rowCount(), 0);
    f.hide();
  }
  TF_Jthcx again;
  again.show();
  again.query->setRange(QDate(2025, 1, 1), QDate::currentDate());
  again.btnSearch2Click();
  EXPECT_EQ(again.query->gridDocuments->rowCount(), 0);  // still the second warehouse
  {
    ScopedModalRunner run([](QDialog*) { return int(QDialog::Rejected); });
    again.btn_SearchClick();
  }
  EXPECT_EQ(again.filter().warehouseSn, "100002");
  {
    ScopedModalRunner run([](QDialog* d) {
      auto* s = dynamic_cast<TF_Cgth_Zdth_Search*>(d);
      if (s) s->btnSearchClick();  // every warehouse
      return s ? int(s->result()) : 0;
    });
    again.btn_SearchClick();
  }
  again.query->setRange(QDate(2025, 1, 1), QDate::currentDate());
  again.btnSearch2Click();
  EXPECT_EQ(again.query->gridDocuments->rowCount(), 3);
  again.filter() = {};
  again.hide();
}

}  // namespace

#include "platform/report.h"
#include "print/printdoc.h"
#include "purchasing/purchaseprint.h"

#include <QFile>
#include <QFileInfo>

namespace {

// "连续打印" works on the document table only; there every listed receipt and return is
// printed in its own template after one question, and No prints nothing.
TEST_F(PurchaseQuery, ContinuousPrintPrintsEveryListedDocumentInItsTemplate) {
  const QString target = QFileInfo(ReportTemplatePath("cgth")).absolutePath();
  QDir().mkpath(target);
  for (const QString& f : PurchaseTemplateSource().entryList({"cgjh*.qrt", "cgth*.qrt"}, QDir::Files))
    QFile::copy(PurchaseTemplateSource().filePath(f), target + '/' + f);
  TF_Jthcx f;
  f.filter() = {};
  f.show();
  f.query->setRange(QDate(2025, 1, 1), QDate::currentDate());
  f.btnSearch2Click();
  ASSERT_EQ(f.query->gridDocuments->rowCount(), 3);
  QStringList printed;
  SetReportPrinter([&](TReport& r) {
    printed << QFileInfo(r.fileName()).baseName() + (F_DataModule->Q_GoodsPrin.recordCount() > 0 ? ":lines" : ":none");
  });
  f.query->views->setCurrentIndex(1);
  {
    DialogScript d;
    f.btn_LxdyClick();
    EXPECT_EQ(d.lastText(), "连续打印只能在“单据表”进行。");
    ASSERT_EQ(d.shown().size(), 1u);
    EXPECT_EQ(d.shown().front().caption, "系统提示");
  }
  f.query->views->setCurrentIndex(0);
  {
    DialogScript d;
    d.answer(MsgResult::No);
    f.btn_LxdyClick();
  }
  EXPECT_TRUE(printed.isEmpty());
  {
    DialogScript d;
    d.answer(MsgResult::Yes);
    f.btn_LxdyClick();
    EXPECT_EQ(d.texts().size(), 1);  // the one question, no format choice and no error
  }
  SetReportPrinter({});
  // In list order, each with its lines: receipts in the receipt template, the return in
  // the return template.
  QStringList want;
  const TDataGrid* g = f.query->gridDocuments;
  for (int r = 0; r < g->rowCount(); ++r) {
    const bool receipt = g->value(r, "djh").toString().startsWith("CJ");
    want << QFileInfo(receipt ? PurchaseTemplateName() : PurchaseReturnTemplateName()).baseName() + ":lines";
  }
  EXPECT_EQ(printed, want);
  f.hide();
}

}  // namespace
