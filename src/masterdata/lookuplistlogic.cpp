/*
 * Keeps the four short value lists in one set of routines driven by a table of texts and column
 * names, so that a list differs from another by its LookupInfo entry and not by code. Reading and
 * writing build their statements from that entry, while names and keys are bound as parameters.
 * Both writes check the user's right inside their transaction, and a WriteRefusal becomes a
 * message and an empty or false result. Other exceptions pass on to the caller. LookupCallerItems
 * puts the rows of LookupRows behind the first item the calling dialog expects.
 */
#include "masterdata/lookuplistlogic.h"

#include "base/datamodule.h"
#include "base/numbering.h"
#include "base/textutil.h"
#include "base/writecheck.h"
#include "masterdata/spxxgl_addlogic.h"
#include "platform/dialogs.h"

// The entries stand in the order of LookupKind, because the kind's number is the index: Shelf is 3
// and gets tzb_hjxx. A new kind needs its entry at the same position. The table is static, so the
// returned reference stays valid.
const LookupListInfo& LookupInfo(LookupKind kind) {
  static const LookupListInfo kInfo[] = {
      {"tzb_dw", "dw_sn", "dw_name", true, QStringLiteral("单位管理"), QStringLiteral("编号"),
       QStringLiteral("单位名称"), QStringLiteral("增加单位"), QStringLiteral("单位名称："), 32,
       QStringLiteral("单位名称必须填写！"), QStringLiteral("您确定要删除该单位信息吗！"), QStringLiteral("增加新单位..."),
       QStringLiteral("增加新单位...")},
      {"tzb_color", "color_sn", "color_name", true, QStringLiteral("颜色管理"), QStringLiteral("编号"),
       QStringLiteral("颜色名称"), QStringLiteral("颜色"), QStringLiteral("颜色名称："), 64,
       QStringLiteral("颜色名称必须填写！"), QStringLiteral("您确定要删除该颜色信息吗！"), QString(), QString()},
      {"tzb_ggxh", "gg_sn", "gg_name", true, QStringLiteral("规格型号"), QStringLiteral("编号"),
       QStringLiteral("规格型号"), QStringLiteral("增加规格型号"), QStringLiteral("规格型号名称："), 64,
       QStringLiteral("规格型号名称必须填写！"), QStringLiteral("您确定要删除该规格型号吗！"), QString(), QString()},
      {"tzb_hjxx", "hj_sn", "hj_name", false, QStringLiteral("库位信息"), QStringLiteral("库位编号"),
       QStringLiteral("库位名称"), QStringLiteral("增加货架信息"), QStringLiteral("货架名称："), 64,
       QStringLiteral("库位名称必须填写！"), QStringLiteral("您确定要删除该库位信息吗！"), QString(),
       QStringLiteral("增加新库位...")},
  };
  return kInfo[int(kind)];
}

std::vector<LookupRow> LookupRows(LookupKind kind) {
  const LookupListInfo& i = LookupInfo(kind);
  TQuery q;
  // The order follows the row id: units, colours and specifications show the latest added first,
  // shelves the earliest.
  OpenQuery(q, QStringLiteral("select %1, %2 from %3 order by id%4")
                   .arg(QLatin1String(i.keyColumn), QLatin1String(i.nameColumn), QLatin1String(i.table),
                        i.newestFirst ? QStringLiteral(" desc") : QString()));
  std::vector<LookupRow> out;
  for (q.first(); !q.eof(); q.next()) out.push_back({VariantText(q.value(0)), VariantText(q.value(1))});
  return out;
}

QString AddLookupValue(LookupKind kind, const QString& nameIn) {
  const LookupListInfo& i = LookupInfo(kind);
  // The checks below and the insert use the cleaned name, so the length and the duplicate test
  // apply to what is really stored.
  const QString name = SanitizeText(nameIn.trimmed());
  if (name.isEmpty()) {
    ShowInfo(i.emptyMessage);
    return {};
  }
  if (name.size() > i.maxLength) {
    // chopped(1) drops the colon that ends the label: "单位名称：" becomes "单位名称" in the message.
    ShowInfo(QStringLiteral("%1不能超过%2个字符！").arg(i.nameLabel.chopped(1)).arg(i.maxLength));
    return {};
  }
  // The goods dialogs offer each value once: a second "张" would be a second unit of one name.
  // The test and the insert share one transaction, so two workstations cannot both add it.
  QString key;
  try {
    Transaction tx;
    RefuseWithoutGoodsDialogRight();
    // The query gives "1" when the name exists and an empty text when no row matches.
    const bool taken = !QueryScalar(QStringLiteral("select 1 from %1 where %2 = ? limit 1")
                                        .arg(QLatin1String(i.table), QLatin1String(i.nameColumn)),
                                    {name})
                            .isEmpty();
    // A taken name leaves key empty and the transaction uncommitted; the empty key is what leads
    // to the message after the block.
    if (!taken) {
      key = NextSerial(QLatin1String(i.table), QLatin1String(i.keyColumn));
      ExecSql(QStringLiteral("insert into %1 (%2, %3) values (?, ?)")
                  .arg(QLatin1String(i.table), QLatin1String(i.keyColumn), QLatin1String(i.nameColumn)),
              {key, name});
      tx.commit();
    }
  } catch (const WriteRefusal& e) {
    ShowInfo(e.message());
    return {};
  }
  // Shown after the transaction has ended, so that an open message box does not hold it.
  if (key.isEmpty()) ShowInfo(QStringLiteral("%1“%2”已经存在，不能重复添加！").arg(i.nameLabel.chopped(1), name));
  return key;
}

bool DeleteLookupValue(LookupKind kind, const QString& key) {
  const LookupListInfo& i = LookupInfo(kind);
  // Tested before the question, so the user is not asked about a shelf that cannot be deleted.
  if (kind == LookupKind::Shelf && key == QLatin1String("100001")) {
    ShowInfo(QStringLiteral("默认库位不能删除！"));
    return false;
  }
  if (!AskYesNo(i.deleteQuestion)) return false;
  try {
    Transaction tx;
    RefuseWithoutGoodsDialogRight();
    ExecSql(QStringLiteral("delete from %1 where %2 = ?").arg(QLatin1String(i.table), QLatin1String(i.keyColumn)), {key});
    tx.commit();
  } catch (const WriteRefusal& e) {
    ShowInfo(e.message());
    return false;
  }
  return true;
}

bool RefillsCallerList(const QString& pickerCaller) {
  return pickerCaller == QLatin1String("spxxgl_add") || pickerCaller == QLatin1String("spxxgl_modi");
}

QStringList LookupCallerItems(LookupKind kind, const QString& pickerCaller) {
  if (!RefillsCallerList(pickerCaller)) return {};
  const LookupListInfo& i = LookupInfo(kind);
  QStringList out;
  // A unit list refilled for "spxxgl_add" starts with "增加新单位...". A shelf list has no such item
  // there, but starts with "增加新库位..." for "spxxgl_modi".
  const QString first = pickerCaller == QLatin1String("spxxgl_add") ? i.entryFirstItem : i.editorFirstItem;
  if (!first.isEmpty()) out << first;
  for (const LookupRow& r : LookupRows(kind)) out << r.name;
  return out;
}
