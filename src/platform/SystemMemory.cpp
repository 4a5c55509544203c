#include "SystemMemory.h"

#include <cstdint>
#include <cstdlib> // names the C library (__GLIBC__)
#include <new>
#include <sys/mman.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qiv {

namespace {

constexpr size_t kHugePage = 2 * 1024 * 1024;

} // namespace

void ReleaseFreeMemory()
{
#if defined(__GLIBC__)
    // The free pages anywhere in the heap, not only at its top.
    ::malloc_trim(0);
#endif
}

SystemBlock::SystemBlock(size_t bytes)
{
    if (bytes == 0)
        return;
    const bool huge = bytes >= kHugePage;
    // A huge block is mapped a huge page longer than it is rounded up to,
    // and cut to the huge pages within.
    const size_t length = huge ? (bytes + kHugePage - 1) / kHugePage * kHugePage : bytes;
    const size_t mapped = huge ? length + kHugePage : length;
    // A smaller one is faulted in at once, in one call rather than a fault
    // per page as it is first written.
    const int populate = huge ? 0 : MAP_POPULATE;
    void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | populate, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    auto* start = static_cast<char*>(p);
    if (huge) {
        const size_t skip = (kHugePage - reinterpret_cast<uintptr_t>(start) % kHugePage) % kHugePage;
        if (skip > 0)
            ::munmap(start, skip);
        ::munmap(start + skip + length, kHugePage - skip);
        start += skip;
#ifdef MADV_HUGEPAGE
        ::madvise(start, length, MADV_HUGEPAGE); // a hint: without huge pages it is small ones
#endif
    }
    m_data = start;
    m_mapped = length;
}

SystemBlock::~SystemBlock()
{
    release();
}

SystemBlock::SystemBlock(SystemBlock&& other) noexcept
    : m_data(other.m_data)
    , m_mapped(other.m_mapped)
{
    other.m_data = nullptr;
    other.m_mapped = 0;
}

SystemBlock& SystemBlock::operator=(SystemBlock&& other) noexcept
{
    if (this != &other) {
        release();
        m_data = other.m_data;
        m_mapped = other.m_mapped;
        other.m_data = nullptr;
        other.m_mapped = 0;
    }
    return *this;
}

void SystemBlock::release()
{
    if (m_data)
        ::munmap(m_data, m_mapped);
    m_data = nullptr;
    m_mapped = 0;
}

} // namespace qiv
