#pragma once

#include <QString>
#include <QStringList>

class QMimeData;

// What a drag from a browser carried, read from the formats the browsers
// offer: the text (a text selection, or a link's or picture's address as
// plain text, its line ends made CR LF) and the addresses (text/uri-list,
// _NETSCAPE_URL, Firefox's UTF-16 text/x-moz-url and text/x-moz-url-data),
// each web address once, in the order met.
struct DroppedData
{
    QString text;
    QStringList addresses;

    // The address a drop on the URL box puts there: the first one carried,
    // or the text when it is a web address itself.
    QString address() const;
};

DroppedData readDroppedData(const QMimeData &mime);

// Whether a drag offers anything a drop target here can read.
bool carriesTextOrAddress(const QMimeData &mime);
