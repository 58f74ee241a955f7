#pragma once
// A sound player that notes the files it was asked to play.

#include <QStringList>

#include "SoundPlayer.h"

class NotingPlayer : public ISoundPlayer {
public:
    void play(const QString& file) override { played.append(file); }
    QStringList played;
};
