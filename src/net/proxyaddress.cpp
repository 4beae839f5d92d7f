/*
 * Turns a proxy named on the command line or by the environment into a ProxyAddress.
 * environmentProxyFor first checks whether any of the six proxy variables is set at all. It then
 * picks the https, http or all_proxy value by the request's scheme, skips hosts that no_proxy
 * lists, and hands the text to parseProxyAddress. parseProxyAddress is also the entry point for an
 * address given directly; it accepts only the http scheme and reports why it refused through the
 * optional error string.
 */
#include "net/proxyaddress.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <iterator>

namespace {
constexpr const char *kProxyVariables[] = {"http_proxy",  "HTTP_PROXY", "https_proxy",
                                           "HTTPS_PROXY", "all_proxy",  "ALL_PROXY"};

QString variable(const char *lowerName)
{
    const QByteArray lower(lowerName);
    // Lower case wins: the upper-case name is read only when the lower one is unset or blank after
    // trimming.
    QString value = qEnvironmentVariable(lower.constData()).trimmed();
    if (value.isEmpty())
        value = qEnvironmentVariable(lower.toUpper().constData()).trimmed();
    return value;
}

// no_proxy: names apart by commas (or spaces); a name matches itself and
// the hosts under it, with or without a leading dot; a port is ignored.
bool listedInNoProxy(const QString &host)
{
    const QString list = variable("no_proxy");
    for (QString entry : list.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts)) {
        if (entry == u"*")
            return true;
        // A bracketed IPv6 entry ("[::1]:8080") keeps what lies inside the brackets. An entry with
        // exactly one colon is host:port and loses the port, while a bare IPv6 address, having
        // several colons, stays whole.
        if (entry.startsWith(QLatin1Char('[')))
            entry = entry.section(QLatin1Char(']'), 0, 0).mid(1);
        else if (entry.count(QLatin1Char(':')) == 1)
            entry = entry.section(QLatin1Char(':'), 0, 0);
        while (entry.startsWith(QLatin1Char('.')))
            entry.remove(0, 1);
        entry = entry.toLower();
        // The caller passes the host in lower case; "example.com" matches "example.com" and
        // "a.example.com" but not "badexample.com", since a dot must come before the entry.
        if (!entry.isEmpty() && (host == entry || host.endsWith(QLatin1Char('.') + entry)))
            return true;
    }
    return false;
}
} // namespace

std::optional<ProxyAddress> parseProxyAddress(const QString &text, QString *error)
{
    QString given = text.trimmed();
    if (!given.contains(QLatin1String("://")))
        given.prepend(QLatin1String("http://"));
    const QUrl url(given, QUrl::StrictMode);
    auto refuse = [&](const QString &why) -> std::optional<ProxyAddress> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // The message shows the address without its user info, so a password given in it is not
    // repeated back.
    if (!url.isValid() || url.host().isEmpty())
        return refuse(QStringLiteral("\"%1\" is no proxy address (give http://[USER[:PASSWORD]@]HOST[:PORT])")
                          .arg(QUrl(given).toDisplayString(QUrl::RemoveUserInfo)));
    if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        return refuse(
            QStringLiteral("only http proxies are used (the proxy address starts with %1://)").arg(url.scheme()));
    ProxyAddress proxy;
    proxy.host = url.host(QUrl::FullyEncoded).toLatin1();
    // port() is -1 when the URL names no port; port then stays empty, meaning the scheme's
    // default.
    if (url.port() > 0)
        proxy.port = QByteArray::number(url.port());
    proxy.user = url.userName(QUrl::FullyDecoded);
    proxy.password = url.password(QUrl::FullyDecoded);
    // hasPassword comes from the raw text: a colon before the @ within the authority, as in
    // "user:@host", marks a password even when that password is empty.
    proxy.hasPassword = given.contains(QRegularExpression(QStringLiteral("://[^/@]*:[^/@]*@")));
    return proxy;
}

std::optional<ProxyAddress> environmentProxyFor(const QByteArray &url)
{
    // Asked for every request: on most desktops no variable names a proxy,
    // which is told without a copy of any value or a parse of the address.
    if (std::all_of(std::begin(kProxyVariables), std::end(kProxyVariables),
                    [](const char *name) { return qEnvironmentVariableIsEmpty(name); }))
        return std::nullopt;
    // The scheme is told by the first six bytes after trimming. Anything that does not start with
    // "https:", even an address that cannot be parsed, uses http_proxy.
    const bool https = url.trimmed().left(6).compare("https:", Qt::CaseInsensitive) == 0;
    QString value = variable(https ? "https_proxy" : "http_proxy");
    if (value.isEmpty())
        value = variable("all_proxy");
    // no_proxy is read only once some proxy value applies to this scheme.
    if (value.isEmpty() || listedInNoProxy(QUrl::fromEncoded(url).host().toLower()))
        return std::nullopt;
    return parseProxyAddress(value);
}
