// Halvex: desktop video-surveillance client.
#include <QApplication>

#include "InstallSettings.h"
#include "Startup.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Halvex"));
    ProtectProgram(app);
    // Creates the installation settings on first start.
    InstallSettings::passwordKey();
    return RunProgram(app);
}
