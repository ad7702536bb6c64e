#pragma once
// The fixture the posting tests of the ledgers and the stock share: the first warehouse's
// session with stock allowed below zero, customer K1, supplier S1 and goods G1, and the writers
// these tests make their documents with.
#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/losspost.h"
#include "ledger/postfixture.h"
#include "ledger/postingutil.h"
#include "ledger/purchasepost.h"
#include "ledger/salespost.h"

#include <gtest/gtest.h>

// A head of the partner in the warehouse, its due and amount paid what the lines come to.
inline DocHead HeadOfLines(const QString& no, const QString& date, const QString& partner, const QList<DocLine>& lines,
                           const QString& warehouse) {
  DocHead h;
  h.no = no;
  h.date = date;
  h.partner = partner;
  h.warehouse = warehouse;
  double due = 0;
  for (const DocLine& l : lines) due += l.qty * l.price;
  h.due = h.paid = due;
  return h;
}
// An approved sale of the lines to K1 out of the warehouse, paid in full.
inline void ApproveSaleToK1(PostingDb& db, const QString& no, const QString& date, const QList<DocLine>& lines,
                            const QString& warehouse = QStringLiteral("100001")) {
  ApproveSalesDoc(db.saveSale(HeadOfLines(no, date, "K1", lines, warehouse), lines), "admin");
}
// An approved receipt of the lines from S1 into the warehouse, paid in full.
inline void ApproveReceiptFromS1(PostingDb& db, const QString& no, const QString& date, const QList<DocLine>& lines,
                                 const QString& warehouse = QStringLiteral("100001")) {
  ApprovePurchaseReceipt(db.saveReceipt(HeadOfLines(no, date, "S1", lines, warehouse), lines), "admin");
}

class TradeTest : public ::testing::Test {
protected:
  void SetUp() override {
    UseFirstWarehouse();
    db_.addCustomer("K1", "甲公司");
    db_.addSupplier("S1", "乙工厂");
    db_.addGoods("G1", "G1", 2);
  }
  static void UseFirstWarehouse() {
    Session().CurRoleSn = "100001";
    Session().AllowZeroStockOut = "1";
  }
  // A head of the kind's partner on the date, its due and amount paid the given amount.
  static DocHead head(const char* no, const char* date, const char* partner, double due) {
    DocHead h;
    h.no = no;
    h.date = date;
    h.partner = partner;
    h.due = h.paid = due;
    return h;
  }
  // A bare document header kept by the first warehouse's operator; returns its id.
  static qint64 header(const char* table, posting::Fields fields) {
    fields.append(std::make_pair("u_sn", QVariant("100001")));
    fields.append(std::make_pair("a_name", QVariant("admin")));
    return posting::InsertRow(table, fields);
  }
  // An approved receipt from S1 of qty of G1 at the price.
  void receipt(const char* no, const char* date, double qty, double price) {
    ApproveReceiptFromS1(db_, no, date, {{"G1", qty, price}});
  }
  // An approved loss of qty of G1 at 2 in the first warehouse.
  static void loss(const char* no, const char* date, double qty) {
    posting::InsertRow("tzb_bssp", {{"gl_djh", no}, {"g_sn", "G1"}, {"bs_sl", qty}, {"bs_dj", 2}, {"bs_zje", qty * 2},
                                    {"a_name", "admin"}});
    ApproveLossOverflow("BS", header("tzb_bsd", {{"gl_djh", no}, {"ck_sn", "100001"}, {"bs_bsrq", date}, {"bs_status", 0}}),
                        "admin");
  }
  PostingDb db_;
};
