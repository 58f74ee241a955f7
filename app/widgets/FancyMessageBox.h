#pragma once
// The program-wide toast: a frameless label that fades in, stays and fades
// out within three seconds. A new text replaces the current one and restarts
// the three seconds; toasts never queue. The widget lives on the GUI thread;
// other threads only emit its signal_message.

#include <QLabel>
#include <QString>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

class FancyMessageBox : public QLabel {
    Q_OBJECT
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity)
public:
    explicit FancyMessageBox(QWidget* parent = nullptr);
    explicit FancyMessageBox(const QString& text, QWidget* parent = nullptr);

    // The singleton, created on first use on the GUI thread. Asked for on
    // another thread before it exists, it returns null and has the GUI thread
    // create it. Create it at start-up (call instance() in main).
    static FancyMessageBox* instance();
    static void destroyInstance();

    double opacity() const;
    void setOpacity(double opacity);

    // Restarts the fade of the current text.
    void replay();

    // How long a toast stays on screen, fade included.
    static constexpr int kDurationMs = 3000;

signals:
    void signal_message(const QString& text);

public slots:
    void slot_message(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void init();
    static QFont toastFont(const QFont& base);

    QGraphicsOpacityEffect* m_effect = nullptr;
    QPropertyAnimation* m_animation = nullptr;
};

// Shows `text` as the toast. Safe from any thread; returns at once.
void showFancyMessage(const QString& text);
// Emits signal_message(text) on the toast (delivered on the GUI thread).
void postFancyMessage(const QString& text);
