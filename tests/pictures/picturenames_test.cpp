/*
 * Table-driven tests for the free helpers that name saved pictures and check downloads, from
 * cleaning, fitting, stamping and numbering file names to reading response headers, telling a
 * picture type by its first bytes, and keeping paths under the pictures root. Each test runs a
 * local array of input and expected pairs through one function and streams the input when a check
 * fails. No test shares state with another.
 */
#include "net/responseheaders.h"

#include <QTimeZone>
#include "pictures/picturechecks.h"
#include "pictures/picturenames.h"
#include "pictures/picturesroot.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

// Each control character or reserved character becomes exactly one dash, so the length is kept,
// but direction-changing characters are dropped outright. Only a leading run of dots is replaced,
// so "a.b." and the later ".." in the percent case survive.
TEST(SanitizeFileName, replacesControlsAndTheNineCharactersPerCharacter)
{
    struct Case
    {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {QStringLiteral("show.php?id=3"), QStringLiteral("show.php-id=3")},
        {QStringLiteral("a\"b*c/d:e<f>g?h\\i|j"), QStringLiteral("a-b-c-d-e-f-g-h-i-j")},
        {QStringLiteral("tab\there\x01\x1f\x7f"), QStringLiteral("tab-here---")},
        // C1 controls go, printable Latin-1 and multi-byte text stay whole.
        {QString::fromUtf8("caf\xc3\xa9 \xc2\x85x\xc2\x9fy\xc2\xa0z"), QString::fromUtf8("caf\xc3\xa9 -x-y\xc2\xa0z")},
        {QString::fromUtf8("\xe7\x8c\xab\xf0\x9f\x90\x88.jpg"), QString::fromUtf8("\xe7\x8c\xab\xf0\x9f\x90\x88.jpg")},
        // No percent-decoding here; leading dots never make a hidden name.
        {QStringLiteral("..%2f..%2fetc"), QStringLiteral("--%2f..%2fetc")},
        {QStringLiteral(".bashrc"), QStringLiteral("-bashrc")},
        {QStringLiteral("..."), QStringLiteral("---")},
        {QStringLiteral("a.b."), QStringLiteral("a.b.")},
        // Characters that turn text around are removed: "gpj.exe" shown as "exe.jpg".
        {QString::fromUtf8("x\xe2\x80\xae"
                           "gpj.exe"),
         QStringLiteral("xgpj.exe")},
        {QString::fromUtf8("\xe2\x81\xa6"
                           "a\xe2\x80\x8f"
                           "b\xd8\x9c"
                           ".png"),
         QStringLiteral("ab.png")},
        {QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sanitizeFileName(c.in), c.out) << c.in.toStdString();
}

// A picture extension found before the '?' moves to the end: "query.jpg?a=1,2&b='x'" becomes the
// stem, a dash for the '?', the query, then ".jpg", with the extension's case kept. "p.webp?"
// still gets the dash even though its query is empty.
TEST(WebPictureName, keepsThePictureExtensionLastAndDropsOuterBlanks)
{
    struct Case
    {
        QString in;
        QString out;
    };
    // In "  cat.gif?s=2 " the blanks are trimmed after rearranging, so the trailing space that
    // ended the query lands before ".gif" and stays. An input of only blanks gives an empty name.
    const Case cases[] = {
        {QStringLiteral("query.jpg?a=1,2&b='x'"), QStringLiteral("query-a=1,2&b='x'.jpg")},
        {QStringLiteral("photo.JPEG?w=800"), QStringLiteral("photo-w=800.JPEG")},
        {QStringLiteral("p.webp?"), QStringLiteral("p-.webp")},
        {QStringLiteral("a/b.png?x=1"), QStringLiteral("a-b-x=1.png")},
        // Not a picture's extension: the query stays where it is.
        {QStringLiteral("show.php?id=3"), QStringLiteral("show.php-id=3")},
        {QStringLiteral("?a.jpg"), QStringLiteral("-a.jpg")},
        {QStringLiteral(" my cat.jpg "), QStringLiteral("my cat.jpg")},
        {QStringLiteral("  cat.gif?s=2 "), QStringLiteral("cat-s=2 .gif")},
        {QStringLiteral("   "), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(webPictureName(c.in), c.out) << c.in.toStdString();
}

// The long name is 100 one-byte letters, 240 bytes of four-byte characters and the 5-byte ".jpeg",
// 345 bytes in all. Keeping the extension leaves 250 bytes: 100 for the letters and 37 whole
// characters (148 bytes), 253 in total. The 252 lower bound allows up to three bytes lost to
// cutting on a character boundary.
TEST(FitFileName, cutsTo255BytesOnACharacterBoundaryKeepingTheExtension)
{
    const QString cat = QString::fromUtf8("\xf0\x9f\x90\x88"); // four bytes, two UTF-16 units
    const QString longName = QString(100, u'a') + cat.repeated(60) + QStringLiteral(".jpeg");
    const QString fitted = fitFileName(longName);
    EXPECT_LE(fitted.toUtf8().size(), 255);
    EXPECT_GE(fitted.toUtf8().size(), 252);
    EXPECT_TRUE(fitted.endsWith(QStringLiteral(".jpeg")));
    EXPECT_FALSE(fitted.toUtf8().contains("\xef\xbf\xbd")); // no cut character
    EXPECT_EQ(fitFileName(QStringLiteral("short.png")), QStringLiteral("short.png"));
    const QString noExtension = QString(300, u'b');
    EXPECT_EQ(fitFileName(noExtension), QString(255, u'b'));
}

// The stamp is the locale's short date, an underscore, then a 12-hour time with its colons turned
// into dashes, and a further underscore joins it to the name.
TEST(StampedName, putsDateAndTimeBeforeTheLastFourOrFiveCharacters)
{
    const QDateTime when(QDate(2005, 12, 10), QTime(14, 5, 9));
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QString date = us.toString(when.date(), QLocale::ShortFormat);
    const QString time = us.toString(when.time(), QStringLiteral("h:mm:ss AP")).replace(u':', u'-');
    const QString stamp = date + u'_' + time;

    struct Case
    {
        QString in;
        QString out;
    };
    // Names ending in a dot and four letters, in either case, split before those five characters,
    // and every other name here splits before its last four. So "show.php?id=3" is cut inside its
    // query, and the three-character "a.b" gets the stamp at the very start.
    const Case cases[] = {
        {QStringLiteral("photo.jpg"), QStringLiteral("photo_") + stamp + QStringLiteral(".jpg")},
        {QStringLiteral("photo.jpeg"), QStringLiteral("photo_") + stamp + QStringLiteral(".jpeg")},
        {QStringLiteral("PHOTO.JPEG"), QStringLiteral("PHOTO_") + stamp + QStringLiteral(".JPEG")},
        {QStringLiteral("photo.webp"), QStringLiteral("photo_") + stamp + QStringLiteral(".webp")},
        {QStringLiteral("PHOTO.AVIF"), QStringLiteral("PHOTO_") + stamp + QStringLiteral(".AVIF")},
        {QStringLiteral("show.php?id=3"), QStringLiteral("show.php?_") + stamp + QStringLiteral("id=3")},
        {QStringLiteral("a.b"), QStringLiteral("_") + stamp + QStringLiteral("a.b")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(stampedName(c.in, when, us), c.out) << c.in.toStdString();

    // stampedName leaves the locale date exactly as formatted; only sanitizeFileName turns its
    // separators into dashes, giving the name below.
    const QString cleaned = sanitizeFileName(stampedName(QStringLiteral("photo.jpg"), when, us));
    EXPECT_EQ(cleaned, QStringLiteral("photo_12-10-05_2-05-09 PM.jpg"));
}

// With the C locale the time is 24-hour "14-05-09", and nothing about the zone of this local-time
// value comes between it and ".png".
TEST(StampedName, leavesTheTimeZoneOut)
{
    const QDateTime when(QDate(2005, 12, 10), QTime(14, 5, 9));
    const QString name = stampedName(QStringLiteral("x.png"), when, QLocale::c());
    EXPECT_TRUE(name.startsWith(u"x_")) << name.toStdString();
    EXPECT_TRUE(name.endsWith(QStringLiteral("_14-05-09.png"))) << name.toStdString();
}

// The number goes before the last dot only when that dot has text on both sides. A dot that starts
// or ends the name counts as no extension, so "(n)" is appended.
TEST(NumberedName, putsTheNumberBeforeTheExtension)
{
    EXPECT_EQ(numberedName(QStringLiteral("a.jpg"), 2), QStringLiteral("a(2).jpg"));
    EXPECT_EQ(numberedName(QStringLiteral("a.b.gif"), 3), QStringLiteral("a.b(3).gif"));
    EXPECT_EQ(numberedName(QStringLiteral("noext"), 2), QStringLiteral("noext(2)"));
    EXPECT_EQ(numberedName(QStringLiteral(".hidden"), 2), QStringLiteral(".hidden(2)"));
    EXPECT_EQ(numberedName(QStringLiteral("dot."), 2), QStringLiteral("dot.(2)"));
}

// The name matches in any case and with blanks before the colon, and the first matching header
// wins. Digits are read up to the first non-digit, a missing or empty value gives 0, and a value
// too large for qint64 saturates at its maximum.
TEST(ContentLengthOf, readsTheDigitsAfterTheFirstHeaderOfThatName)
{
    struct Case
    {
        QByteArray header;
        qint64 length;
    };
    const Case cases[] = {
        {"HTTP/1.0 200 OK\r\nContent-Length: 1234\r\n\r\n", 1234},
        {"HTTP/1.0 200 OK\r\ncontent-length:77\r\nContent-Length: 5\r\n", 77},
        {"HTTP/1.0 200 OK\r\nCONTENT-LENGTH :   42x\r\n", 42},
        {"HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\n", 0},
        {"Content-Length: \r\n", 0},
        {"Content-Length: 99999999999999999999999\r\n", std::numeric_limits<qint64>::max()},
        {"", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(contentLengthOf(c.header), c.length) << c.header.toStdString();
}

// now is a fixed UTC instant, so the full, dashed two-digit-year and year-last dates, 30, 60 and 5
// seconds after it, give 30000, 60000 and 5000 ms. A date already past gives 0 rather than a
// negative wait. A negative or non-numeric value, or no such header, gives no value.
TEST(RetryAfterMs, readsSecondsAndTheThreeDateFormsOfHttp)
{
    const QDateTime now = QDateTime(QDate(2026, 12, 13), QTime(8, 0, 0), QTimeZone::utc());
    struct Case
    {
        QByteArray line;
        std::optional<qint64> ms;
    };
    const Case cases[] = {
        {"Retry-After: 120", 120000},
        {"retry-after:0", 0},
        {"Retry-After: Sun, 13 Dec 2026 08:00:30 GMT", 30000},
        {"Retry-After: Sunday, 13-Dec-26 08:01:00 GMT", 60000},
        {"Retry-After: Sun Dec 13 08:00:05 2026", 5000},
        {"Retry-After: Thu, 01 Jan 1970 00:00:00 GMT", 0}, // already past
        {"Retry-After: -5", std::nullopt},
        {"Retry-After: soon", std::nullopt},
        {"Content-Type: image/jpeg", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(retryAfterMs({"HTTP/1.1 503 Service Unavailable", c.line}, now), c.ms) << c.line.toStdString();
}

// Each type needs its whole signature. A PNG prefix cut to six bytes, an unknown GIF version, or a
// RIFF file whose form is not WEBP falls back to UrlPage, which is also the answer for empty
// input.
TEST(PictureClassOfBytes, readsTheSignatureOfEachTypeAndNothingElse)
{
    struct Case
    {
        QByteArray bytes;
        UrlClass type;
    };
    // In the ftyp cases the first four bytes are the big-endian box size, 28 or 20. "avif" counts
    // as the major brand or as any compatible brand inside the box, even when the box runs past
    // the bytes given. In the 20-byte box it lies just beyond the end and is ignored.
    const Case cases[] = {
        {QByteArray("\xff\xd8\xff\xe0", 4), UrlJpeg},
        {QByteArray("\x89PNG\r\n\x1a\n", 8), UrlPng},
        {"GIF87a", UrlGif},
        {"GIF89a;", UrlGif},
        {QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16), UrlWebp},
        {QByteArray("\0\0\0\x1c"
                    "ftypavif\0\0\0\0mif1",
                    20),
         UrlAvif},
        // AVIF as a compatible brand of another major one.
        {QByteArray("\0\0\0\x1c"
                    "ftypmif1\0\0\0\0miafavif",
                    24),
         UrlAvif},
        {QByteArray("\0\0\0\x14"
                    "ftypmp42\0\0\0\0isomavif",
                    24),
         UrlPage}, // past its box
        {QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16), UrlPage},
        {QByteArray("\x89PNG\r\n", 6), UrlPage},
        {"GIF88a", UrlPage},
        {"<html>", UrlPage},
        {{}, UrlPage},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pictureClassOfBytes(c.bytes), c.type) << c.bytes.toHex().constData();
}

// The first three members are the curl result, HTTP status and declared length. A declared length
// of 0 or -1 sets no limit, and an equal length passes. 501 over a 500-byte body fails unless the
// fourth member also holds 501. Statuses 200 and 206 pass, 0, 302 and 404 fail, and so does any
// nonzero curl result.
TEST(TransferComplete, failsOnErrorsStatusAndShortBodies)
{
    struct Case
    {
        TransferOutcome t;
        qint64 body;
        bool complete;
    };
    const Case cases[] = {
        {{0, 200, 0, -1, {}}, 500, true},   {{0, 200, -1, -1, {}}, 500, true},   {{0, 200, 500, -1, {}}, 500, true},
        {{0, 206, 0, -1, {}}, 500, true},   {{0, 200, 501, -1, {}}, 500, false}, {{0, 200, 501, 501, {}}, 500, true},
        {{18, 200, 0, -1, {}}, 500, false}, {{0, 404, 0, -1, {}}, 500, false},   {{0, 0, 0, -1, {}}, 500, false},
        {{0, 302, 0, -1, {}}, 500, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(transferComplete(c.t, c.body), c.complete)
            << c.t.curlResult << ' ' << c.t.httpStatus << ' ' << c.t.declaredLength;
}

// "." and ".." are resolved before comparing, so escaping paths count as outside. The root itself,
// with or without "./", is inside but not below. "/w/PicturesX" shows that a bare string prefix is
// not enough, and relative or empty paths are rejected.
TEST(PicturesRoot, acceptsOnlyPathsBelowTheRoot)
{
    const QString root = QStringLiteral("/w/Pictures");
    struct Case
    {
        QString path;
        bool inside;
        bool below;
    };
    const Case cases[] = {
        {QStringLiteral("/w/Pictures/mypic/"), true, true},
        {QStringLiteral("/w/Pictures/mypic/a.jpg"), true, true},
        {QStringLiteral("/w/Pictures/./"), true, false},
        {QStringLiteral("/w/Pictures/"), true, false},
        {QStringLiteral("/w/Pictures/../"), false, false},
        {QStringLiteral("/w/Pictures/mypic/../../sites/x"), false, false},
        {QStringLiteral("/w/PicturesX/a.jpg"), false, false},
        {QStringLiteral("/etc/passwd"), false, false},
        {QStringLiteral("mypic/a.jpg"), false, false},
        {QString(), false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isInsidePicturesRoot(root, c.path), c.inside) << c.path.toStdString();
        EXPECT_EQ(isBelowPicturesRoot(root, c.path), c.below) << c.path.toStdString();
    }
}
