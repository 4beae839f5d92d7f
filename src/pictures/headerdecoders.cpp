/*
 * Reads a picture's width and height from its header alone, picking a decoder by format name. PNG
 * goes through libpng's simplified reader. A format whose plugin was found goes straight to that
 * plugin's handler, and any other format goes through a QImageReader with format detection turned
 * off. The plugins are found once per process by scanning each library path's imageformats folder
 * for plugin metadata that names JPEG, GIF or WebP. They are kept in a function-local static for
 * the life of the process.
 */
#include "pictures/headerdecoders.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QImageIOPlugin>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>
#include <QThread>

#include <memory>

#include <png.h>

namespace {
// The image format plugins that read the formats a crawl keeps, found once.
class FormatPlugins
{
public:
    // A function-local static is built on first use, on whichever thread asks first, and C++ makes
    // any other caller wait until it is built.
    static const FormatPlugins &instance()
    {
        static const FormatPlugins plugins;
        return plugins;
    }

    QImageIOPlugin *pluginFor(const QByteArray &format) const { return m_plugins.value(format); }

private:
    FormatPlugins()
    {
        // Only these formats are looked up; PNG and everything else take the other paths in
        // decoderHeaderSize.
        const QByteArrayList wanted{"jpeg", "gif", "webp"};
        for (const QString &root : QCoreApplication::libraryPaths()) {
            const QDir folder(root + QStringLiteral("/imageformats"));
            for (const QString &name : folder.entryList(QDir::Files)) {
                // Skips files that are not libraries, so metadata is read only from loadable
                // candidates.
                if (!QLibrary::isLibrary(name))
                    continue;
                QPluginLoader loader(folder.absoluteFilePath(name));
                const QJsonObject metaData = loader.metaData();
                // The metadata is read without loading the library, so plugins of other kinds cost
                // no load.
                if (metaData.value(QStringLiteral("IID")).toString()
                    != QLatin1String(QImageIOHandlerFactoryInterface_iid))
                    continue;
                const QJsonArray keys =
                    metaData.value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray();
                for (const QByteArray &format : wanted) {
                    // The first library path that provides a format wins, and later plugins for
                    // the same format are not loaded.
                    if (m_plugins.contains(format) || !keys.contains(QString::fromLatin1(format)))
                        continue;
                    if (QImageIOPlugin *plugin = loadPlugin(loader))
                        m_plugins.insert(format, plugin);
                }
            }
        }
    }

    static QImageIOPlugin *loadPlugin(QPluginLoader &loader)
    {
        QObject *object = loader.instance();
        // The instance is the one QImageReader uses too, which expects it to
        // live on the main thread: one made here on a worker would belong to
        // a thread that ends.
        if (object && !object->parent() && object->thread() == QThread::currentThread() && QCoreApplication::instance()
            && object->thread() != QCoreApplication::instance()->thread())
            object->moveToThread(QCoreApplication::instance()->thread());
        return qobject_cast<QImageIOPlugin *>(object);
    }

    QHash<QByteArray, QImageIOPlugin *> m_plugins;
};

QSize pngHeaderSize(const QByteArray &body)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // Reads the signature and every chunk before the image data, checking
    // each one's checksum, as the reading of the pixels would.
    if (!png_image_begin_read_from_memory(&image, body.constData(), size_t(body.size())))
        return {};
    // PNG limits width and height to 2^31-1, so both casts fit an int.
    const QSize size(int(image.width), int(image.height));
    png_image_free(&image);
    return size;
}

QSize pluginHeaderSize(QImageIOPlugin &plugin, const QByteArray &body, const QByteArray &format)
{
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    // Asked first, the way QImageReader would, so a plugin that refuses the bytes gives an invalid
    // size and no handler is made.
    if (!(plugin.capabilities(&buffer, format) & QImageIOPlugin::CanRead))
        return {};
    const std::unique_ptr<QImageIOHandler> handler(plugin.create(&buffer, format));
    if (!handler)
        return {};
    // The format is set again because create may have set its own.
    handler->setFormat(format);
    if (!handler->supportsOption(QImageIOHandler::Size))
        return {};
    // A handler that cannot give the size returns an empty QVariant, whose toSize() is an invalid
    // size.
    return handler->option(QImageIOHandler::Size).toSize();
}

QSize readerHeaderSize(const QByteArray &body, const QByteArray &format)
{
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // With both detections off, the reader uses only the named format's handler and never falls
    // back to another handler that might accept the bytes.
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    return reader.size();
}
} // namespace

QSize decoderHeaderSize(const QByteArray &body, QByteArrayView format)
{
    const QByteArray name = format.toByteArray();
    // PNG is checked before the plugin table.
    if (name == "png")
        return pngHeaderSize(body);
    if (QImageIOPlugin *plugin = FormatPlugins::instance().pluginFor(name))
        return pluginHeaderSize(*plugin, body, name);
    return readerHeaderSize(body, name);
}
