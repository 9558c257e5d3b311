#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The host program as a shell user runs it: for the tests that name it with ZANTO_HOST_PROGRAM.
namespace zanto::test {

struct HostRun {
    int status = -1;  // -1: it crashed, or did not end in time
    QString out;
    QString err;
};

// Runs the host program without standard input, without a display unless `offscreen` gives it
// the offscreen one, and without ZANTO_DATABASE unless `env` sets it.
inline HostRun runHost(const QStringList& args, const QProcessEnvironment& env = {},
                       bool offscreen = false, int timeoutMs = 60000) {
    QProcess p;
    QProcessEnvironment e = env.isEmpty() ? QProcessEnvironment::systemEnvironment() : env;
    e.remove(QStringLiteral("ZANTO_DATABASE"));
    if (env.contains(QStringLiteral("ZANTO_DATABASE")))
        e.insert(QStringLiteral("ZANTO_DATABASE"), env.value(QStringLiteral("ZANTO_DATABASE")));
    e.remove(QStringLiteral("DISPLAY"));
    e.remove(QStringLiteral("WAYLAND_DISPLAY"));
    e.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (offscreen)
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(ZANTO_HOST_PROGRAM), args);
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// Standard error without the line on which every command names the database it used
// ("zanto-attorney: the SQLite database ... (given with --database)").
inline QString withoutDatabaseLine(const QString& err) {
    if (!err.startsWith(QLatin1String("zanto-attorney: the ")))
        return err;
    const qsizetype end = err.indexOf(QLatin1Char('\n'));
    return end < 0 ? QString() : err.mid(end + 1);
}

}  // namespace zanto::test
