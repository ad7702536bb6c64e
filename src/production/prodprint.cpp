/*
 * Fills a report for a bill of materials, a production plan, a processing order, a requisition or
 * a production receipt. The template is loaded first, then the variables are applied, and the
 * lines go into F_DataModule->Q_GoodsPrin before BindPrintQuery is called. Stored processing
 * orders, requisitions and receipts leave everything after the template to PrepareStoredDocPrint.
 * Q_GoodsPrin is shared, so preparing another print replaces the rows of the one before.
 */
#include "production/prodprint.h"

#include "base/datamodule.h"
#include "platform/report.h"
#include "base/session.h"
#include "print/printdoc.h"
#include "print/printlines.h"
#include "print/printvars.h"
#include "production/bomlogic.h"
#include "production/planlogic.h"

void PrepareBomPrint(TReport& report, const QString& product) {
  LoadReportTemplate(report, QStringLiteral("cppl"));
  const TPrintSnapshot snapshot;  // the product and its bill as one state
  TPrintVars v;
  SetCompanyPrintVars(v, true);
  TQuery g;
  // The order by id with limit 1 settles which row counts when a code occurs twice: the one with
  // the lowest id.
  OpenQuery(g, QStringLiteral("select g_sn, g_name, gg_name from tzb_goods where g_sn=? order by id limit 1"), {product});
  v.set(QStringLiteral("spbh"), g.text(QStringLiteral("g_sn")));
  v.set(QStringLiteral("spmc"), g.text(QStringLiteral("g_name")));
  v.set(QStringLiteral("ggxh"), g.text(QStringLiteral("gg_name")));
  ApplyPrintVars(report, v);
  BomLines(F_DataModule->Q_GoodsPrin, product);
  BindPrintQuery(report);
}

void PreparePlanPrint(TReport& report, const QString& number, const TPlanEntryPrint* entry) {
  LoadReportTemplate(report, QStringLiteral("plan"));
  // Header, sums and lines of one state: another window may change a pending plan meanwhile.
  const TPrintSnapshot snapshot;
  TPrintVars v;
  SetCompanyPrintVars(v, true);
  // Only the header depends on entry. Sums and lines are read by number in both cases, so a plan
  // being entered needs its lines stored under that number already.
  if (entry) {
    v.set(QStringLiteral("tDept"), entry->dept);
    v.set(QStringLiteral("uName"), entry->handler);
    v.set(QStringLiteral("jhDate"), entry->date.left(10));
    v.set(QStringLiteral("tJhrq"), entry->deliveryDate.left(10));
    v.set(QStringLiteral("tNote"), entry->note);
    v.set(QStringLiteral("tDdh"), entry->orderNo);
  } else {
    TQuery h;
    // The left joins keep the plan's own fields when its department or handler has no matching
    // row; just the name is then empty.
    OpenQuery(h,
              QStringLiteral("select p.*, d.de_name, u.u_name from tzb_plan p left join tzb_dept d on d.de_sn=p.de_sn "
                             "left join tzb_user u on u.u_sn=p.u_sn where p.gl_djh=? order by p.id limit 1"),
              {number});
    v.set(QStringLiteral("tDept"), h.text(QStringLiteral("de_name")));
    v.set(QStringLiteral("uName"), h.text(QStringLiteral("u_name")));
    v.set(QStringLiteral("jhDate"), h.text(QStringLiteral("jg_rq")).left(10));
    v.set(QStringLiteral("tJhrq"), h.text(QStringLiteral("jg_jhrq")).left(10));
    v.set(QStringLiteral("tNote"), h.text(QStringLiteral("jg_note")));
    v.set(QStringLiteral("tDdh"), h.text(QStringLiteral("jg_ddh")));
  }
  // The sum over a plan without lines is null; coalesce turns it into 0.
  v.set(QStringLiteral("zsl"),
        VariantText(QueryNumber(QStringLiteral("select coalesce(sum(jg_sl),0) from tzb_planlb where gl_djh=?"), {number})));
  v.set(QStringLiteral("zcb"),
        VariantText(QueryNumber(QStringLiteral("select coalesce(sum(jg_zcb),0) from tzb_planlb where gl_djh=?"), {number})));
  ApplyPrintVars(report, v);
  PlanPrintLines(F_DataModule->Q_GoodsPrin, number);
  BindPrintQuery(report);
}

void PrepareProcessingPrint(TReport& report, const QString& number, const TProcessingEntryPrint* entry) {
  // The cost right picks the template before the draft and the stored document part ways, so it
  // holds for both.
  LoadReportTemplate(report, Session().CanSeeCostPrice ? QStringLiteral("cpjgd") : QStringLiteral("cpjgd2"));
  if (!entry) {
    PrepareStoredDocPrint(report, number, QStringLiteral("JG"), QStringLiteral("JG"));
    return;
  }
  TPrintVars v;
  SetCompanyPrintVars(v, true);
  v.set(QStringLiteral("ckName"), entry->warehouse);
  v.set(QStringLiteral("uName"), entry->handler);
  v.set(QStringLiteral("jhDate"), entry->date);
  v.set(QStringLiteral("deName"), entry->dept);
  v.set(QStringLiteral("Note"), entry->note.trimmed());
  TQuery s;
  OpenQuery(s,
            QStringLiteral("select coalesce(sum(jg_sl),0) as zsl, coalesce(sum(jg_zcb),0) as zcb, "
                           "coalesce(sum(jg_bfsl),0) as bfsl from tzb_scjgdlb where gl_djh=?"),
            {number});
  // The column aliases equal the variable names, so one loop carries all three sums. Another sum
  // needs its alias in the statement and its name here.
  for (const char* f : {"zsl", "zcb", "bfsl"}) v.set(QString::fromLatin1(f), s.text(QString::fromLatin1(f)));
  ApplyPrintVars(report, v);
  const TPrintSql lines = BuildPrintLinesSql(number, QStringLiteral("JG"));
  OpenQuery(F_DataModule->Q_GoodsPrin, lines.sql, lines.params);
  BindPrintQuery(report);
}

namespace {

// Requisition kinds and production receipts alike: the template by kind and cost right; the
// entry tab's draft from the window's fields, a stored document from its header, which the
// kinds of one family share (read as headerKind's).
void PrepareProductionDocPrint(TReport& report, const QString& number, const TProductionEntryPrint* entry,
                               const QString& base, const QString& headerKind, const QString& lineKind) {
  LoadReportTemplate(report, Session().CanSeeCostPrice ? base : base + QStringLiteral("2"));
  if (!entry) {
    // The two kinds can differ: a number starting with LT reads its header as LY but its lines as
    // LT.
    PrepareStoredDocPrint(report, number, headerKind, lineKind);
    return;
  }
  TPrintVars v;
  SetCompanyPrintVars(v, true);
  v.set(QStringLiteral("ckName"), entry->warehouse);
  v.set(QStringLiteral("uName"), entry->handler);
  v.set(QStringLiteral("jhDate"), entry->date);
  v.set(QStringLiteral("deName"), entry->dept);
  v.set(QStringLiteral("Note"), entry->note.trimmed());
  // The entry fields have no counterpart for these three variables, so they are set to empty text
  // explicitly and not left undefined.
  for (const char* f : {"checker", "chkrq", "chker"}) v.set(QString::fromLatin1(f), QString());
  ApplyPrintVars(report, v);
  const TPrintSql lines = BuildPrintLinesSql(number, lineKind);
  OpenQuery(F_DataModule->Q_GoodsPrin, lines.sql, lines.params);
  BindPrintQuery(report);
}

}  // namespace

void PrepareRequisitionPrint(TReport& report, const QString& number, const TRequisitionEntryPrint* entry) {
  const QString prefix = number.left(2).toUpper();
  // A prefix other than LF or LT, even that of an empty number, counts as LY. For example lt0001
  // becomes LT, which selects bmthd.
  const QString kind = prefix == QLatin1String("LF") || prefix == QLatin1String("LT") ? prefix : QStringLiteral("LY");
  const QString base = kind == QLatin1String("LF")   ? QStringLiteral("bmbfd")
                       : kind == QLatin1String("LT") ? QStringLiteral("bmthd")
                                                     : QStringLiteral("bmlyd");
  PrepareProductionDocPrint(report, number, entry, base, QStringLiteral("LY"), kind);
}

void PrepareProductionReceiptPrint(TReport& report, const QString& number, const TProductionEntryPrint* entry) {
  // ST alone makes a return; other prefixes print as a receipt. The header is read as SC for both.
  const bool ret = number.left(2).toUpper() == QLatin1String("ST");
  PrepareProductionDocPrint(report, number, entry, ret ? QStringLiteral("sctkd") : QStringLiteral("scrkd"),
                            QStringLiteral("SC"), ret ? QStringLiteral("ST") : QStringLiteral("SC"));
}
