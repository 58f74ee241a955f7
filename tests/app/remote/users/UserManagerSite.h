#pragma once
// The user manager on the simulated site (UserManagerSite: real library and
// devsim, the calls noted) and with the block answered by the test
// (UserManagerAnswered: reads and writes reach no device).

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <cstring>

#include "CFancyDialog.h"
#include "RemoteSiteTest.h"
#include "setwerk_records.h"
#include "users/CUserManagerConfig.h"

using namespace UserBlock;

class UserManagerSite : public RemoteSiteTest {
protected:
    CUserManagerConfig* OpenManager()
    {
        window->onFunctionSelected(CDeviceConfigWidget::kUserFunction);
        auto* m = qobject_cast<CUserManagerConfig*>(window->functionDialog(CDeviceConfigWidget::kUserFunction));
        EXPECT_NE(nullptr, m);
        return m;
    }
    static QToolButton* Button(CUserManagerConfig* m, const char* name)
    {
        return m->frame()->findChild<QToolButton*>(QLatin1String(name));
    }
    template <class W>
    static W* Child(QWidget* dialog, const char* name)
    {
        return dialog->findChild<W*>(QLatin1String(name));
    }
    static QStringList Names(CUserManagerConfig* m)
    {
        QStringList names;
        for (int r = 0; r < m->usersModel()->rowCount(); ++r)
            names << m->usersModel()->item(r, 1)->text();
        return names;
    }
    // Adds an account on device `index` through the library and waits until the device keeps it.
    void AddAccount(int32_t id, int index, const char* name, const char* group, const char* password)
    {
        _USER_INFO u{};
        std::strncpy(u.name, name, SETWERK_TEXT - 1);
        std::strncpy(u.group, group, SETWERK_TEXT - 1);
        std::strncpy(u.password, password, SETWERK_TEXT - 1);
        ASSERT_EQ(1, Tessel_Client_SetDeviceConfig(id, 0, kAddUser, reinterpret_cast<char*>(&u), sizeof u));
        ASSERT_TRUE(WaitUntil([&] { return KeptBlock(index, SETWERK_CMD_USER_MANAGER, -1).contains(name); }, 10000));
    }
    // Logs device `id` in again as `user`: true once its login state is `expected`.
    bool LoginAs(int32_t id, int index, const char* user, const char* password, int expected)
    {
        Tessel_Client_EditDeviceByID(Identifier(id).toLatin1().constData(), user, password,
                                     sim.device(index).name.c_str(), 0);
        return WaitUntil([&] { return LoginState(id) == expected; }, 15000);
    }
    const Save* LastSave(int type) const
    {
        for (auto it = saves.rbegin(); it != saves.rend(); ++it)
            if (it->type == type)
                return &*it;
        return nullptr;
    }
    static QByteArray Field(const QByteArray& record, int offset)
    {
        const QByteArray f = record.mid(offset, kText);
        return f.left(f.indexOf('\0') < 0 ? kText : f.indexOf('\0'));
    }
};

// The block answered by the test: the reads reach no device.
class UserManagerAnswered : public UserManagerSite {
protected:
    void SetUp() override
    {
        UserManagerSite::SetUp();
        forwardReads = false;
        forwardSaves = false;
    }
    // A block with `users` users named "u1".. (the first `named` taken from
    // `names`) and `groups` groups of two rights.
    static QByteArray MakeBlock(int users, int groups, QStringList names = {})
    {
        QByteArray bytes(kBlockBytes, 0);
        RecordView b(bytes.data(), kBlockBytes);
        b.setI32(kRightCount, 2);
        setText(b, kRights, QStringLiteral("Monitor_01"));
        setText(b, kRights + kText, QStringLiteral("Replay_01"));
        b.setI32(kGroupCount, groups);
        for (int g = 0; g < groups; ++g) {
            RecordView e = group(b, g);
            setText(e, kGroupName, QStringLiteral("g%1").arg(g));
            e.setI32(kGroupRightCount, 2);
            setText(e, kGroupRights, QStringLiteral("Monitor_01"));
            setText(e, kGroupRights + kText, QStringLiteral("Replay_01"));
        }
        b.setI32(kUserCount, users);
        for (int u = 0; u < users; ++u) {
            RecordView e = user(b, u);
            setText(e, kUserName, u < names.size() ? names.at(u) : QStringLiteral("u%1").arg(u + 1));
            setText(e, kUserGroup, QStringLiteral("g0"));
        }
        return bytes;
    }
    // Answers the last read of `type` with `block` (result 1).
    void Answer(int type, const QByteArray& block, long device = -1, int channel = -2)
    {
        for (auto it = reads.rbegin(); it != reads.rend(); ++it)
            if (it->type == type) {
                std::memcpy(it->buffer, block.constData(), size_t(kBlockBytes));
                window->onDeviceConfigUpdate(device == -1 ? it->device : device, channel == -2 ? it->channel : channel,
                                             type, it->buffer, kBlockBytes, 1);
                return;
            }
        ADD_FAILURE() << "no read of type " << type;
    }
};

