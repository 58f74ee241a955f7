#pragma once
// The steps of the program's start and end, in the order main takes them:
// protection (crash report, key filter), plug-in path, translations, style
// sheet, the client bridge, the operator's login, the main window, the event
// loop, and what its exit code asks for (restart or power-off).

#include <QString>
#include <QStringList>
#include <QTranslator>

#include <memory>
#include <vector>

class CMainFrame;
class QApplication;


// The power-off command: a fixed program with fixed arguments, no shell.
constexpr char kShutdownProgram[] = "/usr/bin/systemctl";
QStringList ShutdownArguments();

// The log file (ProgramLog.h), the crash report in the application directory
// and the key filter on the application. `app` must outlive the filter.
void ProtectProgram(QApplication& app);

// Program directory + "/plugins" joins the library paths.
void AddPluginPath();
// The program's and Qt's catalogues for g_language, installed in that order;
// missing ones are skipped. The translators live as long as the list.
std::vector<std::unique_ptr<QTranslator>> LoadTranslators();
// The skin's "style.ss" as the application's style sheet (empty when missing).
void ApplyStyleSheet(QApplication& app);

// Logs the operator in: automatically, without showing the dialog, when
// "Login/Save" is set and "Login/AutoLogin" or a valid restart token asks for
// it; a failed automatic login falls back to the dialog. False when nobody
// logged in (the operator cancelled).
bool LogInOperator();

// The running instance's pid file "Halvex.pid" in the application directory
// (mode 0600): written at start; an instance that starts its successor (774,
// 775) leaves it for the successor to overwrite, any other end removes it when
// it still names this process. A shell that started the program waits while
// the file names a live process other than the one that ended.
constexpr char kInstancePidFile[] = "Halvex.pid";
QString InstancePidFilePath();
void WriteInstancePidFile();
void RemoveInstancePidFile();

// After the event loop: the record-state reader and the other workers of
// `frame` are stopped, the client bridge is destroyed (the library ends and
// writes its files), the main window is deleted; then, with the library gone,
// 774 and 775 start the program anew and any other code powers the computer
// off when the operator's "Local/shutdown" is set. Returns `exitCode`.
int FinishProgram(int exitCode, CMainFrame* frame);

// Steps from the plug-in path to the end; main's exit code. `app` is built.
int RunProgram(QApplication& app);
