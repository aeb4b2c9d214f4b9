/*
 * Builds and reads the byte fields of deck-control messages: packed BCD timecodes, the trailing
 * checksum, hex dumps and numbers read from received byte arrays. The helpers mid and at answer an
 * empty text or a 0 byte past the end, so short input decodes as zeros.
 */
#include <cmath>

#include "common/dkutil.h"
#include "common/int32.h"
#include "common/leadingnumber.h"

namespace vidrex::dkutil {

namespace {

std::string_view mid(const std::string& s, size_t from, size_t count)
{
    return from >= s.size() ? std::string_view() : std::string_view(s).substr(from, count);
}

uint8_t bcdof(std::string_view digits)
{
    int32_t n = wholepart(leadingnumber(digits));
    // Tens go in the high nibble, units in the low: "47" reads 47 and gives 4 * 16 + 7 = 0x47.
    return static_cast<uint8_t>((n / 10) * 16 + n % 10);
}

uint8_t at(std::span<const uint8_t> a, int64_t i)
{
    return i >= 0 && static_cast<size_t>(i) < a.size() ? a[static_cast<size_t>(i)] : 0;
}

}  // namespace

std::string appendtcstr(std::string s, const std::string& tc)
{
    // Frames are the last two characters whatever the length; the other fields come from fixed
    // positions: "01:02:03:04" appends 0x04 0x03 0x02 0x01.
    std::string_view frames = tc.size() <= 2 ? std::string_view(tc) : std::string_view(tc).substr(tc.size() - 2);
    s += static_cast<char>(bcdof(frames));
    s += static_cast<char>(bcdof(mid(tc, 6, 2)));
    s += static_cast<char>(bcdof(mid(tc, 3, 2)));
    s += static_cast<char>(bcdof(mid(tc, 0, 2)));
    return s;
}

uint8_t bcdchr(const std::string& s)
{
    return bcdof(s);
}

std::string appendsum(std::string s)
{
    // CMD1's low nibble counts the data bytes, plus the two command bytes: CMD1 0x61 sums 1 + 2 =
    // 3 bytes. An empty message gets a 0 byte.
    size_t count = s.empty() ? 2 : static_cast<uint8_t>(s[0]) % 16 + 2;
    uint8_t sum = 0;
    for (size_t i = 0; i < count && i < s.size(); ++i)
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(s[i]));
    s += static_cast<char>(sum);
    return s;
}

std::string bcd2text(uint8_t b)
{
    return {static_cast<char>('0' + (b >> 4)), static_cast<char>('0' + (b & 15))};
}

std::string byte2hex(uint8_t b)
{
    static const char digits[] = "0123456789ABCDEF";
    return {digits[b >> 4], digits[b & 15]};
}

int32_t byte2int(uint8_t b)
{
    return (b & 15) + (b >> 4) * 10;
}

int32_t sony2frac(uint8_t n)
{
    // N = 64 gives 1000 (play speed) and N = 32 gives 100; truncation drops the fraction.
    return static_cast<int32_t>(std::trunc(1000.0 * std::pow(10.0, n / 32.0 - 2)));
}

std::string string2hex(const std::string& s)
{
    std::string hex;
    hex.reserve(s.size() * 3);
    for (char c : s)
        hex += byte2hex(static_cast<uint8_t>(c)) + " ";
    return hex;
}

std::string str2hex(const std::string& s)
{
    return string2hex(s);
}

std::string array2hex(std::span<const uint8_t> a, int32_t last)
{
    std::string hex;
    for (int64_t i = 0; i <= last && static_cast<size_t>(i) < a.size(); ++i)
        hex += byte2hex(a[static_cast<size_t>(i)]) + " ";
    return hex;
}

int32_t ba2int32(std::span<const uint8_t> a, int32_t start)
{
    uint32_t v = 0;
    // Built from the most significant byte down: bytes 01 00 00 00 give 1, and the top bit becomes
    // the sign.
    for (int k = 3; k >= 0; --k)
        v = (v << 8) | at(a, int64_t(start) + k);
    return static_cast<int32_t>(v);
}

uint32_t sonyarray2frmo(std::span<const uint8_t> a, int32_t start)
{
    const raterow r = currentrate();
    int32_t ff = byte2int(at(a, int64_t(start)) & 0x3F);
    int32_t ss = byte2int(at(a, int64_t(start) + 1) & 0x7F);
    int32_t mm = byte2int(at(a, int64_t(start) + 2) & 0x7F);
    int32_t hh = byte2int(at(a, int64_t(start) + 3) & 0x3F);
    int32_t frames = ff + ss * r.second + mm * r.minute + hh * r.hour;
    // The same preset shift as str2frmo; a negative movie frame comes out as a large unsigned
    // value.
    return static_cast<uint32_t>(wrapsub(wrapadd(frames, frmoffset), tczero));
}

std::string bool2str(bool b)
{
    return b ? "True" : "False";
}

}  // namespace vidrex::dkutil
