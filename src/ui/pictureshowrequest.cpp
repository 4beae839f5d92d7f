#include "ui/pictureshowrequest.h"

PictureShowRequest::PictureShowRequest(QObject *parent)
    : QObject(parent)
{
    Timer1.setSingleShot(true);
    Timer1.setInterval(1);
    connect(&Timer1, &QTimer::timeout, this, &PictureShowRequest::showDeferredPicture);
}

void PictureShowRequest::request(const QString &filePath)
{
    m_currentPicturePath = filePath;
    requestShow();
}

void PictureShowRequest::forget()
{
    m_currentPicturePath.clear();
    Timer1.stop();
}

void PictureShowRequest::requestShow()
{
    Timer1.start();
}

void PictureShowRequest::showDeferredPicture()
{
    if (m_showSkip) {
        m_showSkip = false;
        return;
    }
    Q_EMIT showCurrentPicture(m_currentPicturePath);
}
