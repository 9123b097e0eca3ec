/*
 * Builds the shell's menus, toolbars, accelerator table and command names as static tables, each
 * created once on its first call and then returned by reference. Menu entries are MenuItemDef
 * trees made by small helpers, and popups nest further definitions. AllCommandIds walks every
 * table except GroupContextMenu, recursing into popups, and returns one sorted list of distinct
 * command ids. CommandName is a separate lookup and takes no part in that walk.
 */
#include "MenuTables.h"

#include <algorithm>
#include <map>

#include "CommandIds.h"

using namespace cmd;

namespace {

// A plain command entry: its text may hold "&" mnemonics and, after "\t", the key shown at the
// right of the item.
MenuItemDef Cmd(UINT id, std::string text) { return {MenuItemDef::Kind::Command, id, std::move(text), {}}; }
// Separators carry id 0, which Collect skips.
MenuItemDef Sep() { return {MenuItemDef::Kind::Separator, 0, {}, {}}; }
// A popup has id 0 itself, so only the entries in its items contribute ids.
MenuItemDef Popup(std::string text, std::vector<MenuItemDef> items)
{
    return {MenuItemDef::Kind::Popup, 0, std::move(text), std::move(items)};
}
// One entry with ID_FILE_MRU_FILE1 stands for the whole recent-files list, so AllCommandIds holds
// that single id for it.
MenuItemDef RecentFiles(std::string text) { return {MenuItemDef::Kind::RecentFiles, ID_FILE_MRU_FILE1, std::move(text), {}}; }
// Same pattern for recent workspaces, with ID_WORKSPACE_MRU1.
MenuItemDef RecentWorkspaces(std::string text)
{
    return {MenuItemDef::Kind::RecentWorkspaces, ID_WORKSPACE_MRU1, std::move(text), {}};
}

// Depth-first: an item's non-zero id is appended before its children are walked, so nested popups
// such as Tools > Preferences > Redraw add their commands too. Repeats are kept here, and
// AllCommandIds removes them.
void Collect(const std::vector<MenuItemDef>& items, std::vector<UINT>& ids)
{
    for (const MenuItemDef& item : items) {
        if (item.id != 0) ids.push_back(item.id);
        Collect(item.items, ids);
    }
}

}  // namespace

// A function-local static, so the tree is built on the first call and every later call returns the
// same object, which callers may keep a reference to.
const std::vector<MenuItemDef>& ProjectMenu()
{
    static const std::vector<MenuItemDef> menu = {
        Popup("&File", {Cmd(ID_FILE_NEW, "&New\tCtrl+N"), Cmd(ID_FILE_OPEN, "&Open...\tCtrl+O"),
                        Cmd(ID_FILE_CLOSE, "&Close"), Sep(), Cmd(ID_FILE_SAVE, "&Save\tCtrl+S"),
                        Cmd(ID_FILE_SAVE_AS, "Save &As..."), Sep(), Cmd(ID_EXPORT, "E&xport"), Sep(),
                        RecentFiles("Recent Files"), RecentWorkspaces("Recent &Workspaces"), Sep(),
                        Cmd(ID_APP_EXIT, "E&xit")}),
        Popup("&Edit", {Cmd(ID_NEW_NODE, "&New Node"), Cmd(ID_NEW_GROUP, "New &Group"), Sep(),
                        Cmd(ID_DELETE, "&Delete"), Sep(), Cmd(ID_CONNECT, "Connect")}),
        Popup("&View", {Cmd(ID_VIEW_TOOLBAR, "&Toolbar"), Cmd(ID_VIEW_STATUS_BAR, "&Status Bar"),
                        Cmd(ID_WORKBOOK_MODE, "&Workbook Mode"), Sep(), Cmd(ID_VIEW_PDO_LIST, "&Pdo list"),
                        Cmd(ID_VIEW_OUTPUT, "&Output Window"), Cmd(ID_VIEW_WORKSPACE, "Project &Workspace"), Sep(),
                        Popup("PDO", {Cmd(ID_PDO_ALL, "All"), Cmd(ID_PDO_MAPPED_ONLY, "Mapped only"),
                                      Cmd(ID_PDO_NONE, "None")}),
                        Cmd(ID_COMM_OBJECTS, "COMM Objects"), Sep(), Cmd(ID_COLLAPSE_ALL, "Collapse all"),
                        Cmd(ID_EXPAND_ALL, "Expand all"), Sep(), Cmd(ID_VIEW_NAVIGATOR, "&Navigator")}),
        Popup("Node", {Cmd(ID_DEVICE_INFO, "&Device info..."), Cmd(ID_OBJECT_DICTIONARY, "&Object dictionary..."),
                       Cmd(ID_PLC_PARAMETERS, "PLC &parameters..."),
                       Cmd(ID_MODULE_CONFIGURATION, "&Module configuration..."),
                       Cmd(ID_CANOPEN_MANAGER, "CanOpen &Manager"), Cmd(ID_HEARTBEAT_CONFIG, "&HeartBeat config..."),
                       Sep(), Cmd(ID_DELETE, "Delete")}),
        Popup("&Tools", {Cmd(ID_PROJECT_OPTIONS, "&Project options..."), Sep(), Cmd(ID_CUSTOMIZE, "&Customize..."),
                         Cmd(ID_EXTENDED_STYLES, "&Extended Styles..."),
                         Popup("Pre&ferences...",
                               {Popup("&Workbook", {Cmd(ID_TOGGLE_ICONS, "Toggle &Icons")}),
                                Popup("&Redraw", {Cmd(ID_REDRAW_NORMAL, "&Normal"),
                                                  Cmd(ID_REDRAW_OPTIMIZED, "&Optimized")})})}),
        Popup("&Window", {Cmd(ID_WINDOW_CASCADE, "&Cascade"), Cmd(ID_WINDOW_TILE, "&Tile")}),
        Popup("&Help", {Cmd(ID_APP_ABOUT, "&About Dorvane...")}),
    };
    return menu;
}

// A single popup whose Properties item reuses ID_OBJECT_DICTIONARY, so it runs the same command as
// Node > Object dictionary.
const std::vector<MenuItemDef>& GroupContextMenu()
{
    static const std::vector<MenuItemDef> menu = {
        Popup("Group", {Cmd(ID_OBJECT_DICTIONARY, "&Properties..."), Cmd(ID_DELETE, "&Delete")}),
    };
    return menu;
}

// Only File, View and Help; the workspace open, save and close commands appear here and not in
// ProjectMenu, which has Close, Save and Recent Files in their place.
const std::vector<MenuItemDef>& FrameMenu()
{
    static const std::vector<MenuItemDef> menu = {
        Popup("&File", {Cmd(ID_FILE_NEW, "&New\tCtrl+N"), Cmd(ID_FILE_OPEN, "&Open...\tCtrl+O"), Sep(),
                        Cmd(ID_WORKSPACE_OPEN, "Open Workspace"), Cmd(ID_WORKSPACE_SAVE, "Sa&ve Workspace"),
                        Cmd(ID_WORKSPACE_CLOSE, "Close Workspace"), RecentWorkspaces("Recent Workspaces"), Sep(),
                        Cmd(ID_APP_EXIT, "E&xit")}),
        Popup("&View", {Cmd(ID_VIEW_TOOLBAR, "&Toolbar"), Cmd(ID_VIEW_STATUS_BAR, "&Status Bar"),
                        Cmd(ID_WORKBOOK_MODE, "&Workbook")}),
        Popup("&Help", {Cmd(ID_APP_ABOUT, "&About Dorvane...")}),
    };
    return menu;
}

// Zero entries are separators. Several buttons, such as ID_FILE_SAVE_ALL, ID_FILE_PRINT,
// ID_SELECT, the zoom and pan commands and the ID_SHOW_ ones, are in no menu, so AllCommandIds
// finds them only here.
const std::vector<ToolbarDef>& DefaultToolbars()
{
    static const std::vector<ToolbarDef> bars = {
        {TOOLBAR_FILE, "File",
         {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_ALL, 0, ID_DELETE, 0, ID_FILE_PRINT, ID_APP_ABOUT}},
        {TOOLBAR_NODE_ADD, "NodeAdd", {ID_NEW_NODE, ID_NEW_GROUP, ID_SELECT}},
        {TOOLBAR_NODE_PROPERTY, "NodeProperty",
         {ID_OBJECT_DICTIONARY, ID_PLC_PARAMETERS, ID_MODULE_CONFIGURATION, ID_CANOPEN_MANAGER}},
        {TOOLBAR_ZOOM_PAN, "Zoom & Pan", {ID_ZOOM, ID_ZOOM_FIT, ID_ZOOM_SELECTION, ID_PAN}},
        {TOOLBAR_PDO, "PDO",
         {ID_SHOW_PDOS, ID_SHOW_MAPPED, ID_SHOW_COMM, ID_EXPAND_ALL, ID_COLLAPSE_ALL, ID_CONNECT}},
    };
    return bars;
}

// ID_NEXT_PANE and ID_PREV_PANE appear only in this table. The key text after "\t" in the menu
// items is separate data; both places list Ctrl+N, Ctrl+O and Ctrl+S.
const std::vector<AcceleratorDef>& Accelerators()
{
    static const std::vector<AcceleratorDef> keys = {
        {"Ctrl+N", ID_FILE_NEW}, {"Ctrl+O", ID_FILE_OPEN}, {"Ctrl+P", ID_FILE_PRINT}, {"Ctrl+S", ID_FILE_SAVE},
        {"Del", ID_DELETE},      {"F6", ID_NEXT_PANE},     {"Shift+F6", ID_PREV_PANE},
    };
    return keys;
}

// Built once. ID_FILE_PRINT_SETUP and ID_CLEAR_WINDOW are named here but appear in no menu,
// toolbar or accelerator table, so AllCommandIds does not return them. Names can differ from menu
// text: ID_OBJECT_DICTIONARY is "Object dictionary" while the group context menu shows
// "&Properties...".
std::string CommandName(UINT id)
{
    static const std::map<UINT, std::string> names = {
        {ID_FILE_NEW, "New"},
        {ID_FILE_OPEN, "Open"},
        {ID_FILE_CLOSE, "Close"},
        {ID_FILE_SAVE, "Save"},
        {ID_FILE_SAVE_AS, "Save As"},
        {ID_FILE_SAVE_ALL, "Save All"},
        {ID_FILE_PRINT, "Print"},
        {ID_FILE_PRINT_SETUP, "Print Setup"},
        {ID_EXPORT, "Export"},
        {ID_APP_ABOUT, "About Dorvane"},
        {ID_APP_EXIT, "Exit"},
        {ID_FILE_MRU_FILE1, "Recent Files"},
        {ID_WORKSPACE_OPEN, "Open Workspace"},
        {ID_WORKSPACE_SAVE, "Save Workspace"},
        {ID_WORKSPACE_CLOSE, "Close Workspace"},
        {ID_WORKSPACE_MRU1, "Recent Workspaces"},
        {ID_NEW_NODE, "New Node"},
        {ID_NEW_GROUP, "New Group"},
        {ID_DELETE, "Delete"},
        {ID_CONNECT, "Connect"},
        {ID_DEVICE_INFO, "Device info"},
        {ID_OBJECT_DICTIONARY, "Object dictionary"},
        {ID_PLC_PARAMETERS, "PLC parameters"},
        {ID_MODULE_CONFIGURATION, "Module configuration"},
        {ID_CANOPEN_MANAGER, "CANopen manager"},
        {ID_HEARTBEAT_CONFIG, "HeartBeat config"},
        {ID_VIEW_TOOLBAR, "Toolbar"},
        {ID_VIEW_STATUS_BAR, "Status Bar"},
        {ID_WORKBOOK_MODE, "Workbook Mode"},
        {ID_TOGGLE_ICONS, "Toggle Icons"},
        {ID_VIEW_PDO_LIST, "Pdo list"},
        {ID_VIEW_OUTPUT, "Output Window"},
        {ID_VIEW_WORKSPACE, "Project Workspace"},
        {ID_PDO_ALL, "All"},
        {ID_PDO_MAPPED_ONLY, "Mapped only"},
        {ID_PDO_NONE, "None"},
        {ID_COMM_OBJECTS, "COMM Objects"},
        {ID_COLLAPSE_ALL, "Collapse all"},
        {ID_EXPAND_ALL, "Expand all"},
        {ID_VIEW_NAVIGATOR, "Navigator"},
        {ID_SHOW_PDOS, "Show/Hide PDOs"},
        {ID_SHOW_MAPPED, "Show mapped only/all PDOs"},
        {ID_SHOW_COMM, "Show/Hide COMM-objects"},
        {ID_PROJECT_OPTIONS, "Project options"},
        {ID_CUSTOMIZE, "Customize"},
        {ID_EXTENDED_STYLES, "Extended Styles"},
        {ID_REDRAW_NORMAL, "Normal"},
        {ID_REDRAW_OPTIMIZED, "Optimized"},
        {ID_WINDOW_CASCADE, "Cascade"},
        {ID_WINDOW_TILE, "Tile"},
        {ID_NEXT_PANE, "Next Pane"},
        {ID_PREV_PANE, "Previous Pane"},
        {ID_SELECT, "Select"},
        {ID_PAN, "Pan"},
        {ID_ZOOM, "Zoom"},
        {ID_ZOOM_FIT, "Zoom to Fit"},
        {ID_ZOOM_SELECTION, "Zoom to Selection"},
        {ID_CLEAR_WINDOW, "Clear Window"},
    };
    // Uses find, not operator[], since the map is const and an unknown id must give an empty
    // string without being added.
    auto it = names.find(id);
    return it == names.end() ? std::string() : it->second;
}

// Ids repeat across the tables: ID_DELETE comes from Edit, Node, the File toolbar and the Del key,
// and ID_FILE_NEW from both menus, the toolbar and Ctrl+N; each comes out once. GroupContextMenu
// is not walked, but both of its ids are in ProjectMenu as well.
std::vector<UINT> AllCommandIds()
{
    std::vector<UINT> ids;
    Collect(ProjectMenu(), ids);
    Collect(FrameMenu(), ids);
    for (const ToolbarDef& bar : DefaultToolbars())
        for (UINT id : bar.buttons)
            if (id != 0) ids.push_back(id);
    // Accelerator entries have no separators, so no zero check is made.
    for (const AcceleratorDef& key : Accelerators()) ids.push_back(key.id);
    // Sorting comes first because std::unique only drops adjacent repeats.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}
