// The form on a window's controls, as the modification window will use it
// too: reading the controls and showing a record in them.
#include "students/formulario_alumno.h"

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
