// The form on a window's controls, as the modification window will use it
// too: reading the controls and showing a record in them.
#include "students/formulario_alumno.h"

#include "resources/strings.h"

#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

TEST(StudentFormWidgets, ShowsARecordAndReadsItBack)
{
    QWidget window;
    auto *apellido = new QLineEdit(&window);
    auto *sexo = new ui::ComboBox(&window);
    auto *nacimiento = new ui::DateBox(&window);
    auto *si = new QRadioButton(&window);
    auto *no = new QRadioButton(&window);
    FormularioAlumno form;
    form.texto(QStringLiteral("apellido"), apellido);
    form.lista(QStringLiteral("sexo"), sexo);
    form.fecha(QStringLiteral("fechanacimiento"), nacimiento);
    form.siNo(QStringLiteral("estpri"), si, no);
    EXPECT_EQ(apellido->maxLength(), 20);
    EXPECT_EQ(sexo->itemText(0), QStringLiteral("Femenino"));   // sorted
    EXPECT_EQ(sexo->listIndex(), -1);

    QSignalSpy clicks(sexo, &ui::ComboBox::clicked);
    ASSERT_TRUE(form.eligeCodigo(QStringLiteral("sexo"), QStringLiteral("M")));
    EXPECT_EQ(sexo->currentText(), QStringLiteral("Masculino"));
    EXPECT_EQ(clicks.count(), 1);

    form.muestra(ficha_alumno::valoresDe({{QStringLiteral("apellido"), QStringLiteral("MUÑOZ")},
                                          {QStringLiteral("sexo"), QStringLiteral("F")},
                                          {QStringLiteral("fechanacimiento"), QDate(1995, 7, 21)},
                                          {QStringLiteral("estpri"), QStringLiteral("S")}}));
    EXPECT_EQ(apellido->text(), QStringLiteral("MUÑOZ"));
    EXPECT_EQ(sexo->currentText(), QStringLiteral("Femenino"));
    EXPECT_EQ(nacimiento->maskedText(), QStringLiteral("21/07/1995"));
    EXPECT_TRUE(si->isChecked());

    // A code no entry has, a Null date and flag: nothing of the previous record stays.
    form.muestra(ficha_alumno::valoresDe({{QStringLiteral("sexo"), QStringLiteral("X")}}));
    EXPECT_EQ(sexo->listIndex(), -1);
    EXPECT_EQ(apellido->text(), QString());
    EXPECT_EQ(nacimiento->maskedText(), ui::DateBox::emptyMask());
    EXPECT_TRUE(no->isChecked());

    const ficha_alumno::Valores v = form.lee();
    EXPECT_FALSE(v.codigos.value(QStringLiteral("sexo")).isValid());
    EXPECT_FALSE(v.si.value(QStringLiteral("estpri")));
    EXPECT_EQ(v.fechas.value(QStringLiteral("fechanacimiento")), ui::DateBox::emptyMask());

    FormularioAlumno::desmarca(no);
    EXPECT_FALSE(si->isChecked());
    EXPECT_FALSE(no->isChecked());
}

// What both student windows share, on a window made of bare controls: the
// boxes both number alike and the window's own, the date boxes, the twelve
// yes/no frames with their captions, the four lists.
TEST(StudentFormWidgets, BindsTheSharedControlsAndTheWindowsOwn)
{
    QWidget window;
    ui::ControlArray<QLabel> rotulos{QStringLiteral("Label1")};
    ui::ControlArray<QLineEdit> cajas{QStringLiteral("text1")};
    ui::ControlArray<ui::ComboBox> listas{QStringLiteral("Combo1")};
    ui::ControlArray<ui::DateBox> fechas{QStringLiteral("MaskEdBox1")};
    ui::ControlArray<QGroupBox> marcos{QStringLiteral("Frame1")};
    ui::ControlArray<QRadioButton> si{QStringLiteral("Option1")};
    ui::ControlArray<QRadioButton> no{QStringLiteral("Option2")};
    for (int i = 0; i <= 33; ++i) {
        rotulos.create(i, &window);
        cajas.create(i, &window);
    }
    for (int i = 0; i < 4; ++i)
        listas.create(i, &window);
    fechas.create(0, &window);
    fechas.create(1, &window);
    for (int i = 0; i < 12; ++i)
        creaMarcoSiNo(i, &window, marcos, si, no);
    EXPECT_EQ(si[3]->parentWidget(), marcos[3]);
    EXPECT_EQ(no[3]->objectName(), QStringLiteral("Option2(3)"));

    FormularioAlumno form;
    form.enlaza(cajas, {{33, QStringLiteral("telefono")}}, fechas, si, no);
    form.llenaListas(listas);
    rotulaFormulario(rotulos, marcos, si, no);

    const struct { int caja; const char *campo; } casos[] = {
        {0, "apellido"}, {14, "nrodocumento"}, {31, "obs3"}, {33, "telefono"}};
    for (const auto &c : casos) {
        cajas[c.caja]->setText(QStringLiteral("X%1").arg(c.caja));
        EXPECT_EQ(form.lee().textos.value(QString::fromLatin1(c.campo)), QStringLiteral("X%1").arg(c.caja))
            << c.campo;
    }
    // A box neither shared nor the window's own is no field of the form.
    EXPECT_EQ(form.lee().textos.size(), cajasComunes().size() + 1);
    EXPECT_EQ(cajas[0]->maxLength(), 20);

    fechas[0]->setDate(QDate(1995, 7, 21));
    EXPECT_EQ(form.lee().fechas.value(QStringLiteral("fechanacimiento")), QStringLiteral("21/07/1995"));
    si[8]->setChecked(true);
    EXPECT_TRUE(form.lee().si.value(ficha_alumno::camposSiNo().at(8)));

    EXPECT_EQ(listas[3]->itemText(0), QStringLiteral("Femenino"));
    EXPECT_TRUE(form.eligeCodigo(QStringLiteral("provinciap"), QStringLiteral("B")));

    EXPECT_EQ(rotulos[0]->text(), res(117));
    EXPECT_EQ(rotulos[10]->text(), res(128) + QStringLiteral("1"));
    EXPECT_EQ(marcos[0]->title(), res(ficha_alumno::tituloSiNo(0)));
    EXPECT_EQ(si[0]->text(), res(158));
    EXPECT_EQ(no[11]->text(), res(159));
    EXPECT_TRUE(rotulos[19]->text().isEmpty());   // each window's own caption
}
