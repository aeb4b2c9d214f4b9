#pragma once
// Movie clips made on the spot with the ffmpeg command, each frame carrying
// its own number in its pixels: sixteen large blocks across the top quarter
// of the picture, white for a set bit, black for a clear one, bit 0 at the
// top left, eight to a row. Blocks that large survive any compression, and
// any scaling of the picture, so a test can read which frame it is shown.
#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStringList>

#include <filesystem>
#include <string>
#include <vector>

namespace vidrex::testclips {

struct clip {
    std::string name;               // file name, extension included
    int width = 256;
    int height = 144;               // a multiple of 8
    std::string rate = "25";        // frames per second, as ffmpeg takes it ("30000/1001")
    int frames = 50;
    std::vector<std::string> codec; // ffmpeg's output options for the video
    std::string retime{};           // filters that give the frames other times, e.g. a change of rate
    bool sound = false;             // a 440 Hz tone beside the picture
    std::vector<std::string> soundcodec = {"-c:a", "pcm_s16le"};
};

inline QStringList qargs(const std::vector<std::string>& v)
{
    QStringList out;
    for (const auto& s : v)
        out << QString::fromStdString(s);
    return out;
}

// The filter graph of a clip's picture: the numbered blocks over a moving test picture.
inline std::string picturegraph(const clip& c)
{
    std::string w = std::to_string(c.width), band = std::to_string(c.height / 4),
                rest = std::to_string(c.height - c.height / 4);
    return "nullsrc=s=64x16:r=" + c.rate +
           ",format=gray,geq=lum='if(bitand(N\\,pow(2\\,floor(X/8)+8*floor(Y/8)))\\,235\\,16)',scale=" + w + ":" +
           band + ":flags=neighbor,format=yuv420p[p];testsrc2=s=" + w + "x" + rest + ":r=" + c.rate +
           ",format=yuv420p[t];[p][t]vstack" + (c.retime.empty() ? "" : "," + c.retime);
}

// The ffmpeg arguments that make the clip `out`.
inline QStringList makeargs(const clip& c, const std::filesystem::path& out)
{
    QStringList args{"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                     QString::fromStdString(picturegraph(c))};
    if (c.sound)
        args << "-f" << "lavfi" << "-i" << "sine=frequency=440:sample_rate=48000,aformat=channel_layouts=stereo";
    args << "-frames:v" << QString::number(c.frames) << qargs(c.codec);
    if (c.sound)
        args << qargs(c.soundcodec) << "-shortest";
    args << QString::fromStdString(out.string());
    return args;
}

// Runs ffmpeg to make `out`, through a file of its own beside it, so that a
// reader never sees half a clip even when several programs make it at once.
inline bool runffmpeg(QStringList args, const std::filesystem::path& out)
{
    std::filesystem::path partial = out;
    partial.replace_filename(".making-" + std::to_string(QCoreApplication::applicationPid()) + "-" +
                             out.filename().string());
    args.last() = QString::fromStdString(partial.string());
    if (QProcess::execute("ffmpeg", args) != 0)
        return false;
    std::error_code ec;
    std::filesystem::rename(partial, out, ec);
    return !ec;
}

// The clip in `folder`, made unless a clip of the same making is there; an
// empty path when ffmpeg failed. The file name carries a digest of how it is
// made, so a changed clip is never mistaken for an old one.
inline std::filesystem::path make(const std::filesystem::path& folder, const clip& c)
{
    QString recipe = makeargs(c, "").join(' ');
    std::string digest = std::to_string(qHash(recipe));
    std::filesystem::path out = folder / (digest + "-" + c.name);
    if (std::filesystem::exists(out))
        return out;
    return runffmpeg(makeargs(c, out), out) ? out : std::filesystem::path();
}

// A sound-only file of `seconds` of a tone, made as make() makes clips.
inline std::filesystem::path makesound(const std::filesystem::path& folder, const std::string& name, double seconds,
                                       const std::vector<std::string>& codec)
{
    QStringList args{"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                     "sine=frequency=440:sample_rate=48000,aformat=channel_layouts=stereo", "-t",
                     QString::number(seconds)};
    args << qargs(codec) << "";
    std::filesystem::path out = folder / (std::to_string(qHash(args.join(' '))) + "-" + name);
    if (std::filesystem::exists(out))
        return out;
    return runffmpeg(args, out) ? out : std::filesystem::path();
}

// The number a picture of a clip carries; `area` is where the picture lies
// in the image (all of it by default). -1 when the image is null.
inline int framenumber(const QImage& image, QRect area = {})
{
    if (image.isNull())
        return -1;
    if (area.isEmpty())
        area = image.rect();
    int n = 0;
    for (int bit = 0; bit < 16; ++bit) {
        int col = bit % 8, row = bit / 8;
        int x = area.left() + (2 * col + 1) * area.width() / 16;
        int y = area.top() + (2 * row + 1) * (area.height() / 4) / 4;
        if (qGray(image.pixel(x, y)) > 128)
            n |= 1 << bit;
    }
    return n;
}

}  // namespace vidrex::testclips
