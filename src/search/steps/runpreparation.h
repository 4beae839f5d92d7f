#pragma once

#include "pictures/pictureintake.h"

class FoundRecordAdmission;
class PictureIntake;
struct SearchParameters;
struct SearchRun;

// What the page scan, admission and intake read during a run, made from the
// current settings and the run's values when a run starts.
class RunPreparation
{
public:
    RunPreparation(SearchRun &run, const SearchParameters &parameters, PictureIntake &intake,
                   FoundRecordAdmission &admission);

    void rebuildKeywordLists();
    void prepareRunSettings();
    // Sets the run's disk directory to the search's picture folder, which a
    // folder following the name takes searchName for, and hands it to the
    // intake; creates it when create is on. Throws when it cannot be made.
    void settlePictureFolder(const QString &searchName, bool create);

private:
    SearchRun &m_run;
    const SearchParameters &m_parameters;
    PictureIntake &m_intake;
    FoundRecordAdmission &m_admission;
};

// The address helpers of page analysis as picture intake takes them.
PictureAddressRules pageAnalysisAddressRules();
