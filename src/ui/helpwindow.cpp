#include "ui/helpwindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
const QString kCollection = QStringLiteral("lumora.qhc");
const QString kDocumentation = QStringLiteral("lumora.qch");

// The installed collection (share/lumora/help beside the program's bin
// folder), else the one the build made.
QString FindHelpFolder()
{
    const QString installed = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/lumora/help");
    if (QFileInfo::exists(installed + QLatin1Char('/') + kCollection))
        return QDir::cleanPath(installed);
    return QStringLiteral(LUMORA_HELP_BUILD_DIR);
}

// The help engine writes its search index beside the collection, and the
// installed folder is not ours to write: the engine works on copies in the
// cache, renewed whenever the installed files change.
QString WritableCollection(const QString &folder)
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/help");
    QDir().mkpath(cache);
    for (const QString &name : {kCollection, kDocumentation}) {
        const QFileInfo source(folder + QLatin1Char('/') + name);
        const QFileInfo copy(cache + QLatin1Char('/') + name);
        if (!source.exists())
            return QString();
        if (!copy.exists() || copy.lastModified() < source.lastModified() || copy.size() != source.size()) {
            QFile::remove(copy.filePath());
            QFile::copy(source.filePath(), copy.filePath());
            QFile::setPermissions(copy.filePath(), QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    return cache + QLatin1Char('/') + kCollection;
}

// Shows the pages of the collection: the engine hands out their bytes.
class HelpBrowser : public QTextBrowser
{
public:
    HelpBrowser(QHelpEngine &engine, QWidget *parent)
        : QTextBrowser(parent)
        , m_engine(engine)
    {
        setOpenExternalLinks(true);
    }

    QVariant loadResource(int type, const QUrl &url) override
    {
        if (url.scheme() == QLatin1String("qthelp"))
            return m_engine.fileData(url);
        return QTextBrowser::loadResource(type, url);
    }

private:
    QHelpEngine &m_engine;
};

class HelpWindow : public QWidget
{
public:
    HelpWindow(QWidget *parent, const QString &page)
        : QWidget(parent, Qt::Window)
    {
        setObjectName(QStringLiteral("HelpWindow"));
        setWindowTitle(QStringLiteral("Lumora Help"));
        setAttribute(Qt::WA_DeleteOnClose);
        resize(900, 640);

        const QString folder = FindHelpFolder();
        const QString collection = WritableCollection(folder);
        m_engine = new QHelpEngine(collection, this);
        m_browser = new HelpBrowser(*m_engine, this);

        auto *tabs = new QTabWidget(this);
        auto *splitter = new QSplitter(this);
        splitter->addWidget(tabs);
        splitter->addWidget(m_browser);
        splitter->setStretchFactor(1, 1);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(splitter);

        if (collection.isEmpty() || !m_engine->setupData()) {
            m_browser->setPlainText(QStringLiteral("The help pages are not installed (%1).").arg(folder));
            return;
        }
        tabs->addTab(m_engine->contentWidget(), QStringLiteral("Contents"));
        tabs->addTab(m_engine->indexWidget(), QStringLiteral("Index"));
        tabs->addTab(searchPane(), QStringLiteral("Search"));

        connect(m_engine->contentWidget(), &QHelpContentWidget::linkActivated, this,
                [this](const QUrl &url) { m_browser->setSource(url); });
        connect(m_engine->indexWidget(), &QHelpIndexWidget::documentActivated, this,
                [this](const QHelpLink &link) { m_browser->setSource(link.url); });
        connect(m_engine->contentWidget(), &QHelpContentWidget::clicked, this, [this](const QModelIndex &index) {
            if (const QHelpContentItem *item = m_engine->contentModel()->contentItemAt(index))
                m_browser->setSource(item->url());
        });
        // The contents are read in the background; open the top once there.
        connect(m_engine->contentModel(), &QHelpContentModel::contentsCreated, this,
                [this] { m_engine->contentWidget()->expandToDepth(0); });
        m_browser->setSource(QUrl(QStringLiteral("qthelp://org.lumora.help/doc/")
                                  + (page.isEmpty() ? QStringLiteral("index.html") : page)));
    }

private:
    QWidget *searchPane()
    {
        QHelpSearchEngine *search = m_engine->searchEngine();
        auto *pane = new QWidget(this);
        auto *column = new QVBoxLayout(pane);
        column->addWidget(search->queryWidget());
        column->addWidget(search->resultWidget(), 1);
        connect(search->queryWidget(), &QHelpSearchQueryWidget::search, this,
                [search] { search->search(search->queryWidget()->searchInput()); });
        connect(search->resultWidget(), &QHelpSearchResultWidget::requestShowLink, this,
                [this](const QUrl &url) { m_browser->setSource(url); });
        // The index is built once, in the background, the first time.
        search->reindexDocumentation();
        return pane;
    }

    QHelpEngine *m_engine = nullptr;
    HelpBrowser *m_browser = nullptr;
};
} // namespace

QWidget *CreateHelpWindow(QWidget *parent, const QString &page)
{
    return new HelpWindow(parent, page);
}
