#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "Commands.h"
#include "api/clsHub.h"
#include "hub/frmHub.h"

namespace zanto::host {

namespace {

// For screenshots and demonstrations: once the hub is up, the name is searched on its name tab,
// as a clerk would.
void typeNameSearch(const QString& name) {
    QTimer::singleShot(300, qApp, [name] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* hub = qobject_cast<frmHub*>(w);
            if (!hub || !hub->isVisible())
                continue;
            hub->SearchByName(name);
            return;
        }
    });
}

}  // namespace

int runHubCommand(const HostOptions& options, const QStringList& args) {
    QString name;
    if (args.size() == 2 && args.at(0) == QLatin1String("--type-name"))
        name = args.at(1);
    else if (!args.isEmpty())
        return usageError(QStringLiteral("search takes no arguments but --type-name NAME."));
    if (!openDatabaseOrReport())
        return ExitDatabase;
    clsHub hub;
    QString user = options.userId;
    hub.Search(user);
    if (!name.isEmpty())
        typeNameSearch(name);
    // Search returns at once; the program ends when the last hub window has closed.
    QApplication::setQuitOnLastWindowClosed(true);
    QApplication::exec();
    return ExitOk;
}

}  // namespace zanto::host
