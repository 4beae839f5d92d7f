#pragma once

#include "search/steps/addressendreport.h"
#include "search/controller/commandstates.h"

#include <QString>
#include <QStringList>

// What the steps of a search have the windows show. The controller
// implements it and is the only one that emits the windows' signals.
class CrawlDisplay
{
public:
    virtual ~CrawlDisplay() = default;

    virtual void setStatus(int icon, const QString &text) = 0;
    // The caption with the search's name, or the idle one.
    virtual void showSearchCaption() = 0;
    virtual void showIdleCaption() = 0;
    virtual void setCaption(const QString &caption) = 0;
    virtual const CommandStates &commandStates() const = 0;
    virtual void setCommandStates(const CommandStates &states) = 0;
    virtual void clearPictureViewer() = 0;
    virtual void clearGallery() = 0;
    virtual void clearPictureList() = 0;
    virtual void showPictureListCheckBoxes(bool shown) = 0;
    virtual void showSubstrings(const QStringList &lines) = 0;
    virtual void clearSpeed() = 0;
    virtual void announceOpenedSearch() = 0;
    // The pages began or stopped showing another search than the open one
    // (looked at while a run goes on).
    virtual void announceShownSearch() { }
    virtual void searchEnded(bool stopped) = 0;
    // The run ended early for this reason (empty: it did not, or a new one began).
    virtual void setRunFailure(const QString &reason) = 0;
    // The run stopped on a fault it could not get past, for this reason
    // (empty: it did not, or a new one began); its search stays to continue.
    virtual void setRunFault(const QString &reason) = 0;
    // An address of the run ended (after its row was written).
    virtual void reportAddressEnd(const AddressEndReport &) { }

    // The command states of a running search, of an idle program, and with
    // the Favorites "&Add" item on.
    void setRunningCommandStates(bool continuing);
    void setIdleCommandStates();
    void enableFavoritesAdd();
};
