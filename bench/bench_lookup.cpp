// Typing into the attorney name lookup on a registry of 100,000 attorneys: the time from a key
// press to the refilled list (the lookup statement, reading the rows shown, filling and sizing
// the drop-down), and with the list painted as well, per keystroke of three-letter prefixes.
//
// The court is an SQLite file, written by the demo generator on the first run and reused
// (/tmp/zanto-bench-lookup.db, or the file named by ZANTO_BENCH_LOOKUP_DB).

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QSet>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "BenchSupport.h"
#include "core/lookup/AttorneyLookupStatements.h"
#include "data/ConnectionSettings.h"
#include "data/Database.h"
#include "data/clsAS400Query.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/LookupList.h"

using namespace zanto;
using zbench::fixed;
using zbench::grouped;

namespace {

const int kPrefixes = 60;

// One key press as the platform delivers it: to the open list when there is one, which hands it
// to the entry, else to the entry.
void press(ComboBox& box, int key, const QString& text) {
    QWidget* target = QApplication::activePopupWidget();
    if (!target)
        target = box.editor();
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &up);
}

void typeChar(ComboBox& box, QChar c) {
    press(box, c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - u'A') : 0, QString(c));
}

// Three-letter prefixes of names spread over the registry: common and rare beginnings alike.
QStringList samplePrefixes(int count) {
    QStringList prefixes;
    QSet<QString> seen;
    clsAS400Query q;
    const qint64 attorneys =
        zbench::scalar(QStringLiteral("Select Count(*) As N From LEXLIB.LAWADR Where LAWNUM = 1"));
    const qint64 step = std::max<qint64>(1, attorneys / (count * 3));
    q.Execute(QStringLiteral("Select LAWNAM From LEXLIB.LAWADR Where LAWNUM = 1 Order By LAWRGS"));
    for (qint64 i = 0; !q.EOF() && prefixes.size() < count; ++i, q.MoveNext()) {
        if (i % step != 0)
            continue;
        const QString prefix = q.FieldValue(QStringLiteral("LAWNAM")).toString().left(3);
        bool letters = prefix.size() == 3;
        for (QChar c : prefix)
            letters = letters && c.isLetter() && c.unicode() < 128;
        if (letters && !seen.contains(prefix)) {
            seen.insert(prefix);
            prefixes << prefix;
        }
    }
    q.CloseQuery();
    return prefixes;
}

struct Sample {
    double respond = 0;  // key press to filled list, microseconds
    double painted = 0;  // the same and the list painted
    int rows = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QString path = qEnvironmentVariable("ZANTO_BENCH_LOOKUP_DB");
    if (path.isEmpty())
        path = QStringLiteral("/tmp/zanto-bench-lookup.db");
    ConnectionSettings settings;
    QString error;
    if (!ConnectionSettings::parse(QStringLiteral("sqlite:") + path, &settings, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    DemoSizes sizes;
    sizes.attorneys = 100000;
    sizes.caseRows = 2000;
    sizes.appointments = 500;
    sizes.payments = 500;
    double generated = -1;
    if (!zbench::prepareCourt(settings, sizes, &generated, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const qint64 attorneys =
        zbench::scalar(QStringLiteral("Select Count(*) As N From LEXLIB.LAWADR Where LAWNUM = 1"));
    const qint64 addresses =
        zbench::scalar(QStringLiteral("Select Count(*) As N From LEXLIB.LAWADR"));

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new ComboBox;
    // The attorney pickers' own record source.
    box->setSetting(QStringLiteral("recordsource"), AttorneyLookupStatements::ByNameSource());
    box->setSetting(
        QStringLiteral("headercaptions"),
        QStringLiteral("Regis.\tAttorney\tActive\tStreet 1\tStreet 2\tCity\tState\tZip"));
    box->setSetting(QStringLiteral("keyitems"), QStringLiteral("LAWRGS|LAWNAM"));
    box->setSetting(QStringLiteral("maxlength"), 35);
    box->setDataField(1);
    box->setDataFieldToDisplay(1);
    layout->addWidget(box);
    window.resize(700, 120);
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    box->SetFocus();
    QApplication::processEvents();

    const QStringList prefixes = samplePrefixes(kPrefixes);
    if (prefixes.isEmpty()) {
        std::fprintf(stderr, "No names to type.\n");
        return 1;
    }
    // One round to warm the engine's caches and the prepared statement.
    for (QChar c : prefixes.first())
        typeChar(*box, c);

    std::vector<Sample> byKey[3];
    for (const QString& prefix : prefixes) {
        box->setText(QString());
        if (QApplication::activePopupWidget())
            press(*box, Qt::Key_Escape, QString());
        for (int k = 0; k < 3; ++k) {
            Sample s;
            QElapsedTimer t;
            t.start();
            typeChar(*box, prefix.at(k));
            s.respond = static_cast<double>(t.nsecsElapsed()) / 1000.0;
            // Painting the list, forced now (the window system would ask for it next).
            if (box->isListVisible())
                box->list()->grab();
            s.painted = static_cast<double>(t.nsecsElapsed()) / 1000.0;
            s.rows = box->ListCount();
            byKey[k].push_back(s);
        }
        QApplication::processEvents();
    }

    zbench::Table table({"<keystroke", "samples", "rows listed (median)", "median ms", "worst ms",
                         "median ms painted", "worst ms painted"});
    std::vector<Sample> all;
    auto addRow = [&](const QString& label, const std::vector<Sample>& samples) {
        std::vector<double> respond, painted, rows;
        for (const Sample& s : samples) {
            respond.push_back(s.respond);
            painted.push_back(s.painted);
            rows.push_back(s.rows);
        }
        table.addRow({label, grouped(static_cast<qint64>(samples.size())),
                      fixed(zbench::median(rows), 0), fixed(zbench::median(respond) / 1000, 2),
                      fixed(*std::max_element(respond.begin(), respond.end()) / 1000, 2),
                      fixed(zbench::median(painted) / 1000, 2),
                      fixed(*std::max_element(painted.begin(), painted.end()) / 1000, 2)});
    };
    const char* const labels[3] = {"1st letter", "2nd letter", "3rd letter"};
    for (int k = 0; k < 3; ++k) {
        addRow(QString::fromLatin1(labels[k]), byKey[k]);
        all.insert(all.end(), byKey[k].begin(), byKey[k].end());
    }
    addRow(QStringLiteral("every keystroke"), all);

    std::printf(
        "Name lookup (ComboBox, Like '&TEXT%%' bound as a prefix), SQLite %s: %s attorneys "
        "(%s addresses); %d three-letter prefixes typed a key at a time; at most %d rows "
        "listed; offscreen.\n",
        qPrintable(path), qPrintable(grouped(attorneys)), qPrintable(grouped(addresses)),
        static_cast<int>(prefixes.size()), LookupControl::LookupRowLimit);
    table.print();
    return 0;
}
