#include "net/fetchrequest.h"

#include "html/webaddress.h"

namespace {

// The pair of a request's link record, written as a link record of its own:
// empty for a page or a record without a pair.
QByteArray pairReferenceOf(const FoundLink &record)
{
    if (record.kind == UrlPage || !record.hasPair)
        return {};
    FoundLink pair;
    pair.pageUrl = record.pageUrl;
    pair.url = record.pairUrl;
    pair.width = record.pairWidth;
    pair.height = record.pairHeight;
    pair.reserved = record.pairReserved;
    pair.kind = record.pairKind;
    return encodeLinkRecord(pair);
}

} // namespace

FetchRequest fetchRequestOf(const FoundLink &record)
{
    FetchRequest request;
    // One spelling per address, so the duplicate checks that compare the
    // running requests' addresses see the one the store keeps.
    request.url = canonicalUrl(record.url);
    request.referrer = record.pageUrl;
    request.kind = classifyUrl(request.url);
    request.pairReference = pairReferenceOf(record);
    request.givenWidth = record.width;
    request.givenHeight = record.height;
    return request;
}
