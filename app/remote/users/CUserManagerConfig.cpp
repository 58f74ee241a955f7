/*
 * Shows the users of a device's block in a table and runs the dialogs that change them. Each read
 * gets its own buffer in m_reads; onReadAnswered matches an answer to it, replaces m_block and
 * refills the table. A dialog works on a copy of m_block and reports its write through
 * onWriteSent, which lets onUpdateUserManagerResult recognise the result. A failure goes to the
 * dialog at once, while a success first triggers another read and is passed on when that block has
 * arrived. Deleting a user has no dialog here and reports by message.
 */
#include "CUserManagerConfig.h"

#include <QDebug>
#include <algorithm>
#include <QGridLayout>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include "CDeviceConfigWidget.h"
#include "CFancyDialog.h"
#include "CUserManagerAddGroup.h"
#include "CUserManagerAddUser.h"
#include "CUserManagerDeleteGroup.h"
#include "CUserManagerModifyPassword.h"
#include "CUserManagerModifyUser.h"
#include "FancyMessageBox.h"
#include "FormFit.h"
#include "QuestionRunner.h"

using namespace UserBlock;

CUserManagerConfig::CUserManagerConfig(QWidget* parent)
    : CFunctionDialog(tr("User Config"), parent, Contents::FrameOnly)
{
    setObjectName(QStringLiteral("CUserManagerConfig"));
    // The block has its full size from the start, so the buttons can count users and groups before
    // the first answer arrives.
    m_block.allocate(kBlockBytes);
    m_scratch.allocate(kUserBytes);

    auto* grid = new QGridLayout(frame());
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setSpacing(6);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(10);
    m_table = new QTableView(frame());
    m_table->setObjectName(QStringLiteral("usersTable"));
    grid->addWidget(m_table, 0, 0);
    auto* buttons = new QGridLayout;
    buttons->setSpacing(6);
    grid->addLayout(buttons, 0, 1);
    // The texts are only marked for translation here and translated in the loop below. The order
    // of the entries is the order of the buttons from top to bottom.
    const struct {
        const char* name;
        const char* text;
        void (CUserManagerConfig::*slot)();
    } kButtons[] = {
        {"btnModUser", QT_TR_NOOP("ModUser"), &CUserManagerConfig::onModifyUser},
        {"btnModGroup", QT_TR_NOOP("ModGroup"), &CUserManagerConfig::onModifyGroup},
        {"btnModPassword", QT_TR_NOOP("ModPassword"), &CUserManagerConfig::onModifyPassword},
        {"btnAddUser", QT_TR_NOOP("AddUser"), &CUserManagerConfig::onAddUser},
        {"btnAddGroup", QT_TR_NOOP("AddGroup"), &CUserManagerConfig::onAddGroup},
        {"btnDeleteUser", QT_TR_NOOP("DeleteUser"), &CUserManagerConfig::onDeleteUser},
        {"btnDeleteGroup", QT_TR_NOOP("DeleteGroup"), &CUserManagerConfig::onDeleteGroup},
        {"btnRefrush", QT_TR_NOOP("Refrush"), &CUserManagerConfig::onRefrush},
        {"btnCancel", QT_TR_NOOP("Cancel"), &CUserManagerConfig::onClose},
    };
    int row = 0;
    for (const auto& b : kButtons) {
        QToolButton* button = formToolButton(frame(), b.name, tr(b.text));
        button->setMinimumSize(81, 31);
        growToFit({button});
        buttons->addWidget(button, row++, 0);
        connect(button, &QToolButton::clicked, this, b.slot);
    }

    m_users = new QStandardItemModel(0, 3, this);
    m_users->setHorizontalHeaderLabels({tr("No."), tr("User Name"), tr("Group")});
    m_table->setModel(m_users);
    m_table->setColumnWidth(0, 40);
    m_table->setColumnWidth(1, 200);
    m_table->setColumnWidth(2, 200);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);

    m_group = new CUserManagerAddGroup(this);
    m_addUser = new CUserManagerAddUser(this);
    m_deleteGroup = new CUserManagerDeleteGroup(this);
    m_password = new CUserManagerModifyPassword(this);
    m_modifyUser = new CUserManagerModifyUser(this);
    for (CUserDialogBase* d : std::initializer_list<CUserDialogBase*>{m_group, m_addUser, m_deleteGroup, m_password,
                                                                      m_modifyUser})
        addDialog(d);
    // Built once and handed to the dialogs by pointer; the two add dialogs keep a copy of their
    // own.
    m_names = makeRightNameLists();

    connect(m_table, &QTableView::clicked, this, &CUserManagerConfig::onClickedRow);
    connect(this, &CUserManagerConfig::updateDeleteGroupResult, m_deleteGroup,
            &CUserManagerDeleteGroup::onUpdateDeleteGroupResult);
    connect(this, &CUserManagerConfig::updateAddUserResult, m_addUser, &CUserManagerAddUser::onUpdateAddUserResult);
    connect(this, &CUserManagerConfig::updateAddGroupResult, m_group, &CUserManagerAddGroup::onUpdateAddGroupResult);
    connect(this, &CUserManagerConfig::updateModifyGroupResult, m_group,
            &CUserManagerAddGroup::onUpdateModifyGroupResult);
    connect(this, &CUserManagerConfig::updateModifyUserResult, m_modifyUser,
            &CUserManagerModifyUser::onUpdateModifyUserResult);
    connect(this, &CUserManagerConfig::updateModifyPasswordResult, m_password,
            &CUserManagerModifyPassword::onUpdateModifyPasswordResult);
    // Answers to reads arrive through this window's signal, so the parent is tried first and the
    // current window second. With neither, no block would ever reach the table.
    auto* window = qobject_cast<CDeviceConfigWidget*>(parent);
    if (!window)
        window = CDeviceConfigWidget::current();
    if (window)
        connect(window, &CDeviceConfigWidget::configReadAnswered, this, &CUserManagerConfig::onReadAnswered);
    hide();
}

CUserManagerConfig::~CUserManagerConfig() = default;

// A dialog has to pass through here: otherwise its write results would be dropped as unknown, and
// mayOpenDialog would not notice that it is open.
void CUserManagerConfig::addDialog(CUserDialogBase* dialog)
{
    dialog->hide();
    connect(dialog, &CUserDialogBase::accountWriteSent, this, &CUserManagerConfig::onWriteSent);
    m_dialogs.push_back(dialog);
}

bool CUserManagerConfig::isUserDialogVisible() const
{
    for (const CUserDialogBase* d : m_dialogs)
        if (d->isVisible())
            return true;
    return false;
}

bool CUserManagerConfig::mayOpenDialog() const
{
    return isVisible() && !isUserDialogVisible();
}

void CUserManagerConfig::showEvent(QShowEvent* event)
{
    // Every showing reads the block again, into a buffer of its own.
    CDeviceConfigWidget* window = CDeviceConfigWidget::current();
    if (window) {
        auto buffer = std::make_unique<SecretBuffer>(kBlockBytes);
        // The address stays valid after the move below, because moving the unique_ptr leaves the
        // buffer where it is. The same address later identifies the answer.
        char* data = buffer->data();
        // Entered before the request goes out, so that an answer arriving during the emit already
        // finds its entry.
        m_reads.push_back({std::move(buffer), kReadOnShow, window->boundDevice(), window->boundChannel(), 0});
        emit getConfig(kReadOnShow, data, kBlockBytes);
        if (!window->lastRequestSent())
            m_reads.pop_back();  // no device bound: nothing was asked
    }
    CFunctionDialog::showEvent(event);
}

// Only logs the event; the block itself is taken in onReadAnswered, where the answer can be
// matched to its buffer.
void CUserManagerConfig::onUpdateConfig(int type, long, int)
{
    if (type == kReadOnShow)
        qDebug() << "updateSystemConfig";
}

void CUserManagerConfig::onUpdateUserManagerInfo(long, int, int, char*, int)
{
    // A re-read's block is taken when its answer arrives (onReadAnswered).
}

void CUserManagerConfig::onReadAnswered(int type, long device, int channel, const char* data, int size, int result)
{
    // Matching by address keeps overlapping reads apart even when type, device and channel are
    // equal. Answers to reads made elsewhere match no entry, and a null address matches none
    // either.
    auto it = std::find_if(m_reads.begin(), m_reads.end(),
                           [data](const Read& r) { return data && r.buffer->data() == data; });
    if (it == m_reads.end())
        return;
    // The entry leaves the list before the checks, so a failed read also gives up its buffer. The
    // local object keeps the buffer alive until the function ends.
    Read read = std::move(*it);
    m_reads.erase(it);
    // A failed or mismatched answer leaves m_block and the table as they were.
    if (result <= 0 || size != kBlockBytes || type != read.type || device != read.device ||
        channel != read.channel)
        return;  // the buffer goes, zeroed
    m_block = std::move(*read.buffer);
    // Only a read on showing sets the device and channel that later reads, writes and dialogs use.
    // Channel -1 lists the user "default"; with any other channel it is hidden.
    if (type == kReadOnShow) {
        m_device = device;
        m_channel = channel;
        m_hideDefaultUser = channel != -1;
    }
    // The table is refilled before the success is passed on, so the new state is listed by the
    // time the dialog closes.
    fillUserTable();
    if (read.confirms)
        passResult(read.confirms, result);
}

void CUserManagerConfig::fillUserTable()
{
    m_users->removeRows(0, m_users->rowCount());
    const RecordView b = m_block.view();
    for (int u = 0; u < userCount(b); ++u) {
        const RecordView entry = user(b, u);
        const QString name = text(entry, kUserName);
        if (m_hideDefaultUser && name == QLatin1String("default"))
            continue;
        const QString groupName = text(entry, kUserGroup);
        // The number counts visible rows and is not the user's position in the block. With
        // "default", "u1" and "u2" in the block and "default" hidden, "u1" is row 1 but entry 1
        // counted from 0, and its table row index is 0.
        auto* number = new QStandardItem(QString::number(m_users->rowCount() + 1));
        // onDeleteUser reads the name back from this role to find the user in the block.
        number->setData(name, Qt::ToolTipRole);
        number->setData(groupName, Qt::StatusTipRole);
        QList<QStandardItem*> row{number, new QStandardItem(name), new QStandardItem(groupName)};
        for (QStandardItem* item : row)
            item->setTextAlignment(Qt::AlignCenter);
        m_users->appendRow(row);
    }
}

void CUserManagerConfig::onClickedRow(const QModelIndex& index)
{
    m_clickedRow = index.row();
}

// `confirms` is the type of the write whose success waits for this read, or 0 when no dialog is
// waiting. Until a read on showing has succeeded there is no device to ask.
void CUserManagerConfig::readAgain(int confirms)
{
    if (m_device <= 0)
        return;
    auto buffer = std::make_unique<SecretBuffer>(kBlockBytes);
    char* data = buffer->data();
    m_reads.push_back({std::move(buffer), kReadAgain, m_device, m_channel, confirms});
    CDeviceConfigWidget::libraryCalls().getDeviceConfig(int32_t(m_device), m_channel, kReadAgain, data,
                                                        kBlockBytes, -1);
}

// There is one entry per write type, so a second write of the same type replaces the first. The
// entry must exist before a result can be accepted.
void CUserManagerConfig::onWriteSent(int type, long device, int channel)
{
    m_writes[type] = {device, channel};
}

void CUserManagerConfig::onUpdateUserManagerResult(long device, int channel, int type, int result)
{
    // Only the result of a write sent from here, for the device it went to.
    auto it = m_writes.find(type);
    if (it == m_writes.end() || it->second.device != device || it->second.channel != channel)
        return;
    // Erasing the entry makes a repeated result for the same write fall out at the test above.
    m_writes.erase(it);
    // The delete record was handed to the library by address, so it is kept until the result is
    // in.
    if (type == kDeleteUser)
        m_scratch.clear();
    if (result <= 0) {
        if (type == kDeleteUser)
            showFancyMessage(tr("Delete User Failed!"));
        else
            passResult(type, result);
        return;
    }
    if (type == kDeleteUser)
        showFancyMessage(tr("Delete User Success!"));
    // After adding a user, kAddUser travels with the read and comes back through passResult once
    // the new block is in place. A deletion passes 0, as its message has already been shown.
    readAgain(type == kDeleteUser ? 0 : type);
}

// A failure is delivered even to a hidden dialog, because reportResult also wipes the record and
// makes OK usable again.
void CUserManagerConfig::passResult(int type, int result)
{
    // A failure goes to its dialog at once; a success only to a dialog still shown.
    auto shown = [result](const QWidget* d) { return result <= 0 || d->isVisible(); };
    switch (type) {
    case kAddUser:
        if (shown(m_addUser))
            emit updateAddUserResult(result);
        break;
    case kAddGroup:
        // Adding and changing share one dialog. The mode test keeps a late success of an add from
        // closing the dialog after it was reopened for a change.
        if (shown(m_group) && (result <= 0 || m_group->mode() == kAddGroup))
            emit updateAddGroupResult(result);
        break;
    case kModifyUser:
        if (shown(m_modifyUser))
            emit updateModifyUserResult(result);
        break;
    case kModifyGroup:
        if (shown(m_group) && (result <= 0 || m_group->mode() == kModifyGroup))
            emit updateModifyGroupResult(result);
        break;
    case kModifyPassword:
        if (shown(m_password))
            emit updateModifyPasswordResult(result);
        break;
    case kDeleteGroup:
        if (shown(m_deleteGroup))
            emit updateDeleteGroupResult(result);
        break;
    default:
        break;
    }
}

void CUserManagerConfig::onAddUser()
{
    // The count includes a hidden "default", so it can be one above the rows shown. With kUsersMax
    // - 2 users one more may be added; with kUsersMax - 1 the dialog is refused.
    if (userCount(m_block.view()) >= kUsersMax - 1) {
        showFancyMessage(tr("The number of users isn't more than 60 !"));
        return;
    }
    if (!mayOpenDialog())
        return;
    m_addUser->setWindowTitle(tr("Add User Dlg"));
    m_addUser->show();
    m_addUser->initUserManagerDialog(m_device, m_channel, kAddUser, m_block.data(), &m_names);
}

void CUserManagerConfig::openDialog(CUserDialogBase* dialog, const char* title, const std::function<int()>& fill)
{
    // The visibility test must come first: `fill` replaces the dialog's block copy and working
    // record, which an open dialog is still using. A fill that returns 0 leaves the dialog hidden.
    if (!mayOpenDialog() || fill() <= 0)
        return;
    dialog->setWindowTitle(tr(title));
    dialog->show();
}

void CUserManagerConfig::onAddGroup()
{
    // The same bound as for users: a block with kGroupsMax - 1 groups or more takes no further one
    // from here.
    if (groupCount(m_block.view()) >= kGroupsMax - 1) {
        showFancyMessage(tr("The number of groups isn't more than 50 !"));
        return;
    }
    openDialog(m_group, QT_TR_NOOP("Add Group Dlg"), [this] {
        return m_group->initUserManagerDialog(m_device, m_channel, kAddGroup, m_block.data(), &m_names);
    });
}

void CUserManagerConfig::onModifyUser()
{
    openDialog(m_modifyUser, QT_TR_NOOP("Modify User Dlg"), [this] {
        return m_modifyUser->initUserManagerDialog(m_device, m_channel, kModifyUser, m_block.data(), &m_names);
    });
}

void CUserManagerConfig::onModifyGroup()
{
    openDialog(m_group, QT_TR_NOOP("Modify Group Dlg"), [this] {
        return m_group->initUserManagerDialog(m_device, m_channel, kModifyGroup, m_block.data(), &m_names);
    });
}

void CUserManagerConfig::onModifyPassword()
{
    openDialog(m_password, QT_TR_NOOP("Modify Password Dlg"), [this] {
        return m_password->initUserManagerDialog(m_device, m_channel, kModifyPassword, m_block.data());
    });
}

void CUserManagerConfig::onDeleteGroup()
{
    openDialog(m_deleteGroup, QT_TR_NOOP("Delete Group Dlg"), [this] {
        return m_deleteGroup->initUserManagerDialog(m_device, m_channel, kDeleteGroup, m_block.data());
    });
}

void CUserManagerConfig::onDeleteUser()
{
    // The upper bound matters as well, since a refill can leave fewer rows than there were at the
    // click.
    if (m_clickedRow < 0 || m_clickedRow >= m_users->rowCount()) {
        showFancyMessage(tr("Please Select One User!"));
        return;
    }
    const QString name = m_users->item(m_clickedRow, 0)->data(Qt::ToolTipRole).toString();
    const RecordView b = m_block.view();
    int found = -1;
    // The search goes by name because hidden entries shift the rows against the block; it stops at
    // the first match.
    for (int u = 0; u < userCount(b) && found < 0; ++u)
        if (text(user(b, u), kUserName) == name)
            found = u;
    if (found < 0)
        return;
    Question q;
    q.parent = this;
    q.title = tr("Delete User");
    q.text = tr("Are you sure to delete this User?");
    q.yes = tr("Yes");
    q.no = tr("No");
    // Answer 0 is the one that deletes; any other sends nothing.
    if (askQuestion(q) == 0) {
        // The device looks at the name alone: the record carries nothing else.
        m_scratch.allocate(kUserBytes);
        const RecordView from = user(b, found).sub(kUserName, kText);
        // The name field is copied as raw bytes, so the device gets exactly what its block held,
        // without a round trip through QString.
        std::copy(from.data(), from.data() + kText, m_scratch.data() + kUserName);
        // Registered before the library call, so a result that comes back during the call is
        // already expected.
        onWriteSent(kDeleteUser, m_device, m_channel);
        CDeviceConfigWidget::libraryCalls().setDeviceConfig(int32_t(m_device), m_channel, kDeleteUser,
                                                            m_scratch.data(), m_scratch.size());
    }
    // Reset after either answer, so the next deletion needs a new click on a row.
    m_clickedRow = -1;
}

void CUserManagerConfig::onRefrush()
{
    // No write waits for this read, hence 0; the answer only refills the table.
    readAgain(0);
}

// Closing cancels no read or write: their entries stay in m_reads and m_writes until answered.
void CUserManagerConfig::onClose()
{
    frame()->hide();
    close();
}
