#pragma once
// dkutil: the shared utilities of the whole program. Timecode text and frame
// conversions at 25, 30 and 24 frames per second, the byte and hex routines
// of the deck-control protocols, the captions of the command codes, the
// frame list of cue frames, and small routines.
//
// A module of free functions and shared variables, used as dkutil::frms2str.
// Protocol messages are byte strings: each char of a std::string holds one
// byte, 0 to 255.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vidrex::dkutil {

// --- module state ---------------------------------------------------------

// Timecode rate: 0 = 25, 1 = 30 (non-drop), 2 = 24 frames per second; set
// when a movie opens.
inline int32_t tcstd = 0;
// The timecode preset: movie frame `frmoffset` (local zero) shows the
// timecode frames `tczero`. movie frames = timecode frames + frmoffset - tczero.
inline int32_t tczero = 0;
inline int32_t frmoffset = 0;
// The feet display; nothing switches it on.
inline bool showfeet = false;

// --- timecode text and frame conversions ----------------------------------

struct raterow {
    int32_t second, minute, hour, day;
};
// The frame counts of the current rate (`tcstd`).
raterow currentrate();

// "HH:MM:SS:FF" of a timecode frame count at the current rate. A negative
// count has one day added, once; a count of a day or more wraps.
std::string frms2str(double x);
// Decimal text of n, with a "0" in front when that text is one character.
std::string i2s(int32_t n);
// Timecode frames of a text, without validation: hours from characters 1-2,
// minutes 4-5, seconds 7-8, frames the last two; each field reads as the
// number it begins with, 0 when none.
int32_t str2frms(const std::string& s);
std::string inctcstr(const std::string& s);
std::string dectcstr(const std::string& s);
// Movie frames and timecode text through the preset.
std::string frmo2str(int32_t f);
int32_t str2frmo(const std::string& s);
// The feet text of a movie frame: empty while the feet display is off.
std::string frmo2feet(int32_t f);

// --- protocol bytes and hex text ------------------------------------------

// s followed by the four packed BCD bytes of a timecode text: frames,
// seconds, minutes, hours.
std::string appendtcstr(std::string s, const std::string& tc);
// The packed BCD byte of the number a text begins with (0 to 99 in use).
uint8_t bcdchr(const std::string& s);
// s followed by its Sony checksum: the 8-bit sum of CMD1, CMD2 and the data
// bytes that CMD1's low four bits announce.
std::string appendsum(std::string s);
// Two characters, one per nibble, from "0" upward ("3:" for 0x3A).
std::string bcd2text(uint8_t b);
// Two upper-case hexadecimal digits.
std::string byte2hex(uint8_t b);
// A packed BCD byte as a number; nibbles above 9 count with their value.
int32_t byte2int(uint8_t b);
// Sony speed data to thousandths of play speed: 1000 * 10^(N/32 - 2).
int32_t sony2frac(uint8_t n);
// Hex text: every byte as two digits and a blank, the last one included.
std::string string2hex(const std::string& s);
std::string str2hex(const std::string& s);
// Hex text of entries 0 to `last`.
std::string array2hex(std::span<const uint8_t> a, int32_t last);
// The signed 32-bit number of four bytes at `start`, least significant first.
int32_t ba2int32(std::span<const uint8_t> a, int32_t start);
// The movie frame of the four timecode bytes at `start` (FF SS MM HH, flag
// bits ignored) at the current rate and preset, as an unsigned value.
uint32_t sonyarray2frmo(std::span<const uint8_t> a, int32_t start);
std::string bool2str(bool b);

// --- command-code captions --------------------------------------------------

// The caption of a key that stands for a command code (common/commandcodes.h);
// "???" for codes without one.
std::string cmd2caption(int32_t code);

// --- frame list and small routines -----------------------------------------

constexpr int tolistsize = 1025;
// Ascending cue frames, -1 = free entry. All 0 until the first toclear.
inline std::array<int32_t, tolistsize> tolist{};

void toinsert(int32_t v);
void todelete(int32_t v);
void toclear();

// The text before the first TAB; `line` keeps the text after it. Without a
// TAB the answer is empty and `line` is unchanged.
std::string splittab(std::string& line);

// The machine's serial device at place n of its list. Without one, the
// message "serial port not found" and no device.
std::optional<std::string> getserialportn(int32_t n);

}  // namespace vidrex::dkutil
