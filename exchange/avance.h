#pragma once
// How far a long phase of the import or the export is, in the window's
// status label: the phase's text alone when it begins, then, a few times a
// second, the text with the file and the records done ("Importando (paso 2
// de 7)  MAEALU.TXT  45.000 de 100.000", the count kept on one line where
// the label wraps), the window painted in between.
#include <QElapsedTimer>
#include <QString>

#include <functional>

namespace avance {

class Progreso
{
public:
    // `estado` sets the status label; `pinta` lets the window paint (empty: nothing).
    Progreso(std::function<void(const QString &)> estado, std::function<void()> pinta);

    // A new phase: `texto` shown at once; `archivo` and `total` (0: unknown)
    // go with the counts.
    void fase(const QString &texto, const QString &archivo = QString(), qint64 total = 0);
    void total(qint64 total) { total_ = total; }
    // The same phase, counting something else from 0 (its text not shown again).
    void cuenta(const QString &archivo, qint64 total);
    // One record done.
    void uno();

    // How often the count is shown, at most.
    static constexpr int kCadaMs = 200;

private:
    std::function<void(const QString &)> estado_;
    std::function<void()> pinta_;
    QString texto_;
    QString archivo_;
    qint64 total_ = 0;
    qint64 hechos_ = 0;
    QElapsedTimer reloj_;
};

} // namespace avance
