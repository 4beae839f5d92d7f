/*
 * Maps each of the six store tables to its stored name and back, walking one shared table of
 * pairs, and gives the word a listing shows for each way an address ended.
 */
#include "store/storerecords.h"

#include "store/storenames.h"

namespace {
struct Named
{
    StoreTable table;
    StoredName name;
};
constexpr Named kTables[] = {
    {StoreTable::ParameterRecord, StoreNames::kParameterRecord}, {StoreTable::WaitingPages, StoreNames::kWaitingPages},
    {StoreTable::WaitingPictures, StoreNames::kWaitingPictures}, {StoreTable::FetchedPages, StoreNames::kFetchedPages},
    {StoreTable::PicturePairs, StoreNames::kPicturePairs},       {StoreTable::Pictures, StoreNames::kPictures},
};
} // namespace

std::optional<StoreTable> storeTableNamed(const QString &name)
{
    // Case is ignored, so "T_listbox1" finds WaitingPages; a name matching no pair yields nullopt.
    for (const Named &named : kTables)
        if (name.compare(QLatin1StringView(named.name.stored.data(), qsizetype(named.name.stored.size())),
                         Qt::CaseInsensitive)
            == 0)
            return named.table;
    return std::nullopt;
}

const char *storeTableName(StoreTable table)
{
    for (const Named &named : kTables)
        if (named.table == table)
            return named.name.stored.data();
    // A table without a pair here gets an empty name rather than a null pointer.
    return "";
}

const char *addressEndWord(AddressEnd end)
{
    switch (end) {
    case AddressEnd::Failed:
        return "failed";
    case AddressEnd::RefusedBySize:
        return "refused";
    case AddressEnd::Skipped:
        return "skipped";
    case AddressEnd::ReadUnrendered:
        return "unrendered";
    case AddressEnd::RenderedContained:
        return "contained";
    }
    // A value outside the enum, such as one cast from a stored number, reads as "failed".
    return "failed";
}
