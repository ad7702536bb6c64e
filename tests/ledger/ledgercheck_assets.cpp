// Asset cards against their records: the units a card counts as lent are what its lending
// records not yet returned lend, and its disposed units what its disposal records dispose of.
// Records are told by the card's number; records of a deleted card keep their number, so a
// card under a number such records still name counts units it never lent or disposed of.
#include "ledger/ledgercheck.h"

#include "base/datamodule.h"

#include <cmath>

void CheckAssetRecords(QStringList& issues, const LedgerCheckOptions& o) {
  TQuery q;
  OpenQuery(q, QStringLiteral(
                   "select c.zc_bh, sum(coalesce(c.zc_jcsl,0)), sum(coalesce(c.zc_bfsl,0)), "
                   "(select coalesce(sum(coalesce(j.jy_sl,0)),0) from tzb_gdzcjy j where j.zc_bh=c.zc_bh and "
                   "coalesce(j.jy_gh,'0')<>'1'), "
                   "(select coalesce(sum(coalesce(b.bf_sl,0)),0) from tzb_gdzcbf b where b.zc_bh=c.zc_bh) "
                   "from tzb_gdzc c group by c.zc_bh order by c.zc_bh"));
  for (const QVariantList& r : q.rows()) {
    const double lent = r[1].toDouble(), disposed = r[2].toDouble(), lentRecords = r[3].toDouble(),
                 disposedRecords = r[4].toDouble();
    if (std::fabs(lent - lentRecords) > o.tolerance || std::fabs(disposed - disposedRecords) > o.tolerance)
      issues << QStringLiteral("asset %1: lent %2 and disposed %3, its records lend %4 and dispose of %5")
                    .arg(r[0].toString())
                    .arg(lent)
                    .arg(disposed)
                    .arg(lentRecords)
                    .arg(disposedRecords);
  }
}
