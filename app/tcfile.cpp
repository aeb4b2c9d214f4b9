#include "app/tcfile.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "common/dkutil.h"
#include "common/leadingnumber.h"
#include "platform/messages.h"
#include "platform/textfiles.h"

namespace vidrex::tcfile {

namespace {

// How many characters of a name the path rule may cut.
constexpr size_t longestcut = 4;

// How much of a file the reader takes: its two pair lines and a line per
// cue slot, each at its longest. A value past the Int32 range reads as the
// range's end, so no value needs more than "-2147483648"; with the TAB of a
// pair and a CRLF ending every line this is every byte the reader can use,
// and whatever lies at the cue path costs no more than that to read.
constexpr size_t longestvalue = 11;
constexpr size_t lineend = 2;
constexpr size_t longestpairline = longestvalue + 1 + longestvalue + lineend;
constexpr size_t longestcueline = longestvalue + lineend;
constexpr size_t mostbytes = 2 * longestpairline + static_cast<size_t>(cueslots) * longestcueline;

// Byte offsets where the characters of a UTF-8 text begin. A continuation
// byte without a lead byte counts with the character before it.
std::vector<size_t> characterstarts(const std::string& text)
{
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    return starts;
}

std::string cuename(const std::string& name)
{
    const std::vector<size_t> starts = characterstarts(name);
    const size_t n = starts.size();
    auto isdot = [&](size_t fromend) { return n >= fromend && name[starts[n - fromend]] == '.'; };
    size_t keep;
    if (isdot(2))
        keep = n - 2;
    else if (isdot(3))
        keep = n - 3;
    else if (n >= longestcut)
        keep = n - longestcut;
    else
        return name + ".tc";  // the cut would reach out of the name
    return name.substr(0, keep < n ? starts[keep] : name.size()) + ".tc";
}

int32_t field(const std::string& text)
{
    return wholepart(leadingnumber(text));
}

// The text of a line, or empty text when the file lacks it.
std::string lineat(const std::vector<std::string>& lines, size_t i)
{
    return i < lines.size() ? lines[i] : std::string{};
}

// A line split at its first TAB, as dkutil::splittab splits it.
std::pair<int32_t, int32_t> pairof(std::string line)
{
    const std::string first = dkutil::splittab(line);
    return {field(first), field(line)};
}

// --- the writing, on a worker ---------------------------------------------

// The main thread's: the cue file whose failure the operator was told of
// since the last read.
std::filesystem::path toldfailure;

void tellfailure(const std::filesystem::path& cuefile)
{
    if (cuefile == toldfailure)
        return;
    toldfailure = cuefile;
    showmessage(notsavedtext);
}

// `write` (writelines when empty), run on the saver's worker, with a failure
// told on the main thread.
filesaver::writer tellingfailure(filesaver::writer write)
{
    return [write = std::move(write)](const std::filesystem::path& file, const std::vector<std::string>& lines) {
        const bool ok = write ? write(file, lines) : writelines(file, lines);
        if (!ok) {
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(app, [file] { tellfailure(file); }, Qt::QueuedConnection);
        }
        return ok;
    };
}

// Cue marks come seconds apart: nothing to gather, write at once.
filesaver& saver()
{
    static filesaver s{std::chrono::milliseconds(0), tellingfailure(nullptr)};
    return s;
}

}  // namespace

std::filesystem::path cuepath(const std::filesystem::path& movie)
{
    return movie.parent_path() / cuename(movie.filename().string());
}

std::vector<std::string> format(const setup& s, std::span<const dkpic> cues)
{
    std::vector<std::string> lines;
    lines.reserve(2 + cues.size());
    lines.push_back(std::to_string(s.tczero) + "\t" + std::to_string(s.frmoffset));
    lines.push_back(std::to_string(s.inpoint) + "\t" + std::to_string(s.outpoint));
    for (const dkpic& cue : cues)
        lines.push_back(std::to_string(cue.frms));
    return lines;
}

setup parse(const std::vector<std::string>& lines, std::span<dkpic> cues)
{
    setup s;
    std::tie(s.tczero, s.frmoffset) = pairof(lineat(lines, 0));
    std::tie(s.inpoint, s.outpoint) = pairof(lineat(lines, 1));
    for (size_t i = 0; i < cues.size(); ++i)
        cues[i].frms = i + 2 < lines.size() ? field(lines[i + 2]) : -1;
    return s;
}

void write(const std::filesystem::path& movie, const setup& s, std::span<const dkpic> cues)
{
    const std::filesystem::path file = cuepath(movie);
    if (file == movie) {
        tellfailure(file);
        return;
    }
    saver().save(file, format(s, cues));
}

std::optional<setup> read(const std::filesystem::path& movie, std::span<dkpic> cues)
{
    toldfailure.clear();
    for (dkpic& cue : cues)
        cue = dkpic{};
    const std::filesystem::path file = cuepath(movie);
    if (file == movie)
        return std::nullopt;
    saver().wait();
    const auto lines = readlines(file, mostbytes);
    if (!lines)
        return std::nullopt;
    return parse(*lines, cues);
}

bool waitwritten()
{
    return saver().wait();
}

void setwriter(filesaver::writer write)
{
    saver().setwriter(tellingfailure(std::move(write)));
}

}  // namespace vidrex::tcfile
