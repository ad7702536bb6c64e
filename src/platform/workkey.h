#pragma once
// The key of the window on whose behalf code runs now. The operator work tables
// (tzb_tempspxf, tzb_tempspxf2, tzb_scjgdpltmp) and the import staging of bills of materials
// (tzb_plxxtmp) and assets (tzb_gdzctmp) are shared by every window of every program an
// operator has open; each row a window stages there carries this key (column w_key), and a
// window reads, commits and clears only the rows of its own key, so that two windows of one
// operator, in one program or on two workstations, never take or delete each other's rows.
//
// A window that the form registry opens outside every window gets a key of its own, kept for
// its lifetime (SetWorkKey) and current while it is built, shown and freed; dialogs and forms
// shown inside it (its pickers and entry dialogs) work under the window's key. Code outside
// every window works under the empty key. SQL reads the current key through the function qw_wkey() that the data
// module gives every connection.
#include <QString>

class QObject;

QString CurrentWorkKey();
// A key no other window of any program has. Once a running copy has named its station and
// run (SetWorkstationRun), every key it gives out reads "<station>.<run>.<n>".
QString NewWorkKey();

// A station is one program of one user on one computer, of which one copy runs at a time
// (the single-instance lock); a run is one such copy. A key that names this station but an
// earlier run belongs to a copy that is gone (it crashed or was killed before its windows
// cleared their rows): nobody can take those rows any more, so the next copy clears them,
// without ever touching another station's rows, whoever their operator is.
void SetWorkstationRun(const QString& station, const QString& run);
// "<station>." — the start every key of this station carries ("" when none was named).
QString WorkStationKeyPrefix();
// "<station>.<run>." — the start every key of this run carries ("" when none was named).
QString WorkRunKeyPrefix();

// The key a window keeps for its lifetime ("" when it has none).
void SetWorkKey(QObject* window, const QString& key);
QString WorkKeyOf(const QObject* window);

// Makes a key current for its own lifetime and puts back the one current before.
class TWorkKeyScope {
public:
  explicit TWorkKeyScope(const QString& key);
  // The window's own key, or the current one when the window has none.
  explicit TWorkKeyScope(const QObject* window);
  ~TWorkKeyScope();
  TWorkKeyScope(const TWorkKeyScope&) = delete;
  TWorkKeyScope& operator=(const TWorkKeyScope&) = delete;

private:
  QString previous_;
};
