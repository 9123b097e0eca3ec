#include "ObjectDictionary.h"

#include <iterator>
#include <memory>
#include <new>

// A node of the tree: its colour and three links, then the key and entry.
ObjectDictionary::Store::Store()
    : pool(4 * sizeof(void*) + sizeof(NodeMap::value_type)),
#if defined(__SANITIZE_ADDRESS__)
      nodes(NodeMap::allocator_type())
#else
      nodes(NodeMap::allocator_type(&pool))
#endif
{
}

ObjectDictionary::ObjectDictionary() : m_store(std::make_unique<Store>()) {}

ObjectDictionary::~ObjectDictionary() { Clear(); }

CObjDictNode* ObjectDictionary::FindNodeByKey(ObjDictKey key) const
{
    auto it = m_store->nodes.find(key);
    return it == m_store->nodes.end() ? nullptr : it->second;
}

BOOL ObjectDictionary::InsertNode(CObjDictNode* entry)
{
    if (entry == nullptr) return FALSE;
    entry->SetOwner(this);
    auto [it, inserted] = m_store->nodes.try_emplace(entry->GetKey(), entry);
    if (!inserted && it->second != entry) {
        ForgetObject();
        delete it->second;
        it->second = entry;
    }
    return TRUE;
}

BOOL ObjectDictionary::EraseNode(ObjDictKey key, BOOL del)
{
    auto it = m_store->nodes.find(key);
    if (it == m_store->nodes.end()) return FALSE;
    ForgetObject();
    if (del) delete it->second;
    m_store->nodes.erase(it);
    return TRUE;
}

BOOL ObjectDictionary::AddNode(CObjDictNode* entry)
{
    if (entry == nullptr) return FALSE;
    const ObjDictKey key = entry->GetKey();
    // One descent finds what is held under the key and where the entry goes.
    auto at = m_store->nodes.lower_bound(key);
    bool held = at != m_store->nodes.end() && at->first == key;
    // Inserting the entry again would free the very entry being inserted.
    if (held && at->second == entry) return TRUE;

    const WORD index = entry->GetIndex();
    const WORD sub = entry->GetSubIndex();
    if (sub == 0) {
        // The object counts itself and the sub-objects already held for it,
        // so that replacing an object keeps the count of what is there.
        unsigned count = 0;
        for (auto it = held ? std::next(at) : at; it != m_store->nodes.end() && KeyIndex(it->first) == index; ++it) ++count;
        entry->SetSubNumber(static_cast<BYTE>(1 + count));
        InsertAt(at, held, entry);
        RememberObject(key, entry);
        return TRUE;
    }

    // Sub-objects mostly follow their object: the object last seen saves a
    // search of the tree for each of them.
    const ObjDictKey objectKey = MakeObjDictKey(index, 0);
    CObjDictNode* parent = m_lastObject != nullptr && m_lastObjectKey == objectKey ? m_lastObject : FindNodeByKey(objectKey);
    if (parent != nullptr) RememberObject(objectKey, parent);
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
            at = m_store->nodes.lower_bound(key);
            held = at != m_store->nodes.end() && at->first == key;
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
        m_store->nodes.emplace_hint(at, entry->GetKey(), entry);
    } else if (at->second != entry) {
        ForgetObject();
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
    auto it = m_store->nodes.upper_bound(MakeObjDictKey(index, start));
    if (it == m_store->nodes.begin()) return 0;
    --it;
    if (KeyIndex(it->first) != index || KeySubIndex(it->first) < 1) return 0;
    return KeySubIndex(it->first);
}

void ObjectDictionary::TakeEntriesOf(ObjectDictionary& source)
{
    if (&source == this) return;
    Clear();
    // The whole tree changes hands with its pool: no entry is searched for or
    // moved.
    m_store.swap(source.m_store);
    source.ForgetObject();
    for (auto& [key, entry] : m_store->nodes) entry->SetOwner(this);
}

void ObjectDictionary::Clear()
{
    // Taken out first, so that the dictionary is already empty while its
    // entries go; the nodes still return to this dictionary's pool.
    ForgetObject();
    NodeMap nodes(std::move(m_store->nodes));
    m_store->nodes.clear();
    for (auto& [key, entry] : nodes) delete entry;
}

void ObjectDictionary::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_store->nodes.size());
        for (const auto& [key, entry] : m_store->nodes) {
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
    auto loaded = std::make_unique<Store>();
    try {
        for (DWORD i = 0; i < count; ++i) {
            DWORD key = 0;
            ar >> key;
            std::unique_ptr<CObjDictNode> entry(CreateNode(ar));
            if (!entry) continue;
            entry->SetOwner(this);
            // A repeated key keeps the first entry; the later one is dropped.
            if (loaded->nodes.count(key) != 0) continue;
            loaded->nodes.emplace(key, entry.release());
        }
    } catch (...) {
        for (auto& [key, entry] : loaded->nodes) delete entry;
        throw;
    }
    Clear();
    m_store.swap(loaded);
}
