#include "exchange/fimp.h"

#include "exchange/fimp_archivo.h"
#include "platform/db/database.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/long_work.h"
#include "program/Module1.h"
#include "program/aplicacion.h"
#include "resources/strings.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>

#include <optional>

namespace {

const QString kPrivilegedUser = QStringLiteral("QX");

bool esPrivilegiado()
{
    return Module1::usuarioActual.trimmed() == kPrivilegedUser;
}

} // namespace

fimp::fimp()
{
    setObjectName(QStringLiteral("fimp"));
    // A fixed single border without minimise or maximise button.
    setFrame(ui::Frame::Closable);
    setEnterMovesFocus(true);
    setCounted(true);

    setBackColor(ui::darkBlue());

    // Created in tab order.
    Label1.create(1, this);
    Text1.create(0, this)->setMaxLength(3);
    Label1.create(2, this);
    Text1.create(1, this)->setMaxLength(3);
    command1.create(0, this);
    Command2 = new QPushButton(this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Text2 = new QPlainTextEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Command3 = new QPushButton(this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Label1.create(0, this);

    QLabel *status = Label1[0];
    status->setAutoFillBackground(true);
    QPalette cian = status->palette();
    cian.setColor(QPalette::Window, Qt::cyan);
    cian.setColor(QPalette::WindowText, Qt::black);
    status->setPalette(cian);
    status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A long phase's count goes on a second line.
    status->setWordWrap(true);

    onClick(command1[0], [this] { iniciaImportacion(); });
    onClick(Command2, [this] { unload(); });
    onClick(Command3, [this] { accionar(); });
    setCausesValidation(Command2, false);
    setCancelButton(Command2);
}

fimp::~fimp() = default;

void fimp::onLoad()
{
    setCaption(res(319));
    aplicacion::minimizaPrincipal();
    cargaTextosImportacion();
    externos_ = fimp_archivo::creaPasos(fimp_archivo::programasInstalados());
    conConsola_ = esPrivilegiado();
    disponeControles();
    ui::centreWindow(this);
}

void fimp::onUnload()
{
    aplicacion::restauraPrincipal();
}

void fimp::cargaTextosImportacion()
{
    Label1[1]->setText(res(320));
    Label1[2]->setText(res(321));
    command1[0]->setText(res(322));
    Command2->setText(res(163));
    Command3->setText(QStringLiteral("accionar"));
}

// Positions in twips, widened where the texts of this font need more room.
// The short window holds the code boxes, the two buttons and the status
// label; the console lies below them and is shown to "QX" alone, in a
// window as much taller as the original's 5500 twips are to its 2010.
void fimp::disponeControles()
{
    const QFontMetrics fm = fontMetrics();
    const int margin = ui::twips(180);
    const int gap = ui::twips(120);
    int labelWidth = ui::twips(1500);
    for (int i : {1, 2})
        labelWidth = qMax(labelWidth, fm.horizontalAdvance(Label1[i]->text()) + 4);
    const int boxWidth = qMax(ui::twips(615), fm.horizontalAdvance(QStringLiteral("0000")) + 16);
    const int rowHeight = qMax(ui::twips(315), Text1[0]->sizeHint().height());
    int buttonWidth = ui::twips(1815);
    for (QPushButton *b : {command1[0], Command2})
        buttonWidth = qMax(buttonWidth, b->sizeHint().width());
    const int buttonHeight = qMax(rowHeight, command1[0]->sizeHint().height());
    const int rowStep = qMax(rowHeight, buttonHeight) + gap;

    const int boxX = margin + labelWidth + gap;
    const int buttonX = boxX + boxWidth + 2 * gap;
    const int width = buttonX + buttonWidth + margin;
    for (int r : {0, 1}) {
        const int y = margin + r * rowStep;
        QLabel *label = Label1[r + 1];
        label->setGeometry(margin, y, labelWidth, rowHeight);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        Text1[r]->setGeometry(boxX, y, boxWidth, rowHeight);
    }
    command1[0]->setGeometry(buttonX, margin, buttonWidth, buttonHeight);
    Command2->setGeometry(buttonX, margin + rowStep, buttonWidth, buttonHeight);
    const int statusY = margin + 2 * rowStep;
    const int statusHeight = qMax(ui::twips(285), 2 * fm.lineSpacing() + 6);
    Label1[0]->setGeometry(margin, statusY, width - 2 * margin, statusHeight);
    const int shortHeight = statusY + statusHeight + margin;

    const int consoleY = shortHeight;
    const int tallHeight = shortHeight + ui::twips(5500 - 2010);
    const int commandHeight = qMax(ui::twips(375), Command3->sizeHint().height());
    const int commandWidth = qMax(ui::twips(1215), Command3->sizeHint().width());
    const int commandY = tallHeight - margin - commandHeight;
    Text2->setGeometry(margin, consoleY, width - 2 * margin, commandY - gap - consoleY);
    Command3->setGeometry((width - commandWidth) / 2, commandY, commandWidth, commandHeight);
    Text2->setVisible(conConsola_);
    Command3->setVisible(conConsola_);
    setFixedSize(width, conConsola_ ? tallHeight : shortHeight);
}

void fimp::estado(const QString &texto)
{
    Label1[0]->setText(texto);
    Label1[0]->repaint();
}

void fimp::iniciaImportacion()
{
    // The buttons and boxes disabled and the window painting until the run
    // has ended; what the user clicks meanwhile is dropped.
    std::optional<ui::LongWork> trabajo(std::in_place, this);
    fimp_secuencia::Entorno entorno;
    entorno.pinta = [&trabajo] { trabajo->keepPainting(); };
    entorno.estado = [this](const QString &texto) { estado(texto); };
    entorno.alFrente = [this] {
        show();
        raise();
        activateWindow();
    };
    // The run's messages are this window's message boxes.
    entorno.avisa = aviso::muestra;
    entorno.lectores = lectores_;
    resultado_ = fimp_secuencia::importa(*Module1::baseDatos, Text1[0]->text(), Text1[1]->text(),
                                         *externos_, entorno);
    trabajo.reset();
    if (resultado_.fin == fimp_secuencia::Fin::Terminada
        || resultado_.fin == fimp_secuencia::Fin::SinArchivo)
        unload();
}

void fimp::usaSustitutos(std::unique_ptr<fimp_secuencia::PasosExternos> externos,
                         QHash<QString, fimp_secuencia::Lector> lectores)
{
    externos_ = std::move(externos);
    lectores_ = std::move(lectores);
}

// The console: the typed text as one statement, in a transaction that is
// rolled back (before the error is shown) when the engine refuses it, or
// refuses its commit (another workstation reading past the wait): the
// connection is left holding no transaction, lock or turn.
void fimp::accionar()
{
    if (!esPrivilegiado())
        return;
    db::Database &base = *Module1::baseDatos;
    const auto muestraError = [](int codigo, const QString &texto) {
        ui::msgBox(QStringLiteral("Error %1: %2").arg(codigo).arg(texto), ui::Buttons::Ok,
                   ui::Icon::Critical);
    };
    try {
        base.begin();
    } catch (const db::Error &e) {
        muestraError(e.code(), e.message());
        return;
    }
    const db::Status st = base.tryExecute(Text2->toPlainText());
    try {
        if (st.ok())
            base.commit();
        else
            base.rollback();
    } catch (const db::Error &e) {
        // The statement itself ended the transaction (a typed COMMIT or
        // ROLLBACK), or the commit was refused, which keeps the transaction.
        try {
            base.rollback();
        } catch (const db::Error &) {
        }
        muestraError(e.code(), e.message());
        return;
    }
    if (!st.ok())
        muestraError(st.code, st.message);
}
