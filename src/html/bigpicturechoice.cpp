#include "html/bigpicturechoice.h"

#include "html/pagescanner.h"
#include "html/tagscanner.h"
#include "html/webaddress.h"

#include <QList>
#include <QString>

namespace {
// Best first.
enum class Standing
{
    LinkedOriginal,
    PictureLink,
    Shown,
    ShownInPageLink
};

struct Candidate
{
    BigPictureChoice choice;
    Standing standing;
    qint64 shownArea; // of the picture as the page shows it; 0 when not given
};

bool iconSized(const PictureTag &picture)
{
    return (picture.width > 0 && picture.width < kIconSide) || (picture.height > 0 && picture.height < kIconSide);
}

qint64 areaOf(const PictureTag &picture)
{
    return qint64(picture.width) * picture.height;
}

class CandidateCollector final : public TagHandler
{
public:
    explicit CandidateCollector(QByteArrayView pageUrl)
        : m_links(pageUrl)
    { }

    QList<Candidate> candidates;

    void linkTag(const LinkTag &tag) override
    {
        const QByteArray target = m_links.resolve(tag.href);
        if (target.isEmpty()) {
            // "#" and "javascript:" open nothing: the picture stands alone.
            if (tag.hasPicture)
                pictureTag(tag.picture);
            return;
        }
        const UrlClass kind = classifyUrl(target);
        if (isPictureClass(kind)) {
            if (!tag.hasPicture)
                add({target, kind, 0, 0}, Standing::PictureLink, 0);
            else if (!iconSized(tag.picture))
                add({target, kind, tag.picture.width, tag.picture.height}, Standing::LinkedOriginal,
                    areaOf(tag.picture));
            return;
        }
        if (tag.hasPicture)
            addShown(tag.picture, Standing::ShownInPageLink);
    }

    void pictureTag(const PictureTag &tag) override { addShown(tag, Standing::Shown); }

    void frameTag(const FrameTag &) override { }

    void baseTag(const BaseTag &tag) override { m_links.takeBaseHref(tag.href); }

private:
    void addShown(const PictureTag &picture, Standing standing)
    {
        if (iconSized(picture))
            return;
        const QByteArray address = m_links.resolve(picture.largest.isEmpty() ? picture.src : picture.largest);
        const UrlClass kind = classifyUrl(address);
        if (!address.isEmpty() && kind != UrlRefused)
            add({address, kind, picture.width, picture.height}, standing, areaOf(picture));
    }

    void add(BigPictureChoice choice, Standing standing, qint64 area)
    {
        candidates.append({std::move(choice), standing, area});
    }

    PageLinkBase m_links;
};

// Of one standing, the largest shown area; a picture of unknown size comes
// after those the page gives a size, and the first of equals wins.
bool better(const Candidate &a, const Candidate &b)
{
    if (a.standing != b.standing)
        return a.standing < b.standing;
    return a.shownArea > b.shownArea;
}
} // namespace

std::optional<BigPictureChoice> chooseBigPicture(TagScanner &scanner, QByteArrayView page, QByteArrayView pageUrl,
                                                 const std::function<bool(const QByteArray &address)> &known)
{
    CandidateCollector collector(pageUrl);
    QString title;
    const bool titleWanted = false;
    // Thumbnails mode reports a picture inside a link with its link, which
    // tells an original behind a scaled copy from a slide's navigation.
    scanPage(scanner, page, true, PageTitleRef{title, titleWanted}, collector, false);
    const Candidate *best = nullptr;
    for (const Candidate &candidate : collector.candidates) {
        if (known && known(candidate.choice.address))
            continue;
        if (!best || better(candidate, *best))
            best = &candidate;
    }
    if (!best)
        return std::nullopt;
    return best->choice;
}
