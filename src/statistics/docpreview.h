#pragma once
// Previewing one approved document from a statistics window: the first two characters of its
// number choose the template, the print variables kind and the print lines kind; a till receipt
// or till return can be recognised and printed on the till's own form instead.
#include <QString>
#include <vector>

class QWidget;

// Where a kind's template name comes from.
enum class PreviewTemplate {
  Fixed,        // the names below
  Sales,        // Session().SalesTemplate (after the print-format choice when it is on)
  SalesReturn,  // Session().SalesReturnTemplate
  Purchase,     // Session().PurchaseTemplate (after the print-format choice when it is on)
  Transfer,     // Session().TransferTemplate
};

struct TPreviewKind {
  const char* prefix;
  PreviewTemplate source;
  const char* templ;        // with cost prices (Fixed only)
  const char* templNoCost;  // without them; "" = the same template
  const char* vars;         // SetDocPrintVars kind
  const char* lines;        // BuildPrintLinesSql kind
  const char* choice;       // print-format choice kind ("spxs", "cgjh") or ""
};
const std::vector<TPreviewKind>& PreviewKinds();
// nullptr when the number's kind previews nothing (a points redemption, an unknown prefix).
const TPreviewKind* FindPreviewKind(const QString& number);

// What a preview of the number loads, as the session stands now.
struct TPreviewPlan {
  bool found = false;  // false: nothing is previewed
  bool till = false;   // a till receipt or return: printed by PrintPosSaleDoc
  QString templ, vars, lines;
};
TPreviewPlan PlanPreview(const QString& number, bool tillCheck);

// Whether a till receipt or till return stands behind an XS or XT number.
bool IsTillDocument(const QString& number);

// Shows the preview (PrintPosSaleDoc for a till document when tillCheck is on). A missing
// template raises an AppError; a kind without a preview does nothing.
void PreviewDocument(const QString& number, bool tillCheck, QWidget* parent = nullptr);
