#pragma once

#include <QString>

// A user name and password written into an address ("http://user:pass@host/").
// They are taken out before the address is kept anywhere: the name and
// password go to the login of the requests, the address without them to the
// URL box, the history and the store.
struct AddressLogin
{
    QString address; // the address without "user:pass@"
    QString user; // percent-decoded
    QString password; // percent-decoded
    bool found = false; // the address had a user part, even an empty one
};

// Splits the user part off an address, with or without its scheme; an
// address without one comes back unchanged.
AddressLogin takeAddressLogin(const QString &address);

// The address as it may be shown: a password in it as "***"
// ("http://user:***@host/"); an address without one unchanged.
QString maskedAddress(const QString &address);
QByteArray maskedAddress(const QByteArray &address);
