/*
 * Plays sounds through QSound behind a replaceable player; soundPlayer() falls back to a built-in
 * one when none is installed. Loops are held by key, while one-shot sounds are not kept, so stop()
 * and stopAll() do not reach them.
 */
#include "SoundPlayer.h"

#include "SoundServer.h"

#include <QFile>
#include <QHash>
#include <QSound>

#include <memory>

namespace {

class MultimediaPlayer : public ISoundPlayer {
public:
    void play(const QString& file) override
    {
        if (Playable(file))
            QSound::play(file);
    }
    void loop(int key, const QString& file) override
    {
        // Stopped before the check, so a key whose new file cannot play falls silent instead of
        // keeping its old loop.
        stop(key);
        if (!Playable(file))
            return;
        auto sound = std::make_unique<QSound>(file);
        sound->setLoops(QSound::Infinite);
        sound->play();
        m_loops.insert(key, sound.release());
    }
    // take() gives null for an unknown key, and deleting null does nothing.
    void stop(int key) override { delete m_loops.take(key); }
    void stopAll() override
    {
        qDeleteAll(m_loops);
        m_loops.clear();
    }

private:
    static bool Playable(const QString& file)
    {
        return !file.isEmpty() && QFile::exists(file) && platform::SoundServerListens();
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
