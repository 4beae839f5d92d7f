#pragma once

#include "search/controller/pagescanrecords.h"

// The page scan of a search run on a page alone, with the stored search
// settings: no workspace, history or store is opened, and the settings file
// and the keyring are left as they are.
namespace PageScanDryRun {
// Whether links can be resolved against pageUrl: without an absolute web
// address every relative link would silently drop out.
bool isPageAddress(const QByteArray &pageUrl);
PageScanResult scan(const PageScanRequest &request);
} // namespace PageScanDryRun
