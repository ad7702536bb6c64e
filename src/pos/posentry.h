#pragma once
// The till's sale as the database holds it: the number on screen, the goods lookup of the
// entry field (scale codes, extra-unit and extra barcodes, then a contains-search), the draft
// lines under the number and the cashier, the list and its total. No widgets.
#include <QList>
#include <QString>

#include "document/barcode.h"

// Device and scale settings of the till (the one settings row; defaults when it is missing).
struct TPosSettings {
  int drawerPort = 0;     // 0 none, 1 through the receipt printer, 2 the parallel port
  int drawerCommand = 0;  // kept as set; the drawer always gets the same command
  int displayPort = 0;    // 0 none, 1..8 = COM1..COM8
  bool drawerBeforePay = true;
  int displayBaud = 9600;
  TScaleLayout scale;
};
TPosSettings LoadPosSettings();

// What typing keeps: the characters ! " % & ' , = ? @ [ \ ] ^ are dropped, a-z become A-Z.
QString PosFilterTyped(const QString& typed);
// The text an Enter looks up: trimmed, cut before the first full-width comma "，".
QString PosLookupText(const QString& entered);

// The number a new sale shows: the next "XS" number of today (the same number again until
// a line or a stored sale uses it).
QString NewPosSaleNumber();

// One goods row the lookup offers (unit and barcode as the lookup step chose them).
struct TPosGoodsRow {
  QString goods, name, unit, barcode, spec, color, maker;
  double price = 0, retail = 0, stock = 0;
};
// The goods the text stands for in the warehouse: an extra unit's barcode, else an additional
// barcode (both with extra units on), else every goods whose code, name, pinyin code or main
// barcode contains the text. Only goods not disabled, with a stock row in the warehouse and,
// unless stock may go below zero, stock above 0.
QList<TPosGoodsRow> PosFindGoods(const QString& text, const QString& warehouse);

// Adds the chosen goods to the sale (or one more to its line when scans accumulate), in one
// transaction that first moves the sale, with all its lines, to a fresh number when the
// shown one is used by somebody else. Returns the number the lines carry.
QString PosAddGoodsLine(const QString& number, const QString& warehouse, const TPosGoodsRow& row);

// A scale code: decoded by the layout and added as its own line. added is false when the
// code is not a scale code or its goods are not in stock (notFound tells the two apart).
struct TPosScaleResult {
  bool added = false;
  bool notFound = false;
  QString number;
};
TPosScaleResult PosAddScaleLine(const QString& number, const QString& warehouse, const QString& code,
                                const TScaleLayout& layout);

// The sale's lines on screen: values number, cashier, warehouse. Every line is listed,
// with the warehouse stock when the goods has a stock row there.
QString PosLinesSql();
int PosLineCount(const QString& number);
// A line's amount as a sale stores it (SQL on tzb_lsxssp): rounded to the cent.
extern const QString kPosLineAmount;
// The total as the screen shows it and the checkout stores it: the lines' amounts rounded to
// the totals decimals first when that is on, each then to the cent, lines of quantity 0 left
// out; the sum without trailing zeros; "" without lines.
QString PosTotalText(const QString& number);
// Deletes the cashier's lines of the number.
void DeletePosLines(const QString& number);
