#pragma once

#include "net/httpclient.h"
#include "net/slotstate.h"

#include <QString>

#include <algorithm>
#include <array>
#include <optional>

// A passing fault (the server refused or dropped the connection, did not
// answer in time, or answered 5xx or 429) says nothing about the address:
// its waiting record rests a while, waits again and is tried later in the
// run, and it fails only at its kTriesBeforeFailing-th try.

// How long a record rests after its first and its second passing fault.
// A server that is restarting or briefly overloaded is given time to come
// back instead of burning every try in the same second.
constexpr std::array<qint64, kTriesBeforeFailing - 1> kRestMs{10000, 30000};
// A Retry-After beyond this is cut to it: a search that sat idle for an
// hour on a server's word would look hung.
constexpr qint64 kLongestRestMs = 120000;

// The rest after a record's triesBefore-th try: the server's Retry-After
// when it sent one, else the plan's step for that try.
inline qint64 RestMs(int triesBefore, std::optional<qint64> retryAfterMs,
                     const std::array<qint64, kTriesBeforeFailing - 1> &plan = kRestMs)
{
    if (retryAfterMs)
        return std::clamp<qint64>(*retryAfterMs, 0, kLongestRestMs);
    return plan[std::size_t(std::clamp(triesBefore, 0, kTriesBeforeFailing - 2))];
}

// No connection, or no whole answer on it.
inline bool isConnectionFault(CURLcode result)
{
    switch (result) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return true;
    default:
        return false;
    }
}

inline bool isPassingFault(const HttpOutcome &outcome)
{
    if (outcome.result == CURLE_OK)
        return outcome.httpStatus >= 500 || outcome.httpStatus == 429;
    return isConnectionFault(outcome.result) || outcome.result == CURLE_PARTIAL_FILE;
}

// A fault that says the server itself is away (no connection, no answer,
// or a gateway's 502, 503, 504) rather than that one address is broken.
inline bool saysServerAway(const HttpOutcome &outcome)
{
    if (outcome.result == CURLE_OK)
        return outcome.httpStatus >= 502 && outcome.httpStatus <= 504;
    return isConnectionFault(outcome.result);
}

// What a person reads of a passing fault.
inline QString passingFaultText(const HttpOutcome &outcome)
{
    return outcome.failureText();
}

// Whether the request that just ended on this slot is tried again.
inline bool outcomeTriedAgain(const SlotState &slot, const HttpOutcome &outcome)
{
    return slot.queueKey > 0 && !outcome.aborted && isPassingFault(outcome) && slot.tries + 1 < kTriesBeforeFailing;
}
