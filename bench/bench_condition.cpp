// The SQL tab's condition check on generated texts of growing length: the time of one check and
// the most memory it took, for each shape of text that once cost more than its length (runs of
// operator characters, long In lists, long literals and names, deep brackets, long Likes). Up to
// the longest condition the check takes time and memory in proportion to the text; a longer one
// is refused before it is read.

#include <QCoreApplication>
#include <cstdio>
#include <functional>
#include <vector>

#include "../tests/support/PeakMemory.h"
#include "BenchSupport.h"
#include "core/condition/SqlCondition.h"

using zanto::SqlCondition;
using zbench::fixed;
using zbench::grouped;

namespace {

struct Shape {
    const char* name;
    // A text of about `length` characters.
    std::function<QString(int length)> make;
};

// `piece` as often as it fits into `length` characters, behind `front`.
QString filled(const QString& front, const QString& piece, int length, const QString& back = {}) {
    const int times = std::max(1, int((length - front.size() - back.size()) / piece.size()));
    return front + piece.repeated(times) + back;
}

const Shape kShapes[] = {
    {"In list of numbers",
     [](int n) { return filled(QStringLiteral("LAWRGS In (1"), QStringLiteral(",1"), n, ")"); }},
    {"run of + and -",
     [](int n) { return filled(QStringLiteral("LAWRGS = 1 "), QStringLiteral("+-"), n, " 1"); }},
    {"run of ~ (one token)",
     [](int n) { return filled(QStringLiteral("LAWRGS "), QStringLiteral("~"), n, " 1"); }},
    {"one long literal",
     [](int n) { return filled(QStringLiteral("LAWNAM = '"), QStringLiteral("A"), n, "'"); }},
    {"one long name",
     [](int n) { return filled(QStringLiteral("LAWRGS = "), QStringLiteral("W"), n); }},
    {"Likes of literals",
     [](int n) {
         return filled(QStringLiteral("LAWRGS = 1"),
                       QStringLiteral(" Or LAWNAM Like '%A%B%C%D%E%F%G%H%'"), n);
     }},
    {"brackets, 60 deep, repeated",
     [](int n) {
         const QString deep = QString(60, QLatin1Char('(')) + QStringLiteral("LAWRGS = 1") +
                              QString(60, QLatin1Char(')'));
         return filled(deep, QStringLiteral(" Or ") + deep, n);
     }},
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    double seconds = 0.5;
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--seconds")
            seconds = QByteArray(argv[++i]).toDouble();

    const std::vector<int> lengths = {1024,    4096,    16384, SqlCondition::kLongestCondition,
                                      1 << 20, 16 << 20};
    zbench::Table table(
        {"<shape", "characters", "valid", "us per check", "ns per character", "peak KiB"});
    for (const Shape& shape : kShapes) {
        for (int length : lengths) {
            const QString text = shape.make(length);
            bool valid = false;
            long peak = -1;
            {
                const zanto::test::PeakMemory memory;
                valid = SqlCondition(text).isValid();
                if (memory.isUsable())
                    peak = memory.growthKiB();
            }
            const zbench::Timing t =
                zbench::timeRepeated([&text] { SqlCondition check(text); }, seconds, 5, 1);
            table.addRow({QString::fromLatin1(shape.name), grouped(text.size()),
                          valid ? QStringLiteral("yes") : QStringLiteral("no"), fixed(t.micros, 1),
                          fixed(t.micros * 1000.0 / text.size(), 2),
                          peak < 0 ? QStringLiteral("-") : grouped(peak)});
        }
    }
    std::printf(
        "The condition check (SqlCondition), at most %s characters; memory is the rise "
        "of the process's peak while one check ran.\n\n",
        qPrintable(grouped(SqlCondition::kLongestCondition)));
    table.print();
    return 0;
}
