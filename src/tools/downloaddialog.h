#pragma once

#include <QDialog>

class QRadioButton;

// The "Download" choice for an address dropped on the basket: thumbnails
// only, or any picture. One new dialog per drop, several open at once, each
// gone with its own button.
class DownloadDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DownloadDialog(const QString &address, QWidget *parent = nullptr);

    QString address() const { return m_address; }
    QRadioButton *anyPictureChoice() const { return m_anyPicture; }
    QRadioButton *thumbnailsOnlyChoice() const { return m_thumbnailsOnly; }

    void startDownload();
    void cancelDownload();

Q_SIGNALS:
    // "&Ok": start a search on address, a thumbnails one when asked.
    void downloadChosen(const QString &address, bool thumbnails);

private:
    QString m_address;
    QRadioButton *m_anyPicture = nullptr;
    QRadioButton *m_thumbnailsOnly = nullptr;
};
