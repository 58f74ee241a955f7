#pragma once
// The program's sound player: plays a sound file once, without waiting. The
// installed player is QtMultimedia's; tests put their own in its place.

#include <QString>

class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;
    // Starts playing `file`; a file that does not exist plays nothing.
    virtual void play(const QString& file) = 0;
};

// The installed player.
ISoundPlayer* soundPlayer();
// Installs `player` (not owned); null puts QtMultimedia's back.
void setSoundPlayer(ISoundPlayer* player);
