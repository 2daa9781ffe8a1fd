#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName("filial");
    app.setApplicationVersion(QStringLiteral("%1.%2.%3")
                                  .arg(FILIAL_VERSION_MAJOR)
                                  .arg(FILIAL_VERSION_MINOR)
                                  .arg(FILIAL_VERSION_PATCH));
    return 0;
}
