#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

// The names a search store keeps its tables, columns and indexes under,
// each paired with a name that says what it holds. The stored names are
// those of the first layout and never change: every store ever written is
// read by them. This is the one place they are spelt; statements name them
// in braces ("SELECT {url} FROM {waitingPages}") and storeSql puts the
// stored names in when the program is compiled, so a name missing here is
// a compile error, not a failed statement at run time. Every table's key is
// `id` and is written as is.

struct StoredName
{
    std::string_view name; // in braces in a statement
    // In the file. A string literal: stored.data() ends with a NUL.
    std::string_view stored;
};

namespace StoreNames {
// Tables.
// The search's parameter record, one row (RunRecord and the settings).
inline constexpr StoredName kParameterRecord{"parameterRecord", "T_Listboxs"};
// Pages admitted and not read yet.
inline constexpr StoredName kWaitingPages{"waitingPages", "T_Listbox1"};
// Pictures admitted and not fetched yet.
inline constexpr StoredName kWaitingPictures{"waitingPictures", "T_Listbox7"};
// Addresses of the pages read.
inline constexpr StoredName kFetchedPages{"fetchedPages", "T_Listbox9"};
// The pair row of each saved picture, under the picture's key: the link
// and page it was found with.
inline constexpr StoredName kPicturePairs{"picturePairs", "T_Listbox2"};
// The pictures saved.
inline constexpr StoredName kPictures{"pictures", "T_Listview1"};
// Addresses that ended without being kept (failed, refused, skipped) and the
// notes on pages read unrendered or contained.
inline constexpr StoredName kAddressEnds{"addressEnds", "T_Failed"};
// Pictures not saved again for their bytes.
inline constexpr StoredName kDuplicates{"duplicates", "T_Duplicates"};
// The tallies no table holds, one row each (Tally).
inline constexpr StoredName kTallies{"tallies", "T_Ledger"};

// Columns.
inline constexpr StoredName kParameterText{"parameterText", "infos"}; // the record's text
inline constexpr StoredName kUrl{"url", "Url"};
inline constexpr StoredName kLinkRecord{"linkRecord", "Str"}; // the link record a waiting address came with
inline constexpr StoredName kLevel{"level", "Level"};
inline constexpr StoredName kTaken{"taken", "Taken"}; // its request runs
inline constexpr StoredName kTries{"tries", "Tries"};
inline constexpr StoredName kPairRow{"pairRow", "UrlRef"};
inline constexpr StoredName kOriginalName{"originalName", "OriginalName"};
inline constexpr StoredName kWebDirectory{"webDirectory", "WebDirectory"};
inline constexpr StoredName kPictureName{"pictureName", "PictureName"};
inline constexpr StoredName kDiskDirectory{"diskDirectory", "DiskDirectory"};
inline constexpr StoredName kSize{"size", "Size"};
inline constexpr StoredName kWidth{"width", "Width"};
inline constexpr StoredName kHeight{"height", "Height"};
inline constexpr StoredName kType{"type", "Type"};
inline constexpr StoredName kTicked{"ticked", "Checked"};
inline constexpr StoredName kDigest{"digest", "Digest"};
inline constexpr StoredName kReason{"reason", "Reason"};
inline constexpr StoredName kEndKind{"endKind", "Kind"}; // AddressEnd
inline constexpr StoredName kPictureId{"pictureId", "PictureId"};
inline constexpr StoredName kTally{"tally", "Count"};

// Indexes.
inline constexpr StoredName kWaitingPagesByUrl{"waitingPagesByUrl", "Listbox1_UrlIndex"};
inline constexpr StoredName kWaitingPicturesByUrl{"waitingPicturesByUrl", "Listbox7_UrlIndex"};
inline constexpr StoredName kFetchedPagesByUrl{"fetchedPagesByUrl", "Listbox9_UrlIndex"};
inline constexpr StoredName kWaitingPagesByTries{"waitingPagesByTries", "Listbox1_TriesIndex"};
inline constexpr StoredName kWaitingPicturesByTries{"waitingPicturesByTries", "Listbox7_TriesIndex"};
inline constexpr StoredName kPicturesByAddress{"picturesByAddress", "Listview1_AddressIndex"};
inline constexpr StoredName kPicturesBySavedFile{"picturesBySavedFile", "Listview1_SavedFileIndex"};
inline constexpr StoredName kPicturesByDigest{"picturesByDigest", "Listview1_DigestIndex"};
inline constexpr StoredName kAddressEndsByUrl{"addressEndsByUrl", "Failed_UrlIndex"};
inline constexpr StoredName kDuplicatesByUrl{"duplicatesByUrl", "Duplicates_UrlIndex"};
inline constexpr StoredName kDuplicatesByPicture{"duplicatesByPicture", "Duplicates_PictureIndex"};
// The gallery's sort orders, made when the list is first sorted by their
// column; the window names an order by the index's stored name.
inline constexpr StoredName kPicturesByOriginalName{"picturesByOriginalName", "Listview1_OriginalNameIndex"};
inline constexpr StoredName kPicturesByWebDirectory{"picturesByWebDirectory", "Listview1_WebDirectoryIndex"};
inline constexpr StoredName kPicturesByPictureName{"picturesByPictureName", "Listview1_PictureNameIndex"};
inline constexpr StoredName kPicturesByDiskDirectory{"picturesByDiskDirectory", "Listview1_DiskDirectoryIndex"};
inline constexpr StoredName kPicturesBySize{"picturesBySize", "Listview1_SizeIndex"};
inline constexpr StoredName kPicturesByWidth{"picturesByWidth", "Listview1_WidthIndex"};
inline constexpr StoredName kPicturesByHeight{"picturesByHeight", "Listview1_HeightIndex"};

inline constexpr StoredName kAll[] = {
    kParameterRecord,
    kWaitingPages,
    kWaitingPictures,
    kFetchedPages,
    kPicturePairs,
    kPictures,
    kAddressEnds,
    kDuplicates,
    kTallies,
    kParameterText,
    kUrl,
    kLinkRecord,
    kLevel,
    kTaken,
    kTries,
    kPairRow,
    kOriginalName,
    kWebDirectory,
    kPictureName,
    kDiskDirectory,
    kSize,
    kWidth,
    kHeight,
    kType,
    kTicked,
    kDigest,
    kReason,
    kEndKind,
    kPictureId,
    kTally,
    kWaitingPagesByUrl,
    kWaitingPicturesByUrl,
    kFetchedPagesByUrl,
    kWaitingPagesByTries,
    kWaitingPicturesByTries,
    kPicturesByAddress,
    kPicturesBySavedFile,
    kPicturesByDigest,
    kAddressEndsByUrl,
    kDuplicatesByUrl,
    kDuplicatesByPicture,
    kPicturesByOriginalName,
    kPicturesByWebDirectory,
    kPicturesByPictureName,
    kPicturesByDiskDirectory,
    kPicturesBySize,
    kPicturesByWidth,
    kPicturesByHeight,
};
} // namespace StoreNames

namespace StoreNamesDetail {
// A statement's text as a template argument.
template <std::size_t N>
struct Text
{
    char chars[N]{};
    consteval Text(const char (&text)[N]) { std::copy_n(text, N, chars); }
    constexpr std::string_view view() const { return {chars, N - 1}; }
};

// Plain loops, not string_view's find and ==: those reach the compiler's
// memchr and memcmp, which GCC 12 cannot evaluate at compile time once
// UndefinedBehaviorSanitizer instruments them.
constexpr bool sameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

constexpr std::size_t findChar(std::string_view text, char c, std::size_t from)
{
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == c)
            return i;
    }
    return std::string_view::npos;
}

constexpr std::string_view storedNameOf(std::string_view name)
{
    for (const StoredName &known : StoreNames::kAll) {
        if (sameText(known.name, name))
            return known.stored;
    }
    throw "a statement names a table, column or index that storenames.h does not list";
}

// Writes text with each {name} replaced by its stored name to out, when
// given; returns the length of the result.
constexpr std::size_t expand(std::string_view text, char *out)
{
    std::size_t length = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::string_view piece = text.substr(at, 1);
        if (text[at] == '{') {
            const std::size_t end = findChar(text, '}', at);
            if (end == std::string_view::npos)
                throw "a statement opens a { it does not close";
            piece = storedNameOf(text.substr(at + 1, end - at - 1));
            at = end + 1;
        } else {
            ++at;
        }
        if (out)
            std::copy(piece.begin(), piece.end(), out + length);
        length += piece.size();
    }
    return length;
}

template <Text text>
inline constexpr auto kExpanded = [] {
    std::array<char, expand(text.view(), nullptr) + 1> out{};
    expand(text.view(), out.data());
    return out;
}();
} // namespace StoreNamesDetail

// The statement text with its {names} replaced by the stored names, made
// when the program is compiled.
template <StoreNamesDetail::Text text>
inline constexpr const char *storeSql = StoreNamesDetail::kExpanded<text>.data();
