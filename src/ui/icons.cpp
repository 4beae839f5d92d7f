#include "ui/icons.h"

#include "ui/paletteiconengine.h"

#include <QString>

namespace {
QIcon themed(const char *themeName, const QString &resource)
{
    // Our drawings are inked in the palette's text colour, as a theme's
    // symbolic icons are: visible on a dark palette as on a light one.
    return QIcon::fromTheme(QString::fromLatin1(themeName), QIcon(new PaletteIconEngine(resource)));
}
} // namespace

QIcon appIcon()
{
    return themed("lumora", QStringLiteral(":/icons/lumora.svg"));
}

QIcon statusImage(int icon)
{
    // Standard freedesktop names where one fits the meaning.
    static const char *const names[] = {"network-idle", "network-transmit", "network-receive", "system-search"};
    if (icon < 0 || icon > 3)
        return {};
    return themed(names[icon], QStringLiteral(":/icons/status-%1.svg").arg(icon));
}

QIcon searchHistoryImage(int icon)
{
    if (icon == 8)
        return themed("folder-saved-search", QStringLiteral(":/icons/history-8.svg"));
    if (icon == 10)
        return themed("user-trash", QStringLiteral(":/icons/history-10.svg"));
    // No standard name says "a thumbnails search, running": these names are
    // the program's own, so an icon theme may still provide them.
    static const char *const names[] = {
        "lumora-search-any-stopped",    "lumora-search-any-running",    "lumora-search-any-finished",
        "lumora-search-thumbs-stopped", "lumora-search-thumbs-running", "lumora-search-thumbs-finished",
        "lumora-search-big-stopped",    "lumora-search-big-running",    "lumora-search-big-finished",
    };
    if (icon < 12 || icon > 20)
        return {};
    return themed(names[icon - 12], QStringLiteral(":/icons/history-%1.svg").arg(icon));
}

QIcon toolImage(int index)
{
    static const char *const names[] = {"go-down",         "media-playback-start", "process-stop", "preferences-system",
                                        "view-fullscreen", "zoom-fit-best",        "view-grid",    "view-list-details"};
    if (index < 0 || index > 7)
        return {};
    return themed(names[index], QStringLiteral(":/icons/tool-%1.svg").arg(index));
}

QIcon viewerToolImage(int index)
{
    static const char *const names[] = {"transform-move", "zoom-in", "zoom-original", "zoom-fit-best"};
    if (index < 0 || index > 3)
        return {};
    // Fitting looks as the main tool bar's best fit does.
    const QString drawing =
        index == 3 ? QStringLiteral(":/icons/tool-5.svg") : QStringLiteral(":/icons/viewer-%1.svg").arg(index);
    return themed(names[index], drawing);
}

QIcon substringsFace(bool on)
{
    return on ? themed("lumora-substrings-on", QStringLiteral(":/icons/substrings-on.svg"))
              : themed("lumora-substrings-off", QStringLiteral(":/icons/substrings-off.svg"));
}

QIcon basketImage()
{
    return themed("lumora-basket", QStringLiteral(":/icons/basket.svg"));
}

QIcon basketBusyImage()
{
    return themed("lumora-basket-busy", QStringLiteral(":/icons/basket-busy.svg"));
}

QIcon substringsMarkerImage()
{
    return themed("lumora-substrings-marker", QStringLiteral(":/icons/substrings-marker.svg"));
}
