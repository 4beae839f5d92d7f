/*
 * Parses srcset values into candidates and picks the largest. appendSrcset walks the value once,
 * splitting candidates at commas and addresses at blanks, and reads each descriptor's last letter
 * and number. largestCandidate then ranks the whole list, so a caller can put the shown address
 * first and the srcset's candidates after it.
 */
#include "html/picturecandidates.h"

#include "html/tagscanner.h"

#include <cstdlib>
#include <string>

namespace {
bool isBlank(char c)
{
    return TagScanner::isBlank(static_cast<unsigned char>(c)) || c == '\f';
}

// A descriptor's number before its last letter: "1.5x" gives 1.5; 0 when
// it is no positive number.
double descriptorNumber(QByteArrayView descriptor)
{
    // Drops the unit letter. The descriptor is never empty here, because the caller builds it only
    // after reading at least one byte.
    const std::string text(descriptor.data(), size_t(descriptor.size() - 1));
    if (text.empty())
        return 0;
    char *end = nullptr;
    const double n = std::strtod(text.c_str(), &end);
    // The whole remainder must parse and be positive: "1.5x" gives 1.5, while "1.5ax" or "-2x"
    // gives 0.
    return end == text.c_str() + text.size() && n > 0 ? n : 0;
}
} // namespace

void appendSrcset(QByteArrayView srcset, QList<PictureCandidate> &out)
{
    const qsizetype n = srcset.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && (isBlank(srcset[i]) || srcset[i] == ','))
            ++i;
        const qsizetype urlStart = i;
        while (i < n && !isBlank(srcset[i]))
            ++i;
        qsizetype urlEnd = i;
        // Only blanks and commas were left, so the value is used up.
        if (urlEnd == urlStart)
            break;
        PictureCandidate candidate;
        bool descriptorsFollow = true;
        // A comma that ends the address ends the candidate too.
        if (srcset[urlEnd - 1] == ',') {
            while (urlEnd > urlStart && srcset[urlEnd - 1] == ',')
                --urlEnd;
            descriptorsFollow = false;
        }
        candidate.url = QByteArray(srcset.data() + urlStart, urlEnd - urlStart);
        bool valid = true;
        // Reads every descriptor up to the next comma. For "a.jpg 2x 100w", the 2x sets value 2,
        // then 100w makes the measure Width with value 100.
        while (descriptorsFollow && i < n && srcset[i] != ',') {
            while (i < n && isBlank(srcset[i]))
                ++i;
            const qsizetype start = i;
            while (i < n && !isBlank(srcset[i]) && srcset[i] != ',')
                ++i;
            if (i == start)
                continue;
            const QByteArrayView descriptor = srcset.sliced(start, i - start);
            const char unit = descriptor.back();
            const double value = descriptorNumber(descriptor);
            if (unit == 'w' && value > 0) {
                candidate.measure = PictureCandidate::Width;
                candidate.value = value;
            } else if (unit == 'x' && value > 0) {
                candidate.value = value;
            } else if (unit != 'h') {
                valid = false; // a browser drops a candidate it cannot read
            }
        }
        if (valid && !candidate.url.isEmpty())
            out.append(candidate);
    }
}

QByteArray largestCandidate(const QList<PictureCandidate> &candidates, int ownWidth)
{
    // Compared as (rank, size): Full 3; a width, or a density with a known
    // own width, 2 in pixels; a density alone 1.
    const PictureCandidate *best = nullptr;
    int bestRank = 0;
    double bestSize = 0;
    for (const PictureCandidate &c : candidates) {
        int rank = 1;
        double size = c.value;
        if (c.measure == PictureCandidate::Full) {
            rank = 3;
        } else if (c.measure == PictureCandidate::Width) {
            rank = 2;
        } else if (ownWidth > 0) {
            rank = 2;
            size = c.value * ownWidth;
        }
        if (!best || rank > bestRank || (rank == bestRank && size > bestSize)) {
            best = &c;
            bestRank = rank;
            bestSize = size;
        }
    }
    return best ? best->url : QByteArray();
}
