#include "pictures/errnotext.h"

#include <cstring>

QString errnoText(int code)
{
    char buffer[256];
    // The GNU form: it returns either the buffer or a text of its own that
    // is never written again, and never fails.
    const char *text = ::strerror_r(code, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text);
}
