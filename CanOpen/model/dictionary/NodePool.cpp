#include "NodePool.h"

#include <algorithm>

namespace {

constexpr size_t kMaxChunkBlocks = 1024;

}  // namespace

NodePool::NodePool(size_t blockSize)
    : m_blockSize((std::max(blockSize, sizeof(FreeBlock)) + alignof(std::max_align_t) - 1) /
                  alignof(std::max_align_t) * alignof(std::max_align_t))
{
}

NodePool::~NodePool() = default;

void NodePool::AddChunk()
{
    // operator new[] of std::byte returns storage aligned for any type, and
    // every block size is a multiple of that alignment.
    m_chunks.emplace_back(new std::byte[m_blockSize * m_chunkBlocks]);
    m_next = m_chunks.back().get();
    m_end = m_next + m_blockSize * m_chunkBlocks;
    m_chunkBlocks = std::min(m_chunkBlocks * 2, kMaxChunkBlocks);
}
