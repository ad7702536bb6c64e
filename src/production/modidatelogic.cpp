/*
 * The first two letters of a document number select a spec, and the spec supplies the table and
 * column names from which the SQL is built. A caller loads the stored header, may preview the
 * number for another date, and then hands the edited header back together with the opening number.
 * The change runs its refusals before the transaction begins; inside it, renumbering comes first
 * and the number it returns is used by the later statements. Header rows are read and updated only
 * while their status is null or 0.
 */
#include "document/linegate.h"
#include "production/modidatelogic.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "base/textutil.h"
#include "document/docflow.h"
#include "document/docnumber.h"
#include "document/docpending.h"
#include "ledger/postingutil.h"
#include "ledger/stockpost.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "production/bmlylogic.h"
#include "production/processinglogic.h"
#include "production/scrklogic.h"

namespace {

// The result is pasted into SQL as a column name, so it has to come from this fixed list. The
// comparison is case-sensitive and callers upper-case the prefix first: "jg" would fall through to
// ly_note.
QString modiNoteCol(const QString& prefix) {
  if (prefix == QLatin1String("JG")) return QStringLiteral("jg_note");
  if (prefix == QLatin1String("SC") || prefix == QLatin1String("ST")) return QStringLiteral("sc_note");
  return QStringLiteral("ly_note");
}

}  // namespace

const TDocSpec* ProductionDocSpecOf(const QString& number) {
  // A number shorter than two letters matches no prefix and ends in nullptr, which callers must
  // test before they use the spec.
  const QString p = number.left(2).toUpper();
  if (p == QLatin1String("LY") || p == QLatin1String("LT") || p == QLatin1String("LF")) return &BmlySpecOf(number);
  if (p == QLatin1String("SC") || p == QLatin1String("ST")) return &ScrkSpec(ScrkSideOf(number));
  if (p == QLatin1String("JG")) return &ProcessingSpec();
  return nullptr;
}

TProductionHeader PendingProductionHeader(const QString& number) {
  const TDocSpec* spec = ProductionDocSpecOf(number);
  if (!spec) return {};
  TQuery h;
  // Only the number is bound; the names come from the spec. A null status counts as pending, and
  // the lowest id wins if several rows match.
  OpenQuery(h,
            QStringLiteral("select ") + spec->numberCol + QStringLiteral(" as num, ") + spec->dateCol +
                QStringLiteral(" as rq, ck_sn, de_sn, u_sn, ") + modiNoteCol(number.left(2).toUpper()) +
                QStringLiteral(" as note from ") + spec->headerTable + QStringLiteral(" where ") + spec->numberCol +
                QStringLiteral("=? and coalesce(") + spec->statusCol + QStringLiteral(",0)=0 order by id limit 1"),
            {number});
  if (h.eof()) return {};
  return {h.text(QStringLiteral("num")), h.text(QStringLiteral("rq")).left(10), h.text(QStringLiteral("ck_sn")),
          h.text(QStringLiteral("de_sn")), h.text(QStringLiteral("u_sn")), h.text(QStringLiteral("note"))};
}

QString ProductionHeaderNumberFor(const QString& openingNumber, const QString& openingDate, const QString& date) {
  const TDocSpec* spec = ProductionDocSpecOf(openingNumber);
  // Both dates are cut to ten characters, so a time part alone does not count as another day and
  // does not draw a new number.
  if (!spec || date.left(10) == openingDate.left(10)) return openingNumber;
  return FreshDocNo(*spec, date);
}

QString ChangePendingProductionHeader(const QString& opening, const TProductionHeader& to) {
  const TDocSpec* spec = ProductionDocSpecOf(opening);
  if (!spec) return {};
  if (to.warehouse.isEmpty() || to.dept.isEmpty() || to.handler.isEmpty()) {
    ShowInfo(kModiDateNoChoice);
    return {};
  }
  const QString prefix = opening.left(2).toUpper();
  // Goods leave the chosen warehouse: each needs its stock row there, whatever negative stock allows.
  if (prefix == QLatin1String("LY") || prefix == QLatin1String("ST")) {
    const QString lines = prefix == QLatin1String("LY") ? QStringLiteral("tzb_bmlysp") : QStringLiteral("tzb_scrksp");
    // Finds the first line, in id order, whose goods has no tzb_kcsp row for the new warehouse.
    // Lines with the code 00000000 are left out of this check. An empty result means that no line
    // is missing.
    const QString missing = QueryScalar(QStringLiteral("select l.g_sn from ") + lines +
                                            QStringLiteral(" l where l.gl_djh=? and l.g_sn<>'00000000' and not exists "
                                                           "(select 1 from tzb_kcsp k where k.g_sn=l.g_sn and k.ck_sn=?) "
                                                           "order by l.id limit 1"),
                                        {opening, to.warehouse});
    if (!missing.isEmpty()) {
      ShowInfo(QStringLiteral("当前仓库中不存在商品：“") + missing + QStringLiteral("”，不能更换仓库！"));
      return {};
    }
    const QString shortage = CheckDocStock(opening, to.warehouse, prefix);
    if (!shortage.isEmpty()) {
      if (!IsTrueText(Session().AllowZeroStockOut)) {
        ShowInfo(shortage);
        return {};
      }
      if (!AskYesNo(shortage)) return {};
    }
  }
  try {
    Transaction tx;
    // The document may carry another number from here on, so the statements below must use this
    // result: after a renumbering the opening number would match no row.
    const QString number = RedatePendingDoc(*spec, opening, to.date.left(10));
    // The status is tested again in the update, so a header no longer pending is not overwritten.
    // The note is cut to 100 characters last, after trimming and sanitizing.
    ExecSql(QStringLiteral("update ") + spec->headerTable + QStringLiteral(" set ck_sn=?, de_sn=?, u_sn=?, ") +
                modiNoteCol(prefix) + QStringLiteral("=? where ") + spec->numberCol + QStringLiteral("=? and coalesce(") +
                spec->statusCol + QStringLiteral(",0)=0"),
            {to.warehouse, to.dept, to.handler, SanitizeText(to.note.trimmed()).left(100), number});
    if (prefix == QLatin1String("JG")) {
      // A product processed without materials carries its own cost: that of the new warehouse and day.
      const bool totals = IsTrueText(Session().TotalsDecimalsOn);
      // Every such line's cost by one read, and all of them written by one gated update.
      QList<QVariantList> costed;
      // The select fills positions 0 to 3 with line id, goods, warehouse and quantity, and the
      // price is read from position 4. The order of these columns must therefore stay as it is.
      for (const QVariantList& r : GetCostPricesOfRows(
               QStringLiteral("select l.id as i, l.g_sn as g, ? as w, l.jg_sl from tzb_scjgdlb l where l.gl_djh=? and not "
                              "exists (select 1 from tzb_scjgdpl m where m.gl_djh=l.gl_djh and m.g_sn=l.g_sn)"),
               {to.warehouse, number}, to.date.left(10))) {
        const double c = posting::RoundMoney(r.value(4).toDouble());
        // The total is built from the rounded unit cost, so the two stored values agree. With two
        // decimals, 1.236 at quantity 3 gives 1.24 and 3.72, where the unrounded cost would give
        // 3.71.
        const double v = posting::Num(r.value(3)) * c;
        costed << QVariantList{r.value(0), c, totals ? posting::RoundTotals(v) : posting::RoundMoney(v)};
      }
      // The names i, c and z label the three values of each row in costed in the same order; the
      // assignments refer to them as v.c and v.z.
      GatedLinesUpdate(*spec, QStringLiteral("tzb_scjgdlb"), TLineScope::Pending(number), QStringLiteral("i,c,z"),
                       QStringLiteral("jg_cb=v.c, jg_zcb=v.z"), costed);
    }
    tx.commit();
    return number;
  } catch (const std::exception& e) {
    ShowInfo(RolledBackText(ExceptionText(e)));
    return {};
  }
}
