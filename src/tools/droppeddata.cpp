#include "tools/droppeddata.h"

#include "html/substrings.h"

#include <QMimeData>
#include <QUrl>

namespace {
const QString kUriList = QStringLiteral("text/uri-list");
const QString kNetscapeUrl = QStringLiteral("_NETSCAPE_URL");
const QString kMozUrl = QStringLiteral("text/x-moz-url");
const QString kMozUrlData = QStringLiteral("text/x-moz-url-data");

// Text from the desktop ends its lines with LF alone; the substrings cut a
// dropped text at CR LF, as a text selection is cut into lines elsewhere.
QString withCrLfLineEnds(const QString &text)
{
    QString result;
    result.reserve(text.size() + text.count(QLatin1Char('\n')));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\n') && (i == 0 || text.at(i - 1) != QLatin1Char('\r')))
            result += QLatin1Char('\r');
        result += text.at(i);
    }
    return result;
}

// Firefox writes text/x-moz-url in UTF-16 (its own byte order, a byte order
// mark now and then): the address, a line feed, the link's title.
QString readUtf16(const QByteArray &bytes)
{
    if (bytes.size() < 2)
        return {};
    if (bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff"))
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2)
            .remove(QChar(0xfeff))
            .remove(QChar(0xfffe));
    // No mark: little-endian, which every machine this runs on is.
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
}

void addAddress(QStringList &addresses, QString address)
{
    address = address.trimmed();
    if (isWebAddress(address) && !addresses.contains(address))
        addresses.append(address);
}

// The first line of a list of lines; the other lines are titles or further
// addresses that a drop of one thing does not need.
void addAddressLines(QStringList &addresses, const QString &lines, bool firstOnly)
{
    for (const QString &line : lines.split(QLatin1Char('\n'))) {
        const QString address = line.trimmed();
        if (address.isEmpty() || address.startsWith(QLatin1Char('#')))
            continue;
        addAddress(addresses, address);
        if (firstOnly)
            return;
    }
}
} // namespace

QString DroppedData::address() const
{
    if (!addresses.isEmpty())
        return addresses.constFirst();
    const QString trimmed = text.trimmed();
    return isWebAddress(trimmed) ? trimmed : QString();
}

DroppedData readDroppedData(const QMimeData &mime)
{
    DroppedData dropped;
    if (mime.hasText())
        dropped.text = withCrLfLineEnds(mime.text());
    if (mime.hasFormat(kUriList))
        addAddressLines(dropped.addresses, QString::fromUtf8(mime.data(kUriList)).remove(QLatin1Char('\r')), false);
    if (mime.hasFormat(kNetscapeUrl))
        addAddressLines(dropped.addresses, QString::fromUtf8(mime.data(kNetscapeUrl)).remove(QLatin1Char('\r')), true);
    if (mime.hasFormat(kMozUrl))
        addAddressLines(dropped.addresses, readUtf16(mime.data(kMozUrl)).remove(QLatin1Char('\r')), true);
    if (mime.hasFormat(kMozUrlData))
        addAddressLines(dropped.addresses, readUtf16(mime.data(kMozUrlData)).remove(QLatin1Char('\r')), true);
    // Only a list of addresses: its first one stands for the text too.
    if (dropped.text.isEmpty() && !dropped.addresses.isEmpty())
        dropped.text = dropped.addresses.constFirst();
    return dropped;
}

bool carriesTextOrAddress(const QMimeData &mime)
{
    return mime.hasText() || mime.hasFormat(kUriList) || mime.hasFormat(kNetscapeUrl) || mime.hasFormat(kMozUrl)
        || mime.hasFormat(kMozUrlData);
}
