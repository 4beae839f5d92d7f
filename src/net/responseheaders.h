#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>

#include <optional>

// The declared body length of a response header text: the digits after the
// first "Content-Length" (any case), its colon and blanks; 0 when there are
// none. Saturates instead of overflowing.
qint64 contentLengthOf(const QByteArray &headerText);

// The value of the first header line of that name, compared without regard
// to case as HTTP names are, with the blanks around it trimmed; empty when
// no line has the name.
QByteArray headerValue(const QList<QByteArray> &headerLines, QByteArrayView name);

// True when a Content-Encoding other than identity applies to the body:
// what arrives after decoding is not what Content-Length counted.
bool isContentEncoded(const QList<QByteArray> &headerLines);

// True when the lines declare Content-Length more than once with different
// values: the body's end cannot be known.
bool hasConflictingContentLengths(const QList<QByteArray> &headerLines);

// How long the server asks a client to wait before asking again, from its
// Retry-After line: a number of seconds or an HTTP date (read against now).
// Nothing when there is no such line or it cannot be read; a date in the
// past gives 0.
std::optional<qint64> retryAfterMs(const QList<QByteArray> &headerLines, const QDateTime &now);
