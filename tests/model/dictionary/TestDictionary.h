#pragma once
// A dictionary as a device would own it, for tests: it knows an EDS path and
// a node id and creates entries from a project record.
#include <memory>
#include <string>

#include "ObjectDictionary.h"

class TestDictionary : public ObjectDictionary {
public:
    explicit TestDictionary(std::string edsPath = {}, int nodeId = -1)
        : m_edsPath(std::move(edsPath)), m_nodeId(nodeId)
    {
    }

    CObjDictNode* CreateNode(CArchive& ar) override
    {
        if (!ar.IsLoading()) return nullptr;
        auto entry = std::make_unique<CObjDictNode>(this);
        entry->Serialize(ar);
        ++created;
        return entry.release();
    }

    const std::string& GetEdsPath() const override { return m_edsPath; }

    // A node-relative text is n plus the node id (with bit 31 set first when
    // cobId); any other text is a plain number.
    int EvaluateValue(const std::string& text, BOOL cobId) const override
    {
        std::string upper = text;
        NormalizeString(upper);
        std::string_view offset;
        const bool relative = SplitNodeIdOffset(upper, offset);
        DWORD value = ParseNumber(relative ? offset : std::string_view(upper));
        if (relative && cobId) value |= 0x80000000u;
        if (relative) value += static_cast<DWORD>(m_nodeId);
        return static_cast<int>(value);
    }

    int created = 0;

private:
    std::string m_edsPath;
    int m_nodeId;
};

inline std::string DictFixture(const std::string& name)
{
    return std::string(DORVANE_FIXTURES_DIR) + "/dict/" + name;
}
