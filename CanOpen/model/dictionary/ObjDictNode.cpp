/*
 * Builds one dictionary entry in one of three ways: from an object section of the owner's EDS
 * file, as a sub-object copy of a compact array, or from values the program supplies. The owner
 * pointer is shared by every path: it supplies the EDS path, evaluates COB-ID defaults and, when
 * it is a device, gives access to the PDOs searched by GetMappingCobId. The other methods answer
 * questions about access, PDO mapping and the configuration export, and Serialize writes or reads
 * the versioned entry record.
 */
#include "ObjDictNode.h"

#include "CanDevice.h"
#include "CanPdo.h"
#include "EdsIni.h"
#include "ObjectDictionary.h"
#include "WinCrt.h"

namespace {

// Static, so GetEdsPath can return a reference to it when there is no owner.
const std::string kEmpty;
const char* const kNodeIdPrefix = "$NODEID+";
// Bit 31 of a COB-ID.
constexpr DWORD kCobIdInvalid = 0x80000000u;

bool IsPdoCommunicationIndex(WORD index)
{
    // The two ranges are the receive (0x1400–0x15FF) and transmit (0x1800–0x19FF) PDO
    // communication parameter objects.
    return (index >= 0x1400 && index <= 0x15FF) || (index >= 0x1800 && index <= 0x19FF);
}

// The keys an object section is read for, by their position in ObjectKeys().
enum ObjectKey : size_t {
    kObjectType,
    kSubNumber,
    kCompactSubObj,
    kParameterName,
    kDataType,
    kAccessType,
    kLowLimit,
    kHighLimit,
    kDefaultValue,
    kPDOMapping,
    kObjFlags,
    kCount,
};

const ProfileKeySet& ObjectKeys()
{
    // The names must stay in the same order as ObjectKey, because every read picks its key by
    // position; moving one name would change which key each read gets.
    static const ProfileKeySet keys{"ObjectType", "SubNumber",  "CompactSubObj", "ParameterName",
                                    "DataType",   "AccessType", "LowLimit",      "HighLimit",
                                    "DefaultValue", "PDOMapping", "ObjFlags",    "Count"};
    return keys;
}

// The last n characters of text (all of it when shorter).
std::string Right(const std::string& text, size_t n)
{
    // For example, Right("0x1A00", 4) gives "1A00" and Right("12", 4) gives "12".
    return text.size() > n ? text.substr(text.size() - n) : text;
}

}  // namespace

CObjDictNode::CObjDictNode() = default;

CObjDictNode::CObjDictNode(ObjectDictionary* owner) : m_owner(owner) {}

CObjDictNode::CObjDictNode(const CObjDictNode& source, int n) : CObject(), PropertyHolder(source)
{
    m_owner = source.m_owner;
    m_index = source.m_index;
    m_subIndex = source.m_subIndex;
    m_SubCount = source.m_SubCount;
    m_PDOMapping = source.m_PDOMapping;
    m_ObjFlags = source.m_ObjFlags;
    m_CompactSubObj = source.m_CompactSubObj;
    m_reservedW1 = source.m_reservedW1;
    m_reserved1 = source.m_reserved1;
    m_CompactSub = source.m_CompactSub;
    m_flags = source.m_flags;
    m_sub0Name = source.m_sub0Name;
    m_sub0ObjectType = source.m_sub0ObjectType;
    m_sub0DataType = source.m_sub0DataType;
    m_sub0AccessType = source.m_sub0AccessType;
    m_sub0Default = source.m_sub0Default;
    m_HighestSub = source.m_HighestSub;
    m_sub0PDOMapping = source.m_sub0PDOMapping;
    m_sub0LowLimit = source.m_sub0LowLimit;
    m_sub0HighLimit = source.m_sub0HighLimit;
    m_Modified = source.m_Modified;
    // With n at or below 0 the copy is complete at this point.
    if (n <= 0) return;

    // Sub-object n of a compact array: a plain variable with the array's
    // type, access and default.
    m_ParameterName.SetValue(source.GetParameterName() + "_" + std::to_string(n));
    m_subIndex = static_cast<WORD>(n);
    m_ObjectType.SetValue(OBJ_VAR);
    m_LowLimit.SetValue("NONE");
    m_HighLimit.SetValue("NONE");
    m_Value.SetValue(m_DefaultValue.GetValue());
    // Raises sub-0's default to at least n: with a source default of 3 and n = 5 it becomes 5.
    if (m_sub0Default < n) m_sub0Default = static_cast<BYTE>(n);
    m_CompactSub = 1;
}

CObjDictNode::CObjDictNode(WORD index, WORD subIndex, const std::string& name, int value, int objectType,
                           int dataType, int accessType, DWORD pdoMapping, ObjectDictionary* owner)
    : m_owner(owner), m_index(index), m_subIndex(subIndex), m_PDOMapping(pdoMapping)
{
    m_ParameterName.SetValue(name);
    SetObjectType(objectType);
    SetDataType(dataType);
    SetAccessType(accessType);
    m_Value.SetValue(IntToString(value, 16));
    // Sub-0 is an INTEGER8 with read/write access, default 0 and limits 0 to 127.
    SetSub0Description("NrOfObjects", OBJ_VAR, DT_INTEGER8, ACCESS_RW, 0, 0, 0, 127);
}

CObjDictNode::CObjDictNode(ObjectDictionary* owner, const std::string& section, const std::string& prefix)
    : m_owner(owner)
{
    std::string prefixed;
    if (prefix.empty()) {
        const size_t p = section.find("SUB");
        // A section name that starts with "SUB" gives p = 0, so it is parsed below as a whole
        // number instead.
        if (p != std::string::npos && p >= 1) {
            // Both numbers are hexadecimal digits without their "0x".
            const std::string_view name(section);
            m_index = static_cast<WORD>(ParseDigits(name.substr(0, p), 16));
            // For example, "1018SUB2" gives p = 4, which makes the index 0x1018 and the sub-index
            // 2.
            m_subIndex = static_cast<WORD>(ParseDigits(name.substr(p + 3), 16));
        } else {
            m_index = static_cast<WORD>(ParseNumber(section));
            m_subIndex = 0;
        }
    } else {
        m_index = static_cast<WORD>(ParseNumber(section));
        m_subIndex = 0;
        // For example, prefix "Mod" with section "0x2000" reads the section "Mod2000".
        prefixed = prefix + Right(section, 4);
    }
    const std::string& sectionRead = prefix.empty() ? section : prefixed;

    // Keys left over are not reported here: only a repeated key matters.
    const EdsSectionValues keys(sectionRead, GetEdsPath(), ObjectKeys(), true);

    SetObjectType(keys.Int(kObjectType, -1));
    m_SubCount = static_cast<BYTE>(keys.Int(kSubNumber, 0));
    m_CompactSubObj = static_cast<BYTE>(keys.Int(kCompactSubObj, 0));
    // A compact array counts sub-0 plus its entries and replaces SubNumber: CompactSubObj 4 gives
    // SubCount 5 and a sub-0 default of 5.
    if (m_CompactSubObj != 0) {
        m_SubCount = static_cast<BYTE>(m_CompactSubObj + 1);
        m_sub0Default = m_SubCount;
    }
    m_ParameterName.SetValue(keys.String(kParameterName, kEmpty, 241));
    SetDataType(keys.Int(kDataType, -1));
    // When AccessType is missing the entry is read/write.
    SetAccessType(ParseAccessType(keys.Text(kAccessType, "rw", 10)));
    m_LowLimit.SetValue(keys.String(kLowLimit, kEmpty, 20));
    m_HighLimit.SetValue(keys.String(kHighLimit, kEmpty, 20));
    m_DefaultValue.SetValue(keys.String(kDefaultValue, kEmpty, 50));

    // Every PDO read from an EDS starts invalid: a COB-ID default without
    // bit 31 gets it and stays node-relative or absolute as it was; a
    // node-relative one, whichever way round it was written, is written back
    // as "$NODEID+0x...".
    if (m_subIndex == 1 && IsPdoCommunicationIndex(m_index)) {
        const std::string& text = m_DefaultValue.GetValue();
        // The owner evaluates the value when there is one; without an owner the text is parsed
        // directly.
        const DWORD number = m_owner != nullptr ? static_cast<DWORD>(m_owner->EvaluateValue(text, FALSE))
                                                : ParseNumber(text);
        // A default that already has bit 31 set is left exactly as it was written.
        if ((number & kCobIdInvalid) == 0) {
            std::string upper = text;
            NormalizeString(upper);
            if (std::string_view offsetText; SplitNodeIdOffset(upper, offsetText)) {
                const DWORD offset = ParseNumber(offsetText);
                // For example, a node-relative offset of 0x180 is written as the prefix followed
                // by 0x80000180.
                m_DefaultValue.SetValue(kNodeIdPrefix + DWordToString(offset | kCobIdInvalid, 16));
            } else {
                // An absolute default such as 0x181 becomes 0x80000181.
                m_DefaultValue.SetValue(DWordToString(ParseNumber(text) | kCobIdInvalid, 16));
            }
        }
    }
    // The value starts out as the default, after any rewrite above.
    m_Value.SetValue(m_DefaultValue.GetValue());

    m_PDOMapping = static_cast<DWORD>(keys.Int(kPDOMapping, 0));
    m_ObjFlags = static_cast<DWORD>(keys.Int(kObjFlags, 0));
    // Count is 1 when the key is missing.
    m_Count = static_cast<DWORD>(keys.Int(kCount, 1));
}

void CObjDictNode::SetSub0Description(const std::string& name, int objectType, int dataType, int accessType,
                                      BYTE def, DWORD pdoMapping, BYTE low, BYTE high)
{
    m_sub0Name = name;
    m_sub0ObjectType = static_cast<DWORD>(objectType);
    m_sub0DataType = static_cast<DWORD>(dataType);
    m_sub0AccessType = static_cast<DWORD>(accessType);
    m_sub0Default = def;
    m_sub0PDOMapping = pdoMapping;
    m_sub0LowLimit = low;
    m_sub0HighLimit = high;
}

void CObjDictNode::ReadSubZero()
{
    const std::string& path = GetEdsPath();
    // Without an EDS path the sub-0 description is left unchanged.
    if (path.empty()) return;
    // For example, index 0x1600 gives the section "1600sub0".
    const std::string section = wincrt::ULToA(m_index, 16) + "sub0";

    const EdsSectionValues keys(section, path, ObjectKeys(), false);
    m_sub0Name = keys.String(kParameterName, "NrOfObjects", 241);
    m_sub0ObjectType = static_cast<DWORD>(keys.Int(kObjectType, OBJ_VAR));
    m_sub0DataType = static_cast<DWORD>(keys.Int(kDataType, DT_UNSIGNED8));
    m_sub0AccessType = static_cast<DWORD>(ParseAccessType(keys.Text(kAccessType, "rw", 241)));
    m_sub0Default = static_cast<BYTE>(keys.Int(kDefaultValue, 0));
    // HighestSub follows the sub-0 default that was read.
    m_HighestSub = m_sub0Default;
    m_sub0PDOMapping = static_cast<DWORD>(keys.Int(kPDOMapping, 0));
    m_sub0LowLimit = static_cast<BYTE>(keys.Int(kLowLimit, 0));
    // Missing keys give a VAR of UNSIGNED8 with read/write access, default 0 and limits 0 to 255.
    m_sub0HighLimit = static_cast<BYTE>(keys.Int(kHighLimit, 255));
}

void CObjDictNode::ResetSubCount()
{
    // A count of 1 is the object itself.
    m_SubCount = 1;
    m_sub0Default = 0;
}

// For example, 0x181 is stored as "385".
void CObjDictNode::SetIntValue(DWORD value) { m_Value.SetValue(DWordToString(value, 10)); }

BOOL CObjDictNode::IsCompound() const
{
    const int type = GetObjectType();
    return type == OBJ_DEFSTRUCT || type == OBJ_ARRAY || type == OBJ_RECORD;
}

BOOL CObjDictNode::IsCompoundMain() const { return IsCompound() && m_subIndex == 0; }

BOOL CObjDictNode::IsWritable(BOOL subZero) const
{
    return IsWritableAccess(subZero ? GetSub0AccessType() : GetAccessType());
}

BOOL CObjDictNode::IsTxMappable() const { return m_PDOMapping != 0 && IsTxMappableAccess(GetAccessType()); }

// Both tests need a nonzero PDOMapping as well as the matching access type.
BOOL CObjDictNode::IsRxMappable() const { return m_PDOMapping != 0 && IsRxMappableAccess(GetAccessType()); }

WORD CObjDictNode::GetBitSize() const { return GetDataTypeBitSize(static_cast<WORD>(GetDataType())); }

const std::string& CObjDictNode::GetEdsPath() const
{
    return m_owner != nullptr ? m_owner->GetEdsPath() : kEmpty;
}

DWORD CObjDictNode::GetMappingCobId() const
{
    // Only a device owner has PDOs; any other owner gives 0.
    const auto* device = dynamic_cast<const CCanDevice*>(m_owner);
    if (device == nullptr) return 0;
    // Direction 0 starts the scan at 0x1400 (receive) and direction 1 at 0x1400 + 0x400 = 0x1800
    // (transmit).
    const int direction = IsRxMappable() ? 0 : 1;
    const WORD bound = device->GetPdoIndexBound(direction);
    for (WORD comm = static_cast<WORD>(0x1400 + 0x400 * direction); comm < bound; ++comm) {
        const CCanPdo* pdo = device->FindPdoByKey(MakePdoKey(comm, direction));
        if (pdo == nullptr || !pdo->IsConnected()) continue;
        const int count = pdo->GetMappingSubNumber();
        for (int i = 1; i <= count; ++i) {
            const CObjDictNode* mapped = pdo->GetMappedObject(i);
            // Keys are compared rather than pointers, so an entry that replaced another under the
            // same index and sub-index still matches.
            if (mapped != nullptr && mapped->GetKey() == GetKey()) return pdo->GetCobId();
        }
    }
    return 0;
}

BOOL CObjDictNode::IsConfigObject(BOOL isNmtMaster, BOOL networkHasMaster, BOOL includeMappable) const
{
    // This flag is checked first, so a module parameter is written even where the exclusions below
    // would drop it.
    if ((m_flags & 0x08) != 0) return TRUE;

    BOOL candidate = FALSE;
    switch (m_index) {
    case 0x1005:
    case 0x1006:
    case 0x1007:
    case 0x1014:
    case 0x1016:
    case 0x1017:
    case 0x1F80:
    case 0x1F81:
        candidate = TRUE;
        break;
    case 0x100C:
    case 0x100D:
        // Guarding is configured on slaves, and only when a master guards them.
        candidate = !isNmtMaster && networkHasMaster;
        break;
    default:
        break;
    }
    // Sub-0 of every PDO communication object, and every index from 0x2000 up, is a candidate.
    if (m_subIndex == 0 && IsPdoCommunicationIndex(m_index)) candidate = TRUE;
    if (m_index >= 0x2000) candidate = TRUE;

    // These two exclusions override the candidate checks above: 0x1F81 is written only for an NMT
    // master, and mappable entries only when includeMappable is set.
    if (m_index == 0x1F81 && !isNmtMaster) return FALSE;
    if (!includeMappable && m_PDOMapping != 0) return FALSE;
    return candidate;
}

void CObjDictNode::GetDescription(std::string& text, BOOL subZero) const
{
    if (subZero) {
        // The text is fixed and does not read the stored sub-0 description.
        text = "NrOfObjects\n\nObject type:\tVar\nDataType:\tUint8\nAccess:\tReadOnly\n";
        return;
    }
    auto line = [&text](const CPropertyBase& property, const char* separator) {
        text += property.GetName();
        text += ':';
        text += separator;
        text += property.GetText();
        text += '\n';
    };
    text = GetParameterName() + "\n\n";
    line(m_ObjectType, "\t");
    line(m_DataType, "\t");
    line(m_AccessType, "\t\t");
    // line() has already ended the access line, so this text starts the next line; the newline
    // after it is added in both cases.
    if (m_PDOMapping != 0) text += ",PDOMapping: TRUE";
    text += '\n';
    // Default and limits are shown only when their text is not empty.
    if (!m_DefaultValue.GetText().empty()) line(m_DefaultValue, "\t\t");
    if (!m_LowLimit.GetText().empty()) line(m_LowLimit, "\t");
    if (!m_HighLimit.GetText().empty()) line(m_HighLimit, "\t");
}

void CObjDictNode::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The field order is the record format; the reading branch must follow it exactly, and any
        // new field goes at the end under a higher kRecordVersion.
        ar << kRecordVersion << m_index << m_subIndex << m_SubCount << m_PDOMapping << m_ObjFlags
           << m_CompactSubObj << m_sub0Default << m_sub0PDOMapping << m_sub0LowLimit << m_sub0HighLimit
           << m_reservedW1 << m_reserved1 << m_CompactSub << m_flags << m_reserved3;
        ar << m_sub0Name << GetParameterName() << GetLowLimit() << GetHighLimit() << GetDefaultValue()
           << GetValue();
        ar << static_cast<DWORD>(GetObjectType()) << static_cast<DWORD>(GetDataType())
           << static_cast<DWORD>(GetAccessType()) << m_sub0ObjectType << m_sub0DataType << m_sub0AccessType
           << m_reserved2 << m_Count << m_reservedW2 << m_reservedW3;
        // These fields are the ones versions 1 to 3 appended, in that order.
        ar << m_HighestSub << m_SubExtended << m_Modified;
        ar << static_cast<DWORD>(m_links.size());
        for (WORD link : m_links) ar << link;
        return;
    }

    DWORD version = 0;
    ar >> version;
    // Newer records are refused, while older ones are read with their missing fields skipped.
    if (version > kRecordVersion)
        throw ArchiveError(ArchiveError::Kind::BadSchema,
                           "dictionary entry record of unknown version " + std::to_string(version));
    ar >> m_index >> m_subIndex >> m_SubCount >> m_PDOMapping >> m_ObjFlags >> m_CompactSubObj >> m_sub0Default >>
        m_sub0PDOMapping >> m_sub0LowLimit >> m_sub0HighLimit >> m_reservedW1 >> m_reserved1 >> m_CompactSub >>
        m_flags >> m_reserved3;
    std::string name, low, high, def, value;
    ar >> m_sub0Name >> name >> low >> high >> def >> value;
    m_ParameterName.SetValue(name);
    m_LowLimit.SetValue(low);
    m_HighLimit.SetValue(high);
    m_DefaultValue.SetValue(def);
    m_Value.SetValue(value);
    DWORD objectType = 0, dataType = 0, accessType = 0;
    ar >> objectType >> dataType >> accessType;
    SetObjectType(static_cast<int>(objectType));
    SetDataType(static_cast<int>(dataType));
    SetAccessType(static_cast<int>(accessType));
    ar >> m_sub0ObjectType >> m_sub0DataType >> m_sub0AccessType >> m_reserved2 >> m_Count >> m_reservedW2 >>
        m_reservedW3;
    // A version-0 record leaves HighestSub, and records below version 2 leave SubExtended, as they
    // already were in this object.
    if (version >= 1) ar >> m_HighestSub;
    if (version >= 2) ar >> m_SubExtended;
    // Records from before version 3 read as unmodified.
    m_Modified = 0;
    if (version >= 3) ar >> m_Modified;

    DWORD linkCount = 0;
    ar >> linkCount;
    // Refuses a count that the remaining bytes could not hold at two bytes per link, before the
    // loop starts.
    ar.CheckCount(linkCount, sizeof(WORD));
    // The links are collected in a local set and swapped in at the end, so a read that throws
    // partway leaves m_links unchanged; repeated links collapse into one.
    std::set<WORD> links;
    for (DWORD i = 0; i < linkCount; ++i) {
        WORD link = 0;
        ar >> link;
        links.insert(link);
    }
    m_links.swap(links);
}
