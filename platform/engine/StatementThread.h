#pragma once
// A thread of its own for every driver call of one statement: its execution, its rows, its freeing
// and the transaction it runs in. Some drivers keep a per-connection lock across calls, and hand
// it only to the thread that took it: one statement's calls are therefore all made here, while the
// thread that started it (the window's) stays free to paint, to wait with a bound, and to stop
// the statement.
#include <functional>
#include <future>
#include <memory>

namespace platform::engine {

class Database;
class Query;

class StatementThread {
public:
    // Takes the database's connection for the thread, as Database::connection() gives it (a
    // connection lent before is reclaimed first). Until this object is gone every other use of
    // the database throws "busy"; after it, the connection comes back when the thread has freed
    // what it holds (see Database::reclaimConnection).
    explicit StatementThread(Database& database);
    // No more tasks: the thread ends on its own, rolling back a transaction left open. Never
    // waits for it.
    ~StatementThread();
    StatementThread(const StatementThread&) = delete;
    StatementThread& operator=(const StatementThread&) = delete;

    // What a task reaches, on the thread.
    class Work {
    public:
        // A query on the lent connection; its statement lives until the thread ends.
        Query& query();
        // The transaction the task's statements run in; rolled back at the end when still open.
        void startTransaction();
        void commit();
        void rollback();
        // Set by requestStop(), cancel() and when the connection was given up: a task that reads
        // rows ends at the next one.
        bool stopRequested() const;

    private:
        friend class StatementThread;
        struct Shared;
        explicit Work(Shared& shared) : shared_(shared) {}
        Shared& shared_;
    };

    // Runs task on the thread after every task posted before; an exception it throws is the
    // future's. Tasks posted after the connection was given up do not run.
    std::future<void> post(std::function<void(Work&)> task);
    // Asks the running task to end (Work::stopRequested()).
    void requestStop();
    // Stops the call the thread is inside, where the driver can (SQLCancel), from a thread made
    // for it: a driver's cancel may wait on the server too. Statements of the thread refuse to
    // run afterwards. Returns at once; may be called again.
    void cancel();

private:
    std::shared_ptr<Work::Shared> shared_;
};

} // namespace platform::engine
