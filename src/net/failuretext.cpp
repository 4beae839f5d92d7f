#include "net/failuretext.h"

#include <array>
#include <utility>

QString TransferFailureText(CURLcode result)
{
    // libcurl's words where they name what happened; these did not.
    if (result == CURLE_BAD_CONTENT_ENCODING)
        return QStringLiteral("transfer failed: the body could not be decoded from the Content-Encoding it was "
                              "sent with");
    return QStringLiteral("transfer failed: %1").arg(QString::fromUtf8(curl_easy_strerror(result)));
}

QString MultiFailureText(CURLMcode result)
{
    return QStringLiteral("transfer failed: %1").arg(QString::fromUtf8(curl_multi_strerror(result)));
}

QString HttpStatusText(long status, const QByteArray &phrase)
{
    const QByteArray words = phrase.trimmed().isEmpty() ? StandardReasonPhrase(status) : phrase.trimmed();
    if (words.isEmpty())
        return QStringLiteral("HTTP status %1").arg(status);
    // A server's phrase is its own bytes: shown as text, never trusted as
    // anything else.
    return QStringLiteral("HTTP status %1 %2").arg(QString::number(status), QString::fromLatin1(words));
}

QByteArray ReasonPhraseOf(const QByteArray &statusLine)
{
    // "HTTP/1.1 404 Not Found": the phrase is whatever follows the code.
    const qsizetype first = statusLine.indexOf(' ');
    if (first < 0)
        return {};
    const qsizetype second = statusLine.indexOf(' ', first + 1);
    if (second < 0)
        return {};
    QByteArray phrase = statusLine.mid(second + 1).trimmed();
    // Control bytes have no place in a reason that is shown and stored.
    for (char &c : phrase) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    }
    return phrase.left(120);
}

QByteArray StandardReasonPhrase(long status)
{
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
    return {};
}
