#include "ledger/approval.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "ledger/dockinds.h"
#include "ledger/postingutil.h"
#include "ledger/schema.h"
#include "ledger/salespost.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"

QString ApproveDocument(const QString& kind, qint64 headerId, const QString& approver, bool checkStock,
                        const std::function<void(const QString&)>& post, const QStringList& warehouseCols,
                        const QString& handlerCol) {
  const DocKind* k = FindDocKind(kind);
  if (!k || !*k->statusCol) throw AppError(QStringLiteral("未知的单据类型：%1").arg(kind));
  const QString H = QString::fromLatin1(k->headerTable);
  const QString N = QString::fromLatin1(k->headerNumberCol);
  const QString S = QString::fromLatin1(k->statusCol);
  const QString T = QString::fromLatin1(k->dateCol);

  if (warehouseCols.isEmpty()) throw AppError(QStringLiteral("单据类型%1没有仓库栏目！").arg(kind));
  // The warehouse columns are code constants of the kinds' approval routines.
  QString whSelect;
  for (int i = 0; i < warehouseCols.size(); ++i)
    whSelect += QStringLiteral(", ") + warehouseCols[i] + QStringLiteral(" as kit_wh") + QString::number(i);
  if (!handlerCol.isEmpty()) whSelect += QStringLiteral(", ") + handlerCol + QStringLiteral(" as kit_handler");

  Transaction tx;
  TQuery h;
  OpenQuery(h,
            QStringLiteral("select ") + N + QStringLiteral(" as num, coalesce(") + S + QStringLiteral(",0) as st, ") + T +
                QStringLiteral(" as rq") + whSelect + QStringLiteral(" from ") + H + QStringLiteral(" where id=?"),
            {headerId});
  if (h.eof()) throw AppError(QStringLiteral("单据不存在，可能已被删除！"));
  if (h.integer(QStringLiteral("st")) == 1) throw AppError(QStringLiteral("该单据已经审核！"));

  const QString number = RenumberConflictingDrafts(h.text(QStringLiteral("num")), kind, headerId, approver);
  posting::Checkpoint("renumbered");

  // What no form sends but a damaged or foreign caller can: refused before anything is posted.
  posting::RequireDocumentDate(number, h.text(QStringLiteral("rq")));
  for (int i = 0; i < warehouseCols.size(); ++i) {
    const QString warehouse = h.text(QStringLiteral("kit_wh") + QString::number(i));
    if (QueryValue(QStringLiteral("select 1 from tzb_ckxx where ck_sn=? limit 1"), {warehouse}).isNull())
      throw AppError(QStringLiteral("单据%1的仓库“%2”不存在，不能审核！").arg(number, warehouse));
  }
  RequireKnownPartner(H, headerId, number);
  if (!handlerCol.isEmpty()) {
    const QString handler = h.text(QStringLiteral("kit_handler"));
    if (QueryValue(QStringLiteral("select 1 from tzb_user where u_sn=? limit 1"), {handler}).isNull())
      throw AppError(QStringLiteral("单据%1的经办人“%2”不存在，不能审核！").arg(number, handler));
  }
  const QString L = QString::fromLatin1(k->lineTable);
  const QString LN = QString::fromLatin1(k->lineNumberCol);
  const QVariant unknown = QueryValue(QStringLiteral("select coalesce(l.g_sn,'') from ") + L + QStringLiteral(" l where l.") + LN +
                                         QStringLiteral("=? and not exists (select 1 from tzb_goods g where g.g_sn=l.g_sn) "
                                                        "order by l.id limit 1"),
                                     {number});
  if (!unknown.isNull())
    throw AppError(QStringLiteral("单据%1中的商品“%2”不存在，不能审核！").arg(number, VariantText(unknown)));
  posting::RequireFiniteNumbers(H, QStringLiteral("id=?"), {headerId}, number);
  posting::RequireFiniteNumbers(L, LN + QStringLiteral("=?"), {number}, number);

  const QString can = CanCheckDoc(number, h.text(QStringLiteral("rq")));
  if (can != QLatin1String("ok")) throw AppError(can);
  // With AllowZeroStockOut on, the form has asked the operator before approving.
  if (checkStock && !IsTrueText(Session().AllowZeroStockOut)) {
    const QString shortage = CheckDocStock(number, h.text(QStringLiteral("kit_wh0")), kind);
    if (!shortage.isEmpty()) throw AppError(shortage);
  }

  ExecSql(QStringLiteral("update ") + H + QStringLiteral(" set ") + S + QStringLiteral("=1, ") +
              QString::fromLatin1(k->checkerCol) + QStringLiteral("=?, ") + QString::fromLatin1(k->checkDateCol) +
              QStringLiteral("=? where id=?"),
          {approver, posting::TodayText(), headerId});
  ExecSql(QStringLiteral("delete from ") + H + QStringLiteral(" where ") + N + QStringLiteral("=? and coalesce(") + S +
              QStringLiteral(",0)=0 and id<>?"),
          {number, headerId});
  posting::Checkpoint("approved");

  post(number);
  posting::Checkpoint("posted");
  tx.commit();
  return number;
}

QString UnknownPartnerRefusal(const QString& headerTable, qint64 headerId, const QString& number) {
  const TableDesc* t = FindTableDesc(headerTable);
  if (!t) return {};
  struct Side {
    const char* column;
    const char* table;
    const char* caption;
  };
  static const Side kSides[] = {{"kh_sn", "tzb_khxx", "客户"}, {"ghs_sn", "tzb_ghsxx", "供货商"}};
  for (const Side& s : kSides) {
    const QString col = QLatin1String(s.column);
    if (!t->column(col)) continue;
    const QString sn =
        VariantText(QueryValue(QStringLiteral("select coalesce(%1,'') from %2 where id=?").arg(col, t->name), {headerId}));
    if (sn.isEmpty()) continue;
    if (QueryValue(QStringLiteral("select 1 from %1 where %2=? limit 1").arg(QLatin1String(s.table), col), {sn}).isNull())
      return QStringLiteral("单据%1的%2“%3”不存在，不能审核！").arg(number, QString::fromUtf8(s.caption), sn);
  }
  return {};
}

void RequireKnownPartner(const QString& headerTable, qint64 headerId, const QString& number) {
  const QString refusal = UnknownPartnerRefusal(headerTable, headerId, number);
  if (!refusal.isEmpty()) throw AppError(refusal);
}
