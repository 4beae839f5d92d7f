#include "net/fetchrequest.h"

#include "html/webaddress.h"

namespace {

// The pair of a request's link record, written as a link record of its own:
// empty for a page or a record without a pair.
QByteArray pairReferenceOf(const urlinfo &record)
{
    if (record.Kind == UrlPage || !record.HasPair)
        return {};
    urlinfo pair;
    pair.PageUrl = record.PageUrl;
    pair.Url = record.PairUrl;
    pair.Width = record.PairWidth;
    pair.Height = record.PairHeight;
    pair.Reserved = record.PairReserved;
    pair.Kind = record.PairKind;
    return encodeLinkRecord(pair);
}

} // namespace

FetchRequest fetchRequestOf(const urlinfo &record)
{
    FetchRequest request;
    // One spelling per address, so the duplicate checks that compare the
    // running requests' addresses see the one the store keeps.
    request.url = canonicalUrl(record.Url);
    request.referrer = record.PageUrl;
    request.kind = classifyUrl(request.url);
    request.pairReference = pairReferenceOf(record);
    request.givenWidth = record.Width;
    request.givenHeight = record.Height;
    return request;
}
