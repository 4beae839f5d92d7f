#pragma once

#include "net/bodysink.h"

#include <memory>

class PictureBodyFile;
class PictureBodyFolder;
struct IntakeSettings;

// The transport's sink for a picture's body: its file in the search's
// picture folder (pictures/), which intake then checks, names and places.
// The transport sees only the sink; intake gets the file from the client's
// sink at document end (fileOf).
class PictureBodySink final : public BodySink
{
public:
    // Null where intake would refuse the folder or no file can be made in
    // it: the body is then held in memory, and intake says why it fails.
    static std::unique_ptr<BodySink> open(PictureBodyFolder &folder, const IntakeSettings &settings);

    bool write(const char *data, qint64 size) override;

    // The file a client's sink wrote, or null when the body is in memory.
    static std::shared_ptr<PictureBodyFile> fileOf(const BodySink *sink);

private:
    explicit PictureBodySink(std::shared_ptr<PictureBodyFile> file);

    std::shared_ptr<PictureBodyFile> m_file;
};
