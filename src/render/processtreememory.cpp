#include "render/processtreememory.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {

QByteArray readProcFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 residentBytes(qint64 pid)
{
    // statm: size resident shared ... in pages.
    const QList<QByteArray> fields = readProcFile(QStringLiteral("/proc/%1/statm").arg(pid)).split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> children;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QByteArray &child : readProcFile(tasks.filePath(task) + QStringLiteral("/children")).split(' '))
            if (const qint64 id = child.trimmed().toLongLong(); id > 0)
                children.append(id);
    return children;
}

} // namespace

qint64 processTreeResidentBytes(qint64 pid)
{
    qint64 total = 0;
    QList<qint64> pending{pid};
    // A tree of a few dozen processes at most; the bound keeps a /proc that
    // answers oddly from holding the crawl.
    for (int seen = 0; !pending.isEmpty() && seen < 256; ++seen) {
        const qint64 next = pending.takeLast();
        total += residentBytes(next);
        pending.append(childrenOf(next));
    }
    return total;
}
