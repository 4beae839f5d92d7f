# Sorts the samples of `perf script` (call graphs) into what the crawl was
# doing: each sample goes to the first activity below that any frame of its
# stack names, the narrow ones first (so a store write reached from inside a
# nested event loop counts as a store write, not as the loop). Prints each
# activity's share of the samples and how much of it was spent in the kernel.
# Samples whose stack perf could not unwind to the thread's start are left
# out of that table and counted apart, by the system call they were in.
#
#   perf script -i perf.data | awk -f bench/perf_breakdown.awk

function classify(stack) { # the sample's frames, one a line
  if (stack ~ /SearchStore::appendPicture/) return "store: picture record and pair (GUI thread)"
  if (stack ~ /SearchStore::(appendWaiting|appendFetchedPage|pageFetched|pictureSaved|isWaiting)/) return "store: admission look-ups and inserts"
  if (stack ~ /SearchStore::(firstWaiting|deleteWaiting|takeFirstWaiting|recordCount)/) return "store: taking the next request"
  if (stack ~ /SearchStore::|SqliteStatement|SqliteConnection|SqliteSavepoint|sqlite3_/) return "store: other"
  if (stack ~ /decodesAs|QImageReader/) return "intake (worker): decode check"
  if (stack ~ /takeDocument|PictureIntake/) return "intake (worker): naming and file write"
  if (stack ~ /PageScanHook::|scanPage|TagScanner/) return "page scan"
  if (stack ~ /FoundRecordAdmission::/) return "admission: checks outside the store"
  if (stack ~ /FetchSlots::startFetch|HttpClient::start|HttpClient::configure|HttpClient::HttpClient|CurlMulti::addTransfer|curl_multi_add_handle|curl_easy_init/) return "starting requests (easy handles, options)"
  if (stack ~ /FetchSlots::releaseClient|HttpClient::~HttpClient|curl_multi_remove_handle|curl_easy_cleanup/) return "ending requests (handles, clients)"
  if (stack ~ /CrawlCounters::|ProgressView::|CrawlDisplay|showSlotGauge|SlotGauges::|setStatus/) return "counters, status and progress text"
  if (stack ~ /QWaitCondition::wait/ && stack !~ /IntakeJobs::/) return "workers: sleeping and waking"
  if (stack ~ /IntakeJobs::work/ && stack ~ /pthread_cond_wait|condition_variable::wait/) return "workers: sleeping and waking"
  if (stack ~ /IntakeJobs::|QThreadPool|QFutureWatcher|QFutureInterface|QtConcurrent|RunFunctionTask/) return "thread pool: hand-over and answers"
  if (stack ~ /curl_multi_socket_action|Curl_/) return "libcurl: socket I/O and parsing"
  if (stack ~ /CurlMulti::|HttpClient::|QSocketNotifier/) return "HTTP client: notifiers and events"
  if (stack ~ /FetchSlots::|Scheduler::|DocumentEnd::|Controller::/) return "crawl steps (other)"
  if (stack ~ /QEventDispatcher|g_main_context|g_poll|QCoreApplication|QTimer|QEventLoop|QObject::event/) return "event loop: posted events, wake-ups, polls"
  return ""
}

function flush(   i, label, stack, call) {
  if (!inSample) return
  stack = ""
  for (i = 1; i <= nframes; i++) stack = stack frames[i] "\n"
  if (stack ~ /start_thread|__libc_start_call_main|_dl_start_user|[ \t]_start\+/) {
    label = classify(stack)
    if (label == "") label = (comm ~ /pooled/ ? "worker thread: other (waits, thread start)" : "other: start-up, libraries")
    complete++; count[label]++
    if (nframes > 0 && frames[1] ~ /kernel\.kallsyms/) kernel[label]++
  } else {
    # perf could not unwind past this frame (often a C library wrapper).
    call = "in user space"
    if (match(stack, /(__x64_sys_|__do_sys_)[a-z0-9_]+/)) call = substr(stack, RSTART, RLENGTH)
    sub(/^(__x64_sys_|__do_sys_)/, "", call)
    cut[(comm ~ /pooled/ ? "worker " : "GUI thread ") call]++
  }
  total++
  if (comm ~ /pooled/) worker++
  inSample = 0; nframes = 0
}

/^[^ \t]/ {
  flush()
  inSample = 1
  # "comm pid time: period event:" where comm may hold spaces.
  comm = $0; sub(/ +[0-9]+(\/[0-9]+)? +[0-9]+\.[0-9]+:.*/, "", comm)
  next
}
/^[ \t]+[0-9a-f]+ / { frames[++nframes] = $0; next }
/^$/ { flush() }

function table(counts, all, heading, withKernel,   n, i, j, t, keys, l) {
  n = 0
  for (l in counts) keys[++n] = l
  for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (counts[keys[j]] > counts[keys[i]]) { t = keys[i]; keys[i] = keys[j]; keys[j] = t }
  printf "| %s | share |%s\n|---|---|%s\n", heading, withKernel ? " of it in the kernel |" : "", withKernel ? "---|" : ""
  for (i = 1; i <= n && i <= 25; i++)
    if (withKernel) printf "| %s | %.1f%% | %.0f%% |\n", keys[i], 100 * counts[keys[i]] / all, 100 * kernel[keys[i]] / counts[keys[i]]
    else printf "| %s | %.1f%% |\n", keys[i], 100 * counts[keys[i]] / all
}

END {
  flush()
  if (total == 0) { print "no samples"; exit }
  printf "%d samples, %.1f%% on the worker threads; %.1f%% unwound to the thread's start (the activity table's shares are of those)\n",
    total, 100 * worker / total, 100 * complete / total
  if (complete > 0) table(count, complete, "activity", 1)
  if (total > complete) { print ""; table(cut, total, "stack cut short, by system call (share of all samples)", 0) }
}
