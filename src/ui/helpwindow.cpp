/*
 * Shows the program's Qt Help collection in a window: the collection is found, copied into the
 * cache and shown in a text browser beside Contents, Index and Search tabs. One help window is
 * shared. showHelpPage looks for an existing one among the top-level widgets or makes a new one.
 * While a modal dialog is open it lends the window to that dialog through HelpLoan, which hands it
 * back when the dialog hides. addHelpKey ties a window's standard help key to the page named by
 * the nearest helpPage property along the focus widget's parents.
 */
#include "ui/helpwindow.h"

#include <QApplication>
#include <QDesktopServices>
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
#include <QPointer>
#include <QShortcut>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
const QString kCollection = QStringLiteral("lumora.qhc");
const QString kDocumentation = QStringLiteral("lumora.qch");
const QString kPageRoot = QStringLiteral("qthelp://org.lumora.help/doc/");
const QString kMainPage = QStringLiteral("window.html");
const char kHelpPageProperty[] = "helpPage";

// The installed collection (share/lumora/help beside the program's bin
// folder), else the one the build made.
QString findHelpFolder()
{
    // The installed location is taken relative to the executable's folder; otherwise the
    // build-time folder given by the macro is used.
    const QString installed = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/lumora/help");
    if (QFileInfo::exists(installed + QLatin1Char('/') + kCollection))
        return QDir::cleanPath(installed);
    return QStringLiteral(LUMORA_HELP_BUILD_DIR);
}

// The help engine writes its search index beside the collection, and the
// installed folder is not ours to write: the engine works on copies in the
// cache, renewed whenever the installed files change.
QString writableCollection(const QString &folder)
{
    // Both files are copied when the copy is missing, older or of a different size. The old copy
    // is removed first because QFile::copy does not overwrite. The owner read and write
    // permissions let a copy of a read-only installed file be written and later replaced. A
    // missing source file gives an empty path, which the window reports as help not installed.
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
        // The pages live inside the collection: nothing outside this window
        // can open a qthelp address, so links are ours to follow.
        setOpenLinks(false);
        connect(this, &QTextBrowser::anchorClicked, this, &HelpBrowser::follow);
    }

    void follow(const QUrl &link)
    {
        // Relative links are resolved against the current page. qthelp addresses stay in this
        // browser; anything else goes to the desktop's handler.
        const QUrl url = source().resolved(link);
        if (url.scheme() == QLatin1String("qthelp"))
            setSource(url);
        else
            QDesktopServices::openUrl(url);
    }

    // Pages and their images under qthelp come from the engine's collection; other schemes get the
    // default loading.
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
        // Closing destroys the window, so the next showHelpPage makes a new one. Qt::Window gives
        // it its own window while it stays a child of the parent.
        setAttribute(Qt::WA_DeleteOnClose);
        resize(900, 640);

        const QString folder = findHelpFolder();
        const QString collection = writableCollection(folder);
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

        // The tabs stay empty and the browser names the folder searched. showPage checks for
        // registered documentation before navigating.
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
        // With no page given the collection's index.html opens; showHelpPage builds the window
        // with no page and then shows the one it wants.
        m_browser->setSource(QUrl(kPageRoot + (page.isEmpty() ? QStringLiteral("index.html") : page)));
    }

    void showPage(const QString &page)
    {
        if (m_engine->registeredDocumentations().isEmpty())
            return;
        m_browser->setSource(QUrl(kPageRoot + page));
    }

private:
    QWidget *searchPane()
    {
        QHelpSearchEngine *search = m_engine->searchEngine();
        auto *pane = new QWidget(this);
        auto *column = new QVBoxLayout(pane);
        column->addWidget(search->queryWidget());
        column->addWidget(search->resultWidget(), 1);
        // Running a search takes the text currently typed in the query widget.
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

QWidget *createHelpWindow(QWidget *parent, const QString &page)
{
    return new HelpWindow(parent, page);
}

namespace {
// Climbs from the widget's window through each parent window to the outermost: for a dialog opened
// from the main window, that is the main window. A null widget gives null.
QWidget *topWindow(QWidget *widget)
{
    QWidget *top = widget ? widget->window() : nullptr;
    while (top && top->parentWidget())
        top = top->parentWidget()->window();
    return top;
}

// The first top-level HelpWindow wins. When none is found, only the direct children of the active
// modal widget are searched.
HelpWindow *findHelpWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *help = dynamic_cast<HelpWindow *>(window))
            return help;
    // Lent to a modal dialog it is not a top-level widget of its own.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal->findChild<HelpWindow *>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}

// A modal dialog blocks every window but its own: while one is open the
// help window is lent to it, and handed back to the top window when the
// dialog closes, so closing the dialog does not take the help along.
class HelpLoan : public QObject
{
public:
    // As a child of the dialog the loan is deleted with it. The filter watches the dialog for the
    // moment it hides.
    HelpLoan(QWidget *dialog, HelpWindow *help, QWidget *owner)
        : QObject(dialog)
        , m_help(help)
        , m_owner(owner)
    {
        dialog->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Acts only while the help still belongs to this dialog; the QPointer is null once the
        // help window has been closed and deleted.
        if (event->type() == QEvent::Hide && m_help && m_help->parentWidget() == watched) {
            const QRect place = m_help->geometry();
            const bool shown = m_help->isVisible();
            // setParent hides the widget and resets its geometry, so both are saved before and
            // restored after. With the owner gone the help becomes a parentless window. The loan
            // deletes itself after this single use.
            m_help->setParent(m_owner, Qt::Window);
            m_help->setGeometry(place);
            if (shown)
                m_help->show();
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<HelpWindow> m_help;
    QPointer<QWidget> m_owner;
};
} // namespace

// The help window is moved to the open modal dialog unless it is already its child, keeping its
// screen place across setParent. raise and activateWindow bring it to the front even when it was
// already shown.
void showHelpPage(QWidget *from, const QString &page)
{
    QWidget *owner = topWindow(from);
    HelpWindow *help = findHelpWindow();
    if (!help)
        help = new HelpWindow(owner, QString());
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && help->parentWidget() != modal) {
        const QRect place = help->geometry();
        help->setParent(modal, Qt::Window);
        help->setGeometry(place);
        new HelpLoan(modal, help, owner);
    }
    help->showPage(page.isEmpty() ? kMainPage : page);
    help->show();
    help->raise();
    help->activateWindow();
}

// Walks from the widget up its parents; the first non-empty helpPage property wins, otherwise the
// main page.
QString helpPageFor(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant page = w->property(kHelpPageProperty);
        if (page.isValid() && !page.toString().isEmpty())
            return page.toString();
    }
    return kMainPage;
}

void addHelpKey(QWidget *window, const QString &page)
{
    window->setProperty(kHelpPageProperty, page);
    // HelpContents is the platform's help key. WindowShortcut makes it fire only while this window
    // is active.
    auto *key = new QShortcut(QKeySequence::HelpContents, window);
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, window, [window] {
        // The focus widget is read when the key is pressed, so a pane with its own helpPage
        // property opens its own page.
        showHelpPage(window, helpPageFor(window->focusWidget() ? window->focusWidget() : window));
    });
}
