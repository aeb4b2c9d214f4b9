// What a movie sounds like: SDL's "disk" driver writes what a sound card
// would play to a file, in real time, silence included, so the file is a
// timeline of the sound. A binary of its own: SDL picks its driver once per
// process.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "tests/movie/moviesupport.h"

namespace vidrex {
namespace {

using namespace moviesupport;

// The device as the movie opens it: 32-bit float, two channels.
constexpr int samplerate = 48000;
constexpr size_t bytespersecond = samplerate * 2 * sizeof(float);
constexpr double tonehz = 440;
// Long enough to analyse, short enough that the tone's pitch is steady in it.
constexpr int blocksamples = samplerate / 50;

class soundfile {
public:
    explicit soundfile(std::filesystem::path path) : path_(std::move(path)) {}

    size_t bytes() const
    {
        std::error_code ec;
        auto n = std::filesystem::file_size(path_, ec);
        return ec ? 0 : size_t(n);
    }

    // Waits until the file holds `seconds` of sound from `from` (a size in
    // bytes) on; false when it never did.
    bool waitfor(size_t from, double seconds) const
    {
        const size_t until = from + size_t(seconds * bytespersecond);
        return moviesupport::waitfor([&] { return bytes() >= until; }, std::chrono::seconds(30));
    }

    // The left channel from `from` to `to` seconds after the byte `origin`.
    std::vector<float> left(size_t origin, double from, double to) const
    {
        std::ifstream in(path_, std::ios::binary);
        const size_t frame = 2 * sizeof(float);
        in.seekg(std::streamoff(origin + size_t(from * samplerate) * frame));
        std::vector<float> both(size_t((to - from) * samplerate) * 2);
        in.read(reinterpret_cast<char*>(both.data()), std::streamsize(both.size() * sizeof(float)));
        both.resize(size_t(in.gcount()) / sizeof(float));
        std::vector<float> out;
        for (size_t i = 0; i < both.size(); i += 2)
            out.push_back(both[i]);
        return out;
    }

private:
    std::filesystem::path path_;
};

// How many blocks of the samples carry the tone: loud, and nearly all of
// their power at its frequency.
int toneblocks(const std::vector<float>& samples)
{
    int found = 0;
    for (size_t start = 0; start + blocksamples <= samples.size(); start += blocksamples) {
        double s = 0, c = 0, power = 0;
        for (int i = 0; i < blocksamples; ++i) {
            double x = samples[start + size_t(i)];
            double phase = 2 * std::numbers::pi * tonehz * i / samplerate;
            s += x * std::sin(phase);
            c += x * std::cos(phase);
            power += x * x;
        }
        double rms = std::sqrt(power / blocksamples);
        double amplitude = 2 * std::sqrt(s * s + c * c) / blocksamples;
        found += rms > 0.01 && amplitude / (rms * std::numbers::sqrt2) > 0.8;
    }
    return found;
}

float loudest(const std::vector<float>& samples)
{
    float peak = 0;
    for (float x : samples)
        peak = std::max(peak, std::abs(x));
    return peak;
}

// The tone of the clip sounds while it plays at normal speed, and nothing
// sounds at any other rate, each time after the sound had a moment to
// follow the change.
TEST(Sound, TheClipsToneSoundsAtNormalSpeedAndSilenceAtOtherRates)
{
    const std::filesystem::path written = theclips().folder() / "sound.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", written.c_str(), 1);
    testclips::clip clip{"tone.mov", 256, 144, "25", 250, {"-c:v", "libx264", "-g", "25", "-pix_fmt", "yuv420p"}};
    clip.sound = true;
    auto m = openmovienow(theclips().path(clip)).opened;
    ASSERT_TRUE(m);
    soundfile sound(written);
    const int64_t second = m->timescale();

    const int32_t rates[] = {normalrate, 2 * normalrate, normalrate, -normalrate, normalrate / 2, 0, normalrate};
    for (int32_t rate : rates) {
        SCOPED_TRACE("rate " + std::to_string(rate));
        m->settime(3 * second);
        m->setrate(rate);
        const size_t from = sound.bytes();
        ASSERT_TRUE(sound.waitfor(from, 1.0)) << "the sound device wrote nothing";
        // Sound queued before the change may still come out at first.
        std::vector<float> settled = sound.left(from, 0.4, 1.0);
        if (rate == normalrate)
            EXPECT_GE(toneblocks(settled), 5) << "no tone";
        else
            EXPECT_LT(loudest(settled), 1e-4f) << "not silent";
    }
    m->stop();
}

}  // namespace
}  // namespace vidrex
