#pragma once

#include <QStringList>

#include <cstdio>

// `lumora scan FILE --page-url URL ...`: a dry run of the page scan on a
// saved page. Prints the page title, then the found list, one link record
// text per line, as the crawl would hand them to admission. arguments are
// the ones after "scan". Returns the exit status.
int runScanCommand(const QStringList &arguments, std::FILE *out, std::FILE *err);
