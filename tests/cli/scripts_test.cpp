// `lumora get --scripts` against pages on 127.0.0.1 whose pictures only
// scripts make: the built program with its page renderer beside it.
#include "lumoraprocess.h"
#include "scriptedsite.h"
#include "support/sandbox.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

namespace {

struct Ends
{
    QSet<QByteArray> saved;
    QList<QJsonObject> unrendered;
    QJsonObject summary;
};

// The --json lines of a run, by what they say.
Ends EndsOf(const RunResult &run)
{
    Ends ends;
    for (const QString &line : run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QJsonObject event = QJsonDocument::fromJson(line.toUtf8()).object();
        const QString name = event.value(QLatin1String("event")).toString();
        if (name == u"saved")
            ends.saved.insert(event.value(QLatin1String("address")).toString().toUtf8());
        else if (name == u"unrendered")
            ends.unrendered.append(event);
        else if (name == u"summary")
            ends.summary = event;
    }
    return ends;
}

class ScriptsOption : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_site = new ScriptedSite; }
    static void TearDownTestSuite() { delete s_site; }
    static inline ScriptedSite *s_site = nullptr;

    RunResult lumora(QStringList arguments) const
    {
        QProcess process;
        arguments << "--json" << "--progress=none" << "--original-names";
        StartLumora(process, m_sandbox, arguments);
        return FinishLumora(process, 120000);
    }
    QString url(const std::string &path) const { return QString::fromUtf8(s_site->url(path)); }

    Sandbox m_sandbox;
};

TEST_F(ScriptsOption, PicturesThatScriptsMakeAreSavedOnlyWithTheOption)
{
    QSet<QByteArray> scripted;
    for (const std::string page : {"/list.html", "/lazy.html", "/more.html"})
        for (const QByteArray &picture : s_site->scriptedPictures(page))
            scripted.insert(picture);

    const RunResult plain = lumora({"get", url("/index.html"), "--depth", "2", "--subdir", "plain"});
    EXPECT_TRUE(EndsOf(plain).saved.isEmpty()) << qPrintable(plain.out);

    const RunResult rendered = lumora({"get", url("/index.html"), "--depth", "2", "--subdir", "rendered", "--scripts"});
    const Ends ends = EndsOf(rendered);
    EXPECT_EQ(ends.saved, scripted) << qPrintable(rendered.out) << qPrintable(rendered.err);
    EXPECT_TRUE(ends.unrendered.isEmpty()) << qPrintable(rendered.out);
}

TEST_F(ScriptsOption, AGalleryBuiltFromItsJsonDataIsSavedWhole)
{
    QSet<QByteArray> photos;
    for (const QByteArray &picture : s_site->scriptedPictures("/viewer.html"))
        photos.insert(picture);
    const RunResult run = lumora({"get", url("/viewer.html"), "--scripts"});
    const Ends ends = EndsOf(run);
    EXPECT_EQ(ends.saved, photos) << qPrintable(run.out) << qPrintable(run.err);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
}

TEST_F(ScriptsOption, APageThatGivesNothingWithoutItsScriptsEndsWithAHintToTheOption)
{
    // Read as served, the gallery is an empty frame and a script.
    const RunResult built = lumora({"get", url("/viewer.html")});
    const Ends builtEnds = EndsOf(built);
    EXPECT_TRUE(builtEnds.saved.isEmpty());
    EXPECT_EQ(builtEnds.summary.value(QLatin1String("needing_scripts")).toInt(), 1) << qPrintable(built.out);
    EXPECT_TRUE(built.err.contains(QLatin1String("1 page gave nothing to follow without its scripts"))) << qPrintable(built.err);
    EXPECT_TRUE(built.err.contains(QLatin1String("try --scripts"))) << qPrintable(built.err);
    EXPECT_EQ(built.exitCode, 0);

    // An ordinary page with a script, and the same gallery rendered: no hint.
    for (const QStringList &arguments : {QStringList{"get", url("/plain.html")}, QStringList{"get", url("/viewer.html"), "--scripts"}}) {
        const RunResult run = lumora(arguments);
        EXPECT_EQ(EndsOf(run).summary.value(QLatin1String("needing_scripts")).toInt(), 0) << qPrintable(run.out);
        EXPECT_FALSE(run.err.contains(QLatin1String("--scripts"))) << qPrintable(run.err);
    }
}

TEST_F(ScriptsOption, APageIsNamedTheSameWithAndWithoutItsScripts)
{
    // The rendered document writes the title's references and blanks its
    // own way; the name is the title as shown either way.
    const QString title = QStringLiteral("Wallpapers \u2013 Photo&Blog");
    const RunResult plain = lumora({"get", url("/titled.html"), "--subdir", "plain"});
    EXPECT_EQ(EndsOf(plain).summary.value(QLatin1String("search")).toString(), title) << qPrintable(plain.out);
    const RunResult rendered = lumora({"get", url("/titled.html"), "--subdir", "rendered", "--scripts"});
    EXPECT_EQ(EndsOf(rendered).summary.value(QLatin1String("search")).toString(), title + QLatin1String("(2)"))
        << qPrintable(rendered.out);
}

TEST_F(ScriptsOption, APageWhoseScriptNeverStopsIsReadWithoutItsScriptsAndTheCrawlGoesOn)
{
    // The page's scripts get no longer than a request may stay silent.
    const RunResult run = lumora({"get", url("/endless.html"), "--scripts", "--timeout", "2"});
    const Ends ends = EndsOf(run);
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
    const QString search = ends.summary.value(QLatin1String("search")).toString();
    QProcess failures;
    StartLumora(failures, m_sandbox, {"failures", search});
    const RunResult listed = FinishLumora(failures, 30000);
    EXPECT_TRUE(listed.out.startsWith(url("/endless.html") + QLatin1String("\tread without its scripts: ")))
        << qPrintable(listed.out) << qPrintable(listed.err);
}

} // namespace
