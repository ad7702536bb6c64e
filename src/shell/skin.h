#pragma once
// The skin form "更换皮肤": applies skins to the whole program and lets the operator pick one.
// One instance (F_Skin) lives from the main window's first showing to the end of the run.
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

// Applies a skin's look to every window of the program (no database access).
void ApplySkinLook(const QString& name);
// The skin whose look is in force ("" before any).
QString CurrentSkinLook();

class TF_Skin : public QDialog {
public:
  explicit TF_Skin(QWidget* owner = nullptr);

  // Applies a skin by name; a skin that cannot be loaded resets every operator's stored
  // skin to the default and applies the default.
  void ChangeSkin(const QString& name);
  // Applies the logged-in operator's skin (creating the default row when missing).
  void setAdminSkin();

  void FormActivate();
  void comSkinPropertiesChange();
  void btnOKClick();

  QLabel* Label1;
  QComboBox* comSkin;
  QPushButton* btnOK;

protected:
  void showEvent(QShowEvent* e) override;

private:
  bool filling_ = false;
};

extern TF_Skin* F_Skin;
// The kept skin form, created on first use with the application as owner.
TF_Skin* SkinForm();
