#pragma once
// Fixture of the certificate list tests: the program fixture's sample
// installation (students 1 GARCIA ANA, 2 PEREZ JOSE LUIS, 3 MUÑOZ MARIA;
// active teachers GOMEZ MARIA and PEREZ JUAN, LOPEZ ANA inactive) with a
// small certificate catalogue: workshops ("T") 1 "PEINADO - Recogidos",
// 2 "UÑAS - Gel's", 12 "COLOR - Mechas"; ateliers ("A") 2 "MAQUILLAJE -
// Social", 155 "CAMPEONATO DE PELUQUERÍA"; and an empty certificate log. The window is opened as the main
// window opens it; the printing dialog is a stand-in.
#include "lists/flistacertificado.h"
#include "lists/flistacertificado_datos.h"
#include "platform/db/database.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "program/Module1.h"
#include "resources/strings.h"
#include "support/program_fixture.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace certificates_test {

// Adds the catalogue of the fixture to a database.
void addCatalogue(db::Database &d);

class CertificatesTest : public ProgramTest
{
protected:
    void SetUp() override;
    void addData(db::Database &d) override { addCatalogue(d); }

    flistacertificado *open();
    // With or without a printer for hayImpresora().
    static void printers(bool any);

    void click(QWidget *button);
    // Chooses the list entry whose text begins with `start`.
    void choose(ui::ComboBox *list, const QString &start);
    // Adds a student of the system / a person typed in (answering the name box).
    void addStudent(const QString &certificate, const QString &student);
    void addPerson(const QString &certificate, const QString &name);

    // The work table's rows as "nroreg|codalu|codcur|tipocurso|curso|nombre|marca".
    QStringList rows();
    QString focusName() const;

    flistacertificado *w = nullptr;
    int printingShown = 0;
};

} // namespace certificates_test
