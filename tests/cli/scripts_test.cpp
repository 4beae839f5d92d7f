// `lumora get --scripts` against pages on 127.0.0.1 whose pictures only
// scripts make: the built program with its page renderer beside it.
#include "lumoraprocess.h"
#include "scriptedsite.h"
#include "support/sandbox.h"
#include "support/waitfor.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// What one --json run reported, grouped by event name: the addresses of saved pictures as bytes,
// so they compare directly with the site's own URLs; the whole unrendered and contained events;
// and the summary.
struct Ends
{
    QSet<QByteArray> saved;
    QList<QJsonObject> unrendered;
    QList<QJsonObject> contained;
    QJsonObject summary;
};

// The --json lines of a run, by what they say.
Ends endsOf(const RunResult &run)
{
    Ends ends;
    // Each non-empty output line is parsed as one JSON object; a line that is not JSON yields an
    // empty object whose event name matches nothing, so it is dropped.
    for (const QString &line : run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QJsonObject event = QJsonDocument::fromJson(line.toUtf8()).object();
        const QString name = event.value(QLatin1String("event")).toString();
        if (name == u"saved")
            ends.saved.insert(event.value(QLatin1String("address")).toString().toUtf8());
        else if (name == u"unrendered")
            ends.unrendered.append(event);
        else if (name == u"contained")
            ends.contained.append(event);
        else if (name == u"summary")
            ends.summary = event;
    }
    return ends;
}

class ScriptsOption : public ::testing::Test
{
protected:
    // A single site is shared by every test of the suite: it is created before the first test and
    // deleted after the last, while each test gets its own Sandbox.
    static void SetUpTestSuite() { s_site = new ScriptedSite; }
    static void TearDownTestSuite() { delete s_site; }
    static inline ScriptedSite *s_site = nullptr;

    RunResult lumora(QStringList arguments) const
    {
        QProcess process;
        // --json is what endsOf reads, and --progress=none keeps the live line out of the output;
        // each run may take up to 120 seconds.
        arguments << "--json"
                  << "--progress=none"
                  << "--original-names";
        startLumoraProcess(process, m_sandbox, arguments);
        return finishLumora(process, 120000);
    }
    QString url(const std::string &path) const { return QString::fromUtf8(s_site->url(path)); }

    Sandbox m_sandbox;
};

TEST_F(ScriptsOption, PicturesThatScriptsMakeAreSavedOnlyWithTheOption)
{
    // The expected set is the union of the pictures the site says scripts build on these three
    // pages.
    QSet<QByteArray> scripted;
    for (const std::string page : {"/list.html", "/lazy.html", "/more.html"})
        for (const QByteArray &picture : s_site->scriptedPictures(page))
            scripted.insert(picture);

    const RunResult plain = lumora({"get", url("/index.html"), "--depth", "2", "--subdir", "plain"});
    // Without --scripts nothing may be saved, because these pictures exist only once scripts run.
    EXPECT_TRUE(endsOf(plain).saved.isEmpty()) << qPrintable(plain.out);

    const RunResult rendered = lumora({"get", url("/index.html"), "--depth", "2", "--subdir", "rendered", "--scripts"});
    const Ends ends = endsOf(rendered);
    // Set equality fails on a missing picture and on an extra one alike; no unrendered event means
    // every page was rendered.
    EXPECT_EQ(ends.saved, scripted) << qPrintable(rendered.out) << qPrintable(rendered.err);
    EXPECT_TRUE(ends.unrendered.isEmpty()) << qPrintable(rendered.out);
}

TEST_F(ScriptsOption, AGalleryBuiltFromItsJsonDataIsSavedWhole)
{
    QSet<QByteArray> photos;
    for (const QByteArray &picture : s_site->scriptedPictures("/viewer.html"))
        photos.insert(picture);
    const RunResult run = lumora({"get", url("/viewer.html"), "--scripts"});
    const Ends ends = endsOf(run);
    EXPECT_EQ(ends.saved, photos) << qPrintable(run.out) << qPrintable(run.err);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
}

TEST_F(ScriptsOption, APageThatGivesNothingWithoutItsScriptsEndsWithAHintToTheOption)
{
    // Read as served, the gallery is an empty frame and a script.
    const RunResult built = lumora({"get", url("/viewer.html")});
    const Ends builtEnds = endsOf(built);
    EXPECT_TRUE(builtEnds.saved.isEmpty());
    EXPECT_EQ(builtEnds.summary.value(QLatin1String("needing_scripts")).toInt(), 1) << qPrintable(built.out);
    EXPECT_TRUE(built.err.contains(QLatin1String("1 page gave nothing to follow without its scripts")))
        << qPrintable(built.err);
    EXPECT_TRUE(built.err.contains(QLatin1String("try --scripts"))) << qPrintable(built.err);
    EXPECT_EQ(built.exitCode, 0);

    // An ordinary page with a script, and the same gallery rendered: no hint.
    for (const QStringList &arguments :
         {QStringList{"get", url("/plain.html")}, QStringList{"get", url("/viewer.html"), "--scripts"}}) {
        const RunResult run = lumora(arguments);
        EXPECT_EQ(endsOf(run).summary.value(QLatin1String("needing_scripts")).toInt(), 0) << qPrintable(run.out);
        // In these two runs stderr must not mention --scripts at all.
        EXPECT_FALSE(run.err.contains(QLatin1String("--scripts"))) << qPrintable(run.err);
    }
}

TEST_F(ScriptsOption, APageIsNamedTheSameWithAndWithoutItsScripts)
{
    // The rendered document writes the title's references and blanks its
    // own way; the name is the title as shown either way.
    const QString title = QStringLiteral("Wallpapers \u2013 Photo&Blog");
    const RunResult plain = lumora({"get", url("/titled.html"), "--subdir", "plain"});
    // The title holds a dash and an ampersand; the second search is expected under the same name
    // with "(2)" added, because the first run already took it, so a differently read title would
    // fail here.
    EXPECT_EQ(endsOf(plain).summary.value(QLatin1String("search")).toString(), title) << qPrintable(plain.out);
    const RunResult rendered = lumora({"get", url("/titled.html"), "--subdir", "rendered", "--scripts"});
    EXPECT_EQ(endsOf(rendered).summary.value(QLatin1String("search")).toString(), title + QLatin1String("(2)"))
        << qPrintable(rendered.out);
}

TEST_F(ScriptsOption, APageWhoseScriptNeverStopsIsReadWithoutItsScriptsAndTheCrawlGoesOn)
{
    // The page's scripts get no longer than a request may stay silent:
    // long enough that the page's own fetch, beside the renderer starting
    // on a loaded machine, is not cut off as silent too.
    const RunResult run = lumora({"get", url("/endless.html"), "--scripts", "--timeout", "5"});
    const Ends ends = endsOf(run);
    // There must be exactly one unrendered event, for the endless page, and its reason says the
    // time ran out.
    ASSERT_EQ(ends.unrendered.size(), 1) << qPrintable(run.out) << qPrintable(run.err);
    EXPECT_EQ(ends.unrendered[0].value(QLatin1String("address")).toString(), url("/endless.html"));
    EXPECT_TRUE(ends.unrendered[0].value(QLatin1String("reason")).toString().contains(QLatin1String("ran out of time")))
        << qPrintable(run.out);
    // The picture of the served page is found all the same.
    EXPECT_EQ(ends.saved, QSet<QByteArray>{s_site->url("/pictures/static.png")});

    // Counted apart from the failures, and listed with them with its reason,
    // so the window's list and `lumora failures` say why too.
    EXPECT_EQ(ends.summary.value(QLatin1String("unrendered")).toInt(), 1) << qPrintable(run.out);
    EXPECT_EQ(ends.summary.value(QLatin1String("failed")).toInt(), 0) << qPrintable(run.out);
    EXPECT_EQ(run.exitCode, 0);
    // The search name from the summary lets a separate failures command, run in the same sandbox,
    // read the store the get run left; its line must give the address, a tab, and the reason.
    const QString search = ends.summary.value(QLatin1String("search")).toString();
    QProcess failures;
    startLumoraProcess(failures, m_sandbox, {"failures", search});
    const RunResult listed = finishLumora(failures, 30000);
    EXPECT_TRUE(listed.out.startsWith(url("/endless.html") + QLatin1String("\tread without its scripts: ")))
        << qPrintable(listed.out) << qPrintable(listed.err);
}

TEST_F(ScriptsOption, APageThatSendsItselfElsewhereIsReadAsItsOwnAddressServedWithTheReason)
{
    const RunResult run = lumora({"get", url("/leave.html"), "--scripts"});
    const Ends ends = endsOf(run);
    // Its own picture, never the other page's under its address.
    EXPECT_EQ(ends.saved, QSet<QByteArray>{s_site->url("/pictures/leave-own.png")}) << qPrintable(run.out);
    ASSERT_EQ(ends.unrendered.size(), 1) << qPrintable(run.out);
    EXPECT_EQ(ends.unrendered[0].value(QLatin1String("address")).toString(), url("/leave.html"));
    EXPECT_EQ(
        ends.unrendered[0].value(QLatin1String("reason")).toString(),
        QStringLiteral("read without its scripts: the page went to another address (%1)").arg(url("/elsewhere.html")))
        << qPrintable(run.out);
    // None of the requests the site recorded may be for the other page.
    for (const auto &seen : s_site->seen())
        EXPECT_NE(seen.path, "/elsewhere.html");
}

TEST_F(ScriptsOption, APageRenderedWithRequestsRefusedIsListedWithThemAndKeepsItsPictures)
{
    const RunResult run = lumora({"get", url("/beacon.html"), "--scripts"});
    const Ends ends = endsOf(run);
    // The page keeps its picture while the refused request is reported in a contained event, with
    // a count, a kind and the refused address, and counted once in the summary.
    EXPECT_EQ(ends.saved, QSet<QByteArray>{s_site->url("/pictures/beacon-own.png")}) << qPrintable(run.out);
    ASSERT_EQ(ends.contained.size(), 1) << qPrintable(run.out);
    EXPECT_EQ(ends.contained[0].value(QLatin1String("reason")).toString(),
              QStringLiteral("rendered, but refused 1 of its requests: beacon or ping (1: %1)").arg(url("/collect")));
    EXPECT_EQ(ends.summary.value(QLatin1String("contained")).toInt(), 1) << qPrintable(run.out);
    EXPECT_EQ(run.exitCode, 0);
    // The refused request must never reach the site.
    for (const auto &seen : s_site->seen())
        EXPECT_NE(seen.path, "/collect");
}

// The processes below pid, from /proc: (pid, name).
QList<QPair<qint64, QString>> descendantsOf(qint64 pid)
{
    // Two passes: first one scan of /proc maps each parent to its children and each pid to its
    // name; then the tree is walked down from pid. The snapshot is taken once, so a process
    // started after the scan is not found, and pid itself is never in the result.
    QMap<qint64, QList<qint64>> children;
    QMap<qint64, QString> names;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 id = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(id));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // The name sits in parentheses and may itself hold spaces or ")", so the fields are read
        // only after the last ")"; close + 2 skips the ") " that follows it.
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0)
            continue;
        // pid (name) state ppid ...
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        // fields[0] is the state and fields[1] the parent pid; for example "123 (a b) S 45 ..."
        // gives "S" and "45", so 123 is recorded as a child of 45 named "a b". Zombies are skipped
        // as already ended.
        if (fields.size() < 2 || fields[0] == "Z")
            continue;
        children[fields[1].toLongLong()].append(id);
        names[id] = QString::fromUtf8(line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1));
    }
    QList<QPair<qint64, QString>> found;
    QList<qint64> pending{pid};
    while (!pending.isEmpty())
        for (const qint64 child : children.value(pending.takeLast())) {
            found.append({child, names.value(child)});
            pending.append(child);
        }
    return found;
}

bool running(qint64 pid)
{
    // A missing stat file means the process has ended.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // A zombie has ended; whoever inherited it reaps it in its own time.
    return !line.mid(line.lastIndexOf(')') + 2).startsWith('Z');
}

TEST_F(ScriptsOption, AKilledProgramLeavesNoRendererBehind)
{
    QProcess process;
    // The fixture's lumora() is not used here, because this test must kill the program while it
    // runs instead of waiting for it to finish.
    startLumoraProcess(process, m_sandbox, {"get", url("/endless.html"), "--scripts", "--json", "--progress=none"});
    // The engine is up once its own processes run below the helper.
    QList<QPair<qint64, QString>> below;
    // Each poll rescans the tree into below, so after the wait below holds the last scan, the one
    // in which an engine process was seen; the wait allows up to 30 seconds.
    const auto engineRunning = [&] {
        below = descendantsOf(process.processId());
        for (const auto &[pid, name] : below)
            if (name.startsWith(QLatin1String("QtWebEngine")))
                return true;
        return false;
    };
    ASSERT_TRUE(waitFor(engineRunning, 30000)) << "no engine started";
    bool helperFound = false;
    for (const auto &[pid, name] : below)
        helperFound = helperFound || name == u"lumora-render";
    EXPECT_TRUE(helperFound);

    ::kill(pid_t(process.processId()), SIGKILL);
    const bool allGone = waitFor(
        [&] {
            for (const auto &[pid, name] : below)
                if (running(pid))
                    return false;
            return true;
        },
        1000);
    // The survivors are collected only to name them in the failure message.
    QStringList left;
    for (const auto &[pid, name] : below)
        if (running(pid))
            left.append(QStringLiteral("%1 %2").arg(pid).arg(name));
    EXPECT_TRUE(allGone) << qPrintable(left.join(QStringLiteral(", ")));
    // Waits for QProcess to see the killed program end before the leftovers are killed.
    process.waitForFinished(5000);
    // Whatever is left goes, so the next test starts clean.
    for (const auto &[pid, name] : below)
        if (running(pid))
            ::kill(pid_t(pid), SIGKILL);
}

} // namespace
