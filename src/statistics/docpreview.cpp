/*
 * Picks the print form of a document by the first two characters of its number and shows the
 * filled report. A till document leaves early for PrintPosSaleDoc; the others go through
 * kPreviewKinds, an optional format choice and PlanPreview before the template is loaded and
 * filled. The template can depend on session state, both the chosen template names and the right
 * to see cost prices, so a plan holds only for the moment it is made. The lines pass through the
 * data module's shared Q_GoodsPrin.
 */
#include "statistics/docpreview.h"

#include "base/datamodule.h"
#include "base/session.h"
#include "platform/report.h"
#include "print/prinsele.h"
#include "print/printdoc.h"

namespace {

using T = PreviewTemplate;

// Rows that are not Fixed leave both template names empty because templateOf takes the name from
// the session. A Fixed row must have templ.
const std::vector<TPreviewKind> kPreviewKinds = {
    {"XS", T::Sales, "", "", "spxs", "XS", "spxs"},
    {"XT", T::SalesReturn, "", "", "xsth", "XT", ""},
    {"XH", T::Fixed, "xshh.fr3", "", "xshh", "XH", ""},
    {"CJ", T::Purchase, "", "", "cgjh", "CJ", "cgjh"},
    {"CT", T::Fixed, "cgth.fr3", "cgth2.fr3", "cgth", "CT", ""},
    {"DB", T::Transfer, "", "", "kcdb", "DB", ""},
    {"BS", T::Fixed, "bsby.fr3", "bsby2.fr3", "spbs", "BS", ""},
    {"BY", T::Fixed, "bsby.fr3", "bsby2.fr3", "spby", "BY", ""},
    {"CF", T::Fixed, "cfd.fr3", "cfd2.fr3", "spcf", "CF", ""},
    {"KB", T::Fixed, "kbd.fr3", "kbd2.fr3", "spkb", "KB", ""},
    {"PD", T::Fixed, "kcpdd.fr3", "", "kcpd", "PD", ""},
    {"JH", T::Fixed, "khjh.fr3", "", "khjh", "khjh", ""},
    {"HH", T::Fixed, "khjh.fr3", "", "khjh", "khjh", ""},
    {"JG", T::Fixed, "cpjgd.fr3", "cpjgd2.fr3", "JG", "JG", ""},
    {"SC", T::Fixed, "scrkd.fr3", "scrkd2.fr3", "SC", "SC", ""},
    // Returns to production and department returns and scrap print on their own forms but
    // read the variables and lines of the document they belong with.
    {"ST", T::Fixed, "sctkd.fr3", "sctkd2.fr3", "SC", "SC", ""},
    {"LY", T::Fixed, "bmlyd.fr3", "bmlyd2.fr3", "LY", "LY", ""},
    {"LT", T::Fixed, "bmthd.fr3", "bmthd2.fr3", "LY", "LY", ""},
    {"LF", T::Fixed, "bmbfd.fr3", "bmbfd2.fr3", "LY", "LY", ""},
    {"WF", T::Fixed, "wfjgd.fr3", "wfjgd2.fr3", "WF", "WF", ""},
    {"WS", T::Fixed, "wfshd.fr3", "wfshd2.fr3", "WS", "WS", ""},
    {"WT", T::Fixed, "wftzd.fr3", "wftzd2.fr3", "WT", "WT", ""},
};

// For CT an operator without cost prices gets cgth2.fr3 and others cgth.fr3; PD has no second
// form, so both get kcpdd.fr3. Session templates are returned whatever the cost right.
QString templateOf(const TPreviewKind& k) {
  const TSessionState& s = Session();
  switch (k.source) {
    case T::Sales: return s.SalesTemplate;
    case T::SalesReturn: return s.SalesReturnTemplate;
    case T::Purchase: return s.PurchaseTemplate;
    case T::Transfer: return s.TransferTemplate;
    case T::Fixed: break;
  }
  if (!s.CanSeeCostPrice && *k.templNoCost) return QString::fromLatin1(k.templNoCost);
  return QString::fromLatin1(k.templ);
}

}  // namespace

const std::vector<TPreviewKind>& PreviewKinds() { return kPreviewKinds; }

// The pointer leads into the constant table, so the caller must not delete it.
const TPreviewKind* FindPreviewKind(const QString& number) {
  const QString p = number.left(2).toUpper();
  for (const TPreviewKind& k : kPreviewKinds)
    if (p == QLatin1String(k.prefix)) return &k;
  return nullptr;
}

bool IsTillDocument(const QString& number) {
  const QString p = number.left(2).toUpper();
  if (p != QLatin1String("XS") && p != QLatin1String("XT")) return false;
  // Other prefixes have returned by now, so only XS and XT numbers cost a query. One matching row
  // is enough.
  return !QueryScalar(QStringLiteral("select 1 from tzb_posxsd where gl_djh=? limit 1"), {number}).isEmpty();
}

TPreviewPlan PlanPreview(const QString& number, bool tillCheck) {
  TPreviewPlan plan;
  // Tested before the table, which has ordinary entries for XS and XT too. vars and lines stay
  // empty for a till document.
  if (tillCheck && IsTillDocument(number)) {
    plan.found = true;
    plan.till = true;
    plan.templ = QStringLiteral("posxsd.fr3");
    return plan;
  }
  const TPreviewKind* k = FindPreviewKind(number);
  if (!k) return plan;
  plan.found = true;
  plan.templ = templateOf(*k);
  plan.vars = QString::fromLatin1(k->vars);
  plan.lines = QString::fromLatin1(k->lines);
  return plan;
}

void PreviewDocument(const QString& number, bool tillCheck, QWidget* parent) {
  if (tillCheck && IsTillDocument(number)) {
    TReport report;
    PrintPosSaleDoc(report, number);
    return;
  }
  const TPreviewKind* k = FindPreviewKind(number);
  if (!k) return;
  // The format choice may change the session's template, which is read after it.
  if (*k->choice) OfferPrintChoice(QString::fromLatin1(k->choice), parent);
  // The till question is settled above, so false saves a second query.
  const TPreviewPlan plan = PlanPreview(number, false);
  TReport report;
  LoadReportTemplate(report, plan.templ);
  TQuery& q = F_DataModule->Q_GoodsPrin;
  // Q_GoodsPrin is shared, so it is closed on failure as well, and the exception goes on to the
  // caller.
  try {
    PrepareStoredDocPrint(report, number, plan.vars, plan.lines);
    // Some forms read their lines a second time under this name (a header block per page).
    report.setDataset(QStringLiteral("frxDBDataset2"), q.columns(), q.rows());
    ShowReport(report, parent);
  } catch (...) {
    q.close();
    throw;
  }
  q.close();
}
