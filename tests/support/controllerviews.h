#pragma once

// The types of what the controller's views hand out, which controller.h
// only names: the tests read them whole.
#include "history/searchhistory.h"
#include "history/urlhistory.h"
#include "net/slotstate.h"
#include "search/crawlcounters.h"
#include "search/crawlstate.h"
#include "search/opensearchview.h"
#include "search/picturecommands.h"
#include "search/picturepagemodel.h"
#include "search/searchhistorycommands.h"
#include "search/searchrun.h"
#include "search/searchsummary.h"
