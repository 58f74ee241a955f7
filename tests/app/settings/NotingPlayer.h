#pragma once
// A sound player that notes the files it was asked to play once and the
// loops it still plays.

#include <QMap>
#include <QStringList>

#include "SoundPlayer.h"

class NotingPlayer : public ISoundPlayer {
public:
    void play(const QString& file) override { played.append(file); }
    void loop(int key, const QString& file) override { looping.insert(key, file); }
    void stop(int key) override { looping.remove(key); }
    QStringList played;
    QMap<int, QString> looping;  // the loops not stopped yet
};
