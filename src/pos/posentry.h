#pragma once
// The till's sale as the database holds it: the number on screen, the goods lookup of the
// entry field (scale codes, extra-unit and extra barcodes, then a contains-search), the draft
// lines under the number and the cashier, the list and its total. No widgets.
//
// The till records the number of its open sale in tzb_lsxssptemp (gl_djh, the cashier as
// a_name, the workstation as ls_bz) in the transaction that writes its first line, and removes
// the record when the sale is stored, suspended or emptied. Every other program (the back office
// under the same login, the cashier's other till) sees a recorded number as taken and never
// counts its lines as a draft; the till's lines are exactly the cashier's lines of a number it
// recorded itself, so it never shows, moves, pays or deletes lines of a number somebody else
// stored or drafted meanwhile.
#include <QList>
#include <QString>
#include <QVariantList>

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

// The number a new sale shows: a fresh "XS" number of today that no sale, line or record
// carries (the same number again until one uses it).
QString NewPosSaleNumber();

// The name the till records its open sale under: the host name unless set.
QString PosWorkstation();
void SetPosWorkstation(const QString& name);
// At the till's start: the number of the open sale an earlier run of this till on this
// workstation left (killed or closed without emptying it), moved to a number of today when it
// is of an earlier day; "" when there is none. A record whose number was stored or suspended
// meanwhile is dropped.
QString PosOpenSaleNumber();
// Whether the till may write lines under the number, and the open sale's move to a fresh number
// of today when it may not (its lines and record along only when the number is this till's
// recorded open sale). Inside the caller's write transaction.
bool PosNumberFree(const QString& number);
QString PosClaimFreshNumber(const QString& number);
// Records the number as this till's open sale / removes the record (inside the caller's
// transaction).
void RecordPosOpenSale(const QString& number);
void EndPosOpenSale(const QString& number);
// The condition (on tzb_lsxssp under the alias) of the till's open lines of a number: the line
// gate's till scope (this cashier's lines, recorded open on this workstation, under no header),
// its values appended to params.
QString PosOpenLinesCond(const QString& alias, const QString& number, QVariantList& params);
// Deletes the till's open lines of the number (inside the caller's transaction).
void DeletePosOpenLines(const QString& number);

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
// transaction that first moves the open sale, with all its lines, to a fresh number when the
// shown one is used by somebody else, and records the number. Returns the number the lines
// carry.
QString PosAddGoodsLine(const QString& number, const QString& warehouse, const TPosGoodsRow& row);

// A scale code: decoded by the layout and added as its own line, its weight kept at the stock's
// decimals (never fewer than the three a scale prints), as the checkout then sells it; the amount
// is what the scale charged. added is false when the code is not a scale code, its goods are not
// in stock (notFound), or its weight is above 0 but keeps to 0 at the stock's decimals (refusal
// holds the text to show; nothing is written).
struct TPosScaleResult {
  bool added = false;
  bool notFound = false;
  QString refusal;
  QString number;
};
TPosScaleResult PosAddScaleLine(const QString& number, const QString& warehouse, const QString& code,
                                const TScaleLayout& layout);

// The sale's open lines on screen, its values appended to params. Every line is listed, with
// the warehouse stock when the goods has a stock row there.
QString PosLinesSql(const QString& warehouse, const QString& number, QVariantList& params);
int PosLineCount(const QString& number);
// A line's amount as a sale stores it (SQL on tzb_lsxssp): rounded to the cent.
extern const QString kPosLineAmount;
// The total as the screen shows it and the checkout stores it: the lines' amounts rounded to
// the totals decimals first when that is on, each then to the cent, lines of quantity 0 left
// out; the sum without trailing zeros; "" without lines.
QString PosTotalText(const QString& number);
// Deletes the till's open lines of the number and its record, in one transaction.
void DeletePosLines(const QString& number);
