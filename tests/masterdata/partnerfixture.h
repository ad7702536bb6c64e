#pragma once
// A fresh database with the session of an administrator, for the partner, warehouse and
// staff tests.
#include "base/datamodule.h"
#include "base/session.h"
#include "common/testdb.h"
#include "ledger/postingutil.h"

class PartnerDb : public TestDb {
public:
  PartnerDb() {
    TSessionState& s = Session();
    s.clear();
    s.CurOperatorName = QStringLiteral("admin");
    s.CurOperatorSn = QStringLiteral("100001");
    s.CurRoleSn = QStringLiteral("100001");
    s.MoneyDecimals = 2;
    s.QtyDecimals = 2;
    s.TotalsDecimals = QStringLiteral("2");
    s.FontSize = 9;
  }
  ~PartnerDb() { Session().clear(); }

  // A stock-ledger row and a cash-journal row that name a partner, a clerk and a warehouse.
  static void ledgerRows(const QString& docNo, const QString& partnerSn, const QString& partnerName,
                         const QString& clerk, const QString& whSn, const QString& whName) {
    posting::InsertRow("tzb_goodslist", {{"gl_flag", QStringLiteral("xs")},
                                         {"gl_djh", docNo},
                                         {"ghs_sn", partnerSn},
                                         {"ghs_name", partnerName},
                                         {"u_name", clerk},
                                         {"ck_sn", whSn},
                                         {"ck_name", whName}});
    posting::InsertRow("tzb_xjyh", {{"gl_djh", docNo},
                                    {"ghs_sn", partnerSn},
                                    {"ghs_name", partnerName},
                                    {"u_name", clerk},
                                    {"ck_name", whName}});
  }
};

inline QString Scalar(const QString& sql, const QVariantList& p = {}) { return QueryScalar(sql, p); }
