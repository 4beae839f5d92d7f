#pragma once

#include "ui/desktopwallpaper.h"

#include <QFutureWatcher>
#include <QObject>

// Tells the desktop of a new wallpaper away from the event loop: the
// desktop's programs and its portal may take seconds to answer, and the
// same loop drives every transfer of a running search. The wallpaper's
// path and style are recorded on the loop once the file is written; one
// job runs at a time.
class WallpaperJob : public QObject
{
    Q_OBJECT
public:
    WallpaperJob(QString workspaceFolder, DesktopWallpaper::Record record,
                 DesktopWallpaper::Portal portal = DesktopWallpaper::setWallpaperThroughPortal,
                 QObject *parent = nullptr);
    ~WallpaperJob() override;

    // False (and nothing started) while an earlier one runs.
    bool set(const QString &picturePath, const QByteArray &style);
    bool clear();
    bool running() const;

Q_SIGNALS:
    // Empty on success, otherwise the sentence for the user.
    void finished(const QString &failure);

private:
    struct Outcome
    {
        QString failure;
        bool recorded = false;
        QString file;
        QByteArray style;
    };
    bool start(std::function<QString(DesktopWallpaper &)> work);
    void done();

    QString m_workspaceFolder;
    DesktopWallpaper::Record m_record;
    DesktopWallpaper::Portal m_portal;
    QFutureWatcher<Outcome> m_watcher;
};
