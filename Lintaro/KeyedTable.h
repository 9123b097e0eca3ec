#pragma once
// A small hash table with a fixed, predictable walking order: 17 buckets,
// bucket = (key / 16) mod 17, each new key placed at the head of its bucket.
// Walking visits the buckets in ascending order and, within a bucket, the
// newest key first. Which module wins when several match a name, and which
// text wins when several equal a cell, follow from this order, so it is kept
// exactly rather than left to a standard container.
#include <cstddef>
#include <utility>
#include <vector>

template <typename Key, typename Value>
class KeyedTable {
public:
    static constexpr unsigned kBuckets = 17;

    // Stores value under key; an existing key keeps its place and gets the new
    // value (the old one is destroyed).
    void SetAt(Key key, Value value)
    {
        auto& bucket = buckets_[BucketOf(key)];
        for (auto& entry : bucket) {
            if (entry.first == key) {
                entry.second = std::move(value);
                return;
            }
        }
        // Buckets are kept oldest first; walking runs them backwards.
        bucket.emplace_back(key, std::move(value));
        ++count_;
    }

    const Value* Lookup(Key key) const
    {
        for (const auto& entry : buckets_[BucketOf(key)])
            if (entry.first == key) return &entry.second;
        return nullptr;
    }
    Value* Lookup(Key key)
    {
        for (auto& entry : buckets_[BucketOf(key)])
            if (entry.first == key) return &entry.second;
        return nullptr;
    }

    std::size_t GetCount() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }

    void RemoveAll()
    {
        for (auto& bucket : buckets_) bucket.clear();
        count_ = 0;
    }

    // Calls f(key, value) in walking order; f returns false to stop early.
    template <typename F>
    void ForEach(F&& f) const
    {
        for (const auto& bucket : buckets_)
            for (auto it = bucket.rbegin(); it != bucket.rend(); ++it)
                if (!f(it->first, it->second)) return;
    }

private:
    static unsigned BucketOf(Key key) { return static_cast<unsigned>((static_cast<unsigned long long>(key) >> 4) % kBuckets); }

    std::vector<std::pair<Key, Value>> buckets_[kBuckets];
    std::size_t count_ = 0;
};
