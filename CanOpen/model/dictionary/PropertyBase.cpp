/*
 * Keeps one caption per property id from 0 to 8. The first property built with an id registers the
 * id under a lock: the caption from the string table is stored first, then the id's flag is set
 * with release order. Later lookups test that flag with acquire order, so they can read the
 * caption without taking the lock.
 */
#include "PropertyBase.h"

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

// Held while an id is registered.
std::mutex g_captionMutex;

const std::string kEmpty;

}  // namespace

void CPropertyBase::RegisterCaption(int id)
{
    const UINT stringId = CaptionStringId(id);
    if (id < 0 || id >= kRegisteredIds) return;
    std::lock_guard<std::mutex> lock(g_captionMutex);
    // Another thread may have registered the id between the caller's flag test and taking this
    // lock, so each caption is written only once.
    if (s_registered[id].load(std::memory_order_relaxed)) return;
    if (stringId != 0 && HasStringId(stringId)) s_captions[id].store(&LoadStringById(stringId), std::memory_order_relaxed);
    s_registered[id].store(true, std::memory_order_release);
}

const std::string* CPropertyBase::FindCaption(int id)
{
    if (!IsRegistered(id)) return nullptr;
    return s_captions[id].load(std::memory_order_relaxed);
}

const std::string& CPropertyBase::GetText() const { return kEmpty; }

std::unique_ptr<CPropertyBase> CPropertyBase::Clone() const { return nullptr; }

const std::string& CPropertyBase::GetName() const
{
    const std::string* caption = FindCaption(m_id);
    // PROP_PARAMETER_NAME maps to string id 0, so it registers without a caption, and its name is
    // its value text.
    return caption != nullptr ? *caption : GetText();
}

std::string CPropertyBase::GetCaption(int id)
{
    const std::string* caption = FindCaption(id);
    return caption != nullptr ? *caption : std::string();
}
