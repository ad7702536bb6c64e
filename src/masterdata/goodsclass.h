#pragma once
// The goods class tree (tzb_goodsclass): keys, nested codes, create, rename, delete and the
// class search of the goods list. No widgets: the tree panels of the goods windows call these.
//
// The root "所有类别" has key 1 and an empty code; the default class "默认类别" (code "1000")
// can never be deleted. A class's code begins with the codes of all its ancestors, so the goods
// of a class and its subclasses are those whose gc_sn begins with the class code.
#include <QString>
#include <vector>

#include "base/rights.h"

struct GoodsClassNode {
  qint64 id = 0;
  int key = 0;
  int pid = 0;
  QString sn;
  QString name;
  QString jm;
};

// The goods list's right (qtcz 1 "商品信息管理"): the class writes of the list, its import and
// class dialogs, and of a call without a window.
const TMenuRight& GoodsListRight();
// The goods entry and edit dialogs' right: the list's, or a purchase receipt's right to add new
// goods (cggl 18), whose "新商品添加" opens the entry dialog.
const TMenuRight& GoodsDialogRight();

// Every class ordered by gc_sn, then gc_key (the order the trees show).
std::vector<GoodsClassNode> LoadGoodsClasses();
// The class of a key; a node with id 0 when there is none.
GoodsClassNode GoodsClassByKey(int key);

// The key a new class gets: one above the greatest key, skipping every key above 10 that is a
// multiple of 10 (the goods-code proposal pads keys with zeros to three digits, so "20" would
// propose the same codes as "2").
int NextGoodsClassKey();

// The writes of the tree below ask the right of the window whose tree menu called them
// (openedUnder) of the account as it stands now, inside the write (WriteRefusal with the main
// window's text; nothing is written then).

// Creates the class "新类别" under the parent (by key) with its code, short code and gc_cid, in
// one transaction. A parent whose code has 16 characters or more, or a level without a code
// left, raises an AppError with the message to show; nothing is written then.
GoodsClassNode CreateGoodsClass(int parentKey, const TMenuRight& openedUnder = GoodsListRight());

// Gives the class a new name and short code, in one transaction. An empty name or one longer
// than 64 characters raises an AppError; nothing changes then.
void RenameGoodsClassByKey(int key, const QString& newName, const TMenuRight& openedUnder = GoodsListRight());

// Why the class cannot be deleted ("" when it can): the root and the default class are built
// in; a class whose goods (forbidden ones included) or subclasses' goods exist keeps them.
QString GoodsClassDeleteRefusal(int key);
// Deletes the class and every subclass below it (one transaction). The refusal is asked again
// inside the transaction (a goods item entered meanwhile keeps its class): WriteRefusal.
void DeleteGoodsClass(int key, const TMenuRight& openedUnder = GoodsListRight());
// Inside a goods write: the class code it files the goods under still names a class
// (WriteRefusal otherwise).
void RequireGoodsClassInWrite(const QString& classSn);

// The class search of the goods list. typing: the first class other than the root whose short
// code or name begins with the text. Otherwise (the search button): the first class whose
// short code begins with it, or which is not the root and whose name begins with it.
// Returns the class key, 0 when none.
int FindGoodsClass(const QString& text, bool typing);
