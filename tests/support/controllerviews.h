#pragma once

// The types of what the controller's views hand out, which controller.h
// only names: the tests read them whole.
#include "history/searchhistory.h"
#include "history/urlhistory.h"
#include "net/slotstate.h"
#include "search/steps/crawlcounters.h"
#include "search/steps/crawlstate.h"
#include "search/views/opensearchview.h"
#include "search/controller/picturecommands.h"
#include "search/views/picturepagemodel.h"
#include "search/controller/searchhistorycommands.h"
#include "search/steps/searchrun.h"
#include "search/views/searchsummary.h"
