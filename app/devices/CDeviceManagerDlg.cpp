/*
 * Passes button clicks to CClient as row numbers of the two models the tables show, with -1 for
 * the whole list. Answers come back in two ways: a returned result picks a message at once, while
 * the end of a removal arrives through the signal tied to setBtnEnabled(), and the add and remove
 * buttons stay off until then. A timer as long as the search brings the search button back. The
 * form has to be built before fitToDesktop() measures it and before models and signals are
 * attached.
 */
#include "CDeviceManagerDlg.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "CAddDeviceDlg.h"
#include "CChannelStatusDlg.h"
#include "CClient.h"
#include "CModifyDeviceIP.h"
#include "CRecordStateReader.h"
#include "FancyMessageBox.h"
#include "FitColumns.h"
#include "FixedTextField.h"

namespace {

// Starting widths by column. They add up to 430 of the table's 487 pixels, and the stretched last
// column takes what is left. The first one also serves as the smallest width a header section may
// have.
const int kColumnWidths[] = {30, 90, 125, 125, 60};
const int kRowHeight = 22;
const int kIdentifierColumn = 2;
const int kNameColumn = 1;

// Full-size measures of the two group boxes and their tables.
const int kBoxWidth = 505;
// The box width less the side margins of BoxGrid(): 505 - 9 - 9 = 487.
const int kTableWidth = 487;
const int kBoxHeight = 559;
// What the box leaves for the table after the top and bottom margins, the spacing and the button
// row: 559 - 20 - 9 - 6 - 30 = 494. A change of any of these measures has to be carried over here.
const int kTableHeight = 494;

const char kFormStyle[] =
    "QGroupBox{border:none;}"
    "QHeaderView::section{background-color:rgb(240,240,240);padding-left:4px;padding-top:4px;"
    "padding-bottom:4px;border:none;border-right:1px solid gray;border-bottom:1px solid gray;}";

QPushButton* AddButton(QWidget* parent, const char* objectName, QSize minimum)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setMinimumSize(minimum);
    return button;
}

QPushButton* AddMiddleButton(QWidget* parent, const char* objectName)
{
    QPushButton* button = AddButton(parent, objectName, QSize(70, 50));
    button->setMaximumWidth(100);
    // A style sheet's min-height replaces the widget's own minimum: the
    // button's own rule keeps its 50 pixels under the program's style sheet.
    button->setStyleSheet(QStringLiteral("QPushButton{min-height:50px;}"));
    return button;
}

QSpacerItem* HorizontalSpacer()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

QSpacerItem* VerticalSpacer()
{
    return new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

QGridLayout* BoxGrid(QGroupBox* box, const char* objectName)
{
    auto* grid = new QGridLayout(box);
    grid->setObjectName(QLatin1String(objectName));
    // These margins are part of kTableWidth and kTableHeight; the larger top one leaves room for
    // the group box title.
    grid->setContentsMargins(9, 20, 9, 9);
    grid->setSpacing(6);
    return grid;
}

// The view does not take ownership of the model, which stays with the bridge. Since whole single
// rows are selected, the row of the current index names the device whichever cell was clicked.
void SetUpTable(QTableView* table, QStandardItemModel* model)
{
    table->setModel(model);
    table->setContextMenuPolicy(Qt::NoContextMenu);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setMinimumSectionSize(kRowHeight);
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    QHeaderView* header = table->horizontalHeader();
    header->setHighlightSections(false);
    header->setStretchLastSection(true);
    header->setDefaultAlignment(Qt::AlignCenter);
    // Without this the style's own minimum could hold the first column wider than its 30 pixels.
    header->setMinimumSectionSize(kColumnWidths[0]);
    // A column narrower than its header text or one of its cells grows to show it whole.
    keepColumnsFitted(table, std::vector<int>(std::begin(kColumnWidths), std::end(kColumnWidths)));
}

// During the round-robin tour devices are neither added nor removed.
bool checkRoundRobinState()
{
    // True tells the caller to stop; the operator has already seen the reason by then.
    if (!g_roundRobinActive)
        return false;
    showFancyMessage(CDeviceManagerDlg::tr(
        "Currently in the Round-Robin state, you can not add or remove devices!"));
    return true;
}

}  // namespace

// The outer grid has three columns. The two group boxes fill columns 0 and 2 over all seven rows.
// Between them, spacers in rows 0, 3 and 6 push the two add buttons and the two remove buttons
// into separate groups.
void Ui_DeviceManagerDlg::setupUi(QWidget* form)
{
    form->setObjectName(QStringLiteral("DeviceManagerDlg"));
    form->resize(950, 648);
    form->setStyleSheet(QLatin1String(kFormStyle));
    gridLayout_3 = new QGridLayout(form);
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    gridLayout_3->setContentsMargins(0, 0, 0, 0);
    gridLayout_3->setSpacing(6);

    groupBox = new QGroupBox(form);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    gridLayout = BoxGrid(groupBox, "gridLayout");
    UsableDevices = new QTableView(groupBox);
    UsableDevices->setObjectName(QStringLiteral("UsableDevices"));
    gridLayout->addWidget(UsableDevices, 0, 0, 1, 4);
    gridLayout->addItem(HorizontalSpacer(), 1, 0);
    ReSearchBtn = AddButton(groupBox, "ReSearchBtn", QSize(80, 30));
    gridLayout->addWidget(ReSearchBtn, 1, 1);
    RefreshBtn = AddButton(groupBox, "RefreshBtn", QSize(80, 30));
    gridLayout->addWidget(RefreshBtn, 1, 2);
    gridLayout->addItem(HorizontalSpacer(), 1, 3);
    gridLayout_3->addWidget(groupBox, 0, 0, 7, 1);

    gridLayout_3->addItem(VerticalSpacer(), 0, 1);
    AddBtn = AddMiddleButton(form, "AddBtn");
    gridLayout_3->addWidget(AddBtn, 1, 1);
    AddAllBtn = AddMiddleButton(form, "AddAllBtn");
    gridLayout_3->addWidget(AddAllBtn, 2, 1);
    gridLayout_3->addItem(VerticalSpacer(), 3, 1);
    RemoveBtn = AddMiddleButton(form, "RemoveBtn");
    gridLayout_3->addWidget(RemoveBtn, 4, 1);
    RemoveAll = AddMiddleButton(form, "RemoveAll");
    gridLayout_3->addWidget(RemoveAll, 5, 1);
    gridLayout_3->addItem(VerticalSpacer(), 6, 1);

    groupBox_2 = new QGroupBox(form);
    groupBox_2->setObjectName(QStringLiteral("groupBox_2"));
    gridLayout_2 = BoxGrid(groupBox_2, "gridLayout_2");
    ExistingDevices = new QTableView(groupBox_2);
    ExistingDevices->setObjectName(QStringLiteral("ExistingDevices"));
    // Columns 1 to 8, so the table reaches over the whole button row, whose last button sits in
    // column 8.
    gridLayout_2->addWidget(ExistingDevices, 0, 1, 1, 8);
    ModifyIPBtn = AddButton(groupBox_2, "ModifyIPBtn", QSize(80, 30));
    gridLayout_2->addWidget(ModifyIPBtn, 1, 1);
    gridLayout_2->addItem(HorizontalSpacer(), 1, 2);
    AddManualBtn = AddButton(groupBox_2, "AddManualBtn", QSize(80, 30));
    gridLayout_2->addWidget(AddManualBtn, 1, 3);
    StatusBtn = AddButton(groupBox_2, "StatusBtn", QSize(80, 30));
    gridLayout_2->addWidget(StatusBtn, 1, 4);
    gridLayout_2->addItem(HorizontalSpacer(), 1, 6);
    ExitBtn = AddButton(groupBox_2, "ExitBtn", QSize(80, 30));
    gridLayout_2->addWidget(ExitBtn, 1, 8);
    gridLayout_3->addWidget(groupBox_2, 0, 2, 7, 1);

    retranslateUi(form);
}

void Ui_DeviceManagerDlg::retranslateUi(QWidget* form)
{
    form->setWindowTitle(CDeviceManagerDlg::tr("Device Manage"));
    groupBox->setTitle(CDeviceManagerDlg::tr("Has been discovered devices:"));
    ReSearchBtn->setText(CDeviceManagerDlg::tr("Search Again"));
    RefreshBtn->setText(CDeviceManagerDlg::tr("Refresh Signal"));
    AddBtn->setText(CDeviceManagerDlg::tr("Add"));
    AddAllBtn->setText(CDeviceManagerDlg::tr("Add All"));
    RemoveBtn->setText(CDeviceManagerDlg::tr("Remove"));
    RemoveAll->setText(CDeviceManagerDlg::tr("Remove All"));
    groupBox_2->setTitle(CDeviceManagerDlg::tr("Has been added devices:"));
    ModifyIPBtn->setText(CDeviceManagerDlg::tr("Modify IP"));
    AddManualBtn->setText(CDeviceManagerDlg::tr("Manual Add"));
    StatusBtn->setText(CDeviceManagerDlg::tr("Channel Info"));
    ExitBtn->setText(CDeviceManagerDlg::tr("Quit"));
}

CDeviceManagerDlg::CDeviceManagerDlg(QWidget* parent)
    : CFancyDialog(parent)
{
    setObjectName(QStringLiteral("CDeviceManagerDlg"));
    m_form = new QWidget(m_window);
    setupUi(m_form);
    auto* frameLayout = new QVBoxLayout(m_window);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(m_form);
    // The form is a child widget and shows no title of its own, so the text set by setupUi() is
    // copied to the window around it.
    m_window->setWindowTitle(m_form->windowTitle());

    fitToDesktop(QGuiApplication::primaryScreen()->geometry().size());

    // Both buttons stay connected to their slots below, so showing them is enough to bring their
    // functions back.
    ModifyIPBtn->hide();
    RefreshBtn->hide();

    CClient* client = CClient::instance();
    SetUpTable(UsableDevices, client->lanSearchModel());
    SetUpTable(ExistingDevices, client->addedDevicesModel());

    connect(ReSearchBtn, &QPushButton::clicked, this, &CDeviceManagerDlg::onSearchDevice);
    connect(RefreshBtn, &QPushButton::clicked, this, &CDeviceManagerDlg::onRefresh);
    connect(AddManualBtn, &QPushButton::clicked, this, &CDeviceManagerDlg::onAddManual);
    connect(AddBtn, &QPushButton::clicked, this, &CDeviceManagerDlg::onAddDevice);
    connect(AddAllBtn, &QPushButton::clicked, this, &CDeviceManagerDlg::onAddAll);
    connect(RemoveBtn, &QPushButton::clicked, this, &CDeviceManagerDlg::onRemoveDevice);
    connect(RemoveAll, &QPushButton::clicked, this, &CDeviceManagerDlg::onRemoveAll);
    connect(StatusBtn, &QPushButton::clicked, this, &CDeviceManagerDlg::onStatus);
    connect(ExitBtn, &QPushButton::clicked, this, &CDeviceManagerDlg::onExit);
    connect(ModifyIPBtn, &QPushButton::clicked, this, &CDeviceManagerDlg::onModifyIP);

    m_searchTimer = new QTimer(this);
    m_searchTimer->setInterval(kSearchTimeMs);
    // Never early: the button stays disabled for one whole search.
    m_searchTimer->setTimerType(Qt::PreciseTimer);
    connect(m_searchTimer, &QTimer::timeout, this, &CDeviceManagerDlg::slotOnTimeOut);
    // The bridge reports the end of a removal here; this is what turns the buttons on again after
    // onRemoveDevice() and onRemoveAll().
    connect(client, &CClient::updateDeviceManagerBtnEnabled, this, &CDeviceManagerDlg::setBtnEnabled);
}

// Every call starts from the full-size constants, not from the present sizes, so repeated calls
// with different desktops do not add up. Box and table always shrink by the same amount, which
// keeps the margins between them.
void CDeviceManagerDlg::fitToDesktop(const QSize& desktop)
{
    int boxWidth = kBoxWidth, tableWidth = kTableWidth, width = kFullWidth;
    if (desktop.width() < kFullWidth) {
        // The two boxes share the missing width. On a desktop 1024 wide, 91 pixels are missing and
        // d is 45: boxes of 460, tables of 442. The odd pixel comes out of the middle column.
        const int d = (kFullWidth - desktop.width()) / 2;
        boxWidth -= d;
        tableWidth -= d;
        width = desktop.width();
    }
    // A lower desktop takes the whole difference from the boxes and tables,
    // which stand side by side, so the form still fits.
    int boxHeight = kBoxHeight, tableHeight = kTableHeight, height = kFullHeight;
    if (desktop.height() < kFullHeight) {
        // On a desktop 600 high, d is 48, which gives boxes of 511 and tables of 446.
        const int d = kFullHeight - desktop.height();
        boxHeight -= d;
        tableHeight -= d;
        height = desktop.height();
    }
    // The buttons between the boxes keep the width their texts need in this
    // platform's fonts and style sheet; the two boxes give up what they lack.
    int middle = 0;
    for (QPushButton* button : {AddBtn, AddAllBtn, RemoveBtn, RemoveAll}) {
        // The dialog has not been shown yet, so the style sheet is applied now; otherwise the size
        // hint would not include it.
        button->ensurePolished();
        // Capped at the button's maximum width, since any room beyond that would be taken from the
        // boxes without making the button wider.
        middle = std::max(middle, std::min(button->sizeHint().width(), button->maximumWidth()));
    }
    const QMargins frame = m_window->contentsMargins();
    // The width left for the middle column. At full size with a frame without margins this is 1115
    // - 1010 - 12 = 93.
    const int room = width - frame.left() - frame.right() - 2 * boxWidth - 2 * gridLayout_3->horizontalSpacing();
    if (middle > room) {
        // Rounded up so that the two halves cover the lack. With middle 100 and room 93, each box
        // gives up 4 and the room becomes 101; rounding down would leave 99.
        const int d = (middle - room + 1) / 2;
        boxWidth -= d;
        tableWidth -= d;
    }
    for (QGroupBox* box : {groupBox, groupBox_2})
        box->setFixedSize(boxWidth, boxHeight);
    for (QTableView* table : {UsableDevices, ExistingDevices})
        table->setFixedSize(tableWidth, tableHeight);
    m_window->resize(width, height);
    move(0, 0);
}

void CDeviceManagerDlg::onSearchDevice()
{
    // Off before the search starts, and back on in slotOnTimeOut(). The timer and the search get
    // the same duration, so a second search cannot be started by this button while the first one
    // runs.
    ReSearchBtn->setEnabled(false);
    m_searchTimer->start();
    CClient::instance()->searchDevice(kSearchTimeMs);
}

void CDeviceManagerDlg::onRefresh()
{
    CClient::instance()->testSearchedDevices();
}

void CDeviceManagerDlg::onAddManual()
{
    // The result of exec() is not needed: the dialog adds the device itself, and the right table
    // shows the bridge's own model.
    CAddDeviceDlg dialog(nullptr);
    dialog.exec();
}

void CDeviceManagerDlg::onAddDevice()
{
    if (checkRoundRobinState())
        return;
    const QModelIndex index = UsableDevices->currentIndex();
    if (!index.isValid()) {
        showFancyMessage(tr("Please select one item in the left!"));
        return;
    }
    // The view's row can be passed on as it is, because the table shows the bridge's model
    // directly, without sorting or filtering between them.
    const int result = CClient::instance()->addSearchedDevices(index.row());
    // The two special codes are tested before the general failure, so each keeps its own handling
    // whatever its sign.
    if (result == API_DEVICE_LIMIT)
        showFancyMessage(tr("Only supports 36 channels!"));
    else if (result == CClient::kNoAddress)
        return;   // the bridge has said why
    else if (result <= 0)
        showFancyMessage(tr("Device is exist!"));
}

void CDeviceManagerDlg::onAddAll()
{
    if (checkRoundRobinState())
        return;
    // -1 in place of a row asks for the whole list.
    CClient::instance()->addSearchedDevices(-1);
}

void CDeviceManagerDlg::onRemoveDevice()
{
    if (checkRoundRobinState())
        return;
    const QModelIndex index = ExistingDevices->currentIndex();
    if (!index.isValid()) {
        showFancyMessage(tr("Please select one item in the right!"));
        return;
    }
    // Has to come before the call. If the end of the removal were signalled during the call,
    // switching the buttons off afterwards would leave them off.
    setRemovalButtonsEnabled(false);
    // A row the library cannot look up raises no end of removal: the
    // buttons come back at once, without the success toast.
    if (CClient::instance()->removeDevice(index.row()) < 1)
        setBtnEnabled(true, false);
}

void CDeviceManagerDlg::onRemoveAll()
{
    if (checkRoundRobinState())
        return;
    setRemovalButtonsEnabled(false);
    CClient::instance()->removeDevice(-1);
}

bool CDeviceManagerDlg::selectedAddedDevice(QString* identifier, Tessel_DeviceInfo* device)
{
    const QModelIndex index = ExistingDevices->currentIndex();
    if (!index.isValid()) {
        showFancyMessage(tr("Please select one item in the right!"));
        return false;
    }
    // The identifier is read from the cell's kValueRole data, not from the text it displays. A
    // missing cell gives an empty identifier.
    const QStandardItem* item = CClient::instance()->addedDevicesModel()->item(index.row(), kIdentifierColumn);
    *identifier = item ? item->data(CClient::kValueRole).toString() : QString();
    // A device the library does not know reads as empty fields.
    std::memset(device, 0, sizeof *device);
    Tessel_Client_GetDeviceByID(identifier->toLocal8Bit().constData(), device);
    // True means only that a row was selected. The lookup's result is not passed on, so a caller
    // cannot tell an unknown device from one with empty fields.
    return true;
}

void CDeviceManagerDlg::onStatus()
{
    QString identifier;
    Tessel_DeviceInfo device;
    if (!selectedAddedDevice(&identifier, &device))
        return;
    const QString name = FixedFieldText(device.DevName);
    const QString user = FixedFieldText(device.UserName);
    const QString password = FixedFieldText(device.PassWord);

    CChannelStatusDlg dialog(nullptr);
    dialog.setDeviceInfo(FixedFieldText(device.Clound), name, user, password);
    // What the fields show: a value longer than a field takes is shown cut,
    // and an untouched field gives the device's own value back.
    const QString shownName = dialog.deviceName(), shownUser = dialog.userName(),
                  shownPassword = dialog.password();
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Suppose a 40-character name is shown as its first 31. If the field still holds those 31, the
    // full name is kept; comparing with the name itself would take the cut for an edit and shorten
    // the stored name. User name and password work the same way.
    const QString newName = dialog.deviceName() == shownName ? name : dialog.deviceName();
    const QString newUser = dialog.userName() == shownUser ? user : dialog.userName();
    const QString newPassword = dialog.password() == shownPassword ? password : dialog.password();
    // OK without a change makes no call to the library.
    if (newName == name && newUser == user && newPassword == password)
        return;
    CClient* client = CClient::instance();
    // When the library refuses the edit, the table keeps the old name.
    if (client->editDevice(identifier, newName, newUser, newPassword) <= 0)
        return;
    // The table may have changed while the dialog was open (rows moved, or a
    // login told the device's serial and so its identifier): the row is the
    // one that still shows the device.
    const int row = client->addedDeviceRow(device.ID);
    // No row means the device left the table while the dialog was open, so there is no cell to
    // update. In a QStandardItem the edit role and the display role are one value, so the new name
    // is visible at once.
    if (QStandardItem* cell = row < 0 ? nullptr : client->addedDevicesModel()->item(row, kNameColumn)) {
        cell->setData(newName, Qt::EditRole);
        cell->setTextAlignment(Qt::AlignCenter);
    }
}

void CDeviceManagerDlg::onExit()
{
    m_window->hide();
    accept();
}

void CDeviceManagerDlg::onModifyIP()
{
    QString identifier;
    Tessel_DeviceInfo device;
    if (!selectedAddedDevice(&identifier, &device))
        return;
    // Created on first use and kept for later calls, with this dialog as its owner. setDevice()
    // therefore runs every time, or the fields would still show the device selected before.
    if (!m_modifyIP)
        m_modifyIP = new CModifyDeviceIP(this);
    m_modifyIP->setDevice(FixedFieldText(device.Clound), FixedFieldText(device.MAC));
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    m_modifyIP->move((desktop.width() - m_modifyIP->width()) / 2, (desktop.height() - m_modifyIP->height()) / 2);
    m_modifyIP->show();
}

void CDeviceManagerDlg::slotOnTimeOut()
{
    ReSearchBtn->setEnabled(true);
    // The timer repeats by default; without the stop it would fire again after every interval.
    m_searchTimer->stop();
}

void CDeviceManagerDlg::setRemovalButtonsEnabled(bool enable)
{
    for (QPushButton* button : {AddBtn, AddAllBtn, RemoveBtn, RemoveAll})
        button->setEnabled(enable);
}

// Reached from the bridge's signal, and directly from onRemoveDevice() with announce false when no
// removal was started and there is no success to report.
void CDeviceManagerDlg::setBtnEnabled(bool enable, bool announce)
{
    if (announce)
        showFancyMessage(tr("Remove Device Success!"));
    setRemovalButtonsEnabled(enable);
}
