#include "SoundPlayer.h"

#include <QFile>
#include <QSound>

namespace {

class MultimediaPlayer : public ISoundPlayer {
public:
    void play(const QString& file) override
    {
        if (!file.isEmpty() && QFile::exists(file))
            QSound::play(file);
    }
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
