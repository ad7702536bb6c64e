/*
 * Saves, reads, lists and deletes contract rows in tzb_htgl together with the attachment copies
 * kept beside the program. SaveContract settles the stored names first, then copies the files,
 * writes the row and uploads after the commit, so a failed upload cannot undo the row. The two
 * delete functions work the other way round: the row change is committed first and the local files
 * go afterwards. Reading and listing build on the same select text, to which they append further
 * conditions. The writing functions ask the account's right inside their transaction, before they
 * change the table.
 */
#include "salesext/htgllogic.h"
#include "base/formats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "base/contracts.h"
#include "base/datamodule.h"
#include "base/numbering.h"
#include "base/progdir.h"
#include "base/rights.h"
#include "base/session.h"
#include "base/sqlname.h"
#include "base/textutil.h"
#include "salesext/htglftp.h"

namespace htgllogic_detail {

// Both arrays are indexed by slot minus one and must stay in step: slot 2 is ht_fujian2 with
// ht_fjname2. The names are put straight into SQL text, so they have to remain fixed column names.
const char* const kStoredCols[kContractSlots] = {"ht_fujian", "ht_fujian2", "ht_fujian3"};
const char* const kShownCols[kContractSlots] = {"ht_fjname", "ht_fjname2", "ht_fjname3"};

QString AttachmentFolder() { return ProgramDir() + QStringLiteral("/tzbht"); }

QString C(const char* s) { return QString::fromLatin1(s); }

// The contract with its partner and handler; both must exist.
QString ContractSelect(bool customer) {
  // Both branches end inside a where clause, so callers append text that starts with " and ". The
  // customer branch renames kh_name to ghs_name, which lets ReadContract read one field for either
  // type; ghs_sn likewise holds a customer number in 'kh' rows.
  return customer ? QStringLiteral(
                        "select h.*, u.u_name, p.kh_name as ghs_name from tzb_htgl h join tzb_user u on u.u_sn=h.u_sn "
                        "join tzb_khxx p on p.kh_sn=h.ghs_sn where h.ht_type='kh'")
                  : QStringLiteral(
                        "select h.*, u.u_name, p.ghs_name from tzb_htgl h join tzb_user u on u.u_sn=h.u_sn "
                        "join tzb_ghsxx p on p.ghs_sn=h.ghs_sn where h.ht_type='ghs'");
}

}  // namespace htgllogic_detail

using namespace htgllogic_detail;

// The refusal is written on success too, as an empty text, so an old message does not linger.
// Example: customer, number 100002, slot 2 and a chosen plan.v2.PDF give kh100002_2.PDF; the last
// dot decides and the letter case is kept.
QString ContractStoredName(bool customer, const QString& contractSn, int slot, const QString& chosenPath,
                           QString* refusal) {
  static const QRegularExpression kExt(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
  const QFileInfo fi(chosenPath.trimmed());
  const QString shown = fi.fileName();
  // Without a dot this is -1 and the file is kept with no extension. A name ending in a dot has an
  // empty extension, which fails the pattern below and is refused.
  const qsizetype dot = shown.lastIndexOf(QLatin1Char('.'));
  // A name starting with its only dot (".profile") has no extension.
  const QString ext = dot > 0 ? shown.mid(dot + 1) : QString();
  QString why;
  // The name is empty when the path is blank or ends in a separator. The tests form a chain, so
  // the first one that fails supplies the message.
  if (shown.isEmpty())
    why = QStringLiteral("合同附件%1没有文件名。").arg(slot);
  else if (dot > 0 && !kExt.match(ext).hasMatch())
    why = QStringLiteral("合同附件%1的扩展名只能是1到8个字母或数字：").arg(slot) + shown;
  else if (shown.size() > 64)
    why = QStringLiteral("合同附件%1的文件名不能超过64个字符：").arg(slot) + shown;
  // Slot 1 carries no slot suffix. The kh or ghs prefix keeps a customer and a supplier contract
  // of the same number from sharing a file name.
  const QString stored = (customer ? QStringLiteral("kh") : QStringLiteral("ghs")) + contractSn +
                         (slot > 1 ? QStringLiteral("_%1").arg(slot) : QString()) +
                         (ext.isEmpty() ? QString() : QStringLiteral(".") + ext);
  // Counts the whole stored name: kh100002_2.pdf is 14 characters. The test is skipped when an
  // earlier reason is already set.
  if (why.isEmpty() && stored.size() > 32) why = QStringLiteral("合同附件%1的存储文件名超过32个字符：").arg(slot) + stored;
  if (refusal) *refusal = why;
  return why.isEmpty() ? stored : QString();
}

namespace {
// Every write of the contracts window asks its right of the account as it stands now, inside
// the write.
void RefuseContractRight() { RefuseWithoutMenuRight(QStringLiteral("rcgl"), 3, QStringLiteral("合同管理！")); }
}  // namespace

// A refusal ends the save before a file is copied or a row written, while a failed copy only adds
// a note and the save goes on without that attachment.
TContractSaveResult SaveContract(const TContractInput& in) {
  TContractSaveResult r;
  if (in.partnerSn.trimmed().isEmpty()) {
    r.refusal = QStringLiteral("必须选择合同单位！");
    return r;
  }
  if (in.name.trimmed().isEmpty()) {
    r.refusal = QStringLiteral("合同名称必须填写！");
    return r;
  }
  if (in.handlerSn.trimmed().isEmpty()) {
    r.refusal = QStringLiteral("请选择经办人！");
    return r;
  }
  // Read once, so that the path text stored in the row and the later decision to upload rest on
  // the same settings.
  const TFtpSettings ftp = ReadFtpSettings();
  const TSessionState& s = Session();
  Transaction tx;
  RefuseContractRight();
  // The number is needed before the files are looked at, because it is part of each stored name. A
  // modified contract keeps its own.
  const QString sn = in.modify ? in.contractSn : NextSerial(QStringLiteral("tzb_htgl"), QStringLiteral("ht_sn"));
  // Every chosen file is checked before anything is copied.
  QString stored[kContractSlots], shown[kContractSlots];
  for (int i = 0; i < kContractSlots; ++i) {
    if (in.files[i].trimmed().isEmpty()) continue;
    stored[i] = ContractStoredName(in.customer, sn, i + 1, in.files[i], &r.refusal);
    if (!r.refusal.isEmpty()) return r;
    shown[i] = QFileInfo(in.files[i].trimmed()).fileName();
  }
  bool given[kContractSlots] = {false, false, false};
  bool any = false;
  for (int i = 0; i < kContractSlots; ++i) {
    if (stored[i].isEmpty()) continue;
    QDir().mkpath(AttachmentFolder());
    const QString target = ContractFilePath(stored[i]);
    const QString source = QFileInfo(in.files[i].trimmed()).absoluteFilePath();
    bool copied = false;
    // The user may have chosen the copy already lying in the attachment folder. There is nothing
    // to copy then, and it is enough that the file exists.
    if (QFileInfo(source) == QFileInfo(target)) {
      copied = QFile::exists(target);
    } else {
      // Replaces a file of that name, but only once the new copy is there.
      const QString part = target + QStringLiteral(".part");
      // QFile::copy does not overwrite, so a .part file left by an earlier run would make the copy
      // fail.
      QFile::remove(part);
      // The order matters: QFile::rename does not overwrite either, so the old target has to go
      // first, and it is removed only after the copy has succeeded.
      copied = QFile::copy(source, part) && (!QFile::exists(target) || QFile::remove(target)) && QFile::rename(part, target);
      if (!copied) QFile::remove(part);
    }
    if (!copied) {
      r.notes << QStringLiteral("合同附件%1复制失败，未保存该附件：").arg(i + 1) + shown[i];
      continue;
    }
    given[i] = any = true;
  }
  // With a server set the row gets the remote marker even if no file was copied. Otherwise it gets
  // the local folder with a trailing separator, or nothing when no attachment was kept.
  const QString path = ftp.enabled() ? kContractRemotePath
                       : any         ? QDir::toNativeSeparators(AttachmentFolder() + QStringLiteral("/"))
                                     : QString();
  const QString name = SanitizeName(in.name.trimmed());
  // The short code is made from the trimmed name before sanitizing and cut to 32 characters.
  const QString jm = GetPinyinCode(in.name.trimmed()).left(32);
  const QString note = SanitizeName(in.note.trimmed());
  if (!in.modify) {
    // Slots without a copied file are stored as empty texts. The values follow the column order,
    // shown name before stored name for each slot, and gl_djh starts empty as a literal.
    ExecSql(QStringLiteral(
                "insert into tzb_htgl (ht_sn, ht_rq, ht_name, ht_fjname, ht_fujian, ht_fjname2, ht_fujian2, ht_fjname3, "
                "ht_fujian3, ht_path, u_sn, ht_jm, ghs_sn, a_name, ht_note, ht_type, gl_djh) "
                "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,'')"),
            {sn, in.date, name, given[0] ? shown[0] : QString(), given[0] ? stored[0] : QString(),
             given[1] ? shown[1] : QString(), given[1] ? stored[1] : QString(), given[2] ? shown[2] : QString(),
             given[2] ? stored[2] : QString(), path, in.handlerSn, jm, in.partnerSn, s.CurOperatorName, note,
             in.customer ? QStringLiteral("kh") : QStringLiteral("ghs")});
  } else {
    // Leaves ht_type, gl_djh and the attachment columns alone; slots with a newly copied file are
    // written one by one below.
    ExecSql(QStringLiteral("update tzb_htgl set ht_rq=?, ht_name=?, u_sn=?, ht_jm=?, ghs_sn=?, a_name=?, ht_note=? "
                           "where ht_sn=?"),
            {in.date, name, in.handlerSn, jm, in.partnerSn, s.CurOperatorName, note, sn});
    for (int i = 0; i < kContractSlots; ++i)
      if (given[i])
        ExecSql(QStringLiteral("update tzb_htgl set %1=?, %2=? where ht_sn=?").arg(C(kShownCols[i]), C(kStoredCols[i])),
                {shown[i], stored[i], sn});
    // ht_path follows slot 1: a new file in slot 2 or 3 alone leaves the stored path as it was.
    if (given[0]) ExecSql(QStringLiteral("update tzb_htgl set ht_path=? where ht_sn=?"), {path, sn});
  }
  tx.commit();
  r.contractSn = sn;
  if (any && ftp.enabled()) {
    // Stops at the first failed upload, so if slot 1 fails, slots 2 and 3 are not tried.
    for (int i = 0; i < kContractSlots && !r.ftpFailed; ++i)
      if (given[i] && FtpUpload(ftp, ContractFilePath(stored[i]), stored[i]) != FtpOutcome::Done) r.ftpFailed = true;
  }
  return r;
}

// Should several rows share the number, the one with the lowest id is taken. Without a match the
// default view comes back with found false.
TContractView ReadContract(const QString& contractSn, bool customer) {
  TContractView v;
  TQuery q;
  OpenQuery(q, ContractSelect(customer) + QStringLiteral(" and h.ht_sn=? order by h.id limit 1"), {contractSn});
  if (q.eof()) return v;
  v.found = true;
  v.customer = customer;
  v.id = q.field(QStringLiteral("id")).toLongLong();
  v.sn = q.text(QStringLiteral("ht_sn"));
  v.partnerSn = q.text(QStringLiteral("ghs_sn"));
  v.partnerName = q.text(QStringLiteral("ghs_name"));
  v.name = q.text(QStringLiteral("ht_name"));
  v.date = q.text(QStringLiteral("ht_rq"));
  v.handlerSn = q.text(QStringLiteral("u_sn"));
  v.handlerName = q.text(QStringLiteral("u_name"));
  v.note = q.text(QStringLiteral("ht_note"));
  v.path = q.text(QStringLiteral("ht_path"));
  v.docNo = q.text(QStringLiteral("gl_djh"));
  for (int i = 0; i < kContractSlots; ++i) {
    v.stored[i] = q.text(C(kStoredCols[i]));
    v.shown[i] = q.text(C(kShownCols[i]));
  }
  return v;
}

// The type comes from the lowest id with this number. For an unknown number the second query finds
// no row either, and found stays false.
TContractView ReadContract(const QString& contractSn) {
  const QString type = QueryScalar(QStringLiteral("select ht_type from tzb_htgl where ht_sn=? order by id limit 1"),
                                   {contractSn});
  return ReadContract(contractSn, type == QLatin1String("kh"));
}

// The row is chosen by id and the file by storedName, so the caller must pass both from the same
// contract and slot.
bool DeleteContractAttachment(qint64 id, int slot, const QString& storedName) {
  if (slot < 1 || slot > kContractSlots) return false;
  const QString file = ContractFilePath(storedName);  // "" for an empty or unusable name
  if (file.isEmpty() || !QFile::exists(file)) return false;
  Transaction tx;
  RefuseContractRight();
  ExecSql(QStringLiteral("update tzb_htgl set %1='', %2='' where id=?").arg(C(kStoredCols[slot - 1]), C(kShownCols[slot - 1])),
          {id});
  // Committed before the file is removed, so a failed update leaves the attachment in place.
  tx.commit();
  QFile::remove(file);
  return true;
}

// Without a server the local path is returned unchecked, so the file may not exist. An unusable
// name gives an empty path, with ftpFailed left false.
QString FetchContractAttachment(const QString& storedName, bool* ftpFailed) {
  if (ftpFailed) *ftpFailed = false;
  const QString local = ContractFilePath(storedName);
  if (local.isEmpty()) return {};
  const TFtpSettings ftp = ReadFtpSettings();
  if (!ftp.enabled()) return local;
  QDir().mkpath(AttachmentFolder());
  const FtpOutcome o = FtpDownload(ftp, QFileInfo(local).fileName(), local);
  if (o == FtpOutcome::Done) return local;
  if (ftpFailed) *ftpFailed = true;
  // Any failure sets ftpFailed, but only a missing connection leads to the folder; after other
  // failures the local path is still returned.
  return o == FtpOutcome::NotConnected ? AttachmentFolder() : local;
}

void DeleteContractAndLink(const QString& contractSn) {
  TQuery q;
  OpenQuery(q, QStringLiteral("select gl_djh, ht_fujian, ht_fujian2, ht_fujian3 from tzb_htgl where ht_sn=?"), {contractSn});
  QStringList files, docs;
  // File names and linked document numbers are gathered before the delete, since they are gone
  // once the rows are.
  for (; !q.eof(); q.next()) {
    docs << q.text(QStringLiteral("gl_djh")).trimmed();
    for (const char* col : kStoredCols)
      if (const QString p = ContractFilePath(q.text(C(col))); !p.isEmpty()) files << p;
  }
  {
    Transaction tx;
    RefuseContractRight();
    // The prefix tells which table holds the link: CJ numbers are looked up in tzb_jhd by j_sn, XS
    // numbers in tzb_lsxsd by gl_djh. An empty or differently prefixed number needs no update.
    for (const QString& doc : docs) {
      if (doc.startsWith(QLatin1String("CJ")))
        ExecSql(QStringLiteral("update tzb_jhd set ht_sn='' where j_sn=?"), {doc});
      else if (doc.startsWith(QLatin1String("XS")))
        ExecSql(QStringLiteral("update tzb_lsxsd set ht_sn='' where gl_djh=?"), {doc});
    }
    ExecSql(QStringLiteral("delete from tzb_htgl where ht_sn=?"), {contractSn});
    tx.commit();
  }
  for (const QString& f : files) QFile::remove(f);
}

// Returns text and parameters together; their order must match: from, to, then the search
// patterns.
TQueryStatement ContractListStatement(const TContractFilter& f) {
  const QString key = SanitizeName(f.key.trimmed());
  const QString partnerKey = f.customer ? QStringLiteral("p.kh_sn") : QStringLiteral("p.ghs_sn");
  const QString partnerName = f.customer ? QStringLiteral("p.kh_name") : QStringLiteral("p.ghs_name");
  const QString partnerJm = f.customer ? QStringLiteral("coalesce(p.kh_jm,'')") : QStringLiteral("coalesce(p.ghs_jm,'')");
  // The whole to-day counts, whatever time a date may carry.
  QString sql = ContractSelect(f.customer) + QStringLiteral(" and h.ht_rq>=? and h.ht_rq<=?");
  QVariantList p{f.from, DayEndText(f.to)};
  if (!key.isEmpty()) {
    sql += QStringLiteral(" and ") + LikeAnyCond({QStringLiteral("coalesce(h.ht_name,'')"),
                                                  QStringLiteral("coalesce(h.ht_jm,'')"), partnerName, partnerJm,
                                                  partnerKey});
    const QString like = LikeContains(key);
    // One pattern for each of the five columns named above; adding a column there needs another
    // one here.
    p << like << like << like << like << like;
  }
  return {sql + QStringLiteral(" order by h.id desc"), p};
}
