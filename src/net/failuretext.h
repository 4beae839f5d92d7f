#pragma once

#include <curl/curl.h>

#include <QByteArray>
#include <QString>

// The words a person reads for why a request brought no usable answer. Every
// failure reason the transport gives is made here, so that the failures
// list, the status line and the warnings say the same thing the same way.

// "transfer failed: Couldn't resolve host name": libcurl's own text.
QString transferFailureText(CURLcode result);
// "transfer failed: Invalid easy handle": libcurl's text for a refusal of
// its multi interface (a transfer that could not even start).
QString multiFailureText(CURLMcode result);
// Why a server's certificate was refused, and what to do, from OpenSSL's
// verify result (0: its chain was trusted, so its name did not match the
// host); never libcurl's one text for every case.
QString certificateFailureText(long verifyResult);
// "HTTP status 404 Not Found": the phrase the server sent with the status,
// or the standard one when it sent none; the bare number for a status
// nobody named.
QString httpStatusText(long status, const QByteArray &phrase = {});

// The reason phrase of a status line ("HTTP/1.1 404 Not Found" gives
// "Not Found"); empty when the line has none.
QByteArray reasonPhraseOf(const QByteArray &statusLine);
// The standard phrase of a status code; empty for one without.
QByteArray standardReasonPhrase(long status);
