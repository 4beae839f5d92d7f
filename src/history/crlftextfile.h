#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Small history files are plain text with CR LF line ends, rewritten whole.

// Splits a file's text into lines, accepting CR LF, LF or CR line ends.
QList<QByteArray> splitTextLines(const QByteArray &text);
// The lines as the file's text, each ended by CR LF.
QByteArray crlfText(const QList<QByteArray> &lines);
// Writes the lines, each ended by CR LF, replacing the file atomically. On
// failure the old file is untouched, and error (when given) gets "Cannot
// write <path>: <reason>".
bool writeCrlfLines(const QString &path, const QList<QByteArray> &lines, QString *error = nullptr);
