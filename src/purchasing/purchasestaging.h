#pragma once
// The staging rows of the purchase pickers (receipts, returns, orders): goods staged with
// price, quantity, tax rate and discount, corrected in place (receipts and orders), and
// turned into the document's lines on OK. No widgets.
#include <QString>
#include <QStringList>

#include "purchasing/purchaseline.h"

// The answer of one add command to the duplicate question, kept for the rest of its batch.
enum class DuplicateAnswer { NotAsked, SkipAll, AddAll };

// Where the staged goods go: the receipt being entered (its shown number may still change)
// or a pending receipt (its number is fixed by its header).
struct TStagingTarget {
  QString number;
  bool pending = false;
  QString date;  // yyyy-MM-dd, the entry tab's document date
  PurchaseKind kind = PurchaseKind::Receipt;
};

inline const QString kBatchTooLarge = QStringLiteral("批量添加不能超过300行！");
inline const QString kQtyNotPositive = QStringLiteral("默认添加数量必须大于0！");
inline const QString kAskAddAgain = QStringLiteral("该商品已添加，需要重复添加吗？");

// Whether the goods is already staged by the operator or a line of the target's document.
bool IsStagedOrOnReceipt(const QString& goods, const QString& number, PurchaseKind kind = PurchaseKind::Receipt);

// Stages one goods item at the purchase price with the quantity, unless it is a duplicate
// that the batch answer (or the question, when not asked yet) skips. Returns whether a row
// was staged. An order's row expects the goods today.
bool StagePurchaseGoods(const QString& goods, double qty, const QString& number, DuplicateAnswer* answer,
                        PurchaseKind kind = PurchaseKind::Receipt);

// "加入所选商品" with several goods selected: refuses more than 300 and a quantity not above
// 0, then stages each in order under one batch answer. Returns how many were staged.
int StagePurchaseBatch(const QStringList& goods, double qty, const QString& number,
                       PurchaseKind kind = PurchaseKind::Receipt);

// The answer of one add command of the return picker about goods whose stock in the
// warehouse is below 1, kept for the rest of its batch.
enum class LowStockAnswer { NotAsked, Skip, Add };
// Stages one goods item for a return: quantity 1 at the purchase price, no duplicate check.
// Goods with less than 1 in stock are refused once per batch (negative stock not allowed) or
// asked about once (allowed): the answer holds for the rest of the batch. Returns whether a
// row was staged.
bool StagePurchaseReturnGoods(const QString& goods, double stock, LowStockAnswer* answer);

// A typed edit of a staged row ("dj", "taxdj", "tax", "sl", "dzl"); refusals are shown.
bool EditStagedRow(qint64 id, const QString& fieldName, const QString& text);

// OK: every staged row of the operator, oldest first, becomes a line of the target's kind;
// rows without goods are dropped and the staging rows are cleared. Returns the number the
// lines carry.
QString TransferPurchaseStaging(const TStagingTarget& target);

// Statement of the staging list: the operator's rows, newest first (value: the operator).
QString PurchaseStagingSql();
