#include "platform/engine/StatementThread.h"

#include "platform/engine/Engine.h"
#include "platform/engine/EngineSupport.h"
#include "platform/odbc/Odbc.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace platform::engine {

namespace {

// How long the thread, at its end, waits for a call made on the connection from another thread:
// a driver that kept its connection lock for this thread after an error would block every other
// thread's call for ever.
constexpr int kProbeMs = 2000;

// A query on the connection lent to the thread.
class LentQuery final : public Query {
public:
    explicit LentQuery(std::shared_ptr<odbc::Connection> connection) : connection_(std::move(connection)) {}

protected:
    odbc::Connection& connection() override { return *connection_; }

private:
    std::shared_ptr<odbc::Connection> connection_;
};

// Whether a call on c from another thread comes back within waitMs. That thread is left behind
// when it does not.
bool answersOtherThreads(const std::shared_ptr<odbc::Connection>& c, int waitMs)
{
    struct Probe {
        std::mutex mutex;
        std::condition_variable done;
        bool answered = false;
    };
    auto probe = std::make_shared<Probe>();
    std::thread([probe, c] {
        c->touch();
        std::lock_guard lock(probe->mutex);
        probe->answered = true;
        probe->done.notify_all();
    }).detach();
    std::unique_lock lock(probe->mutex);
    return probe->done.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return probe->answered; });
}

} // namespace

struct StatementThread::Work::Shared {
    std::shared_ptr<detail::ConnectionLease> lease;
    QString databaseName;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::packaged_task<void(Work&)>> tasks;
    bool closed = false;                // no more tasks come
    std::thread::id worker;
    std::atomic<bool> stop{false};
    // The thread's own:
    std::unique_ptr<LentQuery> query;
    bool inTransaction = false;

    bool abandoned()
    {
        std::lock_guard lock(lease->mutex);
        return lease->abandoned;
    }
    std::shared_ptr<odbc::Connection> connection()
    {
        std::lock_guard lock(lease->mutex);
        return lease->connection;
    }
    void run();
};

void StatementThread::Work::Shared::run()
{
    Work work(*this);
    query = std::make_unique<LentQuery>(lease->connection);
    query->setDatabaseName(databaseName);
    for (;;) {
        std::packaged_task<void(Work&)> task;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] { return closed || !tasks.empty(); });
            if (tasks.empty())
                break;
            task = std::move(tasks.front());
            tasks.pop_front();
        }
        if (!abandoned())
            task(work);
    }
    // Let go of everything on this thread, where the driver's lock is, then see whether another
    // thread may use the connection.
    if (inTransaction)
        detail::RollbackTransaction(*lease->connection);
    query.reset();
    const bool answers = abandoned() || answersOtherThreads(lease->connection, kProbeMs);
    std::shared_ptr<odbc::Connection> given;
    {
        std::lock_guard lock(lease->mutex);
        lease->finished = true;
        lease->wedged = !answers;
        if (lease->abandoned)
            given = std::move(lease->connection);
        lease->changed.notify_all();
    }
    // A connection given up is closed here (unless a probe still waits inside it).
    given.reset();
}

Query& StatementThread::Work::query()
{
    return *shared_.query;
}

void StatementThread::Work::startTransaction()
{
    detail::BeginTransaction(*shared_.lease->connection);
    shared_.inTransaction = true;
}

void StatementThread::Work::commit()
{
    if (!shared_.inTransaction)
        return;
    shared_.inTransaction = false;
    detail::CommitTransaction(*shared_.lease->connection);
}

void StatementThread::Work::rollback()
{
    if (!shared_.inTransaction)
        return;
    shared_.inTransaction = false;
    detail::RollbackTransaction(*shared_.lease->connection);
}

bool StatementThread::Work::stopRequested() const
{
    return shared_.stop.load(std::memory_order_relaxed) || shared_.abandoned();
}

StatementThread::StatementThread(Database& database) : shared_(std::make_shared<Work::Shared>())
{
    shared_->lease = database.lend();
    shared_->databaseName = database.databaseName();
    try {
        std::thread thread([shared = shared_] { shared->run(); });
        {
            std::lock_guard lock(shared_->mutex);
            shared_->worker = thread.get_id();
        }
        thread.detach();
    } catch (...) {
        std::lock_guard lock(shared_->lease->mutex);
        shared_->lease->lent = false;
        shared_->lease->finished = true;
        throw;
    }
}

StatementThread::~StatementThread()
{
    {
        std::lock_guard lock(shared_->lease->mutex);
        shared_->lease->lent = false;
        shared_->lease->changed.notify_all();
    }
    std::lock_guard lock(shared_->mutex);
    shared_->closed = true;
    shared_->changed.notify_all();
}

std::future<void> StatementThread::post(std::function<void(Work&)> task)
{
    std::packaged_task<void(Work&)> packaged(std::move(task));
    std::future<void> done = packaged.get_future();
    std::lock_guard lock(shared_->mutex);
    shared_->tasks.push_back(std::move(packaged));
    shared_->changed.notify_all();
    return done;
}

void StatementThread::requestStop()
{
    shared_->stop.store(true);
}

void StatementThread::cancel()
{
    shared_->stop.store(true);
    std::thread([shared = shared_] {
        std::thread::id worker;
        {
            std::lock_guard lock(shared->mutex);
            worker = shared->worker;
        }
        if (const std::shared_ptr<odbc::Connection> c = shared->connection())
            for (const std::shared_ptr<odbc::CancelPoint>& point : c->cancelPoints(worker))
                point->cancel();
    }).detach();
}

} // namespace platform::engine
