#pragma once
// One user-visible attribute of a dictionary entry, typed, with a caption, so
// that views can list, caption and edit the attributes of any entry alike.
#include <atomic>
#include <memory>
#include <string>

#include "Archive.h"

// Ids of the eight entry attributes.
enum PropertyId : int {
    PROP_PARAMETER_NAME = 1,
    PROP_ACCESS_TYPE = 2,
    PROP_DATA_TYPE = 3,
    PROP_OBJECT_TYPE = 4,
    PROP_DEFAULT_VALUE = 5,
    PROP_VALUE = 6,
    PROP_LOW_LIMIT = 7,
    PROP_HIGH_LIMIT = 8,
};

class CPropertyBase : public CObject {
public:
    // Registers the caption of id (from the string table) the first time a
    // property with that id is built. Every dictionary entry builds eight
    // properties, so once an id is registered this is one flag test.
    explicit CPropertyBase(int id) : m_id(id)
    {
        if (!IsRegistered(id)) RegisterCaption(id);
    }
    ~CPropertyBase() override = default;

    // The value as text; empty for the base.
    virtual const std::string& GetText() const;
    // A new property with the same id and value; null for the base.
    virtual std::unique_ptr<CPropertyBase> Clone() const;

    int GetId() const { return m_id; }
    // The caption registered for the id, else the value text.
    const std::string& GetName() const;
    const char* GetValueText() const { return GetText().c_str(); }

    // The caption registered for id; empty when it has none.
    static std::string GetCaption(int id);

protected:
    CPropertyBase(const CPropertyBase&) = default;
    CPropertyBase& operator=(const CPropertyBase&) = default;

private:
    // Ids 0 to 8 are looked up by a flag each; any other id has no caption.
    static constexpr int kRegisteredIds = 9;
    static bool IsRegistered(int id)
    {
        return id >= 0 && id < kRegisteredIds && s_registered[id].load(std::memory_order_acquire);
    }
    static void RegisterCaption(int id);
    // The caption of id once registered; null when it has none.
    static const std::string* FindCaption(int id);

    static inline std::atomic<bool> s_registered[kRegisteredIds] = {};
    // The caption of each registered id: a string of the string table, which
    // lives for the whole process, so the references GetName hands out stay
    // valid. Written once per id, before the id's flag is set.
    static inline std::atomic<const std::string*> s_captions[kRegisteredIds] = {};

    int m_id = 0;
};
