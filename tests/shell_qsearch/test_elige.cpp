// The quick search as the other windows call it (busqueda_rapida::elige): the
// request reaches the dialog, the program-wide state is left as the callers
// have always left it, and the row chosen comes back typed.
#include "qsearch_test.h"

#include "shell/busqueda_rapida.h"

namespace {

busqueda_rapida::Pedido pedido(const CallerQuery &q, const QString &titulo)
{
    return {fBusqRapida_filtro::modoDe(q.modo), titulo, q.sql, q.params};
}

struct ChoiceCase
{
    const char *what;
    CallerQuery query;
    QString titulo;
    QString typed;
    QString codigo, descripcion, nombre;
};

} // namespace

TEST_F(QsearchTest, ElegirReturnsTheRowTheUserAccepts)
{
    const QList<ChoiceCase> cases{
        {"student", allStudents(), QStringLiteral("Alumnos"), QStringLiteral("ana m"), "1", "GARCIA ",
         "GARCIA ANA MARIA"},
        {"student of a course", studentsOfCourse(1001), QStringLiteral("Alumnos"), QStringLiteral("12"), "12",
         "MUÑOZ", "MUÑOZ LUCIA"},
        // Courses and the catalogue leave the name of the earlier search.
        {"course", openCourses(), QStringLiteral("Presentaciones"), QStringLiteral("colo"), "1502",
         "COLORIMETRIA", "antes"},
        {"catalogue", workshops(), QStringLiteral("Talleres"), QStringLiteral("barb"), "123", "BARBERIA",
         "antes"},
    };
    for (const ChoiceCase &c : cases) {
        SCOPED_TRACE(c.what);
        Module1::busqNombre = QStringLiteral("antes");
        Module1::modoBusqueda = -1;
        int modo = -1;
        QString sql, titulo;
        QVariantList params;
        script().modal(QStringLiteral("fBusqRapida"), [&](ui::Form &f) {
            auto &d = static_cast<fBusqRapida &>(f);
            modo = Module1::modoBusqueda;
            sql = fBusqRapida::sql;
            params = fBusqRapida::parametros;
            titulo = fBusqRapida::titulo;
            settle();
            QTest::keyClicks(d.TxBusqueda, c.typed);
            settle();
            QTest::mouseClick(d.Command1[2], Qt::LeftButton);
            settle();
        });
        const auto eleccion = busqueda_rapida::elige(pedido(c.query, c.titulo));
        EXPECT_EQ(ui::findForm(QStringLiteral("fBusqRapida")), nullptr);
        EXPECT_EQ(modo, c.query.modo);
        EXPECT_EQ(sql, c.query.sql);
        EXPECT_EQ(params, c.query.params);
        EXPECT_EQ(titulo, c.titulo);
        ASSERT_TRUE(eleccion);
        EXPECT_EQ(eleccion->codigo, c.codigo.toLongLong());
        EXPECT_EQ(eleccion->descripcion, c.descripcion);
        EXPECT_EQ(eleccion->nombre, c.nombre);
        // What the dialog set stays set for whoever reads it.
        EXPECT_EQ(Module1::busqCodigo, c.codigo);
        EXPECT_EQ(Module1::busqDescripcion, c.descripcion);
        EXPECT_EQ(Module1::busqNombre, c.nombre);
        EXPECT_EQ(Module1::modoBusqueda, c.query.modo);
        EXPECT_EQ(fBusqRapida::titulo, c.titulo);
        EXPECT_EQ(fBusqRapida::sql, c.query.sql);
    }
}

TEST_F(QsearchTest, ElegirGivesNothingWhenTheUserCancels)
{
    script().modal(QStringLiteral("fBusqRapida"), [](ui::Form &f) {
        QTest::mouseClick(static_cast<fBusqRapida &>(f).Command1[3], Qt::LeftButton);
    });
    EXPECT_FALSE(busqueda_rapida::elige(pedido(allStudents(), QStringLiteral("Alumnos"))));
    EXPECT_EQ(Module1::busqCodigo, QString());
    EXPECT_EQ(Module1::busqNombre, QString());
}

TEST_F(QsearchTest, ElegirTrimsTheCodeAndReadsABlankOneAsNoChoice)
{
    // A dialog that leaves a code with blanks around it, one of blanks, and
    // one that is no whole number: a choice without a code.
    const struct { QString dejado; bool eleccion; std::optional<qint64> codigo; } casos[] = {
        {QStringLiteral(" 45 "), true, 45},
        {QStringLiteral("   "), false, std::nullopt},
        {QStringLiteral("12x"), true, std::nullopt},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.dejado.toStdString());
        script().modal(QStringLiteral("fBusqRapida"), [&](ui::Form &f) {
            Module1::busqCodigo = c.dejado;
            f.unload();
        });
        const auto eleccion = busqueda_rapida::elige(pedido(allStudents(), QStringLiteral("Alumnos")));
        ASSERT_EQ(bool(eleccion), c.eleccion);
        if (eleccion) {
            EXPECT_EQ(eleccion->codigo, c.codigo);
        }
    }
}

TEST_F(QsearchTest, ElegirAfterATitleBarCloseGivesTheEarlierSearchsChoice)
{
    // The dialog leaves the results as an earlier search left them, and the
    // callers have always taken those as the choice.
    Module1::busqCodigo = QStringLiteral("120");
    Module1::busqDescripcion = QStringLiteral("LOPEZ");
    script().modal(QStringLiteral("fBusqRapida"), [](ui::Form &f) { f.close(); });
    const auto eleccion = busqueda_rapida::elige(pedido(allStudents(), QStringLiteral("Alumnos")));
    ASSERT_TRUE(eleccion);
    EXPECT_EQ(eleccion->codigo, 120);
    EXPECT_EQ(eleccion->descripcion, QStringLiteral("LOPEZ"));
}
