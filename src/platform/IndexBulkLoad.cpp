#include "IndexBulkLoad.h"

#include "Files.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qiv::bulk {

namespace {

// ---- the database file format ---------------------------------------------------
//
// The few parts of the SQLite file format that laying out b-tree pages
// needs (https://www.sqlite.org/fileformat2.html): big-endian numbers,
// varints, records, and the pages of an index b-tree (the kind that holds a
// WITHOUT ROWID table as well as an index).

constexpr size_t kHeaderSize = 100; // the database header at the start of page 1
constexpr unsigned char kIndexLeaf = 0x0A;
constexpr unsigned char kIndexInterior = 0x02;
constexpr uint32_t kLeafHeader = 8;
constexpr uint32_t kInteriorHeader = 12;
// The page that starts at 1 GiB is left unused: SQLite keeps its file
// locks there.
constexpr uint64_t kLockByteOffset = 0x40000000;

uint32_t get16(const unsigned char* p)
{
    return (uint32_t(p[0]) << 8) | uint32_t(p[1]);
}

uint32_t get32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void put16(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}

void put32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// The page size of a database header; 0 when it is not one SQLite allows.
uint32_t pageSizeOf(const unsigned char* header)
{
    uint32_t size = get16(header + 16);
    if (size == 1)
        size = 65536;
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0 ? size : 0;
}

// A varint of at most 4 bytes (payload sizes here are far below 2^28).
uint32_t putVarint(unsigned char* p, uint32_t v)
{
    if (v < 0x80) {
        p[0] = static_cast<unsigned char>(v);
        return 1;
    }
    unsigned char tmp[4];
    uint32_t n = 0;
    for (; v != 0 || n == 0; v >>= 7)
        tmp[n++] = static_cast<unsigned char>(v & 0x7F);
    for (uint32_t i = 0; i < n; ++i)
        p[i] = static_cast<unsigned char>(tmp[n - 1 - i] | (i + 1 < n ? 0x80 : 0));
    return n;
}

uint32_t varintLength(uint32_t v)
{
    uint32_t n = 1;
    while (v >= 0x80 && n < 4) {
        v >>= 7;
        ++n;
    }
    return n;
}

// The serial type SQLite gives an integer, and the bytes it stores it in:
// 0 and 1 as types 8 and 9 (no bytes), else the smallest of 1, 2, 3, 4, 6
// and 8 bytes.
struct IntType
{
    unsigned char type;
    unsigned char bytes;
};

IntType intType(int64_t v)
{
    const uint64_t u = v < 0 ? ~static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    if (v == 0 || v == 1)
        return {static_cast<unsigned char>(8 + v), 0};
    if (u <= 127)
        return {1, 1};
    if (u <= 32767)
        return {2, 2};
    if (u <= 8388607)
        return {3, 3};
    if (u <= 2147483647)
        return {4, 4};
    if (u <= 0x00007FFFFFFFFFFFull)
        return {5, 6};
    return {6, 8};
}

unsigned char* putInt(unsigned char* p, int64_t v, unsigned bytes)
{
    const auto u = static_cast<uint64_t>(v);
    for (unsigned i = 0; i < bytes; ++i)
        p[i] = static_cast<unsigned char>(u >> (8 * (bytes - 1 - i)));
    return p + bytes;
}

// The most a record of a key can take: a header of 5 bytes (its own size
// and four types, each below 128), the text, two integers of 4 bytes and
// the copy number in at most 8.
constexpr size_t kMaxRecord = 5 + kNdxKeyLength + 2 * 4 + 8;

// The record of a key in the keys' b-tree, (fold, ord, entry, dup), or in
// the entry index, (entry, fold, ord, dup): an index on a WITHOUT ROWID
// table holds its own columns, then the primary key's other columns.
uint32_t encodeRecord(unsigned char* out, const IndexKey& k, int64_t dupNo, bool entryFirst)
{
    const IntType ord = intType(k.order);
    const IntType entry = intType(k.entry);
    const IntType dup = intType(dupNo);
    const auto text = static_cast<unsigned char>(12 + 2 * k.length); // a blob of that length
    unsigned char* p = out;
    *p++ = 5; // the header's size
    if (entryFirst) {
        *p++ = entry.type;
        *p++ = text;
        *p++ = ord.type;
        *p++ = dup.type;
        p = putInt(p, k.entry, entry.bytes);
        std::memcpy(p, k.text.data(), k.length);
        p = putInt(p + k.length, k.order, ord.bytes);
    } else {
        *p++ = text;
        *p++ = ord.type;
        *p++ = entry.type;
        *p++ = dup.type;
        std::memcpy(p, k.text.data(), k.length);
        p = putInt(p + k.length, k.order, ord.bytes);
        p = putInt(p, k.entry, entry.bytes);
    }
    p = putInt(p, dupNo, dup.bytes);
    return static_cast<uint32_t>(p - out);
}

// ---- writing the new file ----------------------------------------------------

// The new file, written in large pieces at increasing offsets, each write
// asking the write-failure hook first as the file layer's writes do.
class FileOut
{
public:
    FileOut(std::string path, std::string hookPath)
        : m_path(std::move(path))
        , m_hookPath(std::move(hookPath))
    {
    }
    ~FileOut()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileOut(const FileOut&) = delete;
    FileOut& operator=(const FileOut&) = delete;

    bool open(mode_t mode)
    {
        files::removePath(m_path); // left over from a run that did not end
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (m_fd < 0)
            return fail(errno);
        return true;
    }

    bool write(const void* buf, size_t n, uint64_t offset)
    {
        if (m_err != 0)
            return false;
        // A write made to fail puts half of its bytes in first.
        files::noteChange(files::Change::Write, m_path);
        const int hooked = files::writeFailureFor(m_hookPath);
        const size_t upTo = hooked ? n / 2 : n;
        const auto* in = static_cast<const char*>(buf);
        for (size_t done = 0; done < upTo;) {
            const ssize_t r
                = ::pwrite(m_fd, in + done, upTo - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return fail(r < 0 ? errno : ENOSPC);
            done += static_cast<size_t>(r);
        }
        return hooked ? fail(hooked) : true;
    }

    // Closes the file; the errno of the first failure, or 0.
    int close()
    {
        if (m_fd >= 0 && ::close(m_fd) != 0 && m_err == 0)
            m_err = errno != 0 ? errno : EIO;
        m_fd = -1;
        return m_err;
    }

    int error() const { return m_err; }

private:
    bool fail(int err)
    {
        if (m_err == 0)
            m_err = err != 0 ? err : EIO;
        return false;
    }

    std::string m_path;
    std::string m_hookPath;
    int m_fd = -1;
    int m_err = 0;
};

// The pages of the new file. Pages after the first ones are numbered as
// they come and gathered into large writes; the roots, which stand among
// the first pages, are kept until the end.
class PageWriter
{
public:
    PageWriter(FileOut& out, uint32_t pageSize, uint32_t firstFree)
        : m_out(out)
        , m_pageSize(pageSize)
        , m_next(firstFree)
        , m_bufferStart(firstFree)
    {
        m_buffer.reserve(kBufferPages * static_cast<size_t>(pageSize));
    }

    uint32_t pageSize() const { return m_pageSize; }

    // The number the next new page gets.
    uint32_t allocate()
    {
        if (static_cast<uint64_t>(m_next - 1) * m_pageSize == kLockByteOffset) {
            // The lock-byte page stays empty.
            const std::vector<unsigned char> zero(m_pageSize, 0);
            append(zero.data());
        }
        return m_next;
    }

    // Writes the page as number pgno, which is allocate()'s answer, or a
    // page among the first ones.
    void put(uint32_t pgno, const unsigned char* page)
    {
        if (pgno == m_next)
            append(page);
        else
            m_fixed.emplace_back(pgno, std::vector<unsigned char>(page, page + m_pageSize));
    }

    const std::vector<std::pair<uint32_t, std::vector<unsigned char>>>& fixedPages() const { return m_fixed; }
    uint32_t pageCount() const { return m_next - 1; }

    bool flush()
    {
        if (m_buffer.empty())
            return m_out.error() == 0;
        const bool ok = m_out.write(m_buffer.data(), m_buffer.size(), offsetOf(m_bufferStart));
        m_buffer.clear();
        m_bufferStart = m_next;
        return ok;
    }

    uint64_t offsetOf(uint32_t pgno) const { return static_cast<uint64_t>(pgno - 1) * m_pageSize; }

private:
    static constexpr size_t kBufferPages = 256;

    void append(const unsigned char* page)
    {
        m_buffer.insert(m_buffer.end(), page, page + m_pageSize);
        ++m_next;
        if (m_buffer.size() >= kBufferPages * m_pageSize)
            flush();
    }

    FileOut& m_out;
    uint32_t m_pageSize;
    uint32_t m_next;
    uint32_t m_bufferStart;
    std::vector<unsigned char> m_buffer;
    std::vector<std::pair<uint32_t, std::vector<unsigned char>>> m_fixed;
};

// ---- laying out one b-tree ------------------------------------------------------
//
// An index b-tree keeps each record once: in a leaf, or in an interior page
// as the divider between two children. The records come in order and fill
// a leaf until the next one does not fit; that one goes up as the divider
// (with the full leaf as its left child) and the next starts a new leaf,
// and so on up the levels. The last page of each level is the right-most
// child of the level above, and the last page of the top level is the root,
// written in the root's own place. No page but the root is left without a
// record (SQLite takes such a page for damage). A leaf is filled to seven
// eighths of its room only: the keys a Save adds later then mostly fit in
// the leaf where they belong, where a full leaf would be split (two new
// pages, its parent and the file's first page written again).

class TreeBuilder
{
public:
    TreeBuilder(PageWriter& pages, uint32_t usable, uint32_t root)
        : m_pages(pages)
        , m_usable(usable)
        , m_leafLimit(usable - usable / 8)
        , m_root(root)
        , m_page(pages.pageSize(), 0)
    {
    }

    void add(const unsigned char* record, uint32_t length) { push(0, 0, record, length); }

    void finish()
    {
        uint32_t right = 0; // the last page of the level below
        for (size_t l = 0; l < m_levels.size(); ++l) {
            if (m_levels[l].full) {
                // The held item gets a page of its own; the one before it
                // goes up as the divider, so neither page is empty.
                Item held = m_levels[l].items.back();
                m_levels[l].items.pop_back();
                const std::vector<unsigned char> heldBytes = bytesOf(m_levels[l], held);
                Item divider = m_levels[l].items.back();
                m_levels[l].items.pop_back();
                const std::vector<unsigned char> dividerBytes = bytesOf(m_levels[l], divider);
                const uint32_t page = writePage(l, divider.child, m_pages.allocate());
                clear(m_levels[l]);
                push(l + 1, page, dividerBytes.data(), divider.length);
                append(m_levels[l], held.child, heldBytes.data(), held.length);
            }
            const bool top = l + 1 == m_levels.size();
            right = writePage(l, right, top ? m_root : m_pages.allocate());
        }
        if (m_levels.empty())
            writeEmptyRoot();
    }

private:
    struct Item
    {
        uint32_t child; // the left child (interior pages)
        uint32_t offset; // of the record in the level's bytes
        uint32_t length;
    };

    struct Level
    {
        bool leaf = true;
        std::vector<unsigned char> bytes;
        std::vector<Item> items;
        uint32_t used = 0; // page header, cell pointers and cells of the items
        bool full = false; // the last item did not fit: it is held
    };

    uint32_t cellSize(const Level& lv, uint32_t length) const
    {
        return (lv.leaf ? 0 : 4) + varintLength(length) + length;
    }

    static std::vector<unsigned char> bytesOf(const Level& lv, const Item& it)
    {
        return {lv.bytes.begin() + it.offset, lv.bytes.begin() + it.offset + it.length};
    }

    void clear(Level& lv) const
    {
        lv.bytes.clear();
        lv.items.clear();
        lv.used = lv.leaf ? kLeafHeader : kInteriorHeader;
        lv.full = false;
    }

    void append(Level& lv, uint32_t child, const unsigned char* record, uint32_t length) const
    {
        lv.items.push_back(Item {child, static_cast<uint32_t>(lv.bytes.size()), length});
        lv.bytes.insert(lv.bytes.end(), record, record + length);
        lv.used += 2 + cellSize(lv, length);
        lv.full = lv.used > (lv.leaf ? m_leafLimit : m_usable);
    }

    Level& level(size_t l)
    {
        while (m_levels.size() <= l) {
            m_levels.emplace_back();
            m_levels.back().leaf = m_levels.size() == 1;
            clear(m_levels.back());
        }
        return m_levels[l];
    }

    // Adds an item to level l: a record with its left child (0 in a leaf).
    void push(size_t l, uint32_t child, const unsigned char* record, uint32_t length)
    {
        if (level(l).full) {
            // More is coming: the held item goes up, its page as it stands
            // (the held item's left child its right-most child) is done.
            Level& lv = m_levels[l];
            const Item held = lv.items.back();
            lv.items.pop_back();
            const std::vector<unsigned char> heldBytes = bytesOf(lv, held);
            const uint32_t page = writePage(l, held.child, m_pages.allocate());
            clear(m_levels[l]);
            push(l + 1, page, heldBytes.data(), held.length);
        }
        append(m_levels[l], child, record, length);
    }

    // Writes the items of level l as page pgno; answers pgno.
    uint32_t writePage(size_t l, uint32_t rightChild, uint32_t pgno)
    {
        const Level& lv = m_levels[l];
        std::fill(m_page.begin(), m_page.end(), 0);
        unsigned char* p = m_page.data();
        const uint32_t header = lv.leaf ? kLeafHeader : kInteriorHeader;
        uint32_t cells = 0;
        for (const Item& it : lv.items)
            cells += cellSize(lv, it.length);
        uint32_t at = m_usable - cells;
        p[0] = lv.leaf ? kIndexLeaf : kIndexInterior;
        put16(p + 3, static_cast<uint32_t>(lv.items.size()));
        put16(p + 5, at == 65536 ? 0 : at);
        if (!lv.leaf)
            put32(p + 8, rightChild);
        unsigned char* pointer = p + header;
        for (const Item& it : lv.items) {
            put16(pointer, at);
            pointer += 2;
            unsigned char* cell = p + at;
            if (!lv.leaf) {
                put32(cell, it.child);
                cell += 4;
            }
            cell += putVarint(cell, it.length);
            std::memcpy(cell, lv.bytes.data() + it.offset, it.length);
            at += cellSize(lv, it.length);
        }
        m_pages.put(pgno, m_page.data());
        return pgno;
    }

    void writeEmptyRoot()
    {
        std::fill(m_page.begin(), m_page.end(), 0);
        m_page[0] = kIndexLeaf;
        put16(m_page.data() + 5, m_usable == 65536 ? 0 : m_usable);
        m_pages.put(m_root, m_page.data());
    }

    PageWriter& m_pages;
    uint32_t m_usable;
    uint32_t m_leafLimit; // what a leaf holds at most
    uint32_t m_root;
    std::vector<unsigned char> m_page;
    std::vector<Level> m_levels;
};

bool entryLess(const IndexKey& a, const IndexKey& b)
{
    if (a.entry != b.entry)
        return a.entry < b.entry;
    if (const int c = CompareIndexKeyText(a, b); c != 0)
        return c < 0;
    return a.order < b.order;
}

bool sameKey(const IndexKey& a, const IndexKey& b)
{
    return a.entry == b.entry && a.order == b.order && CompareIndexKeyText(a, b) == 0;
}

template <typename Less> void sortUnlessSorted(std::vector<IndexKey>& keys, Less less)
{
    if (!std::is_sorted(keys.begin(), keys.end(), less))
        std::sort(keys.begin(), keys.end(), less);
}

// Lays out one b-tree from the keys in its order. Copies of one key stand
// together in either order and are told apart by their number among them.
void buildTree(PageWriter& pages, uint32_t usable, uint32_t root, const std::vector<IndexKey>& keys, bool entryFirst)
{
    TreeBuilder tree(pages, usable, root);
    unsigned char record[kMaxRecord];
    int64_t dup = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        dup = i > 0 && sameKey(keys[i - 1], keys[i]) ? dup + 1 : 0;
        tree.add(record, encodeRecord(record, keys[i], dup, entryFirst));
    }
    tree.finish();
}

} // namespace

void SortKeys(std::vector<IndexKey>& keys)
{
    sortUnlessSorted(keys, [](const IndexKey& a, const IndexKey& b) { return IndexKeyLess(a, b); });
}

bool CanFill(const EmptyIndexFile& file)
{
    const auto* p = reinterpret_cast<const unsigned char*>(file.pages.data());
    if (file.pages.size() < kHeaderSize)
        return false;
    const uint32_t pageSize = pageSizeOf(p);
    if (pageSize == 0 || file.pages.size() % pageSize != 0)
        return false;
    const auto count = static_cast<uint32_t>(file.pages.size() / pageSize);
    const uint32_t reserved = p[20];
    // Whole pages as the header counts them, no free pages, the usual
    // room for cells (no page spares more than 32 bytes), the record
    // format that stores 0 and 1 in no bytes.
    if (get32(p + 28) != count || get32(p + 24) != get32(p + 92) || get32(p + 36) != 0 || reserved > 32
        || get32(p + 44) != 4)
        return false;
    for (const uint32_t root : {file.keysRoot, file.entryRoot}) {
        if (root < 2 || root > count)
            return false;
        const unsigned char* page = p + static_cast<size_t>(root - 1) * pageSize;
        if (page[0] != kIndexLeaf || get16(page + 3) != 0)
            return false;
    }
    return file.keysRoot != file.entryRoot;
}

int WriteFilledFile(
    const std::string& buildPath, const std::string& hookPath, const EmptyIndexFile& file, std::vector<IndexKey>& keys)
{
    if (!CanFill(file))
        return EINVAL;
    const auto* head = reinterpret_cast<const unsigned char*>(file.pages.data());
    const uint32_t pageSize = pageSizeOf(head);
    const uint32_t usable = pageSize - head[20];
    const auto firstPages = static_cast<uint32_t>(file.pages.size() / pageSize);

    struct stat st;
    const mode_t mode = ::stat(hookPath.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    FileOut out(buildPath, hookPath);
    if (out.open(mode)) {
        PageWriter pages(out, pageSize, firstPages + 1);
        // The keys' pages first, then the entry index's.
        buildTree(pages, usable, file.keysRoot, keys, false);
        sortUnlessSorted(keys, [](const IndexKey& a, const IndexKey& b) { return entryLess(a, b); });
        buildTree(pages, usable, file.entryRoot, keys, true);
        // The first pages last: the header with the new size, the roots
        // in their places.
        if (pages.flush()) {
            std::vector<unsigned char> first(file.pages.begin(), file.pages.end());
            for (const auto& [pgno, bytes] : pages.fixedPages())
                std::copy(
                    bytes.begin(), bytes.end(), first.begin() + static_cast<std::ptrdiff_t>(pages.offsetOf(pgno)));
            const uint32_t change = get32(first.data() + 24) + 1;
            put32(first.data() + 24, change);
            put32(first.data() + 28, pages.pageCount());
            put32(first.data() + 92, change);
            put32(first.data() + 96, static_cast<uint32_t>(sqlite3_libversion_number()));
            out.write(first.data(), first.size(), 0);
        }
    }
    const int err = out.close();
    if (err != 0)
        files::removePath(buildPath);
    return err;
}

} // namespace qiv::bulk
