#include "html/addresslogin.h"

#include <QByteArray>
#include <QUrl>

namespace {
// Where the user part of an address lies: from userStart up to the '@' at
// at. None when at < 0.
struct UserPart
{
    qsizetype userStart = 0;
    qsizetype at = -1;
};

UserPart userPartOf(const QString &address)
{
    UserPart part;
    const qsizetype scheme = address.indexOf(QLatin1String("://"));
    part.userStart = scheme >= 0 ? scheme + 3 : 0;
    // The authority ends at the path, the query or the fragment; an '@' past
    // it belongs to them.
    qsizetype end = address.size();
    for (const QChar stop : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#'), QLatin1Char('\\')}) {
        const qsizetype found = address.indexOf(stop, part.userStart);
        if (found >= 0 && found < end)
            end = found;
    }
    // The last '@' of the authority: a password may hold an unescaped one.
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'), end - 1);
    if (at >= part.userStart)
        part.at = at;
    return part;
}

QString decoded(const QString &text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}
} // namespace

AddressLogin takeAddressLogin(const QString &address)
{
    AddressLogin login;
    const UserPart part = userPartOf(address);
    if (part.at < 0) {
        login.address = address;
        return login;
    }
    const QString user = address.mid(part.userStart, part.at - part.userStart);
    const qsizetype colon = user.indexOf(QLatin1Char(':'));
    login.user = decoded(colon >= 0 ? user.left(colon) : user);
    login.password = colon >= 0 ? decoded(user.mid(colon + 1)) : QString();
    login.address = address.left(part.userStart) + address.mid(part.at + 1);
    login.found = true;
    return login;
}

QString maskedAddress(const QString &address)
{
    const UserPart part = userPartOf(address);
    if (part.at < 0)
        return address;
    const qsizetype colon = address.indexOf(QLatin1Char(':'), part.userStart);
    if (colon < 0 || colon > part.at)
        return address; // a name alone is no secret
    return address.left(colon + 1) + QStringLiteral("***") + address.mid(part.at);
}

QByteArray maskedAddress(const QByteArray &address)
{
    return maskedAddress(QString::fromUtf8(address)).toUtf8();
}
