#pragma once
// Memory a long command takes and gives back. A command over a large
// catalogue works in large blocks (batches of slots, the links of a sort
// chain, the rows of a grid); the allocator keeps what they free for later
// use, so that the program would go on holding megabytes after the command.
// ReleaseFreeMemory gives what is free back to the system, for the end of a
// command; SystemArray holds one large working array apart from the
// allocator, given back the moment it is destroyed.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <type_traits>

namespace qiv {

// Gives the allocator's free memory back to the system. Its cost is a walk
// over the free memory: for the end of a command, not for a loop.
void ReleaseFreeMemory();

// Releases the free memory when the block it is declared in is left, after
// every object declared after it is gone.
class ReleaseFreeMemoryAtEnd
{
public:
    ReleaseFreeMemoryAtEnd() = default;
    ~ReleaseFreeMemoryAtEnd() { ReleaseFreeMemory(); }
    ReleaseFreeMemoryAtEnd(const ReleaseFreeMemoryAtEnd&) = delete;
    ReleaseFreeMemoryAtEnd& operator=(const ReleaseFreeMemoryAtEnd&) = delete;
};

// Bytes mapped straight from the system, all zero at first, unmapped when
// destroyed. Memory given back has to be faulted in again by the next
// command, which costs a fault per 4 KiB page as it is first written: a
// block below 2 MiB is faulted in whole as it is mapped, one from 2 MiB on
// lies in huge pages where the system offers them (a fault per 2 MiB).
// Throws std::bad_alloc when the system has no memory to give.
class SystemBlock
{
public:
    SystemBlock() = default;
    explicit SystemBlock(size_t bytes);
    ~SystemBlock();
    SystemBlock(SystemBlock&& other) noexcept;
    SystemBlock& operator=(SystemBlock&& other) noexcept;
    SystemBlock(const SystemBlock&) = delete;
    SystemBlock& operator=(const SystemBlock&) = delete;

    void* data() const { return m_data; }

private:
    void release();

    void* m_data = nullptr;
    size_t m_mapped = 0;
};

// An array of plain values in a SystemBlock.
template <typename T> class SystemArray
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    // n values, each `value`.
    void assign(size_t n, T value)
    {
        m_block = SystemBlock(n * sizeof(T));
        m_size = n;
        if (value != T {}) // a new block is all zero
            std::fill_n(data(), n, value);
    }
    // Grows to n values, the new ones `value`; a smaller n keeps the values.
    void resize(size_t n, T value)
    {
        if (n <= m_size)
            return;
        SystemBlock grown(n * sizeof(T));
        if (m_size > 0)
            std::memcpy(grown.data(), m_block.data(), m_size * sizeof(T));
        std::fill_n(static_cast<T*>(grown.data()) + m_size, n - m_size, value);
        m_block = std::move(grown);
        m_size = n;
    }

    size_t size() const { return m_size; }
    T* data() const { return static_cast<T*>(m_block.data()); }
    T& operator[](size_t i) const { return data()[i]; }
    std::span<T> span() const { return {data(), m_size}; }

private:
    SystemBlock m_block;
    size_t m_size = 0;
};

} // namespace qiv
