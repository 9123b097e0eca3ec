#pragma once
// One entry of a device's object dictionary: an object (sub-index 0) or one
// sub-object, as read from the EDS file, created by the program, edited by
// the user and stored in the project.
#include <set>
#include <string>

#include "Archive.h"
#include "CanTypes.h"
#include "PropertyHolder.h"

class ObjectDictionary;

class CObjDictNode : public CObject, public PropertyHolder {
public:
    // Smallest stored entry record (a version-0 record with empty strings and
    // no links); readers use it to refuse counts the bytes left cannot hold.
    static constexpr size_t kMinRecordSize = 86;
    static constexpr DWORD kRecordVersion = 3;

    // Properties unset, every field 0 except the reserved WORDs (0xFFFF), the
    // sub-0 types (-1) and flags (1).
    CObjDictNode();
    // As the default, owned by owner (a project being loaded).
    explicit CObjDictNode(ObjectDictionary* owner);
    // Copy of source as sub-object n of a compact array (n > 0): named
    // "<source name>_<n>", a VAR with limits "NONE", its value reset to the
    // default. With n = 0 a plain copy. Links, Count and the fields not
    // stored are not copied.
    CObjDictNode(const CObjDictNode& source, int n);
    // Reads one object section of the owner's EDS file. With an empty prefix
    // the section text is "0x<index>" or "0x<index>SUB<sub>" (hexadecimal);
    // with a prefix the index comes from the text and the section read is
    // prefix + the text's last four characters. Throws CCanException 502
    // after message 6187 when a key occurs twice in a prefixed section.
    CObjDictNode(ObjectDictionary* owner, const std::string& section, const std::string& prefix);
    // An entry the program makes itself: Value = value in "0x" lower-case
    // hexadecimal, empty default, sub-0 described as "NrOfObjects".
    CObjDictNode(WORD index, WORD subIndex, const std::string& name, int value, int objectType,
                 int dataType, int accessType, DWORD pdoMapping, ObjectDictionary* owner);
    ~CObjDictNode() override = default;

    CObjDictNode(const CObjDictNode&) = delete;
    CObjDictNode& operator=(const CObjDictNode&) = delete;

    // The entry record: written as version 3, versions 0 to 3 read. Short or
    // bad data throws ArchiveError.
    void Serialize(CArchive& ar) override;

    // Values.
    const std::string& GetValue() const { return m_Value.GetValue(); }
    void SetValue(const std::string& value) { m_Value.SetValue(value); }
    // Value becomes the unsigned decimal text of value.
    void SetIntValue(DWORD value);
    const std::string& GetDefaultValue() const { return m_DefaultValue.GetValue(); }
    void SetDefaultValue(const std::string& value) { m_DefaultValue.SetValue(value); }
    void ResetToDefault() { m_Value.SetValue(m_DefaultValue.GetValue()); }
    const std::string& GetLowLimit() const { return m_LowLimit.GetValue(); }
    void SetLowLimit(const std::string& value) { m_LowLimit.SetValue(value); }
    const std::string& GetHighLimit() const { return m_HighLimit.GetValue(); }
    void SetHighLimit(const std::string& value) { m_HighLimit.SetValue(value); }
    const std::string& GetParameterName() const { return m_ParameterName.GetValue(); }
    void SetParameterName(const std::string& name) { m_ParameterName.SetValue(name); }

    // Types (-1 = unset).
    int GetObjectType() const { return m_ObjectType.GetValue(); }
    void SetObjectType(int type) { m_ObjectType.SetValue(static_cast<CAN_OBJ_TYPE>(type)); }
    int GetDataType() const { return m_DataType.GetValue(); }
    void SetDataType(int type) { m_DataType.SetValue(static_cast<CAN_DATA_TYPE>(type)); }
    int GetAccessType() const { return m_AccessType.GetValue(); }
    void SetAccessType(int type) { m_AccessType.SetValue(static_cast<CAN_ACCESS_TYPE>(type)); }

    // Identity.
    WORD GetIndex() const { return m_index; }
    void SetIndex(WORD index) { m_index = index; }
    WORD GetSubIndex() const { return m_subIndex; }
    void SetSubIndex(WORD subIndex) { m_subIndex = subIndex; }
    ObjDictKey GetKey() const { return MakeObjDictKey(m_index, m_subIndex); }
    ObjectDictionary* GetOwner() const { return m_owner; }
    void SetOwner(ObjectDictionary* owner) { m_owner = owner; }

    // Sub-object bookkeeping (kept up to date by the dictionary).
    BYTE GetSubNumber() const { return m_SubCount; }
    void SetSubNumber(BYTE count) { m_SubCount = count; }
    BYTE GetMaxSubIndex() const { return m_HighestSub; }
    void SetMaxSubIndex(BYTE sub) { m_HighestSub = sub; }
    BYTE GetCompactSubObj() const { return m_CompactSubObj; }
    DWORD IsCompactSub() const { return m_CompactSub; }
    // SubCount 1 and sub-0 default 0: the object's sub-objects were cleared.
    void ResetSubCount();

    // Flags and EDS fields.
    DWORD GetPDOMapping() const { return m_PDOMapping; }
    void SetPDOMapping(DWORD mapping) { m_PDOMapping = mapping; }
    DWORD GetObjFlags() const { return m_ObjFlags; }
    DWORD GetCount() const { return m_Count; }
    DWORD IsNetVar() const { return m_NetVar; }
    void SetNetVar(BYTE netVar) { m_NetVar = netVar; }
    DWORD IsSubExtended() const { return m_SubExtended; }
    void SetSubExtended(DWORD subExtended) { m_SubExtended = subExtended; }
    DWORD IsModified() const { return m_Modified; }
    void SetModified(DWORD modified) { m_Modified = modified; }
    BYTE GetFlags() const { return m_flags; }
    // Marks a module parameter entry: the export always writes it.
    void SetModuleParamFlag() { m_flags |= 0x08; }

    // Sub-index 0 description of a compound object.
    const std::string& GetSub0Name() const { return m_sub0Name; }
    int GetSub0ObjectType() const { return static_cast<int>(m_sub0ObjectType); }
    int GetSub0DataType() const { return static_cast<int>(m_sub0DataType); }
    int GetSub0AccessType() const { return static_cast<int>(m_sub0AccessType); }
    BYTE GetSub0Default() const { return m_sub0Default; }
    DWORD GetSub0PDOMapping() const { return m_sub0PDOMapping; }
    BYTE GetSub0LowLimit() const { return m_sub0LowLimit; }
    BYTE GetSub0HighLimit() const { return m_sub0HighLimit; }
    // Reads the section [<index>sub0] of the owner's EDS file into the sub-0
    // description and HighestSub; nothing when the owner has no EDS path.
    void ReadSubZero();

    // Links to other objects (EDS ObjectLinks).
    void AddLink(WORD index) { m_links.insert(index); }
    const std::set<WORD>& GetLinks() const { return m_links; }
    BOOL HasLinks() const { return !m_links.empty(); }

    // Transient marks of the dictionary tree; not stored.
    DWORD GetLinkRefCount() const { return m_LinkRefCount; }
    void SetLinkRefCount(DWORD count) { m_LinkRefCount = count; }
    DWORD GetTreeItem() const { return m_treeItem; }
    void SetTreeItem(DWORD item) { m_treeItem = item; }

    // Queries.
    // DEFSTRUCT, ARRAY or RECORD; IsCompoundMain also needs sub-index 0.
    BOOL IsCompound() const;
    BOOL IsCompoundMain() const;
    // By the narrow access set {RW, WO, RWW}: of the sub-0 description when
    // subZero, else of the entry. IsWritable() without an argument is the
    // property holder's wider test.
    BOOL IsWritable(BOOL subZero) const;
    using PropertyHolder::IsWritable;
    BOOL IsTxMappable() const;
    BOOL IsRxMappable() const;
    WORD GetBitSize() const;
    // The owning device's EDS file; empty when the owner is no device.
    const std::string& GetEdsPath() const;
    // The COB-ID of the first connected PDO of the owning device that maps
    // this entry, searched among the receive PDOs when the entry is
    // Rx-mappable, else among the transmit PDOs; 0 when there is none or the
    // owner is no device.
    DWORD GetMappingCobId() const;
    // Whether the configuration export writes this entry.
    BOOL IsConfigObject(BOOL isNmtMaster, BOOL networkHasMaster, BOOL includeMappable) const;
    // The description text of the object dictionary page; with subZero the
    // fixed text of a "NrOfObjects" item.
    void GetDescription(std::string& text, BOOL subZero) const;

private:
    void SetSub0Description(const std::string& name, int objectType, int dataType, int accessType,
                            BYTE def, DWORD pdoMapping, BYTE low, BYTE high);

    ObjectDictionary* m_owner = nullptr;
    DWORD m_SubExtended = 0;
    DWORD m_NetVar = 0;
    WORD m_index = 0;
    WORD m_subIndex = 0;
    BYTE m_SubCount = 0;
    DWORD m_PDOMapping = 0;
    DWORD m_ObjFlags = 0;
    BYTE m_CompactSubObj = 0;
    DWORD m_LinkRefCount = 0;
    std::string m_sub0Name;
    DWORD m_sub0ObjectType = 0xFFFFFFFFu;
    DWORD m_sub0DataType = 0xFFFFFFFFu;
    DWORD m_sub0AccessType = 0xFFFFFFFFu;
    BYTE m_sub0Default = 0;
    BYTE m_HighestSub = 0;
    DWORD m_sub0PDOMapping = 0;
    BYTE m_sub0LowLimit = 0;
    BYTE m_sub0HighLimit = 0;
    DWORD m_reserved1 = 0;  // follows the sub-0 fields
    DWORD m_CompactSub = 0;
    BYTE m_flags = 1;
    std::set<WORD> m_links;
    DWORD m_reserved2 = 0;  // before Count
    DWORD m_Count = 0;
    WORD m_reservedW1 = 0xFFFF;
    WORD m_reservedW2 = 0xFFFF;
    WORD m_reservedW3 = 0xFFFF;
    DWORD m_Modified = 0;
    DWORD m_reserved3 = 0;  // the last one
    DWORD m_treeItem = 0;
};
