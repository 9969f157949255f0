// The application's own menu items, carried by every document window and by the start window:
// new documents, Open and Open Recent, Quit, the saved page formats, the scripts, the palette and
// the arrangement of windows, five run-time switches, the commands forwarded to other windows and
// Help. Each window has its own menu bar, so each menu is rebuilt from the application's lists
// when it is about to show. Items are named by their action ("open:", "tile:"...) and validated
// by their tag when they show and when they run.
#pragma once

#include <string>

class QAction;
class QMainWindow;
class QMenu;

// Adds the items to the window's menu bar: at the top of its "File" menu (made when missing),
// Quit at its end unless the window has one, then the application's own menus.
void AddApplicationMenus(QMainWindow* window);

struct DelegateItemState {
  bool enabled = true;
  bool checkable = false;
  bool checked = false;
};
// validateMenuItem: by tag (450, 901-906, 803, 413; any other enabled) for the item named by its
// action; an item whose launcher is not installed is disabled.
DelegateItemState ValidateDelegateItem(const std::string& action, int tag);

// The window's item of an action (the first one), or none.
QAction* DelegateAction(QMainWindow* window, const std::string& action);
// Runs the item as a click would: refused (a beep) when it is disabled. True when it ran.
bool TriggerDelegateItem(QAction* item);
// Rebuilds and validates a menu of the application's items, as when it is about to show.
void PrepareDelegateMenu(QMenu* menu);

// The two fixed items that end the recent-files menu.
inline constexpr int kFixedRecentItems = 2;
