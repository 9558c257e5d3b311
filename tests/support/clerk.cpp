// A clerk of the court in a process of its own, for the tests of many clerks at the same moment:
//   clerk DATABASE add-addresses REGIS COUNT   adds COUNT new addresses to attorney REGIS
//   clerk DATABASE deposits COUNT              makes COUNT deposits, each opening a new account
//   clerk DATABASE rename REGIS NAME COUNT     saves address 1 of REGIS COUNT times, under NAME
//                                              and "NAME II" in turn, ending on NAME
// Each writes through the same units as the editor and the receipting dialog, with every box
// recorded instead of shown. Prints one line per box other than the rename notice ("box: TITLE:
// TEXT") and exits 0 when every save was written without such a box, 1 otherwise, 2 on bad
// arguments.

#include <QApplication>
#include <QStandardPaths>
#include <QWidget>
#include <cstdio>

#include "data/ConnectionSettings.h"
#include "data/Database.h"
#include "editor/AttorneyAddress.h"
#include "editor/AttorneySave.h"
#include "suite/PayDownReceipt.h"
#include "ui/forms/MessageBox.h"

using namespace zanto;

namespace {

AttorneyAddress address(qint32 regis, qint16 number, const QString& name) {
    AttorneyAddress r;
    r.LAWNAM = name;
    r.LAWST1 = QStringLiteral("1 COURT ST");
    r.LAWACT = QStringLiteral("Y");
    r.AttorneyRegis = regis;
    r.AttorneyAddressNo = number;
    r.UserID = QStringLiteral("CLERK");
    return r;
}

bool isOvertakenRename(const MessageBox::Shown& box) {
    return box.title == QLatin1String("Warning") &&
           box.text.startsWith(QLatin1String("Another user saved this attorney's name"));
}

bool lastBoxIsOvertakenRename(const MessageBox::TestHook& boxes) {
    return !boxes.shown().isEmpty() && isOvertakenRename(boxes.shown().last());
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3)
        return 2;
    ConnectionSettings settings;
    QString error;
    if (!ConnectionSettings::parse(args.at(0), &settings, &error))
        return 2;
    Database::configure(settings);

    MessageBox::TestHook boxes;
    QWidget window;
    const QString command = args.at(1);
    int written = 0;
    int wanted = 0;
    if (command == QLatin1String("add-addresses") && args.size() == 4) {
        wanted = args.at(3).toInt();
        AttorneySave save(&window);
        for (int i = 0; i < wanted; ++i)
            written += save.SaveRecord(address(args.at(2).toInt(), 0,
                                               QStringLiteral("CLERK %1, NUMBER %2")
                                                   .arg(QCoreApplication::applicationPid())
                                                   .arg(i)))
                           .saved;
    } else if (command == QLatin1String("deposits") && args.size() == 3) {
        wanted = args.at(2).toInt();
        for (int i = 0; i < wanted; ++i) {
            qint16 year = 0;
            QString type;
            qint32 sequence = 0;
            written += PayDownReceiptDialog::RecordDeposit(
                &window, year, type, sequence, QStringLiteral("P "), 1, QStringLiteral("CLERK"),
                10.0, QStringLiteral("A FIRM"));
        }
    } else if (command == QLatin1String("rename") && args.size() == 5) {
        wanted = args.at(4).toInt();
        AttorneySave save(&window);
        for (int i = 0; i < wanted; ++i) {
            // The last save is under the name as given.
            const QString name =
                (wanted - 1 - i) % 2 == 0 ? args.at(3) : args.at(3) + QStringLiteral(" II");
            // A save that another clerk's rename overtook is pressed again, as a clerk would.
            AttorneySave::Result result;
            for (int press = 0; press < 20; ++press) {
                result = save.SaveRecord(address(args.at(2).toInt(), 1, name));
                if (result.saved || !result.busy || !lastBoxIsOvertakenRename(boxes))
                    break;
            }
            written += result.saved;
        }
    } else {
        return 2;
    }
    // The notice before a rename is the editor's own, and so is the word that another clerk's
    // rename overtook a save (pressed again above); every other box is a failure.
    int failures = 0;
    for (const MessageBox::Shown& box : boxes.shown()) {
        if (box.title == QLatin1String("Change Attorney Name") || isOvertakenRename(box))
            continue;
        ++failures;
        std::printf("box: %s: %s\n", qPrintable(box.title), qPrintable(box.text));
    }
    std::printf("written %d of %d\n", written, wanted);
    Database::close();
    return written == wanted && failures == 0 ? 0 : 1;
}
