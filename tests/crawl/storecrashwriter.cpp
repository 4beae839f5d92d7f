// Writes into a search store in a loop and reports each completed step on
// standard output; the crash test kills it at an arbitrary moment.
#include "store/searchstore.h"
#include "support/waitingtaking.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int from = std::atoi(argv[2]);
    SearchStore store;
    store.openSearchStore(path);
    for (int i = from; i < from + 1000000; ++i) {
        const QByteArray n = QByteArray::number(i);
        store.appendWaitingPage("http://h/page" + n, "rec" + n, i);
        store.appendFetchedPage("http://h/fetched" + n);
        PictureRecord r;
        r.originalName = n + ".jpg";
        r.webDirectory = "http://h/";
        r.pictureName = QString::fromLatin1(n) + QStringLiteral(".jpg");
        r.diskDirectory = QStringLiteral("/pics/");
        r.size = i;
        r.digest = "digest" + n;
        r.id = store.appendPicture(r, "pair" + n);
        if (i % 4 == 0)
            store.appendDuplicate("http://h/copy" + n + ".jpg", r, "copypair" + n);
        if (i % 3 == 0)
            takeFirstWaitingPage(store);
        store.saveParameterRecord("record" + n + "\n");
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
    return 0;
}
