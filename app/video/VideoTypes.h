#pragma once
// The words the tiles of a video grid, the grid and the windows around it
// share: the kinds of tile buttons and of grid messages to a tile.

#include <QMetaType>

// The button of a tile a signal or slot is about.
enum Btn_Type_EX {
    BTN_STOP = 0,
    BTN_RECORD = 1,     // playback tile: save
    BTN_CAPTURE = 2,
    BTN_AUDIO = 3,
    BTN_OPEN_FILE = 4,  // playback tile
    BTN_PLAY = 5,       // playback tile
    BTN_FAST = 6,       // playback tile
    BTN_SLOW = 7,       // playback tile
    BTN_CONFIG = 8,     // playback tile
};

// What a grid message to a tile carries (an int and a text come with it).
enum WndMessage_type {
    WND_MSG_PLAY_POSITION = 0,  // playback tile: slider position 0-1000
    WND_MSG_PLAY_SPEED = 1,     // playback tile: speed value
    WND_MSG_INFO_TEXT = 3,      // text of the info label
    WND_MSG_STATUS_TEXT = 4,    // status text drawn on the surface
    WND_MSG_ALARM = 5,          // alarm animation on (int > 0) or off
};

Q_DECLARE_METATYPE(Btn_Type_EX)
Q_DECLARE_METATYPE(WndMessage_type)

// Registers both with Qt's meta-type system (for queued connections); safe to call often.
void RegisterVideoTypes();
