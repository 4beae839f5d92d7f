#pragma once

#include "store/afterstorecommit.h"
#include "store/pictureledger.h"
#include "store/runrecordstore.h"
#include "store/storefile.h"
#include "store/waitingqueues.h"

// The open search's store as the crawl's steps use it: every role at once,
// for a step that needs several. SearchStore is the one on disk; tests of
// the steps hand in a fake. Errors of writing throw; lookups answer false on
// failure.
class CrawlStore : public StoreFile,
                   public WaitingQueues,
                   public PictureLedger,
                   public RunRecordStore,
                   public AfterStoreCommit
{
};
