#pragma once
// Command ids of the menus, toolbars and accelerators. The numbers are the
// program's own and appear in saved toolbar layouts, so they never change.
#include "WinTypes.h"

namespace cmd {
// File
constexpr UINT ID_FILE_NEW = 57600;
constexpr UINT ID_FILE_OPEN = 57601;
constexpr UINT ID_FILE_CLOSE = 57602;
constexpr UINT ID_FILE_SAVE = 57603;
constexpr UINT ID_FILE_SAVE_AS = 57604;
constexpr UINT ID_FILE_PRINT_SETUP = 57606;
constexpr UINT ID_FILE_PRINT = 57607;
constexpr UINT ID_FILE_PRINT_DIRECT = 57608;
constexpr UINT ID_FILE_PRINT_PREVIEW = 57609;
constexpr UINT ID_FILE_MRU_FILE1 = 57616;  // first entry of the recent-file list
constexpr UINT ID_APP_ABOUT = 57664;
constexpr UINT ID_APP_EXIT = 57665;
constexpr UINT ID_FILE_SAVE_ALL = 32800;
constexpr UINT ID_EXPORT = 32819;
// Workspace manager
constexpr UINT ID_WORKSPACE_OPEN = 43008;
constexpr UINT ID_WORKSPACE_SAVE = 43009;
constexpr UINT ID_WORKSPACE_CLOSE = 43012;
constexpr UINT ID_WORKSPACE_MRU1 = 43031;
// Edit and node
constexpr UINT ID_NEW_NODE = 32811;
constexpr UINT ID_NEW_GROUP = 32812;
constexpr UINT ID_DELETE = 32833;
constexpr UINT ID_CONNECT = 32849;
constexpr UINT ID_DEVICE_INFO = 32852;
constexpr UINT ID_OBJECT_DICTIONARY = 32832;
constexpr UINT ID_PLC_PARAMETERS = 32823;
constexpr UINT ID_MODULE_CONFIGURATION = 32824;
constexpr UINT ID_CANOPEN_MANAGER = 32815;
constexpr UINT ID_HEARTBEAT_CONFIG = 32851;
// View
constexpr UINT ID_VIEW_TOOLBAR = 59392;
constexpr UINT ID_VIEW_STATUS_BAR = 59393;
constexpr UINT ID_WORKBOOK_MODE = 32776;
constexpr UINT ID_TOGGLE_ICONS = 32777;
constexpr UINT ID_VIEW_PDO_LIST = 32818;
constexpr UINT ID_VIEW_OUTPUT = 32778;
constexpr UINT ID_VIEW_WORKSPACE = 32803;
constexpr UINT ID_PDO_ALL = 32843;
constexpr UINT ID_PDO_MAPPED_ONLY = 32844;
constexpr UINT ID_PDO_NONE = 32845;
constexpr UINT ID_COMM_OBJECTS = 32846;
constexpr UINT ID_COLLAPSE_ALL = 32834;
constexpr UINT ID_EXPAND_ALL = 32835;
constexpr UINT ID_VIEW_NAVIGATOR = 32870;  // shows or hides the matrix navigator
constexpr UINT ID_SHOW_PDOS = 32837;
constexpr UINT ID_SHOW_MAPPED = 32838;
constexpr UINT ID_SHOW_COMM = 32839;
// Tools
constexpr UINT ID_PROJECT_OPTIONS = 32817;
constexpr UINT ID_CUSTOMIZE = 32804;
constexpr UINT ID_EXTENDED_STYLES = 32806;
constexpr UINT ID_REDRAW_NORMAL = 32784;
constexpr UINT ID_REDRAW_OPTIMIZED = 32785;
// Window
constexpr UINT ID_WINDOW_CASCADE = 57650;
constexpr UINT ID_WINDOW_TILE = 57651;
constexpr UINT ID_NEXT_PANE = 57680;
constexpr UINT ID_PREV_PANE = 57681;
// Diagram kit
constexpr UINT ID_SELECT = 44525;
constexpr UINT ID_PAN = 44545;
constexpr UINT ID_ZOOM = 44553;
constexpr UINT ID_ZOOM_FIT = 44560;
constexpr UINT ID_ZOOM_SELECTION = 44563;
// Output pane
constexpr UINT ID_CLEAR_WINDOW = 32787;

// The toolbar list dialog's result when it ends with its Customize button.
constexpr int IDR_TOOLBAR_CUSTOMIZE = 43099;

// Toolbar ids.
constexpr UINT TOOLBAR_FILE = 0xE800;
constexpr UINT TOOLBAR_NODE_ADD = 0xE807;
constexpr UINT TOOLBAR_NODE_PROPERTY = 0xE808;
constexpr UINT TOOLBAR_ZOOM_PAN = 0xE809;
constexpr UINT TOOLBAR_PDO = 0xE80A;
}  // namespace cmd
