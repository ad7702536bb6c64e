#pragma once
// The report template catalogue tzb_bbgl: every template of the system under its caption,
// grouped by the main-window page it belongs to.
#include <QStringList>

#include "base/rights.h"

class TQuery;

// The report catalogue's right (the maintenance panel's "报表设计", qtcz 15): rebuilding the
// catalogue and saving a template opened from it ask it inside the write.
const TMenuRight& ReportDesignRight();

// The nine group captions, by group index b_lx 0 to 8.
const QStringList& ReportGroupCaptions();
// The catalogue rows of one group (-1 = all), ordered by group, then id.
void OpenReportCatalogue(TQuery& q, int group);
// Drops and re-creates tzb_bbgl with its default rows; template files are not touched.
// Refused (WriteRefusal, nothing written) without ReportDesignRight as the account stands now.
void ReloadReportCatalogue();
// Writes the template text to the template's file in the folder "report" (ReportTemplatePath:
// a name that would leave the folder is refused; the folder made when missing), whole or not at
// all. The right the editor was opened under is asked of the account as it stands now before
// the file is touched (WriteRefusal); a file that cannot be written raises AppError.
void SaveReportTemplate(const QString& templateName, const QString& text, const TMenuRight& openedUnder);
