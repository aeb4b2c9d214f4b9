#include <cmath>

#include "common/dkutil.h"
#include "common/int32.h"
#include "common/leadingnumber.h"

namespace vidrex::dkutil {

raterow currentrate()
{
    switch (tcstd) {
    case 1:
        return {30, 1800, 108000, 2592000};
    case 2:
        return {24, 1440, 86400, 2073600};
    default:
        return {25, 1500, 90000, 2160000};
    }
}

namespace {

std::string twodigits(int64_t n)
{
    std::string s = std::to_string(n);
    return s.size() == 1 ? "0" + s : s;
}

}  // namespace

std::string i2s(int32_t n)
{
    return twodigits(n);
}

std::string frms2str(double x)
{
    const raterow r = currentrate();
    if (std::isnan(x))
        x = 0;
    // Kept far inside 64 bits so the conversions below are defined.
    x = std::fmax(std::fmin(x, 1e15), -1e15);
    if (x < 0)
        x += r.day;
    else
        x = std::fmod(std::trunc(x), r.day);
    int64_t n = static_cast<int64_t>(std::trunc(x));
    // Below minus one day the count stays negative and so do its fields.
    int64_t hours = n / r.hour;
    int64_t rest = n % r.hour;
    int64_t minutes = rest / r.minute;
    rest %= r.minute;
    int64_t seconds = rest / r.second;
    int64_t frames = rest % r.second;
    return twodigits(hours) + ":" + twodigits(minutes) + ":" + twodigits(seconds) + ":" + twodigits(frames);
}

namespace {

// Two characters from a 0-based position; shorter or empty near the end.
std::string_view field(const std::string& s, size_t from)
{
    if (from >= s.size())
        return {};
    return std::string_view(s).substr(from, 2);
}

std::string_view lasttwo(const std::string& s)
{
    return s.size() <= 2 ? std::string_view(s) : std::string_view(s).substr(s.size() - 2);
}

}  // namespace

int32_t str2frms(const std::string& s)
{
    const raterow r = currentrate();
    double sum = leadingnumber(field(s, 0)) * r.hour + leadingnumber(field(s, 3)) * r.minute +
                 leadingnumber(field(s, 6)) * r.second + leadingnumber(lasttwo(s));
    return wholepart(sum);
}

std::string inctcstr(const std::string& s)
{
    return frms2str(static_cast<double>(str2frms(s)) + 1);
}

std::string dectcstr(const std::string& s)
{
    return frms2str(static_cast<double>(str2frms(s)) - 1);
}

std::string frmo2str(int32_t f)
{
    return frms2str(wrapsub(wrapadd(f, tczero), frmoffset));
}

int32_t str2frmo(const std::string& s)
{
    return wrapsub(wrapadd(str2frms(s), frmoffset), tczero);
}

std::string frmo2feet(int32_t)
{
    // The feet display is never switched on.
    return {};
}

}  // namespace vidrex::dkutil
