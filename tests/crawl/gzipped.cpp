/*
 * Gives the tests a gzip-encoded copy of some bytes, so a test server can send a body marked
 * "Content-Encoding: gzip" and the client's decoding can be checked against the plain bytes.
 */
#include "gzipped.h"

#include <zlib.h>

QByteArray gzipped(const QByteArray &plain)
{
    z_stream stream{};
    // 16 above the window bits: a gzip wrapper, not zlib's.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // The buffer is deflateBound plus 32 spare bytes for the gzip header and trailer, so one
    // deflate call with Z_FINISH can write the whole stream.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(plain.size()))) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.constData()));
    stream.avail_in = uInt(plain.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // The buffer is cut back to the bytes deflate actually wrote.
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}
