#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quarnel {

// Reads big-endian numbers and texts from received bytes. Bytes beyond the received length read as
// zero, the way a cleared receive buffer would show them, but are never touched.
class ByteReader final
{
public:
    ByteReader(const uint8_t* data, size_t length) : m_data(data), m_length(data != nullptr ? length : 0) {}

    size_t Length() const { return m_length; }

    uint8_t U8(size_t offset) const { return offset < m_length ? m_data[offset] : 0; }

    uint16_t U16(size_t offset) const { return static_cast<uint16_t>(U8(offset) << 8 | U8(offset + 1)); }

    uint32_t U32(size_t offset) const { return static_cast<uint32_t>(U16(offset)) << 16 | U16(offset + 2); }

    uint64_t U64(size_t offset) const { return static_cast<uint64_t>(U32(offset)) << 32 | U32(offset + 4); }

    // The received bytes of the field [offset, offset + width), up to its first zero byte.
    std::string ZeroEndedText(size_t offset, size_t width) const
    {
        std::string text;
        for (size_t i = 0; i < width && offset + i < m_length && m_data[offset + i] != 0; ++i) {
            text.push_back(static_cast<char>(m_data[offset + i]));
        }
        return text;
    }

private:
    const uint8_t* m_data;
    size_t m_length;
};

} // namespace quarnel
