#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <functional>
#include <memory>

// Where a response's body goes instead of the client's memory (a picture's
// file, say): the transport hands each chunk over as libcurl gives it, so
// the bytes are never copied into a buffer of ours. What the sink is and
// where it keeps the bytes is its provider's business.
class BodySink
{
public:
    virtual ~BodySink() = default;
    // Takes bytes inside libcurl's write callback: it must not call back
    // into the transport. False when they could not be kept (a full disk):
    // the transfer ends there with a write error, and the provider knows why.
    virtual bool write(const char *data, qint64 size) = 0;
};

// Chooses a sink for a response once its final header lines are in (inside
// libcurl); null keeps the body in memory.
using BodySinkChooser = std::function<std::unique_ptr<BodySink>(const QList<QByteArray> &headerLines)>;
