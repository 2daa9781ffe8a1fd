#include "certificates_test.h"

#include "database/schema_steps.h"
#include "platform/print/recording_canvas.h"

namespace certificates_test {

namespace {

class Suplente : public ui::Form
{
public:
    explicit Suplente(const QString &name) { setObjectName(name); }
};

} // namespace

void addCatalogue(db::Database &d)
{
    d.createTable(datamodel::maecerti());
    d.createTable(datamodel::certiemitidos());
    struct Row { int code; const char *type; const char *text; };
    // Code 2 exists under both "T" and "A", so a lookup that ignores the type would find two
    // texts.
    for (const Row &r : {Row{1, "T", "PEINADO - Recogidos"}, Row{2, "T", "UÑAS - Gel's"},
                         Row{12, "T", "COLOR - Mechas"}, Row{2, "A", "MAQUILLAJE - Social"},
                         Row{155, "A", "CAMPEONATO DE PELUQUERÍA"}})
        d.execute(QStringLiteral("insert into maecerti values (?, ?, ?)"),
                  {r.code, QString::fromLatin1(r.type), QString::fromUtf8(r.text)});
}

void CertificatesTest::SetUp()
{
    ProgramTest::SetUp();
    ui::registerFormMaker(QStringLiteral("fimpr"), [this]() -> ui::Form * {
        if (ui::Form *loaded = ui::findForm(QStringLiteral("fimpr")))
            return loaded;
        ++printingShown;
        auto *f = new Suplente(QStringLiteral("fimpr"));
        f->load();
        return f;
    });
    printers(true);
}

flistacertificado *CertificatesTest::open()
{
    return w = showLoggedIn<flistacertificado>(QStringLiteral("ADMIN"), 1);
}

void CertificatesTest::printers(bool any)
{
    Module1::setFuenteImpresoras([any] {
        // value(0) gives an empty string for an empty list, where indexing it would be out of
        // range.
        const QStringList names = any ? QStringList{QStringLiteral("LASER")} : QStringList{};
        return std::make_unique<print::RecordingPrinters>(names, names.value(0));
    });
}

void CertificatesTest::click(QWidget *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
}

void CertificatesTest::choose(ui::ComboBox *list, const QString &start)
{
    list->ensureFilled();   // the user opens the list to choose
    for (int i = 0; i < list->count(); ++i) {
        // The first entry with the prefix wins, so the prefix must single out one entry. Without a
        // match the test fails but goes on with the selection unchanged.
        if (list->itemText(i).startsWith(start)) {
            list->setListIndex(i);
            return;
        }
    }
    ADD_FAILURE() << "no entry " << start.toStdString();
}

void CertificatesTest::addStudent(const QString &certificate, const QString &student)
{
    choose(w->Combo1[0], certificate);
    choose(w->Combo1[3], student);
    click(w->command1[13]);
}

void CertificatesTest::addPerson(const QString &certificate, const QString &name)
{
    choose(w->Combo1[0], certificate);
    // The answer is queued before the click, because the click is what brings up the name box.
    script().input(name);
    click(w->command1[4]);
}

QStringList CertificatesTest::rows()
{
    QStringList out;
    db::Snapshot s = Module1::baseDatos->snapshot(
        QStringLiteral("select * from %1 order by nroreg").arg(db::quoteIdentifier(w->tablaCertificados())));
    for (; !s.eof(); s.moveNext()) {
        QStringList f;
        for (int i = 0; i < s.fieldCount(); ++i)
            f << s.value(i).toString();
        out << f.join(QLatin1Char('|'));
    }
    return out;
}

QString CertificatesTest::focusName() const
{
    QWidget *f = QApplication::focusWidget();
    // Focus may sit on an unnamed inner widget, so the nearest named ancestor is reported, or an
    // empty string when there is none.
    while (f && f->objectName().isEmpty())
        f = f->parentWidget();
    return f ? f->objectName() : QString();
}

} // namespace certificates_test
