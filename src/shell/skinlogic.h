#pragma once
// The skin choice kept per operator in tzb_skin. No widget header here.
#include <QString>
#include <QStringList>

inline const QString kDefaultSkin = QStringLiteral("iMaginary");

// The skins the choice dialog offers, in its order.
const QStringList& SkinNames();
// The skin of the first row of tzb_skin (lowest id); "" when the table is empty.
QString FirstSkinName();
// The stored skin of an operator; with insertDefault an operator without a row gets the row
// (kDefaultSkin, operator) and kDefaultSkin is returned.
QString OperatorSkin(const QString& operatorName, bool insertDefault);
void SaveOperatorSkin(const QString& operatorName, const QString& skin);
// Sets every row's skin to the default (a chosen skin that cannot be loaded).
void ResetAllSkinsToDefault();
// Whether a skin can be loaded: one of ours, or a style sheet skinfiles/<name>.skinres.
bool SkinAvailable(const QString& name);
QString SkinFilePath(const QString& name);
