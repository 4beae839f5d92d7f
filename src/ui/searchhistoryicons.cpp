/*
 * Passes the history model through unchanged except for its decoration role, which it answers with
 * an icon made from the entry's image index and cached per index.
 */
#include "ui/searchhistoryicons.h"

#include "history/searchhistory.h"
#include "ui/icons.h"

SearchHistoryIcons::SearchHistoryIcons(QObject *parent)
    : QIdentityProxyModel(parent)
{ }

QVariant SearchHistoryIcons::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DecorationRole)
        return QIdentityProxyModel::data(index, role);
    const QVariant image = QIdentityProxyModel::data(index, SearchHistory::ImageIndexRole);
    // No image index means no icon; a null icon is also given as no value.
    if (!image.isValid())
        return {};
    const QIcon icon = iconOf(image.toInt());
    return icon.isNull() ? QVariant() : QVariant(icon);
}

QIcon SearchHistoryIcons::iconOf(int imageIndex) const
{
    auto found = m_icons.find(imageIndex);
    if (found == m_icons.end())
        found = m_icons.emplace(imageIndex, searchHistoryImage(imageIndex)).first;
    return found->second;
}
