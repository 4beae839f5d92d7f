/*
 * Checks DesktopWallpaper and WallpaperJob against shell scripts placed first on PATH and named
 * after each desktop's tool; each script logs its arguments and exits with a chosen code. A set
 * call reads the picture by its contents, writes it as Wallpaper.bmp in the workspace, reports the
 * file and style through the recording callback, and offers the file to the portal callback. When
 * the portal declines, the tool chosen by XDG_CURRENT_DESKTOP is run. An empty returned string
 * means success, and any other text is the message for the user. WallpaperJob does the same work
 * away from the event loop, one request at a time, and signals finished with that message.
 */
#include "support/picturefiles.h"
#include "support/sandbox.h"
#include "ui/desktopwallpaper.h"
#include "ui/wallpaperjob.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QImageReader>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Stand-ins for the desktop programs, first on PATH. Each appends its name
// and arguments, one per line, to a log the test reads once it has ended.
class Wallpaper : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The environment is saved before it is changed, so TearDown can restore it for later
        // tests.
        m_oldPath = qgetenv("PATH");
        m_oldDesktop = qgetenv("XDG_CURRENT_DESKTOP");
        const QString bin = sandbox.path() + "/bin";
        // Every script exits 0 unless a test rewrites it to fail.
        fake("gsettings", "0", "");
        fake("qdbus6", "0", "");
        // With -l as its third argument, xfconf-query prints the property paths that the XFCE case
        // then sets.
        fake("xfconf-query", "0",
             "[ \"$3\" = -l ] && printf '%s\\n' /backdrop/screen0/monitor0/workspace0/last-image "
             "/backdrop/screen0/monitor0/workspace0/image-style /backdrop/single-workspace-mode\n");
        // Prepended so these scripts are found before any installed tool of the same name.
        qputenv("PATH", (bin + ":").toUtf8() + m_oldPath);
        workspace = sandbox.path() + "/workspace";
        sandbox.writeFile("workspace/.keep", "");
    }
    void TearDown() override
    {
        qputenv("PATH", m_oldPath);
        qputenv("XDG_CURRENT_DESKTOP", m_oldDesktop);
    }

    void fake(const QString &name, const QString &exitCode, const QString &extra)
    {
        // The script writes its name and then every argument in brackets on one line of the log,
        // runs the extra shell text, and exits with the given code. The brackets make empty
        // arguments visible, as in clear.
        const QString script =
            QString("#!/bin/sh\n"
                    "{ printf '%s' \"%1\"; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; echo; } >> '%2'\n"
                    "%3exit %4\n")
                .arg(name, log(), extra, exitCode);
        const QString path = sandbox.writeFile("bin/" + name, script.toUtf8());
        // Owner execute permission is needed for the script to run by name.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString log() const { return sandbox.path() + "/calls.log"; }
    QStringList calls() const
    {
        // The log's lines, with empty parts dropped.
        return QString::fromUtf8(sandbox.readFile("calls.log")).split('\n', Qt::SkipEmptyParts);
    }

    // The first callback appends each file and style to recorded. The second acts as the portal:
    // it logs the file and answers portalTakesIt.
    DesktopWallpaper wallpaper(bool portalTakesIt)
    {
        return DesktopWallpaper(
            workspace,
            [this](const QString &file, const QByteArray &style) {
                recorded.append({file, style});
            },
            [this, portalTakesIt](const QString &file) {
                portalFiles.append(file);
                return portalTakesIt;
            });
    }

    Sandbox sandbox;
    QString workspace;
    QList<QPair<QString, QByteArray>> recorded;
    QStringList portalFiles;

private:
    QByteArray m_oldPath;
    QByteArray m_oldDesktop;
};

TEST_F(Wallpaper, EachDesktopIsToldInItsOwnWay)
{
    const QString picture = sandbox.writeFile("pic.png", fixturePng(64, 48, 1));
    const QString bmp = workspace + "/Wallpaper.bmp";
    const QString uri = QUrl::fromLocalFile(bmp).toString();
    struct Case
    {
        const char *desktop;
        QByteArray style;
        bool portal;
        QStringList expected;
    };
    // When the portal takes the file, no desktop tool runs. Otherwise GNOME, also matched inside
    // "ubuntu:GNOME", gets both URIs and a picture-options value from the style: "1" gives
    // wallpaper and "0" gives centered. XFCE lists its properties first and sets style "2" as
    // image-style 4.
    const QList<Case> cases = {
        {"GNOME", "1", true, {}},
        {"ubuntu:GNOME",
         "1",
         false,
         {"gsettings [set] [org.gnome.desktop.background] [picture-uri] [" + uri + "]",
          "gsettings [set] [org.gnome.desktop.background] [picture-uri-dark] [" + uri + "]",
          "gsettings [set] [org.gnome.desktop.background] [picture-options] [wallpaper]"}},
        {"GNOME",
         "0",
         false,
         {"gsettings [set] [org.gnome.desktop.background] [picture-uri] [" + uri + "]",
          "gsettings [set] [org.gnome.desktop.background] [picture-uri-dark] [" + uri + "]",
          "gsettings [set] [org.gnome.desktop.background] [picture-options] [centered]"}},
        {"XFCE",
         "2",
         false,
         {"xfconf-query [-c] [xfce4-desktop] [-l]",
          "xfconf-query [-c] [xfce4-desktop] [-p] [/backdrop/screen0/monitor0/workspace0/last-image] [-s] [" + bmp
              + "]",
          "xfconf-query [-c] [xfce4-desktop] [-p] [/backdrop/screen0/monitor0/workspace0/image-style] [-n] [-t] "
          "[int] [-s] [4]"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.desktop);
        // Each case starts from an empty log and record, so the calls checked are its own.
        QFile::remove(log());
        recorded.clear();
        qputenv("XDG_CURRENT_DESKTOP", c.desktop);
        EXPECT_EQ(wallpaper(c.portal).set(picture, c.style), QString());
        EXPECT_EQ(calls(), c.expected);
        ASSERT_EQ(recorded.size(), 1);
        // Every case records the written BMP and the style exactly once, whether the portal or a
        // tool took it.
        EXPECT_EQ(recorded.at(0), qMakePair(bmp, c.style));
    }
}

TEST_F(Wallpaper, PlasmaGetsAScriptWithTheFileAndFillMode)
{
    const QString picture = sandbox.writeFile("pic.png", fixturePng(64, 48, 1));
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    // kCentered becomes Plasma's FillMode 6, in a single evaluateScript call that carries the
    // BMP's file URI.
    EXPECT_EQ(wallpaper(false).set(picture, DesktopWallpaper::kCentered), QString());
    const QStringList made = calls();
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(
        made.at(0).startsWith("qdbus6 [org.kde.plasmashell] [/PlasmaShell] [org.kde.PlasmaShell.evaluateScript]"));
    EXPECT_TRUE(made.at(0).contains(QUrl::fromLocalFile(workspace + "/Wallpaper.bmp").toString()));
    EXPECT_TRUE(made.at(0).contains("\"FillMode\", 6"));
}

TEST_F(Wallpaper, NoWayLeftTellsTheUserButKeepsTheFile)
{
    const QString picture = sandbox.writeFile("pic.png", fixturePng(64, 48, 1));
    qputenv("XDG_CURRENT_DESKTOP", "SomethingElse");
    // With no known desktop and the portal declining, set returns a message, yet the BMP was still
    // written and recorded.
    EXPECT_FALSE(wallpaper(false).set(picture, "0").isEmpty());
    EXPECT_EQ(recorded.size(), 1);

    // A desktop program that fails counts as no way.
    fake("gsettings", "1", "");
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    const QString failure = wallpaper(false).set(picture, "0");
    EXPECT_TRUE(failure.contains("could not be told")) << failure.toStdString();
}

TEST_F(Wallpaper, PictureIsReadByItsContentsAndTheFileOverwritten)
{
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    // Named JPEG, holding a PNG: read all the same.
    const QString first = sandbox.writeFile("first.JPEG", fixturePng(64, 48, 1));
    const QString second = sandbox.writeFile("second.gif", fixtureGif(30, 20, 2));
    // Both pictures go to the same Wallpaper.bmp, so the later 30x20 GIF replaces the 64x48 PNG,
    // and the portal is offered that same path each time.
    EXPECT_EQ(wallpaper(true).set(first, "2"), QString());
    EXPECT_EQ(wallpaper(true).set(second, "2"), QString());
    QImageReader written(workspace + "/Wallpaper.bmp");
    EXPECT_EQ(written.format(), QByteArray("bmp"));
    EXPECT_EQ(written.size(), QSize(30, 20));
    EXPECT_EQ(portalFiles, QStringList({workspace + "/Wallpaper.bmp", workspace + "/Wallpaper.bmp"}));
}

TEST_F(Wallpaper, UnreadablePictureChangesNothing)
{
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    const QString broken = sandbox.writeFile("broken.jpg", "no picture here");
    // A text file with a picture suffix and a file that does not exist both stop before anything
    // is written, recorded or told.
    for (const QString &path : {broken, sandbox.path() + "/missing.jpg"}) {
        const QString failure = wallpaper(true).set(path, "1");
        EXPECT_TRUE(failure.contains("cannot be read")) << failure.toStdString();
    }
    EXPECT_TRUE(recorded.isEmpty());
    EXPECT_TRUE(portalFiles.isEmpty());
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_FALSE(QFile::exists(workspace + "/Wallpaper.bmp"));
}

TEST_F(Wallpaper, ClearEmptiesTheValuesAndSkipsThePortal)
{
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    // Clearing records an empty file and style, skips the portal, and sends GNOME empty URIs with
    // picture-options none.
    EXPECT_EQ(wallpaper(true).clear(), QString());
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded.at(0), qMakePair(QString(), QByteArray()));
    EXPECT_TRUE(portalFiles.isEmpty());
    EXPECT_EQ(calls(),
              QStringList({"gsettings [set] [org.gnome.desktop.background] [picture-uri] []",
                           "gsettings [set] [org.gnome.desktop.background] [picture-uri-dark] []",
                           "gsettings [set] [org.gnome.desktop.background] [picture-options] [none]"}));
}

TEST_F(Wallpaper, TheDesktopIsToldOffTheEventLoop)
{
    // gsettings waits until the test lets it go; meanwhile the loop that
    // drives every transfer must go on.
    const QString gate = sandbox.path() + "/gate";
    // A FIFO blocks its reader until a writer sends a line, which holds the first gsettings call
    // open.
    ASSERT_EQ(::mkfifo(gate.toLocal8Bit().constData(), 0600), 0);
    // Only the first call waits at the gate.
    fake("gsettings", "0", QString("[ -e '%1.passed' ] || { : > '%1.passed'; read line < '%1'; }\n").arg(gate));
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    const QString picture = sandbox.writeFile("pic.png", fixturePng(64, 48, 1));
    // The portal callback declines, so the GNOME tool has to run and meets the gate.
    WallpaperJob job(
        workspace,
        [this](const QString &file, const QByteArray &style) {
            recorded.append({file, style});
        },
        [](const QString &) { return false; });
    QSignalSpy finished(&job, &WallpaperJob::finished);

    // set starts the work and returns true; a second request while it runs is refused.
    ASSERT_TRUE(job.set(picture, "2"));
    EXPECT_FALSE(job.set(picture, "1")); // one at a time
    bool loopRan = false;
    // A zero-delay timer can fire only if the event loop keeps turning while gsettings is blocked.
    QTimer::singleShot(0, [&] { loopRan = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return loopRan; }, 10000));
    // Still running and with no finished signal yet, the work is shown to be held at the gate.
    EXPECT_TRUE(job.running());
    EXPECT_TRUE(finished.isEmpty());

    QFile opened(gate);
    // Opening a FIFO for writing waits until a reader has it open, and the unbuffered write hands
    // the line over at once.
    ASSERT_TRUE(opened.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    opened.write("go\n");
    opened.close();
    ASSERT_TRUE(finished.wait(10000));
    // An empty message in the finished signal means success.
    EXPECT_EQ(finished.first().first().toString(), QString());
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded.at(0).second, QByteArray("2"));
    // The three gsettings lines are the URI, the dark URI and the picture options, and only the
    // first of them waited.
    EXPECT_EQ(calls().size(), 3);
}

} // namespace
