// Galleries as people publish them: Debian's gallery generators make a
// gallery of a few photos at test time, nginx serves it, and the thumbnails
// flow (thumbs, tick --all, big) with a new settings file must end with
// every photo, byte for byte, and no thumbnail kept twice.

#include "lumoraprocess.h"
#include "nginxserver.h"
#include "support/picturefiles.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <memory>

namespace {
struct Photo
{
    QString name;
    QByteArray bytes;
};

// Noise keeps the thumbnails as heavy as a photo's are (the PNG's is over
// 20 KB), and one photo is larger than the 300 KB a thumbnail may weigh.
QList<Photo> photos()
{
    return {
        {QStringLiteral("harbour.jpg"), FixtureJpeg(900, 600, 1)},
        {QStringLiteral("forest.jpg"), FixtureJpeg(640, 480, 2)},
        {QStringLiteral("dunes.png"), fixturePng(500, 375, 3)},
        {QStringLiteral("night.jpg"), FixtureJpeg(480, 640, 4)},
    };
}

struct Generator
{
    const char *program;
    QStringList arguments;
};

QByteArray digest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

class Galleries : public ::testing::TestWithParam<const char *>
{
protected:
    static void SetUpTestSuite()
    {
        s_root = std::make_unique<QTemporaryDir>();
        // Each generator in its own folder, with its defaults: thumbnails
        // that link a page of their own showing the photo.
        const std::map<QString, Generator> generators = {
            {QStringLiteral("llgal"), {"llgal", {}}},
            {QStringLiteral("igal2"), {"igal2", {}}},
        };
        for (const auto &[name, generator] : generators) {
            const QString folder = s_root->filePath(name);
            QDir().mkpath(folder);
            for (const Photo &photo : photos()) {
                QFile file(folder + u'/' + photo.name);
                if (!file.open(QIODevice::WriteOnly) || file.write(photo.bytes) != photo.bytes.size()) {
                    s_error = QStringLiteral("cannot write ") + file.fileName();
                    return;
                }
            }
            QProcess process;
            process.setWorkingDirectory(folder);
            process.setProcessChannelMode(QProcess::MergedChannels);
            process.start(QString::fromLatin1(generator.program), generator.arguments);
            if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
                || process.exitCode() != 0 || !QFile::exists(folder + QStringLiteral("/index.html"))) {
                s_error = QStringLiteral("%1 did not make its gallery: %2")
                              .arg(QString::fromLatin1(generator.program), QString::fromLocal8Bit(process.readAll()));
                return;
            }
        }
        s_server = std::make_unique<NginxServer>(s_root->path(), QStringLiteral("/nothing-held/"), freePortForNginx());
        if (!s_server->start(s_error))
            return;
        s_ready = true;
    }
    static void TearDownTestSuite()
    {
        s_server.reset();
        s_root.reset();
    }

    // The Makefile installs the generators and nginx: a gallery that cannot
    // be made or served is a failure, not a reason to skip.
    void SetUp() override { ASSERT_TRUE(s_ready) << qPrintable(s_error); }

    QString galleryUrl() const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2/index.html")
            .arg(s_server->port())
            .arg(QString::fromLatin1(GetParam()));
    }

    RunResult lumora(const QStringList &arguments, int timeoutMs = 120000) const
    {
        QProcess process;
        startLumoraProcess(process, m_sandbox, arguments);
        return finishLumora(process, timeoutMs);
    }

    // The one search of the sandbox's history.
    QString searchName() const
    {
        const RunResult listing = lumora({"searches"});
        return listing.out.section(u'\n', 0, 0).section(u'\t', 0, 0);
    }

    // Digests of the files saved, with how often each is there.
    QMap<QByteArray, int> savedDigests() const
    {
        QMap<QByteArray, int> digests;
        QDirIterator files(m_sandbox.picturesHome(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                ++digests[digest(file.readAll())];
        }
        return digests;
    }

    // The generator's thumbnails as it wrote them (both name them so).
    QSet<QByteArray> thumbnailDigests() const
    {
        QSet<QByteArray> thumbnails;
        QDirIterator files(s_root->filePath(QString::fromLatin1(GetParam())), {"*thumb*"}, QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                thumbnails.insert(digest(file.readAll()));
        }
        return thumbnails;
    }

    Sandbox m_sandbox;
    static inline std::unique_ptr<QTemporaryDir> s_root;
    static inline std::unique_ptr<NginxServer> s_server;
    static inline bool s_ready = false;
    static inline QString s_error;
};

TEST_P(Galleries, ThumbnailsTickedAllThenBigGivesEveryPhotoOnce)
{
    RunResult run = lumora({"thumbs", galleryUrl(), "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.out + run.err);
    const QString name = searchName();
    ASSERT_FALSE(name.isEmpty());

    // Every thumbnail is kept, however much today's thumbnails weigh.
    const QSet<QByteArray> thumbnails = thumbnailDigests();
    ASSERT_EQ(thumbnails.size(), photos().size());
    QMap<QByteArray, int> saved = savedDigests();
    for (const QByteArray &thumbnail : thumbnails)
        EXPECT_EQ(saved.value(thumbnail), 1);

    run = lumora({"tick", name, "--all"});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.out + run.err);
    run = lumora({"big", name, "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.out + run.err);

    // Each photo once, byte for byte, and the thumbnails made way for them.
    saved = savedDigests();
    for (const Photo &photo : photos())
        EXPECT_EQ(saved.value(digest(photo.bytes)), 1) << qPrintable(photo.name);
    EXPECT_EQ(saved.size(), photos().size());
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        EXPECT_EQ(it.value(), 1);

    // Nothing of a healthy gallery is listed as failed.
    run = lumora({"failures", name});
    EXPECT_TRUE(run.out.trimmed().isEmpty()) << qPrintable(run.out);
}

INSTANTIATE_TEST_SUITE_P(DebianGenerators, Galleries, ::testing::Values("llgal", "igal2"));
} // namespace
