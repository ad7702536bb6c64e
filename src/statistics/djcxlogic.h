#pragma once
// "单据查询" without widgets: the approved documents of the seventeen stock kinds (and every
// points redemption) of a period in one list, optionally matching a text in their number,
// original number or note, and the goods lines of one document.
#include <QDate>
#include <QString>
#include <vector>

class TQuery;

struct TDjcxFilter {
  QDate from, to;  // the end counts up to 23:59:59
  QString text;    // as typed; sanitised here; "" = every document
};

// Who the partner column of a kind names.
enum class DjcxPartner { None, Supplier, Customer, Department };

struct TDjcxKind {
  const char* zflx;       // the kind text listed
  const char* table;      // header table
  const char* rows;       // which header rows (status, flag or number prefix), over alias h
  const char* number;     // number column
  const char* date;       // date column
  const char* due;        // amount due expression ("0" when none)
  const char* paid;
  DjcxPartner partner;
  bool handler;           // joined with the staff table (u_name empty without)
  const char* warehouse;  // warehouse key column; "" = "------"
  const char* original;   // expression for djh2
  const char* note;       // note column
  const char* searchIn;   // comma-separated columns the text may be found in
  bool restricted;        // an operator bound to warehouses sees only his warehouses' documents
  int dsort;
};
const std::vector<TDjcxKind>& DjcxKinds();

// The list into q: djh, rq, yfje, sfje, zflx, dnote, a_name, ghskh, u_name, ck_name, djh2,
// dsort; ordered by dsort.
void RunDjcxList(TQuery& q, const TDjcxFilter& f);

// The lines of one document into q: sl, g_sn, g_name, dw_name, gg_name, color_name, in the
// order of the lines. False (q untouched) when the number's kind has no lines here.
bool RunDjcxLines(TQuery& q, const QString& number);
