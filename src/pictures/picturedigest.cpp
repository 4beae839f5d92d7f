/*
 * Hashes a picture's bytes with XXH3 into a 16-byte digest, with xxhash compiled in from its
 * header.
 */
#include "pictures/picturedigest.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

QByteArray pictureDigest(QByteArrayView bytes)
{
    const XXH128_hash_t hash = XXH3_128bits(bytes.data(), size_t(bytes.size()));
    XXH128_canonical_t canonical;
    // The canonical form fixes the byte order, so a digest compares equal on any machine.
    XXH128_canonicalFromHash(&canonical, hash);
    return QByteArray(reinterpret_cast<const char *>(canonical.digest), sizeof canonical.digest);
}
