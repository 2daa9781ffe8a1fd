/*
 * Builds small windows that turn what happens to them into lines of one shared log, which tests
 * compare with the lines they expect. The constructors create the controls and connect the
 * handlers; onLoad() then fills in captions and data, and activation and unloading add their own
 * lines. The order of the lines is part of what is tested, so moving a log call changes results.
 * Static switches make a dialog ask, or a window fail, while loading or unloading; they belong to
 * the class, so their values outlast a window.
 */
#include "testwindow.h"

#include "platform/ui/dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>

#include <stdexcept>

// Built on the first call and returned by reference, so appending and clearing act on the one
// list.
QStringList &testLog()
{
    static QStringList log;
    return log;
}

// The second window is shown before the first is activated again, so both are loaded when the test
// starts. On false both pointers are filled in, but the log still holds the lines of loading.
bool showBothWithTheFirstActive(ftest **first, fotra **second)
{
    *first = ui::form<ftest>();
    (*first)->show();
    *second = ui::form<fotra>();
    (*second)->show();
    (*first)->activateWindow();
    if (!QTest::qWaitForWindowActive(*first))
        return false;
    // Handling one event may queue another, hence several rounds; late activation lines must
    // arrive before the log is cleared, or they would show up in the test's own results.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    testLog().clear();
    return true;
}

// ---------------------------------------------------------------- GridStandIn

GridStandIn::GridStandIn(QWidget *parent) : QTableWidget(3, 2, parent)
{
    // Tab leaves the grid for the next control instead of moving from cell to cell.
    setTabKeyNavigation(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The table owns its items. Each text is its own position, row first: the last cell reads
    // "2-1".
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            setItem(r, c, new QTableWidgetItem(QStringLiteral("%1-%2").arg(r).arg(c)));
    setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descripción")});
    horizontalHeader()->setStretchLastSection(true);
    // Header, three rows as high as the first, the frame above and below, and two pixels to spare.
    setFixedHeight(horizontalHeader()->height() + 3 * rowHeight(0) + 2 * frameWidth() + 2);
}

// Must name the same keys as keyPressEvent(): Return is the main key, Enter the keypad's.
bool GridStandIn::claimsKey(const QKeyEvent &event) const
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

void GridStandIn::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ++enterKeys;
        testLog() << QStringLiteral("grid enter");
        // The base class does not see the key; the event stays accepted, so it does not go on to
        // the parent widget either.
        return;
    }
    QTableWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------- ftest

ftest::ftest()
{
    setCounted(true);
    setEnterMovesFocus(true);

    auto *grid = new QGridLayout(this);
    const QStringList captions = {QStringLiteral("Nombre"),      QStringLiteral("Fecha"),
                                  QStringLiteral("Número"),      QStringLiteral("Código (F1)"),
                                  QStringLiteral("Contraseña"),  QStringLiteral("Confirmación"),
                                  QStringLiteral("Provincia")};
    // A caption's index is also its row in the layout, so this list must follow the order of the
    // boxes placed below.
    for (int i = 0; i < captions.size(); ++i) {
        Label1.create(i, this)->setText(captions.at(i));
        grid->addWidget(Label1[i], i, 0);
    }
    // Created in tab order.
    grid->addWidget(Text1.create(0, this), 0, 1);
    // The date box takes row 1, so from here on a Text1 index is one less than its row: Text1(2)
    // stands in row 3, beside "Código (F1)".
    grid->addWidget(MaskEdBox1.create(0, this), 1, 1);
    grid->addWidget(Text1.create(1, this), 2, 1);
    grid->addWidget(Text1.create(2, this), 3, 1);
    grid->addWidget(Text1.create(3, this), 4, 1);
    grid->addWidget(Text1.create(4, this), 5, 1);
    grid->addWidget(Combo1.create(0, this), 6, 1);
    DBGrid1 = new GridStandIn(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    grid->addWidget(DBGrid1, 7, 0, 1, 2);
    MSFlexGrid1 = new ui::FlexGrid(this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    grid->addWidget(MSFlexGrid1, 8, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(command1.create(0, this));
    buttons->addWidget(command1.create(1, this));
    buttons->addWidget(command1.create(2, this));
    grid->addLayout(buttons, 9, 0, 1, 2);

    // Text1(3) is the password and Text1(4) its confirmation, compared in the check below.
    for (int i = 3; i <= 4; ++i) {
        Text1[i]->setEchoMode(QLineEdit::Password);
        Text1[i]->setMaxLength(3);
    }
    Combo1[0]->setSorted(true);

    // The flexible grid laid out like an availability grid.
    MSFlexGrid1->setRows(13);
    MSFlexGrid1->setCols(7);
    // The availability grid's widths, widened where this font needs more room.
    const QFontMetrics fm = MSFlexGrid1->fontMetrics();
    // The layout test asks for the text's width plus 6 pixels; the 8 added here leave 2 to spare.
    MSFlexGrid1->setColWidth(0, qMax(ui::twips(1100), fm.horizontalAdvance(QStringLiteral("Horarios\\Días")) + 8));
    for (int c = 1; c <= 6; ++c) {
        // One day name is measured for all six columns; a wider heading would have to be measured
        // instead.
        MSFlexGrid1->setColWidth(c, qMax(ui::twips(830), fm.horizontalAdvance(QStringLiteral("Miércoles")) + 8));
        MSFlexGrid1->setColAlignment(c, Qt::AlignCenter);
    }
    // Asked for only after rows, columns and widths are set, so that the hint can count them; the
    // layout test wants cell (12, 6) in view without scrolling.
    MSFlexGrid1->setMinimumSize(MSFlexGrid1->sizeHint());

    // Checks, keys and handlers.
    setCheck(Text1[0], [this] {
        // Blanks alone count as empty, but the text itself is left as typed.
        if (!Text1[0]->text().trimmed().isEmpty())
            return true;
        ui::msgBox(QStringLiteral("El nombre no puede quedar vacío."));
        return false;
    });
    setCheck(MaskEdBox1[0], [this] {
        if (MaskEdBox1[0]->state() != ui::DateBox::State::NotADate)
            return true;
        ui::msgBox(QStringLiteral("Error al introducir la fecha"));
        return false;
    });
    setCheck(Text1[4], [this] {
        // Two empty boxes match, so the check passes once a mismatch has cleared both.
        if (Text1[4]->text() == Text1[3]->text())
            return true;
        ui::msgBox(QStringLiteral("La contraseña no coincide con la confirmación."));
        Text1[3]->clear();
        Text1[4]->clear();
        Text1[3]->setFocus();
        return false;
    });
    ui::setKeyFilter(Text1[1], ui::numericKeyFilter());
    setF1Handler(Text1[2], [] { testLog() << QStringLiteral("F1 Text1(2)"); });

    connect(Combo1[0], &ui::ComboBox::clicked, this, [this](int index) {
        testLog() << QStringLiteral("Combo1(0) click %1").arg(Combo1[0]->itemText(index));
    });
    // The signal carries no position: the handler reads the grid's current cell, row first, as in
    // "flex click 2,3".
    connect(MSFlexGrid1, &ui::FlexGrid::clicked, this, [this] {
        testLog() << QStringLiteral("flex click %1,%2").arg(MSFlexGrid1->row()).arg(MSFlexGrid1->col());
    });
    connect(MSFlexGrid1, &ui::FlexGrid::doubleClicked, this, [this] {
        testLog() << QStringLiteral("flex dblclick %1,%2").arg(MSFlexGrid1->row()).arg(MSFlexGrid1->col());
    });
    connect(MSFlexGrid1, &ui::FlexGrid::keyTyped, this,
            [](QChar key) { testLog() << QStringLiteral("flex key %1").arg(key); });

    onClick(command1[0], [] { testLog() << QStringLiteral("aceptar"); });
    onClick(command1[1], [] { testLog() << QStringLiteral("cancelar"); });
    onClick(command1[2], [] {
        ui::form<fdialogo>()->showModal();
        // Written only when showModal() has returned, so it marks the end of the modal call.
        testLog() << QStringLiteral("dialogo cerrado");
    });
    setCausesValidation(command1[1], false);
    setCancelButton(command1[1]);
}

void ftest::onLoad()
{
    setCaption(QStringLiteral("Prueba"));
    Label1[0]->setBuddy(Text1[0]);
    command1[0]->setText(QStringLiteral("&Aceptar"));
    command1[1]->setText(QStringLiteral("&Cancelar"));
    command1[2]->setText(QStringLiteral("&Diálogo"));
    for (const QString &p : {QStringLiteral("Salta"), QStringLiteral("Buenos Aires"),
                             QStringLiteral("Capital Federal"), QStringLiteral("Entre Ríos"),
                             QStringLiteral("Neuquén"), QStringLiteral("Córdoba")})
        Combo1[0]->addEntry(p);

    // setText() writes to the current cell, so the row and column are set before each text.
    MSFlexGrid1->setCol(0);
    MSFlexGrid1->setRow(0);
    MSFlexGrid1->setText(QStringLiteral("Horarios\\Días"));
    const QStringList periods = {QStringLiteral("Mañana"), QStringLiteral("Mediodía"),
                                 QStringLiteral("Tarde"), QStringLiteral("Noche")};
    for (int r = 1; r <= 12; ++r) {
        MSFlexGrid1->setRow(r);
        // Three turns to a period: row 5 gives periods 4 / 3 = 1 and turn 4 % 3 + 1 = 2, "Mediodía
        // T.2". The column is still 0.
        MSFlexGrid1->setText(QStringLiteral("%1 T.%2").arg(periods.at((r - 1) / 3)).arg((r - 1) % 3 + 1));
    }
    const QStringList days = {QStringLiteral("Lunes"),  QStringLiteral("Martes"),
                              QStringLiteral("Miércoles"), QStringLiteral("Jueves"),
                              QStringLiteral("Viernes"), QStringLiteral("Sábado")};
    // The loop above ended on row 12; the headings go in row 0.
    MSFlexGrid1->setRow(0);
    for (int c = 1; c <= 6; ++c) {
        MSFlexGrid1->setCol(c);
        MSFlexGrid1->setText(days.at(c - 1));
    }
    for (int r = 1; r <= 12; ++r) {
        MSFlexGrid1->setRow(r);
        for (int c = 1; c <= 6; ++c) {
            MSFlexGrid1->setCol(c);
            MSFlexGrid1->setCellBackColor(QColor(0, 255, 255));
            MSFlexGrid1->setText(QStringLiteral("No"));
        }
    }
    // Filling ended at cell (12, 6); tests start from the first cell inside the headings.
    MSFlexGrid1->setRow(1);
    MSFlexGrid1->setCol(1);
    testLog() << QStringLiteral("load ftest");
}

void ftest::onActivate()
{
    testLog() << QStringLiteral("activate ftest");
}

void ftest::onUnload()
{
    testLog() << QStringLiteral("unload ftest");
}

// ---------------------------------------------------------------- fotra

fotra::fotra()
{
    setCounted(true);
    auto *layout = new QHBoxLayout(this);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    layout->addWidget(Text1);
}

void fotra::onLoad()
{
    setCaption(QStringLiteral("Otra"));
    testLog() << QStringLiteral("load fotra");
}

void fotra::onActivate()
{
    testLog() << QStringLiteral("activate fotra");
}

void fotra::onUnload()
{
    testLog() << QStringLiteral("unload fotra");
}

// ---------------------------------------------------------------- fdialogo

bool fdialogo::askOnLoad = false;

fdialogo::fdialogo()
{
    setWindowTitle(QStringLiteral("Diálogo"));
    auto *layout = new QHBoxLayout(this);
    Command1 = new QPushButton(QStringLiteral("&Aceptar"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    layout->addWidget(Command1);
    // The line is written before unload(), so it comes ahead of "unload fdialogo".
    onClick(Command1, [this] {
        testLog() << QStringLiteral("dialogo aceptar");
        unload();
    });
}

void fdialogo::onLoad()
{
    testLog() << QStringLiteral("load fdialogo");
    // The question is asked inside loading, after the load line; an answer other than Yes is
    // logged as no.
    if (askOnLoad) {
        const ui::Answer a = ui::msgBox(QStringLiteral("¿Continuar?"), ui::Buttons::YesNo);
        testLog() << (a == ui::Answer::Yes ? QStringLiteral("respuesta sí") : QStringLiteral("respuesta no"));
    }
}

void fdialogo::onActivate()
{
    testLog() << QStringLiteral("activate fdialogo");
}

void fdialogo::onUnload()
{
    testLog() << QStringLiteral("unload fdialogo");
}

// ---------------------------------------------------------------- fcarga

int fcarga::failuresLeft = 0;
int fcarga::unloadFailuresLeft = 0;

fcarga::fcarga()
{
    setCounted(true);
    auto *layout = new QHBoxLayout(this);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    layout->addWidget(Text1);
}

// The half-way text is set before the throw, so a failed load can be told from a finished one,
// which reads "completa". With failuresLeft at 1, the first load throws and the next succeeds.
void fcarga::onLoad()
{
    testLog() << QStringLiteral("load fcarga");
    Text1->setText(QStringLiteral("a medias"));
    if (failuresLeft > 0) {
        // Counted down before the throw, which would skip it; otherwise loading would fail for
        // ever.
        --failuresLeft;
        throw std::runtime_error("no se pudo leer la tabla");
    }
    Text1->setText(QStringLiteral("completa"));
    setCaption(QStringLiteral("Carga"));
}

void fcarga::onActivate()
{
    testLog() << QStringLiteral("activate fcarga");
}

// Logs first, so a failed attempt leaves its line too: with unloadFailuresLeft at 1, a failure and
// a later success give two.
void fcarga::onUnload()
{
    testLog() << QStringLiteral("unload fcarga");
    if (unloadFailuresLeft > 0) {
        --unloadFailuresLeft;
        throw std::runtime_error("no se pudo guardar");
    }
}
