#include "history/pagesearchname.h"

#include "pictures/picturenames.h"

#include <QUrl>

namespace {
// As long as a title is kept, in bytes of UTF-8.
constexpr int kLongestName = 200;

QString addressName(const QByteArray &address)
{
    const QUrl url = QUrl::fromEncoded(address.trimmed());
    if (!url.isValid())
        return {};
    // Cut before decoding, so an encoded slash stays inside its segment.
    QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    while (path.endsWith('/'))
        path.chop(1);
    const QString segment = QUrl::fromPercentEncoding(path.mid(path.lastIndexOf('/') + 1));
    const QString host = url.host();
    if (host.isEmpty())
        return segment.simplified();
    return segment.isEmpty() ? host : (host + u' ' + segment).simplified();
}
} // namespace

QString pageSearchName(const QString &title, const QByteArray &address)
{
    QString name = title.simplified();
    if (name.isEmpty())
        name = fitFileName(addressName(address), kLongestName);
    return sanitizeFileName(name).trimmed();
}
