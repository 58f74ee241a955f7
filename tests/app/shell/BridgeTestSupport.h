#pragma once
// The bridge on the real library in a fresh application directory, with a
// recorder that sees on which thread each of its signals arrives.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaMethod>
#include <QSettings>
#include <QThread>

#include <thread>

#include "CClient.h"
#include "FancyMessageBox.h"
#include "InstallSettings.h"
#include "TestSupport.h"

constexpr char kTestAdminPassword[] = "bridge-admin";

// Counts the bridge's signals as they reach the GUI thread through automatic
// connections, by signal name.
class SignalRecorder : public QObject {
    Q_OBJECT
public:
    explicit SignalRecorder(QObject* source)
    {
        const QMetaObject* meta = source->metaObject();
        const int slot = metaObject()->indexOfSlot("hit()");
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
            if (meta->method(i).methodType() == QMetaMethod::Signal)
                QMetaObject::connect(source, i, this, slot, Qt::AutoConnection);
    }
    QList<QByteArray> names;
    int offGuiThread = 0;
    void clear() { names.clear(); offGuiThread = 0; }

public slots:
    void hit()
    {
        names.append(sender()->metaObject()->method(senderSignalIndex()).name());
        if (QThread::currentThread() != qApp->thread())
            ++offGuiThread;
    }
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
        delete recorder;
        CClient::destroyInstance();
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
