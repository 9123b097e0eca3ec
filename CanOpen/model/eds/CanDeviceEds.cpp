// The EDS import of a device: the line and section checks, then the section
// readers in their fixed order.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <fstream>
#include <set>
#include <string_view>
#include <vector>

#include "CanDevice.h"
#include "CanException.h"
#include "LogView.h"
#include "ProfileFile.h"
#include "WinCrt.h"

namespace {

// Messages of the import.
constexpr UINT IDS_SECTION_NOT_FOUND = 6169;
constexpr UINT IDS_INCORRECT_BRACKETS = 6170;
constexpr UINT IDS_ILLEGAL_SECTION_POSITION = 6171;
constexpr UINT IDS_DUPLICATE_SECTION = 6172;
constexpr UINT IDS_UNKNOWN_ENTRY = 6186;
constexpr UINT IDS_ENTRY_NOT_FOUND = 6188;
constexpr UINT IDS_COMPACT_PDO_WITHOUT_PDOS = 6229;
constexpr UINT IDS_LINE_TOO_LONG = 6230;
constexpr UINT IDS_FILE_TOO_BIG = 6231;
constexpr UINT IDS_INCORRECT_FORMAT = 6232;

constexpr DWORD kMaxEdsFileSize = 1000000;
constexpr size_t kMaxLineLength = 255;

// Printable ASCII other than the blank: most line ends are, and need no
// further test.
inline bool IsPrintable(char c) { return static_cast<unsigned char>(c - '!') < '~' - '!' + 1; }

std::string_view Trim(std::string_view text)
{
    size_t b = 0;
    size_t e = text.size();
    while (b < e && !IsPrintable(text[b]) && IsWhiteChar(text[b])) ++b;
    while (e > b && !IsPrintable(text[e - 1]) && IsWhiteChar(text[e - 1])) --e;
    return text.substr(b, e - b);
}

[[noreturn]] void Reject() { ThrowCanException(CCanException::EdsRejected); }

// NormalizeString(text) == upperName, where upperName is normalised already.
bool NamesTheSame(std::string_view text, const std::string& upperName)
{
    // Most headers are plain ASCII without blanks at their ends.
    if (text.empty() || !IsPrintable(text.front()) || !IsPrintable(text.back())) return NormalizedEqual(text, upperName);
    if (text.size() != upperName.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) >= 0x80) return NormalizedEqual(text, upperName);
        if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != upperName[i]) return false;
    }
    return true;
}

// The number of a numbered key such as "TYPE12" (upper case), 0 when key is
// not one of the segment keys or its number cannot be a segment's.
long SegmentNumber(const std::string& key)
{
    static const char* const names[] = {"TYPE", "MAXCNT", "DIR", "RANGE", "PPOFFSET", "MSPECIFIC"};
    for (const char* name : names) {
        const std::string n = name;
        if (key.size() > n.size() && key.compare(0, n.size(), n) == 0) {
            const std::string digits = key.substr(n.size());
            if (digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
            const long long number = std::stoll(digits);
            return number <= INT_MAX ? static_cast<long>(number) : 0;
        }
    }
    return 0;
}

}  // namespace

// ---- driver ----------------------------------------------------------------

void CCanDevice::ReloadEds(const std::string& path) { ReloadEds(path, std::function<void()>()); }

void CCanDevice::ReloadEds(const std::string& path, const std::function<void()>& beforeAdopt)
{
    // The file is read into a fresh device and taken over only when the whole
    // import succeeded: a rejected file changes nothing here, and a second
    // file replaces the first instead of merging with it.
    auto fresh = std::make_unique<CCanDevice>(TRUE);
    fresh->m_nodeId = m_nodeId;
    fresh->m_model = m_model;
    fresh->m_document = m_document;
    fresh->m_plc = m_plc;
    fresh->m_plc.owner = fresh.get();
    fresh->m_skipPins = true;
    fresh->ImportEds(path);
    if (beforeAdopt) beforeAdopt();
    AdoptImport(*fresh);
}

void CCanDevice::ImportEds(const std::string& path)
{
    m_plc.configuredNodeId = 0;
    m_edsLines.Clear();
    m_edsPath = path;
    // Every key of the import comes from one check and one parse of the file.
    const ProfileFileScope onePass(path);
    GetLogView().AddEntry("-> Start Parsing EDS File", path, 0);
    SetImportFlag(1);

    CheckEdsLines();
    ReadDeviceInfo();
    ReadFileInfo();
    ReadObjectList("MandatoryObjects", MandatoryList);
    ReadObjectList("OptionalObjects", OptionalList);
    ReadObjectList("ManufacturerObjects", ManufacturerList);
    ReadDynamicChannels();
    ReadPlcSection();
    CreateCompactPdos();
    BuildPdoList();
    ReadSupportedModules();
    ReadObjectLinks();
    ReadDummyUsage();

    if (CObjDictNode* guardTime = FindNode(0x100C, 0); guardTime && guardTime->IsWritable(FALSE)) {
        guardTime->SetIntValue(500);
    }
    if (CObjDictNode* lifeTime = FindNode(0x100D, 0); lifeTime && lifeTime->IsWritable(FALSE)) {
        lifeTime->SetIntValue(3);
    }
    m_dictChanged = 1;
    GetLogView().AddEntry("-> Parsing EDS File complete", path, 0);
    SetImportFlag(0);
}

void CCanDevice::AdoptImport(CCanDevice& fresh)
{
    // The dictionary moves over whole: the old entries are deleted and this
    // device becomes the owner of every entry read.
    TakeEntriesOf(fresh);
    SetImportFlag(0);

    m_modules = std::move(fresh.m_modules);
    for (auto& [number, module] : m_modules) module->SetEntryOwner(this);
    m_netVars = std::move(fresh.m_netVars);
    m_deviceInfo = std::move(fresh.m_deviceInfo);
    m_fileInfo = std::move(fresh.m_fileInfo);
    m_gsd = std::move(fresh.m_gsd);
    m_dummyUsage = std::move(fresh.m_dummyUsage);
    m_edsLines = std::move(fresh.m_edsLines);
    m_sectionNames = std::move(fresh.m_sectionNames);
    m_edsFileSize = fresh.m_edsFileSize;
    m_edsPath = std::move(fresh.m_edsPath);
    m_plc = std::move(fresh.m_plc);
    m_plc.owner = this;
    // The linked modules and their parameter entries belonged to the
    // dictionary just replaced.
    m_moduleParams.clear();
    // The PDOs made during the import belong to the fresh device: this
    // device's PDOs and pins are made again from the dictionary it took over.
    ClearPdos();
    BuildPdoList();
    m_dictChanged = 1;
}

// ---- line and section checks -----------------------------------------------

void CCanDevice::CheckEdsLines()
{
    struct stat status {};
    const bool measured = ::stat(m_edsPath.c_str(), &status) == 0 && S_ISREG(status.st_mode);
    if (measured) m_edsFileSize = static_cast<DWORD>(std::min<long long>(status.st_size, 0xFFFFFFFFLL));
    // A file that cannot be measured, or that exists but cannot be opened
    // (a folder, no read permission), cannot be imported at all.
    std::ifstream probe;
    if (measured) probe.open(m_edsPath, std::ios::binary);
    if ((!measured && m_edsFileSize == 0) || (measured && !probe.is_open())) {
        ThrowCanException(CCanException::FileNotOpened);
    }
    probe.close();

    if (m_edsFileSize > kMaxEdsFileSize) {
        GetLogView().AddMessage(IDS_FILE_TOO_BIG, m_edsPath, 0, m_edsPath);
        Reject();
    }

    CheckSectionNames();

    // The lines are checked in the very text the section readers will read.
    const auto file = ProfileFile::Open(m_edsPath);
    if (!file->Exists()) ThrowCanException(CCanException::FileNotOpened);
    const std::string_view text = file->Text();

    // Header names are formed as the line check forms them (brackets removed
    // wherever they stand); in a well-formed file they are the section names
    // just checked, in the same order, and so cannot repeat. Only once a
    // header differs from its section name must the headers be compared
    // among themselves. ImportEds empties the line list before the check.
    std::string name;
    bool followsSections = true;
    std::set<std::string, std::less<>> headers;
    m_edsLines.Reserve(m_sectionNames.FileCount());

    // Brackets are rare outside the headers: the next "[" and the next "]"
    // of the text are searched once each, and a key line then costs a
    // comparison.
    const char* const end = text.data() + text.size();
    auto next = [end](const char* from, char c) {
        const auto* at = static_cast<const char*>(std::memchr(from, c, static_cast<size_t>(end - from)));
        return at != nullptr ? at : end;
    };
    const char* nextOpen = next(text.data(), '[');
    const char* nextClose = next(text.data(), ']');

    // Line n, trimmed, neither empty nor a comment; nameEnd is where the
    // text before its "=" ends (the line's end when it has no "=").
    auto checkLine = [&](std::string_view line, int n, const char* nameEnd, bool hasEquals) __attribute__((always_inline)) {
        if (line.size() > kMaxLineLength) {
            GetLogView().AddMessage(IDS_LINE_TOO_LONG, m_edsPath, n, std::to_string(n));
            Reject();
        }
        if (nextOpen < line.data()) nextOpen = next(line.data(), '[');
        if (nextClose < line.data()) nextClose = next(line.data(), ']');
        if (line[0] != '[') {
            // A key line whose name holds no bracket has only its "=" to show.
            if (std::min(nextOpen, nextClose) >= nameEnd) {
                if (!hasEquals) {
                    GetLogView().AddMessage(IDS_INCORRECT_FORMAT, m_edsPath, n, std::to_string(n));
                    Reject();
                }
                return;
            }
        } else if (const size_t header = m_edsLines.Count();
                   followsSections && header < m_sectionNames.FileCount() && nextClose == line.data() + line.size() - 1 &&
                   line[line.size() - 2] != ' ' && std::memchr(line.data() + 1, '[', line.size() - 1) == nullptr &&
                   NamesTheSame(line.substr(1, line.size() - 2), m_sectionNames.FileName(header))) {
            // A plain header, "[name]" with no other bracket and no blank
            // before the "]", breaks no bracket rule; while it names the
            // section the section list has at its place, nothing more is to
            // check.
            m_edsLines.Add(m_sectionNames.FileName(header), n);
            return;
        }
        CheckOtherLine(line, n, hasEquals, followsSections, headers, name);
    };

    // The parse took the same physical lines (taken whole, however long, so
    // that every message names the line the user sees in an editor), with
    // their numbers: the check need not split the text again. The parse trims
    // ASCII blanks only; where a line it took ends in another byte that the
    // check counts as white space, the check trims it further and may find
    // it empty or a comment.
    for (const ProfileLine& record : file->Lines()) {
        std::string_view line = text.substr(record.offset, record.length);
        const char* const nameEnd = line.data() + record.nameLength;
        if ((static_cast<unsigned char>(line.front()) >= 0x80 && IsWhiteChar(line.front())) ||
            (static_cast<unsigned char>(line.back()) >= 0x80 && IsWhiteChar(line.back()))) {
            line = Trim(line);
            if (line.empty() || line[0] == ';') continue;
        }
        checkLine(line, static_cast<int>(record.number), nameEnd, record.HasEquals());
    }
}

void CCanDevice::CheckOtherLine(std::string_view line, int n, bool hasEquals, bool& followsSections,
                                std::set<std::string, std::less<>>& headers, std::string& name)
{
    CheckBrackets(line, n);
    if (line[0] != '[') {
        // A key line with brackets in its name that passed: only the "="
        // is left to check.
        if (!hasEquals) {
            GetLogView().AddMessage(IDS_INCORRECT_FORMAT, m_edsPath, n, std::to_string(n));
            Reject();
        }
        return;
    }
    name.clear();
    for (char c : line) {
        if (c != '[' && c != ']') name += c;
    }
    NormalizeString(name);
    const size_t header = m_edsLines.Count();
    if (followsSections && (header >= m_sectionNames.FileCount() || m_sectionNames.FileName(header) != name)) {
        followsSections = false;
        for (size_t i = 0; i < header; ++i) headers.emplace(m_edsLines.NameAt(i));
    }
    if (!followsSections && !headers.insert(name).second) {
        GetLogView().AddMessage(IDS_DUPLICATE_SECTION, m_edsPath, n, std::string(line));
        Reject();
    }
    m_edsLines.Add(name, n);
}

void CCanDevice::CheckBrackets(std::string_view line, int n) const
{
    // Brackets matter in a section header and in the name of a key, not
    // in a value: vendor files write values such as "Speed [rpm]". A line
    // that is no header and has no "=" is checked whole.
    const size_t eq = line.find('=');
    const std::string_view checked = (!line.empty() && line[0] != '[') ? line.substr(0, eq) : line;
    // One pass finds the first "[", any "]", and the first "[ " and " ]".
    size_t open = std::string_view::npos;
    size_t openBlank = std::string_view::npos;
    size_t blankClose = std::string_view::npos;
    bool hasClose = false;
    for (size_t i = 0; i < checked.size(); ++i) {
        const char c = checked[i];
        if (c == '[') {
            if (open == std::string_view::npos) open = i;
            if (openBlank == std::string_view::npos && i + 1 < checked.size() && checked[i + 1] == ' ') openBlank = i;
        } else if (c == ']') {
            hasClose = true;
        } else if (c == ' ' && blankClose == std::string_view::npos && i + 1 < checked.size() &&
                   checked[i + 1] == ']') {
            blankClose = i;
        }
    }
    if (open != std::string::npos && open != 0) {
        GetLogView().AddMessage(IDS_ILLEGAL_SECTION_POSITION, m_edsPath, n, std::string(line));
        Reject();
    }
    if ((open == 0 && !hasClose) || (open == std::string::npos && hasClose)) {
        GetLogView().AddMessage(IDS_INCORRECT_BRACKETS, m_edsPath, n, std::string(line));
        Reject();
    }
    if ((openBlank != std::string::npos && openBlank > 0) || (blankClose != std::string::npos && blankClose > 0)) {
        GetLogView().AddMessage(IDS_INCORRECT_BRACKETS, m_edsPath, n, std::string(line));
        Reject();
    }
}

void CCanDevice::CheckSectionNames()
{
    m_sectionNames.Clear();
    std::vector<std::string> names = GetPrivateProfileSectionNames(m_edsFileSize, m_edsPath);
    for (std::string& name : names) NormalizeString(name);
    // Of the names that occur again, the one reported is the earliest
    // repetition in the file.
    const size_t repeated = m_sectionNames.Assign(std::move(names));
    if (repeated < m_sectionNames.FileCount()) {
        GetLogView().AddMessage(IDS_DUPLICATE_SECTION, m_edsPath, 0, m_sectionNames.FileName(repeated));
        Reject();
    }
    static const std::pair<const char*, const char*> required[] = {
        {"FILEINFO", "FileInfo"}, {"DEVICEINFO", "DeviceInfo"}, {"MANDATORYOBJECTS", "MandatoryObjects"}};
    for (const auto& [key, shown] : required) {
        if (!m_sectionNames.IsUnread(key)) {
            GetLogView().AddMessage(IDS_SECTION_NOT_FOUND, m_edsPath, 0, shown);
            Reject();
        }
    }
}

void CCanDevice::MarkSectionRead(const std::string& section)
{
    std::string_view view = section;
    if (view.find("0x") != std::string_view::npos) view = view.size() > 2 ? view.substr(2) : std::string_view();
    // Short names stay in the string's own buffer: no allocation.
    std::string name(view);
    NormalizeString(name);
    m_sectionNames.MarkRead(name);
}

void CCanDevice::ReportLeftoverKeys(const EdsKeyList& keys, const std::string& section) const
{
    for (const auto& [key, unused] : keys) GetLogView().AddMessage(IDS_UNKNOWN_ENTRY, m_edsPath, 0, key, section);
}

// ---- description sections --------------------------------------------------
// A missing key of these sections is not a problem: it takes its default and
// nothing is logged.

void CCanDevice::ReadDeviceInfo()
{
    const std::string section = "DeviceInfo";
    EdsKeyList keys;
    ReadSectionKeys(section, &keys, m_edsPath);
    DeviceInfo& d = m_deviceInfo;
    auto text = [&](const char* key, int max) { return ReadIniString(section, key, "", max, m_edsPath, &keys, ENTRY_NONE); };
    auto number = [&](const char* key) { return ReadIniInt(section, key, 0, m_edsPath, &keys, ENTRY_NONE); };

    d.VendorName = text("VendorName", 244);
    d.ProductName = text("ProductName", 243);
    d.OrderCode = text("OrderCode", 245);
    d.ProductVersion = text("ProductVersion", 255);
    d.ProductRevision = text("ProductRevision", 255);
    d.LMT_ManufacturerName = text("LMT_ManufacturerName", 255);
    d.LMT_ProductName = text("LMT_ProductName", 255);
    d.VendorNumber = number("VendorNumber");
    d.ProductNumber = number("ProductNumber");
    d.RevisionNumber = number("RevisionNumber");
    d.BaudRate_10 = number("BaudRate_10");
    d.BaudRate_20 = number("BaudRate_20");
    d.BaudRate_50 = number("BaudRate_50");
    d.BaudRate_125 = number("BaudRate_125");
    d.BaudRate_250 = number("BaudRate_250");
    d.BaudRate_500 = number("BaudRate_500");
    d.BaudRate_800 = number("BaudRate_800");
    d.BaudRate_1000 = number("BaudRate_1000");
    d.SimpleBootUpMaster = number("SimpleBootUpMaster");
    d.SimpleBootUpSlave = number("SimpleBootUpSlave");
    d.Granularity = static_cast<BYTE>(number("Granularity"));
    d.DynamicChannelsSupported = number("DynamicChannelsSupported");
    d.CompactPDO = static_cast<WORD>(number("CompactPDO"));
    d.GroupMessaging = number("GroupMessaging");
    d.NrOfRXPDO = static_cast<BYTE>(number("NrOfRXPDO"));
    d.NrOfTXPDO = static_cast<BYTE>(number("NrOfTXPDO"));
    d.LSS_Supported = number("LSS_Supported");
    d.ExtendedBootUpMaster = number("ExtendedBootUpMaster");
    d.ExtendedBootUpSlave = number("ExtendedBootUpSlave");

    if (d.CompactPDO != 0 && d.NrOfRXPDO + d.NrOfTXPDO == 0) {
        GetLogView().AddMessage(IDS_COMPACT_PDO_WITHOUT_PDOS, m_edsPath, 0);
    }
    ReportLeftoverKeys(keys, section);
    MarkSectionRead(section);
}

void CCanDevice::ReadFileInfo()
{
    const std::string section = "FileInfo";
    EdsKeyList keys;
    ReadSectionKeys(section, &keys, m_edsPath);
    auto text = [&](const char* key, int max, const char* def = "") {
        return ReadIniString(section, key, def, max, m_edsPath, &keys, ENTRY_NONE);
    };
    FileInfo& f = m_fileInfo;
    f.FileName = text("FileName", 255);
    f.FileVersion = text("FileVersion", 10);
    f.FileRevision = text("FileRevision", 10);
    f.EDSVersion = text("EDSVersion", 3, "3.0");
    f.Description = text("Description", 243);
    f.CreationTime = text("CreationTime", 20);
    f.CreationDate = text("CreationDate", 10);
    f.CreatedBy = text("CreatedBy", 245);
    f.ModificationTime = text("ModificationTime", 20);
    f.ModificationDate = text("ModificationDate", 10);
    f.ModifiedBy = text("ModifiedBy", 244);
    ReportLeftoverKeys(keys, section);
    MarkSectionRead(section);
}

// ---- object lists ----------------------------------------------------------

int CCanDevice::ReadObjectList(const std::string& list, int kind)
{
    // The object keys in the order of their names; the count is no object.
    std::vector<std::string> keys = ReadSortedSectionKeys(list, m_edsPath);
    const int supported = ReadIniInt(list, "SupportedObjects", -1, m_edsPath, nullptr, ENTRY_NONE);
    const std::string countKey = "SUPPORTEDOBJECTS";
    if (const auto it = std::lower_bound(keys.begin(), keys.end(), countKey); it != keys.end() && *it == countKey) {
        keys.erase(it);
    }
    if (supported == -1) {
        GetLogView().AddMessage(IDS_ENTRY_NOT_FOUND, m_edsPath, 0, "SUPPORTEDOBJECTS", list);
        if (kind == ManufacturerList) return 1;
        Reject();
    }
    if (supported > static_cast<int>(keys.size())) {
        GetLogView().AddMessage(IDS_ENTRY_NOT_FOUND, m_edsPath, 0, "SUPPORTEDOBJECTS", list);
        Reject();
    }
    MarkSectionRead(list);

    std::vector<size_t> subSections;
    // The list is one large section: found once for all its keys, whose names
    // are normalised already.
    const EdsSectionReader listKeys(list, m_edsPath);
    const std::string noName;
    for (const std::string& key : keys) {
        const std::string name = listKeys.String(key, noName, 255);
        MarkSectionRead(name);
        auto* entry = new CObjDictNode(this, name, "");
        const ObjDictKey objectKey = MakeObjDictKey(entry->GetIndex(), 0);
        const ObjDictKey entryKey = entry->GetKey();
        const WORD index = entry->GetIndex();
        const WORD ownSub = entry->GetSubIndex();
        // A refused entry is deleted by the dictionary: nothing more is done
        // with it.
        if (!AddNode(entry)) continue;

        if (const BYTE compact = entry->GetCompactSubObj(); compact > 0) {
            // A listed sub-object whose own sub-index is among the compact
            // ones is replaced (and deleted) by that copy, so the copies are
            // made from a snapshot of it.
            const CObjDictNode description(*entry, 0);
            const bool replaced = ownSub >= 1 && ownSub <= compact;
            for (int i = 1; i <= compact; ++i) AddNode(new CObjDictNode(description, i));
            if (!replaced) entry->SetPDOMapping(0);
        }
        entry = FindNodeByKey(entryKey);

        if (entry != nullptr && entry->GetSubNumber() != 0 && FindSubSections(index, subSections) > 0) {
            for (const size_t at : subSections) {
                m_sectionNames.MarkReadAt(at);
                const std::string& subName = m_sectionNames.NameAt(at);
                const size_t sub0 = subName.find("SUB0");
                if (sub0 != std::string::npos && sub0 > 0) {
                    if (CObjDictNode* object = FindNodeByKey(objectKey)) object->ReadSubZero();
                } else {
                    AddNode(new CObjDictNode(this, subName, ""));
                }
            }
        }
    }
    return 1;
}

int CCanDevice::FindSubSections(WORD index, std::vector<size_t>& positions) const
{
    // "<index in hexadecimal>SUB", upper case as the names are kept.
    std::string prefix = wincrt::ULToA(index, 16) + "SUB";
    NormalizeString(prefix);
    m_sectionNames.FindUnreadWithPrefix(prefix, positions);
    return static_cast<int>(positions.size());
}

// ---- dynamic channels ------------------------------------------------------

void CCanDevice::ReadDynamicChannels()
{
    if (m_deviceInfo.DynamicChannelsSupported == 0) return;
    const std::string section = "DynamicChannels";
    MarkSectionRead("DYNAMICCHANNELS");
    EdsKeyList keys;
    ReadSectionKeys(section, &keys, m_edsPath);

    const int count = ReadIniInt(section, "NrOfSeg", 0, m_edsPath, &keys, ENTRY_NONE);
    // A segment the section has no key for reads as the same default segment
    // under the same key, so of a run of them only the last can be seen
    // afterwards. Reading the described segments in their order, each run
    // between them represented by its last member, gives the result of
    // reading every segment up to the count, however large the count.
    std::set<long> described;
    for (const auto& [key, unused] : keys) {
        if (const long n = SegmentNumber(key); n > 0 && n <= count) described.insert(n);
    }
    std::vector<long> numbers;
    long previous = 0;
    for (const long n : described) {
        if (n > previous + 1) numbers.push_back(n - 1);
        numbers.push_back(n);
        previous = n;
    }
    if (count > previous) numbers.push_back(count);

    for (const long n : numbers) {
        const std::string s = std::to_string(n);
        auto number = [&](const std::string& key) { return ReadIniInt(section, key + s, 0, m_edsPath, &keys, ENTRY_NONE); };
        auto text = [&](const std::string& key, int max) {
            return ReadIniString(section, key + s, "", max, m_edsPath, &keys, ENTRY_NONE);
        };
        NetVarSegment seg;
        seg.Type = static_cast<DWORD>(number("Type"));
        seg.MaxCnt = static_cast<DWORD>(number("MaxCnt"));
        seg.Dir = static_cast<DWORD>(ParseAccessType(text("Dir", 10)));

        const std::string range = text("Range", 50);
        const size_t dash = range.find('-');
        if (dash != std::string::npos) {
            seg.RangeFrom = static_cast<WORD>(ParseNumber(range.substr(0, dash)));
            seg.RangeTo = static_cast<WORD>(ParseNumber(range.substr(dash + 1)));
        } else {
            seg.RangeFrom = 0;
            seg.RangeTo = static_cast<WORD>(ParseNumber(range));
        }

        const std::string offset = text("PPOffset", 50);
        const size_t comma = offset.find(',');
        if (comma != std::string::npos && comma > 0) {
            seg.PPOffset = static_cast<WORD>(ParseNumber(offset.substr(0, comma)));
            seg.PPOffset2 = static_cast<BYTE>(ParseNumber(offset.substr(comma + 1)));
        } else {
            seg.PPOffset = static_cast<WORD>(ParseNumber(offset));
            seg.PPOffset2 = 0;
        }
        seg.MSpecific = text("MSpecific", 255);

        auto var = std::make_unique<CCanNetworkVar>(seg);
        const WORD key = var->GetKey();
        m_netVars[key] = std::move(var);
    }
    ReportLeftoverKeys(keys, section);
}

// ---- PLC section -----------------------------------------------------------

int CCanDevice::ReadPlcSection()
{
    const std::string section = "Dorvane";
    auto number = [&](const char* key, int def) { return ReadIniInt(section, key, def, m_edsPath, nullptr, ENTRY_NONE); };
    PlcParams& p = m_plc;
    p.Generate_WLD = number("Generate_WLD", 0);
    p.Min_SlotNumber = number("Min_SlotNumber", 1);
    p.Max_SlotNumber = number("Max_SlotNumber", 32);
    p.Default_SlotNumber = number("Default_SlotNumber", 1);
    p.Min_InAddr6000 = number("Min_InAddr6000", 0);
    p.Max_InAddr6000 = number("Max_InAddr6000", 1023);
    p.Default_InAddr6000 = number("Default_InAddr6000", 16);
    p.Min_InBlocks6000 = number("Min_InBlocks6000", 0);
    p.Max_InBlocks6000 = number("Max_InBlocks6000", 16);
    p.Default_InBlocks6000 = number("Default_InBlocks6000", 16);
    p.Min_OutAddr6000 = number("Min_OutAddr6000", 0);
    p.Max_OutAddr6000 = number("Max_OutAddr6000", 1023);
    p.Default_OutAddr6000 = number("Default_OutAddr6000", 16);
    p.Min_OutBlocks6000 = number("Min_OutBlocks6000", 0);
    p.Max_OutBlocks6000 = number("Max_OutBlocks6000", 16);
    p.Default_OutBlocks6000 = number("Default_OutBlocks6000", 16);
    p.Min_InAddrA000 = number("Min_InAddrA000", 0);
    p.Max_InAddrA000 = number("Max_InAddrA000", 1023);
    p.Default_InAddrA000 = number("Default_InAddrA000", 128);
    p.Min_InBlocksA000 = number("Min_InBlocksA000", 0);
    p.Max_InBlocksA000 = number("Max_InBlocksA000", 80);
    p.Default_InBlocksA000 = number("Default_InBlocksA000", 80);
    p.Min_OutAddrA000 = number("Min_OutAddrA000", 0);
    p.Max_OutAddrA000 = number("Max_OutAddrA000", 1023);
    p.Default_OutAddrA000 = number("Default_OutAddrA000", 128);
    p.Min_OutBlocksA000 = number("Min_OutBlocksA000", 0);
    p.Max_OutBlocksA000 = number("Max_OutBlocksA000", 80);
    p.Default_OutBlocksA000 = number("Default_OutBlocksA000", 80);
    p.DeviceProfileText = ReadIniString(section, "DeviceProfile", "0x00000195", 150, m_edsPath, nullptr, ENTRY_NONE);
    p.DeviceProfile = static_cast<int>(ParseNumber(p.DeviceProfileText));
    p.PLCStopBehavior = number("PLCStopBehavior", 0);
    p.SlaveBreakBehavior = number("SlaveBreakBehavior", 0);
    p.Diagnostic = number("Diagnostic", 1);
    p.SlaveFailRecovery = number("SlaveFailRecovery", 1);
    p.ErrorControl = number("ErrorControl", 0);
    p.EmergencyTelegram = number("EmergencyTelegram", 0);
    p.CANopenState = number("CANopenState", 0);
    p.MessageWindow = static_cast<WORD>(number("MessageWindow", 0));
    MarkSectionRead(section);
    return 1;
}

// ---- PDOs --------------------------------------------------------------------

void CCanDevice::CreateCompactPdos()
{
    if (m_deviceInfo.CompactPDO == 0) return;
    for (int n = 0; n < m_deviceInfo.NrOfRXPDO; ++n) CreateCompactPdo(n, 0);
    for (int n = 0; n < m_deviceInfo.NrOfTXPDO; ++n) CreateCompactPdo(n, 1);
}

void CCanDevice::CreateCompactPdo(int n, int direction)
{
    const WORD comm = static_cast<WORD>(0x1400 + n + 0x400 * direction);
    AddNode(new CObjDictNode(comm, 0, "PDO Communication parameter", 0, OBJ_RECORD, DT_PDO_COMMUNICATION_PARAMETER,
                             ACCESS_RW, 0, this));
    struct Sub {
        WORD bit;
        WORD sub;
        const char* name;
        int type;
        DWORD value;
    };
    static const Sub subs[] = {
        {0x01, 1, "COB_ID", DT_UNSIGNED32, 0x80000000u},
        {0x02, 2, "Transmission type", DT_UNSIGNED8, 255},
        {0x04, 3, "Inhibit time", DT_UNSIGNED16, 0},
        {0x08, 4, "Reserved", DT_UNSIGNED8, 0},
        {0x10, 5, "Event timer", DT_UNSIGNED16, 0},
    };
    for (const Sub& s : subs) {
        if ((m_deviceInfo.CompactPDO & s.bit) == 0) continue;
        AddNode(new CObjDictNode(comm, s.sub, s.name, static_cast<int>(s.value), OBJ_VAR, s.type, ACCESS_RW, 0, this));
    }
    AddNode(new CObjDictNode(static_cast<WORD>(comm + 0x200), 0, "PDO Mapping parameter", 0, OBJ_RECORD,
                             DT_PDO_MAPPING, ACCESS_RW, 0, this));
    AddPdoListEntry(comm | static_cast<DWORD>(direction) << 16, n, direction);
}

void CCanDevice::BuildPdoList()
{
    // The communication entries present, found by walking the dictionary's
    // ordered keys over each range rather than asking for every index.
    auto present = [this](WORD first, WORD last) {
        std::vector<DWORD> indexes;
        const auto& nodes = GetNodes();
        for (auto it = nodes.lower_bound(MakeObjDictKey(first, 0)); it != nodes.end() && KeyIndex(it->first) <= last;
             ++it) {
            if (KeySubIndex(it->first) == 0) indexes.push_back(KeyIndex(it->first));
        }
        return indexes;
    };
    for (const DWORD c : present(0x1400, 0x15FF)) AddPdoListEntry(c, static_cast<int>(c - 0x1400), 0);
    for (const DWORD c : present(0x1800, 0x19FF)) AddPdoListEntry(c | 0x10000u, static_cast<int>(c - 0x1800), 1);
    m_dictChanged = 1;
    if (m_skipPins) return;
    UpdateTxPins();
    UpdateRxPins();
}

// ---- modules -----------------------------------------------------------------

int CCanDevice::ReadSupportedModules()
{
    if (!m_sectionNames.IsUnread("SUPPORTEDMODULES")) return 1;
    const std::string section = "SupportedModules";
    const int count = ReadIniInt(section, "NrOfEntries", 0, m_edsPath, nullptr, ENTRY_REQUIRED);
    m_gsd.GSDFileName = ReadIniString(section, "GSDFileName", "", 255, m_edsPath, nullptr, ENTRY_NONE);
    m_gsd.PrmEntry = ReadIniInt(section, "PrmEntry", 0, m_edsPath, nullptr, ENTRY_NONE);
    m_gsd.PrmOffset = ReadIniInt(section, "PrmOffset", 2, m_edsPath, nullptr, ENTRY_NONE);
    // Modules are numbered by a WORD.
    const int last = std::min(count, 0xFFFF);
    for (int i = 1; i <= last; ++i) {
        m_modules[static_cast<WORD>(i)] = std::make_unique<CCanModule>(this, i, m_edsPath, m_sectionNames);
    }
    return 1;
}

// ---- object links and dummy usage ----------------------------------------------

void CCanDevice::ReadObjectLinks()
{
    // Taken first: reading keeps the names, but the loop must not depend on it.
    std::vector<std::string> names;
    for (size_t at = 0; at < m_sectionNames.Count(); ++at) {
        if (m_sectionNames.IsReadAt(at)) continue;
        const size_t p = m_sectionNames.NameAt(at).find("OBJECTLINKS");
        if (p != std::string::npos && p != 0) names.push_back(m_sectionNames.NameAt(at));
    }
    for (const std::string& name : names) {
        const size_t p = name.find("OBJECTLINKS");
        const WORD index = static_cast<WORD>(ParseNumber("0x" + name.substr(0, p)));
        if (index == 0) continue;

        EdsKeyList keys;
        ReadSectionKeys(name, &keys, m_edsPath);
        const int count = ReadIniInt(name, "ObjectLinks", -1, m_edsPath, &keys, ENTRY_NONE);
        if (count == -1 || count > static_cast<int>(keys.size())) {
            GetLogView().AddMessage(IDS_ENTRY_NOT_FOUND, m_edsPath, 0, "ObjectLinks", name);
            Reject();
        }
        for (const auto& [key, unusedValue] : keys) {
            const std::string value = ReadIniString(name, key, "", 255, m_edsPath, nullptr, ENTRY_NONE);
            if (CObjDictNode* object = FindNode(index, 0)) object->AddLink(static_cast<WORD>(ParseNumber(value)));
        }
    }
}

void CCanDevice::ReadDummyUsage()
{
    if (m_sectionNames.IsUnread("DUMMYUSAGE")) MarkSectionRead("DUMMYUSAGE");
    for (int k = 1; k <= 9; ++k) {
        const std::string key = "Dummy000" + std::to_string(k);
        m_dummyUsage[static_cast<WORD>(k)] =
            static_cast<WORD>(ReadIniInt("DummyUsage", key, 0, m_edsPath, nullptr, ENTRY_NONE));
    }
}
