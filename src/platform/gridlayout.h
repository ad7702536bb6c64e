#pragma once
// Keeping the arrangement of a list grid: the user starts an adjustment from the grid's
// context menu (a hint dialog explains it), drags and sizes the columns, and saves from the
// same menu. Each grid has a fixed layout name; its arrangement is kept in
// <folder>/<name>.ini (the caller passes ProgramDir() + "/Layout") and restored whenever
// the form that owns the grid is shown.
//
// The file holds the columns in the order shown with their captions, widths and
// visibility, and the sorting and grouping of the grid; filter and footer summaries stay
// as the form sets them.
#include <QDialog>
#include <QString>

class TDataGrid;
class QPushButton;

// The "layout being adjusted" flag: "1" while an adjustment is under way, empty otherwise.
// One flag for the whole program, not one per grid. It lives in the program's session
// state; BindLayoutAdjusting points the routines at it (until then a private copy is used).
void BindLayoutAdjusting(QString* flag);
QString LayoutAdjusting();
void SetLayoutAdjusting(const QString& value);

// Shows the hint TF_GridMsg modally, then switches the grid's automatic column width off
// so that columns can be sized freely, whether the hint was confirmed or not.
void BeginGridLayout(TDataGrid& grid);
// Creates the folder when missing, writes the grid's layout to <folder>/<name>.ini (the
// file is re-created), shows "布局调整成功！" and clears the flag. A folder or file that
// cannot be written raises AppError.
void SaveGridLayout(const QString& layoutName, TDataGrid& grid, const QString& folder);
// Clears the flag; when the file exists, switches automatic column width off and restores
// the grid from it. A missing file leaves the grid as designed; an unreadable one raises
// AppError.
void LoadGridLayout(const QString& layoutName, TDataGrid& grid, const QString& folder);

// The layout item of a grid's context menu: its caption for the current state of the flag,
// and what choosing it does (begin an adjustment, or save this grid's layout).
QString GridLayoutMenuCaption();
void GridLayoutMenuChosen(const QString& layoutName, TDataGrid& grid, const QString& folder);

// The file of a layout name, and the plain storage used by the routines above.
QString GridLayoutFile(const QString& layoutName, const QString& folder);
void WriteGridLayoutFile(const TDataGrid& grid, const QString& file);
void ReadGridLayoutFile(TDataGrid& grid, const QString& file);

// The hint shown when an adjustment starts. Created on first use and kept.
class TF_GridMsg : public QDialog {
public:
  static TF_GridMsg* instance();

  void btnOKClick();      // "确定(F5)": sets the flag and closes
  void btnCancelClick();  // "退出(Esc)": closes

  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  TF_GridMsg();
};
