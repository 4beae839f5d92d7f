#include "pictures/pictureintake.h"

#include "pictures/errnotext.h"
#include "pictures/picturebodyfile.h"
#include "pictures/picturedigest.h"
#include "pictures/picturefile.h"
#include "pictures/picturenames.h"
#include "pictures/picturesroot.h"

#include <cerrno>

namespace {
QLatin1String formatName(UrlClass responseClass)
{
    const PictureType *type = pictureTypeOf(responseClass);
    return type ? QLatin1String(type->name.data(), qsizetype(type->name.size())) : QLatin1String("a picture");
}

IntakeResult failed(IntakeFailure failure, const QString &reason)
{
    IntakeResult result;
    result.outcome = IntakeOutcome::PictureFailed;
    result.failure = failure;
    result.reason = reason;
    return result;
}

QString transferFault(const TransferOutcome &t, qint64 bodySize)
{
    if ((t.curlResult != 0 || t.httpStatus < 200 || t.httpStatus > 299) && !t.failureText.isEmpty())
        return t.failureText;
    if (t.curlResult != 0)
        return QStringLiteral("transfer failed: the body did not arrive whole");
    if (t.httpStatus < 200 || t.httpStatus > 299)
        return QStringLiteral("HTTP status %1").arg(t.httpStatus);
    const qint64 received = t.receivedBytes >= 0 ? t.receivedBytes : bodySize;
    return QStringLiteral("cut short: %1 of %2 bytes").arg(received).arg(t.declaredLength);
}

// A size the page gave was checked by the page scan, before the picture
// was fetched; where it gave none, the picture's own counts.
bool belowMinimum(const IntakeSettings &settings, const FetchedDocument &document, QSize size)
{
    return (document.givenWidth <= 0 && size.width() < settings.minimumWidth)
        || (document.givenHeight <= 0 && size.height() < settings.minimumHeight);
}

QString pictureNameFor(const IntakeConfig &config, const QByteArray &originalName, UrlClass type)
{
    // The name as a person reads it: "my%20pic.jpg" is saved as "my pic.jpg".
    // File names are UTF-8 text here; the name is cleaned per character.
    QString name = webPictureName(QString::fromUtf8(QByteArray::fromPercentEncoding(originalName)));
    if (!name.isEmpty())
        name = nameWithTypeExtension(name, type);
    // Read only for a stamped name: the local time costs a time zone lookup,
    // and most pictures keep their own name.
    auto now = [&config] { return config.clock ? config.clock() : QDateTime::currentDateTime(); };
    if (name.isEmpty()) {
        // An address ending in "/" that answered with a picture has no name
        // of its own: it gets a stamped one in either naming mode.
        const PictureType *row = pictureTypeOf(type);
        const std::string_view ending = row ? row->endings[0] : std::string_view("jpg");
        const QString extension = QLatin1String(ending.data(), qsizetype(ending.size()));
        return sanitizeFileName(stampedName(QStringLiteral("picture.") + extension, now(), config.locale));
    }
    if (!config.settings.timeStampedNames)
        return name;
    return sanitizeFileName(stampedName(name, now(), config.locale));
}

QByteArray pairRowFor(const IntakeConfig &config, const FetchedDocument &document)
{
    // Against the page itself: a pair such as "?id=7" belongs to the page's
    // address, not to its directory.
    const QByteArray &base = document.referrer;
    if (config.settings.thumbnailsMode && !document.pairReference.isEmpty()) {
        if (document.referrer.trimmed().isEmpty())
            return document.pairReference;
        return config.rules.resolveUrl(base, document.pairReference);
    }
    return config.rules.resolveUrl(base, QByteArrayLiteral("*#bbb.html|"));
}
} // namespace

PictureIntake::PictureIntake(PictureAddressRules rules, QObject *parent)
    : QObject(parent)
{
    m_config.rules = std::move(rules);
}

IntakeResult takeDocument(const IntakeConfig &config, const FetchedDocument &document)
{
    IntakeResult result = prepareDocument(config, document);
    if (result.outcome == IntakeOutcome::PictureSaved)
        placePicture(result, {});
    return result;
}

bool placePicture(IntakeResult &result, const std::function<void(const PictureRecord &)> &commit,
                  const WhenCommitted &whenCommitted)
{
    const PictureFileResult file = finishPictureFile(
        result.record.diskDirectory, result.record.pictureName, result.temporaryPath,
        [&](const QString &) {
            if (commit)
                commit(result.record);
        },
        whenCommitted);
    result.temporaryPath.clear();
    if (file.written)
        return true;
    result.outcome = IntakeOutcome::PictureFailed;
    result.failure = IntakeFailure::Write;
    result.reason = file.error;
    return false;
}

namespace {
QString folderOf(const IntakeSettings &settings)
{
    QString folder = settings.diskDirectory;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}
} // namespace

std::unique_ptr<PictureBodyFile> PictureBodyFolder::open(const IntakeSettings &settings)
{
    // isInsidePicturesRoot keeps its last answer: asked for every body, it
    // costs a comparison of two strings.
    const QString folder = folderOf(settings);
    if (!isInsidePicturesRoot(settings.picturesRoot, folder))
        return nullptr;
    return PictureBodyFile::open(folder);
}

IntakeResult prepareDocument(const IntakeConfig &config, const FetchedDocument &document)
{
    const IntakeSettings &settings = config.settings;
    if (document.responseClass == UrlPage) {
        IntakeResult result;
        result.outcome = IntakeOutcome::PageFetched;
        return result;
    }
    const QString address = QString::fromUtf8(document.address);
    const QString folder = folderOf(settings);
    // A body the transport wrote to its file is read back from it (a large
    // one mapped, so the checks and the digest see the bytes where they lie).
    FileBytes fileBytes;
    if (const PictureBodyFile *file = document.bodyFile.get()) {
        // A disk that took no more is no fault of the picture (and its
        // transfer broke off for it): the caller stops the search.
        const auto unwritten = [&](const QString &reason) {
            const QString name =
                pictureNameFor(config, config.rules.originalNameOf(document.address), document.responseClass);
            return failed(IntakeFailure::Write, QStringLiteral("Cannot write %1: %2").arg(folder + name, reason));
        };
        if (file->failed())
            return unwritten(file->failure());
        if (!file->read(fileBytes))
            return unwritten(errnoText(errno));
    }
    const QByteArray &body = document.bodyFile ? fileBytes.bytes() : document.body;
    const qint64 bodySize = body.size();
    if (!transferComplete(document.transfer, bodySize))
        return failed(IntakeFailure::Transfer,
                      address + QStringLiteral(": ") + transferFault(document.transfer, bodySize));
    // The bytes decide what the picture is: a PNG named .jpg and served as
    // image/jpeg is a PNG, and an icon of 67 bytes is a picture.
    const PictureReading reading = readPicture(body);
    switch (reading.verdict) {
    case PictureReading::Verdict::NotAPicture:
        return failed(IntakeFailure::Content, address + QStringLiteral(": not a picture"));
    case PictureReading::Verdict::Unreadable:
        return failed(IntakeFailure::Content, address + QStringLiteral(": not a readable ") + formatName(reading.type));
    case PictureReading::Verdict::TooLarge:
        return failed(IntakeFailure::TooManyPixels,
                      address
                          + QStringLiteral(": refused as too large: %1x%2 pixels, more than the %3 million a "
                                           "picture may have")
                                .arg(reading.size.width())
                                .arg(reading.size.height())
                                .arg(kMaxPicturePixels / 1'000'000));
    case PictureReading::Verdict::Read:
        break;
    }
    const QSize size = reading.size;
    if (!settings.wants(reading.type))
        return failed(IntakeFailure::TypeSwitchedOff,
                      address + QStringLiteral(": a %1 picture, a type switched off").arg(formatName(reading.type)));
    if (belowMinimum(settings, document, size))
        return failed(IntakeFailure::BelowMinimumSize,
                      address
                          + QStringLiteral(": refused by the minimum size: %1x%2 pixels, smaller than %3x%4")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(settings.minimumWidth)
                                .arg(settings.minimumHeight));

    if (!isInsidePicturesRoot(settings.picturesRoot, folder))
        return failed(
            IntakeFailure::Folder,
            QStringLiteral("Refused to save outside the pictures folder %1: %2").arg(settings.picturesRoot, folder));

    const QByteArray originalName = config.rules.originalNameOf(document.address);
    const QString wished = pictureNameFor(config, originalName, reading.type);
    // The free name is chosen here, off the GUI thread, which then only
    // records it and gives the file its name.
    const PictureFileResult reserved = document.bodyFile ? reservePictureBodyFile(folder, wished, *document.bodyFile)
                                                         : writeReservedPictureFile(folder, wished, document.body);
    if (!reserved.written)
        return failed(IntakeFailure::Write, reserved.error);

    IntakeResult result;
    result.outcome = IntakeOutcome::PictureSaved;
    PictureRecord &record = result.record;
    record.originalName = originalName;
    record.webDirectory = config.rules.webDirectoryOf(document.address);
    record.pictureName = reserved.fileName;
    result.temporaryPath = reserved.path;
    record.diskDirectory = folder;
    record.size = bodySize;
    record.width = size.width();
    record.height = size.height();
    record.type = reading.type;
    // Here, on the worker, where the body is read already: the GUI
    // thread only looks the digest up.
    record.digest = pictureDigest(body);
    result.pairRow = pairRowFor(config, document);
    return result;
}
