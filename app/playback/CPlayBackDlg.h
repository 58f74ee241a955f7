#pragma once
// CPlayBackDlg: the playback window of local recordings. The main window
// tells it which live windows were on display before it opens; closing it
// stops its playback and gives that range back to the live decoders.

#include <QDialog>

class CPlayBackDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPlaybackWindows = 25;

    explicit CPlayBackDlg(QWidget* parent = nullptr);

    // The first and last live window on display (the live decode range).
    void setLiveWindows(int first, int last)
    {
        m_firstLiveWnd = first;
        m_lastLiveWnd = last;
    }
    int firstLiveWnd() const { return m_firstLiveWnd; }
    int lastLiveWnd() const { return m_lastLiveWnd; }

public slots:
    void onBtnClose();

private:
    int m_firstLiveWnd = 0;
    int m_lastLiveWnd = 3;
};
