#pragma once
// CWaitingWidget: a small frameless dialog that counts seconds down while the
// LAN search collects answers and emits sig_timeout() when the count runs
// out. Cancel stops it without a time-out. Hiding ends a modal run.

#include <QDialog>

class QLabel;
class QPushButton;

class CWaitingWidget : public QDialog {
    Q_OBJECT
public:
    // The count a stopped or cancelled dialog holds until it is started again.
    static constexpr int kStoppedCount = 10000;

    CWaitingWidget(int seconds, const QString& text, QWidget* parent = nullptr);

    // Counts down from the total again, one step a second.
    bool startCountdown();
    bool stopCountdown();

    int totalSeconds() const { return m_totalSeconds; }
    int remainingSeconds() const { return m_remainingSeconds; }

signals:
    void sig_timeout();

public slots:
    // Stops the count and hides the dialog, without sig_timeout().
    void onCancel();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void showRemaining();

    QPushButton* m_cancel = nullptr;
    QLabel* m_content = nullptr;
    QLabel* m_timer = nullptr;
    int m_totalSeconds = 0;
    int m_remainingSeconds = 0;
    int m_timerId = 0;
};
