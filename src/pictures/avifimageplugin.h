#pragma once

#include <QImageIOHandler>
#include <QImageIOPlugin>
#include "pictures/avifdecoding.h"

// AVIF for every QImageReader of the program (gallery, viewer, full screen,
// wallpaper), built in as a static plugin: the program and the tests import
// it once with Q_IMPORT_PLUGIN(AvifImagePlugin).
class AvifImagePlugin : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "avifimageplugin.json")

public:
    Capabilities capabilities(QIODevice *device, const QByteArray &format) const override;
    QImageIOHandler *create(QIODevice *device, const QByteArray &format = QByteArray()) const override;
};

// Reads one AVIF picture, its size and pixel format from the header alone.
class AvifImageHandler : public QImageIOHandler
{
public:
    bool canRead() const override;
    bool read(QImage *image) override;
    QVariant option(ImageOption option) const override;
    bool supportsOption(ImageOption option) const override;

    static bool canRead(QIODevice *device);

private:
    // The whole body and its header's size, read at the first question.
    bool load() const;

    mutable QByteArray m_body;
    mutable AvifHeader m_header;
    mutable bool m_loaded = false;
};
