/*
 * Reports the writable generic data and config locations from QStandardPaths, with trailing
 * slashes stripped but a lone "/" kept.
 */
#include "platform/appdatafolder.h"

#include <QStandardPaths>

namespace {
QString withoutFinalSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}
} // namespace

QString appDataFolder()
{
    return withoutFinalSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString configFolder()
{
    return withoutFinalSlash(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}
