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

private:
    SearchRun &m_run;
    const SearchParameters &m_parameters;
    PictureIntake &m_intake;
    FoundRecordAdmission &m_admission;
};

// The address helpers of page analysis as picture intake takes them.
PictureAddressRules PageAnalysisAddressRules();
