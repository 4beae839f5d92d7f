#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// A proxy as a URL names it: http://[user[:password]@]host[:port].
struct ProxyAddress
{
    QByteArray host;
    QByteArray port; // empty: the scheme's own
    QString user;
    QString password;
    bool hasPassword = false; // "user:@host" gives an empty one, "user@host" none
};

// Reads a proxy URL as --proxy and the proxy variables give it; a bare
// "host:port" is an http proxy. Empty with the reason in error when it is
// no proxy address this program can use.
std::optional<ProxyAddress> parseProxyAddress(const QString &text, QString *error = nullptr);

// The proxy the environment names for url, as curl reads the variables:
// http_proxy for http addresses, https_proxy for https ones, all_proxy
// for either, each also in upper case (the lower case first), and none
// for a host no_proxy lists (a name, a domain it ends in, or "*").
std::optional<ProxyAddress> environmentProxyFor(const QByteArray &url);
