#pragma once

#include <QIcon>
#include <QIdentityProxyModel>

#include <map>

// The search history as the tree shows it: each entry with the icon of its
// image index (the roots' own, a search's by its mode and state).
class SearchHistoryIcons : public QIdentityProxyModel
{
    Q_OBJECT

public:
    explicit SearchHistoryIcons(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QIcon iconOf(int imageIndex) const;

    // Made once each: a theme lookup per painted row would be wasted.
    mutable std::map<int, QIcon> m_icons;
};
