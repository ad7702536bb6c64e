#pragma once
// The daily tip's rotation and the shared memo pad, without widgets.
#include <QDate>
#include <QString>

// One tip of tzb_mryt; id 0 when the table holds none.
struct TTip {
  qint64 id = 0;
  QString text;
};

// Whether the daily tip shows at start (t_mryt of tzb_txdisp is "1").
bool TipShownAtStart();
void SetTipShownAtStart(bool on);

// The tip of a new showing: the first of the tips ordered by shown mark, then id, unless it
// was last shown on another day, in which case the second (or the lowest id without one).
qint64 ChooseStartTip(const QDate& today);
// The tip after / before `current`, wrapping round at the ends.
qint64 NextTip(qint64 current);
qint64 PrevTip(qint64 current);
// Moves the "shown" mark onto the tip (dated today), stores the start switch, and returns
// the tip.
TTip MarkTipShown(qint64 id, const QDate& today, bool showAtStart);

// The memo pad: one rich text in the first row of tzb_bqjl, shared by every operator.
QString LoadMemo();
// Writes the text into the first row, adding the row when the table has none.
void SaveMemo(const QString& richText);
// What a close stores for the memo: "无内容" when its plain text is empty (an empty rich-text
// document is markup only), else the rich text.
QString MemoTextToStore(const QString& plainText, const QString& richText);
// Where the search text first occurs in the memo's plain text, ignoring letter case,
// searching from the second character on (the first is never searched); -1 when the
// trimmed text is empty or not found.
int FindInMemo(const QString& plainText, const QString& search);

// The help page the help window shows when the program folder holds no readme.htm.
QString BuiltInHelpHtml();
