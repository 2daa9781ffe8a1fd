/*
 * Builds and lays out the export window and runs the whole export inside the click of its first
 * button. Loading fills in the texts before the controls are placed, because their sizes are
 * measured from those texts. The click gives the run an environment of callbacks that write the
 * status label, paint the window and show messages, then keeps the result and closes the window
 * unless the branch code stopped the run.
 */
#include "exchange/fexp.h"

#include "platform/db/database.h"
#include "platform/ui/application.h"
#include "platform/ui/long_work.h"
#include "program/Module1.h"
#include "program/aplicacion.h"
#include "resources/strings.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>

#include <optional>

fexp::fexp()
{
    setObjectName(QStringLiteral("fexp"));
    setFrame(ui::Frame::Closable);
    setCounted(true);

    setBackColor(ui::darkBlue());

    Label1.create(0, this);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    command1.create(0, this);
    Command2 = new QPushButton(this);
    Command2->setObjectName(QStringLiteral("Command2"));

    Label2->setAutoFillBackground(true);
    QPalette cian = Label2->palette();
    cian.setColor(QPalette::Window, Qt::cyan);
    cian.setColor(QPalette::WindowText, Qt::black);
    Label2->setPalette(cian);
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(9.75);
    command1[0]->setFont(arial);
    Command2->setFont(arial);

    onClick(command1[0], [this] { iniciaExportacion(); });
    onClick(Command2, [this] { unload(); });
    setCausesValidation(Command2, false);
    setCancelButton(Command2);
}

fexp::~fexp() = default;

void fexp::onLoad()
{
    setCaption(res(485));
    aplicacion::minimizaPrincipal();
    cargaTextosExportacion();
    // Made at each load, so a factory set afterwards does not reach this window;
    // iniciaExportacion() needs the pointer set.
    programas_ = fexp_externos::creaProgramas();
    disponeControles();
    ui::centreWindow(this);
}

void fexp::onUnload()
{
    aplicacion::restauraPrincipal();
}

void fexp::cargaTextosExportacion()
{
    Label1[0]->setText(res(517));
    command1[0]->setText(res(486));
    Command2->setText(res(163));
}

// Positions in twips, moved and widened where the texts of this font need
// more room: the status label takes its longest text on two lines.
void fexp::disponeControles()
{
    const QFontMetrics fm = Label2->fontMetrics();
    QLabel *titulo = Label1[0];
    titulo->adjustSize();
    titulo->move(ui::twips(540), ui::twips(420));

    int largo = 0;
    for (int t : {509, 510, 511, 621, 512, 513, 514, 518})
        largo = qMax(largo, fm.horizontalAdvance(res(t)));
    const int statusX = qMax(ui::twips(2520), titulo->geometry().right() + ui::twips(240));
    // Half the longest text, plus six average characters because a line seldom breaks exactly in
    // the middle: a text of 400 pixels with characters of 6 gives 200 + 36 = 236, unless the
    // minimum in twips is larger.
    const int statusWidth = qMax(ui::twips(1035), largo / 2 + fm.averageCharWidth() * 6);
    const int statusHeight = qMax(ui::twips(735), 3 * fm.lineSpacing() + 6);
    Label2->setGeometry(statusX, ui::twips(360), statusWidth, statusHeight);

    int buttonWidth = ui::twips(1455);
    for (QPushButton *b : {command1[0], Command2})
        buttonWidth = qMax(buttonWidth, b->sizeHint().width());
    const int buttonHeight = qMax(ui::twips(615), command1[0]->sizeHint().height());
    // Each position starts from the edge of the control before it, so a wider label pushes the
    // buttons right and the window grows with them.
    const int buttonX = qMax(ui::twips(5820), Label2->geometry().right() + ui::twips(360));
    command1[0]->setGeometry(buttonX, ui::twips(390), buttonWidth, buttonHeight);
    const int secondY = qMax(ui::twips(990), command1[0]->geometry().bottom() + ui::twips(60));
    Command2->setGeometry(buttonX, secondY, buttonWidth, buttonHeight);

    const int width = qMax(ui::twips(7275), buttonX + buttonWidth + ui::twips(180));
    const int height = qMax(ui::twips(1560), qMax(Command2->geometry().bottom(), Label2->geometry().bottom())
                                                 + ui::twips(240));
    setFixedSize(width, height);
}

void fexp::estado(const QString &texto)
{
    Label2->setText(texto);
    // Paints at once: the run holds the click handler, so a paint left to the event loop could
    // come long after the text was set.
    Label2->repaint();
}

void fexp::iniciaExportacion()
{
    // The buttons disabled and the window painting until the run has ended
    // (the external programs included); what the user clicks meanwhile is
    // dropped.
    std::optional<ui::LongWork> trabajo(std::in_place, this);
    fexp_secuencia::Entorno entorno;
    // Holds a reference to trabajo, so it may be called only until the reset() below; the run is
    // over by then.
    entorno.pinta = [&trabajo] { trabajo->keepPainting(); };
    entorno.estado = [this](const QString &texto) { estado(texto); };
    // The run's messages are this window's message boxes.
    entorno.avisa = aviso::muestra;
    resultado_ = fexp_secuencia::exporta(*Module1::baseDatos, *programas_, entorno);
    // Ends the long work before the window may unload. If exporta() throws, the optional's
    // destructor ends it instead.
    trabajo.reset();
    // A cut or refused run closes the window just as a finished one does; only the two endings
    // that come before any file is written leave it open.
    if (resultado_.fin != fexp_secuencia::Fin::SinDatos
        && resultado_.fin != fexp_secuencia::Fin::CodigoInvalido)
        unload();
}
