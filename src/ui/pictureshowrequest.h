#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// Which picture the Picture window shows and the deferred show that loads
// it. Owned by the main window, so a Picture window made again finds the
// picture last asked for. Requests made while one is pending collapse into
// one show of the path set last.
class PictureShowRequest : public QObject
{
    Q_OBJECT

public:
    explicit PictureShowRequest(QObject *parent = nullptr);

    QString currentPicturePath() const { return m_currentPicturePath; }
    // Sets the path without a show (a picture loaded straight away).
    void setCurrentPicturePath(const QString &filePath) { m_currentPicturePath = filePath; }

    // No picture: the path is emptied and a show not yet made is dropped, so
    // nothing (a resize, a window made again) brings the old one back.
    void forget();

    // Sets the path, then asks for a show on the next turn of the event loop.
    void request(const QString &filePath);
    void requestShow();

    // The next deferred show is skipped once (a gallery page shown empty).
    bool showSkip() const { return m_showSkip; }
    void setShowSkip(bool skip) { m_showSkip = skip; }

    bool pending() const { return m_showTimer.isActive(); }

Q_SIGNALS:
    void showCurrentPicture(const QString &filePath);

private:
    void showDeferredPicture();

    QString m_currentPicturePath;
    bool m_showSkip = false;
    QTimer m_showTimer;
};
