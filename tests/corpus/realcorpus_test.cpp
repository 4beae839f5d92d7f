// A crawl of a real site nobody here wrote: Debian's GIMP manual (the
// Makefile extracts the package into the build folder), served by nginx on
// loopback inside a network namespace of its own, so the manual's links to
// other hosts cannot resolve. What the crawl requested, saved and listed is
// checked against the manual's own pages.

#include "corpusreference.h"
#include "lumoraprocess.h"
#include "nginxserver.h"
#include "store/searchstore.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

namespace {
const QString kCorpus = QStringLiteral(LUMORA_CORPUS_DIR);
constexpr int kDepth = 3;

// Site path -> how often the server was asked for it.
QMap<QString, int> requestsIn(const QString &accessLog)
{
    QMap<QString, int> requests;
    QFile log(accessLog);
    if (!log.open(QIODevice::ReadOnly))
        return requests;
    static const QRegularExpression request(QStringLiteral("\"GET ([^ ]+) HTTP"));
    for (const QByteArray &line : log.readAll().split('\n')) {
        const QRegularExpressionMatch match = request.match(QString::fromUtf8(line));
        if (match.hasMatch()) {
            const QUrl url(QStringLiteral("http://h") + match.captured(1));
            ++requests[sitePath(url.path(QUrl::FullyDecoded))];
        }
    }
    return requests;
}

QString sitePathOf(const QByteArray &address)
{
    return sitePath(QUrl(QString::fromUtf8(address)).path(QUrl::FullyDecoded));
}

// Site paths of the pictures wget saves from the server with
// "-r -l depth -np -p": the pages to that depth and everything they need
// to be shown, style sheets and their pictures included. wget keeps each
// file under its address's path, whatever the file holds.
QSet<QString> picturesWgetSaves(const QString &startUrl, int depth, QString &error)
{
    QSet<QString> pictures;
    QTemporaryDir folder;
    QProcess wget;
    wget.setWorkingDirectory(folder.path());
    wget.start(QStringLiteral("wget"),
               {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-l"), QString::number(depth),
                QStringLiteral("-np"), QStringLiteral("-p"), QStringLiteral("-nH"), QStringLiteral("-e"),
                QStringLiteral("robots=off"), startUrl});
    if (!wget.waitForFinished(300000) || wget.exitStatus() != QProcess::NormalExit) {
        error = QStringLiteral("wget did not finish: ") + wget.errorString();
        return pictures;
    }
    static const QRegularExpression picture(QStringLiteral("\\.(png|jpe?g|gif|webp|avif)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QDirIterator files(folder.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = QDir(folder.path()).relativeFilePath(files.next());
        if (picture.match(path).hasMatch())
            pictures.insert(sitePath(path));
    }
    return pictures;
}
} // namespace

class RealCorpus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The Makefile puts the manual in place and nginx on the machine:
        // either missing is a failure, not a reason to skip.
        ASSERT_TRUE(QFile::exists(kCorpus + QStringLiteral("/index.html")))
            << "the manual is missing under " << qPrintable(kCorpus) << " (make test extracts it)";
        QString error;
        ASSERT_TRUE(m_server.start(error)) << qPrintable(error);
    }

    RunResult lumora(const QStringList &arguments, int timeoutMs = 300000) const
    {
        QProcess process;
        startLumoraProcess(process, m_sandbox, arguments);
        return finishLumora(process, timeoutMs);
    }

    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server.port()).arg(path);
    }
    QString mysearch() const { return m_sandbox.dataHome() + QStringLiteral("/Brackwell/Lumora/srl/mysearch/"); }

    // The one search the run left, by its store file.
    QString onlyStore() const
    {
        const QStringList stores = QDir(mysearch()).entryList({QStringLiteral("*.dat")}, QDir::Files);
        QStringList searches;
        for (const QString &name : stores) {
            if (name != QLatin1String("his.dat"))
                searches.append(name);
        }
        return searches.size() == 1 ? mysearch() + searches.first() : QString();
    }

    Sandbox m_sandbox;
    NginxServer m_server{kCorpus, QStringLiteral("/never-held/"), freePortForNginx()};
};

TEST_F(RealCorpus, EveryPageOnceAndEveryPictureSavedOrListedWithItsReason)
{
    const CorpusReference reference = walkCorpus(kCorpus, QStringLiteral("index.html"), kDepth);
    ASSERT_GT(reference.pages.size(), 100);
    ASSERT_GT(reference.pictures.size(), 100);
    ASSERT_FALSE(reference.offSite.isEmpty());

    const RunResult run = lumora({"get", url("index.html"), "--depth", QString::number(kDepth), "--quiet"});
    ASSERT_NE(run.exitCode, -1) << qPrintable(run.err);

    // Every page of the site within the depth was asked for, and nothing twice.
    const QMap<QString, int> requests = requestsIn(m_server.accessLog());
    for (auto it = reference.pages.cbegin(); it != reference.pages.cend(); ++it)
        EXPECT_EQ(requests.value(it.key()), 1) << "page " << qPrintable(it.key()) << " (level " << it.value() << ")";
    for (auto it = requests.cbegin(); it != requests.cend(); ++it)
        EXPECT_LE(it.value(), 1) << "asked " << it.value() << " times: " << qPrintable(it.key());

    // Every picture they name was saved, recorded as a duplicate, or listed
    // with its reason.
    const QString storePath = onlyStore();
    ASSERT_FALSE(storePath.isEmpty()) << qPrintable(run.out + run.err);
    SearchStore store;
    store.openSearchStore(storePath);
    QSet<QString> accounted;
    const QList<PictureRecord> saved = store.picturePage(0, int(store.pictureCount()));
    for (const PictureRecord &picture : saved)
        accounted.insert(sitePathOf(picture.webDirectory + picture.originalName));
    for (const DuplicatePicture &duplicate : store.duplicates())
        accounted.insert(sitePathOf(duplicate.url));
    const QList<FailedAddress> failures = store.failures();
    for (const FailedAddress &failure : failures) {
        EXPECT_FALSE(failure.reason.trimmed().isEmpty()) << qPrintable(QString::fromUtf8(failure.url));
        if (failure.url.startsWith(url(QString()).toUtf8()))
            accounted.insert(sitePathOf(failure.url));
    }
    int missing = 0;
    for (const QString &picture : reference.pictures) {
        if (!accounted.contains(picture) && ++missing <= 20)
            ADD_FAILURE() << "neither saved nor listed: " << qPrintable(picture);
    }
    EXPECT_EQ(missing, 0) << "of " << reference.pictures.size() << " pictures";

    // And every picture wget saves from the same server (1,965 of the
    // manual of Debian 12: its pages' pictures, the two backgrounds only its
    // style sheet names, five icons under 104 bytes, a PNG named .jpg).
    QString wgetError;
    const QSet<QString> wgetSaves = picturesWgetSaves(url(QStringLiteral("index.html")), kDepth, wgetError);
    ASSERT_TRUE(wgetError.isEmpty()) << qPrintable(wgetError);
    ASSERT_GT(wgetSaves.size(), 1900);
    QSet<QString> savedPaths;
    for (const PictureRecord &picture : saved)
        savedPaths.insert(sitePathOf(picture.webDirectory + picture.originalName));
    for (const DuplicatePicture &duplicate : store.duplicates())
        savedPaths.insert(sitePathOf(duplicate.url));
    int notSaved = 0;
    for (const QString &picture : wgetSaves) {
        if (!savedPaths.contains(picture) && ++notSaved <= 20)
            ADD_FAILURE() << "wget saves it, the crawl did not: " << qPrintable(picture);
    }
    EXPECT_EQ(notSaved, 0) << "of " << wgetSaves.size() << " pictures wget saves";
    // Nothing found was left behind.
    EXPECT_EQ(store.waitingPictureCount(), 0);
    EXPECT_EQ(store.waitingPageCount(), 0);
    store.closeSearchStore();

    // The server answered every request to it: an address of the site
    // lists what the answer was (a missing page, a refused or unreadable
    // picture), never a transfer that failed for the way an earlier one did.
    for (const FailedAddress &failure : failures)
        EXPECT_FALSE(failure.url.startsWith(url(QString()).toUtf8())
                     && failure.reason.startsWith(QLatin1String("transfer failed")))
            << qPrintable(QString::fromUtf8(failure.url) + QStringLiteral(": ") + failure.reason);

    // The counters say what the rows say.
    const RunResult searches = lumora({"searches"});
    QString counters;
    for (const QString &line : searches.out.split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() > 3 && storePath.endsWith(QLatin1Char('/') + fields[0] + QStringLiteral(".dat")))
            counters = fields[3];
    }
    static const QRegularExpression panel(QStringLiteral("^(\\d+):(\\d+)->(\\d+):(\\d+)"));
    const QRegularExpressionMatch match = panel.match(counters);
    ASSERT_TRUE(match.hasMatch()) << qPrintable(searches.out);
    EXPECT_EQ(match.captured(1).toInt() + match.captured(2).toInt(), 0) << qPrintable(counters);
    EXPECT_EQ(match.captured(3).toLongLong(), saved.size()) << qPrintable(counters);
    EXPECT_EQ(match.captured(4).toLongLong(), failures.size()) << qPrintable(counters);
    std::cout << "manual to depth " << kDepth << ": " << reference.pages.size() << " pages, "
              << reference.pictures.size() << " pictures named; saved " << saved.size() << ", listed "
              << failures.size() << "; wget saves " << wgetSaves.size() << "; exit " << run.exitCode << "\n"
              << qPrintable(run.out);
}
