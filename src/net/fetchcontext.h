#pragma once

// What the fetch slots read of the search they serve. The search layer
// answers from its run state; tests hand in a fake.
class FetchContext
{
public:
    virtual ~FetchContext() = default;

    // Every handler returns at once while a stop is under way.
    virtual bool stopRequested() const = 0;
    // A thumbnails run: a picture must be small, not large enough.
    virtual bool thumbnailsRun() const = 0;
};
