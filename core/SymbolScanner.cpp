#include "SymbolScanner.h"

#include "Cache/Hashing.h"
#include "Cache/ProjectCache.h"
#include "Cache/ProjectScanLock.h"
#include "Cache/RecordsFolder.h"
#include "Languages/JSFamilyPlugin.h"
#include "Languages/PythonPlugin.h"
#include "Pipeline/BatchRunner.h"
#include "Pipeline/CallLinker.h"
#include "Pipeline/FileAnalysisStep.h"
#include "Pipeline/ProbeAnswers.h"
#include "Pipeline/SerialJobs.h"
#include "Pipeline/WorkerPool.h"
#include "Resolution/TSConfigResolver.h"
#include "Support/FileBytes.h"
#include "Support/MemoryBudget.h"
#include "Support/RunSeededHash.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <future>
#include <latch>
#include <memory>
#include <thread>

namespace lanternmoth {

namespace fs = std::filesystem;

SymbolScannerError::SymbolScannerError(Case c, fs::path url, std::string message)
    : case_(c), url_(std::move(url)), message_(std::move(message)) {}

SymbolScannerError SymbolScannerError::parseFailed(fs::path url) {
    std::string message = "The parser produced no syntax tree for " + url.string();
    return {Case::parseFailed, std::move(url), std::move(message)};
}

namespace {

std::string mebibytes(std::uint64_t bytes) { return std::to_string((bytes + (1 << 19)) >> 20) + " MiB"; }

} // namespace

SymbolScannerError SymbolScannerError::parseOutgrewMemory(fs::path url, std::uint64_t budget) {
    std::string message = "Parsing " + url.string() + " needs more than the " + mebibytes(budget) +
                          " of memory a scan may use here. Exclude the file to scan the rest.";
    return {Case::parseFailed, std::move(url), std::move(message)};
}

SymbolScannerError SymbolScannerError::analysisOutOfMemory(fs::path url) {
    std::string message = "Ran out of memory while analysing " + url.string() + ". Exclude the file to scan the rest.";
    return {Case::parseFailed, std::move(url), std::move(message)};
}

SymbolScannerError SymbolScannerError::queryFailed() { return {Case::queryFailed, {}, "A tree-sitter query failed"}; }

SymbolScannerError SymbolScannerError::cancelled() { return {Case::cancelled, {}, "The scan was cancelled"}; }

SymbolScanner::SymbolScanner(PluginList plugins) : plugins(std::move(plugins)) {}

SymbolScanner SymbolScanner::withDefaultPlugins() {
    return SymbolScanner({std::make_shared<JSFamilyPlugin>(), std::make_shared<PythonPlugin>()});
}

std::int64_t SymbolScanner::countSourceFiles(const fs::path& rootURL, const LanternmothConfig& config,
                                             const ScanCancelCallback& isCancelled) const {
    PathGlobMatcher exclude(config.exclude);
    PluginByExt pluginByExt = makePluginByExt(activePlugins(plugins, config.enabledLanguages));
    std::int64_t count = 0;
    walkSourceFiles(rootURL, exclude, pluginByExt, isCancelled, [&](EnumeratedFile&&) { ++count; });
    return count;
}

namespace {

constexpr std::int64_t kLinkYieldInterval = 500;
constexpr std::size_t kLinkChunkSize = 256;
constexpr std::size_t kLinkChunksInWork = 4;
constexpr std::chrono::milliseconds kSlowFilePoll{100};
constexpr std::chrono::milliseconds kSlowFileAge{1000};
constexpr double kMaxReservedSymbolsPerFile = 64;
/// The probe ledger is stored again as batches finish, so that a killed scan's records are
/// reused: at most every 250 ms, and with at least 20 times its last store's time in between,
/// since a store costs time in proportion to the whole project.
constexpr std::chrono::milliseconds kLedgerStoreInterval{250};
constexpr int kLedgerStoreCostFactor = 20;

/// The bytes of the root's "tsconfig.json", else of its "jsconfig.json", hashed as stored.
std::optional<std::string> tsconfigHash(const fs::path& root) {
    for (const char* name : {"tsconfig.json", "jsconfig.json"}) {
        if (auto bytes = readFileIfPossible(root / name))
            return sha256Hex(*bytes);
    }
    return std::nullopt;
}

/// Everything besides file contents that decides whether stored analysis results still hold.
std::string cacheKeyHash(const std::vector<PluginPtr>& active, const LanternmothConfig& config,
                         const std::optional<std::string>& configHash) {
    std::vector<std::string> pluginIds;
    for (const auto& plugin : active)
        pluginIds.push_back(plugin->id());
    std::sort(pluginIds.begin(), pluginIds.end());
    Json key = Json::object();
    key["pluginIds"] = pluginIds;
    key["exclude"] = config.exclude;
    if (config.enabledLanguages)
        key["enabledLanguages"] = *config.enabledLanguages;
    if (configHash)
        key["tsconfigHash"] = *configHash;
    try {
        return sha256Hex(key.dump());
    } catch (const Json::exception&) {
        return sha256Hex("");
    }
}

/// Whether the project's stored records, metadata and ledger may be used by this scan. Only
/// metadata that loads and matches vouches for them: under a missing or damaged "meta.json"
/// they may come from another key (another tsconfig, say). A cache that cannot be emptied
/// then (a folder that cannot be written) keeps what another key made, and is not used.
bool alignCache(const fs::path& root, const std::string& keyHash) {
    if (auto meta = ProjectCache::loadMeta(root); !meta || meta->schema != cacheSchema || meta->keyHash != keyHash)
        if (!ProjectCache::invalidateProject(root))
            return false;
    ProjectCache::saveMeta({cacheSchema, keyHash, nowReferenceSeconds()}, root);
    return true;
}

/// One scan's state; lives on the scanning thread and is dropped when the scan ends.
class ScanRun {
public:
    ScanRun(const SymbolScanner& scanner, const fs::path& root, const LanternmothConfig& config,
            const ScanProgressCallback& progress, const ScanCancelCallback& isCancelled)
        : root_(root), progress_(progress), isCancelled_(isCancelled), exclude_(config.exclude),
          active_(activePlugins(scanner.plugins, config.enabledLanguages)) {
        model_.projectId = std::to_string(runSeededHash(root.string()));
        model_.lastScan = nowReferenceSeconds();
    }

    ProjectIR run(const SymbolScanner& scanner, const LanternmothConfig& config, std::int64_t batchSize,
                  std::int64_t maxConcurrentParses, std::optional<std::int64_t> knownFileCount) {
        total_ = knownFileCount ? *knownFileCount : scanner.countSourceFiles(root_, config, isCancelled_);
        report(ScanPhase::discoveringFiles, 0, std::nullopt);

        PluginByExt pluginByExt = makePluginByExt(active_);
        std::optional<TSConfigResolver> tsconfig = TSConfigResolver::loadIfPresent(root_);
        // Without a usable cache the scan runs as with no cache folder: records stay in memory.
        const bool cacheUsable = alignCache(root_, cacheKeyHash(active_, config, tsconfigHash(root_)));
        std::optional<ProjectScanLock> lock;
        if (cacheUsable) {
            lock.emplace(root_);
            storedProbes_ = ProjectCache::loadProbeLedger(root_);
            if (std::optional<RecordsFolder> opened = ProjectCache::openRecordsFolder(root_))
                records_.emplace(std::move(*opened));
        }
        ProbeAnswers probeAnswers(storedProbes_, root_);

        const std::int64_t permits = std::max<std::int64_t>(maxConcurrentParses, 1);
        AsyncSemaphore semaphore(permits);
        ParseAdmission parseAdmission(parseMemoryBudget(MemoryBounds::ofThisProcess()));
        FileStepContext context{root_,         records_ ? &*records_ : nullptr,
                                &pluginByExt,  tsconfig ? &*tsconfig : nullptr,
                                isCancelled_,  &storedProbes_,
                                &probeAnswers, &parseAdmission};
        WorkerPool pool(static_cast<std::size_t>(permits));
        BatchRunner runner(pool, semaphore, context);
        try {
            walkAndAnalyse(runner, pluginByExt, batchSize);
        } catch (...) {
            // Whatever ended the scan, the records it finished are vouched for, so that the
            // next scan reuses them.
            for (const BatchRunner::Outcome& outcome : runner.cancelAndDrain())
                noteStored(outcome);
            storeUnfinishedLedger();
            throw;
        }
        // Every record is in, so the ledger is final: it is stored while linking goes on, which
        // only reads the stored ledger (to analyse a vanished record again). Should linking end
        // the scan, the ledger is still stored whole before the scan ends.
        std::future<void> ledgerStored = std::async(std::launch::async, [this] { storeProbeLedger(); });
        linkCalls(pool, context);
        ledgerStored.get();
        return std::move(model_);
    }

private:
    void walkAndAnalyse(BatchRunner& runner, const PluginByExt& pluginByExt, std::int64_t batchSize) {
        const std::size_t batchLimit = static_cast<std::size_t>(std::max<std::int64_t>(batchSize, 1));
        std::vector<EnumeratedFile> batch;
        batch.reserve(batchLimit);
        bool finished = walkSourceFiles(root_, exclude_, pluginByExt, isCancelled_, [&](EnumeratedFile&& file) {
            batch.push_back(std::move(file));
            if (batch.size() >= batchLimit) {
                // The batch goes to the workers at once; the one before it is merged while it
                // runs, so that the workers do not stand idle at every batch's end.
                flush(runner, batch, batchLimit);
                std::this_thread::yield();
            }
        });
        if (!finished)
            throw SymbolScannerError::cancelled();
        flush(runner, batch, 0);
    }

    void report(ScanPhase phase, std::int64_t processed, std::optional<std::string> currentPath) const {
        if (progress_)
            progress_(ScanProgress{phase, processed, std::max<std::int64_t>(total_, 1), std::move(currentPath)});
    }

    /// Starts the batch's steps, then merges finished outcomes until no more than `leaveInWork`
    /// steps remain outstanding.
    void flush(BatchRunner& runner, std::vector<EnumeratedFile>& batch, std::size_t leaveInWork) {
        outstanding_ += batch.size();
        runner.start(std::move(batch));
        batch.clear();
        while (outstanding_ > leaveInWork) {
            std::vector<BatchRunner::Outcome> finished;
            // While nothing finishes, name the file that has been in work for long, so that a
            // person sees what is slow (and may exclude it).
            while ((finished = runner.takeFinished(kSlowFilePoll)).empty())
                if (auto slow = runner.nextSlowFile(kSlowFileAge))
                    report(ScanPhase::parsing, finishedFiles_, *slow);
            outstanding_ -= finished.size();
            for (std::size_t i = 0; i < finished.size(); ++i) {
                BatchRunner::Outcome& outcome = finished[i];
                if (outcome.error) {
                    for (std::size_t later = i + 1; later < finished.size(); ++later)
                        noteStored(finished[later]);
                    std::rethrow_exception(outcome.error);
                }
                ++finishedFiles_;
                report(ScanPhase::parsing, finishedFiles_, outcome.file.relPath);
                if (outcome.result.record)
                    merge(outcome);
            }
        }
        reserveSymbols();
        storeLedgerNowAndThen();
    }

    /// Sizes the symbol map once from the first merged files, so that it is not rebuilt over
    /// and over while a large project fills it.
    void reserveSymbols() {
        if (symbolsReserved_ || finishedFiles_ == 0)
            return;
        symbolsReserved_ = true;
        const double perFile =
            std::min(kMaxReservedSymbolsPerFile, double(model_.symbols.size()) / double(finishedFiles_));
        const auto expected = static_cast<std::size_t>(perFile * double(std::max(total_, finishedFiles_)) * 1.1);
        model_.symbols.reserve(expected);
        namedSymbols_.reserve(expected);
    }

    void merge(BatchRunner::Outcome& outcome) {
        std::string& relPath = outcome.file.relPath;
        FileStepResult& result = outcome.result;
        CachedFileResult& record = *result.record;
        if (result.reused)
            reusedFiles_.push_back(relPath);
        else
            noteStored(outcome);
        while (!outcome.symbols.empty()) {
            auto inserted = model_.symbols.insert(outcome.symbols.extract(outcome.symbols.begin()));
            if (!inserted.inserted)
                inserted.position->second = std::move(inserted.node.mapped());
            else if (auto named = namedSymbol(inserted.position->first, inserted.position->second))
                namedSymbols_.push_back(*named);
        }
        for (auto& diagnostic : record.diagnostics)
            diagnostics_.push_back(std::move(diagnostic));
        // Call sites normally go back to disk and are read again when linking; a record the
        // cache could not take is kept so that its calls still become edges.
        if (!result.stored && !record.calls.empty()) {
            record.diagnostics.clear();
            unstored_.insert_or_assign(std::move(relPath), std::move(record));
        }
    }

    /// The ledger entry of a record this scan analysed afresh and stored.
    void noteStored(const BatchRunner::Outcome& outcome) {
        const FileStepResult& result = outcome.result;
        if (outcome.error || !result.record || !result.stored || result.reused)
            return;
        freshProbes_.add(outcome.file.relPath, result.recordDigest, result.probes, root_);
        ledgerBehind_ = true;
    }

    /// What this scan's records depend on: the fresh entries and those of the reused records.
    /// Left as it is when no record was analysed afresh and none was dropped.
    void storeProbeLedger() {
        if (!records_)
            return;
        if (freshProbes_.fileCount() == 0 && reusedFiles_.size() == storedProbes_.fileCount())
            return;
        ProbeLedger ledger = std::move(freshProbes_);
        for (const std::string& relPath : reusedFiles_)
            ledger.carryOver(relPath, storedProbes_, *storedProbes_.find(relPath));
        ProjectCache::saveProbeLedger(ledger, root_);
    }

    /// While the scan runs, the stored entries of the files it has not analysed afresh (yet)
    /// still hold for their records, so they are kept along with the fresh ones.
    void storeUnfinishedLedger() {
        if (!records_ || !ledgerBehind_)
            return;
        const auto start = std::chrono::steady_clock::now();
        ProjectCache::saveProbeLedgerBytes(freshProbes_.encodeWithEntriesOf(storedProbes_), root_);
        ledgerBehind_ = false;
        lastLedgerStore_ = std::chrono::steady_clock::now();
        ledgerStoreCost_ = lastLedgerStore_ - start;
    }

    void storeLedgerNowAndThen() {
        const auto pause = std::max<std::chrono::steady_clock::duration>(kLedgerStoreInterval,
                                                                         kLedgerStoreCostFactor * ledgerStoreCost_);
        if (ledgerBehind_ && std::chrono::steady_clock::now() - lastLedgerStore_ >= pause)
            storeUnfinishedLedger();
    }

    /// The call edges of one chunk of files, gathered on the workers, which read the model's map
    /// and ids and never its callers' or callees' sets. Waits for its jobs when it goes, so that
    /// nothing it lent them is freed early.
    struct EdgeGathering {
        std::vector<EnumeratedFile> files;
        std::vector<CallEdges> edges;
        /// The records the cache could not take, by file; empty when there are none.
        std::vector<std::optional<CachedFileResult>> kept;
        /// A few jobs share the chunk, each taking the next file until none is left: a job for
        /// every file cost a closure made on this thread and freed on a worker, whose frees
        /// waited for this thread's allocator.
        std::atomic<std::size_t> next = 0;
        const std::size_t jobs;
        std::latch done;
        /// The first exception a job met; the chunk's other files are then left alone.
        std::exception_ptr failure;
        std::mutex failureMutex;

        EdgeGathering(std::vector<EnumeratedFile>&& chunk, std::size_t jobs)
            : files(std::move(chunk)), edges(files.size()), jobs(jobs), done(static_cast<std::ptrdiff_t>(jobs)) {}
        ~EdgeGathering() { done.wait(); }

        void fail(std::exception_ptr error) {
            std::lock_guard lock(failureMutex);
            if (!failure)
                failure = std::move(error);
            next = files.size();
        }
    };

    void linkCalls(WorkerPool& pool, const FileStepContext& context) {
        report(ScanPhase::linking, 0, std::nullopt);
        const std::size_t parts = pool.size();
        const ParallelRun onThePool = [&pool](std::size_t count, const std::function<void(std::size_t)>& task) {
            pool.runAll(count, task);
        };
        const SymbolNameIndex nameIndex(namedSymbols_, parts, onThePool);
        namedSymbols_ = {};
        PluginByExt pluginByExt = makePluginByExt(active_);
        std::int64_t linked = 0;
        std::vector<EnumeratedFile> chunk;
        // Records are read, decoded and turned into call edges on the workers, a few chunks
        // ahead of the walk, so that they do not wait while this thread takes in a chunk; every
        // report is sent on this thread in walk order. A finished chunk's edges go into the
        // callees' sets here, and into the callers' sets on the pool while this thread goes on,
        // in a lane per worker that takes one chunk at a time and only the callees that fall to
        // it: one lane for all left the last chunks' sets to a single worker after the rest was
        // done. On the cold scan of 20,000 files the callers' half on the pool took linking from
        // 0.26-0.32 to 0.23-0.26 s, and the peak 5 MiB lower (the workers' arenas reuse what
        // their parses freed); both halves on the pool were a little faster still but 6-8 MiB
        // higher. The gathering jobs only look symbols up, never at the sets.
        std::deque<SerialJobs> callerLanes;
        for (std::size_t lane = 0; lane < pool.size(); ++lane)
            callerLanes.emplace_back(pool);
        std::deque<std::unique_ptr<EdgeGathering>> inWork;
        auto finishOldest = [&] {
            EdgeGathering& oldest = *inWork.front();
            oldest.done.wait();
            if (oldest.failure)
                std::rethrow_exception(oldest.failure);
            for (std::size_t i = 0; i < oldest.files.size(); ++i) {
                ++linked;
                report(ScanPhase::linking, linked, oldest.files[i].relPath);
                oldest.edges[i].addCallees();
                if (linked % kLinkYieldInterval == 0)
                    std::this_thread::yield();
            }
            const auto edges = std::make_shared<std::vector<CallEdges>>(std::move(oldest.edges));
            for (std::size_t lane = 0; lane < callerLanes.size(); ++lane)
                callerLanes[lane].post([edges, lane, lanes = callerLanes.size()] {
                    for (const CallEdges& fileEdges : *edges)
                        fileEdges.addCallers(lane, lanes);
                });
            inWork.pop_front();
        };
        auto startChunk = [&] {
            const std::size_t jobs = std::min(chunk.size(), pool.size());
            inWork.push_back(std::make_unique<EdgeGathering>(std::move(chunk), jobs));
            chunk.clear();
            gatherEdges(pool, *inWork.back(), nameIndex, context);
            if (inWork.size() > kLinkChunksInWork)
                finishOldest();
        };
        bool finished = walkSourceFiles(root_, exclude_, pluginByExt, isCancelled_, [&](EnumeratedFile&& file) {
            chunk.push_back(std::move(file));
            if (chunk.size() == kLinkChunkSize)
                startChunk();
        });
        if (!finished)
            throw SymbolScannerError::cancelled();
        if (!chunk.empty())
            startChunk();
        while (!inWork.empty())
            finishOldest();
        for (SerialJobs& lane : callerLanes)
            lane.wait();
        report(ScanPhase::savingCache, std::max<std::int64_t>(total_, 1), std::nullopt);
        sortDiagnostics(diagnostics_);
        model_.diagnostics = std::move(diagnostics_);
    }

    /// Kept records come from memory, the rest from disk.
    void gatherEdges(WorkerPool& pool, EdgeGathering& gathering, const SymbolNameIndex& nameIndex,
                     const FileStepContext& context) {
        if (!unstored_.empty()) {
            gathering.kept.resize(gathering.files.size());
            for (std::size_t i = 0; i < gathering.files.size(); ++i)
                if (auto found = unstored_.find(gathering.files[i].relPath); found != unstored_.end())
                    gathering.kept[i] = std::move(found->second);
        }
        for (std::size_t job = 0; job < gathering.jobs; ++job) {
            try {
                pool.post([&] {
                    try {
                        for (std::size_t i; (i = gathering.next++) < gathering.files.size();)
                            gatherFile(gathering, i, nameIndex, context);
                    } catch (...) {
                        gathering.fail(std::current_exception());
                    }
                    gathering.done.count_down();
                });
            } catch (...) {
                // The chunk's wait must end: the jobs that were posted stop, the rest never came.
                gathering.fail(std::current_exception());
                gathering.done.count_down(static_cast<std::ptrdiff_t>(gathering.jobs - job));
                return;
            }
        }
    }

    void gatherFile(EdgeGathering& gathering, std::size_t i, const SymbolNameIndex& nameIndex,
                    const FileStepContext& context) {
        const EnumeratedFile& file = gathering.files[i];
        std::optional<CachedFileResult> record;
        if (!gathering.kept.empty())
            record = std::move(gathering.kept[i]);
        if (!record && records_) {
            record = records_->load(RecordsFolder::recordName(file.relPath), RecordParts::importsAndCalls);
            // Gone since it was written (the cache was cleared during the scan): the file is
            // analysed again rather than losing its calls.
            if (!record)
                record = analyseAgain(file, context);
        }
        if (record)
            collectRecordEdges(*record, file.relPath, nameIndex, model_, gathering.edges[i]);
    }

    /// A file's record made afresh; nothing when that fails too (the file went away, the scan
    /// was cancelled), which the walks and the cancellation polls then deal with.
    static std::optional<CachedFileResult> analyseAgain(const EnumeratedFile& file, const FileStepContext& context) {
        try {
            return parseAndCache(file, context).record;
        } catch (...) {
            return std::nullopt;
        }
    }

    const fs::path root_;
    const ScanProgressCallback& progress_;
    const ScanCancelCallback& isCancelled_;
    const PathGlobMatcher exclude_;
    const std::vector<PluginPtr> active_;
    std::optional<RecordsFolder> records_;
    ProjectIR model_;
    std::int64_t total_ = 0;
    std::int64_t finishedFiles_ = 0;
    bool symbolsReserved_ = false;
    /// The name index's entries of the merged symbols.
    std::vector<NamedSymbol> namedSymbols_;
    /// Steps started and not merged yet.
    std::size_t outstanding_ = 0;
    std::vector<ResolutionDiagnostic> diagnostics_;
    std::unordered_map<std::string, CachedFileResult> unstored_;
    /// What the stored records depended on, as the scan found it (empty without a usable cache).
    ProbeLedger storedProbes_;
    /// The ledger entries of the records this scan analysed afresh and stored, and the files
    /// whose stored records (and entries) it reused.
    ProbeLedger freshProbes_;
    std::vector<std::string> reusedFiles_;
    /// Whether fresh entries came in since the ledger was last stored.
    bool ledgerBehind_ = false;
    std::chrono::steady_clock::time_point lastLedgerStore_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration ledgerStoreCost_{};
};

} // namespace

ProjectIR SymbolScanner::scanProject(const fs::path& rootURL, const LanternmothConfig& config, std::int64_t batchSize,
                                     std::int64_t maxConcurrentParses, std::optional<std::int64_t> knownFileCount,
                                     const ScanProgressCallback& progress,
                                     const ScanCancelCallback& isCancelled) const {
    ScanRun scan(*this, rootURL, config, progress, isCancelled);
    return scan.run(*this, config, batchSize, maxConcurrentParses, knownFileCount);
}

} // namespace lanternmoth
