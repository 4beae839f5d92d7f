/*
 * Tests Registry against a real file in a sandbox folder, reading back through a fresh Registry on
 * the same path so only what reached the disk is seen. Values of any bytes round-trip, key and
 * value names match regardless of case, and the file gets no group or other permissions. A Batch
 * holds writes until it ends, and an unwritable path makes setValue throw RegistryError. When a
 * write is cut short, the old file stays and the change is written with the next one. Two objects
 * on one path keep each other's values.
 */
#include "platform/registry.h"
#include "support/filesizelimit.h"
#include "support/sandbox.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {
const QString kKey = QStringLiteral("\\Software\\Lumora\\srl");

// Each byte value from 0 to 255 once, so NUL, CR, LF, '=' and non-ASCII bytes all pass through the
// file's encoding.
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
    // The empty value, spaces at both ends and text that looks like a line break plus a section
    // header would each be lost or misread if stored unescaped.
    const QByteArray values[] = {allBytes(), "plain", "a=b%c", "", " lead and trail ", "\r\n[section]\n"};
    {
        Registry registry(path);
        for (int i = 0; i < int(std::size(values)); ++i)
            registry.setValue(kKey, QStringLiteral("v%1").arg(i), values[i]);
    }
    // The writing Registry is gone by now, so these values can only come from the file.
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
    // Same key and name in other case: this overwrites "one" instead of adding a second entry.
    registry.setValue(QStringLiteral("\\SOFTWARE\\lumora\\SRL"), QStringLiteral("agent"), "two");
    EXPECT_EQ(registry.value(kKey, QStringLiteral("AGENT")), "two");
    EXPECT_FALSE(registry.hasValue(QStringLiteral("\\Software\\GVT"), QStringLiteral("agent")));

    const QFile::Permissions perms = QFileInfo(path).permissions();
    EXPECT_TRUE(perms & QFile::ReadOwner);
    // Only the owner may read the file; it must not be readable or writable by group or others.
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
        // Inside the batch the change is held: the file is not even created yet.
        EXPECT_FALSE(QFile::exists(path));
    }
    EXPECT_TRUE(QFile::exists(path));

    // A plain file where the folder should be, so the folder for the registry file cannot be made.
    sandbox.writeFile(QStringLiteral("blocker"), "a file where a folder should be");
    Registry blocked(sandbox.path() + QStringLiteral("/blocker/registry.conf"));
    EXPECT_THROW(blocked.setValue(kKey, QStringLiteral("a"), "1"), RegistryError);
}

TEST(Registry, aWriteTheDiskCutsShortKeepsTheOldFileAndSaysWhy)
{
    Sandbox sandbox;
    const QString path = sandbox.path() + QStringLiteral("/registry.conf");
    Registry registry(path);
    registry.setValue(kKey, QStringLiteral("agent"), "short");
    const QByteArray before = sandbox.readFile(QStringLiteral("registry.conf"));
    try {
        // Caps file size at 4 bytes over the current file, too little for the 200-byte value.
        FileSizeLimit fullDisk(before.size() + 4);
        ASSERT_TRUE(fullDisk.active());
        registry.setValue(kKey, QStringLiteral("agent"), QByteArray(200, 'x'));
        // Reached only if setValue returned without throwing despite the cap.
        FAIL() << "the write was taken for done";
    } catch (const RegistryError &error) {
        const QString text = QString::fromUtf8(error.what());
        EXPECT_TRUE(text.startsWith(QStringLiteral("Cannot write ") + path + ": ")) << error.what();
        EXPECT_TRUE(text.contains(QStringLiteral("too large"), Qt::CaseInsensitive)) << error.what();
    }
    // The cut-short write left the earlier file byte for byte.
    EXPECT_EQ(sandbox.readFile(QStringLiteral("registry.conf")), before);
    EXPECT_EQ(Registry(path).value(kKey, QStringLiteral("agent")), "short");

    // The change is written with the next one, once there is room.
    registry.setValue(kKey, QStringLiteral("other"), "1");
    // The write for "other" also carried the pending "agent" change from the failed write.
    EXPECT_EQ(Registry(path).value(kKey, QStringLiteral("agent")), QByteArray(200, 'x'));
}

TEST(Registry, twoObjectsOnOneFileKeepEachOthersValues)
{
    Sandbox sandbox;
    const QString path = sandbox.path() + QStringLiteral("/registry.conf");
    Registry window(path);
    Registry terminal(path);
    window.setValue(kKey, QStringLiteral("a"), "from the window");
    // Each setValue merges with what the file holds, so the terminal's write keeps the window's
    // "a".
    terminal.setValue(kKey, QStringLiteral("b"), "from the terminal");
    EXPECT_EQ(Registry(path).value(kKey, QStringLiteral("a")), "from the window");
    EXPECT_EQ(Registry(path).value(kKey, QStringLiteral("b")), "from the terminal");

    // Removal is merged the same way: only "a" goes, the other object's "b" stays.
    window.removeValue(kKey, QStringLiteral("a"));
    EXPECT_FALSE(Registry(path).hasValue(kKey, QStringLiteral("a")));
    EXPECT_EQ(Registry(path).value(kKey, QStringLiteral("b")), "from the terminal");
}
