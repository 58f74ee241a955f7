/*
 * Shows recordings as table rows and lets the operator play one, find its file or convert it to
 * AVI. Each record handed to onRecordSearched becomes a row whose channel item carries the whole
 * record in data roles; playing, converting and cancelling read it back from there rather than
 * from the cell texts. Row buttons reach onRecordOperation through one button group, and the
 * client reports conversion progress to onUpdateConverFilePos, which finds its row by the
 * recording's path. Since a header click can reorder rows, a row number must not be kept across
 * calls.
 */
#include "CPlaybackRecordList.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextCodec>
#include <QToolButton>

#include <cstring>
#include <mutex>

#include "CItemOperationWidget.h"
#include "CItemProcessbarDelegate.h"
#include "FancyMessageBox.h"
#include "GuiSettings.h"
#include "OperatorSettings.h"
#include "ShowFile.h"

namespace {

constexpr int kRowHeight = 25;
constexpr int kButtonSize = 22;
constexpr int kColumnWidths[] = {100, 100, 150, 150, 120, 25};
// With the year first and fixed-width fields, text order equals time order, so sorting the begin
// or end column by text also sorts it by time.
constexpr char kTimeFormat[] = "yyyy-MM-dd,hh:mm:ss";
// Holds no separators, so the result can stand inside a file name, where the colons of kTimeFormat
// are not allowed on some platforms.
constexpr char kNameTimeFormat[] = "yyyyMMddhhmmss";
constexpr char kGoToFileImage[] = "/button/flag.png";
constexpr char kToAviImage[] = "/button/h264ToAVI_OK.png";
constexpr char kCancelImage[] = "/button/h264ToAVI_Cancel.png";
constexpr int kLocalSource = 0;

std::mutex g_askerMutex;
CPlaybackRecordList::SaveFileAsker g_asker;

// Copies the asker under the lock and calls it after the lock is released. A dialog can stay open
// for long, and holding the mutex meanwhile would block setSaveFileAsker, or deadlock if the asker
// itself called it.
QString AskSaveFile(QWidget* parent, const QString& title, const QString& proposed, const QString& filter)
{
    CPlaybackRecordList::SaveFileAsker asker;
    {
        std::lock_guard<std::mutex> lock(g_askerMutex);
        asker = g_asker;
    }
    if (asker)
        return asker(parent, title, proposed, filter);
    return QFileDialog::getSaveFileName(parent, title, proposed, filter);
}

// Takes seconds since the epoch and formats them in the time zone of this computer.
QString LocalTime(qint64 secs, const char* format)
{
    return QDateTime::fromSecsSinceEpoch(secs).toString(QLatin1String(format));
}

QStandardItem* CentredItem(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setEditable(false);
    return item;
}

QIcon SkinIcon(const char* image)
{
    return QIcon(skinPath() + QLatin1String(image));
}

}  // namespace

CPlaybackRecordList::CPlaybackRecordList(QWidget* parent)
    : QWidget(parent),
      m_model(new QStandardItemModel(0, 6, this)),
      m_view(new QTableView(this)),
      m_buttons(new QButtonGroup(this))
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 0, 0);

    m_model->setHorizontalHeaderLabels({tr("Channel Name"), tr("Record Type"), tr("Begin Time"), tr("End Time"),
                                        tr("Record Length"), tr("Operation")});
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_view->setModel(m_model);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setItemDelegateForColumn(kLengthColumn, new CItemProcessbarDelegate(m_view));
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);

    // A header click sorts by that column's text, in the order of the header's indicator.
    QHeaderView* header = m_view->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Section -1 is no section, so no arrow is drawn.
    header->setSortIndicator(-1, Qt::AscendingOrder);  // unsorted until a click

    // The widths of the columns, each grown where this platform's fonts
    // would cut its header, or an hour's length cell ("1Hours,700.3MB") with
    // its percentage. The last column holds its two buttons and takes the
    // room that is left.
    const QStyle* style = header->style();
    const int headerMargins = 3 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) +
                              style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
    for (int c = 0; c < kOperationColumn; ++c) {
        const QString text = m_model->headerData(c, Qt::Horizontal).toString();
        m_view->setColumnWidth(c, qMax(kColumnWidths[c], header->fontMetrics().horizontalAdvance(text) + headerMargins));
    }
    m_view->setColumnWidth(kOperationColumn, qMax(kColumnWidths[kOperationColumn], 2 * kButtonSize));
    // The sample is 3600 seconds, giving "1Hours", and 717107 KB, which divided by 1024 gives
    // "700.3MB". Measuring it with the kDone text lets the cell hold the finished state too.
    const int lengthWidth = m_view->fontMetrics().horizontalAdvance(
        CItemProcessbarDelegate::progressText(durationText(3600) + QLatin1Char(',') + sizeText(717107), kDone));
    m_view->setColumnWidth(kLengthColumn, qMax(m_view->columnWidth(kLengthColumn), lengthWidth + 10));
    connect(header, &QHeaderView::sectionClicked, m_view,
            [this, header](int column) { m_view->sortByColumn(column, header->sortIndicatorOrder()); });

    connect(m_view, &QTableView::doubleClicked, this, &CPlaybackRecordList::onDoubleClickedRow);
    // The id passed on is 4 * row + action, as given when the row was added.
    connect(m_buttons, &QButtonGroup::idClicked, this,
            &CPlaybackRecordList::onRecordOperation);
    connect(CClient::instance(), &CClient::sig_updateConverFilePos, this,
            &CPlaybackRecordList::onUpdateConverFilePos);
}

// An empty asker brings back Qt's own save dialog. The asker is shared by all lists of the
// process.
void CPlaybackRecordList::setSaveFileAsker(SaveFileAsker asker)
{
    std::lock_guard<std::mutex> lock(g_askerMutex);
    g_asker = std::move(asker);
}

// ---------------------------------------------------------------------------
// Texts

QString CPlaybackRecordList::sizeText(qint64 kilobytes)
{
    // Takes kilobytes, and both limits are exclusive: 1024 still reads "1024KB", while 1536 reads
    // "1.5MB". 1048576 KB is one GB.
    const double s = double(kilobytes);
    if (s > 1048576)
        return QString::asprintf("%0.1fGB", s / 1048576);
    if (s > 1024)
        return QString::asprintf("%0.1fMB", s / 1024);
    return QStringLiteral("%1KB").arg(kilobytes);
}

// Shows the largest whole unit only and drops the rest: 5400 seconds read "1Hours", 90 read
// "1Minutes" and 59 read "59Seconds".
QString CPlaybackRecordList::durationText(qint64 d)
{
    if (d > 3599)
        return QStringLiteral("%1%2").arg(d / 3600).arg(tr("Hours"));
    if (d > 59)
        return QStringLiteral("%1%2").arg(d / 60).arg(tr("Minutes"));
    return QStringLiteral("%1%2").arg(d).arg(tr("Seconds"));
}

// The type is the index into the list, so the order of the names must not change. A type outside
// the list is shown as its number, for instance 9 as "9".
QString CPlaybackRecordList::recordTypeName(int type)
{
    static const QStringList names{QStringLiteral("All"),         QStringLiteral("IOAlarm"),
                                   QStringLiteral("MotionAlarm"), QStringLiteral("Regular"),
                                   QString(),                     QStringLiteral("Manual")};
    if (type >= 0 && type < names.size())
        return names[type];
    return QString::number(type);
}

// ---------------------------------------------------------------------------
// Rows

QStandardItem* CPlaybackRecordList::itemOf(int row) const
{
    // The channel column's item is the one that holds the record's data roles. The result is null
    // when the row does not exist.
    return m_model->item(row, kChannelColumn);
}

// Appends one row per record. The data roles set here and the reads in recordOfRow must stay in
// step, or a played record would differ from the one found.
void CPlaybackRecordList::onRecordSearched(Tessel_RecordInfo record)
{
    const int row = m_model->rowCount();
    m_model->insertRow(row);
    m_view->setRowHeight(row, kRowHeight);

    // Window numbers count from 0 and are shown from 1; kChannelRole keeps the number counted from
    // 0.
    QStandardItem* first = CentredItem(QStringLiteral("%1%2").arg(tr("Channel")).arg(record.WndNo + 1));
    first->setData(record.WndNo, kChannelRole);
    first->setData(record.DeviceID, kFirstRole);
    first->setData(record.Channel, kSecondRole);
    first->setData(record.RecordType, kTypeRole);
    first->setData(qint64(record.StartTime), kBeginRole);
    first->setData(qint64(record.EndTime), kEndRole);
    first->setData(record.FileSize, kSizeRole);
    first->setData(m_recordSource, kSourceRole);
    // strnlen stops at the end of the array, so a path that fills it without a closing zero is not
    // read past its end.
    first->setData(QString::fromLocal8Bit(record.FilePath, int(strnlen(record.FilePath, sizeof record.FilePath))),
                   kFileRole);
    m_model->setItem(row, kChannelColumn, first);
    m_model->setItem(row, kTypeColumn, CentredItem(recordTypeName(record.RecordType)));
    m_model->setItem(row, kBeginColumn, CentredItem(LocalTime(record.StartTime, kTimeFormat)));
    m_model->setItem(row, kEndColumn, CentredItem(LocalTime(record.EndTime, kTimeFormat)));
    QStandardItem* length = CentredItem(durationText(record.EndTime - record.StartTime) + QLatin1Char(',') +
                                        sizeText(record.FileSize));
    length->setTextAlignment(Qt::AlignHCenter);
    m_model->setItem(row, kLengthColumn, length);

    auto* container = new CItemOperationWidget;
    if (record.Reserved == kLocalSource) {
        auto addButton = [&](const char* image, const QString& tip, int action) {
            auto* button = new QToolButton;
            button->setFixedSize(kButtonSize, kButtonSize);
            button->setIconSize(QSize(kButtonSize, kButtonSize));
            button->setObjectName(QStringLiteral("EditDeviceButton"));
            button->setIcon(SkinIcon(image));
            button->setToolTip(tip);
            container->addButton(button);
            // The id packs row and action: in row 2 the ids are 8 + action, and id % 4 gives the
            // action back. Actions must therefore stay within 0 to 3. The row part only keeps ids
            // distinct, because rows are appended and removed all at once.
            m_buttons->addButton(button, 4 * row + action);
        };
        addButton(kGoToFileImage, tr("Go to File"), kGoToFile);
        addButton(kToAviImage, tr("H264 to AVI"), kToAvi);
    }
    // The view takes ownership of the container and ties it to the cell's persistent index, so
    // after a sort it still sits in the row of its record.
    m_view->setIndexWidget(m_model->index(row, kOperationColumn), container);
}

// Ids start again from row 0 with the next search. A button still in the group would then share
// its id with a new one, and looking up that id could return the old button.
void CPlaybackRecordList::onClearRecordList()
{
    // The buttons leave the group now: the view deletes their containers later.
    for (QAbstractButton* button : m_buttons->buttons())
        m_buttons->removeButton(button);
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (QWidget* container = m_view->indexWidget(m_model->index(row, kOperationColumn)))
            container->deleteLater();
    m_model->removeRows(0, m_model->rowCount());
}

// Rebuilds the record from the row's data roles. A row that does not exist gives a record of
// zeros. Reserved is filled with the source stored for the row.
Tessel_RecordInfo CPlaybackRecordList::recordOfRow(int row) const
{
    Tessel_RecordInfo record{};
    const QStandardItem* item = itemOf(row);
    if (!item)
        return record;
    record.DeviceID = item->data(kFirstRole).toInt();
    record.Channel = item->data(kSecondRole).toInt();
    record.WndNo = item->data(kChannelRole).toInt();
    record.Reserved = item->data(kSourceRole).toInt();
    record.RecordType = item->data(kTypeRole).toInt();
    record.FileSize = item->data(kSizeRole).toInt();
    // Cut at a character boundary so that the path stays a valid text.
    const QString path = item->data(kFileRole).toString();
    QByteArray bytes = path.toLocal8Bit();
    // Shortens the text by one character at a time until its local 8-bit form is smaller than the
    // array. At least one byte stays free, and since the record began zeroed, that byte ends the
    // string. For an array of 8 bytes, a path of 8 ASCII letters would be cut to 7.
    for (int n = path.size(); bytes.size() >= int(sizeof record.FilePath) && n > 0;)
        bytes = path.left(--n).toLocal8Bit();
    memcpy(record.FilePath, bytes.constData(), size_t(bytes.size()));
    record.StartTime = item->data(kBeginRole).toLongLong();
    record.EndTime = item->data(kEndRole).toLongLong();
    return record;
}

void CPlaybackRecordList::onDoubleClickedRow(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    emit playRecords({recordOfRow(index.row())});
}

void CPlaybackRecordList::onRecordTypeSearch(int type)
{
    m_recordType = type;
}

// Applies to rows added from now on; rows already in the list keep the source they were stored
// with.
void CPlaybackRecordList::onGetRecordSource(int source)
{
    m_recordSource = source;
}

// Plays the selected row; the argument is ignored. Without a selection nothing is played: the
// operator gets a message, and then the stopped and paused signals go out with true.
void CPlaybackRecordList::onPlayRecord(int)
{
    const QModelIndexList selected = m_view->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        showFancyMessage(tr("Please select a record file!"));
        emit playbackStoped(true);
        emit playbackPaused(true);
        return;
    }
    // The view allows a single selected row, so the first one is the whole selection.
    emit playRecords({recordOfRow(selected.first().row())});
}

// ---------------------------------------------------------------------------
// Row buttons

int CPlaybackRecordList::rowOfButton(QAbstractButton* button) const
{
    if (!button)
        return -1;
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (m_view->indexWidget(m_model->index(row, kOperationColumn)) == button->parentWidget())
            return row;
    return -1;
}

// Goes by id % 4 alone, because the row part of the id can be out of date after a sort. Returns
// null for a row without such a button, as rows of another source have none.
QAbstractButton* CPlaybackRecordList::rowButton(int row, int action) const
{
    const QWidget* container = m_view->indexWidget(m_model->index(row, kOperationColumn));
    if (!container)
        return nullptr;
    // A button outside the group has the id -1 and is passed over.
    for (QAbstractButton* button : container->findChildren<QAbstractButton*>())
        if (m_buttons->id(button) >= 0 && m_buttons->id(button) % 4 == action)
            return button;
    return nullptr;
}

// Writes the state twice: the channel item's copy decides what a click on the AVI button does, the
// length item's copy is there for the delegate of that column. Both must change together. The row
// must exist, as its items are used unchecked.
void CPlaybackRecordList::setRowState(int row, int state)
{
    itemOf(row)->setData(state, kStateRole);
    m_model->item(row, kLengthColumn)->setData(state, kStateRole);
    m_view->viewport()->update();
}

void CPlaybackRecordList::setAviButton(int row, const char* image, const QString& tip)
{
    if (QAbstractButton* button = rowButton(row, kToAvi)) {
        button->setIcon(SkinIcon(image));
        button->setToolTip(tip);
    }
}

// Looks up the row first and leaves when there is none, before itemOf is dereferenced. A row whose
// stored source is not the local one is ignored.
void CPlaybackRecordList::onRecordOperation(int id)
{
    // The row that holds the button: after a sort it is no longer id / 4.
    const int row = rowOfButton(m_buttons->button(id));
    if (row < 0 || itemOf(row)->data(kSourceRole).toInt() != kLocalSource)
        return;
    const QStandardItem* item = itemOf(row);
    switch (id % 4) {
    case kGoToFile:
        showInFileManager(item->data(kFileRole).toString());
        break;
    case kToAvi: {
        // A row whose state was never set reads as 0 and so starts a conversion, as does a
        // cancelled row. The kDone test must come first: it leaves to the next branch only
        // positive values below kDone, during which a click does nothing.
        const int state = item->data(kStateRole).toInt();
        if (state >= kDone)
            showInFileManager(item->data(kAviRole).toString());
        else if (state > 0)
            ;  // converting
        else if (state == kWaiting)
            cancelConversion(row);
        else
            startConversion(row);
        break;
    }
    default:
        break;
    }
}

void CPlaybackRecordList::showInFileManager(const QString& file)
{
    if (!platform::ShowFileInFolder(file))
        showFancyMessage(tr("No file manager is there to open %1").arg(QFileInfo(file).absolutePath()));
}

// Asks for the target and hands the job to the client. The row's state is not touched here; it
// changes when onUpdateConverFilePos is called.
void CPlaybackRecordList::startConversion(int row)
{
    const QStandardItem* item = itemOf(row);
    const int channel = item->data(kChannelRole).toInt();
    const QString recording = item->data(kFileRole).toString();

    const QString folder = OperatorConfig::AviFolder.read();
    // Window 0 from 10:00 to 11:00 on 2 January 2024 proposes
    // "Channel1_20240102100000_20240102110000.avi" when the texts are untranslated.
    const QString name = tr("Channel") + QStringLiteral("%1_").arg(channel + 1) +
                         LocalTime(item->data(kBeginRole).toLongLong(), kNameTimeFormat) + QLatin1Char('_') +
                         LocalTime(item->data(kEndRole).toLongLong(), kNameTimeFormat);
    // Never set: the dialog starts in the operator's home.
    const QString startFolder = folder.isEmpty() ? QDir::homePath() : folder;
    QString chosen = AskSaveFile(this, tr("Save File"), startFolder + QLatin1Char('/') + name + QStringLiteral(".avi"),
                                 tr("Record(*.AVI,*.avi)"));
    // An empty name means the dialog was cancelled. A name with another ending stops here as well,
    // without a message and without storing the folder.
    if (chosen.isEmpty() || !(chosen.endsWith(QLatin1String(".AVI")) || chosen.endsWith(QLatin1String(".avi"))))
        return;
    chosen.replace(QLatin1Char('\\'), QLatin1Char('/'));

    // The recording itself, also under another name of the same file, is never the target.
    const QString canonical = QFileInfo(chosen).canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist. Without the isEmpty test, a new
    // target and a missing recording would both be empty and count as the same file.
    const bool sameFile = chosen == recording ||
                          (!canonical.isEmpty() && canonical == QFileInfo(recording).canonicalFilePath());
    if (!QFile::exists(recording))
        showFancyMessage(tr("Record file not found"));
    else if (!sameFile)
        CClient::instance()->convertRecordToAvi(channel, recording, chosen, 1);

    // The folder is remembered even if no conversion was started, and written only when it differs
    // from the stored one.
    const QString chosenFolder = QFileInfo(chosen).absolutePath();
    if (chosenFolder != folder)
        OperatorConfig::AviFolder.write(chosenFolder);
}

// A result below 1 means the cancel failed, and the row keeps its state and button. On success the
// state returns to 0, so the next click starts a new conversion.
void CPlaybackRecordList::cancelConversion(int row)
{
    const QStandardItem* item = itemOf(row);
    if (CClient::instance()->cancelRecordConvert(item->data(kChannelRole).toInt(), item->data(kFileRole).toString()) <
        1) {
        showFancyMessage(tr("Cancel Backup Failed!"));
        return;
    }
    setRowState(row, 0);
    setAviButton(row, kToAviImage, tr("H264 to AVI"));
    showFancyMessage(tr("Cancel Backup Success!"));
}

// Updates the first row whose recording path equals the reported one and then stops. If the list
// was cleared or filled anew without that recording, the report has no effect.
void CPlaybackRecordList::onUpdateConverFilePos(int value, QString recording, QString avi)
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStandardItem* item = itemOf(row);
        if (item->data(kFileRole).toString() != recording)
            continue;
        // Stored before the state changes, because a click on a row in state kDone opens the
        // folder of this path.
        item->setData(avi, kAviRole);
        setRowState(row, value);
        // Values that match no branch are plain progress: they change the state and leave the
        // button as the last report set it.
        if (value == kFailed) {
            setAviButton(row, kToAviImage, tr("H264 to AVI"));
            showFancyMessage(tr("Backup the Record Failed,please try again!"));
        } else if (value == kWaiting) {
            setAviButton(row, kCancelImage, tr("Cancel"));
        } else if (value >= kDone) {
            setAviButton(row, kGoToFileImage, tr("Go to File"));
            showFancyMessage(tr("Backup the Record Success!"));
        }
        return;
    }
}
