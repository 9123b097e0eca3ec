#pragma once
// The vocabulary of the CANopen model: dictionary keys, object codes, data
// types and access types with their EDS and display texts, and the small text
// and number functions that read EDS values and print numbers.
#include <list>
#include <string>
#include <string_view>

#include "WinCrt.h"
#include "WinTypes.h"

// index << 16 | sub-index: ordered maps keyed by it iterate by index, then sub.
using ObjDictKey = DWORD;

constexpr ObjDictKey MakeObjDictKey(WORD index, WORD subIndex)
{
    return (static_cast<DWORD>(index) << 16) | subIndex;
}
constexpr WORD KeyIndex(ObjDictKey key) { return static_cast<WORD>(key >> 16); }
constexpr WORD KeySubIndex(ObjDictKey key) { return static_cast<WORD>(key & 0xFFFFu); }

enum CAN_OBJ_TYPE : int {
    OBJ_TYPE_UNSET = -1,
    OBJ_NULL = 0,
    OBJ_DOMAIN = 2,
    OBJ_DEFTYPE = 5,
    OBJ_DEFSTRUCT = 6,
    OBJ_VAR = 7,
    OBJ_ARRAY = 8,
    OBJ_RECORD = 9,
};

enum CAN_DATA_TYPE : int {
    DATA_TYPE_UNSET = -1,
    DT_BOOLEAN = 1,
    DT_INTEGER8 = 2,
    DT_INTEGER16 = 3,
    DT_INTEGER32 = 4,
    DT_UNSIGNED8 = 5,
    DT_UNSIGNED16 = 6,
    DT_UNSIGNED32 = 7,
    DT_REAL32 = 8,
    DT_VISIBLE_STRING = 9,
    DT_OCTET_STRING = 10,
    DT_UNICODE_STRING = 11,
    DT_TIME_OF_DAY = 12,
    DT_TIME_DIFFERENCE = 13,
    DT_DOMAIN = 15,
    DT_INTEGER24 = 16,
    DT_REAL64 = 17,
    DT_INTEGER40 = 18,
    DT_INTEGER48 = 19,
    DT_INTEGER56 = 20,
    DT_INTEGER64 = 21,
    DT_UNSIGNED24 = 22,
    DT_UNSIGNED40 = 24,
    DT_UNSIGNED48 = 25,
    DT_UNSIGNED56 = 26,
    DT_UNSIGNED64 = 27,
    DT_PDO_COMMUNICATION_PARAMETER = 0x20,
    DT_PDO_MAPPING = 0x21,
    DT_SDO_PARAMETER = 0x22,
    DT_IDENTITY = 0x23,
};

enum CAN_ACCESS_TYPE : int {
    ACCESS_UNSET = -1,
    ACCESS_RW = 0,
    ACCESS_WO = 1,
    ACCESS_RO = 2,
    ACCESS_CONST = 3,
    ACCESS_RWR = 4,
    ACCESS_RWW = 5,
};

// Bit size of types without a fixed size.
constexpr WORD NO_BIT_SIZE = 0xFFFF;

const std::string& GetObjectTypeName(int objectType);
const std::string& GetDataTypeName(int dataType);
const std::string& GetAccessTypeName(int accessType);
WORD GetDataTypeBitSize(WORD dataType);
char GetDataTypeLetter(int dataType);
int ValidDataType(int dataType);
int ValidAccessType(int accessType);
int ParseAccessType(std::string_view text);
BOOL IsWritableAccess(int accessType);
// Mappability by access alone; callers also need the entry's PDO-mapping flag.
BOOL IsTxMappableAccess(int accessType);
BOOL IsRxMappableAccess(int accessType);
int GetDs401IndexClass(WORD index);

// White space as NormalizeString trims it. The trimming loops of the EDS
// readers call this for every byte they pass, so ASCII is answered here and
// only bytes of 0x80 and above go to the C library.
bool IsWhiteCharBeyondAscii(char c);
inline bool IsWhiteChar(char c)
{
    if (static_cast<unsigned char>(c) < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
    return IsWhiteCharBeyondAscii(c);
}
// Upper-cases, then trims white space, in place; returns the same string.
std::string& NormalizeString(std::string& text);
// NormalizeString(a) == NormalizeString(b), without copying either.
bool NormalizedEqual(std::string_view a, std::string_view b);
DWORD ParseNumber(std::string_view text);
// wincrt::StrToUL(digits, radix) for radix 8, 10 or 16, read directly when
// digits holds nothing but a few digits of the radix: the form almost every
// number of a file has, too short to overflow, needs none of the general
// reading's rules.
inline DWORD ParseDigits(std::string_view digits, unsigned radix)
{
    const size_t safe = radix == 16 ? 8 : radix == 8 ? 10 : 9;
    if (digits.size() > safe) return wincrt::StrToUL(digits, static_cast<int>(radix));
    DWORD value = 0;
    for (const char c : digits) {
        unsigned digit = 99;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        }
        if (digit >= radix) return wincrt::StrToUL(digits, static_cast<int>(radix));
        value = value * radix + digit;
    }
    return value;
}
// A value relative to the node id: "$NODEID+n", "n+$NODEID" (vendors write
// both, with blanks or tabs around the "+") or "$NODEID" alone (n empty).
// Takes an upper-cased, trimmed text; true, with n in offset (blanks next to
// the "+" left out), when the text has one of these forms. ParseNumber knows
// nothing of the node id: it reads n of "n+$NODEID" and 0 for "$NODEID+n".
bool SplitNodeIdOffset(std::string_view upperText, std::string_view& offset);
WORD ParseHexWord(const std::string& text);
std::string IntToString(int value, int radix);
std::string WordToString(WORD value, int radix);
std::string DWordToString(DWORD value, int radix);

void SplitFolderFile(const std::string& path, std::string& folder, std::string& file);
void SplitFolderNameExt(const std::string& path, std::string& folder, std::string& name, std::string& ext);

int GetIntValue(const std::string& line, int def);
std::string GetStringValue(const std::string& line, const std::string& def);
std::string ExtractQuoted(const std::string& text);

using CDwordList = std::list<DWORD>;
using CWordList = std::list<WORD>;
void SortList1(CDwordList& list);
void SortList2(CWordList& list);
