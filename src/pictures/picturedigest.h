#pragma once

#include <QByteArray>
#include <QByteArrayView>

// What tells the bytes of two pictures apart: the 128-bit XXH3 hash of the
// body, 16 bytes (big-endian). A search takes two pictures of the same
// byte size and the same digest as equal bytes without comparing them: an
// accidental collision of 128 bits among the pictures of one search is far
// less likely than a fault of the disk that holds them. XXH3 is no defence
// against a site that forges collisions on purpose; the worst such a site
// gets is one of its own pictures recorded as a duplicate of another.
QByteArray pictureDigest(QByteArrayView bytes);
