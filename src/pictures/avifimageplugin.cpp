/*
 * Lets Qt's image reading handle AVIF. The plugin answers which devices it can read and makes
 * handlers. Each handler reads the whole device once, at its first question, into a body and a
 * parsed header that later size, format and read calls share. The first check only looks at the
 * opening bytes without consuming them, while load checks the whole container.
 */
#include "pictures/avifimageplugin.h"

#include "pictures/picturechecks.h"

#include <QIODevice>
#include <QVariant>

QImageIOPlugin::Capabilities AvifImagePlugin::capabilities(QIODevice *device, const QByteArray &format) const
{
    if (format == "avif")
        return CanRead;
    // Any other named format, or no open device to look at, leaves this plugin out.
    if (!format.isEmpty() || !device || !device->isOpen())
        return {};
    return AvifImageHandler::canRead(device) ? CanRead : Capabilities();
}

QImageIOHandler *AvifImagePlugin::create(QIODevice *device, const QByteArray &format) const
{
    auto *handler = new AvifImageHandler;
    handler->setDevice(device);
    handler->setFormat(format.isEmpty() ? QByteArrayLiteral("avif") : format);
    return handler;
}

bool AvifImageHandler::canRead(QIODevice *device)
{
    // The file type box lists its brands within its first few dozen bytes.
    return device && looksLikeAvif(device->peek(64));
}

bool AvifImageHandler::canRead() const
{
    // Once loaded, the answer comes from the whole body's header, so a cut file that looked right
    // at first now reads as unreadable.
    if (m_loaded)
        return m_header.size.isValid();
    if (!canRead(device()))
        return false;
    setFormat("avif");
    return true;
}

bool AvifImageHandler::load() const
{
    if (!m_loaded) {
        // Set first, so a device that fails the check is not read again on a later call.
        m_loaded = true;
        if (device() && canRead(device())) {
            m_body = device()->readAll();
            m_header = readAvifHeader(m_body);
        }
    }
    return m_header.size.isValid();
}

bool AvifImageHandler::read(QImage *image)
{
    if (!load())
        return false;
    QImage decoded = decodeAvif(m_body, kMaxPicturePixels);
    if (decoded.isNull())
        return false;
    *image = std::move(decoded);
    return true;
}

bool AvifImageHandler::supportsOption(ImageOption option) const
{
    return option == Size || option == ImageFormat;
}

QVariant AvifImageHandler::option(ImageOption option) const
{
    if (!supportsOption(option) || !load())
        return {};
    if (option == Size)
        return m_header.size;
    return m_header.imageFormat();
}
