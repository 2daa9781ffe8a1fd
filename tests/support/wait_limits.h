#pragma once
// The database's limits of waiting for another workstation set for a scope
// of a test, and put back at its end however the test leaves it (a failed
// ASSERT returns early), so that the next test of the program waits as usual.
#include "platform/db/database.h"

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
