#include "ledger/approval.h"

#include "base/datamodule.h"
#include "base/numbering.h"
#include "base/session.h"
#include "ledger/dockinds.h"
#include "ledger/postingutil.h"
#include "ledger/schema.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"

namespace {
// A header's partner column, the table it names and the partner's caption.
struct PartnerSide {
  const char* column;
  const char* table;
  const char* caption;
};
// The partner columns the header table has: a customer, a supplier or both (in that order).
QList<PartnerSide> partnerSidesOf(const QString& headerTable) {
  static const PartnerSide kSides[] = {{"kh_sn", "tzb_khxx", "客户"}, {"ghs_sn", "tzb_ghsxx", "供货商"}};
  QList<PartnerSide> sides;
  const TableDesc* t = FindTableDesc(headerTable);
  if (!t) return sides;
  for (const PartnerSide& s : kSides)
    if (t->column(QLatin1String(s.column))) sides << s;
  return sides;
}
}  // namespace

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
  const QString L = QString::fromLatin1(k->lineTable);
  const QString LN = QString::fromLatin1(k->lineNumberCol);
  // The header is read once, with what its checks ask of the database beside it (inside the
  // approval's transaction): whether its warehouses, partner and handler exist, whether drafts
  // of its number need separating and which goods of its lines no longer exist. The refusals
  // follow in their order below. Column names are code constants of the kinds.
  QString extra;
  for (int i = 0; i < warehouseCols.size(); ++i)
    extra += QStringLiteral(", h.%1 as kit_wh%2, exists (select 1 from tzb_ckxx c where c.ck_sn=h.%1) as kit_whok%2")
                 .arg(warehouseCols[i])
                 .arg(i);
  if (!handlerCol.isEmpty())
    extra += QStringLiteral(", h.%1 as kit_handler, exists (select 1 from tzb_user u where u.u_sn=h.%1) as kit_handlerok")
                 .arg(handlerCol);
  const QList<PartnerSide> partners = partnerSidesOf(H);
  for (const PartnerSide& p : partners)
    extra += QStringLiteral(", coalesce(h.%1,'') as kit_%1, exists (select 1 from %2 x where x.%1=h.%1) as kit_%1ok")
                 .arg(QLatin1String(p.column), QLatin1String(p.table));
  const bool renumbers = kind.size() == 2 && k->draftsRenumbered;
  if (renumbers)
    extra += QStringLiteral(", (select count(*) from %1 c where c.%2=h.%2) as kit_headers, exists (select 1 from %3 l "
                            "where l.%4=h.%2 and l.a_name not in (select o.a_name from %1 o where o.%2=h.%2 and "
                            "o.a_name is not null)) as kit_stray")
                 .arg(H, N, L, LN);
  extra += QStringLiteral(", (select coalesce(l.g_sn,'') from %1 l where l.%2=h.%3 and not exists (select 1 from "
                          "tzb_goods g where g.g_sn=l.g_sn) order by l.id limit 1) as kit_unknown")
               .arg(L, LN, N);

  Transaction tx;
  TQuery h;
  OpenQuery(h,
            QStringLiteral("select h.") + N + QStringLiteral(" as num, coalesce(h.") + S + QStringLiteral(",0) as st, h.") +
                T + QStringLiteral(" as rq") + extra + QStringLiteral(" from ") + H + QStringLiteral(" h where h.id=?"),
            {headerId});
  if (h.eof()) throw AppError(QStringLiteral("单据不存在，可能已被删除！"));
  if (h.integer(QStringLiteral("st")) == 1) throw AppError(QStringLiteral("该单据已经审核！"));

  // Drafts of the number are separated only when another operator's header or lines share it:
  // the lines read with the header are then still the document's.
  const bool separate = renumbers && (h.integer(QStringLiteral("kit_headers")) > 1 || h.integer(QStringLiteral("kit_stray")) != 0);
  const QString number = separate ? RenumberConflictingDrafts(h.text(QStringLiteral("num")), kind, headerId, approver)
                                  : h.text(QStringLiteral("num"));
  posting::Checkpoint("renumbered");

  // What no form sends but a damaged or foreign caller can: refused before anything is posted.
  // The date's check also refuses a date the books have been settled up to (inside the write).
  posting::RequireDocumentDate(number, h.text(QStringLiteral("rq")));
  for (int i = 0; i < warehouseCols.size(); ++i)
    if (h.integer(QStringLiteral("kit_whok") + QString::number(i)) == 0)
      throw AppError(QStringLiteral("单据%1的仓库“%2”不存在，不能审核！")
                         .arg(number, h.text(QStringLiteral("kit_wh") + QString::number(i))));
  for (const PartnerSide& p : partners) {
    const QString col = QStringLiteral("kit_") + QLatin1String(p.column);
    const QString sn = h.text(col);
    if (!sn.isEmpty() && h.integer(col + QStringLiteral("ok")) == 0)
      throw AppError(QStringLiteral("单据%1的%2“%3”不存在，不能审核！").arg(number, QString::fromUtf8(p.caption), sn));
  }
  if (!handlerCol.isEmpty() && h.integer(QStringLiteral("kit_handlerok")) == 0)
    throw AppError(QStringLiteral("单据%1的经办人“%2”不存在，不能审核！").arg(number, h.text(QStringLiteral("kit_handler"))));
  const QVariant unknown =
      separate ? QueryValue(QStringLiteral("select coalesce(l.g_sn,'') from ") + L + QStringLiteral(" l where l.") + LN +
                                QStringLiteral("=? and not exists (select 1 from tzb_goods g where g.g_sn=l.g_sn) "
                                               "order by l.id limit 1"),
                            {number})
               : h.field(QStringLiteral("kit_unknown"));
  if (!unknown.isNull())
    throw AppError(QStringLiteral("单据%1中的商品“%2”不存在，不能审核！").arg(number, VariantText(unknown)));
  posting::RequireFiniteNumbers(H, QStringLiteral("id=?"), {headerId}, number);
  posting::RequireFiniteNumbers(L, LN + QStringLiteral("=?"), {number}, number);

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

namespace {

// The decimals the statement judges the quantities at, as SQL: a number, or (kTillOrQtyDecimals)
// the stock's when the number is a till receipt's and the quantity decimals else.
QString qtyDecimalsSql(int qtyDecimals) {
  if (qtyDecimals != kTillOrQtyDecimals)
    return QString::number(qtyDecimals < 0 ? int(Session().QtyDecimals) : qtyDecimals);
  return QStringLiteral("case when exists (select 1 from tzb_posxsd where gl_djh=?1 and coalesce(pos_note,'')<>'gd') "
                        "then %1 else %2 end")
      .arg(posting::StockQtyDecimals())
      .arg(int(Session().QtyDecimals));
}

// RequireLineFigures with the columns kept first (keptCols: the quantities and any base
// quantity beside them): one update and one read for the whole document.
void requireLineFigures(const QString& lineTable, const QString& numberCol, const QString& docNo,
                        const QStringList& keptCols, const QStringList& qtyCols,
                        const QList<QPair<QString, QString>>& priceCols, int qtyDecimals) {
  // A line written outside the program moves the stock by no digit the running stock drops.
  posting::KeepLineQuantities(lineTable, keptCols, docNo, posting::StockQtyDecimals(), numberCol);
  // Column names are code constants of the kinds' approval routines; the decimals a number.
  QStringList stored, anyAbove, negative, badPrice;
  for (const QString& c : qtyCols) {
    const QString q = QStringLiteral("qw_round(coalesce(l.") + c + QStringLiteral(",0),e.d)");
    stored << q;
    anyAbove << q + QStringLiteral(">0");
    negative << q + QStringLiteral("<0");
  }
  QStringList prices;
  for (const auto& p : priceCols) {
    badPrice << QStringLiteral("l.") + p.first + QStringLiteral(" is null or l.") + p.first + QStringLiteral("<0");
    prices << QStringLiteral("l.") + p.first;
  }
  const QString bad = QStringLiteral("not (") + anyAbove.join(QStringLiteral(" or ")) + QStringLiteral(") or ") +
                      (negative + badPrice).join(QStringLiteral(" or "));
  // Whether the document has lines at all, and its first line whose figures are refused.
  TCursor q(QStringLiteral("with e(has, d) as (select exists (select 1 from ") + lineTable + QStringLiteral(" where ") +
                numberCol + QStringLiteral("=?1), ") + qtyDecimalsSql(qtyDecimals) + QStringLiteral(") select e.has, l.g_sn, ") +
                (stored + prices).join(QStringLiteral(", ")) + QStringLiteral(" from e left join ") + lineTable +
                QStringLiteral(" l on l.") + numberCol + QStringLiteral("=?1 and l.g_sn<>?2 and (") + bad +
                QStringLiteral(") order by l.id limit 1"),
            {docNo, kPseudoGoodsSn});
  if (!q.next() || q.int64(0) == 0) throw AppError(QStringLiteral("单据%1中没有商品，不能审核！").arg(docNo));
  if (q.isNull(1)) return;
  const QString goods = q.text(1);
  bool qtyRight = false;
  for (int i = 0; i < qtyCols.size(); ++i) qtyRight = qtyRight || q.num(2 + i) > 0;
  for (int i = 0; i < qtyCols.size(); ++i) qtyRight = qtyRight && !(q.num(2 + i) < 0);
  if (!qtyRight) throw AppError(QStringLiteral("单据%1中商品“%2”的数量不能为0或负数，不能审核！").arg(docNo, goods));
  for (int i = 0; i < priceCols.size(); ++i) {
    const int col = 2 + int(qtyCols.size()) + i;
    if (q.isNull(col) || q.num(col) < 0)
      throw AppError(QStringLiteral("单据%1中商品“%2”的%3%4，不能审核！")
                         .arg(docNo, goods, priceCols[i].second,
                              q.isNull(col) ? QStringLiteral("不是有效的数值") : QStringLiteral("不能为负数")));
  }
}

}  // namespace

void RequireTradeLineFigures(const QString& lineTable, const QString& numberCol, const QString& docNo,
                             const QString& qtyCol, const QString& priceCol, int qtyDecimals) {
  // The base quantity moves the stock: kept at the decimals the running stock keeps (a till's
  // weighed line carries three), whoever wrote the line.
  const QString base = qtyCol.left(qtyCol.indexOf(QLatin1Char('_')) + 1) + QStringLiteral("zsl");
  requireLineFigures(lineTable, numberCol, docNo, {base, qtyCol}, {qtyCol}, {{priceCol, QStringLiteral("单价")}},
                     qtyDecimals);
}

int TradeLineQtyDecimals(const QString& docNo) {
  const bool till = !QueryValue(QStringLiteral("select 1 from tzb_posxsd where gl_djh=? and coalesce(pos_note,'')<>'gd' limit 1"),
                                {docNo})
                         .isNull();
  return till ? posting::StockQtyDecimals() : Session().QtyDecimals;
}

void RequireLineFigures(const QString& lineTable, const QString& numberCol, const QString& docNo,
                        const QStringList& qtyCols, const QList<QPair<QString, QString>>& priceCols,
                        int qtyDecimals) {
  requireLineFigures(lineTable, numberCol, docNo, qtyCols, qtyCols, priceCols, qtyDecimals);
}

QString MissingPartnerRefusal(const QString& type, const QString& sn, const QString& docNo) {
  const bool customer = type == QLatin1String("kh");
  const QString caption = customer ? QStringLiteral("客户") : QStringLiteral("供货商");
  const QString of = docNo.isEmpty() ? QString() : QStringLiteral("单据%1的").arg(docNo);
  if (sn.trimmed().isEmpty()) return docNo.isEmpty() ? QStringLiteral("请选择%1！").arg(caption) : of + caption + QStringLiteral("不能为空！");
  const QString sql = customer ? QStringLiteral("select 1 from tzb_khxx where kh_sn=? limit 1")
                               : QStringLiteral("select 1 from tzb_ghsxx where ghs_sn=? limit 1");
  if (QueryValue(sql, {sn}).isNull()) return of + QStringLiteral("%1“%2”不存在！").arg(caption, sn);
  return {};
}

QString UnknownPartnerRefusal(const QString& headerTable, qint64 headerId, const QString& number) {
  for (const PartnerSide& s : partnerSidesOf(headerTable)) {
    const QString col = QLatin1String(s.column);
    const QString sn = VariantText(
        QueryValue(QStringLiteral("select coalesce(%1,'') from %2 where id=?").arg(col, headerTable), {headerId}));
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

// Drafts of one number: every approval of a kind whose drafts several operators may share
// separates them before it posts.
QString RenumberConflictingDrafts(const QString& docNo, const QString& kind, qint64 keepHeaderId,
                                  const QString& approver) {
  const DocKind* k = FindDocKind(kind);
  if (!k || kind.size() != 2 || !k->draftsRenumbered) return docNo;
  const QString H = QString::fromLatin1(k->headerTable);
  const QString N = QString::fromLatin1(k->headerNumberCol);
  const QString S = QString::fromLatin1(k->statusCol);
  const QString T = QString::fromLatin1(k->dateCol);
  const QString L = QString::fromLatin1(k->lineTable);
  const QString LN = QString::fromLatin1(k->lineNumberCol);

  Transaction tx;
  // Operators with draft lines under the number but no header of it.
  auto headerlessOperators = [&] {
    TQuery q;
    OpenQuery(q,
              QStringLiteral("select distinct a_name from ") + L + QStringLiteral(" where ") + LN +
                  QStringLiteral("=? and a_name not in (select a_name from ") + H + QStringLiteral(" where ") + N +
                  QStringLiteral("=? and a_name is not null) order by a_name"),
              {docNo, docNo});
    QStringList ops;
    for (; !q.eof(); q.next()) ops << q.text(QStringLiteral("a_name"));
    return ops;
  };
  const bool strayLines = keepHeaderId > 0 && !headerlessOperators().isEmpty();
  if (!strayLines &&
      QueryNumber(QStringLiteral("select count(*) from ") + H + QStringLiteral(" where ") + N + QStringLiteral("=?"),
                  {docNo}) <= 1) {
    tx.commit();
    return docNo;
  }

  // A new number of the kind for a date that neither the lines nor the headers carry yet.
  auto freshNumber = [&](const QString& date) {
    const QString d10 = posting::Date10(date);
    QString a = NextDocNo(L, LN, kind, d10);
    const QString b = NextDocNo(H, N, kind, d10);
    return b > a ? b : a;
  };
  // Moves one operator's pending header (the given id) and all of the operator's lines to a
  // new number and deletes the operator's other pending headers of the old number.
  auto moveGroup = [&](const QString& op, qint64 headerId, const QString& date) {
    const QString fresh = freshNumber(date);
    ExecSql(QStringLiteral("update ") + H + QStringLiteral(" set ") + N + QStringLiteral("=? where id=?"), {fresh, headerId});
    ExecSql(QStringLiteral("update ") + L + QStringLiteral(" set ") + LN + QStringLiteral("=? where ") + LN +
                QStringLiteral("=? and a_name=?"),
            {fresh, docNo, op});
    ExecSql(QStringLiteral("delete from ") + H + QStringLiteral(" where ") + N + QStringLiteral("=? and a_name=? and coalesce(") +
                S + QStringLiteral(",0)=0"),
            {docNo, op});
    return fresh;
  };

  TQuery approved;
  OpenQuery(approved,
            QStringLiteral("select id, a_name from ") + H + QStringLiteral(" where ") + N + QStringLiteral("=? and ") + S +
                QStringLiteral("=1 order by id desc limit 1"),
            {docNo});
  const bool hasApproved = !approved.eof();
  const QString approvedOp = approved.text(QStringLiteral("a_name"));

  QString keeperOp;
  QString result = docNo;
  if (keepHeaderId > 0) {
    TQuery me;
    OpenQuery(me, QStringLiteral("select a_name, ") + T + QStringLiteral(" as rq from ") + H + QStringLiteral(" where id=? and ") + N +
                      QStringLiteral("=?"),
              {keepHeaderId, docNo});
    if (me.eof()) throw AppError(QStringLiteral("单据不存在，可能已被删除！"));
    const QString myOp = me.text(QStringLiteral("a_name"));
    if (hasApproved) {
      // The number belongs to a document approved already. The same operator's pending header
      // under it is a stray copy of that document, whose lines were posted with it.
      if (approvedOp.compare(myOp, Qt::CaseInsensitive) == 0)
        throw AppError(QStringLiteral("单据%1已经审核，不能重复审核！").arg(docNo));
      keeperOp = approvedOp;
      result = moveGroup(myOp, keepHeaderId, me.text(QStringLiteral("rq")));
    } else {
      keeperOp = myOp;
      ExecSql(QStringLiteral("delete from ") + H + QStringLiteral(" where ") + N + QStringLiteral("=? and a_name=? and coalesce(") +
                  S + QStringLiteral(",0)=0 and id<>?"),
              {docNo, myOp, keepHeaderId});
    }
  } else if (hasApproved) {
    keeperOp = approvedOp;
  }
  if (!keeperOp.isEmpty())
    ExecSql(QStringLiteral("delete from ") + H + QStringLiteral(" where ") + N + QStringLiteral("=? and a_name=? and coalesce(") + S +
                QStringLiteral(",0)=0") + (keepHeaderId > 0 ? QStringLiteral(" and id<>?") : QString()),
            keepHeaderId > 0 ? QVariantList{docNo, keeperOp, keepHeaderId} : QVariantList{docNo, keeperOp});

  // Every remaining pending group of another operator moves to a number of its own.
  TQuery groups;
  OpenQuery(groups,
            QStringLiteral("select a_name, min(id) as first_id from ") + H + QStringLiteral(" where ") + N +
                QStringLiteral("=? and coalesce(") + S + QStringLiteral(",0)=0 group by a_name order by a_name"),
            {docNo});
  bool first = true;
  for (; !groups.eof(); groups.next()) {
    const QString op = groups.text(QStringLiteral("a_name"));
    const bool keeps = keeperOp.isEmpty() ? first : op.compare(keeperOp, Qt::CaseInsensitive) == 0;
    first = false;
    if (keeps) continue;
    const qint64 id = groups.field(QStringLiteral("first_id")).toLongLong();
    if (id == keepHeaderId) continue;  // moved above already
    const QString date = QueryScalar(QStringLiteral("select ") + T + QStringLiteral(" from ") + H + QStringLiteral(" where id=?"), {id});
    moveGroup(op, id, date);
  }
  // Another operator's draft begun under the number of the document being approved keeps its
  // lines, under a number of its own (dated as the document), out of this posting.
  if (keepHeaderId > 0 && result == docNo) {
    const QString date =
        QueryScalar(QStringLiteral("select ") + T + QStringLiteral(" from ") + H + QStringLiteral(" where id=?"), {keepHeaderId});
    for (const QString& op : headerlessOperators()) {
      if (op.compare(keeperOp, Qt::CaseInsensitive) == 0 || op.compare(approver, Qt::CaseInsensitive) == 0) continue;
      ExecSql(QStringLiteral("update ") + L + QStringLiteral(" set ") + LN + QStringLiteral("=? where ") + LN +
                  QStringLiteral("=? and a_name=?"),
              {freshNumber(date), docNo, op});
    }
  }
  tx.commit();
  return result;
}
