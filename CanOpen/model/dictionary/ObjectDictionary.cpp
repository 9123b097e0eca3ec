#include "ObjectDictionary.h"

#include <iterator>
#include <memory>
#include <new>

ObjectDictionary::~ObjectDictionary() { Clear(); }

CObjDictNode* ObjectDictionary::FindNodeByKey(ObjDictKey key) const
{
    auto it = m_nodes.find(key);
    return it == m_nodes.end() ? nullptr : it->second;
}

BOOL ObjectDictionary::InsertNode(CObjDictNode* entry)
{
    if (entry == nullptr) return FALSE;
    entry->SetOwner(this);
    auto [it, inserted] = m_nodes.try_emplace(entry->GetKey(), entry);
    if (!inserted && it->second != entry) {
        delete it->second;
        it->second = entry;
    }
    return TRUE;
}

BOOL ObjectDictionary::EraseNode(ObjDictKey key, BOOL del)
{
    auto it = m_nodes.find(key);
    if (it == m_nodes.end()) return FALSE;
    if (del) delete it->second;
    m_nodes.erase(it);
    return TRUE;
}

BOOL ObjectDictionary::AddNode(CObjDictNode* entry)
{
    if (entry == nullptr) return FALSE;
    const ObjDictKey key = entry->GetKey();
    // One descent finds what is held under the key and where the entry goes.
    auto at = m_nodes.lower_bound(key);
    bool held = at != m_nodes.end() && at->first == key;
    // Inserting the entry again would free the very entry being inserted.
    if (held && at->second == entry) return TRUE;

    const WORD index = entry->GetIndex();
    const WORD sub = entry->GetSubIndex();
    if (sub == 0) {
        // The object counts itself and the sub-objects already held for it,
        // so that replacing an object keeps the count of what is there.
        unsigned count = 0;
        for (auto it = held ? std::next(at) : at; it != m_nodes.end() && KeyIndex(it->first) == index; ++it) ++count;
        entry->SetSubNumber(static_cast<BYTE>(1 + count));
        InsertAt(at, held, entry);
        return TRUE;
    }

    CObjDictNode* parent = FindNode(index, 0);
    if (parent == nullptr) {
        std::unique_ptr<CObjDictNode> created;
        try {
            created = std::make_unique<CObjDictNode>(index, 0,
                                                     entry->IsNetVar() ? std::string("NetVarArray")
                                                                       : entry->GetParameterName(),
                                                     0, OBJ_ARRAY, DT_UNSIGNED8, ACCESS_RW, 0, this);
        } catch (const std::bad_alloc&) {
            delete entry;
            return FALSE;
        }
        InsertNode(created.release());
        return AddNode(entry);
    }

    // Sub-objects of an object whose sub-index 0 is read-only are fixed,
    // except while the EDS file itself is read.
    BOOL refuse = m_importFlag == 0 && parent->GetSub0AccessType() == ACCESS_RO;
    if (!refuse) {
        const BYTE compact = parent->GetCompactSubObj();
        if (compact == 0) {
            refuse = sub >= 255;
        } else if (parent->IsSubExtended()) {
            refuse = sub > compact;
        } else if (held) {
            // Another entry under the key goes by the removal rules first;
            // they may leave a default entry in its place.
            RemoveNode(key, TRUE);
            at = m_nodes.lower_bound(key);
            held = at != m_nodes.end() && at->first == key;
        }
    }
    if (refuse) {
        delete entry;
        return FALSE;
    }

    if (sub > parent->GetMaxSubIndex()) parent->SetMaxSubIndex(static_cast<BYTE>(sub));
    // A replaced sub-object is already counted.
    if (!held) parent->SetSubNumber(static_cast<BYTE>(parent->GetSubNumber() + 1));
    InsertAt(at, held, entry);
    return TRUE;
}

void ObjectDictionary::InsertAt(NodeMap::iterator at, bool held, CObjDictNode* entry)
{
    entry->SetOwner(this);
    if (!held) {
        m_nodes.emplace_hint(at, entry->GetKey(), entry);
    } else if (at->second != entry) {
        delete at->second;
        at->second = entry;
    }
}

BOOL ObjectDictionary::RemoveNode(ObjDictKey key, BOOL del)
{
    CObjDictNode* entry = FindNodeByKey(key);
    if (entry == nullptr) return FALSE;
    const WORD index = KeyIndex(key);
    const WORD sub = KeySubIndex(key);

    CObjDictNode* parent = FindNode(index, 0);
    if (parent == nullptr) return EraseNode(key, del);
    if (m_importFlag == 0 && parent->GetSub0AccessType() == ACCESS_RO) return FALSE;

    if (parent->GetCompactSubObj() > 0 && !parent->IsSubExtended()) {
        // A compact array keeps every sub-index: the removed sub-object is
        // replaced by its default, named as the compact description names it.
        auto replacement = std::make_unique<CObjDictNode>(*entry, sub);
        if (sub > 0) replacement->SetParameterName(parent->GetParameterName() + "_" + std::to_string(sub));
        EraseNode(key, del);
        return InsertNode(replacement.release());
    }

    if (parent->GetMaxSubIndex() == sub) parent->SetMaxSubIndex(static_cast<BYTE>(PreviousSubIndex(key)));
    if (parent->GetSubNumber() > 0) parent->SetSubNumber(static_cast<BYTE>(parent->GetSubNumber() - 1));
    return EraseNode(key, del);
}

WORD ObjectDictionary::PreviousSubIndex(ObjDictKey key) const
{
    const WORD index = KeyIndex(key);
    const WORD sub = KeySubIndex(key);
    const WORD start = static_cast<WORD>(sub - 1);  // 0xFFFF for sub-index 0
    if (start < 1) return 0;
    auto it = m_nodes.upper_bound(MakeObjDictKey(index, start));
    if (it == m_nodes.begin()) return 0;
    --it;
    if (KeyIndex(it->first) != index || KeySubIndex(it->first) < 1) return 0;
    return KeySubIndex(it->first);
}

void ObjectDictionary::TakeEntriesOf(ObjectDictionary& source)
{
    if (&source == this) return;
    Clear();
    // The whole tree changes hands: no entry is searched for or moved.
    m_nodes.swap(source.m_nodes);
    for (auto& [key, entry] : m_nodes) entry->SetOwner(this);
}

void ObjectDictionary::Clear()
{
    NodeMap nodes;
    nodes.swap(m_nodes);
    for (auto& [key, entry] : nodes) delete entry;
}

void ObjectDictionary::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_nodes.size());
        for (const auto& [key, entry] : m_nodes) {
            ar << key;
            entry->Serialize(ar);
        }
        return;
    }

    DWORD count = 0;
    ar >> count;
    ar.CheckCount(count, sizeof(DWORD) + CObjDictNode::kMinRecordSize);
    // Read into a new map so that a damaged record leaves the dictionary as
    // it was.
    NodeMap loaded;
    try {
        for (DWORD i = 0; i < count; ++i) {
            DWORD key = 0;
            ar >> key;
            std::unique_ptr<CObjDictNode> entry(CreateNode(ar));
            if (!entry) continue;
            entry->SetOwner(this);
            // A repeated key keeps the first entry; the later one is dropped.
            if (loaded.count(key) != 0) continue;
            loaded.emplace(key, entry.release());
        }
    } catch (...) {
        for (auto& [key, entry] : loaded) delete entry;
        throw;
    }
    Clear();
    m_nodes.swap(loaded);
}
