#pragma once
// Text from the database or a workbook (names, notes, numbers typed by someone) is shown as it
// is: never interpreted as rich text. A name such as "<b>…</b>" or "<img …>" reads as those
// characters in every label, tooltip and message box.
//
// One guard on the application covers every window: a label whose text format was left at
// Qt's automatic detection is made plain before it is first shown, and a widget's tooltip is
// shown escaped. A label that carries our own markup (a link, a coloured sign) says so with
// setTextFormat(Qt::RichText) or RichLabel, and escapes any data it embeds.
#include <QString>

class QCoreApplication;
class QLabel;
class QWidget;

// Installs the guard (both programs, once their application object exists; the tests too).
void InstallPlainDataText(QCoreApplication* app);

// A label of our own markup (links, coloured signs): rich text on purpose.
QLabel* RichLabel(const QString& html, QWidget* parent);

// What a tooltip shows for a plain text: the rich text that displays exactly these characters.
QString PlainToolTipText(const QString& text);
