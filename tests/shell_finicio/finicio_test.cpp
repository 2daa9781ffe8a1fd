#include "finicio_test.h"

namespace finicio_test {

void FinicioTest::addData(db::Database &database)
{
    auto add = [&database](int nrocur, int codcur, int codpro, const QString &estado, const QVariant &fecini,
                           const QVariant &fecfin) {
        database.execute(QStringLiteral("insert into bascur (nrocur, codcur, codpro, codfil, estado, fecini, "
                                        "fecfin, horario) values (?, ?, ?, 12, ?, ?, ?, 'LU 10 A 12')"),
                         {nrocur, codcur, codpro, estado, fecini, fecfin});
    };
    add(1004, 101, 9, QStringLiteral("A"), QDate(2024, 5, 6), QVariant());
    add(1005, 102, 2, QStringLiteral("C"), QVariant(), QVariant());
    add(1006, 102, 2, QStringLiteral("R"), QDate(2022, 1, 10), QDate(2022, 6, 30));
    add(1007, 101, 1, QStringLiteral("X"), QDate(2021, 2, 1), QDate(2021, 3, 1));
    add(1008, 101, 2, QStringLiteral("A"), QDate(year(), 3, 1), QDate(year(), 3, 31));
    add(1009, 103, 1, QStringLiteral("A"), QDate(year(), 3, 15), QDate(year(), 12, 1));
}

finicio *FinicioTest::open(int level)
{
    return w = showLoggedIn<finicio>(QStringLiteral("ADMIN"), level);
}

QList<int> FinicioTest::listed() const
{
    QList<int> numbers;
    for (int row = 0; row < w->DBGrid1->recordCount(); ++row)
        numbers << w->DBGrid1->value(row, 0).toInt();
    return numbers;
}

void FinicioTest::registerVisit(const QString &name, bool counted)
{
    ui::registerFormMaker(name, [this, name, counted]() -> ui::Form * {
        if (ui::Form *loaded = ui::findForm(name))
            return loaded;
        auto *f = new fvisita(name, [this](const QString &shown) {
            shownWindows << shown;
            handedOver << Module1::seleccion;
        });
        f->setCounted(counted);
        f->load();
        return f;
    });
}

void FinicioTest::key(QWidget *target, int k)
{
    QTest::keyClick(target, Qt::Key(k));
    settle();
}

QString FinicioTest::focusName() const
{
    QWidget *f = QApplication::focusWidget();
    while (f && f->objectName().isEmpty())
        f = f->parentWidget();
    return f ? f->objectName() : QString();
}

} // namespace finicio_test
