/*
 * Upgrades the ticked devices one after another and shows each one's progress in its table row.
 * loadDevices() fills the table and stores every device's id in its channel cell; onStartUpBtn()
 * collects the ids of ticked, logged-in rows in m_queue. startCurrent() emits sig_StartUpgrade for
 * the device at m_queueIndex, and the bridge's reports arrive in onDeviceUpgrade(), which updates
 * the row and lets finishCurrent() move on when that device is done. The queue holds ids because a
 * device's place in the list can change while it runs.
 */
#include "CDeviceUpgrade.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTableWidget>
#include <QTextCodec>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "CClient.h"
#include "FancyMessageBox.h"
#include "FixedTextField.h"
#include "TesselClient.h"

namespace {

const char kBarStyle[] = "QProgressBar {border-radius: 5px;text-align: center;border: 1px solid #5CACEE;}";
const char kGreyBarStyle[] =
    "QProgressBar {border-radius: 5px;text-align: center;border: 1px solid #5CACEE;"
    "background-color: rgb(234, 234, 234);}";
const char kFailedBarStyle[] =
    "QProgressBar {border-radius: 5px;text-align: center;border: 1px solid #5CACEE;"
    "color: rgb(255, 255, 255);background-color: rgb(255, 60, 43);}";
const char kBoxStyle[] = "QWidget {background-color: rgb(255, 255, 255);}";
const char kGreyBoxStyle[] = "QWidget {background-color: rgb(234, 234, 234);}";
const QColor kGrey(234, 234, 234);

// In column order. The texts are only marked for translation here and pass through tr() where they
// are used, so a language loaded later still takes effect at the next loadDevices().
const char* const kHeaders[CDeviceUpgrade::kColumns] = {
    QT_TRANSLATE_NOOP("CDeviceUpgrade", "channal"),
    QT_TRANSLATE_NOOP("CDeviceUpgrade", "deviceIP"),
    QT_TRANSLATE_NOOP("CDeviceUpgrade", "status"),
    QT_TRANSLATE_NOOP("CDeviceUpgrade", "rate of progress"),
    QT_TRANSLATE_NOOP("CDeviceUpgrade", "upgrade state"),
    QT_TRANSLATE_NOOP("CDeviceUpgrade", "choose or not"),
};

// Texts of the device's refusal codes (total 0).
struct CodeText {
    int code;
    const char* text;
};
// Searched for an exact match when a report has total 0: -11805 puts "invalid format!" into the
// state cell, and a code not listed leaves the cell as it was. The constructor measures these
// texts too, so a longer one widens the form.
const CodeText kRefusals[] = {
    {-11804, QT_TRANSLATE_NOOP("CDeviceUpgrade", "no enough memory!")},
    {-11805, QT_TRANSLATE_NOOP("CDeviceUpgrade", "invalid format!")},
    {-11806, QT_TRANSLATE_NOOP("CDeviceUpgrade", "update part fail!")},
    {-11807, QT_TRANSLATE_NOOP("CDeviceUpgrade", "invalid hardware!")},
    {-11808, QT_TRANSLATE_NOOP("CDeviceUpgrade", "invalid vendor!")},
    {-11809, QT_TRANSLATE_NOOP("CDeviceUpgrade", "invalid compalible!")},
    {-11810, QT_TRANSLATE_NOOP("CDeviceUpgrade", "invalid version!")},
    {-11811, QT_TRANSLATE_NOOP("CDeviceUpgrade", "invalid wifi drive!")},
};

// Texts a column shows, for the widths that keep them whole.
const char* const kStateTexts[] = {
    QT_TRANSLATE_NOOP("CDeviceUpgrade", "no need"),
    QT_TRANSLATE_NOOP("CDeviceUpgrade", "upgrade is sucess!"),
    QT_TRANSLATE_NOOP("CDeviceUpgrade", "upgrade is wrong!"),
    QT_TRANSLATE_NOOP("CDeviceUpgrade", "upgrade is under way!"),
    QT_TRANSLATE_NOOP("CDeviceUpgrade", "send data!"),
    QT_TRANSLATE_NOOP("CDeviceUpgrade", "Login is unusual,Can not upgrade!"),
};
// The states whose texts are measured for the width of the status column. A state left out is
// still displayed, but its text may not fit.
const int kLoginStates[] = {1, -28, -27, -15, -8, -7, -3, 0};

// The item belongs to nobody until setItem() hands it to the table.
QTableWidgetItem* CentredItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

}  // namespace

void Ui_CDeviceUpgrade::setupUi(QWidget* form)
{
    auto button = [form](const char* name) {
        auto* b = new QToolButton(form);
        b->setObjectName(QLatin1String(name));
        b->setMinimumSize(70, 22);
        return b;
    };
    form->setObjectName(QStringLiteral("CDeviceUpgrade"));
    verticalLayout = new QVBoxLayout(form);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(4);
    verticalLayout->setContentsMargins(3, 4, 3, 4);

    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(3);
    m_upFileDir = new QLabel(form);
    m_upFileDir->setObjectName(QStringLiteral("m_upFileDir"));
    m_upFileDir->setMinimumSize(80, 18);
    horizontalLayout_2->addWidget(m_upFileDir);
    m_lUpFileDir = new QLineEdit(form);
    m_lUpFileDir->setObjectName(QStringLiteral("m_lUpFileDir"));
    m_lUpFileDir->setMinimumSize(300, 18);
    horizontalLayout_2->addWidget(m_lUpFileDir);
    horizontalLayout_2->addItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_upFileDirBtn = button("m_upFileDirBtn");
    horizontalLayout_2->addWidget(m_upFileDirBtn);
    verticalLayout->addLayout(horizontalLayout_2);

    tableWidget = new QTableWidget(CDeviceUpgrade::kMinRows, CDeviceUpgrade::kColumns, form);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    // Columns that do not fit could not be scrolled to, so the constructor has to make the form
    // wide enough for all of them.
    tableWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tableWidget->horizontalHeader()->setVisible(true);
    tableWidget->verticalHeader()->setVisible(false);
    verticalLayout->addWidget(tableWidget);

    horizontalLayout_5 = new QHBoxLayout();
    horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
    horizontalLayout_5->setSpacing(6);
    horizontalLayout_5->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_StartUpBtn = button("m_StartUpBtn");
    horizontalLayout_5->addWidget(m_StartUpBtn);
    m_exitBtn = button("m_exitBtn");
    horizontalLayout_5->addWidget(m_exitBtn);
    verticalLayout->addLayout(horizontalLayout_5);
    retranslateUi(form);
}

void Ui_CDeviceUpgrade::retranslateUi(QWidget* form)
{
    form->setWindowTitle(QCoreApplication::translate("CDeviceUpgrade", "BootUpdate"));
    m_upFileDir->setText(QCoreApplication::translate("CDeviceUpgrade", "upgradeFile:"));
    m_upFileDirBtn->setText(QCoreApplication::translate("CDeviceUpgrade", "browse"));
    m_StartUpBtn->setText(QCoreApplication::translate("CDeviceUpgrade", "startupgrade"));
    m_exitBtn->setText(QCoreApplication::translate("CDeviceUpgrade", "exit"));
}

CDeviceUpgrade::CDeviceUpgrade(QWidget* parent)
    : CFancyDialog(parent)
{
    setObjectName(QStringLiteral("CDeviceUpgradeDialog"));
    m_form = new QWidget(m_window);
    setupUi(m_form);
    m_deviceCount = 0;
    m_queueIndex = 0;
    m_queueSize = 0;

    QHeaderView* header = tableWidget->horizontalHeader();
    header->setFixedHeight(20);
    tableWidget->verticalHeader()->setDefaultSectionSize(20);
    tableWidget->verticalHeader()->setMinimumSectionSize(20);
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget->setHorizontalHeaderLabels({tr(kHeaders[0]), tr(kHeaders[1]), tr(kHeaders[2]), tr(kHeaders[3]),
                                            tr(kHeaders[4]), tr(kHeaders[5])});
    // Column widths 50, 80, 70 and 60, the two others stretched; a column
    // grows where this platform's font would cut one of its texts, and the
    // form with it (505 x 327 otherwise).
    const QFontMetrics cells(tableWidget->font());
    const QFontMetrics heads(header->font());
    const int pad = 12;
    // The larger of the designed width and the widest text plus padding. A header of 62 pixels
    // needs 74, so a column designed for 70 grows to 74, while one designed for 80 stays.
    auto fit = [&](int width, int column, const QStringList& texts) {
        int need = heads.horizontalAdvance(tr(kHeaders[column])) + pad;
        for (const QString& t : texts)
            need = std::max(need, cells.horizontalAdvance(t) + pad);
        return std::max(width, need);
    };
    QStringList states;
    for (int s : kLoginStates)
        states << CClient::loginStateText(s);
    QStringList upgradeStates;
    for (const char* t : kStateTexts)
        upgradeStates << tr(t);
    for (const CodeText& r : kRefusals)
        upgradeStates << tr(r.text);
    // Sample texts stand for the widest contents: two digits as loadDevices() prints them, and the
    // longest form of an IPv4 address.
    const int widths[] = {fit(50, 0, {QStringLiteral("00")}), fit(80, 1, {QStringLiteral("255.255.255.255")}), fit(70, 2, states)};
    for (int c = 0; c < 3; ++c) {
        header->setSectionResizeMode(c, QHeaderView::Fixed);
        tableWidget->setColumnWidth(c, widths[c]);
    }
    header->setSectionResizeMode(kProgressColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(kStateColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(kChooseColumn, QHeaderView::Fixed);
    const int chooseWidth = fit(60, kChooseColumn, {});
    tableWidget->setColumnWidth(kChooseColumn, chooseWidth);
    // Stretched columns share the remaining width equally, so both are given the larger of the two
    // needs; that is why the sum below counts it twice.
    const int stretched = std::max(fit(0, kProgressColumn, {}), fit(0, kStateColumn, upgradeStates));
    const int scrollBar = tableWidget->verticalScrollBar()->sizeHint().width();
    // The vertical scroll bar is always counted, so no column gets too narrow when many devices
    // make it appear. The final 6 matches the layout's left and right margins of 3 each.
    const int tableWidth = widths[0] + widths[1] + widths[2] + chooseWidth + 2 * stretched + scrollBar +
                           2 * tableWidget->frameWidth() + 6;
    m_form->setFixedSize(std::max(505, tableWidth), 327);
    auto* frameLayout = new QVBoxLayout(m_window);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(m_form, 0, Qt::AlignCenter);
    m_window->setWindowTitle(m_form->windowTitle());
    const QMargins margins = m_window->contentsMargins();
    m_window->resize(std::max(400, m_form->width() + margins.left() + margins.right()),
                     std::max(300, m_form->height() + margins.top() + margins.bottom()));

    // Serves as a placeholder: onStartUpBtn() treats exactly this text as no file chosen.
    m_lUpFileDir->setText(QCoreApplication::applicationDirPath());
    connect(m_exitBtn, &QToolButton::clicked, this, &CDeviceUpgrade::onClose);
    connect(m_upFileDirBtn, &QToolButton::clicked, this, &CDeviceUpgrade::onSelectDirExe);
    connect(m_StartUpBtn, &QToolButton::clicked, this, &CDeviceUpgrade::onStartUpBtn);
    connect(CClient::instance(), &CClient::deviceUpgradeDate, this, &CDeviceUpgrade::onDeviceUpgrade);
}

// The check box sits in a holder widget that centres it, so it has to be looked up inside the cell
// widget. Null for the filler rows that have no device.
QCheckBox* CDeviceUpgrade::chooseBox(int row) const
{
    QWidget* holder = tableWidget->cellWidget(row, kChooseColumn);
    return holder ? holder->findChild<QCheckBox*>() : nullptr;
}

QProgressBar* CDeviceUpgrade::progressBar(int row) const
{
    return qobject_cast<QProgressBar*>(tableWidget->cellWidget(row, kProgressColumn));
}

QString CDeviceUpgrade::cellText(int row, int column) const
{
    const QTableWidgetItem* item = tableWidget->item(row, column);
    return item ? item->text() : QString();
}

// Filler rows have no items yet; a missing one is created on the first write, and the table owns
// it from then on.
void CDeviceUpgrade::setCellText(int row, int column, const QString& text)
{
    if (QTableWidgetItem* item = tableWidget->item(row, column))
        item->setText(text);
    else
        tableWidget->setItem(row, column, CentredItem(text));
}

void CDeviceUpgrade::loadDevices(int selectedWnd)
{
    // The bars and check boxes are cell widgets, which the table keeps apart from its items, so
    // they are removed by their own calls.
    for (int r = 0; r < tableWidget->rowCount(); ++r) {
        tableWidget->removeCellWidget(r, kProgressColumn);
        tableWidget->removeCellWidget(r, kChooseColumn);
    }
    tableWidget->clearContents();
    // Back to kMinRows first, then one row more for each device beyond that. All rows are empty at
    // this point, so it does not matter that they are removed and inserted at the top.
    while (tableWidget->rowCount() > kMinRows)
        tableWidget->removeRow(0);
    tableWidget->setHorizontalHeaderLabels({tr(kHeaders[0]), tr(kHeaders[1]), tr(kHeaders[2]), tr(kHeaders[3]),
                                            tr(kHeaders[4]), tr(kHeaders[5])});
    int count = 0;
    // Without a list to fill, the call serves only to get the count.
    Tessel_Client_GetDeviceList(1, nullptr, &count);
    m_deviceCount = std::max(0, count);
    for (int extra = m_deviceCount - kMinRows; extra > 0; --extra)
        tableWidget->insertRow(0);
    for (int i = 0; i < m_deviceCount; ++i) {
        const int32_t id = Tessel_Client_GetDeviceIDByWnd(i);
        Tessel_DeviceInfo info;
        // If the lookup fails, the zeroed record gives an empty address and login state 0 instead
        // of leftover memory.
        std::memset(&info, 0, sizeof info);
        Tessel_Client_GetDeviceInfo(id, &info);
        QTableWidgetItem* channel = CentredItem(QString::asprintf("%02d", i + 1));
        // The id is the link between row and device: tableRowOf(), the queue and
        // lockUnsupportedRows() all read it from this cell.
        channel->setData(Qt::UserRole, id);
        tableWidget->setItem(i, kChannelColumn, channel);
        tableWidget->setItem(i, kAddressColumn, CentredItem(FixedFieldText(info.Adress)));
        tableWidget->setItem(i, kStatusColumn, CentredItem(CClient::loginStateText(info.LoginState)));
        auto* bar = new QProgressBar;
        // The bar is full at 99, the value set when an upgrade is done; its text then reads 100%.
        bar->setRange(0, 99);
        bar->setValue(0);
        bar->setStyleSheet(QLatin1String(kBarStyle));
        tableWidget->setCellWidget(i, kProgressColumn, bar);
        tableWidget->setItem(i, kStateColumn, CentredItem(tr("no need")));
        auto* holder = new QWidget;
        auto* layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* box = new QCheckBox(holder);
        layout->addWidget(box, 0, Qt::AlignCenter);
        // A selectedWnd outside the rows, such as -1, ticks nothing.
        box->setChecked(i == selectedWnd);
        tableWidget->setCellWidget(i, kChooseColumn, holder);
    }
    // Runs after all rows are built, because it recolours their cells and also takes the tick off
    // a preselected device that is locked.
    lockUnsupportedRows(m_deviceCount);
}

// Undoes both the grey of a locked row and the red bar of a failed one. setCheckable(true) changes
// nothing on a box that is already checkable, so existing ticks survive.
void CDeviceUpgrade::setPlainLook(int row)
{
    for (int c : {kChannelColumn, kAddressColumn, kStatusColumn, kStateColumn})
        if (QTableWidgetItem* item = tableWidget->item(row, c))
            item->setBackground(Qt::white);
    if (QProgressBar* bar = progressBar(row))
        bar->setStyleSheet(QLatin1String(kBarStyle));
    if (QWidget* holder = tableWidget->cellWidget(row, kChooseColumn))
        holder->setStyleSheet(QLatin1String(kBoxStyle));
    if (QCheckBox* box = chooseBox(row))
        box->setCheckable(true);
}

void CDeviceUpgrade::lockUnsupportedRows(int count)
{
    for (int row = 0; row < count && row < tableWidget->rowCount(); ++row) {
        const QTableWidgetItem* channel = tableWidget->item(row, kChannelColumn);
        if (!channel)
            continue;
        Tessel_DeviceInfo info;
        std::memset(&info, 0, sizeof info);
        // A row keeps its look when the lookup fails or the device is of type DEV_FAC_SDK; the
        // other types are greyed out.
        if (Tessel_Client_GetDeviceInfo(channel->data(Qt::UserRole).toInt(), &info) != 1 || info.DevFac == DEV_FAC_SDK)
            continue;
        for (int c : {kChannelColumn, kAddressColumn, kStatusColumn, kStateColumn})
            if (QTableWidgetItem* item = tableWidget->item(row, c))
                item->setBackground(kGrey);
        if (QProgressBar* bar = progressBar(row))
            bar->setStyleSheet(QLatin1String(kGreyBarStyle));
        if (QWidget* holder = tableWidget->cellWidget(row, kChooseColumn))
            holder->setStyleSheet(QLatin1String(kGreyBoxStyle));
        // Making the box uncheckable also clears its tick, so onStartUpBtn() passes the row over.
        if (QCheckBox* box = chooseBox(row))
            box->setCheckable(false);
    }
}

void CDeviceUpgrade::onCBoxTypeChange(int)
{
    // All rows are reset first, since lockUnsupportedRows() only adds grey and does not take it
    // away. In the opposite order the locks would be wiped out again.
    for (int row = 0; row < m_deviceCount && row < tableWidget->rowCount(); ++row)
        setPlainLook(row);
    lockUnsupportedRows(m_deviceCount);
}

void CDeviceUpgrade::onClose()
{
    m_window->hide();
    accept();
}

void CDeviceUpgrade::onSelectDirExe()
{
    const QString file = QFileDialog::getOpenFileName(this, tr("Open File"), QString(), QStringLiteral("*.bin *.zip"));
    // Cancelling the file dialog returns an empty string, and the path entered before stays.
    if (!file.isEmpty())
        m_lUpFileDir->setText(file);
}

// Counts bytes in the system's local encoding, not characters: with UTF-8, 100 characters of three
// bytes each count as 300. A path of exactly kMaxPathBytes still fits.
bool CDeviceUpgrade::pathFits(const QString& path) const
{
    return QTextCodec::codecForLocale()->fromUnicode(path).size() <= kMaxPathBytes;
}

void CDeviceUpgrade::onUpdateDeviceStateForUpgradeDlg(int row, int state)
{
    if (row < 0 || row >= m_deviceCount || row >= tableWidget->rowCount())
        return;
    // More than display: onStartUpBtn() reads this cell to decide whether the device may be
    // upgraded.
    setCellText(row, kStatusColumn, CClient::loginStateText(state));
}

void CDeviceUpgrade::onStartUpBtn()
{
    const QString file = m_lUpFileDir->text();
    if (file.isEmpty() || file == QCoreApplication::applicationDirPath()) {
        showFancyMessage(tr("Please select upgrade file!"));
        return;
    }
    // A longer path than the library carries would reach no device.
    if (!pathFits(file)) {
        showFancyMessage(tr("The upgrade file path is too long!"));
        return;
    }
    m_queue.clear();
    // Being logged in is recognised by the text of the status cell, so the cell and this
    // comparison must both get their text from loginStateText().
    const QString loggedIn = CClient::loginStateText(LOGIN_STATE_LOGGED_IN);
    for (int row = 0; row < m_deviceCount && row < tableWidget->rowCount(); ++row) {
        QCheckBox* box = chooseBox(row);
        if (!box || !box->isChecked())
            continue;
        if (cellText(row, kStatusColumn) == loggedIn)
            m_queue.append(int32_t(tableWidget->item(row, kChannelColumn)->data(Qt::UserRole).toInt()));
        else
            setCellText(row, kStateColumn, tr("Login is unusual,Can not upgrade!"));
    }
    if (m_queue.isEmpty()) {
        showFancyMessage(tr("Please choose the need to upgrade device!"));
        return;
    }
    // Index and size are set before startCurrent(), whose loop depends on both.
    m_queueIndex = 0;
    m_queueSize = m_queue.size();
    startCurrent(file);
}

// Called once the device at m_queueIndex has succeeded or failed. After the last device the index
// stays at the end of the queue, so a late report no longer matches a current device and starts
// nothing.
void CDeviceUpgrade::finishCurrent()
{
    ++m_queueIndex;
    if (m_queueIndex >= m_queueSize || m_queueIndex >= m_queue.size())
        return;
    // The path is read from the field again, so a file chosen in the meantime applies to the
    // remaining devices. It may therefore have become too long, and is checked once more; in that
    // case the rest of the queue is not started.
    const QString file = m_lUpFileDir->text();
    if (!pathFits(file)) {
        showFancyMessage(tr("The upgrade file path is too long!"));
        return;
    }
    startCurrent(file);
}

// Asks for the queued device at the queue index, at its place in the device
// list now; a device no longer in the list fails and the next one starts.
void CDeviceUpgrade::startCurrent(const QString& file)
{
    // At most one request goes out per call, and the index stays on that device until
    // finishCurrent() moves it. With devices 7, 9 and 12 queued and 9 gone from the list, the end
    // of 7 marks the row of 9 as failed and starts 12.
    for (; m_queueIndex < m_queueSize && m_queueIndex < m_queue.size(); ++m_queueIndex) {
        const int32_t device = m_queue.at(m_queueIndex);
        const int place = CClient::devicePlace(device);
        if (place >= 0) {
            emit sig_StartUpgrade(place, file);
            return;
        }
        showFailed(tableRowOf(device));
    }
}

// Finds the row by the stored id. The row is not the same as devicePlace(): the table keeps the
// order of the last loadDevices(), while the device list may have changed since. Gives -1 for a
// device without a row.
int CDeviceUpgrade::tableRowOf(int32_t device) const
{
    for (int row = 0; row < m_deviceCount && row < tableWidget->rowCount(); ++row) {
        const QTableWidgetItem* channel = tableWidget->item(row, kChannelColumn);
        if (channel && channel->data(Qt::UserRole).toInt() == device)
            return row;
    }
    return -1;
}

void CDeviceUpgrade::showFailed(int row)
{
    if (row < 0)
        return;
    if (QProgressBar* bar = progressBar(row)) {
        bar->setValue(0);
        bar->setTextVisible(true);
        // The red stays until setPlainLook() or the next loadDevices() gives the bar its normal
        // style back.
        bar->setStyleSheet(QLatin1String(kFailedBarStyle));
    }
    setCellText(row, kStateColumn, tr("upgrade is wrong!"));
}

void CDeviceUpgrade::onDeviceUpgrade(long device, int total, int sent, char*, char*, long)
{
    // Walks a copy, so the loop stays valid even if m_queue is refilled while a message is shown.
    // Reports about devices that are not queued match nothing and are ignored.
    for (int32_t queued : QList<int32_t>(m_queue)) {
        if (queued != device)
            continue;
        const int row = tableRowOf(queued);
        if (row < 0)
            continue;
        QProgressBar* bar = progressBar(row);
        // Only the end of the device being upgraded now starts the next one.
        const bool current = m_queueIndex < m_queue.size() && m_queue.at(m_queueIndex) == queued;
        // The end markers in sent are tested first, whatever total is. After that total tells how
        // to read sent: as a percentage for TESSEL_UPGRADE_PERCENT_TOTAL, as an amount out of
        // total for other non-zero values, and as a refusal code for 0.
        if (sent == TESSEL_UPGRADE_SENT_DONE) {
            if (bar)
                bar->setValue(99);
            setCellText(row, kStateColumn, tr("upgrade is sucess!"));
            // The next device is started before the message appears, so a message left open does
            // not hold up the queue.
            if (current)
                finishCurrent();
            showFancyMessage(tr("device is restart!"));
        } else if (sent == TESSEL_UPGRADE_SENT_FAILED) {
            showFailed(row);
            if (current)
                finishCurrent();
        } else if (total == TESSEL_UPGRADE_PERCENT_TOTAL) {
            if (bar)
                bar->setValue(sent);
            setCellText(row, kStateColumn, tr("upgrade is under way!"));
        } else if (total != 0) {
            // The product is formed in 64 bits: 30,000,000 of 40,000,000 gives 3,000,000,000
            // before the division, more than a 32-bit int holds, and then 75.
            if (bar)
                bar->setValue(int(int64_t(sent) * 100 / total));
            setCellText(row, kStateColumn, tr("send data!"));
        } else {
            for (const CodeText& r : kRefusals)
                if (r.code == sent)
                    setCellText(row, kStateColumn, tr(r.text));
        }
    }
}
