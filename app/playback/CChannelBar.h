#pragma once
// CChannelBar: the 36 channel buttons of the playback window, six rows of
// six; button k + 1 stands for channel k, the device at position k of the
// device list. Only as many buttons as there are devices are enabled. The
// operator checks up to four; the bar reports the checked channels in
// ascending order, padded with -1, as the channels of playback windows 0-3.
// A fifth check is refused with a toast.

#include <QList>
#include <QWidget>

#include <array>

class QToolButton;

class CChannelBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kButtons = 36;
    static constexpr int kSelection = 4;
    using Selection = std::array<int, kSelection>;

    CChannelBar(QWidget* parent, int count);

    // On every showing of the playback window: enables the first `count`
    // buttons, checks the kept selection (the first four channels when
    // `preset`) and emits it with emitPlaybackFirstChannel.
    void setDeviceCount(int count, bool preset);
    // Unchecks the first button whose click is not yet accepted.
    void revertChange(bool refuse);

    const QList<QToolButton*>& buttons() const { return m_buttons; }
    int enabledCount() const { return m_enabledCount; }
    Selection keptSelection() const { return m_kept; }
    Selection emittedSelection() const { return m_emitted; }

signals:
    void emitPlaybackChannel(int first, int second, int third, int fourth);
    void emitPlaybackFirstChannel(int first, int second, int third, int fourth);

public slots:
    void onBtnChannel(bool checked);

private:
    QList<QToolButton*> m_buttons;
    int m_enabledCount;
    Selection m_emitted{{-1, -1, -1, -1}};
    Selection m_kept{{-1, -1, -1, -1}};
    std::array<bool, kButtons> m_committed{};
    std::array<bool, kButtons> m_current{};
};
