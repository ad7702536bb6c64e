#pragma once
// Approval and posting of processing orders (JG): the products come into the header's
// warehouse ("jg" rows), the materials leave their own warehouses ("pl" rows), with stock,
// moving-average cost, month rows, wages rows, FIFO layers and plan progress.
#include <QString>

// Posts an approved processing order; runs inside the approval's transaction. Refuses (AppError,
// nothing written) a document whose handler, department, material goods or material warehouse
// row is missing, or that carries one product on two lines.
void PostProcessingOrder(const QString& docNo);
// ApproveDocument with the processing order's posting: one transaction, the material stock
// check first (unless AllowZeroStockOut is on: the form asks before). Returns the number.
QString ApproveProcessingOrder(qint64 headerId, const QString& approver);

// Produced quantities of an approved plan from the approved processing lines that name its
// order number: jg_scsl = min(jg_sl, Σ processed) per product, pl_jgzsl = min(pl_zsl, pl_sl × Σ).
// For approved plans only; processing orders call it at their approval and its cancel.
void RecomputePlanProgress(const QString& planNumber);
void RecomputePlanProgressForOrder(const QString& orderNo);
// Every plan named by the manufacturing numbers of the processing order's product lines.
void RecomputePlanProgressOfProcessing(const QString& docNo);
