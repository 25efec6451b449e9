#include "workspace/sqlpage/RunningStatement.h"

#include "platform/engine/Engine.h"

#include <QElapsedTimer>

#include <chrono>

using platform::engine::Database;
using platform::engine::StatementThread;

namespace {

// How often a wait looks at the window's messages.
constexpr int kPollMs = 10;
// After Esc, how long a step may take to stop by itself (a listing stops at its next row) before
// the driver is asked to cancel its call, and how often that is asked again while it runs on.
constexpr qint64 kGraceMs = 20;
constexpr qint64 kRecancelMs = 100;
// How long a statement may take to stop once asked, before its connection is given up: after
// Esc, and when the window closes (the program must end within a second).
constexpr qint64 kStopBoundMs = 2000;
constexpr qint64 kCloseBoundMs = 400;
// How long a step that Esc does not stop (a commit, a rollback) may take.
constexpr qint64 kStepBoundMs = 10000;
// How long the connection may take to come back from the statement run before.
constexpr qint64 kReturnBoundMs = 3000;

bool ready(std::future<void>& done, int waitMs)
{
    return done.wait_for(std::chrono::milliseconds(waitMs)) == std::future_status::ready;
}

} // namespace

RunningStatement::RunningStatement(Database& database, Hooks hooks)
    : database_(database), hooks_(std::move(hooks)), thread_(std::make_unique<StatementThread>(database))
{
}

RunningStatement::~RunningStatement() = default;

RunningStatement::Outcome RunningStatement::run(std::function<void(StatementThread::Work&)> task, bool stoppable)
{
    if (givenUp_)
        return Outcome::GivenUp;
    std::future<void> done = thread_->post(std::move(task));
    return wait(done, stoppable);
}

RunningStatement::Outcome RunningStatement::wait(std::future<void>& done, bool stoppable)
{
    if (givenUp_)
        return Outcome::GivenUp;
    QElapsedTimer sinceStart;
    sinceStart.start();
    QElapsedTimer sinceStop;
    if (stopping_)
        sinceStop.start();
    while (!ready(done, 0)) {
        if (hooks_.processMessages)
            hooks_.processMessages();
        const bool closing = hooks_.closing && hooks_.closing();
        const bool asked = closing || (stoppable && hooks_.stopAsked && hooks_.stopAsked());
        if (asked && !stopping_) {
            stopping_ = true;
            thread_->requestStop();
            sinceStop.start();
        }
        qint64 bound = -1;
        qint64 waited = 0;
        if (stopping_ && (stoppable || closing)) {
            const qint64 ms = sinceStop.elapsed();
            if (ms >= (closing ? 0 : kGraceMs) + cancels_ * kRecancelMs) {
                thread_->cancel();
                ++cancels_;
            }
            bound = closing ? kCloseBoundMs : kStopBoundMs;
            waited = ms;
        } else if (!stoppable) {
            bound = kStepBoundMs;
            waited = sinceStart.elapsed();
        }
        if (bound >= 0 && waited >= bound) {
            giveUp();
            return Outcome::GivenUp;
        }
        ready(done, kPollMs);
    }
    try {
        done.get();
    } catch (...) {
        failure_ = std::current_exception();
        return Outcome::Failed;
    }
    return Outcome::Done;
}

void RunningStatement::giveUp()
{
    givenUp_ = true;
    database_.giveUpConnection(!(hooks_.closing && hooks_.closing()));
}

bool AwaitConnection(Database& database, const RunningStatement::Hooks& hooks)
{
    QElapsedTimer since;
    since.start();
    while (!database.reclaimConnection(kPollMs)) {
        if (hooks.processMessages)
            hooks.processMessages();
        if (hooks.stopAsked && hooks.stopAsked())
            return false;
        const bool closing = hooks.closing && hooks.closing();
        if (since.elapsed() >= (closing ? kCloseBoundMs : kReturnBoundMs)) {
            database.giveUpConnection(!closing);
            return true;
        }
    }
    return true;
}
