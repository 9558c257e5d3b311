#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "data/ConnectionSettings.h"
#include "data/DemoData.h"

// Helpers shared by the benchmark programs: timing, a plain text table, and demo courts that are
// written once and reused.
namespace zbench {

// The time of one repetition of fn, in microseconds, after a few warm-up runs: the median of the
// means of five blocks; fn runs at least minReps times and for at least minSeconds in all.
struct Timing {
    double micros = 0;
    qint64 reps = 0;
};
Timing timeRepeated(const std::function<void()>& fn, double minSeconds, int minReps = 20,
                    int warmups = 3);

// The wall time of one run of fn, in microseconds.
double timeOnce(const std::function<void()>& fn);

// The time of one run of fn in a block of runs, in microseconds: fn runs for at least `seconds`,
// and at least once (for sides that take turns block by block).
double timeBlock(const std::function<void()>& fn, double seconds);

double median(std::vector<double> values);

// The median of values with the lowest and the highest, as "1.10 (0.95-1.30)".
QString spreadCell(const std::vector<double>& values);

// A number with thousands separators ("2,000,000").
QString grouped(qint64 n);
QString fixed(double value, int decimals);

// Columns are left-aligned when their header starts with '<', right-aligned otherwise.
class Table {
public:
    explicit Table(const QStringList& headers);
    void addRow(const QStringList& cells);
    void print() const;

private:
    QStringList headers_;
    std::vector<QStringList> rows_;
};

// The program's options: "--name VALUE" ones and "--name" switches, in any order.
class CommandLine {
public:
    CommandLine& value(const char* name, std::function<void(const QString&)> take);
    CommandLine& flag(const char* name, std::function<void()> set);
    // Reads the arguments after the program's name; false on a name not known or a value missing.
    bool read(const QStringList& args) const;

private:
    struct Option {
        QLatin1String name;
        std::function<void(const QString&)> take;
        bool hasValue;
    };
    std::vector<Option> options_;
};

// For a program with windows, before its QApplication: the offscreen platform unless the caller
// names one.
void preferOffscreen();
// After the QApplication: settings and mail slots of the benchmark's own, in `config`, never the
// user's. False when the folder could not be made.
bool isolateSettings(const QTemporaryDir& config);

// Makes the folder of the demo courts; false, with the reason on standard error, when it cannot.
bool makeDir(const QString& dir, const char* program);

// Prints to standard error with the time since the program started, for long steps.
void note(const QString& text);

// Makes sure database `name` exists on the PostgreSQL server that `maintenance` points to, and
// gives the settings that reach it.
bool ensurePgDatabase(const zanto::ConnectionSettings& maintenance, const QString& name,
                      zanto::ConnectionSettings* out, QString* error);

// A demo court of the benchmarks, in the file DATABASE.db or the PostgreSQL database DATABASE.
struct Court {
    const char* label;
    const char* database;  // file name without extension, PostgreSQL database name
    zanto::DemoSizes sizes;
};

// Both courts have the same registry (100,000 attorneys), so the name lookup reads the same
// table at both sizes; cases, appointments and payments grow a hundredfold: 20,000 case rows in
// the 20k court, 2,000,000 in the 2M one.
Court smallCourt();
Court largeCourt();

// The settings of court's SQLite file in dir (DATABASE.db).
bool courtFile(const QString& dir, const Court& court, zanto::ConnectionSettings* out,
               QString* error);

// The court of the registry's statements: the 20k court's sizes.
zanto::DemoSizes registryCourtSizes();

// Points the shared connection at a demo court and writes the court when it holds no rows yet.
// *generatedSeconds is the time the generator took, or -1 when the court was already there.
bool prepareCourt(const zanto::ConnectionSettings& settings, const zanto::DemoSizes& sizes,
                  double* generatedSeconds, QString* error);

// The rows of a fixed statement of the benchmark itself, on the administration session (a
// connection of its own on PostgreSQL); none, with the reason on standard error, on failure.
QList<QVariantList> query(const QString& statement, const QVariantList& params = {});
// A count or a single value read by a fixed statement of the benchmark itself.
qint64 scalar(const QString& statement, const QVariantList& params = {});

}  // namespace zbench
