#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Makes a picture the desktop wallpaper. The picture is written as
// "Wallpaper.bmp" in the workspace folder, its path and style are recorded,
// and the desktop is told: through the desktop portal first, then by the
// desktop named in XDG_CURRENT_DESKTOP (GNOME's gsettings, XFCE's
// xfconf-query, Plasma's script interface). Programs are found on PATH.
class DesktopWallpaper
{
public:
    // Styles as recorded: centred, tiled, scaled.
    static inline const QByteArray kCentered = QByteArrayLiteral("0");
    static inline const QByteArray kTiled = QByteArrayLiteral("1");
    static inline const QByteArray kScaled = QByteArrayLiteral("2");
    static inline const QString kFileName = QStringLiteral("Wallpaper.bmp");

    // Records the wallpaper file's path and the style ("" and "" to clear).
    using Record = std::function<void(const QString &filePath, const QByteArray &style)>;
    // Hands a file to the desktop portal; false when no portal took it.
    using Portal = std::function<bool(const QString &filePath)>;

    DesktopWallpaper(QString workspaceFolder, Record record, Portal portal = setWallpaperThroughPortal);

    // Each returns an empty text on success, otherwise the one sentence for
    // the user. A picture that cannot be read records nothing.
    QString set(const QString &picturePath, const QByteArray &style);
    QString clear();

    QString wallpaperFile() const;

    // The portal's SetWallpaperFile over the session bus.
    static bool setWallpaperThroughPortal(const QString &filePath);

private:
    bool tellDesktop(const QString &filePath, const QByteArray &style);

    QString m_workspaceFolder;
    Record m_record;
    Portal m_portal;
};
