#pragma once
// Collects the texts of the errors reported as untrapped while it lives
// (otherwise the test program's own handler fails the test on such an error).
#include "platform/ui/application.h"

#include <QStringList>

class UntrappedRecorder
{
public:
    UntrappedRecorder()
        : previous_(ui::setUntrappedHandler(
              [this](const std::exception &error) { texts.append(ui::errorText(error)); }))
    {
    }
    ~UntrappedRecorder() { ui::setUntrappedHandler(previous_); }
    UntrappedRecorder(const UntrappedRecorder &) = delete;
    UntrappedRecorder &operator=(const UntrappedRecorder &) = delete;

    QStringList texts;

private:
    ui::UntrappedHandler previous_;
};
