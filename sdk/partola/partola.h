#pragma once
// C interface of the Partola library: the client of the web services that
// IP cameras and recorders speak (device, media and PTZ services over HTTP
// with a WS-UsernameToken password digest, live streams over RTSP on TCP,
// WS-Discovery). Only these calls are visible.
//
// Handles are > 0. Calls that fail answer <= 0 and leave the reason for
// Partola_GetLastError. Callbacks run on the library's own threads.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PARTOLA_API __attribute__((visibility("default")))

// Failure codes.
#define PARTOLA_ERR_ARGUMENT (-10000)     // bad handle or argument
#define PARTOLA_ERR_NOT_FOUND (-10012)    // nobody answers at the address
#define PARTOLA_ERR_PROTOCOL (-10013)     // HTTP error, SOAP fault, malformed or truncated XML
#define PARTOLA_ERR_STREAM (-10014)       // no stream address, or RTSP failed
#define PARTOLA_ERR_UNSUPPORTED (-10015)  // a command the library does not carry
#define PARTOLA_ERR_PASSWORD (-11301)     // the device refused the user or password

// Device kinds of PARTOLA_DEVICEINFO.
#define PARTOLA_KIND_CAMERA 0
#define PARTOLA_KIND_RECORDER 3

typedef struct PARTOLA_DEVICEINFO {
    char Manufacturer[64];
    char Model[64];
    char Firmware[64];
    char Serial[64];
    char Hardware[64];
    int32_t DeviceKind;       // PARTOLA_KIND_*: one video source is a camera, several a recorder
    int32_t VideoSources;
    int32_t Profiles;
    int32_t AlarmInputs;
    int32_t RelayOutputs;
    int32_t ClockOffset;      // device clock minus PC clock, seconds
    char Reserved[112];
} PARTOLA_DEVICEINFO;

// Configuration reads (Partola_GetConfig).
#define PARTOLA_CONFIG_ALARM_INPUTS 0      // int32_t: alarm inputs
#define PARTOLA_CONFIG_CHANNEL_TABLE 11    // PARTOLA_CHANNEL_TABLE
#define PARTOLA_CONFIG_SELECTED_ENTRY 46   // int32_t: index of the analog entry of the table

// The channel table: entry `selected` counts the device's analog (local)
// video sources and entry `selected + 1` its digital (network) ones, each
// split by six stream kinds (main, sub and four reserved; a source is
// counted once, under main). Other entries are zero.
typedef struct PARTOLA_CHANNEL_ENTRY {
    int32_t Kind;             // 0 analog, 1 digital
    int32_t Counts[6];
    char Name[124];
} PARTOLA_CHANNEL_ENTRY;
typedef struct PARTOLA_CHANNEL_TABLE {
    int32_t EntryCount;
    PARTOLA_CHANNEL_ENTRY Entries[64];
    char Reserved[128];
} PARTOLA_CHANNEL_TABLE;

typedef struct PARTOLA_PLAYREQUEST {
    int32_t Channel;          // 0-based video source
    int32_t StreamType;       // 0 main, 1 sub
    int32_t Reserved[32];
} PARTOLA_PLAYREQUEST;

// One delivered block: an H.264 access unit behind its private frame header.
// Kind 1 carries the stream's data rate as Dividend * 10000 / Divisor
// (bytes per second over the last second).
typedef struct PARTOLA_FRAMEINFO {
    int32_t Kind;             // 1 video
    int32_t Dividend;
    int32_t Divisor;
    int32_t KeyFrame;
    int32_t Width;
    int32_t Height;
    int64_t Timestamp;        // milliseconds of the stream
} PARTOLA_FRAMEINFO;

// PTZ commands of Partola_PTZ.
enum {
    PARTOLA_PTZ_UP = 0, PARTOLA_PTZ_DOWN, PARTOLA_PTZ_LEFT, PARTOLA_PTZ_RIGHT,
    PARTOLA_PTZ_UP_LEFT, PARTOLA_PTZ_UP_RIGHT, PARTOLA_PTZ_DOWN_LEFT, PARTOLA_PTZ_DOWN_RIGHT,
    PARTOLA_PTZ_ZOOM_IN = 8, PARTOLA_PTZ_ZOOM_OUT = 9,
    PARTOLA_PTZ_SET_PRESET = 16, PARTOLA_PTZ_REMOVE_PRESET = 17, PARTOLA_PTZ_GOTO_PRESET = 18,
};
typedef struct PARTOLA_PTZ {
    int32_t Command;
    int32_t Param1;           // speed 1-8 for moves, the preset number for presets
    int32_t Param2;
    int32_t Reserved1;
    int32_t Reserved2;
} PARTOLA_PTZ;

// Device commands of Partola_DeviceCommand.
#define PARTOLA_COMMAND_REBOOT 0
#define PARTOLA_COMMAND_SET_TIME 5  // PARTOLA_TIME
typedef struct PARTOLA_TIME {
    int32_t Year, Month, Day, Hour, Minute, Second;  // UTC
    int32_t BiasMinutes;      // local time minus UTC
    int32_t Reserved[8];
} PARTOLA_TIME;

// One found device of Partola_Discover: 720 bytes.
typedef struct PARTOLA_DISCOVERED {
    char Serial[32];
    char Name[96];
    int32_t DeviceKind;       // PARTOLA_KIND_*
    char Endpoint[192];
    char Address[32];
    char Mask[32];
    char Gateway[32];
    char Mac[32];
    char ServiceUrl[128];
    int32_t Port;             // device service port
    int32_t Reserved1;
    int32_t Reserved2;
    char Reserved[128];
} PARTOLA_DISCOVERED;

typedef int(*Partola_EventCallback)(int32_t loginHandle, int32_t word1, int32_t word2, void* user);
typedef void (*Partola_StreamCallback)(int32_t streamHandle, const PARTOLA_FRAMEINFO* info,
                                       const uint8_t* buffer, int32_t length, void* user);

PARTOLA_API int32_t Partola_Init(void);
PARTOLA_API void Partola_Cleanup(void);
PARTOLA_API int32_t Partola_SetEventCallback(Partola_EventCallback callback, void* user);
PARTOLA_API int32_t Partola_SetConnectTime(int32_t waitMs, int32_t tries);
PARTOLA_API int32_t Partola_GetLastError(void);
PARTOLA_API int32_t Partola_Login(const char* address, int32_t port, const char* user,
                                  const char* password, int32_t reserved1, int32_t reserved2,
                                  int32_t reserved3, int32_t* error);
PARTOLA_API int32_t Partola_Logout(int32_t loginHandle);
PARTOLA_API int32_t Partola_GetDeviceInfo(int32_t loginHandle, int32_t channel, PARTOLA_DEVICEINFO* info);
PARTOLA_API int32_t Partola_GetConfig(int32_t loginHandle, int32_t command, int32_t channel,
                                      void* buffer, int32_t size);
PARTOLA_API int32_t Partola_StartRealPlay(int32_t loginHandle, const PARTOLA_PLAYREQUEST* request,
                                          Partola_StreamCallback callback, void* user);
// No stream callback runs after it returns. 1, or 0 for an unknown handle.
PARTOLA_API int32_t Partola_StopRealPlay(int32_t streamHandle);
// Asks for a key frame on the stream of (channel, stream type); 1, or 0.
PARTOLA_API int32_t Partola_Forward(int32_t loginHandle, int32_t channel, int32_t streamType);
PARTOLA_API int32_t Partola_PTZ(int32_t loginHandle, int32_t channel, PARTOLA_PTZ command, int32_t stop);
// Probes for devices during `waitMs`: multicast unless "LanSearch/Multicast"
// is false in install.ini, and every address of "LanSearch/Targets".
PARTOLA_API int32_t Partola_Discover(void* buffer, int32_t capacity, int32_t* found, int32_t waitMs);
PARTOLA_API int32_t Partola_DeviceCommand(int32_t loginHandle, int32_t command, const void* data,
                                          int32_t size);
PARTOLA_API int32_t Partola_On(int32_t loginHandle);
PARTOLA_API int32_t Partola_Off(int32_t loginHandle);

#ifdef __cplusplus
}
#endif
