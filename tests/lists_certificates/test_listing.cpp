// The certificate list is read once for each user choice that changes it (a
// line added, one or all deleted) and once when the window opens; choosing
// the type, a certificate or a student, a quick search or a refused line
// reads nothing.
#include "certificates_test.h"

#include "support/param_name.h"

#include <QSignalSpy>
#include <functional>

using namespace certificates_test;

// Named, not anonymous: the folder's files share one translation unit in
// a unity build.
namespace listado_certificados {

class ListingTest;
using Step = std::function<void(ListingTest &, flistacertificado &)>;

struct ListingChoice
{
    std::string name;
    Step before;   // what the user did earlier
    Step choice;
    int reads;     // times the list is read by the choice
};

void PrintTo(const ListingChoice &c, std::ostream *os)
{
    *os << c.name;
}

class ListingTest : public CertificatesTest, public ::testing::WithParamInterface<ListingChoice>
{
public:
    // The fixture's helpers, for the table of choices.
    using CertificatesTest::addPerson;
    using CertificatesTest::addStudent;
    using CertificatesTest::choose;
    using CertificatesTest::click;
    void answer(ui::Answer a) { script().answer(a); }
    void searchFinds(const QString &code)
    {
        script().modal(QStringLiteral("fBusqRapida"), [code](ui::Form &f) {
            Module1::busqCodigo = code;
            f.unload();
        });
    }
};

using T = ListingTest;
using W = flistacertificado;

const Step kTwoLines = [](T &t, W &) {
    t.addStudent(QStringLiteral("001"), QStringLiteral("000001"));
    t.addStudent(QStringLiteral("001"), QStringLiteral("000002"));
};

const ListingChoice kChoices[] = {
    {"TypeSwitched", nullptr, [](T &t, W &w) { t.click(w.Option2[1]); }, 0},
    {"CertificateChosen", nullptr, [](T &t, W &w) { t.choose(w.Combo1[0], QStringLiteral("012")); }, 0},
    {"StudentChosen", nullptr, [](T &t, W &w) { t.choose(w.Combo1[3], QStringLiteral("000002")); }, 0},
    {"CertificateSearched", nullptr,
     [](T &t, W &w) {
         t.searchFinds(QStringLiteral("12"));
         t.click(w.Command2);
     },
     0},
    {"StudentAdded", nullptr, [](T &t, W &) { t.addStudent(QStringLiteral("001"), QStringLiteral("000001")); }, 1},
    {"NextStudentAdded", kTwoLines,
     [](T &t, W &) { t.addStudent(QStringLiteral("012"), QStringLiteral("000003")); }, 1},
    {"PersonAdded", nullptr, [](T &t, W &) { t.addPerson(QStringLiteral("002"), QStringLiteral("LUZ")); }, 1},
    {"RepeatedLineRefused", kTwoLines,
     [](T &t, W &) {
         t.answer(ui::Answer::Ok);
         t.addStudent(QStringLiteral("001"), QStringLiteral("000001"));
     },
     0},
    {"LineWithoutCertificateRefused", nullptr,
     [](T &t, W &w) {
         t.answer(ui::Answer::Ok);
         t.click(w.command1[13]);
     },
     0},
    {"LineDeleted", kTwoLines, [](T &t, W &w) { t.click(w.command1[2]); }, 1},
    {"AllDeleted", kTwoLines, [](T &t, W &w) { t.click(w.command1[3]); }, 1},
};


TEST_P(ListingTest, IsReadOnceForAChoiceThatChangesIt)
{
    const ListingChoice &c = GetParam();
    open();
    if (c.before)
        c.before(*this, *w);
    QSignalSpy reads(w->DBGrid1, &ui::DataGrid::rowsRead);
    c.choice(*this, *w);
    EXPECT_EQ(reads.count(), c.reads);
}

INSTANTIATE_TEST_SUITE_P(Choices, ListingTest, ::testing::ValuesIn(kChoices), ParamName{});

TEST_F(CertificatesTest, OpeningReadsTheListOnce)
{
    Module1::usuarioActual = QStringLiteral("ADMIN");
    Module1::nivelUsuario = 1;
    auto *window = new flistacertificado();   // showing loads it
    QSignalSpy reads(window->DBGrid1, &ui::DataGrid::rowsRead);
    showActive(window);
    EXPECT_EQ(reads.count(), 1);
    EXPECT_EQ(window->cantidadCertificados(), 0);
}

} // namespace listado_certificados
