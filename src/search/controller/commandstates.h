#pragma once

#include <QString>

// Which commands the windows offer; the controller keeps them and the menus,
// tool buttons and the basket bind to them.
struct CommandStates
{
    bool runEnabled = true; // the Run menu, "Start downloading", the basket's run command
    bool basketAcceptsDrops = true;
    bool getBigPicturesEnabled = false; // "Get &big size pictures"
    bool continueEnabled = false; // "&Continue"
    bool stopEnabled = false; // "S&top", "Stop downloading"
    bool optionsEnabled = true; // "&Options", "Set the options"
    bool favoritesAddEnabled = false; // "&Add" of the Favorites menu
    bool searchInTheWorldEnabled = true;
    bool displayInformationEnabled = true;
    // Why Continue and big pictures are off for the search shown: another
    // search runs and the one shown is only looked at. Empty otherwise.
    QString shownSearchWaits;

    bool operator==(const CommandStates &) const = default;
};
