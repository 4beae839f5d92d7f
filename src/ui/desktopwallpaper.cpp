/*
 * Makes a picture the desktop wallpaper, or clears it. set decodes the picture, writes it as a BMP
 * at a fixed name in the workspace folder, hands the path and style to the record callback, and
 * then tells the desktop; clear records an empty pair and tells the desktop the same. tellDesktop
 * tries the portal callback first when there is a file, then whichever desktop XDG_CURRENT_DESKTOP
 * names, each through its own command-line tool run without a shell. set and clear return a
 * message for the person on failure and an empty string on success.
 */
#include "ui/desktopwallpaper.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QUrl>
#include <QVariantMap>

namespace {

// Each outside program gets this long to start, and this long again to finish.
constexpr int kProgramTimeoutMs = 10000;
constexpr int kPortalTimeoutMs = 10000;

// Runs a program with its arguments (no shell); true when it ran and ended
// with 0. Its output goes to `output` when asked for.
bool runProgram(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(kProgramTimeoutMs))
        return false;
    process.closeWriteChannel();
    if (!process.waitForFinished(kProgramTimeoutMs)) {
        // A program still running after the wait is killed and waited for once more, and the call
        // counts as failed.
        process.kill();
        process.waitForFinished(kProgramTimeoutMs);
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    // A crash counts as failure even if its exit code reads 0.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool desktopIs(const char *name)
{
    // The variable is a colon-separated list compared in upper case: "ubuntu:GNOME" gives UBUNTU
    // and GNOME, so desktopIs("GNOME") is true. The names passed in must already be in upper case.
    const QByteArray desktops = qgetenv("XDG_CURRENT_DESKTOP").toUpper();
    for (const QByteArray &desktop : desktops.split(':'))
        if (desktop == name)
            return true;
    return false;
}

bool setGnome(const QString &filePath, const QByteArray &style)
{
    const QString schema = QStringLiteral("org.gnome.desktop.background");
    // An empty path, as clear passes, sets an empty URI.
    const QString uri = filePath.isEmpty() ? QString() : QUrl::fromLocalFile(filePath).toString();
    QString options = QStringLiteral("none");
    if (style == DesktopWallpaper::kCentered)
        options = QStringLiteral("centered");
    else if (style == DesktopWallpaper::kTiled)
        options = QStringLiteral("wallpaper");
    else if (style == DesktopWallpaper::kScaled)
        options = QStringLiteral("scaled");
    const auto set = [&](const QString &key, const QString &value) {
        return runProgram(QStringLiteral("gsettings"), {QStringLiteral("set"), schema, key, value});
    };
    // Both the light and the dark picture keys are set, so the picture shows in either style. The
    // && chain stops at the first failing gsettings call.
    return set(QStringLiteral("picture-uri"), uri) && set(QStringLiteral("picture-uri-dark"), uri)
        && set(QStringLiteral("picture-options"), options);
}

bool setXfce(const QString &filePath, const QByteArray &style)
{
    // Every monitor and workspace has its own image property.
    const QString channel = QStringLiteral("xfce4-desktop");
    QByteArray listing;
    // Without a listing, as when the tool is missing, nothing is set.
    if (!runProgram(QStringLiteral("xfconf-query"), {QStringLiteral("-c"), channel, QStringLiteral("-l")}, &listing))
        return false;
    // 0 none, 1 centred, 2 tiled, 4 scaled.
    QString imageStyle = QStringLiteral("0");
    if (style == DesktopWallpaper::kCentered)
        imageStyle = QStringLiteral("1");
    else if (style == DesktopWallpaper::kTiled)
        imageStyle = QStringLiteral("2");
    else if (style == DesktopWallpaper::kScaled)
        imageStyle = QStringLiteral("4");
    bool any = false;
    for (const QByteArray &line : listing.split('\n')) {
        const QString property = QString::fromUtf8(line.trimmed());
        if (!property.endsWith(QStringLiteral("/last-image")))
            continue;
        // Example: /backdrop/screen0/monitor0/workspace0/last-image gives the sibling
        // /backdrop/screen0/monitor0/workspace0/image-style.
        const QString styleProperty = property.chopped(int(qstrlen("last-image"))) + QStringLiteral("image-style");
        // The options -n and -t int create the style property when it does not exist yet. The
        // first failure ends the whole call.
        if (!runProgram(QStringLiteral("xfconf-query"),
                        {QStringLiteral("-c"), channel, QStringLiteral("-p"), property, QStringLiteral("-s"), filePath})
            || !runProgram(QStringLiteral("xfconf-query"),
                           {QStringLiteral("-c"), channel, QStringLiteral("-p"), styleProperty, QStringLiteral("-n"),
                            QStringLiteral("-t"), QStringLiteral("int"), QStringLiteral("-s"), imageStyle}))
            return false;
        any = true;
    }
    // False when the listing held no image property at all.
    return any;
}

QString javaScriptString(const QString &text)
{
    QString quoted = text;
    // Backslashes are doubled before quotes are escaped, so the backslashes added for quotes are
    // not doubled again: the text a"b comes out as "a\"b".
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    quoted.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool setPlasma(const QString &filePath, const QByteArray &style)
{
    // FillMode: 6 centred, 3 tiled, 1 scaled keeping the proportions.
    QString fillMode = QStringLiteral("1");
    // Any other style, scaled included, keeps fill mode 1.
    if (style == DesktopWallpaper::kCentered)
        fillMode = QStringLiteral("6");
    else if (style == DesktopWallpaper::kTiled)
        fillMode = QStringLiteral("3");
    const QString image = filePath.isEmpty() ? QString() : QUrl::fromLocalFile(filePath).toString();
    const QString script = QStringLiteral("desktops().forEach(function (d) {"
                                          " d.wallpaperPlugin = \"org.kde.image\";"
                                          " d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];"
                                          " d.writeConfig(\"Image\", %1);"
                                          " d.writeConfig(\"FillMode\", %2); });")
                               .arg(javaScriptString(image), fillMode);
    const QStringList arguments = {QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
                                   QStringLiteral("org.kde.PlasmaShell.evaluateScript"), script};
    // qdbus6 is tried first, and qdbus only when that one fails to run or ends with an error.
    return runProgram(QStringLiteral("qdbus6"), arguments) || runProgram(QStringLiteral("qdbus"), arguments);
}

} // namespace

DesktopWallpaper::DesktopWallpaper(QString workspaceFolder, Record record, Portal portal)
    : m_workspaceFolder(std::move(workspaceFolder))
    , m_record(std::move(record))
    , m_portal(std::move(portal))
{ }

QString DesktopWallpaper::wallpaperFile() const
{
    return QDir(m_workspaceFolder).filePath(kFileName);
}

QString DesktopWallpaper::set(const QString &picturePath, const QByteArray &style)
{
    // The format is told by the file's contents, whatever its name says.
    QImageReader reader(picturePath);
    // Orientation stored in the file is applied, so the wallpaper stands the way the picture is
    // seen.
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull())
        return QStringLiteral("The picture %1 cannot be read, so it was not made the wallpaper.")
            .arg(QDir::toNativeSeparators(picturePath));
    const QString file = wallpaperFile();
    // The picture is converted to a format without alpha before it is saved as BMP.
    if (!picture.convertToFormat(QImage::Format_RGB32).save(file, "BMP"))
        return QStringLiteral("The wallpaper file %1 cannot be written.").arg(QDir::toNativeSeparators(file));
    // The wallpaper is recorded before the desktop is told, so the record holds it even when
    // telling the desktop fails.
    m_record(file, style);
    if (!tellDesktop(file, style))
        return QStringLiteral("The picture was saved as %1, but this desktop could not be told to show it.")
            .arg(QDir::toNativeSeparators(file));
    return {};
}

QString DesktopWallpaper::clear()
{
    m_record(QString(), QByteArray());
    if (!tellDesktop(QString(), QByteArray()))
        return QStringLiteral("This desktop could not be told to clear its wallpaper.");
    return {};
}

bool DesktopWallpaper::tellDesktop(const QString &filePath, const QByteArray &style)
{
    // The portal has no way to clear, nor a style; it is tried for setting.
    if (!filePath.isEmpty() && m_portal && m_portal(filePath))
        return true;
    // GNOME, Unity and Budgie are all set through the same gsettings schema. A desktop not named
    // here gets false.
    if (desktopIs("GNOME") || desktopIs("UNITY") || desktopIs("BUDGIE"))
        return setGnome(filePath, style);
    if (desktopIs("XFCE"))
        return setXfce(filePath, style);
    if (desktopIs("KDE"))
        return setPlasma(filePath, style);
    return false;
}

bool DesktopWallpaper::setWallpaperThroughPortal(const QString &filePath)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QFile file(filePath);
    // The portal is given an open file descriptor rather than the path.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Wallpaper"), QStringLiteral("SetWallpaperFile"));
    const QVariantMap options = {{QStringLiteral("show-preview"), false},
                                 {QStringLiteral("set-on"), QStringLiteral("background")}};
    call << QString() << QVariant::fromValue(QDBusUnixFileDescriptor(file.handle())) << options;
    // A blocking call of at most kPortalTimeoutMs. An error reply or a timeout gives false, which
    // lets tellDesktop go on to the desktop's own tool.
    const QDBusMessage reply = bus.call(call, QDBus::Block, kPortalTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}
