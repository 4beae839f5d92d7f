#pragma once

#include "html/linkrecord.h"
#include "html/urlclass.h"

#include <QByteArray>

// One request as the transport takes it: what it needs of the link record,
// read once where the record leaves the store.
struct FetchRequest
{
    QByteArray url; // the canonical address, the spelling the store keeps
    QByteArray referrer; // the page the address was found on
    UrlClass kind = UrlPage; // what the address looks like: a picture class, or a page
    QByteArray pairReference; // a picture's pair as a link record text, or empty
    int givenWidth = 0; // the size the page gave, 0 where it gave none
    int givenHeight = 0;

    bool picture() const { return isPictureClass(kind); }
};

// The request of a decoded link record.
FetchRequest fetchRequestOf(const FoundLink &record);
