#include "movie/ffutil.h"

#include <sys/stat.h>

#include <mutex>

namespace vidrex::ff {
namespace {

// The flag a reading stops at. FFmpeg copies the interrupt callback into
// the file's protocol layer when it opens it, so a reading handed to
// another owner keeps this holder and only the flag inside it changes.
struct readingstop {
    std::atomic<const std::atomic<bool>*> flag;
};

int interrupted(void* holder)
{
    const std::atomic<bool>* flag = static_cast<readingstop*>(holder)->flag.load(std::memory_order_acquire);
    return flag->load(std::memory_order_relaxed) ? 1 : 0;
}

}  // namespace

const std::atomic<bool> nostop{false};

format openfile(const std::string& path, const std::atomic<bool>& stop)
{
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });

    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw)
        return nullptr;
    auto holder = std::make_unique<readingstop>();
    holder->flag = &stop;
    raw->interrupt_callback.callback = interrupted;
    raw->interrupt_callback.opaque = holder.get();
    // The file protocol by name, so that a colon in the path never reads as another protocol.
    if (avformat_open_input(&raw, ("file:" + path).c_str(), nullptr, nullptr) < 0)
        return nullptr;  // raw is freed
    raw->opaque = holder.release();  // freed with the reading
    format f(raw);
    if (avformat_find_stream_info(f.get(), nullptr) < 0)
        return nullptr;
    return f;
}

void stopat(AVFormatContext* file, const std::atomic<bool>& stop)
{
    static_cast<readingstop*>(file->opaque)->flag.store(&stop, std::memory_order_release);
}

void formatcloser::operator()(AVFormatContext* f) const
{
    auto* holder = static_cast<readingstop*>(f->opaque);
    avformat_close_input(&f);
    delete holder;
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

}  // namespace vidrex::ff
