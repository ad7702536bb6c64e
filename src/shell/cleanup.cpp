/*
 * Clears business data, either from the cleanup command or as a step of the first-use guide, and
 * reads and writes the company row. Both clearing paths put a question to the user, test the
 * administrator right together with the write, and finish in AfterClearing. The cleanup command
 * also offers a backup beforehand; the guide's step does not.
 */
#include "shell/cleanup.h"

#include "base/datamodule.h"
#include "base/progdir.h"
#include "base/writecheck.h"
#include "ledger/schema.h"
#include "platform/apperror.h"
#include "platform/dialogs.h"
#include "shell/adminrights.h"
#include "shell/backup.h"
#include "shell/mainlogic.h"

#include <QDir>

QString MakeCleanupBackup(const QDateTime& now) {
  const QString target = BackupFolderPath(ProgramDir()) + BackupFileName(now);
  try {
    CopyDatabaseTo(target);
  } catch (const std::exception& e) {
    throw AppError(QStringLiteral("备份失败：") + ExceptionText(e));
  }
  return target;
}

namespace {
// After every table was made anew only the built-in administrator is left: the operator
// working now may no longer exist, so a new login follows, as after a restore.
void AfterClearing(bool operatorsGone) {
  RequestKeptWindowsRebuild();
  if (operatorsGone) RequestRelogin();
}
}  // namespace

void RunCleanup(CleanupMode mode) {
  {
    // A refusal or an error in the clearing leaves this block before commit. The right is tested
    // inside the transaction, ahead of the first change.
    Transaction tx;
    RefuseWithoutAdminRight(AdminCommand::Cleanup);
    if (mode == CleanupMode::KeepBasics)
      ClearBusinessData();
    else
      CreateAllTables();
    tx.commit();
  }
  // Runs after the transaction's block has closed, so no rebuild or new login is requested for a
  // clearing that threw.
  AfterClearing(mode == CleanupMode::DeleteAll);
}

namespace {
// The clearing behind its right; false (the operator told) when the right is refused.
bool ClearOrTell(const std::function<void()>& clear) {
  // A refused right becomes a message and false. Other exceptions pass through to the caller,
  // which shows their text.
  try {
    clear();
    return true;
  } catch (const WriteRefusal& e) {
    ShowInfo(e.message());
    return false;
  }
}
}  // namespace

bool CleanupWithQuestions(CleanupMode mode) {
  // Asked before the backup is written; asked again inside the clearing, after its questions.
  if (!WriteOrTell([] { RefuseWithoutAdminRight(AdminCommand::Cleanup); })) return false;
  if (AskYesNo(QStringLiteral("系统初始化之前建议先备份数据库，现在是否备份数据库？"))) {
    QString path;
    try {
      path = MakeCleanupBackup();
    } catch (const std::exception& e) {
      // Clearing without the copy the operator asked for would leave no way back.
      ShowMessage(ExceptionText(e) + QStringLiteral("\r\n\r\n数据未清理。"), kCaptionInfo, MsgButtons::Ok,
                  MsgIcon::Warning);
      return false;
    }
    ShowMessage(QStringLiteral("备份成功！备份文件保存在") + QDir::toNativeSeparators(path), kCaptionInfo,
                MsgButtons::Ok, MsgIcon::Information);
  }
  if (!AskDestructive(QStringLiteral("是否要删除所有营业数据？"))) return false;
  if (!ClearOrTell([mode] { RunCleanup(mode); })) return false;
  ShowMessage(mode == CleanupMode::DeleteAll ? QStringLiteral("删除完成！\r\n\r\n请重新登录。") : QStringLiteral("删除完成！"),
              kCaptionInfo, MsgButtons::Ok, MsgIcon::Information);
  return true;
}

bool GuideClearStep(GuideClear choice) {
  // Skip returns the answer itself: Yes moves the guide on, No keeps the page. The Skip case in
  // the switch below is therefore not reached.
  if (choice == GuideClear::Skip) return AskYesNo(QStringLiteral("您确定不清除任何数据，准备进行下一步吗？"));
  if (!AskDestructive(QStringLiteral("您确定要进行数据清理操做吗？"))) return false;
  // The guide is the cleanup's: the same right, asked after the question.
  if (!WriteOrTell([choice] {
        RefuseWithoutAdminRight(AdminCommand::Cleanup);
        switch (choice) {
          case GuideClear::All: CreateAllTables(); break;
          case GuideClear::KeepGoods: ClearBusinessData(); break;
          case GuideClear::KeepPartners: ResetBusinessTables(); break;
          case GuideClear::Skip: break;
        }
      }))
    return false;
  AfterClearing(choice == GuideClear::All);
  return true;
}

TCompanyData LoadCompanyData() {
  TCompanyData c;
  TQuery q;
  // The lowest id counts as the company's row; SaveCompanyData picks its row the same way, so both
  // work on the same one.
  OpenQuery(q, QStringLiteral("select c_name,c_jc,c_tele,c_address from tzb_company order by id limit 1"));
  if (q.eof()) return c;
  c.name = q.text(QStringLiteral("c_name"));
  c.shortName = q.text(QStringLiteral("c_jc"));
  c.tele = q.text(QStringLiteral("c_tele"));
  c.address = q.text(QStringLiteral("c_address"));
  return c;
}

namespace {
// Trims first, then cuts: with a column length of 50, a text of 60 characters keeps its first 50.
// An unknown column or a length of 0 leaves the trimmed text whole. A name of blanks becomes empty
// and makes SaveCompanyData return false.
QString Fit(const QString& column, const QString& text) {
  const TableDesc* t = FindTableDesc(QStringLiteral("tzb_company"));
  const ColumnDesc* c = t ? t->column(column) : nullptr;
  const QString v = text.trimmed();
  return c && c->length > 0 ? v.left(c->length) : v;
}
}  // namespace

bool SaveCompanyData(const TCompanyData& c) {
  const QString name = Fit(QStringLiteral("c_name"), c.name);
  if (name.isEmpty()) return false;
  // The order must match the placeholders of both statements below; the update appends the id as
  // its fifth value.
  const QVariantList v{name, Fit(QStringLiteral("c_jc"), c.shortName), Fit(QStringLiteral("c_tele"), c.tele),
                       Fit(QStringLiteral("c_address"), c.address)};
  return WriteOrTell([&] {
    RefuseWithoutAdminRight(AdminCommand::Cleanup);
    const QString id = QueryScalar(QStringLiteral("select id from tzb_company order by id limit 1"));
    if (id.isEmpty()) {
      ExecSql(QStringLiteral("insert into tzb_company (c_name,c_jc,c_tele,c_address) values (?,?,?,?)"), v);
    } else {
      QVariantList p = v;
      p << id.toLongLong();
      ExecSql(QStringLiteral("update tzb_company set c_name=?,c_jc=?,c_tele=?,c_address=? where id=?"), p);
    }
  });
}
