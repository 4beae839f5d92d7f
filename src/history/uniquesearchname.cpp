#include "history/uniquesearchname.h"

#include "history/searchhistory.h"
#include "pictures/picturenames.h"

#include <limits>

namespace {
QString nextCandidate(const QString &name)
{
    const QString two = QStringLiteral("(2)");
    if (name.size() < 2 || !name.endsWith(u')'))
        return name + two;
    const qsizetype close = name.size() - 1;
    const qsizetype open = name.lastIndexOf(u'(', close - 1);
    const QString numberText = open >= 0 ? name.mid(open + 1, close - open - 1) : name.left(close);
    bool ok = false;
    const int number = numberText.toInt(&ok);
    if (!ok || number <= 0 || number == std::numeric_limits<int>::max())
        return name + two;
    return name.left(open + 1) + QString::number(number + 1) + u')';
}
} // namespace

QString uniqueSearchName(const QString &title, const SearchHistory &history)
{
    QString name = title.trimmed();
    if (name.isEmpty())
        name = QStringLiteral("NoneTitle");
    name = sanitizeFileName(name);
    // Every step makes a name not tried before, and the history and the
    // mysearch folder hold a few dozen names, so this ends quickly.
    while (history.searchNameTaken(name))
        name = nextCandidate(name);
    return name;
}
