/*
 * Counts the records of a long phase and now and then rewrites the status label and lets the
 * window paint. fase() names the phase, cuenta() restarts the count inside it, and uno() is meant
 * for each record done; the label follows the clock, the painting follows the count.
 */
#include "exchange/avance.h"

#include "platform/ui/numbers.h"

namespace avance {

namespace {

QString numero(qint64 n)
{
    return ui::formatNumber(double(n), QStringLiteral("#,##0"));
}

// Records between two looks at the clock.
constexpr qint64 kTanda = 64;

} // namespace

Progreso::Progreso(std::function<void(const QString &)> estado, std::function<void()> pinta)
    : estado_(std::move(estado)), pinta_(std::move(pinta))
{
    reloj_.start();
}

void Progreso::fase(const QString &texto, const QString &archivo, qint64 total)
{
    texto_ = texto;
    archivo_ = archivo;
    total_ = total;
    hechos_ = 0;
    if (estado_)
        estado_(texto);
    reloj_.restart();
}

void Progreso::cuenta(const QString &archivo, qint64 total)
{
    archivo_ = archivo;
    total_ = total;
    hechos_ = 0;
}

void Progreso::uno()
{
    // The clock is read at records 64, 128, 192 and so on; a count that stays below 64 never gets
    // into the label.
    if (++hechos_ % kTanda != 0)
        return;
    if (reloj_.elapsed() >= kCadaMs) {
        QString texto = texto_;
        if (!archivo_.isEmpty())
            texto += QStringLiteral("  ") + archivo_;
        texto += QStringLiteral("  ") + numero(hechos_);
        if (total_ > 0)
            texto += QStringLiteral("\u00A0de\u00A0") + numero(total_);   // wrapped as one
        if (estado_)
            estado_(texto);
        reloj_.restart();
    }
    if (pinta_)
        pinta_();
}

} // namespace avance
