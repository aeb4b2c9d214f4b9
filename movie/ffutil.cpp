#include "movie/ffutil.h"

#include <sys/resource.h>
#include <unistd.h>

#include <mutex>

namespace vidrex::ff {
namespace {

// A weight of about a third of a normal thread's: enough for the main
// thread to win a contended core, not so little that playback starves.
constexpr int backgroundnice = 5;

}  // namespace

format openfile(const std::string& path)
{
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });

    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0)
        return nullptr;
    format f(raw);
    if (avformat_find_stream_info(f.get(), nullptr) < 0)
        return nullptr;
    return f;
}

codec opendecoder(const AVStream* stream, int threads, bool framethreads)
{
    const AVCodec* dec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!dec)
        return nullptr;
    codec c(avcodec_alloc_context3(dec));
    if (!c || avcodec_parameters_to_context(c.get(), stream->codecpar) < 0)
        return nullptr;
    c->pkt_timebase = stream->time_base;
    c->thread_count = threads;
    c->thread_type = framethreads ? FF_THREAD_FRAME | FF_THREAD_SLICE : FF_THREAD_SLICE;
    if (avcodec_open2(c.get(), dec, nullptr) < 0)
        return nullptr;
    return c;
}

void asbackgroundthread()
{
    // Linux keeps a nice value per thread, and new threads inherit it.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), backgroundnice);
}

}  // namespace vidrex::ff
