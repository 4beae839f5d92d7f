// Sites as servers publish them: a folder listed by nginx's autoindex, with
// its short links ("en/", "../"), sort links and pictures whose bytes are
// not what their names say; and a page whose pictures only its style
// sheets name.

#include "lumoraprocess.h"
#include "nginxserver.h"
#include "support/picturefiles.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {
// A whole 1x1 grey PNG of 67 bytes.
QByteArray tinyPng()
{
    return QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108000000003a7e9b550000000a49444154"
                               "78da6360000000020001e527defc0000000049454e44ae426082");
}

// A real PNG whose header claims 30000 x 30000 pixels, its checksum right.
QByteArray hugePng()
{
    return pngClaimingSize(fixturePng(8, 8, 99), 30000, 30000);
}

struct SiteFile
{
    QString path;
    QByteArray bytes;
};

std::vector<SiteFile> siteFiles()
{
    return {
        // "../" of the listing: a page with nothing on it.
        {"index.html", "<html><head><title>Root</title></head><body>nothing here</body></html>\n"},
        // docs/ and docs/en/ have no index.html: nginx lists them.
        {"docs/a.jpg", FixtureJpeg(40, 30, 1)},
        {"docs/dot.png", tinyPng()},
        {"docs/photo.jpg", fixturePng(30, 20, 2)}, // served as image/jpeg
        {"docs/huge.png", hugePng()},
        {"docs/en/b.gif", fixtureGif(20, 20, 3)},
        {"docs/en/c.png", fixturePng(24, 24, 4)},
        // A listing as Apache writes it: sort links on its own address.
        {"docs/sorted.html",
         "<html><head><title>Index of /docs</title></head><body>"
         "<a href=\"?C=N;O=D\">Name</a> <a href=\"?C=M;O=A\">Last modified</a>"
         "<a href=\"../\">Parent Directory</a> <a href=\"a.jpg\">a.jpg</a></body></html>\n"},
        // Pictures named only by CSS.
        {"styled/index.html",
         "<html><head><title>Styled</title><link rel=\"stylesheet\" href=\"css/site.css\">"
         "<link rel=stylesheet href=\"http://127.0.0.2:9/other.css\"><link rel=stylesheet href=css/gone.css>"
         "<link rel=stylesheet href=css/loop-a.css><link rel=stylesheet href=css/loop-b.css>"
         "<style>@import 'css/more.css'; body { background: url(bg/block.png) }</style></head>"
         "<body><div style=\"background-image: image-set('bg/set1x.png' 1x, 'bg/set2x.png' 2x)\">x</div>"
         "</body></html>\n"},
        {"styled/css/site.css",
         "@import url(deep.css);\n@font-face { src: url(font.woff2) }\n"
         "body { background: url(\"../bg/linked.png\") } /* url(../bg/no.png) */\n"},
        {"styled/css/deep.css", ".x { background: url(../bg/imported.gif) } @import 'deeper.css';\n"},
        {"styled/css/deeper.css", ".z { background: url(../bg/deeper.png) }\n"},
        {"styled/css/more.css", ".y { background: url(../bg/more.jpg) }\n"},
        // Two sheets that import each other.
        {"styled/css/loop-a.css", "@import 'loop-b.css'; .a { background: url(../bg/loop-a.png) }\n"},
        {"styled/css/loop-b.css", "@import 'loop-a.css'; .b { background: url(../bg/loop-b.png) }\n"},
        {"styled/bg/loop-a.png", fixturePng(16, 16, 13)},
        {"styled/bg/loop-b.png", fixturePng(16, 16, 14)},
        {"styled/bg/block.png", fixturePng(16, 16, 5)},
        {"styled/bg/set1x.png", fixturePng(16, 16, 6)},
        {"styled/bg/set2x.png", fixturePng(32, 32, 7)},
        {"styled/bg/linked.png", fixturePng(16, 16, 8)},
        {"styled/bg/imported.gif", fixtureGif(16, 16, 9)},
        {"styled/bg/more.jpg", FixtureJpeg(16, 16, 10)},
        {"styled/bg/deeper.png", fixturePng(16, 16, 11)},
        {"styled/bg/no.png", fixturePng(16, 16, 12)},
        {"styled/css/font.woff2", "wOF2 not a picture"},
    };
}

class ListingAndStyles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const SiteFile &file : siteFiles()) {
            const QString path = m_site.filePath(file.path);
            QDir().mkpath(QFileInfo(path).path());
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(file.bytes) == file.bytes.size())
                << qPrintable(path);
        }
        // The Makefile installs nginx: a server that does not come up is a
        // failure, not a reason to skip.
        QString error;
        ASSERT_TRUE(m_server.start(error)) << qPrintable(error);
    }

    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server.port()).arg(path);
    }

    RunResult lumora(const QStringList &arguments) const
    {
        QProcess process;
        startLumoraProcess(process, m_sandbox, arguments);
        return finishLumora(process, 60000);
    }

    QString picturesDir(const QString &subdir) const { return m_sandbox.picturesHome() + "/Lumora/" + subdir; }
    QStringList savedFiles(const QString &subdir) const
    {
        return QDir(picturesDir(subdir)).entryList(QDir::Files, QDir::Name);
    }
    QByteArray saved(const QString &subdir, const QString &name) const
    {
        QFile file(picturesDir(subdir) + "/" + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Request lines of the access log, "GET /docs/ HTTP/1.1" -> "/docs/".
    QMap<QByteArray, int> requests() const
    {
        QMap<QByteArray, int> seen;
        QFile log(m_server.accessLog());
        if (!log.open(QIODevice::ReadOnly))
            return seen;
        for (const QByteArray &line : log.readAll().split('\n')) {
            const qsizetype get = line.indexOf("\"GET ");
            if (get < 0)
                continue;
            const qsizetype end = line.indexOf(' ', get + 5);
            ++seen[line.mid(get + 5, end - get - 5)];
        }
        return seen;
    }

    Sandbox m_sandbox;
    QTemporaryDir m_site;
    NginxServer m_server{m_site.path(), QStringLiteral("/never-held/"), freePortForNginx()};
};
} // namespace

TEST_F(ListingAndStyles, AListedFolderIsCrawledLikeAPageAndEveryPictureJudgedByItsBytes)
{
    const RunResult run =
        lumora({"get", url("docs/"), "--depth", "3", "--original-names", "--subdir", "listing", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.out + run.err);

    // The PNG named photo.jpg keeps its bytes under the name of what it is.
    EXPECT_EQ(savedFiles("listing"), (QStringList{"a.jpg", "b.gif", "c.png", "dot.png", "photo.png"}));
    EXPECT_EQ(saved("listing", "dot.png"), tinyPng());
    EXPECT_EQ(saved("listing", "photo.png"), fixturePng(30, 20, 2));

    // Refused, not failed: counted apart in the closing lines.
    EXPECT_TRUE(run.out.contains("  1 too large to show, over 100 million pixels\n")) << qPrintable(run.out);
    // The only search of the workspace, named by the listing's title.
    const QString name = lumora({"searches"}).out.section(QLatin1Char('\t'), 0, 0).trimmed();
    const RunResult failures = lumora({"failures", name});
    EXPECT_TRUE(failures.out.contains(QRegularExpression("huge\\.png.*refused as too large: 30000x30000 pixels")))
        << qPrintable(failures.out);

    // Every address once: the listing, its folder, its parent, the sort
    // links (fetched at the last level, their links not followed).
    const QMap<QByteArray, int> seen = requests();
    for (const char *path :
         {"/docs/", "/docs/en/", "/", "/docs/sorted.html", "/docs/sorted.html?C=N;O=D", "/docs/sorted.html?C=M;O=A",
          "/docs/a.jpg", "/docs/dot.png", "/docs/photo.jpg", "/docs/huge.png", "/docs/en/b.gif", "/docs/en/c.png"})
        EXPECT_EQ(seen.value(path), 1) << path;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().constData();
    EXPECT_FALSE(seen.contains("/styled/"));
}

TEST_F(ListingAndStyles, PicturesNamedByStyleSheetsAreThePages)
{
    const RunResult run =
        lumora({"get", url("styled/index.html"), "--depth", "1", "--original-names", "--subdir", "styled", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.out + run.err);
    // Linked, imported one level from a linked sheet, a <style> block and
    // its @import, an image-set in a style attribute; not a comment's,
    // not a font, not a sheet imported two levels down, not another site's
    // sheet. A missing sheet names nothing and fails nothing.
    EXPECT_EQ(savedFiles("styled"),
              (QStringList{"block.png", "imported.gif", "linked.png", "loop-a.png", "loop-b.png", "more.jpg",
                           "set1x.png", "set2x.png"}));
    const QMap<QByteArray, int> seen = requests();
    EXPECT_EQ(seen.value("/styled/css/site.css"), 1);
    EXPECT_EQ(seen.value("/styled/css/deep.css"), 1);
    EXPECT_EQ(seen.value("/styled/css/more.css"), 1);
    EXPECT_EQ(seen.value("/styled/css/gone.css"), 1);
    EXPECT_EQ(seen.value("/styled/css/loop-a.css"), 1);
    EXPECT_EQ(seen.value("/styled/css/loop-b.css"), 1);
    EXPECT_FALSE(seen.contains("/styled/css/deeper.css"));
    EXPECT_FALSE(seen.contains("/styled/css/font.woff2"));
    EXPECT_FALSE(seen.contains("/styled/bg/no.png"));
}

TEST_F(ListingAndStyles, ASheetRobotsTxtForbidsIsNotRead)
{
    // The site of this test alone has a robots.txt, which a new settings
    // file obeys.
    QFile robots(m_site.filePath(QStringLiteral("robots.txt")));
    ASSERT_TRUE(robots.open(QIODevice::WriteOnly)
                && robots.write("User-agent: *\nDisallow: /styled/css/more.css\n") > 0);
    robots.close();
    const RunResult run =
        lumora({"get", url("styled/index.html"), "--depth", "1", "--original-names", "--subdir", "polite", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.out + run.err);
    EXPECT_EQ(
        savedFiles("polite"),
        (QStringList{"block.png", "imported.gif", "linked.png", "loop-a.png", "loop-b.png", "set1x.png", "set2x.png"}));
    const QMap<QByteArray, int> seen = requests();
    EXPECT_EQ(seen.value("/robots.txt"), 1);
    EXPECT_EQ(seen.value("/styled/css/site.css"), 1);
    EXPECT_FALSE(seen.contains("/styled/css/more.css"));
}
