#pragma once
// A posting database with two customers, a supplier and a writer of registrations as the
// entry dialog saves them.
#include "ledger/postfixture.h"
#include "platform/report.h"
#include "print/printdoc.h"
#include "receivables/regslogic.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

class RegsDb : public ::testing::Test {
protected:
  RegsDb() {
    Session().CurRoleSn = QStringLiteral("100001");  // the windows' writes are the administrator's here
    db.addCustomer(QStringLiteral("C1"), QStringLiteral("张三商行"));
    db.addCustomer(QStringLiteral("C2"), QStringLiteral("李四超市"));
    db.addSupplier(QStringLiteral("S1"), QStringLiteral("王五批发"));
    // The pickers list customers of a known type only.
    ExecSql(QStringLiteral("update tzb_khxx set kt_sn='1000' where kh_sn in ('C1','C2')"));
  }
  // Copies report templates of the build into the test's program folder.
  void useTemplates(const QStringList& names) {
    QDir().mkpath(db.dir().file(QStringLiteral("report")));
    for (const QString& n : names)
      ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/report/") + n + QStringLiteral(".qrt"),
                              db.dir().file(QStringLiteral("report/") + n + QStringLiteral(".qrt"))))
          << n.toStdString();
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

  // The texts of every page of the report that the call previews.
  static QStringList printedTexts(const std::function<void()>& print) {
    QStringList printed;
    SetReportViewer([&](TReport& r) {
      for (const TPreparedPage& p : r.pages())
        for (const TPreparedItem& i : p.items) printed << i.text;
    });
    print();
    SetReportViewer({});
    return printed;
  }

  PostingDb db;
};
