#pragma once
// Message codes of the engine, with the words and companion slots each uses.
//
// Words are ModuleMessage/ClientMessage word numbers (ModuleMessage.h); the
// payload starts at word 4; "14.." is a zero-terminated 8-bit text from word
// 14 on. A code's pointer or window handle never sits in a word: it travels in
// the slot named here (kSlotWindowHandle, kSlotBuffer, kSlotBuffer2), and the
// word that would hold it stays 0. Codes without a "slot" note use no slot.
//
// The range of a code selects the module that serves it (CLogicMdl::TargetForCode):
//   152-199 live preview, 202-249 device login, 252-349 configuration,
//   352-399 talk, 402-499 remote playback, every other code the router.

#include <cstdint>

// First word of the 128-byte answer area that events 18 and 269 carry inline.
constexpr int kAnswerAreaWord = 14;
constexpr int kAnswerAreaBytes = 128;

enum MessageCode : int32_t {
    // --- Events for the API side (target MODULE_CLIENT), dispatched by the pump.
    MC_DEVICE_STATUS = 1,          // 10 device, 11 login handle or 0
    MC_DEVICE_ALARM = 2,           // 4 channel, 5 alarm type, 6 alarm state, 10 device, 11 alarm time
    MC_OPEN_RESULT = 3,            // 4 result, 6 window, 7 channel, 10 round-robin marker, 13 device
    MC_RELEASE_KEYED_ENTRY = 4,    // 4 key of the hub's keyed table
    MC_ALARM_READY = 5,            // 5 alarm type, 10 live window or 0, 11 alarm time, 12 alarm state
    MC_WINDOW_NOTICE = 6,          // 6 window, 10 device
    MC_PLAYBACK_PROGRESS = 7,      // 4 listener type, 5 mode, 10 job key, 11 value, 12 session word
    MC_DEVICE_RECORD_CHANGED = 8,  // 10 device
    MC_RECORD_FILE_CLOSED = 10,    // 4 channel, 5 continues, 6 window, 7 manual (1) or plan (0), 10 device, 11 start, 12 end,
                                   // 14..77 file name, 78..141 record root
    MC_MONITOR_NOTICE_11 = 11,     // handed to the monitor handle, which ignores it
    MC_MONITOR_NOTICE_12 = 12,     // handed to the monitor handle, which ignores it
    MC_VOLUME = 13,                // 4 channel, 5 volume 1..10, 10 device
    MC_DECODE_NOTICE = 14,         // 4 port, 10 value
    MC_CONFIG_READ_DONE = 16,      // 4 channel, 5 type, 6 size, 7 result, 10 device;
                                   // slot kSlotBuffer: the caller's record that was filled
    MC_CONFIG_SAVE_DONE = 17,      // 4 channel, 5 type, 6 result, 10 device
    MC_BIT_RATE_DONE = 18,         // 4 type id, 5 stream index, 6 result, 10 device,
                                   // 14..45 the 128-byte answer area (inline, kAnswerAreaWord)
    MC_ROBIN_OPEN_RESULT = 19,     // 4 result, 6 window, 7 channel, 10 stream type, 13 device
    MC_DEVICE_LOGGED_IN = 20,      // 10 device

    // --- Events for the router itself.
    MC_DEVICE_GONE = 101,          // 10 device; the router turns it into 177 and 354
    MC_P2P_LINK_LOST = 701,        // 10 link-table key: device identifier x 100 for a login link
                                   // (minus the stream handle for a stream link), 11 link + 1
                                   // (the login handle of a login link)

    // --- Live preview (CRealPlayMdl).
    MC_CLOSE_BY_WINDOW = 152,      // request: 4 channel, 5 window, 6 stop manual recording,
                                   // 9 second close word, 10 device, 12 state word, 13 last-close mark;
                                   // slot kSlotWindowHandle: the window's handle (check value)
    MC_CLOSE_ROBIN_WINDOW = 153,   // request: as 152
    MC_CLOSE_BY_CAMERA = 154,      // request: 4 channel, 10 device
    MC_CLOSE_BY_DEVICE = 155,      // request: 4 logout flag, 10 device
    MC_CLOSE_ROBIN_SESSION = 156,  // request: 10 device
    MC_MANUAL_RECORD_START = 159,  // request: 4 channel, 10 device, 142 window, 14.. record folder
    MC_MANUAL_RECORD_STOP = 160,   // request: 4 channel, 10 device, 142 window
    MC_PLAN_RECORD_START = 161,    // request: 4 channel, 5 window, 10 device, 14.. record folder
    MC_PLAN_RECORD_STOP = 162,     // request: 4 channel, 10 device
    MC_PLAN_RECORD_STOP_ALL = 163, // request: no words
    MC_LIVE_RESERVED_164 = 164,    // request: 4 channel, 10 device, 14.. text
    MC_RECORD_STATE = 165,         // event: 4 channel, 5 window, 10 device
    MC_OPEN_VIDEO = 166,           // event: 4 channel, 5 stream type, 6 flag, 10 device,
                                   // 11 snapshot after open, 12 window, 14.. snapshot path;
                                   // slot kSlotWindowHandle: the window's handle
    MC_OPEN_ROBIN_VIDEO = 167,     // event: as 166
    MC_SNAPSHOT = 169,             // request: 4 channel, 5 caller word, 6 state word, 7 window,
                                   // 10 device, 14.. file path
    MC_SOUND_ON = 170,             // event: 4 channel, 10 device
    MC_SOUND_OFF = 171,            // event: 4 channel, 10 device
    MC_PICTURE_COLOUR = 172,       // event: 2 hue, 4 channel, 5 brightness, 6 contrast,
                                   // 10 device, 142 saturation
    MC_VOLUME_SET = 173,           // event: 4 channel, 5 level 0..10, 10 device
    MC_VOLUME_QUERY = 174,         // event: 4 channel, 10 device
    MC_LIVE_RESERVED_175 = 175,    // event: 4 channel, 10 device, 14, 15, 78, 79;
                                   // slot kSlotWindowHandle: a window handle
    MC_DISPLAY_REGION = 176,       // event: 4 channel, 6 enable, 10 device, 14 left, 15 top,
                                   // 78 right, 79 bottom; slot kSlotWindowHandle: the window's handle
    MC_LIVE_DEVICE_GONE = 177,     // event: 10 device
    MC_CHANGED_WINDOW = 179,       // event: 6 mode; mode clear (a device's video moves):
                                   // 4 new window, 5 keep flag, 10 device, 11 spare word;
                                   // mode set (a notice for the caller): 4 device, 5 channel, 10 value
    MC_REMOVE_DEVICE = 180,        // event: 4 channel word, 5 result flag, 10 device
    MC_REMOVE_ALL_DONE = 181,      // event: no words

    // --- Device login (CLoginDeviceMdl).
    MC_LOGIN_DEVICE = 202,         // request: 10 device, 142 parking key of the sender;
                                   // response: 3 result (0 logged in now, 1 already,
                                   // -1 no such device or connection, -2 login failed)
    MC_FORGET_DEVICE_STATE = 203,  // request: 10 device
    MC_ROBIN_LOGIN = 204,          // request: 10 device
    MC_LOGOUT_DEVICE = 205,        // event: 10 device, 11 login handle
    MC_ROBIN_LOGOUT = 206,         // event: 10 device, 11 login handle
    MC_LOGOUT_BY_HANDLE = 207,     // event: 4 device type, 5 family, 10 login handle
    MC_REBOOT_DEVICE = 208,        // event: 10 device

    // --- Configuration (CConfigureMdl). Requests: 4 channel, 5 command or type,
    //     6 value, 10 device, 11 and 12 arguments, 14.. text.
    MC_PTZ_RESERVED_252 = 252,
    MC_PTZ_PRESET_SET = 253,       // 5 command, 6 speed, 11 preset, 14.. name
    MC_PTZ_PRESET_REMOVE = 254,    // 11 preset
    MC_PTZ_PRESET_GOTO = 255,      // 11 preset
    MC_PTZ_RESERVED_256 = 256,
    MC_PTZ_TOUR_ADD_POINT = 257,   // 6 preset, 11 speed
    MC_PTZ_TOUR_REMOVE_POINT = 258,// 6 preset
    MC_PTZ_TOUR_CLEAR = 259,
    MC_PTZ_DIRECTION = 260,        // 5 direction 0-7, 6 speed, 12 stop
    MC_PTZ_LENS = 261,             // 5 lens 8-13, 6 speed, 12 stop
    MC_PTZ_TOUR_RUN = 262,         // 5 28 start / 29 stop, 6 tour
    MC_CONFIG_READ = 263,          // request: 4 channel, 5 type, 6 size, 7 flag, 10 device;
                                   // slot kSlotBuffer: the caller's record to fill
    MC_CONFIG_SAVE = 264,          // request: 4 channel, 5 type, 6 size, 10 device;
                                   // slot kSlotBuffer: a heap copy of the caller's record taken
                                   // at the call (CConfigureHandle::CopyRecordForWrite), freed by
                                   // the configuration module when the request ends
    MC_BIT_RATE_QUERY = 265,       // request: 4 channel, 5 type 48/65, 6 stream index, 10 device;
                                   // slot kSlotBuffer: the caller's encode record
    MC_BIT_RATE_QUERY_BY_FORMAT = 266,  // request: as 265 with type 49/66;
                                   // slot kSlotBuffer: encode record, slot kSlotBuffer2: video format
    MC_DEVICE_LOG = 267,           // request: 4 a, 5 b, 6 page, 10 device, 11 start, 12 end;
                                   // event to the API side: 4 entry count or final status,
                                   // 10 device, 14..75 one Tessel_LogInfo (inline)
    MC_DEVICE_LOG_BUTTON = 268,    // event to the API side: 4, 5, 10 device, 14.. Tessel_LogInfo (inline)
    MC_STREAM_BIT_RATE = 269,      // event to the API side: 4 channel, 5 type 37/64, 6 stream index,
                                   // 10 device, 14..45 the 128-byte answer area (inline)
    MC_SET_DEVICE_TIME = 270,      // event or request: 5 report flag, 10 device
    MC_CONFIG_RESERVED_271 = 271,
    MC_LAN_SEARCH_PREPARE = 272,   // event: 4 flag, 5 second byte, 6 wait (ms)
    MC_LAN_SEARCH_START = 273,     // event: as 272
    MC_FIRMWARE_UPGRADE = 274,     // event: 10 device, 11 window, 14..142 firmware path (at most
                                   // 515 bytes; a longer path is sent empty and fails the upgrade)
    MC_DEVICE_FUNCTIONS = 275,     // request: 10 device
    MC_CONFIG_RESERVED_276 = 276,
    MC_DIGITAL_TOUR_READ = 277,    // request: 10 device, 11 channel; slot kSlotBuffer: 214660-byte buffer
    MC_DIGITAL_TOUR_SAVE = 278,    // request: 10 device, 11 channel; slot kSlotBuffer: 214660-byte buffer
    MC_DECODE_SCREEN_279 = 279,    // request: 10 device
    MC_DECODE_SCREEN_280 = 280,    // request: 10 device; response 5 the block's second int
    MC_CONFIG_RESERVED_281 = 281,
    MC_REOPEN_PARKED = 282,        // request: 4 channel, 10 device, 142 parking key

    // --- Talk (CDevTalkMdl).
    MC_TALK_START = 352,           // request: 4 codec, 10 device
    MC_TALK_STOP = 353,            // request or event: 10 device
    MC_TALK_DEVICE_GONE = 354,     // event: 10 device

    // --- Remote playback (CPlayBackMdl). 4 job key, 5 mode, 6 flag byte, 7 -1,
    //     10 stop flag, 11 value, 12 window.
    MC_PLAYBACK_QUERY = 402,
    MC_PLAYBACK_START = 403,
    MC_PLAYBACK_STOP = 404,
    MC_PLAYBACK_PAUSE = 405,
    MC_PLAYBACK_SEEK = 406,
    MC_PLAYBACK_NOOP = 407,
};
