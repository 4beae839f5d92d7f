#pragma once

#include "pictures/picturechecks.h"
#include "pictures/picturefile.h"
#include "pictures/picturerecord.h"
#include "html/urlclass.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class PictureBodyFile;
struct CrawlState;

// The address helpers of page analysis that intake needs, handed in so that
// intake does not depend on how pages are read. Addresses are byte strings.
struct PictureAddressRules
{
    std::function<QByteArray(QByteArrayView address)> originalNameOf;
    std::function<QByteArray(QByteArrayView address)> webDirectoryOf;
    // The link record text with its leading address made absolute against
    // the page it was found on.
    std::function<QByteArray(QByteArrayView base, QByteArrayView linkRecordText)> resolveUrl;
};

// The search settings intake reads.
struct IntakeSettings
{
    bool timeStampedNames = true; // stamp names with the time
    bool thumbnailsMode = false;
    QString picturesRoot; // root folder of saved pictures
    QString diskDirectory; // picturesRoot + subdirectory + "/"
    // A picture whose bytes the search saved already is recorded as a
    // duplicate of that one instead of being saved again.
    bool skipDuplicates = true;
    // The smallest picture kept, in pixels (0: any). Checked against the
    // picture's own size where the page gave none: the page scan has
    // already left out pictures the page shows smaller.
    int minimumWidth = 0;
    int minimumHeight = 0;
    // The picture types kept, by the type the bytes give (PNG has no
    // switch); indexed as kPictureTypes.
    std::array<bool, kPictureTypes.size()> typesWanted = filledWith(true);

    bool wants(UrlClass type) const
    {
        const int index = pictureTypeIndex(type);
        return index < 0 || typesWanted[std::size_t(index)];
    }

private:
    static constexpr std::array<bool, kPictureTypes.size()> filledWith(bool value)
    {
        std::array<bool, kPictureTypes.size()> all{};
        all.fill(value);
        return all;
    }
};

// One finished document of a fetch slot.
struct FetchedDocument
{
    QByteArray address; // the requested address
    QByteArray referrer; // pageUrl of the link record that started the request
    UrlClass responseClass = UrlPage; // from the Content-Type: a picture class, or UrlPage for anything else
    QByteArray body;
    // Where the transport wrote a picture's bytes as they arrived; then
    // body is empty, and the checks read the file.
    std::shared_ptr<PictureBodyFile> bodyFile;
    QByteArray pairReference; // empty, or the pair as a link record text
    // The size the page gave the picture, 0 where it gave none.
    int givenWidth = 0;
    int givenHeight = 0;
    TransferOutcome transfer;
};

enum class IntakeOutcome
{
    PageFetched,
    PictureSaved,
    PictureFailed
};

// Why a picture failed. Transfer and Content failures are routine in a crawl;
// Folder and Write failures are the user's to know (status line).
// BelowMinimumSize is no failure but a refusal by the size limits: the
// picture read smaller than the minimum width or height; TooManyPixels a
// refusal of a picture too large to show; TypeSwitchedOff a refusal of a
// picture whose bytes are of a type the search leaves out, whatever its
// address's ending promised.
enum class IntakeFailure
{
    None,
    Transfer,
    Content,
    Folder,
    Write,
    BelowMinimumSize,
    TooManyPixels,
    TypeSwitchedOff
};

struct IntakeResult
{
    IntakeOutcome outcome = IntakeOutcome::PictureFailed;
    PictureRecord record; // PictureSaved only, with the free name reserved for it
    QString temporaryPath; // PictureSaved before placing: the ".N.part" where the bytes wait
    QByteArray pairRow; // PictureSaved only: the pair table row beside the record
    IntakeFailure failure = IntakeFailure::None;
    QString reason; // PictureFailed only: why, naming the address or file
};

// Everything intake reads; a copy of it takes documents in on any thread.
struct IntakeConfig
{
    PictureAddressRules rules;
    IntakeSettings settings;
    std::function<QDateTime()> clock; // for stamped names; the system clock when empty
    QLocale locale = QLocale::system();
};

// Decides what a finished document was and, for a picture, tests it, names
// it and writes its bytes unchanged into the search's disk directory. It
// touches neither the store nor the counters. Safe on a worker thread as
// long as the config's functions are.
IntakeResult takeDocument(const IntakeConfig &config, const FetchedDocument &document);

// Files in the search's picture folder for pictures' bytes to go straight
// into as they arrive. The folder is checked against the pictures root once
// for each folder and root, not for every picture.
class PictureBodyFolder
{
public:
    // Null where the folder is refused or no file can be made there (the
    // body is then held in memory and intake writes it, or says why it
    // cannot).
    std::unique_ptr<PictureBodyFile> open(const IntakeSettings &settings);
};

// The two halves of takeDocument for a crawl that records its pictures:
// prepareDocument tests the document, writes a picture's bytes beside its
// final place and reserves a free name for it (any thread); placePicture
// runs commit, which records the picture, and then gives the file its name
// (see finishPictureFile). False, with the result turned into a write
// failure, when the file could not be placed or commit threw.
IntakeResult prepareDocument(const IntakeConfig &config, const FetchedDocument &document);
bool placePicture(IntakeResult &result, const std::function<void(const PictureRecord &)> &commit,
                  const WhenCommitted &whenCommitted = {});

// Picture intake as the crawl uses it: the caller takes a document in
// (take, or takeDocument on a copy of config()), records the result
// (fetched page, or picture record and pair row), counts it and then hands the picture on with handOn.
class PictureIntake : public QObject
{
    Q_OBJECT

public:
    explicit PictureIntake(PictureAddressRules rules, QObject *parent = nullptr);

    void setSettings(const IntakeSettings &settings) { m_config.settings = settings; }
    const IntakeSettings &settings() const { return m_config.settings; }
    void setClock(std::function<QDateTime()> clock) { m_config.clock = std::move(clock); }
    void setLocale(const QLocale &locale) { m_config.locale = locale; }
    const IntakeConfig &config() const { return m_config; }

    IntakeResult take(const FetchedDocument &document) const { return takeDocument(m_config, document); }

    // Announces a picture whose record has been stored.
    void handOn(const PictureRecord &record) { Q_EMIT pictureSaved(record); }

Q_SIGNALS:
    // A new picture is on disk and in the store: for the gallery and viewer.
    void pictureSaved(const PictureRecord &record);

private:
    IntakeConfig m_config;
};
