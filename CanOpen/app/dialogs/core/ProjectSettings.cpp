/*
 * Backs the five project settings pages: master, baud rate and language; the SYNC producer and its
 * times; output options; logging; and the project description. Each page takes its values into
 * working fields in its constructor or Init, exchanges them with the controls in DoDataExchange,
 * and writes them back in Apply, which returns whether anything actually changed. Logging reads
 * and writes its settings through GetLogSettings and SetLogSettings, the other pages through the
 * model. Device lists are DeviceItem texts sorted case-insensitively and matched by device
 * pointer, so a combo position only means something against the sorted list it came from.
 */
#include "ProjectSettings.h"

#include <algorithm>
#include <cctype>
#include <list>

#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "CanTypes.h"
#include "LogSettingsRules.h"
#include "LogView.h"
#include "MessageBox.h"
#include "ObjDictNode.h"

namespace projectsettings {

namespace {

// CANopen dictionary indexes of the SYNC COB-ID, the communication cycle period and the
// synchronous window length, always used at subindex 0.
constexpr WORD kSyncCobId = 0x1005;
constexpr WORD kSyncPeriod = 0x1006;
constexpr WORD kSyncWindow = 0x1007;
// SYNC producer with COB-ID 0x80.
constexpr DWORD kSyncProducer = 0x40000080u;

// Combo position to stored baud code and back; the tables are inverse: position 0 ("10") is code 7
// and code 7 gives position 0, position 8 ("1000") is code 0.
constexpr int kIndexToCode[9] = {7, 6, 5, 4, 3, 2, 1, 8, 0};
constexpr int kCodeToIndex[9] = {8, 6, 5, 4, 3, 2, 1, 0, 7};

bool LessNoCase(const std::string& a, const std::string& b)
{
    // Case-insensitive ordering through tolower on each byte; a text that is a prefix of another
    // sorts first.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    // An empty prefix matches every text.
    if (prefix.size() > text.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

std::string ValueOf(const CCanDevice* device, WORD index)
{
    // Empty when there is no device or it has no entry at this index and subindex 0.
    const CObjDictNode* entry = device != nullptr ? device->FindNode(index, 0) : nullptr;
    return entry != nullptr ? entry->GetValue() : std::string();
}

}  // namespace

const std::vector<std::string>& BaudTexts()
{
    static const std::vector<std::string> texts = {"10", "20", "50", "100", "125", "250", "500", "800", "1000"};
    return texts;
}

std::optional<int> BaudCodeToIndex(DWORD code)
{
    // Codes above 8 have no list position; the caller then leaves the combo unselected.
    if (code > 8) return std::nullopt;
    return kCodeToIndex[code];
}

std::optional<DWORD> BaudIndexToCode(int index)
{
    if (index < 0 || index > 8) return std::nullopt;
    return static_cast<DWORD>(kIndexToCode[index]);
}

const std::vector<std::string>& Languages()
{
    static const std::vector<std::string> languages = {"English", "German"};
    return languages;
}

int FindLanguageIndex(const std::vector<std::string>& items, const std::string& language)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (StartsWithNoCase(items[i], language)) return static_cast<int>(i);
    // No match selects the first item rather than none; matching is by prefix, so a stored "Ger"
    // selects "German".
    return 0;
}

void SortItems(std::vector<DeviceItem>& items)
{
    // Stable, so devices whose texts differ only in case keep the model's order.
    std::stable_sort(items.begin(), items.end(),
                     [](const DeviceItem& a, const DeviceItem& b) { return LessNoCase(a.text, b.text); });
}

int IndexOfDevice(const std::vector<DeviceItem>& items, const CCanDevice* device)
{
    // Found by pointer, not by text, so equal texts cannot select the wrong device.
    if (device == nullptr) return -1;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].device == device) return static_cast<int>(i);
    return -1;
}

// ---- Global ----

void GlobalPage::Init()
{
    // Cleared before the model check, so a page without a model shows an empty list with no master
    // or baud selected.
    masters.clear();
    master = -1;
    baud = -1;
    language = 0;
    if (m_model == nullptr) return;
    for (CCanDevice* device : m_model->GetDevices())
        if (device->GetSimpleBootUpMaster() != 0)
            masters.push_back({std::to_string(device->GetNodeId()) + device->GetProductName(), device});
    SortItems(masters);
    // A baud code outside 0 to 8 leaves the combo unselected.
    baud = BaudCodeToIndex(m_model->baudRate).value_or(-1);
    language = FindLanguageIndex(Languages(), m_model->language);
    // By the device itself: two texts without separator can read alike
    // ("2X" of node 1 and "X" of node 12).
    master = IndexOfDevice(masters, m_model->GetMasterDevice());
}

void GlobalPage::DoDataExchange(CDataExchange& dx)
{
    dx.CBIndex(IDC_MASTER, master);
    dx.CBIndex(IDC_BAUDRATE, baud);
    dx.CBIndex(IDC_LANGUAGE, language);
}

bool GlobalPage::Apply()
{
    if (m_model == nullptr) return false;
    bool changed = false;
    // Without a valid selection the master stays as it is.
    if (master >= 0 && master < static_cast<int>(masters.size())) {
        // Making the master the master again would set up every slave's
        // guarding and heartbeat anew, overwriting values tuned since.
        CCanDevice* chosen = masters[master].device;
        if (chosen != m_model->GetMasterDevice()) {
            m_model->SetMasterDevice(chosen);
            changed = true;
        }
    }
    // A stored code the list does not offer stays as it is.
    if (const auto code = BaudIndexToCode(baud); code && *code != m_model->baudRate) {
        m_model->baudRate = *code;
        changed = true;
    }
    // A position outside the language list stores an empty language.
    const std::string chosenLanguage =
        language >= 0 && language < static_cast<int>(Languages().size()) ? Languages()[language] : std::string();
    if (chosenLanguage != m_model->language) {
        m_model->language = chosenLanguage;
        changed = true;
    }
    return changed;
}

// ---- Sync ----

SyncPage::SyncPage(CCanOpen3Model* model) : m_model(model)
{
    if (model == nullptr) return;
    // Init later replaces this with whether a producer was found in the dictionaries.
    global = model->syncGlobal != 0 ? 1 : 0;
    cyclePeriod = model->syncCyclePeriod;
    windowLength = model->syncWindowLength;
}

void SyncPage::FillTimes(const CCanDevice* device)
{
    if (device == nullptr) return;
    // Each time is taken only if the device has that entry; otherwise the previous value stays on
    // the page.
    if (device->FindNode(kSyncPeriod, 0) != nullptr)
        cyclePeriod = ParseNumber(ValueOf(device, kSyncPeriod));
    if (device->FindNode(kSyncWindow, 0) != nullptr)
        windowLength = ParseNumber(ValueOf(device, kSyncWindow));
}

void SyncPage::Init()
{
    producers.clear();
    producerDevice = nullptr;
    if (m_model != nullptr) {
        std::list<CCanDevice*> capable;
        m_model->GetSyncCapableDevices(capable);
        for (CCanDevice* device : capable) {
            producers.push_back({std::to_string(device->GetNodeId()) + " " + device->GetProductName(), device});
            // The last producer in list order wins.
            if (ParseNumber(ValueOf(device, kSyncCobId)) == kSyncProducer) producerDevice = device;
        }
    }
    // Sorting comes after the producer search, which kept a device pointer, so IndexOfDevice still
    // finds its new position.
    SortItems(producers);
    FillTimes(producerDevice);
    producer = IndexOfDevice(producers, producerDevice);
    // The check box follows the dictionaries, not the model's stored flag: without a device whose
    // SYNC COB-ID equals kSyncProducer, global starts at 0.
    global = producerDevice != nullptr ? 1 : 0;
    controlsEnabled = producerDevice != nullptr;
}

void SyncPage::OnGlobal()
{
    if (global != 0) {
        controlsEnabled = true;
        if (producer < 0) {
            if (!producers.empty()) producer = 0;
            producerDevice = nullptr;
        } else {
            producerDevice = producers.empty() ? nullptr : producers.front().device;
            FillTimes(producerDevice);
        }
    } else {
        // Unchecking clears the selection and the producer and disables the time controls.
        producer = -1;
        controlsEnabled = false;
        producerDevice = nullptr;
    }
}

void SyncPage::OnProducer()
{
    // An out-of-range selection clears the producer, and FillTimes then leaves the times
    // untouched.
    producerDevice = producer >= 0 && producer < static_cast<int>(producers.size()) ? producers[producer].device
                                                                                     : nullptr;
    FillTimes(producerDevice);
}

void SyncPage::DoDataExchange(CDataExchange& dx)
{
    dx.Check(IDC_SYNC_GLOBAL, global);
    dx.CBIndex(IDC_SYNC_PRODUCER, producer);
    // Both times go into UNSIGNED32 objects: a negative number is refused
    // like any other text that is not a whole number.
    dx.Text(IDC_SYNC_PERIOD, cyclePeriod);
    dx.Text(IDC_SYNC_WINDOW, windowLength);
}

bool SyncPage::Apply()
{
    if (m_model == nullptr) return false;
    std::list<CCanDevice*> capable;
    m_model->GetSyncCapableDevices(capable);
    // Snapshot of the three SYNC values of every capable device, in list order; the same order
    // after the writes lets the two lists be compared element by element.
    std::vector<std::string> before;
    for (const CCanDevice* device : capable)
        for (WORD index : {kSyncCobId, kSyncPeriod, kSyncWindow}) before.push_back(ValueOf(device, index));
    const DWORD previousGlobal = m_model->syncGlobal;

    m_model->syncGlobal = static_cast<DWORD>(global);
    // One producer on the network: every capable device starts again from
    // its defaults.
    for (CCanDevice* device : capable)
        for (WORD index : {kSyncCobId, kSyncPeriod, kSyncWindow})
            if (CObjDictNode* entry = device->FindNode(index, 0)) entry->ResetToDefault();
    // With global set, only the chosen device gets the producer COB-ID and the page's times, all
    // written as decimal text; kSyncProducer becomes "1073741952".
    if (global != 0 && producer >= 0 && producer < static_cast<int>(producers.size())) {
        CCanDevice* chosen = producers[producer].device;
        if (CObjDictNode* entry = chosen->FindNode(kSyncCobId, 0)) entry->SetValue(std::to_string(kSyncProducer));
        if (CObjDictNode* entry = chosen->FindNode(kSyncPeriod, 0))
            entry->SetValue(std::to_string(cyclePeriod));
        if (CObjDictNode* entry = chosen->FindNode(kSyncWindow, 0))
            entry->SetValue(std::to_string(windowLength));
    }

    std::vector<std::string> after;
    for (const CCanDevice* device : capable)
        for (WORD index : {kSyncCobId, kSyncPeriod, kSyncWindow}) after.push_back(ValueOf(device, index));
    // Resetting and then writing the same values again counts as no change, since only the
    // resulting texts and the global flag are compared.
    return before != after || previousGlobal != m_model->syncGlobal;
}

// ---- Output ----

OutputPage::OutputPage(CCanOpen3Model* model) : m_model(model)
{
    if (model == nullptr) return;
    saveOnlyDifference = model->saveOnlyDifference != 0 ? 1 : 0;
    disableUnusedPdo = model->disableUnusedPdo != 0 ? 1 : 0;
    includeMappable = model->includeMappable != 0 ? 1 : 0;
}

void OutputPage::DoDataExchange(CDataExchange& dx)
{
    dx.Check(IDC_DISABLE_UNUSED_PDO, disableUnusedPdo);
    dx.Check(IDC_INCLUDE_MAPPABLE, includeMappable);
    dx.Check(IDC_SAVE_ONLY_DIFFERENCE, saveOnlyDifference);
}

bool OutputPage::Apply()
{
    if (m_model == nullptr) return false;
    bool changed = false;
    // Stores 0 or 1 and notes a change only where the stored option differs, so a model value of 2
    // with a checked box becomes 1 and counts as changed.
    auto put = [&changed](DWORD& option, int value) {
        const DWORD next = value != 0 ? 1u : 0u;
        if (option != next) changed = true;
        option = next;
    };
    put(m_model->disableUnusedPdo, disableUnusedPdo);
    put(m_model->saveOnlyDifference, saveOnlyDifference);
    put(m_model->includeMappable, includeMappable);
    return changed;
}

// ---- Logging ----

void LogPage::Init()
{
    // GetLogSettings returns the mode and fills path and extension; the m_ copies are kept to tell
    // edited fields from untouched ones.
    m_mode = GetLogSettings(m_path, m_extension);
    enable = m_mode != 0 ? 1 : 0;
    path = m_path;
    extension = m_extension;
}

void LogPage::DoDataExchange(CDataExchange& dx)
{
    dx.Check(IDC_ENABLE_LOGGING, enable);
    // The rules a project's settings must meet when it is opened, so that a
    // setting the user saved with a project comes back with it. While
    // logging is off nothing is written, and a setting left as it was is
    // not checked: its edit cannot be reached then.
    auto refuse = [&](const std::string& what, const std::string& value, const std::string& why, const char* rule) {
        // An empty reason means the value is accepted.
        if (why.empty()) return;
        dx.Fail(0, what + " \"" + LogPlainText(value) + "\" cannot be used: " + why + ". " + rule,
                MB_OK | MB_ICONEXCLAMATION);
    };
    dx.Text(IDC_LOG_PATH, path);
    if (dx.IsSaving() && (enable != 0 || path != m_path))
        refuse("The program log", path, LogPathRefusal(path), kLogPathRule);
    dx.Text(IDC_LOG_EXTENSION, extension);
    if (dx.IsSaving() && (enable != 0 || extension != m_extension))
        refuse("The device log extension", extension, LogExtensionRefusal(extension), kLogExtensionRule);
}

bool LogPage::Apply()
{
    const int mode = enable != 0 ? 1 : 0;
    const bool changed = mode != m_mode || path != m_path || extension != m_extension;
    // The settings are written even when nothing changed; the m_ copies then become the baseline
    // for the next exchange.
    SetLogSettings(mode, path, extension);
    m_mode = mode;
    m_path = path;
    m_extension = extension;
    return changed;
}

// ---- Extra ----

std::string ToEditLines(const std::string& text)
{
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
    return lines;
}

std::string ToStoredLines(const std::string& text)
{
    std::string stored;
    stored.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A CR is added before each LF that lacks one: "a\nb\r\nc" becomes "a\r\nb\r\nc".
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) stored += '\r';
        stored += text[i];
    }
    return stored;
}

ExtraPage::ExtraPage(CCanOpen3Model* model) : m_model(model)
{
    if (model != nullptr) m_stored = model->description;
    // Without a model m_stored stays empty, so the edit starts empty.
    description = ToEditLines(m_stored);
}

void ExtraPage::DoDataExchange(CDataExchange& dx) { dx.Text(IDC_DESCRIPTION, description); }

bool ExtraPage::Apply()
{
    if (m_model == nullptr) return false;
    // Untouched, the description keeps its bytes, line ends included.
    const std::string next = description == ToEditLines(m_stored) ? m_stored : ToStoredLines(description);
    const bool changed = next != m_model->description;
    m_model->description = next;
    // m_stored follows what was written, so a second Apply without edits reports no change.
    m_stored = next;
    return changed;
}

}  // namespace projectsettings
