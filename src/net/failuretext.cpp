/*
 * Turns transport outcomes into the sentences a person reads: libcurl's easy and multi result
 * codes, OpenSSL's certificate verify results and HTTP statuses each map to one fixed form. A
 * status text uses the server's own reason phrase when reasonPhraseOf finds one in the status
 * line. Otherwise it falls back on standardReasonPhrase's table, and then on the bare number.
 * reasonPhraseOf replaces control bytes and caps the length before httpStatusText shows the
 * phrase.
 */
#include "net/failuretext.h"

#include <array>
#include <utility>

// Every other code takes libcurl's own wording behind the same prefix, so all transfer failures
// read alike.
QString transferFailureText(CURLcode result)
{
    // libcurl's words where they name what happened; these did not.
    if (result == CURLE_BAD_CONTENT_ENCODING)
        return QStringLiteral("transfer failed: the body could not be decoded from the Content-Encoding it was "
                              "sent with");
    return QStringLiteral("transfer failed: %1").arg(QString::fromUtf8(curl_easy_strerror(result)));
}

QString multiFailureText(CURLMcode result)
{
    return QStringLiteral("transfer failed: %1").arg(QString::fromUtf8(curl_multi_strerror(result)));
}

QString certificateFailureText(long verifyResult)
{
    // OpenSSL's X509_V_ERR_ codes, stable across its versions.
    switch (verifyResult) {
    case 0: // a trusted chain: the name was checked apart
    case 1: // UNSPECIFIED: what libcurl reports for its own name check
    case 62: // HOSTNAME_MISMATCH
    case 64: // IP_ADDRESS_MISMATCH
        return QStringLiteral("the server's certificate is for another host name (wrong host name): use the "
                              "address the certificate names");
    case 9: // CERT_NOT_YET_VALID
        return QStringLiteral("the server's certificate is not valid yet: check this computer's clock");
    case 10: // CERT_HAS_EXPIRED
        return QStringLiteral("the server's certificate has expired: its owner must renew it (or check this "
                              "computer's clock)");
    // Each way of failing to reach a trusted issuer, self-signed certificates included, gets the
    // same advice to give a CA certificate.
    case 2: // UNABLE_TO_GET_ISSUER_CERT
    case 18: // DEPTH_ZERO_SELF_SIGNED_CERT
    case 19: // SELF_SIGNED_CERT_IN_CHAIN
    case 20: // UNABLE_TO_GET_ISSUER_CERT_LOCALLY
    case 21: // UNABLE_TO_VERIFY_LEAF_SIGNATURE
        return QStringLiteral("the server's certificate is signed by an authority this system does not trust "
                              "(unknown issuer): if you trust it, give its certificate with --ca-certificate FILE "
                              "(Options > Connection > CA Certificate)");
    case 23: // CERT_REVOKED
        return QStringLiteral("the server's certificate has been revoked");
    default:
        break;
    }
    // Any code not listed above comes back by its number, e.g. 7 gives "the server's certificate
    // was refused (OpenSSL verify error 7)".
    return QStringLiteral("the server's certificate was refused (OpenSSL verify error %1)").arg(verifyResult);
}

QString httpStatusText(long status, const QByteArray &phrase)
{
    // The phrase is trimmed before the test, so a phrase of blanks alone counts as none: 404 with
    // " " gives "Not Found", while 404 with "Gone Away" keeps "Gone Away". fromLatin1 maps each
    // byte to one character, so no byte fails to convert.
    const QByteArray words = phrase.trimmed().isEmpty() ? standardReasonPhrase(status) : phrase.trimmed();
    // Reached only for a status outside the table with no phrase sent: 418 gives "HTTP status
    // 418".
    if (words.isEmpty())
        return QStringLiteral("HTTP status %1").arg(status);
    // A server's phrase is its own bytes: shown as text, never trusted as
    // anything else.
    return QStringLiteral("HTTP status %1 %2").arg(QString::number(status), QString::fromLatin1(words));
}

QByteArray reasonPhraseOf(const QByteArray &statusLine)
{
    // "HTTP/1.1 404 Not Found": the phrase is whatever follows the code.
    const qsizetype first = statusLine.indexOf(' ');
    // A line with no space has no code at all, so "HTTP/1.1" gives an empty phrase.
    if (first < 0)
        return {};
    const qsizetype second = statusLine.indexOf(' ', first + 1);
    // A code with nothing after it, such as "HTTP/1.1 204", has no phrase. "HTTP/1.1 204 " ends up
    // empty after trimming.
    if (second < 0)
        return {};
    // Trimming also drops the CR LF that ends a raw header line, so those bytes never reach the
    // control-byte pass.
    QByteArray phrase = statusLine.mid(second + 1).trimmed();
    // Control bytes have no place in a reason that is shown and stored.
    for (char &c : phrase) {
        // Each control byte, DEL included, becomes a space rather than being dropped, so the words
        // around it stay apart.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    }
    // At most 120 bytes are kept; a shorter phrase comes back whole.
    return phrase.left(120);
}

QByteArray standardReasonPhrase(long status)
{
    // The list is unsorted, and each call scans it from the start.
    static constexpr std::array<std::pair<long, const char *>, 41> kPhrases{{
        {100, "Continue"},
        {101, "Switching Protocols"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {203, "Non-Authoritative Information"},
        {204, "No Content"},
        {205, "Reset Content"},
        {206, "Partial Content"},
        {300, "Multiple Choices"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {305, "Use Proxy"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {402, "Payment Required"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "Length Required"},
        {412, "Precondition Failed"},
        {413, "Content Too Large"},
        {414, "URI Too Long"},
        {415, "Unsupported Media Type"},
        {416, "Range Not Satisfiable"},
        {429, "Too Many Requests"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
        {505, "HTTP Version Not Supported"},
    }};
    for (const auto &[code, phrase] : kPhrases) {
        if (code == status)
            return QByteArray(phrase);
    }
    // Codes not in the list, such as 418 or 599, give an empty phrase, which httpStatusText turns
    // into the bare number.
    return {};
}
