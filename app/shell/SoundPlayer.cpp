#include "SoundPlayer.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSound>

#include <memory>

#include <unistd.h>

namespace {

// QtMultimedia plays its sounds through the PulseAudio server and warns at
// every sound where none runs. Whether one listens is looked up once, by its
// socket; without one every sound goes nowhere, quietly.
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
            qDebug("No sound server listens: the program's sounds are not played");
        return found;
    }();
    return listens;
}

class MultimediaPlayer : public ISoundPlayer {
public:
    void play(const QString& file) override
    {
        if (Playable(file))
            QSound::play(file);
    }
    void loop(int key, const QString& file) override
    {
        stop(key);
        if (!Playable(file))
            return;
        auto sound = std::make_unique<QSound>(file);
        sound->setLoops(QSound::Infinite);
        sound->play();
        m_loops.insert(key, sound.release());
    }
    void stop(int key) override { delete m_loops.take(key); }
    void stopAll() override
    {
        qDeleteAll(m_loops);
        m_loops.clear();
    }

private:
    static bool Playable(const QString& file)
    {
        return !file.isEmpty() && QFile::exists(file) && SoundServerListens();
    }

    QHash<int, QSound*> m_loops;  // owned; deleting a sound stops it
};

ISoundPlayer* g_installed = nullptr;

}  // namespace

ISoundPlayer* soundPlayer()
{
    static MultimediaPlayer multimedia;
    return g_installed ? g_installed : &multimedia;
}

void setSoundPlayer(ISoundPlayer* player)
{
    g_installed = player;
}
