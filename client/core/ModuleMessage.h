#pragma once
// The fixed-size messages that the module threads, the router and the API side
// exchange. Messages are copied by value everywhere; no message is shared
// between threads.
//
// A message is a row of 32-bit words. Records carried in the payload keep
// their 32-bit layout, so a pointer or a native window handle never goes into
// a word: it travels in a pointer-sized companion slot (`ptr`), which is copied
// with the message, and the word it would have taken stays 0. MessageCodes.h
// says, next to each code, which slot carries what.

#include <cstdint>
#include <cstring>

// Words of a message header and trailer.
enum MessageWord : int {
    kWordCode = 0,       // message code; its range selects the serving module
    kWordKind = 1,       // MessageKind
    kWordSequence = 2,   // given to a request when it is sent; a response carries its request's
    kWordResult = 3,     // result of a response; otherwise as the code defines
    kWordPayload = 4,    // first payload word
    kWordParkKey = 142,  // a request sent while its sender parks a message: the parking key
    kWordSource = 143,   // ModuleId of the sender (module messages only)
    kWordTarget = 144,   // ModuleId of the receiver (module messages only)
};

constexpr int kClientMessageWords = 143;
constexpr int kModuleMessageWords = 145;

// Companion slots of every message: pointer-sized, copied with the message.
// Each kind of pointer has its own slot; a code uses the slots that
// MessageCodes.h names for it and leaves the others 0.
enum MessageSlot : int {
    kSlotWindowHandle = 0,  // native window handle (WId) the decoder renders into
    kSlotBuffer = 1,        // the caller's record or buffer that the library fills or reads
    kSlotBuffer2 = 2,       // a second caller record (e.g. the video format of 266)
    kSlotSpare = 3,         // not used yet
};
constexpr int kMessageSlots = 4;

enum MessageKind : int32_t {
    MSG_REQUEST = 0,
    MSG_RESPONSE = 1,
    MSG_EVENT = 2,
};

// Addresses of the module threads (words 143 and 144). 5 is assigned to none.
enum ModuleId : int32_t {
    MODULE_LOGIC = 0,      // CLogicMdl, the router
    MODULE_REALPLAY = 1,   // CRealPlayMdl
    MODULE_DEVTALK = 2,    // CDevTalkMdl
    MODULE_PLAYBACK = 3,   // CPlayBackMdl
    MODULE_CONFIGURE = 4,  // CConfigureMdl
    MODULE_CLIENT = 6,     // the API side, reached through the router's upward callback
    MODULE_LOGIN = 7,      // CLoginDeviceMdl
};

// Words and slots shared by both message forms.
template <int Words>
struct MessageWords {
    int32_t words[Words];
    intptr_t ptr[kMessageSlots];

    MessageWords() { Clear(); }
    void Clear()
    {
        std::memset(words, 0, sizeof(words));
        std::memset(ptr, 0, sizeof(ptr));
    }

    int32_t Code() const { return words[kWordCode]; }
    int32_t Kind() const { return words[kWordKind]; }
    int32_t Sequence() const { return words[kWordSequence]; }
    int32_t Result() const { return words[kWordResult]; }

    // A pointer-sized slot as a typed pointer (null when unset).
    template <typename T>
    T* Pointer(MessageSlot slot) const { return reinterpret_cast<T*>(ptr[slot]); }
    void SetPointer(MessageSlot slot, const void* p) { ptr[slot] = reinterpret_cast<intptr_t>(p); }
};

// The form that the API side posts and that the hub keeps: words 0-142.
struct ClientMessage : MessageWords<kClientMessageWords> {};

// The form that travels between module threads: words 0-142 plus source and target.
struct ModuleMessage : MessageWords<kModuleMessageWords> {
    int32_t Source() const { return words[kWordSource]; }
    int32_t Target() const { return words[kWordTarget]; }

    // Widens a client message: words 0-142 and the slots; source and target 0.
    static ModuleMessage FromClient(const ClientMessage& client)
    {
        ModuleMessage m;
        std::memcpy(m.words, client.words, sizeof(client.words));
        std::memcpy(m.ptr, client.ptr, sizeof(client.ptr));
        return m;
    }
    // Narrows to the client form: words 0-142 and the slots.
    ClientMessage ToClient() const
    {
        ClientMessage c;
        std::memcpy(c.words, words, sizeof(c.words));
        std::memcpy(c.ptr, ptr, sizeof(c.ptr));
        return c;
    }
};

static_assert(sizeof(ClientMessage::words) == 572, "client message words");
static_assert(sizeof(ModuleMessage::words) == 580, "module message words");
