#pragma once

#include <QString>

// The system's words for an errno value. The picture files are written from
// the intake's worker threads, where strerror's shared buffer is not safe.
QString errnoText(int code);
