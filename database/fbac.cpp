#include "database/fbac.h"

#include "platform/ui/application.h"
#include "resources/strings.h"
#include "program/Module1.h"

#include <QFont>
#include <QGuiApplication>
#include <QPointer>

namespace {
// Sizes in twips, as the window was drawn.
constexpr int kWidth = 5415;
constexpr int kHeight = 1575;
constexpr int kBlinkMs = 400;
constexpr int kTickMs = 1000;
} // namespace

fbac::fbac(std::function<backup::Outcome()> job, std::function<void(const backup::Outcome &)> done)
    : job_(std::move(job))
    , done_(std::move(done))
{
    setObjectName(QStringLiteral("fbac"));
    // No title bar, no border, no entry in the task bar.
    setFrame(ui::Frame::Bare);
    setFixedSize(ui::twips(kWidth), ui::twips(kHeight));
    setBackColor(ui::darkBlue());

    // Two cyan frames, one inside the other, around the label.
    const QRect outer(ui::twips(90), ui::twips(90), ui::twips(kWidth - 180), ui::twips(kHeight - 180));
    Shape1.create(0, this)->setGeometry(outer);
    Shape1.create(1, this)->setGeometry(outer.adjusted(ui::twips(90), ui::twips(90),
                                                        -ui::twips(90), -ui::twips(90)));
    for (const auto &[index, shape] : Shape1) {
        shape->setFrameShape(QFrame::NoFrame);
        shape->setStyleSheet(QStringLiteral("QFrame { border: 1px solid #00ffff; background: transparent; }"));
    }

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(ui::twips(360), ui::twips(555), ui::twips(kWidth - 720), ui::twips(465));
    Label1->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9.75);
    font.setBold(true);
    Label1->setFont(font);
    Label1->setStyleSheet(QStringLiteral(
        "QLabel { background: #00ffff; color: #000000; border: 1px solid #000000; }"
        "QLabel:disabled { color: #808080; }"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kBlinkMs);
    connect(Timer1, &QTimer::timeout, this, ui::guarded([this] { parpadea(); }));
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(kTickMs);
    connect(Timer2, &QTimer::timeout, this, ui::guarded([this] { cuenta(); }));
}

void fbac::onLoad()
{
    ticks_ = 0;
    Module1::reabrirBase = 1;
    Label1->setText(res(317));
    Timer1->start();
    Timer2->start();
}

void fbac::onUnload()
{
    Timer1->stop();
    Timer2->stop();
    --Module1::ventanasAbiertas;
}

void fbac::showEvent(QShowEvent *event)
{
    ui::Form::showEvent(event);
    ui::centreWindow(this);
}

void fbac::parpadea()
{
    Label1->setEnabled(!Label1->isEnabled());
    Label1->repaint();
}

void fbac::cuenta()
{
    ++ticks_;
    if (ticks_ == 2)
        hazBackup();
}

void fbac::hazBackup()
{
    // The job runs once: the tick counter no longer matters afterwards.
    Timer2->stop();
    const backup::Outcome outcome = job_();
    // Nothing is copied any more: the window goes before anything else is
    // shown or waited for, and what follows belongs to the window beneath.
    const auto done = done_;
    unload();
    // The window is gone (deleted later): only locals from here on.
    if (done)
        done(outcome);
}
