#pragma once
// The approval pattern shared by the documents with a header and draft lines.
#include <QString>
#include <functional>

// Approves the header of the kind with the given id in one transaction: renumbers drafts that
// clash with it, runs the stock check when the kind is checked on approval, marks the header
// approved, deletes stray pending headers of its number and calls post(number).
// Returns the number the document carries.
QString ApproveDocument(const QString& kind, qint64 headerId, const QString& approver, bool checkStock,
                        const std::function<void(const QString&)>& post);
