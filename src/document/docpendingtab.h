#pragma once
// The pending tab every document window shares: the search row (partner filter with its
// panel, free text, date order), the document commands, the list of saved documents that
// wait for approval, and the commands and lines of the selected one. The kind gives the
// captions, columns, statements and commands; the tab keeps the selection across searches,
// shows the selected document's lines and enables the line commands by what is selected.
#include <QString>
#include <QWidget>
#include <functional>

#include "document/docflow.h"
#include "document/docwidgets.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDataGrid;
class TPartnerFilterPanel;

enum class PendingPartner { None, Customer, Supplier };

// A command of the tab: a button (with a caption), an item of the list's or the lines' popup
// (with a menu caption), both running run.
struct TPendingCommand {
  QString caption;
  std::function<void()> run;
  QString menuCaption;
  std::function<bool()> allowed;  // the right it needs (unset: none); popup items and line buttons follow it
  std::function<void(QPushButton*)> bind;  // the button, for the window's own name of it
  bool needsRow = true;       // a popup item that needs a row (document) or a line under the pointer
  bool hiddenWithoutRight = false;  // document popup: left out (not disabled) without the right
  bool addsLine = false;      // a line command that works without a line (only a document)
  int menuOrder = 0;          // the popup's order (stable among equals)
};

struct TPendingTabSpec {
  QString caption;
  PendingPartner partner = PendingPartner::None;
  QString partnerCaption;   // "客户：", "供货商名称：", ...
  QString keyCaption;       // "关键字：", "查找：", ...
  QString orderCaption;     // with dateOrder: the caption before "顺序"/"倒序" (may be empty)
  bool dateOrder = false;
  bool commandsOwnRow = false;  // the document commands on a row of their own under the search
  QString note;                 // an explanation at the right of the commands
  QString exitCaption;          // a button closing the window at the row's end ("" none)
  QList<TPendingCommand> documentCommands, lineCommands;
  QString linesPartnerCaption;  // above the lines: caption + the selected document's partner ("" none)
  QString partnerNameField;     // kh_name, ghs_name
  QList<TColumnSpec> listColumns, lineColumns;
  QString numberField = QStringLiteral("gl_djh");
  QString dateField;
  QString lineCountField = QStringLiteral("g_sn");  // "记录数：" under the lines ("" none)
  // The list's statement for the partner text (trimmed, sanitised, "全部…"/"当前…" read as
  // nothing), the search text (trimmed, sanitised) and the date order.
  std::function<TQueryStatement(const QString& partner, const QString& key, bool descending)> listStatement;
  QString linesSql;           // the selected document's lines; bound: its number
  // When set, the bound values of linesSql for the selected row of the list (a list of
  // document lines whose lower grid shows what hangs on the selected line).
  std::function<QVariantList(const TDataGrid* list, int row)> linesParams;
  std::function<QString(const QString& number)> linesSqlOf;  // in place of linesSql: by the number (several kinds)
  bool documentMenuWithoutRow = false;  // the list's popup also where no document is
  bool viewOnDoubleClick = true;        // a double click on the list runs the first command
};

class TDocPendingTab : public QWidget {
public:
  explicit TDocPendingTab(TPendingTabSpec spec, QWidget* parent = nullptr);

  // Reads the list again (the selected document stays selected) and shows its lines.
  void search();
  void showLines();
  QString selectedNumber() const;
  qint64 selectedLineId() const;
  // The listed documents (as shown, in list order) with their dates.
  QList<TListedDoc> listedDocs() const;
  const QString& dateField() const { return spec_.dateField; }
  // Document buttons by their rights: hidden (hiddenWithoutRight) or disabled without.
  void applyRights();
  // F2 searches; while the partner panel shows, F5 picks and Esc closes it. True when used.
  bool handleKey(int key);

  TDataGrid* list;
  TDataGrid* lines;
  QLineEdit* partner = nullptr;
  QPushButton* partnerButton = nullptr;
  TPartnerFilterPanel* panel = nullptr;
  QLineEdit* key;
  QComboBox* order = nullptr;
  QPushButton* searchButton;
  QLabel* linesPartner = nullptr;
  QLabel* noteLabel = nullptr;  // the explanation at the right of the commands (none without one)
  // Under the list, where one document is approved only from the list's popup: the line that
  // says so (none otherwise); shown with the approval right.
  QLabel* approveOneHint = nullptr;
  QWidget* linesPanel;   // the line commands with the lines
  QList<QPushButton*> documentButtons, lineButtons;  // in the order of the commands (null without caption)

  // The lines panel takes its height from the window: 245 up to 650, otherwise half of what
  // is left after the 260 the rest takes; the lines grid is 36 lower.
  static int LinesHeight(int windowHeight);
  void placeLines(int windowHeight);

private:
  void setUpPanel();
  TPendingTabSpec spec_;
  QList<TPendingCommand> commands_;
  std::function<bool()> approveOneAllowed_;
};
