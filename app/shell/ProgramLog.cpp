/*
 * Sends Qt's messages to an appended log file and copies the graver ones to stderr.
 * InstallProgramLog opens the file before it installs Route, so a failed open leaves the routing
 * alone; RemoveProgramLog takes Route out before it closes the file. Route can run on several
 * threads, so g_logFile is used under g_logMutex.
 */
#include "ProgramLog.h"

#include <QDateTime>
#include <QFile>

#include <cstdio>
#include <mutex>

namespace {

std::mutex g_logMutex;
QFile* g_logFile = nullptr;   // under g_logMutex
QtMessageHandler g_previous = nullptr;

const char* Level(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "error";
    case QtFatalMsg: return "fatal";
    }
    return "";
}

// Runs on whatever thread logs (the library's threads too).
void Route(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    const QByteArray text = message.toLocal8Bit();
    const bool terminal = type != QtDebugMsg && type != QtInfoMsg;
    {
        std::lock_guard<std::mutex> lock(g_logMutex);
        if (g_logFile) {
            const QByteArray line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz ")).toLatin1() +
                                    Level(type) + ": " + text + '\n';
            g_logFile->write(line);
            // Hands each line to the system at once, so it isn't lost in QFile's buffer if the
            // process crashes.
            g_logFile->flush();
        }
    }
    if (terminal) {
        std::fprintf(stderr, "%s\n", text.constData());
        std::fflush(stderr);
    }
}

}  // namespace

bool InstallProgramLog(const QString& path)
{
    if (QFile::exists(path) && QFile(path).size() > kProgramLogKeepBytes) {
        // QFile::rename doesn't overwrite, so the older backup has to go first.
        QFile::remove(path + QStringLiteral(".1"));
        QFile::rename(path, path + QStringLiteral(".1"));
    }
    auto* file = new QFile(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        delete file;
        return false;
    }
    file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        std::lock_guard<std::mutex> lock(g_logMutex);
        delete g_logFile;
        g_logFile = file;
    }
    const QtMessageHandler previous = qInstallMessageHandler(&Route);
    // On a repeated install the handler returned is Route itself; storing it would make
    // RemoveProgramLog install Route again.
    if (previous != &Route)
        g_previous = previous;
    return true;
}

void RemoveProgramLog()
{
    qInstallMessageHandler(g_previous);
    g_previous = nullptr;
    std::lock_guard<std::mutex> lock(g_logMutex);
    delete g_logFile;
    g_logFile = nullptr;
}
