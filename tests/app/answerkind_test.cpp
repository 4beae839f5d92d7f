// What an address is comes from its answer, not its spelling: a picture
// address that answers with a page is read as a page at its level, and an
// answer that is neither page nor picture ends at its header.
#include "search/controller/controller.h"
#include "support/controllertestaccess.h"
#include "fixturesite.h"
#include "html/linkrecord.h"
#include "support/sandbox.h"
#include "support/testprogram.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
const TestProgram::Options kOlderSettings{.webNames = true, .sharedSubfolder = QStringLiteral("mypic")};

std::string listed(const QList<FailedAddress> &rows)
{
    std::string text;
    for (const FailedAddress &row : rows)
        text += row.url.toStdString() + ": " + row.reason.toStdString() + "\n";
    return text;
}

QList<FailedAddress> sortedFailures(SearchStore &store)
{
    QList<FailedAddress> rows = store.failures();
    std::sort(rows.begin(), rows.end(), [](const FailedAddress &a, const FailedAddress &b) { return a.url < b.url; });
    return rows;
}

// A wiki: each picture links its description page, spelt like the
// picture, which shows a scaled copy and links the original and another
// page.
void addWiki(FixtureSite &site)
{
    site.page("/",
              "<html><head><title>Wiki</title></head><body>"
              "<a href=\"/wiki/File:Dune.jpg\"><img src=\"/thumbs/t-dune.jpg\"></a>"
              "<a href=\"/wiki/File:Sea.jpg\"><img src=\"/thumbs/t-sea.jpg\"></a></body></html>");
    for (const std::string name : {"Dune", "Sea"}) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        site.page("/wiki/File:" + name + ".jpg",
                  "<html><body><a href=\"/originals/" + lower + ".jpg\"><img src=\"/scaled/s-" + lower
                      + ".jpg\"></a><a href=\"/wiki/About_" + name + "\">about</a></body></html>");
        site.page("/wiki/About_" + name, "<html><body><img src=\"/about/a-" + lower + ".jpg\"></body></html>");
        site.jpeg("/thumbs/t-" + lower + ".jpg", 24, 24);
        site.jpeg("/scaled/s-" + lower + ".jpg", 120, 80);
        site.jpeg("/originals/" + lower + ".jpg", 300, 200);
        site.jpeg("/about/a-" + lower + ".jpg", 60, 60);
    }
}
} // namespace

TEST(AnswerKind, aPictureAddressThatAnswersWithAPageIsReadAsAPageAtItsLevel)
{
    struct Case
    {
        int depth;
        bool descriptionAtLastLevel;
    };
    // The description pages are found on the start page (level 1), so they
    // are pages of level 2: the last level at depth 2, below it at depth 3.
    for (const Case c : {Case{2, true}, Case{3, false}}) {
        SCOPED_TRACE(c.depth);
        Sandbox sandbox;
        FixtureSite site;
        addWiki(site);
        site.start();
        TestProgram program(sandbox, kOlderSettings);
        ControllerTestAccess::searchParameters(program.controller).maxLevel = c.depth;

        program.start(&Controller::getAnyPictures, site.url("/"));
        ASSERT_TRUE(program.waitIdle());
        SearchStore &store = ControllerTestAccess::searchStore(program.controller);
        EXPECT_TRUE(store.failures().isEmpty()) << listed(store.failures());
        const SearchCounts &counts = program.controller.counts();
        EXPECT_EQ(counts.picturesFailed, 0);
        QStringList expected{"dune.jpg", "s-dune.jpg", "s-sea.jpg", "sea.jpg", "t-dune.jpg", "t-sea.jpg"};
        if (!c.descriptionAtLastLevel)
            expected << "a-dune.jpg"
                     << "a-sea.jpg";
        expected.sort();
        EXPECT_EQ(program.savedFiles(), expected);
        // Each address once; the pages behind them only below the depth.
        EXPECT_EQ(site.hits("/wiki/File:Dune.jpg"), 1);
        EXPECT_EQ(site.hits("/wiki/About_Dune"), c.descriptionAtLastLevel ? 0 : 1);
        const LedgerFigures ledger = store.ledger();
        EXPECT_TRUE(ledger.balanced()) << ledger.found << " found, " << ledger.ended() << " ended";
        EXPECT_EQ(ledger.pagesRead, c.descriptionAtLastLevel ? 3 : 5);
        EXPECT_EQ(counts.pagesRead, ledger.pagesRead);
        EXPECT_TRUE(store.pageFetched(site.url("/wiki/File:Sea.jpg")));
    }
}

TEST(AnswerKind, anAnswerThatIsNeitherPageNorPictureEndsAtItsHeaderAsSkipped)
{
    constexpr qint64 kLarge = 64 * 1024 * 1024;
    Sandbox sandbox;
    FixtureSite site;
    site.page("/",
              "<html><head><title>Files</title></head><body>"
              "<a href=\"album.zip\">zip</a><a href=\"film.mp4\">film</a><a href=\"paper.pdf\">pdf</a>"
              "<a href=\"blob-file\">blob</a><a href=\"fake.jpg\">a zip spelt as a picture</a>"
              "<a href=\"unnamed\">picture without a type</a><a href=\"photo.html\">picture as page</a>"
              "<a href=\"plain-page\">page as text</a></body></html>");
    site.large("/album.zip", "application/zip", "PK\x03\x04", kLarge);
    site.large("/film.mp4", "video/mp4",
               std::string("\0\0\0\x18"
                           "ftypmp42",
                           12),
               kLarge);
    site.file("/paper.pdf", "application/pdf", "%PDF-1.4\n");
    site.file("/blob-file", "application/octet-stream", QByteArray("PK\x03\x04") + QByteArray(2000, 'z'));
    site.large("/fake.jpg", "application/zip", "PK\x03\x04", kLarge);
    const QByteArray png = site.png("/unnamed-bytes", 30, 30);
    site.file("/unnamed", "application/octet-stream", png);
    site.jpeg("/photo.html", 40, 40);
    site.file("/plain-page", "text/plain", "<!DOCTYPE html><html><body><img src=\"inplain.jpg\"></body></html>");
    site.jpeg("/inplain.jpg", 30, 30);
    site.start();
    TestProgram program(sandbox, kOlderSettings);

    program.start(&Controller::getAnyPictures, site.url("/"));
    ASSERT_TRUE(program.waitIdle());

    SearchStore &store = ControllerTestAccess::searchStore(program.controller);
    const QList<FailedAddress> rows = sortedFailures(store);
    const QList<std::pair<std::string, QString>> skipped{
        {"/album.zip", "application/zip"}, {"/blob-file", "application/octet-stream"}, {"/fake.jpg", "application/zip"},
        {"/film.mp4", "video/mp4"},        {"/paper.pdf", "application/pdf"},
    };
    ASSERT_EQ(rows.size(), skipped.size()) << listed(rows);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].url, site.url(skipped[i].first));
        EXPECT_EQ(rows[i].kind, AddressEnd::Skipped);
        EXPECT_EQ(rows[i].reason, QStringLiteral("skipped: not a page or a picture (%1)").arg(skipped[i].second));
    }
    // The large bodies went no further than what was on its way when the
    // header was read.
    for (const char *path : {"/album.zip", "/film.mp4", "/fake.jpg"}) {
        const qint64 sent = site.bytesSent(path);
        EXPECT_GE(sent, 0) << path;
        EXPECT_LT(sent, kLarge / 4) << path;
        EXPECT_EQ(site.hits(path), 1) << path;
    }
    // A picture without its type, a page address that answers with a
    // picture and a page sent as text are what their bytes are.
    EXPECT_TRUE(store.pictureSaved(site.url("/unnamed")));
    EXPECT_TRUE(store.pictureSaved(site.url("/photo.html")));
    EXPECT_TRUE(store.pictureSaved(site.url("/inplain.jpg")));
    const SearchCounts &counts = program.controller.counts();
    EXPECT_EQ(counts.picturesFailed, 0);
    EXPECT_EQ(counts.addressesSkipped, 5);
    EXPECT_TRUE(store.ledger().balanced());
    EXPECT_TRUE(program.controller.countersText().endsWith(QStringLiteral("skipped:5")))
        << program.controller.countersText().toStdString();
}

TEST(AnswerKind, aTickedThumbnailWhoseLinkIsADescriptionPageBringsTheOriginal)
{
    Sandbox sandbox;
    FixtureSite site;
    addWiki(site);
    site.start();
    TestProgram program(sandbox, kOlderSettings);
    SearchParameters &p = ControllerTestAccess::searchParameters(program.controller);
    p.minPictureSize = 3;
    p.minWidth = 5;

    program.start(&Controller::getThumbnails, site.url("/"));
    ASSERT_TRUE(program.waitIdle());
    EXPECT_EQ(program.savedFiles(), (QStringList{"t-dune.jpg", "t-sea.jpg"}));
    SearchStore &store = ControllerTestAccess::searchStore(program.controller);
    qint64 dune = 0;
    for (const PictureWithPair &row : store.picturesWithPairs()) {
        if (row.picture.pictureName == QStringLiteral("t-dune.jpg")) {
            EXPECT_EQ(decodeLinkRecord(row.pairRow).url, site.url("/wiki/File:Dune.jpg"));
            dune = row.picture.id;
        }
    }
    ASSERT_NE(dune, 0);
    store.setPictureChecked(dune, true);

    program.controller.getBigPictures();
    ASSERT_TRUE(program.waitIdle());
    const QStringList files = program.savedFiles();
    EXPECT_TRUE(files.contains(QStringLiteral("dune.jpg"))) << files.join(' ').toStdString();
    // The ticked thumbnail made way for it; the other stays.
    EXPECT_FALSE(files.contains(QStringLiteral("t-dune.jpg")));
    EXPECT_TRUE(files.contains(QStringLiteral("t-sea.jpg")));
    EXPECT_EQ(site.hits("/wiki/File:Sea.jpg"), 0);
    // Neither the description page nor the original failed (what else that
    // page leads to is the big run's own choice).
    for (const FailedAddress &row : store.failures()) {
        EXPECT_NE(row.url, site.url("/wiki/File:Dune.jpg")) << listed(store.failures());
        EXPECT_NE(row.url, site.url("/originals/dune.jpg")) << listed(store.failures());
    }
    EXPECT_TRUE(store.ledger().balanced());
}
