#pragma once

#include <QString>

// What a slot's progress gauge in the status bar shows.
struct SlotGaugeState
{
    enum Colour
    {
        Gray,
        Green,
        Blue
    };
    bool visible = false;
    Colour colour = Green;
    int progress = 0;
    QString hint;
};
