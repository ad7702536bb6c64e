#pragma once
// The report template catalogue tzb_bbgl: every template of the system under its caption,
// grouped by the main-window page it belongs to.
#include <QStringList>

class TQuery;

// The nine group captions, by group index b_lx 0 to 8.
const QStringList& ReportGroupCaptions();
// The catalogue rows of one group (-1 = all), ordered by group, then id.
void OpenReportCatalogue(TQuery& q, int group);
// Drops and re-creates tzb_bbgl with its default rows; template files are not touched.
void ReloadReportCatalogue();
