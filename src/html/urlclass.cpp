#include "html/urlclass.h"


namespace {
// The last four characters, a..z upper-cased, packed into one number so
// each ending is a single comparison; shorter texts pad with zero bytes
// at the front, which no ending contains.
struct Ending
{
    quint32 last4 = 0;
    qsizetype size = 0;

    explicit Ending(QByteArrayView text)
        : size(text.size())
    {
        const qsizetype from = size < 4 ? 0 : size - 4;
        for (qsizetype i = from; i < size; ++i) {
            char c = text[i];
            if (c >= 'a' && c <= 'z')
                c = char(c - 32);
            last4 = (last4 << 8) | static_cast<unsigned char>(c);
        }
    }
    static constexpr quint32 pack(const char (&name)[5])
    {
        return quint32(quint8(name[0])) << 24 | quint32(quint8(name[1])) << 16 | quint32(quint8(name[2])) << 8
            | quint8(name[3]);
    }
    static constexpr quint32 pack(const char (&name)[4])
    {
        return quint32(quint8(name[0])) << 16 | quint32(quint8(name[1])) << 8 | quint8(name[2]);
    }
    bool is3(quint32 packed) const { return size >= 3 && (last4 & 0xFFFFFF) == packed; }
    bool is4(quint32 packed) const { return size >= 4 && last4 == packed; }
};
} // namespace

UrlClass ClassifyUrl(QByteArrayView url)
{
    if (url.contains('?'))
        return UrlPage;
    const Ending e(url);
    if (e.is3(Ending::pack("JPG")) || e.is4(Ending::pack("JPEG")))
        return UrlJpeg;
    if (e.is3(Ending::pack("GIF")))
        return UrlGif;
    if (e.is3(Ending::pack("PNG")))
        return UrlPng;
    if (e.is3(Ending::pack("HTM")) || e.is3(Ending::pack("TML")))
        return UrlPage;
    if (url.endsWith('/'))
        return UrlPage;
    if (e.is4(Ending::pack(".EXE")) || e.is4(Ending::pack(".MPG")) || e.is4(Ending::pack("MPEG")))
        return UrlRefused;
    return UrlPage;
}

bool IsJpegName(QByteArrayView name)
{
    return Ending(name).is3(Ending::pack("JPG"));
}
