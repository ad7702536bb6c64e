#pragma once
// Fixed assets: the cards of tzb_gdzc, their categories (tzb_gdzclb) and parameter values
// (tzb_gdzccs), the change, lending and disposal records, the depreciation figures and the
// import of cards from a workbook.
//
// Quantities of a card always keep lent and disposed at 0 or more and
// available = total - lent - disposed within [0, total]; every operation that moves them
// writes its record and the card in one transaction.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Kinds of parameter values (gs_flag).
enum TAssetParamKind { kAssetDept = 1, kAssetKeeper = 2, kAssetUser = 3, kAssetUnit = 4, kAssetApprover = 5 };

inline const QString kAllAssetCategories = QStringLiteral("所有类别");
inline const QString kAllAssetDepts = QStringLiteral("所有部门");
inline const QString kAssetNumberTaken = QStringLiteral("资产编号已经存在，请重新填写！");
// A number that a deleted card's records still name is not given to another card.
inline const QString kAssetNumberHasRecords = QStringLiteral("该资产编号仍有已删除资产的借用、报废或变动记录，请重新填写！");

// The method names in the order of their codes "0", "1", "2".
QStringList AssetMethodNames();
// The code of a method name; any other name is the straight line.
QString AssetMethodCode(const QString& name);

// ---------------------------------------------------------------- categories and parameters

QStringList AssetCategoryNames();
QStringList AssetParamValues(int kind);
// Adds the value (trimmed, sanitised) unless empty or already held by the kind.
void AddAssetParamIfMissing(int kind, const QString& text);
// A new category or value with a fresh serial and no name; returns its id.
qint64 AddAssetCategory();
qint64 AddAssetParam(int kind);
void RenameAssetCategory(qint64 id, const QString& name);
void RenameAssetParam(qint64 id, const QString& name);
// "" when the row may be deleted, else the refusal.
QString AssetCategoryDeleteRefusal(qint64 id);
QString AssetParamDeleteRefusal(qint64 id);
void DeleteAssetCategory(qint64 id);
void DeleteAssetParam(qint64 id);

// ---------------------------------------------------------------- cards

struct TAssetCard {
  QString number, name, model, category, unit, dept, keeper, user, location, maker;
  QString state = QStringLiteral("在用");
  QString description, remark, note, barcode;
  double quantity = 1;  // the available quantity as the card dialog shows it
  double price = 0, salvageRate = 5;
  int life = 5;
  int method = 0;       // index into AssetMethodNames()
  QDate purchased;
  // A card read from the register also carries its units lent or disposed and the value,
  // price and available quantity it holds; a new card has none of them.
  bool stored = false;
  double otherUnits = 0, storedValue = 0, storedPrice = 0, storedQuantity = 0;
  // The value of all the card's units (available, lent and disposed): quantity × price for a
  // new card or a new price; at the stored price the stored value changed by the units the
  // quantity edit adds or takes away.
  double cost() const;
  double salvage() const { return cost() * salvageRate / 100; }
};

struct TAssetQuantities {
  double total = 0, available = 0, lent = 0, disposed = 0;
};
TAssetQuantities AssetQuantities(const QString& number);

// The refusal of a card save in its order ("" when it may be saved); id 0 for a new card.
QString CheckAssetCard(const TAssetCard& card, qint64 id);
TAssetCard StoredAssetCard(qint64 id);

// The attachment folder and the stored name of a new attachment taken from source, copied
// there. The stored name is the save time plus the source's extension; "" and the reason
// in *error when the copy failed.
QString AssetAttachmentDir();
QString StoreAssetAttachment(const QString& source, const QDateTime& at, QString* error);
// The full path of a stored attachment name, "" for a name that is not a plain file name
// of the attachment folder.
QString AssetAttachmentPath(const QString& storedName);
// The picture of a card: its file name in the picture folder and its full path.
QString AssetPictureName(const QString& serial);
QString AssetPicturePath(const QString& serial);

struct TAssetAttachment {
  QString stored, chosenName;  // both empty: none
};

// Adds a card; returns its id. Raises AppError with the refusal.
qint64 AddAssetCard(const TAssetCard& card, const TAssetAttachment& attachment);
// Rewrites a card: the quantity entered is its new available quantity; the total becomes
// available + lent + disposed, and the value (with the salvage) stays that of all the units
// (TAssetCard::cost with the lent, disposed and stored figures read again here). replaceAttachment: set zc_fj/zc_fjname to attachment
// (empty to remove it).
void ModifyAssetCard(qint64 id, const TAssetCard& card, bool replaceAttachment, const TAssetAttachment& attachment);
// Copies a card under a new number: total = available, nothing lent or disposed, no
// attachment, no depreciation figures; the value and salvage are those of the available
// units it copies. Returns the new card's serial.
QString CopyAssetCard(qint64 id, const QString& newNumber);
void DeleteAssetCard(qint64 id);
// Writes the keeper ("bgr") or location ("cfdd") into every card of ids.
void SetAssetsKeeperOrLocation(const QList<qint64>& ids, const QString& mode, const QString& value);

// ---------------------------------------------------------------- records

struct TAssetChange {
  QDate date;
  QString reason, dept, keeper, applicant, approver, location, other, note;
  double quantity = 1, value = 0;
};
QString AddAssetChange(const QString& number, const TAssetChange& c);
void ModifyAssetChange(qint64 id, const TAssetChange& c);
TAssetChange StoredAssetChange(qint64 id, QString* assetNumber);
void DeleteAssetChange(qint64 id);

struct TAssetLending {
  QDate date, plannedReturn;
  QString dept, borrower, approver, note;
  double quantity = 1;
};
// The quantity that may be lent: available, plus the record's own when modifying.
double LendableQuantity(const QString& number, qint64 recordId);
QString AddAssetLending(const QString& number, const TAssetLending& l);
void ModifyAssetLending(qint64 id, const TAssetLending& l);
TAssetLending StoredAssetLending(qint64 id, QString* assetNumber);
// Marks the record returned and gives its quantity back; a returned record is refused.
void ReturnAssetLending(qint64 id, const QString& remark, const QDate& on);
void DeleteAssetLending(qint64 id);

struct TAssetDisposal {
  QDate date;
  QString way = QStringLiteral("报废");
  QString reason;
  double quantity = 1;
};
double DisposableQuantity(const QString& number, qint64 recordId);
QString AddAssetDisposal(const QString& number, const TAssetDisposal& d);
void ModifyAssetDisposal(qint64 id, const TAssetDisposal& d);
TAssetDisposal StoredAssetDisposal(qint64 id, QString* assetNumber);
void DeleteAssetDisposal(qint64 id);

// ---------------------------------------------------------------- lists

struct TAssetFilter {
  QString category = kAllAssetCategories, dept = kAllAssetDepts, key;
};
void AssetRegisterSql(const TAssetFilter& f, QString* sql, QVariantList* params);
// kind 2 change, 3 lending, 4 disposal records.
void AssetRecordsSql(int kind, const QDate& from, const QDate& to, const QString& key, QString* sql,
                     QVariantList* params);
// The print rows of one change (kind 2) or lending (3) number, with the card's name.
void AssetRecordPrintSql(int kind, const QString& number, QString* sql, QVariantList* params);
// The print rows of the cards (ids in order), with the two-dimensional code text ewmtxt.
void AssetCardPrintSql(const QList<qint64>& ids, QString* sql, QVariantList* params);

// ---------------------------------------------------------------- depreciation

struct TDepreciation {
  double monthly = 0, accumulated = 0, net = 0;
};
// Whole years and months of use from the purchase date to now; a purchase in the future
// has none.
void AssetUsage(const QDate& purchased, const QDateTime& now, int* years, int* months);
// The figures of a card after `months` months of use; accumulated depreciation never
// exceeds cost - salvage, so the net value never falls below the salvage value.
TDepreciation ComputeDepreciation(double cost, double salvage, int life, const QString& method, int months);

struct TDepreciationRun {
  int cards = 0;             // cards given new figures
  QStringList skipped;       // asset numbers whose purchase date is not a date
};
TDepreciationRun RunDepreciation(const QDateTime& now);

// ---------------------------------------------------------------- import

struct TAssetImportCount {
  int read = 0, rejected = 0;
  int imported() const { return read - rejected; }
};
inline const QString kImportRowOk = QStringLiteral("可顺利导入");
inline const QString kImportRowTaken = QStringLiteral("资产编号已存在，不能导入");
inline const QString kImportRowUnreal = QStringLiteral("数量、单价或残值率不是有效的数值，不能导入");

// Reads the first sheet of the workbook into the operator's staging rows (replacing
// them). Raises AppError when the file is not a readable workbook.
TAssetImportCount StageAssetWorkbook(const QString& path);
QString AssetStagingSql();
// Turns the operator's importable staging rows into cards, adds their categories and
// parameter values, and clears the staging rows.
void ImportStagedAssets();
QString AssetImportSummary(const TAssetImportCount& c);
// The template workbook the import dialog offers ("模板文件/固定资产模板.xlsx" under the
// program folder): written with the column headers in import order when it is missing.
// Returns its path; AppError when it cannot be written.
QString EnsureAssetTemplate();
