#include "html/linkrecord.h"

#include "html/bytetext.h"

namespace {
QByteArrayView fieldView(QByteArrayView text, qsizetype &position)
{
    if (position < 0)
        position = 0;
    if (position >= text.size()) {
        position = text.size();
        return {};
    }
    const qsizetype bar = text.indexOf('|', position);
    const qsizetype end = bar < 0 ? text.size() : bar;
    const QByteArrayView field = text.sliced(position, end - position);
    position = bar < 0 ? text.size() : bar + 1;
    return field;
}

int numberField(QByteArrayView text, qsizetype &position)
{
    return ByteText::wholeNumber(fieldView(text, position));
}

void appendNumber(QByteArray &out, qint32 n)
{
    out += QByteArray::number(n);
    out += '|';
}
} // namespace

QByteArray readField(QByteArrayView text, qsizetype &position)
{
    return fieldView(text, position).toByteArray();
}

QByteArray encodeLinkRecord(const FoundLink &r)
{
    if (ByteText::isBlankText(r.url))
        return {};
    QByteArray out;
    out.reserve(r.url.size() + r.pairUrl.size() + r.pageUrl.size() + 40);
    out += r.url;
    out += '|';
    appendNumber(out, r.kind);
    appendNumber(out, r.width);
    appendNumber(out, r.height);
    appendNumber(out, r.reserved);
    if (r.hasPair) {
        out += "**";
        out += r.pairUrl;
        out += '|';
        appendNumber(out, r.pairKind);
        appendNumber(out, r.pairWidth);
        appendNumber(out, r.pairHeight);
        appendNumber(out, r.pairReserved);
    }
    out += "*#";
    out += r.pageUrl;
    out += '|';
    return out;
}

FoundLink decodeLinkRecord(QByteArrayView text)
{
    FoundLink r;
    qsizetype position = 0;
    r.url = readField(text, position);
    r.kind = UrlClass(numberField(text, position));
    r.width = numberField(text, position);
    r.height = numberField(text, position);
    r.reserved = numberField(text, position);

    const qsizetype pair = text.indexOf("**");
    r.hasPair = pair >= 0;
    if (r.hasPair) {
        position = pair + 2;
        r.pairUrl = readField(text, position);
        r.pairKind = UrlClass(numberField(text, position));
        r.pairWidth = numberField(text, position);
        r.pairHeight = numberField(text, position);
        r.pairReserved = numberField(text, position);
    }

    // Without the marker the page field is read from the second character:
    // records of older stores may rely on it, so it stays that way.
    const qsizetype page = text.indexOf("*#");
    position = page < 0 ? 1 : page + 2;
    r.pageUrl = readField(text, position);
    return r;
}

bool isOwnBigPicture(QByteArrayView pairRow)
{
    const qsizetype bar = pairRow.indexOf('|');
    if (bar <= 0)
        return true;
    return pairRow.first(bar).contains("*#");
}
