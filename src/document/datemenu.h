#pragma once
// The date menu of a search window: a small button beside the two date fields whose menu
// holds the preset periods ("今天(&T)" … "所有时间(&A)"); each item sets both dates and runs
// the search.
#include <functional>

class QAbstractButton;
class QMenu;
class TDateEdit;

// Gives the button its menu, popping up below it; returns the menu.
QMenu* AttachDateMenu(QAbstractButton* button, TDateEdit* from, TDateEdit* to, std::function<void()> search);
