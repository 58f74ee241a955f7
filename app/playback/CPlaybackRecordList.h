#pragma once
// CPlaybackRecordList: the table of one day's recording files of a channel
// (channel, record type, begin, end, length and size, operation buttons).
// A row's buttons show the recording in the file manager and convert it to
// an AVI file; the row follows the conversion's reports (waiting, progress,
// finished, failed), a waiting conversion is cancelled with the same button
// and a finished one shows its AVI file.

#include <QList>
#include <QModelIndex>
#include <QString>
#include <QWidget>

#include <functional>

#include "CClient.h"  // Tessel_RecordInfo as a meta type

class QAbstractButton;
class QButtonGroup;
class QStandardItem;
class QStandardItemModel;
class QTableView;

class CPlaybackRecordList : public QWidget {
    Q_OBJECT
public:
    // Item data of a row's column-0 item (the column-4 item carries the
    // conversion state under kStateRole as well).
    enum Role {
        kStateRole = Qt::UserRole,  // conversion state
        kChannelRole = 52,
        kFirstRole = 53,
        kSecondRole = 54,
        kTypeRole = 55,
        kBeginRole = 56,
        kEndRole = 57,
        kSizeRole = 58,
        kSourceRole = 59,
        kFileRole = 65,
        kAviRole = 66,
    };
    enum Column { kChannelColumn, kTypeColumn, kBeginColumn, kEndColumn, kLengthColumn, kOperationColumn };
    // Row button actions: identifier = 4 x row + action.
    enum Action { kGoToFile = 0, kCopyOut = 1, kToAvi = 2 };
    // Conversion states.
    static constexpr int kFailed = -1;
    static constexpr int kWaiting = -2;
    static constexpr int kDone = 1000;

    explicit CPlaybackRecordList(QWidget* parent = nullptr);

    QTableView* tableView() const { return m_view; }
    QStandardItemModel* model() const { return m_model; }
    QButtonGroup* buttonGroup() const { return m_buttons; }
    // The button of `action` in `row` (null when the row has none).
    QAbstractButton* rowButton(int row, int action) const;

    // "1024KB", "1.0MB", "1.5GB" from a size in KB.
    static QString sizeText(qint64 kilobytes);
    // "30Seconds", "45Minutes", "2Hours" from a length in seconds.
    static QString durationText(qint64 seconds);
    // The name of a record type ("Manual" for 5); a type without a name shows its number.
    static QString recordTypeName(int type);

    // Asks for the AVI target: (parent, title, proposed file, filter) -> the
    // chosen file, empty when none. The save-file dialog unless replaced;
    // an empty function restores it.
    using SaveFileAsker =
        std::function<QString(QWidget* parent, const QString& title, const QString& proposed, const QString& filter)>;
    static void setSaveFileAsker(SaveFileAsker asker);

signals:
    void playRecords(QList<Tessel_RecordInfo> records);
    void playbackStoped(bool stopped);
    void playbackPaused(bool paused);
    void emitSetPos(int wnd, int pos);

public slots:
    void onRecordSearched(Tessel_RecordInfo record);
    void onClearRecordList();
    void onDoubleClickedRow(const QModelIndex& index);
    void onRecordTypeSearch(int type);
    void onGetRecordSource(int source);
    void onPlayRecord(int unused);
    void onRecordOperation(int id);
    void onUpdateConverFilePos(int value, QString recording, QString avi);

private:
    // The row whose operation cell holds `button`; -1 when none does.
    int rowOfButton(QAbstractButton* button) const;
    Tessel_RecordInfo recordOfRow(int row) const;
    QStandardItem* itemOf(int row) const;
    void setRowState(int row, int state);
    void setAviButton(int row, const char* image, const QString& tip);
    // Shows the file in the desktop's file manager, or says that none is there.
    void showInFileManager(const QString& file);
    void startConversion(int row);
    void cancelConversion(int row);

    int m_recordType = 0;
    int m_recordSource = 0;
    QStandardItemModel* m_model = nullptr;
    QTableView* m_view = nullptr;
    QButtonGroup* m_buttons = nullptr;
};
