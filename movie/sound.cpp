#include "movie/sound.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "movie/ffutil.h"
#include "movie/workerthreads.h"

namespace vidrex {
namespace {

using wall = moviecore::wall;

// Sound plays from 0.9 to 1.1 times normal speed, pitched like tape.
constexpr int32_t slowestaudible = normalrate * 9 / 10;
constexpr int32_t fastestaudible = normalrate * 11 / 10;
// Sound queued ahead of the device: enough to ride out a busy moment,
// little enough that a change of rate is heard at once.
constexpr double queueseconds = 0.12;
// How often the thread tops up the queue and checks the sound against the clock.
constexpr auto tick = std::chrono::milliseconds(10);
constexpr int devicerate = 48000;
constexpr int devicechannels = 2;
constexpr int devicebuffer = 1024;  // samples per device period

// SDL's audio is set up once per process; its open and close run under one lock.
std::mutex& sdllock()
{
    static std::mutex m;
    return m;
}

bool sdlaudioready()
{
    static bool ready = [] {
        std::lock_guard<std::mutex> hold(sdllock());
        bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        // After every movie's threads have ended.
        workerthreads::atexit([] { SDL_QuitSubSystem(SDL_INIT_AUDIO); SDL_Quit(); });
        return ok;
    }();
    return ready;
}

struct swrfreer {
    void operator()(SwrContext* s) const { swr_free(&s); }
};

class soundplayer {
public:
    explicit soundplayer(std::shared_ptr<moviecore> core) : core_(std::move(core)), m_(*core_->layout) {}

    ~soundplayer()
    {
        if (device_) {
            std::lock_guard<std::mutex> hold(sdllock());
            SDL_CloseAudioDevice(device_);
        }
        if (triedsdl_)
            SDL_TLSCleanup();  // SDL keeps per-thread data for threads it did not make
    }

    void run()
    {
        if (m_.audiostream < 0)
            return;
        // One frame of picture is how far the sound may wander before it is set right.
        tolerance_ = m_.frames.empty() ? m_.timescale / 25 : m_.frames.length(0);
        while (!core_->stopping) {
            movieclock::line line = core_->clock.read();
            auto now = wall::now();
            bool audible = audiblerate(line.rate) && core_->volume > 0 && line.at(now) < line.end;
            if (!audible) {
                silence();
                core_->soundwake.wait(std::nullopt);
                continue;
            }
            if (!ready())
                return;  // no sound device, or sound that cannot be decoded: play on silently
            if (!playing_ || line.generation != generation_ || line.rate != rate_)
                restart(line);
            else if (!ended_ && std::abs(playingtime() - double(line.at(now))) > double(tolerance_))
                restart(line);
            fill();
            core_->soundwake.wait(wall::now() + tick);
        }
    }

private:
    bool ready()
    {
        if (failed_)
            return false;
        if (!device_ && !opendevice())
            failed_ = true;
        else if (!file_ && !opendecoder())
            failed_ = true;
        return !failed_;
    }

    bool opendevice()
    {
        triedsdl_ = true;
        if (!sdlaudioready())
            return false;
        SDL_AudioSpec want{};
        want.freq = devicerate;
        want.format = AUDIO_F32SYS;
        want.channels = devicechannels;
        want.samples = devicebuffer;
        std::lock_guard<std::mutex> hold(sdllock());
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &spec_, 0);
        return device_ != 0;
    }

    bool opendecoder()
    {
        file_ = ff::openfile(m_.path, core_->stopping);
        if (!file_ || m_.audiostream >= static_cast<int>(file_->nb_streams))
            return false;
        for (unsigned i = 0; i < file_->nb_streams; ++i)
            if (static_cast<int>(i) != m_.audiostream)
                file_->streams[i]->discard = AVDISCARD_ALL;
        stream_ = file_->streams[m_.audiostream];
        codec_ = ff::opendecoder(stream_, 1);
        return codec_ != nullptr;
    }

    void silence()
    {
        if (device_ && playing_) {
            SDL_PauseAudioDevice(device_, 1);
            SDL_ClearQueuedAudio(device_);
        }
        playing_ = false;
    }

    // Movie time of a timestamp of the sound stream.
    double movietime(int64_t pts) const
    {
        double seconds = double(pts) * av_q2d(stream_->time_base) - double(m_.startpts) * av_q2d(m_.base);
        return seconds * m_.timescale;
    }

    double speed() const { return double(rate_) / normalrate; }

    // The movie time the device is sounding now, as far as can be told.
    double playingtime() const
    {
        double queued = double(SDL_GetQueuedAudioSize(device_)) / (sizeof(float) * spec_.channels) + spec_.samples;
        return cursor_ - queued / spec_.freq * speed() * m_.timescale;
    }

    void restart(const movieclock::line& line)
    {
        SDL_PauseAudioDevice(device_, 1);
        SDL_ClearQueuedAudio(device_);
        generation_ = line.generation;
        rate_ = line.rate;
        // Start where the clock will be once the device has sounded its first period.
        auto latency = std::chrono::microseconds(int64_t(1e6 * spec_.samples / spec_.freq));
        cursor_ = double(line.at(wall::now() + latency));
        int64_t pts = av_rescale_q(int64_t(cursor_), AVRational{1, m_.timescale}, stream_->time_base) +
                      av_rescale_q(m_.startpts, m_.base, stream_->time_base);
        av_seek_frame(file_.get(), m_.audiostream, pts, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(codec_.get());
        ended_ = false;
        drained_ = false;
        AVChannelLayout out{};
        av_channel_layout_default(&out, spec_.channels);
        SwrContext* s = nullptr;
        int inrate = std::max(1, int(std::lround(codec_->sample_rate * speed())));
        swr_alloc_set_opts2(&s, &out, AV_SAMPLE_FMT_FLT, spec_.freq, &codec_->ch_layout, codec_->sample_fmt, inrate,
                            0, nullptr);
        av_channel_layout_uninit(&out);
        resampler_.reset(s);
        if (!s || swr_init(s) < 0)
            resampler_.reset();
        playing_ = true;
        SDL_PauseAudioDevice(device_, 0);
    }

    bool decodeone(AVFrame* f)
    {
        for (;;) {
            int r = avcodec_receive_frame(codec_.get(), f);
            if (r == 0)
                return true;
            if (r != AVERROR(EAGAIN) || drained_)
                return false;
            ff::packet p = ff::makepacket();
            if (av_read_frame(file_.get(), p.get()) < 0) {
                avcodec_send_packet(codec_.get(), nullptr);
                drained_ = true;
            } else if (p->stream_index == m_.audiostream) {
                avcodec_send_packet(codec_.get(), p.get());
            }
        }
    }

    // Tops the device's queue up to `queueseconds`.
    void fill()
    {
        if (!resampler_)
            return;
        const size_t bytespersample = sizeof(float) * spec_.channels;
        const size_t enough = size_t(queueseconds * spec_.freq) * bytespersample;
        ff::frame f = ff::makeframe();
        while (!ended_ && SDL_GetQueuedAudioSize(device_) < enough) {
            if (!decodeone(f.get())) {
                ended_ = true;
                break;
            }
            double start = f->best_effort_timestamp != AV_NOPTS_VALUE ? movietime(f->best_effort_timestamp) : cursor_;
            double length = double(f->nb_samples) / codec_->sample_rate * m_.timescale;
            if (start + length <= cursor_) {
                av_frame_unref(f.get());
                continue;  // before the clock: left behind by the seek
            }
            // Output samples of this frame that lie before the cursor.
            double early = std::max(0.0, cursor_ - start) / m_.timescale * spec_.freq / speed();
            int room = swr_get_out_samples(resampler_.get(), f->nb_samples);
            out_.resize(size_t(std::max(room, 0)) * spec_.channels);
            uint8_t* outplanes[1] = {reinterpret_cast<uint8_t*>(out_.data())};
            int n = swr_convert(resampler_.get(), outplanes, room, const_cast<const uint8_t**>(f->extended_data),
                                f->nb_samples);
            av_frame_unref(f.get());
            if (n <= 0)
                continue;
            int skip = std::min(n, int(early));
            float gain = float(core_->volume.load()) / 256.0f;
            float* first = out_.data() + size_t(skip) * spec_.channels;
            size_t count = size_t(n - skip) * spec_.channels;
            for (size_t i = 0; i < count; ++i)
                first[i] *= gain;
            SDL_QueueAudio(device_, first, Uint32(count * sizeof(float)));
            cursor_ += double(n - skip) / spec_.freq * speed() * m_.timescale;
        }
    }

    std::shared_ptr<moviecore> core_;
    const movielayout& m_;
    int64_t tolerance_ = 0;
    bool failed_ = false;
    bool triedsdl_ = false;
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec spec_{};
    ff::format file_;
    AVStream* stream_ = nullptr;
    ff::codec codec_;
    std::unique_ptr<SwrContext, swrfreer> resampler_;
    std::vector<float> out_;
    bool playing_ = false;
    bool ended_ = false;    // the sound stream has no more to give until the next restart
    bool drained_ = false;  // the demuxer is at the end; the decoder is flushing
    uint64_t generation_ = 0;
    int32_t rate_ = 0;
    double cursor_ = 0;     // movie time of the next sample to be queued
};

}  // namespace

bool audiblerate(int32_t rate)
{
    return rate >= slowestaudible && rate <= fastestaudible;
}

void soundloop(std::shared_ptr<moviecore> core)
{
    soundplayer(std::move(core)).run();
}

}  // namespace vidrex
