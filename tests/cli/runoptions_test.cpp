#include "cli/runoptions.h"
#include "settings/settingsrecords.h"

#include <QCommandLineParser>

#include <gtest/gtest.h>

// Each type flag turns off its own type and no other.
TEST(RunOptions, typeFlagsTurnOffTheirTypeOnly)
{
    struct Case
    {
        const char *flag;
        bool jpg, gif, webp, avif;
    };
    const Case cases[] = {
        {"--no-jpg", false, true, true, true},
        {"--no-gif", true, false, true, true},
        {"--no-webp", true, true, false, true},
        {"--no-avif", true, true, true, false},
    };
    for (const Case &c : cases) {
        QCommandLineParser parser;
        RunOptions::addTo(parser);
        ASSERT_TRUE(parser.parse({QStringLiteral("lumora"), QString::fromLatin1(c.flag)})) << c.flag;
        RunOptions options;
        QString error;
        ASSERT_TRUE(options.readFrom(parser, error)) << error.toStdString();
        SearchParameters p;
        options.applyTo(p);
        EXPECT_EQ(p.jpg, c.jpg) << c.flag;
        EXPECT_EQ(p.gif, c.gif) << c.flag;
        EXPECT_EQ(p.webp, c.webp) << c.flag;
        EXPECT_EQ(p.avif, c.avif) << c.flag;
    }
    EXPECT_TRUE(QByteArray(RunOptions::helpText()).contains("--no-webp, --no-avif"));
}
