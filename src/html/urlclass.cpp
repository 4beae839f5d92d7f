#include "html/urlclass.h"

#include <cstddef>

namespace {
constexpr char upperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 32) : c;
}

// An ending of at most four characters, a..z upper-cased, packed into one
// number so that testing it is a single comparison.
struct PackedEnding
{
    quint32 packed = 0;
    quint32 mask = 0;
    qsizetype size = 0;
    UrlClass urlClass = UrlPage;

    constexpr PackedEnding() = default;
    constexpr PackedEnding(std::string_view text, UrlClass cls = UrlPage)
        : size(qsizetype(text.size()))
        , urlClass(cls)
    {
        for (char c : text)
            packed = (packed << 8) | quint8(upperAscii(c));
        mask = text.size() >= 4 ? ~quint32(0) : (quint32(1) << (8 * text.size())) - 1;
    }
};

// The last four characters of a text, packed the same way; shorter texts
// pad with zero bytes at the front, which no ending contains.
struct Ending
{
    quint32 last4 = 0;
    qsizetype size = 0;

    explicit Ending(QByteArrayView text)
        : size(text.size())
    {
        const qsizetype from = size < 4 ? 0 : size - 4;
        for (qsizetype i = from; i < size; ++i)
            last4 = (last4 << 8) | quint8(upperAscii(text[i]));
    }
    bool is(const PackedEnding &ending) const { return size >= ending.size && (last4 & ending.mask) == ending.packed; }
};

constexpr std::size_t pictureEndingCount()
{
    std::size_t n = 0;
    for (const PictureType &type : kPictureTypes) {
        for (std::string_view ending : type.endings)
            n += ending.empty() ? 0 : 1;
    }
    return n;
}

// Every picture ending of the type table, packed once at compile time: this
// runs for every address of every page.
constexpr auto kPictureEndings = [] {
    std::array<PackedEnding, pictureEndingCount()> out{};
    std::size_t n = 0;
    for (const PictureType &type : kPictureTypes) {
        for (std::string_view ending : type.endings) {
            if (!ending.empty())
                out[n++] = PackedEnding(ending, type.urlClass);
        }
    }
    return out;
}();

constexpr bool endingsFit()
{
    for (const PictureType &type : kPictureTypes) {
        for (std::string_view ending : type.endings) {
            if (ending.size() > 4)
                return false;
        }
        if (type.endings[0].empty())
            return false;
    }
    return true;
}
static_assert(endingsFit(), "a picture type needs a first ending, and an ending at most four characters");

constexpr PackedEnding kHtm("HTM");
constexpr PackedEnding kTml("TML");
constexpr PackedEnding kExe(".EXE");
constexpr PackedEnding kMpg(".MPG");
constexpr PackedEnding kMpeg("MPEG");
constexpr PackedEnding kJpg("JPG");
} // namespace

UrlClass classifyUrl(QByteArrayView url)
{
    if (url.contains('?'))
        return UrlPage;
    const Ending e(url);
    for (const PackedEnding &picture : kPictureEndings) {
        if (e.is(picture))
            return picture.urlClass;
    }
    if (e.is(kHtm) || e.is(kTml))
        return UrlPage;
    if (url.endsWith('/'))
        return UrlPage;
    if (e.is(kExe) || e.is(kMpg) || e.is(kMpeg))
        return UrlRefused;
    return UrlPage;
}

bool isJpegName(QByteArrayView name)
{
    return Ending(name).is(kJpg);
}
