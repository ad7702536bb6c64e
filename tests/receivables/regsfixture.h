#pragma once
// A posting database with two customers, a supplier and a writer of registrations as the
// entry dialog saves them.
#include "ledger/postfixture.h"
#include "receivables/regslogic.h"

#include <gtest/gtest.h>

class RegsDb : public ::testing::Test {
protected:
  RegsDb() {
    db.addCustomer(QStringLiteral("C1"), QStringLiteral("张三商行"));
    db.addCustomer(QStringLiteral("C2"), QStringLiteral("李四超市"));
    db.addSupplier(QStringLiteral("S1"), QStringLiteral("王五批发"));
  }
  ~RegsDb() override { Session().clear(); }

  static TRegInput input(const char* kind, const char* date, double amount) {
    TRegInput in;
    const bool customer = kind[0] == 'Y' ? kind[1] == 'S' : kind[0] == 'S';
    in.partnerSn = customer ? QStringLiteral("C1") : QStringLiteral("S1");
    in.date = QString::fromLatin1(date);
    in.amount = amount;
    in.clerkSn = QStringLiteral("100001");
    in.account = QStringLiteral("现金");
    return in;
  }
  // Saves a new registration of the kind and returns its number.
  QString add(const char* kind, const char* partner, const char* date, double amount, double roundOff = 0,
              const QString& note = {}) {
    TRegInput in = input(kind, date, amount);
    in.partnerSn = QString::fromLatin1(partner);
    in.roundOff = roundOff;
    in.note = note;
    QString error;
    const QString no = SaveRegistration(RegKind(QString::fromLatin1(kind)), in, &error);
    EXPECT_FALSE(no.isEmpty()) << error.toStdString();
    return no;
  }

  PostingDb db;
};
