#pragma once

#include <QByteArray>

// The declared body length of a response header text: the digits after the
// first "Content-Length" (any case), its colon and blanks; 0 when there are
// none. Saturates instead of overflowing.
qint64 ContentLengthOf(const QByteArray &headerText);
