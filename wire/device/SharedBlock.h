#pragma once
// A reference-counted block of bytes that a link reads its socket into.
// Messages of the types a link hands on by reference are views of the block
// (Message::block), so their bytes reach whoever keeps them without a copy.
// kBlockPadding zero bytes follow the block's capacity, and the parser never
// writes within kBlockPadding bytes after a view it handed out: a reader
// (a decoder) may read that far past a view's end while the socket loop goes
// on filling the block.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace devproto {

constexpr size_t kBlockPadding = 64;

class alignas(16) SharedBlock {
public:
    // A block of `capacity` bytes with one reference; null when out of memory.
    static SharedBlock* New(size_t capacity)
    {
        void* memory = std::malloc(sizeof(SharedBlock) + capacity + kBlockPadding);
        if (!memory)
            return nullptr;
        auto* block = new (memory) SharedBlock(capacity);
        std::memset(block->data() + capacity, 0, kBlockPadding);
        return block;
    }
    // Thread-safe.
    void Retain() { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            this->~SharedBlock();
            std::free(this);
        }
    }
    // True when no one but the caller's reference holds the block.
    bool Unshared() const { return m_refs.load(std::memory_order_acquire) == 1; }
    uint8_t* data() { return reinterpret_cast<uint8_t*>(this + 1); }
    const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(this + 1); }
    size_t capacity() const { return m_capacity; }
    // True when [bytes, bytes + size) lies inside the block.
    bool Holds(const uint8_t* bytes, size_t size) const
    {
        return bytes >= data() && size <= m_capacity && bytes + size <= data() + m_capacity;
    }

private:
    explicit SharedBlock(size_t capacity) : m_capacity(capacity) {}
    ~SharedBlock() = default;
    std::atomic<int> m_refs{1};
    size_t m_capacity;
};

// One reference to a block (or none).
class BlockRef {
public:
    BlockRef() = default;
    // Adopts a reference the caller holds.
    static BlockRef Adopt(SharedBlock* block)
    {
        BlockRef r;
        r.m_block = block;
        return r;
    }
    BlockRef(const BlockRef& o) : m_block(o.m_block)
    {
        if (m_block)
            m_block->Retain();
    }
    BlockRef(BlockRef&& o) noexcept : m_block(std::exchange(o.m_block, nullptr)) {}
    BlockRef& operator=(BlockRef o) noexcept
    {
        std::swap(m_block, o.m_block);
        return *this;
    }
    ~BlockRef()
    {
        if (m_block)
            m_block->Release();
    }
    SharedBlock* get() const { return m_block; }
    SharedBlock* operator->() const { return m_block; }
    explicit operator bool() const { return m_block != nullptr; }
    void reset() { *this = BlockRef(); }

private:
    SharedBlock* m_block = nullptr;
};

}  // namespace devproto
