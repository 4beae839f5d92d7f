#include "store/storerecords.h"

namespace {
struct Named
{
    StoreTable table;
    const char *name;
};
constexpr Named kTables[] = {
    {StoreTable::ParameterRecord, "T_Listboxs"}, {StoreTable::WaitingPages, "T_Listbox1"},
    {StoreTable::WaitingPictures, "T_Listbox7"}, {StoreTable::FetchedPages, "T_Listbox9"},
    {StoreTable::PicturePairs, "T_Listbox2"},    {StoreTable::Pictures, "T_Listview1"},
};
} // namespace

std::optional<StoreTable> storeTableNamed(const QString &name)
{
    for (const Named &named : kTables)
        if (name.compare(QLatin1StringView(named.name), Qt::CaseInsensitive) == 0)
            return named.table;
    return std::nullopt;
}

const char *storeTableName(StoreTable table)
{
    for (const Named &named : kTables)
        if (named.table == table)
            return named.name;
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
    return "failed";
}
