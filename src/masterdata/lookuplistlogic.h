#pragma once
// The four short lists offered by the goods dialogs: units (tzb_dw), colours (tzb_color),
// specifications (tzb_ggxh) and shelves (tzb_hjxx). Names are stored sanitized; keys are
// six-digit serials. No widgets.
#include <QString>
#include <QStringList>
#include <vector>

enum class LookupKind { Unit, Colour, Spec, Shelf };

struct LookupListInfo {
  const char* table;
  const char* keyColumn;
  const char* nameColumn;
  bool newestFirst;
  QString listCaption;     // the list dialog's caption
  QString keyCaption;      // grid column captions
  QString nameCaption;
  QString addCaption;      // the add dialog's caption
  QString nameLabel;
  int maxLength;
  QString emptyMessage;
  QString deleteQuestion;
  QString entryFirstItem;  // first item of the refilled list in the goods entry ("" = none)
  QString editorFirstItem; // the same in the goods editor
};

const LookupListInfo& LookupInfo(LookupKind kind);

struct LookupRow {
  QString key;
  QString name;
};
// Every row in the list order.
std::vector<LookupRow> LookupRows(LookupKind kind);

// The writes ask the goods dialogs' right (RefuseWithoutGoodsDialogRight) inside the write; a
// refusal is shown and nothing is written.
// Adds a value: an empty name shows the list's message and adds nothing. Returns the new key,
// "" when nothing was added.
QString AddLookupValue(LookupKind kind, const QString& name);
// Deletes the value of the key after the question; the default shelf is refused. Returns
// whether it deleted.
bool DeleteLookupValue(LookupKind kind, const QString& key);

// The items the caller's list control is refilled with for the caller tag ("spxxgl_add" the
// goods entry, "spxxgl_modi" the goods editor): the first item when the list has one, then
// every name in list order. Any other tag gets no items (the caller's list stays alone).
bool RefillsCallerList(const QString& pickerCaller);
QStringList LookupCallerItems(LookupKind kind, const QString& pickerCaller);
