#pragma once
// Little-endian integers and Microsoft Binary Format singles as they are laid
// out in the program's files. Every read goes through a bounds check, so a
// short buffer is reported instead of read past.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qiv {

inline void putLe16(unsigned char* p, int16_t v)
{
    const auto u = static_cast<uint16_t>(v);
    p[0] = static_cast<unsigned char>(u & 0xFF);
    p[1] = static_cast<unsigned char>(u >> 8);
}

inline int16_t getLe16(const unsigned char* p)
{
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

inline void putLe32(unsigned char* p, int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>((u >> (8 * i)) & 0xFF);
}

inline int32_t getLe32(const unsigned char* p)
{
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(p[i]) << (8 * i);
    return static_cast<int32_t>(u);
}

// Reads fixed-layout values out of a byte buffer. A read that would pass the
// end sets the failure flag and yields zeros; callers check ok() once at the
// end of a record instead of after every field.
class ByteReader
{
public:
    ByteReader(const unsigned char* data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    explicit ByteReader(std::string_view s)
        : m_data(reinterpret_cast<const unsigned char*>(s.data()))
        , m_size(s.size())
    {
    }

    void seek(size_t pos) { m_pos = pos; }
    size_t pos() const { return m_pos; }
    bool ok() const { return !m_short; }

    int16_t le16();
    int32_t le32();
    float mbf();
    // A whole number stored as MBF; anything that is not one reads as 0.
    int32_t whole();
    std::string bytes(size_t n);
    void skip(size_t n);

private:
    bool take(size_t n, const unsigned char*& p);

    const unsigned char* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_short = false;
};

// Appends fixed-layout values to a byte string.
class ByteWriter
{
public:
    void le16(int16_t v);
    void le32(int32_t v);
    void mbf(float v);
    void whole(int32_t v);
    void bytes(std::string_view s);
    // Exactly n bytes: s cut or padded with the fill byte.
    void fixed(std::string_view s, size_t n, char fill = ' ');
    void zeros(size_t n) { m_buf.append(n, '\0'); }
    const std::string& data() const { return m_buf; }
    size_t size() const { return m_buf.size(); }

private:
    std::string m_buf;
};

} // namespace qiv
