/*
 * Decides once per process whether a sound server is there: the static local runs the lookup at
 * the first call and keeps its answer. A non-empty PULSE_SERVER counts without a look at any
 * socket.
 */
#include "SoundServer.h"

#include <QFileInfo>
#include <QString>
#include <QtGlobal>

#include <unistd.h>

namespace platform {

bool SoundServerListens()
{
    static const bool listens = [] {
        if (!qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            return true;
        QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            runtime = QStringLiteral("/run/user/%1").arg(::getuid());
        const bool found = QFileInfo::exists(runtime + QStringLiteral("/pulse/native")) ||
                           QFileInfo::exists(QStringLiteral("/run/pulse/native"));
        if (!found)
            qDebug("No sound server listens: sound is not played");
        return found;
    }();
    return listens;
}

}  // namespace platform
