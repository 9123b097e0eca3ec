#pragma once
// What the pages of the "Project Settings" sheet decide without a window:
// the lists they offer, the values their controls start from, the rules
// between their controls and what OK or Apply writes into the network.
//
// Each page keeps working copies of what it edits (as its dialog would) and
// exchanges them with its controls through the dialog-data exchange. The
// sheet first takes and checks every page the user has seen, and only when
// all of them are sound writes them back, so a refused field never leaves
// half of the settings applied.
#include <optional>
#include <string>
#include <vector>

#include "DataExchange.h"
#include "WinTypes.h"

class CCanDevice;
class CCanOpen3Model;

namespace projectsettings {

// Control ids of the pages.
enum : int {
    IDC_MASTER = 1000,
    IDC_BAUDRATE = 1055,
    IDC_LANGUAGE = 1056,
    IDC_SYNC_GLOBAL = 1151,
    IDC_SYNC_PRODUCER = 1152,
    IDC_SYNC_PERIOD = 1153,
    IDC_SYNC_WINDOW = 1073,
    IDC_DISABLE_UNUSED_PDO = 1070,
    IDC_INCLUDE_MAPPABLE = 1077,
    IDC_SAVE_ONLY_DIFFERENCE = 1079,
    IDC_ENABLE_LOGGING = 1069,
    IDC_LOG_PATH_LABEL = 1149,
    IDC_LOG_PATH = 1064,
    IDC_LOG_EXTENSION_LABEL = 1150,
    IDC_LOG_EXTENSION = 1072,
    IDC_DESCRIPTION = 1065,
};

// The baud list, in its order ("10" .. "1000" kbit/s).
const std::vector<std::string>& BaudTexts();
// The network keeps a code (0 = 1000, 1 = 500, ... 7 = 10, 8 = 800 kbit/s).
std::optional<int> BaudCodeToIndex(DWORD code);
std::optional<DWORD> BaudIndexToCode(int index);

// The language list: "English", "German".
const std::vector<std::string>& Languages();
// The first item that begins with language (case-insensitive); else 0.
int FindLanguageIndex(const std::vector<std::string>& items, const std::string& language);

// One entry of a device list: its text and its device.
struct DeviceItem {
    std::string text;
    CCanDevice* device = nullptr;
};
// Items as a sorted drop-down shows them (case-insensitive text order; equal
// texts keep the order they were added in).
void SortItems(std::vector<DeviceItem>& items);
int IndexOfDevice(const std::vector<DeviceItem>& items, const CCanDevice* device);

// ---- Global ----
class GlobalPage {
public:
    explicit GlobalPage(CCanOpen3Model* model) : m_model(model) {}
    // Lists and selections from the network.
    void Init();
    void DoDataExchange(CDataExchange& dx);
    // Writes back; true when anything of the network changed.
    bool Apply();

    std::vector<DeviceItem> masters;  // node id and product name, no separator
    int master = -1;
    int baud = -1;
    int language = -1;

private:
    CCanOpen3Model* m_model;
};

// ---- Sync ----
// "Global" and the producer list choose the one SYNC producer of the network;
// its 0x1006 and 0x1007 take the two times.
class SyncPage {
public:
    explicit SyncPage(CCanOpen3Model* model);
    void Init();
    // "&Global" clicked (the check box's new state is in global).
    void OnGlobal();
    // Another producer chosen (its position is in producer).
    void OnProducer();
    void DoDataExchange(CDataExchange& dx);
    bool Apply();

    std::vector<DeviceItem> producers;  // node id, blank, product name
    int producer = -1;                  // list selection
    int global = 0;
    // Microseconds, as the UNSIGNED32 objects 0x1006 and 0x1007 hold them.
    DWORD cyclePeriod = 0;
    DWORD windowLength = 0;
    // The list and both edits take input only while "Global" is set.
    bool controlsEnabled = false;
    // The device whose times fill the edits (none, or the chosen one).
    CCanDevice* producerDevice = nullptr;

private:
    void FillTimes(const CCanDevice* device);
    CCanOpen3Model* m_model;
};

// ---- Output ----
class OutputPage {
public:
    explicit OutputPage(CCanOpen3Model* model);
    void DoDataExchange(CDataExchange& dx);
    bool Apply();

    int saveOnlyDifference = 0;
    int disableUnusedPdo = 0;
    int includeMappable = 0;

private:
    CCanOpen3Model* m_model;
};

// ---- Logging ----
// The program's log settings, which the project carries too. A path or
// extension that a project could not bring back is refused with the rule.
class LogPage {
public:
    void Init();
    void DoDataExchange(CDataExchange& dx);
    bool Apply();
    // The path and extension controls take input only while logging is on.
    bool ControlsEnabled() const { return enable != 0; }

    int enable = 0;
    std::string path;
    std::string extension;

private:
    int m_mode = 0;
    std::string m_path;
    std::string m_extension;
};

// ---- Extra ----
// The description is edited with plain line ends and kept with CR LF; an
// untouched description keeps its bytes.
class ExtraPage {
public:
    explicit ExtraPage(CCanOpen3Model* model);
    void DoDataExchange(CDataExchange& dx);
    bool Apply();

    std::string description;  // as the edit shows it

private:
    CCanOpen3Model* m_model;
    std::string m_stored;
};
// "a\r\nb" -> "a\nb".
std::string ToEditLines(const std::string& text);
// "a\nb" -> "a\r\nb", keeping CR LF already there.
std::string ToStoredLines(const std::string& text);

}  // namespace projectsettings
