#pragma once
// A small hash table with a fixed, predictable walking order: 17 buckets,
// bucket = (key / 16) mod 17, each new key placed at the head of its bucket.
// Walking visits the buckets in ascending order and, within a bucket, the
// newest key first. Which module wins when several match a name, and which
// text wins when several equal a cell, follow from this order, so it is kept
// exactly rather than left to a standard container.
#include <cstddef>
#include <unordered_map>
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
        if (Value* existing = Lookup(key)) {
            *existing = std::move(value);
            return;
        }
        // Buckets are kept oldest first; walking runs them backwards.
        auto& bucket = buckets_[BucketOf(key)];
        positions_.emplace(key, bucket.size());
        bucket.emplace_back(key, std::move(value));
    }

    // Found through an index, so that files with very many entries still read
    // in linear time.
    const Value* Lookup(Key key) const
    {
        const auto it = positions_.find(key);
        return it == positions_.end() ? nullptr : &buckets_[BucketOf(key)][it->second].second;
    }
    Value* Lookup(Key key)
    {
        const auto it = positions_.find(key);
        return it == positions_.end() ? nullptr : &buckets_[BucketOf(key)][it->second].second;
    }

    std::size_t GetCount() const { return positions_.size(); }
    bool IsEmpty() const { return positions_.empty(); }

    void RemoveAll()
    {
        for (auto& bucket : buckets_) bucket.clear();
        positions_.clear();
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
    std::unordered_map<Key, std::size_t> positions_;  // key -> place in its bucket
};
