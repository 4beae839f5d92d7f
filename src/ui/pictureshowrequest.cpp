/*
 * Holds the path to show and a 1 ms single-shot timer. request and requestShow restart the timer,
 * so calls made within the interval end in one showCurrentPicture carrying the path set last. A
 * set showSkip swallows exactly one such emission and then clears itself.
 */
#include "ui/pictureshowrequest.h"

PictureShowRequest::PictureShowRequest(QObject *parent)
    : QObject(parent)
{
    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(1);
    connect(&m_showTimer, &QTimer::timeout, this, &PictureShowRequest::showDeferredPicture);
}

void PictureShowRequest::request(const QString &filePath)
{
    m_currentPicturePath = filePath;
    requestShow();
}

void PictureShowRequest::forget()
{
    m_currentPicturePath.clear();
    m_showTimer.stop();
}

void PictureShowRequest::requestShow()
{
    m_showTimer.start();
}

void PictureShowRequest::showDeferredPicture()
{
    if (m_showSkip) {
        m_showSkip = false;
        return;
    }
    Q_EMIT showCurrentPicture(m_currentPicturePath);
}
