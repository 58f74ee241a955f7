#pragma once
// A floating side strip that sits at the right edge of its target widget:
// collapsed it is a thin arrow, expanded an 80-pixel band. Moving the mouse
// over it expands it; leaving it starts a one-second fade after which it
// collapses again, unless it is pinned.

#include <QFrame>
#include <QPointer>

class QPropertyAnimation;

class CFancyTabBar : public QFrame {
    Q_OBJECT
    Q_PROPERTY(float fader READ fader WRITE setFader)
public:
    explicit CFancyTabBar(QWidget* parent = nullptr);

    float fader() const { return m_fader; }
    void setFader(float value);

    void setTarget(QWidget* target);
    QWidget* target() const { return m_target; }
    void setPinned(bool pinned);
    bool isPinned() const { return m_pinned; }
    bool isCollapsed() const;
    void setCollapsed(bool collapse, bool animate);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int kFadeMs = 1000;

signals:
    void mouseEnter();

public slots:
    void onAnimationFinished(bool bAuto);
    void onAnimationFinished();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* event) override;

private:
    float m_fader = 1.0f;
    QPointer<QWidget> m_target;
    bool m_pinned = false;
    bool m_collapsed = true;
    QPropertyAnimation* m_animation;
};
