#pragma once
// A fresh database with every table and a clean session: the administrator "admin" is
// logged in, amounts have two decimals.
#include <gtest/gtest.h>

#include "base/session.h"
#include "common/testdb.h"

class SessionDbTest : public ::testing::Test {
protected:
  SessionDbTest() {
    Session().clear();
    LoginAs(QStringLiteral("100001"), QStringLiteral("admin"), QStringLiteral("100001"));
    Session().MoneyDecimals = 2;
    Session().QtyDecimals = 2;
  }
  ~SessionDbTest() override { Session().clear(); }

  static void LoginAs(const QString& sn, const QString& name, const QString& role) {
    Session().CurOperatorSn = sn;
    Session().CurOperatorName = name;
    Session().CurRoleSn = role;
  }

  TestDb db;
};
