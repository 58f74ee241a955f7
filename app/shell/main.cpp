// Halvex: desktop video-surveillance client.
#include <cstdio>

#include <QApplication>

#include "AppDirs.h"
#include "InstallSettings.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Halvex"));

    // Creates the installation settings on first start.
    InstallSettings::passwordKey();
    std::printf("Halvex %s: application directory %s\n", HALVEX_VERSION,
                qPrintable(ApplicationHomeDir()));
    std::printf("The main window is not built yet; nothing more to show.\n");
    return 0;
}
