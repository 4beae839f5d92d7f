/*
 * A CrawlDisplay for tests that appends the name of each overridden call to calls, in order, and
 * keeps what it was given in public fields for assertions. Most setters keep only the last value.
 * setStatus and searchEnded append to lists instead, so every status and every ended run stays
 * visible. commandStates hands back whatever setCommandStates last stored, so code that reads the
 * states, changes them and writes them back sees its own writes. setRunFailure, setRunFault and
 * reportAddressEnd store their arguments without adding to calls.
 */
#pragma once

#include "search/controller/crawldisplay.h"

#include <QList>
#include <QString>
#include <QStringList>

// The windows as the crawl's steps see them: every call is recorded, and the
// command states are kept as the controller keeps them.
class RecordingDisplay : public CrawlDisplay
{
public:
    // One setStatus call, with the icon number and the text exactly as they were passed.
    struct Status
    {
        int icon;
        QString text;
    };

    void setStatus(int icon, const QString &text) override
    {
        // The name is recorded as "SetStatus", with a capital S unlike the other names, so a test
        // looking for it in calls must match that spelling.
        calls << QStringLiteral("SetStatus");
        statuses.append({icon, text});
    }
    void showSearchCaption() override { calls << QStringLiteral("showSearchCaption"); }
    void showIdleCaption() override { calls << QStringLiteral("showIdleCaption"); }
    void setCaption(const QString &text) override
    {
        calls << QStringLiteral("setCaption");
        caption = text;
    }
    const CommandStates &commandStates() const override { return states; }
    void setCommandStates(const CommandStates &s) override
    {
        calls << QStringLiteral("setCommandStates");
        states = s;
    }
    void clearPictureViewer() override { calls << QStringLiteral("clearPictureViewer"); }
    void clearGallery() override { calls << QStringLiteral("clearGallery"); }
    void clearPictureList() override { calls << QStringLiteral("clearPictureList"); }
    void showPictureListCheckBoxes(bool shown) override
    {
        calls << QStringLiteral("showPictureListCheckBoxes");
        checkBoxes = shown;
    }
    void showSubstrings(const QStringList &lines) override
    {
        calls << QStringLiteral("showSubstrings");
        substrings = lines;
    }
    void clearSpeed() override { calls << QStringLiteral("clearSpeed"); }
    void announceOpenedSearch() override { calls << QStringLiteral("announceOpenedSearch"); }
    void searchEnded(bool stopped) override
    {
        calls << QStringLiteral("searchEnded");
        ended.append(stopped);
    }
    // These three add nothing to calls, so a test sees them only in runFailure, runFault and
    // addressEnds. A later failure or fault replaces an earlier one.
    void setRunFailure(const QString &reason) override { runFailure = reason; }
    void setRunFault(const QString &reason) override { runFault = reason; }
    void reportAddressEnd(const AddressEndReport &report) override { addressEnds.append(report); }

    // Gives the texts of all statuses in the order they were set, with the icons dropped. It is
    // empty when setStatus was never called.
    QStringList statusTexts() const
    {
        QStringList texts;
        for (const Status &s : statuses)
            texts << s.text;
        return texts;
    }

    QStringList calls; // every call by name, in order
    QList<Status> statuses;
    QList<bool> ended; // searchEnded's argument, once per ended run
    QList<AddressEndReport> addressEnds;
    QString runFailure;
    QString runFault;
    // Stays default-constructed until setCommandStates is called.
    CommandStates states;
    QString caption;
    QStringList substrings;
    bool checkBoxes = false;
};
