#pragma once
// Helpers for tests of the message engine: waiting for work that other
// threads do, and a thread-safe journal of what the doubles saw.

#include <QElapsedTimer>
#include <QThread>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ModuleMessage.h"
#include "TestSupport.h"
#include "ProcessBase.h"


// One thing a double saw.
struct JournalEntry {
    std::string who;        // module or target name
    std::string what;       // "request", "event", "response", "stop", "delete", ...
    ModuleMessage message;  // the message (client messages widened)
    ModuleMessage request;  // for responses: the remembered request
    QThread* thread = nullptr;  // the thread it ran on
    int value = 0;          // a plain argument (login handle, device id)
};

class Journal {
public:
    void Add(JournalEntry entry)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back(std::move(entry));
    }
    std::vector<JournalEntry> Entries() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }
    std::vector<JournalEntry> Of(const std::string& who, const std::string& what) const
    {
        std::vector<JournalEntry> out;
        for (const JournalEntry& e : Entries())
            if (e.who == who && e.what == what)
                out.push_back(e);
        return out;
    }
    size_t Count(const std::string& who, const std::string& what) const { return Of(who, what).size(); }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<JournalEntry> m_entries;
};

// A message with code, kind and a marker word; the rest zero.
template <typename Message>
Message MakeMessage(int32_t code, int32_t kind, int32_t marker = 0)
{
    Message m;
    m.words[kWordCode] = code;
    m.words[kWordKind] = kind;
    m.words[20] = marker;
    return m;
}

// A module that records what reaches its handlers, with the thread each ran
// on. Requests are answered with the value of their word 20.
template <typename Module>
class Recording : public Module {
public:
    Recording(CProcessBase* parent, Journal* journal, std::string name)
        : Module(parent), m_journal(journal), m_name(std::move(name)) {}
    ~Recording() override
    {
        Note("delete", {});
        Module::Stop();  // no-op when the owner stopped it already
    }

    int HandleRequest(const ModuleMessage& m) override
    {
        Note("request", m);
        return m.words[20];
    }
    int HandleEvent(const ModuleMessage& m) override
    {
        Note("event", m);
        return 0;
    }
    int HandleResponse(const ModuleMessage& response, const ModuleMessage& request) override
    {
        Note("response", response, request);
        return 0;
    }
    bool Stop(unsigned long timeoutMs = ULONG_MAX) override
    {
        Note("stop", {});
        return Module::Stop(timeoutMs);
    }

protected:
    void Note(const char* what, const ModuleMessage& m, const ModuleMessage& request = {}, int value = 0)
    {
        JournalEntry e;
        e.who = m_name;
        e.what = what;
        e.message = m;
        e.request = request;
        e.thread = QThread::currentThread();
        e.value = value;
        m_journal->Add(e);
    }

private:
    Journal* m_journal;
    std::string m_name;
};

// The plain module thread, for tests of the module framework alone.
class PlainModule : public CProcessBase {
public:
    explicit PlainModule(CProcessBase* parent) : CProcessBase(parent, false) {}
};
using ProbeModule = Recording<PlainModule>;
