#pragma once

#include <QString>

// The status line's texts for what the transport reports: it gives facts
// (a stage of a slot's request, the bytes of the last second), the search
// says them.

// The speed panel: the bytes received in the last second, in KB.
QString speedText(qint64 bytesPerSecond);
// The status of a slot's request at a stage (StatusConnecting or
// StatusDownloading).
QString requestStageText(int slot, int stage);
