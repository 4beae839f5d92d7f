/*
 * Works out what a crawl of a local folder of HTML files should find. walkCorpus reads pages
 * breadth first from the start path, parseLinks and collect pull IMG src and A href values from
 * each page with gumbo, and every link is resolved against the page's address on a fixed host
 * before being sorted into pages to visit, pictures, and addresses on other hosts. sitePath brings
 * every path to one form, so paths from different sources compare equal.
 */
#include "corpusreference.h"

#include <gumbo.h>

#include <QFile>
#include <QQueue>
#include <QRegularExpression>
#include <QUrl>

namespace {
// Pages are read from disk; the host only tells links to the same site apart from links to other
// sites.
const QString kHost = QStringLiteral("corpus.test");

// A picture is known by its file ending alone, in any case: "A.JPEG" counts, "a.svg" does not.
bool isPicturePath(const QString &path)
{
    static const QRegularExpression ending(QStringLiteral("\\.(png|jpe?g|gif|webp|avif)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return ending.match(path).hasMatch();
}

bool isPagePath(const QString &path)
{
    // A page path ends in .htm, .html or a slash, so "docs/" counts while "docs/page.php" is never
    // visited.
    static const QRegularExpression ending(QStringLiteral("(\\.html?|/)$"), QRegularExpression::CaseInsensitiveOption);
    return ending.match(path).hasMatch();
}

QString attribute(const GumboElement &element, const char *name)
{
    const GumboAttribute *attribute = gumbo_get_attribute(&element.attributes, name);
    // A missing attribute and a blank one both give an empty string, which callers skip.
    return attribute ? QString::fromUtf8(attribute->value).trimmed() : QString();
}

struct Links
{
    QStringList pages;
    QStringList pictures;
};

// Walks the tree depth first through element nodes only, so an IMG or A is found at any depth of
// nesting; only IMG src and A href are collected.
void collect(const GumboNode *node, Links &links)
{
    if (node->type != GUMBO_NODE_ELEMENT)
        return;
    const GumboElement &element = node->v.element;
    if (element.tag == GUMBO_TAG_IMG) {
        const QString src = attribute(element, "src");
        if (!src.isEmpty())
            links.pictures.append(src);
    } else if (element.tag == GUMBO_TAG_A) {
        const QString href = attribute(element, "href");
        if (!href.isEmpty())
            links.pages.append(href);
    }
    for (unsigned i = 0; i < element.children.length; ++i)
        collect(static_cast<const GumboNode *>(element.children.data[i]), links);
}

Links parseLinks(const QByteArray &html)
{
    Links links;
    // The output is freed before returning; the links are held as QStrings made from it.
    GumboOutput *output = gumbo_parse_with_options(&kGumboDefaultOptions, html.constData(), size_t(html.size()));
    collect(output->root, links);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return links;
}
} // namespace

QString sitePath(const QString &path)
{
    QString merged = path;
    // Runs of slashes are merged and leading slashes dropped: "//a//b.png" becomes "a/b.png".
    static const QRegularExpression repeated(QStringLiteral("/{2,}"));
    merged.replace(repeated, QStringLiteral("/"));
    while (merged.startsWith(QLatin1Char('/')))
        merged.remove(0, 1);
    return merged;
}

CorpusReference walkCorpus(const QString &root, const QString &startPath, int depth)
{
    CorpusReference reference;
    QQueue<QString> queue;
    // The pages map serves as the visited set too; in a breadth-first walk the level stored first
    // is the lowest one.
    reference.pages.insert(startPath, 1);
    queue.enqueue(startPath);
    while (!queue.isEmpty()) {
        const QString page = queue.dequeue();
        const int level = reference.pages.value(page);
        QFile file(root + QLatin1Char('/') + page);
        // An unreadable file is skipped but stays in pages, since the crawl still requests it.
        if (!file.open(QIODevice::ReadOnly))
            continue; // a dead link: the crawl lists it as failed
        const QUrl base(QStringLiteral("http://%1/%2").arg(kHost, page));
        const Links links = parseLinks(file.readAll());
        const auto resolve = [&](const QString &link, QString &path) {
            QUrl target = base.resolved(QUrl(link));
            // Without the fragment, "x.html#top" and "x.html" are the same page.
            target.setFragment(QString());
            if (target.scheme() != QLatin1String("http") && target.scheme() != QLatin1String("https"))
                return false;
            if (target.host() != kHost) {
                reference.offSite.insert(target.toString());
                return false;
            }
            // Fully decoded, "%20" becomes a space, matching the file names on disk.
            path = sitePath(target.path(QUrl::FullyDecoded));
            return true;
        };
        for (const QString &link : links.pictures) {
            QString path;
            if (resolve(link, path) && isPicturePath(path))
                reference.pictures.insert(path);
        }
        for (const QString &link : links.pages) {
            QString path;
            if (!resolve(link, path))
                continue;
            // A link to a picture counts at any level, even from a page on the last level.
            if (isPicturePath(path)) {
                reference.pictures.insert(path);
            } else if (level < depth && isPagePath(path) && !reference.pages.contains(path)) {
                reference.pages.insert(path, level + 1);
                queue.enqueue(path);
            }
        }
    }
    return reference;
}
