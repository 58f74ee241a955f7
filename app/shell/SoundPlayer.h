#pragma once
// The program's sound player: plays a sound file once, or over and over
// under a key until that key is stopped, without waiting. The installed
// player is QtMultimedia's; tests put their own in its place.

#include <QString>

class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;
    // Starts playing `file`; a file that does not exist plays nothing.
    virtual void play(const QString& file) = 0;
    // Plays `file` over and over until stop(key) or stopAll(); a loop already
    // under `key` is replaced. A player that cannot loop plays it once.
    virtual void loop(int key, const QString& file) { (void)key, play(file); }
    // Ends the loop under `key`; no loop there is no error.
    virtual void stop(int key) { (void)key; }
    // Ends every loop.
    virtual void stopAll() {}
};

// The installed player.
ISoundPlayer* soundPlayer();
// Installs `player` (not owned); null puts QtMultimedia's back.
void setSoundPlayer(ISoundPlayer* player);
