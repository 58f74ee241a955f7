#pragma once
// CPlaybackRecordListDlg: the recording files of one day for the channel
// chosen in its combo box (one entry per added device), in a
// CPlaybackRecordList. The playback window creates it once, hands it the day
// with loadChannels() before every showing and shows it not modal.

#include <QDate>
#include <QDialog>

class QComboBox;
class CPlaybackRecordList;

class CPlaybackRecordListDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPlaybackRecordListDlg(QWidget* parent = nullptr);

    // Keeps `day`, fills the channel box with "Channel1".."ChannelN" for the
    // N added devices and loads channel 0 of the day.
    void loadChannels(QDate day);

    QDate day() const { return m_day; }
    QComboBox* channelBox() const { return m_channels; }
    CPlaybackRecordList* recordList() const { return m_list; }

public slots:
    // Replaces the rows by the day's recordings of channel `index`; -1 (the
    // box was emptied) changes nothing.
    void onChannelChanged(int index);

private:
    QComboBox* m_channels = nullptr;
    CPlaybackRecordList* m_list = nullptr;
    QDate m_day;
};
