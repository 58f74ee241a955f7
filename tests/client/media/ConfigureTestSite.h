/*
 * Puts its own callback in the message hub in place of the base fixture's, keeps a copy of each
 * call, and passes the call on to the base's log so that the base's status counts still work. A
 * test logs a simulated device in, triggers something, and then reads the list through filtered or
 * full copies. The list has its own mutex, because callbacks may arrive while the test thread is
 * reading.
 */
#pragma once
// The running library against the device simulator, with every callback of
// the configuration family noted: (3, 3) and (3, 5) with the 32 ints of their
// answer area (valid only during the callback), (1, 4) with its text.

#include <algorithm>
#include <cstring>

#include "LoginTestSite.h"
#include "setwerk_records.h"

// Once the callback has returned, data1 is only a number to compare; what it pointed to must be
// read from the copies, which stay empty for other events or a null data1.
struct Raised {
    int32_t category, type, device, channel, value;
    intptr_t data1, data2;
    int32_t extra;
    std::vector<int32_t> answer;  // (3, 3) and (3, 5): the 32 ints behind data1
    QByteArray text;               // (1, 4): data1 as text
};

class ConfigureSite : public LoginTestSite {
protected:
    void SetUp() override
    {
        LoginTestSite::SetUp();
        // Must follow the base's set-up, which registers the base's own callback when it
        // initialises the client.
        CMessageHub::Instance()->SetCallback(&ConfigureSite::Note, this);
    }
    void TearDown() override
    {
        // Put back before the client shuts down, so whatever the shutdown raises goes to the
        // base's log alone.
        CMessageHub::Instance()->SetCallback(&CallerLog::Record, &calls);
        LoginTestSite::TearDown();
    }

    static int Note(int32_t category, int32_t type, int32_t device, int32_t channel, int32_t value,
                    intptr_t data1, intptr_t data2, int32_t extra, void* user)
    {
        auto* self = static_cast<ConfigureSite*>(user);
        CallerLog::Record(category, type, device, channel, value, data1, data2, extra, &self->calls);
        Raised r{category, type, device, channel, value, data1, data2, extra, {}, {}};
        if (category == EVENT_CAT_CONFIG && (type == EVENT_QUALIFIED_RATE || type == EVENT_BIT_RATE) && data1) {
            const auto* ints = reinterpret_cast<const int32_t*>(data1);
            r.answer.assign(ints, ints + SETWERK_BIT_RATES);
        }
        if (category == EVENT_CAT_DEVICE && type == EVENT_DEVICE_STATUS && data1)
            r.text = reinterpret_cast<const char*>(data1);
        // Taken only after the copying is done, so the lock covers just the append.
        std::lock_guard<std::mutex> lock(self->raisedMutex);
        self->raised.push_back(r);
        return 0;
    }

    std::vector<Raised> Of(int32_t category, int32_t type)
    {
        std::lock_guard<std::mutex> lock(raisedMutex);
        std::vector<Raised> out;
        for (const Raised& r : raised)
            if (r.category == category && r.type == type)
                out.push_back(r);
        return out;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(raisedMutex);
        raised.clear();
    }
    std::vector<Raised> All()
    {
        std::lock_guard<std::mutex> lock(raisedMutex);
        return raised;
    }

    int32_t LoggedInDevice(Tessel_DeviceInfo record)
    {
        const int32_t id = Add(record);
        // Waits for exactly one logged-in status, which fits a newly added device. A time-out
        // fails the test but still returns the identifier.
        EXPECT_TRUE(WaitUntil([&] { return Statuses(id, LOGIN_STATE_LOGGED_IN) == 1; }));
        return id;
    }
    int32_t LoggedInDevice()
    {
        StartSite(1);
        // The record says one channel while the simulated device 0 has two.
        return LoggedInDevice(Record(0));
    }


    std::mutex raisedMutex;
    std::vector<Raised> raised;
};
