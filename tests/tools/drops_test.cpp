/*
 * Tests readDroppedData and carriesTextOrAddress on drops replayed from recorded browser drags and
 * on hand-built formats. recordedDrop rebuilds a QMimeData from a fixture folder whose formats.txt
 * lists, one per line, a format and the file that holds its bytes, separated by a tab.
 */
#include "tools/droppeddata.h"

#include <QFile>
#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A drop as a browser delivered it: every format of a recorded fixture.
std::unique_ptr<QMimeData> recordedDrop(const QString &name)
{
    auto mime = std::make_unique<QMimeData>();
    const QString folder = QStringLiteral(LUMORA_TOOLS_FIXTURES "/") + name;
    QFile index(folder + "/formats.txt");
    // A missing index gives an empty drop, which the caller's check on formats then reports.
    if (!index.open(QIODevice::ReadOnly))
        return mime;
    for (const QByteArray &line : index.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        // Lines without exactly two fields, such as a trailing empty line, are skipped.
        if (fields.size() != 2)
            continue;
        QFile data(folder + '/' + QString::fromUtf8(fields[1]));
        if (data.open(QIODevice::ReadOnly))
            mime->setData(QString::fromUtf8(fields[0]), data.readAll());
    }
    return mime;
}

TEST(DroppedData, RecordedBrowserDragsGiveTheirTextAndAddresses)
{
    const QString link = "http://127.0.0.1:8757/gallery/cats.html";
    const QString picture = "http://127.0.0.1:8757/red.png";
    const QString selection = "Red car near the river\r\n\r\nSecond line of text";
    const struct
    {
        const char *fixture;
        QString text;
        QStringList addresses;
    } cases[] = {
        {"firefox-link", link, {link}},  {"firefox-picture", picture, {picture}},  {"firefox-text", selection, {}},
        {"chromium-link", link, {link}}, {"chromium-picture", picture, {picture}}, {"chromium-text", selection, {}},
    };
    for (const auto &c : cases) {
        const std::unique_ptr<QMimeData> mime = recordedDrop(QString::fromLatin1(c.fixture));
        ASSERT_FALSE(mime->formats().isEmpty()) << c.fixture;
        EXPECT_TRUE(carriesTextOrAddress(*mime)) << c.fixture;
        const DroppedData dropped = readDroppedData(*mime);
        EXPECT_EQ(dropped.text, c.text) << c.fixture;
        EXPECT_EQ(dropped.addresses, c.addresses) << c.fixture;
        // address() is the first address, or an empty string when there is none.
        EXPECT_EQ(dropped.address(), c.addresses.value(0)) << c.fixture;
    }
}

// Formats as the browsers' drag sources are documented to offer them, where
// the recorded drags did not carry them.
TEST(DroppedData, DocumentedFormatsWithoutText)
{
    QMimeData mozUrl;
    const QString address = "https://127.0.0.1/album/";
    const QString withTitle = address + "\nAlbum";
    // The text/x-moz-url data is built from the string's raw UTF-16 code units in host byte order,
    // with the address on the first line and the title on the second.
    mozUrl.setData("text/x-moz-url",
                   QByteArray(reinterpret_cast<const char *>(withTitle.utf16()), withTitle.size() * 2));
    DroppedData dropped = readDroppedData(mozUrl);
    // Only the address before the newline is taken, and with no text format present it also
    // becomes the text.
    EXPECT_EQ(dropped.addresses, QStringList{address});
    EXPECT_EQ(dropped.text, address);

    QMimeData list;
    list.setData("text/uri-list",
                 "# a comment\r\nhttp://127.0.0.1/a.jpg\r\nhttp://127.0.0.1/b.jpg\r\nfile:///etc/passwd\r\n");
    dropped = readDroppedData(list);
    // The comment line and the file address are left out; only the two http addresses remain.
    EXPECT_EQ(dropped.addresses, (QStringList{"http://127.0.0.1/a.jpg", "http://127.0.0.1/b.jpg"}));

    QMimeData other;
    other.setData("image/png", "\x89PNG");
    // A drop carrying only picture bytes has neither text nor an address.
    EXPECT_FALSE(carriesTextOrAddress(other));
    EXPECT_EQ(readDroppedData(other).address(), QString());
}

} // namespace
