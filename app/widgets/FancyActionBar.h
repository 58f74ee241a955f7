#pragma once
// The main window's row of big action buttons. Each FancyToolButton shows one
// QAction: its icon with a soft shadow and, for actions whose dynamic
// property "titledAction" is true, the properties "heading" above and
// "subtitle" below the icon. A light glow fades in over 125 ms while the
// mouse is over the button.

#include <QPointer>
#include <QToolButton>
#include <QWidget>

class QHBoxLayout;
class QPropertyAnimation;

class FancyToolButton : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(float fader READ fader WRITE setFader)
public:
    explicit FancyToolButton(QWidget* parent = nullptr);

    float fader() const { return m_fader; }
    void setFader(float value);
    // Keeps the button shown (or hidden) whatever its action's visibility.
    void setForceVisible(bool visible);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int kFadeMs = 125;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void actionChanged();

private:
    void fadeTo(float end);
    bool isTitled() const;
    QString actionText(const char* property) const;

    float m_fader = 0;
    bool m_forceVisible = false;
    QPointer<QPropertyAnimation> m_fade;
};

class FancyActionBar : public QWidget {
    Q_OBJECT
public:
    explicit FancyActionBar(QWidget* parent = nullptr);

    // Adds a button for `action` (made its default action) at the end or at
    // `index` and returns it.
    FancyToolButton* appendAction(QAction* action);
    FancyToolButton* insertAction(int index, QAction* action);
    using QWidget::insertAction;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FancyToolButton* makeButton(QAction* action);

    QHBoxLayout* m_actionsLayout;
};
