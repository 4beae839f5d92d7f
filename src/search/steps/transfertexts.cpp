/*
 * Turns transport facts into status line texts: whole kilobytes a second, and a slot's request
 * stage.
 */
#include "search/steps/transfertexts.h"

#include "net/slotstate.h"

QString speedText(qint64 bytesPerSecond)
{
    // Truncates: 2047 bytes a second shows as 1 k/s.
    return QString::number(bytesPerSecond / 1024) + QStringLiteral(" k/s");
}

QString requestStageText(int slot, int stage)
{
    return stage == StatusDownloading ? QStringLiteral("Thread%1 downloading.. ").arg(slot)
                                      : QStringLiteral("Thread%1 connecting.. ").arg(slot);
}
