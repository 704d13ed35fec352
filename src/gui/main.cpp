#include "startup.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("trv572"));
    trv::gui::StartUp startUp;
    startUp.Main();
    return app.exec();
}
