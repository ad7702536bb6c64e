#include "ledger/returnlimit.h"

#include "base/datamodule.h"
#include "ledger/dockinds.h"

QString ReceiptNotApprovedForReturn(const QString& returnNo) {
  // A receipt cancelled (or deleted) since the return copied it brought nothing in: the return
  // would send back goods the books never held of it, and under FIFO consume layers it no
  // longer has.
  return QueryScalar(QStringLiteral("select l.gl_djh2 from tzb_thsp l where l.gl_djh=? and coalesce(l.gl_djh2,'')<>'' and "
                                    "l.g_sn<>? and not exists (select 1 from tzb_jhd h where h.j_sn=l.gl_djh2 and "
                                    "h.j_status=1) order by l.id limit 1"),
                     {returnNo, kPseudoGoodsSn});
}
