#pragma once
// Purchase and sales contracts (tzb_htgl) with up to three attachments each. An attachment is
// copied into the local folder tzbht under a stored name made of the type, the contract
// number, the slot and the chosen file's extension (kh100002.pdf, ghs100001_3.jpg), and, when
// an FTP server is set, uploaded there under the same name. Widget-free: the dialogs in
// htglforms.h gather input and call these.
#include <QString>
#include <QStringList>

#include "document/docquery.h"

inline const QString kContractRemotePath = QStringLiteral("远程FTP服务器");
inline constexpr int kContractSlots = 3;

// The stored name of attachment slot (1..3) of a contract; the refusal text (and "" returned)
// when the chosen file cannot be kept: an extension that is not 1 to 8 letters or digits, a
// stored name over 32 characters or a display name over 64.
QString ContractStoredName(bool customer, const QString& contractSn, int slot, const QString& chosenPath,
                           QString* refusal);

struct TContractInput {
  bool modify = false;      // "modi": the contract contractSn; else a new one
  bool customer = false;    // "kh" (customers) or "ghs" (suppliers)
  QString contractSn;       // modify only
  QString partnerSn;
  QString name, date, handlerSn, note;  // date yyyy-MM-dd
  QString files[kContractSlots];        // chosen paths ("" for none)
};

struct TContractSaveResult {
  QString refusal;    // nothing was saved
  QString contractSn; // the contract saved
  QStringList notes;  // attachments not kept (copy failed); the contract is saved
  bool ftpFailed = false;  // the row and the local copies stay
};
// Checks, copies the attachments into tzbht, writes the row in one transaction, then uploads
// the copied attachments when a server is set.
TContractSaveResult SaveContract(const TContractInput& in);

struct TContractView {
  bool found = false;
  qint64 id = 0;
  bool customer = false;
  QString sn, partnerSn, partnerName, name, date, handlerSn, handlerName, note, path, docNo;
  QString stored[kContractSlots], shown[kContractSlots];
};
// The contract of the number with its partner and handler (not found when either is gone).
TContractView ReadContract(const QString& contractSn, bool customer);
TContractView ReadContract(const QString& contractSn);  // its own type

// Removes attachment slot of the contract row id: the local file and the row's two columns.
// False (nothing changed) when the stored name has no local file.
bool DeleteContractAttachment(qint64 id, int slot, const QString& storedName);

// The local copy of a stored attachment, fetched first from the server when one is set.
// Returns the path to open: the file, or the tzbht folder when the server could not be reached;
// *ftpFailed tells whether "FTP连接失败！" is due.
QString FetchContractAttachment(const QString& storedName, bool* ftpFailed);

// Deletes the contract: the document carrying it loses the link and the row goes in one
// transaction; its local files are removed after the commit. Server copies stay.
void DeleteContractAndLink(const QString& contractSn);

struct TContractFilter {
  bool customer = false;
  QString from, to;  // yyyy-MM-dd; the to-day is included whole
  QString key;       // contract name or short code, partner name, short code or key
};
TQueryStatement ContractListStatement(const TContractFilter& f);
