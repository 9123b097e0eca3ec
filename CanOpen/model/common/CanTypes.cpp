/*
 * Implements the CANopen type tables and text helpers. Fixed tables map object, data and access
 * type numbers to names, bit sizes and letters, and numbers out of range give an empty name,
 * NO_BIT_SIZE or a blank. The parsers trim with IsWhite and fold case with UpperChar; both answer
 * ASCII themselves and pass higher bytes to the C library. ParseNumber picks the radix from a "0x"
 * or "0" prefix, and the line readers take the value after the first '=' of an EDS line. Paths are
 * split, numbers are printed with "0x" for hex, and word lists are sorted.
 */
#include "CanTypes.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "WinCrt.h"

namespace {

// Returned by reference for every unknown number, so it has to live as long as the program.
const std::string kEmpty;

// One row per data type number: display name, bit size, and a letter shared by one kind ('I' for
// IntN, 'U' for UIntN, 'R' for RealN, 'B' for Bool, blank otherwise).
struct DataTypeInfo {
    const char* name;
    WORD bits;
    char letter;
};

// Indexed by data type 0..35; entries without a name have no size or letter.
const DataTypeInfo kDataTypes[36] = {
    {"", NO_BIT_SIZE, ' '},          // 0
    {"Bool", 1, 'B'},                // 1
    {"Int8", 8, 'I'},                // 2
    {"Int16", 16, 'I'},              // 3
    {"Int32", 32, 'I'},              // 4
    {"UInt8", 8, 'U'},               // 5
    {"UInt16", 16, 'U'},             // 6
    {"UInt32", 32, 'U'},             // 7
    {"Real32", 32, 'R'},             // 8
    {"VisString", NO_BIT_SIZE, ' '}, // 9
    {"OctString", NO_BIT_SIZE, ' '}, // 10
    {"UniString", NO_BIT_SIZE, ' '}, // 11
    {"Timeofday", 48, ' '},          // 12
    {"TimeDiff", 48, ' '},           // 13
    {"", NO_BIT_SIZE, ' '},          // 14 reserved
    {"Domain", NO_BIT_SIZE, ' '},    // 15
    {"Int24", 24, 'I'},              // 16
    {"Real64", 64, 'R'},             // 17
    {"Int40", 40, 'I'},              // 18
    {"Int48", 48, 'I'},              // 19
    {"Int56", 56, 'I'},              // 20
    {"Int64", 64, 'I'},              // 21
    {"UInt24", 24, 'U'},             // 22
    {"", NO_BIT_SIZE, ' '},          // 23 reserved
    {"UInt40", 40, 'U'},             // 24
    {"UInt48", 48, 'U'},             // 25
    {"UInt56", 56, 'U'},             // 26
    {"UInt64", 64, 'U'},             // 27
    {"", NO_BIT_SIZE, ' '},          // 28
    {"", NO_BIT_SIZE, ' '},          // 29
    {"", NO_BIT_SIZE, ' '},          // 30
    {"", NO_BIT_SIZE, ' '},          // 31
    {"PDO_CommPar", NO_BIT_SIZE, ' '},  // 0x20
    {"PDO_Mapping", NO_BIT_SIZE, ' '},  // 0x21
    {"SDO_Par", NO_BIT_SIZE, ' '},      // 0x22
    {"Identify", NO_BIT_SIZE, ' '},     // 0x23
};

// Display names are built once and live until exit, so references stay valid.
const std::vector<std::string>& DataTypeNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        // Rows without a name become empty strings, so GetDataTypeName gives "" for reserved
        // numbers.
        for (const auto& info : kDataTypes) v.emplace_back(info.name);
        return v;
    }();
    return names;
}

const std::string& ObjectTypeNameAt(int type)
{
    // Codes 1, 3 and 4 have empty names, just like numbers out of range.
    static const std::string names[10] = {"NULL", "", "Domain", "", "", "DefType", "DefStruct", "Var", "Array", "Record"};
    if (type < 0 || type > 9) return kEmpty;
    return names[type];
}

// ASCII answers directly (the same in every locale the program runs in);
// other bytes ask the C library, as they always did.
bool IsWhite(char c)
{
    const auto u = static_cast<unsigned char>(c);
    // ASCII white space is the blank plus 0x09 to 0x0D (tab, newline, vertical tab, form feed,
    // carriage return).
    if (u < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
    // isspace takes an unsigned char value; passing a negative char would be undefined.
    return std::isspace(u) != 0;
}

}  // namespace

// The out-of-line part of the header's inline IsWhiteChar, used only for bytes of 0x80 and above.
bool IsWhiteCharBeyondAscii(char c) { return IsWhite(c); }

namespace {

char UpperChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x80) return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    return static_cast<char>(std::toupper(u));
}

}  // namespace

const std::string& GetObjectTypeName(int objectType) { return ObjectTypeNameAt(objectType); }

const std::string& GetDataTypeName(int dataType)
{
    if (dataType < 0 || dataType > 35) return kEmpty;
    return DataTypeNames()[static_cast<size_t>(dataType)];
}

const std::string& GetAccessTypeName(int accessType)
{
    static const std::string names[6] = {"ReadWrite", "WriteOnly", "ReadOnly", "Const", "RW Process input", "RW Process output"};
    if (accessType < 0 || accessType > 5) return kEmpty;
    return names[accessType];
}

WORD GetDataTypeBitSize(WORD dataType)
{
    // WORD is unsigned, so only the upper bound needs checking.
    if (dataType > 35) return NO_BIT_SIZE;
    return kDataTypes[dataType].bits;
}

char GetDataTypeLetter(int dataType)
{
    if (dataType < 0 || dataType > 35) return ' ';
    return kDataTypes[dataType].letter;
}

int ValidDataType(int dataType)
{
    // Accepts 1 to 27 and 0x20 to 0x23; 28 to 31, zero, negatives and larger numbers give -1.
    if ((dataType >= 1 && dataType <= 27) || (dataType >= 32 && dataType <= 35)) return dataType;
    return -1;
}

int ValidAccessType(int accessType) { return accessType >= 0 && accessType <= 5 ? accessType : -1; }

int ParseAccessType(std::string_view text)
{
    // Compared in place without regard to case: every entry of a file names
    // its access, and a copy per entry costs more than the comparison.
    auto is = [&text](std::string_view name) {
        for (size_t i = 0; i < name.size(); ++i) {
            // Only the text is upper-cased, since the names below are upper-case literals. The
            // switch on length keeps text[i] in range.
            if (UpperChar(text[i]) != name[i]) return false;
        }
        return true;
    };
    // "rw" gives ACCESS_RW, but " RO" has length 3 and gives -1, because the text is not trimmed.
    switch (text.size()) {
    case 2:
        if (is("RO")) return ACCESS_RO;
        if (is("WO")) return ACCESS_WO;
        if (is("RW")) return ACCESS_RW;
        break;
    case 3:
        if (is("RWR")) return ACCESS_RWR;
        if (is("RWW")) return ACCESS_RWW;
        break;
    case 5:
        if (is("CONST")) return ACCESS_CONST;
        break;
    default:
        break;
    }
    return -1;
}

BOOL IsWritableAccess(int accessType)
{
    // Writability and RX mappability accept the same three accesses; TX mappability accepts the
    // readable ones instead.
    return accessType == ACCESS_RW || accessType == ACCESS_WO || accessType == ACCESS_RWW;
}

BOOL IsTxMappableAccess(int accessType)
{
    return accessType == ACCESS_RW || accessType == ACCESS_RO || accessType == ACCESS_CONST || accessType == ACCESS_RWR;
}

BOOL IsRxMappableAccess(int accessType)
{
    return accessType == ACCESS_RW || accessType == ACCESS_WO || accessType == ACCESS_RWW;
}

int GetDs401IndexClass(WORD index)
{
    // The four ranges do not overlap: 0x6200 gives 3, 0x6411 gives 4, and 0x1000 gives 5.
    if (index >= 0x6401 && index <= 0x6410) return 1;
    if (index >= 0x6000 && index <= 0x61FF) return 2;
    if (index >= 0x6200 && index <= 0x6400) return 3;
    if (index >= 0x6411 && index <= 0x65FF) return 4;
    return 5;
}

std::string& NormalizeString(std::string& text)
{
    // Trimmed first: upper-casing neither makes nor removes white space.
    size_t begin = 0;
    while (begin < text.size() && IsWhite(text[begin])) ++begin;
    size_t end = text.size();
    while (end > begin && IsWhite(text[end - 1])) --end;
    // The end is cut before the start so the end offset, measured in the untrimmed text, is still
    // valid: "  rw \t" becomes "RW".
    text.erase(end);
    text.erase(0, begin);
    for (char& c : text) c = UpperChar(c);
    return text;
}

bool NormalizedEqual(std::string_view a, std::string_view b)
{
    auto trim = [](std::string_view& t) {
        while (!t.empty() && IsWhite(t.front())) t.remove_prefix(1);
        while (!t.empty() && IsWhite(t.back())) t.remove_suffix(1);
    };
    trim(a);
    trim(b);
    // After trimming, the lengths must match. Each byte pair is compared raw first and upper-cased
    // only when the raw bytes differ, so " Int8" equals "INT8 ".
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && UpperChar(a[i]) != UpperChar(b[i])) return false;
    }
    return true;
}

DWORD ParseNumber(std::string_view text)
{
    // Normalised in place: trimmed; the case of letters does not matter to
    // the digit reading.
    while (!text.empty() && IsWhite(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsWhite(text.back())) text.remove_suffix(1);
    // "0x1A" gives 26, "017" gives 15 as octal, and "0" gives 0, because ParseDigits of an empty
    // string returns 0.
    if (text.size() >= 2 && text[0] == '0' && UpperChar(text[1]) == 'X') return ParseDigits(text.substr(2), 16);
    if (!text.empty() && text[0] == '0') return ParseDigits(text.substr(1), 8);
    return ParseDigits(text, 10);
}

bool SplitNodeIdOffset(std::string_view upperText, std::string_view& offset)
{
    static constexpr std::string_view kNodeId = "$NODEID";
    auto trimBlanks = [](std::string_view t) {
        while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
        while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
        return t;
    };
    // "$NODEID + 0X180" and "0X180+$NODEID" both put "0X180" in offset; "$NODEID-1" fails. Only
    // blanks and tabs are trimmed here.
    if (upperText == kNodeId) {
        offset = {};
        return true;
    }
    if (upperText.starts_with(kNodeId)) {
        const std::string_view rest = trimBlanks(upperText.substr(kNodeId.size()));
        // On every false return, offset keeps its previous value.
        if (!rest.starts_with('+')) return false;
        offset = trimBlanks(rest.substr(1));
        return true;
    }
    if (upperText.ends_with(kNodeId)) {
        const std::string_view rest = trimBlanks(upperText.substr(0, upperText.size() - kNodeId.size()));
        if (!rest.ends_with('+')) return false;
        offset = trimBlanks(rest.substr(0, rest.size() - 1));
        return true;
    }
    return false;
}

WORD ParseHexWord(const std::string& text)
{
    std::string s = text;
    NormalizeString(s);
    // Only the low 16 bits are kept, so a longer hex value wraps.
    return static_cast<WORD>(static_cast<DWORD>(wincrt::StrToL(s, 16)) & 0xFFFFu);
}

namespace {
std::string WithPrefix(std::string digits, int radix)
{
    // Only radix 16 gets the "0x" prefix; a negative radix is first turned positive, so -16 prints
    // hex with the prefix.
    return radix == 16 ? "0x" + digits : digits;
}
int AbsRadix(int radix) { return radix < 0 ? -radix : radix; }
}  // namespace

std::string IntToString(int value, int radix)
{
    radix = AbsRadix(radix);
    return WithPrefix(wincrt::IToA(value, radix), radix);
}

std::string WordToString(WORD value, int radix)
{
    radix = AbsRadix(radix);
    return WithPrefix(wincrt::ULToA(value, radix), radix);
}

std::string DWordToString(DWORD value, int radix)
{
    radix = AbsRadix(radix);
    return WithPrefix(wincrt::ULToA(value, radix), radix);
}

namespace {
size_t LastSeparator(const std::string& path)
{
    const size_t pos = path.find_last_of("\\/");
    if (pos != std::string::npos) return pos;
    // A drive without a separator ("C:name") still belongs to the folder part.
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) return 1;
    return std::string::npos;
}
}  // namespace

void SplitFolderFile(const std::string& path, std::string& folder, std::string& file)
{
    const size_t sep = LastSeparator(path);
    if (sep == std::string::npos) {
        folder.clear();
        file = path;
    } else {
        folder = path.substr(0, sep + 1);
        file = path.substr(sep + 1);
    }
}

void SplitFolderNameExt(const std::string& path, std::string& folder, std::string& name, std::string& ext)
{
    std::string file;
    SplitFolderFile(path, folder, file);
    // The dot is searched only in the file part, and ext keeps it: "x.tar.gz" gives name "x.tar"
    // and ext ".gz".
    const size_t dot = file.find_last_of('.');
    if (dot == std::string::npos) {
        name = file;
        ext.clear();
    } else {
        name = file.substr(0, dot);
        ext = file.substr(dot);
    }
}

namespace {
// Position of the value after the first '=', or npos when the line has no
// '=' after its first character.
size_t ValueStart(const std::string& line)
{
    // The search starts at position 1, so a line starting with '=' counts as having no value and
    // gives the default.
    const size_t eq = line.find('=', 1);
    return eq == std::string::npos ? std::string::npos : eq + 1;
}
}  // namespace

int GetIntValue(const std::string& line, int def)
{
    const size_t start = ValueStart(line);
    if (start == std::string::npos) return def;
    // "Index=0x1000" gives 4096; a value above INT_MAX, such as 0xFFFFFFFF, comes back as -1.
    return static_cast<int>(ParseNumber(line.substr(start)));
}

std::string GetStringValue(const std::string& line, const std::string& def)
{
    const size_t start = ValueStart(line);
    if (start == std::string::npos) return def;
    return ExtractQuoted(line.substr(start));
}

std::string ExtractQuoted(const std::string& text)
{
    const size_t first = text.find('"');
    const size_t last = text.rfind('"');
    // With fewer than two quotes the text comes back unchanged, blanks included; "\"\"" gives an
    // empty string.
    if (first == std::string::npos || first >= last) return text;
    return text.substr(first + 1, last - first - 1);
}

namespace {
template <typename T>
void SortListInPlace(std::list<T>& list)
{
    // The list is copied into a vector for indexed swaps, then written back in ascending order.
    std::vector<T> a(list.begin(), list.end());
    const size_t n = a.size();
    // Position j-1 takes the smallest remaining value: [3,1,2] becomes [1,3,2], then [1,2,3].
    // Equal values are never swapped, because the test is strict.
    for (size_t j = 1; j < n; ++j)
        for (size_t i = j; i < n; ++i)
            if (a[i] < a[j - 1]) std::swap(a[j - 1], a[i]);
    list.assign(a.begin(), a.end());
}
}  // namespace

void SortList1(CDwordList& list) { SortListInPlace(list); }
void SortList2(CWordList& list) { SortListInPlace(list); }
