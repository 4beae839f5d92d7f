#pragma once

#include <QByteArray>

// The bytes gzip-encoded, as a server sends a body with
// "Content-Encoding: gzip".
QByteArray gzipped(const QByteArray &plain);
