#pragma once

#include <QByteArray>
#include <QString>

// A favourite is an Internet shortcut file: "[InternetShortcut]" and
// "URL=<address>", each line ended by CR LF.

// Writes the shortcut anew, replacing a file of the same name. Line breaks
// inside the address are dropped, so an address cannot add lines of its own.
// False when the file could not be written; error then names it and why.
bool writeInternetShortcut(const QString &path, const QByteArray &address, QString *error = nullptr);

// The address of the first line starting with "URL=", empty when there is
// none or the file cannot be read.
QByteArray readInternetShortcut(const QString &path);
