// Feeds every file of the given folders (or the given files) to the fuzz
// target once, so the kept corpus is checked by the normal test run under
// the address and undefined-behaviour sanitizers.
#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int llvmFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {
bool feed(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return false;
    }
    // A heap copy of exactly the file's length, so overreads are caught.
    const QByteArray bytes = file.readAll();
    const std::vector<uint8_t> copy(bytes.begin(), bytes.end());
    llvmFuzzerTestOneInput(copy.data(), copy.size());
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(path).isDir()) {
            QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                if (!feed(it.next()))
                    return 1;
                ++inputs;
            }
        } else {
            if (!feed(path))
                return 1;
            ++inputs;
        }
    }
    std::printf("replayed %d inputs\n", inputs);
    return inputs > 0 ? 0 : 1;
}
