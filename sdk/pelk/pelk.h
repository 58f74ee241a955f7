#pragma once
// C interface of the PelkSDK library: links to devices of family 5 over the
// device protocol (docs/device-protocol.md, "Family 5"). A link is one TCP
// connection to a device: a control link made by PelkSDK_Connect, or a media
// link that carries one live stream. Link numbers start at 0.
//
// Every callback runs on the library's own callback thread, never inside
// the call that caused it. PelkSDK_Disconnect returns only when no callback
// of that link runs any more.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PELK_CALL
#define PELK_API __attribute__((visibility("default")))

// Results.
#define PELK_NO_LINK (-1)        // PelkSDK_Connect, PelkSDK_ConnectStream
#define PELK_DEFAULT_FLAGS (-1)  // PelkSDK_Init

// Connect modes.
#define PELK_MODE_CONTROL 1      // a control link: login and link events only
// PelkSDK_Connect targets.
#define PELK_TARGET_ADDRESS 0    // the target is a dotted IPv4 address
#define PELK_TARGET_CLOUD 1      // the target is the device's cloud serial

// Event types of PelkEventCallback.
#define PELK_EVENT_CONNECTED 1      // the link is up (word 1: 1 media link, 0 control link)
#define PELK_EVENT_LINK_LOST 6      // the device closed the link or the network failed
#define PELK_EVENT_GOING_DOWN 7     // the device says it is about to go (reboot, upgrade)
#define PELK_EVENT_LINK_TIMEOUT 8   // nothing came for 10 s: the library closed the link
#define PELK_EVENT_STREAM_DATA 9    // the first block of a media link's stream arrived

// Kinds of a stream block.
#define PELK_FRAME_KEY 0     // H.264 key frame (with its parameter sets)
#define PELK_FRAME_VIDEO 1   // other H.264 frame
#define PELK_FRAME_LAST 2    // H.264 frame no other frame refers to (the last before a key frame)
#define PELK_FRAME_AUDIO 3   // G.711 A-law audio, 8000 Hz mono
// Other kinds are device data passed on as they come (7: the stream's description text).

// One block of a stream: bare data, no frame header.
typedef struct PELK_FRAME {
    int32_t kind;
    const char* buf;
    int32_t len;
} PELK_FRAME;

// One device found by the LAN search (172 bytes). Texts are zero-terminated.
typedef struct PELK_SEARCH_RECORD {
    char Serial[64];        // cloud serial
    char Name[48];
    char Address[16];       // dotted IPv4
    char Mac[18];           // "02:48:56:00:00:01"; empty when the device has none
    uint8_t Reserved[2];
    int32_t Port;           // TCP port of the links
    int32_t HttpPort;
    int32_t Channels;
    int32_t DeviceType;
    uint32_t Mask;          // network byte order
    uint32_t Gateway;       // network byte order
} PELK_SEARCH_RECORD;

// (link, event type, word 1, word 2, the link's user value)
typedef void(PELK_CALL* PelkEventCallback)(int32_t link, int32_t type, int32_t word1, int32_t word2,
                                           void* user);
// (link, the block, the link's user value); the block is valid during the call.
typedef void(PELK_CALL* PelkDataCallback)(int32_t link, const PELK_FRAME* frame, void* user);
// Audio a device sends back during a talk (link, data, length, user). No
// device of this library talks back yet; the callback is kept for them.
typedef void(PELK_CALL* PelkTalkCallback)(int32_t link, const char* data, int32_t length, void* user);
// One record of a LAN search; null ends the search.
typedef void(PELK_CALL* PelkSearchCallback)(const PELK_SEARCH_RECORD* record);

// Non-zero on success (also when initialised already).
PELK_API int32_t PELK_CALL PelkSDK_Init(int32_t flags);
// Closes every link, ends the threads.
PELK_API void PELK_CALL PelkSDK_Cleanup(void);

PELK_API void PELK_CALL PelkSDK_SetEventCallback(PelkEventCallback callback);
PELK_API void PELK_CALL PelkSDK_SetDataCallback(PelkDataCallback callback);
PELK_API void PELK_CALL PelkSDK_SetTalkCallback(PelkTalkCallback callback);
PELK_API void PELK_CALL PelkSDK_SetSearchCallback(PelkSearchCallback callback);

// Connects and logs in: the link number, or PELK_NO_LINK. By cloud serial
// the device is looked up first in the serial entries of "install.ini"
// ("P2PSerials/<serial>" = "a.b.c.d" or "a.b.c.d:port"), then by a LAN search.
PELK_API int32_t PELK_CALL PelkSDK_Connect(const char* target, int32_t port, int32_t mode,
                                           const char* user, const char* password,
                                           int32_t targetKind, void* linkUser);
// A media link with the live stream of `channel` (`streamType` 0 main, 1 sub):
// the link number, or PELK_NO_LINK. Its blocks go to the data callback.
PELK_API int32_t PELK_CALL PelkSDK_ConnectStream(const char* address, int32_t port, const char* user,
                                                 const char* password, int32_t channel,
                                                 int32_t streamType, void* linkUser);
// 1, or 0 for an unknown link.
PELK_API int32_t PELK_CALL PelkSDK_Disconnect(int32_t link);

// Starts a LAN search of family-5 devices: 1 started, 0 not initialised.
// The records come to the search callback, then null; searches end in the
// order they were started.
PELK_API int32_t PELK_CALL PelkSDK_StartSearch(int32_t flags);

// The recorded files of a device between two times (seconds since 1970).
// The devices of this library keep no recordings: always 0 files.
PELK_API int32_t PELK_CALL PelkSDK_GetRemoteRecFileList(int32_t link, int32_t channel, uint32_t start,
                                                        uint32_t end, void* records, int32_t capacity);

#ifdef __cplusplus
}
#endif
