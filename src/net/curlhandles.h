/*
 * Wraps each kind of libcurl handle in a std::unique_ptr whose deleter calls the matching libcurl
 * release function, so the handle is freed once, when its owner is destroyed or reset.
 */
#pragma once

#include <curl/curl.h>

#include <memory>

// Owners of libcurl's handles, so that every exit path releases them.
struct CurlEasyDeleter
{
    // unique_ptr never calls its deleter on null, so a failed init needs no check before release.
    void operator()(CURL *easy) const { curl_easy_cleanup(easy); }
};
struct CurlMultiDeleter
{
    void operator()(CURLM *multi) const { curl_multi_cleanup(multi); }
};
struct CurlShareDeleter
{
    void operator()(CURLSH *share) const { curl_share_cleanup(share); }
};
struct CurlSlistDeleter
{
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

using CurlEasyPtr = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlMultiPtr = std::unique_ptr<CURLM, CurlMultiDeleter>;
using CurlSharePtr = std::unique_ptr<CURLSH, CurlShareDeleter>;
using CurlSlistPtr = std::unique_ptr<curl_slist, CurlSlistDeleter>;
