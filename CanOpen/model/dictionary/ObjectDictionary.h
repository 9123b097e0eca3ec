#pragma once
// The object dictionary of one device: entries by ObjDictKey (index, then
// sub-index), owned. Besides lookup it keeps compound objects whole: a
// sub-object needs its object (sub-index 0), which is created when missing;
// sub-objects of an object whose sub-index 0 is read-only are fixed outside
// an EDS import; a compact array keeps a default entry for every sub-index
// removed from it.
#include <map>
#include <memory>
#include <string>

#include "Archive.h"
#include "CanTypes.h"
#include "NodePool.h"
#include "ObjDictNode.h"

class ObjectDictionary {
public:
    using NodeMap = std::map<ObjDictKey, CObjDictNode*, std::less<ObjDictKey>,
                             NodePoolAllocator<std::pair<const ObjDictKey, CObjDictNode*>>>;
    using const_iterator = NodeMap::const_iterator;

    ObjectDictionary();
    // Deletes every entry.
    virtual ~ObjectDictionary();
    ObjectDictionary(const ObjectDictionary&) = delete;
    ObjectDictionary& operator=(const ObjectDictionary&) = delete;

    // Creates one entry while a project is loaded: a new CObjDictNode owned
    // by this dictionary that reads itself from ar (null when ar is not
    // loading). Must not leak the entry when reading it throws.
    virtual CObjDictNode* CreateNode(CArchive& ar) = 0;

    // What entries need from the device that owns the dictionary. A device
    // answers with its EDS path and its evaluation of an EDS value text
    // (node-relative texts resolved; cobId sets bit 31 of a node-relative value).
    virtual const std::string& GetEdsPath() const = 0;
    virtual int EvaluateValue(const std::string& text, BOOL cobId) const = 0;

    // Inserts entry by the structure rules (the dictionary takes ownership in
    // every case): FALSE when refused, and the entry is then deleted. Adding
    // an entry already held under its own key changes nothing and is TRUE.
    virtual BOOL AddNode(CObjDictNode* entry);
    // Removes the entry under key by the structure rules; deletes it when
    // del. FALSE when absent or refused.
    virtual BOOL RemoveNode(ObjDictKey key, BOOL del);

    CObjDictNode* FindNodeByKey(ObjDictKey key) const;
    CObjDictNode* FindNode(WORD index, WORD subIndex) const
    {
        return FindNodeByKey(MakeObjDictKey(index, subIndex));
    }

    // Raw insert: the entry's owner becomes this dictionary and an entry held
    // under the same key is deleted. FALSE for null.
    BOOL InsertNode(CObjDictNode* entry);
    // Raw removal; FALSE when the key is absent.
    BOOL EraseNode(ObjDictKey key, BOOL del);

    // The highest sub-index below the key's (counting down from sub - 1, or
    // from 0xFFFF for sub-index 0, to 1) held for the same index; 0 when none.
    WORD PreviousSubIndex(ObjDictKey key) const;

    // Deletes every entry, then takes over every entry of source, which is
    // left empty: the entries keep their keys and this dictionary becomes
    // their owner.
    void TakeEntriesOf(ObjectDictionary& source);

    // Deletes every entry.
    void Clear();

    // Set while the device reads its EDS file: relaxes the read-only rule.
    void SetImportFlag(DWORD flag) { m_importFlag = flag; }
    DWORD GetImportFlag() const { return m_importFlag; }

    // The dictionary record: DWORD count, then per entry (ascending key)
    // DWORD key and the entry record. Loading replaces the content only when
    // the whole record was read; on an error the previous content stays and
    // ArchiveError passes on.
    void Serialize(CArchive& ar);

    // Entries in key order.
    const NodeMap& GetNodes() const { return m_store->nodes; }
    const_iterator begin() const { return m_store->nodes.begin(); }
    const_iterator end() const { return m_store->nodes.end(); }
    size_t size() const { return m_store->nodes.size(); }
    bool empty() const { return m_store->nodes.empty(); }

private:
    // The insert of AddNode at the position a search for the entry's key
    // found: held says whether that position holds the key already (the
    // entry held there is then deleted, unless it is entry itself).
    void InsertAt(NodeMap::iterator at, bool held, CObjDictNode* entry);

    // The tree of entries with the pool its nodes come from; they always
    // change hands together. Sanitized builds take the nodes from the general
    // heap, where a stale iterator is caught.
    struct Store {
        Store();
        NodePool pool;
        NodeMap nodes;
    };

    // The object (sub-index 0) AddNode last added or found, with its key, so
    // that the sub-objects that follow it find it without a search. Any entry
    // leaving the tree or replaced in it makes the dictionary forget it.
    void RememberObject(ObjDictKey key, CObjDictNode* object)
    {
        m_lastObject = object;
        m_lastObjectKey = key;
    }
    void ForgetObject() { m_lastObject = nullptr; }

    std::unique_ptr<Store> m_store;
    CObjDictNode* m_lastObject = nullptr;
    ObjDictKey m_lastObjectKey = 0;
    DWORD m_importFlag = 0;
};
