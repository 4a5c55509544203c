/*
 * Implements the bounds-checked reader and the appending writer on top of the little-endian and
 * MBF helpers. Every ByteReader read goes through take, which on a short buffer sets the lasting
 * failure flag, moves the position to the end and makes the read yield zeros. ByteWriter encodes
 * each value into a small local buffer and appends it to its string.
 */
#include "Endian.h"

#include "Mbf.h"

namespace qiv {

bool ByteReader::take(size_t n, const unsigned char*& p)
{
    // Testing m_pos > m_size first keeps m_size - m_pos from wrapping after a seek past the end.
    // Comparing against the remainder avoids overflowing m_pos + n. Example: size 10, pos 8, n 4
    // fails because 4 > 2.
    if (m_pos > m_size || n > m_size - m_pos) {
        m_short = true;
        m_pos = m_size;
        return false;
    }
    p = m_data + m_pos;
    m_pos += n;
    return true;
}

int16_t ByteReader::le16()
{
    const unsigned char* p;
    return take(2, p) ? getLe16(p) : 0;
}

int32_t ByteReader::le32()
{
    const unsigned char* p;
    return take(4, p) ? getLe32(p) : 0;
}

float ByteReader::mbf()
{
    const unsigned char* p;
    return take(4, p) ? mbfToFloat(p) : 0.0f;
}

int32_t ByteReader::whole()
{
    const unsigned char* p;
    int32_t value = 0;
    if (take(4, p))
        mbfToWhole(p, value);
    return value;
}

std::string ByteReader::bytes(size_t n)
{
    const unsigned char* p;
    if (!take(n, p))
        return std::string(n, '\0');
    return std::string(reinterpret_cast<const char*>(p), n);
}

void ByteReader::skip(size_t n)
{
    const unsigned char* p;
    take(n, p);
}

void ByteWriter::le16(int16_t v)
{
    unsigned char b[2];
    putLe16(b, v);
    m_buf.append(reinterpret_cast<const char*>(b), 2);
}

void ByteWriter::le32(int32_t v)
{
    unsigned char b[4];
    putLe32(b, v);
    m_buf.append(reinterpret_cast<const char*>(b), 4);
}

void ByteWriter::mbf(float v)
{
    unsigned char b[4];
    floatToMbf(v, b);
    m_buf.append(reinterpret_cast<const char*>(b), 4);
}

void ByteWriter::whole(int32_t v)
{
    unsigned char b[4];
    wholeToMbf(v, b);
    m_buf.append(reinterpret_cast<const char*>(b), 4);
}

void ByteWriter::bytes(std::string_view s)
{
    m_buf.append(s);
}

void ByteWriter::fixed(std::string_view s, size_t n, char fill)
{
    // Example: "AB" with n 4 gives "AB" plus two fill bytes; "ABCDE" with n 4 gives "ABCD".
    if (s.size() >= n) {
        m_buf.append(s.substr(0, n));
    } else {
        m_buf.append(s);
        m_buf.append(n - s.size(), fill);
    }
}

} // namespace qiv
