#pragma once
// Contracts attached to documents (tzb_htgl): the partner and the document are recorded on
// the contract; deleting it removes its attachment files from the folder tzbht.
#include <QString>

// Records the partner and the document on the contract; a serial without a row changes
// nothing.
void LinkContract(const QString& contractSn, const QString& partnerSn, const QString& docNo);

// Deletes the contract's row, then its up to three attachment files in the folder tzbht of
// the program folder. Only the plain file name of a stored attachment is used, so a stored
// path never reaches a file outside that folder; missing files are ignored.
void DeleteContract(const QString& contractSn);

// The file inside tzbht that a stored attachment name stands for; empty when the name
// holds no usable file name.
QString ContractFilePath(const QString& storedName);
