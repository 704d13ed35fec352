#include "gui_support.h"

#include "link/serial_link.h"

#include <QSettings>

namespace trv::test {

Messages::Messages() {
    gui::setMessageHandler([this](QWidget *, const gui::Message &m) {
        seen << m;
        if (whileShown)
            whileShown();
        return answers.isEmpty() ? QMessageBox::Ok : answers.takeFirst();
    });
}

Messages::~Messages() {
    gui::setMessageHandler({});
}

QStringList Messages::texts() const {
    QStringList out;
    for (const gui::Message &m : seen)
        out << m.text;
    return out;
}

app::AppPaths homePaths(const QTemporaryDir &home) {
    // What the window remembers stays in the test's home too.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       home.filePath(QStringLiteral("config")));
    return app::AppPaths(home.path(), home.filePath(QStringLiteral("user")));
}

app::AppValues userValues(int level, const QString &language) {
    app::AppValues values;
    values.AccessLevel = int16_t(level);
    values.UserLanguage = language;
    return values;
}

PortMap portsTo(const QString &device) {
    PortMap map;
    if (!device.isEmpty())
        map.applyText("COM1=" + device);
    return map;
}

std::unique_ptr<gui::FrmMain> loadMain(app::AppValues &values, const app::AppPaths &paths,
                                       const PortMap &ports, Periods periods) {
    auto main = std::make_unique<gui::FrmMain>(values, paths);
    main->session().link().setPortMap(ports);
    if (periods == Periods::Short)
        main->session().setTimerIntervals(ShortIntervals);
    main->Form_Load();
    return main;
}

} // namespace trv::test
