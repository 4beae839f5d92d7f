/*
 * Turns the search parameters and the run's values into what the page scan, picture intake and
 * found-record admission read. prepareRunSettings fills the scan settings first and derives the
 * intake's from them, so the pixel minimums follow the thumbnail choice. settlePictureFolder
 * afterwards rewrites only the intake's disk directory.
 */
#include "search/steps/runpreparation.h"

#include "html/keywordfilter.h"
#include "html/urladdress.h"
#include "pictures/pictureintake.h"
#include "search/steps/foundrecordadmission.h"
#include "search/steps/searchrun.h"
#include "settings/settingsrecords.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

RunPreparation::RunPreparation(SearchRun &run, const SearchParameters &parameters, PictureIntake &intake,
                               FoundRecordAdmission &admission)
    : m_run(run)
    , m_parameters(parameters)
    , m_intake(intake)
    , m_admission(admission)
{ }

void RunPreparation::rebuildKeywordLists()
{
    KeywordLimits &limits = m_run.scanSettings.keywords;
    limits.filterByText = m_parameters.filterByText;
    // With filtering off, lists built by an earlier call are left as they were.
    if (m_parameters.filterByText) {
        splitKeywords(m_parameters.includedText.toUtf8(), limits.includelist);
        splitKeywords(m_parameters.excludedText.toUtf8(), limits.excludelist);
    }
}

void RunPreparation::prepareRunSettings()
{
    rebuildKeywordLists();
    PageScanSettings &scan = m_run.scanSettings;
    scan.thumbnails = m_run.extras.thumbnailsMode;
    scan.maxLevel = m_parameters.maxLevel;
    // A thumbnail is small by nature: the user's pixel minimums are for the
    // big pictures behind it.
    const bool thumbnails = m_run.extras.thumbnailsMode;
    scan.width = thumbnails ? 0 : m_parameters.minWidth;
    scan.height = thumbnails ? 0 : m_parameters.minHeight;

    // Built fresh rather than from the intake's current settings, so any field not set below keeps
    // the type's initial value.
    IntakeSettings intake;
    intake.timeStampedNames = m_parameters.timeStampedNames;
    intake.thumbnailsMode = m_run.extras.thumbnailsMode;
    intake.picturesRoot = m_parameters.picturesFolder;
    intake.diskDirectory = m_run.diskDirectory;
    intake.skipDuplicates = m_parameters.skipDuplicates;
    // Taken from scan, so in thumbnail mode these are 0 as well.
    intake.minimumWidth = scan.width;
    intake.minimumHeight = scan.height;
    // The bytes of a picture decide its type: a PNG at a .jpg address is
    // kept with --no-jpg, a JPEG at a .png address is not.
    for (const PictureType &type : kPictureTypes) {
        // Only JPEG, GIF, WebP and AVIF have switches; every other type is always wanted.
        const bool wanted = type.urlClass == UrlJpeg ? m_parameters.jpg
            : type.urlClass == UrlGif                ? m_parameters.gif
            : type.urlClass == UrlWebp               ? m_parameters.webp
            : type.urlClass == UrlAvif               ? m_parameters.avif
                                                     : true;
        intake.typesWanted[std::size_t(pictureTypeIndex(type.urlClass))] = wanted;
    }
    m_intake.setSettings(intake);

    m_admission.setStartSiteRoot(m_run.startSiteRoot);
}

void RunPreparation::settlePictureFolder(const QString &searchName, bool create)
{
    // For example, searchName "Cats" makes the folder "Cats" and the directory picturesRootOf's
    // result followed by "Cats/".
    if (m_run.folderFollowsName)
        m_run.extras.pictureFolder = searchName;
    m_run.diskDirectory = SearchRun::picturesRootOf(m_parameters) + m_run.extras.pictureFolder + QLatin1Char('/');
    // Creation is tried only when the directory is missing. A failed mkpath throws a runtime_error
    // naming the path.
    if (create && !QFileInfo(m_run.diskDirectory).isDir() && !QDir().mkpath(m_run.diskDirectory))
        throw std::runtime_error(("Cannot create " + m_run.diskDirectory).toStdString());
    // Starts from the intake's current settings, so only the directory changes.
    IntakeSettings intake = m_intake.settings();
    intake.diskDirectory = m_run.diskDirectory;
    m_intake.setSettings(intake);
}

// Each lambda forwards to the free function of the same name.
PictureAddressRules pageAnalysisAddressRules()
{
    PictureAddressRules rules;
    rules.originalNameOf = [](QByteArrayView address) { return originalNameOf(address); };
    rules.webDirectoryOf = [](QByteArrayView address) { return webDirectoryOf(address); };
    rules.resolveUrl = [](QByteArrayView base, QByteArrayView text) { return resolveUrl(base, text); };
    return rules;
}
