#pragma once

#include "net/httpclient.h"
#include "net/slotstate.h"

#include <QString>

// A passing fault (the server refused or dropped the connection, did not
// answer in time, or answered 5xx or 429) says nothing about the address:
// its waiting record waits again and is tried later in the run, and it
// fails only at its third try.
constexpr int kTriesBeforeFailing = 3;

inline bool IsPassingFault(const HttpOutcome &outcome)
{
    switch (outcome.result) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        return true;
    case CURLE_OK:
        return outcome.httpStatus >= 500 || outcome.httpStatus == 429;
    default:
        return false;
    }
}

// What a person reads of a passing fault.
inline QString PassingFaultText(const HttpOutcome &outcome)
{
    if (outcome.result != CURLE_OK)
        return QString::fromUtf8(curl_easy_strerror(outcome.result));
    return QStringLiteral("HTTP status %1").arg(outcome.httpStatus);
}

// Whether the request that just ended on this slot is tried again.
inline bool TriedAgain(const SlotState &slot, const HttpOutcome &outcome)
{
    return slot.QueueKey > 0 && !outcome.aborted && IsPassingFault(outcome) && slot.Tries + 1 < kTriesBeforeFailing;
}
