// The block pool behind a dictionary's tree: blocks never overlap, stay
// aligned across chunks, are given out again once released, and a tree on
// the pool behaves as one on the general heap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "NodePool.h"

namespace {

TEST(NodePool, BlocksAreDistinctAlignedAndKeepTheirBytes)
{
    for (const size_t size : {size_t{1}, size_t{40}, size_t{48}, size_t{100}}) {
        NodePool pool(size);
        ASSERT_GE(pool.BlockSize(), size);
        std::vector<unsigned char*> blocks;
        // Enough blocks for several chunks of growing size.
        for (int i = 0; i < 3000; ++i) {
            auto* block = static_cast<unsigned char*>(pool.Allocate());
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u) << size;
            std::memset(block, i & 0xFF, pool.BlockSize());
            blocks.push_back(block);
        }
        for (size_t i = 0; i < blocks.size(); ++i) {
            for (size_t b = 0; b < pool.BlockSize(); ++b) ASSERT_EQ(blocks[i][b], i & 0xFF) << size << " " << i;
        }
        std::vector<unsigned char*> sorted = blocks;
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 1; i < sorted.size(); ++i) ASSERT_GE(sorted[i] - sorted[i - 1], static_cast<std::ptrdiff_t>(pool.BlockSize()));

        // Released blocks are the next ones given out, before any new one.
        for (size_t i = 0; i < blocks.size(); i += 2) pool.Release(blocks[i]);
        std::vector<unsigned char*> again;
        for (size_t i = 0; i < blocks.size(); i += 2) again.push_back(static_cast<unsigned char*>(pool.Allocate()));
        std::sort(again.begin(), again.end());
        std::vector<unsigned char*> released;
        for (size_t i = 0; i < blocks.size(); i += 2) released.push_back(blocks[i]);
        std::sort(released.begin(), released.end());
        EXPECT_EQ(again, released) << size;
    }
}

TEST(NodePool, TreeOnThePoolMatchesOneOnTheHeap)
{
    using Alloc = NodePoolAllocator<std::pair<const unsigned, int>>;
    NodePool pool(64);
    std::map<unsigned, int, std::less<unsigned>, Alloc> pooled{Alloc(&pool)};
    std::map<unsigned, int> plain;
    std::mt19937 random(13);
    for (int step = 0; step < 20000; ++step) {
        const unsigned key = random() % 2000;
        if (random() % 3 == 0) {
            EXPECT_EQ(pooled.erase(key), plain.erase(key));
        } else {
            pooled[key] = step;
            plain[key] = step;
        }
    }
    ASSERT_EQ(pooled.size(), plain.size());
    EXPECT_TRUE(std::equal(pooled.begin(), pooled.end(), plain.begin(), plain.end()));

    // A moved tree keeps its pool; one without a pool uses the general heap.
    auto moved = std::move(pooled);
    EXPECT_EQ(moved.get_allocator().GetPool(), &pool);
    std::map<unsigned, int, std::less<unsigned>, Alloc> heap;
    heap.insert(moved.begin(), moved.end());
    EXPECT_EQ(heap.get_allocator().GetPool(), nullptr);
    EXPECT_TRUE(std::equal(heap.begin(), heap.end(), plain.begin(), plain.end()));
}

}  // namespace
