#pragma once

#include <QSize>
#include <QString>

// The figures the Options dialog shows, kept apart from its widgets.

// Free bytes as whole megabytes and tenths: "1.4 MB". The tenths are the
// remainder over 104858 rounded down, so they stay within 0 to 9.
QString freeSpaceText(qint64 freeBytes);

// The thumbnail preview inside its frame. The dialog opens with one scale and
// its sliders move the preview with another, so the same setting can show two
// sizes; users know the preview as a rough guide only.
QSize previewSizeOnCreation(int thumbnailWidth, int thumbnailHeight);
int previewWidthAfterMove(int sliderPosition);
int previewHeightAfterMove(int sliderPosition);
// The offset that centres a length inside a frame, rounded toward zero.
int centredOffset(int frameLength, int length);

// The subdirectory the dialog stores for a typed text: the text as typed, or
// empty (each search saves into a subfolder named after it) when it is
// blank, is "." or "..", or holds a character no folder name may hold.
QString storedSubdirectory(const QString &typed);
