/*
 * Runs the scan command in-process on a page written into a sandbox and checks its exit status and
 * its output. The scan helper captures the command's output and error text in memory streams. The
 * first test stores width and height settings, runs five option sets against one page and compares
 * the title line and the found records byte for byte. It then checks that the stored settings file
 * is unchanged. The second test covers usage errors (status 2), an unreadable page (status 1) and
 * a run with no stored settings.
 */
#include "cli/scancommand.h"
#include "platform/registry.h"
#include "settings/settingsstore.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {
constexpr char kPage[] = "<html><head><title>Cat  Pictures</title></head><body>\n"
                         "<a href=\"view.html?id=7\"><img src=\"t/7.jpg\" width=80 height=60> my cat</a>\n"
                         "<a href=\"dogs.html\"><img src=\"t/dog.jpg\"> a dog</a>\n"
                         "<img src='big.jpg' width='300' height='200'>\n"
                         "<img src=small.gif width=20 height=20>\n"
                         "</body></html>\n";

// One run's exit status and the raw bytes it wrote to its output and error streams.
struct ScanRun
{
    int status;
    QByteArray out;
    QByteArray err;
};

ScanRun scan(const QStringList &arguments)
{
    char *outText = nullptr;
    char *errText = nullptr;
    size_t outSize = 0;
    size_t errSize = 0;
    std::FILE *out = open_memstream(&outText, &outSize);
    std::FILE *err = open_memstream(&errText, &errSize);
    ScanRun run;
    run.status = runScanCommand(arguments, out, err);
    // Closing flushes each memory stream; only after that are outText and outSize final, so the
    // copies below must follow.
    std::fclose(out);
    std::fclose(err);
    run.out = QByteArray(outText, qsizetype(outSize));
    run.err = QByteArray(errText, qsizetype(errSize));
    // open_memstream buffers belong to the caller and are released with free once copied.
    std::free(outText);
    std::free(errText);
    return run;
}

QString registryPath(const Sandbox &sandbox)
{
    return sandbox.configHome() + QStringLiteral("/Brackwell/Lumora/registry.conf");
}
} // namespace

TEST(ScanCommand, PrintsTitleAndFoundListWithStoredAndGivenSettings)
{
    Sandbox sandbox;
    const QString page = sandbox.writeFile(QStringLiteral("cats.html"), kPage);
    {
        // The inner scope ends the Registry's lifetime before the file's bytes are taken as the
        // baseline below.
        Registry registry(registryPath(sandbox));
        registry.setValue(SettingsStore::kSettingsKey, QStringLiteral("width"), "50");
        registry.setValue(SettingsStore::kSettingsKey, QStringLiteral("height"), "50");
    }
    const QByteArray storedBefore = sandbox.readFile(QStringLiteral("config/Brackwell/Lumora/registry.conf"));

    // Each record reads address|field|width|height|0|*#page|; with --thumbnails an image inside a
    // link is joined to the link's record by "**". The title's double blank comes out as one. The
    // last two cases differ by --max-level=1 and by the two spellings of --include: the fifth
    // keeps the "my cat" pair and drops the dog pair.
    const struct
    {
        QStringList options;
        QByteArray expected;
    } cases[] = {
        {{},
         "Cat Pictures\n"
         "http://h/d/view.html?id=7|2|0|0|0|*#http://h/d/p.html|\n"
         "http://h/d/t/7.jpg|0|80|60|0|*#http://h/d/p.html|\n"
         "http://h/d/dogs.html|2|0|0|0|*#http://h/d/p.html|\n"
         // No size given: its own decides once it is fetched.
         "http://h/d/t/dog.jpg|0|0|0|0|*#http://h/d/p.html|\n"
         "http://h/d/big.jpg|0|300|200|0|*#http://h/d/p.html|\n"},
        {{QStringLiteral("--min-width=0"), QStringLiteral("--min-height=0"), QStringLiteral("--level=2")},
         "Cat Pictures\n"
         "http://h/d/t/7.jpg|0|80|60|0|*#http://h/d/p.html|\n"
         "http://h/d/t/dog.jpg|0|0|0|0|*#http://h/d/p.html|\n"
         "http://h/d/big.jpg|0|300|200|0|*#http://h/d/p.html|\n"
         "http://h/d/small.gif|1|20|20|0|*#http://h/d/p.html|\n"},
        {{QStringLiteral("--thumbnails")},
         "Cat Pictures\n"
         "http://h/d/t/7.jpg|0|80|60|0|**http://h/d/view.html?id=7|2|0|0|0|*#http://h/d/p.html|\n"
         "http://h/d/t/dog.jpg|0|0|0|0|**http://h/d/dogs.html|2|0|0|0|*#http://h/d/p.html|\n"
         "http://h/d/big.jpg|0|300|200|0|*#http://h/d/p.html|\n"
         "http://h/d/small.gif|1|20|20|0|*#http://h/d/p.html|\n"},
        {{QStringLiteral("--thumbnails"), QStringLiteral("--include=cat"), QStringLiteral("--max-level=1")},
         "Cat Pictures\n"
         "http://h/d/big.jpg|0|300|200|0|*#http://h/d/p.html|\n"
         "http://h/d/small.gif|1|20|20|0|*#http://h/d/p.html|\n"},
        {{QStringLiteral("--thumbnails"), QStringLiteral("--include"), QStringLiteral("cat")},
         "Cat Pictures\n"
         "http://h/d/t/7.jpg|0|80|60|0|**http://h/d/view.html?id=7|2|0|0|0|*#http://h/d/p.html|\n"
         "http://h/d/big.jpg|0|300|200|0|*#http://h/d/p.html|\n"
         "http://h/d/small.gif|1|20|20|0|*#http://h/d/p.html|\n"},
    };
    for (const auto &c : cases) {
        const ScanRun run =
            scan(QStringList{page, QStringLiteral("--page-url"), QStringLiteral("http://h/d/p.html")} + c.options);
        // On failure the error text is shown, and the options label a wrong output.
        EXPECT_EQ(run.status, 0) << run.err.constData();
        EXPECT_EQ(run.out, c.expected) << c.options.join(u' ').toStdString();
    }
    // A dry run leaves the stored settings as they were.
    EXPECT_EQ(sandbox.readFile(QStringLiteral("config/Brackwell/Lumora/registry.conf")), storedBefore);
}

// Status 2 means unusable arguments: no --page-url, no page file, a level that is no number, or a
// page address that is relative or not http.
TEST(ScanCommand, RejectsIncompleteArguments)
{
    Sandbox sandbox;
    const QString page = sandbox.writeFile(QStringLiteral("p.html"), "<title>x</title>");
    EXPECT_EQ(scan({page}).status, 2);
    EXPECT_EQ(scan({QStringLiteral("--page-url"), QStringLiteral("http://h/")}).status, 2);
    EXPECT_EQ(scan({page, QStringLiteral("--page-url=http://h/"), QStringLiteral("--level=two")}).status, 2);
    for (const char *pageUrl : {"h/p.html", "ftp://h/p.html"}) {
        const ScanRun relative = scan({page, QStringLiteral("--page-url"), QString::fromLatin1(pageUrl)});
        EXPECT_EQ(relative.status, 2) << pageUrl;
        EXPECT_TRUE(relative.err.contains("--page-url")) << pageUrl;
    }
    const ScanRun missing =
        scan({sandbox.path() + QStringLiteral("/none.html"), QStringLiteral("--page-url=http://h/")});
    // A page file that cannot be read gives status 1 rather than 2.
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains("cannot read"));
    // Without stored settings the defaults apply and no settings file appears.
    const ScanRun run = scan({page, QStringLiteral("--page-url=http://h/")});
    // A page with only a title prints just that title line.
    EXPECT_EQ(run.out, QByteArray("x\n"));
    EXPECT_FALSE(QFile::exists(registryPath(sandbox)));
}
