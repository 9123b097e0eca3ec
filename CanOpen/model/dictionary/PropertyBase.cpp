#include "PropertyBase.h"

#include <atomic>
#include <map>
#include <mutex>

#include "StringTable.h"

namespace {

// Caption string id of each property id; the name has none.
UINT CaptionStringId(int id)
{
    switch (id) {
    case PROP_ACCESS_TYPE: return 6275;
    case PROP_DATA_TYPE: return 6274;
    case PROP_OBJECT_TYPE: return 6273;
    case PROP_DEFAULT_VALUE: return 6278;
    case PROP_VALUE: return 6279;
    case PROP_LOW_LIMIT: return 6276;
    case PROP_HIGH_LIMIT: return 6277;
    default: return 0;
    }
}

// Captions are loaded once per id and live for the whole process, so the
// references GetName hands out stay valid.
struct CaptionMap {
    std::mutex mutex;
    std::map<int, std::string> captions;
};

CaptionMap& Captions()
{
    static CaptionMap map;
    return map;
}

// Set once an id's caption is in the map: every property of every entry an
// import makes then goes without the lock.
constexpr int kFlaggedIds = 16;
std::atomic<bool> g_captionLoaded[kFlaggedIds];

bool CaptionLoaded(int id) { return id >= 0 && id < kFlaggedIds && g_captionLoaded[id].load(std::memory_order_acquire); }

void MarkCaptionLoaded(int id)
{
    if (id >= 0 && id < kFlaggedIds) g_captionLoaded[id].store(true, std::memory_order_release);
}

const std::string kEmpty;

}  // namespace

CPropertyBase::CPropertyBase(int id) : m_id(id)
{
    const UINT stringId = CaptionStringId(id);
    if (stringId == 0 || CaptionLoaded(id)) return;
    CaptionMap& map = Captions();
    std::lock_guard<std::mutex> lock(map.mutex);
    if (map.captions.count(id) == 0) {
        if (!HasStringId(stringId)) return;
        map.captions.emplace(id, LoadStringById(stringId));
    }
    MarkCaptionLoaded(id);
}

const std::string& CPropertyBase::GetText() const { return kEmpty; }

std::unique_ptr<CPropertyBase> CPropertyBase::Clone() const { return nullptr; }

const std::string& CPropertyBase::GetName() const
{
    CaptionMap& map = Captions();
    std::lock_guard<std::mutex> lock(map.mutex);
    auto it = map.captions.find(m_id);
    return it != map.captions.end() ? it->second : GetText();
}

std::string CPropertyBase::GetCaption(int id)
{
    CaptionMap& map = Captions();
    std::lock_guard<std::mutex> lock(map.mutex);
    auto it = map.captions.find(id);
    return it != map.captions.end() ? it->second : std::string();
}
