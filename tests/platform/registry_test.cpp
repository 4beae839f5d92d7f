#include "platform/registry.h"
#include "support/sandbox.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {
const QString kKey = QStringLiteral("\\Software\\Lumora\\srl");

QByteArray allBytes()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}
} // namespace

TEST(Registry, everyByteStringRoundTripsThroughTheFile)
{
    Sandbox sandbox;
    const QString path = sandbox.path() + QStringLiteral("/cfg/registry.conf");
    const QByteArray values[] = {allBytes(), "plain", "a=b%c", "", " lead and trail ", "\r\n[section]\n"};
    {
        Registry registry(path);
        for (int i = 0; i < int(std::size(values)); ++i)
            registry.setValue(kKey, QStringLiteral("v%1").arg(i), values[i]);
    }
    Registry reread(path);
    for (int i = 0; i < int(std::size(values)); ++i) {
        EXPECT_TRUE(reread.hasValue(kKey, QStringLiteral("v%1").arg(i)));
        EXPECT_EQ(reread.value(kKey, QStringLiteral("v%1").arg(i)), values[i]) << i;
    }
}

TEST(Registry, namesMatchWithoutRegardToCaseAndTheFileIsPrivate)
{
    Sandbox sandbox;
    const QString path = sandbox.path() + QStringLiteral("/registry.conf");
    Registry registry(path);
    registry.setValue(kKey, QStringLiteral("Agent"), "one");
    registry.setValue(QStringLiteral("\\SOFTWARE\\lumora\\SRL"), QStringLiteral("agent"), "two");
    EXPECT_EQ(registry.value(kKey, QStringLiteral("AGENT")), "two");
    EXPECT_FALSE(registry.hasValue(QStringLiteral("\\Software\\GVT"), QStringLiteral("agent")));

    const QFile::Permissions perms = QFileInfo(path).permissions();
    EXPECT_TRUE(perms & QFile::ReadOwner);
    EXPECT_FALSE(perms & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther));
}

TEST(Registry, aBatchWritesOnceAtItsEndAndAnUnwritableFileThrows)
{
    Sandbox sandbox;
    const QString path = sandbox.path() + QStringLiteral("/registry.conf");
    Registry registry(path);
    {
        Registry::Batch batch(registry);
        registry.setValue(kKey, QStringLiteral("a"), "1");
        EXPECT_FALSE(QFile::exists(path));
    }
    EXPECT_TRUE(QFile::exists(path));

    sandbox.writeFile(QStringLiteral("blocker"), "a file where a folder should be");
    Registry blocked(sandbox.path() + QStringLiteral("/blocker/registry.conf"));
    EXPECT_THROW(blocked.setValue(kKey, QStringLiteral("a"), "1"), RegistryError);
}
