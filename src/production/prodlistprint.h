#pragma once
// "打印" of a production list on display: the template named after the list with the company's
// variables, the range date1..date2 and the shown rows as the template's data set (named as the
// template), in the preview. Nothing for an empty list unless evenEmpty; a missing template is
// reported.
#include <QString>

class QWidget;
class TDataGrid;

void PrintProductionList(const QString& templateName, const TDataGrid* grid, QWidget* owner,
                         const QString& date1 = {}, const QString& date2 = {}, bool evenEmpty = false);
#include <QVariantList>
// Fills the grid with the statement's rows; the current row stays on the row of keepId.
void FillProductionGrid(TDataGrid* grid, const QString& sql, const QVariantList& params, qint64 keepId = 0);
