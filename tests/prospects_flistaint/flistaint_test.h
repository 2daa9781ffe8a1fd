#pragma once
// Fixture of the availability listing tests: the sample installation at the
// current schema with its prospects replaced by a small set whose courses
// and slots show every rule, and the window opened as the prospects window
// opens it.
//
// Active prospects, by name: ALVAREZ JUAN (course 102 in two places; Monday
// morning T1 "1", Tuesday midday T2 Null), BRAVO ANA (courses 101 and 102;
// Monday morning T1 and T2 and Saturday night T3 "1"), DIAZ EVA (course 999,
// which the catalogue lacks; Monday morning T1 "1", T2 Null as the import
// left it), ESPINOSA RAUL (course 104; nothing available). CASTRO LUIS is
// inactive (course 101, every slot "1"). Telephones: ALVAREZ 100, DIAZ 200,
// BRAVO 300, ESPINOSA 400.
//
// The course list: entry 0, "003 - COLORIMETRIA · 0102", then the two
// courses named once by description: 104 (a description longer than 30
// characters) before 101 PEINADO.
#include "database/schema_steps.h"
#include "platform/db/database.h"
#include "platform/ui/combobox.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "program/Module1.h"
#include "prospects/disponibilidad.h"
#include "prospects/flistaint.h"
#include "prospects/flistaint_consulta.h"
#include "resources/strings.h"
#include "shell/forms.h"
#include "support/fixtures_database.h"
#include "support/program_fixture.h"

#include <QMap>
#include <QSet>
#include <QTest>
#include <array>
#include <gtest/gtest.h>

class FlistaintTest : public ProgramTest
{
protected:
    static inline const QString kLongCourse = QStringLiteral("ALISADO Y TRATAMIENTOS CAPILARES ESPECIALES");

    void SetUp() override
    {
        ProgramTest::SetUp();
        shell::registerAllForms();
    }

    void addData(db::Database &database) override
    {
        datamodel::actualizaDeudasYTurnos(database);
        database.execute(QStringLiteral("delete from intcur"));
        database.execute(QStringLiteral("insert into maecur (codcur, descri, estado) values (?, ?, 'A')"),
                         {104, kLongCourse});
        QMap<int, char> alvarez{{1, '1'}, {17, 'N'}};
        QMap<int, char> bravo{{1, '1'}, {2, '1'}, {72, '1'}};
        QMap<int, char> diaz{{1, '1'}, {2, 'N'}};
        addProspect(database, 1, "ALVAREZ JUAN", "A", {102, 0, 0, 102, 0, 0}, "100", slotValues('0', alvarez));
        addProspect(database, 2, "BRAVO ANA", "A", {101, 102, 0, 0, 0, 0}, "300", slotValues('0', bravo));
        addProspect(database, 3, "CASTRO LUIS", "I", {101, 0, 0, 0, 0, 0}, "500", slotValues('1', {}));
        addProspect(database, 4, "DIAZ EVA", "A", {999, 0, 0, 0, 0, 0}, "200", slotValues('0', diaz));
        addProspect(database, 5, "ESPINOSA RAUL", "A", {0, 0, 0, 0, 104, 0}, "400", slotValues('0', {}));
    }

    // 72 slot values: `fill` everywhere but the slots given ('N' for Null).
    static QString slotValues(char fill, const QMap<int, char> &others)
    {
        QString s(72, QLatin1Char(fill));
        for (auto it = others.begin(); it != others.end(); ++it)
            s[it.key() - 1] = QLatin1Char(it.value());
        return s;
    }

    static void addProspect(db::Database &d, int nrodni, const char *name, const char *estado,
                            std::array<int, 6> courses, const char *phone, const QString &slotValues)
    {
        QStringList columns{QStringLiteral("codfil"), QStringLiteral("tipdni"), QStringLiteral("nrodni"),
                            QStringLiteral("estado"), QStringLiteral("nomint"), QStringLiteral("telint"),
                            QStringLiteral("emaint"), QStringLiteral("memo")};
        QVariantList values{fixtures::kSampleBranch, 3, nrodni, QString::fromLatin1(estado),
                            QString::fromLatin1(name), QString::fromLatin1(phone),
                            QStringLiteral("mail%1").arg(nrodni), QStringLiteral("nota %1").arg(nrodni)};
        for (int c = 0; c < 6; ++c) {
            columns << QStringLiteral("codcur%1").arg(c + 1);
            values << courses[c];
        }
        for (int n = 1; n <= disponibilidad::kCantidad; ++n) {
            columns << disponibilidad::columna(n);
            const QChar v = slotValues.at(n - 1);
            values << (v == QLatin1Char('N') ? QVariant() : QVariant(QString(v)));
        }
        d.execute(QStringLiteral("insert into intcur (%1) values (%2)")
                      .arg(columns.join(QStringLiteral(", ")),
                           QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                  values);
    }

    flistaint *open()
    {
        return w = showLoggedIn<flistaint>(QStringLiteral("ADMIN"), 1);
    }

    QStringList comboEntries() const
    {
        QStringList entries;
        for (int i = 0; i < w->Combo1[0]->count(); ++i)
            entries << w->Combo1[0]->itemText(i);
        return entries;
    }
    QStringList names() const
    {
        QStringList r;
        for (int row = 0; row < w->DBGrid1->recordCount(); ++row)
            r << w->DBGrid1->value(row, QStringLiteral("nomint")).toString();
        return r;
    }
    static QStringList lines(const QListWidget *list)
    {
        QStringList r;
        for (int i = 0; i < list->count(); ++i)
            r << list->item(i)->text();
        return r;
    }
    void clickHeader(int column)
    {
        QTest::mouseClick(w->DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier,
                          w->DBGrid1->headerRect(column).center());
        settle();
    }

    flistaint *w = nullptr;
};
