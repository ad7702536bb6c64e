#pragma once
// The barcode label queue: tzb_tm holds one entry per goods with the number of labels
// wanted (shared by all operators, kept until deleted); a print expands it into one row
// per label in tzb_txm and reads those rows, joined with their goods, through the print
// query Q_GoodsPrin for the label template "txm".
#include <QString>
#include <QStringList>

#include "base/rights.h"

class TQuery;

// The barcode window's right (qtcz 17 "条码打印"): its label-queue writes and its label
// template's editor ask it inside the write.
const TMenuRight& LabelWindowRight();

// The label template's name under the folder "report".
inline const QString kLabelTemplate = QStringLiteral("txm");

// The queue with the goods' name, barcode and preset selling price, in queue order.
void OpenLabelQueue(TQuery& q);
// The goods a label can be made for: not the pseudo goods "00000000", not disabled, with a
// barcode; by code. Columns g_sn, g_name, g_jm, g_sptm, g_sj.
void OpenLabelGoods(TQuery& q);

bool GoodsExists(const QString& goodsSn);
bool LabelQueued(const QString& goodsSn);
// Adds count labels for the goods: to its entry when queued, else as a new entry.
// These three are the barcode window's (right qtcz 17 "条码打印", asked inside the write).
void AddLabels(const QString& goodsSn, int count);
// The same for several goods in one write.
void AddLabels(const QStringList& goods, int count);
// The number of labels of the goods' entry (0 keeps the entry but prints nothing).
void SetLabelCount(const QString& goodsSn, int count);
void DeleteLabelEntry(const QString& goodsSn);
// Queues one label of a goods that has a barcode and is not queued yet (document forms
// offer their goods this way); false when nothing was queued.
bool QueueLabelIfMissing(const QString& goodsSn);

// Empties tzb_txm and writes one row per label (the whole part of each entry's number,
// entries in queue order); returns the number of rows written.
int FillLabelRows();
// Opens Q_GoodsPrin on the labels: one row per label of each entry in queue order, with
// tm_code (the barcode), the class name gc_name and every column of the goods.
void OpenLabelPrintQuery();
