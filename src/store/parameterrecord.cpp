#include "store/parameterrecord.h"

#include "settings/complementencoding.h"
#include "settings/loginrecord.h"
#include "settings/readrules.h"
#include "settings/settingsrecords.h"

#include <algorithm>

namespace {
using ReadRules::nextField;

// Lines up to the next line feed; past the end of the text every line is
// empty.
class LineReader
{
public:
    explicit LineReader(const QByteArray &text)
        : m_text(text)
    { }

    QByteArray next() { return nextField(m_text, m_pos, '\n'); }

    qsizetype linesLeft() const
    {
        if (m_pos >= m_text.size())
            return 0;
        return m_text.count('\n') - m_text.left(m_pos).count('\n') + (m_text.endsWith('\n') ? 0 : 1);
    }

private:
    const QByteArray &m_text;
    qsizetype m_pos = 0;
};

// Blanks and control characters at both ends go.
QByteArray trimBlanks(const QByteArray &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

QString text(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

// The ten fields of the parameter record's login and proxy line. Unlike the
// settings file's record, its last two fields are "urllink" and "selecttext".
QByteArray loginLine(const SearchParameters &p)
{
    QByteArray plain;
    appendLoginFields(plain, p);
    plain += ReadRules::flagText(p.allSites) + '|';
    plain += ReadRules::flagText(p.filterByText) + '|';
    return complementEncode(plain);
}

void readLoginLine(const QByteArray &line, SearchParameters &p)
{
    const QByteArray plain = complementEncode(line);
    qsizetype pos = 0;
    readLoginFields(plain, pos, p);
    p.allSites = ReadRules::flagZero(nextField(plain, pos));
    p.filterByText = ReadRules::flagZero(nextField(plain, pos));
}
} // namespace

QString substringTextOf(const QStringList &lines)
{
    QString joined;
    for (const QString &line : lines)
        joined += QLatin1Char(' ') + line;
    return joined;
}

QByteArray buildParameterRecord(const SearchExtras &extras, const RunRecord &run, const SearchParameters &p)
{
    using ReadRules::flagText;
    using ReadRules::numberText;
    QByteArray record;
    const auto line = [&record](const QByteArray &value) {
        record += value;
        record += '\n';
    };
    line(extras.startAddress.toUtf8());
    line(extras.pictureFolder.toUtf8());
    line(numberText(int(extras.substringLines.size())));
    for (const QString &substring : extras.substringLines)
        line(substring.toUtf8());
    line('-' + extras.urlIncludeText.toUtf8());
    line(flagText(run.substringPhaseDone));
    line(numberText(run.counts.pagesWaiting));
    line(numberText(run.counts.picturesWaiting));
    line(numberText(run.counts.picturesSaved));
    line(numberText(run.counts.picturesFailed));
    line(numberText(run.counts.elapsedSeconds));
    line(numberText(searchKindNumber(run.searchMode)));
    line(flagText(extras.thumbnailsMode));
    line(run.pageTitle.toUtf8());
    line(p.picturesFolder.toUtf8());
    line(flagText(p.timeStampedNames));
    line('-' + numberText(p.bigPictureLevels));
    line(numberText(p.maxLevel));
    line(numberText(p.minPictureSize));
    line(numberText(p.minWidth));
    line(numberText(p.minHeight));
    line(numberText(p.urlNumber));
    line(numberText(p.timeout));
    line(flagText(p.gif));
    line(flagText(p.jpg));
    line(loginLine(p));
    line(p.includedText.toUtf8());
    line(p.excludedText.toUtf8());
    line(flagText(p.webp));
    line(flagText(p.avif));
    line(flagText(p.skipDuplicates));
    line(extras.siteRoot);
    line(flagText(p.scripts));
    line(numberText(p.maxThumbnailSize));
    // A name with a line break would spill into the record's next line:
    // such a file is not kept, and the Options' authorities are trusted.
    line(p.caFile.contains(QLatin1Char('\n')) || p.caFile.contains(QLatin1Char('\r')) ? QByteArray()
                                                                                      : p.caFile.toUtf8());
    return record;
}

void readParameterRecord(const QByteArray &record, SearchExtras &extras, RunRecord &run, SearchParameters &p)
{
    using ReadRules::number;
    LineReader lines(record);
    extras.startAddress = text(lines.next());
    extras.pictureFolder = text(lines.next());

    // A damaged count cannot make more lines than the record holds; lines
    // past the end would all be empty anyway.
    const int declared = number(lines.next());
    const qsizetype count = std::clamp<qsizetype>(declared, 0, lines.linesLeft());
    extras.substringLines.clear();
    for (qsizetype i = 0; i < count; ++i)
        extras.substringLines.append(text(lines.next()));

    QByteArray next = lines.next();
    if (next.startsWith('-')) {
        extras.urlIncludeText = text(next.mid(1));
        next = lines.next();
    } else {
        extras.urlIncludeText.clear(); // written before the URL include line existed
    }
    run.substringPhaseDone = ReadRules::flagOne(next);

    run.counts.pagesWaiting = number(lines.next());
    run.counts.picturesWaiting = number(lines.next());
    run.counts.picturesSaved = number(lines.next());
    run.counts.picturesFailed = number(lines.next());
    run.counts.elapsedSeconds = number(lines.next());
    run.searchMode = searchKindOf(number(lines.next()));
    extras.thumbnailsMode = ReadRules::flagZero(lines.next());
    run.pageTitle = text(trimBlanks(lines.next()));
    lines.next(); // root folder: the settings' pictures folder is used
    p.timeStampedNames = ReadRules::flagZero(lines.next());

    // The extended depth is written for older programs only: the one in
    // force when the big pictures are fetched governs, not the one of the
    // day the thumbnails were, so a record never changes it.
    next = lines.next();
    if (next.startsWith('-'))
        next = lines.next();
    p.maxLevel = number(next);

    p.minPictureSize = number(lines.next());
    p.minWidth = number(lines.next());
    p.minHeight = number(lines.next());
    p.urlNumber = number(lines.next());
    p.timeout = number(lines.next());
    p.gif = ReadRules::flagOne(lines.next());
    p.jpg = ReadRules::flagOne(lines.next());
    readLoginLine(lines.next(), p);
    p.includedText = text(lines.next());
    p.excludedText = text(lines.next());
    // Records written before these types were known end above: the types
    // are then wanted, as they are by default.
    p.webp = ReadRules::flagZero(lines.next());
    p.avif = ReadRules::flagZero(lines.next());
    // A search continues as it began: one started keeping every copy of
    // equal bytes does not switch to skipping them. Older records skip, as
    // a new search does.
    p.skipDuplicates = ReadRules::flagZero(lines.next());
    // Older records end above: their site is the start address's own.
    const QByteArray root = trimBlanks(lines.next());
    extras.siteRoot = root.contains("://") ? root : QByteArray();
    // A search continues as it began, its pages' scripts run or not; older
    // records end above, from before scripts could be run.
    p.scripts = ReadRules::flagOne(lines.next());
    // The thumbnail ceiling the search ran with; older records end above
    // and take the settings' own.
    if (const QByteArray maxThumbnailSize = trimBlanks(lines.next()); !maxThumbnailSize.isEmpty())
        p.maxThumbnailSize = number(maxThumbnailSize);
    // The authorities file the search was started with; older records end
    // above and trust the Options' own.
    p.caFile = text(lines.next());
}
