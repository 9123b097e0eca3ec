#pragma once
// Blocks of one size for the nodes of a dictionary's tree. An import adds
// thousands of entries one after the other and the end of a device frees
// them all at once; the pool hands blocks out of large chunks and keeps
// freed blocks for the next insert, so neither goes to the general heap for
// every node. A pool serves one dictionary, and so one thread at a time.
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

class NodePool {
public:
    // Blocks of blockSize bytes (at least a pointer), aligned for any type.
    explicit NodePool(size_t blockSize);
    // Frees every chunk: every block must have been given back or be no
    // longer used.
    ~NodePool();
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;

    size_t BlockSize() const { return m_blockSize; }

    void* Allocate()
    {
        if (m_free != nullptr) {
            FreeBlock* block = m_free;
            m_free = block->next;
            return block;
        }
        if (m_next == m_end) AddChunk();
        void* block = m_next;
        m_next += m_blockSize;
        return block;
    }

    void Release(void* block) noexcept
    {
        auto* freed = static_cast<FreeBlock*>(block);
        freed->next = m_free;
        m_free = freed;
    }

private:
    struct FreeBlock {
        FreeBlock* next;
    };

    void AddChunk();

    size_t m_blockSize;
    size_t m_chunkBlocks = 32;  // doubles with every chunk, up to kMaxChunkBlocks
    std::vector<std::unique_ptr<std::byte[]>> m_chunks;
    FreeBlock* m_free = nullptr;
    std::byte* m_next = nullptr;
    std::byte* m_end = nullptr;
};

// Allocator of a tree whose nodes come from a NodePool; without a pool, or
// for anything but single objects that fit a block, the general heap.
template <class T>
class NodePoolAllocator {
public:
    using value_type = T;

    NodePoolAllocator() noexcept = default;
    explicit NodePoolAllocator(NodePool* pool) noexcept : m_pool(pool) {}
    template <class U>
    NodePoolAllocator(const NodePoolAllocator<U>& other) noexcept : m_pool(other.GetPool())
    {
    }

    T* allocate(size_t n)
    {
        if (Pooled(n)) return static_cast<T*>(m_pool->Allocate());
        return std::allocator<T>().allocate(n);
    }

    void deallocate(T* p, size_t n) noexcept
    {
        if (Pooled(n)) {
            m_pool->Release(p);
        } else {
            std::allocator<T>().deallocate(p, n);
        }
    }

    NodePool* GetPool() const noexcept { return m_pool; }

    template <class U>
    bool operator==(const NodePoolAllocator<U>& other) const noexcept
    {
        return m_pool == other.GetPool();
    }

private:
    bool Pooled(size_t n) const noexcept
    {
        return m_pool != nullptr && n == 1 && sizeof(T) <= m_pool->BlockSize() &&
               alignof(T) <= alignof(std::max_align_t);
    }

    NodePool* m_pool = nullptr;
};
