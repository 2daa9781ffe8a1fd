#pragma once
// The database's limits of waiting for another workstation set for a scope
// of a test, and put back at its end however the test leaves it (a failed
// ASSERT returns early), so that the next test of the program waits as usual.
#include "platform/db/database.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

class WaitLimitsFor
{
public:
    explicit WaitLimitsFor(db::WaitLimits limits) : previous_(db::setWaitLimits(limits)) {}
    ~WaitLimitsFor() { restore(); }
    WaitLimitsFor(const WaitLimitsFor &) = delete;
    WaitLimitsFor &operator=(const WaitLimitsFor &) = delete;

    // Puts the limits back before the end of the scope.
    void restore()
    {
        if (restored_)
            return;
        restored_ = true;
        db::setWaitLimits(previous_);
    }

private:
    db::WaitLimits previous_;
    bool restored_ = false;
};

// The waits for another workstation told meanwhile (db::setWaitObserver),
// each report in order, for a scope of a test; whoever listened before (the
// program's wait notice) hears each report first, then `then` runs, and the
// earlier listener listens alone again at the scope's end. A test judges by
// the reports whether something waited, how many times and for how long as
// the program counted it, and acts at a report of the wait it wants, whatever
// the machine's speed.
class WaitsTold
{
public:
    WaitsTold()
        : previous_(db::setWaitObserver([this](const db::WaitState &s) {
              if (previous_)
                  previous_(s);
              seen.push_back(s);
              if (then)
                  then(s);
          }))
    {
    }
    ~WaitsTold() { db::setWaitObserver(previous_); }
    WaitsTold(const WaitsTold &) = delete;
    WaitsTold &operator=(const WaitsTold &) = delete;

    // Waits that ended (one report each).
    int ended() const
    {
        int n = 0;
        for (const db::WaitState &s : seen)
            n += s.finished ? 1 : 0;
        return n;
    }

    std::vector<db::WaitState> seen;
    std::function<void(const db::WaitState &)> then;

private:
    db::WaitObserver previous_;
};

// Whether a wait has begun, on any thread (a connection of the test's own
// thread that waits for the test's other one): the observer for a scope of
// a test, alone (what listened before, such as the wait notice, is not for
// other threads). A test waits for it instead of sleeping a moment that a
// busy machine may outlast.
class WaitBegun
{
public:
    WaitBegun()
        : previous_(db::setWaitObserver([this](const db::WaitState &s) {
              if (!s.finished)
                  begun_ = true;
          }))
    {
    }
    ~WaitBegun() { db::setWaitObserver(previous_); }
    WaitBegun(const WaitBegun &) = delete;
    WaitBegun &operator=(const WaitBegun &) = delete;

    // True once a wait has begun; false when none began within `ms`, a bound
    // that only a hang reaches.
    bool await(int ms = 60000) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!begun_ && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return begun_;
    }

private:
    std::atomic<bool> begun_{false};
    db::WaitObserver previous_;
};
