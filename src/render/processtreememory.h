#pragma once

#include <QtGlobal>

// The resident memory, in bytes, of a process and every process below it
// (a browser engine keeps its pages in child processes), read from /proc.
// 0 when the process is gone.
qint64 processTreeResidentBytes(qint64 pid);
