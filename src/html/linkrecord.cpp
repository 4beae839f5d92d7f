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

QByteArray encodeLinkRecord(const urlinfo &r)
{
    if (ByteText::isBlankText(r.Url))
        return {};
    QByteArray out;
    out.reserve(r.Url.size() + r.PairUrl.size() + r.PageUrl.size() + 40);
    out += r.Url;
    out += '|';
    appendNumber(out, r.Kind);
    appendNumber(out, r.Width);
    appendNumber(out, r.Height);
    appendNumber(out, r.Reserved);
    if (r.HasPair) {
        out += "**";
        out += r.PairUrl;
        out += '|';
        appendNumber(out, r.PairKind);
        appendNumber(out, r.PairWidth);
        appendNumber(out, r.PairHeight);
        appendNumber(out, r.PairReserved);
    }
    out += "*#";
    out += r.PageUrl;
    out += '|';
    return out;
}

urlinfo decodeLinkRecord(QByteArrayView text)
{
    urlinfo r;
    qsizetype position = 0;
    r.Url = readField(text, position);
    r.Kind = UrlClass(numberField(text, position));
    r.Width = numberField(text, position);
    r.Height = numberField(text, position);
    r.Reserved = numberField(text, position);

    const qsizetype pair = text.indexOf("**");
    r.HasPair = pair >= 0;
    if (r.HasPair) {
        position = pair + 2;
        r.PairUrl = readField(text, position);
        r.PairKind = UrlClass(numberField(text, position));
        r.PairWidth = numberField(text, position);
        r.PairHeight = numberField(text, position);
        r.PairReserved = numberField(text, position);
    }

    // Without the marker the page field is read from the second character:
    // records of older stores may rely on it, so it stays that way.
    const qsizetype page = text.indexOf("*#");
    position = page < 0 ? 1 : page + 2;
    r.PageUrl = readField(text, position);
    return r;
}

bool isOwnBigPicture(QByteArrayView pairRow)
{
    const qsizetype bar = pairRow.indexOf('|');
    if (bar <= 0)
        return true;
    return pairRow.first(bar).contains("*#");
}
