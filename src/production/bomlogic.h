#pragma once
// Bills of materials without widgets: the product list, a product's lines with the stock of
// each line's warehouse, copy and paste of a whole bill, deletion, the editor's candidates and
// the one-line write in its four modes. Every write is one statement or one transaction.
#include <QString>

#include "base/rights.h"

class TQuery;

// The bill of materials window's right: scjg 1 and qtcz 16, both. Its writes (paste, delete,
// clear, the editor's adds and changes) ask it inside the write.
inline TMenuRight BomWindowRight() {
  return {QStringLiteral("scjg"), 1, QStringLiteral("产品配料！"), {}, {{QStringLiteral("qtcz"), 16}}};
}
// The processing order's product picker, whose bill grid (shown with qtcz 16) changes a bill
// line: the processing window's entry right and qtcz 16.
inline TMenuRight ProcessingBomRight() {
  return {QStringLiteral("scjg"), 2, QStringLiteral("产品加工！"), {}, {{QStringLiteral("qtcz"), 16}}};
}

// Which products the list shows.
enum class BomProductType { All, Finished, SemiFinished };

// Products (finished and semi-finished goods in use, never the discount pseudo goods) whose
// code, pinyin code or name contains the text. Fields: g_sn, g_name, g_lx, dw_name, gg_name.
// Ordered by code.
void BomProductList(TQuery& list, const QString& text, BomProductType type);

// The product's lines joined with the component and the warehouse (a line whose goods row or
// warehouse is gone drops out), with kc_sl the stock of the component in the line's warehouse
// (NULL without a stock row). Fields: id, g_sn, pl_gsn, g_name, g_lx, dw_name, gg_name,
// color_name, hj_name, g_sccs, pl_sl, kc_sl, ck_sn, ck_name, pl_note, pl_wh, pl_flag. In id order.
void BomLines(TQuery& lines, const QString& product);

// The kind of a product's lines: "2" for a raw material (its lines are outputs), else "1".
QString BomLineKind(const QString& product);

// Paste of a copied bill onto a target: "同一个成品或半成品不能粘贴" when the target is the
// copied product; otherwise the copied lines whose component the target lacks are added (no
// position numbers), in component order, and "" is returned. The target's own lines stay.
QString PasteBom(const QString& copied, const QString& target);
inline const QString kPasteSameProduct = QStringLiteral("同一个成品或半成品不能粘贴");

// These three and AddBomLineAtOnce ask BomWindowRight inside their writes.
void DeleteBomLine(qint64 id);
// Every line of the product; the number of lines deleted.
int ClearBom(const QString& product);
// Lines without a component, left by an interrupted edit (run when the window closes).
void DeleteEmptyBomLines();

// Candidates of the editor: goods in use of type raw material or semi-finished that are not yet
// components of the product (the product itself stays a candidate); of one class only when
// classSn is given (code descending then). Fields: g_sn, g_name, dw_name, gg_name, g_lx, g_jm.
void BomCandidates(TQuery& list, const QString& product, const QString& classSn = {}, bool byClass = false);
// The editor's existing lines (also without disabled components). Fields as BomLines.
void BomEditorLines(TQuery& lines, const QString& product);

// The add at once of a double click or a drop: quantity 1, the materials warehouse "100002"
// when it exists, else "100001"; the kind from the product's type. Nothing when the component
// is already in the bill. Returns the new line's id (0 when nothing was added).
qint64 AddBomLineAtOnce(const QString& product, const QString& component);

// The one-line dialog's write.
enum class BomLineMode { Window, EditorAdd, EditorModify, ProcessingDialog };
struct TBomLineInput {
  BomLineMode mode = BomLineMode::EditorAdd;
  qint64 lineId = 0;     // every mode but EditorAdd
  QString product;       // EditorAdd
  QString component;
  QString warehouse;     // key; "" when none is chosen
  double qty = 0;
  QString note, positions;
  TMenuRight right = BomWindowRight();  // the right of the window the dialog was opened from
};
inline const QString kBomQtyRefusal = QStringLiteral("配料数量必须大于0，重新输入！");
inline const QString kBomNoWarehouse = QStringLiteral("请选择配料所在仓库！");
inline const QString kBomLineExists = QStringLiteral("配料信息已存在");
// The refusal, or "" once written (Window mode writes its log row first, in the same
// transaction). Returns the line id written in *written when given. in.right is asked inside the
// write (WriteRefusal with the menu's text).
QString SaveBomLine(const TBomLineInput& in, qint64* written = nullptr);

// Every line of every product for "导出全部". Fields: g_sn (product), cp_name, pl_gsn, g_name,
// g_lx, dw_name, gg_name, pl_sl, kc_sl, ck_name, hj_name, g_sccs, pl_note, pl_wh.
void AllBomLines(TQuery& lines);
