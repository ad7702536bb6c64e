#pragma once
// The dated schema upgrade of the back office.
//
// The one row of tzb_xtcs holds the version marker cs_employdate: the stored date of the last
// upgrade step applied, "yyyy-MM-dd" (empty in a database whose tzb_xtcs was just created).
// UpgradeDatabaseSchema runs, in their fixed order, every step whose date is later than the
// marker read at its start. Each step adds columns (with the type its table description gives
// them), re-creates tables through their creation routines, back-fills values and adds default
// rows; a guarded block of a step runs only when its probed table or column is missing.
//
// Each step runs in its own transaction together with the write of its date into the marker,
// so a step takes effect whole or not at all. When a step fails, the marker is left just below
// the earliest pending step from the failing one on, so that the next run retries that step
// and runs every later one; the error is passed on.
#include <QString>

// The date the last step stores; a database whose marker is this date or later is current.
QString CurrentSchemaDate();

// Runs the pending steps. Must be called outside any open Transaction. A database error that
// no step traps is raised after the failing step has been rolled back.
void UpgradeDatabaseSchema();

// Re-creates tzb_xtcs with its default row but keeps the current marker, for restoring the
// default system settings: a restore must not make every old step run again on live data
// (several of them re-create courier companies, the year-end summary and work tables, or
// rewrite goods and document values).
void RecreateXtcsKeepingMarker();

// Widening of the numeric columns that older databases kept as numeric(28,6). SQLite keeps a
// NUMERIC column's values at full precision whatever scale its declaration names and has no
// way to change a column's declared type; the columns are created with their final types.
// Nothing needs to be written, so this completes without touching the database.
void WidenNumericColumns();

// Copies dw_name and g_sptm of the goods item (tzb_goods, matched on g_sn) into every line of
// the named line table. The table must be a described table with g_sn, dw_name and g_sptm.
void RefreshUnitAndBarcodeFromGoods(const QString& lineTable);

// The unique index on the goods code (ux_goods_gsn). Made where the stored codes are unique and
// "" returned; where codes repeat, nothing is made and the message naming them is returned (the
// index is left for a later run; the goods writers keep codes unique inside their transactions
// regardless). Runs inside the caller's transaction.
QString MakeGoodsCodeIndexWhereUnique();
bool GoodsCodeIndexExists();
