/*
 * Checks the built help collection through QHelpEngineCore. The fixture copies the collection and
 * its documentation file into a temporary folder and opens the engine on the copy. Each test then
 * reads the registered namespace. One test compares the page set with a fixed list and follows
 * every relative link. One looks up index keywords. One searches the options page for the defaults
 * of freshly constructed settings records, so the page and those defaults must change together.
 */
#include "settings/settingsrecords.h"

#include <QDir>
#include <QFile>
#include <QHelpEngineCore>
#include <QHelpLink>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {
// The collection the build made, as the help window opens it: a copy the
// engine may write its index beside.
class HelpCollection : public ::testing::Test
{
protected:
    // Both files are copied before the engine opens the collection, which refers to the
    // documentation file beside it; a failed copy stops the test and names the file.
    void SetUp() override
    {
        for (const char *name : {"lumora.qhc", "lumora.qch"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(LUMORA_HELP_BUILD_DIR "/") + QLatin1String(name),
                                    folder.filePath(QLatin1String(name))))
                << name;
        engine = std::make_unique<QHelpEngineCore>(folder.filePath(QStringLiteral("lumora.qhc")));
        // setupData is where the collection is read; on failure the engine's error text is
        // printed.
        ASSERT_TRUE(engine->setupData()) << engine->error().toStdString();
    }

    // Declared before engine, so the engine is destroyed first and the folder's files are removed
    // after it.
    QTemporaryDir folder;
    std::unique_ptr<QHelpEngineCore> engine;
};

TEST_F(HelpCollection, EveryPageIsThereAndEveryLinkBetweenPagesLeadsToOne)
{
    const QString space = QStringLiteral("org.lumora.help");
    ASSERT_TRUE(engine->registeredDocumentations().contains(space));
    // An empty filter attribute with the html extension lists every HTML page of the namespace.
    const QList<QUrl> pages = engine->files(space, QString(), QStringLiteral("html"));
    QStringList names;
    for (const QUrl &page : pages)
        names.append(page.fileName());
    // Sorted so the comparison does not depend on the engine's order.
    names.sort();
    EXPECT_EQ(names,
              (QStringList{"commands.html", "filters.html", "history.html", "index.html", "options.html",
                           "substrings.html", "thumbnails.html", "window.html"}));

    const QRegularExpression link(QStringLiteral("href=\"([^\"#:]+)\""));
    for (const QUrl &page : pages) {
        const QByteArray text = engine->fileData(page);
        ASSERT_FALSE(text.isEmpty()) << page.toString().toStdString();
        for (const QRegularExpressionMatch &match : link.globalMatch(QString::fromUtf8(text)))
            EXPECT_TRUE(names.contains(match.captured(1)))
                << page.fileName().toStdString() << " links to " << match.captured(1).toStdString();
    }
}

TEST_F(HelpCollection, IndexKeywordsLeadToPages)
{
    for (const char *keyword : {"Get any picture", "Stop", "substrings", "options", "My Search History"}) {
        const QList<QHelpLink> documents = engine->documentsForKeyword(QString::fromUtf8(keyword));
        ASSERT_FALSE(documents.isEmpty()) << keyword;
        EXPECT_FALSE(engine->fileData(documents.first().url).isEmpty()) << keyword;
    }
}

// The options page states the defaults a new settings file starts with.
TEST_F(HelpCollection, TheOptionsPageStatesTheDefaults)
{
    const QList<QUrl> pages = engine->files(QStringLiteral("org.lumora.help"), QString(), QStringLiteral("html"));
    QByteArray options;
    for (const QUrl &page : pages)
        if (page.fileName() == QLatin1String("options.html"))
            options = engine->fileData(page);
    ASSERT_FALSE(options.isEmpty());
    // Default-constructed records give the expected texts, so a changed default fails here until
    // the page says it too.
    const SearchParameters p;
    const SystemSettings s;
    const QByteArray shown[] = {
        "~/Pictures/Lumora",
        "<td>Subdirectory</td><td>empty: a subfolder named after each search</td>",
        "<td>" + QByteArray::number(p.maxLevel) + "</td>",
        "<td>" + QByteArray::number(p.slotCount) + "</td>",
        QByteArray::number(p.timeout) + " seconds",
        "Min " + QByteArray::number(p.minPictureSize) + " KB, Max " + QByteArray::number(p.maxPictureSize) + " KB",
        QByteArray::number(s.urlHistoryLength) + " addresses, " + QByteArray::number(s.searchHistoryLength)
            + " searches, " + QByteArray::number(s.siteHistoryLength) + " sites",
        QByteArray::number(s.thumbnailWidth) + " &times; " + QByteArray::number(s.thumbnailHeight) + ", "
            + QByteArray::number(s.picturesPerPage) + " per page",
    };
    // A raw byte search on the HTML, so markup such as the table cells and &times; must match
    // exactly.
    for (const QByteArray &text : shown)
        EXPECT_TRUE(options.contains(text)) << text.constData();
}
} // namespace
