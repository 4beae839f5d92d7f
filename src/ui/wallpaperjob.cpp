#include "ui/wallpaperjob.h"

#include <QtConcurrent/QtConcurrentRun>

#include <exception>

WallpaperJob::WallpaperJob(QString workspaceFolder, DesktopWallpaper::Record record, DesktopWallpaper::Portal portal,
                           QObject *parent)
    : QObject(parent)
    , m_workspaceFolder(std::move(workspaceFolder))
    , m_record(std::move(record))
    , m_portal(std::move(portal))
{
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &WallpaperJob::done);
}

WallpaperJob::~WallpaperJob()
{
    // The worker holds no pointer into this object, but its answer would be
    // lost: the window closing waits for the desktop's programs (each is
    // bounded in time).
    m_watcher.waitForFinished();
}

bool WallpaperJob::running() const
{
    return m_watcher.isRunning();
}

bool WallpaperJob::set(const QString &picturePath, const QByteArray &style)
{
    return start([picturePath, style](DesktopWallpaper &wallpaper) { return wallpaper.set(picturePath, style); });
}

bool WallpaperJob::clear()
{
    return start([](DesktopWallpaper &wallpaper) { return wallpaper.clear(); });
}

bool WallpaperJob::start(std::function<QString(DesktopWallpaper &)> work)
{
    if (running())
        return false;
    m_watcher.setFuture(QtConcurrent::run([folder = m_workspaceFolder, portal = m_portal, work = std::move(work)] {
        Outcome outcome;
        // The record is kept for the loop: the settings belong to it.
        DesktopWallpaper wallpaper(
            folder,
            [&outcome](const QString &file, const QByteArray &style) {
                outcome.recorded = true;
                outcome.file = file;
                outcome.style = style;
            },
            portal);
        outcome.failure = work(wallpaper);
        return outcome;
    }));
    return true;
}

void WallpaperJob::done()
{
    const Outcome outcome = m_watcher.result();
    QString failure = outcome.failure;
    if (outcome.recorded) {
        try {
            m_record(outcome.file, outcome.style);
        } catch (const std::exception &error) {
            // The settings file could not take the wallpaper's values.
            failure = QString::fromLocal8Bit(error.what());
        }
    }
    Q_EMIT finished(failure);
}
