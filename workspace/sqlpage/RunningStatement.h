#pragma once
// The SQL page's statement, run on a thread of its own while the window goes on: each step is
// waited for with the window's messages let through; Esc or closing the window stops it (the
// driver's cancel), and a statement that does not stop in time has its connection given up and
// made anew, so the window never waits on a driver without a bound.
#include "platform/engine/StatementThread.h"

#include <exception>
#include <functional>
#include <future>

namespace platform::engine { class Database; }

class RunningStatement {
public:
    struct Hooks {
        std::function<void()> processMessages;
        std::function<bool()> stopAsked;  // Esc (or closing) asks the statement to stop
        std::function<bool()> closing;    // the window is closing: stop at once, reconnect not
    };
    // Takes the database's connection for the statement's thread (throws as the database does).
    RunningStatement(platform::engine::Database& database, Hooks hooks);
    // The thread ends on its own; the connection comes back when it has freed what it holds.
    ~RunningStatement();

    enum class Outcome { Done, Failed, GivenUp };
    // Runs task on the statement's thread and waits for it; a failure is kept for failure().
    // Stoppable: Esc stops the task (first by asking, then by the driver's cancel); otherwise the
    // task is left to end by itself, within a longer bound.
    Outcome run(std::function<void(platform::engine::StatementThread::Work&)> task, bool stoppable = true);
    // Waits for a task posted to thread() as run() does.
    Outcome wait(std::future<void>& done, bool stoppable = true);

    platform::engine::StatementThread& thread() { return *thread_; }
    // What the last Failed step threw.
    std::exception_ptr failure() const { return failure_; }
    // Whether the statement was asked to stop (by Esc or by closing the window).
    bool stopped() const { return stopping_; }

private:
    void giveUp();

    platform::engine::Database& database_;
    Hooks hooks_;
    std::unique_ptr<platform::engine::StatementThread> thread_;
    std::exception_ptr failure_;
    bool stopping_ = false;
    bool givenUp_ = false;
    int cancels_ = 0;
};

// Waits, letting the window's messages through, until the database's connection has come back
// from the thread of the statement run before; one that does not come back in time is given up
// and made anew. False when stopAsked() ended the wait first.
bool AwaitConnection(platform::engine::Database& database, const RunningStatement::Hooks& hooks);
