#pragma once
// The bridge on the real library in a fresh application directory, with a
// recorder that sees on which thread each of its signals arrives.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaMethod>
#include <QSettings>
#include <QThread>

#include <mutex>
#include <thread>

#include "CClient.h"
#include "FancyMessageBox.h"
#include "InstallSettings.h"
#include "TestSupport.h"

constexpr char kTestAdminPassword[] = "bridge-admin";

class SignalRecorder;

// Notes one signal of the bridge as it is emitted, on the emitting thread.
class SignalTap : public QObject {
    Q_OBJECT
public:
    SignalTap(SignalRecorder* recorder, QByteArray name) : m_recorder(recorder), m_name(std::move(name)) {}

public slots:
    void emitted();

private:
    SignalRecorder* m_recorder;
    QByteArray m_name;
};

// Counts the bridge's signals as they reach the GUI thread through automatic
// connections, by signal name; and, apart, the signals emitted off the GUI
// thread (by the callback itself, not by the bridge's slots that follow).
class SignalRecorder : public QObject {
    Q_OBJECT
public:
    explicit SignalRecorder(QObject* source)
    {
        const QMetaObject* meta = source->metaObject();
        const int slot = metaObject()->indexOfSlot("hit()");
        const int emitted = SignalTap::staticMetaObject.indexOfSlot("emitted()");
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            if (meta->method(i).methodType() == QMetaMethod::Signal) {
                QMetaObject::connect(source, i, this, slot, Qt::AutoConnection);
                auto* tap = new SignalTap(this, meta->method(i).name());
                tap->setParent(this);
                QMetaObject::connect(source, i, tap, emitted, Qt::DirectConnection);
            }
        }
    }
    QList<QByteArray> names;
    int offGuiThread = 0;
    void clear()
    {
        names.clear();
        offGuiThread = 0;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_emittedOffGui.clear();
    }
    QList<QByteArray> emittedOffGui()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_emittedOffGui;
    }
    void noteEmitted(const QByteArray& name)
    {
        if (QThread::currentThread() == qApp->thread())
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_emittedOffGui.append(name);
    }

public slots:
    void hit()
    {
        names.append(sender()->metaObject()->method(senderSignalIndex()).name());
        if (QThread::currentThread() != qApp->thread())
            ++offGuiThread;
    }

private:
    std::mutex m_mutex;
    QList<QByteArray> m_emittedOffGui;
};

inline void SignalTap::emitted()
{
    m_recorder->noteEmitted(m_name);
}

// The argument lists of one bridge signal as a receiver on the GUI thread
// gets them (queued when the library's threads emit), in arrival order.
class GuiSignalLog : public QObject {
public:
    template <typename... Args>
    GuiSignalLog(CClient* client, void (CClient::*signal)(Args...))
    {
        QObject::connect(client, signal, this, [this](Args... args) {
            calls.append(QVariantList{QVariant::fromValue(args)...});
        });
    }
    int count() const { return calls.size(); }
    QList<QVariantList> calls;
};

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteLoopbackOnlyInstallSettings(home.path());
        {
            QSettings ini(InstallSettings::filePath(), QSettings::IniFormat);
            ini.setValue(QStringLiteral("Security/InitialAdminPassword"), QString::fromLatin1(kTestAdminPassword));
        }
        FancyMessageBox::instance();
        client = CClient::instance();
        recorder = new SignalRecorder(client);
    }
    void TearDown() override
    {
        // The bridge (and with it the library) ends first: a library thread
        // may be emitting into the recorder's taps until then.
        recorder->setParent(nullptr);
        CClient::destroyInstance();
        delete recorder;
    }

    // Raises an event through the bridge's callback from a thread that is not
    // the GUI thread, as the library's threads do.
    void Raise(int32_t category, int32_t type, int32_t device, int32_t channel, int32_t value,
               intptr_t data1 = 0, intptr_t data2 = 0, int32_t extra = 0)
    {
        std::thread library([=] {
            CClient::clientEventCallback(category, type, device, channel, value, data1, data2, extra,
                                         client);
        });
        library.join();
    }

    TempHome home;
    CClient* client = nullptr;
    SignalRecorder* recorder = nullptr;
};
