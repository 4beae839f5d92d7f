/*
 * Wraps a file from the search's picture folder as the transport's body sink, so written bytes go
 * straight to that file, which intake later recovers from the sink.
 */
#include "search/steps/picturebodysink.h"

#include "pictures/picturebodyfile.h"
#include "pictures/pictureintake.h"

#include <utility>

PictureBodySink::PictureBodySink(std::shared_ptr<PictureBodyFile> file)
    : m_file(std::move(file))
{ }

std::unique_ptr<BodySink> PictureBodySink::open(PictureBodyFolder &folder, const IntakeSettings &settings)
{
    std::shared_ptr<PictureBodyFile> file = folder.open(settings);
    if (!file)
        return nullptr;
    return std::unique_ptr<BodySink>(new PictureBodySink(std::move(file)));
}

bool PictureBodySink::write(const char *data, qint64 size)
{
    return m_file->write(data, size);
}

std::shared_ptr<PictureBodyFile> PictureBodySink::fileOf(const BodySink *sink)
{
    // A sink of any other type gives null, as a body held in memory does.
    const auto *own = dynamic_cast<const PictureBodySink *>(sink);
    return own ? own->m_file : nullptr;
}
