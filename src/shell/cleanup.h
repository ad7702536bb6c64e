#pragma once
// Data cleanup and the clearing step of the first-use guide. No widget header here.
#include <QDateTime>
#include <QString>

enum class CleanupMode {
  KeepBasics,  // "保留基本信息": ClearBusinessData
  DeleteAll    // "删除所有数据(admin密码为空)": CreateAllTables
};

// The checked copy into the program folder under the backup naming; its full path.
// Throws AppError ("备份失败：...") when the copy fails.
QString MakeCleanupBackup(const QDateTime& now = QDateTime::currentDateTime());

// Clears as the mode says, in one transaction that first asks the administrator role of the
// account as it stands now (WriteRefusal with the menu's text, nothing cleared); the main
// window rebuilds its kept windows afterwards, and after DeleteAll (every operator gone but
// the built-in administrator) a new login is asked for.
void RunCleanup(CleanupMode mode);

// The command "确定(F6)": the administrator role (asked before the backup is written and again
// in the clearing), the backup question (a failed copy stops everything), the clearing
// question, the clearing and "删除完成！". True when the data were cleared.
bool CleanupWithQuestions(CleanupMode mode);

// The guide's choices of its third page.
enum class GuideClear { All, KeepGoods, KeepPartners, Skip };
// Asks its question and clears behind the cleanup's right (asked after the question); false
// when the user said No or the right was refused (the page stays).
bool GuideClearStep(GuideClear choice);

struct TCompanyData {
  QString name, shortName, tele, address;
};
TCompanyData LoadCompanyData();
// Writes the first tzb_company row (a new one when the table is empty). Texts are trimmed
// and cut to their columns' lengths. False (nothing written) when the full name is empty, or
// when the account as it stands now is no longer the administrator's (the guide is the
// cleanup's; the refusal is shown).
bool SaveCompanyData(const TCompanyData& c);
