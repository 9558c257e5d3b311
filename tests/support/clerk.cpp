// A clerk of the court in a process of its own, for the tests of many clerks at the same moment:
//   clerk DATABASE add-addresses REGIS COUNT   adds COUNT new addresses to attorney REGIS
//   clerk DATABASE deposits COUNT              makes COUNT deposits, each opening a new account
//   clerk DATABASE rename REGIS NAME COUNT     saves address 1 of REGIS COUNT times, under NAME
//                                              and "NAME II" in turn, ending on NAME
//   clerk DATABASE registry FIRST COUNT READ REMOVE
//                                              for i from 0 to COUNT-1: registers attorney
//                                              FIRST+i ("REGISTRY, ATTORNEY n", clsAttorney's
//                                              Import), gives it a second address "n SECOND ST",
//                                              reads both addresses back, asks whether a default
//                                              entry names address READ+i, 1 (one must) and
//                                              deletes the one naming REMOVE+i, 1 (one must)
//   clerk DATABASE rename-then-add REGIS NAME OTHER
//                                              saves address 1 of REGIS once under NAME, then
//                                              adds one new address to OTHER; prints "rename:"
//                                              and "add:", each "saved" or "not saved"
// Each writes through the same units as the editor, the receipting dialog and the public
// classes, with every box recorded instead of shown. Prints one line per box other than the
// rename notice ("box: TITLE: TEXT"), per error of a public class ("error: NUMBER: TEXT") and
// per answer that was not the one expected ("wrong: ..."), and exits 0 when every step was done
// without such a line, 1 otherwise, 2 on bad arguments.

#include <QApplication>
#include <QStandardPaths>
#include <QWidget>
#include <cstdio>

#include "api/clsAttorney.h"
#include "api/clsDefaultProsecutors.h"
#include "core/editor/AddressLoadStatements.h"
#include "core/editor/AttorneyAddress.h"
#include "data/ConnectionSettings.h"
#include "data/Database.h"
#include "data/clsAS400Query.h"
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

// The name the registry command gives attorney REGIS.
QString registryName(qint32 regis) {
    return QStringLiteral("REGISTRY, ATTORNEY %1").arg(regis);
}

// Every address of an attorney as "LAWNUM|LAWNAM|LAWST1", by number; "<error>" when the read
// failed.
QStringList addressesOf(qint32 regis) {
    clsAS400Query adoLAWADR;
    bool failed = false;
    QObject::connect(&adoLAWADR, &clsAS400Query::Error,
                     [&failed](qint32&, QString&) { failed = true; });
    QStringList rows;
    for (adoLAWADR.Execute(AddressLoadStatements::AttorneyAddresses(), {regis}); !adoLAWADR.EOF();
         adoLAWADR.MoveNext())
        rows << QStringLiteral("%1|%2|%3")
                    .arg(adoLAWADR.FieldValue(QStringLiteral("LAWNUM")).toString(),
                         adoLAWADR.FieldValue(QStringLiteral("LAWNAM")).toString(),
                         adoLAWADR.FieldValue(QStringLiteral("LAWST1")).toString());
    if (failed)
        return {QStringLiteral("<error>")};
    rows.sort();
    return rows;
}

// Prints an answer that was not the one expected; false then.
bool expect(bool right, const QString& what) {
    if (!right)
        std::printf("wrong: %s\n", qPrintable(what));
    return right;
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
    } else if (command == QLatin1String("registry") && args.size() == 6) {
        const qint32 first = args.at(2).toInt();
        wanted = args.at(3).toInt();
        const qint32 read = args.at(4).toInt();
        const qint32 remove = args.at(5).toInt();
        clsAttorney attorney;
        clsDefaultProsecutors prosecutors;
        // A public class's error is told on standard error, and the step counts as not done.
        int errors = 0;
        auto countError = [&errors](qint32& number, QString& text) {
            ++errors;
            std::printf("error: %d: %s\n", number, qPrintable(text));
        };
        QObject::connect(&attorney, &clsAttorney::Error, countError);
        QObject::connect(&prosecutors, &clsDefaultProsecutors::Error, countError);
        AttorneySave save(&window);
        for (int i = 0; i < wanted; ++i) {
            const qint32 regis = first + i;
            const int errorsBefore = errors;
            bool right =
                expect(attorney.Import(QStringLiteral("CLERK"), regis, registryName(regis)),
                       QStringLiteral("import %1 said false").arg(regis));
            AttorneyAddress second = address(regis, 0, registryName(regis));
            second.LAWST1 = QStringLiteral("%1 SECOND ST").arg(regis);
            const AttorneySave::Result saved = save.SaveRecord(second);
            right = expect(saved.saved && saved.AttorneyAddressNo == 2,
                           QStringLiteral("the second address of %1 was saved as number %2")
                               .arg(regis)
                               .arg(saved.AttorneyAddressNo)) &&
                    right;
            const QStringList expected{
                QStringLiteral("1|%1|").arg(registryName(regis)),
                QStringLiteral("2|%1|%2").arg(registryName(regis), second.LAWST1)};
            const QStringList found = addressesOf(regis);
            right = expect(found == expected, QStringLiteral("the addresses of %1 read back as %2")
                                                  .arg(regis)
                                                  .arg(found.join(QLatin1String("; ")))) &&
                    right;
            right = expect(prosecutors.Exists(read + i, 1),
                           QStringLiteral("no default entry of %1, 1").arg(read + i)) &&
                    right;
            right = expect(prosecutors.Delete(remove + i, 1),
                           QStringLiteral("no default entry of %1, 1 deleted").arg(remove + i)) &&
                    right;
            written += right && errors == errorsBefore;
        }
    } else if (command == QLatin1String("rename-then-add") && args.size() == 5) {
        wanted = 2;
        AttorneySave save(&window);
        const bool renamed = save.SaveRecord(address(args.at(2).toInt(), 1, args.at(3))).saved;
        std::printf("rename: %s\n", renamed ? "saved" : "not saved");
        std::fflush(stdout);
        const bool added =
            save.SaveRecord(address(args.at(4).toInt(), 0, QStringLiteral("ADDED AFTER A RENAME")))
                .saved;
        std::printf("add: %s\n", added ? "saved" : "not saved");
        written = renamed + added;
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
