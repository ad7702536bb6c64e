// Times the document tracking of one manufacturing number over a year of documents: 20,000
// approved sales documents with 100,000 lines, a processing order line, a receipt line, an
// outsourcing order and its receipt per document, and a goods issue line per sales line.
// Target: the tracking rows of one number read in under 500 ms.
//
//   bench_tracking
#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/session.h"
#include "ledger/schema.h"
#include "production/djgzlogic.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The tracked number MO1234 must stay below this count, since the manufacturing numbers run from
// MO0 to MO19999.
constexpr int kDocsTr = 20000;
constexpr int kLinesTr = 5;

// Rows are linked by arithmetic on the counter i alone: header i and its order, receipt and
// outsourcing rows share the suffix 10000000+i, so changing one formula means changing its
// counterparts in the other inserts.
void SeedTracking() {
  Transaction tx;
  // Yields i from 0 to count-1. Its placeholder comes first in every statement built on it, so the
  // row count must lead each parameter list.
  const QString n = QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) ");
  // Integer division spreads the documents evenly over 2025: i = 0 gives January 1, i = 1234 gives
  // 1234*365/20000 = 22 days later, January 23, and i = 19999 gives 364, December 31.
  const QString day = QStringLiteral("date('2025-01-01', '+'||(i*365/%1)||' days')").arg(kDocsTr);
  ExecSql(n + QStringLiteral("insert into tzb_goods (g_sn, g_name, dw_name, g_jy) select 'G'||i, '商品'||i, '个', 0 from n"),
          {100});
  ExecSql(n + QStringLiteral("insert into tzb_lsxsd (gl_djh, ls_fdmc, ls_status, ls_xsrq, kh_sn, ck_sn, u_sn) select "
                             "'XS'||(10000000+i), 'MO'||i, 1, ") + day + QStringLiteral(", '100001', '100001', '100001' from n"),
          {kDocsTr});
  ExecSql(n + QStringLiteral("insert into tzb_lsxssp (gl_djh, g_sn, ls_sl, id2) select 'XS'||(10000000+i/?), 'G'||(i%100), "
                             "2, i+1 from n"),
          {kDocsTr * kLinesTr, kLinesTr});
  ExecSql(n + QStringLiteral("insert into tzb_scjgd (gl_djh, jg_scrq, jg_status, ck_sn, de_sn, u_sn) select 'JG'||(10000000+i), ") +
              day + QStringLiteral(", 1, '100001', '100001', '100001' from n"),
          {kDocsTr});
  ExecSql(n + QStringLiteral("insert into tzb_scjgdlb (gl_djh, g_sn, jg_sl, jg_zzdh, pl_flag) select 'JG'||(10000000+i), "
                             "'G'||(i%100), 2, 'MO'||i, '1' from n"),
          {kDocsTr});
  ExecSql(n + QStringLiteral("insert into tzb_jgrkd (gl_djh, sc_rq, sc_status, ck_sn) select 'JR'||(10000000+i), ") + day +
              QStringLiteral(", 1, '100001' from n"),
          {kDocsTr});
  // The receipt row carries no manufacturing number; it leads back to MO1234 only through gl_djh2,
  // here JG10001234.
  ExecSql(n + QStringLiteral("insert into tzb_jgrksp (gl_djh, gl_djh2, g_sn, sc_sl) select 'JR'||(10000000+i), "
                             "'JG'||(10000000+i), 'G'||(i%100), 2 from n"),
          {kDocsTr});
  ExecSql(n + QStringLiteral("insert into tzb_wfjgd (gl_djh, g_sn, wf_sl, wf_zzdh, wf_status, wf_fdrq, de_sn) select "
                             "'WF'||(10000000+i), 'G'||(i%100), 1, 'MO'||i, 1, ") + day + QStringLiteral(", '100001' from n"),
          {kDocsTr});
  ExecSql(n + QStringLiteral("insert into tzb_wfshd (gl_djh, gl_djh2, g_sn, ws_sl, ws_status, ws_shrq, ck_sn) select "
                             "'WS'||(10000000+i), 'WF'||(10000000+i), 'G'||(i%100), 1, 1, ") + day +
              QStringLiteral(", '100001' from n"),
          {kDocsTr});
  ExecSql(n + QStringLiteral("insert into tzb_ckd (gl_djh, ck_rq, ck_status, kh_sn, ck_sn) select 'CK'||(10000000+i), ") + day +
              QStringLiteral(", 1, '100001', '100001' from n"),
          {kDocsTr});
  // Uses the same i as the sales lines, so id2 and gl_djh2 match exactly one of them. The divisor
  // is bound twice, once for each document number.
  ExecSql(n + QStringLiteral("insert into tzb_cksp (gl_djh, g_sn, ck_sl, id2, gl_djh2) select 'CK'||(10000000+i/?), "
                             "'G'||(i%100), 2, i+1, 'XS'||(10000000+i/?) from n"),
          {kDocsTr * kLinesTr, kLinesTr, kLinesTr});
  tx.commit();
  // Has to follow the commit, as SQLite cannot checkpoint inside an open write transaction. It
  // empties the write-ahead log into the database file, so the timed reads need not search it.
  QueryScalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  TSessionState& s = Session();
  s.CurOperatorName = QStringLiteral("admin");
  s.CurRoleSn = QStringLiteral("100001");
  // Declared before dm and so destroyed after it: the folder is removed once the data module is
  // gone.
  QTemporaryDir dir;
  SetProgramDir(dir.path());
  TF_DataModule dm;
  CreateAllTables();
  QElapsedTimer seed;
  seed.start();
  SeedTracking();
  std::printf("seeded %d sales documents, %d lines in %.1f s\n", kDocsTr, kDocsTr * kLinesTr, seed.elapsed() / 1000.0);
  std::vector<double> ms;
  int rows = 0;
  for (int r = 0; r < 7; ++r) {
    QElapsedTimer t;
    // The measured span includes building the statement as well as running it and fetching its
    // rows.
    t.start();
    // The range covers every seeded day, so the dates exclude nothing and the number alone has to
    // narrow the result.
    const TTrackSql st = TrackingSql({QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31"), QStringLiteral("MO1234")});
    TQuery q;
    OpenQuery(q, st.sql, st.params);
    rows = static_cast<int>(q.rows().size());
    ms.push_back(t.nsecsElapsed() / 1e6);
  }
  // The median is read by position, index 7/2 = 3, and the worst from the end, so both need
  // ascending order.
  std::sort(ms.begin(), ms.end());
  std::printf("tracking one number over the year: %d rows, %.1f ms median, %.1f ms worst (target 500 ms)\n", rows,
              ms[ms.size() / 2], ms.back());
  return 0;
}
