#pragma once
// The program's menus, toolbars and accelerators as data, so the frame builds
// them from one place and tests can check that every command is present.
#include <string>
#include <vector>

#include "WinTypes.h"

struct MenuItemDef {
    enum class Kind { Command, Separator, Popup, RecentFiles, RecentWorkspaces };
    Kind kind = Kind::Command;
    UINT id = 0;       // command id (0 for separators and popups)
    std::string text;  // with "&" mnemonics and "\t" before the key text
    std::vector<MenuItemDef> items;  // popups only
};

// Menu 241: shown while a project window is active.
const std::vector<MenuItemDef>& ProjectMenu();
// Menu 128: shown while no project window is open.
const std::vector<MenuItemDef>& FrameMenu();
// Menu 188: the context menu of a group in the diagram (one popup).
const std::vector<MenuItemDef>& GroupContextMenu();

struct ToolbarDef {
    UINT id;
    std::string title;
    std::vector<UINT> buttons;  // 0 = separator
};
// The five default toolbars in the order they are docked.
const std::vector<ToolbarDef>& DefaultToolbars();

struct AcceleratorDef {
    std::string key;  // in the "Ctrl+N" form
    UINT id;
};
// Accelerator table 128.
const std::vector<AcceleratorDef>& Accelerators();

// A short name of a command for tooltips, the status bar and the customize
// sheet ("New Node", "Zoom to Fit"); empty for an unknown id.
std::string CommandName(UINT id);

// Every command id that appears in the menus, toolbars or accelerators.
std::vector<UINT> AllCommandIds();
